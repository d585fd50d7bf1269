// The ONLINE commands without an intercom: Connect on a link that is not
// open, the preview before Send Changes, and the warning before the
// communication settings of a named intercom profile are changed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ScriptedPrompt.h"
#include "comm/TransferResultTexts.h"
#include "comm/gui/DlgCommunications.h"
#include "comm/gui/DlgSendProgress.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "platform/Registry.h"
#include "icom/Preferences.h"
#include "platform/Profile.h"
#include "shell/gui/DlgSendAllList.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/MessageBoxEx.h"
#include "Screenshot.h"

namespace {

// Records the class of every modal window that comes up and closes it.
class ModalRecorder {
public:
    // The commands under test open their windows modally and return only once these close, so the
    // recorder has to exist before the command is given. Its timer keeps firing inside the
    // window's own event loop, every 5 ms, and closes the window from there.
    ModalRecorder()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    std::vector<std::string> seen;
    // By default a dialog is rejected. A test may put its own answer here before it gives the
    // command; that answer must close the window, or the command never returns.
    std::function<void(QWidget*)> answer = [](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    };

private:
    // Takes each window once: while the same one is still up, later ticks return early. The
    // QPointer goes null when the window is destroyed, so a later window that gets the same
    // address still counts as new.
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == m_last)
            return;
        // Set before the answer runs, so that a tick arriving while the answer processes events
        // does not record and answer the window again.
        m_last = w;
        seen.push_back(w->metaObject()->className());
        answer(w);
    }
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

class FrameOnline : public ::testing::Test {
protected:
    FrameOnline()
    {
        SetProfileRegistry(&m_registry);
        CurrentPreferences() = AppPreferences();
        doc.CreateDocumentData(0);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
    }
    ~FrameOnline() override
    {
        // The frame goes first, while the document it points to and the registry still exist; the
        // registry is detached last.
        frame.reset();
        CurrentPreferences() = AppPreferences();
        SetCurrentIntercom("Default");
        SetProfileRegistry(nullptr);
    }

    Registry m_registry;
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameOnline, ConnectWithoutAnOpenLinkShowsTheComPortMessage)
{
    for (int mode : {kAppModeFile, kAppModeOnline}) {
        SCOPED_TRACE(mode);
        frame->Mode().appMode = mode;
        // A fresh prompt for each mode, so that the count of one below belongs to this pass alone.
        ScriptedPrompt prompt;
        frame->OnConnect();
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text,
                  "The specified COM port is not valid.  Please modify the communications parameters.");
        EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
        EXPECT_EQ(frame->AppMode(), mode);
    }
}

TEST_F(FrameOnline, SendChangesPreviewsOnlyWhenAsked)
{
    // This one edit serves both cases below: neither gets it to an intercom, so it is still
    // pending when the second case starts.
    doc.FindAlphaObject(0, 5, 0, 0)->SetText("CAM5", 4, 0, 1);
    ASSERT_TRUE(doc.HasPendingChanges());
    frame->Mode().appMode = kAppModeOnline;
    frame->show();
    struct Case { const char* name; bool preview; std::vector<std::string> windows; };
    const Case cases[] = {
        // The list waits for the user; Cancel sends nothing.
        {"preview on", true, {"CDlgSendAllList"}},
        // No list to answer: the send starts at once (and, with no link,
        // stops with its failure).
        {"preview off", false, {"CDlgSendProgress"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentPreferences().general.PreviewChangesOnSend = c.preview;
        // Made anew for each case, so that its list starts empty and holds just the windows of
        // this send.
        ModalRecorder modals;
        modals.answer = [](QWidget* w) {
            // Asked before the general QDialog branch, which would reject the progress window
            // instead of checking its caption and pressing OK.
            if (auto* progress = qobject_cast<CDlgSendProgress*>(w)) {
                EXPECT_EQ(progress->windowTitle().toStdString(),
                          TransferStatusText(TransferText::kSendProgressCaption));
                EXPECT_TRUE(progress->OkButton()->isVisible());
                SaveScreenshot(*progress, QStringLiteral("send-progress-no-link"));
                progress->OkButton()->click();
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                d->reject();
            }
        };
        frame->OnSendChanges();
        // The whole list is compared: with the preview on, a progress window opening after the
        // cancelled list would fail here.
        EXPECT_EQ(modals.seen, c.windows);
        EXPECT_TRUE(doc.HasPendingChanges()) << "nothing reached an intercom";
        EXPECT_EQ(frame->ProgressWindow(), nullptr);
    }
}

TEST_F(FrameOnline, CommunicationsWarnsOnlyForANamedProfile)
{
    struct Case { const char* name; const char* profile; bool warnedBefore; std::vector<std::string> windows; };
    // "DEFAULT" with warnings on goes straight to the settings, so the name is compared without
    // regard to case. "Studio" with warnings on yields just the message box, because answering No
    // keeps CDlgCommunications from opening.
    const Case cases[] = {
        {"Default", "Default", true, {"CDlgCommunications"}},
        {"default in any case", "DEFAULT", true, {"CDlgCommunications"}},
        {"named: the warning, No stops", "Studio", true, {"CMessageBoxEx"}},
        {"named, warnings off", "Studio", false, {"CDlgCommunications"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetCurrentIntercom(c.profile));
        CurrentPreferences().communications.WarnOnChangeComm = c.warnedBefore;
        ModalRecorder modals;
        modals.answer = [](QWidget* w) {
            if (auto* box = qobject_cast<CMessageBoxEx*>(w)) {
                EXPECT_TRUE(box->TextLabel()->text().contains(QStringLiteral("Studio"))) << "names the profile";
                SaveScreenshot(*box, QStringLiteral("change-comm-warning"));
                box->done(MsgBox::kIdNo);
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                d->reject();
            }
        };
        frame->OnCommunications();
        EXPECT_EQ(modals.seen, c.windows);
    }
}

} // namespace
