// The "Real-Time Changes" box shared by the trim and VOX views.
#pragma once

#include <functional>

class CZunCheckBox;

// Whether an edit goes out at once: only ONLINE, the one mode in which the
// box may be used. In any other mode the edit waits for Send Changes as with
// the box clear (change mark, undo entry), and the box keeps its tick for
// the next connection.
bool RealTimeChangesApply(bool realTime, int appMode);

// Takes the box's state into the view's flag. Turning real time on while
// rows still hold unsent edits asks first (first text, the abort text,
// second text): Yes drops the edits by re-reading the current item, Cancel
// leaves real time off.
void OnRealTimeBoxToggled(bool& realTime, CZunCheckBox& box, int itemCount, const std::function<bool(int)>& hasChange,
                          int firstTextId, int secondTextId, const std::function<void()>& reloadCurrent);
