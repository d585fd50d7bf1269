#pragma once
// The "Application Preferences" sheet: up to seven pages over the preference
// groups of the current intercom profile and user. It opens on the page
// shown last in this run.

#include <functional>

#include "prefs/gui/PreferencePage.h"
#include "ui/gui/ZunPropertySheet.h"

class CMEROComm;

class CPreferencesSheet : public CZunPropertySheet {
    Q_OBJECT
public:
    static constexpr uint16_t kSheetId = 4598;

    // isUnlocked answers whether the preferences password was given in this
    // run (absent: locked); link is the frame's intercom link, null when
    // there is none.
    explicit CPreferencesSheet(QWidget* parent = nullptr, std::function<bool()> isUnlocked = {},
                               CMEROComm* link = nullptr);
    // The same with every hook given.
    CPreferencesSheet(const PreferencesSheetContext& context, QWidget* parent);

    int DoModal() { return CZunPropertySheet::DoModal(); }

    // The present page of a number, null when the sheet does not have it.
    CPreferencePage* PageOfNumber(int number) const;

signals:
    // OK or Apply stored the opened pages: the current view shows them anew.
    void preferencesApplied();

private:
    void Build(const PreferencesSheetContext& context);
};
