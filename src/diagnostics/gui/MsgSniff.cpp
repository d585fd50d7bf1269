/*
 * Builds a non-modal window with two lists and, on a timer, refills them with the headers last
 * sent to and received from the intercom. Each tick copies the pair from the link into two
 * members, and both lists are then redrawn from those copies. The copies outlive a tick, so the
 * lists can be redrawn even when there is no link to read.
 */
#include "diagnostics/gui/MsgSniff.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "comm/LinkWatchFeed.h"

namespace {
constexpr int kCloseId = 2;

// Empties the list first, since the lines are appended and would otherwise pile up with each tick.
void ShowHeader(QListWidget* list, const SniffedHeader& header)
{
    list->clear();
    for (const std::string& line : SniffedHeaderLines(header))
        list->addItem(QString::fromStdString(line));
}
} // namespace

CMsgSniff::CMsgSniff(CDEVICEComm* link, QWidget* parent) : CZunDialog(kTemplateId, parent), m_link(link)
{
    setWindowTitle(QStringLiteral("Message Sniffer"));
    setModal(false);
    // "&Close" and Escape end the window for good.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    m_toIntercom = new QListWidget(this);
    SetControlId(m_toIntercom, kToIntercomId);
    m_fromIntercom = new QListWidget(this);
    SetControlId(m_fromIntercom, kFromIntercomId);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    SetControlId(close, kCloseId);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("To Intercom"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("From Intercom"), this), 0, 2);
    layout->addWidget(m_toIntercom, 1, 0);
    layout->addWidget(separator, 0, 1, 2, 1);
    layout->addWidget(m_fromIntercom, 1, 2);
    layout->addWidget(close, 2, 0, 1, 3, Qt::AlignHCenter);
    // reject() emits finished, so the button ends in the deleteLater above. The window must
    // therefore be created with new, never on the stack.
    connect(close, &QPushButton::clicked, this, &CMsgSniff::reject);
    connect(&m_timer, &CWndTimer::Timer, this, [this](int) { OnTimer(); });
}

// The body runs before the members are destroyed, so no tick can reach lists that are half gone.
CMsgSniff::~CMsgSniff() { m_timer.StopTimer(); }

void CMsgSniff::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // Fills the lists at once from the stored headers; the first tick comes only 100 ms later.
    ShowHeader(m_fromIntercom, m_received);
    ShowHeader(m_toIntercom, m_sent);
    if (!m_timer.IsRunning())
        m_timer.StartTimer(this, kPeriodMs);
}

void CMsgSniff::OnTimer()
{
    // Without a link the window keeps the pair it copied last.
    if (m_link)
        SniffLastMessages(*m_link, m_sent, m_received);
    ShowHeader(m_fromIntercom, m_received);
    ShowHeader(m_toIntercom, m_sent);
}
