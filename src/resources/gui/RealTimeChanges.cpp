/*
 * Decides when edits go out at once and settles unsent edits when real time is turned on. The flag
 * is taken from the box first, then the items are searched up to the first change, and the
 * operator is asked only if one is found.
 */
#include "resources/gui/RealTimeChanges.h"

#include <string>

#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "resources/GainViewStrings.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunCheckBox.h"

bool RealTimeChangesApply(bool realTime, int appMode) { return realTime && appMode == kAppModeOnline; }

void OnRealTimeBoxToggled(bool& realTime, CZunCheckBox& box, int itemCount, const std::function<bool(int)>& hasChange,
                          int firstTextId, int secondTextId, const std::function<void()>& reloadCurrent)
{
    realTime = box.GetCheck() != 0;
    if (!realTime)
        return;
    bool pending = false;
    for (int item = 1; item <= itemCount && !pending; ++item)
        pending = hasChange(item);
    if (!pending)
        return;
    const std::string text = StringText(firstTextId) + "\n\n" + StringText(GvStr::AbortChanges) + "\n\n" +
                             StringText(secondTextId);
    switch (ShowMessage(text, PromptButtons::YesNoCancel, PromptIcon::Question)) {
    case AnswerYes:
        reloadCurrent();
        break;
    case AnswerCancel:
        // Flag and box are cleared together so they agree. Any answer but Yes or Cancel keeps real
        // time on and leaves the unsent edits alone.
        realTime = false;
        box.SetCheck(0);
        break;
    default:
        break;
    }
}
