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

CIntercom MeroIntercom()
{
    CIntercom icom;
    icom.ResetCapabilities(1);
    icom.isMero = 1;
    return icom;
}

class SheetGui : public ::testing::Test {
protected:
    SheetGui() : m_registry(m_dir.File("settings.reg")) { SetProfileRegistry(&m_registry); }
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
    sheet.Resources()->RowEdit(14)->setText("12");
    sheet.Button(CZunPropertySheet::kIdOk)->click();
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back().text, "Please enter an integer that is a multiple of 8");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(icom.numGPIOutputs, 96);
}

TEST_F(SheetGui, OnlineWithoutResizingIsLocked)
{
    CIntercom icom = MeroIntercom();
    icom.SetCapability(2, true);
    ConfigSheetEnv env;
    env.appMode = 0;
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

TEST_F(SheetGui, WizardRoute)
{
    WizardState state;
    CConfigurationWizard wizard(state, WizardEnv{}, nullptr);
    wizard.show();
    QApplication::processEvents();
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
    links->klb->click();
    links->redundant->setChecked(true);
    SaveScreenshot(wizard, "sizing_wizard_links");
    wizard.Button(CZunPropertySheet::kIdWizardNext)->click();
    ASSERT_EQ(wizard.GetActivePage()->PageId(), WizardPageId::Density);
    wizard.Button(CZunPropertySheet::kIdWizardNext)->click();
    auto* done = static_cast<CDonePage*>(wizard.GetActivePage());
    ASSERT_EQ(done->PageId(), WizardPageId::Verify);
    EXPECT_EQ(done->Value(1), "3");
    EXPECT_EQ(done->Value(2), "360");
    EXPECT_EQ(done->Value(3), "KLB");
    EXPECT_EQ(done->Value(4), "Yes");
    SaveScreenshot(wizard, "sizing_wizard_verify");
    wizard.Button(CZunPropertySheet::kIdWizardBack)->click();
    EXPECT_EQ(wizard.GetActivePage()->PageId(), WizardPageId::Density);
}

TEST_F(SheetGui, WizardFinishFillsResourcesPage)
{
    CIntercom icom = MeroIntercom();
    ConfigSheetEnv env;
    CConfigurationSheet sheet(icom, env, {});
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
    CDlgIcomSizeTest::Source source{[&] { return answered; }, [&] { return std::optional(result); }};
    CDlgIcomSizeTest dialog(source, nullptr, 5);
    dialog.show();
    EXPECT_EQ(dialog.StatusText(), "Test Status: Querying Intercom...");
    QTest::qWait(20);
    answered = true;
    QTRY_COMPARE_WITH_TIMEOUT(dialog.StatusText(), QString("FAILED: Not enough FLASH."), 5000);
    EXPECT_EQ(dialog.FieldText(2), "25%");
    SaveScreenshot(dialog, "size_test_result");
}

TEST(SizeTestDialog, SilentIntercom)
{
    CDlgIcomSizeTest::Source source{[] { return false; }, [] { return std::optional<SizeTestResult>(); }};
    CDlgIcomSizeTest dialog(source, nullptr, 1);
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.StatusText(), QString("Test Status: Failed - no response"), 5000);
    SaveScreenshot(dialog, "size_test_no_response");
}

TEST(FileDescriptionDialog, ClosesUnlessPreviewOrWarning)
{
    CFileContents contents(CIntercom::Current());
    contents.GetBitArray(CFileContents::kGroupItems, 1)->SetSize(96);
    contents.GetBitArray(CFileContents::kGroupItems, 1)->SetRange(0, 20, true);
    {
        CDlgFileDescription quiet(contents, "/tmp/a.qxs", true, false);
        EXPECT_EQ(quiet.DoModal(), QDialog::Accepted);
        EXPECT_FALSE(quiet.isVisible());
    }
    contents.SetPortCount(48);
    CDlgFileDescription warned(contents, "/tmp/b.qxs", true, true);
    EXPECT_TRUE(warned.WarningShown());
    EXPECT_EQ(warned.Heading(), "File Description - /tmp/b.qxs");
    warned.show();
    QApplication::processEvents();
    EXPECT_GE(warned.List()->rowCount(), 1);
    SaveScreenshot(warned, "file_description_warning");
}

} // namespace
