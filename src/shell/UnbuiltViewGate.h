#pragma once
// Temporary: commands whose views or dialogs are not part of the program
// yet stay disabled, whatever the command rules say. Kept apart from the
// rules so that it goes away without touching them.

#include <set>

// The commands the frame carries out today; every other command is gated.
const std::set<int>& CommandsWithHandlers();
inline bool IsCommandGated(int commandId)
{
    return commandId > 18 && CommandsWithHandlers().count(commandId) == 0;
}
