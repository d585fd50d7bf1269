// Alpha, description, membership, bit-list and value replies through the real
// dispatcher into a real document: what each reply writes and announces,
// pending edits kept, malformed replies ignored whole, random payloads safe.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "WireBytes.h"
#include "ReplyFakes.h"
#include "comm/MEROComm.h"
#include "comm/ReplyFamilies.h"
#include "model/Matrix.h"
#include "model/PartyLine.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "platform/WindowMessages.h"
#include "resources/DigitalInput.h"
#include "resources/DimTable.h"
#include "resources/IFB.h"
#include "resources/IFBSpecialList.h"
#include "resources/ISO.h"
#include "resources/SLFunction.h"
#include "resources/SpecialList.h"
#include "resources/UPLStatement.h"
#include "icom/XptGainTable.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Note = std::pair<uintptr_t, intptr_t>;

// Records what alpha replies ask of the link, so that a test can check the counter copy and the
// continuation without a real driver.
class AlphaLink : public FakeReplyLink {
public:
    void CopyLatestCounterToHeld(uint32_t key) override { copied.push_back(key); }
    void SetAlphaContinuation(uint32_t key, bool active, int32_t next) override
    {
        continuation = {key, active, next};
        ++continuations;
    }
    bool IsUploadOrProgressRunning() const override { return uploading; }

    // The default next of -1 differs from the 0 reported for a finished list, so an untouched
    // record can be told from a real call.
    struct Continuation {
        uint32_t key = 0;
        bool active = false;
        int32_t next = -1;
    } continuation;
    int continuations = 0;
    std::vector<uint32_t> copied;
    // Set by a test to play a running upload, during which alpha replies announce no single items.
    bool uploading = false;
};

class RefreshFrame : public FakeReplyFrame {
public:
    void UpdateRefreshState() override { ++refreshStates; }
    int refreshStates = 0;
};

// Registers the resource replies and puts the recording link and frame in place of the base's own.
// The context points into the rig itself, so a rig must stay where it was built and must outlive
// its sends.
struct ListReplyRig : ReplyFixtureBase {
    ListReplyRig()
    {
        RegisterResourceReplies(table);
        context.link = &alink;
        context.frame = &rframe;
    }
    // Looks for one exact note anywhere in the list; the order is checked only where a test
    // compares the whole of status.
    bool Has(uintptr_t w, intptr_t l) const
    {
        return std::find(rframe.status.begin(), rframe.status.end(), Note{w, l}) != rframe.status.end();
    }
    AlphaLink alink;
    RefreshFrame rframe;
};

// A fixed-width text.
// The records and live sets the replies of this file write, as bytes, so
// that a malformed reply can be shown to have changed none of them.
Bytes Snapshot(CMEROeditDoc& d)
{
    // Record sizes and encodings depend on the current intercom, so both snapshots of a comparison
    // must be taken under the same one.
    const CIntercom& icom = CIntercom::Current();
    Bytes out;
    // A missing object adds no bytes, so an object that appears or vanishes between two snapshots
    // changes the length and shows up as well.
    const auto add = [&](CIcomObject* object) {
        if (!object)
            return;
        Bytes record(object->RecordSize(0, icom));
        object->Encode(record, 0, 0, icom);
        out.insert(out.end(), record.begin(), record.end());
    };
    // Records numbered above 3 are not compared, so a malformed case shows a wrong write here only
    // if it aims at the first three.
    for (int n = 1; n <= 3; ++n) {
        add(d.m_partyLines.Get(n));
        add(d.m_specialLists.Get(n));
        add(d.m_dimTables.Get(n));
        add(d.m_ifbSpecialLists.Get(n));
        add(d.m_slFunctions.Get(n));
        add(d.m_ifbs.Get(n));
        add(d.m_uplStatements.Get(n));
        add(d.m_partyLineAlphas.Get(n));
        add(d.m_partyLineDescs.Get(n));
    }
    // Eight ISOs are taken because the malformed ISO self reply asks for ISOs 1 to 8.
    for (int n = 1; n <= 8; ++n)
        add(d.m_isos.Get(n));
    for (const CBitArray* set : {&d.m_dynamicPLMembers1, &d.m_dynamicPLMembers2, &d.m_gpiInputStates,
                                 &d.m_gpiOutputStates, &d.m_uplStatementStates, &d.m_uplDuplicateMarks})
        out.insert(out.end(), set->Bytes().begin(), set->Bytes().end());
    return out;
}

// Builds one encoded statement in which only the enabled flag differs between calls; that flag is
// what the tests read back after the reply.
Bytes UplRecord(int32_t enabled)
{
    CUPLStatement statement;
    statement.enabled = enabled;
    Bytes record(CUPLStatement::kRecordSize);
    statement.Encode(record, 0, 0, CIntercom::Current());
    return record;
}

} // namespace

// ---- What each reply writes and announces ----

TEST(ListReplies, RepliesWriteTheirTargets)
{
    // One exchange: the request gives the range, the reply the values, check looks at the
    // document, and notes lists the expected announcements in their exact order.
    struct Case {
        const char* name;
        int code;
        Bytes request, reply;
        std::function<void(const CMEROeditDoc&)> check;
        std::vector<Note> notes;
    };
    const KeyAssn gpo5{4, 5, 0};
    // Numbers in a request are zero-based and two-byte values have the high byte first. For the
    // special list, {1, 0, 8, 0, 3} therefore means list 2, first port 9, three ports. In the
    // notes code 1028 announces a changed item, and the reply's own code marks the reply as
    // handled.
    const Case cases[] = {
        {"party line codes 0x1B: trunk only, local only, both, none", 17, {0, 0, 0, 0, 4}, {0x1B},
         [](const CMEROeditDoc& d) {
             // 0x1B is 00 01 10 11 in binary, two bits per port, so one byte holds the four codes
             // once each. Ports 1 to 3 become members in some way and are announced; port 4 stays
             // out and is not.
             const CPartyLine* pl = d.m_partyLines.Get(1);
             EXPECT_TRUE(!pl->IsMember(1, 1) && pl->IsMember(1, 0));
             EXPECT_TRUE(pl->IsMember(2, 1) && !pl->IsMember(2, 0));
             EXPECT_TRUE(pl->IsMember(3, 1) && pl->IsMember(3, 0));
             EXPECT_TRUE(!pl->IsMember(4, 1) && !pl->IsMember(4, 0));
             // A membership taken from a reply must not look like a user's edit, or later replies
             // would be held off by it.
             EXPECT_FALSE(pl->IsMemberChanged(1));
         },
         {{1028, (1 << 16) | 1}, {1028, (1 << 16) | 2}, {1028, (1 << 16) | 3}, {17, 0}}},
        {"special list 2, ports 9..11", 19, {1, 0, 8, 0, 3}, {0x05},
         [](const CMEROeditDoc& d) {
             // Bits count from the lowest: 0x05 has bits 0 and 2 set, which are ports 9 and 11.
             // Port 10 was no member before, so it gets no note.
             EXPECT_TRUE(d.IsSpecialListMember(2, 9));
             EXPECT_FALSE(d.IsSpecialListMember(2, 10));
             EXPECT_TRUE(d.IsSpecialListMember(2, 11));
         },
         {{1028, (2 << 16) | 9}, {1028, (2 << 16) | 11}, {19, 0}}},
        {"DIM table 1, ports 1..2", 74, {0, 0, 0, 0, 2}, {0x02},
         [](const CMEROeditDoc& d) { EXPECT_TRUE(!d.IsDimTableMember(1, 1) && d.IsDimTableMember(1, 2)); },
         {{1028, (1 << 16) | 2}, {74, 0}}},
        {"IFB special list 1, IFBs 3..4", 226, {0, 0, 0, 2, 0, 2}, {0x01},
         [](const CMEROeditDoc& d) {
             // This request names the list with two bytes, so the first IFB, 2 for IFB 3, sits one
             // place further on than in the special list request.
             EXPECT_TRUE(d.IsIFBSpecialListMember(1, 3));
             EXPECT_FALSE(d.IsIFBSpecialListMember(1, 4));
         },
         {{1028, (1 << 16) | 3}, {226, 0}}},
        {"dynamic members of party line 3, ports 5..7", 113, {2, 0, 4, 0, 3}, {0x01, 0x04},
         [](const CMEROeditDoc& d) {
             EXPECT_TRUE(d.m_dynamicPLMembers1.GetAt(4));
             EXPECT_FALSE(d.m_dynamicPLMembers1.GetAt(6));
             EXPECT_TRUE(d.m_dynamicPLMembers2.GetAt(6));
         },
         {{1028, (2 << 16) | 5}, {1028, (2 << 16) | 7}, {113, 0}}},
        {"special list 1 function entry 2", 57, {0, 1, 1}, {0x00, 0x40, 0x04},
         [&](const CMEROeditDoc& d) { EXPECT_EQ(d.m_slFunctions.Get(1)->slots[1], gpo5); },
         {{57, 0}, {1028, 0}}},
        {"ISO self of ISOs 2..3", 59, {1, 2}, {0x01},
         [](const CMEROeditDoc& d) {
             // First ISO and count take one byte each here: {1, 2} covers ISOs 2 and 3, and the
             // single set bit belongs to ISO 2.
             EXPECT_EQ(d.m_isos.Get(2)->isoSelf, 1);
             EXPECT_EQ(d.m_isos.Get(3)->isoSelf, 0);
         },
         {{1028, 2}, {59, 0}}},
        {"local tally of party lines 1..3", 114, {0, 0, 0, 3}, {0x05},
         [](const CMEROeditDoc& d) {
             EXPECT_EQ(d.m_partyLines.Get(1)->localTally, 1);
             EXPECT_EQ(d.m_partyLines.Get(2)->localTally, 0);
             EXPECT_EQ(d.m_partyLines.Get(3)->localTally, 1);
             EXPECT_EQ(d.m_partyLines.Get(1)->trunkTally, 0);
         },
         {{114, 0}, {1028, 0}}},
        {"trunk tally of party line 2", 188, {0, 1, 0, 1}, {0x01},
         [](const CMEROeditDoc& d) {
             EXPECT_EQ(d.m_partyLines.Get(2)->trunkTally, 1);
             EXPECT_EQ(d.m_partyLines.Get(2)->localTally, 0);
         },
         {{188, 0}, {1028, 0}}},
        {"GPI input states 3..4", 106, {0, 2, 0, 2}, {0x02},
         [](const CMEROeditDoc& d) { EXPECT_TRUE(!d.m_gpiInputStates.GetAt(2) && d.m_gpiInputStates.GetAt(3)); },
         {{1028, 4}, {106, 0}}},
        {"GPI output states 1..9", 107, {0, 0, 0, 9}, {0x00, 0x01},
         [](const CMEROeditDoc& d) { EXPECT_TRUE(d.m_gpiOutputStates.GetAt(8)); },
         {{1028, 9}, {107, 0}}},
        {"UPL statement states 5", 131, {0, 4, 0, 1}, {0x01},
         [](const CMEROeditDoc& d) { EXPECT_TRUE(d.m_uplStatementStates.GetAt(4)); }, {{1028, 5}, {131, 0}}},
        {"IFB dim 255 is the mute level", 127, {0, 0, 0, 2}, {7, 255},
         [](const CMEROeditDoc& d) {
             // 255 is not stored as it stands but replaced by the mute index of the current gain
             // table, so the expectation reads that table rather than a fixed number.
             EXPECT_EQ(d.m_ifbs.Get(1)->dimLevel, 7);
             EXPECT_EQ(d.m_ifbs.Get(2)->dimLevel, CXptGainTable::Current().muteIndex);
         },
         {{1028, 1}, {127, 0}}},
        {"IFB listen sources", 190, {0, 1, 0, 2}, {0, 9, 0xFF, 0xFF},
         [](const CMEROeditDoc& d) {
             // Source ports are zero-based on the wire, so {0, 9} becomes port 10, while 0xFFFF
             // stands for no source and is stored as 0.
             EXPECT_EQ(d.m_ifbs.Get(2)->listenSourcePort, 10);
             EXPECT_EQ(d.m_ifbs.Get(3)->listenSourcePort, 0);
         },
         {{1028, 2}, {190, 0}}},
        {"DIM table 2 level", 76, {1}, {0, 40},
         [](const CMEROeditDoc& d) { EXPECT_EQ(d.m_dimTables.Get(2)->level, 40); }, {{1028, 2}, {76, 0}}},
        {"DIM table 3 name", 89, {2}, Text("STUDIO A"),
         [](const CMEROeditDoc& d) { EXPECT_EQ(d.GetDimTableName(3), "STUDIO A"); }, {{1028, 3}, {89, 0}}},
        {"UPL statements 2..3", 129, {0, 1, 0, 2}, Join({UplRecord(0), UplRecord(1)}),
         [](const CMEROeditDoc& d) {
             // Two records are joined in one reply; differing enabled flags show that each
             // statement is decoded from its own part.
             EXPECT_EQ(d.m_uplStatements.Get(2)->enabled, 0);
             EXPECT_EQ(d.m_uplStatements.Get(3)->enabled, 1);
         },
         {{1028, 2}, {129, (4 << 16) | 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig per case keeps members, edits and notes of one case from reaching the next.
        ListReplyRig f;
        f.Send(c.code, c.request, c.reply);
        c.check(f.doc);
        // This compares the complete list, so a surplus, missing or reordered note fails the case.
        EXPECT_EQ(f.rframe.status, c.notes);
    }
}

TEST(ListReplies, UplDuplicateMarksWarnAndAnswer)
{
    ListReplyRig f;
    // 0x04 has only bit 2 set, which marks statement 3 at index 2.
    f.Send(170, {0, 0, 0, 8}, {0x04});
    EXPECT_TRUE(f.doc.m_uplDuplicateMarks.GetAt(2));
    EXPECT_EQ(CountPosted(f.rframe.window, Msg::UplDuplicateWarning), 1u);
    EXPECT_TRUE(f.alink.IsAnswered(20));
    EXPECT_TRUE(f.Has(170, 0));

    // No duplicates: no warning.
    ListReplyRig g;
    // A second rig is needed, as the first one's window still holds the posted warning.
    g.Send(170, {0, 0, 0, 8}, {0x00});
    EXPECT_EQ(CountPosted(g.rframe.window, Msg::UplDuplicateWarning), 0u);
}

// ---- Pending user edits survive every reply that carries the same item ----

TEST(ListReplies, PendingEditsSurvive)
{
    // edit plays the user, the reply then carries a different value for the same item, and kept
    // tells whether the edit is still there. A reply equal to the edit would prove nothing.
    struct Case {
        const char* name;
        std::function<void(CMEROeditDoc&)> edit;
        int code;
        Bytes request, reply;
        std::function<bool(const CMEROeditDoc&)> kept;
    };
    // Must differ from the {4, 5, 0} that the reply bytes 0x00, 0x40, 0x04 stand for, otherwise an
    // overwritten entry would pass as kept.
    const KeyAssn gpo9{4, 9, 0};
    const Case cases[] = {
        {"party line member", [](CMEROeditDoc& d) { d.SetPartyLineMember(1, 1, 1, 1, 1); }, 17, {0, 0, 0, 0, 1},
         {0x00}, [](const CMEROeditDoc& d) { return d.m_partyLines.Get(1)->IsMember(1, 1); }},
        {"special list member", [](CMEROeditDoc& d) { d.SetSpecialListMember(1, 1, 1, 1); }, 19, {0, 0, 0, 0, 1},
         {0x00}, [](const CMEROeditDoc& d) { return d.IsSpecialListMember(1, 1) != 0; }},
        {"DIM member", [](CMEROeditDoc& d) { d.SetDimTableMember(1, 1, 1, 2); }, 74, {0, 0, 1, 0, 1}, {0x00},
         [](const CMEROeditDoc& d) { return d.IsDimTableMember(1, 2) != 0; }},
        {"IFB list member", [](CMEROeditDoc& d) { d.SetIFBSpecialListMember(1, 1, 1, 1); }, 226,
         {0, 0, 0, 0, 0, 1}, {0x00}, [](const CMEROeditDoc& d) { return d.IsIFBSpecialListMember(1, 1) != 0; }},
        {"special function", [&](CMEROeditDoc& d) { d.SetSLFunctionAssignment(1, 1, gpo9, 0); }, 57, {0, 0, 1},
         {0x00, 0x40, 0x04}, [&](const CMEROeditDoc& d) { return d.m_slFunctions.Get(1)->slots[0] == gpo9; }},
        {"ISO self",
         [](CMEROeditDoc& d) {
             // Fields written directly need their changed flag set as well. Without it the value
             // counts as old data and the reply's 0 would replace it.
             d.m_isos.Get(1)->isoSelf = 1;
             d.m_isos.Get(1)->isoSelfChanged = 1;
         },
         59, {0, 1}, {0x00}, [](const CMEROeditDoc& d) { return d.m_isos.Get(1)->isoSelf == 1; }},
        {"local tally",
         [](CMEROeditDoc& d) {
             d.m_partyLines.Get(1)->localTally = 1;
             d.m_partyLines.Get(1)->localTallyChanged = 1;
         },
         114, {0, 0, 0, 1}, {0x00}, [](const CMEROeditDoc& d) { return d.m_partyLines.Get(1)->localTally == 1; }},
        {"IFB dim",
         [](CMEROeditDoc& d) {
             d.m_ifbs.Get(1)->dimLevel = 3;
             d.m_ifbs.Get(1)->dimLevelChanged = 1;
         },
         127, {0, 0, 0, 1}, {9}, [](const CMEROeditDoc& d) { return d.m_ifbs.Get(1)->dimLevel == 3; }},
        {"IFB listen source",
         [](CMEROeditDoc& d) {
             d.m_ifbs.Get(1)->listenSourcePort = 4;
             d.m_ifbs.Get(1)->listenSourceChanged = 1;
         },
         190, {0, 0, 0, 1}, {0, 9}, [](const CMEROeditDoc& d) { return d.m_ifbs.Get(1)->listenSourcePort == 4; }},
        {"DIM level",
         [](CMEROeditDoc& d) {
             d.m_dimTables.Get(1)->level = 5;
             d.m_dimTables.Get(1)->levelChanged = 1;
         },
         76, {0}, {0, 40}, [](const CMEROeditDoc& d) { return d.m_dimTables.Get(1)->level == 5; }},
        {"DIM name",
         [](CMEROeditDoc& d) {
             // Names are eight characters wide, so MINE reads back with four trailing blanks.
             d.m_dimTables.Get(1)->SetName("MINE");
             d.m_dimTables.Get(1)->nameChanged = 1;
         },
         89, {0}, Text("THEIRS  "), [](const CMEROeditDoc& d) { return d.GetDimTableName(1) == "MINE    "; }},
        {"UPL statement", [](CMEROeditDoc& d) { d.m_uplStatements.Get(1)->SetModified(); }, 129, {0, 0, 0, 1},
         UplRecord(0), [](const CMEROeditDoc& d) { return d.m_uplStatements.Get(1)->enabled == 1; }},
        {"UPL duplicate mark of a changed statement",
         [](CMEROeditDoc& d) {
             // The mark is a plain bit without a changed flag of its own; it is the modified
             // statement that keeps the reply from clearing it.
             d.m_uplDuplicateMarks.SetAt(0, true);
             d.m_uplStatements.Get(1)->SetModified();
         },
         170, {0, 0, 0, 1}, {0x00}, [](const CMEROeditDoc& d) { return d.m_uplDuplicateMarks.GetAt(0); }},
        {"port alpha",
         [](CMEROeditDoc& d) { d.FindAlphaObject(0, 1, 0, 0)->SetText("MINE", 4, 0, 1); }, 9,
         {0, 0x00, 0x00, 0x10, 0x01}, Join({{0, 136}, Text("THEM")}),
         [](const CMEROeditDoc& d) { return d.FindAlphaObject(0, 1, 0, 0)->GetText(4, 0) == "MINE"; }},
        {"description",
         [](CMEROeditDoc& d) {
             // SetText alone does not protect a description, as the Descriptions test below shows
             // by having its text replaced; SetModified makes it a pending edit.
             d.FindDescObject(1, 1)->SetText("MINE");
             d.FindDescObject(1, 1)->SetModified();
         },
         78, {1, 0, 0, 0, 1}, Text(std::string(24, 'X')),
         [](const CMEROeditDoc& d) { return d.FindDescObject(1, 1)->GetText().RawBytes().rfind("MINE", 0) == 0; }},
        {"GPI input key type",
         [](CMEROeditDoc& d) {
             d.m_gpiInputs.Get(1)->keyType = 2;
             d.m_gpiInputs.Get(1)->keyTypeChanged = 1;
         },
         65, {0, 1}, {0, 4, 0, 1, 0}, [](const CMEROeditDoc& d) { return d.m_gpiInputs.Get(1)->keyType == 2; }},
        {"forced crosspoint", [](CMEROeditDoc& d) { d.SetXptForced(1, 2, 1); }, 29, {0, 1, 0, 0, 0, 1},
         {0x00, 0x00}, [](const CMEROeditDoc& d) { return d.IsXptForced(2, 1) && d.IsXptChanged(2, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListReplyRig f;
        // The edit has to be in place before the reply is sent, since the reply is what might undo
        // it.
        c.edit(f.doc);
        f.Send(c.code, c.request, c.reply);
        EXPECT_TRUE(c.kept(f.doc));
    }
}

// ---- Malformed replies ----

TEST(ListReplies, MalformedRepliesChangeNothing)
{
    struct Case {
        const char* name;
        int code;
        Bytes request, reply;
    };
    // Each case breaks one rule of length or range. Five party line codes at two bits need two
    // bytes but get one; nine presence bits need two bytes but get one; two descriptions of 24
    // characters need 48 but get 47. Ranges that start inside the limits and run past them must be
    // refused whole, not shortened.
    const Case cases[] = {
        {"party line codes short", 17, {0, 0, 0, 0, 5}, {0xFF}},
        {"party line codes long", 17, {0, 0, 0, 0, 4}, {0xFF, 0xFF}},
        {"party line ports beyond the count", 17, {0, 0, 135, 0, 2}, {0x05}},
        {"special list request cut", 19, {0, 0, 0}, {0xFF}},
        {"special list bits long", 19, {0, 0, 0, 0, 8}, {0xFF, 0xFF}},
        {"DIM members beyond the ports", 74, {0, 0xFF, 0xFF, 0, 1}, {0x01}},
        {"IFB list beyond the IFBs", 226, {0, 0, 0, 63, 0, 2}, {0x03}},
        {"dynamic members one half only", 113, {0, 0, 0, 0, 8}, {0xFF}},
        {"special function entry cut", 57, {0, 0, 2}, {0x00, 0x40, 0x04, 0x00}},
        {"ISO self bits long", 59, {0, 8}, {0xFF, 0xFF}},
        {"tally bits short", 114, {0, 0, 0, 9}, {0xFF}},
        {"GPI input states beyond the count", 106, {0, 95, 0, 2}, {0x03}},
        {"GPI output states request cut", 107, {0, 0, 0}, {0x01}},
        {"UPL states short", 131, {0, 0, 0, 16}, {0x01}},
        {"UPL list long", 170, {0, 0, 0, 8}, {0x01, 0x00}},
        {"IFB dim beyond the IFBs", 127, {0, 63, 0, 2}, {1, 1}},
        {"IFB listen source odd length", 190, {0, 0, 0, 1}, {0, 1, 2}},
        {"DIM level short", 76, {0}, {1}},
        {"DIM name short", 89, {0}, Text("SHORT")},
        {"UPL record short", 129, {0, 0, 0, 1}, Bytes(63, 0)},
        {"descriptions short", 78, {1, 0, 0, 0, 2}, Text(std::string(47, 'X'))},
        {"descriptions present text missing", 202, {1, 0, 0, 0, 2}, Join({{0x03}, Text(std::string(24, 'X'))})},
        {"descriptions without presence bits", 202, {1, 0, 0, 0, 9}, {0x01}},
        {"alphas cut", 9, {0, 0x10, 0x00, 0x10, 0x02}, Join({{0, 96}, Text("ABCDEFG")})},
        {"alphas without the item count", 9, {0, 0x10, 0x00, 0x10, 0x02}, {0}},
        {"alpha request cut", 9, {0, 0x10, 0x00, 0x10}, Join({{0, 96}, Text("ABCDEFGH")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListReplyRig f;
        // Taken from this very document after construction, so default contents cancel out in the
        // comparison.
        const Bytes before = Snapshot(f.doc);
        f.Send(c.code, c.request, c.reply);
        // Even the note that the reply was handled must be missing, not only the item notes.
        EXPECT_TRUE(f.rframe.status.empty());
        EXPECT_EQ(Snapshot(f.doc), before);
    }
}

// ---- Alphas and descriptions ----

namespace {

// Reads a four-character alpha from text set 0, or from set 1 for the alternative texts. The
// result for a missing object is longer than four characters, so it cannot be mistaken for a real
// alpha.
std::string Alpha(const CMEROeditDoc& d, int kind, int number, int matrix, int set, int textSet = 0)
{
    const CSystemAlpha* alpha = d.FindAlphaObject(kind, number, matrix, set);
    return alpha ? alpha->GetText(4, textSet).RawBytes() : "<none>";
}

// Party line alphas of 4 characters: matrix 0, kind 1, the size selector 1.
constexpr uint32_t kPartyLineAlphaKey = (1u << 16) | 1u;

} // namespace

TEST(AlphaReplies, AlphasOfEachKindAndMatrix)
{
    // check gets the whole rig, because an alpha reply also acts on the link and the frame.
    struct Case {
        const char* name;
        int code;
        Bytes request, reply;
        std::function<void(const ListReplyRig&)> check;
    };
    // A request holds the matrix, the kind in the high half of the second byte, the zero-based
    // first item, the size selector and the count. {0, 0x00, 0x04, 0x10, 0x01} asks for one port
    // alpha, port 5. The reply starts with the total number of items in two bytes, followed by the
    // texts.
    const Case cases[] = {
        {"fewer items than asked: up to t only, list read to its end", 9, {0, 0x10, 0x00, 0x10, 0x05},
         Join({{0, 3}, Text("AAAABBBBCCCC")}),
         [](const ListReplyRig& f) {
             // Five alphas were asked for but the total is 3, so items 1 to 3 are written and item
             // 4 stays as it was.
             EXPECT_EQ(Alpha(f.doc, 1, 1, 0, 0), "AAAA");
             EXPECT_EQ(Alpha(f.doc, 1, 3, 0, 0), "CCCC");
             EXPECT_NE(Alpha(f.doc, 1, 4, 0, 0), "CCCC");
             // With the list read to its end, the latest counter is taken over as the held one and
             // the continuation goes inactive with next 0.
             EXPECT_EQ(f.alink.copied, std::vector<uint32_t>{kPartyLineAlphaKey});
             EXPECT_EQ(f.alink.continuation.key, kPartyLineAlphaKey);
             EXPECT_FALSE(f.alink.continuation.active);
             EXPECT_EQ(f.alink.continuation.next, 0);
             EXPECT_TRUE(f.Has(1028, (1 << 16) | 3));
             EXPECT_EQ(f.rframe.refreshStates, 1);
         }},
        {"items remain: the read goes on from the next item", 9, {0, 0x10, 0x00, 0x10, 0x02},
         Join({{0, 10}, Text("AAAABBBB")}),
         [](const ListReplyRig& f) {
             // Items 1 and 2 of 10 have come, so the list stays active and the next read starts at
             // 3.
             EXPECT_EQ(Alpha(f.doc, 1, 2, 0, 0), "BBBB");
             EXPECT_TRUE(f.alink.continuation.active);
             EXPECT_EQ(f.alink.continuation.next, 3);
         }},
        {"alias alphas change only the alternative texts", 50, {0, 0x10, 0x00, 0x10, 0x01},
         Join({{0, 96}, Text("ALIA")}),
         [](const ListReplyRig& f) {
             // Code 50 writes text set 1 only. It also leaves the counter and the continuation
             // alone, so that it cannot disturb a running read of the ordinary alphas.
             EXPECT_EQ(Alpha(f.doc, 1, 1, 0, 0, 1), "ALIA");
             EXPECT_NE(Alpha(f.doc, 1, 1, 0, 0, 0), "ALIA");
             EXPECT_TRUE(f.alink.copied.empty());
             EXPECT_EQ(f.alink.continuations, 0);
         }},
        {"a port's input alpha follows its alpha", 9, {0, 0x00, 0x04, 0x10, 0x01}, Join({{0, 136}, Text("PORT")}),
         [](const ListReplyRig& f) {
             // One text lands in both sets: without an edit of its own, the input alpha in set 1
             // takes the port's alpha from set 0.
             EXPECT_EQ(Alpha(f.doc, 0, 5, 0, 0), "PORT");
             EXPECT_EQ(Alpha(f.doc, 0, 5, 0, 1), "PORT");
         }},
        {"input alphas of their own", 9, {0, 0xA0, 0x00, 0x10, 0x01}, Join({{0, 136}, Text("INPT")}),
         [](const ListReplyRig& f) {
             // Kind 0xA addresses the input alphas directly; they are stored under kind 0 in set
             // 1, and the port alpha in set 0 does not follow.
             EXPECT_EQ(Alpha(f.doc, 0, 1, 0, 1), "INPT");
             EXPECT_NE(Alpha(f.doc, 0, 1, 0, 0), "INPT");
         }},
        {"matrix alphas mark the defined matrices", 9, {0, 0x70, 0x00, 0x10, 0x02},
         Join({{0, 21}, Text("MTX1"), Bytes(4, 0)}),
         [](const ListReplyRig& f) {
             // A text of four zero bytes means that the matrix is not defined, so only index 0,
             // matrix 1, is marked.
             EXPECT_TRUE(f.doc.m_definedMatrices.GetAt(0));
             EXPECT_FALSE(f.doc.m_definedMatrices.GetAt(1));
             EXPECT_TRUE(f.alink.IsAnswered(5));
         }},
        {"a trunked matrix takes the count and its defined alphas", 9, {1, 0x10, 0x00, 0x10, 0x02},
         Join({{0, 2}, Text("TPL1"), Bytes(4, 0)}),
         [](const ListReplyRig& f) {
             const CMatrix* m = f.doc.GetMatrix(1);
             ASSERT_NE(m, nullptr);
             // The count comes from the total in the reply, not from the number of defined texts:
             // item 2 arrives as zero bytes and gets no alpha object, yet the count is 2.
             EXPECT_EQ(m->GetCount(1), 2);
             ASSERT_NE(m->GetAlpha(1, 1), nullptr);
             EXPECT_EQ(m->GetAlpha(1, 1)->GetText(4, 0), "TPL1");
             EXPECT_EQ(m->GetAlpha(1, 2), nullptr);
             EXPECT_TRUE(f.alink.IsAnswered(5));
         }},
        {"input alphas of a trunked matrix leave its port alphas alone", 9, {1, 0xA0, 0x00, 0x10, 0x01},
         Join({{0, 4}, Text("INPT")}),
         [](const ListReplyRig& f) {
             const CMatrix* m = f.doc.GetMatrix(1);
             ASSERT_NE(m, nullptr);
             // The total of 4 is still taken as the port count, although no port alpha is created.
             EXPECT_EQ(m->GetAlpha(0, 1), nullptr);
             EXPECT_EQ(m->GetCount(0), 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListReplyRig f;
        f.doc.CreateDocumentData(1);
        f.Send(c.code, c.request, c.reply);
        c.check(f);
    }
}

TEST(AlphaReplies, InputAlphaWithPendingEditAndQuietUpload)
{
    ListReplyRig f;
    // Here SetText marks the edit by itself, with no SetModified call; only set 1 is edited, so
    // set 0 remains open to the reply.
    f.doc.FindAlphaObject(0, 5, 0, 1)->SetText("MINE", 4, 0, 1);
    f.alink.uploading = true;
    f.Send(9, {0, 0x00, 0x04, 0x10, 0x01}, Join({{0, 136}, Text("PORT")}));
    EXPECT_EQ(Alpha(f.doc, 0, 5, 0, 0), "PORT");
    EXPECT_EQ(Alpha(f.doc, 0, 5, 0, 1), "MINE");
    // The text written by the reply must not count as a user's edit.
    EXPECT_FALSE(f.doc.FindAlphaObject(0, 5, 0, 0)->IsModified(0));
    // While a full upload runs the views are not told item by item.
    EXPECT_FALSE(f.Has(1028, 5));
}

TEST(AlphaReplies, CutReplyDropsTheListBeingRead)
{
    ListReplyRig f;
    // Two alphas need eight characters and only five came. The first would be complete, but it
    // must not be written either.
    f.Send(9, {0, 0x10, 0x00, 0x10, 0x02}, Join({{0, 96}, Text("AAAAB")}));
    // The link is told once, with an inactive continuation, so the broken list is not read on.
    EXPECT_EQ(f.alink.continuations, 1);
    EXPECT_FALSE(f.alink.continuation.active);
    EXPECT_TRUE(f.alink.copied.empty());
    EXPECT_NE(Alpha(f.doc, 1, 1, 0, 0), "AAAA");
}

TEST(AlphaReplies, Descriptions)
{
    const std::string a(24, 'A'), c(24, 'C');
    ListReplyRig f;
    f.doc.FindDescObject(2, 1)->SetText("OLD");
    // 0x05 marks descriptions 1 and 3 as present, so only two texts follow for three items. Number
    // 2 has no text in the reply and is blanked.
    f.Send(202, {1, 0, 0, 0, 3}, Join({{0x05}, Text(a), Text(c)}));
    EXPECT_EQ(f.doc.FindDescObject(1, 1)->GetText(), a);
    EXPECT_EQ(f.doc.FindDescObject(2, 1)->GetText(), std::string(24, ' '));
    EXPECT_EQ(f.doc.FindDescObject(3, 1)->GetText(), c);
    // One note with 0 covers the whole reply, with no note per item and none under code 202.
    EXPECT_EQ(f.rframe.status, (std::vector<Note>{{1028, 0}}));
    EXPECT_EQ(f.rframe.refreshStates, 1);

    // The plain form carries every text; an equal one announces nothing.
    ListReplyRig g;
    g.Send(78, {2, 0, 4, 0, 1}, Text(c));
    EXPECT_EQ(g.doc.FindDescObject(5, 2)->GetText(), c);
    // Drops the notes of the first send, so that the check below sees only the repeated one.
    g.rframe.status.clear();
    g.Send(78, {2, 0, 4, 0, 1}, Text(c));
    EXPECT_TRUE(g.rframe.status.empty());
}

// The link driver's side: a reply of another list leaves the list being read
// again alone.
TEST(AlphaReplies, LinkDriverContinuesOnlyTheListBeingRead)
{
    CMEROComm comm;
    ReplyLinkServices& services = comm.ReplyServices();
    // The two keys differ in the last argument alone, so the driver has to compare whole keys to
    // tell the lists apart.
    const uint32_t head = CAlphaCounterCache::Key(1, 0, 1);
    const uint32_t other = CAlphaCounterCache::Key(1, 0, 3);
    comm.WithAlpha([&](CAlphaCounterCache& held, CAlphaCounterCache& latest) {
        latest.SetCounterByKey(head, 7);
        // Queueing the key makes it the head of the lists being read again: active, with next item
        // 0. The latest counter is given 7 first, while the held one stays different until it is
        // copied.
        held.QueueRereadKey(head);
        return 0;
    });
    const auto state = [&] {
        return comm.WithAlpha([](CAlphaCounterCache& held, CAlphaCounterCache&) {
            return std::pair{held.IsHeadActive(), held.GetNextItem()};
        });
    };
    // Ending a list that is not the head must leave the head's state unchanged.
    services.SetAlphaContinuation(other, false, 0);
    EXPECT_EQ(state(), (std::pair{true, 0}));
    // For the head itself the new position is taken over, so reading goes on at item 25.
    services.SetAlphaContinuation(head, true, 25);
    EXPECT_EQ(state(), (std::pair{true, 25}));
    EXPECT_FALSE(services.HeldCounterEquals(head, 0)) << "not yet held";
    // Only this copy brings the 7 from the latest cache into the held one; moving the continuation
    // did not.
    services.CopyLatestCounterToHeld(head);
    EXPECT_TRUE(services.HeldCounterEquals(head, 7));
    services.SetAlphaContinuation(head, false, 0);
    EXPECT_EQ(state(), (std::pair{false, 0}));
}

// ---- Random payloads never read or write out of range ----

TEST(ListReplies, RandomPayloadsAreSafe)
{
    const int codes[] = {9,  50,  78,  202, 17,  143, 19,  145, 226, 74,  153, 113, 165, 57,  147, 59,  149,
                         114, 188, 106, 107, 131, 170, 127, 190, 76,  155, 89,  163, 129, 11,  137, 13,  139,
                         15,  141, 65,  151, 29,  31,  33,  34,  224};
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(20261214);
    // One rig serves all rounds, so later replies also meet the state that earlier ones left in
    // the document.
    ListReplyRig f;
    f.doc.CreateDocumentData(1);
    for (int round = 0; round < 3000; ++round) {
        const int code = codes[random() % std::size(codes)];
        // Requests of 0 to 7 bytes include cut ones. About half of the replies stay below 16
        // bytes, to meet the short lengths that small requests expect; the others reach up to 699.
        Bytes request(random() % 8), reply(random() % 2 == 0 ? random() % 16 : random() % 700);
        // Roughly three bytes in four are 0, 1 or 2, which keeps many numbers and counts small
        // enough to get past the range checks and into the decoding.
        for (auto& b : request)
            b = uint8_t(random() % 4 == 0 ? random() : random() % 3);
        for (auto& b : reply)
            b = uint8_t(random());
        f.Send(code, request, reply);
    }
    // No result is compared: the test passes by getting here, and a bad access shows as a crash or
    // as a sanitizer report.
    SUCCEED();
}
