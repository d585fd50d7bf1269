#pragma once
// "Authentication": the communication settings warning and the folders of
// restriction and authentication configuration files of this intercom.

#include "prefs/gui/PreferencePage.h"

class CRestrictionsPage : public CPreferencePage {
    Q_OBJECT
public:
    explicit CRestrictionsPage(const PreferencesSheetContext& context, QWidget* parent = nullptr);

protected:
    void ReadGroups() override;
    void WriteGroups() override;
};
