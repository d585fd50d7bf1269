// Save in ONLINE mode end to end over UDP on 127.0.0.1: the frame reads the
// whole setup from the intercom emulator through the real link driver and
// worker, then writes it; or the user cancels and nothing stays requested.
// The frame's link routing is played here: 0x8507 hands the received pairs
// to the driver, 0x8403 goes on to the registered progress window.

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <functional>
#include <thread>

#include <sys/stat.h>

#include "../../comm/ReplyFakes.h"
#include "../../comm/net/DriverWindow.h"
#include "FileBlockList.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "FrameFileScript.h"
#include "FrameIds.h"
#include "FrameMenu.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "comm/MEROComm.h"
#include "emulator/EmuSeededSetup.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "setup/FileContents.h"
#include "setup/SetupFileIO.h"
#include "shell/gui/DlgSaveAsConfirmOnline.h"
#include "shell/gui/DlgSaveAsOnlineProgress.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunRadioButton.h"

namespace {

constexpr int kKindIfb = 2;

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

class FrameOnlineSave : public ::testing::Test {
protected:
    FrameOnlineSave() : m_registry(m_settings.File("settings.reg")), m_description(CIntercom::Current())
    {
        SetProfileRegistry(&m_registry);
        CIntercom::Current() = CIntercom();
        CIntercom::Current().SaveToRegistry();
        ResetHelloSequence();
        std::string error;
        EXPECT_TRUE(emu.StartUdp(0, &error)) << error;
        EmuSeedSetup(emu, {kCapDescriptions});
        WriteLinkSettings("NET", "COM1", "127.0.0.1");

        doc.CreateDocumentData(0);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeOnline;
        CurrentPreferences().alphas.AutoCheckDuplicateAlphas = false;
        frame->SetMessageHandler(Msg::ReplyWaiting, [this](uintptr_t, intptr_t) -> intptr_t {
            driver.ProcessReceived(0, kAllPairs);
            return 0;
        });
        frame->SetMessageHandler(Msg::ProgressCount, [this](uintptr_t w, intptr_t l) -> intptr_t {
            if (QWidget* progress = frame->ProgressWindow())
                PostToWidget(progress, Msg::ProgressCount, w, l);
            return 0;
        });

        InstallAllReplyHandlers(table);
        context = ReplyContext{&doc, &CIntercom::Current(), &driver.ReplyServices(), &replyFrame, &table};
        driver.Context().document = &doc;
        driver.SetReplyContext(&context);
        driver.SetTimings(ShortLinkTimings());
        driver.SetRemoteUdpPort(emu.Port());
        LinkFrameHooks hooks;
        hooks.appMode = [this] { return frame->Mode().appMode; };
        driver.SetFrameHooks(hooks);
        driver.LoadConnectionSettings();
        frame->SetFileCommandLink(&driver);
    }
    ~FrameOnlineSave() override
    {
        driver.Close();
        frame->SetFileCommandLink(nullptr);
        frame.reset();
        SetProfileRegistry(nullptr);
        CIntercom::Current() = m_description;
    }

    bool Connect()
    {
        return driver.OpenConnection(&frame->Target()) && PumpUntil([this] {
                   return driver.GetState() == kStateOnline && replyFrame.synchronised && !driver.IsStartup() &&
                          driver.AreManagersBuilt();
               });
    }

    // Chooses Stay ONLINE or Enter FILE mode and continues.
    static ModalScript::Step Confirm(int choice)
    {
        return [choice](QWidget* w) {
            auto* confirm = qobject_cast<CDlgSaveAsConfirmOnline*>(w);
            if (!confirm)
                return false;
            const int wanted =
                choice ? CDlgSaveAsConfirmOnline::kEnterFileModeId : CDlgSaveAsConfirmOnline::kStayOnlineId;
            for (CZunRadioButton* radio : confirm->findChildren<CZunRadioButton*>())
                radio->SetCheck(ControlIdOf(radio) == wanted ? 1 : 0);
            confirm->accept();
            return true;
        };
    }

    TempDir m_settings;
    Registry m_registry;
    CIntercom m_description;
    ScriptedPrompt prompt;
    TempDir dir;
    IntercomEmulator emu;
    CMEROeditDoc doc;
    FakeReplyFrame replyFrame;
    ReplyHandlerTable table;
    ReplyContext context;
    CMEROComm driver;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameOnlineSave, UploadsTheWholeSetupThenEntersFileMode)
{
    ASSERT_TRUE(Connect());
    const std::string path = dir.File("online.mro");
    ModalScript script;
    script.Pick(path).Then(Confirm(CDlgSaveAsConfirmOnline::kEnterFileMode));
    frame->SaveCommand(false, false);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.titles, std::vector<QString>{QStringLiteral("Save (Online setup)")});

    // The file holds what the intercom holds.
    CFileContents contents(CIntercom::Current());
    ASSERT_EQ(ScanSetupFile(path, contents), kSetupFileDone);
    CMEROeditDoc check;
    ASSERT_EQ(ReadSetupFileWithProgress(path, 1, check, contents), kSetupFileDone);
    for (int ifb : {1, 2, int(CIntercom::Current().numIFBs)}) {
        const CSystemAlpha* alpha = check.FindAlphaObject(kKindIfb, ifb, 0, 0);
        ASSERT_NE(alpha, nullptr) << ifb;
        EXPECT_EQ(alpha->GetText(4, 0), EmuSeedAlpha(kKindIfb, ifb, 4)) << ifb;
    }
    // Now editing that file in FILE mode, with nothing left to request.
    EXPECT_EQ(frame->Mode().appMode, kAppModeFile);
    EXPECT_EQ(frame->FilePath(), path);
    EXPECT_TRUE(frame->IsFileNamed());
    EXPECT_FALSE(driver.HasPendingUploadRequests());
    EXPECT_FALSE(driver.IsUploadOrProgress());
}

TEST_F(FrameOnlineSave, CancelledUploadLeavesNothingPending)
{
    ASSERT_TRUE(Connect());
    const std::string path = dir.File("never.mro");
    ModalScript script;
    script.Pick(path).Then(Confirm(CDlgSaveAsConfirmOnline::kStayOnline)).Then([](QWidget* w) {
        auto* progress = qobject_cast<CDlgSaveAsOnlineProgress*>(w);
        if (!progress)
            return false;
        progress->reject();
        return true;
    });
    frame->SaveCommand(false, true);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(frame->Mode().appMode, kAppModeOnline);
    EXPECT_FALSE(driver.HasPendingUploadRequests());
    EXPECT_FALSE(driver.IsUploadOrProgress());
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0) << "nothing written";
    EXPECT_FALSE(frame->IsFileNamed());
}

// The choice to edit the saved file switches to FILE mode before the file is
// written; when the write then fails, the program edits in FILE mode what it
// read, every change still pending, under no name and no longer titled
// ONLINE.
TEST_F(FrameOnlineSave, AFailedWriteAfterEnteringFileModeKeepsTheChanges)
{
    ASSERT_TRUE(Connect());
    frame->SetDocumentName("ONLINE");
    // Where the IFB alphas lie in this setup's file, from a save that stays
    // ONLINE.
    const std::string layout = dir.File("layout.mro");
    ModalScript stay;
    stay.Pick(layout).Then(Confirm(CDlgSaveAsConfirmOnline::kStayOnline));
    frame->SaveCommand(false, false);
    ASSERT_TRUE(stay.Done());
    const std::vector<FileBlock> blocks = ListBlocks(FileBytes(layout));
    const FileBlock* ifbAlphas = FindBlock(blocks, 10);
    ASSERT_NE(ifbAlphas, nullptr);
    ASSERT_NE(ifbAlphas, &blocks.back());

    CSystemAlpha& alpha = *doc.FindAlphaObject(kKindIfb, 2, 0, 0);
    const std::string before = alpha.GetText(4, 0).RawBytes();
    // The edit recorded for Undo as a view records it.
    frame->PushUndo(1, kKindIfb, 2);
    alpha.SetText("EDIT", 4, 0, 1);
    prompt.asked.clear();
    const std::string path = dir.File("online.mro");
    ModalScript script;
    script.Pick(path).Then(Confirm(CDlgSaveAsConfirmOnline::kEnterFileMode));
    {
        const FileSizeLimit disk(ifbAlphas->offset + ifbAlphas->size + 3);
        ASSERT_TRUE(disk.Armed());
        frame->SaveCommand(false, false);
    }
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Could not write to file:\n" + path + "\nFile too large");
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0) << "the new file is not left";
    EXPECT_EQ(frame->Mode().appMode, kAppModeFile);
    EXPECT_EQ(alpha.GetText(4, 0).RawBytes(), "EDIT");
    EXPECT_TRUE(alpha.IsModified(0));
    EXPECT_TRUE(doc.HasPendingChanges());
    EXPECT_FALSE(frame->IsFileNamed());
    EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral("ONLINE"))) << frame->windowTitle().toStdString();
    EXPECT_FALSE(driver.HasPendingUploadRequests());
    // Nothing was written, so Edit > Undo still takes the edit back.
    QAction* undo = MenuAction(*frame, kCmdUndo);
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(alpha.GetText(4, 0).RawBytes(), before);
}
