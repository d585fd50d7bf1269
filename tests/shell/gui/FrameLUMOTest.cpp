// The network audio card commands as the operator reaches them: the program
// started as main starts it, ONLINE with the intercom emulator over a
// pseudo-terminal, the configuration dialog through command 32937 (Apply
// sends the changed card and the intercom's acknowledgement reaches the
// progress dialog through the document's shell) and the connection status
// sheet through 32980 for the card the active view has selected.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "EventPump.h"
#include "FakeLUMOCard.h"
#include "ModalHelper.h"
#include "TempDir.h"
#include "comm/DEVICEComm.h"
#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "devices/gui/DlgLUMOConfig.h"
#include "diagnostics/gui/LUMOStatSheet.h"
#include "emulator/EmuSeededSetup.h"
#include "emulator/IntercomEmulator.h"
#include "icom/Intercom.h"
#include "icom/LoginCredentials.h"
#include "icom/Preferences.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "prefs/MEROeditRestrictions.h"
#include "shell/AppMode.h"
#include "shell/gui/AppStartup.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/DlgProgress.h"
#include "ui/gui/ListView.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunIPAddressCtrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdLUMOConfig = 32937;
constexpr int kCmdLUMOConnections = 32980;
constexpr int kCardSlot = 3;
constexpr uint16_t kSetLUMOCardConfig = 213;

// A view whose selection is card slot index 2 (slot 3), channel number 3.
class SelectionView : public QWidget, public PrivateMessageReceiver {
public:
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t, intptr_t) override
    {
        return msg == ListViewMsg::kCardOfSelection ? intptr_t(2) << 16 | 2
               : msg == ListViewMsg::kChannelOfSelection ? intptr_t(2) << 16 | 3
                                                          : 0;
    }

protected:
    bool event(QEvent* event) override
    {
        return WidgetMessageTarget::Dispatch(event, *this) || QWidget::event(event);
    }
};

// The card configuration the intercom reports for slot 3: the card's
// network record and channel 2 (G.711 mu-law 10 ms with VAD).
std::vector<uint8_t> CardConfigReply()
{
    return {0x01, 0x04, 0x02,                                     // slot 3 present, block, two records
            0xFF, 12,   10, 0, 0, 5, 255, 255, 255, 0, 10, 0, 0, 1, // network: 10.0.0.5/24 via 10.0.0.1
            0x02, 7,    10, 0, 0, 9, 0, 0, 0};                    // channel 2: 10.0.0.9, LUMO-8, channel 1, index 0
}

class FrameLUMO : public ::testing::Test {
protected:
    FrameLUMO()
    {
        if (const char* dir = std::getenv("XDG_RUNTIME_DIR"))
            m_runtimeDir = dir;
        setenv("XDG_RUNTIME_DIR", m_locks.Path().c_str(), 1);
        SetProfileRegistry(&registry);
        Reset();
        ResetHelloSequence();
        ProgramReplyFlags().extendedHello = false;
        ProgramReplyFlags().helloReceived = false;
        ProgramReplyFlags().loggedIn = false;
        std::string error;
        EXPECT_TRUE(emu.StartPty(&error)) << error;
        emu.SetHelloStatus(kEmuHelloCapabilities);
        emu.SetReply(93, EmuCapabilityReply({63}));
        emu.SetReply(212, CardConfigReply());

        const std::string link = IntercomKeyOf("Default") + "\\" + ConnKey::kSection;
        Set(link, ConnKey::kConnectionType, "");
        Set(link, ConnKey::kComPort, emu.SlavePath());
        Set(link, ConnKey::kBaudRate, "38400");
        const std::string user = UserKeyOf("Default", "Default");
        Set(user + "\\startup", "ShowWelcome", "N");
        Set(user + "\\startup", "AutoConnectAtStart", "Y");
        Set(user + "\\startup", "WarnOnCapabilities", "N");
        Set(user + "\\directories", "LogFilesDirectory", m_files.Path());
        Set(user + "\\directories", "SetupFilesDirectory", m_files.Path());
        CDlgProgress::SetTickPeriod(20);
        CDlgLUMOConfig::ForgetCurrent();
    }
    ~FrameLUMO() override
    {
        session.reset();
        Reset();
        CDlgProgress::SetTickPeriod(0);
        SetProfileRegistry(nullptr);
        if (m_runtimeDir.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_runtimeDir.c_str(), 1);
    }
    static void Reset()
    {
        TheRestrictions().Unload();
        CurrentLogin() = LoginState();
        SetCurrentIntercom("Default");
        SetCurrentUser("Default");
        CurrentPreferences() = AppPreferences();
        CIntercom::Current() = CIntercom();
    }
    void Set(const std::string& key, const std::string& name, const std::string& value)
    {
        registry.SetString(std::string(kProfileRoot) + "\\" + key, name, value);
    }

    // Started as main starts the program, ONLINE, with a network audio card
    // in slot 3 whose configuration the intercom has reported.
    bool StartOnlineWithCard()
    {
        session = std::make_unique<CAppSession>();
        session->SetFrameBuiltHook([](CMainFrame& frame) {
            CommTimings timings;
            timings.period = 200ms;
            timings.afterFinishStatus = 1ms;
            frame.Comm()->SetTimings(timings);
        });
        if (!session->Start({"/nologo"}))
            return false;
        CMainFrame& frame = *session->Frame();
        CMEROeditDoc& doc = *session->Document();
        if (!PumpEventsUntil([&] {
                return frame.AppMode() == kAppModeOnline && frame.Comm()->GetState() == kStateOnline &&
                       !frame.Comm()->IsStartup();
            }, 60s))
            return false;
        EXPECT_TRUE(CIntercom::Current().HasCapability(63));
        PlaceLUMOCards(doc, {kCardSlot});
        frame.Comm()->QueueNetCardRecord(kCardSlot);
        return PumpEventsUntil([&] { return doc.GetLUMOCardAddress1(kCardSlot) == 0x0A000005; }, 30s);
    }
    CMainFrame& Frame() { return *session->Frame(); }
    CMEROeditDoc& Doc() { return *session->Document(); }
    size_t ConfigWrites() const
    {
        size_t n = 0;
        for (const EmuWrite& w : emu.AppliedWrites())
            n += w.code == kSetLUMOCardConfig;
        return n;
    }

    TempDir m_locks;
    TempDir m_files;
    std::string m_runtimeDir;
    Registry registry;
    IntercomEmulator emu;
    std::unique_ptr<CAppSession> session;
};

// Closes whatever modal window is still open after the limit, so that a
// failing case ends instead of waiting.
void CloseModalsAfter(std::chrono::milliseconds limit)
{
    QTimer::singleShot(limit, qApp, [] {
        while (QWidget* w = QApplication::activeModalWidget())
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->done(QDialog::Rejected);
            else
                break;
    });
}

} // namespace

TEST_F(FrameLUMO, ConfigurationAppliedThroughTheLinkAndConfirmed)
{
    ASSERT_TRUE(StartOnlineWithCard());
    SelectionView view;
    Frame().SetActiveViewForTests(&view);
    ASSERT_TRUE(Frame().IsCommandAvailable(kCmdLUMOConfig));

    struct Seen {
        bool opened = false;
        uint32_t address = 0;
        size_t writesAfterApply = 0;
        bool flagsAfterApply = true;
        QString cancelAfterApply;
        bool applyAfterApply = true;
        int progressSent = 0, progressConfirmed = 0;
    } seen;
    // The progress dialog's counts, as long as it is open.
    QTimer progressWatch;
    QObject::connect(&progressWatch, &QTimer::timeout, [&] {
        if (auto* progress = qobject_cast<CDlgProgress*>(QApplication::activeModalWidget())) {
            seen.progressSent = progress->SentCount();
            seen.progressConfirmed = progress->ConfirmedCount();
        }
    });
    progressWatch.start(1);
    CloseModalsAfter(20s);
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgLUMOConfig*>(window);
        if (!dialog)
            return;
        seen.opened = true;
        dialog->AddressControl(CDlgLUMOConfig::kIdAddress)->GetAddress(seen.address);
        // A new card address, and G.711 a-law for channel 2 (the selection's channel).
        QLineEdit* last = dialog->AddressControl(CDlgLUMOConfig::kIdAddress)->Field(3);
        last->setText(QStringLiteral("7"));
        emit last->textEdited(last->text());
        CZunComboBoxEx* codec = dialog->Combo(CDlgLUMOConfig::kIdCodec);
        emit codec->activated(codec->FindItemByValue(1));
        dialog->ApplyButton()->click(); // runs the progress dialog until the intercom confirms
        seen.writesAfterApply = ConfigWrites();
        seen.flagsAfterApply = Doc().GetLUMOCardConfig(kCardSlot, 0)->cardChanged != 0;
        seen.cancelAfterApply = dialog->CancelButton()->text();
        seen.applyAfterApply = dialog->ApplyButton()->isEnabled();
        dialog->CancelButton()->click();
    });
    Frame().OnCommand(kCmdLUMOConfig);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.address, 0x0A000005u);
    EXPECT_EQ(seen.writesAfterApply, 1u);
    // The intercom's acknowledgement reached the progress dialog, which
    // closed itself on it.
    EXPECT_EQ(seen.progressSent, 1);
    EXPECT_EQ(seen.progressConfirmed, 1);
    EXPECT_FALSE(seen.flagsAfterApply);
    EXPECT_EQ(seen.cancelAfterApply, "Do&ne");
    EXPECT_FALSE(seen.applyAfterApply);
    EXPECT_EQ(Frame().ProgressWindow(), nullptr);

    // What the intercom took: slot 3's network record with the new address
    // and channel 2 with rate index 6 (G.711 a-law 10 ms with VAD).
    std::vector<uint8_t> sent;
    for (const EmuWrite& w : emu.AppliedWrites())
        if (w.code == kSetLUMOCardConfig)
            sent = w.data;
    const std::vector<uint8_t> expected = {0x00, 0x02, 0x00, 0x01, 0x01, 0x04, 0x02,
                                           0xFF, 12, 10, 0, 0, 7, 255, 255, 255, 0, 10, 0, 0, 1,
                                           0x02, 7, 10, 0, 0, 9, 0, 0, 6};
    EXPECT_EQ(sent, expected);
    Frame().SetActiveViewForTests(nullptr);
}

TEST_F(FrameLUMO, ConnectionSheetForTheSelectedCardAndChannel)
{
    ASSERT_TRUE(StartOnlineWithCard());
    FakeLUMOCard card;
    CLUMOStatSheet::SetCardPort(card.port);
    CLUMOStatSheet::SetPollPeriod(20);
    Doc().GetLUMOCardConfig(kCardSlot, 0)->cardAddress = kFakeCardLoopback;
    SelectionView view;
    Frame().SetActiveViewForTests(&view);
    ASSERT_TRUE(Frame().IsCommandAvailable(kCmdLUMOConnections));

    int slot = 0, channel = -2;
    bool polled = false;
    CloseModalsAfter(20s);
    WhenModal([&](QWidget* window) {
        auto* sheet = qobject_cast<CLUMOStatSheet*>(window);
        if (!sheet)
            return;
        slot = sheet->CardSlot();
        channel = sheet->Channel();
        polled = PumpEventsUntil([&] { return !card.Polls().empty(); }, 10s);
        sheet->reject();
    });
    Frame().OnCommand(kCmdLUMOConnections);
    EXPECT_EQ(slot, kCardSlot);
    EXPECT_EQ(channel, 2);
    ASSERT_TRUE(polled);
    EXPECT_EQ(card.Polls().front(), (FakeLUMOCard::Poll{0x02, 0x04, 0x3F, 0x00, 0x00, 0x00, 0x00}));
    CLUMOStatSheet::SetCardPort(0);
    CLUMOStatSheet::SetPollPeriod(0);
    Frame().SetActiveViewForTests(nullptr);
}

TEST_F(FrameLUMO, CommandsNeedACardRecord)
{
    ASSERT_TRUE(StartOnlineWithCard());
    EXPECT_TRUE(Frame().IsCommandAvailable(kCmdLUMOConfig));
    Doc().DeleteLUMOCardStatus(kCardSlot);
    EXPECT_FALSE(Frame().IsCommandAvailable(kCmdLUMOConfig));
    EXPECT_FALSE(Frame().IsCommandAvailable(kCmdLUMOConnections));
}
