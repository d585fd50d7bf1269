/*
 * Runs the dialog that edits the network, pass-through serial and device settings of one LUMO card
 * and one of its channels at a time. Opening, or choosing another card or channel, copies the
 * document's record into m_values and splits its rate index into m_rate; the controls are filled
 * from these two. An accepted edit goes the other way: control, working values, document record,
 * then the change marks and the Apply button are worked out again from the record's flags. The
 * selected card and channel live in file-level variables that the fill, load and store steps
 * share, so these must be right before values are loaded.
 */
#include "devices/gui/DlgLUMOConfig.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/CommSettingsRules.h"
#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "model/LUMOCardList.h"
#include "model/MEROeditDoc.h"
#include "ui/AppState.h"
#include "ui/UiStrings.h"
#include "ui/gui/DlgProgress.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunIPAddressCtrl.h"

namespace {

// 0 means that no card has been chosen yet. The value outlives the dialog, which is how a later
// opening can come back to the same card.
int g_currentCard = 0;    // slot number, 1-based
int g_currentChannel = 0; // local channel 0-7

constexpr const char* kEditRight = "LUMO.Config.Edit";
constexpr int kDeviceTypes = 4;
constexpr int kCodecs = 5;
constexpr const char* kTextCancel = "&Cancel";
constexpr const char* kTextDone = "Do&ne";
constexpr int kStrDone = 4788;

// Selects the item of value; without one the first item, whose value then
// becomes the value. Nothing happens in an empty combo.
void SelectValue(CZunComboBoxEx* combo, int& value)
{
    // The value is both input and result, so the caller's variable follows what the combo shows.
    // With items 2 and 5, a value of 3 selects the first item and becomes 2; with no items it
    // stays 3.
    if (combo->count() == 0)
        return;
    int index = combo->FindItemByValue(value);
    if (index < 0) {
        index = 0;
        value = combo->GetItemValue(0);
    }
    combo->SetCurSel(index);
}

// For fields narrower than int, which cannot bind to the int reference of SelectValue: the value
// goes through a local int and is written back, including any replacement by the first item.
template <class T>
void SelectField(CZunComboBoxEx* combo, T& field)
{
    int value = int(field);
    SelectValue(combo, value);
    field = T(value);
}

int ChosenValue(const CZunComboBoxEx* combo) { return combo->GetItemValue(combo->GetCurSel()); }

} // namespace

int CDlgLUMOConfig::CurrentCard() { return g_currentCard; }
int CDlgLUMOConfig::CurrentChannel() { return g_currentChannel; }
void CDlgLUMOConfig::ForgetCurrent() { g_currentCard = g_currentChannel = 0; }

CDlgLUMOConfig::CDlgLUMOConfig(CMEROeditDoc& doc, LUMOConfigHost& host, int cardSlotIndex, int channel,
                               bool ignoreTrunkLock, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc), m_host(host), m_ignoreTrunkLock(ignoreTrunkLock)
{
    // Turns the 0-based index into a 1-based slot: index 4 becomes slot 5, if the document has a
    // network audio card there. Otherwise the remembered card stays, and FillCardCombo settles
    // later whether it is still listed.
    if (cardSlotIndex >= 0 && doc.IsLUMOSlot(cardSlotIndex + 1))
        g_currentCard = cardSlotIndex + 1;
    // Unlike the card, the channel is set anew by each opening. Numbers past the card's own range
    // wrap round (with eight channels, 10 gives 2), and a negative one gives 0.
    g_currentChannel = channel >= 0 ? channel % LUMOCardConfig::kChannels : 0;

    setWindowTitle(QStringLiteral("LUMO Configuration"));
    // Both endings of a drop-down reach OnChoice, with the sign telling them apart: choosing a
    // baud rate passes 2478, cancelling passes -2478. Control ids must therefore be positive.
    const auto combo = [this](int id) {
        auto* c = new CZunComboBoxEx(this, id);
        SetControlId(c, id);
        connect(c, &CZunComboBoxEx::selEndOk, this, [this, id] { OnChoice(id); });
        connect(c, &CZunComboBoxEx::selEndCancel, this, [this, id] { OnChoice(-id); });
        return c;
    };
    // The enum value is the index into m_addresses and also the key AddressValue uses, so a
    // control and its working value stay paired. Each Address value needs one call here, because
    // later loops use every array entry without a null check.
    const auto address = [this](Address which, int id) {
        auto* a = new CZunIPAddressCtrl(this, id);
        SetControlId(a, id);
        connect(a, &CZunIPAddressCtrl::addressEdited, this, [this, which] { OnAddressEdited(which); });
        m_addresses[which] = a;
        return a;
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    m_card = combo(kIdCard);
    top->addRow(QStringLiteral("&LUMO Card: "), m_card);
    layout->addLayout(top);

    auto* cardBox = new QGroupBox(QStringLiteral("Settings for LUMO Card "), this);
    auto* cardForm = new QFormLayout(cardBox);
    cardForm->addRow(QStringLiteral("&IP Address: "), address(CardAddress, kIdAddress));
    cardForm->addRow(QStringLiteral("Network &Mask: "), address(NetMask, kIdMask));
    cardForm->addRow(QStringLiteral("Default &Gateway: "), address(Gateway, kIdGateway));
    layout->addWidget(cardBox);

    auto* serialBox = new QGroupBox(QStringLiteral("Settings for Pass-Through Serial via Ethernet"), this);
    auto* serialForm = new QFormLayout(serialBox);
    serialForm->addRow(QStringLiteral("&Target IP Address: "), address(Target, kIdTarget));
    m_baud = combo(kIdBaud);
    serialForm->addRow(QStringLiteral("&Serial Baud Rate: "), m_baud);
    layout->addWidget(serialBox);

    auto* deviceBox = new QGroupBox(QStringLiteral("Settings for Connected Devices"), this);
    auto* deviceForm = new QFormLayout(deviceBox);
    m_channel = combo(kIdChannel);
    deviceForm->addRow(QStringLiteral("LUMO Channel: "), m_channel);
    deviceForm->addRow(QStringLiteral("&Device IP Address: "), address(DeviceAddress, kIdDeviceAddress));
    m_deviceType = combo(kIdDeviceType);
    deviceForm->addRow(QStringLiteral("D&evice Type: "), m_deviceType);
    m_deviceChannel = combo(kIdDeviceChannel);
    deviceForm->addRow(QStringLiteral("Device C&hannel: "), m_deviceChannel);
    m_codec = combo(kIdCodec);
    deviceForm->addRow(QStringLiteral("&CODEC Type: "), m_codec);
    m_packet = combo(kIdPacket);
    deviceForm->addRow(QStringLiteral("&Packet Size: "), m_packet);
    m_vad = new CZunCheckBox(QStringLiteral(" Enable &VAD (Voice Activity Detection)"), this, kIdVad);
    SetControlId(m_vad, kIdVad);
    connect(m_vad, &CZunCheckBox::clicked, this, [this] { OnChoice(kIdVad); });
    deviceForm->addRow(QString(), m_vad);
    layout->addWidget(deviceBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_apply = new QPushButton(QStringLiteral("&Apply"), this);
    SetControlId(m_apply, kIdApply);
    // Opens with the wording for "nothing to send"; UpdateApplyButton switches it once changes are
    // pending.
    m_cancel = new QPushButton(QString::fromStdString(StringText(kStrDone, kTextDone)), this);
    SetControlId(m_cancel, kIdCancel);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &CDlgLUMOConfig::OnApply);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgLUMOConfig::reject);
}

// Finds a combo by its control id and gives null for an id that is not one of the seven combos,
// such as that of the VAD box.
CZunComboBoxEx* CDlgLUMOConfig::Combo(int controlId) const
{
    for (CZunComboBoxEx* c : {m_card, m_baud, m_channel, m_deviceType, m_deviceChannel, m_codec, m_packet})
        if (ControlIdOf(c) == controlId)
            return c;
    return nullptr;
}

CZunIPAddressCtrl* CDlgLUMOConfig::AddressControl(int controlId) const
{
    for (CZunIPAddressCtrl* a : m_addresses)
        if (ControlIdOf(a) == controlId)
            return a;
    return nullptr;
}

// The order matters. The card list comes first because it may replace the current card, on which
// the channel list depends. Both must be settled before the values are loaded, and the Apply
// button comes last because loading works out whether changes are pending.
void CDlgLUMOConfig::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    FillCardCombo();
    // Baud rates, device types and codecs are the same for every card, so they are filled once.
    // The device channel and packet lists depend on other choices and are refilled when those
    // change.
    for (const CommComboEntry& entry : BaudEntries())
        m_baud->AddItem(entry.data, QString::fromStdString(entry.text));
    FillChannelCombo();
    for (int type = 0; type < kDeviceTypes; ++type)
        m_deviceType->AddItem(type, QString::fromLatin1(GetDeviceTypeText(type)));
    for (int codec = 0; codec < kCodecs; ++codec)
        m_codec->AddItem(codec, QString::fromLatin1(GetCodecText(codec)));
    ApplyReadOnlyState();
    UpdateEnabledControls();
    LoadCardValues();
    UpdateApplyButton();
}

void CDlgLUMOConfig::FillCardCombo()
{
    m_card->ResetContent();
    for (const LUMOListItem& item : LUMOCardItems(m_doc, CIntercom::Current()))
        m_card->AddItem(item.value, QString::fromStdString(item.text));
    // A remembered card that is no longer listed gives way to the first one: with slots 3 and 7
    // listed, 5 becomes 3. With no cards listed it stays as it was.
    SelectValue(m_card, g_currentCard);
}

void CDlgLUMOConfig::FillChannelCombo()
{
    m_channel->ResetContent();
    for (const LUMOListItem& item : LUMOChannelItems(m_doc, CIntercom::Current(), g_currentCard))
        m_channel->AddItem(item.value, QString::fromStdString(item.text));
    // After a change of card the same channel number stays selected if the new card lists it;
    // otherwise the first listed channel becomes current.
    SelectValue(m_channel, g_currentChannel);
}

// The number of entries follows the device type in m_values, so that must be set first. Values
// count from 0 and texts from 1. A stored channel beyond the new list falls back to the first:
// with two entries, value 3 becomes 0, shown as "Channel 1".
void CDlgLUMOConfig::FillDeviceChannelCombo()
{
    m_deviceChannel->ResetContent();
    for (int channel = 0; channel < GetDeviceTypeChannels(m_values.deviceType); ++channel)
        m_deviceChannel->AddItem(channel, QStringLiteral("Channel %1").arg(channel + 1));
    SelectField(m_deviceChannel, m_values.deviceChannel);
}

// Offers just the packet sizes of the codec in m_rate. If the current packet code is not among
// them, m_rate takes the first one offered.
void CDlgLUMOConfig::FillPacketCombo()
{
    m_packet->ResetContent();
    for (int code : LUMOPacketCodesOf(m_rate.codec))
        m_packet->AddItem(code, QString::fromLatin1(GetPacketCodeText(code)));
    SelectValue(m_packet, m_rate.packetCode);
}

// Returns a reference so that the same mapping serves loading, restoring and storing.
// DeviceAddress is handled by the default branch.
uint32_t& CDlgLUMOConfig::AddressValue(int which)
{
    switch (which) {
    case CardAddress: return m_values.cardAddress;
    case NetMask: return m_values.netMask;
    case Gateway: return m_values.gateway;
    case Target: return m_values.passThroughAddress;
    default: return m_values.deviceAddress;
    }
}

// Reads the current card and channel into m_values, then shows them. A value without a matching
// list item is replaced in m_values alone; the document is not written here.
void CDlgLUMOConfig::LoadCardValues()
{
    const int slot = g_currentCard;
    const int channel = g_currentChannel;
    m_values.cardAddress = m_doc.GetLUMOCardAddress1(slot);
    m_values.netMask = m_doc.GetLUMOCardAddress2(slot);
    m_values.gateway = m_doc.GetLUMOCardAddress3(slot);
    m_values.passThroughAddress = m_doc.GetLUMOCardAddress4(slot);
    m_values.baudRate = uint16_t(m_doc.GetLUMOCardBaudRate(slot));
    m_values.deviceAddress = m_doc.GetLUMOChannelAddress(slot, channel);
    m_values.deviceType = uint8_t(m_doc.GetLUMOChannelSettingA(slot, channel));
    m_values.deviceChannel = uint8_t(m_doc.GetLUMOChannelSettingB(slot, channel));
    m_values.rateIndex = uint8_t(m_doc.GetLUMOChannelSettingC(slot, channel));
    // While this is set OnAddressEdited returns at once, so filling the fields is not mistaken for
    // typing and does not store half-loaded values.
    m_restoring = true;
    for (int which = 0; which < AddressCount; ++which)
        m_addresses[size_t(which)]->SetAddress(AddressValue(which));
    m_restoring = false;
    SelectField(m_baud, m_values.baudRate);
    SelectField(m_deviceType, m_values.deviceType);
    // Needs the device type selected just before, since the type decides how many channels are
    // listed.
    FillDeviceChannelCombo();
    // Codec, packet size and VAD are stored as one index; m_rate holds the three parts for the
    // controls.
    SplitLUMORateIndex(m_values.rateIndex, m_rate);
    ShowRateChoice();
    RefreshChangeMarks();
}

// The packet list is rebuilt before anything is selected, because its entries belong to the codec
// in m_rate.
void CDlgLUMOConfig::ShowRateChoice()
{
    FillPacketCombo();
    SelectValue(m_codec, m_rate.codec);
    SelectValue(m_packet, m_rate.packetCode);
    m_vad->SetCheck(m_rate.vadFlag);
}

void CDlgLUMOConfig::StoreCardValues()
{
    // The record is looked up for every store: a card-types reply may have
    // dropped it while the dialog waited.
    if (LUMOCardConfig* config = m_doc.GetLUMOCardConfig(g_currentCard, 0))
        StoreLUMOWorkingValues(*config, m_values, g_currentChannel, LUMOChannelCount(m_doc, g_currentCard));
    // Runs even when the record is gone. It also recomputes m_pendingChanges, so callers update
    // the Apply button after this call, not before.
    RefreshChangeMarks();
}

// Joins the three choices in m_rate into one index, then splits that index again to check it. Only
// if all three parts come back unchanged is the index taken over; otherwise m_rate and the
// controls return to the index held before.
void CDlgLUMOConfig::UpdateRateIndex()
{
    const int index = LUMORateIndexOf(m_rate, m_values.rateIndex);
    LUMORateChoice found;
    // A combination the table lacks gives the current index back: its
    // choices are shown again.
    if (!SplitLUMORateIndex(index, found) || found.codec != m_rate.codec || found.vadFlag != m_rate.vadFlag ||
        found.packetCode != m_rate.packetCode) {
        SplitLUMORateIndex(m_values.rateIndex, m_rate);
        ShowRateChoice();
        return;
    }
    m_values.rateIndex = uint8_t(index);
}

// Handles combo choices, cancelled drop-downs (negative id) and clicks on the VAD box. Card and
// channel choices only move the view and are dealt with first, so they also work in VIEW and
// SERVER state; the rest edit a value.
void CDlgLUMOConfig::OnChoice(int controlId)
{
    const bool cancelled = controlId < 0;
    const int id = cancelled ? -controlId : controlId;
    if (id == kIdCard || id == kIdChannel) {
        if (!cancelled)
            (id == kIdCard ? g_currentCard : g_currentChannel) = ChosenValue(Combo(id));
        SelectValue(m_card, g_currentCard);
        // The channel list belongs to the card, so it is rebuilt before a channel is selected in
        // it. This may also change the current channel, which the reload below then uses.
        if (id == kIdCard && !cancelled)
            FillChannelCombo();
        SelectValue(m_channel, g_currentChannel);
        if (!cancelled) {
            UpdateEnabledControls();
            // Replacing the working values loses no edits: each one was stored in its card's
            // record when it was made, and its flags keep Apply enabled after moving to another
            // card.
            LoadCardValues();
            UpdateApplyButton();
        }
        return;
    }
    // Settings are looked at, not changed, in VIEW and SERVER state: the
    // stored choice comes back.
    if (cancelled || IsViewOrServerState()) {
        SelectField(m_baud, m_values.baudRate);
        SelectField(m_deviceType, m_values.deviceType);
        SelectField(m_deviceChannel, m_values.deviceChannel);
        ShowRateChoice();
        return;
    }
    switch (id) {
    case kIdBaud: m_values.baudRate = uint16_t(ChosenValue(m_baud)); break;
    case kIdDeviceType:
        m_values.deviceType = uint8_t(ChosenValue(m_deviceType));
        // A new type may have fewer channels, so the device channel can change along with it and
        // both are stored together.
        FillDeviceChannelCombo();
        break;
    case kIdDeviceChannel: m_values.deviceChannel = uint8_t(ChosenValue(m_deviceChannel)); break;
    case kIdCodec:
        m_rate = ChooseLUMOCodec(m_rate, ChosenValue(m_codec));
        // Must come before UpdateRateIndex: it may move the packet code to one the new codec
        // offers, and the index is looked up from the resulting combination.
        FillPacketCombo();
        UpdateRateIndex();
        break;
    case kIdPacket:
        m_rate.packetCode = ChosenValue(m_packet);
        UpdateRateIndex();
        break;
    case kIdVad:
        m_rate.vadFlag = m_vad->GetCheck();
        UpdateRateIndex();
        break;
    // An id not handled above leaves without storing anything.
    default: return;
    }
    StoreCardValues();
    UpdateApplyButton();
}

void CDlgLUMOConfig::OnAddressEdited(int which)
{
    if (m_restoring)
        return;
    CZunIPAddressCtrl* control = m_addresses[size_t(which)];
    if (IsViewOrServerState()) {
        // Putting the old address back could itself signal an edit; the flag keeps that from
        // entering this method again.
        m_restoring = true;
        control->SetAddress(AddressValue(which));
        m_restoring = false;
        return;
    }
    uint32_t address = 0;
    control->GetAddress(address);
    AddressValue(which) = address;
    StoreCardValues();
    UpdateApplyButton();
}

// Takes the marks from the flags in the document, not from the controls. Pending changes are
// gathered over all listed cards, so an edit on a card not shown now still counts.
void CDlgLUMOConfig::RefreshChangeMarks()
{
    bool pending = false;
    for (int i = 0; i < m_card->count(); ++i) {
        const LUMOCardConfig* config = m_doc.GetLUMOCardConfig(m_card->GetItemValue(i), 0);
        const bool changed = config && config->cardChanged;
        m_card->SetItemMark(i, changed);
        pending |= changed;
    }
    m_pendingChanges = pending;
    const LUMOCardConfig* config = m_doc.GetLUMOCardConfig(g_currentCard, 0);
    // A default record stands in when the current card has none, so the code below needs no null
    // checks.
    const LUMOCardConfig none;
    const LUMOCardConfig& c = config ? *config : none;
    for (int i = 0; i < m_channel->count(); ++i)
        m_channel->SetItemMark(i, c.channelChanged[size_t(m_channel->GetItemValue(i) & 7)] != 0);
    // The mask keeps the index within 0 to 7 for the per-channel flag arrays.
    const size_t k = size_t(g_currentChannel & 7);
    m_addresses[CardAddress]->SetChanged(c.addressChanged);
    m_addresses[NetMask]->SetChanged(c.maskChanged);
    m_addresses[Gateway]->SetChanged(c.gatewayChanged);
    m_addresses[Target]->SetChanged(c.passThroughAddressChanged);
    m_addresses[DeviceAddress]->SetChanged(c.deviceAddressChanged[k]);
    m_baud->SetMarkAll(c.baudRateChanged);
    m_deviceType->SetMarkAll(c.deviceTypeChanged[k]);
    m_deviceChannel->SetMarkAll(c.deviceChannelChanged[k]);
    // Codec, packet size and VAD share one flag because they are stored as one index: changing
    // just VAD marks all three.
    m_codec->SetMarkAll(c.rateIndexChanged[k]);
    m_packet->SetMarkAll(c.rateIndexChanged[k]);
    m_vad->SetModified(c.rateIndexChanged[k]);
}

// Moves the default button as well, so Enter sends while changes are pending and closes the dialog
// otherwise.
void CDlgLUMOConfig::UpdateApplyButton()
{
    m_apply->setEnabled(m_pendingChanges);
    m_apply->setDefault(m_pendingChanges);
    m_cancel->setDefault(!m_pendingChanges);
    m_cancel->setText(QString::fromStdString(m_pendingChanges ? StringText(UiStr::Cancel, kTextCancel)
                                                              : StringText(kStrDone, kTextDone)));
}

void CDlgLUMOConfig::ApplyReadOnlyState()
{
    const UserRights& rights = CurrentRights();
    // With rights switched off everyone may edit. With rights switched on, editing needs them
    // loaded and the edit right held, so rights not yet loaded mean read-only.
    const bool readOnly = rights.IsEnabled() && (!rights.IsLoaded() || !rights.IsRightHeld(kEditRight));
    if (!readOnly)
        return;
    for (CZunIPAddressCtrl* address : m_addresses)
        for (int field = 0; field < 4; ++field)
            address->Field(field)->setReadOnly(true);
    // The card and channel combos are left out on purpose of this list: a user without the right
    // can still look through all cards and channels.
    for (CZunComboBoxEx* combo : {m_baud, m_deviceType, m_deviceChannel, m_codec, m_packet})
        combo->SetLockedAll(true);
    m_vad->SetReadOnly(true);
}

// The card's lock governs the network and serial fields, the channel's lock the device fields. A
// locked channel on an unlocked card thus disables the device type but not the card's address.
// Both depend on the current selection, so this runs again after each change of card or channel.
void CDlgLUMOConfig::UpdateEnabledControls()
{
    const CIntercom& icom = CIntercom::Current();
    const bool cardOn = !IsLUMOCardLocked(m_doc, icom, g_currentCard, m_ignoreTrunkLock);
    const bool channelOn = !IsLUMOChannelLocked(m_doc, icom, g_currentCard, g_currentChannel, m_ignoreTrunkLock);
    for (QWidget* w : {static_cast<QWidget*>(m_addresses[CardAddress]), static_cast<QWidget*>(m_addresses[NetMask]),
                       static_cast<QWidget*>(m_addresses[Gateway]), static_cast<QWidget*>(m_addresses[Target]),
                       static_cast<QWidget*>(m_baud)})
        w->setEnabled(cardOn);
    for (QWidget* w : {static_cast<QWidget*>(m_addresses[DeviceAddress]), static_cast<QWidget*>(m_deviceType),
                       static_cast<QWidget*>(m_deviceChannel), static_cast<QWidget*>(m_codec),
                       static_cast<QWidget*>(m_packet), static_cast<QWidget*>(m_vad)})
        w->setEnabled(channelOn);
}

void CDlgLUMOConfig::OnApply()
{
    {
        CDlgProgress progress(m_host.CardSender(), this);
        progress.SetTitle(QString::fromStdString(StringText(kStrSendingTitle, "Sending LUMO Changes")));
        progress.SetMessage(QString::fromStdString(StringText(
            kStrSendingText,
            "Please wait while the changes to the LUMO card configurations are sent to the intercom...")));
        // Registered before the modal loop so that acknowledgements arriving during it find the
        // window, and unregistered before the block ends, since the host would otherwise keep a
        // pointer to a destroyed dialog.
        m_host.SetProgressWindow(&progress);
        progress.DoModal();
        m_host.SetProgressWindow(nullptr);
    }
    // The marks are refreshed first: a card the intercom did not confirm
    // (the progress dialog cancelled) keeps its marks and Apply.
    m_pendingChanges = false;
    RefreshChangeMarks();
    UpdateApplyButton();
}

// Cancel, Done and Escape all end here. The flags of every record in the document are cleared, not
// just those of the card shown, so no dropped edit appears as pending at the next opening.
void CDlgLUMOConfig::reject()
{
    // The edited values stay without flags: the next configuration reply
    // from the intercom replaces them.
    for (auto& [slot, config] : m_doc.m_lumoConfigs)
        if (config)
            ClearLUMOCardChanges(*config);
    CZunDialog::reject();
}
