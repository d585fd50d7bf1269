/*
 * Shows the link's statistics in a two-column list that a one-second timer keeps fresh.
 * OnInitDialog sets up the columns, lets FillStatistics insert the rows and then starts the timer,
 * whose timeouts run FillStatistics again to rewrite the same rows by key. OnClear resets the
 * counts at their source and refills the list at once, without waiting for the timer.
 */
#include "diagnostics/gui/DlgIcomComm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/LinkWatchFeed.h"
#include "devices/LinkLossCount.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
constexpr int kOkId = 1;
// Column flags of the list: centred, and centred with the list's own 0x400.
constexpr uint32_t kColumnCentred = 2;
constexpr uint32_t kColumnCentredCount = 1026;
} // namespace

CDlgIcomComm::CDlgIcomComm(CDEVICEComm* link, QWidget* parent) : CZunDialog(kTemplateId, parent), m_link(link)
{
    setWindowTitle(QStringLiteral("Communications Statistics"));
    // Modeless, and deleted by the connection below once finished, so the window must be created
    // with new and a pointer to it must not be used after it closes.
    setModal(false);
    // OK, Escape and the close box end the window for good.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    m_list = new CZunListCtrl(this);
    m_list->SetControlId(kListId);
    SetControlId(m_list, kListId);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    SetControlId(m_clear, kClearId);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, kOkId);
    // Push buttons in a dialog are auto-default, so without this Enter could press "Clear" when it
    // has the focus.
    m_clear->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    resize(330, 360);

    connect(m_clear, &QPushButton::clicked, this, &CDlgIcomComm::OnClear);
    connect(ok, &QPushButton::clicked, this, &CDlgIcomComm::accept);
    connect(&m_timer, &QTimer::timeout, this, &CDlgIcomComm::FillStatistics);
}

CDlgIcomComm::~CDlgIcomComm() { m_timer.stop(); }

void CDlgIcomComm::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // Showing the window again (restored) keeps its rows and timer.
    if (m_initialised)
        return;
    m_initialised = true;
    m_firstFill = true;
    m_list->SetColumnCount(2);
    m_list->SetColumnFormat(0, kColumnCentred, 0, QStringLiteral("Statistic"));
    m_list->SetColumnFormat(1, kColumnCentredCount, 0, QStringLiteral("###"));
    FillStatistics();
    m_list->LoadDialogLayout(kTemplateId);
    m_timer.start(kPeriodMs);
}

void CDlgIcomComm::FillStatistics()
{
    const auto rows = m_link ? CurrentLinkStatisticsRows(*m_link) : LinkStatisticsRows(LinkCounters{}, LinkLossCount());
    for (const LinkStatisticsRow& row : rows) {
        // Rows are keyed by their number 1 to 11 (the list keeps key + 1).
        if (m_firstFill)
            m_list->InsertRow(row.Text(), row.key + 1);
        else
            m_list->SetRowTextByKey(row.key + 1, row.Text());
    }
    m_firstFill = false;
}

void CDlgIcomComm::OnClear()
{
    // Without a link FillStatistics shows zeroed counters, so the loss count is the one value left
    // to reset.
    if (m_link)
        ClearLinkStatistics(*m_link);
    else
        ResetLinkLossCount();
    FillStatistics();
}

void CDlgIcomComm::done(int result)
{
    // The timer runs only after OnInitDialog has set up the list, so a window that was never
    // initialised saves no layout, and a second call doesn't save again.
    if (m_timer.isActive()) {
        m_timer.stop();
        m_list->SaveDialogLayout(kTemplateId);
    }
    CZunDialog::done(result);
}
