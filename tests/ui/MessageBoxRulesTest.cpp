/*
 * Checks the rules that turn a message box's flags into what it shows and returns, without opening
 * a window. PlanFor reads the flags once into a plan with the buttons, default, Escape answer,
 * check box, icon, sound and caption choice. ButtonAnswer then combines that plan with the pressed
 * button and the tick to form the returned number.
 */
#include <gtest/gtest.h>

#include "ui/MessageBoxRules.h"

using namespace MsgBox;

// Escape answers with Cancel where the set has it, and with OK when that is the sole button. Other
// sets give 0, so the user has to choose a button.
TEST(MessageBoxRules, ButtonSetsOrderDefaultAndEscape)
{
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<int> buttons;
        size_t defaultButton;
        int escape; // 0: Escape and Close do nothing
    };
    // The "All" buttons stand right after their Yes or No and are ignored in other sets. The
    // default is an index in steps of 0x100 over the finished row, extras included: 0x400 picks
    // the fifth button. An index past the end falls back to the first. System-modal with an error
    // icon drops the extras.
    const Case cases[] = {
        {"OK", kOk, {kIdOk}, 0, kIdOk},
        {"OK Cancel", kOkCancel, {kIdOk, kIdCancel}, 0, kIdCancel},
        {"Abort Retry Ignore", kAbortRetryIgnore, {kIdAbort, kIdRetry, kIdIgnore}, 0, 0},
        {"Yes No Cancel", kYesNoCancel, {kIdYes, kIdNo, kIdCancel}, 0, kIdCancel},
        {"Yes No", kYesNo, {kIdYes, kIdNo}, 0, 0},
        {"Retry Cancel", kRetryCancel, {kIdRetry, kIdCancel}, 0, kIdCancel},
        {"Continue Abort", kContinueAbort, {kIdContinue, kIdAbort}, 0, 0},
        {"unknown set", 7, {kIdOk}, 0, kIdOk},
        {"Yes No with both All", kYesNo | kYesToAll | kNoToAll, {kIdYes, kIdYesToAll, kIdNo, kIdNoToAll}, 0, 0},
        {"Yes No Cancel with No to All", kYesNoCancel | kNoToAll, {kIdYes, kIdNo, kIdNoToAll, kIdCancel}, 0, kIdCancel},
        {"All buttons only with Yes/No sets", kOkCancel | kYesToAll | kNoToAll, {kIdOk, kIdCancel}, 0, kIdCancel},
        {"Help last", kYesNo | kYesToAll | kHelpButton, {kIdYes, kIdYesToAll, kIdNo, kIdHelp}, 0, 0},
        {"second default", kYesNo | 0x100, {kIdYes, kIdNo}, 1, 0},
        {"Help counts for the default", kOkCancel | kHelpButton | 0x200, {kIdOk, kIdCancel, kIdHelp}, 2, kIdCancel},
        {"All buttons count for the default", kYesNoCancel | kYesToAll | kNoToAll | 0x400,
         {kIdYes, kIdYesToAll, kIdNo, kIdNoToAll, kIdCancel}, 4, kIdCancel},
        {"default beyond the buttons", kYesNo | 0x200, {kIdYes, kIdNo}, 0, 0},
        {"sixth default beyond", kOk | 0x500, {kIdOk}, 0, kIdOk},
        {"system-modal error is the plain box", kYesNo | kYesToAll | kIconError | kSystemModal, {kIdYes, kIdNo}, 0, 0},
        {"system-modal question keeps the extras", kYesNo | kYesToAll | kIconQuestion | kSystemModal,
         {kIdYes, kIdYesToAll, kIdNo}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan plan = PlanFor(c.flags);
        EXPECT_EQ(plan.buttons, c.buttons);
        EXPECT_EQ(plan.defaultButton, c.defaultButton);
        EXPECT_EQ(plan.escapeAnswer, c.escape);
    }
}

// The answer is the button id plus one high bit for a ticked box: 6 + 0x01000000 for ask, 1 +
// 0x02000000 for tell. The id stays readable in the low bits. A tick is ignored when the plan has
// no check box.
TEST(MessageBoxRules, CheckBoxAndAnswerBits)
{
    struct Case {
        const char* name;
        uint32_t flags;
        Check check;
        bool checkedAtStart;
        bool ticked;
        int pressed;
        int answer;
    };
    const Case cases[] = {
        {"no box", kYesNo, Check::None, false, false, kIdYes, kIdYes},
        {"ask, ticked", kYesNo | kDontAskAgain, Check::Ask, false, true, kIdYes, 6 + 0x01000000},
        {"ask, not ticked", kYesNo | kDontAskAgain, Check::Ask, false, false, kIdNo, kIdNo},
        {"tell, ticked", kOk | kDontTellAgain, Check::Tell, false, true, kIdOk, 1 + 0x02000000},
        {"both: ask wins", kYesNo | kDontAskAgain | kDontTellAgain, Check::Ask, false, true, kIdYes, 6 + 0x01000000},
        {"ticked at start", kYesNo | kDontAskAgain | kCheckedAtStart, Check::Ask, true, true, kIdNo, 7 + 0x01000000},
        {"ticked at start without a box", kYesNo | kCheckedAtStart, Check::None, false, true, kIdNo, kIdNo},
        {"All button keeps its id", kYesNo | kYesToAll | kDontAskAgain, Check::Ask, false, true, kIdYesToAll,
         12 + 0x01000000},
        {"plain box has no check box", kYesNo | kDontAskAgain | kIconWarning | kSystemModal, Check::None, false,
         true, kIdYes, kIdYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan plan = PlanFor(c.flags);
        EXPECT_EQ(plan.check, c.check);
        EXPECT_EQ(plan.checkedAtStart, c.checkedAtStart);
        EXPECT_EQ(ButtonAnswer(plan, c.pressed, c.ticked), c.answer);
    }
}

TEST(MessageBoxRules, IconsSoundAndCaptions)
{
    EXPECT_EQ(PlanFor(kIconError).icon, Icon::Error);
    EXPECT_EQ(PlanFor(kIconQuestion).icon, Icon::Question);
    EXPECT_EQ(PlanFor(kIconWarning).icon, Icon::Warning);
    EXPECT_EQ(PlanFor(kIconInformation).icon, Icon::Information);
    // An icon value that matches none of the known ones gives no icon.
    EXPECT_EQ(PlanFor(0x50).icon, Icon::None);
    EXPECT_TRUE(PlanFor(kOk).sound);
    EXPECT_FALSE(PlanFor(kOk | kNoSound).sound);

    struct Case {
        int id;
        const char* table;
        const char* builtIn;
    };
    // Two caption sets exist, and the "&" stands before the access key letter. They differ in more
    // than wording: the built-in "Yes to &All" and "No to A&ll" use A and L, while the table texts
    // use Y and N.
    const Case captions[] = {
        {kIdOk, "OK", "OK"},           {kIdCancel, "&Cancel", "Cancel"},
        {kIdIgnore, "&Ignore", "&Ignore"}, {kIdRetry, "&Retry", "&Retry"},
        {kIdAbort, "&Abort", "&Abort"},  {kIdHelp, "&Help", "&Help"},
        {kIdYes, "Yes", "&Yes"},         {kIdNo, "No", "&No"},
        {kIdContinue, "&Continue", "&Continue"},
        {kIdYesToAll, "&Yes to All", "Yes to &All"},
        {kIdNoToAll, "&No to All", "No to A&ll"},
    };
    for (const Case& c : captions) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ButtonCaption(c.id, false), c.table);
        EXPECT_EQ(ButtonCaption(c.id, true), c.builtIn);
    }
    EXPECT_EQ(CheckCaption(Check::Ask, false), "&Don't ask me this again");
    EXPECT_EQ(CheckCaption(Check::Ask, true), "Don't ask me again");
    EXPECT_EQ(CheckCaption(Check::Tell, false), "&Don't tell me this again");
    EXPECT_EQ(CheckCaption(Check::Tell, true), "Don't tell me again");
    EXPECT_TRUE(PlanFor(kYesNo | kBuiltInCaptions).builtInCaptions);
    // The caption flag is not set here: a system-modal error box switches to the built-in captions
    // by itself.
    EXPECT_TRUE(PlanFor(kYesNo | kIconError | kSystemModal).builtInCaptions);
    EXPECT_EQ(BoxTitle(), "Qorvix");
}
