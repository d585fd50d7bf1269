// The frame against the intercom emulator over a real pseudo-terminal when a
// connection comes again: a configuration made the default is not reported
// as differing on the next run or connection, and the connection status
// dialog shown again after the operator kept unsent changes shows the state
// the link is in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "WindowShownWatch.h"
#include "devices/LinkLossCount.h"
#include "devices/gui/DlgIcomStatus.h"
#include "model/Port.h"
#include "platform/UserPrompt.h"
#include "shell/gui/DlgWarnCapabilities.h"

namespace {

using namespace std::chrono_literals;

// An intercom whose description cannot come back unchanged from the
// profile: no capabilities, UPL and group counts, six special-list
// functions and option 0x8000.
EmuHelloConfig DifferingHello()
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloExtended;
    hello.numSLFunctions = 6;
    hello.options = 0x8000;
    hello.numUPLStatements = 300;
    hello.numGroups = 20;
    hello.numIFBSpecialLists = 12;
    return hello;
}

bool SettledOnline(FrameNetRig& rig)
{
    return rig.Online() && FrameNetRig::PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }, 60s);
}

TEST(FrameLinkReturnNet, ConfigurationConflictAnsweredYesIsNotAskedAgain)
{
    int conflicts = 0;
    // Every "Configuration Conflict" is answered with its preset "Yes".
    WindowShownWatch answer([&] {
        if (auto* box = qobject_cast<CDlgWarnCapabilities*>(QApplication::activeModalWidget())) {
            ++conflicts;
            box->OkButton()->click();
        }
    });

    std::string settings;
    {
        FrameNetRig rig(DifferingHello());
        rig.warnOnCapabilities = true;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(SettledOnline(rig));
        ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return conflicts == 1; }));
        settings = rig.registry.Serialize();
    }

    // A new run from the same settings, loaded as start-up loads them.
    FrameNetRig rig(DifferingHello());
    ASSERT_TRUE(rig.registry.Deserialize(settings));
    CIntercom::Current().LoadFromRegistry();
    rig.warnOnCapabilities = true;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(SettledOnline(rig));
    EXPECT_EQ(conflicts, 1) << "asked again on the next run";

    // The link is lost and given up; the next Connect reads the intercom's
    // description afresh.
    WindowShownWatch giveUp([&] {
        if (auto* status = qobject_cast<CDlgIcomStatus*>(QApplication::activeModalWidget()))
            status->CancelButton()->click();
    });
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }, 60s));
    rig.emu.ClearFaults();
    ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->Comm()->IsOnline(); }, 60s));
    rig.frame->OnCommand(kCmdConnect);
    ASSERT_TRUE(SettledOnline(rig));
    EXPECT_EQ(conflicts, 1) << "asked again on the next connection";
}

// Answers the question whether unsent changes may be lost: first "No"
// (after letting the link come back when the case wants it), then "Yes".
class LosingChangesPrompt : public UserPrompt {
public:
    explicit LosingChangesPrompt(std::function<void()> beforeFirstNo) : m_beforeFirstNo(std::move(beforeFirstNo))
    {
        m_previous = SetCurrentPrompt(this);
    }
    ~LosingChangesPrompt() override { SetCurrentPrompt(m_previous); }
    int Ask(std::string_view, std::string_view, PromptButtons buttons, PromptIcon, int) override
    {
        if (++asked == 1) {
            m_beforeFirstNo();
            return buttons == PromptButtons::YesNo ? AnswerNo : AnswerCancel;
        }
        return buttons == PromptButtons::YesNo ? AnswerYes : AnswerOk;
    }
    int asked = 0;

private:
    std::function<void()> m_beforeFirstNo;
    UserPrompt* m_previous = nullptr;
};

TEST(FrameLinkReturnNet, StatusDialogShownAgainShowsTheLinkAsItIs)
{
    for (const bool linkBack : {true, false}) {
        SCOPED_TRACE(linkBack ? "the link came back" : "the link stays down");
        FrameNetRig rig;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(SettledOnline(rig));
        rig.document.m_ports.Get(2)->ifbPriorityChanged = 1;
        rig.document.m_ports.Get(2)->SetModified();
        ASSERT_TRUE(rig.document.HasPendingChanges());

        struct Shown {
            int state;
            bool okShown, cancelShown;
            uint32_t losses;
        };
        std::vector<Shown> shown;
        WindowShownWatch status([&] {
            auto* dialog = qobject_cast<CDlgIcomStatus*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            shown.push_back({dialog->State(), dialog->OkButton()->isVisible(), dialog->CancelButton()->isVisible(),
                             LinkLossCount()});
            // Cancel on the loss; OK once the dialog says the link is back.
            if (dialog->State() == CDlgIcomStatus::kStateRestored)
                dialog->OkButton()->click();
            else
                dialog->CancelButton()->click();
        });
        LosingChangesPrompt prompt([&] {
            if (!linkBack)
                return;
            rig.emu.ClearFaults();
            EXPECT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->IsLinkUp(); }, 60s));
        });
        const uint32_t before = LinkLossCount();
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
        ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return shown.size() >= 2; }, 60s));

        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[0].state, CDlgIcomStatus::kStateLost);
        EXPECT_EQ(shown[0].losses, before + 1);
        if (linkBack) {
            EXPECT_EQ(shown[1].state, CDlgIcomStatus::kStateRestored);
            EXPECT_TRUE(shown[1].okShown);
            EXPECT_FALSE(shown[1].cancelShown);
            ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->AppMode() == kAppModeOnline; }));
            EXPECT_TRUE(rig.document.HasPendingChanges()) << "the changes the operator kept";
        } else {
            EXPECT_EQ(shown[1].state, CDlgIcomStatus::kStateLost);
            EXPECT_TRUE(shown[1].cancelShown);
            // The second Cancel is answered "Yes": the changes go, FILE mode.
            ASSERT_TRUE(FrameNetRig::PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }, 60s));
        }
        EXPECT_EQ(shown[1].losses, before + 1) << "the dialog shown again counts no loss of its own";
        EXPECT_EQ(LinkLossCount(), before + 1);
        EXPECT_EQ(shown.size(), 2u);
        EXPECT_EQ(prompt.asked, linkBack ? 1 : 2);
    }
}

} // namespace
