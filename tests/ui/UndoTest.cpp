/*
 * Checks undo records, their stacks and the places they return to, using a fake document and a
 * fake frame. A record clones its item through the document when it is built, and Restore writes
 * that clone back and sends the frame to the stored place. The fakes log what reaches them, so a
 * test changes the item between construction and Restore and then reads the map, the visited
 * places and the counters. The live counts are static and shared by the whole process, so stacks
 * and records must be gone before a test expects zero.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "icom/ItemKind.h"
#include "ui/UndoObject.h"

namespace {

// Counts live snapshots so that ownership faults (leaks, double deletes,
// records dropped without deleting) show.
struct Snapshot : CItemSnapshot {
    explicit Snapshot(int v) : value(v) { ++live; }
    ~Snapshot() override { --live; }
    int value;
    static inline int live = 0;
};

// A document of integer items keyed by (class, kind, number).
class FakeDocument : public UndoDocument {
public:
    using Key = std::tuple<int, int, int>;
    // Only these three fields decide which item is meant, so Spec(0, ItemKind::IFB, 3) reaches the
    // same entry as the literal key {0, ItemKind::IFB, 3} used in the tests.
    static Key KeyOf(const CItemSpec& s) { return {s.specClass, s.kind, s.number}; }

    std::unique_ptr<CItemSnapshot> CloneItem(const CItemSpec& spec) override
    {
        // Looks up with find because operator[] would insert the missing item, and
        // RecordOfAMissingItemRestoresNothing expects the map to stay empty.
        const auto it = items.find(KeyOf(spec));
        // Null tells the record that there was nothing to save.
        if (it == items.end())
            return nullptr;
        return std::make_unique<Snapshot>(it->second);
    }
    void CopyItemInto(const CItemSnapshot& snapshot, const CItemSpec& spec) override
    {
        // The cast holds because CloneItem is the one source of snapshots here and makes nothing
        // but Snapshot objects. operator[] also brings back an entry that was erased in the
        // meantime.
        items[KeyOf(spec)] = static_cast<const Snapshot&>(snapshot).value;
        // Counts the writes themselves, since a write of an unchanged value would not show in the
        // map.
        ++copiesBack;
    }
    std::string GetItemKindName(int kind) const override
    {
        switch (kind) {
        case ItemKind::Port: return "Port";
        case ItemKind::IFB: return "IFB";
        case ItemKind::ForcesInhibits: return "Forces/Inhibits";
        case ItemKind::CrosspointGains: return "Crosspoint Gains";
        case ItemKind::PartyLineGains: return "Party Line Gains";
        case ItemKind::ForcesInhibitsOfOutput: return "Input Forces";
        default: return "";
        }
    }

    std::map<Key, int> items;
    int copiesBack = 0;
};

class FakeFrame : public UndoFrame {
public:
    // With hasCurrent off this acts as a frame that has no view to ask. The pointer refers to the
    // member, so later changes to current show through it.
    const CContext* CurrentViewContext() const override { return hasCurrent ? &current : nullptr; }
    void SetRestoring(bool on) override { restoring = on; }
    void NavigateTo(const CContext& place) override
    {
        visited.push_back(place);
        // Samples the flag during the call, because Restore has switched it off again by the time
        // a test can look.
        restoringWhileNavigating = restoring;
    }
    CStack<CContext>& GoForwardStack() override { return goForward; }

    bool hasCurrent = true;
    CContext current;
    bool restoring = false;
    bool restoringWhileNavigating = false;
    std::vector<CContext> visited;
    CStack<CContext> goForward;
};

CItemSpec Spec(int specClass, int kind, int number)
{
    CItemSpec s;
    s.specClass = specClass;
    s.kind = kind;
    s.number = number;
    return s;
}

// Plays the part of Snapshot for a bare CStack: the count shows whether evicted, popped and
// cleared entries were deleted.
struct Counted {
    explicit Counted(int v) : value(v) { ++live; }
    ~Counted() { --live; }
    int value;
    static inline int live = 0;
};

} // namespace

TEST(Stack, EvictsTheOldestAtDepthTwenty)
{
    {
        // The inner block ends the lives of the stack and of the popped entry before the last
        // count is read.
        CStack<Counted> stack;
        EXPECT_EQ(stack.GetDepth(), 20);
        for (int i = 0; i < 25; ++i)
            stack.Push(std::make_unique<Counted>(i));
        EXPECT_EQ(stack.GetCount(), 20u);
        EXPECT_EQ(Counted::live, 20) << "evicted entries are deleted";
        EXPECT_EQ(stack.GetHead()->value, 24);
        // Index 0 is the newest entry, so index 19 is the oldest one kept: 24 - 19 = 5, with 0 to
        // 4 evicted.
        EXPECT_EQ(stack.GetAt(19)->value, 5) << "the five oldest went";
        EXPECT_EQ(stack.GetAt(20), nullptr);

        // Pop hands over ownership: entry 24 leaves the stack but lives on in newest until the
        // block closes.
        auto newest = stack.Pop();
        EXPECT_EQ(newest->value, 24);
        EXPECT_EQ(stack.GetHead()->value, 23);
        stack.Push(nullptr);
        EXPECT_EQ(stack.GetCount(), 19u) << "nothing is pushed for no entry";
        stack.DeleteAll();
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(stack.Pop(), nullptr);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(UndoObject, RestoresTheSnapshotTakenAtConstruction)
{
    FakeDocument doc;
    FakeFrame frame;
    doc.items[{0, ItemKind::IFB, 3}] = 10;
    CContext place;
    place.viewKind = 2;
    place.item = 3;
    place.subIndex = 4;
    // The record must be built before the item changes, because the constructor is what takes the
    // snapshot.
    CUndoObject record(doc, Spec(0, ItemKind::IFB, 3), &place, &frame);
    doc.items[{0, ItemKind::IFB, 3}] = 99; // the change the record is for
    // Gives the forward history something to lose; otherwise the check that it is empty would pass
    // without Restore doing anything.
    frame.goForward.Push(std::make_unique<CContext>());

    record.Restore(doc, &frame, 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((doc.items[{0, ItemKind::IFB, 3}]), 10);
    ASSERT_EQ(frame.visited.size(), 1u);
    EXPECT_TRUE(frame.visited[0].IsSamePlace(place));
    EXPECT_TRUE(frame.restoringWhileNavigating);
    EXPECT_FALSE(frame.restoring);
    EXPECT_TRUE(frame.goForward.IsEmpty()) << "going back to a record's place ends the forward history";

    // Without the restore-view flag only the item goes back.
    doc.items[{0, ItemKind::IFB, 3}] = 98;
    // A second Restore of the same record still writes 10, so the first one did not use up the
    // snapshot.
    record.Restore(doc, &frame, 0);
    EXPECT_EQ((doc.items[{0, ItemKind::IFB, 3}]), 10);
    EXPECT_EQ(frame.visited.size(), 1u);
}

TEST(UndoObject, RecordOfAMissingItemRestoresNothing)
{
    FakeDocument doc;
    FakeFrame frame;
    CUndoObject record(doc, Spec(0, ItemKind::IFB, 500), nullptr, &frame);
    EXPECT_EQ(record.Snapshot(), nullptr);
    // With a null snapshot the write to the document is skipped, but the navigation still runs.
    record.Restore(doc, &frame, 1);
    EXPECT_EQ(doc.copiesBack, 0);
    EXPECT_TRUE(doc.items.empty());
    EXPECT_EQ(frame.visited.size(), 1u) << "the place is still shown";
}

TEST(UndoObject, PlaceComesFromTheFrameWhenNoneIsGiven)
{
    FakeDocument doc;
    FakeFrame frame;
    frame.current.viewKind = 12;
    frame.current.item2 = 7;
    // Sizes the selection and sets one bit so that a copied selection would be noticed below.
    frame.current.selection.SetSize(16);
    frame.current.selection.SetAt(3, true);
    CUndoObject fromFrame(doc, Spec(1, ItemKind::Port, 7), nullptr, &frame);
    ASSERT_NE(fromFrame.Context(), nullptr);
    EXPECT_TRUE(fromFrame.Context()->IsSamePlace(frame.current));
    EXPECT_EQ(fromFrame.Context()->selection.GetSize(), 0) << "a copied place leaves the selection behind";

    // Without a view context, or without a frame at all, the record holds a default place rather
    // than a null one, so Context() can be dereferenced in both cases.
    frame.hasCurrent = false;
    CUndoObject noPlace(doc, Spec(1, ItemKind::Port, 7), nullptr, &frame);
    EXPECT_TRUE(noPlace.Context()->IsSamePlace(CContext()));
    CUndoObject noFrame(doc, Spec(1, ItemKind::Port, 7), nullptr, nullptr);
    EXPECT_TRUE(noFrame.Context()->IsSamePlace(CContext()));
}

TEST(UndoObject, Descriptions)
{
    struct Case {
        int specClass, kind, number;
        const char* text;
    };
    // Class 1 adds "Alpha" and class 2 "Description" to the kind's name, while 0 and 3 add
    // nothing. The gains and forces kinds read "for Port", and number 0 drops the "#" part
    // altogether.
    const Case cases[] = {
        {0, ItemKind::IFB, 3, "IFB #3"},
        {1, ItemKind::IFB, 3, "IFB Alpha #3"},
        {2, ItemKind::Port, 12, "Port Description #12"},
        {0, ItemKind::ForcesInhibits, 5, "Forces/Inhibits for Port #5"},
        {0, ItemKind::CrosspointGains, 1, "Crosspoint Gains for Port #1"},
        {0, ItemKind::PartyLineGains, 2, "Party Line Gains for Port #2"},
        {0, ItemKind::ForcesInhibitsOfOutput, 9, "Input Forces for Port #9"},
        {0, ItemKind::IFB, 0, "IFB"},
        {3, ItemKind::IFB, 4, "IFB #4"},
    };
    FakeDocument doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CUndoObject record(doc, Spec(c.specClass, c.kind, c.number), nullptr, nullptr);
        // Starts with a prefix because GetDescription appends to the string instead of replacing
        // it.
        std::string text = "Undo changes made to ";
        record.GetDescription(doc, text);
        EXPECT_EQ(text, std::string("Undo changes made to ") + c.text);
    }
}

TEST(UndoObList, DeletingAGroupDeletesEveryRecord)
{
    FakeDocument doc;
    for (int i = 1; i <= 3; ++i)
        doc.items[{0, ItemKind::IFB, i}] = i;
    {
        CStack<CUndoEntry> undo;
        auto group = std::make_unique<CUndoObList>();
        group->description = "Undo Paste Special";
        // The record is moved into the group and the group later into the stack, so deleting the
        // stack has to reach the records through two levels of ownership.
        for (int i = 1; i <= 3; ++i)
            group->AddHead(std::make_unique<CUndoObject>(doc, Spec(0, ItemKind::IFB, i), nullptr, nullptr));
        EXPECT_EQ(group->restoreView, 1);
        EXPECT_EQ(group->Records().front()->Spec()->number, 3) << "AddHead puts the newest first";
        undo.Push(std::move(group));
        undo.Push(std::make_unique<CUndoObject>(doc, Spec(0, ItemKind::IFB, 1), nullptr, nullptr));
        // Three snapshots in the group and one in the single record.
        EXPECT_EQ(Snapshot::live, 4);
        EXPECT_NE(dynamic_cast<CUndoObject*>(undo.GetHead()), nullptr);
        // The single record was pushed last, which moves the group from index 0 to index 1.
        EXPECT_NE(dynamic_cast<CUndoObList*>(undo.GetAt(1)), nullptr);
    }
    EXPECT_EQ(Snapshot::live, 0);
}

TEST(Context, CopyKeepsThePlaceNotTheSelection)
{
    CContext a;
    a.viewKind = 5;
    a.kind = 2;
    a.item = 3;
    a.item2 = 4;
    a.subIndex = 6;
    a.flags = 0;
    a.word11 = 11;
    a.assnSelected = 1;
    a.block[0] = 7;
    a.keyA = KeyAssn{2, 3, 0};
    a.keyB = KeyAssn{2, 4, 0};
    a.selection.SetSize(8);

    // The copy constructor takes the place, flags, word11 and key B. Key A, the selected
    // assignment, the block and the selection start out empty.
    const CContext copy(a);
    EXPECT_TRUE(copy.IsSamePlace(a));
    EXPECT_EQ(copy.flags, 0);
    EXPECT_EQ(copy.word11, 11);
    EXPECT_EQ(copy.keyB, a.keyB);
    EXPECT_EQ(copy.keyA, KeyAssn::Empty());
    EXPECT_EQ(copy.assnSelected, 0);
    EXPECT_EQ(copy.block[0], 0);
    EXPECT_EQ(copy.selection.GetSize(), 0);

    CContext assigned;
    // Set to a value other than the 11 in the source, so the check can tell a kept value from a
    // copied one.
    assigned.word11 = 1;
    assigned = a;
    EXPECT_TRUE(assigned.IsSamePlace(a));
    EXPECT_EQ(assigned.word11, 1) << "assignment takes the place and key B only";
    EXPECT_EQ(assigned.keyB, a.keyB);

    CContext other(a);
    other.flags = 9;
    other.keyB = KeyAssn::Empty();
    EXPECT_TRUE(other.IsSamePlace(a)) << "flags and keys take no part in the comparison";
    // One differing place field, 0 instead of 6, is enough to make it another place.
    other.subIndex = 0;
    EXPECT_FALSE(other.IsSamePlace(a));
}
