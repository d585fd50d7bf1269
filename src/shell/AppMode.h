#pragma once
// The program's mode (ONLINE, FILE, launching, going online) with the SERVER
// and VIEW flags, and the texts the status bar shows for them.

#include <string>
#include <vector>

#include "model/MEROeditDoc.h"

// The mode values (kAppModeOnline 0 ONLINE, kAppModeFile 1 FILE,
// kAppModeLaunching 2, kAppModeGoingOnline 3) are the document's, which asks
// the mode through its shell.

struct AppModeState {
    int appMode = kAppModeFile;
    bool server = false;
    bool view = false;
    bool configured = false; // the intercom's system configuration arrived on this link
    // Read-only state: SERVER or VIEW.
    bool IsEitherFlagSet() const { return server || view; }
};

// Status bar pane numbers the mode texts go to.
constexpr int kPaneMessage = 0;
// The selected item's matrix, kind and number (or special function alpha).
constexpr int kPaneItemMatrix = 2;
constexpr int kPaneItemKind = 3;
constexpr int kPaneItemNumber = 4;
constexpr int kPaneMode = 10;
constexpr int kPaneIntercomType = 11;

// Pane 10: "SERVER", "VIEW", "ONLINE" or "FILE" (also while launching or going online).
std::string ModePaneText(const AppModeState& state);

// The intercom family flags pane 11 is chosen by.
struct FamilyFlags {
    bool mero = false, meroVariant = false, dalvex = false, virn = false, rn9x = false;
};
// Pane 11: "----" until configured; else the family name, or the alpha of
// matrix 1 when ONLINE, the local matrix is defined and its alpha is not "LOCL".
std::string IntercomTypePaneText(const AppModeState& state, const FamilyFlags& family,
                                 const std::string* localMatrixAlpha);
// Every text the mode pane and the intercom type pane show by themselves (a
// local matrix alpha aside): the panes are made wide enough for each.
std::vector<std::string> ModePaneTexts();
std::vector<std::string> IntercomTypePaneTexts();

// Link states of the link driver the progress text looks at.
constexpr int kLinkStateConnecting = 1;
constexpr int kLinkStateUp = 3;

// Pane 0 while the mode changes: launching, going online, connecting,
// uploading (remote) alphas; empty otherwise.
std::string StatusMessageText(const AppModeState& state, int linkState, bool uploadingAlphas,
                              bool remoteAlphas);
// Pane 0 when no progress text is shown: the help prompt, or nothing when
// Help Topics is restricted.
std::string IdlePromptText(bool helpRestricted);

// What a change of the SERVER or VIEW flag tells the views: the read-only
// state changed (update hint 3). Switching a flag off always tells them;
// switching it on only when the other flag is off.
bool ReadOnlyHintNeeded(bool turnedOn, bool otherFlag);
