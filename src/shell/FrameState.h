#pragma once
// Frame decisions that need no window: the view font size at start and on
// its steps, the stored placement, the title, and the close confirmation.

#include <string>

// The default view font size for the screen width (points), lowered for
// large fonts.
int DefaultViewFontSize(int screenWidth, bool largeFonts);
// The stored "ViewFontSize" as every view kind takes it: stored values
// below 8, and above 14 (which the views cannot show), give the default.
int EffectiveViewFontSize(int stored, int deflt);
// One rung up or down the ladder 9, 10, 12, 14; 0 when no step is possible.
int GrowFontSize(int size);
int ShrinkFontSize(int size);

struct FramePlacement {
    int top = -1, bottom = -1, left = -1, right = -1;
    // A placement of 100 pixels or less in either direction is not used.
    bool IsUsable() const { return top + 100 < bottom && left + 100 < right; }
};

// "Qorvix", the intercom and user when they are not "Default", the
// document name, and the title of the view when one is shown.
std::string FrameTitle(const std::string& intercom, const std::string& user, const std::string& documentName,
                       const std::string& viewTitle);

// The question asked before closing, first match wins.
enum class CloseQuestion { None, UnsentChanges, UnsavedChanges, ServerMode, ConfirmExit };
CloseQuestion CloseQuestionFor(bool pendingChanges, int appMode, bool server, bool confirmExit);
const char* CloseQuestionText(CloseQuestion question);
