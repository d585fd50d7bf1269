/*
 * Turns message box flags into a plan and supplies the texts and answers that go with it. PlanFor
 * fixes the buttons first, because the default button and the Escape answer depend on them, then
 * settles check box, icon, sound and caption source. ButtonAnswer later needs the same plan to
 * know which check box bit to add. No state is kept between calls.
 */
#include "ui/MessageBoxRules.h"

#include "ui/UiStrings.h"

namespace MsgBox {

namespace {

struct Caption {
    int id;           // button id, or 0 for the check boxes
    int stringId;
    const char* builtIn;
};

const Caption kCaptions[] = {
    {kIdOk, UiStr::Ok, "OK"},
    {kIdCancel, UiStr::Cancel, "Cancel"},
    {kIdIgnore, UiStr::Ignore, "&Ignore"},
    {kIdRetry, UiStr::Retry, "&Retry"},
    {kIdAbort, UiStr::Abort, "&Abort"},
    {kIdHelp, UiStr::Help, "&Help"},
    {kIdYes, UiStr::Yes, "&Yes"},
    {kIdNo, UiStr::No, "&No"},
    {kIdContinue, UiStr::Continue, "&Continue"},
    {kIdYesToAll, UiStr::YesToAll, "Yes to &All"},
    {kIdNoToAll, UiStr::NoToAll, "No to A&ll"},
};

std::string CaptionText(int stringId, const char* builtIn, bool useBuiltIn)
{
    if (useBuiltIn)
        return builtIn;
    return StringText(stringId, builtIn);
}

} // namespace

Plan PlanFor(uint32_t flags)
{
    Plan plan;
    // Bit 0x10 is set in both the error (0x10) and the warning (0x30) icon but not in question
    // (0x20) or information (0x40), so one test covers the two.
    plan.plainBox = (flags & 0x10) && (flags & kSystemModal);
    const bool extended = !plan.plainBox;
    const bool yesToAll = extended && (flags & kYesToAll);
    const bool noToAll = extended && (flags & kNoToAll);

    bool hasCancel = false;
    bool okOnly = false;
    switch (flags & 0x0F) {
    case kOkCancel:
        plan.buttons = {kIdOk, kIdCancel};
        hasCancel = true;
        break;
    case kAbortRetryIgnore: plan.buttons = {kIdAbort, kIdRetry, kIdIgnore}; break;
    case kYesNoCancel:
    case kYesNo:
        // With both extras and Cancel the order is Yes, Yes to All, No, No to All, Cancel. Other
        // button sets ignore the two extra flags.
        plan.buttons.push_back(kIdYes);
        if (yesToAll)
            plan.buttons.push_back(kIdYesToAll);
        plan.buttons.push_back(kIdNo);
        if (noToAll)
            plan.buttons.push_back(kIdNoToAll);
        if ((flags & 0x0F) == kYesNoCancel) {
            plan.buttons.push_back(kIdCancel);
            hasCancel = true;
        }
        break;
    case kRetryCancel:
        plan.buttons = {kIdRetry, kIdCancel};
        hasCancel = true;
        break;
    case kContinueAbort: plan.buttons = {kIdContinue, kIdAbort}; break;
    default: // kOk and every set the box does not know
        plan.buttons = {kIdOk};
        okOnly = true;
        break;
    }
    // Help must be added before the default is worked out, since it counts as a position.
    if (flags & kHelpButton)
        plan.buttons.push_back(kIdHelp);

    // The wanted position is zero-based. Flags 0x204 ask for position 2 of Yes and No, which does
    // not exist, so Yes is the default; 0x4204 adds Help at position 2 and makes that the default.
    const size_t wanted = (flags >> 8) & 0x0F;
    plan.defaultButton = wanted < plan.buttons.size() ? wanted : 0;
    // Sets without Cancel or a lone OK, such as Yes/No, give 0.
    plan.escapeAnswer = hasCancel ? kIdCancel : okOnly ? kIdOk : 0;

    if (extended) {
        if (flags & kDontAskAgain)
            plan.check = Check::Ask;
        else if (flags & kDontTellAgain)
            plan.check = Check::Tell;
        plan.checkedAtStart = plan.check != Check::None && (flags & kCheckedAtStart);
    }
    switch (flags & 0xF0) {
    case kIconError: plan.icon = Icon::Error; break;
    case kIconQuestion: plan.icon = Icon::Question; break;
    case kIconWarning: plan.icon = Icon::Warning; break;
    case kIconInformation: plan.icon = Icon::Information; break;
    default: break;
    }
    plan.sound = !(flags & kNoSound);
    plan.builtInCaptions = plan.plainBox || (flags & kBuiltInCaptions);
    return plan;
}

// Adding acts like setting a bit because button ids are far below the flag: a ticked Yes with Ask
// gives 6 + 0x01000000 = 0x01000006.
int ButtonAnswer(const Plan& plan, int buttonId, bool checked)
{
    if (!checked)
        return buttonId;
    switch (plan.check) {
    case Check::Ask: return buttonId + int(kDontAskAgain);
    case Check::Tell: return buttonId + int(kDontTellAgain);
    case Check::None: break;
    }
    return buttonId;
}

std::string ButtonCaption(int buttonId, bool builtIn)
{
    for (const Caption& c : kCaptions)
        if (c.id == buttonId)
            return CaptionText(c.stringId, c.builtIn, builtIn);
    return {};
}

std::string CheckCaption(Check check, bool builtIn)
{
    switch (check) {
    case Check::Ask: return CaptionText(UiStr::DontAskAgain, "Don't ask me again", builtIn);
    case Check::Tell: return CaptionText(UiStr::DontTellAgain, "Don't tell me again", builtIn);
    case Check::None: break;
    }
    return {};
}

std::string BoxTitle() { return StringText(UiStr::BoxCaption, "Error"); }

} // namespace MsgBox
