// The Intercom Configuration command of the Options menu end to end over UDP
// on 127.0.0.1, as the frame wires its sheet: the sheet asks the intercom
// for its sizing, Test shows the intercom's answer to the size test, Apply
// sends the reconfiguration, and the operator is told what became of it
// whatever the intercom answers (taken, refused, refused until the link
// gives up, or nothing). In FILE mode the family pane follows an Apply that
// changes the family.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "FrameIds.h"
#include "FrameMenu.h"
#include "FrameUdpRig.h"
#include "ModalHelper.h"
#include "ScopedRestore.h"
#include "ScriptedPrompt.h"
#include "devices/gui/DlgIcomStatus.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/SysConfig.h"
#include "platform/WindowMessages.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "setup/gui/ConfigSheet.h"
#include "setup/gui/DlgIcomSizeTest.h"
#include "setup/gui/SizingWizard.h"
#include "shell/gui/DlgWarnIcomConfigChange.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/MessageBoxPrompt.h"
#include "ui/gui/ZunStatusBar.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCapResizing = 2;
constexpr int kCapExtendedDims = 13;
constexpr int kCapUPL = 22;
constexpr int kSlotSizingParameters = 1;
constexpr int kCodeSizingParameters = 40;
constexpr int kCodeSizeTest = 92;
constexpr int kRowPartyLines = 10;
constexpr uint16_t kIntercomPartyLines = 96;
// Option bits neither page of the sheet holds.
constexpr uint16_t kOptionsNoPageHolds = 0x0600;
constexpr int kPaneFamily = 11;
constexpr const char* kNotTaken = "Intercom resizing FAILED, because the intercom did not accept the request.";

// A one-frame MERO that may be resized ONLINE, answering the versioned
// hello, whose sizing differs from the program's defaults in figures no
// page of the sheet holds.
EmuHelloConfig ResizableHello()
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
    hello.numPartyLines = kIntercomPartyLines;
    hello.numSpecialFunctions = 9;
    hello.numBI = 0;
    hello.numSLFunctions = 0;
    hello.options = kOptionsNoPageHolds;
    return hello;
}

struct ConfigRig : FrameUdpRig {
    ConfigRig() : FrameUdpRig(ResizableHello())
    {
        emu.SetReply(93, EmuCapabilityReply({kCapResizing, kCapExtendedDims, kCapUPL}));
        Set("advanced", "AllowOnlineResizing", "Y");
    }
    // The hellos the emulator has sent so far.
    int Hellos() const { return emu.Stats().hellos; }
    // Runs the window thread over a few more hellos.
    bool PumpHellos(int count)
    {
        const int until = Hellos() + count;
        return PumpUntil([&] { return Hellos() >= until; }, 60s);
    }
};

// The sizing record a size test or reconfiguration carried, and its flag.
struct SentSizing {
    uint8_t flag = 0xFF;
    SystemConfiguration record;
};
std::optional<SentSizing> Sent(const EmuFrame& frame)
{
    SentSizing sent;
    if (frame.data.empty())
        return std::nullopt;
    sent.flag = frame.data[0];
    sent.record.extended = frame.code == 229;
    if (!sent.record.Decode(std::span(frame.data).subspan(1)))
        return std::nullopt;
    return sent;
}

// Answers what the link's outcome opens while the test waits: the
// "Configuration Change" box (counted) and the connection-status dialog
// once the link is back.
class OutcomeWindows {
public:
    OutcomeWindows()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* window = QApplication::activeModalWidget();
            if (auto* change = qobject_cast<CDlgWarnIcomConfigChange*>(window)) {
                ++changeBoxes;
                change->OkButton()->click();
            } else if (auto* status = qobject_cast<CDlgIcomStatus*>(window)) {
                if (status->State() == CDlgIcomStatus::kStateRestored)
                    status->OkButton()->click();
            }
        });
        m_timer.start();
    }
    int changeBoxes = 0;

private:
    QTimer m_timer;
};

// Runs the Intercom Configuration command from the Options menu; act works
// on the sheet once it is open and leaves it closed or open (it is then
// cancelled).
void RunSheet(CMainFrame& frame, const std::function<void(CConfigurationSheet&)>& act)
{
    QAction* command = MenuAction(frame, kCmdIntercomConfiguration);
    ASSERT_NE(command, nullptr);
    frame.UpdateCommands();
    ASSERT_TRUE(command->isEnabled());
    bool opened = false;
    const ModalWatchScope watch(WhenModal([&](QWidget* window) {
        auto* sheet = qobject_cast<CConfigurationSheet*>(window);
        ASSERT_NE(sheet, nullptr);
        opened = true;
        act(*sheet);
        if (sheet->isVisible())
            sheet->reject();
    }));
    command->trigger();
    EXPECT_TRUE(opened);
}

// Types a figure into a row of the Resources page.
void TypeRow(CConfigurationSheet& sheet, int row, const char* figure)
{
    QLineEdit* edit = sheet.Resources()->RowEdit(row);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, figure);
}

// The intercom's answer to the sheet's request for its sizing has been
// taken by the program.
bool SizingAnswered(ConfigRig& rig)
{
    return FrameUdpRig::PumpUntil([&] { return rig.frame->Comm()->IsAnswered(kSlotSizingParameters); });
}

// The description the program would hold for the emulator's hello as it is
// now.
CIntercom EmulatorDescription(const IntercomEmulator& emu)
{
    CIntercom icom = CIntercom::Current();
    icom.AssignSysConfig(CSysConfigRecord(EmuVersionedHello(emu.Hello()), CSysConfigRecord::kVersionedForm));
    return icom;
}

size_t TimesAsked(const ScriptedPrompt& prompt, const std::string& text)
{
    size_t n = 0;
    for (const auto& question : prompt.asked)
        n += question.text == text;
    return n;
}

} // namespace

// Test shows the size test's answer; Test and Apply both start from the
// sizing the intercom reported when the sheet opened, and carry the pages'
// figures; after Apply the document is named as ONLINE names it.
TEST(FrameIcomConfigNet, TestShowsTheAnswerAndTheRequestsStartFromTheIntercomsSizing)
{
    ConfigRig rig;
    ScriptedPrompt prompt;
    rig.emu.SetReply(kCodeSizeTest, EmuSizeTestReply(0, 1200, 4000, 300, 600));
    rig.emu.TakeResizes(true);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(CurrentPreferences().advanced.AllowOnlineResizing);
    OutcomeWindows windows;

    std::vector<std::string> figures;
    std::string verdict;
    bool sizeTestShown = false;
    prompt.Answer(AnswerOk); // the ONLINE warning of the command
    RunSheet(*rig.frame, [&](CConfigurationSheet& sheet) {
        ASSERT_TRUE(SizingAnswered(rig)) << "the sheet asks for the intercom's sizing as it opens";
        EXPECT_EQ(rig.emu.ReceivedFrames(kCodeSizingParameters).size(), 1u);
        // The wizard asks again as it opens.
        {
            const ModalWatchScope wizard(WhenModal([](QWidget* window) {
                auto* w = qobject_cast<CConfigurationWizard*>(window);
                ASSERT_NE(w, nullptr);
                w->reject();
            }));
            QTest::mouseClick(sheet.Resources()->WizardButton(), Qt::LeftButton);
            EXPECT_TRUE(wizard.Watch().Acted());
        }
        EXPECT_TRUE(FrameUdpRig::PumpUntil([&] { return rig.emu.ReceivedFrames(kCodeSizingParameters).size() == 2; }));
        ASSERT_TRUE(SizingAnswered(rig));
        TypeRow(sheet, kRowPartyLines, "16");

        const ModalWatchScope sizeTest(WhenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<CDlgIcomSizeTest*>(window);
            ASSERT_NE(dialog, nullptr);
            sizeTestShown = true;
            ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return !dialog->Model().Running(); }));
            for (int i = 0; i < 6; ++i)
                figures.push_back(dialog->FieldText(i).toStdString());
            verdict = dialog->StatusText().toStdString();
            dialog->accept();
        }));
        QPushButton* test = sheet.Button(CZunPropertySheet::kIdApplyNow);
        ASSERT_TRUE(test->isEnabled());
        QTest::mouseClick(test, Qt::LeftButton);
        EXPECT_TRUE(sizeTestShown) << "Test opens the size test";

        prompt.Answer(AnswerOk); // the reconfiguration warning
        prompt.Answer(AnswerNo); // not the default
        QTest::mouseClick(sheet.Button(CZunPropertySheet::kIdOk), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_EQ(figures, (std::vector<std::string>{"1200", "4000", "30%", "300", "600", "50%"}));
    EXPECT_EQ(verdict, "SUCCESS: The intercom may be resized.");
    EXPECT_NE(rig.frame->windowTitle().toStdString().find("[ONLINE]"), std::string::npos)
        << rig.frame->windowTitle().toStdString();

    ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return rig.emu.ReceivedFrames(kCodeSizeTest).size() >= 2; }));
    const std::vector<EmuFrame> requests = rig.emu.ReceivedFrames(kCodeSizeTest);
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "size test" : "reconfiguration");
        const std::optional<SentSizing> sent = Sent(requests[i]);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->flag, i == 0 ? 0 : 1);
        // The intercom's own figures where no page holds one ...
        EXPECT_EQ(sent->record.numSpecialFunctions, 9);
        EXPECT_EQ(sent->record.numBI, 0);
        EXPECT_EQ(sent->record.numSLFunctions, 0);
        EXPECT_EQ(sent->record.options & kOptionsNoPageHolds, kOptionsNoPageHolds);
        // ... and the pages' where they do.
        EXPECT_EQ(sent->record.numPartyLines, 16);
        EXPECT_EQ(sent->record.numIFBs, 64);
    }
    EXPECT_EQ(windows.changeBoxes, 0);
}

// Only the answer to the request of this opening counts: with the intercom
// refusing to tell its sizing now, Test starts from the defaults, not from
// what it told an earlier opening.
TEST(FrameIcomConfigNet, AnAnswerToAnEarlierOpeningDoesNotCount)
{
    ConfigRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    prompt.Answer(AnswerOk); // the ONLINE warning of the command
    RunSheet(*rig.frame, [&](CConfigurationSheet&) { ASSERT_TRUE(SizingAnswered(rig)); });

    rig.emu.AddFault(EmuFault(EmuFaultKind::Nak, kCodeSizingParameters).Count(1000));
    prompt.Answer(AnswerOk);
    RunSheet(*rig.frame, [&](CConfigurationSheet& sheet) {
        const ModalWatchScope sizeTest(WhenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<CDlgIcomSizeTest*>(window);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return !dialog->Model().Running(); }));
            dialog->accept();
        }));
        QTest::mouseClick(sheet.Button(CZunPropertySheet::kIdApplyNow), Qt::LeftButton);
        EXPECT_TRUE(sizeTest.Watch().Acted());
    });
    EXPECT_FALSE(rig.frame->Comm()->IsAnswered(kSlotSizingParameters));
    const std::vector<EmuFrame> requests = rig.emu.ReceivedFrames(kCodeSizeTest);
    ASSERT_EQ(requests.size(), 1u);
    const std::optional<SentSizing> sent = Sent(requests[0]);
    ASSERT_TRUE(sent);
    SystemConfiguration defaults;
    defaults.SetDefaults();
    EXPECT_EQ(sent->record.numSpecialFunctions, defaults.numSpecialFunctions);
    EXPECT_EQ(sent->record.numBI, defaults.numBI);
    EXPECT_EQ(sent->record.options & kOptionsNoPageHolds, 0);
    rig.emu.ClearFaults();
}

// A reconfiguration the intercom did not take is never announced as a
// resize: the operator is told once that it did not take place, the
// intercom's own description is in use again, and after a Yes at Apply it
// is the profile's default again. One the intercom took and then reports
// is told nothing at all.
TEST(FrameIcomConfigNet, WhatTheOperatorIsToldOfEveryAnswerToAReconfiguration)
{
    struct Case {
        const char* name;
        std::function<void(IntercomEmulator&)> intercom;
        int makeDefault;
        const char* told; // nullptr: the resize took place
    };
    const Case cases[] = {
        {"refused", [](IntercomEmulator& emu) { emu.SetReply(kCodeSizeTest, EmuSizeTestReply(0x01, 5000, 4000, 0, 0)); },
         AnswerYes, "Intercom resizing FAILED, because there was not enough RAM."},
        {"refused until the link gives up",
         [](IntercomEmulator& emu) { emu.AddFault(EmuFault(EmuFaultKind::Nak, kCodeSizeTest).Count(1000)); },
         AnswerNo, kNotTaken},
        {"never answered",
         [](IntercomEmulator& emu) { emu.AddFault(EmuFault(EmuFaultKind::Drop, kCodeSizeTest).Count(1000)); },
         AnswerYes, kNotTaken},
        {"taken", [](IntercomEmulator& emu) { emu.TakeResizes(true); }, AnswerYes, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigRig rig;
        ScriptedPrompt prompt;
        ASSERT_TRUE(rig.Start());
        OutcomeWindows windows;
        c.intercom(rig.emu);

        prompt.Answer(AnswerOk); // the ONLINE warning of the command
        RunSheet(*rig.frame, [&](CConfigurationSheet& sheet) {
            ASSERT_TRUE(SizingAnswered(rig));
            TypeRow(sheet, kRowPartyLines, "16");
            prompt.Answer(AnswerOk);
            prompt.Answer(c.makeDefault);
            QTest::mouseClick(sheet.Button(CZunPropertySheet::kIdOk), Qt::LeftButton);
            EXPECT_FALSE(sheet.isVisible());
        });
        ASSERT_EQ(CIntercom::Current().numPartyLines, 16) << "Apply applies at once";

        if (c.told) {
            ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return TimesAsked(prompt, c.told) > 0; }, 60s));
        } else {
            ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return rig.emu.Hello().numPartyLines == 16; }, 60s));
        }
        // The program comes to hold the intercom's description as it is now.
        // A hello the intercom answered before it took the request may reach
        // the program after Apply: the program then holds that description
        // and takes the resized one only from the hello that ends the
        // start-up sequence run anew for it, some hellos later.
        const auto holdsTheIntercoms = [&] {
            return CIntercom::IsSameAs(CIntercom::Current(), EmulatorDescription(rig.emu));
        };
        ASSERT_TRUE(FrameUdpRig::PumpUntil(holdsTheIntercoms, 60s));
        // Later hellos change nothing of it.
        ASSERT_TRUE(rig.PumpHellos(3));
        ASSERT_TRUE(rig.Online());
        EXPECT_EQ(windows.changeBoxes, 0);
        if (c.told) {
            EXPECT_EQ(TimesAsked(prompt, c.told), 1u);
        }
        for (const auto& question : prompt.asked) {
            if (!c.told || question.text != c.told) {
                EXPECT_EQ(question.text.find("FAILED"), std::string::npos) << question.text;
            }
        }

        EXPECT_TRUE(holdsTheIntercoms());
        CIntercom profileDefault;
        profileDefault.LoadFromRegistry();
        EXPECT_EQ(profileDefault.numPartyLines, c.told ? kIntercomPartyLines : 16);
        rig.emu.ClearFaults();
    }
}

// The box that tells of a refused reconfiguration comes from work posted
// once the refusal was taken: the refused answer's message, or the call
// queued when the link gave the request up. The intercom is served while the
// box is up, also when its next reply was already waiting behind that work
// as the box opened: the box's own loop takes that reply and the hellos go
// on. Showing the box posts events of its own, and those hand its loop what
// waits behind the work; so this holds with or without the frame waking its
// loop before posted work runs, which only a wait that posts nothing needs.
TEST(FrameIcomConfigNet, TheRefusedResizeBoxLeavesTheLinkGoingOn)
{
    constexpr int kSlotSizeTest = 12;
    constexpr intptr_t kRefusalAsked = 1; // lParam of a refusal the link asks about
    struct Case {
        const char* name;
        std::function<void(IntercomEmulator&)> intercom;
        bool queuedByTheGiveUp; // else by the refused answer's handling
        const char* told;
    };
    const Case cases[] = {
        {"refused", [](IntercomEmulator& emu) { emu.SetReply(kCodeSizeTest, EmuSizeTestReply(0x01, 5000, 4000, 0, 0)); },
         false, "Intercom resizing FAILED, because there was not enough RAM."},
        {"refused until the link gives up",
         [](IntercomEmulator& emu) { emu.AddFault(EmuFault(EmuFaultKind::Nak, kCodeSizeTest).Count(1000)); }, true,
         kNotTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigRig rig;
        ScriptedPrompt prompt;
        ASSERT_TRUE(rig.Start());
        c.intercom(rig.emu);
        CMainFrame& frame = *rig.frame;
        CMEROComm& link = *frame.Comm();

        // Notes the link's refusal of the reconfiguration as it reaches the
        // frame.
        struct RefusalWatch : QObject {
            bool delivered = false;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == PrivateMessageEvent::EventType()) {
                    const auto& e = *static_cast<PrivateMessageEvent*>(event);
                    delivered = delivered || (e.msg == Msg::LinkRefused && e.wParam == uintptr_t(kCodeSizeTest) &&
                                              e.lParam == kRefusalAsked);
                }
                return false;
            }
        } refusal;
        frame.installEventFilter(&refusal);
        const AtScopeEnd unwatch([&] { frame.removeEventFilter(&refusal); });

        prompt.Answer(AnswerOk); // the ONLINE warning of the command
        RunSheet(frame, [&](CConfigurationSheet& sheet) {
            ASSERT_TRUE(SizingAnswered(rig));
            TypeRow(sheet, kRowPartyLines, "16");
            prompt.Answer(AnswerOk);
            prompt.Answer(AnswerNo);
            QTest::mouseClick(sheet.Button(CZunPropertySheet::kIdOk), Qt::LeftButton);
        });

        // The window takes its events one pass at a time until the refusal
        // has been taken: the box's work is queued and has not run. Then it
        // takes nothing until the intercom's next reply waits behind it.
        const auto limit = std::chrono::steady_clock::now() + 60s;
        const auto taken = [&] { return c.queuedByTheGiveUp ? refusal.delivered : link.IsAnswered(kSlotSizeTest); };
        while (!taken() && std::chrono::steady_clock::now() < limit) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(taken()) << "the refusal was never taken";
        while (link.ReceivedCount() == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(1ms);
        ASSERT_GT(link.ReceivedCount(), 0u) << "the intercom's next reply never came";

        // The box in the program's own message box, with its own loop.
        MessageBoxPrompt boxes(&frame);
        UserPrompt* const scripted = SetCurrentPrompt(&boxes);
        const AtScopeEnd promptBack([scripted] { SetCurrentPrompt(scripted); });
        std::string shown;
        bool served = false;
        const ModalWatchScope box(WhenModal([&](QWidget* window) {
            auto* message = qobject_cast<CMessageBoxEx*>(window);
            ASSERT_NE(message, nullptr);
            shown = message->TextLabel()->text().toStdString();
            served = rig.PumpHellos(2);
            message->Button(MsgBox::kIdOk)->click();
        }));
        ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return box.Watch().Acted(); }, 60s)) << "no box";
        EXPECT_EQ(shown, c.told);
        EXPECT_TRUE(served) << "the link stopped while the box was up";
        rig.emu.ClearFaults();
    }
}

// In FILE mode an Apply that changes the family redraws the family pane by
// its own rule: the new family once the intercom's configuration has been
// received, "----" while none has.
TEST(FrameIcomConfigNet, FamilyPaneFollowsAnApplyInFileMode)
{
    struct Case {
        const char* name;
        bool link;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"configuration received", true, "MERO", "DALVEX"},
        {"no configuration received", false, "----", "----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameUdpRig rig;
        ScriptedPrompt prompt;
        const std::function<void()> inFileMode = [&] {
            CMainFrame& frame = *rig.frame;
            if (c.link) {
                ASSERT_TRUE(FrameUdpRig::PumpUntil(
                    [&] { return frame.StatusBar().GetPaneText(kPaneFamily).toStdString() == c.before; }));
            }
            EXPECT_EQ(frame.StatusBar().GetPaneText(kPaneFamily).toStdString(), c.before);

            prompt.Answer(AnswerOk); // the FILE mode warning of the command
            RunSheet(frame, [&](CConfigurationSheet& sheet) {
                bool finished = false;
                const ModalWatchScope wizard(WhenModal([&](QWidget* window) {
                    auto* w = qobject_cast<CConfigurationWizard*>(window);
                    ASSERT_NE(w, nullptr);
                    auto* type = qobject_cast<CTypePage*>(w->GetActivePage());
                    ASSERT_NE(type, nullptr);
                    // On its mark: a radio button takes clicks on its mark and text only.
                    QRadioButton* dalvex = type->Button(IntercomType::Dalvex);
                    QTest::mouseClick(dalvex, Qt::LeftButton, {}, QPoint(6, dalvex->height() / 2));
                    ASSERT_TRUE(dalvex->isChecked());
                    while (w->GetActivePage()->PageId() != WizardPageId::Verify) {
                        const uint16_t before = w->GetActivePage()->PageId();
                        QTest::mouseClick(w->Button(CZunPropertySheet::kIdWizardNext), Qt::LeftButton);
                        ASSERT_NE(w->GetActivePage()->PageId(), before);
                    }
                    QTest::mouseClick(w->Button(CZunPropertySheet::kIdWizardFinish), Qt::LeftButton);
                    finished = true;
                }));
                QTest::mouseClick(sheet.Resources()->WizardButton(), Qt::LeftButton);
                ASSERT_TRUE(finished);
                prompt.Answer(AnswerOk); // the new setup file warning
                prompt.Answer(AnswerNo); // not the default
                QTest::mouseClick(sheet.Button(CZunPropertySheet::kIdOk), Qt::LeftButton);
                EXPECT_FALSE(sheet.isVisible());
            });
            EXPECT_TRUE(CIntercom::Current().isDalvex);
            EXPECT_EQ(frame.StatusBar().GetPaneText(kPaneFamily).toStdString(), c.after);
        };
        if (c.link) {
            rig.Start(inFileMode); // connects afterwards, which this test does not look at
        } else {
            // No link at all: the first tick puts the frame into FILE mode.
            WriteProfileString(IntercomSection("qorvix"), "ConnectionType", "NUL");
            rig.BuildFrame();
            EXPECT_FALSE(rig.frame->OpenLink());
            rig.frame->StartTimers();
            ASSERT_TRUE(FrameUdpRig::PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }));
            inFileMode();
        }
    }
}
