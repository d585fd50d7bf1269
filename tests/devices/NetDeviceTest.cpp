/*
 * Checks the datagrams exchanged with network units: requests built by CNetDeviceSocket, answers
 * decoded into a CNetDevice, and the texts shown for them. A request that gets built leaves its
 * bytes in the send buffer and its type in LastRequest, and DecodeReply accepts an answer only if
 * it fits such a type. The decoded CNetDevice then goes to the status, display and matching
 * functions. DecodeReply takes the last request as an argument, so answers are tested without a
 * socket object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/NetDevice.h"
#include "devices/NetDeviceSocket.h"
#include "platform/CodePage.h"
#include "ui/Crc16.h"

namespace {

using Bytes = std::vector<uint8_t>;
// No two bytes are equal, so a swapped or shifted byte shows up in the comparisons.
constexpr std::array<uint8_t, 6> kMac{0x00, 0x11, 0xA2, 0xB3, 0xC4, 0xD5};

// The mask decides which groups SendConfiguration writes: 0x04 is the name, 0x08 the two masters.
// The address, mode and master values are filled in whatever the mask, so a group sent without its
// bit would change the length.
CNetDevice Target(uint8_t mask, std::string name = {})
{
    CNetDevice d;
    d.m_abyMac = kMac;
    d.m_byFieldMask = mask;
    d.m_nNewIpAddress = 0x0A000005;
    d.m_nNetMask = 0xFFFFFF00;
    d.m_nGateway = 0x0A000001;
    d.m_byEthernetMode = 3;
    d.m_strName = std::move(name);
    d.m_nPrimaryMaster = 0x0A000010;
    d.m_nBackupMaster = 0x0A000011;
    return d;
}

Bytes Sent(const CNetDeviceSocket& s) { return Bytes(s.SendBuffer().begin(), s.SendBuffer().end()); }

// A device-information answer as a unit sends it.
Bytes InfoAnswer(const std::string& name, uint8_t mode, Bytes options = {0x02, 0x00}, uint32_t address = 0x0A000005)
{
    // Layout: type 1 byte, MAC 6, three addresses 12, name length 1, name n, mode 1, filler 1,
    // masters 8, options 2, bound flag 1. That makes 33 + n, so the name Hal gives 36 bytes.
    // Addresses go high byte first, unlike the options.
    Bytes a{0x30};
    a.insert(a.end(), kMac.begin(), kMac.end());
    for (uint32_t v : {address, 0xFFFFFF00u, 0x0A000001u})
        a.insert(a.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    a.push_back(uint8_t(name.size()));
    a.insert(a.end(), name.begin(), name.end());
    a.insert(a.end(), {mode, 0xEE, 0x0A, 0, 0, 0x10, 0x0A, 0, 0, 0x11});
    a.insert(a.end(), options.begin(), options.end());
    a.push_back(0x01);
    return a;
}

// With an empty rest this is type and MAC alone, 7 bytes. A version answer may end there, while
// status answers need one more byte.
Bytes Answer(uint8_t type, Bytes rest)
{
    Bytes a{type};
    a.insert(a.end(), kMac.begin(), kMac.end());
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

} // namespace

// Requests are built into the send buffer even while the socket is closed
// (the send then fails), so their bytes can be read back.
TEST(NetDeviceRequest, BytesByKind)
{
    const std::string name48(48, 'n');
    const Bytes block64(64, 0x5A);
    struct Case {
        const char* what;
        std::function<bool(CNetDeviceSocket&)> build;
        // A configuration is type 1, MAC 6, mask 1, the chosen groups and CRC 2. With mask 0x0F
        // that is 8 + 12 for addresses + 1 mode + 1 name length + 48 name + 8 masters + 2 = 80.
        size_t length;
        Bytes head; // the leading bytes expected
    };
    const Case cases[] = {
        {"query", [](auto& s) { return s.SendQuery(0x0A000005); }, 1, {0x20}},
        {"version", [](auto& s) { return s.SendVersionQuery(0x0A000005); }, 1, {0x23}},
        {"download start", [](auto& s) { return s.SendDownloadStart(1); }, 2, {0x24, 0x00}},
        {"download end", [](auto& s) { return s.SendDownloadEnd(1); }, 2, {0x24, 0x02}},
        {"download abort", [](auto& s) { return s.SendDownloadAbort(1); }, 2, {0x24, 0x03}},
        {"name AB", [](auto& s) { return s.SendConfiguration(1, Target(0x04, "AB")); }, 13,
         {0x21, 0x00, 0x11, 0xA2, 0xB3, 0xC4, 0xD5, 0x04, 0x02, 'A', 'B'}},
        {"empty mask", [](auto& s) { return s.SendConfiguration(1, Target(0x00, "ignored")); }, 10,
         {0x21, 0x00, 0x11, 0xA2, 0xB3, 0xC4, 0xD5, 0x00}},
        {"every group, 48-character name", [&](auto& s) { return s.SendConfiguration(1, Target(0x0F, name48)); },
         80, {0x21, 0x00, 0x11, 0xA2, 0xB3, 0xC4, 0xD5, 0x0F, 0x0A, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0, 0x0A, 0, 0, 1, 3, 48}},
        {"longer name cut to 48", [&](auto& s) { return s.SendConfiguration(1, Target(0x0F, name48 + "xyz")); },
         80, {0x21, 0x00, 0x11, 0xA2, 0xB3, 0xC4, 0xD5, 0x0F}},
        {"masters only", [](auto& s) { return s.SendConfiguration(1, Target(0x08)); }, 18,
         {0x21, 0x00, 0x11, 0xA2, 0xB3, 0xC4, 0xD5, 0x08, 0x0A, 0, 0, 0x10, 0x0A, 0, 0, 0x11}},
        {"block of 64 at offset 64", [&](auto& s) { return s.SendDownloadBlock(64, 1, block64); }, 68,
         {0x24, 0x01, 0x00, 0x40, 0x5A}},
        {"block of 1 at offset 0x1234", [](auto& s) { return s.SendDownloadBlock(0x1234, 1, Bytes{7}); }, 5,
         {0x24, 0x01, 0x12, 0x34, 0x07}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNetDeviceSocket socket;
        EXPECT_FALSE(c.build(socket)); // closed: nothing goes out
        const Bytes sent = Sent(socket);
        // Ends the test on a wrong length, since the lines below read the head and the first byte
        // of the buffer.
        ASSERT_EQ(sent.size(), c.length);
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + c.head.size()), c.head);
        EXPECT_EQ(socket.LastRequest(), sent[0]);
        // The CRC follows low byte first: MAC through CRC checks to zero.
        if (sent[0] == 0x21) {
            // The type byte is outside the checksum, so the span starts at the MAC.
            EXPECT_EQ(Crc16(std::span<const uint8_t>(sent).subspan(1)), 0);
        }
    }
}

TEST(NetDeviceRequest, BlockOutsideOneTo64BytesIsNotBuilt)
{
    CNetDeviceSocket socket;
    // Leaves a request behind, so that the two refused blocks can be shown not to overwrite it.
    socket.SendVersionQuery(1);
    EXPECT_FALSE(socket.SendDownloadBlock(0, 1, Bytes(65, 1)));
    EXPECT_FALSE(socket.SendDownloadBlock(0, 1, Bytes{}));
    EXPECT_EQ(Sent(socket), Bytes{0x23}); // the last request stands, answers still match it
    EXPECT_EQ(socket.LastRequest(), 0x23);
}

TEST(NetDeviceAnswer, DeviceInformationFields)
{
    const Bytes answer = InfoAnswer("Hal", 5);
    ASSERT_EQ(answer.size(), 36u);
    CNetDevice d;
    ASSERT_TRUE(CNetDeviceSocket::DecodeReply(answer, 0x7F000001, 0x20, d));
    EXPECT_TRUE(d.m_bValid);
    EXPECT_EQ(d.m_byReplyType, 0x30);
    EXPECT_EQ(d.MacText(), "00:11:A2:B3:C4:D5");
    EXPECT_EQ(d.m_nIpAddress, 0x0A000005u); // the reported address, not the sender's
    EXPECT_EQ(d.m_nNewIpAddress, 0x0A000005u);
    EXPECT_EQ(d.AddressText(), "10.0.0.5");
    EXPECT_EQ(d.m_nNetMask, 0xFFFFFF00u);
    EXPECT_EQ(d.m_nGateway, 0x0A000001u);
    EXPECT_EQ(d.m_strName, "Hal");
    EXPECT_EQ(d.m_byEthernetState, 5);
    // State 5 is an autonegotiated link, so the mode reads 4 while the state keeps the 5 received.
    EXPECT_EQ(d.m_byEthernetMode, 4);
    EXPECT_STREQ(EthernetModeText(d.m_byEthernetMode), "Autonegotiate");
    EXPECT_EQ(EthernetStateText(d.m_byEthernetState), "100 Mbps, Half Duplex (auto)");
    EXPECT_EQ(d.m_nPrimaryMaster, 0x0A000010u);
    EXPECT_EQ(d.m_nBackupMaster, 0x0A000011u);
    EXPECT_EQ(d.m_wOptions, 2); // low byte first
    EXPECT_TRUE(d.m_bBound);
    // Built from the last four MAC bytes with the final one on top: A2 B3 C4 D5 gives 0xD5C4B3A2.
    EXPECT_EQ(d.UnitKey(), 0xD5C4B3A2u);
}

TEST(NetDeviceAnswer, DecodingEdges)
{
    struct Case {
        const char* what;
        Bytes datagram;
        // Type of the request the answer is matched with: 0x20 takes 0x30, 0x21 takes 0x31, 0x23
        // takes 0x33 and 0x24 takes 0x34. Adding 0x10 is not the whole rule, as 0x22 does not take
        // 0x32.
        uint8_t lastRequest;
        bool taken;
        std::function<void(const CNetDevice&)> check;
    };
    // The explicit length 5 keeps the bytes after the zero; the length byte sent is 5, yet only AB
    // is to be read.
    const Bytes zeroInName = InfoAnswer(std::string("AB\0CD", 5), 0);
    // 54 + 33 is 87 bytes, one above the limit of 86.
    const Bytes oversized = InfoAnswer(std::string(54, 'x'), 0);
    Bytes shortByOne = InfoAnswer("abc", 0);
    // The name length still says 3, which calls for 36 bytes, and 35 are left.
    shortByOne.pop_back();
    const Case cases[] = {
        {"mode 6 is auto", InfoAnswer("", 6), 0x20, true,
         [](auto& d) { EXPECT_EQ(d.m_byEthernetMode, 4); EXPECT_EQ(d.m_byEthernetState, 6); }},
        {"mode 3 is itself", InfoAnswer("", 3), 0x20, true,
         [](auto& d) { EXPECT_EQ(d.m_byEthernetMode, 3); EXPECT_EQ(EthernetStateText(3), "100 Mbps, Full Duplex"); }},
        {"options 00 02 read as 512", InfoAnswer("", 0, {0x00, 0x02}), 0x20, true,
         [](auto& d) { EXPECT_EQ(d.m_wOptions, 0x200); }},
        {"reported 0.0.0.0 wins over the sender", InfoAnswer("", 0, {0, 0}, 0), 0x20, true,
         [](auto& d) { EXPECT_EQ(d.m_nIpAddress, 0u); }},
        {"a zero byte ends the name", zeroInName, 0x20, true, [](auto& d) { EXPECT_EQ(d.m_strName, "AB"); }},
        {"one byte short of 33 + n", shortByOne, 0x20, false, {}},
        {"no name length", Answer(0x30, Bytes(12, 0)), 0x20, false, {}},
        {"name over 53 bytes exceeds 86", oversized, 0x20, false, {}},
        {"version of exactly 7 bytes", Answer(0x33, {}), 0x23, true,
         [](auto& d) { EXPECT_EQ(d.m_strText, ""); EXPECT_EQ(d.m_nIpAddress, 0x7F000001u); }},
        {"version text", Answer(0x33, {'2', '.', '1'}), 0x23, true, [](auto& d) { EXPECT_EQ(d.m_strText, "2.1"); }},
        {"configuration status", Answer(0x31, {4}), 0x21, true, [](auto& d) { EXPECT_EQ(d.m_byStatus, 4); }},
        {"configuration without status", Answer(0x31, {}), 0x21, false, {}},
        {"download status", Answer(0x34, {10}), 0x24, true, [](auto& d) { EXPECT_EQ(d.m_byStatus, 10); }},
        {"download without status", Answer(0x34, {}), 0x24, false, {}},
        {"no MAC", Bytes{0x33, 1, 2}, 0x23, false, {}},
        {"empty", Bytes{}, 0x23, false, {}},
        // Matching is by the last request's type alone.
        {"information answer to a version query", InfoAnswer("", 0), 0x23, false, {}},
        {"version answer to an information query", Answer(0x33, {'1'}), 0x20, false, {}},
        {"the request itself echoed", Bytes{0x20, 1, 2, 3, 4, 5, 6, 7}, 0x20, false, {}},
        {"an unknown type answering an unknown request", Answer(0x32, {0}), 0x22, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNetDevice d;
        // A marker value: a refused datagram must leave the device as it was, not half filled.
        d.m_strName = "untouched";
        EXPECT_EQ(CNetDeviceSocket::DecodeReply(c.datagram, 0x7F000001, c.lastRequest, d), c.taken);
        if (c.taken) {
            EXPECT_TRUE(d.m_bValid);
            // Refused cases carry an empty function, and calling one would throw, so the check
            // runs only in this branch.
            c.check(d);
        } else {
            EXPECT_FALSE(d.m_bValid);
            EXPECT_EQ(d.m_strName, "untouched");
        }
    }
}

TEST(NetDeviceAnswer, StatusTables)
{
    for (uint8_t s : {0, 1, 2})
        EXPECT_TRUE(IsConfigurationTaken(s)) << int(s);
    struct Config {
        uint8_t status;
        const char* text;
    };
    // Status 6 is not taken and yet has no failure text, so a null text must not be read as
    // success.
    for (const Config& c : {Config{3, "EEPROM Failure: Changes not applied!"},
                            Config{4, "Bad Parameter: Changes not applied!"}, Config{5, "Bad CRC: Changes not applied!"},
                            Config{6, nullptr}, Config{0, nullptr}}) {
        EXPECT_EQ(c.status <= 2, IsConfigurationTaken(c.status));
        const char* text = ConfigurationFailureText(c.status);
        // Null is turned into an empty string on both sides, because a std::string must not be
        // built from a null pointer.
        EXPECT_EQ(text ? std::string(text) : "", c.text ? std::string(c.text) : "") << int(c.status);
    }
    using S = NetDownloadStatus;
    // Indexed by status byte: 0 and 9 both mean Accepted, 10 is Saved, and 3 and 11 are Ignored,
    // as is 255 below.
    const S expected[] = {S::Accepted, S::AlreadyLoading, S::AbortConfirmed, S::Ignored, S::TooBig, S::BadSignature,
                          S::BadCrc,   S::Failed,         S::SendError,      S::Accepted, S::Saved, S::Ignored};
    for (uint8_t s = 0; s < 12; ++s)
        EXPECT_EQ(DownloadStatusMeaning(s), expected[s]) << int(s);
    EXPECT_EQ(DownloadStatusMeaning(255), S::Ignored);
    EXPECT_STREQ(EthernetModeText(0), "10 Mbps, Half Duplex");
    EXPECT_STREQ(EthernetModeText(2), "10 Mbps, Full Duplex");
    EXPECT_STREQ(EthernetModeText(5), "");
}

TEST(NetDevicePeerText, ControlCharactersReplacedAndBounded)
{
    // The length 16 is passed because the text holds a zero byte. Each control character becomes
    // one blank, so CR LF leaves two and the length is unchanged.
    EXPECT_EQ(NetDeviceDisplayText(std::string("Rack\t3\r\nA\x1B[2J\x7F\0z", 16)), "Rack 3  A [2J  z");
    EXPECT_EQ(NetDeviceDisplayText(std::string(200, 'v')).size(), kNetDeviceTextLimit);
    // A byte a character of the text code page, shown as UTF-8.
    EXPECT_EQ(NetDeviceDisplayText("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    // The five bytes the code page leaves undefined are kept: the shown text
    // goes back to the unit as the bytes it holds.
    const std::string undefined("x\x81\x8D\x8F\x90\x9Dy");
    std::string back;
    ASSERT_TRUE(Utf8ToCodePage(NetDeviceDisplayText(undefined), back));
    EXPECT_EQ(back, undefined);
    CNetDevice d;
    // The members hold raw bytes here; cleaning happens when DisplayName and DisplayText are
    // called.
    d.m_strName = "a\tb";
    d.m_strText = "1.0\n";
    EXPECT_EQ(d.DisplayName(), "a b");
    EXPECT_EQ(d.DisplayText(), "1.0 ");
}

TEST(NetDeviceAnswer, ConfigurationAnswerOnlyFromTheUnitConfigured)
{
    CNetDevice unit;
    unit.m_abyMac = kMac;
    CNetDevice answer;
    ASSERT_TRUE(CNetDeviceSocket::DecodeReply(Answer(0x31, {0}), 0x7F000001, 0x21, answer));
    EXPECT_TRUE(IsConfigurationAnswerFor(answer, unit));
    CNetDevice other = unit;
    // Flipping the lowest bit of the last byte turns D5 into D4, so one differing bit is enough to
    // refuse.
    other.m_abyMac[5] ^= 1;
    EXPECT_FALSE(IsConfigurationAnswerFor(answer, other));
    // Same MAC but type 0x34: a matching MAC is not enough, the answer must also be a
    // configuration answer.
    CNetDevice download;
    ASSERT_TRUE(CNetDeviceSocket::DecodeReply(Answer(0x34, {0}), 0x7F000001, 0x24, download));
    EXPECT_FALSE(IsConfigurationAnswerFor(download, unit));
    EXPECT_FALSE(IsConfigurationAnswerFor(CNetDevice{}, CNetDevice{}));
}
