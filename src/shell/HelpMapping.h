#pragma once
// The application's help-id mapping: which topic or popup a help request of
// a dialog, view or command ends on, and whether help runs at all.

#include <cstdint>
#include <optional>

struct HelpRequestState {
    bool restrictionsOn = false;
    bool restrictionsLoaded = false;
    bool helpAllowed = true;     // "Menus.All" or the Help Topics command allowed
    bool launchHelp = true;      // preference "LaunchHelp"
    bool popupHelpId = false;    // preference "PopupHelpID": show the id first
    // The active view's id when it is a form view; none otherwise.
    std::optional<uint32_t> formViewId;
};

struct HelpAction {
    bool showIdBox = false;   // "Help ID: %lx - Style: %u"
    bool launch = false;      // run the help with id and command
    uint32_t id = 0;
    uint32_t command = 0;     // 1 topic, 8 popup, or the finder command passed on
};

constexpr uint32_t kHelpFinder = 11;
constexpr uint32_t kHelpOnHelp = 4;
// A keyword search; without a context it opens the contents.
constexpr uint32_t kHelpKeyword = 0x105;
constexpr uint32_t kHelpContext = 1;
constexpr uint32_t kHelpContextPopup = 8;

HelpAction MapHelpRequest(uint32_t id, uint32_t command, const HelpRequestState& state);
