/*
 * Computes what the main frame shows and asks from plain values, keeping no state of its own.
 * Screen width and font setting give a default size, which stands in for an unusable stored one,
 * and two step functions move along the permitted sizes. The title is assembled from intercom,
 * user, document and view. On closing, the first matching condition selects a single question,
 * whose text is looked up separately.
 */
#include "shell/FrameState.h"

#include <strings.h>

#include "shell/AppMode.h"

int DefaultViewFontSize(int screenWidth, bool largeFonts)
{
    int size = screenWidth < 640 ? 8 : screenWidth < 800 ? 9 : screenWidth < 1024 ? 10 : screenWidth < 1280 ? 12 : 14;
    // Large fonts take two points off, but 9 and 10 both become 9: a width of 1024 gives 12 and
    // then 10, while 600 gives 8 and then 6.
    if (largeFonts)
        size = size == 10 ? 9 : size == 9 ? 9 : size - 2;
    return size;
}

// Only the stored size is checked against 8 to 14; the default is returned as it is, even when it
// is 6.
int EffectiveViewFontSize(int stored, int deflt) { return stored < 8 || stored > 14 ? deflt : stored; }

int GrowFontSize(int size)
{
    // The steps are 9, 10, 12 and 14. Zero means no step, both at the end and for sizes off the
    // ladder such as 8 or 11, so it must not be used as a size.
    switch (size) {
    case 9: return 10;
    case 10: return 12;
    case 12: return 14;
    default: return 0;
    }
}

int ShrinkFontSize(int size)
{
    switch (size) {
    case 14: return 12;
    case 12: return 10;
    case 10: return 9;
    default: return 0;
    }
}

std::string FrameTitle(const std::string& intercom, const std::string& user, const std::string& documentName,
                       const std::string& viewTitle)
{
    std::string title = "Qorvix";
    const bool otherIntercom = strcasecmp(intercom.c_str(), "Default") != 0;
    const bool otherUser = strcasecmp(user.c_str(), "Default") != 0;
    // The name "Default" in any letter case is left out. Intercom "Main" with user "ops" adds
    // "(Main:ops)", without a user "(Main)", and the user alone "(:ops)"; the colon tells a lone
    // user from a lone intercom.
    if (otherIntercom && otherUser)
        title += " (" + intercom + ":" + user + ")";
    else if (otherIntercom)
        title += " (" + intercom + ")";
    else if (otherUser)
        title += " (:" + user + ")";
    title += " - [" + documentName + "]";
    if (!viewTitle.empty())
        title += " - " + viewTitle;
    return title;
}

CloseQuestion CloseQuestionFor(bool pendingChanges, int appMode, bool server, bool confirmExit)
{
    // Possible loss of changes comes before the server and confirmation questions, so with pending
    // changes in server mode only the loss is mentioned.
    if (pendingChanges)
        return appMode == kAppModeOnline ? CloseQuestion::UnsentChanges : CloseQuestion::UnsavedChanges;
    if (server)
        return CloseQuestion::ServerMode;
    if (confirmExit)
        return CloseQuestion::ConfirmExit;
    return CloseQuestion::None;
}

const char* CloseQuestionText(CloseQuestion question)
{
    switch (question) {
    case CloseQuestion::UnsentChanges:
        return "There are changes that have not been sent to the intercom; they will be lost if you exit.";
    case CloseQuestion::UnsavedChanges:
        return "There are changes that have not yet been saved to file; they will be lost if you exit.";
    case CloseQuestion::ServerMode:
        return "You are about to exit this application, but the application is in SERVER mode.  Are you sure you want to exit?";
    case CloseQuestion::ConfirmExit:
        return "You are about to exit this application.";
    case CloseQuestion::None:
        break;
    }
    return "";
}
