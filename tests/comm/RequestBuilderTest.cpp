/*
 * Checks the exact wire code and payload that BuildRequestMessage makes from a descriptor. Data
 * requests take their values from the descriptor's four parameters, while control messages take
 * theirs from the context: control slots, frame settings, login or document. Where only the bytes
 * matter the tests hand rows to Run; where the builder also changes the descriptor or its sources,
 * they call it directly. Item numbers such as ports count from 1 in a descriptor and from 0 in the
 * payload, and words go out high byte first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FakeRights.h"
#include "RequestFixture.h"
#include "comm/MsgCatalogue.h"
#include "comm/MsgDescriptor.h"
#include "comm/RequestBuilder.h"
#include "devices/LogConfig.h"
#include "comm/RequestMgrTable.h"
#include "icom/SysConfig.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One case: the code and parameters that go in, then the code and bytes that must come out. The
// two codes differ where a capability switches the message to another form, such as 78 going out
// as 202.
struct Row {
    const char* name;
    int code;
    int32_t p1, p2, p3, p4;
    int wireCode;
    Bytes payload;
    std::function<void(RequestContext&)> setup = nullptr;
};

// Adds the row runner to the request fixture; the LUMO tests build on it in turn.
class RequestBuilderTest : public RequestFixture {
protected:
    // A row that builds nothing ends the whole run, since its message has no bytes to compare; a
    // wrong code or payload is reported and the next row still runs.
    void Run(const std::vector<Row>& rows)
    {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            // A setup may switch on capabilities in the shared description. Without this copy, put
            // back after the row, they would change the form of the rows that follow. Changes a
            // setup makes to the context itself stay.
            const CIntercom saved = Icom();
            if (r.setup)
                r.setup(context);
            CMsgDescriptor d(r.code, r.p1, r.p2, r.p3, r.p4);
            CMEROMsg m;
            m.number = 77; // left as the caller set it
            ASSERT_TRUE(BuildRequestMessage(d, m, context));
            EXPECT_EQ(m.code, r.wireCode);
            EXPECT_EQ(Payload(m), r.payload);
            EXPECT_EQ(m.number, 77);
            // Joined with OR, the three flags give 0 only if none of them is set.
            EXPECT_EQ(m.nak | m.ctrl | m.auth, 0);
            Icom() = saved;
        }
    }
    // The closure keeps the initializer list, not a copy of its numbers, and the numbers live only
    // to the end of the full expression. Use it inside the call to Run, as the rows do, so that
    // they last until Run returns; rows stored in a variable first would outlive them.
    static std::function<void(RequestContext&)> WithCaps(std::initializer_list<int> bits)
    {
        return [bits](RequestContext&) { Caps(bits); };
    }
};

// Near-equal rows pin down the choices of the builder. Item 3 goes out as 0x00 0x02 for code 5 but
// as the single byte 0x02 for code 11, and code 36 with sub-type 9 sends a count of 1 instead of
// 17 until capability 23 is on.
TEST_F(RequestBuilderTest, DataRequestsByteForByte)
{
    CBitArray none;
    // Some words carry two values, the first in the upper four bits and an item number from 0 in
    // the lower twelve. Scroll flags with 2 and 33 give 2 << 12 | 32 = 0x2020, and alias alphas
    // with 3 and 25 give 0x3018. Counts go out unchanged: 136 is 0x0088.
    Run({
        {"range, two-byte numbers", 5, 3, 10, 0, 0, 5, {0x00, 0x02, 0x00, 0x0A}},
        {"range, one-byte numbers", 11, 3, 10, 0, 0, 11, {0x02, 0x0A}},
        {"list, one-byte list number", 17, 2, 1, 136, 0, 17, {0x01, 0x00, 0x00, 0x00, 0x88}},
        {"list, two-byte list number", 143, 300, 1, 136, 0, 143, {0x01, 0x2B, 0x00, 0x00, 0x00, 0x88}},
        {"single item, two bytes", 155, 300, 1, 0, 0, 155, {0x01, 0x2B}},
        {"single item, one byte", 76, 5, 1, 0, 0, 76, {0x04}},
        {"alphas", 9, 0, 7, 1, 32, 9, {0x00, 0x70, 0x00, 0x00, 0x20}},
        {"alias alphas with a size", 50, 2, 3, 25, (2 << 12) | 24, 50, {0x02, 0x30, 0x18, 0x20, 0x18}},
        {"scroll flags", 23, 2, 33, 8, 0, 23, {0x20, 0x20, 0x00, 0x08}},
        {"key assignments, four pages", 27, 5, 0, 4, 0, 27, {0x00, 0x04, 0x00, 0x04}},
        {"live trims", 72, 5, 200, 180, 0, 72, {0x00, 0x04, 0xC8, 0xB4}},
        {"key assignments of a page", 179, 5, 3, 0, 16, 179, {0x00, 0x04, 0x03, 0x00, 0x10}},
        {"key labels of a page", 242, 5, 3, 0, 16, 242, {0x00, 0x04, 0x03, 0x00, 0x10}},
        {"live VOX", 254, 2, 1, 150, 9, 254, {0x00, 0x01, 0x01, 0x96, 0x09}},
        {"machine status keeps the count for sub-type 9", 35, 9, 1, 17, 0, 35, {0x09, 0x00, 0x00, 0x00, 0x11}},
        {"communication status of sub-type 9 asks one device without capability 23", 36, 9, (1 << 12) | 3, 17, 0,
         36, {0x09, 0x10, 0x02, 0x00, 0x01}},
        {"communication status of sub-type 9 with capability 23", 36, 9, 1, 17, 0, 36,
         {0x09, 0x00, 0x00, 0x00, 0x11}, WithCaps({23})},
        {"communication error clear", 37, 2, 1, 136, 0, 37, {0x02, 0x00, 0x00, 0x00, 0x88}},
        {"port parameters", 135, 1, (2 << 12) | 1, 40, 0, 135, {0x01, 0x20, 0x00, 0x00, 0x28}},
        {"port status clear without ports", 136, 3, 1, 40, 0, 136, {0x03, 0x00, 0x00, 0x00, 0x28}},
        {"machine version", 38, 2, (1 << 12) | 5, 0, 0, 38, {0x02, 0x10, 0x04}},
        {"device memory", 39, 1, 3, 0x12345678, 64, 39, {0x01, 0x00, 0x03, 0x12, 0x34, 0x56, 0x78, 0x40}},
        {"DMT-102 keys", 42, 2, 1, 1, 64, 42, {0x01, 0x01, 0x00, 0x40}},
        {"DMT-102 setup pages", 44, 1, 15, 2, 0, 44, {0x00, 0x0F, 0x02}},
        {"special list functions", 57, 2, 1, 4, 0, 57, {0x01, 0x00, 0x04}},
        {"special list functions, extended", 147, 300, 1, 4, 0, 147, {0x01, 0x2B, 0x00, 0x04}},
        {"descriptions", 78, 0, 1, 11, 10, 78, {0x01, 0x00, 0x0A, 0x00, 0x0A}},
        {"descriptions become 202 with capability 49", 78, 0, 1, 11, 10, 202, {0x01, 0x00, 0x0A, 0x00, 0x0A},
         WithCaps({49})},
        {"gains", 94, 5, 2, 1, 96, 94, {0x00, 0x04, 0x02, 0x00, 0x00, 0x00, 0x60}},
        {"key states", 103, 5, 1, 64, 0, 103, {0x00, 0x04, 0x00, 0x00, 0x40}},
        {"DMT-102 mode enables", 186, 1, 15, 0, 0, 186, {0x00, 0x0F}},
        {"bus expander", 196, 3, 0, 0, 0, 196, {0x00, 0x02}},
        {"bus expander becomes 272 with capability 93", 196, 3, 0, 0, 0, 272, {0x00, 0x02}, WithCaps({93})},
        {"alpha counters", 209, 2, 1, 21, 0, 209, {0x02, 0x00, 0x00, 0x00, 0x15}},
        {"panel keys", 231, 2, 1, 1, 8, 231, {0x00, 0x01, 0x01, 0x00, 0x08, 0x10}},
        {"panel key restricts", 266, 1, 10, 0, 8, 266, {0x00, 0x00, 0x00, 0x0A, 0x00, 0x08, 0x10}},
        {"panel setup restricts", 235, 1, 15, 1, 8, 235, {0x00, 0x00, 0x00, 0x0F, 0x01, 0x08}},
        {"panel setup page map", 270, 1, 15, 1, 4, 270, {0x00, 0x00, 0x00, 0x0F, 0x01, 0x04}},
    });
}

TEST_F(RequestBuilderTest, PortStatusClearSendsAndConsumesThePortSet)
{
    CMsgDescriptor d(136, 1, 1, 20);
    d.memberSet = std::make_unique<CBitArray>(20);
    d.memberSet->SetAt(0, true);
    d.memberSet->SetAt(19, true);
    CMEROMsg m;
    ASSERT_TRUE(BuildRequestMessage(d, m, context));
    // Five leading bytes plus three for the set, as 20 ports need three bytes of eight bits. Bits
    // fill from the lowest up: index 0 gives 0x01 in the first byte, and index 19 is bit 3 of the
    // third, 0x08.
    EXPECT_EQ(m.length, 8u);
    EXPECT_EQ(Payload(m), (Bytes{0x01, 0x00, 0x00, 0x00, 0x14, 0x01, 0x00, 0x08}));
    // After one build the set is gone, so a descriptor needs a new one before it can send ports
    // again.
    EXPECT_FALSE(d.memberSet) << "the builder takes the set over";
}

// The parameters of a control message do not count: the logging mode row passes four nines and
// still sends the 2 from slot 15.
TEST_F(RequestBuilderTest, ControlMessagesFromTheSlotsArguments)
{
    // These three settings come back in the rows below: 256 statements as 0x0100, 136 ports as
    // 0x0088, and 20 matrices as 0x0015, which is one more than the setting.
    Icom().numUPLStatements = 256;
    Icom().numPorts = 136;
    Icom().maxMatrices = 20;
    context.control.SetValue(15, 2);       // logging to the serial port
    context.control.SetValue(13, 7);       // log messages
    context.control.SetValue(6, 1);        // server state
    // The output sits in the upper sixteen bits and the input in the lower, but the message sends
    // the input first: 0x0003, then 0x0005.
    context.control.SetValue(8, 0x50003);  // output 5, input 3
    context.control.SetValue(22, 0x0102);  // trunk route
    // The settings are stored by kind but sent port by port: baud 5 with protocol 1, then baud 6
    // with protocol 0.
    context.frame.auxBaud = {5, 6};
    context.frame.auxProtocol = {1, 0};
    context.frame.logTarget = 2;
    context.frame.logReceiver = 0xC0A80001;
    // The third field leads as 0x03; the first two share a word, 2 << 12 | (5 - 1) = 0x2004.
    context.frame.searchAssignment = KeyAssn{2, 5, 3};
    // A fixed time makes the clock message predictable. The tm structure counts months from 0, so
    // month 2 goes out as 3, while the year is sent as tm holds it, counted from 1900.
    context.localTime = [] {
        std::tm t{};
        t.tm_year = 109;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = 14;
        t.tm_min = 7;
        t.tm_sec = 9;
        return t;
    };
    auto keyState = std::make_unique<KeyStateRecord>();
    keyState->port = 5;
    keyState->key = 3;
    // Each pair of flags becomes one byte, the first flag in bit 0 and the second in bit 1, so the
    // two pairs give 0x03 and 0x01. Port 5 is sent as 4, but key 3 stays 3.
    keyState->states = {{{true, true}, {true, false}}};
    context.control.SetKeyStateRecord(std::move(keyState));

    // Either of the capabilities 77 and 79 is enough to turn the system configuration request 40
    // into 228, so each has its own row.
    Run({
        {"system configuration", 40, 0, 0, 0, 0, 40, {}},
        {"system configuration, extended with capability 79", 40, 0, 0, 0, 0, 228, {}, WithCaps({79})},
        {"system configuration, extended with capability 77", 40, 0, 0, 0, 0, 228, {}, WithCaps({77})},
        {"capabilities", 93, 0, 0, 0, 0, 93, {}},
        {"first birthday", 80, 0, 0, 0, 0, 80, {}},
        {"logging mode", 68, 9, 9, 9, 9, 68, {0x02}},
        {"log messages", 70, 0, 0, 0, 0, 70, {0x07}},
        {"server state", 132, 0, 0, 0, 0, 132, {0x01}},
        {"clock", 69, 0, 0, 0, 0, 69, {109, 3, 5, 14, 7, 9}},
        {"key state", 104, 0, 0, 0, 0, 104, {0x00, 0x04, 0x03, 0x03, 0x01}},
        {"crosspoint inspection: input then output", 105, 0, 0, 0, 0, 105, {0x00, 0x03, 0x00, 0x05}},
        {"auxiliary ports", 133, 0, 0, 0, 0, 133, {0x00, 0x02}},
        {"auxiliary port settings", 134, 0, 0, 0, 0, 134, {0x00, 0x02, 0x03, 5, 1, 6, 0}},
        {"UPL statement list", 170, 0, 0, 0, 0, 170, {0x00, 0x00, 0x01, 0x00}},
        {"all port status", 197, 0, 0, 0, 0, 197, {0x00, 0x00, 0x00, 0x88}},
        {"trunk route", 198, 0, 0, 0, 0, 198, {0x01, 0x02}},
        {"trunked intercoms", 199, 0, 0, 0, 0, 199, {0x00, 0x15}},
        {"logging configuration", 274, 0, 0, 0, 0, 274, {0x02, 0xC0, 0xA8, 0x00, 0x01}},
        {"assignment search", 41, 0, 0, 0, 0, 41, {0x00, 0x00, 0x00, 0x88, 0x03, 0x20, 0x04}},
    });
}

TEST_F(RequestBuilderTest, LoggingToAnAddressOverEthernet)
{
    // What the logging dialog stores into the frame goes out as 274.
    Run({{"Ethernet to 192.168.1.20", 274, 0, 0, 0, 0, 274, {0x04, 0xC0, 0xA8, 0x01, 0x14}, [](RequestContext& c) {
              // A failed check here leaves only this lambda; Run still builds the row, and the
              // payload comparison then fails too.
              ASSERT_TRUE(LogSettingAcceptable(kLogEthernet, "192.168.1.20"));
              c.frame.logTarget = uint8_t(kLogEthernet);
              c.frame.logReceiver = LogAddressOf("192.168.1.20");
          }}});
}

TEST_F(RequestBuilderTest, DescriptorsRewrittenFromControlData)
{
    // The item alpha refresh: matrix 0, kind 7 (the intercoms), from item 1.
    context.control.SetValue(5, 0x00070001);
    CMsgDescriptor d(1027, 0);
    CMEROMsg m;
    ASSERT_TRUE(BuildRequestMessage(d, m, context));
    EXPECT_EQ(m.code, 9);
    EXPECT_EQ(Payload(m), (Bytes{0x00, 0x70, 0x00, 0x00, 0x20}));
    // The builder writes its result back, so the descriptor now reads like an ordinary request 9.
    // The count of 32 is not part of the slot value; the builder adds it.
    EXPECT_EQ(d.code, 9);
    EXPECT_EQ(d.param1, 0);
    EXPECT_EQ(d.param2, 7);
    EXPECT_EQ(d.param3, 1);
    EXPECT_EQ(d.param4, 32);

    // The frame status of frame 2 goes out like a version request of it.
    context.control.SetValue(2, 2);
    // Both nines must be overwritten. The second parameter counts from 1, so frame 2 is stored as
    // 3 and goes out as 2 again.
    CMsgDescriptor frame(91, 9, 9);
    ASSERT_TRUE(BuildRequestMessage(frame, m, context));
    EXPECT_EQ(m.code, 91);
    EXPECT_EQ(Payload(m), (Bytes{0x00, 0x00, 0x02}));
    EXPECT_EQ(frame.param1, 0);
    EXPECT_EQ(frame.param2, 3);
}

TEST_F(RequestBuilderTest, SizeTestSendsTheProposedRecord)
{
    CMsgDescriptor d(92, 0);
    CMEROMsg m;
    m.length = 33;
    EXPECT_FALSE(BuildRequestMessage(d, m, context)) << "nothing queued to test";
    // A size test with no record sets the length to 0, unlike the refused codes in NothingToSend,
    // which leave it alone.
    EXPECT_EQ(m.length, 0u);

    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "basic");
        auto proposed = std::make_unique<SystemConfiguration>();
        proposed->SetDefaults();
        proposed->extended = extended;
        proposed->requestFlag = 5;
        proposed->numPorts = 300;
        // The size depends on the extended flag, which therefore has to be set first: 78 bytes for
        // the basic record and 134 for the extended one. The leading 0x01 of the message makes
        // that 79 and 135.
        Bytes record(proposed->WireSize());
        ASSERT_TRUE(proposed->Encode(record));
        // The record is handed over here and the local pointer is empty afterwards, so the
        // expected bytes had to be encoded before.
        context.control.SetSizeTestRecord(std::move(proposed));

        CMsgDescriptor test(92, 0);
        ASSERT_TRUE(BuildRequestMessage(test, m, context));
        EXPECT_EQ(m.code, extended ? 229 : 92);
        EXPECT_EQ(m.length, extended ? 135u : 79u);
        Bytes expected{0x01};
        expected.insert(expected.end(), record.begin(), record.end());
        EXPECT_EQ(Payload(m), expected);
    }
}

TEST_F(RequestBuilderTest, LoginAuthenticationAndSNMP)
{
    CurrentLogin().record.SetUserName("anna");
    CurrentLogin().record.SetPassword("secret");
    Bytes block(kLoginBlockSize);
    ASSERT_EQ(CurrentLogin().record.ToLoginBlock(block), kLoginBlockSize);

    CMEROMsg m;
    // Slot 33 is still unset, and in that state code 257 is a logout of one zero byte.
    CMsgDescriptor logout(257, 0);
    ASSERT_TRUE(BuildRequestMessage(logout, m, context));
    EXPECT_EQ(Payload(m), (Bytes{0x00}));

    // The value 1 turns the same code into a login: 0x01 and then the login block, 1 + 50 = 51
    // bytes.
    context.control.SetValue(33, 1);
    CMsgDescriptor login(257, 0);
    ASSERT_TRUE(BuildRequestMessage(login, m, context));
    Bytes expected{0x01};
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(Payload(m), expected);
    EXPECT_EQ(m.length, 51u);

    // A change request carries the login block alone, without the leading byte of the login.
    CMsgDescriptor change(260, 0);
    ASSERT_TRUE(BuildRequestMessage(change, m, context));
    EXPECT_EQ(Payload(m), block);

    CAuthTable& table = CurrentAuthTable();
    table.Clear();
    CLoginCredentials user;
    user.SetUserName("ben");
    ASSERT_TRUE(table.AddUser(user, true));
    table.changed = true;
    Bytes encoded(kAuthTableMaxBytes);
    // Built from a copy, so that preparing the expected bytes cannot touch the change marks of the
    // real table. The buffer starts at the largest size and is then cut to the length that Build
    // returns.
    encoded.resize(CAuthTable(table).Build(encoded, false));
    CMsgDescriptor auth(259, 0);
    ASSERT_TRUE(BuildRequestMessage(auth, m, context));
    EXPECT_EQ(Payload(m), encoded);
    EXPECT_FALSE(table.IsUserChanged(0)) << "sending forgets the table's change marks";

    CMsgDescriptor snmp(263, 0);
    // The context has no encoder yet, which makes the builder refuse. The same descriptor works
    // further down, once an encoder is set.
    EXPECT_FALSE(BuildRequestMessage(snmp, m, context)) << "no SNMP settings to send";
    int calls = 0;
    context.encodeSNMPSettings = [&calls](std::span<uint8_t> out) {
        ++calls;
        out[0] = 0xAB;
        out[1] = 0xCD;
        return size_t(2);
    };
    ASSERT_TRUE(BuildRequestMessage(snmp, m, context));
    EXPECT_EQ(Payload(m), (Bytes{0xAB, 0xCD}));
    // One call must both write the bytes and give their number; a separate call to measure them
    // first would make this 2.
    EXPECT_EQ(calls, 1);
}

TEST_F(RequestBuilderTest, NetworkConfiguration)
{
    FrameRequestSettings& f = context.frame;
    f.netControllers = 3;
    // Each side takes 15 bytes: one flag byte, three addresses of four bytes and a two-byte
    // number. With the controller byte in front, that makes 1 + 2 * 15 = 31, left side first.
    f.netLeft = {1, 0x0A000001, 0xFFFFFF00, 0x0A0000FE, 0x1234};
    f.netRight = {0, 0x0A000002, 0xFFFF0000, 0x0A000001, 0x5678};
    CMsgDescriptor d(221, 0);
    CMEROMsg m;
    ASSERT_TRUE(BuildRequestMessage(d, m, context));
    EXPECT_EQ(Payload(m), (Bytes{0x03, 0x01, 0x0A, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x0A, 0x00, 0x00,
                                 0xFE, 0x12, 0x34, 0x00, 0x0A, 0x00, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0x00, 0x0A,
                                 0x00, 0x00, 0x01, 0x56, 0x78}));
    EXPECT_EQ(m.length, 31u);
}

TEST_F(RequestBuilderTest, NothingToSend)
{
    // All cases run with the four parameters set to 1, so a refusal comes from the code or from
    // data the context lacks, not from zero parameters.
    struct Case { const char* name; int code; };
    const Case cases[] = {
        {"a write of the send-all transfer", 6},   {"a link code", 0},
        {"a code of no catalogue entry", 2},       {"a control slot code never built (slot 10)", 99},
        {"a control slot code never built (slot 7)", 100},
        {"an internal stage code", 280},           {"key state without a record", 104},
        {"LUMO configuration without a document", 213},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgDescriptor d(c.code, 1, 1, 1, 1);
        CMEROMsg m;
        m.code = 500;
        // Must still be there after the refusal, which shows that the builder gives up before it
        // writes a length.
        m.length = 123;
        EXPECT_FALSE(BuildRequestMessage(d, m, context));
        EXPECT_EQ(m.length, 123u);
    }
}

// Everything the builder makes is in the catalogue as a request, a control
// message or one of the three writes that managers drive.
TEST_F(RequestBuilderTest, BuildsOnlyCataloguedRequests)
{
    // Codes 104, 92 and 263 build nothing without their data, so a key state, a proposed
    // configuration and an SNMP encoder are supplied; otherwise the loop would skip these codes.
    auto keyState = std::make_unique<KeyStateRecord>();
    context.control.SetKeyStateRecord(std::move(keyState));
    auto proposed = std::make_unique<SystemConfiguration>();
    proposed->SetDefaults();
    context.control.SetSizeTestRecord(std::move(proposed));
    context.encodeSNMPSettings = [](std::span<uint8_t> out) {
        out[0] = 1;
        return size_t(1);
    };
    // The limit lies above 1027, the internal code that the builder turns into a request 9.
    for (int code = 0; code < 1100; ++code) {
        CMsgDescriptor d(code, 1, 1, 1, 1);
        CMEROMsg m;
        if (!BuildRequestMessage(d, m, context))
            continue;
        SCOPED_TRACE(code);
        const MsgCatalogueEntry* e = FindMessageCode(code);
        ASSERT_NE(e, nullptr);
        const bool allowed = e->direction == MsgDirection::Request || e->direction == MsgDirection::Control ||
                             code == 72 || code == 254 || code == 1027;
        EXPECT_TRUE(allowed) << e->name;
        // The code sent can differ from the one asked for, so it is looked up on its own; it must
        // never be an internal one.
        const MsgCatalogueEntry* sent = FindMessageCode(m.code);
        ASSERT_NE(sent, nullptr);
        EXPECT_NE(sent->direction, MsgDirection::Internal);
    }
    // And every request and control message of the catalogue is built.
    for (const MsgCatalogueEntry& e : MessageCatalogue()) {
        if (e.direction != MsgDirection::Request && e.direction != MsgDirection::Control)
            continue;
        // The switched forms are chosen by the builder from the capabilities, never asked for.
        if (e.code == 202 || e.code == 228 || e.code == 229 || e.code == 272)
            continue;
        SCOPED_TRACE(e.name);
        CMsgDescriptor d(e.code, 1, 1, 1, 1);
        CMEROMsg m;
        EXPECT_TRUE(BuildRequestMessage(d, m, context));
    }
}

// ------------------------------------------------------------- LUMO cards

class LUMOBuilderTest : public RequestBuilderTest {
protected:
    // Cards go into slots 3, 4 and 6, so a range from 3 to 6 also covers slot 5, which is not set
    // up here. The slot count is set before the document is first used, since the document is
    // sized from the description.
    LUMOBuilderTest()
    {
        Caps({63});
        Icom().numCardSlots = 17;
        Doc();
        for (int slot : {3, 4, 6}) {
            Doc().m_cardTable[size_t(slot)].cardType = 5;
            Doc().m_cardTable[size_t(slot)].channels = 4;
        }
    }
    // ASSERT cannot be used in a function that returns a value, so a null configuration is
    // reported and a shared dummy returned; the test then fails without following a null pointer.
    LUMOCardConfig& Config(int slot)
    {
        LUMOCardConfig* c = Doc().GetLUMOCardConfig(slot, 1);
        EXPECT_NE(c, nullptr);
        static LUMOCardConfig none;
        return c ? *c : none;
    }
    // Takes the slot number as the tests use it; the message carries it less 1, so slot 3 goes out
    // as 0x0002.
    bool Build(int first, int count, CMEROMsg& m)
    {
        CMsgDescriptor d(213, first, count);
        return BuildRequestMessage(d, m, context);
    }
};

TEST_F(LUMOBuilderTest, SendsTheChangedPartsOfChangedCards)
{
    LUMOCardConfig& card3 = Config(3);
    card3.cardAddress = 0x0A000001;
    card3.netMask = 0xFFFFFF00;
    card3.gateway = 0x0A0000FE;
    // Set without its change flag, so this address must not appear in the payload.
    card3.passThroughAddress = 0x0A000009;
    // One flag is enough to send address, mask and gateway together, as the 12-byte sub-record
    // 0xFF.
    card3.maskChanged = 1;
    card3.deviceAddress[1] = 0x0A000020;
    card3.deviceType[1] = 7;
    card3.deviceChannel[1] = 2;
    card3.rateIndex[1] = 1;
    // The changed channel sends all its values, not just the new one: index 1, length 7, four
    // address bytes, then type 7, channel 2 and rate 1.
    card3.deviceChannelChanged[1] = 1;
    LUMOCardConfig& card6 = Config(6);
    card6.baudRate = 19200;
    // The changed baud rate takes the pass-through address along in the 6-byte sub-record 0xFE;
    // 19200 is 0x4B00.
    card6.baudRateChanged = 1;
    card6.passThroughAddress = 0xC0A80002;
    Config(4); // a LUMO card without changes

    CMEROMsg m;
    ASSERT_TRUE(Build(3, 4, m));
    EXPECT_EQ(m.code, 213);
    // In the presence byte, slot 3 is bit 0 and slot 6 is bit 3, so 1 + 8 = 0x09. Slot 4 has no
    // changes and leaves its bit clear. A sub-record is a tag, a length and that many bytes.
    EXPECT_EQ(Payload(m), (Bytes{
                              0x00, 0x02, 0x00, 0x04, // first slot 3, four slots
                              0x09,                   // slots 3 and 6 present
                              0x04, 0x02,             // card 3: two sub-records
                              0xFF, 12, 0x0A, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x0A, 0x00, 0x00, 0xFE,
                              0x01, 7, 0x0A, 0x00, 0x00, 0x20, 7, 2, 1,
                              0x04, 0x01, // card 6: the pass-through
                              0xFE, 6, 0xC0, 0xA8, 0x00, 0x02, 0x4B, 0x00,
                          }));
    EXPECT_EQ(Config(3).maskChanged, 1) << "the reply clears the change flags, not the request";
}

TEST_F(LUMOBuilderTest, NothingWithoutASendableChange)
{
    // A change on channel 5 of a card that reports 4 channels has nowhere to go.
    Config(3).deviceAddressChanged[5] = 1;
    CMEROMsg m;
    m.length = 9;
    EXPECT_FALSE(Build(3, 1, m));
    EXPECT_EQ(m.length, 9u);

    // Index 3 is the last of four channels and can be sent. The change on index 5 is still marked
    // but does not count, so the card has one sub-record.
    Config(3).deviceAddressChanged[3] = 1;
    ASSERT_TRUE(Build(3, 1, m));
    EXPECT_EQ(Payload(m), (Bytes{0x00, 0x02, 0x00, 0x01, 0x01, 0x04, 0x01, 0x03, 7, 0, 0, 0, 0, 0, 0, 0}));

    // Slots beyond the intercom's and cards of other types are never sent.
    Icom().numCardSlots = 2;
    EXPECT_FALSE(Build(3, 1, m));
}

TEST_F(LUMOBuilderTest, RightIsNeeded)
{
    // With a change waiting, a refusal below can only come from the rights.
    Config(3).addressChanged = 1;
    FakeRights rights;
    rights.Withhold("LUMO.Config.Edit");
    CMEROMsg m;
    EXPECT_FALSE(Build(3, 1, m));
    rights.Grant("LUMO.Config.Edit");
    rights.loaded = false;
    EXPECT_FALSE(Build(3, 1, m)) << "restrictions in force without a loaded profile";
    rights.loaded = true;
    EXPECT_TRUE(Build(3, 1, m));
    rights.enabled = false;
    EXPECT_TRUE(Build(3, 1, m));
}

} // namespace
