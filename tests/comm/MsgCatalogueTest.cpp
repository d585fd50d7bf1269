/*
 * Checks the message catalogue against itself, against the lookups that read it and against the
 * link's control slot table. Walks over MessageCatalogue() test rules that hold for whole groups
 * of entries, while fixed lists pin codes that break a rule or that no rule yields. Entries refer
 * to one another and to slots by number, with -1 for none in pairedCode and controlSlot, so the
 * tests resolve those numbers through FindMessageCode and ControlSlotCode and compare both ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "comm/MsgCatalogue.h"
#include "comm/RequestMgrTable.h"

TEST(MsgCatalogue, OneEntryAndOneNamePerCode)
{
    std::set<std::string> names;
    // Starts below 0 because 0 is itself a catalogued code and must pass the first comparison.
    int previous = -1;
    for (const MsgCatalogueEntry& e : MessageCatalogue()) {
        SCOPED_TRACE(e.code);
        EXPECT_GT(e.code, previous) << "ascending, no code twice";
        previous = e.code;
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_NE(std::string(e.payload), "");
        // Compares addresses, so the lookup must return the catalogue's own entry and not a copy
        // with equal fields.
        EXPECT_EQ(FindMessageCode(e.code), &e);
        EXPECT_STREQ(MessageCodeName(e.code), e.name);
        // Only the internal codes lie outside what the wire carries.
        EXPECT_EQ(e.code >= 280, e.direction == MsgDirection::Internal);
    }
    // The list probes gaps in the numbering, the neighbours of known codes (284 follows 283, 1026
    // precedes 1027) and -1, which must find nothing because it marks a missing pair.
    for (int unknown : {2, 61, 99, 100, 108, 216, 284, 1023, 1026, -1})
        EXPECT_EQ(FindMessageCode(unknown), nullptr) << unknown;
    EXPECT_STREQ(MessageCodeName(2), "");
    EXPECT_STREQ(MessageCodeName(MsgCode::QueryAlphas), "QueryAlphas");
}

TEST(MsgCatalogue, QueryCodeReadsWhatTheNextCodeWrites)
{
    int pairs = 0;
    for (const MsgCatalogueEntry& e : MessageCatalogue()) {
        if (e.direction != MsgDirection::Request || e.pairedCode < 0)
            continue;
        SCOPED_TRACE(e.name);
        ++pairs;
        const MsgCatalogueEntry* write = FindMessageCode(e.pairedCode);
        ASSERT_NE(write, nullptr);
        EXPECT_EQ(write->direction, MsgDirection::Write);
        // The three pairs that break the "write is query plus one" rule: 71 skips over the live
        // write 72, and 181 and 202 pair with 183 and 79. A new irregular pair has to be added
        // here.
        const bool exception = (e.code == 71 && write->code == 73) || (e.code == 181 && write->code == 183) ||
                               (e.code == 202 && write->code == 79);
        if (!exception) {
            EXPECT_EQ(write->code, e.code + 1);
        }
        // The write names its query back (of the two keypanel type queries, the configured one).
        if (e.code != 181 && e.code != 202) {
            EXPECT_EQ(write->pairedCode, e.code);
        }
    }
    // Guards against an empty pass: if the filter above matched no entry, every check in the loop
    // would be skipped and the test would still succeed.
    EXPECT_GT(pairs, 70);
    // The live writes have no query of their own.
    EXPECT_EQ(FindMessageCode(72)->pairedCode, -1);
    EXPECT_EQ(FindMessageCode(254)->pairedCode, -1);
}

TEST(MsgCatalogue, ExtendedFormsOfTheResourceFamilies)
{
    const int bases[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 57, 58, 59, 60, 65, 66, 74, 75, 76, 77, 89, 90, 113};
    int families = 0;
    for (int base : bases) {
        SCOPED_TRACE(base);
        const int extended = ExtendedCodeOf(base);
        // ExtendedCodeOf returns its argument when there is no extended form, so an unchanged
        // value means the family is missing.
        ASSERT_NE(extended, base);
        const MsgCatalogueEntry* b = FindMessageCode(base);
        const MsgCatalogueEntry* x = FindMessageCode(extended);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(b->wireCode, extended);
        EXPECT_EQ(b->direction, x->direction);
        EXPECT_EQ(std::string(x->name), std::string(b->name) + "Ext");
        if (b->direction == MsgDirection::Request)
            ++families;
        EXPECT_EQ(ResourceCode(base, false), base);
        EXPECT_EQ(ResourceCode(base, true), extended);
    }
    EXPECT_EQ(families, 12);
    EXPECT_EQ(ExtendedCodeOf(9), 9) << "codes without an extended form stay";
}

TEST(MsgCatalogue, SwitchedAndInternalCodes)
{
    // Each row is a code whose entry names a different wire code. Codes 280 to 283 all give 51, so
    // a wire code alone does not identify one entry.
    struct Row { int code, wire; MsgDirection direction; };
    const Row rows[] = {
        {40, 228, MsgDirection::Control},   {78, 202, MsgDirection::Request},   {196, 272, MsgDirection::Request},
        {92, 229, MsgDirection::Control},   {280, 51, MsgDirection::Internal},  {281, 51, MsgDirection::Internal},
        {282, 51, MsgDirection::Internal},  {283, 51, MsgDirection::Internal},  {1027, 9, MsgDirection::Internal},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const MsgCatalogueEntry* e = FindMessageCode(r.code);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->wireCode, r.wire);
        EXPECT_EQ(e->direction, r.direction);
    }
    EXPECT_EQ(FindMessageCode(1)->sender, MsgSender::Intercom);
    EXPECT_EQ(FindMessageCode(0)->sender, MsgSender::System);
    EXPECT_EQ(FindMessageCode(46)->sender, MsgSender::Both);
    EXPECT_EQ(FindMessageCode(275)->direction, MsgDirection::Reply);
}

// The catalogue's control codes are the codes of the link's control slots.
TEST(MsgCatalogue, ControlCodesMatchTheControlSlots)
{
    // Gathers distinct slots, since entries joined by a code switch may name the same one.
    std::set<int> slots;
    for (const MsgCatalogueEntry& e : MessageCatalogue()) {
        if (e.controlSlot < 0)
            continue;
        SCOPED_TRACE(e.name);
        slots.insert(e.controlSlot);
        const int slotCode = ControlSlotCode(e.controlSlot);
        const MsgCatalogueEntry* queued = FindMessageCode(slotCode);
        // Fatal on purpose, because the next check dereferences the pointer.
        ASSERT_NE(queued, nullptr);
        // The slot queues the code itself, or the code it is switched from.
        EXPECT_TRUE(slotCode == e.code || queued->wireCode == e.code);
        EXPECT_TRUE(e.direction == MsgDirection::Control || e.code == MsgCode::RefreshItemAlphas);
    }
    // Slots 7, 9, 10 and 11 queue codes this program never builds; 28 queues nothing.
    EXPECT_EQ(slots, (std::set<int>{0,  1,  2,  3,  4,  5,  6,  8,  12, 13, 14, 15, 16, 17, 18, 19, 20,
                                    21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38}));
    // 0 stands for "queues nothing" here although 0 is also a catalogued code. Slot 39 is the
    // first past the last slot, 38, and gives the same answer.
    EXPECT_EQ(ControlSlotCode(28), 0);
    EXPECT_EQ(ControlSlotCode(39), 0);
    EXPECT_EQ(FindMessageCode(41)->controlSlot, -1) << "the assignment search has no control slot";
}
