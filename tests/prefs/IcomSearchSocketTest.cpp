/*
 * Tests the byte framing of search datagrams and the decoding of the answers to them. FramePayload
 * adds start, escapes, checksum and end, and UnframeReply takes them off again; DecodeReply then
 * works on the bare payload, which the Answer helper builds here without a frame. A refused answer
 * must leave the caller's result untouched.
 */
#include <gtest/gtest.h>

#include "prefs/IcomSearchSocket.h"

namespace {
// Total and available are fixed at 8 and 3 in bytes 7 to 10, and the partner address follows at
// 11. The name length sits at byte 15; each length is a single byte, so the strings must stay
// below 256 characters.
std::vector<uint8_t> Answer(uint8_t code, uint8_t flags, uint8_t type, uint8_t active, std::string name,
                            std::string description)
{
    std::vector<uint8_t> p = {0x00, 0x01, code, flags, 0x00, type, active, 0x00, 0x08, 0x00, 0x03, 10, 0, 0, 9};
    p.push_back(uint8_t(name.size()));
    p.insert(p.end(), name.begin(), name.end());
    p.push_back(uint8_t(description.size()));
    p.insert(p.end(), description.begin(), description.end());
    return p;
}
} // namespace

TEST(IcomSearchSocket, Framing)
{
    const uint8_t query[] = {0xFF, 0xFF, 0xDE, 0x00, 0x01};
    // 0xFF+0xFF+0xDE+0x01 = 0x2DD: the checksum 0x23 makes the sum zero.
    EXPECT_EQ(CIcomSearchSocket::FramePayload(query),
              (std::vector<uint8_t>{0xD5, 0xFF, 0xFF, 0xDE, 0x00, 0x01, 0x23, 0xDD}));
    const uint8_t special[] = {0xD5, 0x1A, 0x10};
    const std::vector<uint8_t> framed = CIcomSearchSocket::FramePayload(special);
    // 0xDA goes before the payload bytes 0xD5 and 0x1A, while 0x10 passes as it is. The checksum
    // covers the bytes without escapes: 0xD5 + 0x1A + 0x10 = 0xFF, so 0x01 brings the sum to zero.
    EXPECT_EQ(framed, (std::vector<uint8_t>{0xD5, 0xDA, 0xD5, 0xDA, 0x1A, 0x10, 0x01, 0xDD}));
    EXPECT_EQ(CIcomSearchSocket::UnframeReply(framed), (std::vector<uint8_t>{0xD5, 0x1A, 0x10}));

    struct Case {
        const char* name;
        std::vector<uint8_t> framed;
        std::vector<uint8_t> payload;
    };
    // An unescaped 0xD5 inside the frame voids it. Without the end byte the payload is still
    // returned, and the last byte, 0x03, is dropped in the checksum's place.
    const Case cases[] = {
        {"not framed", {0x01, 0x02, 0xDD}, {}},
        {"start inside", {0xD5, 0x01, 0xD5, 0x02, 0xDD}, {}},
        {"no end", {0xD5, 0x01, 0x02, 0x03}, {0x01, 0x02}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CIcomSearchSocket::UnframeReply(c.framed), c.payload);
    }
}

TEST(IcomSearchSocket, DecodeAnswers)
{
    CIcomSearchResult r;
    // The name comes back trimmed and in capitals, the description as sent.
    ASSERT_TRUE(CIcomSearchSocket::DecodeReply(Answer(0xDE, 0x00, 2, 0x03, "  stu1 ", "Main hall"), 0x7F000001, r));
    EXPECT_EQ(r.m_nDeviceType, 2);
    EXPECT_TRUE(r.m_bActive);
    EXPECT_EQ(r.m_nTotal, 8u);
    EXPECT_EQ(r.m_nAvailable, 3u);
    EXPECT_EQ(DottedAddress(r.m_nPartnerAddress), "10.0.0.9");
    EXPECT_EQ(DottedAddress(r.m_nAddress), "127.0.0.1");
    EXPECT_EQ(r.m_strName, "STU1");
    EXPECT_EQ(r.m_strDescription, "Main hall");

    // Another code (bits 8 and 9 come from the flag byte) or a short answer is no answer.
    const CIcomSearchResult before = r;
    EXPECT_FALSE(CIcomSearchSocket::DecodeReply(Answer(0xDE, 0x10, 2, 1, "X", ""), 1, r));
    EXPECT_FALSE(CIcomSearchSocket::DecodeReply(Answer(0xDD, 0x00, 2, 1, "X", ""), 1, r));
    std::vector<uint8_t> shortAnswer = Answer(0xDE, 0, 2, 1, "X", "");
    // Eleven bytes end just before the partner address.
    shortAnswer.resize(11);
    EXPECT_FALSE(CIcomSearchSocket::DecodeReply(shortAnswer, 1, r));
    EXPECT_EQ(r.m_strName, before.m_strName);

    // A name length beyond the datagram takes what is there.
    std::vector<uint8_t> cut = Answer(0xDE, 0, 1, 0, "ABCDEF", "");
    cut[15] = 200;
    // Bytes 16 and 17 are all that is left of the name, hence "AB". The result still holds the
    // first answer, so the description must be cleared, not merely skipped.
    cut.resize(18);
    ASSERT_TRUE(CIcomSearchSocket::DecodeReply(cut, 2, r));
    EXPECT_EQ(r.m_strName, "AB");
    EXPECT_FALSE(r.m_bActive);
    EXPECT_EQ(r.m_strDescription, "");
}
