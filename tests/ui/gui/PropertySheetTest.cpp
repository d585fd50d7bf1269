/*
 * Drives a tabbed property sheet and its wizard form through their buttons, and checks what
 * reaches the records behind the pages. A settings page copies its record into its own members and
 * controls on load, reads the controls back when data is exchanged for saving, and writes the
 * record only on store, so a failed check can leave the record untouched. The page's log shows
 * which loads and stores the sheet asked for. Remembered positions, the switch for them and the
 * help service are shared by the whole process, so the tests clear them or put them back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include "Screenshot.h"
#include "ui/Help.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPropertySheet.h"
#include "ui/gui/ZunWizardPage.h"

namespace {

// The settings one page edits: a name and a flag.
struct Settings {
    std::string name;
    bool flag = false;
};

// A page with an edit and a check box over one Settings record; it logs the
// base's calls so the tests can see which pages were applied or reloaded.
class SettingsPage : public CZunPropertyPage {
public:
    // Keeps a reference, so the record must outlive the page.
    SettingsPage(uint16_t id, const QString& title, Settings& settings)
        : CZunPropertyPage(id, title), m_settings(settings)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Name shown on the keypanel:"), this));
        edit = new QLineEdit(this);
        check = new QCheckBox(QStringLiteral("Show this setting"), this);
        SetControlId(edit, 1100);
        SetControlId(check, 1101);
        layout->addWidget(edit);
        layout->addWidget(check);
        layout->addStretch(1);
        // textEdited comes only from typing, not from setText, so loading values does not mark the
        // page as modified.
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    }
    // Runs when the page is first opened, which is why an unopened page has an empty log.
    void OnInitDialog() override
    {
        CZunPropertyPage::OnInitDialog();
        LoadPageValues(false);
    }
    bool DoDataExchange(bool save) override
    {
        if (save) {
            // Refusing before anything is copied leaves m_name and m_flag at their last good
            // values.
            if (edit->text().isEmpty())
                return false;
            m_name = edit->text().toStdString();
            m_flag = check->isChecked();
        }
        return true;
    }
    void LoadPageValues(bool reload) override
    {
        // A first load and a reload are logged under different names, so a test can tell opening a
        // page from a later refresh.
        log.push_back(reload ? "load(reload)" : "load");
        m_name = m_settings.name;
        m_flag = m_settings.flag;
        edit->setText(QString::fromStdString(m_name));
        check->setChecked(m_flag);
    }
    void StorePageValues(bool) override
    {
        log.push_back("store");
        m_settings.name = m_name;
        m_settings.flag = m_flag;
    }

    std::vector<std::string> log;
    QLineEdit* edit;
    QCheckBox* check;

private:
    Settings& m_settings;
    std::string m_name;
    bool m_flag = false;
};

class RecordingSheetHelp : public HelpService {
public:
    // Puts itself in place on construction and restores the earlier service on destruction, so it
    // should be a local that ends with its test.
    RecordingSheetHelp() { m_previous = SetHelpService(this); }
    ~RecordingSheetHelp() override { SetHelpService(m_previous); }
    void ShowHelp(uint32_t id, HelpCommand command) override { shown.push_back({id, command}); }
    void SetFrameHelpId(uint32_t) override {}
    std::vector<std::pair<uint32_t, HelpCommand>> shown;

private:
    HelpService* m_previous = nullptr;
};

class PreferenceSheet : public ::testing::Test {
protected:
    PreferenceSheet() { Build(); }
    // A second call replaces the sheet and the page pointers but keeps settings, so the new sheet
    // edits the same records. Page i gets id 300 + i: the third is 302.
    void Build(uint16_t sheetId = 4625)
    {
        sheet = std::make_unique<CZunPropertySheet>(sheetId, QStringLiteral("Preferences"));
        for (int i = 0; i < 3; ++i) {
            pages[size_t(i)] = new SettingsPage(uint16_t(300 + i), kTitles[i], settings[size_t(i)]);
            sheet->AddPage(pages[size_t(i)]);
        }
    }
    // Positions are held for the class, not the sheet, so a sheet dragged in one test would
    // otherwise open off centre in the next.
    void SetUp() override { CZunPropertySheet::ForgetAllPositions(); }

    static inline const QString kTitles[3] = {QStringLiteral("Startup"), QStringLiteral("Alphas"),
                                              QStringLiteral("Logging")};
    // Declared before sheet so that it is destroyed after it, as the pages refer to these records.
    std::array<Settings, 3> settings{Settings{"Studio A", true}, Settings{"Studio B", false},
                                     Settings{"Studio C", false}};
    std::unique_ptr<CZunPropertySheet> sheet;
    std::array<SettingsPage*, 3> pages{};
};

TEST_F(PreferenceSheet, OkAppliesOnlyOpenedPages)
{
    sheet->open();
    EXPECT_TRUE(pages[0]->IsInitialised()) << "the first page opens with the sheet";
    EXPECT_FALSE(pages[1]->IsInitialised());
    sheet->SetActivePage(2);
    pages[0]->edit->setText(QStringLiteral("Main studio"));
    pages[2]->check->setChecked(true);

    sheet->Button(CZunPropertySheet::kIdOk)->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), CZunPropertySheet::kIdOk);
    EXPECT_EQ(settings[0].name, "Main studio");
    EXPECT_TRUE(settings[2].flag);
    // Storing is followed by a reload, so the page shows what the record now holds.
    EXPECT_EQ(pages[0]->log, (std::vector<std::string>{"load", "store", "load(reload)"}));
    EXPECT_TRUE(pages[1]->log.empty()) << "a page never looked at is left alone";
    EXPECT_EQ(settings[1].name, "Studio B");
}

TEST_F(PreferenceSheet, FailedValidationAppliesNothing)
{
    sheet->open();
    sheet->SetActivePage(1);
    // This page would pass its own check, so its unchanged record proves that the active page's
    // refusal holds back the others too.
    pages[0]->edit->setText(QStringLiteral("Changed"));
    pages[1]->edit->clear(); // the active page refuses an empty name
    sheet->Button(CZunPropertySheet::kIdOk)->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(settings[0].name, "Studio A");
    // setText does not count as an edit, so Apply is still disabled and a click would do nothing;
    // enabling it by hand lets the second path be tried.
    sheet->Button(CZunPropertySheet::kIdApplyNow)->setEnabled(true);
    sheet->Button(CZunPropertySheet::kIdApplyNow)->click();
    EXPECT_EQ(settings[0].name, "Studio A");
    EXPECT_EQ(sheet->Button(CZunPropertySheet::kIdCancel)->text(), QStringLiteral("Cancel"));
    sheet->reject();
}

TEST_F(PreferenceSheet, ApplyKeepsTheSheetOpenAndCancelBecomesClose)
{
    sheet->open();
    EXPECT_FALSE(sheet->Button(CZunPropertySheet::kIdApplyNow)->isEnabled());
    // Real key presses are needed to raise textEdited; they land after the loaded text, giving
    // "Studio A 2".
    QTest::keyClicks(pages[0]->edit, QStringLiteral(" 2"));
    EXPECT_TRUE(sheet->Button(CZunPropertySheet::kIdApplyNow)->isEnabled()) << "an edit offers Apply";

    sheet->Button(CZunPropertySheet::kIdApplyNow)->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(settings[0].name, "Studio A 2");
    EXPECT_EQ(sheet->Button(CZunPropertySheet::kIdCancel)->text(), QStringLiteral("Close"));
    EXPECT_FALSE(sheet->Button(CZunPropertySheet::kIdApplyNow)->isEnabled());

    pages[0]->edit->setText(QStringLiteral("not applied"));
    // By now the button reads Close, yet it still ends with the Cancel result and drops the
    // pending text.
    sheet->Button(CZunPropertySheet::kIdCancel)->click();
    EXPECT_EQ(sheet->result(), CZunPropertySheet::kIdCancel);
    EXPECT_EQ(settings[0].name, "Studio A 2") << "what was applied stays applied";
    EXPECT_EQ(pages[0]->edit->text(), QStringLiteral("Studio A 2")) << "Cancel reloads the opened page";
    EXPECT_TRUE(pages[1]->log.empty());
}

TEST_F(PreferenceSheet, PositionRememberedAndDraggedByEmptyPageArea)
{
    sheet->open();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((sheet->geometry().center() - centre).manhattanLength(), 2);
    sheet->move(60, 40);
    // A press on an empty part of the page reaches the sheet and drags it.
    const QPoint local(pages[0]->width() - 5, pages[0]->height() - 5);
    const auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        // The global point is worked out anew for each event, since the page moves along with the
        // sheet during the drag.
        QMouseEvent e(type, QPointF(p), QPointF(pages[0]->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pages[0], &e);
    };
    send(QEvent::MouseButtonPress, local, Qt::LeftButton);
    send(QEvent::MouseMove, local + QPoint(20, 10), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, local + QPoint(20, 10), Qt::NoButton);
    // The press sets the start and the move shifts by (20, 10), so (60, 40) becomes (80, 50). The
    // release maps to a point further on, because the page has moved, and must not shift the sheet
    // again.
    EXPECT_EQ(sheet->pos(), QPoint(80, 50));
    sheet->reject();

    Build();
    sheet->open();
    EXPECT_EQ(sheet->pos(), QPoint(80, 50)) << "the same sheet reopens where it was closed";
    sheet->reject();

    // Places are kept per sheet id, so 4626 starts centred though 4625 has a stored place.
    Build(4626);
    sheet->open();
    EXPECT_LE((sheet->geometry().center() - centre).manhattanLength(), 2) << "another sheet keeps its own place";
    sheet->reject();

    CZunPropertySheet::SetRememberPositions(false);
    Build();
    sheet->open();
    EXPECT_LE((sheet->geometry().center() - centre).manhattanLength(), 2);
    sheet->reject();
    // The switch is shared by later tests, so it goes back on.
    CZunPropertySheet::SetRememberPositions(true);
}

TEST_F(PreferenceSheet, PopupHelpForPageControlsAndTabs)
{
    RecordingSheetHelp help;
    sheet->open();
    sheet->SetActivePage(1);
    const auto whatsThis = [&](QWidget* w, QPoint p) {
        QHelpEvent e(QEvent::WhatsThis, p, w->mapToGlobal(p));
        QApplication::sendEvent(w, &e);
    };
    whatsThis(pages[1]->check, QPoint(2, 2));
    QTabBar* tabs = sheet->TabBar();
    whatsThis(tabs, tabs->tabRect(2).center());
    QWidget* tabControl = tabs->parentWidget();
    whatsThis(tabControl, QPoint(tabControl->width() - 2, tabs->height() / 2)); // empty space beside the tabs
    // Three requests were sent but only two give help: the empty space beside the tabs shows
    // nothing.
    ASSERT_EQ(help.shown.size(), 2u);
    // The high word is the page id with 0x4000 set and the low word the control id: page 301 is
    // 0x12d and control 1101 is 0x44d, giving 0x412d044d.
    EXPECT_EQ(help.shown[0].first, ((301u | 0x4000u) << 16) | 1101u);
    // A tab asks for its own page, here the third, even while the second is active: 302 with
    // 0x20000 set is 0x2012e.
    EXPECT_EQ(help.shown[1].first, 302u | 0x20000u);
    EXPECT_EQ(help.shown[1].second, HelpCommand::Popup);
    sheet->reject();
}

TEST_F(PreferenceSheet, Screenshot)
{
    sheet->open();
    sheet->SetActivePage(1);
    pages[1]->check->setChecked(true);
    const QString path = SaveScreenshot(*sheet, QStringLiteral("property_sheet"));
    EXPECT_TRUE(QFile::exists(path));
    sheet->reject();
}

// A step with nothing to load or store, so the test sees only the paging.
class StepPage : public CZunWizardPage {
public:
    StepPage(uint16_t id, const QString& title) : CZunWizardPage(id, title)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(title, this));
    }
    void LoadPageValues(bool) override {}
    void StorePageValues(bool) override {}
};

TEST(WizardPages, BackGoesWhereThePageWasTold)
{
    CZunPropertySheet wizard(4630, QStringLiteral("Sizing"), nullptr, true);
    StepPage* steps[3] = {new StepPage(500, QStringLiteral("Family")), new StepPage(501, QStringLiteral("Frames")),
                          new StepPage(502, QStringLiteral("Ports"))};
    for (StepPage* p : steps)
        wizard.AddPage(p);
    wizard.open();
    QPushButton* back = wizard.Button(CZunPropertySheet::kIdWizardBack);
    QPushButton* next = wizard.Button(CZunPropertySheet::kIdWizardNext);

    next->click();
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    back->click();
    EXPECT_EQ(wizard.GetActiveIndex(), 1) << "a page not told where Back goes stays";

    // The first page tells the last one that Back returns to it.
    EXPECT_TRUE(steps[0]->TellBackTarget(502, 500));
    EXPECT_EQ(steps[1]->GetBackTarget(), -1) << "only the named page is told";
    EXPECT_FALSE(steps[0]->TellBackTarget(999, 500)) << "no page answers for an unknown id";
    next->click();
    EXPECT_EQ(wizard.GetActiveIndex(), 2);
    EXPECT_TRUE(wizard.Button(CZunPropertySheet::kIdWizardFinish)->isVisibleTo(&wizard));
    back->click();
    // Back jumps from index 2 straight to 0, over the page in between, because page 502 was told
    // 500.
    EXPECT_EQ(wizard.GetActiveIndex(), 0);

    // Page 501 had no target until now, which is why its earlier Back did nothing.
    steps[0]->TellBackTarget(501, CZunWizardPage::kBackToPrevious);
    next->click();
    back->click();
    EXPECT_EQ(wizard.GetActiveIndex(), 0) << "0 returns to the previous page";
    wizard.Button(CZunPropertySheet::kIdWizardNext)->click();
    wizard.Button(CZunPropertySheet::kIdWizardNext)->click();
    wizard.Button(CZunPropertySheet::kIdWizardFinish)->click();
    EXPECT_EQ(wizard.result(), CZunPropertySheet::kIdWizardFinish);
}

} // namespace
