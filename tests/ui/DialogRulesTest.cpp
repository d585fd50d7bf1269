/*
 * Exercises three sets of dialog rules as plain calls: recalling where a dialog was closed,
 * packing help ids, and finding texts by number. The position checks share one memory object and
 * hand the flag filled in by Open on to Close, so their order matters. The string checks read
 * tables registered for the whole program, and one test adds an entry of its own.
 */
#include <gtest/gtest.h>

#include "ui/DlgMap.h"
#include "ui/Help.h"
#include "ui/UiStrings.h"

TEST(PositionMemory, RemembersPerIdForTheRun)
{
    PositionMemory memory;
    const CDlgInfo first{100, 100, 400, 300};
    const CDlgInfo moved{10, 20, 310, 220};
    bool hasRecord = false;

    EXPECT_FALSE(memory.Open(451, first, hasRecord)) << "first showing is centred";
    EXPECT_TRUE(hasRecord);
    memory.Close(451, hasRecord, moved);
    EXPECT_EQ(memory.Open(451, first, hasRecord), moved) << "reopened where it was closed";
    EXPECT_FALSE(memory.Open(235, first, hasRecord)) << "another id keeps its own record";
    // Dialog 235 was never closed, so a count of two shows that Open itself adds the record.
    EXPECT_EQ(memory.Map().GetCount(), 2u);

    memory.ForgetAllPositions();
    EXPECT_FALSE(memory.Open(451, first, hasRecord));

    // A record forgotten while its window is open is not written through.
    bool open = false;
    memory.Open(300, first, open);
    memory.ForgetAllPositions();
    memory.Close(300, open, moved);
    EXPECT_EQ(memory.Map().Lookup(300), nullptr);

    // With the switch off nothing is recalled or recorded.
    memory.Open(451, first, hasRecord);
    memory.Close(451, hasRecord, moved);
    memory.SetRememberPositions(false);
    EXPECT_FALSE(memory.Open(451, first, hasRecord));
    EXPECT_FALSE(hasRecord);
    // Passing true although Open reported no record leaves only the switch to stop this write; had
    // it gone through, the last check would find first instead of moved.
    memory.Close(451, true, first);
    memory.SetRememberPositions(true);
    EXPECT_EQ(memory.Open(451, first, hasRecord), moved);
}

TEST(HelpIds, ControlsDialogsAndViews)
{
    // Dialog 451 is 0x1C3 and control 2422 is 0x976, giving 0x41C30976.
    EXPECT_EQ(DialogControlHelpId(451, 2422), ((451u | 0x4000u) << 16) | 2422u);
    EXPECT_EQ(DialogControlHelpId(235, 0x11755), ((235u | 0x4000u) << 16) | 0x1755u);
    EXPECT_EQ(TopicHelpId(4625), 4625u | 0x20000u);
    struct Case {
        uint32_t view;
        int control;
        // Signed 64 bits keep -1 apart from real ids: view 239 with control 1001 gives 0x80EF03E9,
        // which a signed 32-bit field would turn negative.
        int64_t id;
    };
    const Case cases[] = {
        {239, 1001, int64_t((239u | 0x8000u) << 16 | 1001u)},
        {239, 0xFFFF, -1}, // static texts carry no help
        {239, 0, -1},
        {0x18001, 5, int64_t(0x8001u << 16 | 5u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(ViewControlHelpId(c.view, c.control), c.id);
    }
}

TEST(UiStrings, RegisteredTablesAndFallback)
{
    // A number no table of the program holds.
    constexpr int kFreeNumber = 999001;
    static const StringEntry table[] = {{kFreeNumber, "Cancel changes for this item?"}};
    // Has to run before the registration below, which nothing here undoes; the table is static so
    // that its entry outlives the test.
    EXPECT_EQ(FindString(kFreeNumber), nullptr);
    EXPECT_EQ(StringText(kFreeNumber, "none"), "none");
    RegisterStringTable(table);
    EXPECT_STREQ(FindString(kFreeNumber), "Cancel changes for this item?");
    EXPECT_STREQ(FindString(UiStr::Close), "Close");
}

// The tables of the core register themselves as any program starts, this
// one too, which calls no code of their files and knows only their numbers.
TEST(UiStrings, TheCoreTablesAreInAProgramThatKnowsOnlyTheirNumbers)
{
    struct Case {
        const char* table;
        int id;
        const char* text;
    };
    const Case cases[] = {
        {"list views", 4730, "Page %1"},
        {"edit dialogs", 61713, "Please enter an integer between %1 and %2."},
        {"keypanel view", 4018, "Keypanels / Ports"},
        {"keypanel sheet", 5368, "Vox"},
        {"gain views", 5385, "Vox is not supported on port %1\n\nSave changes anyway?"},
        {"IFBs", 4021, "IFBs"},
        {"ISOs", 4022, "ISOs"},
        {"GPI inputs", 4024, "GPI Inputs"},
        {"resource views", 5375, "Hold Time"},
        {"panel keys", 90001, "Shift right will lose right-most key assignment. Continue?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The fallback matches no expected text, so an unregistered table fails under its own
        // label.
        EXPECT_EQ(StringText(c.id, "<none>"), c.text);
    }
}
