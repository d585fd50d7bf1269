#pragma once
// The "Paste Special" dialog of the list views: which of the three scroll
// flags to paste and onto which items. The choices outlive the dialog for
// the rest of the run (ui/PasteScrollChoice).

#include <QPointer>

#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunCheckBox;
class CZunListCtrl;
class QCheckBox;
class QPushButton;

class CDlgPasteScroll : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 261;
    static constexpr int kIdLocal = 1039;
    static constexpr int kIdTrunk = 1040;
    static constexpr int kIdProgram = 1041;
    static constexpr int kIdAll = 1064;
    static constexpr int kIdDestinations = 1789;

    explicit CDlgPasteScroll(CMEROeditDoc& doc, QWidget* parent = nullptr);
    ~CDlgPasteScroll() override;

    // The item pasted from (1-based) and its kind; set before DoModal.
    void SetCurrentItem(int item) { m_currentItem = item; }
    void SetItemKind(int kind) { m_itemKind = kind; }

    CZunCheckBox* LocalBox() const { return m_local; }
    CZunCheckBox* TrunkBox() const { return m_trunk; }
    CZunCheckBox* ProgramBox() const { return m_program; }
    QCheckBox* AllBox() const { return m_all; }
    QPushButton* PasteButton() const { return m_paste; }
    CZunListCtrl* Destinations() const { return m_list; }

protected:
    void OnInitDialog() override;
    void accept() override;

private:
    // Reads the boxes into the remembered choice.
    void ReadControls();
    // Shows the remembered choice in the boxes.
    void ShowValues();
    void UpdatePaste();
    void SelectKeys(const std::vector<int>& keys);
    void SelectAllOrCurrent(bool all);
    void OnAllClicked();
    void OnSelectionChanged();
    void OnScrollBoxClicked();

    CMEROeditDoc& m_doc;
    int m_currentItem = 1;
    int m_itemKind = 0;
    bool m_filling = false; // selection changes while the dialog sets them itself
    CZunCheckBox* m_local = nullptr;
    CZunCheckBox* m_trunk = nullptr;
    CZunCheckBox* m_program = nullptr;
    QPushButton* m_paste = nullptr;
    QCheckBox* m_all = nullptr;
    CZunListCtrl* m_list = nullptr;
};
