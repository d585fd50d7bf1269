#pragma once
// The key assignment chooser: the assignable items of the intercom by
// category and by trunked intercom, picked from a list or by typing their
// alpha. It chooses the assignment of a keypanel or panel key, adds members
// to an assignment group, and for the frame's search command searches for
// an assignment, with a "Replace with:" half for a selective replace or a
// replace of all. The rules it follows are in keypanel/KeyAssnSelect.h.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "keypanel/KeyAssnSelect.h"
#include "ui/gui/ZunDialog.h"

class CKeyAssnSearchCtrl;
class CMEROeditDoc;
class CSearchEx;
class CZunListCtrl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class CDlgKeyAssnSelect : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 494;
    static constexpr uint16_t kChooseHelpId = 484;
    static constexpr int kIdMatrix[2] = {1816, 1988};
    static constexpr int kIdCategories[2] = {2275, 1989};
    static constexpr int kIdAlpha[2] = {2274, 1987};
    static constexpr int kIdItems[2] = {2276, 1990};
    static constexpr int kIdSearchLabel = 2936, kIdReplaceLabel = 2937;
    static constexpr int kIdOk = 1, kIdCancel = 2, kIdMore = 5, kIdSelectiveReplace = 3, kIdReplaceAll = 4;
    // The result of Replace All: the frame runs the replace transfer.
    static constexpr int kResultReplaceAll = 4;
    // Sent to the calling view in the add mode; lParam points to the
    // assignment, wParam 1 for the first of one Add.
    static constexpr uint32_t kMsgAddAssignment = 0x842A;
    static constexpr char kRestrictedMark = 0x11;

    CDlgKeyAssnSelect(CMEROeditDoc& doc, int mode, QWidget* callerView = nullptr, QWidget* parent = nullptr);

    // The caller's remembered selection into a slot, before the dialog runs.
    void RestoreState(const AssnSelectMemory& memory, int slot);
    void SetInitialAssn(const KeyAssn& assn);
    // The slot back for the caller to remember.
    void SaveState(int slot, AssnSelectMemory& memory) const;
    // Runs the chooser for one key: slot 0 starts from the caller's memory
    // and the key's assignment, and the memory takes the slot back whatever
    // the answer. On OK the chosen item as a key assignment (the kinds that
    // name ports as ports), else nothing.
    std::optional<KeyAssn> ChooseForKey(AssnSelectMemory& memory, const KeyAssn& current);

    // The keypanel key being chosen for.
    void SetKey(int port, int setupPage, bool talk, int key, int level);
    void SetAlphaLength(int length) { m_alphaLength = length; }
    // Search mode: where OK and Selective Replace hand the search, and the
    // control Replace All sets up.
    void SetSearchWindow(CSearchEx* window, CKeyAssnSearchCtrl* search)
    {
        m_searchWindow = window;
        m_search = search;
    }

    const KeyAssn& Assignment(int slot) const { return m_slots[size_t(slot)].assignment; }
    bool IsSlotValid(int slot) const { return m_slots[size_t(slot)].valid; }
    bool IsReplaceShown() const { return m_replaceShown; }

    CZunListCtrl* CategoryList(int slot) const { return m_ui[size_t(slot)].categories; }
    CZunListCtrl* ItemList(int slot) const { return m_ui[size_t(slot)].items; }
    QLineEdit* AlphaEdit(int slot) const { return m_ui[size_t(slot)].alpha; }
    QComboBox* MatrixCombo(int slot) const { return m_ui[size_t(slot)].matrix; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* MoreButton() const { return m_more; }
    QPushButton* SelectiveReplaceButton() const { return m_selectiveReplace; }
    QPushButton* ReplaceAllButton() const { return m_replaceAll; }
    // The category names listed for a slot, in list order.
    std::vector<std::string> CategoryNames(int slot) const;
    // The item numbers listed for a slot, in list order.
    std::vector<int> ItemNumbers(int slot) const;
    // Selects the category row of a kind (as a click would); false when
    // it is not listed.
    bool SelectCategory(int slot, int kind);

    void accept() override;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        KeyAssn assignment = KeyAssn::Empty();
        std::array<int, kRememberedNumbers> lastNumbers{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        bool valid = false;
        bool settingText = false;
    };
    struct SlotUi {
        QWidget* panel = nullptr;
        QLabel* label = nullptr;
        QComboBox* matrix = nullptr;
        CZunListCtrl* categories = nullptr;
        QLineEdit* alpha = nullptr;
        CZunListCtrl* items = nullptr;
        std::vector<int> categoryRows; // category index per row
        std::vector<int> itemNumbers;  // item number per row
        std::vector<std::string> itemAlphas;
        bool usesMatrix = false;
        bool backspace = false;
    };

    void BuildSlot(int slot);
    void FillMatrixCombo(int slot);
    void FillCategoryList(int slot);
    void FillItemList(int slot);
    bool FillItems(int slot, bool suppressDefaults);
    void OnCategorySelected(int slot);
    void OnMatrixChosen(int slot);
    void OnItemSelected(int slot);
    void OnAlphaEdited(int slot);
    void SelectItemRow(int slot, int row);
    void UpdateButtons();
    void OnMore();
    void OnSelectiveReplace();
    void OnReplaceAll();
    void DoLayout();
    int CategoryOf(int kind) const;
    std::string ItemText(int slot, int kind, int number) const;
    bool IsRestricted(const KeyAssn& assn) const;
    // "007<tab>ALPHA", marked when the user may not use the item.
    std::string ItemRowText(const KeyAssn& assn, const std::string& alpha) const;
    KeyAssn HandedBack(int slot) const;
    int SlotKind(int slot) const;

    CMEROeditDoc& m_doc;
    int m_mode;
    QWidget* m_callerView;
    std::array<Slot, 2> m_slots{};
    std::array<SlotUi, 2> m_ui{};
    int m_alphaLength;
    bool m_talk = true;
    int m_level = 0, m_key = 0, m_port = 0, m_setupPage = 0;
    bool m_replaceShown = false;
    bool m_filling = false;
    CSearchEx* m_searchWindow = nullptr;
    CKeyAssnSearchCtrl* m_search = nullptr;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_more;
    QPushButton* m_selectiveReplace;
    QPushButton* m_replaceAll;
};
