// Device download end to end: a keypanel firmware image loaded from a file
// goes through the download generator, the link driver and a real
// pseudo-terminal to the intercom emulator, which must receive exactly the
// image; then a trunk route inspection asked through the link driver's
// control slot comes back as the held result.

#include <gtest/gtest.h>

#include <any>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../ReplyFakes.h"
#include "DriverWindow.h"
#include "TempDir.h"
#include "comm/MERODownload.h"
#include "comm/ReplyDispatcher.h"
#include "comm/ReplyFamilies.h"
#include "devices/CodeImage.h"
#include "emulator/IntercomEmulator.h"
#include "platform/BitArray.h"
#include "icom/Intercom.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The control slot that asks the trunk route inspection (code 198).
constexpr int kSlotTrunkInspect = 22;

std::string HexRecord(uint16_t address, const uint8_t* data, size_t count)
{
    Bytes rec = {uint8_t(count), uint8_t(address >> 8), uint8_t(address), 0};
    rec.insert(rec.end(), data, data + count);
    uint8_t sum = 0;
    std::string line = ":";
    char two[3];
    for (uint8_t b : rec) {
        sum = uint8_t(sum + b);
        std::snprintf(two, sizeof two, "%02X", b);
        line += two;
    }
    std::snprintf(two, sizeof two, "%02X", uint8_t(-sum));
    return line + two + "\r\n";
}

// A keypanel image in an Intel HEX file: pattern bytes with two runs of fill
// bytes long enough to travel as fill chunks (one at the start) and a short
// one that stays in the data.
struct PanelImage {
    PanelImage()
    {
        data.resize(0x2300);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 13 + 5) == 0xFF ? 0x00 : uint8_t(i * 13 + 5);
        std::fill_n(data.begin(), 0x40, 0xFF);
        std::fill_n(data.begin() + 0x0700, 0x0C00, 0xFF);
        std::fill_n(data.begin() + 0x1F00, 10, 0xFF);
        std::string hex;
        for (size_t at = 0; at < data.size(); at += 32)
            hex += HexRecord(uint16_t(at), data.data() + at, 32);
        hex += ":00000001FF\r\n";
        const std::string path = dir.File("panel.hex");
        std::ofstream(path, std::ios::binary) << hex;
        CFirmwareFile file;
        if (file.Open(path)) {
            image.SetDeviceKind(CCodeImage::kDeviceKeypanel);
            length = image.Load(file, nullptr, nullptr);
        }
    }
    TempDir dir;
    Bytes data;
    CCodeImage image;
    uint32_t length = 0;
};

uint32_t U32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct DownloadRig {
    DownloadRig()
    {
        CIntercom::Current() = CIntercom();
        std::string error;
        started = emu.StartPty(&error);
        EXPECT_TRUE(started) << error;
        WriteLinkSettings("", emu.SlavePath(), "");
        driver.SetTimings(ShortLinkTimings());
        driver.SetPairHandler([](const CDualMessage&) { return true; });
        driver.LoadConnectionSettings();
    }
    ~DownloadRig()
    {
        driver.Close();
        CIntercom::Current() = CIntercom();
    }

    bool Connect()
    {
        if (!started || !driver.OpenConnection(window.Target()) || !window.PumpUntilState(kStateOnline))
            return false;
        driver.ReplyServices().ConfirmConfiguration();
        emu.ClearReceived();
        return true;
    }

    IntercomEmulator emu;
    bool started = false;
    // The program's reply handling, once the test hands pairs to it.
    ReplyHandlerTable table;
    FakeReplyFrame frame;
    ReplyContext context;
    CMEROComm driver;
    DriverWindow window{driver};
};

TEST(DeviceDownloadNet, TheIntercomReceivesExactlyTheImageAndTheTrunkRouteIsHeld)
{
    PanelImage img;
    ASSERT_EQ(img.length, img.data.size() + 2) << CCodeImage::ResultText(img.image.GetError());
    const Bytes image(img.image.GetData(), img.image.GetData() + img.length);
    ASSERT_TRUE(std::equal(img.data.begin(), img.data.end(), image.begin())) << "the file's bytes, then the CRC";

    DownloadRig rig;
    ASSERT_TRUE(rig.Connect());
    const int panels = CIntercom::Current().GetCountOf(CCodeImage::kDeviceKeypanel);
    ASSERT_GT(panels, 9);
    CBitArray targets(panels);
    targets.SetAt(0, true);
    targets.SetAt(9, true);
    ASSERT_TRUE(rig.driver.BeginSession(
        std::make_unique<CMERODownload>(CCodeImage::kDeviceKeypanel, 1, &img.image, &targets)));
    ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.window.Posted(Msg::BulkDone); }, 60s));
    EXPECT_FALSE(rig.window.Posted(Msg::BulkFailed));

    std::vector<EmuWrite> writes = rig.emu.AppliedWrites();
    ASSERT_GE(writes.size(), 3u);
    for (const auto& w : writes)
        ASSERT_EQ(w.code, 82);

    // The targets: keypanels, the option bits above bit 12, the number of
    // keypanels and the set of targets.
    const Bytes& first = writes.front().data;
    ASSERT_GE(first.size(), 6u);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 6),
              (Bytes{0, 2, 0x10, 0x00, uint8_t(panels >> 8), uint8_t(panels)}));
    ASSERT_EQ(first.size(), 6u + size_t(panels + 7) / 8);
    EXPECT_EQ(first[6], 0x01);
    EXPECT_EQ(first[7], 0x02);

    // The end: the image length.
    const Bytes& last = writes.back().data;
    ASSERT_EQ(last.size(), 6u);
    EXPECT_EQ(last[0], 3);
    EXPECT_EQ(last[1], 2);
    EXPECT_EQ(U32(last, 2), img.length);

    // Data chunks put back together are the image; the fill runs were not
    // sent as bytes, and they are fill bytes in the image.
    Bytes received(img.length, 0x00);
    Bytes covered(img.length, 0);
    int fills = 0, chunks = 0;
    uint32_t next = 0;
    for (size_t i = 1; i + 1 < writes.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes& w = writes[i].data;
        ASSERT_GE(w.size(), 8u);
        const uint8_t step = w[0];
        EXPECT_EQ(w[1], 2);
        const uint32_t offset = U32(w, 2);
        const uint32_t length = uint32_t(w[6]) << 8 | w[7];
        EXPECT_EQ(offset, next) << "no gap, no overlap";
        ASSERT_LE(uint64_t(offset) + length, img.length);
        if (step == CMERODownload::kStepData) {
            ++chunks;
            ASSERT_EQ(w.size(), 8u + length);
            std::copy(w.begin() + 8, w.end(), received.begin() + offset);
        } else {
            ASSERT_EQ(step, CMERODownload::kStepFill);
            ++fills;
            EXPECT_EQ(w.size(), 8u) << "a fill run carries no bytes";
            std::fill_n(received.begin() + offset, length, CCodeImage::kFillByte);
        }
        std::fill_n(covered.begin() + offset, length, 1);
        next = offset + length;
    }
    EXPECT_EQ(next, img.length);
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 0), 0);
    EXPECT_EQ(fills, 2) << "the run at the start and the long run; the short one stays in the data";
    EXPECT_GE(chunks, 3);
    EXPECT_EQ(received, image);
    for (int code : {46, 4, 3, 47})
        EXPECT_FALSE(rig.emu.ReceivedFrames(code).empty()) << code;

    // The trunk route inspection asked through the control slot: the
    // intercom's reply becomes the slot's held result.
    const Bytes reply = {0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x0F, 0x02, 0x00, 0x1F,
                         0xFF, 0xFF, 0x01, 0x00, 0x10, 0x04, 0x03, 0x00, 0x00};
    rig.emu.SetReply(198, reply);
    ASSERT_TRUE(rig.window.PumpUntilState(kStateOnline));
    // From here the received pairs go to the program's reply handling.
    rig.table.Register(198, OnTrunkInspectReply);
    rig.context = ReplyContext{nullptr, &CIntercom::Current(), &rig.driver.ReplyServices(), &rig.frame, &rig.table};
    rig.driver.SetPairHandler({});
    rig.driver.SetReplyContext(&rig.context);
    rig.driver.ClearAnswered(kSlotTrunkInspect);
    ASSERT_TRUE(rig.driver.SetControlRequest(kSlotTrunkInspect, 4, true));
    ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.driver.IsAnswered(kSlotTrunkInspect); }));
    EXPECT_FALSE(rig.emu.ReceivedFrames(198).empty());
    const std::any held = rig.driver.GetQueryData(kSlotTrunkInspect);
    const auto* answer = std::any_cast<TrunkInspectAnswer>(&held);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->valid);
    const CTrunkInspectResult& r = answer->result;
    EXPECT_EQ(r.reference, 1u);
    EXPECT_EQ(r.trunkNumber, 5u);
    EXPECT_EQ(r.fromIntercom, 0u);
    EXPECT_EQ(r.fromPort, 16u);
    EXPECT_EQ(r.toIntercom, 2u);
    EXPECT_EQ(r.toPort, 32u);
    EXPECT_EQ(r.cascadeTrunk, 0u) << "FF FF: no cascaded trunk";
    ASSERT_EQ(r.fromCount, 1u);
    EXPECT_EQ(r.fromAssns[0].assnClass, 1);
    EXPECT_EQ(r.fromAssns[0].number, 5);
    EXPECT_EQ(r.fromAssns[0].intercom, 0);
    EXPECT_EQ(r.fromOwnFlags[0], 3);
    EXPECT_EQ(r.fromOtherFlags[0], 0);
    EXPECT_EQ(r.toCount, 0u);
    const std::pair<uintptr_t, intptr_t> told{198, 0};
    EXPECT_NE(std::find(rig.frame.status.begin(), rig.frame.status.end(), told), rig.frame.status.end())
        << "the waiting view is told";
}

} // namespace
