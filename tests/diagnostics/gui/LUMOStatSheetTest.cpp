// The network audio card status sheet offscreen against the fake card on
// 127.0.0.1: the polls it sends, the replies it shows, Clear, the card page
// choices, and closing while the card floods it.

#include <gtest/gtest.h>

#include <QPushButton>

#include "EventPump.h"
#include "FakeLUMOCard.h"
#include "Screenshot.h"
#include "diagnostics/LUMOProtocol.h"
#include "diagnostics/gui/LUMOStatPages.h"
#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunStatic.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Poll = FakeLUMOCard::Poll;

constexpr int kNetworkPage = 3;
constexpr int kConnectPage = 1;

Bytes Reply(int channel, int page, std::initializer_list<std::pair<size_t, uint32_t>> values = {})
{
    Bytes bytes(LUMOPageLength(page), 0);
    bytes[0] = 3;
    bytes[1] = uint8_t(channel);
    bytes[2] = uint8_t(page);
    for (const auto& [at, value] : values)
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    return bytes;
}

// A document whose slots 3 and 5 hold network audio cards of 8 channels;
// slot 3's card answers on 127.0.0.1.
class LUMOSheet : public ::testing::Test {
protected:
    LUMOSheet()
    {
        CIntercom::Current() = CIntercom();
        doc.CreateDocumentData(0);
        PlaceLUMOCards(doc, {3, 5});
        doc.GetLUMOCardConfig(3, 0)->cardAddress = kFakeCardLoopback;
        doc.GetLUMOCardConfig(3, 0)->rateIndex[2] = 13;
        CLUMOStatSheet::SetCardPort(card.port);
        CLUMOStatSheet::SetPollPeriod(20);
    }
    ~LUMOSheet() override
    {
        CLUMOStatSheet::SetCardPort(0);
        CLUMOStatSheet::SetPollPeriod(0);
        CIntercom::Current() = CIntercom();
    }

    // The polls heard from the n-th on.
    std::vector<Poll> PollsFrom(size_t n)
    {
        EXPECT_TRUE(PumpEventsUntil([&] { return card.Polls().size() >= n + 3; }, 10s));
        const std::vector<Poll> all = card.Polls();
        return {all.begin() + std::ptrdiff_t(n), all.end()};
    }
    static CLUMOFieldsPage& Page(CLUMOStatSheet& sheet, int index)
    {
        return *static_cast<CLUMOFieldsPage*>(sheet.GetPage(index));
    }

    FakeLUMOCard card;
    CMEROeditDoc doc;
};

TEST_F(LUMOSheet, NetworkPagePollsShowsRepliesAndClears)
{
    // Slot index 2 (slot 3), channel number 3 (channel 2).
    CLUMOStatSheet sheet(doc, 2, 3);
    sheet.SetActivePage(kNetworkPage);
    sheet.show();
    CLUMOFieldsPage& page = Page(sheet, kNetworkPage);
    EXPECT_EQ(sheet.Button(CZunPropertySheet::kIdOk)->text(), "&Clear");
    EXPECT_EQ(sheet.Button(CZunPropertySheet::kIdCancel)->text(), "&Do&ne");
    EXPECT_TRUE(sheet.Button(CZunPropertySheet::kIdApplyNow)->isHidden());
    for (int id : {2497, 2503, 2505})
        EXPECT_TRUE(page.FieldText(id).isEmpty()) << id; // nothing until page 2 has a reply

    std::vector<Poll> polls = PollsFrom(0);
    EXPECT_EQ(polls[0], (Poll{0x02, 0x04, 0x14, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(polls[1], (Poll{0x02, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00}));

    card.SetPageReply(4, {0x03, 0x02, 0x04, 0x01, 0x00, 0x08, 0x00, 0x0D, 0x00, 0x00, 0x0E, 0x10, 0, 0, 0, 0});
    doc.GetLUMOCardStatus(3, 1)->activeRateIndex[2] = 13;
    card.SetPageReply(2, Reply(2, 2, {{3, 1000}, {7, 2000}, {11, 4}, {23, 5}, {27, 6}, {39, 20}}));
    ASSERT_TRUE(PumpEventsUntil([&] { return !page.FieldText(2497).isEmpty(); }, 10s));
    EXPECT_EQ(page.FieldText(2497), " 2000 / 1000");
    EXPECT_EQ(page.FieldText(2498), " 6 / 5");
    EXPECT_EQ(page.FieldText(2500), " 4");
    EXPECT_EQ(page.FieldText(2505), " 64.0 kbps / 32.0 kbps");
    EXPECT_EQ(page.FieldText(2503), " 0.0 kbps / 0.0 kbps"); // one sample: no recent rate yet
    SaveScreenshot(sheet, "lumo_network_page");

    // Clear asks the card once; the next packet counts stay out of the rings.
    const size_t before = card.Polls().size();
    sheet.Button(CZunPropertySheet::kIdOk)->click();
    EXPECT_TRUE(sheet.IsClearPending());
    polls = PollsFrom(before);
    EXPECT_EQ(polls[0], (Poll{0x02, 0x04, 0x04, 0x04, 0x00, 0x00, 0x00}));
    EXPECT_EQ(polls[1][3], 0x00);
    EXPECT_EQ(polls[2][3], 0x00);
    sheet.reject();
    EXPECT_FALSE(sheet.Receiver().IsReceiverRunning());
}

TEST_F(LUMOSheet, CardPageFallsBackToTheFirstCardAndNamesChannels)
{
    // Ports 17 to 24 sit on slot 3; with 20 ports its last four channels have none.
    CIntercom::Current().numPorts = 20;
    doc.GetLUMOCardConfig(5, 0)->cardAddress = kFakeCardLoopback;
    doc.GetLUMOCardConfig(3, 0)->cardAddress = 0;
    // Slot index 0 holds no card: the first listed card (slot 3) is taken.
    CLUMOStatSheet sheet(doc, 0, 0);
    EXPECT_EQ(sheet.CardSlot(), 0);
    EXPECT_EQ(sheet.Channel(), -1);
    sheet.show();
    auto& page = static_cast<CLUMOCardPage&>(Page(sheet, 0));
    EXPECT_EQ(sheet.CardSlot(), 3);
    EXPECT_EQ(sheet.Channel(), 0);
    ASSERT_EQ(page.CardCombo()->count(), 2);
    EXPECT_EQ(page.CardCombo()->itemText(0), "Slot 03");
    ASSERT_EQ(page.ChannelCombo()->count(), 8);
    const int firstPort = CIntercom::Current().slotChannelPort[2][0];
    for (int channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(channel);
        const bool beyond = firstPort + channel >= 20;
        EXPECT_EQ(page.ChannelCombo()->itemText(channel).endsWith(" - n/a"), beyond);
        EXPECT_TRUE(page.ChannelCombo()->itemText(channel).startsWith(QStringLiteral("Channel %1 - ").arg(channel + 1)));
    }
    EXPECT_EQ(page.FieldText(2490), " Channel 1");
    SaveScreenshot(sheet, "lumo_card_page");
    // Slot 3 has no address yet: nothing is polled until the user picks slot 5.
    emit page.CardCombo()->activated(1);
    EXPECT_EQ(sheet.CardSlot(), 5);
    const std::vector<Poll> polls = PollsFrom(0);
    EXPECT_EQ(polls[0], (Poll{0x02, 0x01, 0x3F, 0x00, 0x00, 0x00, 0x00}));
    sheet.reject();
}

TEST_F(LUMOSheet, ConnectPageColoursAndClosingWhileFloodedWithTheCardDropped)
{
    CLUMOStatSheet sheet(doc, 2, 3);
    sheet.SetActivePage(kConnectPage);
    sheet.show();
    CLUMOFieldsPage& page = Page(sheet, kConnectPage);
    // Configured G.729A 20 ms without VAD; the card uses it with VAD.
    doc.GetLUMOCardConfig(3, 0)->rateIndex[2] = 17;
    card.SetPageReply(0, Reply(2, 0));
    card.SetPageReply(4, {0x03, 0x02, 0x04, 0x01, 0x00, 0x08, 0x00, 0x0D, 0x00, 0x00, 0x0E, 0x10, 0, 0, 0, 0});
    ASSERT_TRUE(PumpEventsUntil([&] { return !page.FieldText(2486).isEmpty(); }, 10s));
    EXPECT_EQ(page.FieldText(2481), " LOCAL / -");
    EXPECT_EQ(page.FieldText(2483), " 01:00:00");
    EXPECT_EQ(page.Field(2486)->CurrentColors().text, RgbRef(192, 0, 0));
    EXPECT_NE(page.Field(2485)->CurrentColors().text, RgbRef(192, 0, 0));
    SaveScreenshot(sheet, "lumo_connect_page");

    card.SetFlood(true);
    const size_t floodStart = card.FloodCount();
    ASSERT_TRUE(PumpEventsUntil([&] { return card.FloodCount() > floodStart + 50; }, 10s));
    // A card-types reply drops the card while replies pour in.
    doc.DeleteLUMOCardStatus(3);
    doc.m_cardTable[3].cardType = 0;
    const size_t dropped = card.FloodCount();
    ASSERT_TRUE(PumpEventsUntil([&] { return card.FloodCount() > dropped + 50; }, 10s));
    // Nothing recreated the dropped card's records.
    EXPECT_EQ(doc.m_lumoStatus.count(3), 0u);
    EXPECT_EQ(doc.m_lumoConfigs.count(3), 0u);
    sheet.reject();
    EXPECT_FALSE(sheet.Receiver().IsReceiverRunning());
    EXPECT_FALSE(sheet.isVisible());
    card.SetFlood(false);
}

} // namespace
