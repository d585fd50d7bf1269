#pragma once
// The base of the preference pages: each page binds its check boxes and
// directory edits to the application's preference values, takes the values
// afresh unless the user changed the control since the last store, stores
// only what the current intercom offers, and locks itself while the user
// lacks the page's right and the preferences are not unlocked.

#include <functional>
#include <string>
#include <vector>

#include "ui/gui/ZunPropertyPage.h"

class CIntercom;
class CMEROComm;
class CNumEdit;
class CZunCheckBox;
class CZunComboBoxEx;
class CZunRadioButton;
class QBoxLayout;
class QGridLayout;
class QPushButton;

// What the sheet hands every page.
struct PreferencesSheetContext {
    // Whether the preferences password was given in this run; unset: locked.
    std::function<bool()> isUnlocked;
    // Whether the application is ONLINE; unset: the program's installed answer.
    std::function<bool()> isOnline;
    // The frame's link to the intercom; null when there is none.
    CMEROComm* link = nullptr;
};

class CPreferencePage : public CZunPropertyPage {
    Q_OBJECT
public:
    CPreferencePage(int number, const PreferencesSheetContext& context, QWidget* parent = nullptr);

    int Number() const { return m_number; }
    // Whether the lock rule made the page read-only when it was opened.
    bool IsLocked() const { return m_locked; }

    void LoadPageValues(bool reload) override;
    void StorePageValues(bool apply) override;
    void OnInitDialog() override;
    bool OnSetActive() override;
    bool DoDataExchange(bool saveAndValidate) override;

    // The start page of the next sheet: the number of the page shown last.
    static int StartPage();
    static void SetStartPage(int number);

    // Controls by their control id (tests, help).
    CZunCheckBox* CheckBox(int id) const;
    CNumEdit* DirectoryEdit(int id) const;
    QPushButton* BrowseButton(int id) const;

protected:
    struct CheckBinding {
        CZunCheckBox* box = nullptr;
        bool* app = nullptr;   // the application's value
        bool value = false;    // the page's value
        bool available = true; // offered by the current intercom (stored only then)
        bool hidden = false;
    };
    struct DirectoryBinding {
        CNumEdit* edit = nullptr;
        QPushButton* browse = nullptr;
        std::string* app = nullptr;
        QString value;
        QString browseTitle;
    };

    // Building: a check box bound to an application value, added to layout.
    CZunCheckBox* AddCheck(QBoxLayout* layout, int id, const QString& text, bool* app);
    // A labelled directory edit with its "..." browse button on a grid row.
    void AddDirectory(QGridLayout* grid, int row, int editId, const QString& label, int browseId,
                      const QString& browseTitle, std::string* app);
    CheckBinding* Binding(int id);
    // A user change of a control marks the page changed, except in VIEW or SERVER state.
    void MarkChanged();
    // Called after every user click of a bound box (not in VIEW or SERVER state).
    virtual void OnCheckClicked(int id);

    // The page's registry groups.
    virtual void ReadGroups() = 0;
    virtual void WriteGroups() = 0;
    // Page rules around the common values: load after the common values,
    // store before them, capability rules before the values are shown.
    virtual void LoadOwnValues() {}
    virtual void StoreOwnValues() {}
    virtual void ApplyCapabilityRules() {}
    virtual void ShowOwnValues() {}
    virtual void ReadOwnControls() {}
    // Read-only for the lock rule (combo boxes, radio buttons of the page).
    virtual void LockOwnControls() {}

    const CIntercom& Icom() const;
    bool IsOnline() const;
    const PreferencesSheetContext& Context() const { return m_context; }

    std::vector<CheckBinding> m_checks;
    std::vector<DirectoryBinding> m_directories;

private:
    void Browse(DirectoryBinding& binding);
    void ShowValues();

    int m_number;
    PreferencesSheetContext m_context;
    bool m_locked = false;
};
