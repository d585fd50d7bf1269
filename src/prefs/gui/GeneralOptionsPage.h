#pragma once
// "General": file handling, send preview and keypanel warnings.

#include "prefs/gui/PreferencePage.h"

class CGeneralOptionsPage : public CPreferencePage {
    Q_OBJECT
public:
    explicit CGeneralOptionsPage(const PreferencesSheetContext& context, QWidget* parent = nullptr);

protected:
    void ReadGroups() override;
    void WriteGroups() override;
    void ApplyCapabilityRules() override;
};
