/*
 * Lets the user switch logging on and pick one of three startup log modes, held in m_mode as 0 to
 * 2, or -1 for none. The base page handles the bound boxes and the folder; the hooks here
 * translate the single stored AutoSetLogMode into a box plus a group of buttons and back.
 * m_modeChanged guards a fresh choice against being overwritten by the next load, until a store
 * clears it.
 */
#include "prefs/gui/LoggingOptionsPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"
#include "ui/AppState.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunRadioButton.h"

namespace {
constexpr int kIdServerLogging = 1976;
}

CLoggingOptionsPage::CLoggingOptionsPage(const PreferencesSheetContext& context, QWidget* parent)
    : CPreferencePage(PrefPage::Logging, context, parent)
{
    LoggingPreferences& l = CurrentPreferences().logging;
    auto* layout = new QVBoxLayout(this);
    AddCheck(layout, kIdServerLogging, tr(" Enable &SERVER mode logging"), &l.EnableServerModeLogging);
    AddCheck(layout, 1975, tr(" Enable standard talk/listen &logging support"), &l.EnableStandardLogging);
    AddCheck(layout, kIdSetMode, tr(" Set standard log &mode at startup to:"), &m_setAtStartup);
    // The three buttons are siblings of their own, so they form one group.
    auto* group = new QWidget(this);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(24, 0, 0, 0);
    // The position in this table is the mode number kept in m_mode, so reordering the rows would
    // change what a stored mode means.
    const struct {
        int id;
        const char* text;
    } modes[] = {{kIdModeDisable, " &Disable Logging"}, {kIdModeFile, " Log to &File"}, {kIdModeSerial, " Log to Serial &Port"}};
    for (int mode = 0; mode < 3; ++mode) {
        auto* button = new CZunRadioButton(tr(modes[mode].text), group, modes[mode].id);
        SetControlId(button, modes[mode].id);
        column->addWidget(button);
        m_modes[mode] = button;
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            if (IsViewOrServerState() || m_modes[mode]->IsReadOnly() || !m_modes[mode]->GetCheck())
                return;
            if (m_mode != mode) {
                m_mode = mode;
                m_modeChanged = true;
                MarkChanged();
            }
        });
    }
    layout->addWidget(group);
    auto* grid = new QGridLayout;
    AddDirectory(grid, 0, 3001, tr("Log Files (.LOG): "), 2211, tr("Choose the default directory for log files."),
                 &l.LogFilesDirectory);
    layout->addLayout(grid);
    layout->addStretch(1);
}

// Gives null outside 0 to 2, so m_mode can be passed in while it is -1.
CZunRadioButton* CLoggingOptionsPage::ModeButton(int mode) const
{
    return mode >= 0 && mode < 3 ? m_modes[mode] : nullptr;
}

void CLoggingOptionsPage::ReadGroups() { CurrentPreferences().LoadLoggingPreferences(); }
void CLoggingOptionsPage::WriteGroups() { CurrentPreferences().SaveLoggingPreferences(); }

void CLoggingOptionsPage::LockOwnControls()
{
    for (CZunRadioButton* button : m_modes)
        button->SetReadOnly(true);
}

// The base load has just filled the box from m_setAtStartup; that is replaced here by whether
// m_mode holds a mode, so -1 unticks the box and 0 ticks it. A box the user clicked keeps the
// user's choice.
void CLoggingOptionsPage::LoadOwnValues()
{
    if (!m_modeChanged)
        m_mode = LogModeShown(CurrentPreferences().logging.AutoSetLogMode, HasNoSerialLogPort(Icom()));
    CheckBinding* setMode = Binding(kIdSetMode);
    if (!setMode->box->IsModified())
        setMode->value = m_mode != -1;
}

void CLoggingOptionsPage::ApplyCapabilityRules()
{
    if (!IsServerModeChoiceAvailable(Icom(), CurrentPreferences().advanced.EnableServerModeSupport)) {
        CheckBinding* server = Binding(kIdServerLogging);
        server->value = false;
        server->available = false;
    }
}

void CLoggingOptionsPage::ShowOwnValues()
{
    const bool ticked = Binding(kIdSetMode)->value;
    const bool noSerial = HasNoSerialLogPort(Icom());
    if (m_mode >= 0 && m_mode < 3)
        m_modes[m_mode]->SetCheck(1);
    // Serial is the one button with a second condition: with the box ticked and no serial port,
    // modes 0 and 1 are enabled and 2 is not.
    for (int mode = 0; mode < 3; ++mode)
        m_modes[mode]->setEnabled(ticked && !(mode == 2 && noSerial));
}

void CLoggingOptionsPage::OnCheckClicked(int id)
{
    if (id != kIdSetMode)
        return;
    CheckBinding* setMode = Binding(kIdSetMode);
    setMode->value = setMode->box->GetCheck() != 0;
    // Ticking the box needs a mode to go with it, so -1 becomes 0. Clearing the box leaves m_mode
    // alone, and ticking it again brings the earlier choice back.
    if (setMode->value && m_mode == -1) {
        m_mode = 0;
        m_modeChanged = true;
    }
    ShowOwnValues();
}

void CLoggingOptionsPage::StoreOwnValues()
{
    // The box itself is the page's own switch, never an application value.
    const bool ticked = Binding(kIdSetMode)->value;
    CurrentPreferences().logging.AutoSetLogMode = LogModeStored(ticked, m_mode, HasNoSerialLogPort(Icom()));
    m_modeChanged = false;
}
