/*
 * Lays out check boxes and one folder row, binding each control to a field of the current
 * preferences. The base page then carries values between fields and controls; what is added here
 * is the group it loads and saves, and the rule that hides one box.
 */
#include "prefs/gui/GeneralOptionsPage.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"

namespace {
constexpr int kIdShowTrims = 1036;
}

CGeneralOptionsPage::CGeneralOptionsPage(const PreferencesSheetContext& context, QWidget* parent)
    : CPreferencePage(PrefPage::General, context, parent)
{
    // The bindings keep raw pointers into this object, so it must stay at the same address while
    // the page lives.
    AppPreferences& p = CurrentPreferences();
    GeneralPreferences& g = p.general;
    auto* layout = new QVBoxLayout(this);
    AddCheck(layout, 1980, tr(" Automatically create .BAK files"), &g.AutoCreateBackupFiles);
    AddCheck(layout, 1981, tr(" Confirm file name before Save in FILE mode"), &g.ConfirmSaveFileName);
    AddCheck(layout, 3023, tr(" Prompt to enter FILE mode during ONLINE Save"), &g.PromptFileModeOnSave);
    AddCheck(layout, 3024, tr(" Show preview of changes to be sent during Send Changes"), &g.PreviewChangesOnSend);
    AddCheck(layout, 1982, tr(" Warn when editing keypanel setup for IFB output port"), &g.WarnOnEditIFBOutput);
    AddCheck(layout, 1983, tr(" Automatically latch disable keys when IFB is assigned"), &g.AutoLatchDisableIFBKeys);
    AddCheck(layout, 1984, tr(" Warn when setting key states on an incompatible keypanel"), &g.WarnAboutKeyStateSet);
    AddCheck(layout, kIdShowTrims, tr(" Show I/O Gains on volume select dialog"), &p.advanced.ShowTrimsOnVolumeSelect);
    auto* grid = new QGridLayout;
    AddDirectory(grid, 0, 3001, tr("Setup Files (.MRO): "), 2211,
                 tr("Choose the default directory for setup files."), &g.SetupFilesDirectory);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void CGeneralOptionsPage::ReadGroups() { CurrentPreferences().LoadGeneralPreferences(); }
void CGeneralOptionsPage::WriteGroups() { CurrentPreferences().SaveGeneralPreferences(); }

// Runs on each load before the values are shown, so the box is hidden and disabled in time. The
// binding stays available, which is why a store still writes its value back.
void CGeneralOptionsPage::ApplyCapabilityRules()
{
    // The gains box is never offered; its value passes through unchanged.
    Binding(kIdShowTrims)->hidden = true;
}
