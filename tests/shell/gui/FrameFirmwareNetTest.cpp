// A keypanel firmware download ONLINE over a pseudo-terminal against the
// intercom emulator, started as the operator starts it: the keypanel
// version view's firmware command, the file picker, the download dialog
// and the link's bulk transfer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "../../diagnostics/gui/FirmwareImageFiles.h"
#include "FrameIds.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "devices/gui/DlgIcomStatus.h"
#include "diagnostics/gui/DlgDownLoad.h"
#include "diagnostics/gui/VersionView.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Preferences.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "platform/WindowMessages.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/MultiListView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Request code that the tests use both to pick the download's writes out of the emulator's log and
// to install the refusing handler.
constexpr int kCodeDownload = 82;

// What the operator saw of one download run.
struct DownloadRun {
    // Stays false when Download returns early or the download dialog is never seen, so the tests
    // assert it before looking at the other fields.
    bool opened = false;
    std::string typeText, targetsText, finalStatus, cancelText;
    // Neither QDialog::Rejected (0) nor QDialog::Accepted (1), so -1 means the dialog's finished
    // signal never fired.
    int result = -1;
    std::vector<uint32_t> steps; // the link's transfer steps the dialog was given
};

// Event filter that records transfer messages on their way to the dialog without consuming them.
// It holds a reference to the caller's vector, which must outlive it.
class StepLog : public QObject {
public:
    StepLog(QObject* dialog, std::vector<uint32_t>& steps) : m_steps(steps) { dialog->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == PrivateMessageEvent::EventType()) {
            const uint32_t msg = static_cast<PrivateMessageEvent*>(event)->msg;
            // Relies on the numeric order of the message constants: a step is logged when its
            // number lies between these two, both included.
            if (msg >= Msg::BulkNeedMessages && msg <= Msg::BulkAllSent)
                m_steps.push_back(msg);
        }
        return false;
    }

private:
    std::vector<uint32_t>& m_steps;
};

struct FirmwareRig : FrameNetRig {
    // The firmware commands need capability 0.
    FirmwareRig() : FrameNetRig(Hello()) { emu.SetReply(93, EmuCapabilityReply({0})); }
    // Static because the constructor calls it to build the argument for the base class, before
    // this object's own part exists.
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    // Replies and handlers that must already apply while the link comes up have to be set before
    // this call. On false the frame has not been shown and the preference is untouched.
    bool Up()
    {
        if (!Start() || !Online())
            return false;
        CurrentPreferences().advanced.AllowFirmwareDownload = true;
        frame->resize(1000, 500);
        frame->show();
        return true;
    }
    // The keypanel version view, rows selected, and the firmware command
    // with path as the picked file; the dialog's Begin is pressed, and the
    // run ends when done holds (the dialog is then closed if still open).
    DownloadRun Download(const std::string& path, std::initializer_list<int> keys,
                         const std::function<bool(CDlgDownLoad&)>& done,
                         const std::function<void(QWidget*)>& nextWindow = {})
    {
        // Each early return below hands back this default record, with opened still false.
        DownloadRun run;
        frame->OnCommand(kCmdKeypanelVersions);
        QApplication::processEvents();
        auto* view = qobject_cast<CVersionView*>(frame->ActiveView());
        if (!view)
            return run;
        CZunListCtrl& list = *view->TheList();
        // Keys are zero-based list keys and there must be at least one, since both std::max and
        // *keys.begin() need an element. The wait is for the highest key; the lower ones are then
        // looked up without a further check.
        if (!PumpUntil([&] { return list.FindRowByKey(std::max(keys)) >= 0; }))
            return run;
        list.ClearSelection();
        // NoUpdate moves the current index without selecting anything, so the selection is built
        // by the loop below alone.
        list.selectionModel()->setCurrentIndex(list.model()->index(list.FindRowByKey(*keys.begin()), 0),
                                               QItemSelectionModel::NoUpdate);
        for (int key : keys)
            list.selectionModel()->select(list.model()->index(list.FindRowByKey(key), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The picker is static state of the view class, so it is installed before the command and
        // reset after it. The path is captured by value, so the picker does not depend on the
        // argument's lifetime.
        CMultiListView::SetFirmwarePicker([path](const CMultiListView::FirmwarePickRequest&, QWidget*) {
            CMultiListView::FirmwarePick pick;
            pick.ok = true;
            pick.path = path;
            return pick;
        });
        // Declared outside the callback so that logging goes on after the callback returns, until
        // Download itself ends.
        std::unique_ptr<StepLog> log;
        // Must be armed before the command is sent, because the dialog is driven from inside this
        // callback while OnCommand is still running. Modal windows of another type are ignored.
        const ModalWatchScope watch(WhenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<CDlgDownLoad*>(window);
            if (!dialog)
                return;
            run.opened = true;
            run.typeText = dialog->TypeText();
            run.targetsText = dialog->TargetsText();
            log = std::make_unique<StepLog>(dialog, run.steps);
            // Reads the label while the dialog still exists. It also fires for the done() call
            // below, which then sets result to Rejected and stores the status again.
            QObject::connect(dialog, &QDialog::finished, dialog, [&run, dialog](int result) {
                run.result = result;
                run.finalStatus = dialog->StatusLabel()->text().toStdString();
            });
            // Armed before Begin is pressed so that a window appearing over the dialog during the
            // run is caught; it is dropped when this callback ends.
            std::unique_ptr<ModalWatchScope> next;
            if (nextWindow)
                next = std::make_unique<ModalWatchScope>(WhenModal(nextWindow));
            dialog->DownloadButton()->click();
            // Ends when the dialog closes itself, when done holds, or after 60 seconds. A done
            // that returns false throughout therefore waits for the dialog to close.
            PumpUntil([&] { return !dialog->isVisible() || done(*dialog); }, 60s);
            if (dialog->isVisible()) {
                run.finalStatus = dialog->StatusLabel()->text().toStdString();
                // Read only while the dialog is still open, so cancelText stays empty for a run
                // that closes by itself.
                run.cancelText = dialog->CancelButton()->text().toStdString();
                SaveScreenshot(*dialog, QStringLiteral("firmware-download-link-failed"));
                dialog->done(QDialog::Rejected);
            }
        }));
        frame->OnCommand(CMultiListView::kCmdDownload1);
        CMultiListView::SetFirmwarePicker({});
        return run;
    }
};

// A keypanel image as S-records; the image gets its CRC behind it.
std::string KeypanelImage(TempDir& dir, Bytes& image)
{
    Bytes data = PatternBytes(3000, 9);
    // Bytes 1000 to 1599 become 0xFF, which puts a blank stretch inside the 3000-byte pattern.
    std::fill_n(data.begin() + 1000, 600, 0xFF);
    image = WithCrc(data);
    const std::string path = dir.File("panel.mot");
    // The file gets the data without the CRC, while image keeps the version with it, so the length
    // the intercom receives is compared with image.size() and not with 3000.
    WriteSRecordFile(path, data);
    return path;
}

TEST(FrameFirmwareNet, KeypanelImageGoesThroughTheLinkToTheChosenPanels)
{
    FirmwareRig rig;
    ScriptedPrompt prompt;
    TempDir dir;
    Bytes image;
    const std::string path = KeypanelImage(dir, image);
    ASSERT_TRUE(rig.Up());
    const DownloadRun run = rig.Download(path, {0, 9}, [](CDlgDownLoad&) { return false; });
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.typeText, "Keypanel");
    EXPECT_EQ(run.targetsText, "1, 10");
    EXPECT_EQ(run.result, QDialog::Accepted);
    EXPECT_EQ(run.finalStatus, "Done");
    ASSERT_EQ(prompt.asked.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test and the rest of
    // the text is free.
    EXPECT_EQ(prompt.asked[0].text.rfind("Qorvix has successfully completed sending the firmware.", 0), 0u);
    for (uint32_t step : {Msg::BulkNeedMessages, Msg::BulkMessageTaken, Msg::BulkAllSent, Msg::BulkDone})
        EXPECT_NE(std::find(run.steps.begin(), run.steps.end(), step), run.steps.end()) << std::hex << step;

    // The intercom took the targets, the image and its length.
    std::vector<EmuWrite> writes;
    for (const EmuWrite& w : rig.emu.AppliedWrites())
        if (w.code == kCodeDownload)
            writes.push_back(w);
    // One write for the targets, at least one for the image and one for the length.
    ASSERT_GE(writes.size(), 3u);
    const Bytes& targets = writes.front().data;
    ASSERT_GE(targets.size(), 8u);
    EXPECT_EQ(targets[0], 0) << "the targets step";
    EXPECT_EQ(targets[1], 2) << "keypanels";
    // Targets form a bit mask from byte 6 on, lowest bit first. Key 0 is bit 0 of byte 6, giving
    // 0x01; key 9 is byte 6 + 9/8 = 7, bit 9%8 = 1, giving 0x02.
    EXPECT_EQ(targets[6], 0x01) << "panel 1";
    EXPECT_EQ(targets[7], 0x02) << "panel 10";
    const Bytes& end = writes.back().data;
    ASSERT_EQ(end.size(), 6u);
    EXPECT_EQ(end[0], 3);
    // The length is big-endian in bytes 2 to 5: 3000, for example, would be 00 00 0B B8. The casts
    // keep the shifts unsigned.
    EXPECT_EQ(uint32_t(end[2]) << 24 | uint32_t(end[3]) << 16 | uint32_t(end[4]) << 8 | end[5], image.size());
}

TEST(FrameFirmwareNet, AnIntercomNotReadyEndsTheRunWithItsOwnText)
{
    FirmwareRig rig;
    ScriptedPrompt prompt;
    TempDir dir;
    Bytes image;
    const std::string path = KeypanelImage(dir, image);
    // The controller refuses the targets: it is not ready for a download.
    rig.emu.SetHandler(kCodeDownload, [](EmuSetupStore&, const EmuFrame& request) {
        EmuAnswer answer;
        // Only a request whose first byte is 0, the targets step, gets the refusing data byte 1;
        // other download requests get a default answer.
        if (!request.data.empty() && request.data[0] == 0)
            answer.data = {1};
        return answer;
    });
    ASSERT_TRUE(rig.Up());
    const DownloadRun run = rig.Download(path, {2}, [](CDlgDownLoad& dialog) {
        return dialog.CancelButton()->text() == QStringLiteral("OK") && !dialog.IsRunning();
    });
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.finalStatus, "FAILED:  MC not ready for new download");
    EXPECT_EQ(run.cancelText, "OK");
    EXPECT_TRUE(prompt.asked.empty()) << "no success box";
}

TEST(FrameFirmwareNet, SilenceAfterTheLastPhaseIsTheIntercomRestarting)
{
    FirmwareRig rig;
    ScriptedPrompt prompt;
    TempDir dir;
    Bytes image;
    const std::string path = KeypanelImage(dir, image);
    ASSERT_TRUE(rig.Up());
    // The intercom takes the commit and answers nothing more: it restarts.
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 3).Count(1000000));
    // Added after Up so that going online is not disturbed; the large count keeps the drop in
    // force for the whole run.
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop, 56).Count(1000000));
    const DownloadRun run = rig.Download(
        path, {1}, [](CDlgDownLoad& dialog) { return dialog.CancelButton()->text() == QStringLiteral("OK"); },
        [&](QWidget* window) {
            // Cancels the status window if it comes up over the download dialog, so the run can go
            // on to its final text.
            if (auto* status = qobject_cast<CDlgIcomStatus*>(window))
                status->CancelButton()->click();
        });
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.finalStatus, "OK (intercom may have reset)");
    EXPECT_EQ(run.cancelText, "OK");
    EXPECT_TRUE(prompt.asked.empty()) << "no success box";
}

// Fails the running transfer the way the link reports it, through the
// frame, as soon as the intercom has opened the download.
class FailOnOpen : public QObject {
public:
    FailOnOpen(QWidget* frame, uintptr_t result, intptr_t detail) : m_frame(frame), m_result(result), m_detail(detail) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The application-wide filter sees events for many objects, so it checks the message and
        // that the download dialog is the active modal window. m_sent limits it to one failure per
        // object.
        if (!m_sent && event->type() == PrivateMessageEvent::EventType() &&
            static_cast<PrivateMessageEvent*>(event)->msg == Msg::BulkNeedMessages &&
            qobject_cast<CDlgDownLoad*>(QApplication::activeModalWidget())) {
            m_sent = true;
            PostToWidget(m_frame, Msg::BulkFailed, m_result, m_detail);
        }
        // The opening message still reaches its receiver; the failure is posted in addition to it,
        // not in its place.
        return false;
    }

private:
    QWidget* m_frame;
    uintptr_t m_result;
    intptr_t m_detail;
    bool m_sent = false;
};

TEST(FrameFirmwareNet, OtherFailuresReadAsALostLinkAndLeaveCancel)
{
    FirmwareRig rig;
    ScriptedPrompt prompt;
    TempDir dir;
    Bytes image;
    const std::string path = KeypanelImage(dir, image);
    ASSERT_TRUE(rig.Up());
    struct Case {
        intptr_t result, detail;
        const char* status;
    };
    // The first two cases share result -3 and differ in detail, which shows that the detail takes
    // part in choosing the text.
    const Case cases[] = {
        {-3, 1, "FAILED:  comm error, or not enough MC RAM"},
        {-3, 4794, "FAILED: lost communication with the intercom"},
        {-6, 4915, "FAILED: lost communication with the intercom"}, // before the last phase
    };
    // All cases share one rig, so each waits for the link to be online again after the failure
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(rig.PumpUntil([&] { return rig.frame->Comm()->GetState() == kStateOnline; }));
        // Watching from before the dialog opens: the intercom's opening of
        // the download may come before the dialog is first looked at.
        FailOnOpen fail(rig.frame.get(), uintptr_t(c.result), c.detail);
        // Installed on the application rather than the dialog, which does not exist yet. It is
        // removed after the run, so the next case starts with a fresh filter.
        qApp->installEventFilter(&fail);
        const DownloadRun run = rig.Download(path, {1}, [&](CDlgDownLoad& dialog) {
            return dialog.StatusLabel()->text().startsWith(QStringLiteral("FAILED"));
        });
        qApp->removeEventFilter(&fail);
        ASSERT_TRUE(run.opened);
        EXPECT_EQ(run.finalStatus, c.status);
        // The button keeps its label here, unlike the refused and restarting runs, where it turns
        // to OK; the ampersand is Qt's mnemonic marker.
        EXPECT_EQ(run.cancelText, "&Cancel");
    }
    EXPECT_TRUE(prompt.asked.empty());
}

} // namespace
