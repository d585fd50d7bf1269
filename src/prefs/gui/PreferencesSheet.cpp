/*
 * Assembles the sheet from the pages the preferences allow and picks the one to open. Both
 * constructors go through Build, which adds the pages in the order PreferencePagesPresent gives,
 * activates the remembered page and hooks OK and Apply. Loading and storing are left to the pages
 * and the base sheet.
 */
#include "prefs/gui/PreferencesSheet.h"

#include <QPushButton>

#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"
#include "prefs/gui/AdvancedFeaturesPage.h"
#include "prefs/gui/AlphaOptionsPage.h"
#include "prefs/gui/GeneralOptionsPage.h"
#include "prefs/gui/LoggingOptionsPage.h"
#include "prefs/gui/MaintenancePage.h"
#include "prefs/gui/RestrictionsPage.h"
#include "prefs/gui/StartupShutdownPage.h"

CPreferencesSheet::CPreferencesSheet(QWidget* parent, std::function<bool()> isUnlocked, CMEROComm* link)
    : CZunPropertySheet(kSheetId, tr("Application Preferences"), parent)
{
    // isOnline stays unset here, so the pages fall back to CKeypanelConfiguration::IsOnlineMode().
    // Each page copies the context, so this local may go when the constructor ends.
    PreferencesSheetContext context;
    context.isUnlocked = std::move(isUnlocked);
    context.link = link;
    Build(context);
}

CPreferencesSheet::CPreferencesSheet(const PreferencesSheetContext& context, QWidget* parent)
    : CZunPropertySheet(kSheetId, tr("Application Preferences"), parent)
{
    Build(context);
}

void CPreferencesSheet::Build(const PreferencesSheetContext& context)
{
    const AppPreferences& prefs = CurrentPreferences();
    // Both flags are read once, so changing them on a page does not add or remove pages of the
    // open sheet.
    for (int number : PreferencePagesPresent(prefs.advanced.ShowAdvancedFeatures,
                                             prefs.maintenance.HideMaintenancePreferences)) {
        switch (number) {
        case PrefPage::Startup: AddPage(new CStartupShutdownPage(context)); break;
        case PrefPage::Alphas: AddPage(new CAlphaOptionsPage(context)); break;
        case PrefPage::Logging: AddPage(new CLoggingOptionsPage(context)); break;
        case PrefPage::General: AddPage(new CGeneralOptionsPage(context)); break;
        case PrefPage::Advanced: AddPage(new CAdvancedFeaturesPage(context)); break;
        case PrefPage::Authentication: AddPage(new CRestrictionsPage(context)); break;
        case PrefPage::Maintenance: AddPage(new CMaintenancePage(context)); break;
        default: break;
        }
    }
    // A remembered page that is not present now opens the first page.
    const CPreferencePage* start = PageOfNumber(CPreferencePage::StartPage());
    // The sheet finds pages by template id, so the page number is translated through its
    // PreferencePageInfo first.
    const PreferencePageInfo* info = start ? PreferencePage(start->Number()) : nullptr;
    SetActivePage(info ? FindPage(uint16_t(info->templateId)) : 0);
    // After the base sheet stored the pages (connected after its own handlers).
    for (int id : {kIdOk, kIdApplyNow})
        connect(Button(id), &QPushButton::clicked, this, [this] { emit preferencesApplied(); });
}

// Pages that are not a CPreferencePage are passed over by the cast.
CPreferencePage* CPreferencesSheet::PageOfNumber(int number) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (auto* page = qobject_cast<CPreferencePage*>(GetPage(i)); page && page->Number() == number)
            return page;
    return nullptr;
}
