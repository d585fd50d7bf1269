/*
 * Edits the Ethernet settings of the left and right controllers and writes them in one request.
 * OnInitDialog copies the link's records into m_sides; ShowValues fills the controls from there,
 * and EnableControls decides which of them can be used. The click and edit handlers write back to
 * the same records and mark their side changed. OnApply sends from the records, not from the
 * controls, and the marks are cleared when the waiter reports success.
 */
#include "devices/gui/DlgIPConfig.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "comm/RequestContext.h"
#include "icom/Intercom.h"
#include "platform/UserPrompt.h"
#include "ui/AppState.h"
#include "ui/gui/ReadOnlyFields.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunIPAddressCtrl.h"

namespace {
constexpr const char* kFailedText = "Failed to set communications parameters.";
constexpr const char* kCloseText = "Close";
constexpr const char* kCancelText = "&Cancel";
constexpr const char* kFieldLabels[] = {"IP Address:", "Subnet Mask:", "Default Gateway:"};
} // namespace

CDlgIPConfig::CDlgIPConfig(CMEROComm* link, int activeController, RequestWaiter waiter, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_link(link), m_activeController(activeController), m_waiter(std::move(waiter))
{
    setWindowTitle(QStringLiteral("Ethernet Setup"));
    auto* layout = new QVBoxLayout(this);
    for (int side : {kEthernetLeft, kEthernetRight}) {
        BuildSide(side);
        layout->addWidget(m_sides[size_t(side)].group);
    }
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_close = new QPushButton(QString::fromLatin1(kCloseText), this);
    SetControlId(m_apply, AnswerOk);
    SetControlId(m_close, AnswerCancel);
    m_apply->setDefault(true);
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    // The dialog's size follows its content, which is what lets it shrink when OnInitDialog hides
    // the right group.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_apply, &QPushButton::clicked, this, &CDlgIPConfig::OnApply);
    connect(m_close, &QPushButton::clicked, this, &CDlgIPConfig::reject);
}

// Builds one side's group: the DHCP box in row 0, the three addresses in rows 1 to 3 and the MAC
// address in row 4. The loop index serves as label index, array index and Field value at once, so
// the three must keep the same order.
void CDlgIPConfig::BuildSide(int side)
{
    Side& s = m_sides[size_t(side)];
    s.group = new QGroupBox(this);
    SetControlId(s.group, kIdGroup[size_t(side)]);
    auto* grid = new QGridLayout(s.group);
    s.dhcpBox = new CZunCheckBox(QStringLiteral("Use DHCP"), s.group, kIdDhcp[size_t(side)]);
    SetControlId(s.dhcpBox, kIdDhcp[size_t(side)]);
    grid->addWidget(s.dhcpBox, 0, 0, 1, 2);
    for (int f = 0; f < 3; ++f) {
        const int id = kIdAddress[size_t(side)][size_t(f)];
        s.fields[size_t(f)] = new CZunIPAddressCtrl(s.group, id);
        SetControlId(s.fields[size_t(f)], id);
        grid->addWidget(new QLabel(QString::fromLatin1(kFieldLabels[f]), s.group), f + 1, 0);
        grid->addWidget(s.fields[size_t(f)], f + 1, 1);
        // side and f are captured by value, because the handler runs long after this loop has
        // ended.
        connect(s.fields[size_t(f)], &CZunIPAddressCtrl::addressEdited, this,
                [this, side, f] { OnAddressEdited(side, Field(f)); });
    }
    grid->addWidget(new QLabel(QStringLiteral("MAC Address:"), s.group), 4, 0);
    s.mac = new QLabel(s.group);
    // The text comes from the controller's record; as plain text it is shown as it stands and
    // never taken for markup.
    s.mac->setTextFormat(Qt::PlainText);
    SetControlId(s.mac, kIdMac[size_t(side)]);
    grid->addWidget(s.mac, 4, 1);
    // clicked fires for the operator's clicks but not when the program sets the check state, so
    // ShowValues marks nothing through it.
    connect(s.dhcpBox, &QAbstractButton::clicked, this, [this, side] { OnDhcpClicked(side); });
}

void CDlgIPConfig::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    std::array<ControllerRecord, 2> records{};
    if (m_link) {
        records = m_link->GetControllerRecords();
        m_presence = m_link->GetControllerPresence();
    }
    for (int side : {kEthernetLeft, kEthernetRight}) {
        Side& s = m_sides[size_t(side)];
        const ControllerRecord& r = records[size_t(side)];
        s.macText = " " + r.hardwareAddress;
        // This value has no control in the dialog. It is kept so that OnApply can send it back
        // unchanged.
        s.kept = r.value;
        s.dhcp = true;
        s.values = {};
        // Each side has its own bit in m_presence. With a presence of 2, side 1 takes its record,
        // while side 0 stays at DHCP on and addresses of 0.
        if (m_presence & (1u << side)) {
            s.dhcp = (r.flags & 1) != 0;
            s.values = {r.address, r.mask, r.gateway};
        }
    }
    m_layout = EthernetLayoutFor(CIntercom::Current(), m_activeController);
    for (int side : {kEthernetLeft, kEthernetRight})
        m_sides[size_t(side)].group->setTitle(QString::fromStdString(m_layout.titles[size_t(side)]));
    // One master controller: its group alone, and the dialog shrinks to it.
    m_sides[kEthernetRight].group->setVisible(!m_layout.singleController);
    // EnableControls reads m_layout, m_presence and each side's dhcp, so it runs after all three
    // are set. ClearMarks leaves Apply disabled until the first edit.
    EnableControls();
    ShowValues();
    ClearMarks();
}

void CDlgIPConfig::EnableControls()
{
    const CIntercom& icom = CIntercom::Current();
    for (int side : {kEthernetLeft, kEthernetRight}) {
        Side& s = m_sides[size_t(side)];
        // Whether the addresses can be edited depends on s.dhcp, so OnDhcpClicked runs this method
        // again.
        s.dhcpBox->setEnabled(EthernetDhcpEditable(m_layout, side, m_presence));
        const bool addresses = EthernetAddressesEditable(icom, m_layout, side, m_presence, s.dhcp);
        for (CZunIPAddressCtrl* field : s.fields)
            field->setEnabled(addresses);
        // In VIEW or SERVER state the settings are only looked at: a click
        // the box refuses must not mark the controller changed.
        SetFieldsReadOnly({s.dhcpBox, s.fields[Address], s.fields[Mask], s.fields[Gateway]}, IsViewOrServerState());
    }
}

void CDlgIPConfig::ShowValues()
{
    for (Side& s : m_sides) {
        s.dhcpBox->SetCheck(s.dhcp ? 1 : 0);
        for (size_t f = 0; f < s.fields.size(); ++f)
            s.fields[f]->SetAddress(s.values[f]);
        s.mac->setText(QString::fromStdString(s.macText));
    }
}

void CDlgIPConfig::MarkChanged(int side)
{
    m_sides[size_t(side)].changed = true;
    m_apply->setEnabled(true);
    m_close->setText(QString::fromLatin1(kCancelText));
}

void CDlgIPConfig::ClearMarks()
{
    for (Side& s : m_sides) {
        s.changed = false;
        s.dhcpBox->SetModified(false);
        for (CZunIPAddressCtrl* field : s.fields)
            field->SetChanged(false);
    }
    m_apply->setEnabled(false);
    m_close->setText(QString::fromLatin1(kCloseText));
}

// The record takes the new state before EnableControls, which would otherwise set the address
// fields by the old one.
void CDlgIPConfig::OnDhcpClicked(int side)
{
    Side& s = m_sides[size_t(side)];
    s.dhcp = s.dhcpBox->GetCheck() != 0;
    s.dhcpBox->SetModified(true);
    EnableControls();
    MarkChanged(side);
}

void CDlgIPConfig::OnAddressEdited(int side, Field field)
{
    Side& s = m_sides[size_t(side)];
    uint32_t value = 0;
    s.fields[field]->GetAddress(value);
    // The comparison is with the last value taken, so an event that leaves the address as it was
    // marks nothing. Going from one address to another and back does leave the side marked.
    if (value == s.values[field])
        return;
    s.values[field] = value;
    s.fields[field]->SetChanged(true);
    MarkChanged(side);
}

void CDlgIPConfig::OnApply()
{
    // The mask names the sides to write, from the changed flags and the presence bits; 0 means
    // that there is nothing to send.
    const uint32_t mask = EthernetSendMask(m_sides[kEthernetLeft].changed, m_sides[kEthernetRight].changed, m_presence);
    if (mask == 0 || !m_link || IsViewOrServerState())
        return;
    // Both sides are filled in even if only one was changed, and netControllers tells which of
    // them are meant. The frame must be complete before the waiter is called with kWriteRequest.
    m_link->WithContext([&](RequestContext& context) {
        FrameRequestSettings& f = context.frame;
        f.netControllers = uint8_t(mask);
        ControllerNetSettings* targets[] = {&f.netLeft, &f.netRight};
        for (size_t side = 0; side < 2; ++side) {
            const Side& s = m_sides[side];
            *targets[side] = ControllerNetSettings{uint8_t(s.dhcp ? 1 : 0), s.values[Address], s.values[Mask],
                                                   s.values[Gateway], s.kept};
        }
    });
    // An empty waiter counts as a failure and ends in the message below, as does a wait that
    // returns false.
    if (m_waiter && m_waiter(kWriteRequest, kWriteWaitSeconds)) {
        ClearMarks();
        return;
    }
    // The marks stay so that Apply can be tried again.
    ShowMessage(kFailedText, PromptButtons::Ok, PromptIcon::Error);
}
