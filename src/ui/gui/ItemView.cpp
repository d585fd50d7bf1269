/*
 * Shows one browsed item at a time and lets the user change which members belong to it, through a
 * list with Yes/No rows and, for some kinds, three scroll boxes. The number edit, the pick list,
 * the next/previous commands and outside selection all change m_browsedItem and pass the number to
 * SetBrowsedItem. A change of item then recomputes the cached restriction, requests the item and
 * redraws controls and rows, in that order, because row text and boxes read the cache. Edits go
 * straight to the document's objects after an undo record is pushed, and highlights and combo
 * marks are derived again from those objects. OnUpdate takes the item from the current context
 * when one is stored there, so that context must be up to date before it runs.
 */
#include "ui/gui/ItemView.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "model/DocViewSupport.h"
#include "icom/IcomObject.h"
#include "icom/ItemSpec.h"
#include "icom/KeyAssn.h"
#include "icom/SystemAlpha.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/ControlMessages.h"
#include "ui/EditDialogRules.h"
#include "ui/Help.h"
#include "ui/ItemBrowseRules.h"
#include "ui/ListModelCore.h"
#include "ui/ListRowBook.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// The refresh message's codes this view answers besides the list view's.
constexpr uintptr_t kRefreshBrowseList = 9;
constexpr uintptr_t kRefreshMarkRow = 1028;
// The capability of intercoms of the family flag that have trunk and
// program scroll lists.
constexpr int kCapTrunkScroll = 47;
// The number edit holds at most this many characters.
constexpr int kNumberEditChars = 4;
// Kinds that open the search as a port.
bool IsPortLikeKind(int kind) { return kind == 34 || kind == 38 || kind == 39 || kind == 61 || kind == 76; }
// Folds the port-like kinds into kind 0 so that two kinds can be compared as ports: 38 and 0 both
// give 0, while 3 stays 3.
int MapPortKind(int kind) { return IsPortLikeKind(kind) ? 0 : kind; }
// Kinds whose membership may be changed only while the view allows edits.
bool IsEditGatedKind(int kind)
{
    return kind == 1 || kind == 3 || kind == 8 || kind == 13 || kind == 14 || kind == 32;
}
// Kinds whose printed heading names no browsed item.
bool PrintsNoBrowsedItem(int kind) { return kind == 36 || kind == 40 || kind == 52 || kind == 63 || kind == 76; }
// Kinds whose printed heading adds the item's alpha text after its number. Other kinds print the
// number alone, unless PrintsNoBrowsedItem drops the heading addition altogether.
bool PrintsBrowsedAlpha(int kind) { return (kind >= 0 && kind <= 6) || kind == 9 || kind == 13 || kind == 14; }

// Builds the key for Document().FindItem. The fields not set here keep whatever CResSpec's
// construction gives them.
CResSpec SpecOf(int kind, int item)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = item;
    return spec;
}

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so each set needs
// exactly one restore; copying is deleted because a copy would restore a second time.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Reads the preference at each call, so a changed sort mode takes effect with the next command or
// focus change.
bool PickListByNumber() { return CurrentPreferences().alphas.AlphaSortMode == kAlphaSortByNumber; }

} // namespace

// The browse frame is created first because it is the parent of the number edit, the pick list and
// the scroll group. Qt's parent ownership deletes the controls together with the view.
CItemView::CItemView(uint32_t viewId, CMEROeditDoc& doc, QWidget* parent) : CListView(viewId, doc, parent)
{
    m_browseFrame = new CZunGroupBox(QString(), this, ItemViewIds::kBrowseFrame);
    m_numberEdit = new CNumEdit(m_browseFrame, ItemViewIds::kNumber);
    m_numberEdit->SetOwnerWindow(this);
    m_numberEdit->installEventFilter(this);
    // textEdited fires for typing but not for setText, so the many places that write the browsed
    // number into the edit do not count as typing.
    connect(m_numberEdit, &QLineEdit::textEdited, this, [this] { m_numberTyped = true; });
    m_browseCombo = new CZunComboBoxEx(m_browseFrame, ItemViewIds::kBrowseCombo);
    connect(m_browseCombo, &CZunComboBoxEx::selEndOk, this, &CItemView::OnComboChosen);
    connect(m_browseCombo, &CZunComboBoxEx::closeUp, this, &CItemView::OnComboClosed);

    m_scrollGroup = new CZunGroupBox(tr("Scroll Enable"), m_browseFrame, ItemViewIds::kScrollGroup);
    m_programBox = new CZunCheckBox(tr(" Qorvix"), m_scrollGroup, ItemViewIds::kProgramBox);
    m_localBox = new CZunCheckBox(tr(" Local"), m_scrollGroup, ItemViewIds::kLocalBox);
    m_trunkBox = new CZunCheckBox(tr(" Trunk"), m_scrollGroup, ItemViewIds::kTrunkBox);
    for (CZunCheckBox* box : {m_programBox, m_localBox, m_trunkBox}) {
        box->SetTrackModified(true);
        const int id = ControlIdOf(box);
        // The id is captured by value because the loop variable is gone when the click comes. Qt
        // emits clicked after the box has changed state, so ToggleScrollBox reads the new state.
        connect(box, &QAbstractButton::clicked, this, [this, id] { ToggleScrollBox(id); });
    }

    m_selectAll = new QPushButton(tr("&Select All"), this);
    m_deselectAll = new QPushButton(tr("D&e-select All"), this);
    m_invertSelections = new QPushButton(tr("&Invert Selections"), this);
    SetControlId(m_selectAll, ItemViewIds::kSelectAll);
    SetControlId(m_deselectAll, ItemViewIds::kDeselectAll);
    SetControlId(m_invertSelections, ItemViewIds::kInvertSelections);
    for (QPushButton* button : {m_selectAll, m_deselectAll, m_invertSelections}) {
        // Without this, Qt could let Enter press the button when the view stands in a dialog.
        // Tab-only focus keeps a mouse click from taking the focus away from the list.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    // The buttons and the menu's "&Selection" items are one command each.
    for (QPushButton* button : {m_selectAll, m_deselectAll, m_invertSelections}) {
        const int id = ControlIdOf(button);
        connect(button, &QPushButton::clicked, this, [this, id] { ChangeListSelection(id); });
    }
}

// Changes only the selection in the list named by m_currentList and leaves the document alone. An
// id other than the two tested inverts, so callers must pass one of the three selection ids.
void CItemView::ChangeListSelection(int controlId)
{
    CZunListCtrl* list = GetListCtrl(m_currentList);
    if (!list)
        return;
    if (controlId == ItemViewIds::kSelectAll)
        list->selectAll();
    else if (controlId == ItemViewIds::kDeselectAll)
        list->ClearSelection();
    else
        list->InvertSelection();
}

// Returns null for an id that is not a scroll box; ToggleScrollBox relies on that to turn such ids
// away.
CZunCheckBox* CItemView::ScrollBoxOf(int controlId) const
{
    switch (controlId) {
    case ItemViewIds::kProgramBox:
        return m_programBox;
    case ItemViewIds::kLocalBox:
        return m_localBox;
    case ItemViewIds::kTrunkBox:
        return m_trunkBox;
    default:
        return nullptr;
    }
}

// Clicks go through OnCommand, so a button and a menu item with the same id do the same work. The
// order of the calls matters: RecalcLayout stacks the buttons from the top in this order and takes
// the height of all buttons in the column from the first one.
void CItemView::AddActionButton(QPushButton* button, int controlId)
{
    SetControlId(button, controlId);
    button->setAutoDefault(false);
    m_actionButtons.push_back(button);
    connect(button, &QPushButton::clicked, this, [this, controlId] { OnCommand(controlId); });
}

// ---------------------------------------------------------------- state helpers

void CItemView::RefreshNumberHighlight()
{
    // The highlight means that the browsed item has pending changes. It has to be refreshed after
    // a change of item as well as after an edit.
    if (m_numberEdit)
        m_numberEdit->SetHighlighted(IsBrowsedItemModified());
}

// Caches the user's restriction on the browsed item. Run it after m_browsedItem changes and before
// rows or scroll boxes are redrawn, because IsMembershipLocked and RefreshMemberControls read the
// cached value and would otherwise judge the previous item.
void CItemView::RecomputeRestricted()
{
    m_browsedRestricted =
        CurrentRights().IsItemRestrictedInTable(m_browsedItem, ResourceTypeToRestrictionTable(m_itemKind));
}

// A negative kind means there is nothing to browse and gives 0. The result is also the upper limit
// for the number edit.
int CItemView::GetBrowseItemCount() { return m_itemKind < 0 ? 0 : CIntercom::Current().GetMaxCount(m_itemKind); }

// Counts the items of kind 0, whatever m_itemKind is; OnItemRefresh compares this with the rows in
// the list.
int CItemView::GetItemCount() { return CIntercom::Current().GetMaxCount(0); }

// An item that has no object in the document counts as unmodified.
bool CItemView::IsItemModified(int item)
{
    const CIcomObject* object = Document().FindItem(SpecOf(m_itemKind, item));
    return object && object->IsModified(0);
}

bool CItemView::IsBrowsedItemModified() { return IsItemModified(m_browsedItem); }

// Locks the whole list, either because the user may not change the browsed item or because its
// kind is edit-gated and the view does not allow edits at present. For the other kinds
// m_editsAllowed plays no part.
bool CItemView::IsMembershipLocked()
{
    return m_browsedRestricted || (IsEditGatedKind(m_itemKind) && !m_editsAllowed);
}

// True means refused: the user's rights restrict assigning this member. ApplyToSelection and
// GetRowText both depend on that sense.
bool CItemView::ProcessItem(int item)
{
    const KeyAssn assn{uint16_t(GetItemType(item)), uint16_t(item), 0};
    return CurrentRights().IsAssignmentRestricted(assn, false);
}

// Looks in the restriction table of the member kind, not of the browsed kind. Item 0 is not a real
// member and is reported as unlocked.
bool CItemView::IsItemLocked(int item)
{
    return item != 0 && CurrentRights().IsItemRestrictedInTable(item, ResourceTypeToRestrictionTable(m_memberKind));
}

// A locked membership answers true at once, without asking the base class about the selection.
bool CItemView::ForEachSelected() { return IsMembershipLocked() || CListView::ForEachSelected(); }

bool CItemView::AreSelectedLocked() { return IsMembershipLocked() || CListView::AreSelectedLocked(); }

// Clears the pending changes of one item and its combo mark. The mark is cleared even if the
// document has no object for the item, and the number highlight is refreshed for the browsed item,
// which may be a different one.
void CItemView::DiscardItemEdits(int item)
{
    if (CIcomObject* object = Document().FindItem(SpecOf(m_itemKind, item)))
        object->ClearChanges();
    RefreshNumberHighlight();
    if (m_browseCombo) {
        const int index = m_browseCombo->FindItemByValue(item);
        if (index >= 0)
            m_browseCombo->SetItemMark(index, false);
    }
}

// Drops pending edits, either of the browsed item or of items 1 up to the count, before asking for
// the data again. LoadItems may decline the request, but the edits are gone by then.
void CItemView::ReloadCurrentItem(bool all)
{
    if (!all) {
        DiscardItemEdits(m_browsedItem);
    } else {
        const int count = GetBrowseItemCount();
        for (int item = 1; item <= count; ++item)
            DiscardItemEdits(item);
    }
    LoadItems();
}

// Does nothing while the frame reports that items were already requested or that requests are
// suspended, so the callers need not check for themselves. Marking comes after the request has
// been made.
void CItemView::LoadItems()
{
    ListViewFrame& frame = Frame();
    if (frame.AreItemsRequested() || frame.AreRequestsSuspended())
        return;
    RequestBrowsedItem(m_browsedItem);
    MarkItemsRequested();
}

// ---------------------------------------------------------------- browse combo

void CItemView::SelectBrowsedEntry()
{
    if (!m_browseCombo)
        return;
    // Entries are found by item number, since a position in the combo need not match it. If the
    // item has no entry, the selection stays where it was.
    const int index = m_browseCombo->FindItemByValue(m_browsedItem);
    if (index >= 0)
        m_browseCombo->SetCurSel(index);
}

// The mark shows pending changes and the gray state shows missing rights; an entry can have both.
// Each entry is judged by its stored item number, not by its index.
void CItemView::MarkBrowseComboEntries()
{
    if (!m_browseCombo)
        return;
    const UserRights& rights = CurrentRights();
    const int table = ResourceTypeToRestrictionTable(m_itemKind);
    for (int index = 0; index < m_browseCombo->count(); ++index) {
        const int value = m_browseCombo->GetItemValue(index);
        m_browseCombo->SetItemMark(index, IsItemModified(value));
        m_browseCombo->SetItemGrayed(index, rights.IsItemRestrictedInTable(value, table));
    }
    m_browseCombo->update();
}

// Updates selection and marks on the existing entries, which is enough after a membership edit.
// Changed names or a changed set of items need RefillBrowseCombo.
void CItemView::RefreshBrowseCombo()
{
    SelectBrowsedEntry();
    MarkBrowseComboEntries();
    if (m_browseCombo)
        m_browseCombo->update();
}

void CItemView::RefillBrowseCombo()
{
    if (!m_browseCombo)
        return;
    // Painting is off while the entries are replaced, so the half-filled combo is not drawn.
    // Selection and marks follow the fill because both are looked up in the new entries.
    m_browseCombo->setUpdatesEnabled(false);
    m_numberEdit->setUpdatesEnabled(false);
    RefreshNumberHighlight();
    ZunComboItemSink sink(*m_browseCombo);
    Document().FillItemCombo(m_itemKind, sink, m_alphaSize, 0, 0, 0, 0);
    SelectBrowsedEntry();
    MarkBrowseComboEntries();
    m_browseCombo->setUpdatesEnabled(true);
    m_numberEdit->setUpdatesEnabled(true);
    m_browseCombo->update();
    m_numberEdit->update();
}

// Moves the edit without resizing it. With both tops at 20, an edit 24 high and a combo 30 high,
// the combo's bottom is 49 and the edit moves down to top 26.
void CItemView::AlignNumberEdit()
{
    if (!m_numberEdit || !m_browseCombo)
        return;
    QRect rect = m_numberEdit->geometry();
    rect.moveBottom(m_browseCombo->geometry().bottom());
    m_numberEdit->setGeometry(rect);
}

// ---------------------------------------------------------------- browsing

bool CItemView::OnBrowseItemChanged(bool, int controlId, int value)
{
    // True tells the caller that the id was the number edit, whether or not the item changed.
    // Entering the number already shown returns early, so it adds no history entry and causes no
    // reload.
    if (controlId != ItemViewIds::kNumber)
        return false;
    if (value == m_browsedItem)
        return true;
    BrowseTo(value, false);
    m_numberTyped = false;
    return true;
}

// Moves to another item from the number edit or the pick list. The number edit's text is not
// written here: the number path already shows it, and OnComboChosen writes it afterwards.
void CItemView::BrowseTo(int item, bool fromCombo)
{
    // The history entry must be pushed while the context still describes the old item; pushed
    // later, going back would lead to the new one.
    if (CContext* place = CurrentContext())
        Frame().PushHistory(*place);
    SetBrowsedItem(item);
    m_browsedItem = item;
    SelectBrowsedEntry();
    m_firstLoad = true;
    // Has to precede the reload below, since the row text and the scroll boxes take their locked
    // look from this result.
    RecomputeRestricted();
    RefreshNumberHighlight();
    {
        WaitCursor wait;
        RecordBrowseTime();
        LoadItems();
        RefreshMemberControls();
        AfterBrowseReload(nullptr);
        ReloadAll(false);
    }
    // A choice from the pick list leaves the focus on the pick list. The combo is used without a
    // null test because OnComboChosen, which passes true, has just read from it.
    if (fromCombo) {
        SelectBrowsedEntry();
        m_browseCombo->setFocus();
    }
}

// Brings the number edit and the pick list in step with m_browsedItem but loads nothing. The step
// methods call OnUpdate afterwards to fetch the data and redraw the rows.
void CItemView::ShowBrowsedItem()
{
    if (m_numberEdit) {
        m_numberEdit->setText(QString::number(m_browsedItem));
        RefreshNumberHighlight();
        m_numberEdit->update();
    }
    if (m_browseCombo) {
        const int index = m_browseCombo->FindItemByValue(m_browsedItem);
        if (index >= 0) {
            m_browseCombo->SetCurSel(index);
            m_browseCombo->SetItemMark(index, IsBrowsedItemModified());
        }
        m_browseCombo->update();
    }
    RecordBrowseTime();
}

// Steps in item number order. Items start at 1, so a step result of 0 can stand for no item to go
// to, and nothing is then changed or pushed to the history.
void CItemView::BrowseNext()
{
    const int next = BrowseStepByNumber(m_browsedItem, GetBrowseItemCount(), +1);
    if (next == 0)
        return;
    if (CContext* place = CurrentContext())
        Frame().PushHistory(*place);
    m_browsedItem = next;
    // OnUpdate reads the item back from the context and prefers it to m_browsedItem, so the new
    // number must be handed over before that call or the step could be undone.
    SetBrowsedItem(next);
    ShowBrowsedItem();
    m_firstLoad = true;
    // The second argument 1 keeps the pick list's entries and only refreshes selection and marks,
    // as a step does not change the names in it.
    OnUpdate(1, 1);
}

// Same order of work as BrowseNext: history first, then the new item, then the update.
void CItemView::BrowsePrev()
{
    const int prev = BrowseStepByNumber(m_browsedItem, GetBrowseItemCount(), -1);
    if (prev == 0)
        return;
    if (CContext* place = CurrentContext())
        Frame().PushHistory(*place);
    m_browsedItem = prev;
    SetBrowsedItem(prev);
    ShowBrowsedItem();
    m_firstLoad = true;
    OnUpdate(1, 1);
}

// Steps through the pick list's own order. If the entries hold items 7, 2 and 5 and the step leads
// from index 0 to index 1, the view goes to item 2, not 8. Index 0 is a valid position, so here a
// negative result means no step.
void CItemView::BrowseNextInList()
{
    if (!m_browseCombo)
        return;
    const int index = BrowseStepInList(m_browseCombo->GetCurSel(), m_browseCombo->count(), +1);
    if (index < 0)
        return;
    if (CContext* place = CurrentContext())
        Frame().PushHistory(*place);
    m_browsedItem = m_browseCombo->GetItemValue(index);
    SetBrowsedItem(m_browsedItem);
    ShowBrowsedItem();
    m_firstLoad = true;
    OnUpdate(1, 1);
}

void CItemView::BrowsePrevInList()
{
    if (!m_browseCombo)
        return;
    const int index = BrowseStepInList(m_browseCombo->GetCurSel(), m_browseCombo->count(), -1);
    if (index < 0)
        return;
    if (CContext* place = CurrentContext())
        Frame().PushHistory(*place);
    m_browsedItem = m_browseCombo->GetItemValue(index);
    SetBrowsedItem(m_browsedItem);
    ShowBrowsedItem();
    m_firstLoad = true;
    OnUpdate(1, 1);
}

void CItemView::OnComboChosen()
{
    const int index = m_browseCombo->GetCurSel();
    if (index < 0)
        return;
    const int value = m_browseCombo->GetItemValue(index);
    // Choosing the entry already browsed only settles selection and focus; going through BrowseTo
    // would add a useless history entry and reload the same item.
    if (value == m_browsedItem) {
        SelectBrowsedEntry();
        m_browseCombo->setFocus();
        return;
    }
    BrowseTo(value, true);
    if (m_numberEdit)
        m_numberEdit->setText(QString::number(m_browsedItem));
}

// The highlighted entry may have moved while the list was open without being chosen, so closing
// puts the selection back on the browsed item.
void CItemView::OnComboClosed()
{
    SelectBrowsedEntry();
    m_browseCombo->update();
}

// Gives the accepted numbers and the current one. With a negative kind max is 0, below min, so
// OnNumberEnter then accepts no number.
bool CItemView::GetNumberFieldRange(int controlId, int& min, int& max, int& value)
{
    if (controlId != ItemViewIds::kNumber)
        return false;
    min = 1;
    max = GetBrowseItemCount();
    value = m_browsedItem;
    return true;
}

void CItemView::OnNumberEnter(int controlId)
{
    if (!Frame().IsActiveView(this))
        return;
    int min = 0, max = 0, value = 0;
    // m_validating turns away a second enter message that arrives while the first is still at
    // work, for example while the warning is up. Without it the same bad number could be reported
    // twice.
    if (!m_numberEdit || controlId != ItemViewIds::kNumber || m_validating ||
        !GetNumberFieldRange(controlId, min, max, value))
        return;
    m_validating = true;
    int64_t typed = 0;
    const bool parsed = ParseDecimalField(m_numberEdit->text().toStdString(), typed) && typed >= 0;
    // The range is tested on the 64-bit value, so the cast to int below cannot overflow. With max
    // 250, typing 250 browses there, while 0 or 251 brings the warning.
    if (parsed && typed >= min && typed <= max) {
        OnBrowseItemChanged(true, controlId, int(typed));
    } else {
        ShowMessage(FormatText(StringText(EditStr::NumberRange), {std::to_string(min), std::to_string(max)}),
                    PromptButtons::Ok, PromptIcon::Warning);
        // The browsed number replaces the refused one, so the edit does not go on showing an item
        // that the rows do not belong to.
        m_numberEdit->setText(QString::number(m_browsedItem));
        m_numberEdit->setFocus(Qt::OtherFocusReason);
    }
    m_validating = false;
    m_numberEdit->selectAll();
}

// Drops what was typed. The value from GetNumberFieldRange is the browsed item, so the edit
// returns to it without a reload.
void CItemView::OnNumberEscape(int controlId)
{
    int min = 0, max = 0, value = 0;
    if (!m_numberEdit || !GetNumberFieldRange(controlId, min, max, value))
        return;
    m_numberEdit->setText(QString::number(value));
    m_numberTyped = false;
    m_numberEdit->selectAll();
}

bool CItemView::eventFilter(QObject* watched, QEvent* event)
{
    // Losing the focus to another application or a menu does not validate.
    if (watched == m_numberEdit && event->type() == QEvent::FocusOut) {
        // Posted, not called directly, so that the focus change is complete before OnNumberEnter
        // runs; that method may show a message or move the focus itself. The event is still passed
        // on below.
        if (LeavesForAnotherControl(*static_cast<QFocusEvent*>(event)))
            PostToWidget(this, CtlMsg::FieldEnter, ItemViewIds::kNumber, 0);
    }
    return CListView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- membership

int CItemView::ApplyToSelection(int operation, int set)
{
    // Returns 0 both when this state blocks editing and when the command has run; 1 means there
    // was no list or the command had nothing to act on. OnCommand ignores the result.
    if (IsViewOrServerState())
        return 0;
    CZunListCtrl* list = GetListCtrl(m_loadingList);
    if (!list)
        return 1;
    // OnCommand passes 0 for the make commands, 1 for remove and 2 for invert, so these numbers
    // must stay in line with the values of MembershipOp.
    const auto op = static_cast<MembershipOp>(operation);
    const std::vector<int> rows = list->GetSelectedItems(kMaxMembershipRows);
    // Stays true for an empty selection as well, which is why the number of rows is passed along
    // with it. One row that is allowed is enough to end the search.
    bool everyRefused = true;
    for (int row : rows) {
        // Row keys count from 0 and items from 1, so key 11 is item 12.
        if (!ProcessItem(list->GetRowKey(row) + 1)) {
            everyRefused = false;
            break;
        }
    }
    if (!MembershipCommandActs(op, false, IsMembershipLocked(), int(rows.size()), everyRefused))
        return 1;

    // Comes after the test, so a command that does nothing leaves no undo record, and before the
    // first SetMemberBit, so the record is made from the old state. One record covers the whole
    // selection.
    PushUndo(m_itemKind, m_browsedItem);
    CMEROeditDoc& doc = Document();
    std::string text;
    for (int row : rows) {
        const int item = list->GetRowKey(row) + 1;
        const bool member = doc.IsMember(m_browsedItem, item, m_itemKind, set) != 0;
        // Removing passes false in place of the rights check, so a member the user may not assign
        // can still be taken out. A negative result means this row stays as it is, and the other
        // rows go on.
        const int after = MembershipAfter(op, member, op == MembershipOp::Remove ? false : ProcessItem(item));
        if (after < 0)
            continue;
        doc.SetMemberBit(after, m_browsedItem, m_itemKind, item, set);
        text.clear();
        if (GetRowText(item, text))
            list->SetRowTextByKey(item, text);
    }
    RefreshNumberHighlight();
    RefreshBrowseCombo();
    return 0;
}

// Builds a row as number, alpha and membership, separated by tabs, with marker characters in front
// of the first and last column. A member with a pending change reads as the Pending marker,
// number, tab, alpha, tab, the Positive marker and Yes.
bool CItemView::GetRowText(int item, std::string& text)
{
    CMEROeditDoc& doc = Document();
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, item, m_memberKind, m_showInputAlphas ? 1 : 0, alpha);
    text.clear();
    // At most one marker is added, and the first match wins: a locked list hides pending changes,
    // and a pending change hides a restricted assignment.
    if (IsMembershipLocked())
        text += char(ListMarker::Locked);
    else if (doc.IsMemberChanged(item, m_browsedItem, m_itemKind))
        text += char(ListMarker::Pending);
    else if (ProcessItem(item))
        text += char(ListMarker::Restricted);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0));
    text += '\t';
    // The Yes/No column reports set 0 only; a change made to set 1 does not show in this text.
    if (doc.IsMember(m_browsedItem, item, m_itemKind, 0)) {
        text += char(ListMarker::Positive);
        text += StringText(UiStr::Yes, "Yes");
    } else {
        text += char(ListMarker::Negative);
        text += StringText(UiStr::No, "No");
    }
    return true;
}

// ---------------------------------------------------------------- scroll boxes

void CItemView::RefreshMemberControls()
{
    if (!IsScrollCapableKind(m_itemKind))
        return;
    // The cast gives null both when the object is missing and when it has no scroll flags. The
    // boxes are then drawn as if no flag were set and nothing had changed.
    const auto* object =
        dynamic_cast<const CScrollableIcomObject*>(Document().FindItem(SpecOf(m_itemKind, m_browsedItem)));
    const uint8_t flags = object ? object->scrollFlags : 0;
    const uint8_t changed = object ? object->scrollChanged : 0;
    const bool restricted = m_browsedItem != 0 && m_browsedRestricted;
    const UserRights& rights = CurrentRights();
    const std::pair<CZunCheckBox*, ScrollBox> boxes[] = {
        {m_programBox, ScrollBox::Program}, {m_trunkBox, ScrollBox::Trunk}, {m_localBox, ScrollBox::Local}};
    for (const auto& [box, which] : boxes) {
        // Each box gets its own access check, so the user may be able to change one of them while
        // another is read-only. A restricted browsed item is passed in for all three.
        const ScrollBoxLook look = ScrollBoxLookOf(which, flags, changed, restricted,
                                                   rights.IsResourceAccessAllowed(m_itemKind, ScrollBoxAccess(which)));
        box->SetCheck(look.checked ? 1 : 0);
        box->SetModified(look.modified);
        box->SetReadOnly(look.locked);
    }
}

// Reached from a click on a box and from OnCommand. It does not change the check itself: it reads
// the state the box has and writes that to the browsed item.
void CItemView::ToggleScrollBox(int controlId)
{
    if (IsViewOrServerState() || !IsScrollCapableKind(m_itemKind))
        return;
    CZunCheckBox* box = ScrollBoxOf(controlId);
    auto* object = dynamic_cast<CScrollableIcomObject*>(Document().FindItem(SpecOf(m_itemKind, m_browsedItem)));
    if (!box || !object)
        return;
    // Made before a flag is set, so that undo can return to the earlier flags.
    PushUndo(m_itemKind, m_browsedItem);
    // Unchecked keeps the item out of that scroll list: the bit is set. A
    // bit that already has the value is left alone, changed mark included.
    const int on = box->GetCheck() ? 0 : 1;
    uint8_t bit = 0;
    switch (controlId) {
    case ItemViewIds::kProgramBox:
        object->SetProgramScrollFlag(on, 1);
        bit = CScrollableIcomObject::kProgramScroll;
        break;
    case ItemViewIds::kLocalBox:
        object->SetLocalScrollFlag(on, 1);
        bit = CScrollableIcomObject::kLocalScroll;
        break;
    case ItemViewIds::kTrunkBox:
        object->SetTrunkScrollFlag(on, 1);
        bit = CScrollableIcomObject::kTrunkScroll;
        break;
    // Not reached, since ScrollBoxOf has already returned null for such an id and the method has
    // ended.
    default:
        break;
    }
    RefreshNumberHighlight();
    // The box's own click marked it; the mark follows the pending change.
    box->SetModified((object->scrollChanged & bit) != 0);
    // This edit may have been the item's first change or may have taken back its last one, so its
    // mark in the pick list is worked out again.
    RefreshBrowseCombo();
}

// ---------------------------------------------------------------- view life

void CItemView::OnInitialUpdate()
{
    // The item the view opens with can lie beyond what the current intercom holds. The context is
    // corrected too, because OnUpdate would otherwise read the old number back from it.
    if (m_browsedItem > GetBrowseItemCount()) {
        m_browsedItem = 1;
        if (CContext* place = CurrentContext())
            place->item = 1;
    }
    const bool scrollKind = IsScrollCapableKind(m_itemKind);
    if (scrollKind)
        RecomputeRestricted();
    // Set before the base class initializes the view, because RecalcLayout asks the group whether
    // it is hidden when it works out the width and height of the browse frame.
    m_scrollGroup->setVisible(scrollKind);
    m_browseCombo->SetExtendedUI(true);

    CListView::OnInitialUpdate();

    m_numberEdit->setMaxLength(kNumberEditChars);
    if (CZunListCtrl* list = GetListCtrl(0)) {
        list->ClearSelection();
        if (CContext* place = CurrentContext()) {
            // subIndex counts from 1 and row keys from 0. A subIndex of 0 means no remembered row;
            // the test below keeps its key of -1 from selecting anything.
            const int row = list->FindRowByKey(place->subIndex - 1);
            if (place->subIndex >= 1 && row >= 0)
                list->SelectOnly(row);
        }
    }
    AlignNumberEdit();
    m_browseCombo->setFocus();
    // Takes the focus last, so the view opens ready for a number to be typed.
    m_numberEdit->setFocus();
    RefreshNumberHighlight();

    if (scrollKind) {
        const CIntercom& icom = CIntercom::Current();
        // Without this capability only one box is left, so it is renamed to Enabled. The other two
        // are hidden as well as disabled, and RecalcLayout closes up the space of hidden boxes.
        if (icom.isVirn && !icom.HasCapability(kCapTrunkScroll)) {
            m_programBox->setEnabled(false);
            m_trunkBox->setEnabled(false);
            m_programBox->hide();
            m_trunkBox->hide();
            m_localBox->setText(QStringLiteral(" ") + QString::fromStdString(StringText(EditStr::Enabled, "Enabled")));
        } else if (!CurrentAlphaPreferences().EnableTrunkingSupport) {
            // Here the boxes stay visible and keep their places; they just cannot be operated
            // while trunking support is off in the preferences.
            m_programBox->setEnabled(false);
            m_trunkBox->setEnabled(false);
        }
    }
    Frame().PostCommand(ItemViewCmd::kAfterInitialUpdate);
}

// Reloads the view for the item in the context. Hint 4 is ignored, hint 2 starts again at item 1,
// and hint 3 adds a repaint of the whole view. A hintObject of 1 keeps the pick list's entries and
// asks for the lighter reload; other values refill both.
void CItemView::OnUpdate(int hint, int hintObject)
{
    if (!Frame().IsActiveView(this) || hint == 4)
        return;
    if (hint == 2)
        SetBrowsedItem(1);
    // The context's item wins when it is at least 1; otherwise the view stays on the item it had.
    if (CContext* place = CurrentContext())
        m_browsedItem = place->item >= 1 ? place->item : m_browsedItem;
    RecomputeRestricted();
    SetBrowsedItem(m_browsedItem);
    // Remembered because the reload can move the focus. It is given back below only if it was
    // inside this view, so an update does not pull the focus away from another window.
    QWidget* focused = QApplication::focusWidget();
    {
        WaitCursor wait;
        LoadItems();
        RefreshMemberControls();
        if (hintObject == 1) {
            RefreshNumberHighlight();
            SelectBrowsedEntry();
            MarkBrowseComboEntries();
        } else {
            RefillBrowseCombo();
        }
        // The pointer is used as a flag and must not be dereferenced: it is null when the pick
        // list was kept and 1 when it was refilled. OnUpdate(1, 1) passes null and OnUpdate(1, 0)
        // passes 1.
        AfterBrowseReload(reinterpret_cast<void*>(intptr_t(hintObject != 1)));
        ReloadAll(hintObject != 1);
        if (m_numberEdit)
            m_numberEdit->setText(QString::number(m_browsedItem));
    }
    if (focused && isAncestorOf(focused))
        focused->setFocus();
    if (hint == 3)
        update();
}

// ---------------------------------------------------------------- commands and messages

bool CItemView::ClaimsCommand(int commandId) const
{
    // These are the ids OnCommand handles itself. A command added there belongs here too, or it is
    // left to the base class to claim it.
    switch (commandId) {
    case ItemViewCmd::kMakeFirst:
    case ItemViewCmd::kMakeSecond:
    case ItemViewCmd::kRemoveFirst:
    case ItemViewCmd::kRemoveSecond:
    case ItemViewCmd::kInvertFirst:
    case ItemViewCmd::kInvertSecond:
    case ItemViewIds::kProgramBox:
    case ItemViewIds::kLocalBox:
    case ItemViewIds::kTrunkBox:
    case ItemViewCmd::kNextItem:
    case ItemViewCmd::kNextItemOther:
    case ItemViewCmd::kPrevItem:
    case ItemViewCmd::kPrevItemOther:
    case ItemViewCmd::kSearchBrowsed:
    case ItemViewIds::kSelectAll:
    case ItemViewIds::kDeselectAll:
    case ItemViewIds::kInvertSelections:
        return true;
    default:
        return CListView::ClaimsCommand(commandId);
    }
}

bool CItemView::OnCommand(int commandId)
{
    switch (commandId) {
    // For the membership commands the first argument is the operation and the second the set: 0
    // for the commands named First, 1 for those named Second.
    case ItemViewCmd::kMakeFirst:
        ApplyToSelection(0, 0);
        return true;
    case ItemViewCmd::kMakeSecond:
        ApplyToSelection(0, 1);
        return true;
    case ItemViewCmd::kRemoveFirst:
        ApplyToSelection(1, 0);
        return true;
    case ItemViewCmd::kRemoveSecond:
        ApplyToSelection(1, 1);
        return true;
    case ItemViewCmd::kInvertFirst:
        ApplyToSelection(2, 0);
        return true;
    case ItemViewCmd::kInvertSecond:
        ApplyToSelection(2, 1);
        return true;
    case ItemViewIds::kProgramBox:
    case ItemViewIds::kLocalBox:
    case ItemViewIds::kTrunkBox:
        ToggleScrollBox(commandId);
        return true;
    case ItemViewCmd::kNextItem:
    case ItemViewCmd::kNextItemOther:
        // The sort preference and which of the two commands arrived decide together whether the
        // step follows item numbers or the order of the pick list.
        if (BrowseStepsByNumber(PickListByNumber(), commandId == ItemViewCmd::kNextItemOther))
            BrowseNext();
        else
            BrowseNextInList();
        return true;
    case ItemViewCmd::kPrevItem:
    case ItemViewCmd::kPrevItemOther:
        if (BrowseStepsByNumber(PickListByNumber(), commandId == ItemViewCmd::kPrevItemOther))
            BrowsePrev();
        else
            BrowsePrevInList();
        return true;
    case ItemViewCmd::kSearchBrowsed: {
        // Port-like kinds are searched as kind 0: browsing item 12 of kind 38 searches for kind 0,
        // item 12.
        const int kind = IsPortLikeKind(m_itemKind) ? 0 : m_itemKind;
        Frame().SetSearchItem(KeyAssn{uint16_t(kind), uint16_t(m_browsedItem), 0});
        return true;
    }
    case ItemViewIds::kSelectAll:
    case ItemViewIds::kDeselectAll:
    case ItemViewIds::kInvertSelections:
        ChangeListSelection(commandId);
        return true;
    default:
        return CListView::OnCommand(commandId);
    }
}

CListView::CommandState CItemView::UpdateCommand(int commandId)
{
    if (commandId == ItemViewCmd::kSearchBrowsed) {
        const UserRights& rights = CurrentRights();
        bool disabled = false;
        // With rights switched off the search stays enabled. With rights on it is disabled until
        // they are loaded, and after that only if the search menu is restricted and the user lacks
        // the feature that allows all menus.
        if (rights.IsEnabled())
            disabled = !rights.IsLoaded() || (!rights.IsFeatureAllowed(kFeatureMenusAll) &&
                                               rights.IsCommandRestricted(ItemViewCmd::kSearchMenu));
        return {true, !disabled};
    }
    return CListView::UpdateCommand(commandId);
}

void CItemView::OnItemRefresh(uintptr_t code, intptr_t lParam)
{
    if (!Frame().IsActiveView(this))
        return;
    if (code == kRefreshMarkRow) {
        // A nonzero lParam carries the item in its low 16 bits, so 0x1000C marks item 12. Zero
        // stands for the whole list.
        if (lParam != 0) {
            MarkRowChanged(int(lParam & 0xFFFF));
        } else {
            const int count = GetItemCount();
            CZunListCtrl* list = GetListCtrl(m_currentList);
            // The rows must match the intercom's count before they are marked, so a list of
            // another length is rebuilt first.
            if (list && list->GetRowCount() != count)
                ReloadAll(true);
            MarkAllChangedRows(m_changedRows, count);
        }
        return;
    }
    if (code == kRefreshBrowseList) {
        if (!InPrintPreview())
            RefillBrowseCombo();
    } else if (DecodeRefresh(code, lParam).action == RefreshAction::RefreshMarked) {
        // Unlike the plain lists this runs while an editor is up and outside ONLINE.
        SetRefreshPending(true);
        // During print preview only the pending flag above is set; controls and rows are left as
        // they are.
        if (!InPrintPreview()) {
            RefreshMemberControls();
            AfterBrowseReload(nullptr);
            WaitCursor wait;
            RefreshChangedRows();
        }
    }
    RefreshNumberHighlight();
}

intptr_t CItemView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case Msg::Refresh:
        OnItemRefresh(wParam, lParam);
        return 0;
    // Posted by eventFilter when the number edit loses the focus to another control.
    case CtlMsg::FieldEnter:
        OnNumberEnter(int(wParam));
        return 0;
    case CtlMsg::FieldEscape:
        OnNumberEscape(int(wParam));
        return 0;
    case ListViewMsg::kHasChanges:
        // Answers for the browsed item only; pending changes on other items of the kind do not
        // count here.
        return IsBrowsedItemModified() ? 1 : 0;
    case ItemViewMsg::kAlphaEdited:
        // The pick list shows item names, so an edited alpha needs a refill and not just new
        // marks.
        RefillBrowseCombo();
        return 0;
    default:
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------- clipboard and selection

int CItemView::CopyToBuffer(int, std::span<uint8_t> buffer)
{
    // Copies the browsed item itself, not the rows selected in the list. The result is 1 when it
    // was encoded into the buffer and 0 when there is no object or encoding failed.
    CIcomObject* object = Document().FindItem(SpecOf(m_itemKind, m_browsedItem));
    if (!object)
        return 0;
    return object->Encode(buffer, 0, 0, CIntercom::Current()) ? 1 : 0;
}

bool CItemView::PasteFromClipboard(int formatIndex, std::span<const uint8_t> data)
{
    const CResSpec spec = SpecOf(m_itemKind, m_browsedItem);
    CIcomObject* object = Document().FindItem(spec);
    if (!object)
        return false;
    // Clipboard data is outside input: too short a block is refused before
    // anything is recorded or decoded.
    const size_t size = GetCopyDataSize(formatIndex);
    // A size of 0 is refused as well. Data longer than needed is accepted, but only its first size
    // bytes are decoded.
    if (size == 0 || data.size() < size)
        return false;
    // Created before Decode changes the object, but pushed only after Decode succeeds. On failure
    // the unique_ptr discards it, so undo gets no step for a failed paste.
    auto record = std::make_unique<CUndoObject>(Document(), spec, nullptr, Frame().GetUndoFrame());
    if (object->Decode(data.first(size), 0, m_itemKind, m_browsedItem, 1, 1, CIntercom::Current()) <= 0)
        return false;
    Frame().PushUndoRecord(std::move(record));
    return true;
}

// The base class's answer comes first; -1 means it has none. The browsed item then serves if both
// kinds agree after port mapping: a view of kind 38 answers for a place of kind 0, but a view of
// kind 3 returns -1.
int CItemView::GetSelectedResource(int listIndex, const CContext& place)
{
    const int fromList = CListView::GetSelectedResource(listIndex, place);
    if (fromList != -1)
        return fromList;
    return MapPortKind(m_itemKind) == MapPortKind(place.kind) ? m_browsedItem : -1;
}

// Goes to an item as BrowseTo does, but pushes no history entry and writes the number edit itself.
// Painting is off until rows, boxes and browse controls agree.
void CItemView::SelectResource(int itemNumber)
{
    m_browsedItem = itemNumber;
    RecomputeRestricted();
    SetBrowsedItem(itemNumber);
    m_firstLoad = true;
    setUpdatesEnabled(false);
    LoadItems();
    RefreshMemberControls();
    AfterBrowseReload(nullptr);
    ReloadAll(false);
    if (m_numberEdit)
        m_numberEdit->setText(QString::number(m_browsedItem));
    RefreshNumberHighlight();
    SelectBrowsedEntry();
    setUpdatesEnabled(true);
    update();
    if (m_browseCombo)
        m_browseCombo->setFocus();
}

void CItemView::FocusMainControl()
{
    // A view that browses no item hides the browse controls: its list, which
    // it focuses when it opens, is then its main control.
    if (m_browseFrame->isHidden()) {
        CListView::FocusMainControl();
        return;
    }
    // The focus follows the sort preference: the number edit when the user sorts by number, the
    // pick list otherwise.
    if (PickListByNumber())
        m_numberEdit->setFocus();
    else
        m_browseCombo->setFocus();
}

int64_t CItemView::MapHelpId(int64_t helpId)
{
    // The selection buttons and scroll boxes have one help wherever they
    // appear; the frames and groups around controls have none.
    using namespace ItemViewIds;
    // Each run names its first and last control id, so the result depends on how ItemViewIds is
    // numbered. An id placed between two ends of a run gets that run's help.
    static constexpr ViewHelpRun kRuns[] = {
        {kSelectAll, kInvertSelections, 0, kItemViewControlHelpFamily},
        {kLocalBox, kProgramBox, 0, kItemViewControlHelpFamily},
        {kScrollGroup, kScrollGroup, 0},
        {kTallyGroup, kTallyGroup, 0},
        {kBrowseFrame, kBrowseFrame, 0},
    };
    return MapViewControlHelpId(helpId, kRuns);
}

// ---------------------------------------------------------------- printing

void CItemView::PrintPageHeader(QPainter& painter, int page)
{
    // The base class prints its part first; this method then adds the browsed item to the right of
    // the title.
    CListView::PrintPageHeader(painter, page);
    if (PrintsNoBrowsedItem(m_itemKind))
        return;
    // These kinds are printed under the name of kind 0. The set is narrower than IsPortLikeKind:
    // kind 61 prints its own name, and kind 76 has already returned above.
    const bool asPort = m_itemKind == 34 || m_itemKind == 38 || m_itemKind == 39;
    const std::string kindName = asPort ? GetItemKindName(0, 0) : GetItemKindName(1, m_itemKind);
    std::string text;
    if (PrintsBrowsedAlpha(m_itemKind)) {
        CSystemAlpha alpha;
        Document().GetItemAlpha(0, m_browsedItem, m_itemKind, 0, alpha);
        text = FormatText("- %1 %2 - %3", {kindName, std::to_string(m_browsedItem), DisplayCodePageText(alpha.GetText(4, 0))});
    } else {
        text = FormatText("- %1 %2", {kindName, std::to_string(m_browsedItem)});
    }
    const ListReportLayout& r = m_report;
    painter.setFont(m_reportHeadingFont);
    const QFontMetrics metrics(m_reportHeadingFont, painter.device());
    const int titleLength = int(StringText(GetTitleStringId()).size());
    // The title's width is estimated as its length plus one space, in average characters. With a
    // margin of 100, a title of 10 characters and an average width of 7, the text starts at 177.
    const int left = r.leftMargin + (titleLength + 1) * metrics.averageCharWidth();
    // A twentieth of an inch below the top margin, so 30 dots at 600 dpi.
    const int top = r.topMargin + r.dpiY / 20;
    // The width is what remains of the printable area to the right of the title; the lower limit
    // of 0 covers a title that already fills it.
    painter.drawText(QRect(left, top, std::max(r.printableWidth - (left - r.leftMargin), 0), r.headingLineHeight),
                     Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
}

// ---------------------------------------------------------------- layout

int CItemView::RecalcLayout(int, int, int width, int height, int)
{
    // Everything below is placed around the first list, so without it nothing is laid out and the
    // result is 0.
    CZunListCtrl* first = GetListCtrl(0);
    if (!first)
        return 0;
    setUpdatesEnabled(false);
    constexpr int kMargin = 16;
    // The browse controls' frame on the left, as wide as its title, the
    // scroll boxes and what the derived view places in the column under it
    // need at the view's font.
    // The view may be laid out before it is first shown: ask for the
    // group's own visibility, not its parent's.
    const bool scrollBoxes = !m_scrollGroup->isHidden();
    int frameWidth = std::max({m_browseFrame->sizeHint().width(), kMinBrowseWidth, GroupTitleWidth(*m_browseFrame),
                               BrowseColumnWidth()});
    if (scrollBoxes) {
        // The group is inset by 8 on both sides of the frame, hence the 16.
        frameWidth = std::max(frameWidth, GroupTitleWidth(*m_scrollGroup) + 16);
        // A box is inset by 8 in the group, which is inset by 8 in the frame, so 32 is added for
        // both sides. A box that needs 110 makes the frame at least 142 wide and gets 142 - 32 =
        // 110 when it is placed.
        for (CZunCheckBox* box : {m_programBox, m_localBox, m_trunkBox})
            frameWidth = std::max(frameWidth, box->sizeHint().width() + 32);
    }
    const int comboHeight = m_browseCombo->sizeHint().height();
    const int editHeight = m_numberEdit->sizeHint().height();
    // The number edit sits left of the pick list, bottoms lined up, below
    // the frame's title.
    constexpr int kNumberWidth = 48;
    const int browseTop = GroupContentTop(*m_browseFrame);
    m_numberEdit->setGeometry(8, browseTop, kNumberWidth, editHeight);
    // Starts at 8 + 48 + 4 = 60 and ends 8 short of the frame. In a frame 200 wide it is 132 wide
    // and ends at 192.
    m_browseCombo->setGeometry(8 + kNumberWidth + 4, browseTop, frameWidth - 20 - kNumberWidth, comboHeight);
    AlignNumberEdit();
    int frameBottom = browseTop + std::max(editHeight, comboHeight) + 8;
    if (scrollBoxes) {
        const int boxHeight = m_localBox->sizeHint().height();
        int y = GroupContentTop(*m_scrollGroup);
        for (CZunCheckBox* box : {m_programBox, m_localBox, m_trunkBox}) {
            // Hidden boxes take no space, so a lone Local box moves up to the top of the group.
            if (box->isHidden())
                continue;
            box->setGeometry(8, y, frameWidth - 32, boxHeight);
            y += boxHeight + 2;
        }
        // Positions inside the group count from its own top, so y is now the height used. The
        // group gets 6 more, and the frame grows by that height plus 8 below it, which makes y +
        // 14.
        m_scrollGroup->setGeometry(8, frameBottom, frameWidth - 16, y + 6);
        frameBottom += y + 14;
    }
    m_browseFrame->setGeometry(kMargin / 2, kMargin, frameWidth, frameBottom);

    // The member lists from the left: in a view with two lists the view's
    // own list (index 1) stands first.
    std::vector<CZunListCtrl*> lists;
    if (m_memberLists > 1 && GetListCtrl(1) && GetListCtrl(1) != first)
        lists = {GetListCtrl(1), first};
    else
        lists = {first};

    // Top to bottom: the caption, when the view has one, then the lists.
    int top = kMargin;
    // Without a caption there is a margin above and below: a height of 600 leaves 568. With a
    // caption 20 high the branch below gives 600 - 20 - 16 = 564.
    int listHeight = height - 2 * kMargin;
    if (m_captionLabel) {
        const int captionHeight = m_captionLabel->sizeHint().height();
        top = kCaptionTop + captionHeight;
        listHeight = height - captionHeight - kMargin;
    }
    // A very low window would make the height negative, so it stops at 0.
    listHeight = std::max(listHeight, 0);

    // The button column: the height of the first action button, gaps of
    // 3/10 of it. Views with two lists have none.
    const bool buttonColumn = lists.size() == 1;
    const int h = m_actionButtons.empty() ? m_invertSelections->sizeHint().height()
                                          : m_actionButtons.front()->sizeHint().height();
    // Integer arithmetic rounds down: a button 24 high gives a gap of 7.
    const int gap = h * 6 / 20;
    int buttonWidth = m_selectAll->sizeHint().width();
    // All buttons in the column share the width of the widest, action buttons included, so their
    // edges line up.
    for (QPushButton* button : {m_deselectAll, m_invertSelections})
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    for (QPushButton* button : m_actionButtons)
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());

    std::vector<int> widths;
    // The present widths go to PlaceMemberLists along with the minimum. They must be in the order
    // of lists, because the results are applied by the same index.
    for (CZunListCtrl* list : lists)
        widths.push_back(list->width());
    const int minWidth = MinimumListWidth();
    const MemberListPlaces places = PlaceMemberLists(width, m_browseFrame->x() + m_browseFrame->width(), minWidth,
                                                     widths, buttonColumn ? buttonWidth : 0);
    for (size_t i = 0; i < lists.size(); ++i) {
        lists[i]->setGeometry(places.lefts[i], top, places.widths[i], listHeight);
        lists[i]->ApplyColumnRatios();
    }
    // The caption spans the member lists from the left edge of the first to the right edge of the
    // last.
    if (m_captionLabel) {
        const int left = places.lefts.front();
        const int right = places.lefts.back() + places.widths.back();
        m_captionLabel->setGeometry(left, kCaptionTop, right - left, top - kCaptionTop);
    }

    // The selection buttons stand at the bottom of the list, the action
    // buttons from its top.
    for (QPushButton* button : {m_selectAll, m_deselectAll, m_invertSelections})
        button->setVisible(buttonColumn);
    for (QPushButton* button : m_actionButtons)
        button->setVisible(buttonColumn);
    if (buttonColumn) {
        const int buttonLeft = places.buttonLeft;
        int y = top;
        for (QPushButton* button : m_actionButtons) {
            button->setGeometry(buttonLeft, y, buttonWidth, h);
            y += h + gap;
        }
        const int bottom = top + listHeight;
        // Placed upward from the bottom of the list. With the bottom at 500, h 24 and gap 7,
        // Invert is at 476, De-select at 445 and Select All at 414.
        m_invertSelections->setGeometry(buttonLeft, bottom - h, buttonWidth, h);
        m_deselectAll->setGeometry(buttonLeft, bottom - 2 * h - gap, buttonWidth, h);
        m_selectAll->setGeometry(buttonLeft, bottom - 3 * h - 2 * gap, buttonWidth, h);
    }
    // The view scrolls sideways only, to the right edge of Select All (of
    // the right-most member list without a button column).
    int extent = buttonColumn ? m_selectAll->geometry().right() + 1 : 0;
    for (CZunListCtrl* list : lists)
        extent = std::max(extent, list->geometry().right() + 1);
    SetScrollSizes(QSize(extent, 0));
    first->FitFillerColumn();
    setUpdatesEnabled(true);
    update();
    return 1;
}

// Grows with the view's font size, so a larger font also raises the least width a list is given.
int CItemView::MinimumListWidth() const { return kMinListWidthPerPoint * GetFontPointSize(); }

// The label is created on the first call, so a view that sets no caption has none, and
// RecalcLayout tests for that. This method does not place the label; the next layout does.
void CItemView::SetCaption(const std::string& caption)
{
    m_caption = caption;
    if (!m_captionLabel) {
        m_captionLabel = new QLabel(this);
        SetControlId(m_captionLabel, ItemViewIds::kCaption);
        m_captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // As the label's buddy, list 0 gets the focus when the caption's mnemonic key is pressed.
        m_captionLabel->setBuddy(GetListCtrl(0));
    }
    m_captionLabel->setText(QString::fromStdString(caption));
}
