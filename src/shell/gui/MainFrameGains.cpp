// Configure Gains: the gain type choice and the gain view it opens.

#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "shell/VolumeTypeChoice.h"
#include "shell/gui/DlgSelectVolumeType.h"
#include "shell/gui/MainFrame.h"

namespace {

// Opens the gain view for the Configure Gains command. With no party lines the crosspoint view
// opens at once; otherwise a modal dialog asks for the gain type, and GainViewOf turns the answer
// into the view kind and item to open.
constexpr int kCmdConfigureGains = 32881;
constexpr int kCapGains = 3;

} // namespace

void CMainFrame::RegisterGainCommands() { SetCommandHandler(kCmdConfigureGains, [this] { OnConfigureGains(); }); }

void CMainFrame::OnConfigureGains()
{
    CommandPreamble();
    const CIntercom& icom = CIntercom::Current();
    if (!icom.HasCapability(kCapGains))
        return;
    if (icom.numPartyLines == 0) {
        const GainViewTarget target = GainViewOf(kGainTypeCrosspoint);
        OpenView(target.viewKind, target.item);
        return;
    }
    VolumeTypeEnv env;
    // Both flags are constants because the returns above have already ruled out the other cases.
    env.capability3 = true;
    env.partyLines = true;
    env.showTrims = CurrentPreferences().advanced.ShowTrimsOnVolumeSelect;
    env.restricted = [](int commandId) { return IsCommandRestricted(commandId); };
    CDlgSelectVolumeType dialog(env, m_gainTypeChoice, this);
    // Cancel leaves before the choice is stored, so the remembered gain type stays as it was.
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    m_gainTypeChoice = dialog.Choice();
    const GainViewTarget target = GainViewOf(m_gainTypeChoice);
    OpenView(target.viewKind, target.item);
}
