#pragma once
// Temporary: commands whose views or dialogs are not part of the program
// yet stay disabled, whatever the command rules say. Kept apart from the
// rules so that it goes away without touching them.

#include <set>

// The commands the frame itself carries out without a registered handler
// (its switch of small commands).
const std::set<int>& CommandsWithHandlers();
// Without a handler, every other command is gated.
inline bool IsCommandGated(int commandId)
{
    return commandId > 18 && CommandsWithHandlers().count(commandId) == 0;
}
// Commands whose view or dialog is not built yet: gated even when a handler
// is registered (tests call such handlers directly).
const std::set<int>& CommandsWithUnbuiltTargets();
inline bool IsTargetUnbuilt(int commandId) { return CommandsWithUnbuiltTargets().count(commandId) != 0; }
