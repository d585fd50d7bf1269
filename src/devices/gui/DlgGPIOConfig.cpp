/*
 * Shows the settings of one unit, takes edits and sends the changed ones back. m_current holds the
 * unit last read and feeds ShowDevice, while UpdateControls works out from it, m_bChanged and
 * m_bAwaitingReply what may be used. Edits mark their field; OnApply turns the marks into a field
 * mask, keeps the request in m_pending and starts the reply timer. Then either OnDeviceReply
 * accepts the matching answer and m_pending becomes the current unit, or OnTimer reports that none
 * came. Code that alters one of these states calls UpdateControls afterwards.
 */
#include "devices/gui/DlgGPIOConfig.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "devices/gui/DlgGPIOBrowse.h"
#include "devices/gui/DlgSearchForIcom.h"
#include "platform/gui/ShownText.h"
#include "platform/UserPrompt.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/Utilities.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {
// Four groups of three digits and three dots make 15 characters; six hex pairs and five colons
// make 17.
constexpr int kAddressLimit = 15;
constexpr int kMacLimit = 17;
constexpr int kDescriptionLimit = int(CNetDevice::kMaxName);
constexpr int kCurrentSettingsLimit = 128;
// An answer carries its request's type with the answer bit added, which is how OnDeviceReply tells
// a read from a configuration result.
constexpr uint8_t kInfoAnswer = NetDeviceRequest::Query | NetDeviceRequest::kAnswerBit;
constexpr uint8_t kConfigAnswer = NetDeviceRequest::SetConfiguration | NetDeviceRequest::kAnswerBit;
constexpr const char* kInvalidAddressText = "That is not a valid IP Address, please try again.";
constexpr const char* kInvalidMaskText = "That is not a valid Netmask, please try again.";
constexpr const char* kNoReplyText = "No Reply: Changes not applied!";

QString Qs(const std::string& text) { return QString::fromStdString(text); }
std::string TextOf(const CNumEdit* edit) { return edit->text().toStdString(); }
} // namespace

CNumEdit* CDlgGPIOConfig::MakeEdit(int id, int limit)
{
    auto* edit = new CNumEdit(this, id);
    SetControlId(edit, id);
    edit->setMaxLength(limit);
    return edit;
}

CDlgGPIOConfig::CDlgGPIOConfig(PXB16FrameServices services, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_services(std::move(services)), m_target(this)
{
    setWindowTitle(QStringLiteral("PXB-16 Configuration"));
    m_address = MakeEdit(kIdAddress, kAddressLimit);
    m_mac = MakeEdit(kIdMac, kMacLimit);
    m_description = MakeEdit(kIdDescription, kDescriptionLimit);
    m_newAddress = MakeEdit(kIdNewAddress, kAddressLimit);
    m_netMask = MakeEdit(kIdMask, kAddressLimit);
    m_gateway = MakeEdit(kIdGateway, kAddressLimit);
    m_currentSettings = MakeEdit(kIdCurrentSettings, kCurrentSettingsLimit);
    m_primary = MakeEdit(kIdPrimary, kAddressLimit);
    m_backup = MakeEdit(kIdBackup, kAddressLimit);
    for (CNumEdit* edit : {m_address, m_newAddress, m_netMask, m_gateway, m_primary, m_backup})
        edit->Modes().dottedDecimal = true;
    m_mac->Modes().colonHex = true;
    m_description->Modes().anyCharacter = true;
    // The unit keeps its name as bytes of the text code page, one a
    // character: the 48 it takes are 48 characters.
    m_description->SetCodePageText(true);
    m_currentSettings->Modes().anyCharacter = true;
    m_mode = new CZunComboBoxEx(this, kIdMode);
    SetControlId(m_mode, kIdMode);
    m_mode->SetExtendedUI(true);

    const auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        SetControlId(b, id);
        // Qt makes push buttons in a dialog auto-default, so Enter could press one of these. Here
        // Enter is meant to reach OnApply.
        b->setAutoDefault(false);
        return b;
    };
    m_read = button("<", kIdRead);
    m_browse = button("...", kIdBrowse);
    m_own = button("*", kIdOwnControllers);
    m_search = button("...", kIdSearchMaster);
    m_apply = button("&Apply", kIdApply);
    m_close = button("&Close", kIdClose);
    // All four take the width of "..." plus 24 pixels, so "<" and "*" come out as wide as the
    // others.
    for (QPushButton* small : {m_read, m_browse, m_own, m_search})
        small->setFixedWidth(small->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    auto* selectBox = new QGroupBox(QStringLiteral("Select PXB-16"), this);
    auto* selectRow = new QHBoxLayout(selectBox);
    auto* addressLabel = new QLabel(QStringLiteral("&IP Address: "), selectBox);
    addressLabel->setBuddy(m_address);
    selectRow->addWidget(addressLabel);
    selectRow->addWidget(m_address, 1);
    selectRow->addWidget(m_read);
    selectRow->addWidget(m_browse);

    auto* configBox = new QGroupBox(QStringLiteral("PXB-16 Configuration"), this);
    auto* grid = new QGridLayout(configBox);
    // The order of the entries is the order of the grid rows, counted from 0.
    const std::pair<const char*, QWidget*> rows[] = {
        {"MAC Address: ", m_mac},          {"&Description: ", m_description},
        {"&New IP Address: ", m_newAddress}, {"Network &Mask: ", m_netMask},
        {"Default &Gateway: ", m_gateway}, {"&Ethernet Settings: ", m_mode},
        {"Current Settings: ", m_currentSettings}, {"&Primary MC: ", m_primary},
        {"&Backup MC: ", m_backup},
    };
    int row = 0;
    for (const auto& [text, field] : rows) {
        auto* label = new QLabel(QString::fromLatin1(text), configBox);
        // The buddy lets the label's & shortcut move the focus to the field.
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    // Row 7 is the "Primary MC" entry of the table above. An entry added before it would leave
    // these two buttons beside the wrong field.
    grid->addWidget(m_own, 7, 2);
    grid->addWidget(m_search, 7, 3);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selectBox);
    layout->addWidget(configBox);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    connect(m_read, &QPushButton::clicked, this, &CDlgGPIOConfig::OnRead);
    connect(m_browse, &QPushButton::clicked, this, &CDlgGPIOConfig::OnBrowse);
    connect(m_own, &QPushButton::clicked, this, &CDlgGPIOConfig::OnOwnControllers);
    connect(m_search, &QPushButton::clicked, this, &CDlgGPIOConfig::OnSearchMaster);
    connect(m_apply, &QPushButton::clicked, this, &CDlgGPIOConfig::OnApply);
    connect(m_close, &QPushButton::clicked, this, &CDlgGPIOConfig::OnCancel);
    // textChanged also fires for setText, so ShowDevice has to raise m_bSettingAddress around its
    // own write to this field.
    connect(m_address, &QLineEdit::textChanged, this, &CDlgGPIOConfig::OnAddressChange);
    // Only the operator's typing counts as a change: the dialog fills the
    // fields with setText.
    for (CNumEdit* edit : {m_description, m_newAddress, m_netMask, m_gateway, m_primary, m_backup})
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { OnFieldChange(edit); });
    connect(m_mode, &CZunComboBoxEx::selEndOk, this, &CDlgGPIOConfig::OnModeChosen);
    connect(m_mode, &CZunComboBoxEx::selEndCancel, this, &CDlgGPIOConfig::OnModeCancelled);
    connect(&m_timer, &CWndTimer::Timer, this, [this](int) { OnTimer(); });
}

CDlgGPIOConfig::~CDlgGPIOConfig()
{
    m_timer.StopTimer();
    m_socket.Close();
}

CNumEdit* CDlgGPIOConfig::Edit(int id) const
{
    for (CNumEdit* edit : {m_address, m_mac, m_description, m_newAddress, m_netMask, m_gateway, m_currentSettings,
                           m_primary, m_backup})
        if (ControlIdOf(edit) == id)
            return edit;
    return nullptr;
}

QPushButton* CDlgGPIOConfig::Button(int id) const
{
    for (QPushButton* button : {m_read, m_browse, m_own, m_search, m_apply, m_close})
        if (ControlIdOf(button) == id)
            return button;
    return nullptr;
}

// The combo is filled before ShowDevice, which selects an entry in it. No unit has been read yet,
// so the fields start out blank.
void CDlgGPIOConfig::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    FillModeCombo();
    UpdateControls();
    ShowDevice(false);
    m_socket.Close();
    m_socket.SetEndpoints(PXB16Endpoints());
    if (!m_socket.Open(&m_target, true))
        EndForMissingSocket(*this);
}

// The modes are added in order from 0, which lets OnModeChosen take the list position as the mode
// number.
void CDlgGPIOConfig::FillModeCombo()
{
    m_mode->ResetContent();
    for (int mode = 0; mode < kEthernetModeCount; ++mode)
        m_mode->AddItem(mode, QString::fromLatin1(EthernetModeText(mode)));
}

// Fills the fields from m_current, or blanks them when it is invalid. withAddress is false at
// opening and while the operator types an address, so that the typed text is not replaced. The
// change marks are left alone: callers clear them first where edits are being dropped.
void CDlgGPIOConfig::ShowDevice(bool withAddress)
{
    const CNetDevice& unit = m_current;
    const bool valid = unit.m_bValid != 0;
    const auto dotted = [valid](uint32_t address) { return valid ? Qs(IPAddressToString(address)) : QString(); };
    m_mac->setText(valid ? Qs(unit.MacText() + " ") : QString());
    m_description->setText(valid ? Qs(unit.DisplayName()) : QString());
    m_newAddress->setText(dotted(unit.m_nIpAddress));
    m_netMask->setText(dotted(unit.m_nNetMask));
    m_gateway->setText(dotted(unit.m_nGateway));
    m_primary->setText(dotted(unit.m_nPrimaryMaster));
    m_backup->setText(dotted(unit.m_nBackupMaster));
    m_modeSelection = valid ? unit.m_byEthernetMode : 0;
    m_modeState = valid ? unit.m_byEthernetState : 0;
    if (withAddress) {
        // Without the flag this setText would run OnAddressChange, which resets m_current, and
        // unit is a reference to that very record.
        m_bSettingAddress = true;
        m_address->setText(dotted(unit.m_nIpAddress));
        m_bSettingAddress = false;
    }
    // A reported mode at or past kEthernetModeCount has no entry, so nothing is selected, though
    // m_modeSelection keeps the number.
    m_mode->SetCurSel(m_modeSelection < kEthernetModeCount ? m_modeSelection : -1);
    // Without a unit there are no settings in force to tell.
    m_currentSettings->setText(valid ? Qs(EthernetStateText(m_modeState)) : QString());
    // Long texts show their beginning.
    for (CNumEdit* edit : {m_mac, m_description, m_currentSettings})
        edit->setCursorPosition(0);
}

// Derives the state of the controls afresh from the unit, the change flag, the reply flag and the
// VIEW or SERVER state. It keeps nothing of its own and can be called after any change.
void CDlgGPIOConfig::UpdateControls()
{
    const bool valid = m_current.m_bValid != 0;
    const bool locked = m_current.AddressLocked();
    const bool changed = m_bChanged;
    // In VIEW or SERVER state a unit is read and looked at, never changed.
    const bool viewing = IsViewOrServerState();
    for (QWidget* field : {static_cast<QWidget*>(m_mac), static_cast<QWidget*>(m_description),
                           static_cast<QWidget*>(m_currentSettings), static_cast<QWidget*>(m_primary),
                           static_cast<QWidget*>(m_backup), static_cast<QWidget*>(m_mode)})
        field->setEnabled(valid);
    // A unit with locked addresses shows these three greyed, while its description and masters can
    // still be edited.
    for (CNumEdit* edit : {m_newAddress, m_netMask, m_gateway}) {
        edit->setEnabled(valid && !locked);
        edit->setReadOnly(!valid || locked || viewing);
    }
    // Typing here discards the unit and its edits, so the field is fixed while there are changes.
    // OnApply leaves m_bChanged set, so sending alone does not free it.
    m_address->setReadOnly(changed);
    m_mac->setReadOnly(true);
    m_currentSettings->setReadOnly(true);
    for (CNumEdit* edit : {m_description, m_primary, m_backup})
        edit->setReadOnly(!valid || viewing);
    m_browse->setEnabled(!changed);
    const uint32_t typed = TypedAddress();
    // Text that is no address and an address of 0 are both refused; OnRead makes the same test.
    m_read->setEnabled(!changed && typed != kInvalidIPAddress && typed != 0);
    m_own->setEnabled(valid && !viewing);
    m_search->setEnabled(valid && !viewing);
    // Apply is off while an answer is awaited: a second request would overwrite m_pending, which
    // that answer is compared with.
    m_apply->setEnabled(changed && !m_bAwaitingReply && !viewing);
    m_close->setText(changed ? QStringLiteral("&Cancel") : QStringLiteral("Close"));
}

// Forgets that anything was edited but leaves the texts as they are. Callers follow it with
// ShowDevice to bring the fields back in line with m_current.
void CDlgGPIOConfig::ClearChangeMarks()
{
    m_bChanged = false;
    for (CNumEdit* edit : {m_description, m_newAddress, m_netMask, m_gateway, m_primary, m_backup})
        edit->SetChanged(false);
    m_modeChanged = false;
    m_mode->SetMarkAll(false);
}

uint32_t CDlgGPIOConfig::TypedAddress() const
{
    std::string text = TextOf(m_address);
    return StringToIPAddress(text);
}

void CDlgGPIOConfig::OnAddressChange()
{
    if (m_bSettingAddress)
        return;
    // Another address names another unit: what was read no longer applies.
    m_current = CNetDevice{};
    ClearChangeMarks();
    ShowDevice(false);
    UpdateControls();
}

// The mark says that the field was edited, not that it differs: typing the old value back leaves
// it set, and the field is still sent.
void CDlgGPIOConfig::OnFieldChange(CNumEdit* edit)
{
    m_bChanged = true;
    edit->SetChanged(true);
    UpdateControls();
}

void CDlgGPIOConfig::OnModeChosen()
{
    const int selection = m_mode->GetCurSel();
    if (selection < 0)
        return;
    // The combo stays enabled in VIEW or SERVER state, where the edits are read-only, so a choice
    // made there is undone here.
    if (IsViewOrServerState()) {
        OnModeCancelled();
        return;
    }
    m_modeSelection = selection;
    m_bChanged = true;
    m_modeChanged = true;
    m_mode->SetMarkAll(true);
    UpdateControls();
}

// Puts back the last accepted mode, since the list may stand on an entry that was only looked at.
void CDlgGPIOConfig::OnModeCancelled() { m_mode->SetCurSel(m_modeSelection); }

// Only sends the query. The answer comes later to OnDeviceReply, which compares it with the
// address typed by then. No timer runs for a read, so a silent unit leaves the dialog as it is.
void CDlgGPIOConfig::OnRead()
{
    const uint32_t address = TypedAddress();
    if (address != kInvalidIPAddress && address != 0)
        m_socket.SendQuery(address);
}

void CDlgGPIOConfig::OnBrowse()
{
    // The list dialog writes straight into m_current, and only on OK; after a cancel the unit
    // shown is still the right one.
    CDlgGPIOBrowse browse(m_current, this);
    if (browse.DoModal() != AnswerOk)
        return;
    ShowDevice(true);
    UpdateControls();
}

void CDlgGPIOConfig::OnSearchMaster()
{
    std::string name, address, partner;
    if (!CDlgSearchForIcom::Run(this, name, address, partner))
        return;
    m_bChanged = true;
    m_primary->setText(Qs(address));
    m_backup->setText(Qs(partner));
    // setText raises no textEdited, so OnFieldChange does not run and the marks are set by hand.
    // Without them OnApply would skip both fields.
    m_primary->SetChanged(true);
    m_backup->SetChanged(true);
    UpdateControls();
}

void CDlgGPIOConfig::OnOwnControllers()
{
    if (!m_current.m_bValid)
        return;
    m_bChanged = true;
    // Both masters are replaced together and marked by hand, as in OnSearchMaster.
    const auto [primary, backup] = OwnControllerMasters(m_services.Controllers());
    m_primary->setText(Qs(IPAddressToString(primary)));
    m_backup->setText(Qs(IPAddressToString(backup)));
    m_primary->SetChanged(true);
    m_backup->SetChanged(true);
    UpdateControls();
}

// On failure out keeps its value and the focus returns to the field at fault. An address of 0 is
// accepted here, although OnRead refuses it.
bool CDlgGPIOConfig::TakeAddressField(CNumEdit* edit, const char* invalidText, uint32_t& out)
{
    std::string text = TextOf(edit);
    const uint32_t value = StringToIPAddress(text);
    if (value == kInvalidIPAddress) {
        ShowMessage(invalidText, PromptButtons::Ok, PromptIcon::Warning);
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    out = value;
    return true;
}

void CDlgGPIOConfig::OnApply()
{
    // Enter and accept() come here without the Apply button, so the conditions that enable the
    // button are tested again.
    if (!m_bChanged || !m_current.m_bValid || m_bAwaitingReply || IsViewOrServerState())
        return;
    // The request starts as a copy of the unit as read, so values that were not edited go out
    // unchanged. The field mask starts at 0 and gains a bit for each group with an edit.
    CNetDevice request = m_current;
    request.m_byFieldMask = 0;
    if (m_description->IsChanged()) {
        request.m_byFieldMask |= NetDeviceField::Name;
        StoredText(m_description->text(), request.m_strName);
    }
    // Address, mask and gateway travel together: a change of one sends the
    // other two as they stand.
    const struct {
        CNumEdit* edit;
        const char* invalidText;
        uint32_t* value;
    } addressGroup[] = {
        {m_newAddress, kInvalidAddressText, &request.m_nNewIpAddress},
        {m_netMask, kInvalidMaskText, &request.m_nNetMask},
        {m_gateway, kInvalidAddressText, &request.m_nGateway},
    };
    // If only the mask was edited, the loop parses that one field and sets the Addresses bit; the
    // gateway goes out as copied from m_current.
    for (const auto& field : addressGroup) {
        if (!field.edit->IsChanged())
            continue;
        // One bad value ends the whole Apply. The request is still a local copy, so nothing has
        // been sent, and the marks remain for another try.
        if (!TakeAddressField(field.edit, field.invalidText, *field.value))
            return;
        request.m_byFieldMask |= NetDeviceField::Addresses;
    }
    if (m_modeChanged) {
        request.m_byFieldMask |= NetDeviceField::EthernetMode;
        request.m_byEthernetMode = uint8_t(m_modeSelection);
    }
    // The two masters share one bit: editing only the backup also sends the primary as it was
    // read.
    for (auto [edit, value] : {std::pair{m_primary, &request.m_nPrimaryMaster}, {m_backup, &request.m_nBackupMaster}}) {
        if (!edit->IsChanged())
            continue;
        if (!TakeAddressField(edit, kInvalidAddressText, *value))
            return;
        request.m_byFieldMask |= NetDeviceField::Masters;
    }
    // The request goes to the address in the selection field, where the unit is now, and not to
    // the new one being given to it. If that text is no address, the one from the unit's record is
    // used.
    uint32_t target = TypedAddress();
    if (target == kInvalidIPAddress)
        target = m_current.m_nIpAddress;
    // What is sent is kept, because the answer is matched against it and it becomes m_current on
    // success.
    m_pending = request;
    m_socket.SendConfiguration(target, m_pending);
    m_bAwaitingReply = true;
    m_timer.StartTimer(this, kReplyWaitMs, -1, 0, true);
    UpdateControls();
}

// Ends the wait when no answer came. The flag is cleared before the message is shown, so a
// configuration answer arriving later is ignored. The marks stay, and UpdateControls makes Apply
// available again.
void CDlgGPIOConfig::OnTimer()
{
    m_timer.StopTimer();
    if (!m_bAwaitingReply)
        return;
    m_bAwaitingReply = false;
    ShowMessage(kNoReplyText, PromptButtons::Ok, PromptIcon::Error);
    UpdateControls();
}

// reject() leads here too, so with changes pending Escape has to be pressed twice to close the
// dialog.
void CDlgGPIOConfig::OnCancel()
{
    if (!m_bChanged) {
        CZunDialog::reject();
        return;
    }
    // The first press drops the changes; the dialog stays for another look.
    ClearChangeMarks();
    ShowDevice(true);
    UpdateControls();
}

intptr_t CDlgGPIOConfig::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case CNetDeviceSocket::kReplyWaitingMessage:
        if ((uint32_t(lParam) >> 16) == 0)
            OnDeviceReply();
        return 0;
    // Enter and Escape reported by a field take the same paths as the Apply and Close buttons.
    case CtlMsg::FieldEnter:
        OnApply();
        return 0;
    case CtlMsg::FieldEscape:
        OnCancel();
        return 0;
    default:
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    }
}

void CDlgGPIOConfig::OnDeviceReply()
{
    CNetDevice answer;
    if (!m_socket.ReceiveReply(answer))
        return;
    // If the address was edited after the query went out, the late answer no longer matches and is
    // dropped.
    if (answer.m_byReplyType == kInfoAnswer) {
        // Only the unit at the typed address, and never over the operator's
        // changes.
        if (m_bChanged || answer.m_nIpAddress != TypedAddress())
            return;
        m_current = answer;
        ShowDevice(true);
        UpdateControls();
        return;
    }
    // The protocol matches answers by type alone: only the configured
    // unit's own answer may report its settings taken or refused.
    if (answer.m_byReplyType != kConfigAnswer || !m_bAwaitingReply || !IsConfigurationAnswerFor(answer, m_pending))
        return;
    // The wait ends for a refusal as well as for a success, so the timer must not report a missing
    // reply afterwards.
    m_timer.StopTimer();
    m_bAwaitingReply = false;
    if (IsConfigurationTaken(answer.m_byStatus)) {
        // The unit now answers at its new address. For one moved from an address ending in .5 to
        // .9, the record takes .9, ShowDevice writes it to the address field, and OnRead then
        // queries .9 from that field.
        m_pending.m_nIpAddress = m_pending.m_nNewIpAddress;
        m_current = m_pending;
        ClearChangeMarks();
        ShowDevice(true);
        // m_pending still holds the Ethernet state from before the change, so the unit is read
        // again. The marks had to be cleared first: an information answer is ignored while
        // m_bChanged is set.
        OnRead();
        UpdateControls();
        return;
    }
    // A status without a text gives no message. After a refusal the edits and their marks stay, so
    // they can be corrected and applied again.
    if (const char* failure = ConfigurationFailureText(answer.m_byStatus))
        ShowMessage(failure, PromptButtons::Ok, PromptIcon::Error);
    UpdateControls();
}
