#pragma once
// "Edit UPL Statement": one UPL statement's enabled flag, inputs, operator,
// output action and comment, with the statement read as a sentence. The
// dialog edits a working copy; Done, Next and Prev write it back (after the
// checks) only when something was changed. The consistency rules are
// resources/UPLEditRules; the dialog asks them and draws.

#include <array>
#include <cstdint>
#include <string>

#include "resources/UPLStatement.h"
#include "ui/gui/ZunDialog.h"

class CDateTimeEdit;
class CMEROeditDoc;
class CNumEdit;
class CUPLStatementView;
class CZunCheckBox;
class CZunComboBoxEx;
class CZunEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgUPLEdit : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 281;
    enum Ids {
        kTitle = 1926, kComment = 1945, kEnabled = 1927,
        kTypeA = 1928, kTypeB = 989, kInvertA = 1942, kInvertB = 1943,
        kNumA1 = 1909, kListA1 = 1910, kNumA2 = 1911, kListA2 = 1912,
        kNumB1 = 1913, kListB1 = 1914, kNumB2 = 1915, kListB2 = 1916,
        kDateTime = 1961, kValue = 1962, kOperator = 1924, kOutputType = 991,
        kNumO1 = 1917, kListO1 = 1918, kNumO2 = 1919, kListO2 = 1921, kNumO3 = 1922, kListO3 = 1920,
        kFileList = 1923, kSentence = 1944,
        kNext = 1473, kPrev = 1474, kDone = 1475, kCancel = 1476,
    };

    // owner: the statement view whose rows Next and Prev walk; may be null.
    CDlgUPLEdit(CMEROeditDoc& doc, CUPLStatementView* owner, QWidget* parent = nullptr);
    void SetStatement(int number) { m_number = number; }
    int Statement() const { return m_number; }
    const CUPLStatement& WorkingCopy() const { return m_work; }
    bool IsDirty() const { return m_dirty; }

    QWidget* Control(int id) const;
    CZunComboBoxEx* Combo(int id) const;
    CNumEdit* NumberEdit(int id) const;

    // ---- The dialog's operations ----
    void LoadStatement();
    // 0, or the control to focus when the statement may not be written.
    int CommitStatement();
    bool ValidateAll();
    // Validation, then the commit when something changed; false (focus on
    // the offending control) when the dialog must stay.
    bool ValidateAndCommit();
    void OnDone();
    void OnNavigate(bool next);

protected:
    void OnInitDialog() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DataField {
        QLabel* label = nullptr;
        CNumEdit* edit = nullptr;
        CZunComboBoxEx* combo = nullptr;
        bool shown = false;
        int choiceKind = 0;
        std::string labelText;
        QGridLayout* grid = nullptr; // the field's row in its group
        int row = 0;
        bool editHidden = false; // the combo spans the number edit's place
    };
    // Data 2 of type 16 and Data 3 of types 9, 17 and 18 are chosen from
    // their list alone: the number edit is hidden and the list takes its place.
    void LayoutOutputNumberEdit(DataField& field, bool editShown);

    void BuildControls();
    void RefreshAllControls(bool fromLoad);
    void RefreshInputControls(int input);
    void RefreshOutputControls(bool fromLoad);
    void RefreshDescription();
    void FillOutputTypeList();
    void FillOperatorList();
    void FillFieldList(DataField& field, int type, int fieldIndex, bool output, bool inputAlpha);
    void FillFileList();
    void ApplyEditLock();
    void ApplyOutputTargetLocks();
    bool IsEditLocked() const;

    void OnInputTypeChosen(int input);
    void OnOperatorChosen();
    void OnOutputTypeChosen();
    void OnInvertClicked(int input);
    void OnEnabledClicked();
    void OnFileChosen();
    void OnInputNumberChosen(int input, int field);
    void OnOutputNumberChosen(int field);
    bool ValidateInputNumber(int input, int field);
    bool ValidateOutputNumber(int field);
    bool ReadTargetDateTime();
    bool ReadTargetValue();
    void ChangeMade();
    void RewriteOwnerRow();

    CMEROeditDoc& m_doc;
    CUPLStatementView* m_owner;
    int m_number = 1;
    int m_alphaSize = 4;
    CUPLStatement m_work;
    bool m_dirty = false;
    bool m_cancelling = false;
    bool m_validating = false;
    bool m_focusLossFailed = false;
    // The field message's lParam: Enter pressed in the field, the focus left
    // it, the Enter message posted again once the focus is on the button.
    static constexpr intptr_t kEnterPressed = 0;
    static constexpr intptr_t kFocusLeft = 1;
    static constexpr intptr_t kEnterReposted = 2;
    QPushButton* DefaultButton() const;
    bool m_loading = false;

    QLabel* m_title = nullptr;
    CZunEdit* m_comment = nullptr;
    // The comment as loaded into its edit; an edit still showing it stores nothing.
    QString m_commentShown;
    CZunCheckBox* m_enabled = nullptr;
    std::array<CZunComboBoxEx*, 2> m_inputTypes{};
    std::array<CZunCheckBox*, 2> m_inverts{};
    std::array<std::array<DataField, 2>, 2> m_inputFields{};
    CDateTimeEdit* m_dateTime = nullptr;
    CNumEdit* m_value = nullptr;
    CZunComboBoxEx* m_operator = nullptr;
    CZunComboBoxEx* m_outputType = nullptr;
    std::array<DataField, 3> m_outputFields{};
    CZunComboBoxEx* m_fileList = nullptr;
    QLineEdit* m_sentence = nullptr;
    std::array<QWidget*, 3> m_groups{}; // input B, operation, output
    QPushButton* m_next = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_cancel = nullptr;
};
