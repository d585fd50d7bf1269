#pragma once
// The choice of the items a partial save writes: per resource type two
// lists, "Available" and "Selected", with buttons that move rows between
// them and an advanced selection of whole classes of items. The choice
// itself is kept and decided by CPartialSaveSelection.

#include "setup/PartialSave.h"
#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CResourceComboBox;
class CZunListCtrl;
class CDlgPartialSaveAdvanced;
class QLabel;
class QPushButton;

class CDlgPartialSave : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 2430;
    // Which list last had the focus.
    static constexpr int kListAvailable = 0;
    static constexpr int kListSelected = 1;

    // requests (may be null): the link that reads the chosen items in
    // ONLINE mode.
    CDlgPartialSave(CMEROeditDoc& doc, PartialSaveRequests* requests, QWidget* parent = nullptr);

    // The Selected list for 1, the Available list for 0.
    virtual CZunListCtrl* GetList(int selected) const;
    int CurrentList() const { return m_currentList; }
    CPartialSaveSelection& Selection() { return m_selection; }
    CResourceComboBox* TypeCombo() const { return m_typeCombo; }
    CResourceComboBox* KindCombo() const { return m_kindCombo; }

    // The dialog's commands.
    void OnAdd();
    void OnRemove();
    void OnSelectAll();
    void OnDeselectAll();
    void OnInvert();
    void OnAdvancedSelect();
    void OnOK();
    // Shows the items of a type (and, for alphas and descriptions, a kind).
    void ShowType(int type, int kind);
    // Refills both lists from the items' selected marks.
    void FillLists();

    // Tests answer the advanced dialog themselves.
    using AdvancedRunner = int (*)(CDlgPartialSaveAdvanced& dialog);
    static void SetAdvancedRunnerForTest(AdvancedRunner runner);

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList(bool selected);
    void MoveRows(bool toSelected);
    void OnTypeChosen();
    void OnKindChosen();
    void SetCurrentList(int list);

    CMEROeditDoc& m_doc;
    PartialSaveRequests* m_requests;
    CPartialSaveSelection m_selection;
    CResourceComboBox* m_typeCombo;
    CResourceComboBox* m_kindCombo;
    QLabel* m_kindLabel;
    CZunListCtrl* m_available;
    CZunListCtrl* m_selected;
    int m_currentList = kListAvailable;
    bool m_filling = false;
};
