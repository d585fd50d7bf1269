/*
 * Checks the set of key labels by itself and then as a keypanel uses it, where edits mark what has
 * changed and rights decide whether a record is kept. The helpers build label records byte by
 * byte, so that reading and writing are each compared with bytes the code under test did not
 * produce. The first tests go straight to the set. The fixture tests go through a keypanel that
 * starts with labels enabled and nothing marked, because without enabling a record would be
 * consumed but not kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedRestore.h"
#include "FakeRights.h"
#include "ScriptedPrompt.h"
#include "model/Keypanel.h"
#include "model/KeyLabelSet.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Entry {
    int page, key;
    std::string text;
};

// Port and count go high byte first, then each entry as page, key and text: two entries with
// eight-character texts make 4 + 2 * 10 = 24 bytes. The count is taken from the caller and not
// from entries, so a record can claim more than it holds. Texts are not padded here; a valid
// record needs them eight characters long.
Bytes LabelRecord(int port, int count, const std::vector<Entry>& entries)
{
    Bytes r{uint8_t(port >> 8), uint8_t(port), uint8_t(count >> 8), uint8_t(count)};
    for (const Entry& e : entries) {
        r.push_back(uint8_t(e.page));
        r.push_back(uint8_t(e.key));
        r.insert(r.end(), e.text.begin(), e.text.end());
    }
    return r;
}

std::string Label(const CKeyLabelSet& set, int page, int key)
{
    std::string text;
    return set.GetLabel(page, key, text) ? text : "<none>";
}

// Four pages of 16 keys decide which labels a record may carry, and the limit of 3 labels is what
// LimitWarning runs into.
CIntercom LabelIntercom()
{
    CIntercom icom;
    icom.pagesPerPort = 4;
    icom.keysPerPage = 16;
    icom.keyLabelsPerPort = 3;
    return icom;
}

} // namespace

TEST(KeyLabelSet, PageAndKeyAreNeverMixedUp)
{
    CKeyLabelSet set;
    EXPECT_TRUE(set.SetLabel("ONE-TWO", 1, 2));
    // Texts are held padded to eight characters, so seven come back with one space.
    EXPECT_EQ(Label(set, 1, 2), "ONE-TWO ");
    EXPECT_EQ(Label(set, 2, 1), "<none>");
    EXPECT_FALSE(set.RemoveLabel(2, 1));

    // The same through the record: page 1 key 2 read, asked as page 1 key 2.
    CKeyLabelSet read;
    read.Read(LabelRecord(7, 1, {{1, 2, "RECORDED"}}));
    EXPECT_EQ(Label(read, 1, 2), "RECORDED");
    EXPECT_EQ(Label(read, 2, 1), "<none>");
    const CIntercom icom = LabelIntercom();
    Bytes out(read.RecordSize(icom));
    // Four header bytes and one entry of ten make 14, which puts the entry's page at byte 4 and
    // its key at byte 5.
    ASSERT_EQ(read.Write(7, out, icom), 14u);
    EXPECT_EQ(out[4], 1) << "page";
    EXPECT_EQ(out[5], 2) << "key";
}

TEST(KeyLabelSet, SetAndRemove)
{
    CKeyLabelSet set;
    EXPECT_TRUE(set.SetLabel("A-VERY-LONG-LABEL", 0, 0));
    EXPECT_EQ(Label(set, 0, 0), "A-VERY-L");
    // The comparison is made on the stored form: the 17 characters above were cut to these eight,
    // so this sets nothing new.
    EXPECT_FALSE(set.SetLabel("A-VERY-L", 0, 0)) << "same text";
    EXPECT_TRUE(set.SetLabel("B", 0, 0));
    EXPECT_EQ(Label(set, 0, 0), "B       ");
    EXPECT_FALSE(set.SetLabel("X", 256, 0)) << "no record carries page 256";
    EXPECT_FALSE(set.SetLabel("X", 0, -1));
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_TRUE(set.RemoveLabel(0, 0));
    EXPECT_FALSE(set.RemoveLabel(0, 0));
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(KeyLabelSet, Read)
{
    struct Case {
        const char* name;
        Bytes record;
        int consumed;
        int count;
    };
    const std::vector<Entry> two{{0, 3, "NEW-0-3 "}, {2, 15, "NEW-2-15"}};
    const Bytes full = LabelRecord(1, 2, two);
    Bytes withTail = full;
    withTail.push_back(0xAA); // bytes after the record are not the set's
    // Every case starts with labels on 0/3 and 1/1, so a good record with two entries ends at 3,
    // and a refused one must leave 2 without taking the entries that did fit.
    const Case cases[] = {
        {"count 0 is four bytes and adds nothing", LabelRecord(1, 0, {}), 4, 2},
        {"two entries: one replaced, one added", full, 24, 3},
        {"bytes after the record", withTail, 24, 3},
        {"count beyond the bytes given", LabelRecord(1, 3, two), kDecodeShortRecord, 2},
        {"count of 65535 with two entries", LabelRecord(1, 65535, two), kDecodeShortRecord, 2},
        {"cut inside an entry", Bytes(full.begin(), full.end() - 1), kDecodeShortRecord, 2},
        {"no count", Bytes{0, 1, 0}, kDecodeShortRecord, 2},
        {"nothing", Bytes{}, kDecodeShortRecord, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKeyLabelSet set;
        set.SetLabel("OLD-0-3", 0, 3);
        set.SetLabel("OLD-1-1", 1, 1);
        EXPECT_EQ(set.Read(c.record), c.consumed);
        EXPECT_EQ(set.GetCount(), c.count);
        EXPECT_EQ(Label(set, 1, 1), "OLD-1-1 ") << "entries already held stay";
        // Count 0 consumes 4 bytes and changes nothing, so the new text is expected just where
        // entries were consumed.
        EXPECT_EQ(Label(set, 0, 3), c.consumed > 4 ? "NEW-0-3 " : "OLD-0-3 ");
    }
}

TEST(KeyLabelSet, WriteGoesPageByPageAndCountsWhatItWrites)
{
    const CIntercom icom = LabelIntercom();
    CKeyLabelSet set;
    // The labels are set in a different order from the one expected in the record, page 0 before
    // page 1 and key 2 before key 9.
    set.SetLabel("P1K0", 1, 0);
    set.SetLabel("P0K9", 0, 9);
    set.SetLabel("P0K2", 0, 2);
    set.SetLabel("P9K0", 9, 0);   // a page the intercom does not have
    set.SetLabel("P0K20", 0, 20); // a key it does not have
    // 4 + 3 * 10: the labels on page 9 and on key 20 stay in the set but are left out of both the
    // size and the count.
    EXPECT_EQ(set.RecordSize(icom), 34u);
    Bytes out(40, 0xEE);
    ASSERT_EQ(set.Write(0x0123, out, icom), 34u);
    const Bytes expected = LabelRecord(0x0123, 3, {{0, 2, "P0K2    "}, {0, 9, "P0K9    "}, {1, 0, "P1K0    "}});
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 34), expected);
    // The byte after the record keeps its fill, so Write stays within the size it returns even
    // when the buffer is larger.
    EXPECT_EQ(out[34], 0xEE);

    CKeyLabelSet back;
    EXPECT_EQ(back.Read(Bytes(out.begin(), out.begin() + 34)), 34);
    EXPECT_EQ(back.GetCount(), 3);

    Bytes small(33, 0);
    // One byte too few gives 0 and an untouched buffer, not a partial record.
    EXPECT_EQ(set.Write(1, small, icom), 0u);
    EXPECT_EQ(small, Bytes(33, 0));
    CKeyLabelSet empty;
    Bytes header(4, 0xEE);
    EXPECT_EQ(empty.Write(2, header, icom), 4u);
    EXPECT_EQ(header, (Bytes{0, 2, 0, 0}));
}

class KeypanelLabels : public testing::Test {
protected:
    KeypanelLabels() : icom(LabelIntercom()), panel(4) { panel.EnableKeyLabels(1, 0); }

    CIntercom icom;
    CKeypanel panel;
};

TEST_F(KeypanelLabels, SetKeyLabelMarksTheKeyAndTheKeypanel)
{
    EXPECT_TRUE(panel.SetKeyLabel("CAM", 2, 5, 1, 0, icom));
    EXPECT_TRUE(panel.TestSetupPageBit(2, 5));
    EXPECT_FALSE(panel.TestSetupPageBit(2, 4));
    EXPECT_EQ(panel.keyLabelsChanged, 1);
    EXPECT_TRUE(panel.IsModified(0));
    std::string text;
    ASSERT_TRUE(panel.GetKeyLabel(2, 5, text));
    EXPECT_EQ(text, "CAM     ");

    CKeypanel quiet(4);
    quiet.EnableKeyLabels(1, 0);
    // With notify 0 the label is stored all the same, but neither the key nor the keypanel is
    // marked.
    EXPECT_TRUE(quiet.SetKeyLabel("CAM", 2, 5, 0, 0, icom));
    EXPECT_FALSE(quiet.TestSetupPageBit(2, 5));
    EXPECT_FALSE(quiet.IsModified(0));
    EXPECT_FALSE(quiet.SetKeyLabel("CAM", 4, 5, 1, 0, icom)) << "the keypanel has pages 0 to 3";
}

TEST_F(KeypanelLabels, BlankLabelRemoves)
{
    EXPECT_FALSE(panel.SetKeyLabel("        ", 0, 1, 1, 0, icom)) << "nothing to remove";
    EXPECT_FALSE(panel.TestSetupPageBit(0, 1));
    EXPECT_FALSE(panel.IsModified(0));

    // Stored with notify 0, so the marks found after the next call come from the removal alone.
    panel.SetKeyLabel("X", 0, 1, 0, 0, icom);
    EXPECT_TRUE(panel.SetKeyLabel("", 0, 1, 1, 0, icom)) << "an empty text is a blank label";
    EXPECT_TRUE(panel.TestSetupPageBit(0, 1));
    EXPECT_TRUE(panel.IsModified(0));
    std::string text;
    EXPECT_FALSE(panel.GetKeyLabel(0, 1, text));
}

TEST_F(KeypanelLabels, LimitWarning)
{
    // These three reach keyLabelsPerPort, so the next label on a new key is the first one over the
    // limit.
    for (int key = 0; key < 3; ++key)
        panel.SetKeyLabel("L", 0, key, 1, 1, icom);
    ScriptedPrompt prompt;

    // The flag is a global that an OK answer turns to 0, so it has to be 1 at this point for the
    // checks below.
    const ScopedValue warningOn(KeyLabelLimitWarningEnabled, 1);
    prompt.Answer(AnswerCancel);
    // Cancel stores nothing and leaves the flag on, so the same edit asks again.
    EXPECT_FALSE(panel.SetKeyLabel("FOURTH", 1, 0, 1, 1, icom));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "This keypanel already has as many key labels as are allowed by the current intercom configuration.  "
              "If you send these changes to the intercom, one or more of the key labels to be added to this panel "
              "will NOT be added.");
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
    EXPECT_EQ(panel.Labels().GetCount(), 3);
    EXPECT_EQ(KeyLabelLimitWarningEnabled, 1);

    // Changing a key that has a label asks nothing.
    EXPECT_TRUE(panel.SetKeyLabel("CHANGED", 0, 1, 1, 1, icom));
    EXPECT_EQ(prompt.asked.size(), 1u);

    prompt.Answer(AnswerOk);
    EXPECT_TRUE(panel.SetKeyLabel("FOURTH", 1, 0, 1, 1, icom));
    // The limit only warns: after OK the set holds 4 labels where the intercom allows 3, and the
    // flag goes off.
    EXPECT_EQ(panel.Labels().GetCount(), 4);
    EXPECT_EQ(KeyLabelLimitWarningEnabled, 0);

    // Without warn (the flag the view passes is now 0) nobody is asked.
    EXPECT_TRUE(panel.SetKeyLabel("FIFTH", 1, 1, 1, KeyLabelLimitWarningEnabled, icom));
    EXPECT_EQ(prompt.asked.size(), 2u);
}

TEST_F(KeypanelLabels, DisablingRemovesLabelsAndTheirMarks)
{
    panel.SetKeyLabel("A", 0, 0, 1, 0, icom);
    panel.SetKeyLabel("B", 3, 15, 1, 0, icom);
    // Clears the marks of A and B, so that C is the one label with a mark when labels are
    // disabled.
    panel.ClearChanges();
    panel.SetKeyLabel("C", 1, 1, 1, 0, icom);

    panel.EnableKeyLabels(0, 1);
    EXPECT_EQ(panel.keyLabelsEnabled, 0);
    // The keypanel's own flag stays set although the marks of the single keys are gone.
    EXPECT_EQ(panel.keyLabelsChanged, 1);
    EXPECT_EQ(panel.Labels().GetCount(), 0);
    EXPECT_FALSE(panel.TestSetupPageBit(1, 1));
    std::string text;
    EXPECT_FALSE(panel.GetKeyLabel(0, 0, text));

    // Enabling again (or enabling what is enabled) removes nothing.
    panel.EnableKeyLabels(1, 0);
    panel.SetKeyLabel("D", 0, 0, 0, 0, icom);
    panel.EnableKeyLabels(1, 1);
    EXPECT_EQ(panel.Labels().GetCount(), 1);
}

TEST_F(KeypanelLabels, GetKeyLabelIsSilentWhileDisabled)
{
    CKeypanel off(4);
    const Bytes record = LabelRecord(1, 1, {{0, 0, "HIDDEN  "}});
    // The result is 4 + 10 bytes even though nothing is stored, so a caller can still step to what
    // follows the record.
    EXPECT_EQ(off.ReadKeyLabels(0, record), 14) << "consumed even when not kept";
    EXPECT_EQ(off.Labels().GetCount(), 0);
    std::string text;
    EXPECT_FALSE(off.GetKeyLabel(0, 0, text));
}

TEST_F(KeypanelLabels, ReadKeyLabels)
{
    const Bytes record = LabelRecord(1, 2, {{0, 0, "FIRST   "}, {3, 2, "SECOND  "}});
    struct Case {
        const char* name;
        int notify;
        std::vector<const char*> withheld;
        bool kept;
    };
    // With notify 1 either of the two rights is enough; with notify 0 the rights do not matter.
    const Case cases[] = {
        {"setup data", 0, {"KP.Key.Labels", "KP.Talk.Assigns"}, true},
        {"merge with the label right", 1, {"KP.Talk.Assigns"}, true},
        {"merge with the talk right", 1, {"KP.Key.Labels"}, true},
        {"merge with neither", 1, {"KP.Key.Labels", "KP.Talk.Assigns"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        for (const char* r : c.withheld)
            rights.Withhold(r);
        CKeypanel kp(4);
        kp.EnableKeyLabels(1, 0);
        kp.SetKeyLabel("OLD", 1, 1, 0, 0, icom);
        EXPECT_EQ(kp.ReadKeyLabels(c.notify, record), 24);
        std::string text;
        EXPECT_EQ(kp.GetKeyLabel(3, 2, text), c.kept);
        // Unlike CKeyLabelSet::Read, which adds to what is held, the keypanel drops its old labels
        // when it keeps a record.
        EXPECT_EQ(kp.GetKeyLabel(1, 1, text), !c.kept) << "a kept record replaces the labels";
        const bool marked = c.kept && c.notify;
        // A kept merge marks all 16 keys of every page, not just the two in the record, since
        // labels the record lacks, such as OLD on 1/1, are gone too.
        for (int page = 0; page < 4; ++page)
            EXPECT_EQ(kp.GetSetupPage(page)->labelChanged.GetCount(), marked ? 16 : 0);
        EXPECT_EQ(kp.IsModified(0) != 0, marked);
    }

    // A short record is refused and the labels stay.
    panel.SetKeyLabel("STAYS", 0, 0, 0, 0, icom);
    // 21 of 24 bytes. The refusal comes before the old labels are dropped and before anything is
    // marked, even with notify 1.
    EXPECT_EQ(panel.ReadKeyLabels(1, Bytes(record.begin(), record.end() - 3)), kDecodeShortRecord);
    std::string text;
    ASSERT_TRUE(panel.GetKeyLabel(0, 0, text));
    EXPECT_EQ(text, "STAYS   ");
    EXPECT_FALSE(panel.TestSetupPageBit(0, 0));
}

TEST_F(KeypanelLabels, WriteKeyLabelsClearsLabelMarksOnRequest)
{
    panel.SetKeyLabel("A", 0, 0, 1, 0, icom);
    panel.SetKeyLabel("B", 2, 7, 1, 0, icom);
    Bytes out(24);
    EXPECT_EQ(panel.WriteKeyLabels(out, 9, 0, icom), 24u);
    EXPECT_TRUE(panel.TestSetupPageBit(2, 7));
    Bytes tooSmall(23);
    // 23 bytes is one too few for two labels. The marks must outlive a failed write, or changes
    // that were never put in a record would no longer count as pending.
    EXPECT_EQ(panel.WriteKeyLabels(tooSmall, 9, 1, icom), 0u);
    EXPECT_TRUE(panel.TestSetupPageBit(2, 7)) << "nothing written, nothing cleared";
    EXPECT_EQ(panel.WriteKeyLabels(out, 9, 1, icom), 24u);
    EXPECT_FALSE(panel.TestSetupPageBit(0, 0));
    EXPECT_FALSE(panel.TestSetupPageBit(2, 7));
    EXPECT_EQ(out, LabelRecord(9, 2, {{0, 0, "A       "}, {2, 7, "B       "}}));
}
