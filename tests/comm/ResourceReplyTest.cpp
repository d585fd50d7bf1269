// Resource replies against a real document: what each reply writes, pending
// edits kept, malformed replies ignored whole.

#include <gtest/gtest.h>

#include <vector>

#include "comm/ReplyFamilies.h"
#include "model/MEROeditDoc.h"
#include "resources/AsgnGroup.h"
#include "resources/DigitalInput.h"
#include "icom/Intercom.h"

namespace {

// Each test builds its own rig and so starts from a new document, but the context points at the
// intercom object shared by the whole program, so capabilities or counts left there by another
// test would show here.
struct ResourceReplyRig {
    ResourceReplyRig()
    {
        doc.CreateDocumentData(0);
        context.doc = &doc;
        context.icom = &CIntercom::Current();
    }
    // Copies both messages into one pair that later calls reuse. Bytes of an earlier, longer
    // message stay behind the new ones, so a handler has to go by the lengths set here. Both
    // vectors must fit the data arrays.
    bool Run(ReplyHandler handler, int code, std::vector<uint8_t> req, std::vector<uint8_t> rep)
    {
        pair.request.code = code;
        pair.reply.code = code;
        std::copy(req.begin(), req.end(), pair.request.data.begin());
        pair.request.length = uint32_t(req.size());
        std::copy(rep.begin(), rep.end(), pair.reply.data.begin());
        pair.reply.length = uint32_t(rep.size());
        return handler(pair, context, 0);
    }
    CMEROeditDoc doc;
    ReplyContext context;
    CMERODualMsg pair;
};

} // namespace

TEST(ResourceReplies, GpiInputKeyTypesFromWireNumbering)
{
    ResourceReplyRig f;
    // The expected values hold for an intercom without capability 26, so the test stops at once if
    // the shared object has it.
    ASSERT_FALSE(CIntercom::Current().HasCapability(26));
    // Items 1..3: wire key types 0 talk, 1 listen, 2 none.
    ASSERT_TRUE(f.Run(OnGpiInputReply, 65, {0, 3},
                      {0, 4, 0, 1, 0, /**/ 0, 5, 0xFF, 0xFF, 1, /**/ 0xFF, 0xFF, 0, 2, 2}));
    struct Case { int item; int port, key, type; };
    // Ports and keys travel as 16-bit indexes from 0. Item 1 has port bytes 0, 4 for port 5, key
    // bytes 0, 1 for key 2, and wire type 0, stored as 1. An index of 0xFFFF is stored as 0.
    for (const Case& c : {Case{1, 5, 2, 1}, Case{2, 6, 0, 2}, Case{3, 0, 3, 0}}) {
        SCOPED_TRACE(c.item);
        const CDigitalInput* gpi = f.doc.m_gpiInputs.Get(c.item);
        ASSERT_NE(gpi, nullptr);
        EXPECT_EQ(gpi->port, c.port);
        EXPECT_EQ(gpi->keyNumber, c.key);
        EXPECT_EQ(gpi->keyType, c.type);
    }
}

TEST(ResourceReplies, PendingEditAndMalformedRepliesKeepValues)
{
    ResourceReplyRig f;
    CDigitalInput* gpi = f.doc.m_gpiInputs.Get(1);
    gpi->keyType = 2;
    // The flag protects this one field only; the reply may still fill in the rest of the item.
    gpi->keyTypeChanged = 1;
    f.Run(OnGpiInputReply, 65, {0, 1}, {0, 4, 0, 1, 0});
    EXPECT_EQ(gpi->keyType, 2); // pending edit kept
    EXPECT_EQ(gpi->port, 5);    // other fields taken

    struct Case { const char* name; std::vector<uint8_t> req, rep; };
    const Case cases[] = {
        {"short reply", {0, 1}, {0, 9, 0, 1}},
        {"long reply", {0, 1}, {0, 9, 0, 1, 0, 0}},
        {"short request", {0}, {0, 9, 0, 1, 0}},
        {"beyond count", {0xFF, 1}, {0, 9, 0, 1, 0}},
    };
    // Each bad pair carries port index 9, which would be stored as port 10, so a port still at 5
    // shows that nothing was taken. The last case has the right sizes but asks for item 256.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.Run(OnGpiInputReply, 65, c.req, c.rep);
        EXPECT_EQ(gpi->port, 5);
    }
}

TEST(ResourceReplies, ForcesGoThroughPerCrosspointOperations)
{
    ResourceReplyRig f;
    // Output 2, inputs 1..4: forced bits 0b0101, inhibited bits 0b0110.
    f.Run(OnForcesByOutputReply, 29, {0, 1, 0, 0, 0, 4}, {0x05, 0x06});
    // These queries take the output first, then the input. 0x05 has bits 0 and 2 set, for inputs 1
    // and 3; 0x06 has bits 1 and 2 set, for inputs 2 and 3.
    EXPECT_TRUE(f.doc.IsXptForced(2, 1));
    EXPECT_TRUE(f.doc.IsXptInhibited(2, 2));
    EXPECT_TRUE(f.doc.IsXptForced(2, 3)); // both: forced
    EXPECT_FALSE(f.doc.IsXptForced(2, 4) || f.doc.IsXptInhibited(2, 4));
    // A state reported by the intercom is not a local edit and must not become something to send.
    EXPECT_FALSE(f.doc.IsXptChanged(2, 1));
    // A reply of the wrong size changes nothing.
    f.Run(OnForcesByOutputReply, 29, {0, 1, 0, 0, 0, 4}, {0x00});
    EXPECT_TRUE(f.doc.IsXptForced(2, 1));
}

TEST(ResourceReplies, GroupMembersKeepPendingAdditions)
{
    ResourceReplyRig f;
    CAsgnGroup* group = f.doc.m_groups.Get(1);
    ASSERT_NE(group, nullptr);
    const KeyAssn held = KeyAssn::UnpackWire(std::array<uint8_t, 3>{0, 0x00, 4});
    const KeyAssn added = KeyAssn::UnpackWire(std::array<uint8_t, 3>{0, 0x00, 7});
    group->AddMember(held, 1);
    // Pushed directly so that the flags can be chosen here, which is why the count of pending
    // additions is set by hand too.
    group->members.push_back({added, CAGRPMember::kAddPending | CAGRPMember::kChanged});
    group->pendingAdds = 1;
    // The intercom still holds the first member.
    f.Run(OnGroupMembersReply, 224, {0, 0}, {0, 1, 0, 0x00, 4});
    EXPECT_GE(group->FindMember(held), 0);
    EXPECT_GE(group->FindMember(added), 0);
    // 201 members: ignored.
    std::vector<uint8_t> big{0, 201};
    // 2 + 3 * 201 bytes agree with the count in the head, so the length is no reason to refuse the
    // reply. Its zero bytes do not list the held member, which a merge would drop.
    big.resize(2 + 3 * 201);
    f.Run(OnGroupMembersReply, 224, {0, 0}, big);
    EXPECT_GE(group->FindMember(held), 0);
}

TEST(ResourceReplies, GroupMembersMergeUnlessListReplaced)
{
    const KeyAssn held = KeyAssn::UnpackWire(std::array<uint8_t, 3>{0, 0x00, 4});
    const KeyAssn added = KeyAssn::UnpackWire(std::array<uint8_t, 3>{0, 0x00, 7});
    const KeyAssn fresh = KeyAssn::UnpackWire(std::array<uint8_t, 3>{0, 0x00, 9});
    struct Case {
        const char* name;
        int listReplaced;
        std::vector<uint8_t> reply;
        bool heldKept, addedKept, freshIn;
    };
    const Case cases[] = {
        {"no members: only the pending addition stays", 0, {0, 0}, false, true, false},
        {"a new member joins beside the pending addition", 0, {0, 2, 0, 0x00, 4, 0, 0x00, 9}, true, true, true},
        {"a replaced list waiting to be sent is not merged", 1, {0, 2, 0, 0x00, 4, 0, 0x00, 9}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new rig, because members and flags left by one case would alter the
        // next.
        ResourceReplyRig f;
        CAsgnGroup* group = f.doc.m_groups.Get(2);
        ASSERT_NE(group, nullptr);
        group->AddMember(held, 1);
        group->members.push_back({added, CAGRPMember::kAddPending | CAGRPMember::kChanged});
        group->pendingAdds = 1;
        group->listReplaced = c.listReplaced;
        // Request index 1 is group 2. With listReplaced set, neither member named in the reply is
        // found afterwards, only the pending addition.
        f.Run(OnGroupMembersReply, 224, {0, 1}, c.reply);
        EXPECT_EQ(group->FindMember(held) >= 0, c.heldKept);
        EXPECT_EQ(group->FindMember(added) >= 0, c.addedKept);
        EXPECT_EQ(group->FindMember(fresh) >= 0, c.freshIn);
    }
}
