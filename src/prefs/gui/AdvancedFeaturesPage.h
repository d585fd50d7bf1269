#pragma once
// "Advanced": features that exist only on some intercoms, each offered by
// the capability it needs, and the firmware and SNMP file folders.

#include "prefs/gui/PreferencePage.h"

class CAdvancedFeaturesPage : public CPreferencePage {
    Q_OBJECT
public:
    explicit CAdvancedFeaturesPage(const PreferencesSheetContext& context, QWidget* parent = nullptr);

protected:
    void ReadGroups() override;
    void WriteGroups() override;
    void ApplyCapabilityRules() override;
    void StoreOwnValues() override;

private:
    // The IFB tone override input is never switched on from here.
    bool m_ifbToneDummy = false;
};
