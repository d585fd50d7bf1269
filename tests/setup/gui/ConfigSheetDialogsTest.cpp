// The configuration sheet, the sizing wizard and the size test dialog,
// offscreen, with screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "platform/Registry.h"
#include "icom/Intercom.h"
#include "setup/FileContents.h"
#include "setup/gui/ConfigSheet.h"
#include "setup/gui/DlgFileDescription.h"
#include "setup/gui/DlgIcomSizeTest.h"
#include "setup/gui/SizingWizard.h"
#include "platform/Profile.h"

namespace {

// Runs the configuration sheet, the sizing wizard, the size test and the file description as real
// widgets, sets their fields, clicks their buttons and checks what comes out. The sheet edits the
// CIntercom it was given and reports to the document through hooks, so a test looks at the
// description, the hook counters, the questions asked and the profile. The wizard works in the
// same way on a WizardState. Events are processed after a window is shown or a page is changed, so
// that the layout is settled before a screenshot or a mouse click.
CIntercom MeroIntercom()
{
    CIntercom icom;
    icom.ResetCapabilities(1);
    icom.isMero = 1;
    return icom;
}

// Gives each test a profile of its own and answers questions from a script, so that neither stored
// settings nor a waiting message box can affect the result.
class SheetGui : public ::testing::Test {
protected:
    // The registry file lies in the temporary directory, so m_dir must stay declared before
    // m_registry: members are built in the order of their declaration.
    SheetGui() : m_registry(m_dir.File("settings.reg")) { SetProfileRegistry(&m_registry); }
    // A destructor's body runs before the members are destroyed, so the global profile pointer is
    // cleared while m_registry still exists.
    ~SheetGui() override { SetProfileRegistry(nullptr); }

    TempDir m_dir;
    Registry m_registry;
    ScriptedPrompt prompt;
};

TEST_F(SheetGui, FileModeSheetAppliesAndRebuilds)
{
    CIntercom icom = MeroIntercom();
    ConfigSheetEnv env;
    env.appMode = 1;
    env.showCapabilities = true;
    int rebuilt = 0;
    ConfigSheetHooks hooks;
    hooks.rebuildDocument = [&] { ++rebuilt; };
    CConfigurationSheet sheet(icom, env, hooks);
    ASSERT_EQ(sheet.GetPageCount(), 3);
    sheet.SetActivePage(0);
    sheet.show();
    QApplication::processEvents();
    // The button labelled Apply is the one with the OK id. The separate ApplyNow button stays
    // disabled, so the tests apply through kIdOk.
    EXPECT_EQ(sheet.Button(CZunPropertySheet::kIdOk)->text(), "&Apply");
    EXPECT_FALSE(sheet.Button(CZunPropertySheet::kIdApplyNow)->isEnabled());
    SaveScreenshot(sheet, "config_sheet_resources");
    sheet.SetActivePage(1);
    QApplication::processEvents();
    SaveScreenshot(sheet, "config_sheet_options");
    sheet.SetActivePage(2);
    QApplication::processEvents();
    EXPECT_EQ(sheet.Capabilities()->List()->rowCount(), 100);
    SaveScreenshot(sheet, "config_sheet_capabilities");

    sheet.SetActivePage(0);
    QLineEdit* ifbs = sheet.Resources()->RowEdit(11);
    ifbs->setText("48");
    // Both answers must be queued before the click, because click() runs the whole apply,
    // questions included, before it returns. They are used in this order: OK to the first
    // question, No to the second.
    prompt.Answer(AnswerOk);
    prompt.Answer(AnswerNo);
    sheet.Button(CZunPropertySheet::kIdOk)->click();
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(icom.numIFBs, 48);
    EXPECT_EQ(sheet.result(), CZunPropertySheet::kIdOk);
    // Not made the default: the profile was not written.
    EXPECT_FALSE(m_registry.GetInt(std::string(kProfileRoot) + "\\Intercoms\\Default\\resources", "DefaultNumIFB"));
}

TEST_F(SheetGui, ValidationKeepsThePage)
{
    CIntercom icom = MeroIntercom();
    ConfigSheetEnv env;
    CConfigurationSheet sheet(icom, env, {});
    sheet.SetActivePage(0);
    sheet.show();
    QApplication::processEvents();
    // 12 is 8 + 4 and so breaks the rule of eights. Typing it is still allowed; the check comes
    // with Apply.
    sheet.Resources()->RowEdit(14)->setText("12");
    sheet.Button(CZunPropertySheet::kIdOk)->click();
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Please enter an integer that is a multiple of 8");
    EXPECT_TRUE(sheet.isVisible());
    // A refused Apply copies nothing, so the description still holds the 96 it started with.
    EXPECT_EQ(icom.numGPIOutputs, 96);
}

TEST_F(SheetGui, OnlineWithoutResizingIsLocked)
{
    CIntercom icom = MeroIntercom();
    icom.SetCapability(2, true);
    ConfigSheetEnv env;
    env.appMode = 0;
    // Online, this switch alone decides here: without it the figures cannot be edited and both
    // buttons are off.
    env.allowOnlineResizing = false;
    CConfigurationSheet sheet(icom, env, {});
    sheet.SetActivePage(0);
    sheet.show();
    QApplication::processEvents();
    EXPECT_FALSE(sheet.Button(CZunPropertySheet::kIdOk)->isEnabled());
    EXPECT_FALSE(sheet.Button(CZunPropertySheet::kIdApplyNow)->isEnabled());
    EXPECT_FALSE(sheet.Resources()->RowEdit(10)->isEnabled());
    SaveScreenshot(sheet, "config_sheet_online_locked");
}

// In VIEW, and for a user without "Icom.Config", the sheet changes nothing:
// its wizard button and Apply are off, and neither a click nor Enter nor a
// Ctrl+click on a capability touches the description, the document or the
// profile.
TEST_F(SheetGui, ViewOrRestrictedChangesNothing)
{
    struct Case {
        const char* name;
        bool view, restricted;
    };
    // Each row sets just one of the two flags, so either must be enough to lock the sheet.
    const Case cases[] = {{"VIEW", true, false}, {"Icom.Config restricted", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom icom = MeroIntercom();
        const CIntercom before = icom;
        // Taken before the sheet is built, so that merely opening it must not write to the profile
        // either.
        const std::string settingsBefore = m_registry.Serialize();
        ConfigSheetEnv env;
        env.appMode = 1;
        env.viewOrServer = c.view;
        env.configRestricted = c.restricted;
        env.showCapabilities = true;
        // One counter serves the three hooks, because a call to any of them is a failure here.
        int changes = 0;
        ConfigSheetHooks hooks;
        hooks.rebuildDocument = [&] { ++changes; };
        hooks.rebuildMenu = [&] { ++changes; };
        hooks.clearUndoAndHistory = [&] { ++changes; };
        CConfigurationSheet sheet(icom, env, hooks);
        bool wizardRan = false;
        // Stands in for the wizard: it notes that it ran and returns true, as a finished wizard
        // would. The single equals sign is an assignment on purpose.
        sheet.Resources()->runWizard = [&](WizardState&) { return wizardRan = true; };
        sheet.SetActivePage(0);
        sheet.show();
        QApplication::processEvents();
        QPushButton* apply = sheet.Button(CZunPropertySheet::kIdOk);
        EXPECT_FALSE(sheet.Resources()->WizardButton()->isEnabled());
        EXPECT_FALSE(apply->isEnabled());
        QTest::mouseClick(sheet.Resources()->WizardButton(), Qt::LeftButton);
        QTest::mouseClick(apply, Qt::LeftButton);
        // Enter goes to the sheet itself, since a dialog can pass it to its default button even
        // when no button has the focus.
        QTest::keyClick(&sheet, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(wizardRan);
        EXPECT_TRUE(sheet.isVisible());

        sheet.SetActivePage(2);
        QApplication::processEvents();
        QTableWidget* list = sheet.Capabilities()->List();
        // The cell's rectangle is known only once the page is shown and laid out, hence the events
        // processed above. It is in viewport coordinates, so the click goes to the viewport and
        // not to the table.
        const QRect cell = list->visualItemRect(list->item(0, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        QApplication::processEvents();

        EXPECT_TRUE(CIntercom::IsSameAs(icom, before));
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(prompt.asked.empty());
        EXPECT_EQ(m_registry.Serialize(), settingsBefore);
        sheet.reject();
    }
}

// The Options page marks a figure or a box that differs from the
// description, as the Resources page does, and takes the mark off when the
// description's value is back.
TEST_F(SheetGui, OptionsPageMarksAChangedValue)
{
    constexpr int kMaxIFBPriority = 5;
    CIntercom icom = MeroIntercom();
    ConfigSheetEnv env;
    env.appMode = 1;
    CConfigurationSheet sheet(icom, env, {});
    sheet.SetActivePage(1);
    sheet.show();
    QApplication::processEvents();
    COptionPage* page = sheet.Options();
    ASSERT_NE(page, nullptr);
    // Bold type is the mark for a changed value.
    const auto marked = [](const QWidget* w) { return w->font().bold(); };
    for (int field = 0; field < 8; ++field)
        EXPECT_FALSE(marked(page->FigureLabel(field))) << field << " is as the description holds it";

    QLineEdit* edit = page->FigureEdit(kMaxIFBPriority);
    ASSERT_TRUE(edit->isEnabled());
    const QString held = edit->text();
    edit->setFocus();
    edit->selectAll();
    // The typed figure must differ from the one held, or no mark would be due: a held 5 is
    // replaced by 6, and another value by 5. The text was selected first, so the key replaces it
    // instead of adding to it.
    QTest::keyClicks(edit, held == QStringLiteral("5") ? QStringLiteral("6") : QStringLiteral("5"));
    EXPECT_TRUE(marked(page->FigureLabel(kMaxIFBPriority))) << "the changed figure";
    // The neighbouring label shows that the mark belongs to one field and not to the page.
    EXPECT_FALSE(marked(page->FigureLabel(kMaxIFBPriority - 1)));
    edit->selectAll();
    QTest::keyClicks(edit, held);
    EXPECT_FALSE(marked(page->FigureLabel(kMaxIFBPriority))) << "the figure back as it was";

    int box = 0;
    // Finds the first box that may be changed. The index is tested before Box is called, so the
    // search does not ask for a box past the last one.
    while (box < kOptionBoxCount && !page->Box(box)->isEnabled())
        ++box;
    ASSERT_LT(box, kOptionBoxCount) << "no box may be changed";
    EXPECT_FALSE(marked(page->Box(box)));
    // A click on the box itself (the widget reaches past its text).
    const QPoint square(8, page->Box(box)->height() / 2);
    const bool checked = page->Box(box)->isChecked();
    QTest::mouseClick(page->Box(box), Qt::LeftButton, Qt::NoModifier, square);
    // Makes sure that the click really toggled the box; otherwise a missing mark could just mean
    // that the click missed.
    ASSERT_NE(page->Box(box)->isChecked(), checked);
    EXPECT_TRUE(marked(page->Box(box))) << "the changed box";
    QTest::mouseClick(page->Box(box), Qt::LeftButton, Qt::NoModifier, square);
    ASSERT_EQ(page->Box(box)->isChecked(), checked);
    EXPECT_FALSE(marked(page->Box(box))) << "the box back as it was";
    sheet.reject();
}

TEST_F(SheetGui, CtrlClickOnACapabilityChangesIt)
{
    // The Ctrl+click the rows above refuse does change an editable sheet's
    // description.
    CIntercom icom = MeroIntercom();
    ConfigSheetEnv env;
    env.showCapabilities = true;
    CConfigurationSheet sheet(icom, env, {});
    sheet.SetActivePage(2);
    sheet.show();
    QApplication::processEvents();
    QTableWidget* list = sheet.Capabilities()->List();
    // Read before the click, so the test holds whichever way the capability stands at first.
    const QString state = list->item(0, 1)->text();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(0, 1)).center());
    QApplication::processEvents();
    EXPECT_NE(list->item(0, 1)->text(), state);
}

TEST_F(SheetGui, WizardRoute)
{
    WizardState state;
    // An empty state and a default environment mean FILE mode, so the wizard starts on the type
    // page.
    CConfigurationWizard wizard(state, WizardEnv{}, nullptr);
    wizard.show();
    QApplication::processEvents();
    // The cast is not checked at run time. The page id asserted next must match before members of
    // that page class are used, and the same goes for each cast below.
    auto* type = static_cast<CTypePage*>(wizard.GetActivePage());
    ASSERT_EQ(type->PageId(), WizardPageId::Type);
    SaveScreenshot(wizard, "sizing_wizard_type");
    type->Button(IntercomType::MeroMulti)->setChecked(true);
    wizard.Button(CZunPropertySheet::kIdWizardNext)->click();
    auto* size = static_cast<CFramePage*>(wizard.GetActivePage());
    ASSERT_EQ(size->PageId(), WizardPageId::Size);
    size->byFrames->setChecked(true);
    size->frames->setText("3");
    SaveScreenshot(wizard, "sizing_wizard_size");
    wizard.Button(CZunPropertySheet::kIdWizardNext)->click();
    auto* links = static_cast<CLinkPage*>(wizard.GetActivePage());
    ASSERT_EQ(links->PageId(), WizardPageId::Links);
    // KLB has to be chosen before redundant audio, which the links page offers only with KLB
    // links.
    links->klb->click();
    links->redundant->setChecked(true);
    SaveScreenshot(wizard, "sizing_wizard_links");
    wizard.Button(CZunPropertySheet::kIdWizardNext)->click();
    // Three frames with redundant links still leave the density open, so this page comes before
    // Verify.
    ASSERT_EQ(wizard.GetActivePage()->PageId(), WizardPageId::Density);
    wizard.Button(CZunPropertySheet::kIdWizardNext)->click();
    auto* done = static_cast<CDonePage*>(wizard.GetActivePage());
    ASSERT_EQ(done->PageId(), WizardPageId::Verify);
    // The rows read here are frames, ports, frame links and redundant audio. The 360 ports were
    // not entered but come from the lookup for 3 frames with these links.
    EXPECT_EQ(done->Value(1), "3");
    EXPECT_EQ(done->Value(2), "360");
    EXPECT_EQ(done->Value(3), "KLB");
    EXPECT_EQ(done->Value(4), "Yes");
    SaveScreenshot(wizard, "sizing_wizard_verify");
    // This route passed through Density, so Back stops there; a route that skipped it would return
    // to Links.
    wizard.Button(CZunPropertySheet::kIdWizardBack)->click();
    EXPECT_EQ(wizard.GetActivePage()->PageId(), WizardPageId::Density);
}

// Back is offered only on a page another page led to: never on the page the
// wizard starts on, whichever that is.
TEST_F(SheetGui, WizardOffersNoBackOnItsFirstPage)
{
    WizardEnv file;
    WizardEnv klb;
    klb.fileMode = false;
    klb.klbSystem = true;
    WizardEnv klc;
    klc.fileMode = false;
    klc.klcSupport = true;
    struct Case {
        const char* name;
        WizardEnv env;
        uint16_t first, second;
    };
    const Case cases[] = {
        {"FILE mode: the type page", file, WizardPageId::Type, WizardPageId::Size},
        {"ONLINE with KLB links: the size page", klb, WizardPageId::Size, WizardPageId::Links},
        {"ONLINE with KLC links: the size page", klc, WizardPageId::Size, WizardPageId::Links},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WizardState state;
        // Online the type page is skipped, so the type and a valid frame count must already be in
        // the state. With 3 frames, Next on the size page is accepted and leads to Links.
        state.type = IntercomType::MeroMulti;
        state.frames = 3;
        CConfigurationWizard wizard(state, c.env, nullptr);
        wizard.show();
        QApplication::processEvents();
        QPushButton* back = wizard.Button(CZunPropertySheet::kIdWizardBack);
        ASSERT_EQ(wizard.GetActivePage()->PageId(), c.first);
        EXPECT_FALSE(back->isEnabled());
        // A click on the disabled button must do nothing, whatever the button looks like.
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_EQ(wizard.GetActivePage()->PageId(), c.first);

        QTest::mouseClick(wizard.Button(CZunPropertySheet::kIdWizardNext), Qt::LeftButton);
        ASSERT_EQ(wizard.GetActivePage()->PageId(), c.second);
        EXPECT_TRUE(back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_EQ(wizard.GetActivePage()->PageId(), c.first);
        // Going back to the first page must turn the button off again, not just leave it off at
        // the start.
        EXPECT_FALSE(back->isEnabled());
        wizard.reject();
    }
}

TEST_F(SheetGui, WizardFinishFillsResourcesPage)
{
    CIntercom icom = MeroIntercom();
    ConfigSheetEnv env;
    CConfigurationSheet sheet(icom, env, {});
    // Replaces the wizard with a function that fills in the state at once. Returning true means
    // that it was finished, so the page takes the figures over.
    sheet.Resources()->runWizard = [](WizardState& s) {
        s.type = IntercomType::MeroMulti;
        s.frames = 2;
        s.ports = 256;
        s.klbLinks = 1;
        s.reservedSlots = 1;
        return true;
    };
    sheet.SetActivePage(0);
    sheet.show();
    QApplication::processEvents();
    sheet.Resources()->WizardButton()->click();
    EXPECT_EQ(sheet.Resources()->RowEdit(kRowPorts)->text(), "256");
    // The row of the second frame: 256 ports shared by 2 frames put 128 in each.
    EXPECT_EQ(sheet.Resources()->RowEdit(kRowFrame1 + 1)->text(), "128");
    EXPECT_FALSE(sheet.Button(CZunPropertySheet::kIdApplyNow)->isEnabled());
    SaveScreenshot(sheet, "config_sheet_after_wizard");
}

TEST(SizeTestDialog, AnswerArrives)
{
    bool answered = false;
    SizeTestResult result;
    result.resultFlags = 0x02;
    result.ramRequired = 100;
    result.ramAvailable = 400;
    // The first function tells whether an answer is there and the second hands it over. Both
    // capture by reference, so setting answered later is seen by a dialog that is already open.
    CDlgIcomSizeTest::Source source{[&] { return answered; }, [&] { return std::optional(result); }};
    CDlgIcomSizeTest dialog(source, nullptr, 5);
    dialog.show();
    EXPECT_EQ(dialog.StatusText(), "Test Status: Querying Intercom...");
    // Runs the event loop for a moment with no answer, so the dialog is already waiting when the
    // answer comes.
    QTest::qWait(20);
    answered = true;
    // Keeps events running until the text matches or five seconds have passed, since the dialog
    // picks up the answer in its own time.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.StatusText(), QString("FAILED: Not enough FLASH."), 5000);
    // 100 required of 400 available is 25%. Usage is shown even though the result is a failure.
    EXPECT_EQ(dialog.FieldText(2), "25%");
    SaveScreenshot(dialog, "size_test_result");
}

TEST(SizeTestDialog, SilentIntercom)
{
    // Never answers, so the dialog can only end by running its countdown out.
    CDlgIcomSizeTest::Source source{[] { return false; }, [] { return std::optional<SizeTestResult>(); }};
    CDlgIcomSizeTest dialog(source, nullptr, 1);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.StatusText(), QString("Test Status: Failed - no response"), 5000);
    SaveScreenshot(dialog, "size_test_no_response");
}

TEST(FileDescriptionDialog, ClosesUnlessPreviewOrWarning)
{
    CFileContents contents(CIntercom::Current());
    // The bit array gets its size first, so that the range set next lies inside it.
    contents.GetBitArray(CFileContents::kGroupItems, 1)->SetSize(96);
    contents.GetBitArray(CFileContents::kGroupItems, 1)->SetRange(0, 20, true);
    {
        // With nothing to warn about, DoModal must return Accepted at once without showing the
        // dialog. Nobody is there to close it, so a dialog that stayed open would hang the test.
        CDlgFileDescription quiet(contents, "/tmp/a.qxs", true, false);
        EXPECT_EQ(quiet.DoModal(), QDialog::Accepted);
        EXPECT_FALSE(quiet.isVisible());
    }
    contents.SetPortCount(48);
    CDlgFileDescription warned(contents, "/tmp/b.qxs", true, true);
    EXPECT_TRUE(warned.WarningShown());
    EXPECT_EQ(warned.Heading(), "File Description - /tmp/b.qxs");
    // The warning keeps this dialog open, so it is shown with show(); DoModal would wait for a
    // user.
    warned.show();
    QApplication::processEvents();
    EXPECT_GE(warned.List()->rowCount(), 1);
    SaveScreenshot(warned, "file_description_warning");
}

} // namespace
