// The MFL-32 and RWS-32 panels: their record, walked by its own header, the
// first-free-page rule, the setters and a paste under each family's rights.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FakeRights.h"
#include "icom/ItemKind.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The four bytes a new panel writes for a key with no assignment. They are not all zero: a key of
// four zero-led bytes such as 00 00 02 00 decodes as port 2, so blank records must be built from
// this constant.
const Bytes kEmptyKey{0x06, 0x00, 0x01, 0x00};

// One row per panel type, so that the same checks run on both. A new family needs only a new row,
// provided its panel class has the same record layout.
struct Family {
    const char* name;
    int kind;
    // The paste test appends endings such as "Key.Assigns", giving "MFL.Key.Assigns". The endings
    // carry no leading dot, so the prefix must end in one.
    std::string prefix; // of the four rights
    int restrictionRight; // the edit right of the family's panels
    // A factory rather than an object, because decoding, pasting and marking all change a panel
    // and each case needs an untouched one.
    std::function<std::unique_ptr<CAssignmentPanel>()> make;
};

std::vector<Family> Families()
{
    return {
        {"MFL-32", ItemKind::MFL32, "MFL.", 16, [] { return std::make_unique<CMFL32>(); }},
        {"RWS-32", ItemKind::RWS32, "RWS.", 15, [] { return std::make_unique<CRWS32>(); }},
    };
}

Bytes Encoded(CAssignmentPanel& panel)
{
    // The 0xEE fill shows up in a comparison with the expected bytes if Encode leaves a byte
    // unwritten; a zero fill would hide that in the many fields that are zero.
    Bytes out(CAssignmentPanel::kRecordSize, 0xEE);
    // The third argument is 0 here. The setters test passes 1 instead, to have the change marks
    // and the modified state dropped by the encoding.
    EXPECT_TRUE(panel.Encode(out, 0, 0, CIntercom()));
    return out;
}

Bytes Repeat(const Bytes& part, int times)
{
    Bytes r;
    for (int i = 0; i < times; ++i)
        r.insert(r.end(), part.begin(), part.end());
    return r;
}

// A record of any shape: P pages per set, lists of L entries, K keys per
// page; keys are port (page + 1), restrict bytes 0xFF, locks 1.
Bytes ShapedRecord(uint8_t pages, const Bytes& list1, const Bytes& list2, uint8_t keys)
{
    // Only the length of list1 goes into the header and stands for both lists, so the two must be
    // equally long for the record to match its own header.
    Bytes r{pages, 8, uint8_t(list1.size()), keys};
    r.insert(r.end(), list1.begin(), list1.end());
    r.insert(r.end(), list2.begin(), list2.end());
    for (int set = 0; set < 2; ++set) {
        for (int p = 0; p < pages; ++p) {
            for (int k = 0; k < keys; ++k) {
                // The third byte carries the port number, so a key tells which page it was read
                // from: KeyAssn{0, 2, 0} can only come from page index 1. Both sets use the same
                // numbers.
                const Bytes key{0x00, 0x00, uint8_t(p + 1), 0x00};
                r.insert(r.end(), key.begin(), key.end());
            }
            // One bit per key, rounded up to whole bytes: 8 keys take 1 byte, 20 keys take 3 and
            // no keys take none. The lock follows directly, so its position depends on the key
            // count.
            r.insert(r.end(), size_t((keys + 7) / 8), 0xFF);
            r.push_back(1);
            r.push_back(0);
        }
    }
    r.insert(r.end(), 8, 0);
    return r;
}

// Everything the panel holds, marks included.
std::string Describe(const CAssignmentPanel& panel)
{
    // Panels are compared through this text, so a mismatch prints readable values. Marks of keys
    // and restrict bits enter as counts per page, while page locks and list entries show each mark
    // itself.
    std::string s;
    for (int set = 0; set < 2; ++set) {
        for (const CAssignmentPanelPage& page : set ? panel.pages2 : panel.pages1) {
            for (const KeyAssn& k : page.keys)
                s += std::to_string(k.assnClass) + "." + std::to_string(k.number) + "." +
                     std::to_string(k.intercom) + " ";
            s += std::to_string(page.restrictBits.Bytes()[0]) + "/" + std::to_string(page.restrictBits.Bytes()[1]) +
                 " " + std::to_string(page.pageLock) + " " + std::to_string(page.keyChanged.GetCount()) + " " +
                 std::to_string(page.restrictChanged.GetCount()) + " " + std::to_string(page.pageLockChanged) + "|";
        }
    }
    for (uint32_t v : panel.panelPage1)
        s += std::to_string(v) + ",";
    for (uint32_t v : panel.panelPage2)
        s += std::to_string(v) + ",";
    for (uint32_t v : panel.panelPageChanged1)
        s += std::to_string(v);
    for (uint32_t v : panel.panelPageChanged2)
        s += std::to_string(v);
    return s + (panel.IsModified(0) ? "M" : "-");
}

} // namespace

TEST(AssignmentPanel, NewRecord)
{
    // A page is 16 keys of 4 bytes, then two restrict bytes, the lock and one more byte, all zero:
    // 68 bytes. Sixteen such pages, with 12 bytes before them and 8 after, make 1108.
    const Bytes page = [] {
        Bytes p = Repeat(kEmptyKey, 16);
        p.insert(p.end(), 4, 0);
        return p;
    }();
    // Four header bytes (8 pages, a fixed 8, 4 list entries, 16 keys), then the two page lists. In
    // a new panel entry 0 shows page 0 and the other three are none, stored as 0xFF.
    Bytes expected{0x08, 0x08, 0x04, 0x10, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
    const Bytes pages = Repeat(page, 16);
    expected.insert(expected.end(), pages.begin(), pages.end());
    expected.insert(expected.end(), 8, 0);
    ASSERT_EQ(expected.size(), 1108u);
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<CAssignmentPanel> panel = f.make();
        EXPECT_EQ(panel->RecordSize(0, CIntercom()), 1108u);
        EXPECT_EQ(Encoded(*panel), expected);
        // One byte too few must be refused before anything is written, which the unchanged 0x5A
        // fill proves.
        Bytes small(1107, 0x5A);
        EXPECT_FALSE(panel->Encode(small, 0, 0, CIntercom()));
        EXPECT_EQ(small, Bytes(1107, 0x5A));
    }
}

TEST(AssignmentPanel, PageListsAndTheFirstFreePage)
{
    struct Case { const char* name; Bytes list; std::array<uint32_t, 4> pages; };
    // Pages run from 0 to 7 and other values become 255, none. Only then is entry 0 filled, if it
    // is none itself. In {8, 254, 7, 0} the first two become none, the others show 7 and 0, so
    // entry 0 gets 1. In {3, 9, 4, 5} entry 0 already has a page and stays 3.
    const Case cases[] = {
        {"panel 0 takes the lowest page the others do not show", {255, 0, 1, 255}, {2, 0, 1, 255}},
        {"a value of 9 is none", {3, 9, 4, 5}, {3, 255, 4, 5}},
        {"all none", {255, 255, 255, 255}, {0, 255, 255, 255}},
        {"values 8 and 254 are none", {8, 254, 7, 0}, {1, 255, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMFL32 panel;
        Bytes record = Encoded(panel);
        // The lists sit at offsets 4 and 8, right behind the header. Both get the same values
        // because the rule works on each list separately.
        std::copy(c.list.begin(), c.list.end(), record.begin() + 4);
        std::copy(c.list.begin(), c.list.end(), record.begin() + 8);
        EXPECT_EQ(panel.Decode(record, 0, ItemKind::MFL32, 1, 0, 0, CIntercom()), 1);
        EXPECT_EQ(panel.panelPage1, c.pages);
        EXPECT_EQ(panel.panelPage2, c.pages);
        // Filling entry 0 while loading is not an edit: it leaves neither a mark nor a modified
        // panel, even where the value differs from the record.
        EXPECT_EQ(panel.panelPageChanged1, (std::array<uint32_t, 4>{}));
        EXPECT_EQ(panel.IsModified(0), 0);

        // Pasted, the list entries are marked; the rule fills panel 0 all the same.
        FakeRights rights;
        CMFL32 pasted;
        EXPECT_EQ(pasted.Decode(record, 0, ItemKind::MFL32, 1, 0, 1, CIntercom()), 1);
        EXPECT_EQ(pasted.panelPage1, c.pages);
        EXPECT_EQ(pasted.panelPageChanged1, (std::array<uint32_t, 4>{1, 1, 1, 1}));
    }
}

TEST(AssignmentPanel, RoundTripMarksNothing)
{
    const CIntercom icom;
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<CAssignmentPanel> panel = f.make();
        // The argument before the set selector is 0 throughout, so these are not user edits and
        // leave no marks. The selector is 1 for pages1 and 0 for pages2. The values touch the last
        // key, page 7 and a key on another intercom.
        panel->SetKeyAssn(0, KeyAssn{0, 5, 0}, 0, 0, 1, icom);
        panel->SetKeyAssn(7, KeyAssn{2, 3, 0}, 15, 0, 0, icom);
        panel->SetKeyAssn(3, KeyAssn{1, 96, 2}, 9, 0, 1, icom);
        // This setter takes the key first and the page second, the reverse of SetKeyAssn and the
        // query methods. Here it is key 9 of page 3.
        panel->SetKeyRestricted(9, 3, 1, 0, 1);
        panel->SetKeyRestricted(15, 7, 1, 0, 0);
        panel->pages2[5].pageLock = 1;
        panel->SetPanelPage(0, 4, 0, 1);
        panel->SetPanelPage(3, 7, 0, 0);
        panel->SetPanelPage(0, 6, 0, 0);
        const Bytes record = Encoded(*panel);

        std::unique_ptr<CAssignmentPanel> back = f.make();
        EXPECT_EQ(back->Decode(record, 0, f.kind, 1, 0, 0, icom), 1);
        EXPECT_EQ(Describe(*back), Describe(*panel));
        EXPECT_EQ(Encoded(*back), record);
        // Entry 0 of the first list is at 4 + 0, and entry 3 of the second at 8 + 3. Fixed offsets
        // catch an encoder and decoder that swap the lists in the same way, which the round trip
        // alone would miss.
        EXPECT_EQ(record[4], 4);
        EXPECT_EQ(record[11], 7);
    }
}

TEST(AssignmentPanel, SettersAndOutOfRangePages)
{
    const CIntercom icom;
    CRWS32 panel;
    // Starts with a non-empty value, so the check fails if a read outside the panel leaves the
    // caller's variable alone instead of emptying it.
    KeyAssn out{1, 2, 3};
    panel.GetKeyAssn(out, 8, 0, 1);
    EXPECT_EQ(out, KeyAssn::Empty()) << "page 8";
    // Just outside each end of the valid ranges, pages 0 to 7 and keys 0 to 15.
    const std::pair<int, int> outside[] = {{8, 0}, {-1, 0}, {0, 16}, {0, -1}};
    for (const auto& [page, key] : outside) {
        SCOPED_TRACE(std::to_string(page) + "/" + std::to_string(key));
        EXPECT_FALSE(panel.SetKeyAssn(page, KeyAssn{0, 5, 0}, key, 1, 1, icom));
        EXPECT_FALSE(panel.SetKeyRestricted(key, page, 1, 1, 1));
        EXPECT_EQ(panel.IsKeyRestricted(page, key, 1), 0);
        EXPECT_EQ(panel.IsKeyChanged(page, key, 1), 0);
    }
    // The refused calls above were flagged as user edits, yet a rejected page or key must not
    // count as a modification.
    EXPECT_EQ(panel.IsModified(0), 0);
    EXPECT_FALSE(panel.SetPanelPage(4, 1, 1, 1)) << "index 4";
    EXPECT_FALSE(panel.SetPanelPage(1, 8, 1, 1)) << "page 8";
    EXPECT_EQ(panel.IsPanelPageChanged(4, 1), 0);

    // A user edit marks the panel even when nothing changes, the key only on a change.
    EXPECT_FALSE(panel.SetKeyAssn(2, KeyAssn::Empty(), 4, 1, 0, icom));
    // The setter's result says whether the value changed, and the key mark follows it; the
    // modified state follows the user flag alone.
    EXPECT_EQ(panel.IsKeyChanged(2, 4, 0), 0);
    EXPECT_NE(panel.IsModified(0), 0);
    EXPECT_TRUE(panel.SetKeyAssn(2, KeyAssn{0, 5, 0}, 4, 1, 0, icom));
    EXPECT_EQ(panel.IsKeyChanged(2, 4, 0), 1);
    EXPECT_EQ(panel.IsKeyChanged(2, 4, 1), 0) << "the other set";
    EXPECT_TRUE(panel.SetKeyRestricted(4, 2, 1, 1, 0));
    EXPECT_EQ(panel.IsRestrictChanged(2, 4, 0), 1);
    // 255 is accepted as a page value although 8 is not. False here means only that the entry
    // already held it.
    EXPECT_FALSE(panel.SetPanelPage(1, 255, 1, 0)) << "already none";
    EXPECT_TRUE(panel.SetPanelPage(1, 3, 1, 0));
    EXPECT_EQ(panel.IsPanelPageChanged(1, 0), 1);

    // Copies take every mark and the modified state; clearing drops them.
    CRWS32 copy;
    copy = panel;
    EXPECT_EQ(Describe(copy), Describe(panel));
    Bytes record(CAssignmentPanel::kRecordSize);
    // Passing 1 as the third argument drops the marks once the record is written, so marks show
    // what has changed since then.
    panel.Encode(record, 0, 1, icom);
    EXPECT_EQ(panel.IsKeyChanged(2, 4, 0), 0);
    EXPECT_EQ(panel.IsPanelPageChanged(1, 0), 0);
    EXPECT_EQ(panel.IsModified(0), 0);
    // The copy still has the marks from the first assignment, so this also shows that assigning a
    // clean panel overwrites old marks rather than adding to them.
    copy = panel;
    EXPECT_EQ(copy.IsModified(0), 0);
    EXPECT_EQ(Describe(copy), Describe(panel));
}

TEST(AssignmentPanel, PasteUnderTheFamilysRights)
{
    const CIntercom icom;
    struct Case {
        const char* name;
        std::vector<std::string> withheld; // right endings
        bool keys, restricts, locks, pageMap, modified;
    };
    // Restrict bits need two rights, the one for key assigns and the one for key restricts, so
    // withholding the first blocks both parts. The panel ends up modified if at least one part was
    // let in.
    const Case cases[] = {
        {"every right: every part marked", {}, true, true, true, true, true},
        {"without key assigns: no keys, no restrict bits", {"Key.Assigns"}, false, false, true, true, true},
        {"without key restricts", {"Key.Restricts"}, true, false, true, true, true},
        {"without setup restricts: no page locks", {"Setup.Restricts"}, true, true, false, true, true},
        {"without the page map", {"Setup.Page.Map"}, true, true, true, false, true},
        {"none of the four", {"Key.Assigns", "Key.Restricts", "Setup.Restricts", "Setup.Page.Map"}, false, false,
         false, false, false},
    };
    for (const Family& f : Families()) {
        // The record to paste: key 3 of page 1 of set 1 is port 9, every
        // restrict bit of page 1 set, page 1 locked, list 3, 1, 2, 0.
        std::unique_ptr<CAssignmentPanel> source = f.make();
        source->SetKeyAssn(1, KeyAssn{0, 9, 0}, 3, 0, 1, icom);
        for (int k = 0; k < 16; ++k)
            source->SetKeyRestricted(k, 1, 1, 0, 1);
        source->pages1[1].pageLock = 1;
        // Gives the first list 3, 0, 1, 2 for i from 0 to 3. Entry 0 must differ from the 0 of a
        // new panel, or the page map check could not tell a pasted list from a withheld one.
        for (int i = 0; i < 4; ++i)
            source->SetPanelPage(i, uint32_t((i + 3) % 4), 0, 1);
        const Bytes record = Encoded(*source);

        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            FakeRights rights;
            for (const std::string& ending : c.withheld)
                rights.Withhold(f.prefix + ending);
            std::unique_ptr<CAssignmentPanel> panel = f.make();
            // The result is 1 even when all four rights are withheld: the paste is accepted but
            // brings nothing in. Only a panel that is barred as a whole, tested further down,
            // gives 0.
            EXPECT_EQ(panel->Decode(record, 0, f.kind, 2, 0, 1, icom), 1);
            KeyAssn key;
            panel->GetKeyAssn(key, 1, 3, 1);
            EXPECT_EQ(key == (KeyAssn{0, 9, 0}), c.keys);
            EXPECT_EQ(panel->IsKeyChanged(0, 0, 1) == 1, c.keys) << "unchanged keys are marked too";
            EXPECT_EQ(panel->IsKeyChanged(7, 15, 0) == 1, c.keys);
            // Key 12 has its bit in the second restrict byte, so both bytes have to be pasted.
            EXPECT_EQ(panel->IsKeyRestricted(1, 12, 1) == 1, c.restricts);
            EXPECT_EQ(panel->IsRestrictChanged(0, 0, 1) == 1, c.restricts);
            EXPECT_EQ(panel->pages1[1].pageLock == 1, c.locks);
            EXPECT_EQ(panel->pages2[0].pageLockChanged == 1, c.locks);
            EXPECT_EQ(panel->panelPage1[0] == 3, c.pageMap);
            // The second list of the source is that of a new panel, so entry 3 is none before and
            // after. A paste marks it regardless of whether its value changed.
            EXPECT_EQ(panel->IsPanelPageChanged(3, 0) == 1, c.pageMap);
            EXPECT_EQ(panel->IsModified(0) != 0, c.modified);
        }

        // A panel the user may not use, and no profile at all.
        for (int loaded = 0; loaded < 2; ++loaded) {
            SCOPED_TRACE(std::string(f.name) + (loaded ? ": restricted panel" : ": no profile"));
            FakeRights rights;
            rights.loaded = loaded != 0;
            // The 2 matches the fourth argument of the Decode below; that is how the restriction
            // finds this panel. With no profile loaded the paste is refused as well, and in both
            // rounds the panel must stay as it was.
            rights.RestrictItem(f.restrictionRight, 2);
            std::unique_ptr<CAssignmentPanel> panel = f.make();
            const std::string before = Describe(*panel);
            EXPECT_EQ(panel->Decode(record, 0, f.kind, 2, 0, 1, icom), 0);
            EXPECT_EQ(Describe(*panel), before);
        }
    }
}

TEST(AssignmentPanel, KeysTheUserMayNotUse)
{
    const CIntercom icom;
    CMFL32 source;
    source.SetKeyAssn(0, KeyAssn{0, 5, 0}, 0, 0, 1, icom);
    source.SetKeyAssn(0, KeyAssn{0, 6, 0}, 1, 0, 1, icom);
    const Bytes record = Encoded(source);
    FakeRights rights;
    rights.RestrictItem(18, 5); // port 5 may not be assigned
    // The paste flag is 0 in both rounds, so the filtering of keys hangs on the apply argument
    // alone. With 0 port 5 loads as stored; with 1 that key becomes empty while port 6 beside it
    // is kept.
    for (int apply = 0; apply < 2; ++apply) {
        SCOPED_TRACE(apply);
        CMFL32 panel;
        EXPECT_EQ(panel.Decode(record, 0, ItemKind::MFL32, 1, apply, 0, icom), 1);
        KeyAssn key;
        panel.GetKeyAssn(key, 0, 0, 1);
        EXPECT_EQ(key, (apply ? KeyAssn::Empty() : KeyAssn{0, 5, 0}));
        panel.GetKeyAssn(key, 0, 1, 1);
        EXPECT_EQ(key, (KeyAssn{0, 6, 0}));
    }
}

TEST(AssignmentPanel, RecordsAreWalkedByTheirHeader)
{
    const CIntercom icom;
    struct Case {
        const char* name;
        Bytes record;
        int result;
        std::function<void(const CAssignmentPanel&)> check;
    };
    // The size a record needs comes from its header, not from kRecordSize. Two pages of 8 keys
    // need 4 + 4 + 4 * 35 + 8 = 156 bytes and load, though far below 1108. With no pages, keys or
    // lists the minimum is 12, so the 11-byte case is short.
    const Case cases[] = {
        {"eight keys: the page lock is not a restrict bit", ShapedRecord(2, {1, 0}, {0, 1}, 8), 1,
         [](const CAssignmentPanel& p) {
             EXPECT_EQ(p.pages1[0].restrictBits.Bytes()[0], 0xFF);
             // Eight keys have one restrict byte, and the next byte is the lock, 1. Reading two
             // restrict bytes regardless of the key count would put that 1 here.
             EXPECT_EQ(p.pages1[0].restrictBits.Bytes()[1], 0x00);
             EXPECT_EQ(p.pages1[1].pageLock, 1);
             KeyAssn k;
             p.GetKeyAssn(k, 1, 7, 0);
             EXPECT_EQ(k, (KeyAssn{0, 2, 0}));
             p.GetKeyAssn(k, 1, 8, 0);
             EXPECT_EQ(k, KeyAssn::Empty()) << "not in the record";
             EXPECT_EQ(p.pages1[2].pageLock, 0) << "not in the record";
             EXPECT_EQ(p.panelPage1[0], 1u);
             EXPECT_EQ(p.panelPage1[2], 255u) << "not in the record";
         }},
        {"20 keys, 9 pages, 6 list entries: the extra ones passed over",
         ShapedRecord(9, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, 20), 1,
         [](const CAssignmentPanel& p) {
             KeyAssn k;
             p.GetKeyAssn(k, 7, 15, 1);
             EXPECT_EQ(k, (KeyAssn{0, 8, 0}));
             // Each page takes 85 bytes here, so set 2 starts at 4 + 12 + 9 * 85 = 781. Skipping
             // only the eight pages the panel can hold would land on the ninth page and give port
             // 9.
             p.GetKeyAssn(k, 0, 0, 0);
             EXPECT_EQ(k, (KeyAssn{0, 1, 0})) << "set 2 starts after the ninth page of set 1";
             EXPECT_EQ(p.panelPage1, (std::array<uint32_t, 4>{1, 2, 3, 4}));
             // The second list starts after all six entries of the first. Stepping over four would
             // give 5, 6, 6, 5.
             EXPECT_EQ(p.panelPage2, (std::array<uint32_t, 4>{6, 5, 4, 3}));
             // The record has three restrict bytes of 0xFF, 24 bits, of which only those of the 16
             // keys are kept.
             EXPECT_EQ(p.pages2[7].restrictBits.GetCount(), 16);
         }},
        {"no keys, no pages, no list", ShapedRecord(0, {}, {}, 0), 1, nullptr},
        {"a page short of its header", [] {
             Bytes r = ShapedRecord(2, {1, 0}, {0, 1}, 8);
             // A single byte below the 156 its header asks for is enough to be refused.
             r.pop_back();
             return r;
         }(), kDecodeShortRecord, nullptr},
        {"a header only", {8, 8, 4, 16}, kDecodeShortRecord, nullptr},
        {"no pages but without the closing bytes", {0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kDecodeShortRecord, nullptr},
        {"three bytes", {8, 8, 4}, kDecodeShortRecord, nullptr},
        {"empty", {}, kDecodeShortRecord, nullptr},
        {"a full record cut by one", [] {
             CMFL32 p;
             Bytes r = Encoded(p);
             r.pop_back();
             return r;
         }(), kDecodeShortRecord, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMFL32 panel;
        // Makes the panel differ from a new one, so a failed Decode that resets it first would be
        // noticed.
        panel.SetKeyRestricted(3, 0, 1, 0, 0);
        const std::string before = Describe(panel);
        EXPECT_EQ(panel.Decode(c.record, 0, ItemKind::MFL32, 1, 0, 0, icom), c.result);
        if (c.check)
            c.check(panel);
        if (c.result != 1) {
            EXPECT_EQ(Describe(panel), before);
        }
    }
}

TEST(AssignmentPanel, RandomRecordsStayInsideTheirBytes)
{
    // The fixed seed repeats the sequence on each run, so the round number in a failure message
    // leads back to the same record.
    std::mt19937 random(74);
    const CIntercom icom;
    FakeRights rights;
    rights.Withhold("RWS.Key.Restricts");
    for (int round = 0; round < 1500; ++round) {
        Bytes record;
        if (round % 2) {
            record.resize(random() % 1200);
        } else {
            // A plausible header, random everything else.
            record = ShapedRecord(uint8_t(random() % 10), Bytes(random() % 6, 3), Bytes(0), uint8_t(random() % 20));
            record.resize(record.size() + random() % 20 - 10); // around the size its header implies
            record[2] = uint8_t(random() % 8);
        }
        // Even rounds keep their four header bytes, so that the walk gets past the header often
        // enough; odd rounds are noise from the first byte.
        for (size_t i = round % 2 ? 0 : 4; i < record.size(); ++i)
            record[i] = uint8_t(random());
        CRWS32 panel;
        const std::string before = Describe(panel);
        // Applying rights and pasting vary independently: round 3 only applies, round 4 only
        // pastes, round 12 does both. Pastes fall on even rounds, the ones with a plausible
        // header.
        const int result = panel.Decode(record, 0, ItemKind::RWS32, 1, round % 3 == 0, round % 4 == 0, icom);
        // Whatever the reason for the refusal, nothing may have been written by then.
        if (result != 1) {
            EXPECT_EQ(Describe(panel), before) << "round " << round;
            continue;
        }
        // The list bytes are random, so values from 8 to 254 do turn up and must have become none.
        for (const std::array<uint32_t, 4>& list : {panel.panelPage1, panel.panelPage2})
            for (uint32_t v : list)
                ASSERT_TRUE(v < 8 || v == 255) << "round " << round;
        // A new panel has no restrict bits, so with the right withheld a paste must leave the
        // count at 0 although the record's bits are random.
        if (round % 4 == 0) {
            EXPECT_EQ(panel.pages1[0].restrictBits.GetCount(), 0) << "restricts withheld";
        }
    }
}
