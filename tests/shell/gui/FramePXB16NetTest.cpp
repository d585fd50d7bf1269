// The PXB-16 commands of the frame against the intercom emulator over a
// pseudo-terminal and fake units on 127.0.0.1: the configuration command
// reads the controllers first, the PXB-16 view shows the units the
// intercom reports (code 276) with each unit's own description, an edit
// sent with Send Changes reaches the intercom, and in SERVER or VIEW state
// the configuration dialog changes no unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include "comm/MsgCatalogue.h"
#include "FakePXB16Unit.h"
#include "FrameMenu.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "PictureColours.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "devices/PXB16.h"
#include "devices/gui/DlgGPIOConfig.h"
#include "devices/gui/DlgPXB16Edit.h"
#include "devices/gui/PXB16View.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Intercom.h"
#include "icom/Preferences.h"
#include "platform/WindowMessages.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/Colors.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdPXB16Configuration = 33067;
constexpr int kCmdPXB16View = 33068;
constexpr int kCodeFrameStatus = 91;       // control request 2: the active controller
constexpr int kCodeControllerSettings = 220; // control request 26
constexpr int kCodeSetPXB16Units = 277;
constexpr MacAddress kMac{0x00, 0x50, 0xC2, 0x11, 0x22, 0x33};
// The field tint of VIEW or SERVER state.
const QColor kPXB16ViewTint(255, 224, 255);

struct PXB16Rig : FrameNetRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }

    PXB16Rig() : FrameNetRig(Hello()), fake(kMac)
    {
        emu.SetReply(93, EmuCapabilityReply({1, 68, 99}));
        emu.SetReply(kCodeFrameStatus, {1});
        // Units 1 and 2 at 127.0.0.1 (1 over Ethernet), the others unset.
        emu.SetHandler(MsgCode::QueryPXB16Units, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() != 4)
                return answer;
            const int first = request.data[0] << 8 | request.data[1];
            const int count = request.data[2] << 8 | request.data[3];
            for (int unit = first + 1; unit <= first + count; ++unit) {
                const bool loopback = unit <= 2;
                answer.data.push_back(unit == 1 ? 1 : 0);
                for (uint8_t b : loopback ? std::array<uint8_t, 4>{127, 0, 0, 1} : std::array<uint8_t, 4>{})
                    answer.data.push_back(b);
            }
            return answer;
        });
        fake.Change(0, [](FakeUnitBehaviour& b) {
            b.info.m_nNewIpAddress = kFakeUnitLoopback;
            b.info.m_strName = "Rack A";
        });
        PXB16Endpoints() = {kFakeUnitLoopback, fake.port};
        CListView::SetClockForTests([this] { return now; });
    }
    ~PXB16Rig()
    {
        CListView::SetClockForTests({});
        PXB16Endpoints() = {};
    }

    bool Connect()
    {
        if (!Start() || !Online())
            return false;
        frame->resize(900, 500);
        frame->show();
        return true;
    }
    CPXB16View* View() const { return qobject_cast<CPXB16View*>(frame->ActiveView()); }
    // Connected, the view shown with the intercom's units and the focus on
    // the row of a unit; null when one of them failed.
    CZunListCtrl* ListAtUnit(int unit)
    {
        if (!Connect())
            return nullptr;
        frame->OnCommand(kCmdPXB16View);
        if (!PumpUntil([&] { return View() && Cell(3, 2) == "0.0.0.0"; }, 20s))
            return nullptr;
        CZunListCtrl* list = View()->TheList();
        list->setFocus();
        list->FocusRowByKey(unit - 1);
        return list;
    }
    std::string Cell(int item, int column) const
    {
        const CZunListCtrl& list = *View()->TheList();
        const int row = list.FindRowByKey(item - 1);
        return row < 0 ? std::string() : list.GetCellText(row, column);
    }

    FakePXB16Unit fake;
    CListView::Clock::time_point now = CListView::Clock::now();
};

// What the intercom got, in order (frames by code, link bytes in hex), and
// what it counted as broken, for a failure's text.
std::string ReceivedCodes(const IntercomEmulator& emu)
{
    std::string text;
    char hex[8];
    for (const EmuReceived& received : emu.Received()) {
        if (received.framed) {
            text += std::to_string(received.frame.code) + ' ';
        } else {
            std::snprintf(hex, sizeof hex, "x%02X ", unsigned(received.rawByte));
            text += hex;
        }
    }
    const EmuStats stats = emu.Stats();
    return (text.empty() ? std::string("nothing") : text) + "(checksum errors " + std::to_string(stats.checksumErrors) +
           ", length errors " + std::to_string(stats.lengthErrors) + ", noise " + std::to_string(stats.noiseBytes) +
           ", replies " + std::to_string(stats.replies) + ")";
}

// What the link holds that the window thread has not handled yet.
std::string LinkHeld(CMEROComm& link)
{
    return std::to_string(link.ReceivedCount()) + " received replies not yet taken and " +
           std::to_string(link.OutgoingCount()) + " messages queued to send";
}

} // namespace

TEST(FramePXB16, ConfigurationCommandReadsTheControllersFirst)
{
    PXB16Rig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.frame->IsCommandAvailable(kCmdPXB16Configuration));
    rig.emu.ClearReceived();
    bool opened = false;
    size_t activeReads = 0, settingsReads = 0;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgGPIOConfig*>(window);
        opened = dialog != nullptr;
        activeReads = rig.emu.ReceivedFrames(kCodeFrameStatus).size();
        settingsReads = rig.emu.ReceivedFrames(kCodeControllerSettings).size();
        window->close();
    });
    rig.frame->OnCommand(kCmdPXB16Configuration);
    EXPECT_TRUE(opened);
    EXPECT_GE(activeReads, 1u);
    EXPECT_GE(settingsReads, 1u);
    EXPECT_EQ(rig.document.m_frameStatus[0], 1) << "the active controller was stored";
}

TEST(FramePXB16, ViewShowsTheUnitsAndTheirDescriptions)
{
    PXB16Rig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Connect());
    ASSERT_GE(CIntercom::Current().numPXB16Units, 3);
    ASSERT_TRUE(rig.frame->IsCommandAvailable(kCmdPXB16View));
    // The view's key.
    rig.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.frame.get()));
    QTest::keyClick(rig.frame.get(), Qt::Key_F6, Qt::ControlModifier);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.View() != nullptr; }, 10s));
    EXPECT_EQ(rig.frame->CurrentViewKind(), CPXB16View::kViewKind);

    // The intercom's answer to 276 fills the rows, the units' answers the
    // descriptions; two units at one address share its description.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Cell(1, 3) == "Rack A" && rig.Cell(2, 3) == "Rack A"; }, 20s));
    EXPECT_EQ(rig.Cell(1, 1), "Yes");
    EXPECT_EQ(rig.Cell(2, 1), "No");
    EXPECT_EQ(rig.Cell(1, 2), "127.0.0.1");
    EXPECT_EQ(rig.Cell(3, 2), "0.0.0.0");
    EXPECT_EQ(rig.Cell(3, 3), "") << "a unit without an address has no description";
    EXPECT_EQ(rig.View()->TheList()->GetColumnHeading(0).toStdString(), "PXB-16");
    SaveScreenshot(*rig.frame, QStringLiteral("pxb16-view"));

    // The unit stops answering: the description stays 20 seconds after its
    // last answer and is blanked at the first refresh after that.
    rig.fake.Change(0, [](FakeUnitBehaviour& b) { b.silent = true; });
    rig.now += 19s;
    rig.View()->RequestItemRefresh(1);
    EXPECT_EQ(rig.Cell(1, 3), "Rack A");
    rig.now += 2s;
    rig.View()->RequestItemRefresh(1);
    EXPECT_EQ(rig.Cell(1, 3), "");
    EXPECT_EQ(rig.Cell(2, 3), "") << "both rows of the address are redrawn";
    // It answers again: the next refresh fills it in.
    rig.fake.Change(0, [](FakeUnitBehaviour& b) { b.silent = false; });
    rig.View()->RequestItemRefresh(2);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Cell(1, 3) == "Rack A"; }, 10s));
}

TEST(FramePXB16, AnEditSentWithSendChangesReachesTheIntercom)
{
    PXB16Rig rig;
    ScriptedPrompt prompt;
    CZunListCtrl* unitList = rig.ListAtUnit(3);
    ASSERT_TRUE(unitList);
    CZunListCtrl& list = *unitList;

    rig.emu.ClearReceived();
    bool edited = false;
    // What the link held when the editor opened, for a failure's text.
    std::string opened;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgPXB16Edit*>(window);
        if (!dialog)
            return;
        opened = "; when the editor opened the link held " + LinkHeld(*rig.frame->Comm());
        edited = dialog->ItemNumber() == 3;
        CNumEdit* address = dialog->AddressEdit();
        address->selectAll();
        QTest::keyClicks(address, QStringLiteral("10.1.2.3"));
        // The operator leaves the field.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(address, &out);
        QTest::mouseClick(dialog->EthernetBox(), Qt::LeftButton);
        QTest::mouseClick(dialog->DoneButton(), Qt::LeftButton);
    });
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(rig.PumpUntil([&] { return edited; }, 10s));
    EXPECT_FALSE(rig.emu.ReceivedFrames(kCodeFrameStatus).empty())
        << "the editor reads the controllers first; the intercom got " << ReceivedCodes(rig.emu) << opened;
    const CPXB16& unit = *rig.document.m_pxb16s.Get(3);
    EXPECT_EQ(unit.address, 0x0A010203u);
    EXPECT_EQ(unit.ethernet, 1);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Cell(3, 2) == "10.1.2.3"; }, 10s));

    CurrentPreferences().general.PreviewChangesOnSend = false;
    rig.frame->OnSendChanges();
    // The unit's bytes: the Ethernet flag and the address, big-endian.
    const std::array<uint8_t, 5> record{1, 10, 1, 2, 3};
    bool held = false;
    for (const auto& w : rig.emu.AppliedWrites())
        if (w.code == kCodeSetPXB16Units && std::search(w.data.begin(), w.data.end(), record.begin(), record.end()) != w.data.end())
            held = true;
    EXPECT_TRUE(held) << "the intercom took unit 3's record";
    EXPECT_FALSE(rig.document.HasPendingChanges());
}

// Holds back the link's "replies waiting" notices to the frame, as the event
// loop does while a wait runs inside the delivery of an event queued before
// them; re-posts one when it ends, so nothing stays untaken.
class HeldReplyNotices : public QObject {
public:
    explicit HeldReplyNotices(QWidget* frame) : m_frame(frame) { m_frame->installEventFilter(this); }
    ~HeldReplyNotices() override
    {
        m_frame->removeEventFilter(this);
        if (m_held)
            QCoreApplication::postEvent(m_frame, new PrivateMessageEvent(Msg::ReplyWaiting, 0, 0));
    }
    int Held() const { return m_held; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != PrivateMessageEvent::EventType() ||
            static_cast<PrivateMessageEvent*>(event)->msg != Msg::ReplyWaiting)
            return false;
        ++m_held;
        return true;
    }

private:
    QWidget* m_frame;
    int m_held = 0;
};

// Return is pressed on a row while the link's traffic goes on: a reply comes
// in after the edit was asked for and its notice does not reach the frame
// while the edit waits. The edit's reads still go out and are answered, and
// the editor opens with what they brought, instead of after both waits ran
// out.
TEST(FramePXB16, AnEditStartedWhileAReplyWaitsReadsTheControllersFirst)
{
    PXB16Rig rig;
    ScriptedPrompt prompt;
    CZunListCtrl* unitList = rig.ListAtUnit(1);
    ASSERT_TRUE(unitList);
    CZunListCtrl& list = *unitList;
    CMEROComm& link = *rig.frame->Comm();
    ASSERT_TRUE(rig.PumpUntil([&] { return link.ReceivedCount() == 0; }, 10s));
    rig.document.m_frameStatus[0] = 0;

    rig.emu.ClearReceived();
    bool opened = false;
    size_t activeReads = 0, settingsReads = 0;
    int activeController = -1;
    std::string held;
    WhenModal([&](QWidget* window) {
        if (!qobject_cast<CDlgPXB16Edit*>(window))
            return;
        opened = true;
        activeReads = rig.emu.ReceivedFrames(kCodeFrameStatus).size();
        settingsReads = rig.emu.ReceivedFrames(kCodeControllerSettings).size();
        activeController = rig.document.m_frameStatus[0];
        held = LinkHeld(link);
        window->close();
    });
    {
        HeldReplyNotices notices(rig.frame.get());
        QTest::keyClick(&list, Qt::Key_Return);
        // Nothing runs on the window thread until the idle link's next
        // exchange has brought a reply.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (link.ReceivedCount() == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(1ms);
        ASSERT_GT(link.ReceivedCount(), 0u) << "the link's traffic brought no reply";
        ASSERT_TRUE(rig.PumpUntil([&] { return opened; }, 20s));
    }
    EXPECT_GE(activeReads, 1u) << "the active controller was read before the editor opened; the link then held "
                               << held << "; the intercom got " << ReceivedCodes(rig.emu);
    EXPECT_GE(settingsReads, 1u) << "the controllers' network settings were read before the editor opened; the link "
                                    "then held "
                                 << held << "; the intercom got " << ReceivedCodes(rig.emu);
    EXPECT_EQ(activeController, 1) << "the editor opened with the intercom's answer";
}

// In SERVER or VIEW state PXB-16 Configuration, opened from the menu, reads
// a unit and shows it, but every way the operator has to change it (typing,
// another mode, "*", Enter, Apply) is refused: the unit hears queries only
// and keeps its settings.
TEST(FramePXB16, ConfigurationOnlyReadsAUnitInServerAndViewState)
{
    for (const ReadOnlyState& state : kReadOnlyStates) {
        SCOPED_TRACE(state.name);
        PXB16Rig rig;
        ScriptedPrompt prompt;
        state.Prepare();
        ASSERT_TRUE(rig.Connect());
        ASSERT_NO_FATAL_FAILURE(state.Enter(*rig.frame));
        QAction* configuration = MenuAction(*rig.frame, kCmdPXB16Configuration);
        ASSERT_NE(configuration, nullptr);
        rig.frame->UpdateCommands();
        ASSERT_TRUE(configuration->isEnabled());

        bool read = false;
        WhenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<CDlgGPIOConfig*>(window);
            ASSERT_NE(dialog, nullptr);
            CNumEdit* unitAddress = dialog->Edit(CDlgGPIOConfig::kIdAddress);
            unitAddress->setFocus();
            QTest::keyClicks(unitAddress, QStringLiteral("127.0.0.1"));
            QTest::mouseClick(dialog->Button(CDlgGPIOConfig::kIdRead), Qt::LeftButton);
            read = rig.PumpUntil([&] { return dialog->Current().m_bValid != 0; }, 10s);
            ASSERT_TRUE(read);
            CNumEdit* description = dialog->Edit(CDlgGPIOConfig::kIdDescription);
            EXPECT_EQ(description->text(), QStringLiteral("Rack A"));
            EXPECT_EQ(description->CurrentColors().background, StateColor::ViewState);
            const size_t heard = rig.fake.HeardCount();

            description->setFocus();
            description->selectAll();
            QTest::keyClicks(description, QStringLiteral("Booth"));
            EXPECT_EQ(description->text(), QStringLiteral("Rack A"));
            CZunComboBoxEx* mode = dialog->ModeCombo();
            // Enabled for a unit read, the mode shows the VIEW tint, closed
            // and in its list.
            ASSERT_TRUE(mode->isEnabled());
            EXPECT_GE(PixelsOfColour(*mode, kPXB16ViewTint), mode->width()) << "the closed field is not tinted";
            const int shownMode = mode->currentIndex();
            mode->showPopup();
            QAbstractItemView* list = mode->view();
            ASSERT_TRUE(list->isVisible());
            EXPECT_GE(PixelsOfColour(*list->viewport(), kPXB16ViewTint), list->viewport()->width() * mode->count())
                << "the entries are not tinted";
            const int other = shownMode == 3 ? 1 : 3;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(other, 0)).center());
            QApplication::processEvents();
            EXPECT_EQ(mode->currentIndex(), shownMode);
            EXPECT_FALSE(dialog->Button(CDlgGPIOConfig::kIdOwnControllers)->isEnabled());
            QTest::mouseClick(dialog->Button(CDlgGPIOConfig::kIdOwnControllers), Qt::LeftButton);
            EXPECT_FALSE(dialog->IsChanged());
            EXPECT_FALSE(dialog->Button(CDlgGPIOConfig::kIdApply)->isEnabled());
            QTest::mouseClick(dialog->Button(CDlgGPIOConfig::kIdApply), Qt::LeftButton);
            description->setFocus();
            QTest::keyClick(description, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_FALSE(dialog->IsAwaitingReply());
            SaveScreenshot(*dialog, QStringLiteral("pxb16-configuration-view"));

            // The unit is read again: whatever was sent before has been heard.
            QTest::mouseClick(dialog->Button(CDlgGPIOConfig::kIdRead), Qt::LeftButton);
            EXPECT_TRUE(rig.PumpUntil([&] { return rig.fake.HeardCount() > heard; }, 10s));
            QTest::mouseClick(dialog->Button(CDlgGPIOConfig::kIdClose), Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        });
        configuration->trigger();
        EXPECT_TRUE(read);
        for (size_t i = 0, count = rig.fake.HeardCount(); i < count; ++i) {
            const std::vector<uint8_t> request = rig.fake.NextRequest();
            ASSERT_FALSE(request.empty());
            EXPECT_EQ(request[0], NetDeviceRequest::Query) << "request " << i;
        }
        EXPECT_EQ(rig.fake.Behaviour(0).info.m_strName, "Rack A");
        EXPECT_TRUE(prompt.asked.empty());
    }
}
