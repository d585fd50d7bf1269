/*
 * Tests how messages become frames on a serial or UDP link and how they are read back. A frame is
 * 0xD5, two link id bytes on UDP only, three header bytes, the data, a checksum and 0xDD, with
 * 0xDA put before any reserved value in between. Each test drives a CMsgFrame over a ScriptedLink,
 * which records what is written and plays back queued reads in order. Round trips write through
 * one frame object and feed the bytes to a second, so nothing can pass from sender to receiver
 * except through the wire.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ScriptedLink.h"
#include "comm/MsgFrame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a message with its length set by SetData. The check inside is non-fatal because gtest's
// fatal assertions cannot be used in a function that returns a value.
CMessage MakeMessage(int code, int number, Bytes data = {}, int nak = 0, int ctrl = 0, int auth = 0)
{
    CMessage m;
    m.code = code;
    m.number = number;
    m.nak = nak;
    m.ctrl = ctrl;
    m.auth = auth;
    EXPECT_TRUE(m.SetData(data));
    return m;
}

// A frame of either kind over a scripted link it owns; the test keeps a pointer.
struct FrameUnderTest {
    explicit FrameUnderTest(bool udp, uint16_t linkId = 0xFFFF)
    {
        auto owned = std::make_unique<ScriptedLink>();
        // Taken before ownership moves into the frame. The raw pointer stays valid only as long as
        // the frame lives.
        link = owned.get();
        if (udp) {
            auto f = std::make_unique<CMEROUDPFrame>(std::move(owned));
            // Set while the pointer still has the concrete type; afterwards the object is held as
            // a plain CMsgFrame. The link id has no effect on a serial frame.
            f->SetLinkId(linkId);
            frame = std::move(f);
        } else {
            frame = std::make_unique<CMEROFrame>(std::move(owned));
        }
    }
    // Queues the outcome of one link read. Several calls make the frame assemble its input from
    // several reads.
    void Feed(Bytes bytes, int result = LINK_OK) { link->reads.push_back({result, std::move(bytes)}); }

    ScriptedLink* link = nullptr;
    std::unique_ptr<CMsgFrame> frame;
};

// Returns the bytes of the latest write, or an empty vector if there was none, so a missing write
// shows up as a failed comparison instead of a crash.
Bytes Written(const FrameUnderTest& f)
{
    return f.link->writes.empty() ? Bytes() : f.link->writes.back();
}

} // namespace

TEST(MsgFrame, WorkedExamplesBothWays)
{
    // One message and its exact bytes, used as the expected output of Write and as the input of
    // Read.
    struct Case {
        const char* name;
        bool udp;
        uint16_t linkId;
        CMessage message;
        Bytes wire;
    };
    // The checksum makes the unescaped bytes between start and end add up to 0 modulo 256. For 46
    // #5 that is 0x2E + 0x00 + 0x05 = 0x33, giving 0xCD. Escape bytes are not counted, but the UDP
    // link id is: 0xFF + 0xFF + 0xDA = 0x2D8, giving 0x28. Code 700 is 0x2BC and number 1234 is
    // 0x4D2, so with NAK the second header byte is 0x80 + 0x20 + 0x04 = 0xA4.
    const Case cases[] = {
        {"serial 46 #5", false, 0, MakeMessage(46, 5), {0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD}},
        {"udp 218 with link id FFFF", true, 0xFFFF, MakeMessage(218, 0),
         {0xD5, 0xFF, 0xFF, 0xDA, 0xDA, 0x00, 0x00, 0x28, 0xDD}},
        {"serial 700 #1234 NAK with escaped data", false, 0, MakeMessage(700, 1234, {0x01, 0xDD}, 1),
         {0xD5, 0xBC, 0xA4, 0xD2, 0x01, 0xDA, 0xDD, 0xF0, 0xDD}},
        // Each flag alone in header byte 1: NAK bit 7, CTRL bit 6, AUTH bit 3.
        {"serial NAK alone", false, 0, MakeMessage(1, 0, {}, 1, 0, 0), {0xD5, 0x01, 0x80, 0x00, 0x7F, 0xDD}},
        {"serial CTRL alone", false, 0, MakeMessage(1, 0, {}, 0, 1, 0), {0xD5, 0x01, 0x40, 0x00, 0xBF, 0xDD}},
        {"serial AUTH alone", false, 0, MakeMessage(1, 0, {}, 0, 0, 1), {0xD5, 0x01, 0x08, 0x00, 0xF7, 0xDD}},
        // The flags beside the high bits of code (5..4) and number (2..0).
        {"udp CTRL, code 1023, number 2047", true, 0x0102, MakeMessage(1023, 2047, {}, 0, 1, 0),
         {0xD5, 0x01, 0x02, 0xFF, 0x77, 0xFF, 0x88, 0xDD}},
        {"udp AUTH, code 1023, number 2047", true, 0x0102, MakeMessage(1023, 2047, {}, 0, 0, 1),
         {0xD5, 0x01, 0x02, 0xFF, 0x3F, 0xFF, 0xC0, 0xDD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameUnderTest out(c.udp, c.linkId);
        ASSERT_EQ(out.frame->Write(c.message), LINK_OK);
        ASSERT_EQ(out.link->writes.size(), 1u) << "one frame, one link write";
        EXPECT_EQ(Written(out), c.wire);

        // The reader is not given the sender's link id, so an id such as 0x0102 can only come from
        // the received bytes.
        FrameUnderTest in(c.udp);
        in.Feed(c.wire);
        CMessage got;
        ASSERT_EQ(in.frame->Read(got), LINK_OK);
        EXPECT_EQ(got.code, c.message.code);
        EXPECT_EQ(got.number, c.message.number);
        EXPECT_EQ(got.nak, c.message.nak);
        EXPECT_EQ(got.ctrl, c.message.ctrl);
        EXPECT_EQ(got.auth, c.message.auth);
        EXPECT_EQ(Bytes(got.Data().begin(), got.Data().end()), Bytes(c.message.Data().begin(), c.message.Data().end()));
        // A serial frame carries no link id, so the message must come back with kNoLinkId.
        EXPECT_EQ(got.linkId, c.udp ? uint32_t(c.linkId) : kNoLinkId);
    }
}

// Every byte value as data, against the line's own list of the seven
// reserved values: exactly those go behind the escape byte, in the data and
// in the checksum alike.
TEST(MsgFrame, ExactlyTheSevenReservedValuesAreEscaped)
{
    const std::vector<uint8_t> reserved = {0x1A, 0x9E, 0xA5, 0xAD, 0xD5, 0xDA, 0xDD};
    // A separate, simple encoder for the expected bytes. It uses the test's own list and not
    // Frame::IsReserved, so an error in that function cannot hide itself.
    const auto put = [&](Bytes& wire, uint8_t b) {
        if (std::find(reserved.begin(), reserved.end(), b) != reserved.end())
            wire.push_back(0xDA);
        wire.push_back(b);
    };
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        const uint8_t b = uint8_t(value);
        FrameUnderTest out(false);
        ASSERT_EQ(out.frame->Write(MakeMessage(0x10, 1, {b})), LINK_OK);
        Bytes wire = {0xD5, 0x10, 0x00, 0x01};
        put(wire, b);
        // The checksum needs escaping for some harmless data bytes too: for 0x12 the sum is 0x10 +
        // 0x01 + 0x12 = 0x23, and its negative is 0xDD, the end byte.
        put(wire, uint8_t(-(0x10 + 0x01 + b)));
        wire.push_back(0xDD);
        EXPECT_EQ(Written(out), wire);
    }
}

TEST(MsgFrame, SerialFrameSetsTheEndByteAsTerminator)
{
    FrameUnderTest f(false);
    // With this terminator a serial read can stop at 0xDD. An escaped 0xDD looks the same to the
    // link, so the frame must be able to go on reading after one.
    EXPECT_EQ(f.link->GetTerminator(), 0xDD);
}

TEST(MsgFrame, HeaderFieldsRoundTrip)
{
    // Holds the message as sent and the header fields expected back, which differ where a value
    // does not fit its field.
    struct Case {
        const char* name;
        CMessage sent;
        int code, number, nak, ctrl, auth;
    };
    // Code has 10 bits and number 11, and anything above is cut off: 1024 + 46 comes back as 46
    // and 2048 + 5 as 5. From each flag only bit 0 travels, so 2, 3 and 6 arrive as 0, 1 and 0.
    const Case cases[] = {
        {"all flags", MakeMessage(1023, 2047, {}, 1, 1, 1), 1023, 2047, 1, 1, 1},
        {"ctrl only", MakeMessage(3, 7, {}, 0, 1, 0), 3, 7, 0, 1, 0},
        {"auth only", MakeMessage(257, 300, {}, 0, 0, 1), 257, 300, 0, 0, 1},
        {"flags use bit 0 only", MakeMessage(5, 1, {}, 2, 3, 6), 5, 1, 0, 1, 0},
        {"code and number lose their high bits", MakeMessage(1024 + 46, 2048 + 5), 46, 5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool udp : {false, true}) {
            FrameUnderTest out(udp, 0x1234);
            ASSERT_EQ(out.frame->Write(c.sent), LINK_OK);
            FrameUnderTest in(udp);
            in.Feed(Written(out));
            CMessage got;
            ASSERT_EQ(in.frame->Read(got), LINK_OK);
            EXPECT_EQ(got.code, c.code);
            EXPECT_EQ(got.number, c.number);
            EXPECT_EQ(got.nak, c.nak);
            EXPECT_EQ(got.ctrl, c.ctrl);
            EXPECT_EQ(got.auth, c.auth);
            if (udp) {
                EXPECT_EQ(got.linkId, 0x1234u);
            }
        }
    }
}

TEST(MsgFrame, EveryReservedByteIsEscapedAndComesBack)
{
    Bytes data;
    for (int v = 0; v < 256; ++v)
        data.push_back(uint8_t(v));
    FrameUnderTest out(false);
    ASSERT_EQ(out.frame->Write(MakeMessage(9, 1, data)), LINK_OK);
    const Bytes wire = Written(out);
    // Inside the frame no reserved byte stands unescaped.
    for (size_t i = 1; i + 1 < wire.size(); ++i) {
        if (wire[i] == 0xDA) {
            ASSERT_TRUE(Frame::IsReserved(wire[i + 1])) << "at " << i;
            // Steps over the escaped byte as well. Otherwise the second byte of 0xDA 0xDA would be
            // taken for the start of a new pair.
            ++i;
            continue;
        }
        EXPECT_FALSE(Frame::IsReserved(wire[i])) << "unescaped at " << i;
    }
    // Six bytes of framing (start, three header bytes, checksum, end), 256 data bytes and one
    // escape for each of the seven reserved values. The checksum here is 0x76, which needs no
    // escape.
    EXPECT_EQ(wire.size(), 6u + 256u + 7u);

    FrameUnderTest in(false);
    in.Feed(wire);
    CMessage got;
    ASSERT_EQ(in.frame->Read(got), LINK_OK);
    EXPECT_EQ(Bytes(got.Data().begin(), got.Data().end()), data);
}

TEST(MsgFrame, LongestMessagesFitBothWays)
{
    // 2000 bytes that all need escaping: the longest frame on the line.
    const Bytes data(kMaxMessageData, 0xDD);
    for (bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "udp" : "serial");
        FrameUnderTest out(udp);
        ASSERT_EQ(out.frame->Write(MakeMessage(1023, 2047, data, 1, 1, 1)), LINK_OK);
        const Bytes wire = Written(out);
        EXPECT_LE(wire.size(), udp ? Frame::kMaxUdpFrame : Frame::kMaxSerialFrame);
        // Every data byte is doubled by its escape, so the data alone takes 4000 bytes on the
        // wire.
        EXPECT_GE(wire.size(), 2 * kMaxMessageData);

        // The first cut, after 997 bytes, falls between an escape byte and its 0xDD, and the
        // second piece ends on an escaped 0xDD. The reader must therefore carry the escape state
        // from one read to the next.
        FrameUnderTest in(udp);
        // A serial link returns at each unescaped-looking end byte; feed it in
        // small pieces to go through the read-again path as well.
        for (size_t i = 0; i < wire.size(); i += 997)
            in.Feed(Bytes(wire.begin() + long(i), wire.begin() + long(std::min(wire.size(), i + 997))));
        CMessage got;
        ASSERT_EQ(in.frame->Read(got), LINK_OK);
        EXPECT_EQ(got.length, kMaxMessageData);
        EXPECT_EQ(Bytes(got.Data().begin(), got.Data().end()), data);
    }
}

TEST(MsgFrame, WriteRefusesWhatNoMessageHolds)
{
    FrameUnderTest f(false);
    CMessage m = MakeMessage(9, 1);
    // Set by hand because SetData refuses such a size. Write has to check the length itself,
    // before anything reaches the link.
    m.length = kMaxMessageData + 1;
    EXPECT_EQ(f.frame->Write(m), FRAME_LENGTH);
    EXPECT_TRUE(f.link->writes.empty());

    // Empty messages (46, 4, 3, 56, 47, 218, 220) are normal.
    EXPECT_EQ(f.frame->Write(MakeMessage(47, 9)), LINK_OK);
    EXPECT_EQ(f.link->writes.size(), 1u);

    EXPECT_FALSE(m.SetData(Bytes(kMaxMessageData + 1, 0))) << "SetData keeps the limit too";
}

TEST(MsgFrame, WriteRawSendsTheDataBytesOnly)
{
    struct Case {
        const char* name;
        uint32_t length;
        int result;
        Bytes wire;
    };
    // All three bytes are reserved values, yet they go out without escape, header or checksum. The
    // length field alone decides how many are sent, and both 0 and anything above the limit are
    // refused.
    const Case cases[] = {
        {"one connect byte", 1, LINK_OK, {0x9E}},
        {"three bytes", 3, LINK_OK, {0x9E, 0x1A, 0xD5}},
        {"nothing to send", 0, FRAME_LENGTH, {}},
        {"more than a message holds", kMaxMessageData + 1, FRAME_LENGTH, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameUnderTest f(false);
        CMessage m = MakeMessage(0, 0, {0x9E, 0x1A, 0xD5});
        m.length = c.length;
        EXPECT_EQ(f.frame->WriteRaw(m), c.result);
        if (c.result == LINK_OK) {
            EXPECT_EQ(Written(f), c.wire);
        } else {
            EXPECT_TRUE(f.link->writes.empty());
        }
    }
}

TEST(MsgFrame, WriteReturnsTheLinkResult)
{
    FrameUnderTest f(false);
    // The link's failure code must reach the caller unchanged, since the caller has no other sign
    // that the frame was not sent.
    f.link->writeResult = LINK_IO;
    EXPECT_EQ(f.frame->Write(MakeMessage(46, 5)), LINK_IO);
}

TEST(MsgFrame, ReadFindsTheFrameStart)
{
    const Bytes frame46 = {0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD};
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        int result;
        int code;
    };
    // An end byte counts only after a start byte: the 0xDD in the tail of an earlier frame ends
    // nothing, and reading goes on to the next chunk. Likewise a 0xD5 right after 0xDA must not
    // open a frame, or the 0x33 behind it would be read as the code.
    const Case cases[] = {
        {"noise before the start", {{0x00, 0x11, 0x9E, 0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD}}, LINK_OK, 46},
        {"escaped D5 is data, not a start", {{0xDA, 0xD5, 0x33, 0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD}}, LINK_OK, 46},
        {"tail of an earlier frame", {{0x05, 0xCD, 0xDD}, frame46}, LINK_OK, 46},
        {"frame split over reads", {{0xD5, 0x2E}, {0x00, 0x05}, {0xCD, 0xDD}}, LINK_OK, 46},
        {"bytes after the end are dropped", {{0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD, 0xD5, 0x01}}, LINK_OK, 46},
        {"escaped end byte does not end the frame",
         {{0xD5, 0xBC, 0xA4, 0xD2, 0x01, 0xDA, 0xDD}, {0xF0, 0xDD}}, LINK_OK, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameUnderTest f(false);
        for (const auto& chunk : c.chunks)
            f.Feed(chunk);
        CMessage got;
        ASSERT_EQ(f.frame->Read(got), c.result);
        EXPECT_EQ(got.code, c.code);
    }
}

TEST(MsgFrame, BadFramesAreRefusedAndLeaveTheMessageAlone)
{
    struct Case {
        const char* name;
        bool udp;
        Bytes wire;
        int result;
    };
    // The length cases have a checksum that adds up, so only the length can be the reason for
    // refusal. In the escaped case 0xDA + 0x26 is 0x100, which is 0 modulo 256. An empty UDP frame
    // needs eight bytes, two more than a serial one, so seven are too few.
    const Case cases[] = {
        {"wrong checksum", false, {0xD5, 0x2E, 0x00, 0x05, 0xCE, 0xDD}, FRAME_CHECKSUM},
        {"fewer than 6 raw bytes", false, {0xD5, 0x00, 0x00, 0x00, 0xDD}, FRAME_LENGTH},
        {"just a start and an end", false, {0xD5, 0xDD}, FRAME_LENGTH},
        // Six raw bytes thanks to an escape, a good checksum, but only five once
        // unescaped: shorter than an empty message.
        {"short after unescaping", false, {0xD5, 0xDA, 0xDA, 0x26, 0x00, 0xDD}, FRAME_LENGTH},
        // Long enough for the serial test, too short for a network frame.
        {"network frame without room for a header", true, {0xD5, 0x00, 0x00, 0x00, 0x00, 0x00, 0xDD},
         FRAME_LENGTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameUnderTest f(c.udp);
        f.Feed(c.wire);
        // Filled with recognisable values first, so that a Read which stores fields before it has
        // finished checking would be noticed.
        CMessage got = MakeMessage(77, 3, {1, 2, 3});
        got.linkId = 0x4242;
        EXPECT_EQ(f.frame->Read(got), c.result);
        EXPECT_EQ(got.code, 77);
        EXPECT_EQ(got.number, 3);
        EXPECT_EQ(got.length, 3u);
        EXPECT_EQ(got.linkId, 0x4242u);
    }
}

TEST(MsgFrame, ReceivedDataBeyondTwoThousandBytesIsRefused)
{
    // A frame that is legal in every other respect but carries 2001 data bytes.
    Bytes wire = {0xD5, 0x09, 0x00, 0x01};
    uint8_t sum = 0x09 + 0x01;
    for (int i = 0; i < 2001; ++i) {
        wire.push_back(0x01);
        sum = uint8_t(sum + 1);
    }
    // The sum ends at 0xDB, so the checksum is 0x25 and needs no escape. The frame has 2007 bytes,
    // well under the longest escaped frame, so it is refused for its data length and not for lack
    // of buffer space.
    wire.push_back(uint8_t(-sum));
    wire.push_back(0xDD);
    FrameUnderTest f(false);
    f.Feed(wire);
    CMessage got;
    EXPECT_EQ(f.frame->Read(got), FRAME_LENGTH);
    EXPECT_EQ(got.length, 0u);
}

TEST(MsgFrame, ChecksumErrorLosesTheFramesOfTheSameRead)
{
    const Bytes bad = {0xD5, 0x2E, 0x00, 0x05, 0xCE, 0xDD};
    const Bytes good = {0xD5, 0x2E, 0x00, 0x06, 0xCC, 0xDD};
    FrameUnderTest s(false);
    // Both frames arrive in one link read, followed by a second read that holds only the good one.
    Bytes joined = bad;
    joined.insert(joined.end(), good.begin(), good.end());
    s.Feed(joined);
    s.Feed(good);
    CMessage got;
    EXPECT_EQ(s.frame->Read(got), FRAME_CHECKSUM);
    // The next read starts afresh: the good frame that came with the bad one
    // is gone, the one from the next link read is taken.
    ASSERT_EQ(s.frame->Read(got), LINK_OK);
    EXPECT_EQ(got.number, 6);
    // Both good frames have number 6, so the number cannot tell which one was returned. The empty
    // queue shows that the second link read was used.
    EXPECT_TRUE(s.link->reads.empty());
}

TEST(MsgFrame, LinkFailuresPassThrough)
{
    struct Case {
        const char* name;
        std::vector<ScriptedLink::Chunk> chunks;
        int result;
    };
    // Data is used only from a read that reports LINK_OK. A half frame is not completed by a
    // failed read, and even a complete frame is ignored when the read that brought it failed.
    const Case cases[] = {
        {"nothing came", {}, LINK_TIMEOUT},
        {"half a frame, then a time-out", {{LINK_OK, {0xD5, 0x2E}}, {LINK_TIMEOUT, {}}}, LINK_TIMEOUT},
        {"a whole frame in a failed read is dropped", {{LINK_IO, {0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD}}}, LINK_IO},
        {"datagram too large", {{LINK_BUFFER, {}}}, LINK_BUFFER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameUnderTest f(false);
        for (const auto& chunk : c.chunks)
            f.link->reads.push_back(chunk);
        CMessage got;
        EXPECT_EQ(f.frame->Read(got), c.result);
        // The message was fresh, so its code is still 0 if the failed Read left it alone.
        EXPECT_EQ(got.code, 0);
    }
}

TEST(MsgFrame, FullBufferWithoutEndByteEndsTheRead)
{
    // A stream of start bytes and data that never ends: the read stops with a
    // buffer error once the buffer is full, rather than reading with no room.
    FrameUnderTest f(false);
    // 0x41 is not a reserved value, so the noise contains neither an escape nor an end byte. Ten
    // chunks of 1000 bytes are far more than the longest frame.
    Bytes noise(1000, 0x41);
    noise[0] = 0xD5;
    for (int i = 0; i < 10; ++i)
        f.Feed(noise);
    CMessage got;
    EXPECT_EQ(f.frame->Read(got), LINK_BUFFER);
    // The link records the room it was offered on each read. Asking with none left could loop
    // forever without progress.
    for (size_t cap : f.link->capacities)
        EXPECT_GT(cap, 0u) << "never asked the link for zero bytes";
    EXPECT_LE(f.link->capacities.size(), 6u);

    // The frame recovers: the next frame reads normally.
    f.link->reads.clear();
    f.Feed({0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD});
    EXPECT_EQ(f.frame->Read(got), LINK_OK);
    EXPECT_EQ(got.code, 46);
}

TEST(MsgFrame, LongestLegalFrameAfterNoiseStillFits)
{
    // The receive buffer takes the longest escaped frame of either link.
    EXPECT_GE(Frame::kReceiveBufferSize, Frame::kMaxUdpFrame);
    EXPECT_GE(Frame::kReceiveBufferSize, Frame::kMaxSerialFrame);
}

// Copying goes both ways between the builder's CMEROMsg and the link's CMessage. It carries the
// header fields, the length and the data, but must leave the target's link id as it was.
TEST(Message, CopiesKeepOrLeaveTheLinkId)
{
    CMEROMsg built;
    built.code = 27;
    built.number = 4;
    built.nak = 1;
    built.ctrl = 1;
    built.auth = 1;
    built.data[0] = 0xAB;
    // The last possible data byte, so that a copy which stops one short is caught.
    built.data[1999] = 0xCD;
    built.length = 2000;

    CMessage m;
    m.linkId = 0x1234;
    m.CopyFrom(built);
    EXPECT_EQ(m.linkId, 0x1234u) << "the link id is not the builder's";
    EXPECT_EQ(m.code, 27);
    EXPECT_EQ(m.number, 4);
    EXPECT_EQ(m.nak + m.ctrl + m.auth, 3);
    EXPECT_EQ(m.data[1999], 0xCD);
    EXPECT_EQ(m.length, 2000u);

    CMEROMsg back;
    back.CopyFrom(m);
    // Compares the whole data array and not only the two bytes that were set.
    EXPECT_EQ(back.data, built.data);
    EXPECT_EQ(back.length, 2000u);

    // A new message starts empty and without a link id, which the Read tests rely on when they
    // pass one in.
    const CMessage fresh;
    EXPECT_EQ(fresh.linkId, kNoLinkId);
    EXPECT_EQ(fresh.length, 0u);
}
