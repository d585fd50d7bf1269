/*
 * Checks CPort's eight-byte record, the clamping of its priorities, the rights that filter an
 * edit, and the copying and clearing of the objects linked to a port. Most tests decode a built
 * record and compare the port's own encoding with the expected bytes, so one comparison covers all
 * stored fields. A setup's data is clamped and stored without marks. An edit is clamped too, but
 * each field is taken only under its right and is then marked as pending. Linked objects are
 * reached through pointers given to the constructor, and the port changes their contents but keeps
 * its own pointers.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "FakeRights.h"
#include "icom/ItemKind.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/Port.h"
#include "resources/VoxSettings.h"
#include "icom/Intercom.h"

namespace {

using Record = std::array<uint8_t, CPort::kRecordSize>;

Record PortRecord(uint8_t scroll, uint8_t ifb, uint8_t trunkIfb, uint8_t trunk, uint16_t destination)
{
    // The destination is stored high byte first, so 136 becomes 0x00, 0x88. The last two bytes are
    // reserved and expected as zero.
    return {scroll, ifb, trunkIfb, trunk, uint8_t(destination >> 8), uint8_t(destination), 0, 0};
}

Record EncodedPort(CPort& port, const CIntercom& icom, int clearChanges = 0)
{
    Record r;
    // The filler makes a byte that Encode skips show up as 0xEE in the comparison, the reserved
    // bytes included.
    r.fill(0xEE);
    EXPECT_TRUE(port.Encode(r, 0, clearChanges, icom));
    return r;
}

// A description with narrow priority ranges so that clamping shows.
CIntercom NarrowRanges()
{
    CIntercom icom;
    icom.numPorts = 136;
    icom.minIFBPriority = 1;
    icom.maxIFBPriority = 3;
    icom.minTrunkIFBPriority = 2;
    icom.maxTrunkIFBPriority = 4;
    icom.minTrunkPriority = 0;
    icom.maxTrunkPriority = 10;
    return icom;
}

} // namespace

TEST(Port, NewPort)
{
    CPort port;
    const CIntercom icom;
    // The arguments in order are scroll flags, IFB priority, trunk IFB priority, trunk priority
    // and destination; a new port has no destination.
    EXPECT_EQ(EncodedPort(port, icom), PortRecord(0x06, 1, 1, 1, 0));
    EXPECT_EQ(port.RecordSize(0, icom), 8u);
    EXPECT_EQ(port.IsModified(0), 0);
}

TEST(Port, DecodeClampsPrioritiesAndDropsUnknownDestination)
{
    const CIntercom icom = NarrowRanges();
    struct Case {
        const char* name;
        Record record;
        Record stored; // as the port encodes afterwards
    };
    // Priorities outside their range move to the nearest end: 9, 200 and 11 become 3, 4 and 10. A
    // destination is treated differently: 137 with 136 ports becomes 0, no destination, and is not
    // pulled back to 136.
    const Case cases[] = {
        {"in range", PortRecord(0x05, 2, 3, 7, 136), PortRecord(0x05, 2, 3, 7, 136)},
        {"above every maximum", PortRecord(0x01, 9, 200, 11, 1), PortRecord(0x01, 3, 4, 10, 1)},
        {"below every minimum", PortRecord(0x00, 0, 1, 0, 0), PortRecord(0x00, 1, 2, 0, 0)},
        {"range ends", PortRecord(0x0F, 3, 2, 10, 5), PortRecord(0x0F, 3, 2, 10, 5)},
        {"destination one above the port count", PortRecord(0x06, 1, 2, 0, 137), PortRecord(0x06, 1, 2, 0, 0)},
        {"destination far above", PortRecord(0x06, 1, 2, 0, 200), PortRecord(0x06, 1, 2, 0, 0)},
        {"reserved bytes are not kept", {0x06, 1, 2, 0, 0, 9, 0xAA, 0xBB}, PortRecord(0x06, 1, 2, 0, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPort port;
        EXPECT_EQ(port.Decode(c.record, 0, ItemKind::Port, 4, 0, 0, icom), 1);
        EXPECT_EQ(EncodedPort(port, icom), c.stored);
        EXPECT_EQ(port.IsModified(0), 0) << "a setup's own data marks nothing";
        EXPECT_EQ(port.scrollChanged, 0);
    }
}

TEST(Port, OptionAnswersTheDestinationWithoutStoringIt)
{
    const CIntercom icom = NarrowRanges();
    struct Case { const char* name; uint16_t destination; int answer; };
    const Case cases[] = {{"a port", 42, 42}, {"none", 0, 0}, {"beyond the ports", 200, 0}, {"last port", 136, 136}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPort port;
        // A destination that no case uses, so a wrongly stored one would be noticed.
        port.listenDestination = 7;
        // With the option argument set, the return value is the checked destination and not a
        // status. A port number beyond 136 answers 0, the same as no destination.
        EXPECT_EQ(port.Decode(PortRecord(0x06, 1, 2, 3, c.destination), 0, ItemKind::Port, 7, 1, 0, icom),
                  c.answer);
        EXPECT_EQ(port.listenDestination, 7);
        // As an edit the answer is the same and the destination stays too.
        FakeRights rights;
        EXPECT_EQ(port.Decode(PortRecord(0x06, 1, 2, 3, c.destination), 0, ItemKind::Port, 7, 1, 1, icom),
                  c.answer);
        EXPECT_EQ(port.listenDestination, 7);
        EXPECT_EQ(port.listenDestinationChanged, 0);
    }
}

TEST(Port, ShortRecordChangesNothing)
{
    const CIntercom icom;
    CPort port;
    const Record before = EncodedPort(port, icom);
    const Record record = PortRecord(0x01, 3, 3, 3, 5);
    // Seven bytes are one too few. The record differs from a new port in each field, so a partly
    // applied record would show in the comparison.
    EXPECT_EQ(port.Decode(std::span(record).first(7), 0, ItemKind::Port, 1, 0, 0, icom), kDecodeShortRecord);
    EXPECT_EQ(EncodedPort(port, icom), before);
    std::array<uint8_t, 7> small{};
    small.fill(0x11);
    EXPECT_FALSE(port.Encode(small, 0, 0, icom));
    EXPECT_EQ(small[0], 0x11) << "nothing written into a short buffer";
}

TEST(Port, EditTakesOnlyWhatTheRightsAllow)
{
    const CIntercom icom = NarrowRanges();
    struct Case {
        const char* name;
        std::vector<const char*> withheld;
        Record stored;
        uint8_t scrollChanged;
        std::array<int, 4> marks; // ifb, trunk ifb, trunk, destination
    };
    const std::vector<const char*> allScroll = {"KP.Local.Scroll", "KP.Trunk.Scroll", "KP.MEROedit.Scroll",
                                                "KP.DMT102.Scroll"};
    // The edit below brings scroll 0x09 to a new port with 0x06. With every scroll right the byte
    // is taken whole and all four flags are marked, 0x0F. With the local right alone just bit 0x01
    // is taken, which gives 0x07. A refused field also skips the clamping: trunk IFB priority
    // stays at its initial 1 although the lowest value allowed here is 2.
    const Case cases[] = {
        {"every right", {}, PortRecord(0x09, 3, 4, 5, 12), 0x0F, {1, 1, 1, 1}},
        {"only the local scroll right",
         {"KP.Trunk.Scroll", "KP.MEROedit.Scroll", "KP.DMT102.Scroll", "KP.IFB.Priority", "KP.Trunk.IFB.Priority",
          "KP.Trunk.Priority", "KP.IFB.Listen.Destination"},
         PortRecord(0x07, 1, 1, 1, 0), 0x01, {0, 0, 0, 0}},
        {"no trunk priority right",
         {"KP.Trunk.Priority"}, PortRecord(0x09, 3, 4, 1, 12), 0x0F, {1, 1, 0, 1}},
        {"no destination right, no scroll rights",
         {"KP.IFB.Listen.Destination", "KP.Local.Scroll", "KP.Trunk.Scroll", "KP.MEROedit.Scroll",
          "KP.DMT102.Scroll"},
         PortRecord(0x06, 3, 4, 5, 0), 0x00, {1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        for (const char* name : c.withheld)
            rights.Withhold(name);
        CPort port;
        // The answer is 1 even when most field rights are withheld; 0 is kept for a port that may
        // not be edited at all.
        EXPECT_EQ(port.Decode(PortRecord(0x09, 9, 4, 5, 12), 0, ItemKind::Port, 3, 0, 1, icom), 1);
        EXPECT_EQ(EncodedPort(port, icom), c.stored);
        EXPECT_EQ(port.scrollChanged, c.scrollChanged);
        EXPECT_EQ(port.ifbPriorityChanged, c.marks[0]);
        EXPECT_EQ(port.trunkIfbPriorityChanged, c.marks[1]);
        EXPECT_EQ(port.trunkPriorityChanged, c.marks[2]);
        EXPECT_EQ(port.listenDestinationChanged, c.marks[3]);
        const bool anyStored = c.scrollChanged != 0 || c.marks != std::array<int, 4>{0, 0, 0, 0};
        // IsModified(1) does not follow the single field flags. In the last case no scroll flag is
        // marked and it must still answer nonzero, so Decode has to raise the port's own modified
        // state whenever it stores a field.
        EXPECT_EQ(port.IsModified(1) != 0, anyStored);
    }
}

TEST(Port, EditMarksEvenWhenNothingChanges)
{
    // A user with only the local scroll right pastes the port's own record:
    // the local flag keeps its value, yet it counts as a pending change.
    const CIntercom icom;
    FakeRights rights;
    for (const char* name : {"KP.Trunk.Scroll", "KP.MEROedit.Scroll", "KP.DMT102.Scroll"})
        rights.Withhold(name);
    CPort port;
    const Record same = EncodedPort(port, icom);
    port.Decode(same, 0, ItemKind::Port, 3, 0, 1, icom);
    EXPECT_EQ(EncodedPort(port, icom), same);
    EXPECT_EQ(port.scrollChanged, 0x01);
    EXPECT_NE(port.IsModified(1), 0);
    // The priority and destination rights are not withheld in this test, so these fields are
    // stored and marked as well, again with equal values.
    EXPECT_EQ(port.ifbPriorityChanged, 1);
    EXPECT_EQ(port.listenDestinationChanged, 1);
}

TEST(Port, EditKeepsScrollChangesStillPending)
{
    // The trunk flag was changed and not sent yet; a paste by a user who may
    // change only the local flag must not drop that pending change.
    const CIntercom icom;
    FakeRights rights;
    for (const char* name : {"KP.Trunk.Scroll", "KP.MEROedit.Scroll", "KP.DMT102.Scroll"})
        rights.Withhold(name);
    CPort port;
    // This turns the trunk flag off with notify, so the flags go from 0x06 to 0x04. The record
    // below has trunk on, and taking it would undo the user's unsent change.
    port.SetTrunkScrollFlag(0, 1);
    ASSERT_EQ(port.scrollChanged, CScrollableIcomObject::kTrunkScroll);
    // Local (0x01) joins the 0x04 already there. The new mark has to be added to the existing
    // ones; assigning it would lose the trunk mark.
    port.Decode(PortRecord(0x07, 1, 1, 1, 0), 0, ItemKind::Port, 3, 0, 1, icom);
    EXPECT_EQ(port.scrollFlags, 0x05) << "local taken from the record, trunk kept";
    EXPECT_EQ(port.scrollChanged, CScrollableIcomObject::kTrunkScroll | CScrollableIcomObject::kLocalScroll);
}

TEST(Port, RestrictedPortRefusesEdits)
{
    const CIntercom icom;
    FakeRights rights;
    // Item 3 is the number passed to Decode, so the refusal comes before any field is looked at
    // and the answer is 0.
    rights.RestrictItem(EditRightOfTable(0), 3);
    CPort port;
    const Record before = EncodedPort(port, icom);
    EXPECT_EQ(port.Decode(PortRecord(0x01, 3, 3, 3, 9), 0, ItemKind::Port, 3, 0, 1, icom), 0);
    EXPECT_EQ(EncodedPort(port, icom), before);
    EXPECT_EQ(port.IsModified(0), 0);
    EXPECT_EQ(port.scrollChanged, 0);
    // Number 0 names no item: only the field rights apply.
    EXPECT_EQ(port.Decode(PortRecord(0x01, 3, 3, 3, 9), 0, ItemKind::Port, 0, 0, 1, icom), 1);
    EXPECT_EQ(port.listenDestination, 9);
}

TEST(Port, IsModifiedCountsIfbPriorityAndDestinationOnly)
{
    // The flags are set directly through a member pointer, without raising the port's own modified
    // state. IsModified(1) then answers 0 in each case, while IsModified(0) also looks at two of
    // the four flags.
    struct Case { const char* name; int CPort::*flag; int own; int all; };
    const Case cases[] = {
        {"IFB priority", &CPort::ifbPriorityChanged, 0, 1},
        {"listen destination", &CPort::listenDestinationChanged, 0, 1},
        {"trunk IFB priority", &CPort::trunkIfbPriorityChanged, 0, 0},
        {"trunk priority", &CPort::trunkPriorityChanged, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPort port;
        port.*c.flag = 1;
        EXPECT_EQ(port.IsModified(1) != 0, c.own != 0);
        EXPECT_EQ(port.IsModified(0) != 0, c.all != 0);
    }
}

TEST(Port, LinkedObjectsFollowCopiesAndClearedChanges)
{
    const CIntercom icom;
    CKeypanel keypanel(4), otherKeypanel(4);
    CKeypanelConfiguration config, otherConfig;
    CVoxSettings vox, otherVox;
    // The port works on these local objects through their addresses. They are declared first and
    // so outlive it.
    CPort port(&keypanel, &config, &vox);
    CPort other(&otherKeypanel, &otherConfig, &otherVox);

    other.ifbPriority = 2;
    other.listenDestinationChanged = 1;
    otherKeypanel.pollDelay = 250;
    otherKeypanel.pollDelayChanged = 1;
    // The field flag and the object's modified state are separate, so both are set by hand here to
    // imitate a real pending change.
    otherKeypanel.SetModified();
    otherVox.threshold = 210;
    otherVox.thresholdChanged = 1;
    otherVox.SetModified();
    otherConfig.typesChanged = 1;
    otherConfig.SetModified();

    // Assignment copies through the links: values and marks of the other keypanel, configuration
    // and settings go into the objects this port already points to.
    port = other;
    EXPECT_EQ(port.ifbPriority, 2);
    EXPECT_EQ(port.listenDestinationChanged, 1);
    EXPECT_EQ(port.GetKeypanel(), &keypanel) << "the port keeps its own keypanel";
    EXPECT_EQ(keypanel.pollDelay, 250);
    EXPECT_EQ(vox.threshold, 210);
    EXPECT_EQ(vox.thresholdChanged, 1);
    EXPECT_NE(config.IsModified(0), 0);

    // Encoding with clearChanges also clears what is pending on the links.
    EncodedPort(port, icom, 1);
    EXPECT_EQ(port.IsModified(0), 0);
    EXPECT_EQ(keypanel.IsModified(0), 0);
    EXPECT_EQ(keypanel.pollDelayChanged, 0);
    EXPECT_EQ(vox.IsModified(0), 0);
    EXPECT_EQ(vox.thresholdChanged, 0);
    EXPECT_EQ(config.IsModified(0), 0);
    EXPECT_EQ(config.typesChanged, 0);
}

TEST(Port, CopyWithoutLinksCopiesThePortOnly)
{
    CVoxSettings vox;
    CPort unlinked;
    unlinked.trunkPriority = 7;
    CPort port(nullptr, nullptr, &vox);
    // The source has no links and the target has one. Its settings object must keep its defaults,
    // because there is nothing to copy into it.
    port = unlinked;
    EXPECT_EQ(port.trunkPriority, 7);
    EXPECT_EQ(vox.threshold, CVoxSettings::kDefaultThreshold);
    port.ClearChanges(); // links that are missing are skipped
}
