/*
 * Declares a dialog that edits one shared PasteSpecialOptions object in place instead of a private
 * copy: Options() hands out a reference to whatever RememberedPasteSpecial() returns. The check
 * boxes and their looks are held in arrays indexed by option number, and the setup page rows are a
 * fixed set of kPageRows, with m_offset as the position WindowOffset() reports. Public getters
 * expose the widgets, while OnInitDialog() and accept() are overridden as protected and so are
 * reached through the base class.
 */
#pragma once
// The keypanel view's "Paste Special" dialog: which attributes of the
// keypanel on the clipboard go onto which ports, for which setup pages and
// keys. The choices live in the run's PasteSpecialOptions
// (keypanel/PasteSpecialRules.h); the dialog shows them and applies the
// update rules as the operator clicks.

#include <array>

#include "keypanel/PasteSpecialRules.h"
#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunCheckBox;
class CZunListCtrl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QToolButton;

class CDlgPasteSpecial : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 260;
    static constexpr int kIdAllPages = 1050;
    static constexpr int kIdAllKeys = 1063;
    static constexpr int kIdAllPorts = 1064;
    static constexpr int kIdKeys = 1758;
    static constexpr int kIdDestinations = 1789;
    static constexpr int kIdSelectAll = 1428;
    static constexpr int kIdClearAll = 1719;
    static constexpr int kIdPageUp = 2211;
    static constexpr int kIdPageDown = 2212;
    // Sizes both m_pageBoxes and m_pageTargets, so the valid rows for PageBox() and PageTarget()
    // are 0 to 3.
    static constexpr int kPageRows = 4;

    // sourcePort: the port shown in the view (1-based).
    CDlgPasteSpecial(CMEROeditDoc& doc, int sourcePort, QWidget* parent = nullptr);
    ~CDlgPasteSpecial() override;

    // The index is cast without a range check: option must lie in 0 to kPasteOptionCount - 1,
    // since a negative int would become a huge size_t.
    CZunCheckBox* OptionBox(int option) const { return m_boxes[size_t(option)]; }
    CZunCheckBox* PageBox(int row) const { return m_pageBoxes[size_t(row)]; }
    QComboBox* PageTarget(int row) const { return m_pageTargets[size_t(row)]; }
    QCheckBox* AllKeysBox() const { return m_allKeys; }
    QCheckBox* AllPortsBox() const { return m_allPorts; }
    QCheckBox* AllPagesBox() const { return m_allPages; }
    CZunListCtrl* Keys() const { return m_keys; }
    CZunListCtrl* Destinations() const { return m_destinations; }
    QPushButton* PasteButton() const { return m_paste; }
    QPushButton* SelectAllButton() const { return m_selectAll; }
    QPushButton* ClearAllButton() const { return m_clearAll; }
    QToolButton* PageUpButton() const { return m_pageUp; }
    QToolButton* PageDownButton() const { return m_pageDown; }
    int WindowOffset() const { return m_offset; }

protected:
    void OnInitDialog() override;
    void accept() override;

private:
    // A write through this reference changes the remembered options at once, even from a const
    // method, because they are not part of the dialog object.
    PasteSpecialOptions& Options() const { return RememberedPasteSpecial(); }
    int PageCount() const;
    void ReadControls();
    void ShowValues();
    void ApplyAvailability();
    void CaptionPageRows();
    void PageRowsRule();
    void KeySettingsRule();
    void KeysListRule();
    void PasteButtonRule();
    void DestinationRule();
    void SelectRows(CZunListCtrl* list, const std::vector<int>& keys);
    void SelectEveryRow(CZunListCtrl* list, bool on);
    int SelectedCount(CZunListCtrl* list) const;
    void MoveWindow(int step);
    void OnClearAll();
    void OnSelectAll();
    void OnAllKeys();
    void OnAllPorts();
    void OnAllPages();
    void OnKeysChanged();
    void OnDestinationsChanged();
    void OnTargetChosen(int row);
    void OnPageBox();
    void OnOptionBox(int option);

    // Held by reference, so the document must outlive the dialog.
    CMEROeditDoc& m_doc;
    int m_sourcePort;
    int m_offset = 0;
    bool m_filling = false;
    // Shares its index with m_boxes: entry n describes the same option as check box n.
    std::array<OptionLook, kPasteOptionCount> m_looks{};
    std::array<CZunCheckBox*, kPasteOptionCount> m_boxes{};
    std::array<CZunCheckBox*, kPageRows> m_pageBoxes{};
    std::array<QComboBox*, kPageRows> m_pageTargets{};
    QGroupBox* m_pagesGroup = nullptr;
    QToolButton* m_pageUp = nullptr;
    QToolButton* m_pageDown = nullptr;
    QCheckBox* m_allPages = nullptr;
    QCheckBox* m_allKeys = nullptr;
    QCheckBox* m_allPorts = nullptr;
    CZunListCtrl* m_keys = nullptr;
    CZunListCtrl* m_destinations = nullptr;
    QPushButton* m_paste = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clearAll = nullptr;
};
