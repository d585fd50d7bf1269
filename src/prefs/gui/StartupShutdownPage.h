#pragma once
// "Startup / Shutdown": connection, mode and exit choices. Switching on the
// local advanced communications settings while ONLINE sends them at once.

#include "prefs/gui/PreferencePage.h"

class CStartupShutdownPage : public CPreferencePage {
    Q_OBJECT
public:
    explicit CStartupShutdownPage(const PreferencesSheetContext& context, QWidget* parent = nullptr);

protected:
    void ReadGroups() override;
    void WriteGroups() override;
    void ApplyCapabilityRules() override;
    void StoreOwnValues() override;
};
