/*
 * Puts one warning check box above three folder rows and binds them to two preference groups: the
 * box to the communication preferences, the folders to the directories. The base page moves the
 * values; this class supplies the load and save of both groups.
 */
#include "prefs/gui/RestrictionsPage.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"

CRestrictionsPage::CRestrictionsPage(const PreferencesSheetContext& context, QWidget* parent)
    : CPreferencePage(PrefPage::Authentication, context, parent)
{
    AppPreferences& p = CurrentPreferences();
    auto* layout = new QVBoxLayout(this);
    AddCheck(layout, 1036, tr(" Warn when attempting to change communication settings"),
             &p.communications.WarnOnChangeComm);
    auto* grid = new QGridLayout;
    AddDirectory(grid, 0, 3001, tr("Restriction Files (.RES): "), 2211,
                 tr("Choose the default directory for restriction files."), &p.directories.ResFilesDirectory);
    AddDirectory(grid, 1, 3002, tr("Restriction Cache Files (.RES): "), 2212,
                 tr("Choose the default directory for cached restriction files."),
                 &p.directories.ResFilesCacheDirectory);
    AddDirectory(grid, 2, 3003, tr("Authentication Configuration Files (.QXA): "), 2980,
                 tr("Choose the directory for authentication configuration files."),
                 &p.directories.AuthCfgFilesDirectory);
    layout->addLayout(grid);
    layout->addStretch(1);
}

// Both groups are needed because the bound fields are spread over them; a reload of one would
// leave the other's controls on values already in memory.
void CRestrictionsPage::ReadGroups()
{
    CurrentPreferences().LoadCommPreferences();
    CurrentPreferences().LoadDirectories();
}

// Must cover the same groups as ReadGroups, or changes to one would stay in memory.
void CRestrictionsPage::WriteGroups()
{
    CurrentPreferences().SaveCommPreferences();
    CurrentPreferences().SaveDirectories();
}
