/*
 * Lets an operator edit one intercom's setup on a sheet where two pages share a model and the
 * third does without it. The sheet holds the model by value, and the Resources and Options pages
 * take references, which lets both work on the same values. The Capabilities page gets the
 * intercom itself and a callback instead. Each class refers to a CIntercom that must outlive it,
 * but keeps its own copy of the ConfigSheetEnv, so assigning a new one to the caller's variable
 * later has no effect here.
 */
#pragma once
// The "Intercom Configuration" sheet with its Resources, Options and
// (preference "ShowCapabilities") Capabilities pages. The rules live in
// CConfigSheetModel; these classes lay out controls and move values.

#include <array>
#include <functional>
#include <memory>

#include "setup/ConfigSheetModel.h"
#include "ui/gui/ZunPropertyPage.h"
#include "ui/gui/ZunPropertySheet.h"

// Only pointers to these are used below, so code that calls into the widgets must include their Qt
// headers itself.
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CResourcePage : public CZunPropertyPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 2210;
    static constexpr int kIdWizard = 2212;
    static constexpr int kIdReset = 2211;
    static constexpr int kIdFirstRow = 1870;

    CResourcePage(CConfigSheetModel& model, CIntercom& icom, const ConfigSheetEnv& env);

    void LoadPageValues(bool reload) override;
    void StorePageValues(bool apply) override;
    bool DoDataExchange(bool saveAndValidate) override;
    bool OnKillActive() override;

    // Runs the sizing wizard on the page's values (tests replace it).
    std::function<bool(WizardState&)> runWizard;

    // row must lie in 0 to kResourceRowCount - 1: the array is not bounds-checked, and the cast
    // turns -1 into a huge index.
    QLineEdit* RowEdit(int row) const { return m_edits[size_t(row)]; }
    QPushButton* WizardButton() const { return m_wizard; }

private:
    void Display();
    void OnWizard();
    void RestoreSizing();

    CConfigSheetModel& m_model;
    CIntercom& m_icom;
    ConfigSheetEnv m_env;
    QLabel* m_type;
    QLabel* m_framesCaption;
    std::array<QLabel*, kResourceRowCount> m_labels{};
    std::array<QLineEdit*, kResourceRowCount> m_edits{};
    std::array<QLabel*, 8> m_ranges{};
    std::array<QRadioButton*, 3> m_alpha{};
    QWidget* m_alphaGroup;
    std::array<QCheckBox*, 4> m_boxes{}; // test, redundant, high density, KLC wiring
    QPushButton* m_reset;
    QPushButton* m_wizard;
    bool m_showing = false;
};

class COptionPage : public CZunPropertyPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 2220;

    COptionPage(CConfigSheetModel& model, CIntercom& icom, const ConfigSheetEnv& env);

    void LoadPageValues(bool reload) override;
    void StorePageValues(bool apply) override;
    bool DoDataExchange(bool saveAndValidate) override;
    bool OnKillActive() override;

    QCheckBox* Box(int box) const { return m_boxes[size_t(box)]; }
    // Edits and labels are parallel arrays of 8, so one field number from 0 to 7 picks both an
    // edit and its label.
    QLineEdit* FigureEdit(int field) const { return m_edits[size_t(field)]; }
    QLabel* FigureLabel(int field) const { return m_labels[size_t(field)]; }

private:
    void Display();
    void ShowChangedMarks();

    CConfigSheetModel& m_model;
    CIntercom& m_icom;
    ConfigSheetEnv m_env;
    std::array<QLineEdit*, 8> m_edits{};
    std::array<QLabel*, 8> m_labels{};
    std::array<QCheckBox*, kOptionBoxCount> m_boxes{};
    QPushButton* m_reset;
};

class CCapabilityPage : public CZunPropertyPage {
    Q_OBJECT
public:
    static constexpr uint16_t kPageId = 2230;
    static constexpr int kIdList = 1678;

    CCapabilityPage(CIntercom& icom, const ConfigSheetEnv& env, std::function<void()> rebuildMenu);

    void LoadPageValues(bool) override { FillList(); }
    // Nothing waits to be stored on this page, since a Ctrl+click saves its bit at once.
    void StorePageValues(bool) override {}
    void FillList();
    // A click on a row; with Ctrl the bit is inverted and saved.
    void ClickRow(int row, bool ctrl);
    QTableWidget* List() const { return m_list; }

private:
    CIntercom& m_icom;
    ConfigSheetEnv m_env;
    std::function<void()> m_rebuildMenu;
    QTableWidget* m_list;
    std::vector<CapabilityRow> m_rows;
};

class CConfigurationSheet : public CZunPropertySheet {
    Q_OBJECT
public:
    static constexpr uint16_t kSheetId = 4625;

    CConfigurationSheet(CIntercom& icom, const ConfigSheetEnv& env, const ConfigSheetHooks& hooks,
                        QWidget* parent = nullptr);

    CConfigSheetModel& Model() { return m_model; }
    CResourcePage* Resources() const { return m_resources; }
    COptionPage* Options() const { return m_options; }
    // Null when the sheet has no such page, so test it before use.
    CCapabilityPage* Capabilities() const { return m_capabilities; }

    // The size test dialog after a Test (tests replace it).
    std::function<void()> runSizeTest;

    void OnApplyButton();
    void OnTestButton();

private:
    CIntercom& m_icom;
    ConfigSheetEnv m_env;
    // Members are initialised in the order declared, so the model has to stay below m_icom and
    // m_env if it is to be built from them.
    CConfigSheetModel m_model;
    CResourcePage* m_resources;
    COptionPage* m_options;
    CCapabilityPage* m_capabilities = nullptr;
};
