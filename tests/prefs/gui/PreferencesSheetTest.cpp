/*
 * Drives the real preferences sheet with mouse clicks and key presses and checks its widgets, the
 * preferences in memory and the values written to a settings file. A test first arranges the
 * intercom, rights, application state or preferences, then opens the sheet, brings a page to the
 * front, clicks and applies. That order matters, because the sheet takes its pages and their state
 * from what is in force when it opens. CurrentPreferences() shows the values in memory, while
 * Stored() reads the settings again into a fresh object, so the two can be told apart. Intercom,
 * profile, user and registry are shared by the whole process, so the fixture sets them up and puts
 * them back.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "FakeRights.h"
#include "TempDir.h"
#include "comm/MEROComm.h"
#include "gui/Screenshot.h"
#include "platform/Registry.h"
#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"
#include "prefs/gui/AlphaOptionsPage.h"
#include "prefs/gui/LoggingOptionsPage.h"
#include "prefs/gui/PreferencesSheet.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "ui/AppState.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunRadioButton.h"

namespace {

// Makes itself the application's state source for as long as it lives and then puts the previous
// one back, so such objects must be destroyed in reverse order of creation. The view and server
// flags are read at each call and may be changed between sheets.
class TestAppState : public AppStateSource {
public:
    TestAppState() { m_previous = SetAppStateSource(this); }
    ~TestAppState() override { SetAppStateSource(m_previous); }
    bool IsViewState() const override { return view; }
    bool IsServerState() const override { return server; }
    void CancelAssignmentStamp() override {}
    bool view = false;
    bool server = false;

private:
    AppStateSource* m_previous = nullptr;
};

// Preferences of user "alice" of intercom profile "STU1" in a settings file
// of their own, with every right held until a test withholds one.
class PreferencesSheetTest : public ::testing::Test {
protected:
    PreferencesSheetTest() : reg(dir.File("settings.reg")), savedIcom(CIntercom::Current())
    {
        // The registry, intercom and user have to be chosen before LoadAll below, since they
        // decide which settings are read.
        SetProfileRegistry(&reg);
        SetCurrentIntercom("STU1");
        SetCurrentUser("alice");
        CIntercom::Current().isVirn = 0;
        CIntercom::Current().isDalvex = 0;
        // Starts with these capabilities present, so a test only has to clear the ones it wants
        // missing. Capability 47 is not in the list.
        for (int bit : {0, 9, 15, 19, 22, 24, 53, 57})
            CIntercom::Current().SetCapability(bit, true);
        LoadAll(CurrentPreferences());
        // The sheet remembers the last page shown across instances, so without this a test could
        // open on the page a previous one left behind.
        CPreferencePage::SetStartPage(PrefPage::Startup);
    }
    ~PreferencesSheetTest() override
    {
        CIntercom::Current() = savedIcom;
        SetCurrentIntercom(kDefaultProfileName);
        SetCurrentUser(kDefaultProfileName);
        // The registry is a member of this fixture, so the global pointer to it must be cleared
        // before the members are destroyed.
        SetProfileRegistry(nullptr);
    }

    // Takes the target as a parameter so that the global preferences and the fresh copy made by
    // Stored() are filled by exactly the same loads.
    static void LoadAll(AppPreferences& p)
    {
        p.LoadStartupPreferences();
        p.LoadAlphaPreferences();
        p.LoadAdvancedPreferences();
        p.LoadLoggingPreferences();
        p.LoadGeneralPreferences();
        p.LoadMaintenancePreferences();
        p.LoadCommPreferences();
        p.LoadDirectories();
    }
    // What the next start reads from the settings.
    AppPreferences Stored()
    {
        // A new object holds nothing from the running sheet, so a change that was never applied
        // can't show up in it.
        AppPreferences p;
        LoadAll(p);
        return p;
    }

    // The caller owns the sheet. A link passed in must outlive it, which is why the tests declare
    // the link first. The context's functions capture copies of the arguments and so stay valid
    // after this method returns.
    std::unique_ptr<CPreferencesSheet> Open(bool unlocked = false, CMEROComm* link = nullptr, bool online = false)
    {
        PreferencesSheetContext context;
        context.isUnlocked = [unlocked] { return unlocked; };
        context.isOnline = [online] { return online; };
        context.link = link;
        auto sheet = std::make_unique<CPreferencesSheet>(context, nullptr);
        sheet->show();
        return sheet;
    }
    // Takes a page number, not a tab position, and goes through the page id to find the tab. The
    // two differ when pages are left out: without Advanced and Authentication, Maintenance has
    // number 6 but sits at tab 4. If the page isn't there, the result is null and the active page
    // stays as it is.
    static CPreferencePage* Show(CPreferencesSheet& sheet, int number)
    {
        CPreferencePage* page = sheet.PageOfNumber(number);
        if (page)
            sheet.SetActivePage(sheet.FindPage(page->PageId()));
        return page;
    }
    // Clicks 6 pixels from the left edge, at half height, where a check box or radio button has
    // its indicator. The default would be the centre of the widget, which can lie beyond a short
    // caption.
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }
    // Goes through the button itself, and click() does nothing on a disabled button. With no
    // change on the sheet, this writes nothing.
    static void Apply(CPreferencesSheet& sheet) { sheet.Button(CZunPropertySheet::kIdApplyNow)->click(); }

    // Declared before reg because the registry's path is taken from it. Destruction runs the other
    // way, so the registry is gone before the directory.
    TempDir dir;
    Registry reg;
    CIntercom savedIcom;
    FakeRights rights;
};

TEST_F(PreferencesSheetTest, PagesPresentBySettings)
{
    struct Case {
        const char* name;
        bool showAdvanced;
        bool hideMaintenance;
        QStringList titles;
    };
    // Advanced and Authentication come and go together with ShowAdvancedFeatures, while
    // Maintenance depends on its own setting.
    const Case cases[] = {
        {"all", true, false,
         {"Startup / Shutdown", "Alphas", "Logging", "General", "Advanced", "Authentication", "Maintenance"}},
        {"no advanced", false, false, {"Startup / Shutdown", "Alphas", "Logging", "General", "Maintenance"}},
        {"basic", false, true, {"Startup / Shutdown", "Alphas", "Logging", "General"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentPreferences().advanced.ShowAdvancedFeatures = c.showAdvanced;
        CurrentPreferences().maintenance.HideMaintenancePreferences = c.hideMaintenance;
        auto sheet = Open();
        QStringList titles;
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            titles << sheet->TabBar()->tabText(i);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(sheet->windowTitle(), "Application Preferences");
    }
}

TEST_F(PreferencesSheetTest, StartPageIsTheLastShown)
{
    {
        // Each sheet lives in its own block, so it is destroyed before the next one opens and only
        // the remembered page carries over.
        auto sheet = Open();
        EXPECT_EQ(qobject_cast<CPreferencePage*>(sheet->GetActivePage())->Number(), PrefPage::Startup);
        Show(*sheet, PrefPage::Logging);
    }
    {
        auto sheet = Open();
        EXPECT_EQ(qobject_cast<CPreferencePage*>(sheet->GetActivePage())->Number(), PrefPage::Logging);
        Show(*sheet, PrefPage::Advanced);
    }
    // The remembered page is not there now: the first page opens.
    CurrentPreferences().advanced.ShowAdvancedFeatures = false;
    // Advanced was shown last but is now left out, so the sheet falls back to Startup.
    auto sheet = Open();
    EXPECT_EQ(qobject_cast<CPreferencePage*>(sheet->GetActivePage())->Number(), PrefPage::Startup);
}

TEST_F(PreferencesSheetTest, LockedWithoutRightUntilUnlocked)
{
    rights.WithholdFeature(FindFeature("App.Prefs.General"));
    for (bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked ? "unlocked" : "locked");
        // Read again on each pass. The unlocked pass toggles the box without applying, so the
        // stored preference isn't touched.
        const bool before = CurrentPreferences().general.AutoCreateBackupFiles;
        auto sheet = Open(unlocked);
        CPreferencePage* general = Show(*sheet, PrefPage::General);
        EXPECT_EQ(general->IsLocked(), !unlocked);
        CZunCheckBox* box = general->CheckBox(1980);
        EXPECT_EQ(box->IsReadOnly(), !unlocked);
        EXPECT_EQ(general->DirectoryEdit(3001)->isReadOnly(), !unlocked);
        EXPECT_EQ(general->BrowseButton(2211)->isEnabled(), unlocked);
        Click(box);
        // Locked, the click must leave the box at its old value; unlocked, it must flip it. Apply
        // follows suit on the next check, as only the unlocked click makes a change.
        EXPECT_EQ(box->GetCheck() != 0, unlocked ? !before : before);
        EXPECT_EQ(sheet->Button(CZunPropertySheet::kIdApplyNow)->isEnabled(), unlocked);
        // Only the right for General is withheld, so Startup stays open in both passes: the lock
        // belongs to the page, not to the sheet.
        EXPECT_FALSE(Show(*sheet, PrefPage::Startup)->IsLocked());
        if (!unlocked) {
            // The check above moved to Startup, so General has to be brought back for the picture.
            Show(*sheet, PrefPage::General);
            SaveScreenshot(*sheet, "prefs_general_locked");
        }
    }
    // Restrictions in force without a loaded profile lock every page.
    rights.loaded = false;
    auto sheet = Open();
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        sheet->SetActivePage(i);
        EXPECT_TRUE(qobject_cast<CPreferencePage*>(sheet->GetPage(i))->IsLocked()) << i;
    }
}

TEST_F(PreferencesSheetTest, DirectoryEditsReadOnlyInViewAndServer)
{
    TestAppState state;
    struct Case {
        const char* name;
        bool view, server, readOnly;
    };
    const Case cases[] = {{"FILE", false, false, false}, {"VIEW", true, false, true}, {"SERVER", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.view = c.view;
        state.server = c.server;
        auto sheet = Open();
        // These four pages use the same control numbers, 3001 for a directory edit and 2211 for
        // its browse button, so one loop can check them all.
        for (int number : {PrefPage::Logging, PrefPage::General, PrefPage::Advanced, PrefPage::Authentication}) {
            CPreferencePage* page = Show(*sheet, number);
            CNumEdit* edit = page->DirectoryEdit(3001);
            EXPECT_EQ(edit->isReadOnly(), c.readOnly) << number;
            EXPECT_EQ(page->BrowseButton(2211)->isEnabled(), !c.readOnly) << number;
            // Being read-only in VIEW or SERVER is separate from the rights lock, so the page must
            // not report itself locked.
            EXPECT_FALSE(page->IsLocked());
        }
        // Boxes refuse the click too, and nothing becomes applicable.
        CPreferencePage* startup = Show(*sheet, PrefPage::Startup);
        // The box is compared with its own earlier state, so the check holds whatever the
        // preference is: unchanged when read-only, flipped otherwise.
        const int before = startup->CheckBox(2797)->GetCheck();
        Click(startup->CheckBox(2797));
        EXPECT_EQ(startup->CheckBox(2797)->GetCheck() == before, c.readOnly);
        EXPECT_EQ(sheet->Button(CZunPropertySheet::kIdApplyNow)->isEnabled(), !c.readOnly);
        if (c.server) {
            Show(*sheet, PrefPage::General);
            SaveScreenshot(*sheet, "prefs_general_server");
        }
    }
}

TEST_F(PreferencesSheetTest, LoggingModeByFamily)
{
    struct Case {
        const char* name;
        bool virn, dalvex;
        int stored;
        bool ticked;
        bool serialOffered;
    };
    // Mode 2 is offered for MERO only. On the other families a stored 2 therefore opens with the
    // box unticked, while a stored 1 remains valid there.
    const Case cases[] = {
        {"MERO serial", false, false, 2, true, true},
        {"VIRN serial", true, false, 2, false, false},
        {"DALVEX serial", false, true, 2, false, false},
        {"DALVEX file", false, true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom::Current().isVirn = c.virn;
        CIntercom::Current().isDalvex = c.dalvex;
        CurrentPreferences().logging.AutoSetLogMode = c.stored;
        // Writes the case's mode to the settings as well as to memory, so the check after Apply
        // starts from this case's value and not from what the previous one stored.
        CurrentPreferences().SaveLoggingPreferences();
        auto sheet = Open();
        auto* logging = qobject_cast<CLoggingOptionsPage*>(Show(*sheet, PrefPage::Logging));
        CZunCheckBox* setMode = logging->CheckBox(CLoggingOptionsPage::kIdSetMode);
        EXPECT_EQ(setMode->GetCheck() != 0, c.ticked);
        if (!c.ticked) {
            // Ticking with no mode kept chooses " Disable Logging".
            EXPECT_FALSE(logging->ModeButton(0)->isEnabled());
            Click(setMode);
            EXPECT_EQ(logging->Mode(), 0);
            EXPECT_TRUE(logging->ModeButton(0)->GetCheck());
        } else {
            EXPECT_EQ(logging->Mode(), c.stored);
        }
        EXPECT_TRUE(logging->ModeButton(1)->isEnabled());
        EXPECT_EQ(logging->ModeButton(2)->isEnabled(), c.serialOffered);
        if (c.virn)
            SaveScreenshot(*sheet, "prefs_logging_virn");
        Apply(*sheet);
        // For "VIRN serial" the stored 2 isn't offered, ticking the box selects 0, and Apply
        // writes 0. Where the box was ticked from the start nothing was changed, and the stored
        // mode stays.
        EXPECT_EQ(Stored().logging.AutoSetLogMode, c.ticked ? c.stored : 0);
    }
    // Choosing " Disable Logging" stores 0; clearing the box stores no mode.
    CIntercom::Current().isVirn = 0;
    // Back to the first family. The last case left mode 1 stored, so the box opens ticked and
    // choosing mode 0 is a real change.
    CIntercom::Current().isDalvex = 0;
    auto sheet = Open();
    auto* logging = qobject_cast<CLoggingOptionsPage*>(Show(*sheet, PrefPage::Logging));
    Click(logging->ModeButton(0));
    EXPECT_EQ(logging->Mode(), 0);
    Apply(*sheet);
    EXPECT_EQ(Stored().logging.AutoSetLogMode, 0);
    Click(logging->CheckBox(CLoggingOptionsPage::kIdSetMode));
    Apply(*sheet);
    // -1 means that no mode is to be set, which is distinct from 0, the choice to disable logging.
    EXPECT_EQ(Stored().logging.AutoSetLogMode, -1);
}

TEST_F(PreferencesSheetTest, ApplyWritesTheGroups)
{
    // Only the difference from this snapshot is checked, so the test doesn't depend on the default
    // of any of the boxes.
    const AppPreferences before = Stored();
    auto sheet = Open();
    struct Step {
        int page;
        int box;
    };
    // One box is flipped on each of six pages before the single Apply, which shows that Apply
    // writes pages that are no longer in front as well.
    for (const Step s : {Step{PrefPage::Startup, 2797}, Step{PrefPage::Alphas, 2819}, Step{PrefPage::General, 1983},
                         Step{PrefPage::Advanced, 2811}, Step{PrefPage::Authentication, 1036},
                         Step{PrefPage::Maintenance, 1615}})
        Click(Show(*sheet, s.page)->CheckBox(s.box));
    CNumEdit* setupDir = Show(*sheet, PrefPage::General)->DirectoryEdit(3001);
    setupDir->setFocus();
    // Selecting everything makes the typed path replace the old text instead of being added to it.
    setupDir->selectAll();
    QTest::keyClicks(setupDir, dir.Path().c_str());
    Apply(*sheet);
    const AppPreferences after = Stored();
    EXPECT_NE(after.startup.ConfirmExit, before.startup.ConfirmExit);
    EXPECT_NE(after.alphas.SuppressDefaultAlphas, before.alphas.SuppressDefaultAlphas);
    EXPECT_NE(after.general.AutoLatchDisableIFBKeys, before.general.AutoLatchDisableIFBKeys);
    EXPECT_NE(after.advanced.AllowXptInspectInFileMode, before.advanced.AllowXptInspectInFileMode);
    // This preference sits in the communications group although its box, 1036, is on the
    // Authentication page.
    EXPECT_NE(after.communications.WarnOnChangeComm, before.communications.WarnOnChangeComm);
    EXPECT_NE(after.maintenance.AllowDeleteUser, before.maintenance.AllowDeleteUser);
    // rfind from position 0 returns 0 only when the value begins with the path, so a suffix such
    // as a trailing separator is accepted.
    EXPECT_EQ(after.general.SetupFilesDirectory.rfind(dir.Path(), 0), 0u) << after.general.SetupFilesDirectory;
    EXPECT_FALSE(sheet->Button(CZunPropertySheet::kIdApplyNow)->isEnabled());
}

TEST_F(PreferencesSheetTest, UnavailableChoicesAreNotStored)
{
    // A VIRN intercom without capabilities 22 and 47 offers neither SERVER
    // mode nor trunking, and hides " Show all sizes".
    CIntercom& icom = CIntercom::Current();
    icom.isVirn = 1;
    // The fixture grants 0 and 22, so they have to be taken away here; 47 is cleared explicitly
    // too.
    for (int bit : {0, 22, 47})
        icom.SetCapability(bit, false);
    // Both preferences are switched on beforehand, so that a sheet which wrote its disabled boxes
    // back would be caught by the last two checks.
    CurrentPreferences().startup.AutoEnterServerMode = true;
    CurrentPreferences().advanced.AllowFirmwareDownload = true;
    auto sheet = Open();
    CPreferencePage* startup = Show(*sheet, PrefPage::Startup);
    EXPECT_FALSE(startup->CheckBox(2795)->isEnabled());
    // The box shows off although the preference is on. The display is forced and doesn't reflect
    // the stored value.
    EXPECT_EQ(startup->CheckBox(2795)->GetCheck(), 0);
    auto* alphas = qobject_cast<CAlphaOptionsPage*>(Show(*sheet, PrefPage::Alphas));
    EXPECT_TRUE(alphas->CheckBox(2810)->isHidden());
    SaveScreenshot(*sheet, "prefs_alphas_virn");
    CPreferencePage* advanced = Show(*sheet, PrefPage::Advanced);
    EXPECT_TRUE(advanced->CheckBox(2803)->isHidden());
    EXPECT_FALSE(advanced->CheckBox(2814)->isEnabled());
    EXPECT_FALSE(advanced->CheckBox(2805)->isEnabled());
    SaveScreenshot(*sheet, "prefs_advanced_virn");
    // Changes an unrelated box so that Apply is enabled and the Startup page really has something
    // to write.
    Click(startup->CheckBox(2797));
    Apply(*sheet);
    EXPECT_TRUE(CurrentPreferences().startup.AutoEnterServerMode);
    EXPECT_TRUE(CurrentPreferences().advanced.AllowFirmwareDownload);
}

TEST_F(PreferencesSheetTest, ModifiedMarkSurvivesPageSwitch)
{
    const bool before = CurrentPreferences().startup.ConfirmExit;
    auto sheet = Open();
    CPreferencePage* startup = Show(*sheet, PrefPage::Startup);
    CZunCheckBox* box = startup->CheckBox(2797);
    Click(box);
    auto* alphas = qobject_cast<CAlphaOptionsPage*>(Show(*sheet, PrefPage::Alphas));
    // Selects by value, since the index of 8 depends on the entries the list holds. The signal is
    // then emitted by hand, in place of a user picking the entry.
    alphas->SizeCombo()->SetCurSel(alphas->SizeCombo()->FindItemByValue(8));
    emit alphas->SizeCombo()->selEndOk(CAlphaOptionsPage::kIdSizeCombo);
    Show(*sheet, PrefPage::Startup);
    EXPECT_TRUE(box->IsModified());
    // The box was flipped before two page switches, so its new state and its mark must both have
    // been kept by the page.
    EXPECT_EQ(box->GetCheck() != 0, !before);
    Show(*sheet, PrefPage::Alphas);
    EXPECT_EQ(alphas->SizeCombo()->GetItemValue(alphas->SizeCombo()->GetCurSel()), 8);
    SaveScreenshot(*sheet, "prefs_alphas");
    // Cancel drops what was not applied.
    sheet->reject();
    EXPECT_EQ(CurrentPreferences().startup.ConfirmExit, before);
    // The combo showed 8, but nothing was applied in this test, so a fresh read still gives 4.
    EXPECT_EQ(Stored().alphas.PreferredAlphaSize, 4);
}

TEST_F(PreferencesSheetTest, StartupApplySendsLocalCommSettingsOnce)
{
    struct Case {
        const char* name;
        bool online;
        bool capability;
        bool sent;
    };
    const Case cases[] = {
        {"ONLINE with capability 24", true, true, true},
        {"FILE mode", false, true, false},
        {"without capability 24", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each Apply in this loop turns the preference on. It has to be off again before the next
        // sheet opens, or the click would clear the box instead of ticking it.
        CurrentPreferences().startup.AutoSetAdvancedComm = false;
        CIntercom::Current().SetCapability(24, c.capability);
        // The link is never opened; the test only looks at whether the request is marked as
        // pending. It is declared before the sheet so that it outlives it.
        CMEROComm link;
        auto sheet = Open(false, &link, c.online);
        CPreferencePage* startup = Show(*sheet, PrefPage::Startup);
        Click(startup->CheckBox(2801));
        Apply(*sheet);
        EXPECT_EQ(link.IsControlPending(kAdvancedCommSettingsRequest), c.sent);
        // The preference is stored in all three cases; mode and capability decide only whether the
        // request is sent.
        EXPECT_TRUE(Stored().startup.AutoSetAdvancedComm);
        // A later Apply with the box already on sends nothing more.
        link.SetControlRequest(kAdvancedCommSettingsRequest, 0, false);
        // Clears the pending request first and then changes a different box on the same page, so
        // this Apply has work to do. A request appearing now would mean it is sent on every Apply
        // and not just when the box is turned on.
        Click(startup->CheckBox(2797));
        Apply(*sheet);
        EXPECT_FALSE(link.IsControlPending(kAdvancedCommSettingsRequest));
    }
    // Without a link (FILE mode tests, no intercom) nothing is sent and nothing breaks.
    CurrentPreferences().startup.AutoSetAdvancedComm = false;
    auto sheet = Open(false, nullptr, true);
    Click(Show(*sheet, PrefPage::Startup)->CheckBox(2801));
    Apply(*sheet);
    // The preference is taken over even though there is no link to send anything through.
    EXPECT_TRUE(CurrentPreferences().startup.AutoSetAdvancedComm);
}

TEST_F(PreferencesSheetTest, EveryTabShowsItsWholeCaption)
{
    // The larger size widens every caption, so a tab bar that fits only at the usual font size
    // fails on the second pass.
    for (const int points : {9, 14}) {
        SCOPED_TRACE(points);
        auto sheet = Open(true);
        QFont font = sheet->font();
        font.setPointSize(points);
        sheet->setFont(font);
        // The font changes after the sheet is already shown, so it must be resized and the pending
        // layout events run before any tab rectangle is measured.
        sheet->adjustSize();
        QApplication::processEvents();
        QTabBar* tabs = sheet->TabBar();
        ASSERT_GE(tabs->count(), 5);
        EXPECT_FALSE(tabs->usesScrollButtons());
        const QFontMetrics metrics(tabs->font());
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            const QRect tab = tabs->tabRect(i);
            EXPECT_TRUE(tabs->rect().contains(tab)) << "the tab lies inside the bar";
            // The ampersand marks the shortcut letter and isn't drawn, so it is removed before
            // measuring. The tab must be wider than the bare text, not just equal to it.
            EXPECT_GT(tab.width(), metrics.horizontalAdvance(QString(tabs->tabText(i)).remove(QLatin1Char('&'))));
        }
        // Lying inside the bar isn't enough, as the bar itself could reach past the window. The
        // right edge of the last tab is therefore converted to the sheet's coordinates and
        // compared with its width.
        EXPECT_LE(tabs->mapTo(sheet.get(), tabs->tabRect(tabs->count() - 1).topRight()).x(), sheet->width());
        SaveScreenshot(*sheet, QStringLiteral("preferences-tabs-%1pt").arg(points));
        sheet->reject();
    }
}

TEST_F(PreferencesSheetTest, ScreenshotsOfEveryPage)
{
    // Opened unlocked so the pictures show the pages without the rights lock. Every page must be
    // present, which holds with the settings the fixture loads.
    auto sheet = Open(true);
    struct Shot {
        const char* name;
        const char* title; // the page the picture shows
    };
    const Shot shots[] = {
        {"startup", "Startup / Shutdown"}, {"alphas", "Alphas"},   {"logging", "Logging"},
        {"general", "General"},            {"advanced", "Advanced"}, {"authentication", "Authentication"},
        {"maintenance", "Maintenance"},
    };
    // The loop below uses the page number as an index into shots, so a page added without its
    // entry stops the build instead of reading past the array.
    static_assert(std::size(shots) == PrefPage::Count);
    for (int number = 0; number < PrefPage::Count; ++number) {
        SCOPED_TRACE(shots[number].name);
        CPreferencePage* page = Show(*sheet, number);
        // Show returns null for a page that is left out, and the checks below use the pointer, so
        // the test has to stop here in that case.
        ASSERT_NE(page, nullptr);
        QApplication::processEvents();
        // The picture shows this page, in front, with its controls.
        EXPECT_EQ(sheet->GetActivePage(), page);
        // Ties each page number to its caption, so a changed numbering can't put the wrong page
        // under a picture's name.
        EXPECT_EQ(page->Title(), QString::fromUtf8(shots[number].title));
        EXPECT_TRUE(page->isVisible());
        EXPECT_FALSE(page->findChildren<QWidget*>().isEmpty());
        SaveScreenshot(*sheet, QStringLiteral("prefs_page_%1").arg(shots[number].name));
    }
}

} // namespace
