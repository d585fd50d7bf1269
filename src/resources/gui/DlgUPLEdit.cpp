/*
 * Edits one UPL statement in a private copy, m_work, and writes it to the document only when Done,
 * Next or Prev passes all checks. Loading copies the stored statement and draws the controls from
 * the copy; a choice changes the copy and the controls are drawn from it again, so a refused or
 * abandoned choice falls back by itself. Typed fields are checked when the focus leaves them,
 * through messages the dialog posts to itself, and again before the commit. The flags m_dirty,
 * m_loading, m_validating, m_cancelling and m_focusLossFailed keep refreshes, checks and closing
 * from setting each other off.
 */
#include "resources/gui/DlgUPLEdit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/XptGainTable.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "platform/gui/ShownText.h"
#include "platform/UserPrompt.h"
#include "resources/UPLEditRules.h"
#include "resources/GainViewStrings.h"
#include "resources/UPLSentence.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/UPLStatementView.h"
#include "setup/GainLevels.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/EditDialogRules.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/Utilities.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/DateTimeEdit.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunEdit.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// ValidateInputNumber and ValidateOutputNumber put the field's label in %1; the restricted text
// also takes the refused number as %2.
constexpr int kStrInvalidEntry = 4723;
constexpr int kStrRestricted = 4965;
constexpr int kStrDuplicate = 4606;
const StringEntry kUPLEditStrings[] = {
    {kStrInvalidEntry, "Invalid entry, please enter a valid %1"},
    {kStrRestricted, "The %1 '%2' is restricted. Please enter another value."},
    {kStrDuplicate, "This UPL Statement is attempting to perform the same output operation as another UPL "
                    "Statement.  This is not allowed.  Please see the Help file for information on how to have "
                    "multiple input conditions for a single output action."},
};
// Being at namespace scope, this object is constructed during static initialisation, so the texts
// are there before a dialog looks them up by id.
const StringTableRegistration kUPLEditStringsAtStartUp(kUPLEditStrings);

// Four characters limit what can be typed to 9999, well below the 65535 that ReadNumber would
// accept.
constexpr int kNumberChars = 4;
constexpr int kDateTimeChars = 8;
// Ten digits are what 4294967295, the largest 32-bit target value, needs. 9999999999 can be typed
// too, so ReadTargetValue still checks the range.
constexpr int kValueChars = 10;
constexpr int kPortKind = 0;
// The choice kind for which an output list gets an extra "ALL" entry in FillFieldList.
constexpr int kStatementKind = 42;
constexpr int kVoxInputType = 17;
// Gain-level lists of the dim amount (crosspoint gain types 36..39).
constexpr int kFirstGainKind = 36;
constexpr int kLastGainKind = 39;
// States count from 0, so these five are 0..4. The lists carry them as 1..5, to match the word
// plus 1 that the number fields show.
constexpr int kHeadsetStates = 5;
constexpr int kLEDStates = 11;
// Indexed by input, then field, in the same order as m_inputFields. OnPrivateMessage searches this
// table to turn a control id back into the field to check, so the two orders must agree.
constexpr int kNumberEditIds[2][2] = {{CDlgUPLEdit::kNumA1, CDlgUPLEdit::kNumA2},
                                      {CDlgUPLEdit::kNumB1, CDlgUPLEdit::kNumB2}};
constexpr int kListIds[2][2] = {{CDlgUPLEdit::kListA1, CDlgUPLEdit::kListA2},
                                {CDlgUPLEdit::kListB1, CDlgUPLEdit::kListB2}};
constexpr int kOutputEditIds[3] = {CDlgUPLEdit::kNumO1, CDlgUPLEdit::kNumO2, CDlgUPLEdit::kNumO3};
constexpr int kOutputListIds[3] = {CDlgUPLEdit::kListO1, CDlgUPLEdit::kListO2, CDlgUPLEdit::kListO3};

// The number a field shows for a stored word: the word read as signed 16
// bits plus 1, so "ALL" and "NONE" (0xFFFF) show 0.
int NumberOfWord(uint16_t word) { return int(int16_t(word)) + 1; }
// Undoes NumberOfWord: 5 becomes word 4, and 0 wraps to 0xFFFF, the word for "ALL" and "NONE".
uint16_t WordOfNumber(int number) { return uint16_t(number - 1); }

// Accepts 0 to 65535 with blanks around it. The value is parsed in 64 bits so that the range is
// tested before it is narrowed, and number is left untouched on failure. Whether the number suits
// the field is for the caller to decide, through HasEntry.
bool ReadNumber(const QString& text, int& number)
{
    int64_t value = 0;
    if (!ParseDecimalField(text.trimmed().toStdString(), value) || value < 0 || value > 0xFFFF)
        return false;
    number = int(value);
    return true;
}

// The filled list is the authority on which numbers a field takes, so a field's list must be
// filled for its current type before its text is checked.
bool HasEntry(CZunComboBoxEx& combo, int value) { return combo.FindItemByValue(value) >= 0; }

} // namespace

// Creates the controls but fills nothing: that waits for OnInitDialog, which reads m_number. The
// alpha size is fetched once, so the item lists and the sentence use the same one for the life of
// the dialog.
CDlgUPLEdit::CDlgUPLEdit(CMEROeditDoc& doc, CUPLStatementView* owner, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc), m_owner(owner)
{
    setWindowTitle(QStringLiteral("Edit UPL Statement"));
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    BuildControls();
}

// ---------------------------------------------------------------- building

void CDlgUPLEdit::BuildControls()
{
    // Controls are created with the dialog as parent, but adding one to a group box's grid makes
    // the box its parent. That is why disabling a group also disables its fields, and why Control
    // has to search all descendants and not just direct children.
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    SetControlId(m_title, kTitle);
    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    m_enabled = new CZunCheckBox(QStringLiteral(" Enabled"), this, kEnabled);
    top->addWidget(m_enabled);
    top->addWidget(new QLabel(QStringLiteral("Comment:"), this));
    m_comment = new CZunEdit(this, kComment);
    m_comment->SetCodePageText(true);
    // One byte a character: the limit in characters is the stored size.
    m_comment->setMaxLength(int(CUPLStatement::kCommentSize));
    top->addWidget(m_comment, 1);
    layout->addLayout(top);

    // Makes one row of label, number edit and list in columns 0 to 2, for inputs and outputs
    // alike. The grid and row are kept in the field because LayoutOutputNumberEdit later moves the
    // list within them.
    auto makeField = [this](QGridLayout* grid, int row, DataField& field, int editId, int listId) {
        field.label = new QLabel(this);
        field.edit = new CNumEdit(this, editId);
        field.edit->setMaxLength(kNumberChars);
        field.edit->setMaximumWidth(field.edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
        field.edit->SetOwnerWindow(this);
        // Lets eventFilter see the focus leave this edit, which is what starts the check of its
        // number.
        field.edit->installEventFilter(this);
        // Typing is a change: Done then checks and takes the number even
        // when its own check has not run yet.
        connect(field.edit, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
        field.combo = new CZunComboBoxEx(this, listId);
        field.combo->SetExtendedUI(true);
        field.grid = grid;
        field.row = row;
        grid->addWidget(field.label, row, 0);
        grid->addWidget(field.edit, row, 1);
        grid->addWidget(field.combo, row, 2);
        grid->setColumnStretch(2, 1);
    };

    const char* titles[2] = {"Input A", "Input B"};
    const int typeIds[2] = {kTypeA, kTypeB};
    const int invertIds[2] = {kInvertA, kInvertB};
    auto* inputs = new QHBoxLayout;
    QGroupBox* inputBoxes[2] = {};
    for (int input = 0; input < 2; ++input) {
        auto* box = new QGroupBox(QString::fromLatin1(titles[input]), this);
        inputBoxes[input] = box;
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("Type"), box), 0, 0);
        m_inputTypes[size_t(input)] = new CZunComboBoxEx(this, typeIds[input]);
        m_inputTypes[size_t(input)]->SetExtendedUI(true);
        grid->addWidget(m_inputTypes[size_t(input)], 0, 1, 1, 2);
        for (int field = 0; field < 2; ++field)
            makeField(grid, 1 + field, m_inputFields[size_t(input)][size_t(field)], kNumberEditIds[input][field],
                      kListIds[input][field]);
        if (input == 1) {
            // Input B alone can be compared with a date, a time or a plain value. Both edits are
            // created here, and RefreshInputControls shows whichever the type of input B calls
            // for.
            m_dateTime = new CDateTimeEdit(this, kDateTime, true);
            m_dateTime->setMaxLength(kDateTimeChars);
            m_dateTime->installEventFilter(this);
            m_value = new CNumEdit(this, kValue);
            m_value->setMaxLength(kValueChars);
            m_value->SetOwnerWindow(this);
            m_value->installEventFilter(this);
            grid->addWidget(m_dateTime, 3, 1, 1, 2);
            grid->addWidget(m_value, 4, 1, 1, 2);
        }
        m_inverts[size_t(input)] = new CZunCheckBox(
            QString::fromLatin1(input == 0 ? " Invert Input A" : " Invert Input B"), this, invertIds[input]);
        grid->addWidget(m_inverts[size_t(input)], 5, 0, 1, 3);
        inputs->addWidget(box);
    }
    auto* operation = new QGroupBox(QStringLiteral("Operation"), this);
    auto* opLayout = new QVBoxLayout(operation);
    m_operator = new CZunComboBoxEx(this, kOperator);
    m_operator->SetExtendedUI(true);
    opLayout->addWidget(m_operator);
    opLayout->addStretch();
    // Both input boxes are already in the row, so index 1 puts the operation between them: Input
    // A, Operation, Input B.
    inputs->insertWidget(1, operation);
    layout->addLayout(inputs);

    auto* output = new QGroupBox(QStringLiteral("Output Action"), this);
    auto* outGrid = new QGridLayout(output);
    outGrid->addWidget(new QLabel(QStringLiteral("Type"), output), 0, 0);
    m_outputType = new CZunComboBoxEx(this, kOutputType);
    m_outputType->SetExtendedUI(true);
    outGrid->addWidget(m_outputType, 0, 1, 1, 2);
    for (int field = 0; field < 3; ++field)
        makeField(outGrid, 1 + field, m_outputFields[size_t(field)], kOutputEditIds[field], kOutputListIds[field]);
    m_fileList = new CZunComboBoxEx(this, kFileList);
    m_fileList->SetExtendedUI(true);
    // Takes the same cells as the number edit and list of the first output field.
    // RefreshOutputControls must therefore keep one or the other hidden.
    outGrid->addWidget(m_fileList, 1, 1, 1, 2);
    layout->addWidget(output);
    // The groups that mean nothing until input A has a type; RefreshInputControls disables them
    // together.
    m_groups = {inputBoxes[1], operation, output};

    m_sentence = new QLineEdit(this);
    m_sentence->setReadOnly(true);
    SetControlId(m_sentence, kSentence);
    layout->addWidget(m_sentence);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_prev = new QPushButton(QStringLiteral("Pre&v"), this);
    m_next = new QPushButton(QStringLiteral("Ne&xt"), this);
    m_done = new QPushButton(QStringLiteral("&Done"), this);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // DefaultButton and the key handling work on the button pointers; the ids serve lookups
    // through Control.
    const std::pair<QPushButton*, int> ids[] = {{m_prev, kPrev}, {m_next, kNext}, {m_done, kDone}, {m_cancel, kCancel}};
    for (const auto& [button, id] : ids) {
        SetControlId(button, id);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Notifications.
    for (int input = 0; input < 2; ++input) {
        connect(m_inputTypes[size_t(input)], &CZunComboBoxEx::selEndOk, this, [this, input] { OnInputTypeChosen(input); });
        // Closing a list without a choice redraws from m_work, which still holds the former value,
        // so the old selection comes back. The other lists below do the same through their own
        // refresh.
        connect(m_inputTypes[size_t(input)], &CZunComboBoxEx::selEndCancel, this, [this, input] { RefreshInputControls(input); });
        connect(m_inverts[size_t(input)], &QAbstractButton::clicked, this, [this, input] { OnInvertClicked(input); });
        for (int field = 0; field < 2; ++field) {
            CZunComboBoxEx* combo = m_inputFields[size_t(input)][size_t(field)].combo;
            connect(combo, &CZunComboBoxEx::selEndOk, this, [this, input, field] { OnInputNumberChosen(input, field); });
            connect(combo, &CZunComboBoxEx::selEndCancel, this, [this, input] { RefreshInputControls(input); });
        }
    }
    for (int field = 0; field < 3; ++field) {
        CZunComboBoxEx* combo = m_outputFields[size_t(field)].combo;
        connect(combo, &CZunComboBoxEx::selEndOk, this, [this, field] { OnOutputNumberChosen(field); });
        connect(combo, &CZunComboBoxEx::selEndCancel, this, [this] { RefreshOutputControls(true); });
    }
    connect(m_operator, &CZunComboBoxEx::selEndOk, this, &CDlgUPLEdit::OnOperatorChosen);
    connect(m_operator, &CZunComboBoxEx::selEndCancel, this, &CDlgUPLEdit::FillOperatorList);
    connect(m_outputType, &CZunComboBoxEx::selEndOk, this, &CDlgUPLEdit::OnOutputTypeChosen);
    connect(m_outputType, &CZunComboBoxEx::selEndCancel, this, [this] { RefreshOutputControls(true); });
    connect(m_fileList, &CZunComboBoxEx::selEndOk, this, &CDlgUPLEdit::OnFileChosen);
    connect(m_fileList, &CZunComboBoxEx::selEndCancel, this, [this] { RefreshOutputControls(true); });
    // clicked comes from the operator's press and not from setChecked, so drawing a box from the
    // statement does not count as a change.
    connect(m_enabled, &QAbstractButton::clicked, this, &CDlgUPLEdit::OnEnabledClicked);
    // textEdited is not sent for setText, so loading a statement does not mark its comment as
    // changed. The text is not copied to m_work here; CommitStatement reads it from the edit.
    connect(m_comment, &QLineEdit::textEdited, this, [this] {
        m_comment->SetChanged(true);
        ChangeMade();
    });
    connect(m_next, &QPushButton::clicked, this, [this] { OnNavigate(true); });
    connect(m_prev, &QPushButton::clicked, this, [this] { OnNavigate(false); });
    connect(m_done, &QPushButton::clicked, this, &CDlgUPLEdit::OnDone);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Set before closing, because closing can take the focus from a field. With the flag up,
        // the event filter posts no check and the validators pass at once, so a half-typed number
        // cannot hold up Cancel.
        m_cancelling = true;
        done(kCancel);
    });
}

// Returns null when no descendant carries the id; with a duplicate id the first one found wins.
QWidget* CDlgUPLEdit::Control(int id) const
{
    for (QWidget* w : findChildren<QWidget*>())
        if (ControlIdOf(w) == id)
            return w;
    return nullptr;
}

// Gives null both for an unknown id and for a control of another class, as qobject_cast passes a
// null pointer through.
CZunComboBoxEx* CDlgUPLEdit::Combo(int id) const { return qobject_cast<CZunComboBoxEx*>(Control(id)); }
CNumEdit* CDlgUPLEdit::NumberEdit(int id) const { return qobject_cast<CNumEdit*>(Control(id)); }

void CDlgUPLEdit::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // Without an owner view there are no rows to walk, so Prev and Next are disabled and Done
    // becomes the default button.
    m_prev->setEnabled(m_owner != nullptr);
    m_next->setEnabled(m_owner != nullptr);
    (m_owner ? m_next : m_done)->setDefault(true);
    const CIntercom& icom = CIntercom::Current();
    // The type lists must be filled before LoadStatement, which selects the stored types in them
    // by value. They do not depend on the statement, so they are filled once and survive Next and
    // Prev.
    for (int input = 0; input < 2; ++input) {
        CZunComboBoxEx* list = m_inputTypes[size_t(input)];
        list->ResetContent();
        for (int type = 0; type <= UPLInputType::Last; ++type) {
            std::string name;
            // A type without a name for this input is left out. Whether it is input B is part of
            // the question, so the two lists can differ.
            if (GetUPLInputTypeName(type, input == 1, name, icom))
                list->AddItem(type, QString::fromStdString(name));
        }
    }
    FillOutputTypeList();
    LoadStatement();
    m_comment->setFocus();
    ApplyEditLock();
    ApplyOutputTargetLocks();
}

void CDlgUPLEdit::FillOutputTypeList()
{
    const CIntercom& icom = CIntercom::Current();
    const UserRights& rights = CurrentRights();
    m_outputType->ResetContent();
    for (int type = 0; type <= UPLOutputType::Last; ++type) {
        std::string name;
        // Types without a name are skipped, while those the rights or the system rule out stay in
        // the list grayed. A statement that already has such a type can then still show it, and
        // OnOutputTypeChosen refuses it as a new choice.
        if (!GetUPLOutputTypeName(type, name, icom))
            continue;
        const int index = m_outputType->AddItem(type, QString::fromStdString(name));
        m_outputType->SetItemGrayed(index, UPLEditRules::IsOutputTypeUnavailable(type, rights, icom));
    }
}

// The entries are derived from the current inputs and logic in m_work, so the list is rebuilt at
// every full refresh instead of once at the start. It also serves to undo a cancelled choice.
void CDlgUPLEdit::FillOperatorList()
{
    m_operator->ResetContent();
    for (const UPLEditRules::OperatorEntry& entry : UPLEditRules::OperatorEntries(m_work))
        m_operator->AddItem(entry.data, QString::fromStdString(entry.text));
    m_operator->SetCurSel(m_operator->FindItemByValue(UPLEditRules::SelectedOperator(m_work)));
}

// ---------------------------------------------------------------- loading and drawing

void CDlgUPLEdit::LoadStatement()
{
    // The copy keeps unsaved edits out of the document. A number with no stored statement starts
    // from a default one.
    const CUPLStatement* stored = m_doc.m_uplStatements.Get(m_number);
    m_work = stored ? *stored : CUPLStatement();
    // Input B is marked as the second input whatever the stored or default statement says.
    m_work.inputs[1].isSecond = 1;
    RefreshAllControls(true);
    // Cleared after the refresh, so a freshly loaded statement counts as unchanged and
    // ValidateAndCommit will not write it.
    m_dirty = false;
}

// Redraws everything from m_work. With fromLoad set, the comment is taken from the statement and
// the output words are kept; without it, the typed comment stays and output words whose field
// changed its kind are reset.
void CDlgUPLEdit::RefreshAllControls(bool fromLoad)
{
    // While this is set ChangeMade does nothing, and RefreshInputControls keeps an input list that
    // is already filled for the same kind.
    m_loading = true;
    char title[32];
    // Pads to three digits: statement 7 is shown as "UPL #007".
    std::snprintf(title, sizeof title, "UPL #%3.3d", m_number);
    m_title->setText(QString::fromLatin1(title));
    // The comment is the operator's to type: a refresh after another choice
    // keeps what he typed and its changed mark.
    if (fromLoad) {
        std::string comment = m_work.comment;
        // The stored comment may be padded with blanks. For an all-blank one find_last_not_of
        // gives npos, and npos + 1 wraps to 0, so the whole text is erased.
        comment.erase(comment.find_last_not_of(' ') + 1);
        // The text as shown is remembered so that CommitStatement can tell an edited comment from
        // one left alone.
        m_commentShown = ShownText(comment);
        m_comment->setText(m_commentShown);
        m_comment->SetChanged(m_work.commentChanged != 0);
    }
    m_enabled->SetCheck(m_work.enabled ? 1 : 0);
    m_enabled->SetModified(m_work.enabledChanged != 0);
    RefreshInputControls(0);
    RefreshInputControls(1);
    FillOperatorList();
    RefreshOutputControls(fromLoad);
    RefreshDescription();
    m_loading = false;
}

// Chooses the source of the entries by the field's choice kind, which the caller must have set.
// The refreshes select an entry by NumberOfWord, so an entry's data has to be the stored word plus
// 1, whichever branch adds it.
void CDlgUPLEdit::FillFieldList(DataField& field, int type, int fieldIndex, bool output, bool inputAlpha)
{
    CZunComboBoxEx& combo = *field.combo;
    combo.ResetContent();
    const int kind = field.choiceKind;
    const CIntercom& icom = CIntercom::Current();
    // True just for the output field that the type acts on; FillItemCombo is told so when it lists
    // the items.
    const bool marksTarget = output && UPLEditRules::OutputTargetField(type) == fieldIndex;
    if (kind >= kFirstGainKind && kind <= kLastGainKind) {
        // Each gain type offers its own levels: a dim, for one, only those below unity.
        for (const GainLevelRow& row : GainLevelListRows(kind, 1, icom, CXptGainTable::Current()).rows)
            combo.AddItem(row.data, QString::fromStdString(row.text));
    } else if (kind == UPLChoice::HeadsetState || kind == UPLChoice::LEDState) {
        const int states = kind == UPLChoice::HeadsetState ? kHeadsetStates : kLEDStates;
        for (int value = 0; value < states; ++value) {
            std::string text;
            if (kind == UPLChoice::HeadsetState)
                GetHeadsetStateText(value, text, true);
            else
                GetLEDStateText(value, text, true);
            // State 0 carries the value 1, as a stored word of 0 is looked up as 1.
            combo.AddItem(value + 1, QString::fromStdString(text));
        }
    } else if (kind >= 0 && icom.GetMaxCount(kind) > 0 && (kind <= ItemKind::UPLStatement || kind == 44)) {
        ZunComboItemSink sink(combo);
        m_doc.FillItemCombo(kind, sink, m_alphaSize, inputAlpha ? 1 : 0, 0, marksTarget ? 1 : 0, 0);
    } else if (kind >= 0) {
        // Numbers without items of their own (local GPIs, keys, macros).
        for (int n = 1; n <= icom.GetMaxCount(kind); ++n)
            combo.AddItem(n, QString::number(n));
    }
    // The value 0 turns into word 0xFFFF when chosen. Being put first, "NONE" is also what a newly
    // chosen output type starts with, provided the entry is selectable.
    if (output && type == UPLOutputType::SetIFBProgramInput && fieldIndex == 1)
        combo.InsertItem(0, 0, QStringLiteral("NONE"));
    if (output && kind == kStatementKind)
        combo.InsertItem(0, 0, QStringLiteral("ALL"));
}

// Draws one input from m_work without changing the statement, so it can also be used to undo a
// refused or cancelled choice. It also sets which groups are enabled, as that depends on input A.
void CDlgUPLEdit::RefreshInputControls(int input)
{
    UPLInput& in = m_work.inputs[size_t(input)];
    CZunComboBoxEx* typeList = m_inputTypes[size_t(input)];
    typeList->SetCurSel(typeList->FindItemByValue(in.type));
    const bool second = input == 1;
    for (int f = 0; f < 2; ++f) {
        DataField& field = m_inputFields[size_t(input)][size_t(f)];
        const UPLField spec = GetUPLInputFieldLabel(in.type, second, f);
        // A field can have a visible label and yet no number: with a negative choice kind the edit
        // and the list stay hidden and ValidateInputNumber passes it.
        field.shown = spec.shown && spec.choiceKind >= 0;
        field.labelText = spec.label;
        field.label->setText(QString::fromLatin1(spec.label));
        field.label->setVisible(spec.shown);
        if (second && f == 0) {
            const bool dateTime = spec.shown && (spec.choiceKind == UPLChoice::Date || spec.choiceKind == UPLChoice::Time);
            const bool value = spec.shown && spec.choiceKind == UPLChoice::Value;
            m_dateTime->setVisible(dateTime);
            m_value->setVisible(value);
            if (dateTime) {
                // The mode has to be set before the text, as the formatting below asks the edit
                // for it.
                m_dateTime->SetDateMode(spec.choiceKind == UPLChoice::Date);
                std::time_t when = 0;
                if (spec.choiceKind == UPLChoice::Date)
                    m_work.GetDate(1, when);
                else
                    m_work.GetTime(1, when);
                m_dateTime->setText(QString::fromStdString(FormatDateTimeText(when, m_dateTime->IsDateMode())));
                m_dateTime->SetChanged(in.changed != 0);
            }
            if (value) {
                m_value->setText(QString::number(in.Value()));
                m_value->SetChanged(in.changed != 0);
            }
        }
        field.edit->setVisible(field.shown);
        field.combo->setVisible(field.shown);
        if (!field.shown)
            continue;
        // In a full refresh a list filled for the same kind is kept, which saves rebuilding it at
        // every Next or Prev. A refresh of this input alone always rebuilds it.
        if (field.choiceKind != spec.choiceKind || field.combo->count() == 0 || !m_loading) {
            field.choiceKind = spec.choiceKind;
            FillFieldList(field, in.type, f, false, spec.inputAlpha);
        }
        // Word 4 is shown as 5. If the list has no entry with that value, nothing is selected but
        // the edit still shows the number.
        const int number = NumberOfWord(in.Word(f));
        field.edit->setText(QString::number(number));
        field.combo->SetCurSel(field.combo->FindItemByValue(number));
        field.edit->SetChanged(in.changed != 0);
    }
    const int type = in.type;
    // An empty input and a comparison have no on/off condition that could be inverted.
    const bool noCondition = type == 0 || UPLEditRules::IsComparisonType(type);
    m_inverts[size_t(input)]->setEnabled(!noCondition);
    const uint8_t bit = input == 0 ? UPLLogic::InvertA : UPLLogic::InvertB;
    // In a comparison the bits of logic are not read as invert flags, so both boxes are shown
    // unchecked whatever the byte holds.
    m_inverts[size_t(input)]->SetCheck(!m_work.IsComparison() && (m_work.logic & bit) ? 1 : 0);
    m_inverts[size_t(input)]->SetModified((input == 0 ? m_work.invertAChanged : m_work.invertBChanged) != 0);

    const bool hasA = m_work.inputs[0].type != UPLInputType::None;
    for (QWidget* group : m_groups)
        group->setEnabled(hasA);
    // While input B has a comparison type its own type list is locked, but the operator list stays
    // usable, so that is where such a statement is changed.
    m_inputTypes[1]->setEnabled(hasA && !UPLEditRules::IsComparisonType(m_work.inputs[1].type));
    m_operator->setEnabled(hasA);
    m_outputType->setEnabled(hasA);
}

// fromLoad says whether the words in m_work belong to the current output type. Callers pass false
// right after the type changed, and true when the words are valid and must survive the redraw.
void CDlgUPLEdit::RefreshOutputControls(bool fromLoad)
{
    const int type = m_work.output.type;
    m_outputType->SetCurSel(m_outputType->FindItemByValue(type));
    for (int f = 0; f < 3; ++f) {
        DataField& field = m_outputFields[size_t(f)];
        const UPLField spec = GetUPLOutputFieldLabel(type, f);
        field.labelText = spec.label;
        field.label->setText(QString::fromLatin1(spec.label));
        field.label->setVisible(spec.shown);
        const bool fileName = spec.shown && spec.choiceKind == UPLChoice::FileName;
        if (f == 0)
            m_fileList->setVisible(fileName);
        field.shown = spec.shown && !fileName;
        // For these fields the number itself tells the operator nothing: they hold a state or a
        // dim level, so only the list with its texts is shown.
        const bool listOnly = (f == 1 && type == UPLOutputType::SetHeadsetTransferState) ||
                              (f == 2 && (type == UPLOutputType::DimCrosspointVolume ||
                                          type == UPLOutputType::SetTalkKeyLEDState ||
                                          type == UPLOutputType::SetListenKeyLEDState));
        LayoutOutputNumberEdit(field, !listOnly);
        field.edit->setVisible(field.shown && !listOnly);
        field.combo->setVisible(field.shown);
        if (fileName) {
            FillFileList();
            continue;
        }
        if (!field.shown)
            continue;
        // Compared before choiceKind is overwritten on the next line; the other way round a change
        // would never be seen.
        const bool kindChanged = field.choiceKind != spec.choiceKind;
        field.choiceKind = spec.choiceKind;
        FillFieldList(field, type, f, true, spec.inputAlpha);
        // A number chosen for one kind of item means nothing for another, so the word goes back to
        // 0, which shows as 1.
        if (!fromLoad && kindChanged && m_work.GetOutputWord(f) != 0)
            m_work.SetOutputWord(f, 0);
        // A stored word the list has no entry for stays as it is: the field
        // shows its number with no entry chosen, and only the operator's
        // own choice changes it.
        const int number = NumberOfWord(m_work.GetOutputWord(f));
        // The text is set even where the edit is hidden, because ValidateOutputNumber reads it for
        // list-only fields too and must find it equal to the stored number.
        field.edit->setText(QString::number(number));
        field.combo->SetCurSel(field.combo->FindItemByValue(number));
        field.edit->SetChanged(m_work.outputChanged != 0);
    }
}

void CDlgUPLEdit::LayoutOutputNumberEdit(DataField& field, bool editShown)
{
    // Returns when the layout is already as wanted. Otherwise the list is taken out of the grid
    // and put back, over columns 1 and 2 when the edit is hidden and in column 2 alone when it is
    // shown.
    if (field.editHidden == !editShown || !field.grid)
        return;
    field.editHidden = !editShown;
    field.grid->removeWidget(field.combo);
    if (editShown)
        field.grid->addWidget(field.combo, field.row, 2);
    else
        field.grid->addWidget(field.combo, field.row, 1, 1, 2);
}

void CDlgUPLEdit::FillFileList()
{
    m_fileList->ResetContent();
    const std::string directory = CurrentPreferences().general.SetupFilesDirectory;
    std::error_code error;
    std::vector<std::string> names;
    if (!directory.empty()) {
        // Given an error code, the iterator starts at its end when the directory cannot be opened,
        // so the list is left empty instead of an exception being thrown.
        for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
            const std::string name = entry.path().filename().string();
            // Only names the 12-character field can hold are offered.
            if (entry.is_regular_file(error) && UPLEditRules::IsLoadFileName(name))
                names.push_back(name);
        }
    }
    // Directory order is unspecified, so the names are sorted; the order is by character code,
    // which puts capitals before small letters.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        m_fileList->AddItem(0, QString::fromStdString(name));
    // A stored name that is no bare file name matches no entry.
    const std::string stored = m_work.output.FileName();
    int selected = -1;
    // MatchFixedString ignores case, so a stored name that differs from the file's only in
    // capitals still finds its entry.
    if (UPLEditRules::IsLoadFileName(stored))
        selected = m_fileList->findText(QString::fromStdString(stored), Qt::MatchFixedString);
    m_fileList->SetCurSel(selected);
    // With no entry chosen, the text of an earlier selection must not stay in the box.
    if (selected < 0)
        m_fileList->setEditText(QString());
}

// The sentence is built from m_work, so it describes the unsaved state. The cursor goes to the
// start because a long sentence would otherwise be scrolled to its end.
void CDlgUPLEdit::RefreshDescription()
{
    std::string text;
    GetUPLStatementSentence(m_work, text, UPLTextSourceOf(m_doc, m_alphaSize));
    m_sentence->setText(QString::fromStdString(text));
    m_sentence->setCursorPosition(0);
}

// Any one of the three conditions locks the statement. The second depends on m_number, so the
// answer can change with Next and Prev, and the handlers ask again at every change.
bool CDlgUPLEdit::IsEditLocked() const
{
    const UserRights& rights = CurrentRights();
    return IsViewOrServerState() || rights.IsItemRestrictedInTable(m_number, 12) ||
           !rights.IsRightHeld("UPL.Definition");
}

// Leaves the three output number fields alone: their lock also depends on the target's rights and
// is set by ApplyOutputTargetLocks, which has to be called as well.
void CDlgUPLEdit::ApplyEditLock()
{
    const bool locked = IsEditLocked();
    m_comment->setReadOnly(locked);
    m_enabled->SetReadOnly(locked);
    for (CZunComboBoxEx* combo : {m_inputTypes[0], m_inputTypes[1], m_operator, m_outputType, m_fileList})
        combo->SetLockedAll(locked);
    for (auto& fields : m_inputFields)
        for (DataField& field : fields) {
            field.edit->setReadOnly(locked);
            field.combo->SetLockedAll(locked);
        }
    m_dateTime->setReadOnly(locked);
    m_value->setReadOnly(locked);
    for (CZunCheckBox* box : m_inverts)
        box->SetReadOnly(locked);
}

void CDlgUPLEdit::ApplyOutputTargetLocks()
{
    const bool locked = IsEditLocked();
    const int type = m_work.output.type;
    const int target = UPLEditRules::OutputTargetField(type);
    bool targetRestricted = false;
    if (target >= 0) {
        // "ALL" or "NONE" is no single item, so it is not looked up in the rights and does not
        // count as restricted.
        const uint16_t word = m_work.GetOutputWord(target);
        targetRestricted = word != kUPLAllOrNone &&
                           !UPLEditRules::IsOutputNumberAllowed(type, target, NumberOfWord(word), CurrentRights());
    }
    for (int f = 0; f < 3; ++f) {
        DataField& field = m_outputFields[size_t(f)];
        field.edit->SetMarked(f == target && targetRestricted);
        // The other fields of a restricted target are not the user's to change.
        const bool readOnly = locked || (f != target && target >= 0 && targetRestricted);
        // A restricted target field itself stays open, so the user can move the statement to a
        // number he may use. That choice calls this method again, which then opens the other
        // fields.
        field.edit->setReadOnly(readOnly);
        field.combo->SetLockedAll(readOnly);
    }
}

// ---------------------------------------------------------------- operator's changes

void CDlgUPLEdit::ChangeMade()
{
    // Changes made by a full refresh are drawn from the statement and do not count as the
    // operator's.
    if (m_loading)
        return;
    m_dirty = true;
    RefreshDescription();
}

// The choice goes through ChooseInputType, which may touch more of m_work than this one type. So
// the whole dialog is redrawn, not just this input, and the redraw also brings the sentence up to
// date, which is why m_dirty is set directly here.
void CDlgUPLEdit::OnInputTypeChosen(int input)
{
    CZunComboBoxEx* list = m_inputTypes[size_t(input)];
    const int index = list->GetCurSel();
    if (IsEditLocked() || index < 0) {
        RefreshInputControls(input);
        return;
    }
    const bool changed = UPLEditRules::ChooseInputType(m_work, input, uint8_t(list->GetItemValue(index)));
    if (changed)
        m_dirty = true;
    RefreshAllControls(false);
    ApplyOutputTargetLocks();
    // A new type for input B: the focus moves on to its data.
    if (changed && input == 1)
        focusNextChild();
}

void CDlgUPLEdit::OnOperatorChosen()
{
    const int index = m_operator->GetCurSel();
    // The conditions are tested in order, so ChooseOperator does not touch m_work when the
    // statement is locked or nothing is selected. The refresh below then shows the former
    // operator.
    if (!IsEditLocked() && index >= 0 && UPLEditRules::ChooseOperator(m_work, uint8_t(m_operator->GetItemValue(index))))
        m_dirty = true;
    RefreshAllControls(false);
}

void CDlgUPLEdit::OnInvertClicked(int input)
{
    // The box has already flipped when clicked arrives, so GetCheck is the wanted state. If it is
    // not taken over, the refresh below puts the box back.
    if (!IsEditLocked() && UPLEditRules::SetInvert(m_work, input, m_inverts[size_t(input)]->GetCheck() != 0))
        ChangeMade();
    RefreshInputControls(input);
}

void CDlgUPLEdit::OnEnabledClicked()
{
    if (IsEditLocked()) {
        // The click has already changed the box; it is set back to what the statement holds.
        m_enabled->SetCheck(m_work.enabled ? 1 : 0);
        return;
    }
    m_work.enabled = m_enabled->GetCheck() ? 1 : 0;
    m_work.enabledChanged = 1;
    m_work.SetModified();
    m_enabled->SetModified(true);
    ChangeMade();
}

void CDlgUPLEdit::OnOutputTypeChosen()
{
    const int index = m_outputType->GetCurSel();
    bool changed = false;
    // Four ways to refuse a choice, all answered by selecting the former type. ChooseOutputType
    // comes last because it is the one that changes m_work; its changed flag tells a new type from
    // the same one chosen again.
    if (IsEditLocked() || index < 0 || m_outputType->IsItemUnavailable(index) ||
        !UPLEditRules::ChooseOutputType(m_work, uint8_t(m_outputType->GetItemValue(index)), changed)) {
        m_outputType->SetCurSel(m_outputType->FindItemByValue(m_work.output.type));
        return;
    }
    if (changed) {
        m_dirty = true;
        // This first pass fills the lists for the new type, which the search for a selectable
        // entry below depends on.
        RefreshOutputControls(false);
        // Each list starts at its first entry the user may choose.
        for (int f = 0; f < 3; ++f) {
            DataField& field = m_outputFields[size_t(f)];
            if (!field.shown)
                continue;
            // With the entries 1 and 2 grayed and 3 free, the field starts at 3 and word 2 is
            // stored. A list with nothing selectable keeps the word the refresh left.
            const int first = field.combo->FindFirstSelectable();
            if (first < 0)
                continue;
            const int number = field.combo->GetItemValue(first);
            field.combo->SetCurSel(first);
            field.edit->setText(QString::number(number));
            m_work.SetOutputWord(f, WordOfNumber(number));
        }
        // Redraws with the words just chosen. Passing true makes it keep them.
        RefreshOutputControls(true);
        RefreshDescription();
    }
    ApplyOutputTargetLocks();
}

void CDlgUPLEdit::OnFileChosen()
{
    const int index = m_fileList->GetCurSel();
    const std::string name = index >= 0 ? m_fileList->itemText(index).toStdString() : std::string();
    if (IsEditLocked() || !UPLEditRules::IsLoadFileName(name)) {
        // Rebuilding the list brings back the selection of the stored name.
        FillFileList();
        return;
    }
    if (name == m_work.output.FileName())
        return;
    // Clearing the whole field first leaves no tail of a longer former name behind a shorter one.
    // The copy fits, as IsLoadFileName has turned away names too long for the field.
    m_work.output.data.fill(0);
    std::copy(name.begin(), name.end(), m_work.output.data.begin());
    m_work.outputChanged = 1;
    m_work.SetModified();
    ChangeMade();
}

void CDlgUPLEdit::OnInputNumberChosen(int input, int field)
{
    CZunComboBoxEx* combo = m_inputFields[size_t(input)][size_t(field)].combo;
    const int index = combo->GetCurSel();
    if (!IsEditLocked() && index >= 0) {
        const int number = combo->GetItemValue(index);
        // The setter returns false when the word is not changed, so choosing the same entry again
        // does not make the statement dirty.
        if (m_work.SetInputWord(input, field, WordOfNumber(number)))
            ChangeMade();
    }
    // Also brings the number edit into line with the list, whichever way the choice went.
    RefreshInputControls(input);
}

void CDlgUPLEdit::OnOutputNumberChosen(int field)
{
    CZunComboBoxEx* combo = m_outputFields[size_t(field)].combo;
    const int index = combo->GetCurSel();
    if (!IsEditLocked() && index >= 0) {
        const int number = combo->GetItemValue(index);
        if (m_work.SetOutputWord(field, WordOfNumber(number)))
            ChangeMade();
    }
    // Passing true keeps the words of the other fields. The locks follow, because the new number
    // may be the target and decide whether those fields may be changed.
    RefreshOutputControls(true);
    ApplyOutputTargetLocks();
}

// ---------------------------------------------------------------- validation

bool CDlgUPLEdit::ValidateInputNumber(int input, int f)
{
    DataField& field = m_inputFields[size_t(input)][size_t(f)];
    // A hidden field holds left-over text of another type, and a locked one cannot have been
    // changed, so neither is checked.
    if (m_cancelling || !field.shown || IsEditLocked())
        return true;
    int number = 0;
    const int stored = NumberOfWord(m_work.inputs[size_t(input)].Word(f));
    // The text must be a number and that number must be in the list: with entries 1 to 64, both
    // "65" and "0" are refused.
    if (ReadNumber(field.edit->text(), number) && HasEntry(*field.combo, number)) {
        if (number != stored && m_work.SetInputWord(input, f, WordOfNumber(number))) {
            field.edit->SetChanged(true);
            ChangeMade();
        }
        field.combo->SetCurSel(field.combo->FindItemByValue(number));
        return true;
    }
    // After the message the stored number is put back in both controls and the focus returned, so
    // the field and m_work agree again before the operator goes on.
    ShowMessage(FormatText(StringText(kStrInvalidEntry), {field.labelText}), PromptButtons::Ok, PromptIcon::Warning);
    field.edit->setText(QString::number(stored));
    field.combo->SetCurSel(field.combo->FindItemByValue(stored));
    field.edit->setFocus(Qt::OtherFocusReason);
    return false;
}

bool CDlgUPLEdit::ValidateOutputNumber(int f)
{
    DataField& field = m_outputFields[size_t(f)];
    if (m_cancelling || !field.shown || IsEditLocked())
        return true;
    const int stored = NumberOfWord(m_work.GetOutputWord(f));
    int number = 0;
    const bool read = ReadNumber(field.edit->text(), number);
    // The stored number passes before the rights and the list are asked. A statement whose target
    // is restricted or no longer listed can thus still be saved after a change elsewhere.
    if (read && number == stored)
        return true;
    // Unreadable text counts as allowed, so that it gets the "invalid entry" message; "restricted"
    // is kept for a real number the rights refuse.
    const bool allowed = !read || UPLEditRules::IsOutputNumberAllowed(m_work.output.type, f, number, CurrentRights());
    if (read && allowed && HasEntry(*field.combo, number)) {
        if (m_work.SetOutputWord(f, WordOfNumber(number))) {
            field.edit->SetChanged(true);
            ChangeMade();
        }
        field.combo->SetCurSel(field.combo->FindItemByValue(number));
        ApplyOutputTargetLocks();
        return true;
    }
    const std::string text =
        allowed ? FormatText(StringText(kStrInvalidEntry), {field.labelText})
                : FormatText(StringText(kStrRestricted), {field.labelText, std::to_string(number)});
    ShowMessage(text, PromptButtons::Ok, PromptIcon::Warning);
    field.edit->setText(QString::number(stored));
    field.combo->SetCurSel(field.combo->FindItemByValue(stored));
    field.edit->setFocus(Qt::OtherFocusReason);
    ApplyOutputTargetLocks();
    return false;
}

bool CDlgUPLEdit::ReadTargetDateTime()
{
    // isHidden tells whether this edit itself was hidden, whereas isVisible would also be false
    // while the dialog is not yet on screen.
    if (m_cancelling || m_dateTime->isHidden() || IsEditLocked())
        return true;
    std::string text = m_dateTime->text().toStdString();
    std::time_t value = 0;
    const bool dateMode = m_dateTime->IsDateMode();
    std::time_t stored = 0;
    if (dateMode)
        m_work.GetDate(1, stored);
    else
        m_work.GetTime(1, stored);
    // Text that does not parse is replaced by the stored date or time, and the focus goes back to
    // the edit.
    if (!DDX_DateTimeText(true, dateMode, text, value)) {
        m_dateTime->setText(QString::fromStdString(FormatDateTimeText(stored, dateMode)));
        m_dateTime->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Equal values are not written, so leaving the field untouched does not mark the statement as
    // changed.
    if (value != stored && (dateMode ? m_work.SetDate(1, value) : m_work.SetTime(1, value))) {
        m_dateTime->SetChanged(true);
        ChangeMade();
    }
    return true;
}

bool CDlgUPLEdit::ReadTargetValue()
{
    if (m_cancelling || m_value->isHidden() || IsEditLocked())
        return true;
    int64_t value = 0;
    // Checked in 64 bits before narrowing: 4294967296 is refused here, where a cast to 32 bits
    // would turn it into 0.
    if (!ParseDecimalField(m_value->text().trimmed().toStdString(), value) || value < 0 || value > 0xFFFFFFFFLL) {
        m_value->setText(QString::number(m_work.inputs[1].Value()));
        m_value->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (m_work.SetTargetValue(uint32_t(value))) {
        m_value->SetChanged(true);
        ChangeMade();
    }
    return true;
}

// Checks fields in a fixed order and stops at the first failure, so the operator gets one message
// and the focus stays on the field it is about.
bool CDlgUPLEdit::ValidateAll()
{
    // The check on leaving the field has just failed and has already told the operator. The flag
    // is used up here, so this press of the button ends without a second message and the next one
    // checks afresh.
    if (m_focusLossFailed) {
        m_focusLossFailed = false;
        return false;
    }
    // A check may move the focus or open a message box; while this is set the event filter posts
    // no further checks for that.
    m_validating = true;
    bool ok = ReadTargetDateTime() && ReadTargetValue();
    for (int input = 0; input < 2 && ok; ++input)
        for (int f = 0; f < 2 && ok; ++f)
            ok = ValidateInputNumber(input, f);
    // Output fields are checked only in a changed statement. An accepted change to an input above
    // sets m_dirty too, so it brings them in.
    for (int f = 0; f < 3 && ok && m_dirty; ++f)
        ok = ValidateOutputNumber(f);
    m_validating = false;
    RefreshDescription();
    return ok;
}

// Returns 0 when the statement is stored, or the id of the control that needs the operator's
// attention. All questions come before the first change to the document, so a refusal leaves it as
// it was.
int CDlgUPLEdit::CommitStatement()
{
    // Online, a VOX condition on a port whose card has no VOX is a question.
    if (ListViewFrame* frame = &CurrentListViewFrame(); frame->AppMode() == kAppModeOnline) {
        for (int input = 0; input < 2; ++input) {
            const UPLInput& in = m_work.inputs[size_t(input)];
            const int port = in.Word(0) + 1;
            if (in.type == kVoxInputType && !m_doc.IsPortCardFlag4(port) &&
                ShowMessage(VoxNotSupportedQuestion(port), PromptButtons::YesNo,
                            PromptIcon::Question) != AnswerYes)
                return input == 0 ? kListA1 : kListB1;
        }
    }
    // Its own stored version is skipped: only another statement conflicts.
    int number = m_number;
    // The search compares the edited copy, so a conflict is found before it is stored. The output
    // type gets the focus, since the conflict is about the output operation.
    if (m_doc.FindDuplicateUPLStatement(&m_work, number)) {
        ShowMessage(StringText(kStrDuplicate), PromptButtons::Ok, PromptIcon::Error);
        return kOutputType;
    }
    // The marks count from 0, so statement 5 has mark 4. It can be cleared because the search has
    // just found no duplicate.
    if (m_number >= 1 && m_number <= m_doc.m_uplDuplicateMarks.GetSize())
        m_doc.m_uplDuplicateMarks.SetAt(m_number - 1, false);
    // A comment the operator left as it was shown keeps its stored bytes,
    // whatever padding or bytes it holds.
    std::string comment = m_work.comment;
    // The edited text is padded with blanks to the fixed comment size, the form in which comments
    // are stored.
    if (m_comment->text() != m_commentShown) {
        StoredText(m_comment->text(), comment);
        comment.resize(CUPLStatement::kCommentSize, ' ');
    }
    // Compares the stored forms, so a comment typed anew with the same result is not marked as
    // changed.
    if (comment != m_work.comment) {
        m_work.comment = comment;
        m_work.commentChanged = 1;
        m_work.SetModified();
    }
    // The undo record is made while the document still holds the former statement; after the
    // assignment below the old contents would be gone.
    ListViewFrame& frame = CurrentListViewFrame();
    frame.PushUndoRecord(
        std::make_unique<CUndoObject>(m_doc, ItemSpecOf(ItemKind::UPLStatement, m_number), nullptr, frame.GetUndoFrame()));
    if (CUPLStatement* stored = m_doc.m_uplStatements.Get(m_number))
        *stored = m_work;
    return 0;
}

// Must run after the commit and before m_number moves on, or the row would show the old text or
// the wrong statement.
void CDlgUPLEdit::RewriteOwnerRow()
{
    if (!m_owner)
        return;
    std::string text;
    if (m_owner->GetRowText(m_number, text))
        m_owner->TheList()->SetRowTextByKey(m_number, text);
}

// Shared by Done, Next and Prev: true means the dialog may close or move. An unchanged statement
// is neither written nor given an undo record.
bool CDlgUPLEdit::ValidateAndCommit()
{
    if (!ValidateAll())
        return false;
    if (m_dirty) {
        if (const int control = CommitStatement()) {
            // Puts the focus where CommitStatement found the trouble. An id without a control is
            // passed over, but the dialog stays open all the same.
            if (QWidget* w = Control(control))
                w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void CDlgUPLEdit::OnDone()
{
    // Makes Enter repeat the button used last; OnNavigate does the same for Next and Prev, so a
    // run of statements can be walked with Enter.
    m_done->setDefault(true);
    if (!ValidateAndCommit())
        return;
    RewriteOwnerRow();
    done(kDone);
}

void CDlgUPLEdit::OnNavigate(bool next)
{
    (next ? m_next : m_prev)->setDefault(true);
    if (!ValidateAndCommit())
        return;
    if (m_owner) {
        RewriteOwnerRow();
        CZunListCtrl* list = m_owner->TheList();
        // The list is given the number less 1 and its answer gets 1 added: from statement 5 it is
        // called with 4, and an answer of 5 leads to statement 6. A negative answer means no row
        // to go to, and the same statement is loaded again.
        const int key = next ? list->SelectNext(m_number - 1, false) : list->SelectPrev(m_number - 1, false);
        if (key >= 0) {
            m_number = key + 1;
            // The view's place and the status bar follow the row moved to.
            m_owner->AnnounceSelection();
        }
    }
    // Loading also clears m_dirty, so the commit just made is not repeated. The locks below are
    // set anew because the rights can differ from statement to statement.
    LoadStatement();
    m_comment->setFocus();
    ApplyEditLock();
    ApplyOutputTargetLocks();
}

// ---------------------------------------------------------------- messages

QPushButton* CDlgUPLEdit::DefaultButton() const
{
    // Cancel is left out, so Enter in a field cannot be led to it. Done stands in when none of the
    // three is the default.
    for (QPushButton* button : {m_prev, m_next, m_done})
        if (button->isDefault())
            return button;
    return m_done;
}

intptr_t CDlgUPLEdit::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Enter in a field: the focus moves to the default button, which checks
    // the field left; the message comes again and, when the check passed,
    // runs the button. One press is enough.
    if (msg == CtlMsg::FieldEnter && lParam == kEnterPressed && !m_validating) {
        QPushButton* button = DefaultButton();
        m_focusLossFailed = false;
        button->setFocus(Qt::OtherFocusReason);
        // The focus change above makes the event filter post the check of the field left, so this
        // message queues behind it and finds the result in m_focusLossFailed. With the focus
        // already on the button there is no check and the flag stays false.
        PostToWidget(this, CtlMsg::FieldEnter, wParam, kEnterReposted);
        return 0;
    }
    if (msg == CtlMsg::FieldEnter && lParam == kEnterReposted) {
        // A failed check uses up this Enter. Clearing the flag lets the next press start again.
        if (m_focusLossFailed)
            m_focusLossFailed = false;
        else if (QWidget* focus = focusWidget(); focus == DefaultButton() && focus->isEnabled())
            DefaultButton()->click();
        return 0;
    }
    if (msg == CtlMsg::FieldEnter && !m_validating) {
        const int id = int(wParam);
        // Stays true for an id that belongs to none of the checked fields, so such a message
        // clears an earlier failure.
        bool ok = true;
        for (int input = 0; input < 2; ++input)
            for (int f = 0; f < 2; ++f)
                if (id == kNumberEditIds[input][f])
                    ok = ValidateInputNumber(input, f);
        for (int f = 0; f < 3; ++f)
            if (id == kOutputEditIds[f])
                ok = ValidateOutputNumber(f);
        if (id == kDateTime)
            ok = ReadTargetDateTime();
        if (id == kValue)
            ok = ReadTargetValue();
        m_focusLossFailed = !ok;
        return 0;
    }
    if (msg == CtlMsg::FieldEscape) {
        // Escape closes like the Cancel button, with the flag raised first so that no check runs
        // on the way out.
        m_cancelling = true;
        done(kCancel);
        return 0;
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}

bool CDlgUPLEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a number field checks it, unless the focus went to another
    // window, a menu or a pop-up (a message box of the check itself).
    if (event->type() == QEvent::FocusOut && !m_validating && !m_cancelling) {
        if (LeavesForAnotherControl(*static_cast<QFocusEvent*>(event))) {
            // The check is posted and not run here, so that the focus change is complete before a
            // message box opens or the focus is sent back.
            if (auto* widget = qobject_cast<QWidget*>(watched))
                PostToWidget(this, CtlMsg::FieldEnter, uintptr_t(ControlIdOf(widget)), kFocusLeft);
        }
    }
    // The event is only watched: unless the base class filters it, the edit still handles its own
    // loss of focus.
    return CZunDialog::eventFilter(watched, event);
}
