// Per-item write messages: byte-exact payloads, the rights and item rules,
// and the change marks the builders must leave alone.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FakeRights.h"
#include "RequestFixture.h"
#include "TempDir.h"
#include "comm/MsgDescriptor.h"
#include "comm/WriteBuilder.h"
#include "devices/CodeImage.h"
#include "devices/PXB16.h"
#include "platform/BitArray.h"
#include "model/KPPassword.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "resources/DigitalInput.h"
#include "resources/IFB.h"
#include "resources/KPScreenSaver.h"
#include "resources/Relay.h"
#include "icom/XptGainTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kPortTable = 0; // resource right of the port restriction table

// Runs the write builders on the fixture's intercom and document. The constructor saves the mute
// index of the current gain table and the destructor puts it back, because IFBDimSendsMuteAs255
// overwrites it and later tests would otherwise see 3.
class WriteItemTest : public RequestFixture {
protected:
    WriteItemTest() : m_savedMute(CXptGainTable::Current().muteIndex) {}
    ~WriteItemTest() override { CXptGainTable::Current().muteIndex = m_savedMute; }

    // Fills only the two members that all the builders here are given. The replace and download
    // tests add their own inputs to a copy before calling a builder directly.
    WriteContext Context()
    {
        WriteContext c;
        c.intercom = &Icom();
        c.document = &Doc();
        return c;
    }
    // Sends one descriptor through the dispatcher. The message is replaced first, so bytes left
    // from an earlier build cannot satisfy a payload check. False means that nothing is to be
    // sent.
    bool Build(int code, int p1, int p2 = 0, int p3 = 0, int p4 = 0)
    {
        const CMsgDescriptor d(code, p1, p2, p3, p4);
        message = CMEROMsg();
        return BuildMessageFromDescriptor(d, message, Context());
    }
    CKeypanel& Keypanel(int port) { return *Doc().m_keypanels.Get(port); }

    CMEROMsg message;

private:
    uint8_t m_savedMute;
};

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(WriteItemTest, KeypanelFlagMessages)
{
    // Ports 3 and 7 of 1 to 10 changed, to 1 and 0.
    struct Case {
        // The member pointers let one loop body drive five flags, each paired with the change mark
        // that decides whether its port is sent.
        int code;
        int CKeypanel::*value;
        int CKeypanel::*changed;
    };
    const Case cases[] = {
        {22, &CKeypanel::toneEnable, &CKeypanel::toneEnableChanged},
        {121, &CKeypanel::portIsBHV, &CKeypanel::portIsBHVChanged},
        {124, &CKeypanel::portIsActiveDevice, &CKeypanel::portIsActiveDeviceChanged},
        {173, &CKeypanel::keypanelPrivacy, &CKeypanel::keypanelPrivacyChanged},
        {245, &CKeypanel::doNotInterrupt, &CKeypanel::doNotInterruptChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Doc();
        Keypanel(3).*c.value = 1;
        Keypanel(3).*c.changed = 1;
        Keypanel(7).*c.value = 0;
        Keypanel(7).*c.changed = 1;
        Keypanel(5).*c.value = 1; // not changed: stays home
        ASSERT_TRUE(Build(c.code, 1, 10));
        EXPECT_EQ(message.code, c.code);
        // First port less one (0) and count (10), two bytes each with the high byte first. The
        // presence bitmap counts from the low bit: port 3 is 0x04 and port 7 is 0x40, so 0x44, and
        // ten ports need a second byte. The values are packed for the sent ports only: port 3
        // gives bit 0 = 1, port 7 gives bit 1 = 0, so 0x01.
        EXPECT_EQ(Payload(message), (Bytes{0x00, 0x00, 0x00, 0x0A, 0x44, 0x00, 0x01}));
        EXPECT_EQ(Keypanel(3).*c.changed, 1) << "builders never clear a mark";
        // The marks must be cleared by hand, since the build left them set and the next call has
        // to find no change.
        Keypanel(3).*c.changed = Keypanel(7).*c.changed = 0;
        EXPECT_FALSE(Build(c.code, 1, 10)) << "nothing changed, nothing sent";
    }
}

TEST_F(WriteItemTest, RestrictedPortStaysOutAndKeepsItsMark)
{
    // The fake is never handed to Build; declaring it is enough, and its scope bounds its effect.
    FakeRights rights;
    rights.RestrictItem(kPortTable, 3);
    Doc();
    for (int port : {3, 7}) {
        Keypanel(port).toneEnable = 1;
        Keypanel(port).toneEnableChanged = 1;
    }
    ASSERT_TRUE(Build(22, 1, 10));
    // With port 3 left out, the value of port 7 moves down to bit 0, so the last byte is 0x01 and
    // not 0x02.
    EXPECT_EQ(Payload(message), (Bytes{0x00, 0x00, 0x00, 0x0A, 0x40, 0x00, 0x01}));
    EXPECT_EQ(Keypanel(3).toneEnableChanged, 1);
    EXPECT_EQ(Keypanel(7).toneEnableChanged, 1);

    // With every changed port restricted the flag messages send nothing,
    // while the default view still goes, with an empty presence bitmap.
    rights.RestrictItem(kPortTable, 7);
    // Code 22 still finds the toneEnable marks set above; the other two codes need the marks set
    // in the loop. So each refusal comes from the port rule and not from a lack of changes.
    for (int code : {22, 121, 245}) {
        SCOPED_TRACE(code);
        Keypanel(3).portIsBHVChanged = Keypanel(7).portIsBHVChanged = 1;
        Keypanel(3).doNotInterruptChanged = Keypanel(7).doNotInterruptChanged = 1;
        EXPECT_FALSE(Build(code, 1, 10));
    }
    Doc().m_panelConfigurations.Get(3)->SetModified();
    ASSERT_TRUE(Build(185, 1, 10));
    EXPECT_EQ(Payload(message), (Bytes{0x00, 0x00, 0x00, 0x0A, 0x00, 0x00}));
    EXPECT_TRUE(Doc().m_panelConfigurations.Get(3)->IsModified(0));

    rights.Withhold("KP.Default.View");
    EXPECT_FALSE(Build(185, 1, 10));
}

TEST_F(WriteItemTest, PrioritiesAreNibblePacked)
{
    Doc();
    const int priorities[] = {5, 2, 9};
    for (int port = 1; port <= 3; ++port) {
        // Port numbers start at 1 and the array at 0, hence the shift.
        Doc().m_ports.Get(port)->ifbPriority = uint8_t(priorities[port - 1]);
        Doc().m_ports.Get(port)->ifbPriorityChanged = 1;
    }
    ASSERT_TRUE(Build(6, 1, 3));
    EXPECT_EQ(message.code, 6);
    // Presence 0x07 stands for ports 1 to 3. Two priorities share a byte, the earlier port in the
    // low nibble: 5 and 2 make 0x25, and the 9 left over fills the low nibble of 0x09.
    EXPECT_EQ(Payload(message), (Bytes{0x00, 0x00, 0x00, 0x03, 0x07, 0x25, 0x09}));
    EXPECT_FALSE(Build(53, 1, 3)) << "the trunk priority did not change";
}

TEST_F(WriteItemTest, GPIInputHeadersFollowCapability26)
{
    // Both cases ask for code 66. With the capability the message goes out as 152 with a two-byte
    // first input and count: 300 - 1 = 0x012B, then 0x0004. Without it, code 66 has one byte for
    // each: 3 - 1 = 0x02, then 0x04.
    struct Case {
        const char* name;
        bool extended;
        int first;
        int code;
        Bytes header;
    };
    const Case cases[] = {
        {"extended", true, 300, 152, {0x01, 0x2B, 0x00, 0x04}},
        {"base", false, 3, 66, {0x02, 0x04}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extended case works on input 301, so the intercom needs more inputs than that.
        Icom().SetGPIInputCount(400);
        Icom().SetCapability(26, c.extended);
        // The changed input is the second of the four asked for, so its presence bit is 0x02. A
        // builder that marked the first item by mistake would show up here.
        CDigitalInput& input = *Doc().m_gpiInputs.Get(c.first + 1);
        input.port = 5;
        input.keyNumber = 2;
        input.keyType = 1;
        input.keyTypeChanged = 1;
        ASSERT_TRUE(Build(66, c.first, 4));
        EXPECT_EQ(message.code, c.code);
        // Port - 1, key - 1, and a talk key (1 in the record) as the
        // intercom numbers it: 0.
        EXPECT_EQ(Payload(message), Cat(c.header, {0x02, 0x00, 0x04, 0x00, 0x01, 0x00}));
    }
}

TEST_F(WriteItemTest, GPIOutputPortsAndRights)
{
    Doc();
    CRelay& relay = *Doc().m_gpiOutputs.Get(1);
    struct PortCase {
        const char* name;
        uint32_t input;
        uint32_t output;
        Bytes wire;
    };
    // Ports go as number less one in two bytes, input before output: 4 becomes 0x0003 and 9
    // becomes 0x0008. None (0) goes as 0xFFFF, and any port has its own value, 0xFFFE.
    const PortCase ports[] = {
        {"ports", 4, 9, {0x00, 0x03, 0x00, 0x08}},
        {"input any port", CRelay::kAnyPort, 9, {0xFF, 0xFE, 0x00, 0x08}},
        {"input and output none", 0, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : ports) {
        SCOPED_TRACE(c.name);
        relay.input = c.input;
        relay.output = c.output;
        // Only the output is marked, yet the record carries both ports.
        relay.outputChanged = 1;
        ASSERT_TRUE(Build(12, 1, 1));
        EXPECT_EQ(message.code, 12);
        EXPECT_EQ(Payload(message), Cat({0x00, 0x01, 0x01}, c.wire));
    }

    struct RightCase {
        const char* name;
        std::vector<std::string> withheld;
        bool loaded;
        bool built;
    };
    // Either right is enough to send the whole record, even when the right for the changed output
    // is the one withheld. With no user loaded nothing is built, although no right is withheld.
    const RightCase rightCases[] = {
        {"all held", {}, true, true},
        {"input withheld", {"RY.Input"}, true, true},
        {"output withheld", {"RY.Output"}, true, true},
        {"both withheld", {"RY.Input", "RY.Output"}, true, false},
        {"no user loaded", {}, false, false},
    };
    for (const auto& c : rightCases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case keeps the withheld names of one case out of the next.
        FakeRights rights;
        rights.loaded = c.loaded;
        for (const auto& name : c.withheld)
            rights.Withhold(name);
        EXPECT_EQ(Build(12, 1, 1), c.built);
    }
}

TEST_F(WriteItemTest, IFBRightsAndToneException)
{
    Doc();
    CIFB& ifb = *Doc().m_ifbs.Get(2);
    ifb.inputPort = 1;
    ifb.tonePort = 0;
    ifb.outputPort = 3;
    // Only the tone is marked as changed; the message still has to carry input, tone and output
    // together.
    ifb.toneChanged = 1;
    struct Case {
        const char* name;
        std::vector<std::string> withheld;
        bool loaded;
        bool built;
    };
    // Any one of the three rights lets the message through. "output alone" shows that the changed
    // tone goes out even without the tone right.
    const Case cases[] = {
        {"all held", {}, true, true},
        {"tone override alone", {"IFB.Input", "IFB.Output"}, true, true},
        {"output alone", {"IFB.Input", "IFB.Tone.Override"}, true, true},
        {"all three withheld", {"IFB.Input", "IFB.Output", "IFB.Tone.Override"}, true, false},
        {"no user loaded", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        rights.loaded = c.loaded;
        for (const auto& name : c.withheld)
            rights.Withhold(name);
        ASSERT_EQ(Build(14, 1, 2), c.built);
        if (c.built) {
            // Presence 0x02 is IFB 2 of the two asked for. Then come input 1 as 0x0000, tone 0
            // (none) as 0xFFFF and output 3 as 0x0002.
            EXPECT_EQ(Payload(message), (Bytes{0x00, 0x02, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x02}));
        }
    }
}

TEST_F(WriteItemTest, IFBDimSendsMuteAs255)
{
    CXptGainTable::Current().muteIndex = 3;
    Doc();
    struct Case {
        const char* name;
        uint16_t level;
        uint8_t wire;
    };
    // The level equal to the mute index set above is sent as 255; another level goes unchanged in
    // its single byte.
    const Case cases[] = {{"mute index", 3, 255}, {"a level", 20, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIFB& ifb = *Doc().m_ifbs.Get(1);
        ifb.dimLevel = c.level;
        ifb.dimLevelChanged = 1;
        ASSERT_TRUE(Build(128, 1, 1));
        EXPECT_EQ(Payload(message), (Bytes{0x00, 0x00, 0x00, 0x01, 0x01, c.wire}));
    }
}

TEST_F(WriteItemTest, MenuPasswordIsZeroPadded)
{
    Doc().m_kpPasswords.Get(2)->SetPassword("12345", 1);
    ASSERT_TRUE(Build(208, 1, 2));
    Bytes expected = {0x00, 0x00, 0x00, 0x02, 0x02, '1', '2', '3', '4', '5'};
    // Five characters and 27 zeros fill a fixed field of 32 bytes. Password 1 is unchanged and
    // takes no room at all.
    expected.resize(expected.size() + 27, 0);
    EXPECT_EQ(Payload(message), expected);
    EXPECT_TRUE(Doc().m_kpPasswords.Get(2)->IsModified(0));
}

TEST_F(WriteItemTest, ListenSourceEntriesBelowTwoSkipThePortRule)
{
    FakeRights rights;
    // Ports 1 and 2 are both restricted, but only entry 2 is dropped. Entry 1 still goes, so the
    // presence byte is 0x05 (entries 1 and 3), followed by 0x0101 and 0x0103.
    rights.RestrictItem(kPortTable, 1);
    rights.RestrictItem(kPortTable, 2);
    Doc();
    for (int n = 1; n <= 3; ++n) {
        CPgmLstnSrc& source = *Doc().m_pgmListenSources.Get(n);
        source.source = uint16_t(0x100 + n);
        source.sourceChanged = 1;
    }
    ASSERT_TRUE(Build(279, 1, 3));
    EXPECT_EQ(Payload(message), (Bytes{0x00, 0x00, 0x00, 0x03, 0x05, 0x01, 0x01, 0x01, 0x03}));
}

TEST_F(WriteItemTest, PXB16UnitsHaveNoItemRule)
{
    FakeRights rights;
    // Item 1 is restricted under each resource right in turn, so the build below can succeed only
    // if no item rule is applied to these units.
    for (int right = 0; right < kResourceRights; ++right)
        rights.RestrictItem(right, 1);
    CPXB16& unit = *Doc().m_pxb16s.Get(1);
    unit.ethernet = 1;
    unit.address = 0x7F000001;
    unit.SetModified();
    ASSERT_TRUE(Build(277, 1, 2));
    // Presence 0x01 for unit 1, then the ethernet flag and the address in four bytes, high byte
    // first.
    EXPECT_EQ(Payload(message), (Bytes{0x00, 0x00, 0x00, 0x02, 0x01, 0x01, 0x7F, 0x00, 0x00, 0x01}));
    rights.Withhold("GPIO.Configuration");
    EXPECT_FALSE(Build(277, 1, 2));
}

TEST_F(WriteItemTest, DispatcherChecksAllPortsRights)
{
    Icom().SetPortCount(12);
    Doc();
    Keypanel(12).setupRestrict = 1;
    Keypanel(12).setupRestrictChanged = 1;
    ASSERT_TRUE(Build(49, 1, 1));
    // The descriptor asks for one port, but the message covers all 12 (0x000C). Port 12 is bit 11
    // of the bitmap, which is 0x08 in its second byte.
    EXPECT_EQ(Payload(message), (Bytes{0x00, 0x00, 0x00, 0x0C, 0x00, 0x08, 0x01}));

    FakeRights rights;
    rights.Withhold("KP.Setup.Restrict");
    EXPECT_FALSE(Build(49, 1, 1));
    EXPECT_FALSE(Build(9999, 1, 1)) << "not a write";
    EXPECT_FALSE(Build(200, 1, 1)) << "the clear goes to its builder directly";
}

TEST_F(WriteItemTest, ClearAndReplaceAssignments)
{
    Icom().SetPortCount(12);
    const WriteContext base = Context();
    CMEROMsg m;
    ASSERT_TRUE(BuildClearKeyAssignments(CMsgDescriptor(200, 3, 4), m, base));
    // Both parameters go out as they are, one byte each, without the usual step down by one.
    EXPECT_EQ(Payload(m), (Bytes{0x03, 0x04}));
    ASSERT_TRUE(BuildClearKeyAssignments(CMsgDescriptor(201, 3, 4), m, base));
    EXPECT_EQ(m.code, 201);
    // The message still held two bytes from the call before, so the builder has to reset the
    // length itself.
    EXPECT_EQ(m.length, 0u);

    CBitArray selected(12);
    selected.SetAt(0, true);
    selected.SetAt(9, true);
    WriteContext replace = base;
    replace.findAssignment = KeyAssn{0, 5, 0};
    replace.replaceAssignment = KeyAssn{2, 0x123, 3};
    replace.selectedPorts = &selected;
    ASSERT_TRUE(BuildReplaceKeyAssignments(CMsgDescriptor(239, 0), m, replace));
    EXPECT_EQ(m.code, 239);
    // After first port and count come the assignment to find, the one to put in its place, and the
    // port bitmap. In {2, 0x123, 3} the 3 is the first byte; 0x123 - 1 = 0x122 gives its top digit
    // to the low nibble beside the 2, so 0x21, then 0x22. Bits 0 and 9 make 0x01, 0x02.
    EXPECT_EQ(Payload(m), (Bytes{0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x04, 0x03, 0x21, 0x22, 0x01, 0x02}));
    replace.replaceSuppressed = true;
    EXPECT_FALSE(BuildReplaceKeyAssignments(CMsgDescriptor(239, 0), m, replace));

    FakeRights rights;
    rights.Withhold("Clear.Trunk.Assigns");
    rights.Withhold("App.Search.And.Replace");
    EXPECT_FALSE(BuildClearKeyAssignments(CMsgDescriptor(200, 3, 4), m, base));
    // Lifted again so that the refusal below can come only from the withheld right.
    replace.replaceSuppressed = false;
    EXPECT_FALSE(BuildReplaceKeyAssignments(CMsgDescriptor(239, 0), m, replace));
}

TEST_F(WriteItemTest, DeviceDownloadSteps)
{
    // A keypanel image of 0x1200 pattern bytes.
    Bytes data(0x1200);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    std::string hex;
    for (size_t at = 0; at < data.size(); at += 32) {
        // One Intel HEX data record: length, 16-bit address with the high byte first, type 0, then
        // 32 data bytes. The image ends below 0x10000, so no extended address record is needed.
        Bytes rec = {32, uint8_t(at >> 8), uint8_t(at), 0};
        rec.insert(rec.end(), data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + 32));
        uint8_t sum = 0;
        hex += ":";
        for (uint8_t b : rec) {
            sum = uint8_t(sum + b);
            char two[3];
            std::snprintf(two, sizeof two, "%02X", b);
            hex += two;
        }
        char check[3];
        // The checksum is the two's complement of the byte sum, so that a whole record adds up to
        // 0 modulo 256.
        std::snprintf(check, sizeof check, "%02X", uint8_t(-sum));
        hex += std::string(check) + "\n";
    }
    hex += ":00000001FF\n";
    TempDir dir;
    const std::string path = dir.File("panel.hex");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened for reading.
    std::ofstream(path, std::ios::binary) << hex;
    CFirmwareFile file;
    ASSERT_TRUE(file.Open(path));
    CCodeImage image;
    image.SetDeviceKind(CCodeImage::kDeviceKeypanel);
    // The load must reach at least 0x1100, the end of the 256-byte chunk requested from 0x1000
    // below.
    ASSERT_GE(image.Load(file, nullptr, nullptr), 0x1100u);

    CBitArray targets(10);
    targets.SetAt(0, true);
    targets.SetAt(9, true);
    WriteContext context = Context();
    context.codeImage = &image;
    context.downloadTargets = &targets;
    CMEROMsg m;

    ASSERT_TRUE(BuildDownloadDevice(CMsgDescriptor(82, 1, 6, 0x1000, 256), m, context));
    EXPECT_EQ(m.code, 82);
    ASSERT_EQ(m.length, 8u + 256u);
    // Step, device, offset in four bytes (0x00001000) and length in two (0x0100); the chunk itself
    // follows these eight bytes.
    EXPECT_EQ(Bytes(m.data.begin(), m.data.begin() + 8), (Bytes{0x01, 0x06, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Bytes(m.data.begin() + 8, m.data.begin() + 264), Bytes(data.begin() + 0x1000, data.begin() + 0x1100));
    // Sending a chunk moves the cursor to its end: 0x1000 + 256 = 0x1100.
    EXPECT_EQ(image.m_nCursor, 0x1100u);

    struct Case {
        const char* name;
        int step;
        Bytes wire;
        uint32_t cursor;
    };
    // The order of the cases matters, as the cursor carries over. The targets step leaves it at
    // 0x1100, the fill run sets it to 1 + 10 = 0x0B without sending data, and the last two leave
    // it there. An unlisted step sends only its first two bytes.
    const Case cases[] = {
        {"targets", 0, {0x00, 0x05, 0x00, 0x01, 0x00, 0x0A, 0x01, 0x02}, 0x1100},
        {"fill run", 2, {0x02, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A}, 0x0B},
        {"start", 3, {0x03, 0x05, 0x00, 0x00, 0x00, 0x01}, 0x0B},
        {"other step", 9, {0x09, 0x05}, 0x0B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BuildDownloadDevice(CMsgDescriptor(82, c.step, 5, 1, 10), m, context));
        EXPECT_EQ(Payload(m), c.wire);
        EXPECT_EQ(image.m_nCursor, c.cursor);
    }

    // A chunk one message cannot hold is not sent at all.
    EXPECT_FALSE(BuildDownloadDevice(CMsgDescriptor(82, 1, 6, 0, 1993), m, context));
    FakeRights rights;
    // The start step was built in the loop above, so only the missing right can stop it here.
    rights.Withhold("App.Firmware.Download");
    EXPECT_FALSE(BuildDownloadDevice(CMsgDescriptor(82, 3, 0, 0, 0), m, context));
}

TEST_F(WriteItemTest, ScreenSaverTexts)
{
    CKPScreenSaver& saver = *Doc().m_screenSavers.Get(1);
    EXPECT_FALSE(Build(204, 1, 1, 2, 8)) << "not modified";
    saver.SetText("HELLO", 0, 1);
    saver.SetText("WORLD", 1, 1);
    ASSERT_TRUE(saver.IsModified(0));
    struct Case {
        const char* name;
        int texts;
        int width;
    };
    // A third text is asked for beyond the saver's two lines: it goes empty.
    const Case cases[] = {{"two of 8", 2, 8}, {"three of 4", 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Build(204, 1, 1, c.texts, c.width));
        Bytes expected = {0x00, 0x00, 0x00, 0x01, uint8_t(c.texts), uint8_t(c.width), 0x01};
        for (int line = 0; line < c.texts; ++line) {
            // Texts are cut to the width and padded with zeros, not blanks: at width 4, HELLO goes
            // as HELL, and the third text is four zeros.
            std::string text = saver.GetText(line).substr(0, size_t(c.width));
            text.resize(size_t(c.width), '\0');
            expected.insert(expected.end(), text.begin(), text.end());
        }
        EXPECT_EQ(Payload(message), expected);
        // Six header bytes, one presence byte and the texts at full width: 23 bytes for two of 8,
        // 19 for three of 4.
        EXPECT_EQ(message.length, 6u + 1u + uint32_t(c.texts * c.width));
    }
    EXPECT_FALSE(Build(204, 2, 3, 2, 8)) << "only item 1 is sent";
}

} // namespace
