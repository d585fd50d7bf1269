/*
 * Checks the choice of log target: which targets are offered, when the setting may be confirmed,
 * and which local addresses are found. LogChoicesFor works from capabilities, card slots and
 * whether a local address exists; LogSettingAcceptable judges the typed address;
 * LocalIPv4AddressesOf filters an interface list. That filter is tested on a hand-built chain, so
 * the expected result does not depend on the machine, and the real interfaces are checked
 * afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "devices/LogConfig.h"
#include "icom/Intercom.h"

TEST(LogConfig, ChoicesByCapabilitiesAndCardSlots)
{
    struct Case {
        const char* name;
        std::vector<int> caps;
        // Slots matter for J9 and J10 only: with 8 they are gone, with 17 they stay unless
        // capability 20 or 65 removes them.
        uint16_t slots;
        bool haveAddress;
        std::array<bool, kLogTargetCount> shown; // J1, J9, J10, USB, Ethernet
        // True needs both capability 68 and a local address; Ethernet itself is offered on 68
        // alone.
        bool pick;
    };
    const Case cases[] = {
        {"plain", {}, 17, true, {true, true, true, false, false}, false},
        {"65: USB, no J9/J10", {65}, 17, true, {true, false, false, true, false}, false},
        {"20: no J9/J10", {20}, 17, true, {true, false, false, false, false}, false},
        {"8 card slots: no J9/J10", {}, 8, true, {true, false, false, false, false}, false},
        {"68: Ethernet and <", {68}, 17, true, {true, true, true, false, true}, true},
        {"68 without a local address: no <", {68}, 17, false, {true, true, true, false, true}, false},
        {"65 and 68", {65, 68}, 8, true, {true, false, false, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom;
        icom.capabilities.SetSize(kCapabilityCount);
        for (int bit : c.caps)
            icom.SetCapability(bit, true);
        icom.numCardSlots = c.slots;
        const LogChoices choices = LogChoicesFor(icom, c.haveAddress);
        EXPECT_EQ(choices.shown, c.shown);
        EXPECT_EQ(choices.pickShown, c.pick);
    }
}

TEST(LogConfig, OkOnlyWithAFinishedAddressForEthernet)
{
    struct Case { int selection; const char* text; bool ok; };
    const Case cases[] = {
        {kLogEthernet, "192.168.1.20", true}, {kLogEthernet, "0.0.0.0", false}, {kLogEthernet, "", false},
        {kLogEthernet, "192.168.1", false},   {kLogEthernet, "192.168.1.", false}, {kLogEthernet, "a.b.c.d", false},
        {kLogJ1, "", true},                   {kLogUSB, "192.168", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selection) + " " + c.text);
        EXPECT_EQ(LogSettingAcceptable(c.selection, c.text), c.ok);
    }
    EXPECT_EQ(LogAddressOf("192.168.1.20"), 0xC0A80114u);
}

TEST(LogConfig, LocalAddressesFromTheInterfaces)
{
    struct Entry { const char* name; int family; uint32_t address; unsigned flags; };
    const Entry entries[] = {
        {"lo", AF_INET, 0x7F000001, IFF_UP | IFF_LOOPBACK},
        {"eth0", AF_INET6, 0, IFF_UP},
        {"eth0", AF_INET, 0xC0A80105, IFF_UP},
        {"eth1", AF_INET, 0x0A000002, 0}, // down
        {"wlan0", AF_INET, 0x0A000007, IFF_UP},
        {"wlan0:1", AF_INET, 0xC0A80105, IFF_UP}, // the same address again
    };
    constexpr size_t n = std::size(entries);
    std::array<ifaddrs, n> list{};
    // The list entries point into this array, so it must live as long as the list is walked.
    std::array<sockaddr_in, n> addrs{};
    for (size_t i = 0; i < n; ++i) {
        addrs[i].sin_family = sa_family_t(entries[i].family);
        // Socket addresses hold network byte order, while the table and the expected result are in
        // host order.
        addrs[i].sin_addr.s_addr = htonl(entries[i].address);
        list[i].ifa_name = const_cast<char*>(entries[i].name);
        list[i].ifa_flags = entries[i].flags;
        list[i].ifa_addr = reinterpret_cast<sockaddr*>(&addrs[i]);
        list[i].ifa_next = i + 1 < n ? &list[i + 1] : nullptr;
    }
    // Loopback, IPv6 and the down eth1 drop out; the repeated 0xC0A80105 is kept once, at its
    // first place.
    EXPECT_EQ(LocalIPv4AddressesOf(list.data()), (std::vector<uint32_t>{0xC0A80105, 0x0A000007}));
    EXPECT_TRUE(LocalIPv4AddressesOf(nullptr).empty());

    // The real interfaces: never loopback.
    for (uint32_t a : LocalIPv4Addresses())
        EXPECT_NE(a >> 24, 127u);
}
