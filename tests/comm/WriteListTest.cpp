/*
 * These tests set changes on the items of a real document, ask BuildListWriteMessage for one list
 * write and compare the bytes with a hand-made payload. The fixture holds the document, the
 * context that points at it and the last message, and Build refreshes message and payload on each
 * call. The intercom description is one shared object, so its sizes must be set before Rebuild
 * creates the document data. Item numbers go out one lower than in the request, and bitmaps put
 * the first item of the range in bit 0 of the first byte. Rights are replaced through FakeRights
 * objects that live until their scope ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireBytes.h"
#include "FakeRights.h"
#include "comm/Message.h"
#include "comm/MsgDescriptor.h"
#include "comm/WriteBuilder.h"
#include "model/MEROeditDoc.h"
#include "model/PartyLine.h"
#include "model/Port.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "icom/Rights.h"
#include "resources/AsgnGroup.h"
#include "resources/DimTable.h"
#include "resources/IFBSpecialList.h"
#include "resources/SLFunction.h"
#include "resources/SpecialList.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A document of the given description and the list builders over it.
struct WriteListTest : ::testing::Test {
    WriteListTest() { Rebuild(); }

    // Runs once from the constructor, and again in tests that change the port count, because the
    // document data is created from the sizes in force at that moment.
    void Rebuild()
    {
        doc.CreateDocumentData(0);
        context.intercom = &CIntercom::Current();
        context.document = &doc;
    }
    bool Build(int c, int p1, int p2 = 0, int p3 = 0, int p4 = 0)
    {
        // A fresh message for each request, so no byte or code of an earlier build can satisfy a
        // later check. The payload is cut at message.length, so only the filled part of the data
        // is compared.
        message = CMEROMsg();
        const bool built = BuildListWriteMessage(CMsgDescriptor(c, p1, p2, p3, p4), message, context);
        payload.assign(message.data.begin(), message.data.begin() + message.length);
        return built;
    }
    CSystemAlpha& Alpha(int port, int variant) { return *doc.FindAlphaObject(0, port, 0, variant); }

    // The default description before the document is built and again after
    // it is gone, so no other test inherits this one's sizes.
    struct ResetIcom {
        ResetIcom() { CIntercom::Current() = CIntercom(); }
        ~ResetIcom() { CIntercom::Current() = CIntercom(); }
    } resetIcom;
    // Must stay declared after resetIcom: members are built in declaration order and destroyed in
    // reverse, which puts the document's whole life between the two resets.
    CMEROeditDoc doc;
    WriteContext context;
    CMEROMsg message;
    Bytes payload;
};

TEST_F(WriteListTest, AlphaRangeCarriesChangedTextsOnly)
{
    // More than 300 ports are needed, so that the first port no longer fits in one byte.
    CIntercom::Current().SetPortCount(400);
    Rebuild();
    Alpha(301, 0).SetText("PORT 301", 8, 0, 1);
    Alpha(305, 0).SetText("PORT 305", 8, 0, 1);
    Alpha(310, 0).SetText("PORT", 4, 0, 1); // another size: not in an 8-character range

    // 24 port alphas of 8 characters from port 300.
    ASSERT_TRUE(Build(10, 0, 0, 300, 0x3018));
    EXPECT_EQ(message.code, 10);
    // Port 300 goes as 299, 0x012B. The word 0x3018 is passed through, its low part 0x18 being the
    // 24 ports, which need three bitmap bytes. Ports 301 and 305 are bits 1 and 5, together 0x22,
    // and their texts follow in port order: 7 + 2 * 8 = 23 bytes.
    EXPECT_EQ(payload, Join({{0x01, 0x2B, 0x30, 0x18, 0x22, 0x00, 0x00}, Text("PORT 301"), Text("PORT 305")}));
    EXPECT_EQ(payload.size(), 23u);

    // The third port alpha set: kind 11 in the header, texts of variant 2.
    Alpha(2, 2).SetText("LOOKUP", 6, 0, 1);
    ASSERT_TRUE(Build(10, 0, 11, 1, 0x2004));
    // The kind sits in the top four bits of the first byte, 0xB0 for 11, above the first port,
    // here 0. Port 2 is bit 1, 0x02.
    EXPECT_EQ(payload, Join({{0xB0, 0x00, 0x20, 0x04, 0x02}, Text("LOOKUP")}));
    EXPECT_FALSE(Build(10, 0, 0, 1, 0x2004)) << "the main set of port 2 did not change";

    // Aliases and the alias stages go out as 51.
    Alpha(3, 0).SetText("AL3", 4, 1, 1);
    for (int code : {51, 280}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(Build(code, 0, 0, 1, 0x1004));
        EXPECT_EQ(message.code, 51);
        // The three letters are padded with a blank to the 4 characters of the range. Port 3 is
        // bit 2, 0x04.
        EXPECT_EQ(payload, Join({{0x00, 0x00, 0x10, 0x04, 0x04}, Text("AL3 ")}));
    }

    // A restricted port is left out and keeps its mark; without the alpha
    // right nothing is built.
    FakeRights rights;
    rights.RestrictItem(0, 301);
    ASSERT_TRUE(Build(10, 0, 0, 300, 0x3018));
    EXPECT_EQ(payload, Join({{0x01, 0x2B, 0x30, 0x18, 0x20, 0x00, 0x00}, Text("PORT 305")}));
    // The mark has to survive, or the text of the restricted port would never be sent once the
    // restriction is gone.
    EXPECT_TRUE(Alpha(301, 0).IsTextChanged(8, 0));
    rights.Withhold(AlphaRightName(ResourceTypeToRestrictionTable(0)));
    EXPECT_FALSE(Build(10, 0, 0, 300, 0x3018));
    EXPECT_TRUE(Build(51, 0, 0, 1, 0x1004)) << "the alias right is its own";
}

TEST_F(WriteListTest, DescriptionsOfModifiedItems)
{
    CSystemDesc& desc = *doc.FindDescObject(2, 0);
    desc.SetText("STUDIO A");
    desc.SetModified();
    ASSERT_TRUE(Build(79, 0, 0, 1, 3));
    // Item 2 of the range 1 to 3 is bit 1, 0x02. The 8 letters are filled with 16 blanks to a
    // fixed 24 characters.
    EXPECT_EQ(payload, Join({{0x00, 0x00, 0x00, 0x00, 0x03, 0x02}, Text("STUDIO A" + std::string(16, ' '))}));

    FakeRights rights;
    rights.RestrictItem(0, 2);
    EXPECT_FALSE(Build(79, 0, 0, 1, 3));
    EXPECT_TRUE(desc.IsModified(0));
}

TEST_F(WriteListTest, ScrollFlagsOnlyWhenEveryChangedFlagMayChange)
{
    CPort& port3 = *doc.m_ports.Get(3);
    // Going by the bytes below, local is 0x01, trunk 0x02 and program 0x04. Port 3 goes from 0x07
    // to 0x05 with 0x02 changed, port 4 from 0x04 to 0x01 with 0x05 changed.
    port3.scrollFlags = 0x07;
    port3.SetTrunkScrollFlag(0, 1); // trunk turned off
    CPort& port4 = *doc.m_ports.Get(4);
    port4.scrollFlags = 0x04;
    port4.SetProgramScrollFlag(0, 1); // program off, local on
    port4.SetLocalScrollFlag(1, 1);

    struct Case {
        const char* name;
        int isVirn;
        bool capability47;
        bool trunkDenied;
        Bytes wire;
    };
    // After the bitmap 0x0C for ports 3 and 4 each port has two bytes: the changed flags, then
    // their new values. On MERO port 3 gives 02 00 and port 4 gives 05 01. On VIRN the program and
    // trunk changes are taken back: port 3 gives 00 02, its old trunk flag, and port 4 gives 01
    // 05, the new local flag with the old program flag. Without the trunk right port 3 drops out,
    // as trunk is its only change.
    const Case cases[] = {
        {"MERO", 0, false, false, {0x00, 0x00, 0x00, 0x04, 0x0C, 0x02, 0x00, 0x05, 0x01}},
        {"trunk right denied", 0, false, true, {0x00, 0x00, 0x00, 0x04, 0x08, 0x05, 0x01}},
        // Local and panel flags only; program and trunk go unchanged in the value.
        {"VIRN", 1, false, false, {0x00, 0x00, 0x00, 0x04, 0x0C, 0x00, 0x02, 0x01, 0x05}},
        {"VIRN with trunk lists", 1, true, false, {0x00, 0x00, 0x00, 0x04, 0x0C, 0x02, 0x00, 0x05, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current().isVirn = c.isVirn;
        CIntercom::Current().SetCapability(47, c.capability47);
        // Made anew in each round, so the right withheld in one case does not reach the next.
        FakeRights rights;
        if (c.trunkDenied)
            rights.Withhold(AccessRightName(0, 1));
        ASSERT_TRUE(Build(24, 0, 1, 4));
        EXPECT_EQ(payload, c.wire);
    }
    // Four builds have left the change mark in place: building a message does not clear it.
    EXPECT_EQ(port3.scrollChanged, 0x02);
    EXPECT_FALSE(Build(24, 0, 5, 4));
}

TEST_F(WriteListTest, PartyLineMembersTwoBitsEach)
{
    CPartyLine& pl = *doc.m_partyLines.Get(1);
    pl.SetMember(1, 1, 1, 1);
    pl.SetMember(1, 0, 1, 1);
    pl.SetMember(2, 1, 1, 1);
    pl.SetMember(3, 0, 1, 1);
    pl.SetMember(4, 1, 0, 0); // neither, unchanged

    ASSERT_TRUE(Build(18, 1, 1, 4));
    EXPECT_EQ(message.code, 18);
    // Two bits for each port, port 1 lowest: 1 for both memberships, 2 for the one set with 1, 3
    // for the one set with 0, and 0 for neither. That is 1 + 2 * 4 + 3 * 16 = 0x39. The bitmap
    // 0x07 leaves out port 4, which did not change.
    EXPECT_EQ(payload, (Bytes{0x00, 0x00, 0x00, 0x00, 0x04, 0x07, 0x39}));
    CIntercom::Current().SetCapability(26, true);
    ASSERT_TRUE(Build(18, 1, 1, 4));
    EXPECT_EQ(message.code, 144);
    // With capability 26 the party line number takes two bytes instead of one and the code becomes
    // 144; the rest stays as it was.
    EXPECT_EQ(payload, (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x07, 0x39}));

    EXPECT_FALSE(Build(18, 1, 1, 0)) << "count 0";
    FakeRights rights;
    rights.RestrictItem(1, 1);
    EXPECT_FALSE(Build(18, 1, 1, 4)) << "restricted party line";
    EXPECT_TRUE(pl.IsMemberChanged(1));
}

TEST_F(WriteListTest, MemberListsWithValueBits)
{
    const auto noOther = [](int) { return false; };
    CSpecialList& sl = *doc.m_specialLists.Get(2);
    sl.SetMember(6, 1, 1, CIntercom::Current(), noOther);
    sl.SetMember(9, 1, 1, CIntercom::Current(), noOther);
    sl.SetMember(9, 0, 1, CIntercom::Current(), noOther);
    ASSERT_TRUE(Build(20, 2, 5, 8));
    // From port 5 on, ports 6 and 9 are bits 1 and 4, 0x12. The value byte has one bit for each
    // changed port, not for each port of the range: 1 for port 6, then 0 for port 9, which was put
    // on and taken off again but still counts as changed.
    EXPECT_EQ(payload, (Bytes{0x01, 0x00, 0x04, 0x00, 0x08, 0x12, 0x01}));

    doc.m_dimTables.Get(3)->SetMember(1, 1, 1);
    ASSERT_TRUE(Build(75, 3, 1, 2));
    EXPECT_EQ(payload, (Bytes{0x02, 0x00, 0x00, 0x00, 0x02, 0x01, 0x01}));

    // IFB special lists always number their list in 16 bits.
    doc.m_ifbSpecialLists.Get(1)->SetMember(3, 1, 1);
    ASSERT_TRUE(Build(227, 1, 1, 4));
    EXPECT_EQ(message.code, 227);
    EXPECT_EQ(payload, (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x01}));

    FakeRights rights;
    rights.Withhold("SL.Membership");
    EXPECT_FALSE(Build(20, 2, 5, 8));
    EXPECT_TRUE(Build(75, 3, 1, 2));
}

TEST_F(WriteListTest, AssignmentGroupPendingChanges)
{
    CAsgnGroup& group = *doc.m_groups.Get(1);
    EXPECT_FALSE(Build(225, 1)) << "nothing pending";
    // The member is put straight into the list, so the test also has to set the count of pending
    // removals by hand. Its number 7 goes out as 0x06.
    group.members.push_back({KeyAssn{0, 7, 0}, uint16_t(CAGRPMember::kHeld | CAGRPMember::kRemovePending)});
    group.pendingRemovals = 1;
    ASSERT_TRUE(Build(225, 1));
    EXPECT_EQ(payload, (Bytes{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x00, 0x00}));
}

TEST_F(WriteListTest, SpecialListFunctionsAndDimTables)
{
    CSLFunction& functions = *doc.m_slFunctions.Get(1);
    ASSERT_TRUE(functions.SetAssignment(0, KeyAssn{4, 5, 0}, 1));
    ASSERT_TRUE(Build(58, 1, 1, 4));
    // Slot 0 is bit 0 of the bitmap, and the 5 of the assignment goes out as 0x04.
    EXPECT_EQ(payload, (Bytes{0x00, 0x00, 0x04, 0x01, 0x00, 0x40, 0x04}));

    CDimTable& dim = *doc.m_dimTables.Get(2);
    EXPECT_FALSE(Build(77, 2));
    // The fields are written directly, so the change flag must be set along with the level; the
    // name below needs its own flag in the same way.
    dim.level = 20;
    dim.levelChanged = 1;
    ASSERT_TRUE(Build(77, 2));
    EXPECT_EQ(payload, (Bytes{0x01, 0x00, 0x14}));
    dim.SetName("NEWS");
    dim.nameChanged = 1;
    ASSERT_TRUE(Build(90, 2));
    EXPECT_EQ(payload, Join({{0x01}, Text("NEWS    ")}));
    CIntercom::Current().SetCapability(26, true);
    ASSERT_TRUE(Build(77, 2));
    EXPECT_EQ(message.code, 156);
    EXPECT_EQ(payload, (Bytes{0x00, 0x01, 0x00, 0x14}));

    FakeRights rights;
    // The first number picks a restriction table and is not the 4 that the assignment itself
    // carries.
    rights.RestrictItem(5, 5); // the GPI output the function names
    EXPECT_FALSE(Build(58, 1, 1, 4));
    EXPECT_TRUE(functions.IsSlotChanged(0));
}

TEST_F(WriteListTest, CrosspointsOfTwelvePorts)
{
    CIntercom::Current().SetPortCount(12);
    Rebuild();
    ASSERT_TRUE(Build(32, 5));
    EXPECT_EQ(payload.size(), 6u + 3u * 2u) << "always built";
    EXPECT_FALSE(Build(30, 3)) << "an output with no changed crosspoint has nothing to send";
    // The arguments are the value, the output and the input. Code 32 lists the outputs of one
    // input, code 30 the inputs of one output.
    doc.SetXptForced(1, 3, 5);
    doc.SetXptInhibited(1, 10, 5);
    ASSERT_TRUE(Build(32, 5));
    // Three bitmaps of two bytes follow the header: changed, forced, inhibited. Output 3 is bit 2
    // of the first byte, 0x04, and output 10 is bit 1 of the second, 0x02.
    EXPECT_EQ(payload, (Bytes{0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x02, 0x04, 0x00, 0x00, 0x02}));
    ASSERT_TRUE(Build(30, 3));
    EXPECT_EQ(payload, (Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x0C, 0x10, 0x00, 0x01, 0x00}));
    EXPECT_FALSE(Build(30, 5)) << "input 5's own output is unchanged";

    FakeRights rights;
    rights.Withhold("Port.XPT.Force.Inhibit");
    EXPECT_FALSE(Build(32, 5));
}

TEST_F(WriteListTest, GainsOfOnePort)
{
    ASSERT_EQ(doc.SetXptGain(2, 9, 4, 1), 1);
    ASSERT_TRUE(Build(95, 2, 1, 1, 8));
    // Port 2 goes as 1, then come gain type 1, first port 0 and count 8. Port 4 is bit 3, 0x08,
    // and its gain 9 follows.
    EXPECT_EQ(payload, (Bytes{0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x08, 0x08, 0x09}));
    EXPECT_FALSE(Build(95, 2, 2, 1, 8)) << "no party line gain changed";
    EXPECT_FALSE(Build(95, 2, 3, 1, 8)) << "unknown gain type";
    FakeRights rights;
    rights.Withhold("Port.XPT.Gains");
    EXPECT_FALSE(Build(95, 2, 1, 1, 8));
}

} // namespace
