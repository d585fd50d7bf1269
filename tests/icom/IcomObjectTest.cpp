/*
 * Exercises the state that data objects inherit: status bits with their modified mark, the copying
 * of that mark, marking by condition, and scroll flags with their change record. A small probe
 * object is put into a known state, one base-class operation runs on it, and the raw status byte
 * is compared before and after. The probe can report itself modified while its status bit is
 * clear, which separates operations that ask IsModified from those that read the bit. The cases
 * run from tables, with a fresh probe for each row.
 */
#include <gtest/gtest.h>

#include "icom/IcomObject.h"
#include "icom/Intercom.h"

namespace {

// A data object with field marks of its own and a linked object, like a port
// with its keypanel: with ownStateOnly 0 it also answers for the link, so it
// can be modified while its status bit 0x02 is clear.
class Probe : public CScrollableIcomObject {
public:
    // Assigning a Probe runs the base class's own assignment, which the AssignState test relies on
    // when it copies whole objects.
    Probe() = default;
    Probe(const Probe&) = default;
    Probe& operator=(const Probe&) = default;

    bool fieldMarks = false;
    bool linkedModified = false;

    // With the status bit clear and only linkedModified set, IsModified(1) gives 0 and
    // IsModified(0) gives 1; fieldMarks gives 1 for both.
    int IsModified(int ownStateOnly) const override
    {
        if (CIcomObject::IsModified(ownStateOnly) || fieldMarks)
            return 1;
        return !ownStateOnly && linkedModified;
    }
    int Decode(std::span<const uint8_t>, int, int, int, int, int, const CIntercom&) override { return 0; }
    bool Encode(std::span<uint8_t>, int, int, const CIntercom&) override { return false; }
    size_t RecordSize(int, const CIntercom&) const override { return 0; }

    // Reads the stored bits without asking IsModified, so a probe with field marks and no flags
    // still shows 0.
    int Status() const { return TestFlags(0xFF); }
};

// A new Probe starts at 0, so setting the bits leaves exactly the given status.
Probe WithStatus(int status)
{
    Probe p;
    p.SetFlags(status, 1);
    return p;
}

} // namespace

TEST(IcomObject, StatusFlags)
{
    Probe p;
    EXPECT_EQ(p.Status(), 0);
    p.SetFlags(kStatusArchived | kStatusSelected | kStatusRestricted, 1);
    EXPECT_EQ(p.TestFlag1(), kStatusArchived);
    EXPECT_EQ(p.TestFlag4(), kStatusSelected);
    // The result is the masked bits themselves, not a yes or no: the modified bit is asked for too
    // but is not set, so only the restricted bit comes back.
    EXPECT_EQ(p.TestFlags(kStatusRestricted | kStatusModified), kStatusRestricted);
    p.SetModified();
    EXPECT_EQ(p.Status(), 0x0F);
    p.ClearChanges();
    EXPECT_EQ(p.Status(), 0x0D) << "ClearChanges touches only the modified bit";
    p.SetFlags(kStatusArchived | kStatusRestricted, 0);
    EXPECT_EQ(p.Status(), kStatusSelected);
    EXPECT_EQ(p.TestFlag1(), 0);
}

TEST(IcomObject, AssignStateCopiesOnlyTheModifiedState)
{
    // The target keeps its other bits and takes bit 0x02 from the source's IsModified(1). A target
    // of 0x0D becomes 0x0F from a modified source, while 0x0F drops to 0x0D when only the source's
    // link has changed.
    struct Case { const char* name; int sourceStatus; bool sourceFieldMarks; bool sourceLinked; int targetStatus; int after; };
    const Case cases[] = {
        {"modified source", kStatusModified, false, false, 0x0D, 0x0F},
        {"field marks count as the source's own", 0, true, false, 0x01, 0x03},
        {"a linked change is not the source's own", 0, false, true, 0x0F, 0x0D},
        {"unmodified source", kStatusSelected, false, false, 0x02, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe source = WithStatus(c.sourceStatus);
        source.fieldMarks = c.sourceFieldMarks;
        source.linkedModified = c.sourceLinked;
        Probe target = WithStatus(c.targetStatus);
        target.AssignState(source);
        EXPECT_EQ(target.Status(), c.after);
        EXPECT_EQ(source.Status(), c.sourceStatus);

        // Copying a data object starts the same way.
        Probe copied = WithStatus(c.targetStatus);
        copied = source;
        EXPECT_EQ(copied.Status(), c.after);
    }
}

TEST(IcomObject, AssignStateOntoItselfChangesNothing)
{
    // Its field marks would make the object "modified" when read as a source.
    Probe p = WithStatus(kStatusSelected);
    p.fieldMarks = true;
    // Treating p as an ordinary source would add the modified bit to the selected one, because the
    // field marks answer for it.
    p.AssignState(p);
    EXPECT_EQ(p.Status(), kStatusSelected);
}

TEST(IcomObject, MarkByFlags)
{
    // Ops 0 and 2 act on a match, ops 1 and 3 on a miss; 0 and 1 set the mask, 2 and 3 clear it.
    // For test 0x02 a match may come from IsModified, yet a miss goes by the status bit, so an
    // object with only a linked change is acted on by all four.
    struct Case { const char* name; int status; bool linked; int op; int mask; int test; int after; };
    const Case cases[] = {
        {"op 0 sets the mask on a match", 0x04, false, 0, 0x01, 0x04, 0x05},
        {"op 0 leaves a miss", 0x00, false, 0, 0x01, 0x04, 0x00},
        {"op 1 sets the mask on a miss", 0x00, false, 1, 0x01, 0x04, 0x01},
        {"op 1 leaves a match", 0x04, false, 1, 0x01, 0x04, 0x04},
        {"op 2 clears the mask on a match", 0x05, false, 2, 0x01, 0x04, 0x04},
        {"op 2 leaves a miss", 0x01, false, 2, 0x01, 0x04, 0x01},
        {"op 3 takes the unmodified out of the archived set", 0x01, false, 3, 0x01, 0x02, 0x00},
        {"op 3 leaves the modified", 0x03, false, 3, 0x01, 0x02, 0x03},
        {"test 0x02 matches through IsModified: op 0", 0x00, true, 0, 0x04, 0x02, 0x04},
        {"the same object also misses: op 1", 0x00, true, 1, 0x04, 0x02, 0x04},
        {"and op 2 clears", 0x04, true, 2, 0x04, 0x02, 0x00},
        {"and op 3 clears", 0x04, true, 3, 0x04, 0x02, 0x00},
        {"op 4 does nothing on a match", 0x04, false, 4, 0x01, 0x04, 0x04},
        {"op 4 does nothing on a miss", 0x00, false, 4, 0x01, 0x04, 0x00},
        {"a negative op does nothing", 0x05, false, -1, 0x01, 0x04, 0x05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p = WithStatus(c.status);
        // The link is used rather than field marks because it counts only with ownStateOnly 0,
        // which shows that the match includes linked objects.
        p.linkedModified = c.linked;
        p.MarkByFlags(c.op, c.mask, c.test);
        EXPECT_EQ(p.Status(), c.after);
    }
}

TEST(ScrollableIcomObject, ScrollSetters)
{
    using Setter = void (CScrollableIcomObject::*)(int, int);
    // Only a real change with notify nonzero is recorded. Trunk off turns 0x06 into 0x04 and
    // records 0x02; on 0x0D that bit is already clear, so nothing is recorded. Without notify the
    // flag moves but the object stays unmodified.
    struct Case { const char* name; Setter set; uint8_t flags; int on; int notify; uint8_t after; uint8_t changed; bool modified; };
    const Case cases[] = {
        {"local on", &CScrollableIcomObject::SetLocalScrollFlag, 0x00, 1, 1, 0x01, 0x01, true},
        {"local already on", &CScrollableIcomObject::SetLocalScrollFlag, 0x01, 1, 1, 0x01, 0x00, false},
        {"trunk off", &CScrollableIcomObject::SetTrunkScrollFlag, 0x06, 0, 1, 0x04, 0x02, true},
        {"trunk already off", &CScrollableIcomObject::SetTrunkScrollFlag, 0x0D, 0, 1, 0x0D, 0x00, false},
        {"program on without notify", &CScrollableIcomObject::SetProgramScrollFlag, 0x00, 1, 0, 0x04, 0x00, false},
        {"program off", &CScrollableIcomObject::SetProgramScrollFlag, 0x07, 0, 1, 0x03, 0x04, true},
        {"panel on", &CScrollableIcomObject::SetPanelScrollFlag, 0x06, 1, 1, 0x0E, 0x08, true},
        {"any nonzero on", &CScrollableIcomObject::SetPanelScrollFlag, 0x00, -3, 7, 0x08, 0x08, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        p.scrollFlags = c.flags;
        (p.*c.set)(c.on, c.notify);
        EXPECT_EQ(p.scrollFlags, c.after);
        EXPECT_EQ(p.scrollChanged, c.changed);
        EXPECT_EQ(p.IsModified(1) != 0, c.modified);
    }
}

TEST(ScrollableIcomObject, AssignCopiesScrollStateAndModifiedState)
{
    Probe source = WithStatus(kStatusModified | kStatusSelected);
    source.scrollFlags = 0x0B;
    source.scrollChanged = 0x08;
    Probe target = WithStatus(kStatusArchived);
    target.scrollFlags = 0x06;

    // Scroll flags and change record are copied whole, but of the status only the modified bit:
    // the source's selected bit stays behind and the target keeps its archived bit.
    target.Assign(source);
    EXPECT_EQ(target.scrollFlags, 0x0B);
    EXPECT_EQ(target.scrollChanged, 0x08);
    EXPECT_EQ(target.Status(), kStatusArchived | kStatusModified);

    target.Assign(target);
    EXPECT_EQ(target.scrollFlags, 0x0B);
    EXPECT_EQ(target.Status(), kStatusArchived | kStatusModified);
}
