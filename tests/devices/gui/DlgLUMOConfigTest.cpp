// The network audio card configuration dialog offscreen on a real document:
// rate choices, change marks and flags, locks, refusal in VIEW state, the
// read-only state without the right, and Cancel.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "FakeLUMOCard.h"
#include "FakeRights.h"
#include "Screenshot.h"
#include "devices/gui/DlgLUMOConfig.h"
#include "icom/Intercom.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/PanelTypeTable.h"
#include "ui/AppState.h"
#include "ui/ControlRules.h"
#include "ui/gui/DlgProgress.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunIPAddressCtrl.h"

namespace {

using D = CDlgLUMOConfig;

// Nothing goes out: the dialog's changes stay in the records.
class NoLinkHost : public LUMOConfigHost, public NetCardSender {
public:
    // Host and sender are the same object, so the dialog gets a usable sender although there is no
    // link behind it.
    NetCardSender& CardSender() override { return *this; }
    void SetProgressWindow(QWidget*) override {}
    std::vector<int> ChangedCardSlots() const override { return {}; }
    // With this and the empty slot list above, an Apply finds nobody to confirm the cards, and
    // their marks stay.
    bool CanQueue() const override { return false; }
    void QueueCard(int) override {}
};

// Puts the program into VIEW state for as long as the object lives. It has to outlive the dialog
// under test, so it is declared first.
class ViewState : public AppStateSource {
public:
    // Keeps the source it replaces, so that the destructor can put it back.
    ViewState() { m_previous = SetAppStateSource(this); }
    ~ViewState() override { SetAppStateSource(m_previous); }
    bool IsViewState() const override { return true; }
    bool IsServerState() const override { return false; }
    void CancelAssignmentStamp() override {}

private:
    AppStateSource* m_previous = nullptr;
};

// Sets up a document with cards in slots 3 and 5 and known rates on two channels of slot 3. The
// intercom record is global, so it is reset both before and after each test.
class LUMOConfigDialog : public ::testing::Test {
protected:
    LUMOConfigDialog()
    {
        CIntercom::Current() = CIntercom();
        doc.CreateDocumentData(0);
        PlaceLUMOCards(doc, {3, 5});
        Config(3).rateIndex[2] = 0; // G.711 mu-law, 10 ms, VAD on
        Config(3).rateIndex[3] = 7; // G.711 a-law, 20 ms, VAD on
        D::ForgetCurrent();
    }
    ~LUMOConfigDialog() override { CIntercom::Current() = CIntercom(); }

    LUMOCardConfig& Config(int slot) { return *doc.GetLUMOCardConfig(slot, 0); }
    // Finds the entry by its value, so the tests do not depend on its position, and emits
    // activated as a user's pick would. The ASSERT ends only this helper, not the test.
    static void Choose(CZunComboBoxEx* combo, int value)
    {
        const int index = combo->FindItemByValue(value);
        ASSERT_GE(index, 0);
        emit combo->activated(index);
    }
    // Selects the old digits first, so that the typed text replaces them and is not added to them.
    static void Type(CZunIPAddressCtrl* control, int field, const char* text)
    {
        QLineEdit* edit = control->Field(field);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // The first port of slot 3's channel.
    static int PortOf(int channel) { return CIntercom::Current().slotChannelPort[2][size_t(channel)] + 1; }
    // Takes the first row of the panel type table that has the trunk flag, so no particular type
    // code is written into the test. A table without such a row fails the test.
    void MakeTrunkPort(int port)
    {
        for (int row = 0; row < kPanelTypeRows; ++row)
            if (GetPanelTypeRow(row)->flags & kPanelTrunk) {
                doc.m_panelConfigurations.Get(port)->userType[0] = uint8_t(GetPanelTypeRow(row)->code);
                return;
            }
        FAIL() << "no trunk port type";
    }

    CMEROeditDoc doc;
    NoLinkHost host;
};

TEST_F(LUMOConfigDialog, RateChoicesMarkTheChannelAndEnableApply)
{
    D dialog(doc, host, 2, 2, false);
    dialog.show();
    // The constructor counts slots from 0 while the dialog and the records count from 1: 2 opens
    // slot 3.
    EXPECT_EQ(D::CurrentCard(), 3);
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    EXPECT_EQ(dialog.CancelButton()->text(), "Do&ne");

    // G.723.1 (6.3kbps) has no 10 ms packets: 30 ms is taken, index 20.
    Choose(dialog.Combo(D::kIdCodec), 3);
    EXPECT_EQ(dialog.Combo(D::kIdPacket)->count(), 2);
    EXPECT_EQ(dialog.Combo(D::kIdPacket)->GetItemValue(dialog.Combo(D::kIdPacket)->GetCurSel()), 2);
    EXPECT_EQ(Config(3).rateIndex[2], 20);
    EXPECT_TRUE(Config(3).rateIndexChanged[2] && Config(3).channelChanged[2] && Config(3).cardChanged);
    // A rate belongs to a channel: it marks the channel and its card but leaves the network group
    // alone.
    EXPECT_FALSE(Config(3).networkChanged);
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    EXPECT_EQ(dialog.CancelButton()->text(), "&Cancel");
    // Slot 3 is the first entry of the card combo, and its mark follows the record's cardChanged.
    EXPECT_TRUE(dialog.Combo(D::kIdCard)->Store().Flags(0) & EntryFlag::Marked);

    // G.711 a-law 20 ms with VAD (7): clearing VAD gives 10 and marks all three.
    Choose(dialog.Combo(D::kIdChannel), 3);
    // The change made on channel 2 must not show up as a mark on channel 3.
    EXPECT_FALSE(dialog.Combo(D::kIdCodec)->IsMarkAll());
    QTest::mouseClick(dialog.VadBox(), Qt::LeftButton);
    EXPECT_EQ(Config(3).rateIndex[3], 10);
    // One rate index stands for codec, packet time and VAD together, so going from 7 to 10 marks
    // all three controls although only the box was clicked.
    EXPECT_TRUE(dialog.Combo(D::kIdCodec)->IsMarkAll());
    EXPECT_TRUE(dialog.Combo(D::kIdPacket)->IsMarkAll());
    EXPECT_TRUE(dialog.VadBox()->IsModified());
    EXPECT_FALSE(dialog.Combo(D::kIdDeviceType)->IsMarkAll());

    // The card's IP address: its own flag, the network group and the card.
    Type(dialog.AddressControl(D::kIdAddress), 0, "10");
    // Field 0 is the highest byte, so typing 10 into an empty address gives 0x0A000000.
    EXPECT_EQ(Config(3).cardAddress, 0x0A000000u);
    EXPECT_TRUE(Config(3).addressChanged && Config(3).networkChanged);
    EXPECT_FALSE(Config(3).maskChanged);
    EXPECT_TRUE(dialog.AddressControl(D::kIdAddress)->IsChanged());
    SaveScreenshot(dialog, "lumo_config_dialog");

    // A card the intercom never confirmed keeps its marks, Apply and "&Cancel".
    CDlgProgress::SetTickPeriod(20);
    dialog.ApplyButton()->click();
    // The tick period is static, so it is set back here and the 20 does not reach later dialogs.
    CDlgProgress::SetTickPeriod(0);
    EXPECT_TRUE(Config(3).cardChanged);
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    EXPECT_EQ(dialog.CancelButton()->text(), "&Cancel");

    // Cancel leaves no card marked; the values stay for the next reply to replace.
    dialog.CancelButton()->click();
    // Slot 5 was never edited, but Cancel is expected to leave both cards without marks.
    for (int slot : {3, 5}) {
        EXPECT_FALSE(Config(slot).cardChanged);
        EXPECT_FALSE(Config(slot).rateIndexChanged[2] || Config(slot).addressChanged);
    }
    EXPECT_EQ(Config(3).rateIndex[2], 20);
}

TEST_F(LUMOConfigDialog, LocksByFlagWordAndTrunkPorts)
{
    // Only channel 1 of slot 3 gets a trunk port. The first three cases differ in whether that
    // channel is the one on show and whether Shift is held.
    MakeTrunkPort(PortOf(1));
    struct Case {
        const char* name;
        uint16_t flags;
        bool shift;
        int channel;
        // cardOn covers the fields shared by the whole card, which any trunk port on the card
        // locks. channelOn covers the rate fields, which only the shown channel's own port locks.
        bool cardOn, channelOn;
    };
    const Case cases[] = {
        {"trunk port on another channel", 0, false, 0, false, true},
        {"the channel's own port is a trunk port", 0, false, 1, false, false},
        {"Shift lifts the trunk lock", 0, true, 1, true, true},
        {"flag bit 15 locks even with Shift", 0x8000, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before the dialog is built, as each case opens a new one on the changed
        // flags.
        doc.m_cardTable[3].flags = c.flags;
        D dialog(doc, host, 2, c.channel, c.shift);
        dialog.show();
        EXPECT_EQ(dialog.AddressControl(D::kIdAddress)->isEnabled(), c.cardOn);
        EXPECT_EQ(dialog.Combo(D::kIdBaud)->isEnabled(), c.cardOn);
        EXPECT_EQ(dialog.Combo(D::kIdCodec)->isEnabled(), c.channelOn);
        EXPECT_EQ(dialog.VadBox()->isEnabled(), c.channelOn);
        // Choosing another card changes no settings, so this combo stays enabled in all four
        // cases.
        EXPECT_TRUE(dialog.Combo(D::kIdCard)->isEnabled());
        dialog.reject();
    }
}

TEST_F(LUMOConfigDialog, ViewStateAndMissingRightChangeNothing)
{
    {
        ViewState view;
        D dialog(doc, host, 2, 2, false);
        dialog.show();
        Choose(dialog.Combo(D::kIdCodec), 3);
        Choose(dialog.Combo(D::kIdBaud), 38400);
        Type(dialog.AddressControl(D::kIdMask), 0, "255");
        QTest::mouseClick(dialog.VadBox(), Qt::LeftButton);
        // The refused choices must also vanish from the controls: codec 0, baud 9600, an empty
        // mask and the VAD tick are back.
        EXPECT_EQ(dialog.Combo(D::kIdCodec)->GetItemValue(dialog.Combo(D::kIdCodec)->GetCurSel()), 0);
        EXPECT_EQ(dialog.Combo(D::kIdBaud)->GetItemValue(dialog.Combo(D::kIdBaud)->GetCurSel()), 9600);
        // Starts at 1, so the 0 expected below shows that GetAddress really wrote a value.
        uint32_t mask = 1;
        dialog.AddressControl(D::kIdMask)->GetAddress(mask);
        EXPECT_EQ(mask, 0u);
        EXPECT_EQ(dialog.VadBox()->GetCheck(), 1);
        // The card and channel combos stay usable for looking.
        Choose(dialog.Combo(D::kIdChannel), 3);
        EXPECT_EQ(D::CurrentChannel(), 3);
        EXPECT_FALSE(Config(3).cardChanged);
        EXPECT_EQ(Config(3).rateIndex[2], 0);
        dialog.reject();
    }
    // Created after the VIEW state block has ended, so from here on only the missing right can
    // hold back a change.
    FakeRights rights;
    rights.Withhold("LUMO.Config.Edit");
    D dialog(doc, host, 2, 2, false);
    dialog.show();
    EXPECT_TRUE(dialog.AddressControl(D::kIdAddress)->Field(0)->isReadOnly());
    EXPECT_TRUE(dialog.Combo(D::kIdCodec)->IsLockedAll());
    EXPECT_TRUE(dialog.VadBox()->IsReadOnly());
    QTest::mouseClick(dialog.VadBox(), Qt::LeftButton);
    // Choose emits the signal directly and so gets past the locked control; the dialog has to
    // refuse the value and show the old one again.
    Choose(dialog.Combo(D::kIdCodec), 2);
    EXPECT_EQ(dialog.Combo(D::kIdCodec)->GetItemValue(dialog.Combo(D::kIdCodec)->GetCurSel()), 0);
    EXPECT_EQ(Config(3).rateIndex[2], 0);
    EXPECT_FALSE(Config(3).cardChanged);
    dialog.reject();
}

} // namespace
