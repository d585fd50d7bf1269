/*
 * Lists the units that answer a broadcast and hands the chosen one back through the caller's
 * reference. A timer tick sends the query; answers come back as socket messages at
 * OnPrivateMessage, and OnDeviceReply turns them into rows. A row carries only the unit key, while
 * the full record sits in m_units, so a selection is looked up there and copied to m_selected.
 * Closing with a valid m_selected is what writes the caller's record.
 */
#include "devices/gui/DlgGPIOBrowse.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "devices/gui/PXB16Host.h"
#include "platform/UserPrompt.h"

namespace {
constexpr int kKeyRole = Qt::UserRole;
constexpr uint32_t kBroadcast = 0xFFFFFFFF;
constexpr uint8_t kInfoAnswer = NetDeviceRequest::Query | NetDeviceRequest::kAnswerBit;
const char* const kColumnHeadings[CDlgGPIOBrowse::kColumnCount] = {"MAC Address", "IP Address", "Description"};
} // namespace

CDlgGPIOBrowse::CDlgGPIOBrowse(CNetDevice& result, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_result(result), m_list(new QTreeWidget(this)), m_target(this)
{
    setWindowTitle(QStringLiteral("Select PXB-16 "));
    SetControlId(m_list, kIdList);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setColumnCount(kColumnCount);
    QStringList headings;
    for (const char* heading : kColumnHeadings)
        headings << QString::fromLatin1(heading);
    m_list->setHeaderLabels(headings);
    m_list->setMinimumSize(420, 200);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    SetControlId(m_ok, AnswerOk);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, AnswerCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &CDlgGPIOBrowse::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgGPIOBrowse::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CDlgGPIOBrowse::OnSelectionChanged);
    // A double-click chooses the row, as OK would.
    connect(m_list, &QTreeWidget::itemActivated, this, &CDlgGPIOBrowse::accept, Qt::QueuedConnection);
    connect(&m_timer, &CWndTimer::Timer, this, [this](int) { OnTimer(); });
}

CDlgGPIOBrowse::~CDlgGPIOBrowse()
{
    m_timer.StopTimer();
    m_socket.Close();
}

// Starts from an empty list and an invalid selection at each opening. The endpoints are set
// between Close and Open, so the socket opens with them in place.
void CDlgGPIOBrowse::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_list->clear();
    m_units.clear();
    m_selected = CNetDevice{};
    SizeColumns();
    m_socket.Close();
    m_socket.SetEndpoints(PXB16Endpoints());
    if (!m_socket.Open(&m_target, true)) {
        EndForMissingSocket(*this);
        return;
    }
    // No row is selected yet; OnSelectionChanged enables the button once a selected row has a
    // record.
    m_ok->setEnabled(false);
    // The first query goes at once, the following ones on the timer.
    OnTimer();
    m_timer.StartTimer(this, kQueryPeriodMs);
}

void CDlgGPIOBrowse::OnTimer() { m_socket.SendQuery(kBroadcast); }

intptr_t CDlgGPIOBrowse::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != CNetDeviceSocket::kReplyWaitingMessage)
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    // An answer is read only when the upper 16 bits of lParam are zero: 0x00000001 gives 0 and is
    // read, 0x00050001 gives 5 and is not. Either way the message counts as handled.
    if ((uint32_t(lParam) >> 16) == 0)
        OnDeviceReply();
    return 0;
}

QTreeWidgetItem* CDlgGPIOBrowse::RowOf(uint32_t key) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (row->data(0, kKeyRole).toUInt() == key)
            return row;
    }
    return nullptr;
}

void CDlgGPIOBrowse::OnDeviceReply()
{
    CNetDevice unit;
    if (!m_socket.ReceiveReply(unit) || unit.m_byReplyType != kInfoAnswer)
        return;
    // A unit the filter turns away gets neither row nor record. One that is already listed keeps
    // its row as it was.
    if (m_pfnFilter && !m_pfnFilter(unit))
        return;
    const uint32_t key = unit.UnitKey();
    // Units answer every repeated query, so the key is looked up first: a known unit has its row
    // refreshed instead of being listed twice.
    QTreeWidgetItem* row = RowOf(key);
    const bool added = row == nullptr;
    if (added) {
        row = new QTreeWidgetItem(m_list);
        row->setData(0, kKeyRole, QVariant::fromValue(key));
    }
    row->setText(kColumnMac, QString::fromStdString(unit.MacText()));
    row->setText(kColumnAddress, QString::fromStdString(unit.AddressText()));
    row->setText(kColumnDescription, QString::fromStdString(unit.DisplayName()));
    SizeColumns();
    if (added || m_units.count(key))
        m_units[key] = unit;
    // m_selected is a copy made when the row was picked. Without this a newer answer would show in
    // the row while OK handed over the older record.
    if (row->isSelected())
        m_selected = unit;
}

void CDlgGPIOBrowse::SizeColumns()
{
    for (int column = 0; column < kColumnCount; ++column)
        m_list->resizeColumnToContents(column);
}

void CDlgGPIOBrowse::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // The invalid record matters as much as the disabled button, because accept() tests the
    // record.
    if (selected.isEmpty()) {
        m_selected = CNetDevice{};
        m_ok->setEnabled(false);
        return;
    }
    const auto found = m_units.find(selected.front()->data(0, kKeyRole).toUInt());
    if (found == m_units.end())
        return;
    m_selected = found->second;
    m_ok->setEnabled(true);
}

void CDlgGPIOBrowse::accept()
{
    // Activating a row calls this directly, past the OK button, so the button's state alone would
    // not keep an empty choice out.
    if (!m_selected.m_bValid)
        return;
    m_result = m_selected;
    CZunDialog::accept();
}
