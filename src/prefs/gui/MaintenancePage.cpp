/*
 * Binds a column of permission check boxes to the maintenance preferences and names the group to
 * load and save. The page has no rules of its own, so the base class does the loading, showing,
 * locking and storing.
 */
#include "prefs/gui/MaintenancePage.h"

#include <QVBoxLayout>

#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"

CMaintenancePage::CMaintenancePage(const PreferencesSheetContext& context, QWidget* parent)
    : CPreferencePage(PrefPage::Maintenance, context, parent)
{
    MaintenancePreferences& m = CurrentPreferences().maintenance;
    auto* layout = new QVBoxLayout(this);
    AddCheck(layout, 1036, tr(" Allow user to add Intercoms"), &m.AllowAddIntercom);
    AddCheck(layout, 1037, tr(" Allow user to delete Intercoms"), &m.AllowDeleteIntercom);
    AddCheck(layout, 1038, tr(" Allow user to change the default Intercom"), &m.AllowChangeDefaultIntercom);
    AddCheck(layout, 1614, tr(" Allow user to add User profiles"), &m.AllowAddUser);
    AddCheck(layout, 1615, tr(" Allow user to delete User profiles"), &m.AllowDeleteUser);
    AddCheck(layout, 1616, tr(" Allow user to change the default User"), &m.AllowChangeDefaultUser);
    // The sheet reads this flag while it is being built, so a change takes effect when the next
    // sheet is created.
    AddCheck(layout, 1617, tr(" Hide this dialog (permanently)"), &m.HideMaintenancePreferences);
    layout->addStretch(1);
}

void CMaintenancePage::ReadGroups() { CurrentPreferences().LoadMaintenancePreferences(); }
void CMaintenancePage::WriteGroups() { CurrentPreferences().SaveMaintenancePreferences(); }
