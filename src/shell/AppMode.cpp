#include "shell/AppMode.h"

std::string ModePaneText(const AppModeState& state)
{
    if (state.server)
        return "SERVER";
    if (state.view)
        return "VIEW";
    if (state.appMode == kAppModeOnline)
        return "ONLINE";
    return "FILE";
}

std::string IntercomTypePaneText(const AppModeState& state, const FamilyFlags& family,
                                 const std::string* localMatrixAlpha)
{
    if (!state.configured)
        return "----";
    if (state.appMode == kAppModeOnline && localMatrixAlpha && *localMatrixAlpha != "LOCL")
        return *localMatrixAlpha;
    if (family.mero && family.meroVariant)
        return "KTE";
    if (family.mero)
        return "MERO";
    if (family.dalvex)
        return "DALVEX";
    if (family.virn)
        return "VIRN";
    if (family.rn9x)
        return "RN9X";
    return "LOCL";
}

std::string StatusMessageText(const AppModeState& state, int linkState, bool uploadingAlphas,
                              bool remoteAlphas)
{
    std::string text;
    if (state.appMode == kAppModeLaunching)
        text = "Launching...";
    else if (state.appMode == kAppModeGoingOnline)
        text = "Going Online...";
    if (linkState == kLinkStateConnecting && state.appMode != kAppModeFile)
        text = "Connecting...";
    else if (linkState == kLinkStateUp && state.appMode == kAppModeOnline && uploadingAlphas)
        text = remoteAlphas ? "Uploading Remote Alphas..." : "Uploading Alphas...";
    return text;
}

std::string IdlePromptText(bool helpRestricted) { return helpRestricted ? std::string() : "For Help, press F1"; }

bool ReadOnlyHintNeeded(bool turnedOn, bool otherFlag) { return !turnedOn || !otherFlag; }
