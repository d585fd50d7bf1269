// The keypanel version view's LUMO-1 mode ONLINE: the frame's menu item
// switches the view to the versions of the devices behind network audio
// card channels, which it asks over the cards' management port (a fake
// card on 127.0.0.1) and shows with the sender's address.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FakeLUMOCard.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "FrameNetFixture.h"
#include "Screenshot.h"
#include "diagnostics/gui/VersionView.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Intercom.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

struct LumoRig : FrameNetRig {
    LumoRig() : FrameNetRig(Hello()) { emu.SetReply(93, EmuCapabilityReply({0, 63})); }
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    ~LumoRig() { CVersionView::LumoPort() = 2079; }
    static std::string Cell(CZunListCtrl& list, int key)
    {
        const int row = list.FindRowByKey(key);
        return row < 0 ? std::string("<no row>") : list.GetCellText(row, 2);
    }
};

Bytes Reply(int item, uint8_t flag, const std::string& text)
{
    Bytes out = {5, 2, uint8_t(item >> 8), uint8_t(item), flag, 0};
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}

TEST(FrameLumoVersionsNet, ChannelDevicesAnswerTheirVersionsWithTheirAddress)
{
    LumoRig rig;
    FakeLUMOCard card;
    CVersionView::LumoPort() = card.port;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    rig.frame->resize(1000, 500);
    rig.frame->show();
    // Slot 1 holds a card; ports 1 and 2 are its channels 0 and 1 with devices.
    PlaceLUMOCards(rig.document, {1});
    LUMOCardConfig& config = *rig.document.GetLUMOCardConfig(1, 0);
    config.deviceAddress[0] = kFakeCardLoopback;
    config.deviceAddress[1] = kFakeCardLoopback;

    rig.frame->OnCommand(kCmdKeypanelVersions);
    QApplication::processEvents();
    auto* view = qobject_cast<CVersionView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->LumoBox()->isVisible());
    QAction* item = MenuAction(*rig.frame, CVersionView::kCmdLumoVersions);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "View LUMO-1 versions\tCtrl+Tab");
    item->trigger();
    ASSERT_TRUE(LumoRig::PumpUntil([&] { return view->ShowsLumoVersions(); }));
    EXPECT_TRUE(view->LumoBox()->isChecked());
    ASSERT_TRUE(card.WaitForPolls(2));
    const auto polls = card.Polls();
    EXPECT_EQ(polls[0], (FakeLUMOCard::Poll{4, 2, 0, 1, 0, 1, 0}));
    EXPECT_EQ(polls[1], (FakeLUMOCard::Poll{4, 2, 0, 2, 0, 1, 0}));
    for (const auto& poll : polls)
        EXPECT_LE(poll[3], 2) << "ports that are no card channel are never asked";

    CZunListCtrl& list = *view->TheList();
    card.SendToPoller(Reply(2, 1, "no version"));   // byte 4 not 0
    card.SendToPoller(Reply(0, 0, "item 0"));       // no such item
    card.SendToPoller(Reply(1025, 0, "item 1025")); // beyond the ports
    card.SendToPoller(Reply(1, 0, "L1 2.0\x01"));
    ASSERT_TRUE(LumoRig::PumpUntil([&] { return LumoRig::Cell(list, 0) == "L1 2.0 , IP=127.0.0.1"; }, 10s))
        << LumoRig::Cell(list, 0);
    EXPECT_EQ(LumoRig::Cell(list, 1), "n/a");
    SaveScreenshot(*rig.frame, QStringLiteral("version-view-lumo1"));

    // A device that leaves three polls unanswered loses its version.
    for (int poll = 0; poll < 3; ++poll)
        view->LoadItems();
    EXPECT_EQ(LumoRig::Cell(list, 0), "n/a");

    // Back to the keypanels' own versions.
    rig.frame->OnCommand(CVersionView::kCmdLumoVersions);
    EXPECT_FALSE(view->ShowsLumoVersions());
    EXPECT_FALSE(view->LumoBox()->isChecked());
}

// A version reply sent from another host on the loopback network.
void SendFromHost(const char* host, uint16_t toPort, const Bytes& bytes)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, host, &local.sin_addr);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kFakeCardLoopback);
    to.sin_port = htons(toPort);
    ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(s);
}

TEST(FrameLumoVersionsNet, AVersionIsTakenOnlyFromTheDeviceItWasAskedOf)
{
    LumoRig rig;
    FakeLUMOCard card;
    CVersionView::LumoPort() = card.port;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    PlaceLUMOCards(rig.document, {1});
    LUMOCardConfig& config = *rig.document.GetLUMOCardConfig(1, 0);
    // Port 1's device is the fake card's address; port 2's another host.
    config.deviceAddress[0] = kFakeCardLoopback;
    config.deviceAddress[1] = 0x7F000003;

    rig.frame->OnCommand(kCmdKeypanelVersions);
    QApplication::processEvents();
    auto* view = qobject_cast<CVersionView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    rig.frame->OnCommand(CVersionView::kCmdLumoVersions);
    ASSERT_TRUE(LumoRig::PumpUntil([&] { return view->ShowsLumoVersions(); }));
    ASSERT_TRUE(card.WaitForPolls(1));

    CZunListCtrl& list = *view->TheList();
    const auto shows = [&](int key, const char* text) {
        return LumoRig::PumpUntil([&] { return LumoRig::Cell(list, key) == text; }, 10s);
    };
    card.SendToPoller(Reply(1, 0, "L1 3.1"));
    ASSERT_TRUE(shows(0, "L1 3.1, IP=127.0.0.1")) << LumoRig::Cell(list, 0);
    // Port 2's version from a host nobody asked and from the card's address;
    // port 1's from a host nobody asked. Then port 1's device again, which
    // comes after them.
    SendFromHost("127.0.0.2", view->LumoLocalPort(), Reply(2, 0, "nobody asked"));
    card.SendToPoller(Reply(2, 0, "asked of 127.0.0.3"));
    SendFromHost("127.0.0.2", view->LumoLocalPort(), Reply(1, 0, "not this one"));
    card.SendToPoller(Reply(1, 0, "L1 3.2"));
    ASSERT_TRUE(shows(0, "L1 3.2, IP=127.0.0.1")) << LumoRig::Cell(list, 0);
    EXPECT_EQ(LumoRig::Cell(list, 1), "n/a");
}

} // namespace
