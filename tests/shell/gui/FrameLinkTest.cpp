// The frame's link outcome without a link: the mode moves of a link coming
// up or failing, the failure texts once per attempt, the connection status
// dialog, the refusal question, the resize, name and configuration
// warnings, and where the link's messages go.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "FakeRights.h"
#include "FrameIds.h"
#include "FramePump.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "comm/MEROComm.h"
#include "devices/gui/DlgIcomStatus.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "shell/gui/DlgWarnCapabilities.h"
#include "shell/gui/DlgWarnIcomConfigChange.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunDialog.h"

namespace {

// A window that records the private messages it is given.
class RecordingWindow : public CZunDialog {
public:
    RecordingWindow() : CZunDialog(1) {}
    // Records the message and returns 0 without handing it to the base class, so the window acts
    // on nothing it receives. Tests read the record by index, which makes the order of arrival
    // part of what they check.
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t w, intptr_t l) override
    {
        got.push_back({msg, w, l});
        return 0;
    }
    struct Got {
        uint32_t msg;
        uintptr_t w;
        intptr_t l;
    };
    std::vector<Got> got;
};

// Every test gets its own registry, rights, document and prompt, while the current preferences and
// the current intercom are process-wide objects that outlive a test. The constructor therefore
// gives those two fresh values, and the destructor takes back the pointers to the fixture's
// members.
class FrameLink : public ::testing::Test {
protected:
    FrameLink()
    {
        // Set before anything else, so that profile reads and writes made by the test go to the
        // registry member, where a test can look values up directly.
        SetProfileRegistry(&registry);
        CurrentPreferences() = AppPreferences();
        // Without this a description changed by one test, such as the 77 IFBs in
        // ConfigurationDiffers, would still be current in the next one.
        CIntercom::Current() = CIntercom();
        document.CreateDocumentData(0);
        SetCurrentRights(&rights);
    }
    ~FrameLink() override
    {
        // The destructor body runs before the members are destroyed, so the global pointers are
        // cleared while rights and registry still exist.
        SetCurrentRights(nullptr);
        SetProfileRegistry(nullptr);
    }
    // The frame is given the address of the fixture's document and must go first. Tests hold it in
    // a local variable, which ends before the fixture does.
    std::unique_ptr<CMainFrame> MakeFrame()
    {
        auto frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&document);
        return frame;
    }

    Registry registry;
    FakeRights rights;
    CMEROeditDoc document;
    ScriptedPrompt prompt;
};

TEST_F(FrameLink, LinkUpByMode)
{
    struct Case {
        const char* name;
        int mode;
        int after;
        // Does two jobs: it is the text looked for in the window title, and nullptr also means
        // that the view flag is expected to survive.
        const char* documentName; // nullptr: not changed
    };
    const Case cases[] = {
        {"launching", kAppModeLaunching, kAppModeOnline, "ONLINE"},
        {"going online", kAppModeGoingOnline, kAppModeOnline, "ONLINE"},
        {"ONLINE", kAppModeOnline, kAppModeOnline, nullptr},
        {"FILE", kAppModeFile, kAppModeFile, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = MakeFrame();
        frame->Mode().appMode = c.mode;
        // Set to true so that a change can be seen. In the "launching" row the flag must end false
        // and the title must contain ONLINE; in the "FILE" row it must still be true.
        frame->Mode().view = true;
        frame->OnLinkResult(true);
        EXPECT_EQ(frame->AppMode(), c.after);
        EXPECT_EQ(frame->IsView(), c.documentName == nullptr);
        if (c.documentName) {
            EXPECT_NE(frame->windowTitle().toStdString().find(c.documentName), std::string::npos);
        }
    }
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(FrameLink, FailedAttemptShowsItsReasonOnce)
{
    struct Case {
        const char* name;
        int mode;
        // A reason of 0 is not passed to SetRefusal at all and leads to the text about no intercom
        // being contacted. The -3 row has a reason without a text of its own and gets the general
        // one.
        int reason; // 0 none
        const char* text;
    };
    const Case cases[] = {
        {"launching, not an intercom", kAppModeLaunching, kReasonNotIntercom,
         "The device is not an intercom, entering FILE mode."},
        {"going online, slave", kAppModeGoingOnline, kReasonSlaveController,
         "The device is a slave controller.  Please connect to the master controller."},
        {"launching, other", kAppModeLaunching, -3, "Qorvix cannot communicate with the connected device."},
        {"launching, no answer", kAppModeLaunching, 0, "Unable to contact an intercom, entering FILE mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt is shared by all cases, so it is emptied to let the counts below start from
        // zero for each.
        prompt.asked.clear();
        auto frame = MakeFrame();
        frame->Mode().appMode = c.mode;
        if (c.reason)
            frame->ReplyServices().SetRefusal(true, c.reason);
        frame->OnLinkResult(false);
        EXPECT_EQ(frame->AppMode(), kAppModeFile);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, c.text);
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
        // The same attempt fails again: FILE mode says nothing more.
        frame->OnLinkResult(false);
        EXPECT_EQ(prompt.asked.size(), 1u);
        // A new attempt with the same reason shows it again only once.
        if (c.reason) {
            // The frame went to FILE mode after the first failure, and that mode is silent anyway.
            // Going back to a connecting mode shows that the reason is held back because this
            // attempt has already shown it.
            frame->Mode().appMode = kAppModeGoingOnline;
            frame->ReplyServices().SetRefusal(true, c.reason);
            frame->OnLinkResult(false);
            EXPECT_EQ(prompt.asked.size(), 1u) << "shown already in this attempt";
            // Starts a new attempt. Mode and reason are set once more, and the same failure now
            // raises the count from 1 to 2.
            frame->ResetLinkAttempt();
            frame->Mode().appMode = kAppModeGoingOnline;
            frame->ReplyServices().SetRefusal(true, c.reason);
            frame->OnLinkResult(false);
            EXPECT_EQ(prompt.asked.size(), 2u);
        }
    }
}

TEST_F(FrameLink, RefusedHelloEndsTheLaunchAsAFailure)
{
    // An intercom whose hello the program cannot take: the link posts
    // 0x0942 with 0, 0.
    auto frame = MakeFrame();
    frame->Mode().appMode = kAppModeLaunching;
    // With 0, 0 during a launch the message has the same outcome as OnLinkResult(false) without a
    // reason: FILE mode and one warning. With 1, 0 in ONLINE mode it opens the status dialog
    // instead, as LostLinkAsksUntilCancelled shows.
    EXPECT_EQ(frame->OnPrivateMessage(Msg::LinkRefused, 0, 0), 0);
    EXPECT_EQ(frame->AppMode(), kAppModeFile);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Unable to contact an intercom, entering FILE mode");
}

TEST_F(FrameLink, AutoServerNeedsTheRight)
{
    struct Case {
        const char* name;
        bool restricted;
        bool server;
    };
    const Case cases[] = {{"allowed", false, true}, {"restricted", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be written before the frame is made, because the pending flag is expected to be
        // set as soon as the frame exists.
        WriteProfileBool(kStartup, "AutoEnterServerMode", true);
        // Assigned in place, so the pointer given to SetCurrentRights stays valid and a
        // restriction from the previous case is gone.
        rights = FakeRights();
        if (c.restricted)
            rights.RestrictCommand(kCmdServerMode);
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->IsAutoServerPending());
        ASSERT_EQ(frame->AppMode(), kAppModeLaunching);
        frame->OnLinkResult(true);
        EXPECT_EQ(frame->AppMode(), kAppModeOnline);
        EXPECT_EQ(frame->IsServer(), c.server);
        // The wish is used up by the first link that comes up, even when the missing right kept
        // the frame out of SERVER mode.
        EXPECT_FALSE(frame->IsAutoServerPending());
        EXPECT_TRUE(prompt.asked.empty());
    }
    // A launch that fails tells that SERVER mode could not be entered.
    rights = FakeRights();
    // The setting is still on from the loop, so this frame is waiting for SERVER mode too. The
    // failure gives two messages, the link's own first and the one about SERVER mode second.
    auto frame = MakeFrame();
    frame->OnLinkResult(false);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text, "The application was unable to automatically enter server mode.");
    EXPECT_EQ(prompt.asked[1].icon, PromptIcon::Error);
    WriteProfileBool(kStartup, "AutoEnterServerMode", false);
}

TEST_F(FrameLink, LostLinkAsksUntilCancelled)
{
    auto frame = MakeFrame();
    frame->Mode().appMode = kAppModeOnline;
    // One entry makes the stack non-empty, so the checks can tell a kept history from an emptied
    // one.
    frame->History().PushHistory(CContext());

    // Restored before the operator answers: ONLINE stays, the stack too.
    bool sawLost = false;
    // Armed before the message is sent, because OnPrivateMessage runs the dialog modally and
    // returns only once it has closed.
    WhenModal([&](QWidget* window) {
        auto* status = qobject_cast<CDlgIcomStatus*>(window);
        ASSERT_NE(status, nullptr);
        // Read before OnLinkResult(true) below, which moves the dialog on from the lost state.
        sawLost = status->State() == CDlgIcomStatus::kStateLost;
        SaveScreenshot(*status, QStringLiteral("frame_link_status_lost"));
        // Nobody clicks in this case: the dialog closes by itself after the link is restored. The
        // short delay must be set before the link result arrives.
        status->SetRestoredCloseMs(10);
        frame->OnLinkResult(true);
    });
    frame->OnPrivateMessage(Msg::LinkRefused, 1, 0);
    EXPECT_TRUE(sawLost);
    EXPECT_EQ(frame->AppMode(), kAppModeOnline);
    EXPECT_FALSE(frame->History().Back().IsEmpty());
    EXPECT_EQ(frame->StatusDialog(), nullptr);

    // Cancelled: FILE mode, the stacks emptied.
    WhenModal([&](QWidget* window) {
        // A second failure while it is open changes nothing.
        frame->OnLinkResult(false);
        qobject_cast<CDlgIcomStatus*>(window)->CancelButton()->click();
    });
    frame->OnPrivateMessage(Msg::LinkRefused, 1, 0);
    EXPECT_EQ(frame->AppMode(), kAppModeFile);
    EXPECT_TRUE(frame->History().Back().IsEmpty());
    // Neither the loss nor the second failure during the open dialog produced a message box.
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(FrameLink, RefusalQuestionNeedsARunningOperation)
{
    // No progress window and no operation: answered 0 without a question.
    auto frame = MakeFrame();
    // No modal handler is armed here, so a question shown by mistake would hold the test inside
    // this call.
    EXPECT_EQ(frame->OnPrivateMessage(Msg::LinkRefused, 0x2A, 1), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FrameLink, ResizeAndNameTexts)
{
    auto frame = MakeFrame();
    frame->OnPrivateMessage(0x841C, 2, 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Intercom resizing FAILED, because there was not enough FLASH.");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);

    // A name the frame was not given by the reply handling is not read.
    std::string stray = "EVIL";
    // The name travels as an address inside an integer, so the frame has to compare it with the
    // one it gave out before reading through it. The count staying at 1 shows that this address
    // was turned down.
    frame->OnPrivateMessage(0x842C, 0, reinterpret_cast<intptr_t>(&stray));
    EXPECT_EQ(prompt.asked.size(), 1u);

    // While the intercom is being changed the check is off.
    const std::string* name = frame->ReplyServices().SetReportedName("OTHR");
    frame->SetNameCheckEnabled(false);
    frame->OnPrivateMessage(0x842C, 0, reinterpret_cast<intptr_t>(name));
    EXPECT_EQ(prompt.asked.size(), 1u);
    frame->SetNameCheckEnabled(true);
    frame->OnPrivateMessage(0x842C, 0, reinterpret_cast<intptr_t>(name));
    ASSERT_EQ(prompt.asked.size(), 2u);
    // rfind with position 0 matches only at the start, so this compares the beginning of the text
    // and leaves the rest open.
    EXPECT_EQ(prompt.asked[1].text.rfind("Qorvix is configured to communicate with an intercom named 'Default'.\n"
                                         "However the contacted intercom reports its name as 'OTHR'.",
                                         0),
              0u);
    EXPECT_EQ(prompt.asked[1].icon, PromptIcon::Error);
}

TEST_F(FrameLink, ConfigurationDiffers)
{
    // Direct registry calls need the full path, whereas WriteProfileBool takes the section name
    // alone.
    const std::string startup = std::string(kProfileRoot) + "\\" + kStartup;
    struct Case {
        const char* name;
        // Selects the question: 1 brings the dialog for a resized intercom, 0 the one for
        // capabilities, and 7 stands for a value that does nothing.
        uintptr_t w;
        bool warn;      // "WarnOnCapabilities"
        bool pickNo;    // capabilities: "No"
        bool tickBox;   // the box of the dialog ends ticked
        bool dialog;    // a dialog is shown
        bool stored;    // the description became the default
        bool warnAfter; // "WarnOnCapabilities" afterwards
    };
    // When the capabilities warning is off, the description is stored without a question. The
    // "other" row stores nothing although the warning is on.
    const Case cases[] = {
        {"resized, make default", 1, true, false, true, true, true, true},
        {"resized, keep default", 1, true, false, false, true, false, true},
        {"capabilities, yes", 0, true, false, false, true, true, true},
        {"capabilities, yes, don't show", 0, true, false, true, true, true, false},
        {"capabilities, no", 0, true, true, true, true, false, true},
        {"capabilities, not asked", 0, false, false, false, false, true, false},
        {"other", 7, true, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a default description into the registry before the current one is changed to 77
        // IFBs in memory. Finding 77 there later proves that this case stored it.
        CIntercom().SaveToRegistry();
        CIntercom::Current() = CIntercom();
        CIntercom::Current().numIFBs = 77;
        auto frame = MakeFrame();
        // Changed in memory only, so the "N" looked for in the registry further down has to come
        // from the dialog's answer.
        CurrentPreferences().startup.WarnOnCapabilities = c.warn;
        bool shown = false;
        if (c.dialog)
            WhenModal([&](QWidget* window) {
                shown = true;
                if (auto* change = qobject_cast<CDlgWarnIcomConfigChange*>(window)) {
                    EXPECT_TRUE(change->MakeDefaultBox()->isChecked());
                    // The box starts ticked, so "keep default" has to untick it. OK is then
                    // clicked in both resize cases, and the box alone decides whether the 77 is
                    // stored.
                    change->MakeDefaultBox()->setChecked(c.tickBox);
                    SaveScreenshot(*change, QStringLiteral("frame_link_config_change"));
                    change->OkButton()->click();
                } else if (auto* caps = qobject_cast<CDlgWarnCapabilities*>(window)) {
                    EXPECT_TRUE(caps->YesButton()->isChecked());
                    EXPECT_FALSE(caps->DontShowBox()->isHidden());
                    if (c.pickNo) {
                        caps->NoButton()->click();
                        EXPECT_TRUE(caps->DontShowBox()->isHidden());
                    }
                    // Also done when "No" has hidden the box. The "capabilities, no" row ticks it
                    // and still expects the warning to stay on, so a tick counts only together
                    // with "Yes".
                    caps->DontShowBox()->setChecked(c.tickBox);
                    SaveScreenshot(*caps, QStringLiteral("frame_link_capabilities"));
                    caps->OkButton()->click();
                } else {
                    ADD_FAILURE() << "unexpected window";
                }
            });
        frame->OnPrivateMessage(0x8412, c.w, 0);
        EXPECT_EQ(shown, c.dialog);
        // Loaded into a separate object, because the current intercom holds 77 in every case and
        // would say nothing about what was stored.
        CIntercom saved;
        saved.LoadFromRegistry();
        EXPECT_EQ(saved.numIFBs == 77, c.stored);
        EXPECT_EQ(CurrentPreferences().startup.WarnOnCapabilities, c.warnAfter);
        // True only for the "don't show" row. A missing value turns into "?" and fails the
        // comparison.
        if (!c.warnAfter && c.warn) {
            EXPECT_EQ(registry.GetString(startup, "WarnOnCapabilities").value_or("?"), "N");
        }
        // Keeps an "N" written by one case from being found by the next.
        registry.DeleteValue(startup, "WarnOnCapabilities");
    }
}

TEST_F(FrameLink, DoubleClickOnAChoiceAccepts)
{
    CDlgWarnCapabilities dialog;
    WhenModal([&](QWidget*) {
        // "Yes" is the preset, so "No" is picked first to show that the double click accepts the
        // current choice and not the preset.
        dialog.NoButton()->click();
        // Ends the modal loop just as the OK button does, which is why DoModal returns AnswerOk
        // without a click on it.
        dialog.OnPrivateMessage(0x8432, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(), AnswerOk);
    EXPECT_EQ(dialog.Choice(), CDlgWarnCapabilities::kChoiceNo);
}

TEST_F(FrameLink, MessagesGoToTheProgressWindowOrTheView)
{
    auto frame = MakeFrame();
    // Without a progress window counts are dropped.
    frame->OnPrivateMessage(Msg::ProgressCount, 3, 9);
    RecordingWindow progress;
    frame->SetProgressWindow(&progress);
    frame->OnPrivateMessage(Msg::ProgressCount, 4, 9);
    frame->OnPrivateMessage(Msg::BulkAllSent, 0, 0);
    // Lets the event loop run, so that messages still queued reach the window before its record is
    // read.
    Pump();
    ASSERT_EQ(progress.got.size(), 2u);
    EXPECT_EQ(progress.got[0].msg, Msg::ProgressCount);
    EXPECT_EQ(progress.got[0].w, 4u);
    EXPECT_EQ(progress.got[1].msg, Msg::BulkAllSent);
    // Refreshes go to the progress window only while an operation runs.
    frame->OnPrivateMessage(Msg::Refresh, 9, 0);
    Pump();
    EXPECT_EQ(progress.got.size(), 2u);
    // A window that is gone is no target.
    {
        RecordingWindow gone;
        // The window is destroyed at the end of this block without the frame being told by the
        // test, and ProgressWindow() must then give nullptr by itself.
        frame->SetProgressWindow(&gone);
    }
    EXPECT_EQ(frame->ProgressWindow(), nullptr);
    // Nothing is compared after this. The point is that sending without a target and pumping the
    // events gets through without touching the destroyed window.
    frame->OnPrivateMessage(Msg::BulkDone, 0, 0);
    Pump();
}

} // namespace
