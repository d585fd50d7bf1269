// The diagnostic commands from their keys through the frame's command
// route: granted, refused (text and error kind) and refused but unlocked by
// the preferences password; the one-instance rules of the two link windows.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "../../shell/gui/ModalHelper.h"
#include "FakeRights.h"
#include "ScriptedPrompt.h"
#include "diagnostics/gui/DebugTermView.h"
#include "diagnostics/gui/DlgIcomComm.h"
#include "diagnostics/gui/MemView.h"
#include "diagnostics/gui/MsgSniff.h"
#include "gui/Screenshot.h"
#include "icom/Intercom.h"
#include "icom/LoginCredentials.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// Runs a real main frame on a fresh intercom, document and registry. Several of these are
// process-wide, so the constructor sets them before the frame is made and the destructor puts them
// back for the tests that follow.
class DiagnosticCommands : public ::testing::Test {
protected:
    DiagnosticCommands() : m_savedIcom(CIntercom::Current())
    {
        // The profile code keeps a pointer to this member, so the destructor clears it before the
        // member goes away.
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        CIntercom::Current().SetCapability(66, true);
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        CurrentPreferences().advanced.AllowDebugTerminal = true;
        frame->show();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    ~DiagnosticCommands() override
    {
        PreferencesPassword().unlocked = false;
        // The frame goes first, while the document, preferences and intercom it was built on are
        // still in place; the lines below replace the shared ones.
        frame.reset();
        CurrentPreferences() = AppPreferences();
        CIntercom::Current() = m_savedIcom;
        SetProfileRegistry(nullptr);
    }
    // The mode is written directly into the frame's state, so UpdateCommands must follow for the
    // commands to take the new mode into account.
    void SetMode(int mode)
    {
        frame->Mode().appMode = mode;
        frame->UpdateCommands();
    }
    // The operator's key on the main window.
    void Press(const char* keys)
    {
        const QKeySequence sequence(QString::fromLatin1(keys));
        // Only the first combination is sent below, so a sequence of several chords would be
        // pressed incompletely.
        ASSERT_EQ(sequence.count(), 1);
        // Keys reach the frame's commands while its window is active.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        const QKeyCombination combination = sequence[0];
        // The key goes to the widget that has the focus, as a real key press would, and to the
        // frame itself when none has it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
        QApplication::processEvents();
    }
    std::string TakeErrorText()
    {
        // Stays empty if the callback is not called, that is, when there is no error to show.
        std::string shown;
        frame->Errors().ShowErrorInformation([&shown](const std::string& text, bool) {
            shown = text;
            return false;
        });
        return shown;
    }

    Registry registry;
    ScriptedPrompt prompt;
    CIntercom m_savedIcom;
    CMEROeditDoc doc;
    // Declared last, so it is also destroyed before the document it points to if the destructor
    // body has not already released it.
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(DiagnosticCommands, KeysOpenRefuseOrUnlock)
{
    enum class Opens { View, Sniffer, Statistics };
    struct Case {
        const char* keys;
        int command;
        int mode;
        int feature;
        int viewKind; // the view it opens, or -1 for a window
        Opens opens;
        int errorKind;
        const char* text;
    };
    // Command 32979 appears twice because it has two keys; one is tried in file mode and the other
    // online.
    const Case cases[] = {
        {"Ctrl+Shift+M", 32848, kAppModeOnline, kFeatureIcomMemoryView, 20, Opens::View, 6, "Memory view is restricted."},
        {"Ctrl+Alt+M", 32981, kAppModeOnline, kFeatureIcomDebugTerminal, 34, Opens::View, 12,
         "The debug terminal window is restricted."},
        {"Ctrl+Alt+T", 32979, kAppModeFile, kFeatureIcomCommTrace, -1, Opens::Sniffer, 4,
         "Message trace ability is restricted."},
        {"Ctrl+Shift+T", 32979, kAppModeOnline, kFeatureIcomCommTrace, -1, Opens::Sniffer, 4,
         "Message trace ability is restricted."},
        {"Ctrl+Shift+C", 32836, kAppModeFile, kFeatureIcomCommStats, -1, Opens::Statistics, 5,
         "Communications statistics is restricted."},
    };
    enum class Rights { Granted, Refused, Unlocked };
    // Every command runs three times. The unlocked round withholds the feature just like the
    // refused one, so the password flag alone makes the difference between them.
    for (const Case& c : cases) {
        for (const Rights r : {Rights::Granted, Rights::Refused, Rights::Unlocked}) {
            SCOPED_TRACE(std::string(c.keys) + (r == Rights::Granted ? " granted" : r == Rights::Refused ? " refused" : " unlocked"));
            // Looking the key up first separates a wrong key table from a key press that does not
            // reach its command.
            ASSERT_EQ(frame->AcceleratorCommandOf(QKeySequence(QString::fromLatin1(c.keys))), c.command);
            FakeRights rights;
            if (r != Rights::Granted)
                rights.WithholdFeature(c.feature);
            PreferencesPassword().unlocked = r == Rights::Unlocked;
            SetMode(c.mode);
            frame->OnViewCommand(32772); // the keypanel view's placeholder to start from
            TakeErrorText();
            // A refusal is shown as the latest error of its kind.
            const bool opens = r != Rights::Refused;
            int shownKind = -1;
            QString shownText;
            // The handler has to be set up before the key is pressed, because the refusal's box is
            // modal and Press does not return until it is closed. The handler reads the error kind
            // and texts while the box is up, then rejects it to let Press finish.
            if (!opens)
                WhenModal([&](QWidget* window) {
                    shownKind = frame->CurrentErrorKind();
                    for (QLabel* label : window->findChildren<QLabel*>())
                        shownText += label->text();
                    qobject_cast<QDialog*>(window)->reject();
                });
            Press(c.keys);
            // Only the handler sets shownKind, so a refusal that shows no box fails here with -1.
            EXPECT_EQ(shownKind, opens ? -1 : c.errorKind);
            if (!opens) {
                EXPECT_TRUE(shownText.contains(QString::fromLatin1(c.text))) << shownText.toStdString();
            }
            if (c.opens == Opens::View) {
                // After a refusal the view chosen at the start of the round must still be current.
                EXPECT_EQ(frame->CurrentViewKind(), opens ? c.viewKind : kViewKindKeypanel);
                if (opens && c.viewKind == 20) {
                    EXPECT_NE(qobject_cast<CMemView*>(frame->ActiveView()), nullptr);
                }
                if (opens && c.viewKind == 34) {
                    EXPECT_NE(qobject_cast<CDebugTermView*>(frame->ActiveView()), nullptr);
                }
            }
            QWidget* window = c.opens == Opens::Sniffer      ? frame->MessageSniffer()
                              : c.opens == Opens::Statistics ? frame->CommStatistics()
                                                             : nullptr;
            if (c.opens != Opens::View) {
                EXPECT_EQ(window != nullptr, opens);
                if (window) {
                    EXPECT_TRUE(window->isVisible());
                    window->close();
                    // Closing only schedules the deletion, and processEvents alone does not carry
                    // out deferred deletes at this level. Sending them here ends the window before
                    // the next round, which would otherwise find it still open.
                    QTest::qWait(1);
                    QApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
            }
        }
    }
}

// Both link windows run in FILE mode without a link: the sniffer shows
// zeros, the statistics all eleven counts at 0. A second sniffer command
// does nothing while one is open; the statistics command restores its
// window.
TEST_F(DiagnosticCommands, OneSnifferAndStatisticsRestored)
{
    SetMode(kAppModeFile);
    frame->OnCommand(32979);
    auto* sniffer = qobject_cast<CMsgSniff*>(frame->MessageSniffer());
    ASSERT_NE(sniffer, nullptr);
    // Calls the refresh directly instead of waiting for the timer to fire.
    sniffer->OnTimer();
    const QStringList zeros = {"Type:0", "Num:0", "NAK:0", "CTRL:0", "AUTH:0", "Data#:0"};
    for (QListWidget* list : {sniffer->ToIntercom(), sniffer->FromIntercom()}) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        EXPECT_EQ(shown, zeros);
    }
    frame->OnCommand(32979);
    EXPECT_EQ(frame->MessageSniffer(), sniffer) << "a second command opens no second sniffer";

    frame->OnCommand(32836);
    auto* statistics = qobject_cast<CDlgIcomComm*>(frame->CommStatistics());
    ASSERT_NE(statistics, nullptr);
    // This reference is used again after the window is minimized and restored, which works because
    // the same window object is kept.
    CZunListCtrl& list = *statistics->List();
    ASSERT_EQ(list.GetRowCount(), 11);
    EXPECT_EQ(list.GetCellText(0, 0), "TX OK");
    EXPECT_EQ(list.GetCellText(10, 0), "Disconnects");
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(list.GetCellText(row, 1), "0");
    // The new window sits at the top right of the frame's client area.
    const QRect client(frame->centralWidget()->mapToGlobal(QPoint(0, 0)), frame->centralWidget()->size());
    // QRect::right() is the last column inside the rectangle, left + width - 1, on both sides of
    // the comparison. frameGeometry() is used so that the window's border and title bar count as
    // part of it.
    EXPECT_EQ(statistics->frameGeometry().right(), client.right());
    EXPECT_EQ(statistics->frameGeometry().top(), client.top());
    SaveScreenshot(*sniffer, QStringLiteral("diagnostics_sniffer_file_mode"));

    statistics->showMinimized();
    frame->OnCommand(32836);
    EXPECT_EQ(frame->CommStatistics(), statistics) << "the open window is restored, not replaced";
    EXPECT_FALSE(statistics->isMinimized());
    EXPECT_EQ(list.GetRowCount(), 11) << "restoring adds no rows";

    // Closing ends each window; the next command makes a new one.
    QTest::keyClick(sniffer, Qt::Key_Escape);
    // The frame reports no sniffer once the deletion has really run, so it is forced here before
    // the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->MessageSniffer(), nullptr);
    frame->OnCommand(32979);
    EXPECT_NE(frame->MessageSniffer(), nullptr);
}

} // namespace
