#pragma once
// "Copy Alphas": the user picks a resource kind, the alpha field to copy
// from, the field to copy into and the items; the frame then copies.

#include <vector>

#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunComboBoxEx;
class CZunListCtrl;
class QCheckBox;
class QPushButton;

class CDlgPasteAlphas : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 314;
    static constexpr int kAllId = 1064;
    static constexpr int kListId = 1789;
    static constexpr int kTypeId = 2215;
    static constexpr int kSourceId = 2216;
    static constexpr int kDestId = 2214;
    // The most item numbers handed to the frame.
    static constexpr size_t kMaxSelection = 1024;

    // Alpha field codes of the source and destination.
    enum Field {
        kDefaultAlphas = -1, // source only
        kAlphas = 0,         // 1, 2, 3: sized 4, 6, 8
        kInputAlphas = 4,    // 5, 6, 7: sized
        kLookupAlphas = 8,
        kAliases = 9, // 10, 11, 12: sized
    };

    // kind: the kind of the current view; item: the number whose row is
    // selected when All is cleared.
    CDlgPasteAlphas(CMEROeditDoc& doc, int kind, int item, QWidget* parent = nullptr);

    // Results on OK: the kind, the item numbers (at most 1024), the field
    // codes copied into and from (-1: the item's default alphas).
    int m_kind;
    std::vector<int> m_selection;
    int m_destField;
    int m_sourceField;

    // The All state is shared by every opening of the dialog.
    static bool AllState();
    static void SetAllState(bool on);

    CZunComboBoxEx* TypeCombo() const { return m_type; }
    CZunComboBoxEx* SourceCombo() const { return m_source; }
    CZunComboBoxEx* DestCombo() const { return m_dest; }
    CZunListCtrl* List() const { return m_list; }
    QCheckBox* AllBox() const { return m_all; }
    QPushButton* OkButton() const { return m_ok; }

    void accept() override;

    // Widget-free halves, for the frame and tests.
    void FillCombos();
    void FillItemList();
    void UpdateComboStates();
    void UpdateOkButton();
    void OnListSelectionChanged();
    void OnAllClicked();
    void OnTypeChanged();
    void OnFieldChanged();

protected:
    void OnInitDialog() override;

private:
    bool InputAlphasExist() const;
    bool IsDestAllowed(int code) const;

    CMEROeditDoc& m_doc;
    int m_firstItem;
    bool m_sizes = false;     // several alpha sizes may be chosen
    bool m_multiSize = false; // and the keypanels show several sizes
    bool m_inSelectionChange = false;
    CZunComboBoxEx* m_type = nullptr;
    CZunComboBoxEx* m_source = nullptr;
    CZunComboBoxEx* m_dest = nullptr;
    CZunListCtrl* m_list = nullptr;
    QCheckBox* m_all = nullptr;
    QPushButton* m_ok = nullptr;
};
