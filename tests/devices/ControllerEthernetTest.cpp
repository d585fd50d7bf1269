/*
 * Checks which Ethernet settings of a controller pair may be edited and which controllers a change
 * is sent to. EthernetLayoutFor turns the intercom's capabilities and the active controller into a
 * layout; the two editable checks then combine that layout with a side, the presence mask and, for
 * addresses, the DHCP state. Titles, boxes, addresses and DHCP flags are indexed by side, left
 * first, while presence and send masks carry the left controller in bit 0 and the right one in bit
 * 1.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "devices/ControllerEthernet.h"
#include "icom/Intercom.h"

namespace {
CIntercom WithCapabilities(std::initializer_list<int> bits)
{
    CIntercom icom;
    for (int bit : bits)
        icom.SetCapability(bit, true);
    return icom;
}
} // namespace

TEST(ControllerEthernet, TitlesAndWhichAddressesMayBeEdited)
{
    struct Case {
        const char* name;
        std::initializer_list<int> caps;
        // 1 means the left controller is active, 2 the right one, and 0 that it is unknown, which
        // drops the suffix from both titles.
        int active;
        uint32_t presence;
        std::array<bool, 2> dhcp;
        const char* leftTitle;
        const char* rightTitle;
        std::array<bool, 2> boxes;
        std::array<bool, 2> addresses;
    };
    const Case cases[] = {
        {"both editable", {1, 69}, 1, 3, {false, false}, "Left Controller (Active)", "Right Controller (Standby)",
         {true, true}, {true, true}},
        {"DHCP takes the addresses", {1, 69}, 2, 3, {true, false}, "Left Controller (Standby)",
         "Right Controller (Active)", {true, true}, {false, true}},
        {"88 alone: only the standby, left active", {1, 88}, 1, 3, {false, false}, "Left Controller (Active)",
         "Right Controller (Standby)", {true, true}, {false, true}},
        {"88 alone: only the standby, right active", {1, 88}, 2, 3, {false, false}, "Left Controller (Standby)",
         "Right Controller (Active)", {true, true}, {true, false}},
        {"neither 69 nor 88", {1}, 1, 3, {false, false}, "Left Controller (Active)", "Right Controller (Standby)",
         {true, true}, {false, false}},
        {"only the left answered", {1, 69}, 1, 1, {false, false}, "Left Controller (Active)",
         "Right Controller (Standby)", {true, false}, {true, false}},
        {"no capability 1: plain titles", {69}, 1, 3, {false, false}, "Left Controller", "Right Controller",
         {true, true}, {true, true}},
        {"unknown active controller", {1, 69}, 0, 3, {false, false}, "Left Controller", "Right Controller",
         {true, true}, {true, true}},
        {"one master controller", {1, 65, 69}, 1, 3, {false, false}, "Master Controller", "Right Controller",
         {true, false}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CIntercom icom = WithCapabilities(c.caps);
        // Capability 65 leaves a single master controller: the right side is locked even with
        // presence 3.
        const EthernetLayout layout = EthernetLayoutFor(icom, c.active);
        EXPECT_EQ(layout.titles[kEthernetLeft], c.leftTitle);
        EXPECT_EQ(layout.titles[kEthernetRight], c.rightTitle);
        for (int side : {kEthernetLeft, kEthernetRight}) {
            // The box stays editable while DHCP is on, as in the second case; otherwise DHCP could
            // not be switched off again.
            EXPECT_EQ(EthernetDhcpEditable(layout, side, c.presence), c.boxes[size_t(side)]) << side;
            EXPECT_EQ(EthernetAddressesEditable(icom, layout, side, c.presence, c.dhcp[size_t(side)]),
                      c.addresses[size_t(side)])
                << side;
        }
    }
}

TEST(ControllerEthernet, SendMaskIsTheChangedControllersThatAnswered)
{
    struct Case {
        bool left, right;
        // The mask is the changed sides limited by presence: both changed is 3, and with presence
        // 2 only 2 is sent.
        uint32_t presence, mask;
    };
    const Case cases[] = {
        {true, false, 3, 1}, {false, true, 3, 2}, {true, true, 3, 3},
        {false, true, 1, 0}, // a right-side change cannot be sent when only the left answered
        {true, true, 2, 2},  {false, false, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EthernetSendMask(c.left, c.right, c.presence), c.mask)
            << c.left << c.right << " presence " << c.presence;
}
