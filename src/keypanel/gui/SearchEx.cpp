/*
 * Runs a search through the shared search control and lists the marked ports, from which one can
 * be shown or several handed to a replace. Both entry points store their assignments, start the
 * control and go through Refresh, which either fills the list at once or locks the buttons and
 * starts the timer. Each tick then advances the control until EndWait lists the result or reports
 * failure. Button states derive from the mode, the running timer and the selection, so they must
 * be recomputed whenever one of these changes.
 */
#include "keypanel/gui/SearchEx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/gui/KeyAssnSearchCtrl.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kPortTable = 0;
constexpr char kLockedMark = 8;
constexpr const char* kPositionX = "Search-Dlg-X";
constexpr const char* kPositionY = "Search-Dlg-Y";

QString Str(int id) { return QString::fromStdString(AssnSelectString(id)); }

QLabel* PlainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

std::string PositionSection() { return CurrentUserKey() + "\\Preferences"; }

} // namespace

CSearchEx::CSearchEx(CKeyAssnSearchCtrl& search, SearchExHost& host, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_search(search), m_host(host), m_list(new CZunListCtrl(this)),
      m_goToPanel(new QPushButton(tr("Go to &Panel"), this)), m_replace(new QPushButton(tr("&Replace"), this)),
      m_repeat(new QPushButton(tr("Repeat &Search"), this)), m_newSearch(new QPushButton(tr("&New Search"), this)),
      m_done(new QPushButton(tr(" &Done"), this)), m_label1(PlainLabel(this)), m_label2(PlainLabel(this)),
      m_value1(PlainLabel(this)), m_value2(PlainLabel(this))
{
    setWindowTitle(tr("Search"));
    setModal(false);
    m_list->SetControlId(kIdList);
    SetControlId(m_list, kIdList);
    SetControlId(m_goToPanel, kIdGoToPanel);
    SetControlId(m_replace, kIdReplace);
    SetControlId(m_repeat, kIdRepeat);
    SetControlId(m_newSearch, kIdNewSearch);
    SetControlId(m_done, kIdDone);
    SetControlId(m_label1, kIdLabel1);
    SetControlId(m_label2, kIdLabel2);
    SetControlId(m_value1, kIdValue1);
    SetControlId(m_value2, kIdValue2);
    m_list->SetColumnCount(2);
    m_list->SetColumnFormat(0, ColumnFlag::Left, 0, Str(AssnSelStr::PortHeading));
    m_list->SetColumnFormat(1, ColumnFlag::Left, 0, Str(AssnSelStr::AlphaHeading));
    m_list->setMinimumSize(260, 240);

    auto* texts = new QGridLayout;
    texts->addWidget(m_label1, 0, 0);
    texts->addWidget(m_value1, 0, 1);
    texts->addWidget(m_label2, 1, 0);
    texts->addWidget(m_value2, 1, 1);
    texts->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_goToPanel, m_replace, m_repeat, m_newSearch, m_done}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so Return pressed in
        // the list could click one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(row);

    connect(m_goToPanel, &QPushButton::clicked, this, &CSearchEx::OnGoToPanel);
    connect(m_replace, &QPushButton::clicked, this, &CSearchEx::OnReplace);
    connect(m_repeat, &QPushButton::clicked, this, &CSearchEx::OnRepeatSearch);
    connect(m_newSearch, &QPushButton::clicked, this, &CSearchEx::OnNewSearch);
    connect(m_done, &QPushButton::clicked, this, &CSearchEx::OnDone);
    connect(m_list, &CZunListCtrl::rowActivated, this, &CSearchEx::OnGoToPanel);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CSearchEx::UpdateButtons);
    connect(&m_timer, &CWndTimer::Timer, this, [this](int id) {
        if (id == kTimerId)
            OnTimerTick();
    });
}

// A window open when the frame goes keeps its place for the next run.
CSearchEx::~CSearchEx()
{
    SavePosition();
    // Override cursors form a stack for the whole application, so a wait cut short here must still
    // pop the one cursor it pushed.
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
}

// Without a document there is nothing to resolve the assignment against, and the label stays
// empty.
std::string CSearchEx::TextOf(const KeyAssn& assn, bool anyAllowed) const
{
    const CMEROeditDoc* doc = m_host.Document();
    return doc ? AssignmentSearchText(*doc, assn, anyAllowed) : std::string();
}

void CSearchEx::SetSearchItem(const KeyAssn& assn)
{
    m_searched = assn;
    // The mode must be set before Refresh, which shows or hides the Replace button by it.
    m_mode = 0;
    m_label1->clear();
    m_value1->clear();
    m_label2->setText(Str(AssnSelStr::SearchFor));
    m_value2->setText(QString::fromStdString(TextOf(assn, true)));
    m_list->SetSingleSelection(true);
    m_search.StartSearch(assn);
    Refresh();
}

void CSearchEx::SetReplaceItems(const KeyAssn& searched, const KeyAssn& replacement)
{
    m_searched = searched;
    m_replacement = replacement;
    m_mode = 1;
    m_label1->setText(Str(AssnSelStr::SearchFor));
    m_value1->setText(QString::fromStdString(TextOf(searched, true)));
    m_label2->setText(Str(AssnSelStr::ReplaceWith));
    m_value2->setText(QString::fromStdString(TextOf(replacement, false)));
    // A replace may cover several ports at once, so this mode allows more than one selected row.
    m_list->SetSingleSelection(false);
    m_search.StartSearch(searched);
    Refresh();
}

void CSearchEx::Refresh()
{
    // Only a hidden window is placed from the settings. Repeating a search in an open window must
    // not pull it back from where the user has dragged it.
    if (!isVisible())
        RestorePosition();
    m_list->DeleteAllRows();
    m_list->AutoSizeColumns();
    m_replace->setVisible(m_mode == 1);
    if (m_search.IsWaitingForIntercom()) {
        // The countdown starts at 18 and a tick comes every 600 ms, so a search that stays waiting
        // fails after about 10.8 seconds.
        m_countdown = kMaxTicks;
        m_timer.StartTimer(this, kTimerMs, -1, kTimerId);
        // The flag keeps a second Refresh during a wait from pushing another cursor, which the
        // single restore in EndWait would leave behind.
        if (!m_waitCursor) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_waitCursor = true;
        }
        setWindowTitle(Str(AssnSelStr::Searching));
        for (QPushButton* button : {m_goToPanel, m_replace, m_repeat, m_newSearch, m_done})
            button->setEnabled(false);
    } else {
        FillList();
        setWindowTitle(Str(AssnSelStr::SearchDone));
        // Go to Panel and Replace are left out because FillList has just set them from the
        // selection.
        for (QPushButton* button : {m_repeat, m_newSearch, m_done})
            button->setEnabled(true);
    }
    show();
    raise();
}

void CSearchEx::FillList()
{
    m_list->BeginUpdate();
    m_list->DeleteAllRows();
    const CMEROeditDoc* doc = m_host.Document();
    // The control holds one mark for each of kPortBits ports, so larger port numbers are not asked
    // about.
    const int ports = std::min<int>(CIntercom::Current().numPorts, CKeyAssnSearchCtrl::kPortBits);
    const int size = CIntercom::Current().GetAlphaSize();
    // With no document the loop does not run and the list stays empty.
    for (int port = 1; doc && port <= ports; ++port) {
        if (!m_search.IsPortMarked(port))
            continue;
        CSystemAlpha alpha;
        doc->GetItemAlpha(0, port, 0, 0, alpha);
        std::string row;
        if (CurrentRights().IsItemRestricted(port, kPortTable))
            row += kLockedMark;
        // Alphas from the intercom are shown without their control characters.
        row += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t' +
               DisplayCodePageText(alpha.GetText(size, 0));
        m_list->InsertRow(row, port + 1);
    }
    m_list->EndUpdate();
    m_list->AutoSizeColumns();
    m_list->Sort();
    // Selecting after the sort picks the row shown at the top. An empty result selects nothing,
    // which leaves Go to Panel and Replace disabled.
    if (m_list->GetRowCount() > 0)
        m_list->SelectOnly(0);
    UpdateButtons();
}

int CSearchEx::PortOfRow(int row) const { return m_list->GetRowKey(row); }

void CSearchEx::UpdateButtons()
{
    const int selected = int(m_list->GetSelectedItems(m_list->GetRowCount()).size());
    const bool waiting = m_timer.IsRunning();
    m_goToPanel->setEnabled(!waiting && selected == 1);
    m_replace->setEnabled(!waiting && m_mode == 1 && selected >= 1);
    // Disabling a button may strand the keyboard focus on it, so the focus moves on to the next
    // control.
    QWidget* focus = focusWidget();
    if (focus && !focus->isEnabled())
        focusNextChild();
}

void CSearchEx::OnTimerTick()
{
    // Leaving online mode cuts the wait to this tick: a control still waiting takes the countdown
    // from 1 to 0 and fails, yet one that has just finished still delivers its result.
    if (m_host.AppMode() != kAppModeOnline)
        m_countdown = 1;
    const int state = m_search.OnTimerStep();
    if (state == CKeyAssnSearchCtrl::Waiting || state == CKeyAssnSearchCtrl::Refreshing) {
        if (--m_countdown > 0)
            return;
        EndWait(true);
        return;
    }
    // Any other state changes nothing here, and the timer runs on with the countdown as it was.
    if (state == CKeyAssnSearchCtrl::Done)
        EndWait(false);
}

void CSearchEx::EndWait(bool failed)
{
    if (failed) {
        m_list->DeleteAllRows();
        setWindowTitle(Str(AssnSelStr::SearchFailed));
    } else {
        FillList();
        setWindowTitle(Str(AssnSelStr::SearchDone));
    }
    // UpdateButtons takes a running timer to mean waiting. The call inside FillList therefore left
    // both selection buttons disabled, and they can only be enabled by the second call below, once
    // the timer has stopped.
    m_timer.StopTimer();
    for (QPushButton* button : {m_repeat, m_newSearch, m_done})
        button->setEnabled(true);
    UpdateButtons();
    // The button has to be enabled before this, since a disabled widget cannot take the focus.
    m_repeat->setFocus();
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    m_search.SetState(CKeyAssnSearchCtrl::Idle);
}

void CSearchEx::OnGoToPanel()
{
    const std::vector<int> rows = m_list->GetSelectedItems(m_list->GetRowCount());
    // Activating a row calls this without going through the button, so the conditions are checked
    // again. The button's state also covers the wait, when it is disabled.
    if (m_list->GetRowCount() == 0 || rows.size() != 1 || !m_goToPanel->isEnabled())
        return;
    // The check comes before the copy is allocated, so a refusal leaves nothing to free.
    if (IsCommandRestricted(kCmdKeypanelView)) {
        m_host.ReportError(kErrorKindCommandRestricted, AssnSelectString(AssnSelStr::KeypanelsRestricted));
        return;
    }
    // The frame frees the copy once it has shown the port's keypanel.
    auto* copy = new KeyAssn(m_searched);
    // The message is posted and handled later, so it carries its own copy of the assignment;
    // m_searched may have changed by then.
    m_host.PostToFrame(kMsgShowSearchHit, uintptr_t(PortOfRow(rows.front())), reinterpret_cast<intptr_t>(copy));
}

void CSearchEx::OnReplace()
{
    const std::vector<int> rows = m_list->GetSelectedItems(m_list->GetRowCount());
    if (m_mode != 1 || rows.empty())
        return;
    const int ports = CIntercom::Current().numPorts;
    // Ports count from 1 and bits from 0: port 5 sets bit 4, and the last port sets the last bit.
    CBitArray chosen(ports);
    for (int row : rows) {
        const int port = PortOfRow(row);
        // A port the user may not use is never handed to the replace.
        if (!CurrentRights().IsItemRestricted(port, kPortTable))
            chosen.SetAt(port - 1, true);
    }
    // The criteria must be in the search control before the dialog runs, because the replace
    // transfer takes them from there.
    m_search.SetReplaceCriteria(m_replacement, m_searched, chosen);
    hide();
    m_host.RunReplaceDialog();
    // Shown again without a Refresh, so the rows are still those found before the replace until
    // the search is repeated.
    show();
}

void CSearchEx::OnRepeatSearch()
{
    // Mode and replacement are untouched, so repeating in replace mode offers the replace again.
    m_search.StartSearch(m_searched);
    Refresh();
}

void CSearchEx::OnNewSearch()
{
    // The position is saved before hiding because SavePosition ignores a hidden window.
    SavePosition();
    hide();
    m_host.PostCommand(kCmdSearch);
}

void CSearchEx::OnDone()
{
    SavePosition();
    hide();
}

void CSearchEx::closeEvent(QCloseEvent* event)
{
    // Closing the window only hides it: the frame keeps it for the run.
    event->ignore();
    OnDone();
}

void CSearchEx::RestorePosition()
{
    const std::string section = PositionSection();
    int x = GetProfileInt(section, kPositionX, pos().x());
    int y = GetProfileInt(section, kPositionY, pos().y());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    // Each axis is checked by itself. On a desktop 1920 wide a stored x of 1919 is kept, while
    // 2500 or -10 becomes 0.
    if (x < 0 || x > desktop.width() - 1)
        x = 0;
    if (y < 0 || y > desktop.height() - 1)
        y = 0;
    move(x, y);
}

void CSearchEx::SavePosition()
{
    // A hidden window has had its place saved when it was closed, so the destructor does not write
    // it a second time.
    if (!isVisible())
        return;
    const std::string section = PositionSection();
    WriteProfileInt(section, kPositionX, pos().x());
    WriteProfileInt(section, kPositionY, pos().y());
}
