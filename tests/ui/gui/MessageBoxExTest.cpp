/*
 * Drives the message box, the timed abort/retry/ignore dialog and the confirm-undo dialog through
 * clicks and key presses, then checks captions, focus and results. Most cases sit in tables, and
 * each case gets a dialog of its own. Dialogs opened with open() or show() are driven directly;
 * for calls that block, a WhenModal callback is set up first and acts while the dialog runs. The
 * help service and the string table are shared beyond one test, and the help test puts the former
 * service back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../shell/gui/ModalHelper.h"
#include "Screenshot.h"
#include "ui/Help.h"
#include "ui/UiStrings.h"
#include "ui/gui/MessageBoxEx.h"

using namespace MsgBox;

namespace {

// The captions of the box's buttons from left to right.
QStringList ButtonsLeftToRight(const CMessageBoxEx& box)
{
    // findChildren returns the buttons in object-tree order, so they are sorted by x to get the
    // order on screen.
    QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList captions;
    for (QPushButton* b : buttons)
        captions << b->text();
    return captions;
}

// Stands in the escape column where a button id would, so it must equal none of them.
constexpr int kStillOpen = -1;

// Opens the box, presses Escape and answers what it ended with (or kStillOpen).
int AnswerToEscape(uint32_t flags)
{
    CMessageBoxEx box(nullptr, QStringLiteral("Question"), QStringLiteral("Qorvix"), flags | kNoSound, 0);
    // open() returns at once, so the key press can follow; a blocking call would never reach it.
    box.open();
    QTest::keyClick(&box, Qt::Key_Escape);
    const bool open = box.isVisible();
    // close() returns false when the box refuses. A box that survived Escape must give 1 here, and
    // one that Escape already ended must give 0, which matches open in both cases.
    const int closeRefused = !box.close();
    EXPECT_EQ(closeRefused, open) << "Close follows the Escape rule";
    return open ? kStillOpen : box.result();
}

} // namespace

// In these rows Escape ends the box when it has a Cancel button or OK as its sole button; the
// other sets stay open until a button is chosen.
TEST(MessageBoxEx, ButtonSetsAndEscape)
{
    struct Case {
        const char* name;
        uint32_t flags;
        QStringList buttons;
        QString focused;
        int escape;
    };
    // The hundreds digit in hex picks the default button, counted from the left starting at 0.
    // 0x100 is the second button, and 0x300 in the built-in row is the fourth, Help. 0x500 would
    // be the sixth of two, so the first button gets the focus instead.
    const Case cases[] = {
        {"OK", kOk, {"OK"}, "OK", kIdOk},
        {"OK Cancel, second default", kOkCancel | 0x100, {"OK", "&Cancel"}, "&Cancel", kIdCancel},
        {"Abort Retry Ignore", kAbortRetryIgnore | 0x200, {"&Abort", "&Retry", "&Ignore"}, "&Ignore", kStillOpen},
        {"Yes No", kYesNo, {"Yes", "No"}, "Yes", kStillOpen},
        {"Yes No both All", kYesNo | kYesToAll | kNoToAll, {"Yes", "&Yes to All", "No", "&No to All"}, "Yes",
         kStillOpen},
        {"Yes No Cancel", kYesNoCancel | kYesToAll, {"Yes", "&Yes to All", "No", "&Cancel"}, "Yes", kIdCancel},
        {"Retry Cancel", kRetryCancel, {"&Retry", "&Cancel"}, "&Retry", kIdCancel},
        {"Continue Abort", kContinueAbort, {"&Continue", "&Abort"}, "&Continue", kStillOpen},
        {"built-in captions with Help", kYesNo | kNoToAll | kBuiltInCaptions | kHelpButton | 0x300,
         {"&Yes", "&No", "No to A&ll", "&Help"}, "&Help", kStillOpen},
        {"default beyond the buttons", kYesNo | 0x500, {"Yes", "No"}, "Yes", kStillOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBoxEx box(nullptr, QStringLiteral("Question"), QStringLiteral("Qorvix"), c.flags, 0);
        box.show();
        EXPECT_EQ(ButtonsLeftToRight(box), c.buttons);
        // focusWidget() names the child that holds the focus within the box, even if the window
        // system has not activated the window.
        auto* focused = qobject_cast<QPushButton*>(box.focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(), c.focused);
        EXPECT_TRUE(focused->isDefault());
        // Hidden first, because AnswerToEscape opens a second box with the same flags.
        box.hide();
        EXPECT_EQ(AnswerToEscape(c.flags), c.escape);
    }
}

// The result packs two answers into one number, so code that compares it with a plain button id
// has to take the check-box bit off first.
TEST(MessageBoxEx, CheckBoxBitsAndPlainText)
{
    struct Case {
        const char* name;
        uint32_t flags;
        const char* checkCaption; // nullptr: no check box
        bool tick;
        int press;
        int answer;
    };
    // Yes with the ask box ticked is 6 + 0x01000000 = 0x01000006; the tell box adds 0x02000000
    // instead. With both flags only the ask box appears, and Cancel carries the bit like the other
    // buttons.
    const Case cases[] = {
        {"ask ticked", kYesNo | kDontAskAgain, "&Don't ask me this again", true, kIdYes, 6 + 0x01000000},
        {"ask unticked", kYesNo | kDontAskAgain, "&Don't ask me this again", false, kIdYes, 6},
        {"tell ticked", kOk | kDontTellAgain, "&Don't tell me this again", true, kIdOk, 1 + 0x02000000},
        {"both flags: ask only", kYesNo | kDontAskAgain | kDontTellAgain, "&Don't ask me this again", true, kIdNo,
         7 + 0x01000000},
        {"Cancel button with the box ticked", kYesNoCancel | kDontAskAgain, "&Don't ask me this again", true,
         kIdCancel, 2 + 0x01000000},
        {"no box", kYesNo, nullptr, false, kIdNo, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBoxEx box(nullptr, QStringLiteral("<i>IFB 3</i> & more"), QStringLiteral("Qorvix"), c.flags, 0);
        box.open();
        // The sample text holds tags and an ampersand; plain-text format shows them as typed
        // instead of rendering them.
        EXPECT_EQ(box.TextLabel()->textFormat(), Qt::PlainText);
        if (!c.checkCaption) {
            EXPECT_EQ(box.CheckBox(), nullptr);
        } else {
            ASSERT_NE(box.CheckBox(), nullptr);
            EXPECT_EQ(box.CheckBox()->text(), QString::fromUtf8(c.checkCaption));
            EXPECT_FALSE(box.CheckBox()->isChecked());
            box.CheckBox()->setChecked(c.tick);
        }
        box.Button(c.press)->click();
        EXPECT_EQ(box.result(), c.answer);
    }

    // The box is never shown: the check box and its starting state exist once the constructor
    // returns.
    CMessageBoxEx ticked(nullptr, QStringLiteral("x"), QStringLiteral("x"), kYesNo | kDontAskAgain | kCheckedAtStart, 0);
    EXPECT_TRUE(ticked.CheckBox()->isChecked());
}

TEST(MessageBoxEx, ShowMessageBoxExRunsModallyAndOffersHelp)
{
    class Help : public HelpService {
    public:
        void ShowHelp(uint32_t id, HelpCommand command) override { shown.push_back({id, command}); }
        void SetFrameHelpId(uint32_t) override {}
        std::vector<std::pair<uint32_t, HelpCommand>> shown;
    } help;
    // The recorder is a local object, so the former service is kept for the end of the test.
    HelpService* previous = SetHelpService(&help);
    QString title;
    // Runs inside the blocking call below. Neither the Help button nor F1 ends the box, so a third
    // step, No to All, is needed to let the call return.
    WhenModal([&](QWidget* window) {
        auto* box = qobject_cast<CMessageBoxEx*>(window);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->Button(kIdHelp)->click();
        QTest::keyClick(box, Qt::Key_F1);
        box->Button(kIdNoToAll)->click();
    });
    EXPECT_EQ(ShowMessageBoxEx(nullptr, std::string_view("Overwrite port 12?"),
                               kYesNo | kNoToAll | kHelpButton | kNoSound, 4711),
              kIdNoToAll);
    EXPECT_EQ(title, QStringLiteral("Qorvix"));
    // One entry comes from the Help button and one from F1.
    ASSERT_EQ(help.shown.size(), 2u);
    EXPECT_EQ(help.shown[0], std::make_pair(4711u, HelpCommand::Topic));

    // The vector is not emptied in between, so this box's single help request becomes the third
    // entry.
    WhenModal([](QWidget* window) {
        auto* box = qobject_cast<CMessageBoxEx*>(window);
        ASSERT_NE(box, nullptr);
        box->Button(kIdHelp)->click();
        box->Button(kIdOk)->click();
    });
    EXPECT_EQ(ShowMessageBoxEx(nullptr, QStringLiteral("Done."), kOk | kHelpButton | kNoSound, 0), kIdOk);
    ASSERT_EQ(help.shown.size(), 3u);
    EXPECT_EQ(help.shown[2], std::make_pair(0u, HelpCommand::KeywordSearch)) << "without a topic: the index";
    SetHelpService(previous);
}

TEST(MessageBoxEx, Screenshot)
{
    // Six buttons, a check box, an icon and two paragraphs together make a demanding layout for
    // the picture.
    CMessageBoxEx box(nullptr,
                      QStringLiteral("Port 12 \"Studio A\" has changes that were not sent to the intercom.\n\n"
                                     "Send the changes before the keypanel is replaced?"),
                      QString::fromStdString(BoxTitle()),
                      kYesNoCancel | kYesToAll | kNoToAll | kDontAskAgain | kIconQuestion | kHelpButton, 0);
    box.show();
    // Only the existence of the file is checked; how the box looks is left to whoever opens the
    // picture.
    const QString path = SaveScreenshot(box, QStringLiteral("message_box_ex"));
    EXPECT_TRUE(QFile::exists(path));
}

TEST(TimedARIDlg, RetriesByItselfWhenTheCountdownRunsOut)
{
    CTimedARIDlg dialog;
    dialog.SetMessage(QStringLiteral("No reply from the intercom."));
    // Shortens the ticks so that a countdown of ten displayed seconds runs out almost at once.
    dialog.SetTickInterval(5);
    QString firstText;
    // The callback reads the label and presses nothing, so the countdown alone ends DoModal.
    WhenModal([&](QWidget*) { firstText = dialog.CountdownLabel()->text(); });
    EXPECT_EQ(dialog.DoModal(), CTimedARIDlg::kIdRetry);
    // Compares the first line only; the rest of the label after the line break is not tested.
    EXPECT_EQ(firstText.left(firstText.indexOf('\n')), QStringLiteral("Will 'Retry' in 10 seconds.."));
    EXPECT_EQ(dialog.RemainingSeconds(), 0);
}

TEST(TimedARIDlg, ButtonsAndTheIgnoreRule)
{
    struct Case {
        const char* name;
        bool allowIgnore;
        int action; // a button id, or 0 for Escape
        int result; // -1: still open
    };
    // Escape counts as Ignore and gives the same result, 2. Where Ignore is not allowed, Escape is
    // refused too and the dialog stays open.
    const Case cases[] = {
        {"Abort", true, CTimedARIDlg::kIdAbort, 1},
        {"Retry", true, CTimedARIDlg::kIdRetry, 4},
        {"Ignore", true, CTimedARIDlg::kIdIgnore, 2},
        {"Escape ignores", true, 0, 2},
        {"Escape refused", false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTimedARIDlg dialog;
        dialog.SetAllowIgnore(c.allowIgnore);
        dialog.SetTickInterval(60000); // no retry by countdown during the case
        dialog.open();
        EXPECT_EQ(dialog.Button(CTimedARIDlg::kIdIgnore)->isEnabled(), c.allowIgnore);
        if (c.action)
            dialog.Button(c.action)->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        if (c.result == -1) {
            EXPECT_TRUE(dialog.isVisible());
            // Ends the dialog that refused Escape; Abort is still there when Ignore is disabled.
            dialog.Button(CTimedARIDlg::kIdAbort)->click();
        } else {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), c.result);
        }
    }
}

TEST(DlgConfirmUndoChanges, ContinueCarriesTheAllItemsChoice)
{
    // Static storage keeps the entries valid after the test returns.
    static const StringEntry texts[] = {{91001, "Cancel the changes of this IFB?"}, {91002, "all IFBs"}};
    RegisterStringTable(texts);
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        CDlgConfirmUndoChanges dialog;
        dialog.SetMessageStringId(91001);
        dialog.SetCheckCaptionStringId(91002);
        dialog.open();
        EXPECT_EQ(dialog.MessageLabel()->text(), QStringLiteral("Cancel the changes of this IFB?"));
        // The dialog puts a space before the caption: "all IFBs" becomes " all IFBs".
        EXPECT_EQ(dialog.AllItemsBox()->text(), QStringLiteral(" all IFBs"));
        dialog.AllItemsBox()->setChecked(tick);
        dialog.Button(CDlgConfirmUndoChanges::kIdContinue)->click();
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_EQ(dialog.AllItems(), tick);
    }
    // No string ids are set here, so the message falls back to the text for an unknown string.
    CDlgConfirmUndoChanges dialog;
    dialog.open();
    EXPECT_EQ(dialog.MessageLabel()->text(), QStringLiteral("String Resource Not Known"));
    // The tick is made before Escape to show that AllItems() does not simply mirror the box: the
    // choice counts only when Continue ends the dialog.
    dialog.AllItemsBox()->setChecked(true);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_FALSE(dialog.AllItems()) << "Cancel keeps the all-items choice unset";
}
