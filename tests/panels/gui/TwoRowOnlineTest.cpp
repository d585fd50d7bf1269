// The RWS-32 and MFL-32 views ONLINE against the intercom emulator over UDP
// on 127.0.0.1: opening one reads the panel's keys, restrict bits, page locks
// and page map; the five-second cycle reads it again without undoing a key
// the user changed, and Send Changes puts that key into the intercom; the
// panel names a full refresh reads show once the last refresh has ended; the
// changed mark of a panel view's check box (these views' R buttons and page
// locks, the DMT-102 view's " Enabled") follows the document, not the click.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <initializer_list>
#include <utility>

#include "../../shell/gui/FrameIds.h"
#include "../../shell/gui/FrameUdpRig.h"
#include "../../shell/gui/ModalHelper.h"
#include "FrameMenu.h"
#include "ScriptedPrompt.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "panels/AssignmentPanel.h"
#include "panels/DMT102.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/MFL32View.h"
#include "panels/gui/RWS32View.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {

// A key write of the family that carries the assignment's packed form.
bool EmulatorHoldsPanelKey(const IntercomEmulator& emu, int writeCode, const KeyAssn& assignment)
{
    const auto wire = assignment.PackWire();
    for (const EmuWrite& w : emu.AppliedWrites())
        if (w.code == writeCode && std::search(w.data.begin(), w.data.end(), wire.begin(), wire.end()) != w.data.end())
            return true;
    return false;
}

// An intercom of twelve panels that reports its capabilities.
EmuHelloConfig PanelHello()
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    hello.numPanels = 12;
    return hello;
}

// The shown panel's object of the kind.
template <class Panel>
Panel* ShownPanel(CMEROeditDoc& doc, int kind, QWidget* view)
{
    CItemSpec spec;
    spec.kind = kind;
    spec.number = qobject_cast<CPanelFamilyView*>(view)->PanelNumber();
    return dynamic_cast<Panel*>(doc.FindItem(spec));
}

} // namespace

TEST(TwoRowOnline, TheViewsReadTheirPanelEveryCycleAndSendATypedKey)
{
    struct Case {
        const char* name;
        int family; // the emulator's seed: 0 RWS-32, 1 MFL-32
        int command, capability, itemKind, readCode, writeCode;
    };
    const Case cases[] = {
        {"RWS-32", 0, 33005, 74, ItemKind::RWS32, 231, 232},
        {"MFL-32", 1, 33006, 94, ItemKind::MFL32, 264, 265},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameUdpRig rig(PanelHello());
        ScriptedPrompt prompt;
        EmuSeedSetup(rig.emu, {c.capability});
        EmuSeedMoreKinds(rig.emu);
        // Machine status: device 1 is a panel of the family, present; the others absent.
        const int lampType = c.family == 0 ? 28 : 36;
        rig.emu.SetHandler(35, [lampType](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() != 5)
                return answer;
            const int first = ((d[1] << 8 | d[2]) & 0xFFF) + 1, count = d[3] << 8 | d[4];
            for (int device = first; device < first + count; ++device)
                answer.data.push_back(device == 1 ? uint8_t(0x80 | lampType) : 0);
            return answer;
        });
        ASSERT_TRUE(rig.Start());
        CurrentPreferences().general.PreviewChangesOnSend = false;
        rig.frame->show();
        const int ports = CIntercom::Current().numPorts;
        CItemSpec spec;
        spec.kind = c.itemKind;
        spec.number = 1;
        auto* panel = dynamic_cast<CAssignmentPanel*>(rig.document.FindItem(spec));
        ASSERT_NE(panel, nullptr);

        rig.emu.ClearReceived();
        rig.frame->OnCommand(c.command);
        ASSERT_TRUE(rig.PumpUntil([&] { return qobject_cast<CTwoRowPanelView*>(rig.frame->ActiveView()); }));
        auto* view = qobject_cast<CTwoRowPanelView*>(rig.frame->ActiveView());

        // Keys, restrict bits and the page map come from the view's own reads.
        const KeyAssn seeded = EmuSeedPanelKey(c.family, 1, 1, 0, 3, ports);
        ASSERT_TRUE(rig.PumpUntil([&] {
            KeyAssn key;
            panel->GetKeyAssn(key, 0, 3, 1);
            return key == seeded;
        }));
        EXPECT_TRUE(rig.PumpUntil([&] {
            return panel->IsKeyRestricted(2, 5, 0) == int(EmuSeedPanelRestrict(c.family, 1, 0, 2, 5)) &&
                   panel->panelPage2[0] == EmuSeedPanelPageMap(c.family, 1, 0, 0) &&
                   !rig.emu.ReceivedFrames(35).empty();
        }));
        EXPECT_EQ(panel->pages1[1].pageLock, int(EmuSeedPanelPageLock(c.family, 1, 1, 1)));
        // The lamp follows the status of the panel's own device number.
        EXPECT_TRUE(rig.PumpUntil([&] { return view->IsLampOn(); }));

        // The screen follows once the link reports the round answered.
        EXPECT_TRUE(rig.PumpUntil([&] {
            KeyAssn shown;
            panel->GetKeyAssn(shown, view->ShownPage(true), 3, 1);
            return view->ShownPage(true) == int(panel->panelPage1[0]) && !shown.IsEmpty() &&
                   view->TwoRowKeyEdit(true, 3)->Assignment() == shown;
        }));

        // A typed port survives the next five-second read and reaches the intercom.
        const int page = view->ShownPage(true);
        KeyAssn before;
        panel->GetKeyAssn(before, page, 1, 1);
        const int port = before.number == 4 ? 5 : 4;
        CSystemAlpha alpha;
        rig.document.GetItemAlpha(0, port, ItemKind::Port, 0, alpha);
        CTwoRowAssnEdit* edit = view->TwoRowKeyEdit(true, 1);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(alpha.GetText(4, edit->alphaSet).RawBytes()));
        const KeyAssn typed{uint16_t(ItemKind::Port), uint16_t(port), 0};
        KeyAssn stored;
        panel->GetKeyAssn(stored, page, 1, 1);
        ASSERT_EQ(stored, typed);
        rig.emu.ClearReceived();
        ASSERT_TRUE(rig.PumpUntil([&] { return !rig.emu.ReceivedFrames(c.readCode).empty(); }));
        ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->AreItemsRequested(); }));
        panel->GetKeyAssn(stored, page, 1, 1);
        EXPECT_EQ(stored, typed);
        rig.frame->OnSendChanges();
        EXPECT_TRUE(rig.emu.WaitUntil([&] { return EmulatorHoldsPanelKey(rig.emu, c.writeCode, typed); },
                                      std::chrono::seconds(30)));
    }
}

// Takes the first "refresh finished" (0x8401 with 9) on its way to the view:
// runs before, hands the message to the view at once and runs after, with no
// event handled in between.
class RefreshEndWatch : public QObject {
public:
    RefreshEndWatch(std::function<void()> before, std::function<void()> after)
        : m_before(std::move(before)), m_after(std::move(after))
    {
    }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (seen || event->type() != PrivateMessageEvent::EventType())
            return false;
        const auto* message = static_cast<PrivateMessageEvent*>(event);
        if (message->msg != 0x8401 || message->wParam != 9)
            return false;
        seen = true;
        m_before();
        watched->event(event);
        m_after();
        return true;
    }

private:
    std::function<void()> m_before, m_after;
};

TEST(TwoRowOnline, AFullRefreshUnderWayLeavesThePanelCombosAlone)
{
    constexpr int kCmdRefresh = 32911;
    FrameUdpRig rig(PanelHello());
    ScriptedPrompt prompt;
    EmuSeedSetup(rig.emu, {74, 89}); // RWS-32 panels, whose names the intercom keeps
    // The descriptions as seeded; RWS 2 renamed in the intercom once renamed is set.
    std::atomic<bool> renamed{false};
    rig.emu.SetHandler(78, [&renamed](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        const auto& d = request.data;
        if (d.size() < 5)
            return answer;
        const int kind = d[0] & 0x7F;
        const int first = (d[1] << 8 | d[2]) + 1, count = d[3] << 8 | d[4];
        for (int item = first; item < first + count; ++item) {
            std::string text = EmuSeedDescription(kind, item);
            if (renamed && kind == ItemKind::RWS && item == 2) {
                text = "STUDIO B";
                text.resize(kEmuSeedDescWidth, ' ');
            }
            answer.data.insert(answer.data.end(), text.begin(), text.end());
        }
        return answer;
    });
    ASSERT_TRUE(rig.Start());
    rig.frame->show();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsRefreshInProgress(); }));
    rig.frame->OnCommand(33005);
    ASSERT_TRUE(rig.PumpUntil([&] { return qobject_cast<CTwoRowPanelView*>(rig.frame->ActiveView()); }));
    auto* view = qobject_cast<CTwoRowPanelView*>(rig.frame->ActiveView());
    const auto listed = [&] {
        for (int i = 0; i < view->PanelNameCombo()->count(); ++i)
            if (view->PanelNameCombo()->GetItemValue(i) == 2)
                return view->PanelNameCombo()->itemText(i).trimmed().toStdString();
        return std::string("<none>");
    };
    ASSERT_NE(listed(), "<none>");
    ASSERT_NE(listed(), "STUDIO B");

    // The intercom renames the panel and the operator refreshes; he asks for
    // another refresh just as the first one's end is on its way to the view.
    // The names the first one read stay out of the combos while the second
    // one runs.
    renamed = true;
    bool secondUnderWay = false;
    std::string shownMeanwhile;
    RefreshEndWatch firstEnd([&] { rig.frame->OnCommand(kCmdRefresh); },
                             [&] {
                                 secondUnderWay = rig.frame->IsRefreshInProgress();
                                 shownMeanwhile = listed();
                             });
    view->installEventFilter(&firstEnd);
    rig.frame->OnCommand(kCmdRefresh);
    ASSERT_TRUE(rig.frame->IsRefreshInProgress());
    ASSERT_TRUE(rig.PumpUntil([&] { return firstEnd.seen; }));
    view->removeEventFilter(&firstEnd);
    const CSystemDesc* description = rig.document.FindDescObject(2, ItemKind::RWS);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->GetText().RawBytes().substr(0, 8), "STUDIO B") << "the first refresh read the name";
    ASSERT_TRUE(secondUnderWay) << "the second refresh was under way when the first one's end reached the view";
    EXPECT_NE(shownMeanwhile, "STUDIO B");
    // The second one's end fills them.
    EXPECT_TRUE(rig.PumpUntil([&] { return listed() == "STUDIO B"; }));
}

// A box clicked with the mouse shows the changed mark while the document
// holds the change, and the plain box (image 0 or 1, not the changed 5 or 6)
// once Cancel Changes has dropped it and once Send Changes has put a second
// click into the intercom.
TEST(TwoRowOnline, APanelViewsCheckBoxShowsTheDocumentsChangeMark)
{
    struct Case {
        const char* name;
        std::initializer_list<int> capabilities; // the emulator's seed
        int command;
        CZunCheckBox* (*box)(QWidget* view);
        bool (*stored)(CMEROeditDoc& doc, QWidget* view); // what the document holds for the box
        // What the emulator holds for it, -1 while the view shows a page the
        // intercom's page map has not yet given it.
        int (*intercom)(QWidget* view);
        int writeCode; // the write Send Changes makes of it
    };
    const Case cases[] = {
        {"RWS-32 R button", {74}, 33005,
         [](QWidget* view) { return qobject_cast<CTwoRowPanelView*>(view)->RestrictButton(true, 4); },
         [](CMEROeditDoc& doc, QWidget* view) {
             const int page = qobject_cast<CTwoRowPanelView*>(view)->ShownPage(true);
             return ShownPanel<CAssignmentPanel>(doc, ItemKind::RWS32, view)->IsKeyRestricted(page, 4, 1) != 0;
         },
         [](QWidget* view) {
             const int page = qobject_cast<CTwoRowPanelView*>(view)->ShownPage(true);
             return page == EmuSeedPanelPageMap(0, 1, 1, 0) ? int(EmuSeedPanelRestrict(0, 1, 1, page, 4)) : -1;
         },
         234},
        {"MFL-32 page lock", {94}, 33006,
         [](QWidget* view) { return qobject_cast<CTwoRowPanelView*>(view)->PageLockBox(true); },
         [](CMEROeditDoc& doc, QWidget* view) {
             const int page = qobject_cast<CTwoRowPanelView*>(view)->ShownPage(true);
             return ShownPanel<CAssignmentPanel>(doc, ItemKind::MFL32, view)->pages1[size_t(page)].pageLock != 0;
         },
         [](QWidget* view) {
             const int page = qobject_cast<CTwoRowPanelView*>(view)->ShownPage(true);
             return page == EmuSeedPanelPageMap(1, 1, 1, 0) ? int(EmuSeedPanelPageLock(1, 1, 1, page)) : -1;
         },
         269},
        {"DMT-102 Enabled", {18, 40}, kCmdDmt102,
         [](QWidget* view) { return qobject_cast<CDMT102View*>(view)->EnabledBox(); },
         [](CMEROeditDoc& doc, QWidget* view) {
             const int mode = qobject_cast<CDMT102View*>(view)->ShownMode();
             return ShownPanel<CDMT102>(doc, ItemKind::DMT102, view)->IsModeEnabled(mode);
         },
         [](QWidget* view) {
             return int(((EmuSeedDmtModesOff(1) >> qobject_cast<CDMT102View*>(view)->ShownMode()) & 1) == 0);
         },
         187},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameUdpRig rig(PanelHello());
        ScriptedPrompt prompt;
        EmuSeedSetup(rig.emu, c.capabilities);
        EmuSeedMoreKinds(rig.emu);
        ASSERT_TRUE(rig.Start());
        CurrentPreferences().general.PreviewChangesOnSend = false;
        rig.frame->show();
        QAction* open = MenuAction(*rig.frame, c.command);
        ASSERT_NE(open, nullptr);
        open->trigger();
        ASSERT_TRUE(rig.PumpUntil([&] { return rig.frame->ActiveView() && c.box(rig.frame->ActiveView()); }));
        QWidget* view = rig.frame->ActiveView();
        CZunCheckBox* box = c.box(view);
        const auto image = [&] { return box->BoxImage(); };
        // A click changes the document once it holds what the intercom
        // holds (a later answer then changes nothing) and the box shows it:
        // the answers reach the screen at the end of their round.
        const auto shownAsStored = [&] {
            const bool stored = c.stored(rig.document, view);
            return !rig.frame->AreItemsRequested() && box->isEnabled() && int(stored) == c.intercom(view) &&
                   (box->GetCheck() != 0) == stored;
        };

        ASSERT_TRUE(rig.PumpUntil(shownAsStored));
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(image() == 5 || image() == 6) << image();
        ASSERT_TRUE(rig.frame->IsCommandAvailable(kCmdCancelChanges));
        {
            const ModalWatchScope watch(WhenModal([](QWidget* window) {
                auto* confirm = qobject_cast<CDlgConfirmUndoChanges*>(window);
                ASSERT_NE(confirm, nullptr);
                confirm->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
            }));
            ChooseByLetters(*rig.frame, QStringLiteral("&Edit"), kCmdCancelChanges);
            EXPECT_TRUE(watch.Watch().Acted()) << "no Cancel Changes box";
        }
        EXPECT_FALSE(rig.frame->IsCommandAvailable(kCmdCancelChanges));
        EXPECT_LE(image(), 1) << "after Cancel Changes";
        ASSERT_TRUE(rig.PumpUntil(shownAsStored));
        EXPECT_LE(image(), 1) << "after the intercom's answer";

        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(image() == 5 || image() == 6) << image();
        rig.emu.ClearReceived();
        ChooseByLetters(*rig.frame, QStringLiteral("&Online"), kCmdSendChanges);
        EXPECT_TRUE(rig.emu.WaitUntil([&] { return !rig.emu.ReceivedFrames(c.writeCode).empty(); },
                                      std::chrono::seconds(30)));
        EXPECT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsCommandAvailable(kCmdCancelChanges); }));
        EXPECT_LE(image(), 1) << "after Send Changes";
    }
}
