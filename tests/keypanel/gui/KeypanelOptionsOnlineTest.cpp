// The keypanel password and screen saver commands against the intercom
// emulator over UDP on 127.0.0.1: ONLINE each command first reads the
// intercom's values (its reply ends the wait and the dialog shows them), and
// what OK stores reaches the intercom with Send Changes, zero padded.
// Passwords are compared without printing them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../shell/gui/FrameUdpRig.h"
#include "KeypanelOptionDriver.h"
#include "ScriptedPrompt.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Preferences.h"
#include "shell/CommandTable.h"

namespace {

constexpr int kCapScreenSaver = 50;
constexpr int kCapMenuPasswords = 55;
constexpr int kCapDalvexPassword = 84;

// The secrets of the tests, named so that a failure never prints them.
const QString kHeldMenuAccess = QStringLiteral("4711");
const QString kHeldServiceMenu = QStringLiteral("80150");
const QString kTypedMenuAccess = QStringLiteral("1234");
const QString kHeldFrontPanel = QStringLiteral("Front7");
const QString kTypedFrontPanel = QStringLiteral("Desk42");

std::vector<uint8_t> Field(const std::string& text, size_t width, char pad)
{
    std::vector<uint8_t> out(text.begin(), text.end());
    out.resize(width, uint8_t(pad));
    return out;
}

// A hello that has the program read the capabilities the rig sets.
EmuHelloConfig CapabilityHello()
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    return hello;
}

struct OptionsRig : FrameUdpRig {
    OptionsRig() : FrameUdpRig(CapabilityHello())
    {
        emu.SetReply(93, EmuCapabilityReply({kCapScreenSaver, kCapMenuPasswords, kCapDalvexPassword}));
    }
    EmuKeypanelTexts Texts()
    {
        EmuKeypanelTexts copy;
        emu.WithStore([&](EmuSetupStore& store) { copy = store.KeypanelTexts(); });
        return copy;
    }
    void SetTexts(const std::function<void(EmuKeypanelTexts&)>& change)
    {
        emu.WithStore([&](EmuSetupStore& store) { change(store.KeypanelTexts()); });
    }
    // Goes ONLINE with the changes sent at once, without a preview.
    bool StartShown()
    {
        if (!Start())
            return false;
        CurrentPreferences().general.PreviewChangesOnSend = false;
        frame->show();
        return true;
    }
    // Sends the changes and waits until the intercom holds what pred asks.
    bool SendUntil(const std::function<bool(const EmuKeypanelTexts&)>& pred)
    {
        frame->OnSendChanges();
        return PumpUntil([&] { return pred(Texts()); }) && PumpUntil([&] { return !document.HasPendingChanges(); });
    }
};

} // namespace

TEST(KeypanelOptionsOnline, MenuPasswordsAreReadFromAndSentToTheIntercom)
{
    OptionsRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.StartShown());
    // The intercom's passwords changed after the start-up read: only the
    // command's own read can bring these.
    rig.SetTexts([](EmuKeypanelTexts& texts) {
        texts.SetMenuPassword(1, kHeldMenuAccess.toStdString());
        texts.SetMenuPassword(2, kHeldServiceMenu.toStdString());
    });
    const size_t readsBefore = rig.emu.ReceivedFrames(207).size();

    const bool opened = kp_option::Run(*rig.frame, kCmdKeypanelMenuPassword, [](CDlgKeypanelOption& dialog) {
        EXPECT_TRUE(dialog.Edit(0)->text() == kHeldMenuAccess) << "menu access password read from the intercom";
        EXPECT_TRUE(dialog.Edit(1)->text() == kHeldServiceMenu) << "service menu password read from the intercom";
        // A letter typed among the digits is refused.
        kp_option::Type(dialog, 0, kTypedMenuAccess.left(2) + "a" + kTypedMenuAccess.mid(2));
        EXPECT_TRUE(dialog.Edit(0)->text() == kTypedMenuAccess) << "a letter is refused";
        kp_option::Clear(dialog, 1);
        kp_option::Ok(dialog);
    });
    ASSERT_TRUE(opened) << "the intercom's reply ended the wait";
    EXPECT_GT(rig.emu.ReceivedFrames(207).size(), readsBefore);

    // Both go out padded with zeros to 32 bytes; the cleared one is 32 zeros.
    const bool held = rig.SendUntil([](const EmuKeypanelTexts& texts) {
        return texts.MenuPassword(1) == Field(kTypedMenuAccess.toStdString(), 32, '\0') &&
               texts.MenuPassword(2) == std::vector<uint8_t>(32, 0);
    });
    EXPECT_TRUE(held) << "the intercom holds the edited and the cleared password";
}

TEST(KeypanelOptionsOnline, DalvexPasswordAndScreenSaverAreReadFromAndSentToTheIntercom)
{
    OptionsRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.StartShown());
    rig.SetTexts([](EmuKeypanelTexts& texts) {
        texts.SetSystemPassword(kHeldFrontPanel.toStdString());
        texts.SetSaverLine(0, "ON AIR");
        texts.SetSaverLine(1, "Studio 2");
    });

    const bool passwordOpened = kp_option::Run(*rig.frame, kCmdDalvexPassword, [](CDlgKeypanelOption& dialog) {
        EXPECT_TRUE(dialog.Edit(0)->text() == kHeldFrontPanel) << "front panel password read from the intercom";
        kp_option::Type(dialog, 0, kTypedFrontPanel);
        kp_option::Ok(dialog);
    });
    ASSERT_TRUE(passwordOpened) << "the intercom's reply ended the wait";
    const bool saverOpened = kp_option::Run(*rig.frame, kCmdKeypanelScreenSaver, [](CDlgKeypanelOption& dialog) {
        EXPECT_EQ(dialog.Edit(0)->text(), "ON AIR");
        EXPECT_EQ(dialog.Edit(1)->text(), "Studio 2");
        kp_option::Type(dialog, 1, "Studio {3} ~ rehearsal");
        kp_option::Ok(dialog);
    });
    ASSERT_TRUE(saverOpened) << "the intercom's reply ended the wait";

    const bool held = rig.SendUntil([](const EmuKeypanelTexts& texts) {
        return texts.SystemPassword() == Field(kTypedFrontPanel.toStdString(), 20, '\0') &&
               texts.SaverLine(1) == Field("Studio {3} ~ rehearsal", 40, ' ');
    });
    EXPECT_TRUE(held) << "the intercom holds the front panel password and the new line";
    // The unchanged line goes with its item as the intercom had it.
    EXPECT_EQ(rig.Texts().SaverLine(0), Field("ON AIR", 40, ' '));
}
