// The help topics name the controls, headings, columns and tabs of their
// screens in bold, as the operator reads them there. These tests open the
// screens and read their texts, so a topic that names a button, a box or a
// column its screen does not show fails here.

#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>

#include "GainFrameRig.h"
#include "comm/gui/DlgKeyLabelFailures.h"
#include "comm/gui/ExclCtlRetry.h"
#include "devices/gui/DlgIcomStatus.h"
#include "devices/gui/DlgShortcut.h"
#include "devices/gui/DlgShowUsers.h"
#include "diagnostics/gui/DlgPortClearConfirm.h"
#include "keypanel/gui/DlgPasteSpecial.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "prefs/gui/DlgAddUser.h"
#include "prefs/gui/DlgEditUser.h"
#include "prefs/gui/DlgPrefPass.h"
#include "prefs/gui/PreferencesSheet.h"
#include "resources/gui/DlgDuplicateAlphas.h"
#include "resources/gui/DlgXptInspectResults.h"
#include "icom/Preferences.h"
#include "shell/HelpTopics.h"
#include "shell/VolumeTypeChoice.h"
#include "shell/gui/AboutDlg.h"
#include "shell/gui/DlgFirstBirthday.h"
#include "shell/gui/DlgIcomSizeConfirm.h"
#include "shell/gui/DlgImportReg.h"
#include "shell/gui/DlgPasteAlphas.h"
#include "shell/gui/DlgSelectVolumeType.h"
#include "shell/gui/DlgWarnCapabilities.h"
#include "shell/gui/DlgWarnIcomConfigChange.h"
#include "shell/gui/HelpViewer.h"
#include "ui/gui/DlgPasteScroll.h"
#include "ui/gui/ZunFormView.h"

namespace {

// A text as the operator reads it: without the mnemonic marks, with single
// blanks and no blanks at either end.
QString Readable(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

// Every text the screen shows on a control, a heading, a column or a tab,
// its title included; hidden controls count, since the topic also tells
// when they appear.
std::set<QString> ScreenTexts(const QWidget& screen)
{
    std::set<QString> texts{Readable(screen.windowTitle())};
    const auto add = [&texts](const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.insert(Readable(text));
    };
    for (const QAbstractButton* button : screen.findChildren<QAbstractButton*>())
        add(button->text());
    for (const QLabel* label : screen.findChildren<QLabel*>())
        add(label->text());
    for (const QGroupBox* group : screen.findChildren<QGroupBox*>())
        add(group->title());
    for (const QComboBox* combo : screen.findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            add(combo->itemText(i));
    for (const QTabBar* tabs : screen.findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            add(tabs->tabText(i));
    for (const QTableView* table : screen.findChildren<QTableView*>())
        if (const QAbstractItemModel* model = table->model())
            for (int column = 0; column < model->columnCount(); ++column)
                add(model->headerData(column, Qt::Horizontal).toString());
    return texts;
}

// The bold phrases of a topic, as plain text.
std::vector<QString> BoldPhrases(const QString& topic)
{
    EXPECT_TRUE(CHelpViewer::HasTopic(topic)) << topic.toStdString();
    QFile file(QStringLiteral(":/help/%1.html").arg(topic));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << topic.toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    std::vector<QString> phrases;
    static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"));
    for (auto it = bold.globalMatch(html); it.hasNext();)
        phrases.push_back(QTextDocumentFragment::fromHtml(it.next().captured(1)).toPlainText().simplified());
    return phrases;
}

// Each bold phrase of the topic is a text the screen shows, or a part of one.
void ExpectTopicNamesOnlyScreenTexts(const QString& topic, const QWidget& screen)
{
    SCOPED_TRACE("topic " + topic.toStdString());
    const std::set<QString> texts = ScreenTexts(screen);
    for (const QString& phrase : BoldPhrases(topic)) {
        const bool shown = std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.contains(phrase); });
        EXPECT_TRUE(shown) << "\"" << phrase.toStdString() << "\" is not on the screen";
    }
}

// A frame in FILE mode on an intercom with the features whose views the
// topics describe: volumes, trims, VOX, UPL, IFB listen destinations,
// programmed listen sources, assignment groups, the panel families and
// PXB-16 units.
struct TopicFrame : FileFrame {
    TopicFrame() : FileFrame({3, 13, 22, 40, 42, 47, 63, 70, 73, 75, 83, 95, 99}) {}
};

} // namespace

TEST(HelpTopicTexts, EveryViewsTopicNamesTheTextsItsViewShows)
{
    TopicFrame f;
    int checked = 0;
    for (int kind = 0; kind <= 48; ++kind) {
        SCOPED_TRACE(kind);
        f.frame->SwitchView(0, kind);
        Pump();
        auto* view = qobject_cast<CZunFormView*>(f.frame->ActiveView());
        if (!view || view->GetViewId() == 0)
            continue;
        const QString topic = QString::fromStdString(HelpTopicName(view->GetViewId()));
        if (!CHelpViewer::HasTopic(topic))
            continue;
        ExpectTopicNamesOnlyScreenTexts(topic, *view);
        ++checked;
    }
    EXPECT_GE(checked, 25) << "the walk reached the views";
}

TEST(HelpTopicTexts, EveryDialogsTopicNamesTheTextsTheDialogShows)
{
    TopicFrame f;
    CMEROeditDoc& doc = f.doc;
    VolumeTypeEnv withTrims;
    withTrims.showTrims = true;
    struct Case {
        int topic;
        std::function<std::unique_ptr<QWidget>()> open;
    } const cases[] = {
        {CDlgIcomSizeConfirm::kTemplateId, [] { return std::make_unique<CDlgIcomSizeConfirm>(); }},
        {CDlgWarnCapabilities::kTemplateId, [] { return std::make_unique<CDlgWarnCapabilities>(); }},
        {CDlgFirstBirthday::kTemplateId, [] { return std::make_unique<CDlgFirstBirthday>(); }},
        {CDlgWarnIcomConfigChange::kTemplateId, [] { return std::make_unique<CDlgWarnIcomConfigChange>(); }},
        {256, [] { return std::make_unique<CDlgSelectVolumeType>(VolumeTypeEnv{}, 0); }},
        {330, [&] { return std::make_unique<CDlgSelectVolumeType>(withTrims, 0); }},
        {CWelcomeDlg::kTemplateId, [] { return std::make_unique<CWelcomeDlg>(); }},
        {CDlgImportReg::kTemplateId, [] { return std::make_unique<CDlgImportReg>(); }},
        {CDlgPrefPass::kTemplateId, [] { return std::make_unique<CDlgPrefPass>(); }},
        {CDlgEditUser::kTemplateId, [] { return std::make_unique<CDlgEditUser>(0, nullptr, 0); }},
        {CDlgAddUser::kTemplateId, [] { return std::make_unique<CDlgAddUser>("ICOM", "USER"); }},
        {CDlgShortcut::kTemplateId, [] { return std::make_unique<CDlgShortcut>(); }},
        {CDlgShowUsers::kTemplateId, [] { return std::make_unique<CDlgShowUsers>(); }},
        {CDlgPortClearConfirm::kTemplateId, [] { return std::make_unique<CDlgPortClearConfirm>(); }},
        {CExclCtlRetry::kTemplateId, [] { return std::make_unique<CExclCtlRetry>(); }},
        {CDlgIcomStatus::kTemplateId, [] { return std::make_unique<CDlgIcomStatus>(); }},
        {CDlgKeyLabelFailures::kTemplateId,
         [] { return std::make_unique<CDlgKeyLabelFailures>(std::vector<std::string>{"Port 1"}); }},
        {CDlgPasteAlphas::kTemplateId, [&] { return std::make_unique<CDlgPasteAlphas>(doc, 0, 1); }},
        {CDlgPasteSpecial::kTemplateId, [&] { return std::make_unique<CDlgPasteSpecial>(doc, 1); }},
        {CDlgPasteScroll::kTemplateId, [&] { return std::make_unique<CDlgPasteScroll>(doc); }},
        {CDlgWarnIFBBus::kTemplateId, [&] { return std::make_unique<CDlgWarnIFBBus>(doc, 1); }},
        {CDlgXptInspectResults::kTemplateId,
         [&] { return std::make_unique<CDlgXptInspectResults>(doc, nullptr, 0, 1, true); }},
        {CDlgWarnDuplicateAlpha::kTemplate, [&] { return std::make_unique<CDlgWarnDuplicateAlpha>(&doc); }},
        {CPreferencesSheet::kSheetId, [] { return std::make_unique<CPreferencesSheet>(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> dialog = c.open();
        dialog->show();
        Pump();
        ExpectTopicNamesOnlyScreenTexts(QString::number(c.topic), *dialog);
        dialog->close();
        Pump();
    }
}

// A topic that tells what a preference does names it in quotes, as its box
// on the preferences sheet reads: "X" is on, is off, on in Options,
// Preferences, (Options, Preferences), or "X" box.
TEST(HelpTopicTexts, PreferencesTheTopicsNameAreBoxesOfThePreferencesSheet)
{
    TopicFrame f;
    AppPreferences& prefs = CurrentPreferences();
    const bool showAdvanced = prefs.advanced.ShowAdvancedFeatures;
    const bool hideMaintenance = prefs.maintenance.HideMaintenancePreferences;
    prefs.advanced.ShowAdvancedFeatures = true;
    prefs.maintenance.HideMaintenancePreferences = false;
    std::set<QString> boxes;
    {
        CPreferencesSheet sheet;
        sheet.show();
        Pump();
        for (const QAbstractButton* box : sheet.findChildren<QAbstractButton*>())
            boxes.insert(Readable(box->text()));
        sheet.close();
        Pump();
    }
    prefs.advanced.ShowAdvancedFeatures = showAdvanced;
    prefs.maintenance.HideMaintenancePreferences = hideMaintenance;

    static const QRegularExpression named(
        QStringLiteral("\"([^\"]+)\"(?=\\s+(?:is on|is off|on in Options|box|\\(Options, Preferences\\)))"));
    int checked = 0;
    for (const QString& name : QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")})) {
        QFile file(QStringLiteral(":/help/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(file.readAll())).toPlainText();
        for (auto it = named.globalMatch(text); it.hasNext();) {
            const QString preference = it.next().captured(1).simplified();
            EXPECT_TRUE(boxes.count(preference))
                << name.toStdString() << " names \"" << preference.toStdString() << "\", no box of the sheet";
            ++checked;
        }
    }
    EXPECT_GE(checked, 10) << "the topics' preferences were found";
}
