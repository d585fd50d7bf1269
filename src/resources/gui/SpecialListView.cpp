/*
 * Shows one special list at a time and lets the operator change its port members and the four
 * relay numbers of its function. Each relay has a number edit and a drop-down, both filled by
 * RefreshRelayRows, which also keeps the stored numbers in m_shownRelays for later comparison. A
 * typed number goes from the edit's focus loss or a field message through OnPrivateMessage to
 * CommitTypedRelay, while a picked one goes to OnRelayChosen. Both paths apply the same refusals
 * and end in StoreRelay, which records undo, changes the document and refreshes the rows. Copy and
 * paste use the encoded list record, followed in the first format by the function record.
 */
#include "resources/gui/SpecialListView.h"

#include <algorithm>

#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/KeyAssn.h"
#include "icom/Rights.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "resources/SLFunctionSlots.h"
#include "resources/SpecialList.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/EditDialogRules.h"
#include "ui/Help.h"
#include "ui/ItemBrowseRules.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4454;
constexpr int kStrCancelChanges = 5670;
constexpr int kStrCancelAll = 5671;
constexpr int kStrAddRefused = 5672;
constexpr int kStrDuplicateRelay = 5673;
constexpr int kStrUndoPaste = 4717;
// The %1 in the duplicate question is filled with the relay number by AcceptDuplicate.
const StringEntry kSpecialListViewStrings[] = {
    {kStrTitle, "Special Lists"},
    {kStrCancelChanges, "Please confirm that you wish to cancel any changes to this special list that have not "
                        "been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL Special Lists"},
    {kStrAddRefused, "One or more ports could not be added to the SL.\r\nThe ports were already members of other "
                     "SLs."},
    {kStrDuplicateRelay, "Relay #%1 is already assigned to this Special List.\nAre you sure you want to create a "
                         "duplicate entry?"},
    {kStrUndoPaste, "Undo Paste"},
};
// Stands below the table because objects at namespace scope in one source file are initialised
// from top to bottom.
const StringTableRegistration kSpecialListViewStringsAtStartUp(kSpecialListViewStrings);

// Request manager slots of a special list: its members (code 19, or 145
// with extended resource messages), its function (57 or 147) and its scroll
// flags (resource functions of kind 3, code 23).
constexpr int kMembersSlot = 106;
constexpr int kFunctionSlot = 107;
constexpr int kScrollSlot = 172;
// Four characters hold numbers up to 9999; the real upper limit comes from the intercom and is
// checked in CommitTypedRelay.
constexpr int kRelayEditChars = 4;
// The GPI output class of a key assignment.
constexpr uint16_t kRelayClass = 4;

// An empty assignment and one of another class both count as no relay. Class 4 with number 12
// gives 12, while class 1 with number 12 gives 0.
int RelayOf(const KeyAssn& assn) { return assn.assnClass == kRelayClass && !assn.IsEmpty() ? assn.number : 0; }

constexpr size_t kFunctionRecordBase = 6;
constexpr size_t kFunctionEntrySize = 4;

} // namespace

// Control ids follow the slot number: slot 2 gets edit 1413 and drop-down 1417. OnPrivateMessage
// and MapHelpId work back from these ids, so they must stay consecutive.
CSpecialListView::CSpecialListView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(kViewId, doc, parent), m_link(std::move(link))
{
    m_itemKind = ItemKind::SpecialList;
    m_memberKind = ItemKind::Port;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    List()->SetControlId(ListViewIds::kList);
    List()->SetColumnCount(3);
    List()->SetColumnFormat(0, 386, 0, QStringLiteral("Port"));
    List()->SetColumnFormat(1, 2, 0, QStringLiteral("Alpha"));
    List()->SetColumnFormat(2, 10, 0, QStringLiteral("SL Member?"));

    m_description = NewDescriptionLabel(this, kDescription);
    m_relayHeading = new QLabel(tr("Relay"), this);
    m_alphaHeading = new QLabel(tr("Alpha"), this);
    for (int slot = 0; slot < kRelaySlots; ++slot) {
        auto* edit = new CNumEdit(this, kFirstRelayEdit + slot);
        edit->SetOwnerWindow(this);
        edit->setMaxLength(kRelayEditChars);
        edit->installEventFilter(this);
        // textEdited reports the user's typing but not setText, so the refreshes that rewrite the
        // edit do not mark the slot as typed.
        connect(edit, &QLineEdit::textEdited, this, [this, slot] { m_typed[size_t(slot)] = true; });
        auto* combo = new CZunComboBoxEx(this, kFirstRelayCombo + slot);
        combo->SetExtendedUI(true);
        connect(combo, &CZunComboBoxEx::selEndOk, this, [this, slot] { OnRelayChosen(slot); });
        // The entry highlighted in a cancelled drop-down may differ from the stored relay, so the
        // rows are read again from the document.
        connect(combo, &CZunComboBoxEx::selEndCancel, this, [this] { RefreshRelayRows(); });
        m_relayEdits[size_t(slot)] = edit;
        m_relayCombos[size_t(slot)] = combo;
    }
    AddActionButton(new QPushButton(tr("A&dd to SL"), this), ItemViewCmd::kMakeFirst);
    AddActionButton(new QPushButton(tr("&Remove from SL"), this), ItemViewCmd::kRemoveFirst);
}

void CSpecialListView::OnInitialUpdate()
{
    // The right is looked up and the browsed item settled before the base class does its first
    // update. List numbers start at 1, so a remembered place of 0 opens list 1.
    m_editsAllowed = CurrentRights().IsRightHeld("SL.Membership");
    if (CContext* place = CurrentContext())
        m_browsedItem = std::max(place->item, 1);
    // Each relay list starts with an empty entry for no relay.
    for (CZunComboBoxEx* combo : m_relayCombos) {
        ZunComboItemSink sink(*combo);
        Document().FillItemCombo(ItemKind::GPIOutput, sink, m_alphaSize, 0, 0, 0, 0);
        // Inserted at index 0 after the filling, so that it stands above the GPI outputs.
        // RefreshRelayRows looks up relay 0 by value to select it.
        combo->InsertItem(0, 0, QString());
    }
    CItemView::OnInitialUpdate();
    AfterBrowseReload(nullptr);
}

void CSpecialListView::SetBrowsedItem(int item)
{
    if (CContext* place = CurrentContext())
        place->item = item;
    // Digits typed for the list being left must not reach the new one. With the flags clear,
    // CommitTypedRelay ignores a commit message that was still waiting.
    m_typed.fill(false);
}

// Needs a link whose managers are built. Lists count from 1 here but from 0 in the requests, so
// list 1 is asked for as 0; an item below 1 is turned away because 0 - 1 would wrap to 4294967295
// as an unsigned number.
void CSpecialListView::RequestBrowsedItem(int item)
{
    CMEROComm* comm = m_link.Comm();
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    comm->RequestItem(uint32_t(item - 1), kMembersSlot);
    comm->WakeThread();
    comm->RequestItem(uint32_t(item - 1), kFunctionSlot);
    comm->WakeThread();
    comm->RequestItem(uint32_t(item - 1), kScrollSlot);
}

// The hint is not used. Both parts are rebuilt from m_browsedItem, which must already name the new
// list.
void CSpecialListView::AfterBrowseReload(void*)
{
    ShowItemDescription(*m_description, Document(), m_itemKind, m_browsedItem);
    RefreshRelayRows();
}

// A special list is kept as two objects, its members and its function, and a change in either one
// counts. An object that is not found counts as unmodified.
bool CSpecialListView::IsItemModified(int item)
{
    CMEROeditDoc& doc = Document();
    const CIcomObject* list = doc.FindItem(ItemSpecOf(ItemKind::SpecialList, item));
    const CIcomObject* function = doc.FindItem(ItemSpecOf(ItemKind::SpecialListFunction, item));
    return (list && list->IsModified(0)) || (function && function->IsModified(0));
}

void CSpecialListView::DiscardItemEdits(int item)
{
    // The function is cleared here, next to the base class's own discard, so that relay changes go
    // together with the member changes.
    if (CIcomObject* function = Document().FindItem(ItemSpecOf(ItemKind::SpecialListFunction, item)))
        function->ClearChanges();
    CItemView::DiscardItemEdits(item);
    // The relay rows belong to the browsed list, so discarding the edits of another list leaves
    // them alone.
    if (item == m_browsedItem)
        RefreshRelayRows();
}

// The base class carries out the command first; the refusal count is read from the list
// afterwards.
int CSpecialListView::ApplyToSelection(int operation, int set)
{
    const int result = CItemView::ApplyToSelection(operation, set);
    // The ports refused for being in other lists are told once per command.
    if (CSpecialList* list = Document().m_specialLists.Get(m_browsedItem); list && list->addRefused) {
        // Reset before the box opens, so that the same refusal is not reported again after the
        // next command.
        list->addRefused = 0;
        ShowMessage(StringText(kStrAddRefused), PromptButtons::Ok, PromptIcon::Warning);
        List()->viewport()->update();
    }
    return result;
}

// ---------------------------------------------------------------- relay rows

bool CSpecialListView::AreRelaysLocked() const
{
    // Covers both a restriction on the browsed list and a missing right. View and server state are
    // not included, so callers test IsViewOrServerState separately.
    return m_browsedRestricted || !CurrentRights().IsRightHeld("SL.Relays");
}

// Reads the four slots from the function object and brings m_shownRelays, the edits and the
// drop-downs into line with it. The later checks compare against m_shownRelays, so this must run
// after each change to the function.
void CSpecialListView::RefreshRelayRows()
{
    CMEROeditDoc& doc = Document();
    const CIcomObject* function = doc.FindItem(ItemSpecOf(ItemKind::SpecialListFunction, m_browsedItem));
    const UserRights& rights = CurrentRights();
    const bool locked = AreRelaysLocked();
    const bool viewOnly = IsViewOrServerState();
    const int table = ResourceTypeToRestrictionTable(ItemKind::GPIOutput);
    for (int slot = 0; slot < kRelaySlots; ++slot) {
        const int relay = RelayOf(SLFunctionSlot(function, slot));
        m_shownRelays[size_t(slot)] = relay;
        CNumEdit* edit = m_relayEdits[size_t(slot)];
        CZunComboBoxEx* combo = m_relayCombos[size_t(slot)];
        // Text being typed survives a refresh while its edit has the focus. If the slot holds 5
        // and the operator has typed 12, the edit keeps 12 while m_shownRelays stays 5.
        if (!m_typed[size_t(slot)] || !edit->hasFocus())
            edit->setText(QString::number(relay));
        // The selection of an open drop-down is left alone, so a refresh does not move it while
        // the operator is choosing.
        if (!combo->view()->isVisible())
            combo->SetCurSel(combo->FindItemByValue(relay));
        // Marks a relay the user is restricted from; 0 stands for no relay and is not marked.
        edit->SetMarked(relay != 0 && rights.IsItemRestrictedInTable(relay, table));
        edit->SetChanged(doc.IsSLFunctionBitSet(m_browsedItem, slot) != 0);
        // In view or server state the edit is read-only but the drop-down stays enabled unless
        // locked. OnRelayChosen then puts the stored relay back after a choice.
        edit->setReadOnly(locked || viewOnly);
        combo->setEnabled(!locked);
    }
}

// Takes the number from m_shownRelays, not from the document. keepFocus is for refused input: the
// edit gets the focus back with its text selected, so the next digits replace it.
void CSpecialListView::RestoreRelayEdit(int slot, bool keepFocus)
{
    CNumEdit* edit = m_relayEdits[size_t(slot)];
    edit->setText(QString::number(m_shownRelays[size_t(slot)]));
    m_typed[size_t(slot)] = false;
    if (keepFocus) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

void CSpecialListView::ShowRelayRange()
{
    // The range starts at 0 because 0 empties the slot. With 24 GPI outputs the message is filled
    // with 0 and 24.
    const int count = CIntercom::Current().numGPIOutputs;
    ShowMessage(FormatText(StringText(EditStr::NumberRange), {"0", std::to_string(count)}), PromptButtons::Ok,
                PromptIcon::Warning);
}

bool CSpecialListView::RefuseRestrictedRelay(int slot, int relay)
{
    // Emptying a slot and keeping its present relay pass without a rights check. If slot 0 holds
    // relay 7 and the user may not use it, 7 is accepted again in slot 0 but refused in slot 1.
    if (relay == 0 || relay == m_shownRelays[size_t(slot)] ||
        CurrentRights().IsItemOfTypeAllowed(relay, ItemKind::GPIOutput))
        return false;
    ShowRelayRange();
    return true;
}

// Compares with the stored numbers of the other slots, not with text still being typed there. With
// slots 5, 0, 9, 0, putting 9 in slot 1 asks, while putting 0 there does not, since empty slots
// may repeat.
bool CSpecialListView::AcceptDuplicate(int slot, int relay)
{
    if (relay == 0)
        return true;
    for (int other = 0; other < kRelaySlots; ++other) {
        if (other != slot && m_shownRelays[size_t(other)] == relay) {
            // Only the first slot that holds it is asked about.
            const std::string text = FormatText(StringText(kStrDuplicateRelay), {std::to_string(relay)});
            return ShowMessage(text, PromptButtons::YesNo, PromptIcon::Question) == AnswerYes;
        }
    }
    return true;
}

// The common end of typing and picking. Callers have already checked range, rights and duplicates;
// nothing is checked again here.
void CSpecialListView::StoreRelay(int slot, int relay)
{
    // Recorded before the change, while the document still holds the old relay.
    PushUndo(ItemKind::SpecialListFunction, m_browsedItem);
    // Relay 12 is stored as class 4, number 12; 0 is stored as the empty assignment, which RelayOf
    // reads back as 0.
    const KeyAssn assn = relay == 0 ? KeyAssn::Empty() : KeyAssn{kRelayClass, uint16_t(relay), 0};
    Document().SetSLFunctionAssignment(m_browsedItem, 1, assn, slot);
    // Cleared before the refresh, because RefreshRelayRows leaves a focused edit alone while its
    // flag is set.
    m_typed[size_t(slot)] = false;
    RefreshRelayRows();
    RefreshNumberHighlight();
    RefreshBrowseCombo();
}

// Checks run from cheap to intrusive: range, rights, then whether there is anything to store, and
// last the duplicate question. An unchanged or locked slot is put back without a message or an
// undo record.
void CSpecialListView::CommitTypedRelay(int slot)
{
    // A message box can take the focus while a commit is still running, so m_committing keeps a
    // second one out. The typed flag makes a repeat harmless: when Enter is followed by leaving
    // the edit, the second message finds it clear.
    if (m_committing || !m_typed[size_t(slot)])
        return;
    m_committing = true;
    CNumEdit* edit = m_relayEdits[size_t(slot)];
    const int count = CIntercom::Current().numGPIOutputs;
    int64_t typed = -1;
    const bool parsed = ParseDecimalField(edit->text().toStdString(), typed);
    const int relay = int(typed);
    // The int value is used in the later branches, after the 64-bit value has passed this range
    // test. With 24 outputs, 24 passes and 25 is refused.
    if (!parsed || typed < 0 || typed > count) {
        ShowRelayRange();
        RestoreRelayEdit(slot, true);
    } else if (RefuseRestrictedRelay(slot, relay)) {
        RestoreRelayEdit(slot, true);
    } else if (relay == m_shownRelays[size_t(slot)] || IsViewOrServerState() || AreRelaysLocked()) {
        RestoreRelayEdit(slot, false);
    } else if (!AcceptDuplicate(slot, relay)) {
        RestoreRelayEdit(slot, true);
    } else {
        StoreRelay(slot, relay);
    }
    // The branches above have no early return, so the guard is released on each path.
    m_committing = false;
}

// The refusals are tested in order and stop at the first that applies, so a locked view or an
// unchanged choice opens no message box. The duplicate question comes last, after the rights
// check.
void CSpecialListView::OnRelayChosen(int slot)
{
    CZunComboBoxEx* combo = m_relayCombos[size_t(slot)];
    const int index = combo->GetCurSel();
    // With no entry selected the choice counts as 0, no relay.
    const int relay = index >= 0 ? combo->GetItemValue(index) : 0;
    // A refused choice puts the stored relay back in the drop-down.
    if (IsViewOrServerState() || AreRelaysLocked() || relay == m_shownRelays[size_t(slot)] ||
        RefuseRestrictedRelay(slot, relay) || !AcceptDuplicate(slot, relay)) {
        RefreshRelayRows();
        RefreshBrowseCombo();
        return;
    }
    StoreRelay(slot, relay);
}

bool CSpecialListView::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a relay edit commits it, unless the focus went to another
    // application or a pop-up.
    if (event->type() == QEvent::FocusOut) {
        for (int slot = 0; slot < kRelaySlots; ++slot) {
            if (watched != m_relayEdits[size_t(slot)])
                continue;
            // Posted, not called directly, so the focus change can finish before a commit opens a
            // message box.
            if (LeavesForAnotherControl(*static_cast<QFocusEvent*>(event)))
                PostToWidget(this, CtlMsg::FieldEnter, uintptr_t(kFirstRelayEdit + slot), 0);
        }
    }
    // The event is not swallowed here; it goes on to the base class's filter.
    return CItemView::eventFilter(watched, event);
}

intptr_t CSpecialListView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // For the field messages wParam is the control id. 1413 gives slot 2, while 1415, the first
    // drop-down, gives 4 and falls through to the base class.
    const int slot = int(wParam) - kFirstRelayEdit;
    if ((msg == CtlMsg::FieldEnter || msg == CtlMsg::FieldEscape) && slot >= 0 && slot < kRelaySlots) {
        if (msg == CtlMsg::FieldEnter)
            CommitTypedRelay(slot);
        else
            RestoreRelayEdit(slot, false);
        return 0;
    }
    return CItemView::OnPrivateMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------- clipboard

int CSpecialListView::GetClipboardFormat(int formatIndex)
{
    // The index must mean the same here, in GetCopyDataSize and in the copy and paste methods: 0
    // is the list with relays, 1 the list alone.
    switch (formatIndex) {
    case 0: return RegisterClipboardFormats().IdOf("Intercom Special List (with Relays)");
    case 1: return RegisterClipboardFormats().IdOf("Intercom Special List");
    default: return 0;
    }
}

size_t CSpecialListView::GetCopyDataSize(int formatIndex)
{
    // The function record grows with the intercom's function count: with 8 functions it takes 8 *
    // 4 + 6 = 38 bytes.
    const size_t functionSize = size_t(CIntercom::Current().numSLFunctions) * kFunctionEntrySize + kFunctionRecordBase;
    switch (formatIndex) {
    case 0: return CSpecialList::kRecordSize + functionSize;
    case 1: return CSpecialList::kRecordSize;
    default: return 0;
    }
}

int CSpecialListView::CopyToBuffer(int formatIndex, std::span<uint8_t> buffer)
{
    CMEROeditDoc& doc = Document();
    CIcomObject* list = doc.FindItem(ItemSpecOf(ItemKind::SpecialList, m_browsedItem));
    CIcomObject* function = doc.FindItem(ItemSpecOf(ItemKind::SpecialListFunction, m_browsedItem));
    const size_t size = GetCopyDataSize(formatIndex);
    // The buffer must hold the whole format before encoding starts. The size is 0 for an unknown
    // format, which is refused here too.
    if (!list || !function || size == 0 || buffer.size() < size)
        return 0;
    const CIntercom& icom = CIntercom::Current();
    if (!list->Encode(buffer.first(CSpecialList::kRecordSize), 0, 0, icom))
        return 0;
    // The function record starts right after the list record, where PasteFromClipboard looks for
    // it. A failure here returns 0 although the list part is already in the buffer.
    if (formatIndex == 0 && !function->Encode(buffer.subspan(CSpecialList::kRecordSize, size - CSpecialList::kRecordSize),
                                              0, 0, icom))
        return 0;
    return 1;
}

bool CSpecialListView::PasteFromClipboard(int formatIndex, std::span<const uint8_t> data)
{
    CMEROeditDoc& doc = Document();
    CIcomObject* list = doc.FindItem(ItemSpecOf(ItemKind::SpecialList, m_browsedItem));
    CIcomObject* function = doc.FindItem(ItemSpecOf(ItemKind::SpecialListFunction, m_browsedItem));
    // Clipboard data is outside input: a short block is refused whole.
    const size_t size = GetCopyDataSize(formatIndex);
    // A longer block is accepted and its tail ignored. As the size follows this intercom's
    // function count, relays copied where there are fewer functions can be too short to paste.
    if (!list || !function || size == 0 || data.size() < size)
        return false;
    // List and function are recorded as one group before either is decoded, so a single undo takes
    // back the whole paste. The function is recorded for the format without relays as well.
    auto group = std::make_unique<CUndoObList>();
    group->description = StringText(kStrUndoPaste);
    UndoFrame* undoFrame = Frame().GetUndoFrame();
    group->AddTail(std::make_unique<CUndoObject>(doc, ItemSpecOf(ItemKind::SpecialList, m_browsedItem), nullptr, undoFrame));
    group->AddTail(
        std::make_unique<CUndoObject>(doc, ItemSpecOf(ItemKind::SpecialListFunction, m_browsedItem), nullptr, undoFrame));
    Frame().PushUndoRecord(std::move(group));
    const CIntercom& icom = CIntercom::Current();
    list->Decode(data.first(CSpecialList::kRecordSize), 0, ItemKind::SpecialList, m_browsedItem, 0, 1, icom);
    if (formatIndex == 0)
        function->Decode(data.subspan(CSpecialList::kRecordSize, size - CSpecialList::kRecordSize), 0,
                         ItemKind::SpecialListFunction, m_browsedItem, 1, 1, icom);
    RefreshRelayRows();
    return true;
}

// 0 asks for the question about the browsed list; other values get the text for all lists.
int CSpecialListView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelChanges : kStrCancelAll; }

QMenu* CSpecialListView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CSLViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

int64_t CSpecialListView::MapHelpId(int64_t helpId)
{
    // The four relay edits share one help, as do their four alpha combos.
    static constexpr ViewHelpRun kRuns[] = {
        {kFirstRelayEdit, kFirstRelayEdit + kRelaySlots - 1, kFirstRelayEdit},
        {kFirstRelayCombo, kFirstRelayCombo + kRelaySlots - 1, kFirstRelayCombo},
    };
    // Help for edit 1413 is looked up as 1411 and for drop-down 1418 as 1415 before the base class
    // sees the id.
    return CItemView::MapHelpId(MapViewControlHelpId(helpId, kRuns));
}

// ---------------------------------------------------------------- layout

int CSpecialListView::BrowseColumnWidth() const
{
    // The relay number column, then its alpha.
    const int relayWidth = std::max(kRelayEditWidth, m_relayHeading->sizeHint().width());
    // The 4 is the gap that RecalcLayout leaves between the two columns. With a description 90
    // wide, an edit column of 48 and an alpha heading of 32, the result is the larger of 90 and
    // 84, so 90.
    return std::max(DescriptionWidth(*m_description), relayWidth + 4 + m_alphaHeading->sizeHint().width());
}

int CSpecialListView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    // The base class goes first because it places the browse frame that the rows below are
    // measured from.
    if (!CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state))
        return 0;
    // Under the browse frame: the description, then the relay rows.
    const QRect frame = BrowseFrame()->geometry();
    const int left = frame.left();
    // QRect::bottom() is the frame's last pixel row, top + height - 1. A frame at 10 with height
    // 100 ends at 109, so the description starts at 117.
    int y = frame.bottom() + 8;
    y = PlaceUnder(*m_description, left, y, frame.width());
    const int editWidth = std::max(kRelayEditWidth, m_relayHeading->sizeHint().width());
    const int rowHeight = m_relayCombos[0]->sizeHint().height();
    const int headingHeight = m_relayHeading->sizeHint().height();
    m_relayHeading->setGeometry(left, y, editWidth, headingHeight);
    // The alpha column takes what the number column leaves: in a frame 200 wide with edits of 48
    // it starts 52 from the left and is 148 wide.
    m_alphaHeading->setGeometry(left + editWidth + 4, y, frame.width() - editWidth - 4, headingHeight);
    y += headingHeight + 2;
    for (int slot = 0; slot < kRelaySlots; ++slot) {
        m_relayEdits[size_t(slot)]->setGeometry(left, y, editWidth, rowHeight);
        m_relayCombos[size_t(slot)]->setGeometry(left + editWidth + 4, y, frame.width() - editWidth - 4, rowHeight);
        y += rowHeight + 4;
    }
    return 1;
}
