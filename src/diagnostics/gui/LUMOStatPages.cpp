/*
 * Builds the six tabs of the status sheet and fills their fields from the shown card's records.
 * Each constructor adds its labelled fields in a fixed order, and UpdateDisplay later hands over
 * the texts by position, so the AddField calls and the list of texts must keep the same order. The
 * statistics pages go through ShowWhenValid, which reads the status record under its lock; the
 * card page needs only the configuration. The card and channel chosen on the first page are kept
 * in the sheet, where the other pages read them at each redraw.
 */
#include "diagnostics/gui/LUMOStatPages.h"

#include <mutex>

#include <QAbstractItemView>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "diagnostics/LUMOStatusText.h"
#include "icom/Intercom.h"
#include "model/LUMOCardList.h"
#include "model/MEROeditDoc.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunStatic.h"

namespace {

// Gives the page a vertical layout with a form on top. The stretch below takes up the spare
// height, so the rows keep together at the top when the sheet is taller than they need.
QFormLayout* NewForm(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    return form;
}

// Selects the item of value shown; without one, the first item, whose value
// then goes to show.
template <class F> void SelectShown(CZunComboBoxEx& combo, int shown, F&& show)
{
    // An open list is not moved under the user's pointer, and an empty one has no first item to
    // fall back on. In both cases the shown value stays as it is.
    if (combo.view()->isVisible() || combo.count() == 0)
        return;
    int index = combo.FindItemByValue(shown);
    // With items 2 and 5 and a shown value of 3, index 0 is taken and show(2) runs, so the sheet
    // and the combo agree again.
    if (index < 0) {
        index = 0;
        show(combo.GetItemValue(0));
    }
    combo.SetCurSel(index);
}

} // namespace

// ---------------------------------------------------------------------------
// CLUMOFieldsPage

CZunStatic* CLUMOFieldsPage::AddField(QFormLayout* form, int controlId, const char* label)
{
    // The page is the field's Qt parent and deletes it; m_fields only keeps a plain pointer.
    auto* field = new CZunStatic(QString(), this, controlId);
    SetControlId(field, controlId);
    field->SetForeColor(CurrentSystemColors().windowText);
    field->setMinimumWidth(220);
    form->addRow(QString::fromLatin1(label), field);
    // The position in m_fields is what SetTexts goes by, so a new row put in the middle moves all
    // later texts by one.
    m_fields.push_back(field);
    return field;
}

// Searches this page's own fields only. That matters because ids 2495, 2501 and 2502 each occur on
// two of the pages; an id this page lacks gives nullptr.
CZunStatic* CLUMOFieldsPage::Field(int controlId) const
{
    for (CZunStatic* field : m_fields)
        if (ControlIdOf(field) == controlId)
            return field;
    return nullptr;
}

QString CLUMOFieldsPage::FieldText(int controlId) const
{
    // An unknown id gives an empty string, the same as a field that has no text at the moment.
    const CZunStatic* field = Field(controlId);
    return field ? field->text() : QString();
}

// Writes every field on each call, so no value of an earlier card or channel stays behind. Texts
// beyond the last field are ignored.
void CLUMOFieldsPage::SetTexts(const std::vector<std::string>& texts)
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(i < texts.size() ? QString::fromStdString(texts[i]) : QString());
}

// The common path of the statistics pages: look up both records, lock, check the pages, format,
// then fill the fields. The body stands in this source file, so only code here can use the
// template.
template <class F>
void CLUMOFieldsPage::ShowWhenValid(unsigned pageMask, F&& format)
{
    CMEROeditDoc& doc = m_statSheet.Document();
    const int slot = m_statSheet.CardSlot();
    const int channel = m_statSheet.Channel();
    // A negative slot is not looked up, and a missing record counts the same as no reply: the
    // fields go empty.
    const LUMOCardConfig* config = slot >= 0 ? doc.GetLUMOCardConfig(slot, 0) : nullptr;
    LUMOCardStatus* status = slot >= 0 ? doc.GetLUMOCardStatus(slot, 0) : nullptr;
    std::vector<std::string> texts;
    if (config && status && channel >= 0) {
        // The lock covers both the validity check and the formatting, so the texts come from one
        // state of the record. It is released before the widgets are touched, and the format
        // function must return strings of its own.
        std::lock_guard guard(status->lock);
        if (AreLUMOPagesValid(*status, pageMask))
            texts = format(*status, *config, channel);
    }
    // Reached in every case; if a condition above failed, texts is still empty and this blanks the
    // page.
    SetTexts(texts);
}

// ---------------------------------------------------------------------------
// Card / Channel

CLUMOCardPage::CLUMOCardPage(CLUMOStatSheet& sheet)
    : CLUMOFieldsPage(kPageId, QStringLiteral("Card / Channel"), sheet)
{
    // The four AddField rows get positions 0 to 3 in m_fields; the two combos lie between them on
    // the form but are not counted.
    QFormLayout* form = NewForm(this);
    m_card = new CZunComboBoxEx(this, kIdCard);
    SetControlId(m_card, kIdCard);
    form->addRow(QStringLiteral("LUMO Card: "), m_card);
    AddField(form, 2487, "IP Address: ");
    m_channel = new CZunComboBoxEx(this, kIdChannel);
    SetControlId(m_channel, kIdChannel);
    form->addRow(QStringLiteral("Local Channel: "), m_channel);
    AddField(form, 2488, "Device Type: ");
    AddField(form, 2489, "IP Address: ");
    AddField(form, 2490, "Remote Channel: ");

    // The order matters: the sheet must hold the new card before SyncCard compares the combo with
    // it, and the channel list is filled for the sheet's card. Filling it may also change the
    // channel, so the redraw comes last.
    connect(m_card, &CZunComboBoxEx::selEndOk, this, [this] {
        m_statSheet.SetSheetCard(m_card->GetItemValue(m_card->GetCurSel()));
        SyncCard();
        FillChannelCombo();
        UpdateDisplay(false);
    });
    connect(m_channel, &CZunComboBoxEx::selEndOk, this, [this] {
        m_statSheet.SetSheetChannel(m_channel->GetItemValue(m_channel->GetCurSel()));
        SyncChannel();
        UpdateDisplay(false);
    });
    // SelectShown skips a combo while its list is open, so closing the list without a choice
    // redraws the page to catch up.
    for (CZunComboBoxEx* combo : {m_card, m_channel})
        connect(combo, &CZunComboBoxEx::selEndCancel, this, [this] { UpdateDisplay(false); });
}

// Cards are filled before channels, since SyncCard may replace the sheet's card and the channel
// list depends on it.
void CLUMOCardPage::OnInitDialog()
{
    CLUMOFieldsPage::OnInitDialog();
    FillCardCombo();
    FillChannelCombo();
}

void CLUMOCardPage::FillCardCombo()
{
    CMEROeditDoc& doc = m_statSheet.Document();
    m_card->ResetContent();
    for (const LUMOListItem& item : LUMOCardItems(doc, CIntercom::Current())) {
        const int index = m_card->AddItem(item.value, QString::fromStdString(item.text));
        // A listed card may have no configuration record; it is then added without a mark.
        const LUMOCardConfig* config = doc.GetLUMOCardConfig(item.value, 0);
        m_card->SetItemMark(index, config && config->networkChanged);
    }
    // Refilling drops the old selection, so it is set again from the sheet.
    SyncCard();
}

void CLUMOCardPage::FillChannelCombo()
{
    m_channel->ResetContent();
    // Lists the channels for the sheet's present card. If the channel shown is not among them,
    // SyncChannel moves the sheet to the first one listed.
    for (const LUMOListItem& item : LUMOChannelItems(m_statSheet.Document(), CIntercom::Current(), m_statSheet.CardSlot()))
        m_channel->AddItem(item.value, QString::fromStdString(item.text));
    SyncChannel();
}

// The shown card (channel) is selected; one without an item gives way to the
// first listed one, which the sheet then polls. An open list is left alone.
void CLUMOCardPage::SyncCard()
{
    SelectShown(*m_card, m_statSheet.CardSlot(), [this](int card) { m_statSheet.SetSheetCard(card); });
}

void CLUMOCardPage::SyncChannel()
{
    SelectShown(*m_channel, m_statSheet.Channel(), [this](int channel) { m_statSheet.SetSheetChannel(channel); });
}

void CLUMOCardPage::UpdateDisplay(bool)
{
    // Both calls can change the sheet's card and channel, so they come before the values are read
    // below.
    SyncCard();
    SyncChannel();
    CMEROeditDoc& doc = m_statSheet.Document();
    const int slot = m_statSheet.CardSlot();
    const int channel = m_statSheet.Channel();
    const LUMOCardConfig* config = slot >= 0 ? doc.GetLUMOCardConfig(slot, 0) : nullptr;
    // The channel indexes the configuration's arrays further down, so it must lie in 0 to
    // kChannels - 1. No status record is used here, so the page needs neither a lock nor a reply
    // from the card.
    if (!config || channel < 0 || channel >= LUMOCardConfig::kChannels) {
        SetTexts({});
        return;
    }
    const size_t c = size_t(channel);
    // Each text one space in from the field's edge.
    auto indented = [](std::string_view text) {
        std::string out(1, ' ');
        out.append(text);
        return out;
    };
    // In the order of the fields: card address, device type, device address, remote channel. The
    // stored remote channel counts from 0, so 0 is shown as "Channel 1".
    SetTexts({indented(FormatLUMOAddress(config->cardAddress)), indented(GetDeviceTypeText(config->deviceType[c])),
              indented(FormatLUMOAddress(config->deviceAddress[c])),
              indented("Channel " + std::to_string(config->deviceChannel[c] + 1))});
}

// ---------------------------------------------------------------------------
// Connection

CLUMOConnectPage::CLUMOConnectPage(CLUMOStatSheet& sheet)
    : CLUMOFieldsPage(kPageId, QStringLiteral("Connection"), sheet)
{
    // Rows 5 to 7, from the compression algorithm to voice activity detection, also get a colour
    // in UpdateDisplay; a row added before them would shift that range.
    QFormLayout* form = NewForm(this);
    AddField(form, 2479, "Attempts / Drops: ");
    AddField(form, 2480, "Current Call State: ");
    AddField(form, 2481, "Origination / Termination: ");
    AddField(form, 2482, "Release Reason: ");
    AddField(form, 2483, "Connection Duration: ");
    AddField(form, 2484, "Compression Algorithm: ");
    AddField(form, 2485, "Audio Packet Size: ");
    AddField(form, 2486, "Voice Activity Detect: ");
}

void CLUMOConnectPage::UpdateDisplay(bool)
{
    // Filled from inside the format function, which does not run when there is nothing valid to
    // show; the colours then keep their zero value.
    std::array<LUMORateColour, 3> colours{};
    // Bits 0 and 4 make 17, the same mask GetRequestPages polls for. If this one asked for a page
    // that is not polled, the fields could stay empty.
    ShowWhenValid(1u << 0 | 1u << 4, [&](const LUMOCardStatus& s, const LUMOCardConfig& config, int channel) {
        const LUMOConnectTexts texts = FormatLUMOConnectPage(s, config, channel);
        colours = texts.colour;
        return std::vector<std::string>(texts.text.begin(), texts.text.end());
    });
    const ColorRef system = CurrentSystemColors().windowText;
    for (size_t i = 0; i < colours.size(); ++i) {
        const LUMORateColour colour = colours[i];
        // Colour i belongs to field 5 + i, so the three colours reach fields 5, 6 and 7. A rate
        // that neither differs nor is unknown goes back to the system text colour.
        m_fields[5 + i]->SetForeColor(colour == LUMORateColour::Differs   ? ColorRef(kLUMODiffersColour)
                                      : colour == LUMORateColour::Unknown ? ColorRef(kLUMOUnknownColour)
                                                                          : system);
    }
}

// ---------------------------------------------------------------------------
// VOIP

CLUMOVOIPPage::CLUMOVOIPPage(CLUMOStatSheet& sheet) : CLUMOFieldsPage(kPageId, QStringLiteral("VOIP"), sheet)
{
    // The eight rows must follow the order of the texts from FormatLUMOVoipPage.
    QFormLayout* form = NewForm(this);
    AddField(form, 2504, "Playout Buffer Size: ");
    AddField(form, 2506, "Nominal Playout Delay: ");
    AddField(form, 2507, "Average Playout Delay: ");
    AddField(form, 2508, "Voice Playout Buffer Underrun: ");
    AddField(form, 2495, "Voice Playout Buffer Overrun: ");
    AddField(form, 2502, "Missing Sequence Packets: ");
    AddField(form, 2509, "Replayed Packets: ");
    AddField(form, 2501, "Average Frame Jitter: ");
}

void CLUMOVOIPPage::UpdateDisplay(bool)
{
    // Bit 1 is the mask 2 that GetRequestPages returns for this page.
    ShowWhenValid(1u << 1, [](const LUMOCardStatus& s, const LUMOCardConfig&, int channel) {
        return FormatLUMOVoipPage(s, channel);
    });
}

// ---------------------------------------------------------------------------
// Network

CLUMONetworkPage::CLUMONetworkPage(CLUMOStatSheet& sheet)
    : CLUMOFieldsPage(kPageId, QStringLiteral("Network"), sheet)
{
    // The seven rows must follow the order of the texts from FormatLUMONetworkPage.
    QFormLayout* form = NewForm(this);
    AddField(form, 2497, "Voice Playout Packets (Tx / Rx): ");
    AddField(form, 2498, "DTMF Relay Packets (Tx / Rx): ");
    AddField(form, 2499, "Silence Detection Packets (Tx / Rx): ");
    AddField(form, 2500, "Silence Suppressed Packets (Tx): ");
    AddField(form, 2501, "Packet Interarrival Time (Min / Max): ");
    AddField(form, 2503, "Recent Bandwidth Use (Tx / Rx): ");
    AddField(form, 2505, "Average Bandwith Use (Tx / Rx): ");
}

void CLUMONetworkPage::ResetRates()
{
    const int channel = m_statSheet.Channel();
    LUMOCardStatus* status = m_statSheet.Document().GetLUMOCardStatus(m_statSheet.CardSlot(), 0);
    if (!status || channel < 0)
        return;
    // Held only to the end of this method; the redraw that follows in UpdateDisplay takes the lock
    // again for itself.
    std::lock_guard guard(status->lock);
    ResetChannelRates(*status, channel);
}

void CLUMONetworkPage::UpdateDisplay(bool resetRates)
{
    // The recent rates start afresh each time the page is shown.
    if (resetRates)
        ResetRates();
    ShowWhenValid(1u << 2, [](const LUMOCardStatus& s, const LUMOCardConfig&, int channel) {
        return FormatLUMONetworkPage(s, channel);
    });
}

// Each call counts as a poll: the first gives 4 + 16 = 20, later ones 4. Calling it just to look
// would use up the first poll.
unsigned CLUMONetworkPage::GetRequestPages()
{
    if (!m_firstPoll)
        return 1u << 2;
    m_firstPoll = false;
    return 1u << 2 | 1u << 4;
}

// Restarts the rates at once, while the counts on the card are cleared with a later poll. The
// pending mark goes to the sheet, the request flag stays with this page for GetClearMask.
void CLUMONetworkPage::RequestClear()
{
    ResetRates();
    m_statSheet.SetClearPending();
    m_clearRequested = true;
}

// Calls CZunPropertyPage directly and passes over CLUMOPropertyPage, whose version would first
// redraw without restarting the rates.
bool CLUMONetworkPage::OnSetActive()
{
    CZunPropertyPage::OnSetActive();
    UpdateDisplay(true);
    return true;
}

// ---------------------------------------------------------------------------
// Errors

CLUMOErrorPage::CLUMOErrorPage(CLUMOStatSheet& sheet) : CLUMOFieldsPage(kPageId, QStringLiteral("Errors"), sheet)
{
    // The seven rows must follow the order of the texts from FormatLUMOErrorPage.
    QFormLayout* form = NewForm(this);
    AddField(form, 2491, "Invalid Headers: ");
    AddField(form, 2492, "Invalid MAC Address: ");
    AddField(form, 2493, "Invalid SSRC: ");
    AddField(form, 2494, "Invalid Payload: ");
    AddField(form, 2496, "Invalid Destination: ");
    AddField(form, 2502, "Lost Packets: ");
    AddField(form, 2495, "DSP to Micro Overrun: ");
}

void CLUMOErrorPage::UpdateDisplay(bool)
{
    ShowWhenValid(1u << 3, [](const LUMOCardStatus& s, const LUMOCardConfig&, int channel) {
        return FormatLUMOErrorPage(s, channel);
    });
}

// ---------------------------------------------------------------------------
// Pass-Through

CLUMOSerialPage::CLUMOSerialPage(CLUMOStatSheet& sheet)
    : CLUMOFieldsPage(kPageId, QStringLiteral("Pass-Through"), sheet)
{
    // Two framed groups, each with its own form, take the place of NewForm. Both add to the same
    // m_fields: positions 0 to 4 are serial to Ethernet, 5 to 9 Ethernet to serial.
    auto* outer = new QVBoxLayout(this);
    auto* toEthernet = new QGroupBox(QStringLiteral("Serial to Ethernet"), this);
    auto* toSerial = new QGroupBox(QStringLiteral("Ethernet to Serial "), this);
    auto* first = new QFormLayout(toEthernet);
    auto* second = new QFormLayout(toSerial);
    outer->addWidget(toEthernet);
    outer->addWidget(toSerial);
    outer->addStretch(1);
    AddField(first, 2891, "Bytes Transferred: ");
    AddField(first, 2892, "Bytes Lost: ");
    AddField(first, 2893, "Errors: ");
    AddField(first, 2894, "Tx IP Address: ");
    AddField(first, 2895, "Baud Rate: ");
    AddField(second, 2896, "Bytes Transferred: ");
    AddField(second, 2897, "Bytes Lost: ");
    AddField(second, 2898, "Errors: ");
    AddField(second, 2899, "Rx IP Address: ");
    AddField(second, 2900, "Unexpected Bytes: ");
}

void CLUMOSerialPage::UpdateDisplay(bool)
{
    // The texts do not depend on the channel, yet ShowWhenValid still wants one chosen before it
    // shows them.
    ShowWhenValid(1u << 5, [](const LUMOCardStatus& s, const LUMOCardConfig& config, int) {
        return FormatLUMOSerialPage(s, config);
    });
}
