#pragma once
// Configure Gains: which gain view the command opens, and how the gain type
// choice offers its three choices (crosspoint gains, party line gains,
// input/output gains) to the user.

#include <array>
#include <functional>

// The three choices, in the dialog's order.
constexpr int kGainTypeCrosspoint = 0;
constexpr int kGainTypePartyLine = 1;
constexpr int kGainTypeTrims = 2;
constexpr int kGainTypeCount = 3;

struct VolumeTypeChoice {
    bool shown = true;
    bool enabled = true;
    bool readOnly = false; // shown as restricted; OK refused while it is checked
};

struct VolumeTypePlan {
    int templateId = 256; // 330 with the input/output choice
    std::array<VolumeTypeChoice, kGainTypeCount> choices{};
    int checked = -1;     // -1: none
};

struct VolumeTypeEnv {
    bool capability3 = true;
    bool partyLines = true;
    bool showTrims = false; // the preference "ShowTrimsOnVolumeSelect"
    // Whether a command is restricted for the user.
    std::function<bool(int commandId)> restricted;
};

// The commands that open each choice's view.
constexpr std::array<int, kGainTypeCount> kGainTypeCommands = {32872, 32867, 32868};

VolumeTypePlan PlanVolumeTypeChoice(const VolumeTypeEnv& env, int preset);
// OK is refused while the checked choice is read-only (or none is checked).
bool IsVolumeTypeAcceptable(const VolumeTypePlan& plan, int checked);

// What Configure Gains opens for a choice: the view kind and its item.
struct GainViewTarget {
    int viewKind;
    int item;
};
GainViewTarget GainViewOf(int choice);
