/*
 * Shows the online users as a three-column table that is rebuilt from scratch on a timer rather
 * than patched where something changed. The constructor lays out the controls and connects the
 * timer to FillList; OnInitDialog fills the table once and then starts the timer, so rows are
 * there before the first tick. Because a rebuild destroys the rows, FillList carries the selection
 * across by hand.
 */
#include "devices/gui/DlgShowUsers.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "devices/OnlineUserText.h"
#include "devices/gui/DeviceIcons.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"

CDlgShowUsers::CDlgShowUsers(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Connected Users"));
    m_list = new QTreeWidget(this);
    SetControlId(m_list, kIdList);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(kIconSize, kIconSize));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QString(), QStringLiteral("User"), QStringLiteral("Connection")});
    // The mark column holds only the icon; the style's minimum section
    // would make it wider than that.
    m_list->header()->setMinimumSectionSize(kMarkColumnWidth);
    m_list->setMinimumSize(280, 160);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    SetControlId(ok, AnswerOk);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &CDlgShowUsers::accept);
    connect(&m_timer, &CWndTimer::Timer, this, [this](int) { FillList(); });
}

void CDlgShowUsers::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    FillList();
    // The period is read here once, so SetRefreshMs has to be called before the dialog is
    // initialised.
    m_timer.StartTimer(this, m_refreshMs);
}

void CDlgShowUsers::FillList()
{
    // The row number is kept, not the user: after a change of the list the
    // selection may stand on another user.
    const QModelIndex current = m_list->currentIndex();
    // Taken before clear() destroys the rows. A row can be current without being selected, so both
    // are checked; -1 means nothing to restore.
    const int selected = current.isValid() && m_list->selectionModel()->isSelected(current) ? current.row() : -1;
    m_list->clear();
    const QPixmap mark = DeviceIcon(kIconMarkedUser, kIconSize);
    for (const COnlineUserList::Entry& entry : CurrentOnlineUsers().Entries()) {
        auto* row = new QTreeWidgetItem(m_list);
        if (IsMarkedOnlineUser(entry))
            row->setIcon(0, QIcon(mark));
        row->setText(1, QString::fromStdString(ShownPlainText(entry.userName)));
        row->setText(2, QString::fromStdString(OnlineUserConnectionText(entry)));
    }
    // With row 4 selected and 3 users left, 4 < 3 fails and no row is selected again.
    if (selected >= 0 && selected < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(selected));
    m_list->setColumnWidth(0, kMarkColumnWidth);
    m_list->resizeColumnToContents(1);
    m_list->resizeColumnToContents(2);
}
