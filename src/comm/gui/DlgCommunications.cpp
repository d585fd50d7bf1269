/*
 * Lets the user choose how the program reaches the intercom and applies the choice by reopening
 * the link. OnInitDialog loads the stored settings into m_settings and the auxiliary ports into
 * m_aux, and the handlers change these working copies as the user edits. Nothing is saved before
 * accept, which stores the settings, reopens the link and then, if the session allows it, sends
 * the auxiliary port values. ChooseMode and ShowAdvanced decide which controls are usable, within
 * what the host permits.
 */
#include "comm/gui/DlgCommunications.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "platform/UserPrompt.h"

namespace {
// Control slot of the auxiliary port settings message (code 134).
constexpr int kAuxPortSlot = 17;
constexpr const char* kNulQuestion =
    "Are you sure you want to set the port to NUL? Any outstanding changes will not be sent to the intercom.";

bool g_advancedShown = false; // the advanced part's flag, for the run

QString Qs(const std::string& s) { return QString::fromStdString(s); }

// Plain text format keeps Qt from reading a text that looks like HTML, such as a stored address,
// as markup.
QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Each entry's data goes in as the item's user data, which the speed handlers read back with
// itemData, so they need not parse the shown text.
void FillCombo(QComboBox* combo, const std::vector<CommComboEntry>& entries)
{
    combo->clear();
    for (const auto& e : entries)
        combo->addItem(Qs(e.text), e.data);
}

// The list's own text of a port entry (what the user may also type).
std::string ComboText(const QComboBox* combo) { return combo->currentText().toStdString(); }
} // namespace

bool CDlgCommunications::IsAdvancedShown() { return g_advancedShown; }
void CDlgCommunications::SetAdvancedShown(bool shown) { g_advancedShown = shown; }

// Builds and connects the controls only; their values and enabled states come later, in
// OnInitDialog. The widgets belong to their Qt parents, so the dialog has no destructor of its own
// to free them.
CDlgCommunications::CDlgCommunications(CommDialogHost& host, QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_host(host),
      m_port(new QComboBox(this)),
      m_baud(new QComboBox(this)),
      m_address(new QLineEdit(this)),
      m_search(new QPushButton(tr("..."), this)),
      m_mainLabel(PlainLabel(tr("Main:"), this)),
      m_partnerLabel(PlainLabel(tr("Partner:"), this)),
      m_partner(PlainLabel(tr("N/A"), this)),
      m_lastPartner(PlainLabel(tr("Last connection was to partner controller."), this)),
      m_advancedButton(new QPushButton(tr("&Advanced..."), this)),
      m_advanced(new QWidget(this)),
      m_primaryHeading(PlainLabel(QString(), this)),
      m_secondaryHeading(PlainLabel(QString(), m_advanced)),
      m_ok(new QPushButton(tr("OK"), this)),
      m_cancel(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Communications"));
    // The array is indexed by mode, so its order must agree with the kCommMode constants; the ids
    // below and ChooseMode rely on it.
    m_radios = {new QRadioButton(tr("&Serial"), this), new QRadioButton(tr("&USB"), this),
                new QRadioButton(tr("&Network"), this)};
    SetControlId(m_radios[kCommModeSerial], kIdSerial);
    SetControlId(m_radios[kCommModeUsb], kIdUsb);
    SetControlId(m_radios[kCommModeNetwork], kIdNetwork);
    SetControlId(m_port, kIdPort);
    // A device the list does not offer may be typed as its path.
    m_port->setEditable(true);
    // A typed path stays in the edit field and never becomes a list entry, so the list keeps
    // matching m_portEntries.
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_port->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    SetControlId(m_baud, kIdBaud);
    SetControlId(m_address, kIdAddress);
    SetControlId(m_search, kIdSearch);
    SetControlId(m_mainLabel, kIdMainLabel);
    SetControlId(m_partnerLabel, kIdPartnerLabel);
    SetControlId(m_partner, kIdPartner);
    SetControlId(m_lastPartner, kIdLastPartner);
    SetControlId(m_advancedButton, kIdAdvanced);
    SetControlId(m_primaryHeading, kIdPrimaryHeading);
    SetControlId(m_secondaryHeading, kIdSecondaryHeading);
    SetControlId(m_ok, 1);
    SetControlId(m_cancel, 2);
    // A dotted address or a host name.
    m_address->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9.\\-]{0,253}")), m_address));
    m_search->setFixedWidth(m_search->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_primaryHeading);
    auto* grid = new QGridLayout;
    grid->addWidget(m_radios[kCommModeSerial], 0, 0);
    grid->addWidget(PlainLabel(tr("Port:"), this), 0, 1);
    grid->addWidget(m_port, 0, 2);
    grid->addWidget(PlainLabel(tr("Speed:"), this), 1, 1);
    grid->addWidget(m_baud, 1, 2);
    grid->addWidget(m_radios[kCommModeUsb], 2, 0);
    grid->addWidget(m_radios[kCommModeNetwork], 3, 0);
    grid->addWidget(m_mainLabel, 3, 1);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_search);
    grid->addLayout(addressRow, 3, 2);
    grid->addWidget(m_partnerLabel, 4, 1);
    grid->addWidget(m_partner, 4, 2);
    grid->addWidget(m_lastPartner, 5, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* advancedRow = new QHBoxLayout;
    advancedRow->addWidget(m_advancedButton);
    advancedRow->addStretch(1);
    layout->addLayout(advancedRow);

    auto* aux = new QGridLayout(m_advanced);
    aux->setContentsMargins(0, 0, 0, 0);
    aux->addWidget(m_secondaryHeading, 0, 0, 1, 4);
    static const char* const kNames[] = {"J9:", "J10:"};
    static const int kBaudIds[] = {kIdJ9Baud, kIdJ10Baud};
    static const int kQorvixIds[] = {kIdJ9Qorvix, kIdJ10Qorvix};
    static const int kCommandLineIds[] = {kIdJ9CommandLine, kIdJ10CommandLine};
    // Index 0 is J9 and index 1 is J10 in the name and id tables, the control arrays and m_aux
    // alike. The lambda captures p by value because the loop variable is gone when the signal
    // arrives.
    for (int p = 0; p < 2; ++p) {
        m_auxBaud[p] = new QComboBox(m_advanced);
        m_auxQorvix[p] = new QCheckBox(tr(" Qorvix Protocol"), m_advanced);
        m_auxCommandLine[p] = new QCheckBox(tr(" Command Line Protocol"), m_advanced);
        SetControlId(m_auxBaud[p], kBaudIds[p]);
        SetControlId(m_auxQorvix[p], kQorvixIds[p]);
        SetControlId(m_auxCommandLine[p], kCommandLineIds[p]);
        aux->addWidget(PlainLabel(tr(kNames[p]), m_advanced), p + 1, 0);
        aux->addWidget(m_auxBaud[p], p + 1, 1);
        aux->addWidget(m_auxQorvix[p], p + 1, 2);
        aux->addWidget(m_auxCommandLine[p], p + 1, 3);
        connect(m_auxBaud[p], qOverload<int>(&QComboBox::activated), this,
                [this, p](int index) { OnAuxBaudChosen(p, index); });
    }
    layout->addWidget(m_advanced);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, so it grows and shrinks as the advanced part is
    // shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_ok->setDefault(true);

    // The signals connected here, clicked, activated and textEdited, come from user actions.
    // Setting a value from code with setChecked, setCurrentIndex or setText does not emit them, so
    // ChooseMode can check the radio buttons without calling itself again.
    for (int mode = 0; mode < 3; ++mode)
        connect(m_radios[mode], &QRadioButton::clicked, this, [this, mode] { ChooseMode(mode); });
    connect(m_port, qOverload<int>(&QComboBox::activated), this, &CDlgCommunications::OnPortChosen);
    connect(m_baud, qOverload<int>(&QComboBox::activated), this, &CDlgCommunications::OnBaudChosen);
    connect(m_address, &QLineEdit::textEdited, this, &CDlgCommunications::OnAddressEdited);
    connect(m_search, &QPushButton::clicked, this, &CDlgCommunications::OnSearch);
    connect(m_advancedButton, &QPushButton::clicked, this, &CDlgCommunications::OnAdvanced);
    connect(m_ok, &QPushButton::clicked, this, &CDlgCommunications::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgCommunications::reject);
}

// Gives null for a mode outside 0 to 2.
QRadioButton* CDlgCommunications::Radio(int mode) const
{
    return mode >= 0 && mode < 3 ? m_radios[size_t(mode)] : nullptr;
}

// Needs m_settings.comPort to be loaded, as the list is built around it. The entries are kept in
// m_portEntries because PortOfText later uses them to turn a shown or typed text into the port to
// store.
void CDlgCommunications::FillPorts()
{
    m_filling = true;
    m_portEntries = PortEntries(m_settings.comPort, m_host.SerialPorts());
    FillCombo(m_port, m_portEntries);
    m_port->setCurrentIndex(0); // the stored port is always the first entry
    m_filling = false;
}

void CDlgCommunications::FillBauds()
{
    m_filling = true;
    FillCombo(m_baud, BaudEntries());
    m_baud->setCurrentIndex(BaudEntryIndex(m_settings.baudRate));
    m_filling = false;
}

// The order matters. Settings come before the lists that show them, and m_aux before ChooseMode,
// which adjusts it. The host's restrictions come last, because ChooseMode and ShowAdvanced set
// enabled states of their own.
void CDlgCommunications::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_settings = LoadCommDialogSettings();
    FillPorts();
    FillBauds();
    m_filling = true;
    m_address->setText(Qs(m_settings.netAddress));
    m_filling = false;

    m_aux = m_host.AuxPorts();
    for (int p = 0; p < 2; ++p) {
        FillCombo(m_auxBaud[p], AuxBaudEntries());
        // The list has one entry ahead of the real speeds, hence the +1: an index of -1 selects
        // entry 0, and an index of 2 selects entry 3.
        m_auxBaud[p]->setCurrentIndex(AuxShownBaudIndex(m_aux[p]) + 1);
        m_auxQorvix[p]->setChecked(m_aux[p].protocols & AuxPortSetting::kQorvixProtocol);
        m_auxCommandLine[p]->setChecked(m_aux[p].protocols & AuxPortSetting::kCommandLineProtocol);
    }
    ShowPartner();
    ChooseMode(m_settings.mode);

    const bool advanced = IsAdvancedAvailable(m_host.IsOnline(), m_host.HasSeveralSessions(),
                                              m_host.IsServerState(), m_host.IsViewState());
    m_advancedButton->setVisible(advanced);
    m_advancedButton->setEnabled(advanced);
    ShowAdvanced(g_advancedShown);

    if (!m_host.MayChangeConnection()) {
        // The address is made read-only rather than only disabled because ChooseMode enables it in
        // network mode whatever the rights are. It can still be read and copied there.
        m_address->setReadOnly(true);
        m_search->setEnabled(false);
        for (auto* r : m_radios)
            r->setEnabled(false);
        m_port->setEnabled(false);
        m_baud->setEnabled(false);
    }
    if (!m_host.MayChangeAuxPorts()) {
        for (int p = 0; p < 2; ++p) {
            m_auxBaud[p]->setEnabled(false);
            m_auxQorvix[p]->setEnabled(false);
            m_auxCommandLine[p]->setEnabled(false);
        }
    }
    // Only the choice is blocked. ChooseMode does not touch the enabled state of the radio
    // buttons, so this holds for as long as the dialog is open, and a stored USB mode still shows
    // as checked.
    if (!m_host.IsUsbAvailable())
        m_radios[kCommModeUsb]->setEnabled(false);
}

// Makes a mode current: records it, checks its radio button and enables just the controls that
// belong to it. It runs at start, on a radio click and after a successful search.
void CDlgCommunications::ChooseMode(int mode)
{
    m_settings.mode = mode;
    for (int i = 0; i < 3; ++i)
        m_radios[i]->setChecked(i == mode);
    const bool canChange = m_host.MayChangeConnection();
    const bool serial = mode == kCommModeSerial;
    const bool network = mode == kCommModeNetwork;
    m_port->setEnabled(serial && canChange);
    m_baud->setEnabled(serial && canChange);
    m_address->setEnabled(network);
    m_search->setEnabled(network && canChange);
    m_mainLabel->setEnabled(network);
    m_partnerLabel->setEnabled(network);
    m_partner->setEnabled(network);
    m_lastPartner->setEnabled(network);
    // Keeps speed and protocol consistent: a port with neither low protocol bit set has no speed
    // (-1), and a port with a protocol but no speed takes the host's present one. Example:
    // protocols 1 and index -1, with 3 at the host, gives index 3.
    for (int p = 0; p < 2; ++p) {
        if ((m_aux[p].protocols & 0x03) == 0)
            m_aux[p].baudIndex = -1;
        else if (m_aux[p].baudIndex < 0)
            m_aux[p].baudIndex = m_host.AuxPorts()[size_t(p)].baudIndex;
    }
}

// Also repairs the settings: without a known partner connectToPartner is cleared, which hides the
// line about the last connection. Call it after each change of the partner address.
void CDlgCommunications::ShowPartner()
{
    if (!IsPartnerKnown(m_settings.partnerAddress))
        m_settings.connectToPartner = false;
    m_partner->setText(Qs(PartnerText(m_settings.partnerAddress)));
    m_lastPartner->setVisible(m_settings.connectToPartner);
}

// Reads the text of the entry at index and maps it to its port. A path that is typed without
// choosing an entry is picked up in accept instead.
void CDlgCommunications::OnPortChosen(int index)
{
    if (m_filling || index < 0 || m_host.IsServerState())
        return;
    m_settings.comPort = PortOfText(m_portEntries, m_port->itemText(index).toStdString());
}

void CDlgCommunications::OnBaudChosen(int index)
{
    if (m_filling)
        return;
    if (m_host.IsServerState() || index < 0) {
        // In the server state the speed may not change, so the list is set back to the stored one.
        m_baud->setCurrentIndex(BaudEntryIndex(m_settings.baudRate));
        return;
    }
    m_settings.baudRate = m_baud->itemData(index).toInt();
}

// Only the partner is dropped here; the address text itself is not copied into m_settings until
// accept.
void CDlgCommunications::OnAddressEdited()
{
    if (m_filling || !isVisible())
        return;
    // A new main address makes the known partner meaningless.
    m_settings.partnerAddress = kForgottenPartner;
    m_settings.connectToPartner = false;
    ShowPartner();
}

// A cancelled search changes nothing. Otherwise the found partner replaces the old one, and the
// dialog switches to network mode, since the result is a network address. Filling in the address
// must not count as typing, or OnAddressEdited would forget the partner just found.
void CDlgCommunications::OnSearch()
{
    std::string address, partner;
    if (!m_host.SearchIntercom(address, partner))
        return;
    m_filling = true;
    m_address->setText(Qs(address));
    m_filling = false;
    m_settings.partnerAddress = partner;
    m_settings.connectToPartner = false;
    ShowPartner();
    ChooseMode(kCommModeNetwork);
}

void CDlgCommunications::OnAdvanced()
{
    // The flag outlives the dialog, so the next one opens with the advanced part as it was left.
    g_advancedShown = !g_advancedShown;
    ShowAdvanced(g_advancedShown);
}

// Hidden controls are disabled as well, and shown ones are enabled only if the host allows changes
// to the auxiliary ports.
void CDlgCommunications::ShowAdvanced(bool shown)
{
    const bool canChange = m_host.MayChangeAuxPorts();
    for (int p = 0; p < 2; ++p) {
        m_auxBaud[p]->setEnabled(shown && canChange);
        m_auxQorvix[p]->setEnabled(shown && canChange);
        m_auxCommandLine[p]->setEnabled(shown && canChange);
    }
    m_advanced->setVisible(shown);
    m_primaryHeading->setText(shown ? tr("Primary Qorvix session") : tr("Qorvix Session"));
    m_secondaryHeading->setText(shown ? tr("Secondary Qorvix sessions") : QString());
    adjustSize();
}

// Choosing a speed can also change the port's protocols, so both boxes are set again from the
// result. The opposite direction is not tracked: a click on a box leaves m_aux alone, and accept
// reads the boxes directly.
void CDlgCommunications::OnAuxBaudChosen(int port, int index)
{
    if (index < 0)
        return;
    m_aux[size_t(port)] = ChooseAuxBaud(m_aux[size_t(port)], m_auxBaud[port]->itemData(index).toInt());
    m_auxQorvix[port]->setChecked(m_aux[size_t(port)].protocols & AuxPortSetting::kQorvixProtocol);
    m_auxCommandLine[port]->setChecked(m_aux[size_t(port)].protocols & AuxPortSetting::kCommandLineProtocol);
}

// Works in three stages: collect and confirm the settings, reopen the link with them, then pass on
// the auxiliary ports. In the server state it just closes the dialog, with nothing saved or
// reopened.
void CDlgCommunications::accept()
{
    if (m_host.IsServerState()) {
        CZunDialog::accept();
        return;
    }
    // A chosen entry or a typed device path.
    if (!ComboText(m_port).empty())
        m_settings.comPort = PortOfText(m_portEntries, ComboText(m_port));
    m_settings.netAddress = m_address->text().toStdString();
    // The question appears only when the rule asks for it, as && stops at a false left side. Any
    // answer but Yes brings back the stored port and speed and keeps the dialog open; the link has
    // not been touched yet.
    if (NeedsNulConfirmation(m_settings.mode, m_settings.comPort) &&
        ShowMessage(kNulQuestion, PromptButtons::YesNo, PromptIcon::Warning) != AnswerYes) {
        ReloadPortAndBaud(m_settings);
        FillPorts();
        FillBauds();
        setFocus();
        return;
    }

    CMEROComm& link = m_host.Link();
    // The link is closed before its settings change, and saving comes before
    // LoadConnectionSettings so that the reopened link uses the new values.
    link.Close();
    SaveCommDialogSettings(m_settings);
    link.LoadConnectionSettings();
    // A failed open does not keep the dialog open: the requests are reset, the program drops to
    // FILE mode and accept carries on to the end.
    if (!link.OpenConnection(m_host.LinkOwner())) {
        link.ResetRequests();
        m_host.DropToFileMode();
    }

    // The states are asked for after the reopen, so a link that has just failed is taken into
    // account before anything is sent.
    if (!m_host.IsServerState() && !m_host.IsViewState()) {
        std::array<AuxPortSetting, 2> pending{};
        for (int p = 0; p < 2; ++p)
            pending[size_t(p)] =
                PendingAuxPort(m_auxQorvix[p]->isChecked(), m_auxCommandLine[p]->isChecked(),
                               m_auxBaud[p]->currentData().toInt(), m_aux[size_t(p)].baudIndex);
        if (m_host.HasSeveralSessions() && m_host.IsOnline()) {
            // The link is suspended while the host replaces its current values, and resumed before
            // the send is requested. When the host does not apply them at once, the values are
            // still sent.
            if (m_host.SendAuxPortSettings()) {
                link.Suspend();
                m_host.ApplyAuxPorts(pending);
                link.Resume();
            }
            // The values are handed over before the request is raised, so they are in place when
            // the link serves the slot.
            SetAuxPortsToSend(link, pending);
            link.SetControlRequest(kAuxPortSlot, 0, true);
        }
    }
    CZunDialog::accept();
}
