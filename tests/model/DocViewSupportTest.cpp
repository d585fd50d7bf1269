// View support of the document: the list and combo fillers, the matrix
// choosers, the alpha searches, the assignment menu and the keypanel-wide
// replace of a key assignment.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeRights.h"
#include "NamingDocFixture.h"
#include "model/DocViewSupport.h"
#include "icom/ItemKind.h"
#include "model/Keypanel.h"
#include "model/Matrix.h"
#include "platform/WindowMessages.h"
#include "icom/Capabilities.h"

namespace {

// Drives the document's fillers, searches and key-assignment replace through sinks that record
// what they are handed, so that order, text and states can be compared without real controls. A
// test rebuilds the document, then names items or defines matrices, calls a filler and reads the
// sink's vectors. One sink often takes several fills in a row, which also shows that a fill
// replaces the old content. The alpha preferences lie outside the sinks, and a mode stays in force
// until the test changes it. The replace tests extend the view fixture with one assignment planted
// on two ports.
class RecordingList : public ItemListSink {
public:
    void BeginUpdate() override { ++updates; }
    void EndUpdate() override { --updates; }
    void DeleteAllRows() override { rows.clear(); }
    int InsertRow(std::string_view text, int position) override
    {
        // Rows are kept in call order and position is just stored beside the text, so rows[1] may
        // carry position 6. A check of the place asked for must read position, not the index.
        rows.push_back({std::string(text), position});
        return int(rows.size()) - 1;
    }
    struct Row {
        std::string text;
        int position;
    };
    std::vector<Row> rows;
    int updates = 0;
};

class RecordingCombo : public ItemComboSink {
public:
    struct Entry {
        uint32_t data;
        std::string text;
        int state;
    };
    void SetRedraw(bool on) override { redraw = on; }
    // Clears what one fill produced but leaves sorts, reserved and redraw alone. sorts therefore
    // counts over the life of the combo, and a test has to expect the running total.
    void ResetContent() override
    {
        entries.clear();
        remembered.clear();
    }
    void Reserve(int n) override { reserved = n; }
    int AddEntry(int position, uint32_t data, std::string_view text, int state) override
    {
        EXPECT_EQ(position, -1);
        entries.push_back({data, std::string(text), state});
        return int(entries.size()) - 1;
    }
    void RememberItem(uint32_t number) override { remembered.push_back(number); }
    int GetCount() const override { return int(entries.size()); }
    void SortByText() override
    {
        ++sorts;
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.text < b.text; });
    }
    std::vector<uint32_t> Data() const
    {
        std::vector<uint32_t> d;
        for (const Entry& e : entries)
            d.push_back(e.data);
        return d;
    }
    std::vector<Entry> entries;
    std::vector<uint32_t> remembered;
    int reserved = 0;
    int sorts = 0;
    bool redraw = true;
};

class RecordingMatrixCombo : public MatrixComboSink {
public:
    struct Entry {
        std::string text;
        int image;
        uint32_t data;
        bool sortedByCombo;
    };
    void SetRedraw(bool) override {}
    void ResetContent() override { entries.clear(); }
    int GetCount() const override { return int(entries.size()); }
    std::string GetText(int index) const override { return entries[size_t(index)].text; }
    int InsertEntry(int index, std::string_view text, int image, uint32_t data) override
    {
        // A negative index appends; otherwise the entry goes before the one now at index, which
        // may at most equal the size. With three entries, -1 gives 3 and 0 puts the new one first.
        const size_t at = index < 0 ? entries.size() : size_t(index);
        entries.insert(entries.begin() + std::ptrdiff_t(at), {std::string(text), image, data, false});
        return int(at);
    }
    int AddSorted(std::string_view text, uint32_t data) override
    {
        // Appends without sorting and marks the entry, so that a test can tell this route from
        // InsertEntry. The order that a sorting control would give is not reproduced.
        entries.push_back({std::string(text), -1, data, true});
        return int(entries.size()) - 1;
    }
    std::vector<uint32_t> Data() const
    {
        std::vector<uint32_t> d;
        for (const Entry& e : entries)
            d.push_back(e.data);
        return d;
    }
    std::vector<Entry> entries;
};

// Plays the user as well as the menu: Track returns the choice set beforehand, 0 for none. Nothing
// here empties items, so a second menu built on the same object is appended behind the items of
// the first.
class RecordingMenu : public MenuSink {
public:
    struct Item {
        int id;
        std::string text;
        bool grayed;
    };
    void CreatePopup() override { created = true; }
    void AppendItem(int id, std::string_view text, bool grayed) override
    {
        items.push_back({id, std::string(text), grayed});
    }
    void AppendSeparator() override { separatorBefore.push_back(int(items.size())); }
    int Track(int x, int y, const MenuRect& exclusion) override
    {
        trackedAt = {x, y};
        excluded = exclusion;
        return choice;
    }
    void Destroy() override { destroyed = true; }

    std::vector<Item> items;
    std::vector<int> separatorBefore; // item count when each separator came
    int choice = 0;
    bool created = false, destroyed = false;
    std::pair<int, int> trackedAt{};
    MenuRect excluded;
};

} // namespace

class DocViewSupport : public NamingDocFixture {
protected:
    // A trunked matrix with one defined IFB.
    void DefineMatrix(int matrix, const char* ifbAlpha)
    {
        // matrix is a zero-based index. Ten IFBs are declared but just number 2 gets an alpha
        // here, created before it is fetched; the two calls take number and kind in opposite
        // order. The same text goes in at sizes 4, 6 and 8, so that a search at one of these sizes
        // meets it.
        doc.m_definedMatrices.SetAt(matrix, true);
        doc.SetItemCount(ItemKind::IFB, 10, matrix);
        doc.GetMatrix(matrix)->CreateAlpha(2, ItemKind::IFB);
        CSystemAlpha* alpha = doc.GetMatrix(matrix)->GetAlpha(ItemKind::IFB, 2);
        for (int size : {4, 6, 8})
            alpha->SetText(ifbAlpha, size, 0, 0);
    }
};

TEST_F(DocViewSupport, ItemListRows)
{
    Rebuild();
    Name(ItemKind::IFB, 2, "ANNC");
    FakeRights rights;
    rights.RestrictItem(ResourceTypeToRestrictionTable(ItemKind::IFB), 3);
    RecordingList list;
    list.rows.push_back({"old", 9});
    doc.FillItemList(ItemKind::IFB, list, 6);
    EXPECT_EQ(list.updates, 0);
    ASSERT_EQ(list.rows.size(), 8u);
    EXPECT_EQ(list.rows[0].text, "001\tIF01  ");
    EXPECT_EQ(list.rows[1].text, "002\tANNC  ");
    // A restricted row starts with the character 0x08. The literal is split because a hex escape
    // takes all the hex digits that follow it: joined, the digits 003 would be read as part of the
    // character code.
    EXPECT_EQ(list.rows[2].text, "\x08" "003\tIF03  ");
    EXPECT_EQ(list.rows[2].position, 3);
}

TEST_F(DocViewSupport, PhonesAndMatricesListed)
{
    Rebuild();
    RecordingList list;
    doc.FillItemList(ItemKind::Phones, list, 4);
    EXPECT_TRUE(list.rows.empty());

    // Two separate conditions put a port in the list: portIsBHV on its keypanel, or its bit in
    // m_phones. Keypanels are fetched by port number but the bits count from 0, so bit 5 gives
    // position 6.
    doc.m_keypanels.Get(3)->portIsBHV = 1;
    doc.m_phones.SetAt(5, true);
    doc.FillItemList(ItemKind::Phones, list, 4);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].position, 3);
    EXPECT_EQ(list.rows[1].position, 6);

    // Matrices: the local intercom when defined, trunked ones only with defined items.
    doc.m_definedMatrices.SetAt(0, true);
    // Matrix indexes start at 0 and list positions at 1, so index 4 comes out as position 5. Index
    // 6 has its defined bit set but no item counts, so it is left out of the list.
    DefineMatrix(4, "FAR ");
    doc.m_definedMatrices.SetAt(6, true);
    doc.FillItemList(ItemKind::MTX, list, 4);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].position, 1);
    EXPECT_EQ(list.rows[1].position, 5);
    EXPECT_EQ(doc.MatrixHasDefinedItems(0), 1);
    EXPECT_EQ(doc.MatrixHasDefinedItems(4), 1);
    EXPECT_EQ(doc.MatrixHasDefinedItems(6), 0);
}

TEST_F(DocViewSupport, ItemComboOrderAndStates)
{
    Rebuild();
    Name(ItemKind::PartyLine, 1, "ZED ");
    Name(ItemKind::PartyLine, 2, "ALFA");
    FakeRights rights;
    rights.RestrictItem(ResourceTypeToRestrictionTable(ItemKind::PartyLine), 2);

    RecordingCombo combo;
    CurrentAlphaPreferences().AlphaSortMode = 3;
    doc.FillItemCombo(ItemKind::PartyLine, combo, 4, 0, 0, 1, 0);
    EXPECT_EQ(combo.sorts, 0);
    EXPECT_EQ(combo.reserved, 12);
    EXPECT_TRUE(combo.redraw);
    ASSERT_EQ(combo.entries.size(), 8u);
    EXPECT_EQ(combo.entries[0].text, "ZED ");
    EXPECT_EQ(combo.entries[1].state, kComboStateRestricted);
    EXPECT_EQ(combo.entries[2].state, 0);

    CurrentAlphaPreferences().AlphaSortMode = 1;
    // The sixth argument turns the restriction states on and the seventh picks between the two: 0
    // gave kComboStateRestricted above, 1 gives kComboStateRestrictedAlt. ALFA, number 2, sorts to
    // the front and brings its state along.
    doc.FillItemCombo(ItemKind::PartyLine, combo, 4, 0, 0, 1, 1);
    EXPECT_EQ(combo.sorts, 1);
    EXPECT_EQ(combo.entries[0].data, 2u);
    EXPECT_EQ(combo.entries[0].state, kComboStateRestrictedAlt);
    EXPECT_EQ(combo.entries.back().data, 1u);
    // Without markRestricted no state.
    doc.FillItemCombo(ItemKind::PartyLine, combo, 4, 0, 0, 0, 1);
    EXPECT_EQ(combo.entries[0].state, 0);

    // A kind without alphas lists numbers, in their order.
    doc.FillItemCombo(ItemKind::GPIInput, combo, 4, 0, 1, 0, 0);
    // Still the total from the two mode 1 fills of party lines, so this fill did not sort. Sorted
    // as text, 10 would come before 2.
    EXPECT_EQ(combo.sorts, 2);
    ASSERT_EQ(combo.entries.size(), size_t(Icom().numGPIInputs));
    EXPECT_EQ(combo.entries[1].text, "2");
}

TEST_F(DocViewSupport, SuppressedDefaultAlphas)
{
    Rebuild();
    CurrentAlphaPreferences().SuppressDefaultAlphas = true;
    CurrentAlphaPreferences().AlphaSortMode = 3;
    RecordingCombo combo;
    // Every item at its default: a second pass lists them all.
    doc.FillItemCombo(ItemKind::ISO, combo, 4, 0, 0, 0, 0);
    // Items whose alpha is still the default are normally skipped and their numbers passed to
    // RememberItem. When that would leave the combo empty they are all listed, and then none may
    // stay in remembered.
    EXPECT_EQ(combo.Data(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(combo.remembered.empty());

    Name(ItemKind::ISO, 3, "ISO3");
    doc.FillItemCombo(ItemKind::ISO, combo, 4, 0, 0, 0, 0);
    EXPECT_EQ(combo.Data(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(combo.remembered, (std::vector<uint32_t>{1, 2, 4}));
}

TEST_F(DocViewSupport, MatrixChoosers)
{
    Rebuild();
    doc.m_definedMatrices.SetAt(0, true);
    // Item numbers of matrix alphas run one ahead of the matrix indexes: number 1 names index 0,
    // number 3 index 2 and number 6 index 5. The combo data holds these numbers.
    Name(ItemKind::MTX, 1, "LOCL");
    DefineMatrix(2, "X1  ");
    Name(ItemKind::MTX, 3, "EAST");
    DefineMatrix(5, "X2  ");
    Name(ItemKind::MTX, 6, "BASE");
    doc.m_definedMatrices.SetAt(7, true); // no items: not offered

    RecordingMatrixCombo combo;
    doc.FillMatrixCombo(combo, 4);
    EXPECT_EQ(combo.Data(), (std::vector<uint32_t>{6, 3, 1}));
    for (const auto& e : combo.entries)
        EXPECT_EQ(e.image, 0);

    CurrentAlphaPreferences().AlphaSortMode = 3;
    doc.FillMatrixCombo(combo, 4);
    EXPECT_EQ(combo.Data(), (std::vector<uint32_t>{1, 3, 6}));

    doc.FillMatrixComboEx(combo, 4);
    EXPECT_EQ(combo.Data(), (std::vector<uint32_t>{1, 3, 6}));
    EXPECT_FALSE(combo.entries[0].sortedByCombo);
    CurrentAlphaPreferences().AlphaSortMode = 1;
    doc.FillMatrixComboEx(combo, 4);
    EXPECT_TRUE(combo.entries[0].sortedByCombo);
    // EAST has index 1 both by number and by text, so this line checks the text and not the order.
    // The sortedByCombo mark shows that the ordering was left to the control.
    EXPECT_EQ(combo.entries[1].text, "EAST");
}

TEST_F(DocViewSupport, AlphaSearches)
{
    Rebuild();
    Name(ItemKind::IFB, 4, "CAM ");
    DefineMatrix(3, "CAM ");
    Name(ItemKind::Port, 2, "IN2 ", 1);

    KeyAssn found;
    // The local IFB 4 and IFB 2 of matrix 3 both carry this text, and the local one wins. The
    // third argument lets the search go on into the trunked matrices, as the pair of calls for the
    // same text further down shows.
    EXPECT_EQ(doc.FindItemByAlpha("CAM ", found, 1, 0, 0), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::IFB, 4, 0}));
    EXPECT_EQ(doc.FindItemByAlpha("N005", found, 0, 0, 4), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::Port, 5, 0}));
    EXPECT_EQ(doc.FindItemByAlpha("IN2 ", found, 0, 1, 4), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::Port, 2, 0}));
    EXPECT_EQ(doc.FindItemByAlpha("cam ", found, 1, 0, 4), 0);
    // The local intercom alone never answers a trunked matrix.
    Name(ItemKind::IFB, 4, "IF04");
    EXPECT_EQ(doc.FindItemByAlpha("CAM ", found, 0, 0, 4), 0);
    EXPECT_EQ(doc.FindItemByAlpha("CAM ", found, 1, 0, 4), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::IFB, 2, 3}));

    Name(ItemKind::ISO, 1, "IF04");
    std::vector<KeyAssn> all;
    doc.FindItemsByAlpha(0, "IF04", all, 1, 4);
    EXPECT_EQ(all, (std::vector<KeyAssn>{{ItemKind::IFB, 4, 0}, {ItemKind::ISO, 1, 0}}));

    // By alpha type: input alphas only while in use.
    EXPECT_EQ(doc.FindItemByAlphaInType(2, "IN2 ", found, 0, 0, 4), 0);
    Icom().SetCapability(Capability::InputAlphas, true);
    Icom().options |= IntercomOption::UseInputAlphas;
    EXPECT_EQ(doc.FindItemByAlphaInType(2, "IN2 ", found, 1, 0, 4), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::Port, 2, 0}));
    // Limiting the search to type 8 passes over IFB 4, which has the same text, and finds ISO 1.
    // Type 13 holds no such text and gives 0.
    EXPECT_EQ(doc.FindItemByAlphaInType(8, "IF04", found, 0, 0, 4), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::ISO, 1, 0}));
    EXPECT_EQ(doc.FindItemByAlphaInType(13, "IF04", found, 0, 0, 4), 0);
    EXPECT_EQ(doc.FindItemByAlphaInType(12, "AM  ", found, 0, 0, 4), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::SpecialFunction, 6, 0}));

    // A range of types in order; size 0 is the intercom's size.
    EXPECT_EQ(doc.FindItemByAlphaInTypes(0, 4, 0, "IF04", found, 0, 8), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::IFB, 4, 0}));
    // Both ends of the range count. From 4 the IFB is met before the ISO; from 6 the IFB lies
    // outside; and ending at 7 leaves out type 8, where the ISO is, so nothing is found.
    EXPECT_EQ(doc.FindItemByAlphaInTypes(0, 6, 0, "IF04", found, 0, 8), 1);
    EXPECT_EQ(found, (KeyAssn{ItemKind::ISO, 1, 0}));
    EXPECT_EQ(doc.FindItemByAlphaInTypes(0, 6, 0, "IF04", found, 0, 7), 0);
}

TEST_F(DocViewSupport, AssignmentMenu)
{
    Rebuild();
    // The candidates go up to port 37, so the port count is raised first and the second Rebuild
    // then creates those ports.
    Icom().SetPortCount(40);
    Rebuild();
    Name(ItemKind::Port, 1, "A&B ");
    std::vector<KeyAssn> candidates;
    // 37 is one more than the 36 shortcut characters: items 1 to 10 get 0 to 9, items 11 to 36 get
    // A to Z, and the last has none.
    for (int n = 1; n <= 37; ++n)
        candidates.push_back(KeyAssn{ItemKind::Port, uint16_t(n), 0});
    FakeRights rights;
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 2);

    RecordingMenu menu;
    // Menu ids are one-based places in candidates, so 11 selects candidates[10], which is port 11.
    menu.choice = 11;
    KeyAssn chosen;
    const MenuRect exclusion{1, 2, 3, 4};
    EXPECT_EQ(doc.BuildAssignmentMenu(4, chosen, candidates, menu, exclusion, 50, 60), 1);
    EXPECT_EQ(chosen, (KeyAssn{ItemKind::Port, 11, 0}));
    EXPECT_TRUE(menu.created);
    EXPECT_TRUE(menu.destroyed);
    EXPECT_EQ(menu.trackedAt, std::make_pair(50, 60));
    EXPECT_EQ(menu.excluded.bottom, 4);
    ASSERT_EQ(menu.items.size(), 37u);
    EXPECT_EQ(menu.separatorBefore, (std::vector<int>{1}));
    // A single & marks the shortcut in a menu text, so the one inside the alpha is doubled to be
    // shown as a character.
    EXPECT_EQ(menu.items[0].text, "&0 A&&B  [LOCL:PP:001]");
    EXPECT_EQ(menu.items[9].text, "&9 N010 [LOCL:PP:010]");
    EXPECT_EQ(menu.items[10].text, "&A N011 [LOCL:PP:011]");
    EXPECT_EQ(menu.items[35].text, "&Z N036 [LOCL:PP:036]");
    EXPECT_EQ(menu.items[36].text, "N037 [LOCL:PP:037]");
    EXPECT_EQ(menu.items[36].id, 37);
    // A candidate without the assign right is grayed, not dropped, so the ids stay in step with
    // candidates.
    EXPECT_TRUE(menu.items[1].grayed);
    EXPECT_FALSE(menu.items[0].grayed);

    menu.choice = 0;
    chosen = KeyAssn::Empty();
    EXPECT_EQ(doc.BuildAssignmentMenu(4, chosen, candidates, menu, exclusion, 0, 0), 0);
    EXPECT_EQ(chosen, KeyAssn::Empty());
}

class ReplaceAssignments : public DocViewSupport {
protected:
    static constexpr KeyAssn kFind{ItemKind::PartyLine, 3, 0};
    static constexpr KeyAssn kReplace{ItemKind::PartyLine, 4, 0};

    void SetUp() override
    {
        Rebuild();
        // Port 2 holds the assignment on two keys, port 5 on one; port 7 not.
        doc.m_keypanels.Get(2)->SetKeyAssn(0, 1, 0, kFind, 0, 0);
        // GetKeyAssn takes the same place in another order: this key, set with 1, 0 in front and
        // 3, 0 behind, is read back as GetKeyAssn(3, 0, 1, 0). The third argument here is the
        // pending mark, which is 1 just for the key on port 5.
        doc.m_keypanels.Get(2)->SetKeyAssn(1, 0, 0, kFind, 3, 0);
        doc.m_keypanels.Get(5)->SetKeyAssn(0, 1, 1, kFind, 6, 0);
        ports.SetSize(16);
        for (int port : {2, 5, 7})
            ports.SetAt(port - 1, true);
    }
    // The 0x8504 counts the progress window got, in order.
    std::vector<uintptr_t> Countdown() const
    {
        std::vector<uintptr_t> counts;
        for (const auto& m : shell.progress.Messages()) {
            EXPECT_EQ(m.msg, Msg::BulkMessageTaken);
            EXPECT_TRUE(m.sent);
            counts.push_back(m.wParam);
        }
        return counts;
    }
    // Sixteen ports give the counts 15 down to 0, whichever of them are chosen: a port that is
    // skipped still moves the progress on.
    static std::vector<uintptr_t> FullCountdown()
    {
        std::vector<uintptr_t> counts;
        for (int left = 15; left >= 0; --left)
            counts.push_back(uintptr_t(left));
        return counts;
    }

    CBitArray ports;
};

TEST_F(ReplaceAssignments, FileModeReplacesAndRecordsUndo)
{
    CBitArray using_;
    doc.FindPortsUsingKeyAssn(kFind, using_);
    EXPECT_EQ(using_.GetSize(), 16);
    EXPECT_EQ(using_.FindNextSet(0), 1);
    EXPECT_EQ(using_.GetCount(), 2);

    int portsChanged = -1, keysChanged = -1;
    doc.ReplaceKeyAssnAll(kFind, kReplace, ports, portsChanged, keysChanged);
    EXPECT_EQ(portsChanged, 2);
    EXPECT_EQ(keysChanged, 3);
    EXPECT_EQ(doc.m_keypanels.Get(2)->GetKeyAssn(3, 0, 1, 0), kReplace);
    EXPECT_TRUE(doc.m_keypanels.Get(2)->IsModified(0));
    EXPECT_EQ(Countdown(), FullCountdown());

    // One undo step holds a record per changed port, so a single undo takes back the replace on
    // both. Port 7 was chosen but not changed and adds none.
    ASSERT_EQ(shell.undo.size(), 1u);
    const auto* group = dynamic_cast<const CUndoObList*>(shell.undo[0].get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->description, "Undo Replace");
    ASSERT_EQ(group->GetCount(), 2u);
    // The last port changed comes first; undoing restores the assignments.
    EXPECT_EQ(group->Records().front()->Spec()->number, 5);
    EXPECT_EQ(group->Records().front()->Spec()->kind, ItemKind::Keypanel);
    for (const auto& record : group->Records())
        record->Restore(doc, nullptr, 0);
    EXPECT_EQ(doc.m_keypanels.Get(2)->GetKeyAssn(3, 0, 1, 0), kFind);
    EXPECT_EQ(doc.m_keypanels.Get(5)->GetKeyAssn(6, 0, 0, 1), kFind);
}

TEST_F(ReplaceAssignments, OnlineReplacesPendingKeysWithoutUndo)
{
    shell.mode = kAppModeOnline;
    int portsChanged = -1, keysChanged = -1;
    doc.ReplaceKeyAssnAll(kFind, kReplace, ports, portsChanged, keysChanged);
    // Only port 5's key was a pending edit; the intercom replaces the others itself.
    EXPECT_EQ(portsChanged, 1);
    EXPECT_EQ(keysChanged, 1);
    EXPECT_EQ(doc.m_keypanels.Get(2)->GetKeyAssn(3, 0, 1, 0), kFind);
    EXPECT_EQ(doc.m_keypanels.Get(5)->GetKeyAssn(6, 0, 0, 1), kReplace);
    EXPECT_TRUE(shell.undo.empty());
    EXPECT_EQ(Countdown(), FullCountdown());
}

TEST_F(ReplaceAssignments, NoPortsChosen)
{
    ports.SetAll(false);
    int portsChanged = -1, keysChanged = -1;
    doc.ReplaceKeyAssnAll(kFind, kReplace, ports, portsChanged, keysChanged);
    EXPECT_EQ(portsChanged, 0);
    EXPECT_EQ(keysChanged, 0);
    EXPECT_TRUE(shell.undo.empty());
    EXPECT_EQ(Countdown(), FullCountdown());
    EXPECT_EQ(doc.m_keypanels.Get(2)->GetKeyAssn(3, 0, 1, 0), kFind);

    // Without a progress window nothing is sent, the replace still runs.
    shell.withProgress = false;
    shell.progress.Clear();
    // Bit 1 is port 2, which holds the assignment on two keys. The recorded messages were cleared
    // first, or the countdown of the earlier call would still be there.
    ports.SetAt(1, true);
    doc.ReplaceKeyAssnAll(kFind, kReplace, ports, portsChanged, keysChanged);
    EXPECT_EQ(keysChanged, 2);
    EXPECT_TRUE(shell.progress.Messages().empty());
}
