// The link driver on the network link of a redundant intercom: two emulated
// controllers on 127.0.0.1 and 127.0.0.2 (same port), the switch to the
// partner after five unanswered resends, the standby controller handing
// over, a lost link id, and the controller addresses remembered in the
// connection settings.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "DriverWindow.h"
#include "ScriptedPrompt.h"
#include "comm/MsgFrame.h"
#include "comm/ReplyDispatcher.h"
#include "comm/UdpComm.h"
#include "emulator/IntercomEmulator.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kFirst = "127.0.0.1";
constexpr const char* kPartner = "127.0.0.2";

// Two controllers on one port and the link driver talking to them.
struct NetRig {
    NetRig()
    {
        std::string error;
        started = first.StartUdp(0, &error);
        EXPECT_TRUE(started) << error;
        partnerStarted = started && partner.StartUdpAt(kPartner, first.Port(), &error);
        driver.SetTimings(ShortLinkTimings());
        driver.SetRemoteUdpPort(first.Port());
        // The controllers' addresses go through the real reply handling;
        // everything else is taken as accepted.
        RegisterServiceReplies(handlers);
        context.link = &driver.ReplyServices();
        context.handlers = &handlers;
        driver.SetPairHandler([this](const CDualMessage& pair) {
            handled.push_back(pair.reply.code);
            if (pair.reply.code != 220)
                return true;
            CMERODualMsg dual(pair);
            return dual.Dispatch(context);
        });
    }

    // The reply to code 220: the active controller's record, then the
    // standby's, each flags, address, mask, gateway, a value and the
    // hardware address.
    void AnswerControllerAddresses(IntercomEmulator& emu, const char* active, const char* standby)
    {
        std::vector<uint8_t> payload = {3};
        for (const char* address : {active, standby}) {
            const uint32_t a = ntohl(Ip(address));
            const uint8_t record[21] = {0, uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a),
                                        255, 0, 0, 0, 127, 0, 0, 254, 0, 0, 2, 0, 0, 0, 0, uint8_t(a)};
            payload.insert(payload.end(), std::begin(record), std::end(record));
        }
        emu.SetReply(220, payload);
    }
    ~NetRig() { driver.Close(); }

    bool Open(const std::string& net, const std::string& other, const std::string& connectToPartner)
    {
        WriteLinkSettings("NET", "COM1", net, other, connectToPartner);
        driver.LoadConnectionSettings();
        return driver.OpenConnection(window.Target());
    }
    // Online, with the configuration confirmed.
    bool Online()
    {
        if (!window.PumpUntilState(kStateOnline))
            return false;
        driver.SetStartup(false);
        return true;
    }
    uint32_t Destination()
    {
        CMsgFrame* frame = driver.GetFrame();
        return frame ? static_cast<CCommUDP&>(frame->Link()).Destination() : 0;
    }

    IntercomEmulator first;
    IntercomEmulator partner;
    bool started = false;
    bool partnerStarted = false;
    ReplyHandlerTable handlers;
    ReplyContext context;
    CMEROComm driver;
    DriverWindow window{driver};
    std::vector<int> handled;
};

#define REQUIRE_PARTNER(rig)                                                      \
    do {                                                                          \
        ASSERT_TRUE((rig).started);                                               \
        if (!(rig).partnerStarted)                                                \
            GTEST_SKIP() << "127.0.0.2 cannot be bound here";                    \
    } while (0)

// Five resends without an answer: the link stays open and asks the other
// controller for a link id (state 3); a running transfer is reported lost.
TEST(LinkDriverPartner, UnansweredResendsSwitchToThePartner)
{
    struct Case { const char* name; bool transfer; };
    const Case cases[] = {{"idle", false}, {"during a transfer", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetRig rig;
        REQUIRE_PARTNER(rig);
        ASSERT_TRUE(rig.Open(kFirst, kPartner, "N"));
        ASSERT_TRUE(rig.Online());
        EXPECT_EQ(rig.Destination(), Ip(kFirst));
        if (c.transfer) {
            rig.first.AddFault(EmuFault(EmuFaultKind::Drop, 10).Count(1000));
            ASSERT_TRUE(rig.driver.BeginSession(std::make_unique<HandMadeTransfer>(std::vector{HandMade(10, {1})})));
        } else {
            rig.first.AddFault(EmuFault(EmuFaultKind::Drop).Count(1000));
        }
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.window.Posted(Msg::LinkRefused, kStateAskLinkId, 0); }));
        EXPECT_TRUE(rig.driver.IsOpen());
        if (c.transfer) {
            EXPECT_EQ(rig.first.ReceivedFrames(10).size(), 6u);
            EXPECT_TRUE(rig.window.Posted(Msg::BulkFailed, uintptr_t(intptr_t(LINK_TIMEOUT)), 4915));
        } else {
            EXPECT_FALSE(rig.window.Posted(Msg::BulkFailed));
        }
        ASSERT_TRUE(rig.Online());
        EXPECT_EQ(rig.Destination(), Ip(kPartner));
        EXPECT_TRUE(rig.partner.SessionOpen());
        EXPECT_EQ(LinkSetting("ConnectToPartner"), "Y");
        EXPECT_EQ(LinkSetting("NetAddress"), kFirst);
        EXPECT_EQ(LinkSetting("PartnerAddress"), kPartner);
    }
}

// Without a known partner the link asks the same controller again; it never
// sends towards the broadcast address.
TEST(LinkDriverPartner, WithoutAPartnerTheSameControllerIsAskedAgain)
{
    NetRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.Open(kFirst, "", "N"));
    ASSERT_TRUE(rig.Online());
    EXPECT_EQ(rig.driver.GetAlternativeAddress(), kNoAddress);
    rig.first.AddFault(EmuFault(EmuFaultKind::Drop, 219).Count(6));
    ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.window.Posted(Msg::LinkRefused, kStateAskLinkId, 0); }));
    EXPECT_EQ(rig.Destination(), Ip(kFirst));
    ASSERT_TRUE(rig.Online());
    EXPECT_EQ(rig.Destination(), Ip(kFirst));
    EXPECT_EQ(rig.first.ReceivedFrames(218).size(), 2u);
    EXPECT_TRUE(rig.partner.ReceivedFrames().empty());
}

// The controller that answers the link id request is the one the next start
// asks first.
TEST(LinkDriverPartner, AnsweringControllerIsRemembered)
{
    struct Case { const char* name; const char* connectToPartner; bool firstSilent; const char* answering; const char* remembered; };
    const Case cases[] = {
        {"partner asked first but silent", "Y", false, kFirst, "N"},
        {"first controller silent", "N", true, kPartner, "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetRig rig;
        REQUIRE_PARTNER(rig);
        (c.firstSilent ? rig.first : rig.partner).AddFault(EmuFault(EmuFaultKind::Drop, 218).Count(1000));
        ASSERT_TRUE(rig.Open(kFirst, kPartner, c.connectToPartner));
        ASSERT_TRUE(rig.Online());
        EXPECT_EQ(rig.Destination(), Ip(c.answering));
        EXPECT_EQ(LinkSetting("ConnectToPartner"), c.remembered);
        EXPECT_EQ(rig.driver.GetConnectToPartner(), std::string(c.remembered) == "Y");
        EXPECT_EQ(LinkSetting("NetAddress"), kFirst);
        EXPECT_EQ(LinkSetting("PartnerAddress"), kPartner);
    }
}

// A controller answering as standby (link id 0xFFFE) is asked for both
// controllers' addresses (code 220); the link then moves to the active one
// and the settings learn the pair.
TEST(LinkDriverPartner, StandbyControllerHandsOverToTheActiveOne)
{
    struct Case { const char* name; bool standbyFromTheStart; };
    const Case cases[] = {{"standby answers the link id request", true}, {"standby answers a poll", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetRig rig;
        REQUIRE_PARTNER(rig);
        rig.AnswerControllerAddresses(rig.first, kPartner, kFirst);
        if (c.standbyFromTheStart)
            rig.first.SetUdpMode(EmuUdpMode::Standby);
        ASSERT_TRUE(rig.Open(kFirst, "", "N"));
        if (!c.standbyFromTheStart) {
            ASSERT_TRUE(rig.Online());
            rig.first.SetUdpMode(EmuUdpMode::Standby);
        }
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.partner.SessionOpen(); }));
        ASSERT_TRUE(rig.Online());
        EXPECT_GE(rig.first.ReceivedFrames(220).size(), 1u);
        EXPECT_TRUE(rig.partner.ReceivedFrames(220).empty());
        EXPECT_EQ(rig.Destination(), Ip(kPartner));
        EXPECT_EQ(LinkSetting("NetAddress"), kPartner);
        EXPECT_EQ(LinkSetting("PartnerAddress"), kFirst);
        EXPECT_EQ(LinkSetting("ConnectToPartner"), "N");
        EXPECT_EQ(rig.driver.GetAlternativeAddress(), Ip(kFirst));
        EXPECT_FALSE(rig.window.Posted(Msg::LinkRefused));
        EXPECT_EQ(rig.driver.GetControllerPresence(), 3u);
    }
}

// A request refused with link id 0xFFFF (the controller gave our link id
// away) asks for a new link id at once, without a link failure.
TEST(LinkDriverPartner, LostLinkIdIsAskedForAgain)
{
    NetRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.Open(kFirst, "", "N"));
    ASSERT_TRUE(rig.Online());
    const uint16_t before = rig.first.LinkId();

    // Another program asks the controller for a link id.
    const int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(rig.first.Port());
    to.sin_addr.s_addr = Ip(kFirst);
    EmuFrame ask;
    ask.code = 218;
    const auto bytes = EmuEncodeFrame(ask, true);
    ASSERT_EQ(sendto(other, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              ssize_t(bytes.size()));
    ASSERT_TRUE(rig.first.WaitForFrames(218, 2, 5s));

    ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.first.ReceivedFrames(218).size() == 3; }));
    ASSERT_TRUE(rig.Online());
    EXPECT_TRUE(rig.first.SessionOpen());
    EXPECT_NE(rig.first.LinkId(), before);
    EXPECT_FALSE(rig.window.Posted(Msg::LinkRefused));
    close(other);
}

// ---- the remembered addresses, without a link

struct Remembered {
    const char* net;
    const char* partner;
    const char* connectToPartner;
};

void ExpectSettings(const CMEROComm& driver, const Remembered& r, const char* alternative)
{
    EXPECT_EQ(LinkSetting("NetAddress"), r.net);
    EXPECT_EQ(LinkSetting("PartnerAddress"), r.partner);
    EXPECT_EQ(LinkSetting("ConnectToPartner"), r.connectToPartner);
    EXPECT_EQ(driver.GetNetAddress(), *r.net ? Ip(r.net) : kNoAddress);
    EXPECT_EQ(driver.GetPartnerAddress(), *r.partner ? Ip(r.partner) : kNoAddress);
    EXPECT_EQ(driver.GetConnectToPartner(), std::string(r.connectToPartner) == "Y");
    EXPECT_EQ(driver.GetAlternativeAddress(), *alternative ? Ip(alternative) : kNoAddress);
}

TEST(LinkDriverPartnerSettings, AnsweringAddress)
{
    struct Case { const char* name; Remembered before; const char* answering; Remembered after; const char* alternative; };
    const Case cases[] = {
        {"first answers", {"10.1.1.1", "10.1.1.2", "Y"}, "10.1.1.1", {"10.1.1.1", "10.1.1.2", "N"}, ""},
        {"partner answers", {"10.1.1.1", "10.1.1.2", "N"}, "10.1.1.2", {"10.1.1.1", "10.1.1.2", "Y"}, ""},
        {"another controller answers", {"10.1.1.1", "10.1.1.2", "Y"}, "10.1.1.9", {"10.1.1.9", "", "N"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLinkSettings("NET", "COM1", c.before.net, c.before.partner, c.before.connectToPartner);
        CMEROComm driver;
        driver.LoadConnectionSettings();
        driver.RememberAnsweringAddress(Ip(c.answering));
        ExpectSettings(driver, c.after, c.alternative);
    }
}

TEST(LinkDriverPartnerSettings, ControllerAddresses)
{
    struct Case { const char* name; Remembered before; const char* a; const char* b; Remembered after; const char* alternative; };
    const Case cases[] = {
        {"first keeps its role and learns its partner", {"10.1.1.1", "", "Y"}, "10.1.1.1", "10.1.1.2",
         {"10.1.1.1", "10.1.1.2", "N"}, "10.1.1.2"},
        {"partner keeps its role, the first moved", {"10.1.1.1", "10.1.1.2", "N"}, "10.1.1.2", "10.1.1.3",
         {"10.1.1.3", "10.1.1.2", "Y"}, "10.1.1.3"},
        {"both new", {"10.1.1.1", "10.1.1.2", "Y"}, "10.1.1.7", "10.1.1.8", {"10.1.1.7", "10.1.1.8", "N"},
         "10.1.1.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLinkSettings("NET", "COM1", c.before.net, c.before.partner, c.before.connectToPartner);
        CMEROComm driver;
        driver.LoadConnectionSettings();
        driver.RememberControllerAddresses(Ip(c.a), Ip(c.b));
        ExpectSettings(driver, c.after, c.alternative);
    }
}

// An address that is empty, does not resolve or is all ones is reported as
// invalid; the link is not opened towards the broadcast address.
TEST(LinkDriverPartnerSettings, InvalidAddressIsNotOpened)
{
    struct Case { const char* name; const char* net; const char* partner; const char* connectToPartner; };
    const Case cases[] = {
        {"empty", "", "", "N"},
        {"unresolvable", "no-such-host.invalid", "", "N"},
        {"all ones", "255.255.255.255", "", "N"},
        {"partner asked for but unknown", kFirst, "", "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        WriteLinkSettings("NET", "COM1", c.net, c.partner, c.connectToPartner);
        CMEROComm driver;
        DriverWindow window(driver);
        driver.LoadConnectionSettings();
        EXPECT_FALSE(driver.OpenConnection(window.Target()));
        EXPECT_FALSE(driver.IsOpen());
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "The network address of the intercom is not valid");
    }
}

} // namespace
