// The crosspoint, trim and VOX views ONLINE over a pseudo-terminal against
// the intercom emulator: forces sent with Send Changes end in the intercom's
// store as the lists meant them, an inspection shows the intercom's answer
// (or fails and is asked again), and real-time trim and VOX changes reach
// the intercom at once, while ONLINE only.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <map>
#include <set>

#include "FrameFileScript.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "FrameNetFixture.h"
#include "ListCells.h"
#include "ModalHelper.h"
#include "ScopedRestore.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "WindowShownWatch.h"
#include "devices/gui/DlgIcomStatus.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/XptGainTable.h"
#include "resources/gui/DlgUPLEdit.h"
#include "resources/gui/DlgXptInspectResults.h"
#include "resources/gui/TrimView.h"
#include "resources/gui/UPLStatementView.h"
#include "resources/gui/VoxView.h"
#include "resources/gui/XptTableView.h"
#include "setup/SetupFileIO.h"
#include "ui/ListModelCore.h"
#include "ui/MessageBoxRules.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunSpinner.h"

namespace {

using namespace std::chrono_literals;

constexpr int kInspectCode = 105;
constexpr int kRealTimeTrimCode = 72;
constexpr int kRealTimeVoxCode = 254;
constexpr int kOutputCrosspointsCode = 30;

struct OnlineRig : FrameNetRig {
    explicit OnlineRig(std::initializer_list<int> capabilities, const EmuHelloConfig& hello = Hello())
        : FrameNetRig(hello)
    {
        emu.SetReply(93, EmuCapabilityReply(capabilities));
    }
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    bool Up()
    {
        if (!Start() || !Online())
            return false;
        // The connection's own full read runs in steps; the views' requests
        // go once it is over.
        CMEROComm& comm = *frame->Comm();
        if (!PumpUntil([&] {
                return !frame->IsRefreshInProgress() && !frame->IsRemoteAlphasPhase() &&
                       !comm.HasPendingUploadRequests() && !comm.IsUploadOrProgress();
            }))
            return false;
        frame->resize(1100, 620);
        frame->show();
        return true;
    }
    // Runs the window thread until the intercom has received count frames
    // of code: the link sends what the frame's timer step hands it.
    bool Received(int code, size_t count)
    {
        return PumpUntil([&] { return emu.ReceivedFrames(code).size() >= count; }, 10s);
    }
    template <class View>
    View* Open(int command)
    {
        frame->OnCommand(command);
        PumpFor(50ms);
        return qobject_cast<View*>(frame->ActiveView());
    }
};

// The crosspoints the intercom was told to force or inhibit, by (input,
// output): the last write of each wins. Code 32 carries one input's outputs
// as three full bit sets; code 30 one output's changed inputs, then their
// forces and inhibits in changed order.
std::map<std::pair<int, int>, char> SentCrosspoints(const IntercomEmulator& emu)
{
    std::map<std::pair<int, int>, char> store;
    const auto bit = [](const std::vector<uint8_t>& d, size_t at, size_t i) {
        return at + i / 8 < d.size() && (d[at + i / 8] >> (i % 8)) & 1;
    };
    for (const EmuWrite& w : emu.AppliedWrites()) {
        if ((w.code != 30 && w.code != 32) || w.data.size() < 6)
            continue;
        const int port = (w.data[0] << 8 | w.data[1]) + 1;
        const size_t n = size_t(w.data[4] << 8 | w.data[5]);
        const size_t bytes = (n + 7) / 8;
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!bit(w.data, 6, i))
                continue;
            const size_t at = w.code == 32 ? i : k;
            const size_t setBytes = w.code == 32 ? bytes : 0;
            const bool forced = bit(w.data, 6 + bytes, at);
            const size_t changedCount = [&] {
                size_t c = 0;
                for (size_t j = 0; j < n; ++j)
                    c += bit(w.data, 6, j);
                return c;
            }();
            const bool inhibited = bit(w.data, 6 + bytes + (w.code == 32 ? setBytes : (changedCount + 7) / 8), at);
            const int other = int(i) + 1;
            const auto key = w.code == 32 ? std::pair{port, other} : std::pair{other, port};
            const char state = forced ? 'F' : inhibited ? 'I' : '-';
            if (state == '-')
                store.erase(key);
            else
                store[key] = state;
            ++k;
        }
    }
    return store;
}

// The code 30 writes the intercom took, in order.
std::vector<std::vector<uint8_t>> OutputCrosspointWrites(const IntercomEmulator& emu)
{
    std::vector<std::vector<uint8_t>> writes;
    for (const EmuWrite& w : emu.AppliedWrites())
        if (w.code == kOutputCrosspointsCode)
            writes.push_back(w.data);
    return writes;
}

// The forces and inhibits the intercom holds, by (output, input).
std::map<std::pair<int, int>, EmuCrosspoints::State> HeldForces(IntercomEmulator& emu)
{
    std::map<std::pair<int, int>, EmuCrosspoints::State> held;
    emu.WithStore([&](EmuSetupStore& store) { held = store.Crosspoints().ForcedOrInhibited(); });
    return held;
}

// Code 30 on 136 ports: output - 1, 0, the port count, 17 bytes of changed
// inputs, then the forced and the inhibited bit of each changed input.
std::vector<uint8_t> OutputCrosspoints(int output, std::initializer_list<int> changed, uint8_t forced, uint8_t inhibited)
{
    std::vector<uint8_t> bytes = {0x00, uint8_t(output - 1), 0x00, 0x00, 0x00, 136};
    std::vector<uint8_t> bits(17, 0);
    for (int input : changed)
        bits[size_t(input - 1) / 8] |= uint8_t(1u << ((input - 1) % 8));
    bytes.insert(bytes.end(), bits.begin(), bits.end());
    bytes.push_back(forced);
    bytes.push_back(inhibited);
    return bytes;
}

} // namespace

// Forces and inhibits set in the view go to the intercom as one code 30 per
// output that has a changed crosspoint, whichever list they were set in.
TEST(FrameGainViewsNet, CrosspointEditsGoOneMessagePerOutput)
{
    using State = EmuCrosspoints::State;
    OnlineRig rig({3, 10});
    ASSERT_TRUE(rig.Up());
    CurrentPreferences().general.PreviewChangesOnSend = false;

    // Output 5 listens to input 1 forced and to input 7 inhibited.
    rig.frame->Contexts().Of(16)->item = 5;
    auto* view = rig.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(view, nullptr);
    view->ActivateList1679();
    SelectPorts(*view->ListeningList(), {1});
    view->Button(CXptTableView::kForce)->click();
    SelectPorts(*view->ListeningList(), {7});
    view->Button(CXptTableView::kInhibit)->click();
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    EXPECT_EQ(OutputCrosspointWrites(rig.emu),
              (std::vector<std::vector<uint8_t>>{OutputCrosspoints(5, {1, 7}, 0x01, 0x02)}));
    EXPECT_EQ(HeldForces(rig.emu),
              (std::map<std::pair<int, int>, State>{{{5, 1}, State::kForced}, {{5, 7}, State::kInhibited}}));

    // Port 5 talking to outputs 2 and 4: two messages.
    rig.emu.WithStore([](EmuSetupStore& store) { store.ClearApplied(); });
    view->ActivateList1678();
    SelectPorts(*view->TalkingList(), {2, 4});
    view->Button(CXptTableView::kForce)->click();
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    EXPECT_EQ(OutputCrosspointWrites(rig.emu), (std::vector<std::vector<uint8_t>>{OutputCrosspoints(2, {5}, 0x01, 0x00),
                                                                                 OutputCrosspoints(4, {5}, 0x01, 0x00)}));
    EXPECT_EQ(HeldForces(rig.emu), (std::map<std::pair<int, int>, State>{{{2, 5}, State::kForced},
                                                                          {{4, 5}, State::kForced},
                                                                          {{5, 1}, State::kForced},
                                                                          {{5, 7}, State::kInhibited}}));
}

// A setup file holding the same forces and inhibits, sent with Send File:
// the maps it carries are taken whole (every crosspoint of their inputs
// goes as changed), so each output gets a message for inputs 1 and 7; the
// one for output 5 is the hand-made one byte for byte, and the intercom
// ends holding the same forces and inhibits.
TEST(FrameGainViewsNet, SetupFileSendsTheSameForcesAsEditsByHand)
{
    using State = EmuCrosspoints::State;
    OnlineRig rig({3, 10});
    ASSERT_TRUE(rig.Up());
    ScriptedPrompt prompt;
    TempDir folder;
    const std::string path = folder.File("forces.mro");
    {
        CMEROeditDoc scratch;
        scratch.CreateDocumentData(0);
        ASSERT_EQ(scratch.SetXptForced(1, 5, 1), 1);
        scratch.SetXptInhibited(1, 5, 7);
        scratch.SetFlagsOnAllItems(0, 0x01);
        scratch.MarkAllItemsByFlags(0, 0x01, 0x02);
        ASSERT_EQ(WriteSetupFileWithProgress(path, 1, scratch, 1), 1);
    }
    ModalScript script;
    script.Pick(path);
    rig.frame->OnSendFile();
    EXPECT_TRUE(script.Done());
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));

    const std::vector<std::vector<uint8_t>> sent = OutputCrosspointWrites(rig.emu);
    ASSERT_EQ(sent.size(), 136u) << "one message per output";
    for (int output = 1; output <= 136; ++output) {
        SCOPED_TRACE(output);
        const auto& message = sent[size_t(output - 1)];
        if (output == 5)
            EXPECT_EQ(message, OutputCrosspoints(5, {1, 7}, 0x01, 0x02));
        else
            EXPECT_EQ(message, OutputCrosspoints(output, {1, 7}, 0x00, 0x00));
    }
    EXPECT_EQ(HeldForces(rig.emu),
              (std::map<std::pair<int, int>, State>{{{5, 1}, State::kForced}, {{5, 7}, State::kInhibited}}));
}

TEST(FrameGainViewsNet, ForcesReachTheIntercomAsTheListsMeanThem)
{
    OnlineRig rig({3, 10});
    ASSERT_TRUE(rig.Up());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    rig.frame->Contexts().Of(16)->item = 7;
    auto* view = rig.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(view, nullptr);
    // The view reads the browsed port's closed crosspoints and forces.
    EXPECT_TRUE(rig.Received(33, 1));
    EXPECT_TRUE(rig.Received(31, 1));

    view->ActivateList1678();
    SelectPorts(*view->TalkingList(), {3});
    view->Button(CXptTableView::kForce)->click();
    view->ActivateList1679();
    SelectPorts(*view->ListeningList(), {3});
    view->Button(CXptTableView::kForce)->click();
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }));
    const std::map<std::pair<int, int>, char> expected = {{{7, 3}, 'F'}, {{3, 7}, 'F'}};
    EXPECT_EQ(SentCrosspoints(rig.emu), expected);
    SaveScreenshot(*rig.frame, QStringLiteral("xpt-table-online"));
}

TEST(FrameGainViewsNet, InspectionShowsTheAnswerOrFails)
{
    OnlineRig rig({3, 10});
    ASSERT_TRUE(rig.Up());
    // Closed, -6 dB, the input one step... above unity, one reason with more.
    rig.emu.SetReply(kInspectCode, {1, 0x08, 0x00, 194, 0, 190, 0, 0, 0x83, 0, 0x25, 0x03});
    rig.frame->Contexts().Of(16)->item = 7;
    auto* view = rig.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(view, nullptr);
    view->ActivateList1678();
    SelectPorts(*view->TalkingList(), {3});
    std::vector<std::string> rows;
    QString status, details;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgXptInspectResults*>(window);
        ASSERT_NE(dialog, nullptr);
        FrameRigBase::PumpUntil([&] { return !dialog->IsWaiting(); }, 10s);
        status = dialog->StatusText();
        details = dialog->DetailsText();
        for (int row = 0; row < dialog->List()->GetRowCount(); ++row)
            rows.push_back(dialog->List()->GetCellText(row, 0) + "|" + dialog->List()->GetCellText(row, 1));
        SaveScreenshot(*dialog, QStringLiteral("xpt-inspection"));
        dialog->reject();
    });
    view->Button(CXptTableView::kInspect)->click();
    EXPECT_EQ(status, "Inspection Status: Done");
    EXPECT_EQ(details, "Crosspoint Details: Input 7 - Output 3");
    const std::vector<uint8_t> request = rig.emu.ReceivedFrames(kInspectCode).back().data;
    EXPECT_EQ(request, (std::vector<uint8_t>{0, 6, 0, 2})) << "input, then output, 0-based";
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[0], "Crosspoint Status:|CLOSED");
    EXPECT_EQ(rows[2], "Current Gain:|-6.0 dB");
    EXPECT_EQ(rows.back(), "Closed via IFB 1284, talk key...|");

    // A silent intercom: after 80 ticks the inspection has failed, and
    // Repeat asks again. The link keeps repeating the refused request under
    // its own number meanwhile, so requests are told apart by number.
    rig.emu.AddFault(EmuFault(EmuFaultKind::Nak, kInspectCode).Count(100));
    CDlgXptInspectResults::SetManualTicksForTests(true);
    const AtScopeEnd ticksBack([] { CDlgXptInspectResults::SetManualTicksForTests(false); });
    const auto requests = [&rig] {
        std::set<uint16_t> numbers;
        for (const EmuFrame& f : rig.emu.ReceivedFrames(kInspectCode))
            numbers.insert(f.number);
        return numbers.size();
    };
    size_t asked = 0;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgXptInspectResults*>(window);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(rig.Received(kInspectCode, 2));
        FrameRigBase::PumpFor(200ms);
        for (int tick = 0; tick < CDlgXptInspectResults::kTicks - 1; ++tick)
            dialog->Tick();
        EXPECT_TRUE(dialog->IsWaiting());
        dialog->Tick();
        status = dialog->StatusText();
        EXPECT_EQ(dialog->List()->GetRowCount(), 0);
        const size_t before = requests();
        dialog->RepeatButton()->click();
        FrameRigBase::PumpUntil([&] { return requests() > before; }, 10s);
        asked = requests() - before;
        dialog->reject();
    });
    view->Button(CXptTableView::kInspect)->click();
    EXPECT_EQ(status, "Inspection Status: Failed");
    EXPECT_EQ(asked, 1u) << "Repeat queued a new request";
}

TEST(FrameGainViewsNet, RealTimeTrimsGoOutAtOnce)
{
    OnlineRig rig({3, 42});
    ASSERT_TRUE(rig.Up());
    auto* view = rig.Open<CTrimView>(kCmdTrims);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->RealTimeBox()->isHidden());
    ASSERT_TRUE(view->RealTimeBox()->isEnabled()) << "ONLINE the box may be used";
    QTest::mouseClick(view->RealTimeBox(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(CTrimView::RealTimeFlag());
    rig.emu.ClearReceived();
    view->LevelCombo()->setCurrentIndex(view->LevelCombo()->FindItemByData(196));
    SelectPorts(*view->TheList(), {3});
    const int undoBefore = rig.frame->UndoCount();
    view->Button(CVolumeView::kSetFirst)->click();
    ASSERT_TRUE(rig.Received(kRealTimeTrimCode, 1));
    const std::vector<uint8_t> sent = rig.emu.ReceivedFrames(kRealTimeTrimCode).front().data;
    EXPECT_EQ(sent, (std::vector<uint8_t>{0, 2, 196, uint8_t(rig.document.GetTrimOut(3))}));
    EXPECT_FALSE(rig.document.IsTrimModified(3)) << "nothing is left pending";
    EXPECT_EQ(rig.frame->UndoCount(), undoBefore) << "a change sent at once is not undone";
    CTrimView::RealTimeFlag() = false;
}

TEST(FrameGainViewsNet, VoxRealTimeAndUnsupportedPorts)
{
    OnlineRig rig({3, 83});
    ASSERT_TRUE(rig.Up());
    auto* view = rig.Open<CVoxView>(kCmdVox);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();

    // Three ports enabled; only the third's card reports VOX. No to All at
    // the first question skips both unsupported ports without asking again.
    const CIntercom& icom = CIntercom::Current();
    int supported = 2;
    while (supported < icom.numPorts && icom.portSlot[size_t(supported) - 1] == icom.portSlot[0])
        ++supported;
    const size_t slot = size_t(icom.portSlot[size_t(supported) - 1]) + 1; // card slots count from 1
    ASSERT_LT(slot, rig.document.m_cardTable.size());
    rig.document.m_cardTable[slot].flags |= 0x0004;
    ASSERT_FALSE(rig.document.IsPortCardFlag4(1));
    ASSERT_FALSE(rig.document.IsPortCardFlag4(2));
    ASSERT_TRUE(rig.document.IsPortCardFlag4(supported));
    int questions = 0;
    std::function<void(QWidget*)> answer = [&](QWidget* window) {
        auto* box = qobject_cast<CMessageBoxEx*>(window);
        ASSERT_NE(box, nullptr);
        ++questions;
        bool named = false;
        for (QLabel* label : box->findChildren<QLabel*>())
            named = named || label->text().contains("Vox is not supported on port 1");
        EXPECT_TRUE(named);
        box->done(MsgBox::kIdNoToAll);
    };
    WhenModal(answer);
    SelectPorts(list, {1, 2, supported});
    view->Button(CVoxView::kEnable)->click();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(rig.document.GetVoxEnabled(1), 0);
    EXPECT_EQ(rig.document.GetVoxEnabled(2), 0);
    EXPECT_EQ(rig.document.GetVoxEnabled(supported), 1);

    // Real-time: the intercom gets code 254 at once.
    view->RealTimeBox()->SetCheck(1);
    ScriptedPrompt prompt;
    prompt.Answer(AnswerNo); // the enabled port's change is pending: keep it
    rig.frame->OnCommand(CVoxView::kRealTime);
    EXPECT_EQ(prompt.asked.size(), 1u);
    rig.emu.ClearReceived();
    SelectPorts(list, {supported});
    view->Button(CVoxView::kResetHold)->click();
    ASSERT_TRUE(rig.Received(kRealTimeVoxCode, 1));
    const std::vector<uint8_t> sent = rig.emu.ReceivedFrames(kRealTimeVoxCode).front().data;
    EXPECT_EQ(sent, (std::vector<uint8_t>{0, uint8_t(supported - 1), 1, 195, 5}));
    EXPECT_FALSE(rig.document.IsVoxModified(supported));
    CVoxView::RealTimeFlag() = false;
}

// The VOX view and the UPL statement editor ask the same question before vox
// goes on for a port whose card cannot switch by voice; it names the port
// whichever of them the operator met first in the run.
TEST(FrameGainViewsNet, VoxQuestionNamesThePortWhicheverWindowAskedFirst)
{
    constexpr int kVoxInputType = 17;
    const std::string question = "Vox is not supported on port 1\n\nSave changes anyway?";
    for (const bool editorFirst : {true, false}) {
        SCOPED_TRACE(editorFirst ? "the UPL editor first" : "the VOX view first");
        // The versioned hello carries the statement count.
        EmuHelloConfig hello = OnlineRig::Hello();
        hello.statusFlags |= kEmuHelloExtended;
        hello.numUPLStatements = 8;
        OnlineRig rig({3, 83, kCapUPL}, hello);
        ASSERT_TRUE(rig.Up());
        ASSERT_FALSE(rig.document.IsPortCardFlag4(1));
        std::vector<std::string> asked;
        const auto voxView = [&] {
            auto* view = rig.Open<CVoxView>(kCmdVox);
            ASSERT_NE(view, nullptr);
            WhenModal([&](QWidget* window) {
                auto* box = qobject_cast<CMessageBoxEx*>(window);
                ASSERT_NE(box, nullptr);
                for (QLabel* label : box->findChildren<QLabel*>())
                    if (label->text().contains(QStringLiteral("Vox")))
                        asked.push_back(label->text().toStdString());
                box->done(MsgBox::kIdNo);
            });
            SelectPorts(*view->TheList(), {1});
            view->Button(CVoxView::kEnable)->click();
            EXPECT_EQ(rig.document.GetVoxEnabled(1), 0);
        };
        const auto uplEditor = [&] {
            auto* view = rig.Open<CUPLStatementView>(kCmdStatements);
            ASSERT_NE(view, nullptr);
            ScriptedPrompt prompt;
            prompt.Answer(AnswerNo);
            EditListRow<CDlgUPLEdit>(*view->TheList(), 1, [&](CDlgUPLEdit& dialog) {
                CZunComboBoxEx& type = *dialog.Combo(CDlgUPLEdit::kTypeA);
                type.SetCurSel(type.FindItemByValue(kVoxInputType));
                emit type.selEndOk(0);
                QCoreApplication::processEvents();
                CNumEdit* port = dialog.NumberEdit(CDlgUPLEdit::kNumA1);
                ASSERT_NE(port, nullptr);
                port->setFocus();
                port->selectAll();
                QTest::keyClicks(port, QStringLiteral("1"));
                QTest::keyClick(port, Qt::Key_Return);
                QCoreApplication::processEvents();
                QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
                QCoreApplication::processEvents();
                EXPECT_TRUE(dialog.isVisible()) << "No keeps the editor open";
            });
            for (const auto& q : prompt.asked)
                asked.push_back(q.text);
        };
        if (editorFirst) {
            uplEditor();
            voxView();
        } else {
            voxView();
            uplEditor();
        }
        EXPECT_EQ(asked, (std::vector<std::string>{question, question}));
    }
}

// Real-time changes go out at once only ONLINE. Once the link is lost and
// given up ("Connection Status" Cancel), FILE mode keeps the box ticked for
// the next connection, but an edit made now waits for Send Changes like any
// other: marked pending, offered to Undo, asked about by File > New. The
// profile's description has real-time trims too, so the box is not simply
// gone in FILE mode.
TEST(FrameGainViewsNet, ARealTimeEditAfterTheLinkWasGivenUpStaysPending)
{
    enum class Kind { Vox, Trims };
    for (const Kind kind : {Kind::Vox, Kind::Trims}) {
        const bool vox = kind == Kind::Vox;
        SCOPED_TRACE(vox ? "VOX" : "trims");
        OnlineRig rig({3, 42, 83});
        for (int bit : {3, 42, 83})
            CIntercom::Current().SetCapability(bit, true);
        CIntercom::Current().SaveToRegistry();
        const ScopedValue voxRealTime(CVoxView::RealTimeFlag(), false);
        const ScopedValue trimRealTime(CTrimView::RealTimeFlag(), false);
        ASSERT_TRUE(rig.Up());
        rig.frame->OnCommand(vox ? kCmdVox : kCmdTrims);
        rig.PumpFor(50ms);
        const auto realTimeBox = [&]() -> CZunCheckBox* {
            if (auto* view = qobject_cast<CVoxView*>(rig.frame->ActiveView()))
                return view->RealTimeBox();
            if (auto* view = qobject_cast<CTrimView*>(rig.frame->ActiveView()))
                return view->RealTimeBox();
            return nullptr;
        };
        ASSERT_NE(realTimeBox(), nullptr);
        ASSERT_TRUE(realTimeBox()->isEnabled());
        QTest::mouseClick(realTimeBox(), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(vox ? CVoxView::RealTimeFlag() : CTrimView::RealTimeFlag());

        WindowShownWatch giveUp([&] {
            if (auto* status = qobject_cast<CDlgIcomStatus*>(QApplication::activeModalWidget()))
                status->CancelButton()->click();
        });
        rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
        ASSERT_TRUE(rig.PumpUntil([&] { return rig.frame->AppMode() == kAppModeFile; }, 60s));
        rig.PumpFor(100ms);
        ASSERT_NE(realTimeBox(), nullptr);
        EXPECT_TRUE(realTimeBox()->GetCheck()) << "the tick stays for the next connection";
        EXPECT_FALSE(realTimeBox()->isEnabled());
        ASSERT_TRUE(vox ? CVoxView::RealTimeFlag() : CTrimView::RealTimeFlag());

        const int port = 2;
        const int undoBefore = rig.frame->UndoCount();
        if (vox) {
            auto* view = qobject_cast<CVoxView*>(rig.frame->ActiveView());
            SelectPorts(*view->TheList(), {port});
            view->Button(CVoxView::kEnable)->click();
            const int threshold = rig.document.GetVoxThreshold(port);
            CZunSpinner* spinner = view->Spinner(CVoxView::kThresholdSpinner);
            QTest::mousePress(spinner, Qt::LeftButton, {}, QPoint(5, spinner->height() - 3));
            QTest::mouseRelease(spinner, Qt::LeftButton, {}, QPoint(5, spinner->height() - 3));
            EXPECT_EQ(rig.document.GetVoxEnabled(port), 1);
            EXPECT_EQ(rig.document.GetVoxThreshold(port), threshold - 1);
            EXPECT_TRUE(rig.document.IsVoxModified(port));
            EXPECT_EQ(ListMarkerAt(*view->TheList(), port, 0), ListMarker::Pending);
        } else {
            auto* view = qobject_cast<CTrimView*>(rig.frame->ActiveView());
            SelectPorts(*view->TheList(), {port});
            const int trim = rig.document.GetTrimIn(port);
            // A step up, or down from the top.
            CZunSpinner* spinner = view->Spinner(CVolumeView::kSpinner1);
            const QPoint half(5, trim < CIntercom::Current().maxTrim ? 3 : spinner->height() - 3);
            QTest::mousePress(spinner, Qt::LeftButton, {}, half);
            QTest::mouseRelease(spinner, Qt::LeftButton, {}, half);
            EXPECT_NE(rig.document.GetTrimIn(port), trim);
            EXPECT_TRUE(rig.document.IsTrimModified(port));
            EXPECT_EQ(ListMarkerAt(*view->TheList(), port, 0), ListMarker::Pending);
        }
        EXPECT_TRUE(rig.document.HasPendingChanges());
        EXPECT_GT(rig.frame->UndoCount(), undoBefore);
        rig.frame->UpdateCommands();
        QAction* undo = MenuAction(*rig.frame, kCmdUndo);
        ASSERT_NE(undo, nullptr);
        EXPECT_TRUE(undo->isEnabled()) << "Undo is offered";

        ScriptedPrompt prompt;
        prompt.Answer(AnswerCancel);
        ChooseByLetters(*rig.frame, QStringLiteral("&File"), kCmdFileNew);
        EXPECT_EQ(prompt.asked.size(), 1u) << "New asks before the edit is lost";
        if (prompt.asked.size() == 1) {
            EXPECT_EQ(prompt.asked[0].text,
                      "There are changes that have not been saved to file; they will be lost if you continue.");
            EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::OkCancel);
            EXPECT_TRUE(rig.document.HasPendingChanges()) << "Cancel keeps the edit";
        }
    }
}
