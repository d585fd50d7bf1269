/*
 * Declares a preference page whose two combo boxes are kept in records of their own, beside the
 * check box bindings of the base class.
 */
#pragma once
// "Alphas": sort order, preferred size and the alpha checking choices.

#include "prefs/gui/PreferencePage.h"

class CAlphaOptionsPage : public CPreferencePage {
    Q_OBJECT
public:
    static constexpr int kIdSortCombo = 2798;
    static constexpr int kIdSizeCombo = 2800;

    explicit CAlphaOptionsPage(const PreferencesSheetContext& context, QWidget* parent = nullptr);

    CZunComboBoxEx* SortCombo() const { return m_sort.combo; }
    CZunComboBoxEx* SizeCombo() const { return m_size.combo; }

protected:
    void OnInitDialog() override;
    void ReadGroups() override;
    void WriteGroups() override;
    void LoadOwnValues() override;
    void ApplyCapabilityRules() override;
    void StoreOwnValues() override;
    void ShowOwnValues() override;
    void LockOwnControls() override;

private:
    struct ComboBinding {
        CZunComboBoxEx* combo = nullptr;
        // The item value, not the list position; it may be one the list does not offer.
        int value = 0;
        bool modified = false; // the user chose since the last store
        // Set by the capability rules and applied to the size combo when values are shown.
        bool enabled = true;
    };
    void OnChosen(ComboBinding& binding);
    void Select(ComboBinding& binding);

    ComboBinding m_sort;
    ComboBinding m_size;
};
