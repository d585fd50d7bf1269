// The keypanel view against the intercom emulator over UDP on 127.0.0.1:
// an assignment typed into a key reaches the intercom with Send Changes, and
// turning the focused key on sends the key state message.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "../../shell/gui/FrameUdpRig.h"
#include "../../shell/gui/WindowShownWatch.h"
#include "../../shell/gui/FrameIds.h"
#include "FakeRights.h"
#include "ScriptedPrompt.h"
#include "IfbWarningsSeen.h"
#include "comm/MsgCatalogue.h"
#include "comm/gui/DlgSendProgress.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/AssnEdit.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "resources/IFB.h"
#include "model/Port.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"

namespace {

constexpr int kCodeSetScrollFlags = 24;
constexpr int kCapPanelScroll = 40;

// A key write of the port that carries the assignment's wire bytes.
bool EmulatorKeypanelHolds(const IntercomEmulator& emu, int port, const KeyAssn& assignment)
{
    const auto wire = assignment.PackWire();
    for (const EmuWrite& w : emu.AppliedWrites()) {
        if (w.code != 28 && w.code != 180)
            continue;
        if (w.data.size() < 2 || ((w.data[0] << 8) | w.data[1]) != port - 1)
            continue;
        if (std::search(w.data.begin(), w.data.end(), wire.begin(), wire.end()) != w.data.end())
            return true;
    }
    return false;
}

// The changed and value bytes a scroll flag write carries for port, or
// {-1, -1}: kind << 12 | first - 1, the count, a presence bit per item, then
// two bytes for each present item.
std::pair<int, int> WrittenPortScroll(const std::vector<uint8_t>& d, int port)
{
    if (d.size() < 4 || d[0] >> 4 != 0)
        return {-1, -1};
    const int first = ((d[0] & 0x0F) << 8 | d[1]) + 1, count = d[2] << 8 | d[3];
    const size_t bitmap = size_t(count + 7) / 8;
    size_t at = 4 + bitmap;
    for (int i = 0; i < count && 4 + size_t(i / 8) < d.size(); ++i) {
        if (!((d[4 + size_t(i / 8)] >> (i % 8)) & 1))
            continue;
        if (first + i == port)
            return at + 1 < d.size() ? std::pair<int, int>{d[at], d[at + 1]} : std::pair<int, int>{-1, -1};
        at += 2;
    }
    return {-1, -1};
}

// Holds the keypanel views' refresh period: their timers' ticks are kept
// from them while the scope lasts, so what is asked meanwhile is asked by
// something else than a view's periodic refresh.
class RefreshPeriodHeld : public QObject {
public:
    RefreshPeriodHeld() { qApp->installEventFilter(this); }
    ~RefreshPeriodHeld() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer)
            return false;
        const auto* view = qobject_cast<CKeypanelView*>(watched);
        return view && static_cast<QTimerEvent*>(event)->timerId() == view->RefreshTimerId();
    }
};

CKeypanelView* ShowKeypanels(FrameUdpRig& rig)
{
    rig.frame->OnCommand(kCmdKeypanels);
    EXPECT_TRUE(rig.PumpUntil([&] {
        return !rig.frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    }));
    return qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
}

// Counts the IFB bus warnings that open, answering each with OK.
class IfbWarningCount {
public:
    int count = 0;

private:
    WindowShownWatch m_watch{[this] {
        auto* warning = qobject_cast<CDlgWarnIFBBus*>(QApplication::activeModalWidget());
        if (!warning || warning == m_last)
            return;
        m_last = warning;
        ++count;
        warning->accept();
    }};
    QPointer<QWidget> m_last;
};

} // namespace

TEST(KeypanelOnline, TheRwsDmtBoxIsSentWithSendChanges)
{
    KeypanelShared() = KeypanelViewShared();
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities; // the capabilities are read
    FrameUdpRig rig(hello);
    rig.emu.SetReply(93, EmuCapabilityReply({kCapPanelScroll}));
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    rig.frame->show();
    CKeypanelView* view = ShowKeypanels(rig);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ShownPort(), 1);
    CZunCheckBox* box = nullptr;
    for (CZunCheckBox* b : view->findChildren<CZunCheckBox*>())
        if (b->text() == QStringLiteral(" RWS / DMT"))
            box = b;
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const CPort& port = *rig.document.m_ports.Get(1);
    const int before = port.scrollFlags & 0x08;
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_NE(port.scrollFlags & 0x08, before);
    rig.frame->OnSendChanges();
    const auto sent = [&] {
        for (const EmuWrite& w : rig.emu.AppliedWrites())
            if (w.code == kCodeSetScrollFlags && WrittenPortScroll(w.data, 1).first >= 0)
                return WrittenPortScroll(w.data, 1);
        return std::pair<int, int>{-1, -1};
    };
    ASSERT_TRUE(rig.PumpUntil([&] { return sent().first >= 0; }));
    EXPECT_EQ(sent().first, 0x08) << "only the RWS / DMT flag changed";
    EXPECT_EQ(sent().second & 0x08, before ^ 0x08);
    EXPECT_FALSE(rig.document.HasPendingChanges());
}

TEST(KeypanelOnline, ATypedAssignmentIsSentAndTheFocusedKeyTurnsOn)
{
    KeypanelShared() = KeypanelViewShared();
    FrameUdpRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    CurrentPreferences().general.WarnAboutKeyStateSet = false;
    rig.frame->show();
    rig.frame->activateWindow();

    rig.frame->OnCommand(kCmdKeypanels);
    ASSERT_TRUE(rig.PumpUntil([&] {
        return !rig.frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    }));
    auto* view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    view->SelectPort(12);
    view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    ASSERT_EQ(view->ShownPort(), 12);

    CKeyAssnEdit* edit = view->Edit(1, 3);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "PL05");
    const KeyAssn pl05{ItemKind::PartyLine, 5, 0};
    ASSERT_EQ(rig.document.GetPortKeyAssn(12, 1, edit->setupPage, 3, 0), pl05);
    rig.frame->OnSendChanges();
    EXPECT_TRUE(rig.emu.WaitUntil([&] { return EmulatorKeypanelHolds(rig.emu, 12, pl05); },
                                  std::chrono::seconds(30)));
    EXPECT_FALSE(rig.document.HasPendingChanges());

    // Turn Key On for the focused talk key: port 12 - 1, its state bit, the
    // talk state present and on, the listen state on but absent.
    rig.emu.ClearReceived();
    view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    edit = view->Edit(1, 3);
    rig.frame->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(rig.PumpUntil([&] { return QApplication::focusWidget() == edit; }, std::chrono::seconds(5)))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus")
        << " visible " << edit->isVisible() << " active " << rig.frame->isActiveWindow();
    rig.frame->OnCommand(kCmdKeyOn);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.emu.ReceivedFrames(int(MsgCode::SetKeyState)).empty(); }));
    const EmuFrame sent = rig.emu.ReceivedFrames(int(MsgCode::SetKeyState)).front();
    EXPECT_EQ(sent.data, (std::vector<uint8_t>{0x00, 0x0B, 0x03, 0x03, 0x02}));
}

TEST(KeypanelOnline, CtrlPageDownReadsTheNextPortAtOnceAndGoBackReturns)
{
    KeypanelShared() = KeypanelViewShared();
    FrameUdpRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    IfbWarningsSeen warned;
    rig.frame->show();
    CKeypanelView* view = ShowKeypanels(rig);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->ShownPort(), 1);
    // Port 2 is the output of an IFB.
    rig.document.m_ifbs.Get(1)->outputPort = 2;
    warned.ports.clear();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }));
    rig.emu.ClearReceived();

    // Ctrl+Page Down as the operator presses it in a key. The view's own
    // refresh would ask for the shown port's keys within its period: it is
    // held, so only the port change itself can ask.
    std::optional<RefreshPeriodHeld> held(std::in_place);
    rig.frame->activateWindow();
    view->Edit(1, 0)->setFocus();
    QTest::keyClick(view->Edit(1, 0), Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(rig.PumpUntil([&] {
        view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
        return view && view->ShownPort() == 2 && !rig.frame->IsViewSwitchDeferred();
    }));
    // The next port's keys are asked for at once, not at the next poll.
    const auto keysAsked = [&] {
        for (const int code : {27, 179})
            for (const EmuFrame& f : rig.emu.ReceivedFrames(code))
                if (f.data.size() >= 2 && (f.data[0] << 8 | f.data[1]) == 1)
                    return true;
        return false;
    };
    EXPECT_TRUE(rig.PumpUntil(keysAsked, std::chrono::seconds(10)));
    held.reset();
    EXPECT_EQ(view->ShownSetupPage(), rig.document.m_keypanels.Get(2)->pageMap[0])
        << "the port opens on its main panel's page";
    EXPECT_EQ(warned.ports, std::vector<int>{2}) << "the IFB bus warning shows for the new port";

    rig.frame->GoBack();
    ASSERT_TRUE(rig.PumpUntil([&] {
        view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
        return view && view->ShownPort() == 1;
    }));
}

TEST(KeypanelOnline, AFullRefreshRefreshesThePalette)
{
    KeypanelShared() = KeypanelViewShared();
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    FrameUdpRig rig(hello);
    EmuSeedSetup(rig.emu, {});
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }));
    rig.frame->show();
    ASSERT_NE(ShowKeypanels(rig), nullptr);
    rig.frame->OnCommand(kCmdPalette);
    CKeyAssnGrid* palette = rig.frame->Palette();
    ASSERT_TRUE(palette && palette->isVisible());
    ASSERT_NE(palette->Cell(0)->text(), QStringLiteral("0000"));

    // The intercom renames port 1; the next full refresh brings the name,
    // and the palette lists it without being touched.
    rig.emu.SetHandler(9, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() < 5)
            return answer;
        const int kind = d[1] >> 4;
        const int first = ((d[1] & 0x0F) << 8 | d[2]) + 1;
        const int selector = d[3] >> 4;
        const int count = (d[3] & 0x03) << 8 | d[4];
        const int size = selector == 2 ? 6 : selector == 3 ? 8 : 4;
        const int last = first + count - 1;
        answer.data = EmuSeedU16({uint16_t(last)});
        for (int item = first; item <= last; ++item) {
            const std::string text = kind == 0 && item == 1 ? std::string(size_t(size), '0')
                                                            : EmuSeedAlpha(kind, item, size);
            answer.data.insert(answer.data.end(), text.begin(), text.end());
        }
        return answer;
    });
    rig.frame->OnCommand(kCmdRefreshAlphas);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.document.FindAlphaObject(0, 1, 0, 0)->GetText(4, 0) == "0000"; }));
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsRefreshInProgress(); }));
    EXPECT_EQ(palette->Cell(0)->text(), QStringLiteral("0000")) << "sorted by alpha, the renamed port comes first";
    EXPECT_EQ(palette->Cell(0)->Assignment(), (KeyAssn{0, 1, 0}));
}

// After Send Changes the views show their place again as it was: the
// operator stays on the expansion page of an IFB's output port, and the IFB
// bus warning that came when the port was chosen does not come again.
TEST(KeypanelOnline, SendChangesKeepsTheExpansionPageOfAnIfbOutputWithoutAWarning)
{
    KeypanelShared() = KeypanelViewShared();
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    FrameUdpRig rig(hello);
    rig.emu.SetReply(93, EmuCapabilityReply({KpCapability::KeypanelTypeInfo}));
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    CurrentPreferences().general.WarnOnEditIFBOutput = true;
    // Port 2 is the output of IFB 1; its main panel has a 20-key expansion.
    rig.document.m_ifbs.Get(1)->outputPort = 2;
    CKeypanelConfiguration& configuration = *rig.document.m_panelConfigurations.Get(2);
    configuration.userType = {17, 19, 1, 1};
    configuration.defaultView = 1;
    rig.document.m_keypanels.Get(2)->pageMap = {0, 1, 2, CKeypanel::kNoPage};
    rig.frame->show();
    CKeypanelView* view = ShowKeypanels(rig);
    ASSERT_NE(view, nullptr);

    IfbWarningCount warnings;
    view->SelectPort(2);
    ASSERT_TRUE(rig.PumpUntil([&] {
        view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
        return view && view->ShownPort() == 2 && !rig.frame->IsViewSwitchDeferred();
    }));
    ASSERT_EQ(warnings.count, 1) << "choosing the port warns once";
    ASSERT_EQ(view->PageCombo()->itemText(1).toStdString(), "Exp1: Page 2");
    view->SelectPageEntry(1);
    ASSERT_EQ(view->ShownPosition(), 1);
    const int page = view->ShownSetupPage();

    rig.document.m_ifbAlphas.Get(3)->SetText("SENT", 4, 0, 1);
    rig.frame->OnCommand(kCmdSendChanges);
    ASSERT_TRUE(rig.PumpUntil([&] {
        view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
        return view && !rig.document.HasPendingChanges() && !rig.frame->ProgressWindow() &&
               !rig.frame->IsViewSwitchDeferred();
    }));
    EXPECT_EQ(view->ShownPort(), 2);
    EXPECT_EQ(view->ShownPosition(), 1) << "the expansion stays shown";
    EXPECT_EQ(view->ShownSetupPage(), page);
    EXPECT_EQ(warnings.count, 1) << "no second IFB bus warning";
}

// A user who may change the listen keys but not the talk keys (the view
// lets him edit the listen band): without capability 35 a keypanel goes
// whole in code 28, which needs both rights, so his keys cannot be sent.
// Send Changes leaves them pending, marked in the view, and ends saying
// that not everything was sent; what else was changed goes. With
// capability 35 the listen keys go in code 180.
TEST(KeypanelOnline, ListenKeysTheRightsKeepFromGoingStayPending)
{
    constexpr int kCapSetupPages = 35;
    constexpr int kTyped = 12, kSource = 1, kPasted = 5;
    const std::string notAllSent = "Some changes were not sent; they are still pending.";
    const KeyAssn pl05{ItemKind::PartyLine, 5, 0};
    struct Row {
        const char* name;
        bool setupPages; // capability 35
        bool paste;      // the source port's panel pasted, else a listen key typed
    };
    const Row rows[] = {
        {"a typed listen key", false, false},
        {"a pasted panel", false, true},
        {"a typed listen key, capability 35", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeypanelShared() = KeypanelViewShared();
        FrameUdpRig rig(CapabilityHello());
        // The pasted panel comes from a port whose keys differ from the
        // destination's; a typed key names a party line by its own alpha.
        if (row.paste)
            EmuSeedSetup(rig.emu, {});
        else
            rig.emu.SetReply(93, row.setupPages ? EmuCapabilityReply({kCapSetupPages}) : EmuCapabilityReply({}));
        ScriptedPrompt prompt;
        ASSERT_TRUE(rig.Start());
        ASSERT_EQ(CIntercom::Current().HasCapability(kCapSetupPages), row.setupPages);
        CurrentPreferences().general.PreviewChangesOnSend = false;
        FakeRights rights;
        rights.Withhold("KP.Talk.Assigns");
        rig.frame->show();
        rig.frame->activateWindow();
        CKeypanelView* view = ShowKeypanels(rig);
        ASSERT_NE(view, nullptr);

        const int port = row.paste ? kPasted : kTyped;
        KeyAssn expected = pl05;
        if (row.paste) {
            view->SelectPort(kSource);
            ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.m_keypanels.Get(kSource)->IsModified(0) &&
                                                   rig.document.GetPortKeyAssn(kSource, 0, 0, 0, 0) != KeyAssn::Empty(); }));
            rig.frame->OnEditCommand(kCmdCopy);
            view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
            view->SelectPort(kPasted);
            view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
            ASSERT_EQ(view->ShownPort(), kPasted);
            expected = rig.document.GetPortKeyAssn(kSource, 0, view->ShownSetupPage(), 0, 0);
            ASSERT_NE(rig.document.GetPortKeyAssn(kPasted, 0, view->ShownSetupPage(), 0, 0), expected);
            rig.frame->OnEditCommand(kCmdPaste);
        } else {
            view->SelectPort(kTyped);
            view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
            ASSERT_EQ(view->ShownPort(), kTyped);
            CKeyAssnEdit* edit = view->Edit(0, 0);
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, "PL05");
        }
        const int page = view->ShownSetupPage();
        ASSERT_EQ(rig.document.GetPortKeyAssn(port, 0, page, 0, 0), expected) << "the listen key changed";

        // Send Changes; the progress window says how it ended.
        const size_t writesBefore = rig.emu.AppliedWrites().size();
        std::string status;
        bool progressShown = false;
        WindowShownWatch answer([&] {
            const QPointer<CDlgSendProgress> progress = qobject_cast<CDlgSendProgress*>(QApplication::activeModalWidget());
            if (!progress || progressShown)
                return;
            progressShown = true;
            // A send that took everything closes its window by itself.
            FrameRigBase::PumpUntil([&] { return !progress || !progress->isVisible() || progress->OkButton()->isVisible(); },
                                    std::chrono::seconds(60));
            if (!progress)
                return;
            status = progress->StatusLabel()->text().toStdString();
            if (progress->isVisible())
                progress->OkButton()->click();
        });
        rig.frame->OnCommand(kCmdSendChanges);
        ASSERT_TRUE(progressShown);
        // The views are read again from the intercom after the send.
        ASSERT_TRUE(rig.PumpUntil([&] {
            return !rig.frame->ProgressWindow() && !rig.frame->IsViewSwitchDeferred() &&
                   !rig.frame->Comm()->HasPendingUploadRequests();
        }));
        std::vector<EmuWrite> writes = rig.emu.AppliedWrites();
        writes.erase(writes.begin(), writes.begin() + std::ptrdiff_t(writesBefore));
        view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->ShownPort(), port);
        if (row.setupPages) {
            EXPECT_TRUE(EmulatorKeypanelHolds(rig.emu, port, expected)) << "the listen key goes in code 180";
            EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const EmuWrite& w) { return w.code == 180; }));
            EXPECT_FALSE(rig.document.HasPendingChanges());
            EXPECT_NE(status, notAllSent);
            continue;
        }
        EXPECT_EQ(status, notAllSent);
        EXPECT_FALSE(std::any_of(writes.begin(), writes.end(), [](const EmuWrite& w) { return w.code == 28; }));
        if (row.paste)
            EXPECT_FALSE(writes.empty()) << "the rest of the panel goes";
        else
            EXPECT_TRUE(writes.empty()) << "no write at all goes out";
        EXPECT_EQ(rig.document.GetPortKeyAssn(port, 0, page, 0, 0), expected) << "the edit is kept";
        EXPECT_TRUE(rig.document.m_keypanels.Get(port)->IsModified(0));
        ASSERT_NE(view->Edit(0, 0), nullptr);
        EXPECT_TRUE(view->Edit(0, 0)->HasPendingChangeLook()) << "the view shows the edit marked";
        EXPECT_EQ(view->Edit(0, 0)->Assignment(), expected);
    }
}
