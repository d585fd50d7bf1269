/*
 * Drives the about, welcome, import and select-item dialogs as an operator would and checks what
 * they show, answer and store. The fixture points the profile functions at a registry of its own,
 * so stored settings can be read back. A dialog with its own modal loop blocks the test, so
 * WhenModal is armed before the call that opens it; the act then answers the dialog, and results
 * are checked once that call has returned. The about box is shown without such a loop and handled
 * directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTreeWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ModalHelper.h"
#include "Screenshot.h"
#include "platform/Registry.h"
#include "platform/Profile.h"
#include "shell/gui/AboutDlg.h"
#include "shell/gui/DlgImportReg.h"
#include "shell/gui/DlgSelectItem.h"
#include "shell/gui/MainFrame.h"
#include "ui/ControlMessages.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunButton.h"

// gtest builds a new fixture for each test, so each one gets its own Registry object. TearDown
// detaches it while the member is still alive, since SetProfileRegistry was given its address.
class ShellDialogs : public ::testing::Test {
protected:
    void SetUp() override { SetProfileRegistry(&registry); }
    void TearDown() override { SetProfileRegistry(nullptr); }
    Registry registry;
};

namespace {

// Hands the control message straight to the dialog's handler, so the count depends on the keys
// held and not on mouse timing or position.
void RightDoubleClick(CPictureSwapDialog& dialog)
{
    dialog.OnPrivateMessage(CtlMsg::RightDoubleClick, 0, 0);
}
} // namespace

TEST_F(ShellDialogs, AboutBoxFieldsAndPictureSwap)
{
    CAboutDlg about;
    about.show();
    QApplication::processEvents();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Qorvix"));
    EXPECT_FALSE(about.FieldText(2891).isEmpty()) << "product version";
    EXPECT_EQ(about.FieldText(2894), QStringLiteral("Standard"));
    EXPECT_EQ(about.FieldText(2895), QStringLiteral("Release"));
    EXPECT_EQ(about.FieldText(2897), ResourceLibraryTextShown());
    EXPECT_EQ(about.ShownBitmap(), 83);
    // Both bits of the mask have to be set; 0x80 or 0x20 alone would fail the comparison.
    EXPECT_EQ(about.OkButton()->GetMouseFlags() & 0xA0, 0xA0u) << "OK reports right double-clicks";
    SaveScreenshot(about, QStringLiteral("about-box"));

    // Z, U and N held: the third right double-click swaps the picture;
    // letting a key go starts the count again.
    QTest::keyPress(&about, Qt::Key_Z);
    QTest::keyPress(&about, Qt::Key_U);
    QTest::keyPress(&about, Qt::Key_N);
    RightDoubleClick(about);
    RightDoubleClick(about);
    QTest::keyRelease(&about, Qt::Key_U);
    // Clicked with U up: the two clicks counted so far are dropped, so the count reads 0.
    RightDoubleClick(about);
    EXPECT_EQ(about.PressCount(), 0);
    QTest::keyPress(&about, Qt::Key_U);
    RightDoubleClick(about);
    RightDoubleClick(about);
    // Had the earlier two clicks survived, the first click after U went down again would have been
    // the third and bitmap 84 would show by now.
    EXPECT_EQ(about.ShownBitmap(), 83);
    RightDoubleClick(about);
    EXPECT_EQ(about.ShownBitmap(), 84);
    SaveScreenshot(about, QStringLiteral("about-box-swapped"));
    for (int key : {Qt::Key_Z, Qt::Key_U, Qt::Key_N})
        QTest::keyRelease(&about, Qt::Key(key));
}

TEST_F(ShellDialogs, WelcomeTickedIsNotShownAgainForThatUser)
{
    const std::string startup = "Intercoms\\Default\\Users\\Default\\startup";
    // The clear box has to come first: both passes share one registry, and the ticked pass stores
    // a value that the check for no value would then find.
    for (bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        WhenModal([tick](QWidget* window) {
            auto* welcome = qobject_cast<CWelcomeDlg*>(window);
            // A failed ASSERT returns from the act alone; the watch sees the new fatal failure and
            // rejects the dialog, so RunWelcomeDialog can still return.
            ASSERT_NE(welcome, nullptr);
            EXPECT_FALSE(welcome->DontShowAgain()->isChecked());
            EXPECT_TRUE(welcome->FieldText(1709).startsWith(QStringLiteral("Qorvix Version ")));
            EXPECT_TRUE(welcome->FieldText(1708).startsWith(QStringLiteral("Build Date:  ")));
            if (tick)
                SaveScreenshot(*welcome, QStringLiteral("welcome"));
            welcome->DontShowAgain()->setChecked(tick);
            welcome->OkButton()->click();
        });
        RunWelcomeDialog(nullptr);
        // The default passed is true, so false can come only from a stored value.
        if (tick)
            EXPECT_FALSE(GetProfileBool(startup, "ShowWelcome", true));
        else
            EXPECT_FALSE(registry.GetString(std::string(kProfileRoot) + "\\" + startup, "ShowWelcome").has_value())
                << "a clear box leaves the value alone";
    }
    // Another user still gets it.
    EXPECT_TRUE(GetProfileBool("Intercoms\\Default\\Users\\Anna\\startup", "ShowWelcome", true));
}

TEST_F(ShellDialogs, WelcomeMessageOpensTheDialogFromTheFrame)
{
    CMainFrame frame;
    bool opened = false;
    WhenModal([&](QWidget* window) {
        auto* welcome = qobject_cast<CWelcomeDlg*>(window);
        opened = welcome != nullptr;
        if (welcome)
            welcome->reject();
    });
    frame.Target().Post(kMsgShowWelcome, 0, 0);
    // The act runs while events are being processed here, so opened has its final value when the
    // check below reads it.
    QApplication::processEvents();
    EXPECT_TRUE(opened);
}

// Picks a choice and then accepts or rejects. The last case leaves choice 2 checked but closes the
// dialog, and GetChoice must still give 0: a pick counts only once it is confirmed.
TEST_F(ShellDialogs, ImportChoiceOnlyByOk)
{
    struct Case { const char* name; int pick; bool ok; int choice; };
    const Case cases[] = {
        {"intercoms only, OK", 1, true, 1},
        {"nothing, OK", 2, true, 2},
        {"nothing, closed", 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgImportReg dialog;
        WhenModal([&](QWidget*) {
            EXPECT_TRUE(dialog.Choice(0)->isChecked());
            dialog.Choice(c.pick)->setChecked(true);
            if (c.pick == 1) {
                EXPECT_TRUE(dialog.Choice(1)->isChecked());
                EXPECT_FALSE(dialog.Choice(0)->isChecked());
                SaveScreenshot(dialog, QStringLiteral("import-settings"));
            }
            // Either branch ends the modal run, without which DoModal below would not return.
            c.ok ? dialog.accept() : dialog.reject();
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.GetChoice(), c.choice);
    }
}

TEST_F(ShellDialogs, SelectItemConfirmsAGivenListedName)
{
    CDlgSelectItem::Options options;
    options.section = "Intercoms";
    options.names = {"HQ", "OB<b>1</b>", "Studio"};
    // Differs from the listed "Studio" in case: the match ignores case, and Choose answers the
    // spelling of the list.
    options.current = "studio";
    options.confirmAtOnce = true;
    {
        CDlgSelectItem dialog(options);
        std::string chosen;
        // No watch is armed, so a dialog that opened here would block the test; the name must be
        // confirmed without one.
        EXPECT_TRUE(dialog.Choose(chosen));
        EXPECT_TRUE(dialog.ConfirmedAtOnce());
        EXPECT_EQ(chosen, "Studio");
    }
    // Not among the names, so confirmAtOnce has nothing to confirm and the dialog has to open.
    options.current = "<none>";
    {
        CDlgSelectItem dialog(options);
        WhenModal([&](QWidget*) {
            EXPECT_FALSE(dialog.ConfirmedAtOnce());
            dialog.List()->setCurrentItem(dialog.List()->topLevelItem(1));
            dialog.SetDefaultButton()->click();
            // Setting the default must leave the chosen row current, as the accept below answers
            // that row.
            EXPECT_EQ(dialog.List()->indexOfTopLevelItem(dialog.List()->currentItem()), 1);
            SaveScreenshot(dialog, QStringLiteral("select-intercom"));
            dialog.accept();
        });
        std::string chosen;
        EXPECT_TRUE(dialog.Choose(chosen));
        EXPECT_EQ(chosen, "OB<b>1</b>") << "names are plain text";
        EXPECT_EQ(ReadProfileString("Intercoms", "DefaultIntercom", ""), "OB<b>1</b>");
    }
    {
        CDlgSelectItem dialog(options);
        WhenModal([&](QWidget*) { dialog.reject(); });
        // A rejected dialog must leave the caller's string as it was, hence the preset text.
        std::string chosen = "kept";
        EXPECT_FALSE(dialog.Choose(chosen));
        EXPECT_EQ(chosen, "kept");
    }
}
