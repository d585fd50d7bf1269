#pragma once
// The base of the modal dialogs that edit one resource item at a time. A
// dialog opened from a list view walks that view's rows with Next and Prev,
// applying each item's edits before it moves on; Done applies and closes,
// Cancel closes without applying. The base owns the navigation and apply
// flow and the shared fields: the input and output port numbers with their
// pick lists and the three scroll-enable boxes (their rules are in
// ui/EditDialogRules).

#include <cstdint>
#include <string>

#include "model/DocViewSupport.h"
#include "ui/gui/ZunDialog.h"

class CListView;
class CMEROeditDoc;
class CNumEdit;
class CZunButton;
class CZunCheckBox;
class CZunComboBoxEx;
class QLabel;
class QVBoxLayout;
class QWidget;

// Control ids of the edit dialog templates.
namespace EditDlgIds {
constexpr int kNext = 1473;
constexpr int kPrev = 1474;
constexpr int kDone = 1475;
constexpr int kCancel = 1476;
constexpr int kAlphaStatic = 1451;
constexpr int kNumberStatic = 1479;
constexpr int kDescStatic = 1741;
constexpr int kInputPort = 1465;
constexpr int kOutputPort = 1480;
constexpr int kInputList = 1471;
constexpr int kOutputList = 986;
constexpr int kFourthCheck = 1481;
constexpr int kProgramBox = 1468;
constexpr int kLocalBox = 1466;
constexpr int kTrunkBox = 1467;
constexpr int kOutputAlpha = 2510;
constexpr int kDescription = 1022;
constexpr int kFirstFieldAlt1 = 2333;
constexpr int kFirstFieldAlt2 = 3001;
} // namespace EditDlgIds

// Fills a CZunComboBoxEx from the document's item lists; restricted and
// unavailable entries keep their state as entry flags.
class ZunComboItemSink : public ItemComboSink {
public:
    explicit ZunComboItemSink(CZunComboBoxEx& combo) : m_combo(combo) {}
    void SetRedraw(bool on) override;
    void ResetContent() override;
    void Reserve(int) override {}
    int AddEntry(int position, uint32_t data, std::string_view text, int state) override;
    void RememberItem(uint32_t) override {}
    int GetCount() const override;
    void SortByText() override;

private:
    CZunComboBoxEx& m_combo;
};

class CEditDialog : public CZunDialog {
    Q_OBJECT
public:
    // owner: the list view whose rows Next and Prev walk; null for a dialog
    // that edits a single item. doc outlives the dialog.
    CEditDialog(uint16_t templateId, CMEROeditDoc& doc, CListView* owner, QWidget* parent = nullptr);

    // The item the dialog opens on (kind, 1-based number).
    void SetItem(int kind, int number);
    int ItemKind() const { return m_itemKind; }
    int ItemNumber() const { return m_itemNumber; }
    bool IsModified() const { return m_modified; }
    bool IsAnyAllowed() const { return m_anyAllowed; }
    bool IsClosing() const { return m_closing; }
    int InputPort() const { return m_inputPort; }
    int OutputPort() const { return m_outputPort; }
    // The navigation button Enter acts as (0 for none).
    int DefaultButtonId() const { return m_defaultId; }

    CZunButton* PrevButton() const { return m_prev; }
    CZunButton* NextButton() const { return m_next; }
    CZunButton* DoneButton() const { return m_done; }
    CZunButton* CancelButton() const { return m_cancel; }
    CNumEdit* InputPortEdit() const { return m_inputEdit; }
    CNumEdit* OutputPortEdit() const { return m_outputEdit; }
    CZunComboBoxEx* InputPortList() const { return m_inputList; }
    CZunComboBoxEx* OutputPortList() const { return m_outputList; }
    CZunCheckBox* ScrollCheck(int controlId) const;

    // ---- The edit dialog's operations ----
    // Lets the input port be "ANY": the field's ANY shortcut, an "ANY" entry
    // at position 1 of the input list.
    virtual void ResetPortCombo();
    // Moves the focus to the first field of the template (chosen once).
    virtual void FocusFirstField();
    virtual void GetBadInputNumberText(std::string& text);
    virtual void GetBadOutputNumberText(std::string& text);
    // Shows the item (kind, number) and its current values.
    virtual void LoadItem() = 0;
    // Writes the dialog's values into the item: 0 on success, else the id of
    // the control whose value is wrong. The base records one undo entry for
    // the item; derived dialogs call it before they change the item.
    virtual int ApplyChanges();
    virtual void RefreshScrollChecks(int kind);
    virtual void ApplyScrollChecks(int kind);
    // Runs after every Next or Prev whose data could be saved.
    virtual void AfterNavigate() {}

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void accept() override;
    void reject() override;

protected:
    void OnInitDialog() override;
    // Saving reads the controls into the values and answers false when a
    // field is refused; loading writes the values into the controls.
    virtual bool DoDataExchange(bool saving);
    // Enter: the command of the default navigation button.
    virtual void OnOK();
    virtual void OnCancel();

    void OnNext() { Navigate(true); }
    void OnPrev() { Navigate(false); }
    void OnDone();

    // Building the template: derived dialogs place what they create in Body().
    QWidget* Body() const { return m_body; }
    CNumEdit* CreateInputPortField();
    CNumEdit* CreateOutputPortField();
    CZunComboBoxEx* CreateInputPortList();
    CZunComboBoxEx* CreateOutputPortList();
    // The program (1468), local (1466) and trunk (1467) boxes.
    CZunCheckBox* CreateScrollCheck(int controlId);
    CZunCheckBox* CreateFourthCheck(const QString& caption);
    QLabel* CreateStatic(int controlId);

    // The plain change handler of the other controls of derived dialogs.
    void OnFieldChanged() { m_modified = true; }
    void OnInputPortKillFocus();
    void OnOutputPortKillFocus();
    void OnInputListSelect();
    void OnOutputListSelect();
    void OnCheckClicked(CZunCheckBox* box);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // LoadItem shows the item's ports: the values, the fields and the lists.
    void SetPortValues(int input, int output);

    CMEROeditDoc& Document() const { return m_doc; }
    CListView* OwnerView() const { return m_owner; }
    int PortCount() const;
    void SetDefaultButton(int id);
    QWidget* FindControl(int id) const;

    bool m_modified = false;
    bool m_outputRights = false; // the output must be a port the user may use
    int m_pickListOption = 0;    // the output list's alpha variant
    int m_alphaSize = 4;

private:
    void Navigate(bool next);
    void RefreshOwnerRow();
    void SelectListValue(CZunComboBoxEx* list, int value);
    void FillPortList(CZunComboBoxEx& list, int variant, int marks);

    CMEROeditDoc& m_doc;
    CListView* m_owner;
    int m_itemKind = -1;
    int m_itemNumber = -1;
    int m_firstFieldId = -1;
    bool m_anyAllowed = false;
    bool m_closing = false;
    bool m_pendingError = false;
    bool m_enterReposted = false;
    int m_inputPort = 0;
    int m_outputPort = 0;
    int m_defaultId = 0;

    QWidget* m_body = nullptr;
    CZunButton* m_prev = nullptr;
    CZunButton* m_next = nullptr;
    CZunButton* m_done = nullptr;
    CZunButton* m_cancel = nullptr;
    CNumEdit* m_inputEdit = nullptr;
    CNumEdit* m_outputEdit = nullptr;
    CZunComboBoxEx* m_inputList = nullptr;
    CZunComboBoxEx* m_outputList = nullptr;
    CZunCheckBox* m_fourthCheck = nullptr;
    CZunCheckBox* m_programBox = nullptr;
    CZunCheckBox* m_localBox = nullptr;
    CZunCheckBox* m_trunkBox = nullptr;
};
