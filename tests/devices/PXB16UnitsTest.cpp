// Which controllers a PXB-16 unit should follow, which units the edit
// dialog's browse offers, and how long a unit's description is kept.

#include <gtest/gtest.h>

#include "devices/NetDevice.h"
#include "devices/PXB16Units.h"

namespace {
constexpr uint32_t kFirst = 0x0A000001;  // 10.0.0.1
constexpr uint32_t kSecond = 0x0A000002; // 10.0.0.2
constexpr uint32_t kOther = 0x0A000063;  // a controller of another intercom
} // namespace

TEST(PXB16Units, ControllersByActiveAndKnown)
{
    struct Case {
        const char* name;
        // The two addresses, then a mask of the known ones with the first in bit 0, then the
        // number of the active controller, 0 if unknown.
        ControllerAddresses controllers;
        uint32_t active, primary, backup;
    };
    const Case cases[] = {
        {"first active", {kFirst, kSecond, 3, 1}, kFirst, kFirst, kSecond},
        {"second active swaps", {kFirst, kSecond, 3, 2}, kSecond, kSecond, kFirst},
        {"active unknown keeps the order", {kFirst, kSecond, 3, 0}, 0, kFirst, kSecond},
        {"second not known", {kFirst, kSecond, 1, 2}, 0, 0, kFirst},
        {"nothing known", {kFirst, kSecond, 0, 1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero when the active number is 0 or its bit is missing from the mask: with mask 1 and
        // active 2 there is no usable address.
        EXPECT_EQ(ActiveControllerAddress(c.controllers), c.active);
        // The active controller becomes the primary. An address that is not known is replaced by 0
        // but keeps its role, so mask 1 with active 2 gives 0 as primary and kFirst as backup.
        const auto [primary, backup] = OwnControllerMasters(c.controllers);
        EXPECT_EQ(primary, c.primary);
        EXPECT_EQ(backup, c.backup);
    }
}

TEST(PXB16Units, BrowseOffersFreeOwnAndUnboundUnits)
{
    const auto unit = [](uint32_t address, uint32_t primary, uint32_t backup, uint16_t options, bool bound) {
        CNetDevice d;
        d.m_bValid = 1;
        d.m_nIpAddress = address;
        d.m_nPrimaryMaster = primary;
        d.m_nBackupMaster = backup;
        d.m_wOptions = options;
        d.m_bBound = bound;
        return d;
    };
    struct Case {
        const char* name;
        CNetDevice unit;
        bool offered;
    };
    // A unit that follows this intercom's active controller in either role is offered. One that
    // follows another intercom is offered only when it is unbound and has option 0x0002; either
    // alone is not enough.
    const Case cases[] = {
        {"no masters", unit(5, 0, 0, 0, true), true},
        {"no masters but no address", unit(0, 0, 0, 0, false), false},
        {"follows the active controller as backup", unit(5, kOther, kFirst, 0, true), true},
        {"another intercom's, bound, option 1", unit(5, kOther, 0, 0x0002, true), false},
        {"another intercom's, unbound, option 1", unit(5, kOther, 0, 0x0002, false), true},
        {"another intercom's, unbound, no option", unit(5, kOther, 0, 0, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUnitOfferedToIntercom(c.unit, kFirst), c.offered);
    }
    CNetDevice invalid = unit(5, 0, 0, 0, false);
    invalid.m_bValid = 0;
    EXPECT_FALSE(IsUnitOfferedToIntercom(invalid, kFirst));
    // Without a known active controller only free units are offered.
    EXPECT_TRUE(IsUnitOfferedToIntercom(unit(5, 0, 0, 0, true), 0));
    // The unit's backup is 0 and so is the active address; two zeros must not count as following
    // the controller.
    EXPECT_FALSE(IsUnitOfferedToIntercom(unit(5, kFirst, 0, 0, true), 0));
}

TEST(PXB16Units, DescriptionKeptTwentySecondsAfterLastAnswer)
{
    using namespace std::chrono_literals;
    PXB16NameCache names;
    // Times are passed in by hand, so the test checks the 20 seconds without waiting.
    const auto t0 = PXB16NameCache::Clock::time_point{} + 1h;
    EXPECT_EQ(names.Find(7), nullptr);
    EXPECT_TRUE(names.Store(7, "Hall\tA\x01", t0));
    ASSERT_NE(names.Find(7), nullptr);
    EXPECT_EQ(*names.Find(7), "Hall A ") << "peer text is cleaned before it is kept";
    EXPECT_FALSE(names.Store(7, "Hall\tA\x01", t0 + 5s)) << "the same text changes no row";

    // The repeated text at 5 s returned false but still renewed the time: 24 s is only 19 s later,
    // and at 25 s the full 20 s are reached.
    EXPECT_FALSE(names.BlankIfStale(7, t0 + 24s)) << "20 s after the last answer, not the first";
    EXPECT_TRUE(names.BlankIfStale(7, t0 + 25s));
    // Blanking keeps the entry with an empty text, so Find still returns a pointer here, unlike
    // for a key never stored.
    EXPECT_EQ(*names.Find(7), "");
    EXPECT_FALSE(names.BlankIfStale(7, t0 + 60s)) << "an empty text is not blanked again";
    EXPECT_FALSE(names.BlankIfStale(8, t0 + 60s));

    EXPECT_TRUE(names.Store(7, "Hall B", t0 + 61s)) << "a unit that answers again refills it";
    EXPECT_EQ(*names.Find(7), "Hall B");
    const std::string longName(120, 'x');
    names.Store(9, longName, t0);
    EXPECT_EQ(names.Find(9)->size(), kNetDeviceTextLimit);
}
