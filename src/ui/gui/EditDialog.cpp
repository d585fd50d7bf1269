/*
 * Carries an item through the edit cycle: a derived LoadItem shows it, the field handlers collect
 * accepted values and set m_modified, and Next, Prev or Done run DoDataExchange and then
 * ApplyChanges before the row or the dialog changes. The input port is judged when its field loses
 * the focus, the output port both then and on each save. A refusal on losing the focus is kept in
 * m_pendingError, which blocks the next save once. Derived dialogs create their fields before
 * OnInitDialog, which fills the pick lists and sets the Tab order.
 */
#include "ui/gui/EditDialog.h"

#include <algorithm>
#include <vector>

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "icom/IcomObject.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/EditDialogRules.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ListView.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// Navigation buttons are built as report-everything buttons and become plain
// push buttons once the dialog opens.
constexpr uint32_t kNavigationBuiltFlags = 144;
constexpr uint32_t kNavigationOpenFlags = ButtonMouse::Standard;

CResSpec ItemSpecOf(int kind, int number)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    return spec;
}

std::string AnyText() { return StringText(EditStr::Any, "ANY"); }

// The controls Tab reaches, in the order the layout shows them: a grid row
// by row and left to right, a box in its own order, a group box through its
// own layout. Controls are made where the dialog needs them (the base's port
// fields before a derived dialog's groups), so their making order is no
// reading order.
void CollectInLayoutOrder(QLayout& layout, std::vector<QWidget*>& controls)
{
    struct Placed {
        int row;
        int column;
        QLayoutItem* item;
    };
    std::vector<Placed> placed;
    auto* grid = qobject_cast<QGridLayout*>(&layout);
    for (int i = 0; i < layout.count(); ++i) {
        // Outside a grid each item gets row 0 and its index as column, so the sort below leaves a
        // box layout in its own order.
        int row = 0, column = i, rowSpan = 1, columnSpan = 1;
        if (grid)
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        placed.push_back({row, column, layout.itemAt(i)});
    }
    // Cells (1,0), (0,1), (0,0) come out as (0,0), (0,1), (1,0). Items that share a cell keep the
    // order in which they were added, since the sort is stable.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const Placed& p : placed) {
        // A widget can be collected itself and also be searched for children, as with a checkable
        // group box. Spacers are neither widget nor layout and drop out.
        if (QWidget* widget = p.item->widget()) {
            if (widget->focusPolicy() & Qt::TabFocus)
                controls.push_back(widget);
            if (widget->layout())
                CollectInLayoutOrder(*widget->layout(), controls);
        } else if (QLayout* inner = p.item->layout()) {
            CollectInLayoutOrder(*inner, controls);
        }
    }
}

} // namespace

// ---------------------------------------------------------------- combo sink

void ZunComboItemSink::SetRedraw(bool on) { m_combo.setUpdatesEnabled(on); }
void ZunComboItemSink::ResetContent() { m_combo.ResetContent(); }
int ZunComboItemSink::GetCount() const { return m_combo.count(); }
void ZunComboItemSink::SortByText()
{
    if (m_combo.count() > 1)
        m_combo.SortByText(0, m_combo.count() - 1);
}

int ZunComboItemSink::AddEntry(int position, uint32_t data, std::string_view text, int state)
{
    // A state other than the two restricted ones leaves the entry without a flag. A negative
    // position selects AddItem instead of an insertion at a fixed place.
    int flags = 0;
    if (state == kComboStateRestricted)
        flags = EntryFlag::Restricted;
    else if (state == kComboStateRestrictedAlt)
        flags = EntryFlag::Unavailable;
    const QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (position < 0)
        return m_combo.AddItem(int(data), shown, flags);
    return m_combo.InsertItem(position, int(data), shown, flags);
}

// ---------------------------------------------------------------- construction

CEditDialog::CEditDialog(uint16_t templateId, CMEROeditDoc& doc, CListView* owner, QWidget* parent)
    : CZunDialog(templateId, parent), m_doc(doc), m_owner(owner)
{
    m_alphaSize = CIntercom::Current().GetAlphaSize();

    auto* layout = new QVBoxLayout(this);
    // Derived dialogs must give this widget a layout: the Tab order is collected through layouts,
    // so controls merely parented to it would be missed. It takes the spare height, and the button
    // row below keeps its own.
    m_body = new QWidget(this);
    layout->addWidget(m_body, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    m_prev = new CZunButton(tr("Pre&v"), this, EditDlgIds::kPrev);
    m_next = new CZunButton(tr("Ne&xt"), this, EditDlgIds::kNext);
    m_done = new CZunButton(tr("&Done"), this, EditDlgIds::kDone);
    m_cancel = new CZunButton(tr("&Cancel"), this, EditDlgIds::kCancel);
    for (CZunButton* button : {m_prev, m_next, m_done, m_cancel}) {
        button->SetMouseFlags(kNavigationBuiltFlags);
        buttons->addWidget(button);
    }
    connect(m_next, &QPushButton::clicked, this, &CEditDialog::OnNext);
    connect(m_prev, &QPushButton::clicked, this, &CEditDialog::OnPrev);
    connect(m_done, &QPushButton::clicked, this, &CEditDialog::OnDone);
    connect(m_cancel, &QPushButton::clicked, this, &CEditDialog::OnCancel);
}

// Only stores the item. The controls keep showing the old one until LoadItem runs.
void CEditDialog::SetItem(int kind, int number)
{
    m_itemKind = kind;
    m_itemNumber = number;
}

// Null means either an unknown id or a box this dialog never created, so callers have to test the
// result.
CZunCheckBox* CEditDialog::ScrollCheck(int controlId) const
{
    switch (controlId) {
    case EditDlgIds::kProgramBox:
        return m_programBox;
    case EditDlgIds::kLocalBox:
        return m_localBox;
    case EditDlgIds::kTrunkBox:
        return m_trunkBox;
    case EditDlgIds::kFourthCheck:
        return m_fourthCheck;
    default:
        return nullptr;
    }
}

CNumEdit* CEditDialog::CreateInputPortField()
{
    // A second call returns the existing field. The event filter is what leads to
    // OnInputPortKillFocus; without it typed input would never reach m_inputPort.
    if (!m_inputEdit) {
        m_inputEdit = new CNumEdit(m_body, EditDlgIds::kInputPort);
        m_inputEdit->SetOwnerWindow(this);
        m_inputEdit->setMaxLength(4);
        m_inputEdit->installEventFilter(this);
    }
    return m_inputEdit;
}

CNumEdit* CEditDialog::CreateOutputPortField()
{
    // Built like the input field: one instance, at most four characters, and a focus loss that
    // reaches OnOutputPortKillFocus through the event filter.
    if (!m_outputEdit) {
        m_outputEdit = new CNumEdit(m_body, EditDlgIds::kOutputPort);
        m_outputEdit->SetOwnerWindow(this);
        m_outputEdit->setMaxLength(4);
        m_outputEdit->installEventFilter(this);
    }
    return m_outputEdit;
}

CZunComboBoxEx* CEditDialog::CreateInputPortList()
{
    // The list starts empty and is filled in OnInitDialog, so it has to exist before the dialog
    // opens.
    if (!m_inputList) {
        m_inputList = new CZunComboBoxEx(m_body, EditDlgIds::kInputList);
        connect(m_inputList, &CZunComboBoxEx::selEndOk, this, &CEditDialog::OnInputListSelect);
    }
    return m_inputList;
}

CZunComboBoxEx* CEditDialog::CreateOutputPortList()
{
    if (!m_outputList) {
        m_outputList = new CZunComboBoxEx(m_body, EditDlgIds::kOutputList);
        connect(m_outputList, &CZunComboBoxEx::selEndOk, this, &CEditDialog::OnOutputListSelect);
    }
    return m_outputList;
}

CZunCheckBox* CEditDialog::CreateScrollCheck(int controlId)
{
    // The switch picks the member to fill, so one creation path serves three boxes and a repeated
    // call returns the box already there. The fourth box isn't accepted here, because its caption
    // comes from the caller; it has CreateFourthCheck.
    CZunCheckBox** slot = nullptr;
    QString caption;
    switch (controlId) {
    case EditDlgIds::kProgramBox:
        slot = &m_programBox;
        caption = tr(" &Qorvix");
        break;
    case EditDlgIds::kLocalBox:
        slot = &m_localBox;
        caption = tr(" &Local");
        break;
    case EditDlgIds::kTrunkBox:
        slot = &m_trunkBox;
        caption = tr(" &Trunk");
        break;
    default:
        return nullptr;
    }
    if (!*slot) {
        CZunCheckBox* box = new CZunCheckBox(caption, m_body, controlId);
        box->SetTrackModified(true);
        connect(box, &QAbstractButton::clicked, this, [this, box] { OnCheckClicked(box); });
        *slot = box;
    }
    return *slot;
}

CZunCheckBox* CEditDialog::CreateFourthCheck(const QString& caption)
{
    if (!m_fourthCheck) {
        m_fourthCheck = new CZunCheckBox(caption, m_body, EditDlgIds::kFourthCheck);
        m_fourthCheck->SetTrackModified(true);
        connect(m_fourthCheck, &QAbstractButton::clicked, this, [this] { OnCheckClicked(m_fourthCheck); });
    }
    return m_fourthCheck;
}

QLabel* CEditDialog::CreateStatic(int controlId)
{
    auto* label = new QLabel(m_body);
    label->setTextFormat(Qt::PlainText); // item alphas and descriptions come from outside
    SetControlId(label, controlId);
    return label;
}

// Searches the whole widget tree below the dialog, not just direct children, and returns the first
// match. Callers use a null result to learn that this dialog has no such control.
QWidget* CEditDialog::FindControl(int id) const
{
    for (QWidget* child : findChildren<QWidget*>()) {
        if (ControlIdOf(child) == id)
            return child;
    }
    return nullptr;
}

int CEditDialog::PortCount() const { return m_doc.GetPortCount(0); }

void CEditDialog::SetDefaultButton(int id)
{
    // The stored id does more than mark a button: OnOK runs its command, and the Enter message
    // moves the focus to it. An id that matches none of the three clears every mark.
    m_defaultId = id;
    for (CZunButton* button : {m_prev, m_next, m_done})
        button->SetDefault(ControlIdOf(button) == id);
}

// ---------------------------------------------------------------- initialisation

void CEditDialog::FillPortList(CZunComboBoxEx& list, int variant, int marks)
{
    ZunComboItemSink sink(list);
    m_doc.FillItemCombo(0, sink, m_alphaSize, variant, 0, marks, marks);
}

void CEditDialog::OnInitDialog()
{
    // A dialog object opened again after Cancel would otherwise ignore its fields' focus losses.
    m_closing = false;
    // Tab walks the fields as the dialog shows them, then the navigation
    // buttons; hidden and disabled ones are passed over as they stand.
    std::vector<QWidget*> tabOrder;
    CollectInLayoutOrder(*layout(), tabOrder);
    // Chains neighbours pairwise: A, B, C gives A to B, then B to C.
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    for (CZunButton* button : {m_prev, m_next, m_done})
        button->SetMouseFlags(kNavigationOpenFlags);
    CZunDialog::OnInitDialog();

    // Without a list view there are no rows to walk, so Enter falls to Done.
    if (m_owner) {
        SetDefaultButton(EditDlgIds::kNext);
    } else {
        m_prev->setEnabled(false);
        m_next->setEnabled(false);
        SetDefaultButton(EditDlgIds::kDone);
    }
    // The blank entry with value 0 is inserted after the fill so that it stands ahead of the
    // ports. It lets SelectListValue show port 0.
    if (m_inputList) {
        FillPortList(*m_inputList, 1, 0);
        m_inputList->InsertItem(0, 0, QString(), 0);
        m_inputList->SetValidateSelection(true);
    }
    // m_pickListOption and m_outputRights are read here, so a derived dialog must set them before
    // it calls this base method. A later change doesn't alter the list.
    if (m_outputList) {
        FillPortList(*m_outputList, m_pickListOption ? 1 : 0, m_outputRights ? 1 : 0);
        m_outputList->SetValidateSelection(true);
        m_outputList->InsertItem(0, 0, QString(), 0);
    }
}

void CEditDialog::ResetPortCombo()
{
    if (m_inputEdit)
        m_inputEdit->Modes().anyShortcut = true;
    // Position 1 lies just behind the blank entry that OnInitDialog inserts, so this has to run
    // after it.
    if (m_inputList)
        m_inputList->InsertItem(1, kAnyInputPort, QString::fromStdString(AnyText()), 0);
    m_anyAllowed = true;
}

void CEditDialog::FocusFirstField()
{
    // Candidates are tried in a fixed order: input port, output port, then the alpha field if it
    // is enabled or else the description, then the two alternates. The choice is kept, so an alpha
    // field disabled later doesn't change it. If nothing matches, the id stays -1 and the next
    // call searches again.
    if (m_firstFieldId < 0) {
        QWidget* outputAlpha = FindControl(EditDlgIds::kOutputAlpha);
        const int alphaOrDescription =
            outputAlpha && outputAlpha->isEnabled() ? EditDlgIds::kOutputAlpha : EditDlgIds::kDescription;
        for (int id : {EditDlgIds::kInputPort, EditDlgIds::kOutputPort, alphaOrDescription,
                       EditDlgIds::kFirstFieldAlt1, EditDlgIds::kFirstFieldAlt2}) {
            if (FindControl(id)) {
                m_firstFieldId = id;
                break;
            }
        }
    }
    QWidget* field = m_firstFieldId >= 0 ? FindControl(m_firstFieldId) : nullptr;
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
}

void CEditDialog::GetBadInputNumberText(std::string& text) { text = StringText(EditStr::BadInputNumber); }
void CEditDialog::GetBadOutputNumberText(std::string& text) { text = StringText(EditStr::BadOutputNumber); }

int CEditDialog::ApplyChanges()
{
    // The record is built from the item's kind and number, so both must still name the edited
    // item. Navigate therefore calls this before it moves m_itemNumber.
    ListViewFrame& frame = CurrentListViewFrame();
    frame.PushUndoRecord(
        std::make_unique<CUndoObject>(m_doc, ItemSpecOf(m_itemKind, m_itemNumber), nullptr, frame.GetUndoFrame()));
    return 0;
}

void CEditDialog::RefreshScrollChecks(int kind)
{
    if (!IsScrollCapableKind(kind))
        return;
    // The cast gives null for a missing item as well as for one without scroll flags; the boxes
    // are then worked out from zero flags.
    const auto* object = dynamic_cast<const CScrollableIcomObject*>(m_doc.FindItem(ItemSpecOf(kind, m_itemNumber)));
    const uint8_t flags = object ? object->scrollFlags : 0;
    const uint8_t changed = object ? object->scrollChanged : 0;
    const UserRights& rights = CurrentRights();
    // Number 0 stands for no item and is never looked up in the restriction table.
    const bool restricted =
        m_itemNumber != 0 && rights.IsItemRestrictedInTable(m_itemNumber, ResourceTypeToRestrictionTable(kind));
    const std::pair<CZunCheckBox*, ScrollBox> boxes[] = {
        {m_localBox, ScrollBox::Local}, {m_trunkBox, ScrollBox::Trunk}, {m_programBox, ScrollBox::Program}};
    for (const auto& [box, which] : boxes) {
        if (!box)
            continue;
        const ScrollBoxLook look = ScrollBoxLookOf(which, flags, changed, restricted,
                                                   rights.IsResourceAccessAllowed(kind, ScrollBoxAccess(which)));
        // Each setter repaints only on a change.
        box->SetCheck(look.checked ? 1 : 0);
        box->SetModified(look.modified);
        box->SetReadOnly(look.locked);
    }
}

void CEditDialog::ApplyScrollChecks(int kind)
{
    if (!IsScrollCapableKind(kind))
        return;
    auto* object = dynamic_cast<CScrollableIcomObject*>(m_doc.FindItem(ItemSpecOf(kind, m_itemNumber)));
    // With no scrollable item there is nothing to write. Below, a box the dialog didn't create
    // leaves its flag untouched.
    if (!object)
        return;
    // An unchecked box keeps the item out of that list: its bit is set. The
    // object leaves a bit that already has the value alone.
    if (m_localBox)
        object->SetLocalScrollFlag(m_localBox->GetCheck() ? 0 : 1, 1);
    if (m_trunkBox)
        object->SetTrunkScrollFlag(m_trunkBox->GetCheck() ? 0 : 1, 1);
    if (m_programBox)
        object->SetProgramScrollFlag(m_programBox->GetCheck() ? 0 : 1, 1);
}

// ---------------------------------------------------------------- data exchange

void CEditDialog::SelectListValue(CZunComboBoxEx* list, int value)
{
    // A value that isn't in the list leaves the current selection as it is.
    if (!list)
        return;
    const int index = list->FindItemByValue(value);
    if (index >= 0)
        list->SetCurSel(index);
}

bool CEditDialog::DoDataExchange(bool saving)
{
    // A field refused on losing the focus has already shown its message and put the old value
    // back. This save fails once so that the Next or Done that caused the focus loss doesn't go on
    // with the old value; the following attempt passes.
    if (saving && m_pendingError) {
        m_pendingError = false;
        return false;
    }
    // Only the output port is exchanged here. A dialog without both output controls succeeds at
    // once, and the input port is left to OnInputPortKillFocus.
    if (!m_outputList || !m_outputEdit)
        return true;
    if (!saving) {
        m_outputEdit->setText(QString::number(m_outputPort));
    } else {
        const std::string text = m_outputEdit->text().toStdString();
        // Refuse and Take are handled below. Any other outcome keeps m_outputPort and doesn't set
        // m_modified, so leaving a field doesn't by itself count as an edit.
        const PortFieldVerdict verdict =
            JudgeOutputPortText(text, PortCount(), m_outputPort, m_outputRights,
                                [](int port) { return CurrentRights().IsItemOfTypeAllowed(port, 0); });
        if (verdict.outcome == PortFieldVerdict::Refuse) {
            std::string message;
            GetBadOutputNumberText(message);
            ShowMessage(message, PromptButtons::Ok, PromptIcon::Warning);
            // m_outputPort still holds the last accepted number, so the field and the list both go
            // back to it before the save is reported as failed.
            m_outputEdit->setText(QString::number(m_outputPort));
            m_outputEdit->setFocus(Qt::OtherFocusReason);
            SelectListValue(m_outputList, m_outputPort);
            return false;
        }
        if (verdict.outcome == PortFieldVerdict::Take) {
            m_outputPort = verdict.value;
            m_modified = true;
            m_outputEdit->SetHighlighted(true);
        }
    }
    m_outputEdit->SetChanged(false);
    SelectListValue(m_outputList, m_outputPort);
    return true;
}

void CEditDialog::SetPortValues(int input, int output)
{
    // Takes over the item's stored ports, so the highlights that mark edits are cleared and
    // m_modified isn't touched.
    m_inputPort = input;
    m_outputPort = output;
    if (m_inputEdit) {
        m_inputEdit->setText(QString::fromStdString(PortFieldText(m_inputPort, AnyText())));
        m_inputEdit->SetHighlighted(false);
    }
    SelectListValue(m_inputList, m_inputPort);
    if (m_outputEdit) {
        m_outputEdit->setText(QString::number(m_outputPort));
        m_outputEdit->SetHighlighted(false);
        m_outputEdit->SetChanged(false);
    }
    SelectListValue(m_outputList, m_outputPort);
}

// ---------------------------------------------------------------- navigation

void CEditDialog::RefreshOwnerRow()
{
    if (!m_owner)
        return;
    CZunListCtrl* list = m_owner->GetListCtrl(m_owner->CurrentListIndex());
    std::string text;
    // The number is -1 until SetItem is called, and such a dialog has no row to refresh.
    if (list && m_itemNumber > 0 && m_owner->GetRowText(m_itemNumber, text))
        list->SetRowTextByKey(m_itemNumber, text);
}

void CEditDialog::Navigate(bool next)
{
    // The button just used becomes the default, so repeated Enter keeps walking the same way.
    SetDefaultButton(next ? EditDlgIds::kNext : EditDlgIds::kPrev);
    if (!DoDataExchange(true))
        return;
    bool refused = false;
    // An unchanged item skips ApplyChanges, so browsing adds no undo entries.
    if (m_modified) {
        const int control = ApplyChanges();
        if (control != 0) {
            if (QWidget* field = FindControl(control))
                field->setFocus(Qt::OtherFocusReason);
            refused = true;
        }
    }
    if (!refused) {
        if (m_owner) {
            // The row text is renewed while m_itemNumber still names the item just applied; after
            // the move it would refresh the wrong row.
            RefreshOwnerRow();
            if (CZunListCtrl* list = m_owner->GetListCtrl(m_owner->CurrentListIndex())) {
                // The list call works with numbers one below the item number: from item 5 it is
                // given 4, and an answer of 5 makes item 6 current. A negative answer means no row
                // to go to, and the same item is loaded again.
                const int key =
                    next ? list->SelectNext(m_itemNumber - 1, false) : list->SelectPrev(m_itemNumber - 1, false);
                if (key >= 0)
                    m_itemNumber = key + 1;
            }
        }
        LoadItem();
        FocusFirstField();
        // Cleared last, so that anything LoadItem or the focus change sets on the way doesn't
        // count as an edit of the new item.
        m_modified = false;
    }
    // Also runs when ApplyChanges named a wrong control and the item stayed; only a failed data
    // exchange skips it.
    AfterNavigate();
}

void CEditDialog::OnDone()
{
    SetDefaultButton(EditDlgIds::kDone);
    // Either refusal returns before done, so the dialog stays open on the same item with the edits
    // still in its controls.
    if (!DoDataExchange(true))
        return;
    if (m_modified) {
        const int control = ApplyChanges();
        if (control != 0) {
            if (QWidget* field = FindControl(control))
                field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    RefreshOwnerRow();
    // The result code is the button's id, 1475, not QDialog::Accepted, and callers have to compare
    // with that.
    done(EditDlgIds::kDone);
}

void CEditDialog::OnCancel()
{
    // Set before closing, because closing can take the focus from a port field. The focus handlers
    // would then judge half-typed text and show a warning the user has just cancelled.
    m_closing = true;
    done(EditDlgIds::kCancel);
}

void CEditDialog::OnOK()
{
    // With no default button set the id is 0 and Enter does nothing.
    switch (m_defaultId) {
    case EditDlgIds::kNext:
        OnNext();
        break;
    case EditDlgIds::kPrev:
        OnPrev();
        break;
    case EditDlgIds::kDone:
        OnDone();
        break;
    default:
        break;
    }
}

// QDialog's own ways of ending, such as reject on Escape, are led through the same paths as the
// buttons. There is no recursion, since those paths end in done.
void CEditDialog::accept() { OnOK(); }
void CEditDialog::reject() { OnCancel(); }

void CEditDialog::keyPressEvent(QKeyEvent* event)
{
    // Handled here and kept from the base class, since QDialog would answer Enter by clicking its
    // own default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        event->accept();
        return;
    }
    CZunDialog::keyPressEvent(event);
}

intptr_t CEditDialog::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case CtlMsg::FieldEnter:
        // The field that had the focus is validated on losing it first; the
        // repeated message then acts as Enter.
        if (!m_enterReposted) {
            // The first message moves the focus, which makes the port field run its check, and is
            // posted again. The second finds m_enterReposted set, clears it and runs OnOK. If the
            // check refused the field, m_pendingError makes the save in OnOK fail and the dialog
            // stays.
            if (QWidget* button = FindControl(m_defaultId))
                button->setFocus(Qt::OtherFocusReason);
            m_enterReposted = true;
            PostToWidget(this, CtlMsg::FieldEnter, wParam, lParam);
        } else {
            m_enterReposted = false;
            OnOK();
        }
        return 0;
    case CtlMsg::FieldEscape:
        OnCancel();
        return 0;
    case CtlMsg::Command:
        // The button id arrives in wParam. The answer is 1 for a command handled here and 0 for an
        // unknown id.
        switch (int(wParam)) {
        case EditDlgIds::kNext:
            OnNext();
            return 1;
        case EditDlgIds::kPrev:
            OnPrev();
            return 1;
        case EditDlgIds::kDone:
            OnDone();
            return 1;
        case EditDlgIds::kCancel:
            OnCancel();
            return 1;
        default:
            return 0;
        }
    default:
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------- field handlers

bool CEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The check only listens in: the event always goes on to the base class, so the field still
    // handles its own focus loss.
    if (event->type() == QEvent::FocusOut && LeavesForAnotherControl(*static_cast<QFocusEvent*>(event))) {
        if (watched == m_inputEdit)
            OnInputPortKillFocus();
        else if (watched == m_outputEdit)
            OnOutputPortKillFocus();
    }
    return CZunDialog::eventFilter(watched, event);
}

void CEditDialog::OnInputPortKillFocus()
{
    if (m_closing || !m_inputEdit)
        return;
    // An earlier refusal is forgotten before the text is judged again, so a corrected field can be
    // saved.
    m_pendingError = false;
    const std::string any = AnyText();
    const PortFieldVerdict verdict =
        JudgeInputPortText(m_inputEdit->text().toStdString(), PortCount(), m_anyAllowed, m_inputPort, any);
    if (verdict.outcome == PortFieldVerdict::Refuse) {
        std::string message;
        GetBadInputNumberText(message);
        ShowMessage(message, PromptButtons::Ok, PromptIcon::Warning);
        // m_inputPort hasn't changed yet, so this shows the last accepted value again. The flag
        // set below stops the save that may follow this focus loss.
        m_inputEdit->setText(QString::fromStdString(PortFieldText(m_inputPort, any)));
        m_inputEdit->setFocus(Qt::OtherFocusReason);
        m_pendingError = true;
    } else if (verdict.outcome == PortFieldVerdict::Take) {
        m_inputPort = verdict.value;
        m_modified = true;
        m_inputEdit->SetHighlighted(true);
    }
    SelectListValue(m_inputList, m_inputPort);
}

void CEditDialog::OnOutputPortKillFocus()
{
    if (m_closing)
        return;
    // Must be cleared before the call: DoDataExchange would otherwise return at its first test
    // without reading the field. The message comes from there too, and only the refusal is
    // recorded here.
    m_pendingError = false;
    if (!DoDataExchange(true))
        m_pendingError = true;
}

void CEditDialog::OnInputListSelect()
{
    if (!m_inputList)
        return;
    const int index = m_inputList->GetCurSel();
    // A closed list without a selection gives a negative index and changes nothing.
    if (index < 0)
        return;
    // Any choice here counts as an edit, even the port already set. The output list compares the
    // values first.
    m_modified = true;
    m_inputPort = m_inputList->GetItemValue(index);
    if (m_inputEdit) {
        m_inputEdit->SetHighlighted(true);
        m_inputEdit->setText(QString::fromStdString(PortFieldText(m_inputPort, AnyText())));
    }
}

void CEditDialog::OnOutputListSelect()
{
    if (!m_outputList)
        return;
    const int index = m_outputList->GetCurSel();
    if (index < 0)
        return;
    const int value = m_outputList->GetItemValue(index);
    // Choosing the current port again doesn't mark the item as modified, so it alone causes no
    // undo entry.
    if (value != m_outputPort)
        m_modified = true;
    m_outputPort = value;
    if (m_outputEdit) {
        m_outputEdit->SetHighlighted(true);
        m_outputEdit->setText(QString::number(m_outputPort));
        // A restricted port shows on the changed colour.
        m_outputEdit->SetChanged(m_outputPort != 0 &&
                                 CurrentRights().IsItemRestrictedInTable(m_outputPort, ResourceTypeToRestrictionTable(0)));
    }
}

void CEditDialog::OnCheckClicked(CZunCheckBox* box)
{
    // The item counts as edited even when no box is passed; the box only adds its own mark.
    m_modified = true;
    if (box)
        box->SetModified(true);
}
