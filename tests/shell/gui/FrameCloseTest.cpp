/*
 * Closes a main frame through a close event and checks the questions asked on the way out, the
 * placement and font size left in the profile, and what the next frame makes of them. The last
 * test follows an error report through its modal box instead. The fixture owns the registry behind
 * the profile helpers, so a test stores its options, builds a frame and then reads the same
 * registry back. A frame sees what an earlier one in its test wrote, but nothing from another
 * test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "FrameIds.h"
#include "ModalHelper.h"
#include "ScriptedPrompt.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "icom/Preferences.h"
#include "platform/Profile.h"
#include "shell/gui/MainFrame.h"
#include "ui/MessageBoxRules.h"
#include "ui/gui/MessageBoxEx.h"

namespace {
// Section path relative to the profile root. The profile helpers take it like this, while a direct
// registry read has to put kProfileRoot in front.
const std::string kWindow = "Intercoms\\Default\\Users\\Default\\window";

} // namespace

class FrameClose : public ::testing::Test {
protected:
    void SetUp() override { SetProfileRegistry(&registry); }
    // Detached before the fixture and its registry member are destroyed, so the profile helpers
    // keep no dangling pointer.
    void TearDown() override { SetProfileRegistry(nullptr); }
    // Reads past the profile helpers, so the full key is built here. A value that was not written
    // gives an empty optional, which compares unequal to any number and so fails an EXPECT_EQ
    // against one.
    std::optional<int32_t> Stored(const char* name) const
    {
        return registry.GetInt(std::string(kProfileRoot) + "\\" + kWindow, name);
    }
    void Store(const char* name, int32_t value) { WriteProfileInt(kWindow, name, value); }
    void SetOption(const char* name, bool on) { WriteProfileBool(kStartup, name, on); }
    // Closes the frame as the window manager would; true when it closed.
    static bool TryClose(CMainFrame& frame)
    {
        QCloseEvent event;
        // sendEvent runs the handler before it returns, so the verdict is already in the event. A
        // QCloseEvent starts out accepted, so false means that a handler ignored it. Unlike
        // QWidget::close, this does not hide the frame by itself.
        QApplication::sendEvent(&frame, &event);
        return event.isAccepted();
    }

    Registry registry;
};

TEST_F(FrameClose, ConfirmationChainByModeAndChanges)
{
    struct Case {
        const char* name;
        bool changes;
        int mode;
        bool server;
        bool confirmExit;
        int answer; // 0: no question expected
        // Null leaves the wording unchecked; the buttons are still compared whenever an answer is
        // scripted.
        const char* text;
        PromptButtons buttons;
        bool closes;
    };
    // The rows fix the order of the chain: changes first, then SERVER, then the ConfirmExit
    // option. The second row has all three set and still expects one question, the one about
    // changes. The mode picks its wording: "sent to the intercom" ONLINE, "saved to file" in FILE
    // mode.
    const Case cases[] = {
        {"unsent changes, cancelled", true, kAppModeOnline, false, false, AnswerCancel,
         "There are changes that have not been sent to the intercom; they will be lost if you exit.",
         PromptButtons::OkCancel, false},
        {"unsaved changes beat SERVER", true, kAppModeFile, true, true, AnswerOk,
         "There are changes that have not yet been saved to file; they will be lost if you exit.",
         PromptButtons::OkCancel, true},
        {"SERVER mode, No", false, kAppModeOnline, true, false, AnswerNo,
         "You are about to exit this application, but the application is in SERVER mode.  Are you sure you want to exit?",
         PromptButtons::YesNo, false},
        {"SERVER mode, Yes", false, kAppModeOnline, true, false, AnswerYes, nullptr, PromptButtons::YesNo, true},
        {"confirm exit, cancelled", false, kAppModeFile, false, true, AnswerCancel,
         "You are about to exit this application.", PromptButtons::OkCancel, false},
        {"nothing to ask", false, kAppModeFile, false, false, 0, nullptr, PromptButtons::Ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOption("ConfirmExit", c.confirmExit);
        ScriptedPrompt prompt;
        if (c.answer)
            prompt.Answer(c.answer);
        // Declared before the frame, so it is destroyed after it and the frame's document pointer
        // stays valid to the end.
        CMEROeditDoc document;
        document.SetModifiedFlag(c.changes);
        CMainFrame frame;
        frame.SetDocument(&document);
        frame.Mode().appMode = c.mode;
        frame.Mode().server = c.server;
        EXPECT_EQ(TryClose(frame), c.closes);
        // Fatal on a mismatch because asked[0] is read below. A size of 1 also shows that the
        // chain stops at the first question that applies.
        ASSERT_EQ(prompt.asked.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(prompt.asked[0].buttons, c.buttons);
            if (c.text) {
                EXPECT_EQ(prompt.asked[0].text, c.text);
            }
        }
    }
}

TEST_F(FrameClose, PlacementAndFontSizeAreSaved)
{
    // No prompt is scripted in this test, so the exit question has to be off.
    SetOption("ConfirmExit", false);
    {
        CMainFrame frame;
        frame.setGeometry(40, 30, 600, 400);
        ASSERT_TRUE(TryClose(frame));
        EXPECT_EQ(Stored("FrameLeft"), 40);
        EXPECT_EQ(Stored("FrameTop"), 30);
        // The stored right and bottom are left plus width and top plus height: 40 + 600 = 640 and
        // 30 + 400 = 430. QRect::right() would give 639.
        EXPECT_EQ(Stored("FrameRight"), 640);
        EXPECT_EQ(Stored("FrameBottom"), 430);
        EXPECT_TRUE(Stored("ViewFontSize").has_value());
    }
    {
        // Stored again, the placement opens the next frame there, not maximized.
        CMainFrame frame;
        EXPECT_FALSE(frame.StartsMaximized());
        EXPECT_EQ(frame.geometry(), QRect(40, 30, 600, 400));
        // A minimised frame keeps the rectangle stored before, but its font size is written.
        frame.OnCommand(32905); // Extra Large
        // A rectangle unlike the stored one: were it written while minimised, FrameLeft would read
        // 80 instead of 40.
        frame.setGeometry(80, 90, 500, 300);
        frame.showMinimized();
        ASSERT_TRUE(TryClose(frame));
        EXPECT_EQ(Stored("FrameLeft"), 40);
        EXPECT_EQ(Stored("ViewFontSize"), 14);
    }
    {
        // With the option off, neither 100 for FrameLeft nor the new font size may reach the
        // profile; both values checked below come from the frame before.
        SetOption("SaveWindowPosition", false);
        CMainFrame frame;
        frame.setGeometry(100, 100, 700, 500);
        frame.OnCommand(32908); // Small
        ASSERT_TRUE(TryClose(frame));
        EXPECT_EQ(Stored("FrameLeft"), 40);
        EXPECT_EQ(Stored("ViewFontSize"), 14) << "nothing written with SaveWindowPosition off";
    }
}

TEST_F(FrameClose, SmallPlacementsAreIgnored)
{
    // Edges as stored, not sizes. Width and height must both exceed 100: 111 - 10 = 101 is used,
    // 110 - 10 = 100 is not. Four times -1 makes a rectangle of 0 by 0 and fails the same test.
    struct Case { const char* name; int left, top, right, bottom; bool used; };
    const Case cases[] = {
        {"101 by 101", 10, 10, 111, 111, true},
        {"exactly 100 wide", 10, 10, 110, 300, false},
        {"exactly 100 high", 10, 10, 300, 110, false},
        {"never stored", -1, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store("FrameLeft", c.left);
        Store("FrameTop", c.top);
        Store("FrameRight", c.right);
        Store("FrameBottom", c.bottom);
        CMainFrame frame;
        EXPECT_EQ(frame.StartsMaximized(), !c.used);
        if (c.used) {
            EXPECT_EQ(frame.geometry(), QRect(c.left, c.top, c.right - c.left, c.bottom - c.top));
        }
    }
}

TEST_F(FrameClose, StoredViewFontSize)
{
    // The default of this screen, as a stored value of 0 gives it.
    Store("ViewFontSize", 0);
    const int deflt = CMainFrame().ViewFontSize();
    struct Case { int stored; int size; };
    // Sizes 8 to 14 are taken as stored. The neighbours 7 and 15, a negative and a large value
    // fall back to the default without being corrected in the profile.
    const Case cases[] = {{0, deflt}, {7, deflt}, {8, 8}, {9, 9}, {14, 14}, {15, deflt}, {-3, deflt}, {200, deflt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("ViewFontSize", c.stored);
        CMainFrame frame;
        EXPECT_EQ(frame.ViewFontSize(), c.size);
        EXPECT_EQ(Stored("ViewFontSize"), c.stored) << "the stored value is written back as read";
    }
}

TEST_F(FrameClose, ErrorInformationTicksTheSuppressedBit)
{
    CMainFrame frame;
    frame.show();
    // Starts as true so that the EXPECT_FALSE below passes only if the box really opened and was
    // read.
    bool startedTicked = true;
    QString shownText;
    // The box answers with "Don't tell me again" ticked.
    auto answerBox = [&](bool tick) {
        // Has to be armed before the call that opens the box, because that call blocks until the
        // click on OK at the end. The tick state is read before setChecked overwrites it.
        WhenModal([&, tick](QWidget* window) {
            auto* box = qobject_cast<CMessageBoxEx*>(window);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->CheckBox(), nullptr);
            startedTicked = box->CheckBox()->isChecked();
            shownText = box->TextLabel()->text();
            EXPECT_EQ(box->TextLabel()->textFormat(), Qt::PlainText);
            box->CheckBox()->setChecked(tick);
            box->Button(MsgBox::kIdOk)->click();
        });
    };
    answerBox(true);
    frame.ReportError(6, "Memory view is restricted.");
    // The report only posts its command, so the kind is still set here. Showing the box during
    // processEvents resets it to -1.
    EXPECT_EQ(frame.CurrentErrorKind(), 6);
    QApplication::processEvents(); // the posted Error Information command
    EXPECT_FALSE(startedTicked);
    EXPECT_EQ(shownText, QStringLiteral("Memory view is restricted."));
    EXPECT_TRUE(frame.Errors().IsErrorSuppressed(6));
    EXPECT_EQ(frame.CurrentErrorKind(), -1);
    EXPECT_TRUE(CurrentPreferences().startup.SuppressedErrors.GetAt(6)) << "kept for the saved preferences";

    // Suppressed: the report only stores the text and sets the kind.
    frame.ReportError(6, "<b>again</b>");
    QApplication::processEvents();
    EXPECT_EQ(frame.CurrentErrorKind(), 6);
    EXPECT_EQ(frame.Errors().GetCurrentErrorText(), "<b>again</b>");
    // Error Information later shows it with the box ticked; unticking shows the kind again.
    answerBox(false);
    frame.OnCommand(32953);
    EXPECT_TRUE(startedTicked);
    EXPECT_EQ(shownText, QStringLiteral("<b>again</b>")) << "texts are shown as they are";
    EXPECT_FALSE(frame.Errors().IsErrorSuppressed(6));
    EXPECT_FALSE(CurrentPreferences().startup.SuppressedErrors.GetAt(6));
}
