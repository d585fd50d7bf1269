// The ONLINE commands end to end over UDP on 127.0.0.1: an edit sent with
// Send Changes reaches the intercom emulator; Send File sends a setup file;
// Abort Changes drops the edits and reads the setup again; key labels the
// intercom did not take are reported after the send.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "FrameFileScript.h"
#include "FrameUdpRig.h"
#include "ScriptedPrompt.h"
#include "comm/gui/DlgKeyLabelFailures.h"
#include "comm/gui/DlgSendProgress.h"
#include "emulator/EmuSeededSetup.h"
#include "ui/gui/ZunListCtrl.h"
#include "icom/SystemAlpha.h"
#include "setup/SetupFileIO.h"
#include "setup/gui/DlgFilePicker.h"
#include "FrameIds.h"

namespace {

using namespace std::chrono_literals;

// Whether the intercom took a write of the code carrying the bytes.
// Picks the file in the next file picker; any progress window is left to
// finish by itself, but one that waits for OK after a failure is closed. The
// caption of a progress window is taken however soon it closes.
class PickerAnswer : public QObject {
public:
    explicit PickerAnswer(std::string path) : m_path(std::move(path))
    {
        qApp->installEventFilter(this);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* picker = qobject_cast<CDlgFilePicker*>(w); picker && !picked) {
                picked = true;
                title = picker->windowTitle();
                picker->selectFile(QString::fromStdString(m_path));
                picker->QDialog::accept();
            } else if (auto* progress = qobject_cast<CDlgSendProgress*>(w)) {
                if (progress->OkButton()->isVisible())
                    progress->OkButton()->click();
            }
        });
        m_timer.start();
    }
    ~PickerAnswer() override { qApp->removeEventFilter(this); }
    bool picked = false;
    QString title;
    QString caption;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Its title is set as it opens: taken when it closes.
        if (event->type() == QEvent::Hide)
            if (auto* progress = qobject_cast<CDlgSendProgress*>(watched))
                caption = progress->windowTitle();
        return false;
    }

private:
    std::string m_path;
    QTimer m_timer;
};

TEST(FrameOnlineNet, SendChangesSendFileAndAbortChanges)
{
    FrameUdpRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    CMEROeditDoc& doc = rig.document;

    // Send Changes without the preview: the intercom holds the new alpha.
    CurrentPreferences().general.PreviewChangesOnSend = false;
    doc.m_ifbAlphas.Get(2)->SetText("SNT2", 4, 0, 1);
    ASSERT_TRUE(doc.HasPendingChanges());
    rig.frame->OnSendChanges();
    EXPECT_TRUE(AppliedWriteHolds(rig.emu, 10, "SNT2"));
    EXPECT_FALSE(doc.HasPendingChanges());
    EXPECT_EQ(rig.frame->ProgressWindow(), nullptr);

    // Send File: a setup file holding only one edited alpha.
    const std::string path = rig.setupFolder.File("partial.mro");
    {
        CMEROeditDoc scratch;
        scratch.CreateDocumentData(0);
        scratch.m_ifbAlphas.Get(3)->SetText("FIL3", 4, 0, 1);
        scratch.SetFlagsOnAllItems(0, 0x01);
        scratch.MarkAllItemsByFlags(0, 0x01, 0x02);
        ASSERT_EQ(WriteSetupFileWithProgress(path, 1, scratch, 1), 1);
    }
    {
        PickerAnswer picker(path);
        rig.frame->OnSendFile();
        EXPECT_TRUE(picker.picked);
        EXPECT_EQ(picker.title, QStringLiteral("Send"));
        EXPECT_EQ(picker.caption, QStringLiteral("Send File"));
    }
    EXPECT_TRUE(AppliedWriteHolds(rig.emu, 10, "FIL3"));
    EXPECT_FALSE(doc.HasPendingChanges());
    EXPECT_TRUE(prompt.asked.empty()) << "nothing pending: Send File asks nothing";

    // Abort Changes: the edit is dropped and the setup is read again.
    ASSERT_TRUE(rig.Online());
    doc.m_ifbAlphas.Get(4)->SetText("ABRT", 4, 0, 1);
    rig.emu.ClearReceived();
    prompt.Answer(AnswerOk);
    rig.frame->OnAbortChanges();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "All changes that have not been sent to the intercom will be lost.");
    EXPECT_FALSE(doc.HasPendingChanges());
    EXPECT_TRUE(rig.Online()) << "the full read ended";
    EXPECT_FALSE(rig.emu.ReceivedFrames(9).empty()) << "the alphas were read again";
    EXPECT_FALSE(AppliedWriteHolds(rig.emu, 10, "ABRT"));
}

} // namespace

namespace {

constexpr int kCapKeyLabels = 77;
constexpr uint16_t kSetKeyLabels = 243;

} // namespace

// The intercom answers the labels of port 3 with "one or more not added":
// Send Changes through the frame's route reports it in "Send All Problems",
// and the label stays pending for the next send.
TEST(FrameOnlineNet, KeyLabelsTheIntercomRefusedAreReportedAfterSendChanges)
{
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloCapabilities;
    FrameUdpRig rig(hello);
    rig.emu.SetReply(93, EmuCapabilityReply({kCapKeyLabels}));
    rig.emu.SetHandler(kSetKeyLabels, [](EmuSetupStore&, const EmuFrame&) {
        EmuAnswer answer;
        answer.data = {1};
        return answer;
    });
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    CMEROeditDoc& doc = rig.document;
    ASSERT_EQ(doc.SetPortKeyLabel(1, "LBL3", 3, 0, 0, 0), 1);

    std::vector<std::string> problems;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* report = qobject_cast<CDlgKeyLabelFailures*>(w);
        if (!report)
            return false;
        for (int row = 0; row < report->List()->GetRowCount(); ++row)
            problems.push_back(report->List()->GetCellText(row, 0));
        report->accept();
        return true;
    });
    rig.frame->OnCommand(kCmdSendChanges);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->ProgressWindow(); }));
    EXPECT_TRUE(script.Done()) << "Send All Problems was shown";
    EXPECT_EQ(problems, std::vector<std::string>{"One or more key labels not added for port 3"});
    EXPECT_FALSE(rig.emu.ReceivedFrames(kSetKeyLabels).empty());
    EXPECT_EQ(doc.FindNextKeyLabelChange(1, 0), 3) << "the label stays pending";
}
