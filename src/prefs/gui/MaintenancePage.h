#pragma once
// "Maintenance": what the profile and user lists allow, and whether this
// page is shown at all.

#include "prefs/gui/PreferencePage.h"

class CMaintenancePage : public CPreferencePage {
    Q_OBJECT
public:
    explicit CMaintenancePage(const PreferencesSheetContext& context, QWidget* parent = nullptr);

protected:
    void ReadGroups() override;
    void WriteGroups() override;
};
