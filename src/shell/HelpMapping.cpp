#include "shell/HelpMapping.h"

HelpAction MapHelpRequest(uint32_t id, uint32_t command, const HelpRequestState& state)
{
    HelpAction action;
    if (state.restrictionsOn && (!state.restrictionsLoaded || !state.helpAllowed))
        return action;
    if (command == kHelpFinder || command == kHelpOnHelp || command == kHelpKeyword) {
        action.launch = state.launchHelp;
        action.id = id;
        action.command = command;
        return action;
    }
    // The frame's F1 over a form view opens the view's own topic.
    if (id == 0x20175 && state.formViewId)
        id = *state.formViewId | 0x20000;
    if (id == 0x20153 || id == 0x201E3)
        id = 0x20150;
    // A control under the help cursor in a view: the view's id goes high.
    if (state.formViewId && id > 0x80000000u)
        id = ((0x8000u + (*state.formViewId & 0x3FFu)) << 16) | (id & 0xFFFFu);
    action.id = id;
    action.command = (id >= 0x20000 && id <= 0x2FFFF) ? kHelpContext : kHelpContextPopup;
    action.showIdBox = state.popupHelpId;
    action.launch = id != 0 && state.launchHelp;
    return action;
}
