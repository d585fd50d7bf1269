/*
 * Turns mode flags, family flags and the link state into status bar texts. The choices are ordered
 * tests, so their order is the priority. No state is kept between calls. The two list functions
 * repeat the constants that the pane functions return, so a new pane text has to be added in both
 * places.
 */
#include "shell/AppMode.h"

namespace {
constexpr const char* kModeServer = "SERVER";
constexpr const char* kModeView = "VIEW";
constexpr const char* kModeOnline = "ONLINE";
constexpr const char* kModeFile = "FILE";
constexpr const char* kTypeUnconfigured = "----";
constexpr const char* kTypeVariant = "KTE";
constexpr const char* kTypeMero = "MERO";
constexpr const char* kTypeDalvex = "DALVEX";
constexpr const char* kTypeVirn = "VIRN";
constexpr const char* kTypeRn9x = "RN9X";
constexpr const char* kTypeLocal = "LOCL";
} // namespace

std::vector<std::string> ModePaneTexts() { return {kModeServer, kModeView, kModeOnline, kModeFile}; }

std::vector<std::string> IntercomTypePaneTexts()
{
    return {kTypeUnconfigured, kTypeVariant, kTypeMero, kTypeDalvex, kTypeVirn, kTypeRn9x, kTypeLocal};
}

std::string ModePaneText(const AppModeState& state)
{
    // SERVER wins when both flags are set, and either flag hides the mode itself.
    if (state.server)
        return kModeServer;
    if (state.view)
        return kModeView;
    if (state.appMode == kAppModeOnline)
        return kModeOnline;
    return kModeFile;
}

std::string IntercomTypePaneText(const AppModeState& state, const FamilyFlags& family,
                                 const std::string* localMatrixAlpha)
{
    if (!state.configured)
        return kTypeUnconfigured;
    // The pointer may be null. Online, an alpha of "STU1" is shown even for a known family, while
    // "LOCL" falls through to the family tests.
    if (state.appMode == kAppModeOnline && localMatrixAlpha && *localMatrixAlpha != kTypeLocal)
        return *localMatrixAlpha;
    // Must come before the plain mero test, which would also match; meroVariant without mero has
    // no effect.
    if (family.mero && family.meroVariant)
        return kTypeVariant;
    if (family.mero)
        return kTypeMero;
    if (family.dalvex)
        return kTypeDalvex;
    if (family.virn)
        return kTypeVirn;
    if (family.rn9x)
        return kTypeRn9x;
    return kTypeLocal;
}

std::string StatusMessageText(const AppModeState& state, int linkState, bool uploadingAlphas,
                              bool remoteAlphas)
{
    std::string text;
    if (state.appMode == kAppModeLaunching)
        text = "Launching...";
    else if (state.appMode == kAppModeGoingOnline)
        text = "Going Online...";
    // A separate test, not an else, so a connecting link replaces the launching or going-online
    // text. With a link state of 3 while going online, the earlier text stays.
    if (linkState == kLinkStateConnecting && state.appMode != kAppModeFile)
        text = "Connecting...";
    else if (linkState == kLinkStateUp && state.appMode == kAppModeOnline && uploadingAlphas)
        text = remoteAlphas ? "Uploading Remote Alphas..." : "Uploading Alphas...";
    return text;
}

std::string IdlePromptText(bool helpRestricted) { return helpRestricted ? std::string() : "For Help, press F1"; }

bool ReadOnlyHintNeeded(bool turnedOn, bool otherFlag) { return !turnedOn || !otherFlag; }
