/*
 * Lists the members of one assignment group and lets the user add or remove them by button, by
 * message or by dropping an assignment on the list. Row item n is members[n - 1] of the browsed
 * group, while list row keys count from 0, hence the + 1 wherever a key becomes an item. The
 * browsed group number lives in the view, in a static shared by all these views and in the view's
 * place. Additions run through AddMember and removals through RemoveSelected; both end in
 * ShowMembersChanged. An undo record has to be made before the group is touched, and a drop makes
 * its own.
 */
#include "resources/gui/AsgnGroupView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeyDragData.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "resources/AsgnGroup.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 5209;
constexpr int kStrCancelOne = 5211;
constexpr int kStrCancelAll = 5213;
constexpr int kStrAdd = 5235;
constexpr int kStrDel = 5236;
const StringEntry kGroupStrings[] = {
    {kStrTitle, "Assignment Groups"},
    {kStrCancelOne, "Please confirm that you wish to cancel any changes to the selected Assignment Group that have "
                    "not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL Assignment Groups."},
    {kStrAdd, "ADD"},
    {kStrDel, "DEL"},
    {CAsgnGroupView::kStrGroupFull, "The Assignment Group can hold no more members."},
};
// Must stay below the table: objects in one source file are initialised in the order of their
// definition, and this one uses the table.
const StringTableRegistration kGroupStringsAtStartUp(kGroupStrings);

constexpr const char* kMembershipRight = "AGRP.Membership";
constexpr int kSearchRow = 20044;
// Request manager slot of a group's member list (code 224).
constexpr int kMembersSlot = 149;
// Its scroll flags (code 23 for groups): read with the members, so that the
// boxes show and Paste Special copies the intercom's.
constexpr int kScrollSlot = 177;
// Drags of these classes are never members: the special functions (the
// empty key among them) and class 12, which names no item.
constexpr int kNoMemberClassA = ItemKind::SpecialFunction;
constexpr int kNoMemberClassB = 12;

// Kinds that name ports compare as ports.
int AsPortKind(int kind)
{
    return kind == 34 || kind == 38 || kind == 39 || kind == 61 || kind == 76 ? ItemKind::Port : kind;
}

// The menu asks how many members the group has.
class GroupMenuOwner : public ItemViewMenuOwner {
public:
    // The count is taken once, when the menu is built, and is given for whatever item the menu
    // asks about.
    GroupMenuOwner(CItemView& view, int members) : ItemViewMenuOwner(view), m_members(members) {}
    int MemberCount(int) const override { return m_members; }

private:
    int m_members;
};

} // namespace

// One number for the whole process, starting at group 1, so a newly made view begins at the group
// last browsed in another one. It is returned by reference because SetBrowsedItem writes through
// it.
int& CAsgnGroupView::SharedBrowsedGroup()
{
    static int group = 1;
    return group;
}

CAsgnGroupView::CAsgnGroupView(CMEROeditDoc& doc, ResourceViewLink link, AsgnMemberChooser chooser,
                               QWidget* parent)
    : CItemView(kFormId, doc, parent), m_link(std::move(link)), m_chooser(std::move(chooser))
{
    m_itemKind = ItemKind::AssignmentGroup;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    m_browsedItem = SharedBrowsedGroup();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    m_description = NewDescriptionLabel(this, kDescription);
    AddActionButton(new QPushButton(tr("A&dd to Group"), this), ItemViewCmd::kMakeFirst);
    AddActionButton(new QPushButton(tr("&Remove from Group"), this), ItemViewCmd::kRemoveFirst);
    // Qt delivers no drag or drop events to a widget that has not switched this on.
    setAcceptDrops(true);
}

void CAsgnGroupView::OnInitialUpdate()
{
    CZunListCtrl* list = List();
    list->SetColumnCount(5);
    list->SetColumnFormat(0, 0x182, 0, tr("Alpha"));
    list->SetColumnFormat(1, ColumnFlag::Centre, 0, tr("Intercom"));
    list->SetColumnFormat(2, ColumnFlag::Centre, 0, tr("Type"));
    list->SetColumnFormat(3, ColumnFlag::Centre, 0, tr("Number"));
    list->SetColumnFormat(4, ColumnFlag::Centre, 0, tr("Member?"));
    const UserRights& rights = CurrentRights();
    // With rights switched off everybody may edit. With rights switched on but not loaded, editing
    // stays closed until the view is initialised again with them loaded.
    m_editsAllowed = !rights.IsEnabled() || (rights.IsLoaded() && rights.IsRightHeld(kMembershipRight));
    // A place set by a navigation names the group to show.
    if (CContext* place = CurrentContext(); place && place->item >= 1)
        m_browsedItem = place->item;
    // Writes the number back to the shared static and the place, so that both agree with the view
    // before the base class starts.
    SetBrowsedItem(m_browsedItem);
    CItemView::OnInitialUpdate();
    AfterBrowseReload(nullptr);
    LoadItems();
}

// ---------------------------------------------------------------- rows

CAsgnGroup* CAsgnGroupView::BrowsedGroup() const
{
    // Group numbers are 1-based. A number outside the range gives null, which GetItemCount turns
    // into an empty list and the editing methods into no action.
    if (m_browsedItem < 1 || m_browsedItem > CIntercom::Current().numGroups)
        return nullptr;
    return Document().m_groups.Get(m_browsedItem);
}

// The pointer leads into the group's member vector, so it must not be kept across a change to the
// members. Null stands for no group or an item outside 1 to the entry count.
const KeyAssn* CAsgnGroupView::MemberOf(int item) const
{
    const CAsgnGroup* group = BrowsedGroup();
    if (!group || item < 1 || item > group->GetEntryCount())
        return nullptr;
    return &group->members[size_t(item) - 1].key;
}

int CAsgnGroupView::GetItemCount()
{
    const CAsgnGroup* group = BrowsedGroup();
    return group ? group->GetEntryCount() : 0;
}

int CAsgnGroupView::GetItemType(int item)
{
    const KeyAssn* member = MemberOf(item);
    return member ? int(member->assnClass) : int(ItemKind::SpecialFunction);
}

bool CAsgnGroupView::IsRowRestricted(int item)
{
    const KeyAssn* member = MemberOf(item);
    return member && CurrentRights().IsAssignmentRestricted(*member, false);
}

// A restricted row is the one reported as true here.
bool CAsgnGroupView::ProcessItem(int item) { return IsRowRestricted(item); }

bool CAsgnGroupView::GetRowText(int item, std::string& text)
{
    const CAsgnGroup* group = BrowsedGroup();
    if (!group || item < 1 || item > group->GetEntryCount())
        return false;
    const CAGRPMember& member = group->members[size_t(item) - 1];
    const CMEROeditDoc& doc = Document();
    text.clear();
    // At most one mark is set: a pending change hides the restricted mark.
    if (member.flags & CAGRPMember::kChanged)
        text += char(ListMarker::Pending);
    else if (IsRowRestricted(item))
        text += char(ListMarker::Restricted);
    CSystemAlpha alpha;
    doc.GetItemAlpha(member.key.intercom, member.key.number, member.key.assnClass, 0, alpha);
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0)) + '\t';
    CodePageText matrix;
    doc.FormatMatrixAlpha(member.key.intercom, matrix, 0, 0);
    text += DisplayCodePageText(matrix) + '\t';
    text += GetItemKindName(1, member.key.assnClass) + '\t';
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    // A waiting addition is tested before a waiting removal, and both before the held bit. A
    // member that is held and waiting to be removed therefore shows DEL, not Y; an entry with none
    // of the three bits shows "-".
    if (member.flags & CAGRPMember::kAddPending) {
        text += char(ListMarker::Positive);
        text += StringText(kStrAdd);
    } else if (member.flags & CAGRPMember::kRemovePending) {
        text += char(ListMarker::Negative);
        text += StringText(kStrDel);
    } else {
        text += (member.flags & CAGRPMember::kHeld) ? "Y" : "-";
    }
    return true;
}

// Finds the number that fits the kind of the given place. A single selected member wins if its
// class matches, with all port-naming kinds taken as equal: a place of kind 34 accepts a member of
// class Port. Otherwise the browsed group is the answer for a group place, and -1 for any other.
int CAsgnGroupView::GetSelectedResource(int listIndex, const CContext& place)
{
    CZunListCtrl* list = GetListCtrl(listIndex & 0xF);
    if (list && list->GetSingleSelection() >= 0) {
        const KeyAssn* member = MemberOf(list->GetCurrentRowKey() + 1);
        if (member && AsPortKind(member->assnClass) == AsPortKind(place.kind))
            return member->number;
    }
    return AsPortKind(place.kind) == m_itemKind ? m_browsedItem : -1;
}

void CAsgnGroupView::AnnounceSelection()
{
    const int item = CurrentRowItem();
    // The row is kept in item2, because item already holds the browsed group.
    if (CContext* place = CurrentContext())
        place->item2 = item;
    const KeyAssn* member = MemberOf(item);
    // Without a member the empty assignment is shown, so the status does not go on describing the
    // row selected before.
    Frame().ShowItemStatus(member ? *member : KeyAssn::Empty());
}

// ---------------------------------------------------------------- browsing and refresh

void CAsgnGroupView::SetBrowsedItem(int item)
{
    // Does not set m_browsedItem; OnInitialUpdate assigns that first and then passes it in here.
    SharedBrowsedGroup() = item;
    if (CContext* place = CurrentContext())
        place->item = item;
}

void CAsgnGroupView::RequestBrowsedItem(int item)
{
    CMEROComm* comm = m_link.Comm();
    // Numbers below 1 must stop here: the requests take a 0-based unsigned index, so group 5 asks
    // for index 4, but group 0 would wrap round to 4294967295.
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // The members manager refuses a group beyond its count.
    comm->RequestItem(uint32_t(item - 1), kMembersSlot);
    comm->WakeThread();
    // This call takes the 1-based group number, unlike the slot requests around it.
    comm->RequestItemAlphas(ItemKind::AssignmentGroup, item);
    comm->RequestItem(uint32_t(item - 1), kScrollSlot);
}

void CAsgnGroupView::AfterBrowseReload(void*)
{
    ShowItemDescription(*m_description, Document(), m_itemKind, m_browsedItem);
}

int CAsgnGroupView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelOne : kStrCancelAll; }

// ---------------------------------------------------------------- membership

int CAsgnGroupView::ApplyToSelection(int operation, int)
{
    // A result of 1 means that nothing was done, be it for the program's state, a locked
    // membership or an empty selection; 0 means the operation was accepted.
    if (IsViewOrServerState() || IsMembershipLocked())
        return 1;
    if (operation == 0) {
        // Operation 0 only opens the chooser, if one was given. No member is added here.
        if (m_chooser)
            m_chooser(this);
        return 0;
    }
    if (operation == 1) {
        // Noted before the removal, because the rows are reloaded in it and the selection may no
        // longer be the same afterwards.
        const bool any = SelectedRowCount(m_loadingList) > 0;
        RemoveSelected();
        return any ? 0 : 1;
    }
    return 0;
}

void CAsgnGroupView::RemoveSelected()
{
    CAsgnGroup* group = BrowsedGroup();
    CZunListCtrl* list = GetListCtrl(m_loadingList);
    if (!group || !list)
        return;
    // The keys are copied first. MemberOf points into the vector that RemoveMember and Compact
    // work on, and item numbers may shift while entries go, so neither could be relied on inside
    // the removal loop.
    std::vector<KeyAssn> removed;
    for (int row : list->GetSelectedItems(CAsgnGroup::kMaxMembers))
        if (const KeyAssn* member = MemberOf(list->GetRowKey(row) + 1))
            removed.push_back(*member);
    // Leaving here keeps an empty selection from pushing an undo record that would undo nothing.
    if (removed.empty())
        return;
    // One record covers the whole selection, so a single undo brings back all members removed
    // together.
    PushUndo(m_itemKind, m_browsedItem);
    for (const KeyAssn& key : removed)
        group->RemoveMember(key);
    // Compacting waits until all keys have been handled, and the rows are shown again only after
    // it, so they are numbered by the final list.
    group->Compact();
    ShowMembersChanged();
}

// Returns 0 when the assignment could not be taken and 1 when the sender may go on, which includes
// a restricted assignment that was passed over. A 1 is thus no proof that the group changed;
// DropAssignment compares the members for that.
intptr_t CAsgnGroupView::AddMember(bool recordUndo, const KeyAssn* assignment)
{
    CAsgnGroup* group = BrowsedGroup();
    if (!group)
        return 0;
    if (group->IsFull()) {
        ShowMessage(StringText(kStrGroupFull), PromptButtons::Ok, PromptIcon::Error);
        return 0;
    }
    if (!assignment || IsViewOrServerState() || IsMembershipLocked())
        return 0;
    // As typing an assignment would: the user may not use it, so it is
    // passed over without a word and the sender goes on.
    if (CurrentRights().IsAssignmentRestricted(*assignment, false))
        return 1;
    // Reached only after all refusals, so a refused assignment leaves no undo record.
    if (recordUndo)
        PushUndo(m_itemKind, m_browsedItem);
    group->AddMember(*assignment, 0);
    ShowMembersChanged();
    return 1;
}

void CAsgnGroupView::ShowMembersChanged()
{
    // ReloadAll rebuilds every row when the member count changed.
    ReloadAll(false);
    RefreshNumberHighlight();
    RefreshBrowseCombo();
}

// ---------------------------------------------------------------- drag and drop

bool CAsgnGroupView::DraggedAssignment(const QMimeData* mime, const QPoint& point, KeyAssn& out) const
{
    const QString type = ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Drag-Drop"));
    // QWidget::geometry is relative to the list's parent, so the point has to be in those
    // coordinates, not in the list's own.
    if (!mime || !mime->hasFormat(type) || !List()->geometry().contains(point))
        return false;
    // The span below only views these bytes, so the array has to live until the block has been
    // read.
    const QByteArray bytes = mime->data(type);
    KeyDragData data;
    if (!ReadProfileDragBlock(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
                              data))
        return false;
    // A label carries no assignment to add.
    if (data.isLabel || data.assignment.assnClass == kNoMemberClassA || data.assignment.assnClass == kNoMemberClassB)
        return false;
    // Written only on success; on every refusal the caller's assignment stays as it was.
    out = data.assignment;
    return true;
}

Qt::DropAction CAsgnGroupView::DragOverAction(const QMimeData* mime, const QPoint& point)
{
    KeyAssn dragged;
    if (!DraggedAssignment(mime, point, dragged) || IsViewOrServerState() || IsMembershipLocked())
        return Qt::IgnoreAction;
    // The user may not use it: refused as typing it would be.
    if (CurrentRights().IsAssignmentRestricted(dragged, false))
        return Qt::IgnoreAction;
    return Qt::MoveAction;
}

bool CAsgnGroupView::DropAssignment(const QMimeData* mime, const QPoint& point)
{
    KeyAssn dragged;
    // Runs the hover checks again, so a drop is held to the same rules as the move before it, and
    // then reads the assignment, which DragOverAction does not hand out.
    if (DragOverAction(mime, point) != Qt::MoveAction || !DraggedAssignment(mime, point, dragged))
        return false;
    const CAsgnGroup* group = BrowsedGroup();
    if (!group)
        return false;
    // The copy of the members and the undo object are both made before the message is sent, since
    // the handler changes the group.
    const std::vector<CAGRPMember> before = group->members;
    auto undo = std::make_unique<CUndoObject>(Document(), ItemSpecOf(m_itemKind, m_browsedItem), nullptr,
                                              Frame().GetUndoFrame());
    // The 0 tells AddMember to push no undo of its own; otherwise one drop could leave two
    // records. The pointer is to a local, which is valid because the result comes back before this
    // method goes on.
    if (SendToWidget(this, kMsgAddMember, 0, reinterpret_cast<intptr_t>(&dragged)) == 0)
        return false;
    // A member the group already had leaves nothing to undo.
    if (group->members == before)
        return false;
    Frame().PushUndoRecord(std::move(undo));
    return true;
}

// QDragEnterEvent derives from QDragMoveEvent, so entering is judged by the same test as moving.
void CAsgnGroupView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CAsgnGroupView::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = DragOverAction(event->mimeData(), event->position().toPoint());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // The action is set before accepting, so that the drag source is told of a move whatever
    // action Qt proposed.
    event->setDropAction(action);
    event->accept();
}

void CAsgnGroupView::dropEvent(QDropEvent* event)
{
    if (!DropAssignment(event->mimeData(), event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// ---------------------------------------------------------------- commands and messages

bool CAsgnGroupView::OnCommand(int commandId)
{
    // The search of a row looks for the member's own assignment.
    if (commandId == kSearchRow) {
        // The command counts as handled even if no search item is set, as with several rows
        // selected or no member behind the row.
        if (SelectedRowCount(m_currentList) == 1)
            if (const KeyAssn* member = MemberOf(CurrentRowItem()))
                Frame().SetSearchItem(*member);
        return true;
    }
    return CItemView::OnCommand(commandId);
}

intptr_t CAsgnGroupView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // wParam 1 asks for an undo record and any other value for none. lParam must be null or point
    // to an assignment that stays valid during the call.
    if (msg == kMsgAddMember)
        return AddMember(wParam == 1, reinterpret_cast<const KeyAssn*>(lParam));
    return CItemView::OnPrivateMessage(msg, wParam, lParam);
}

int CAsgnGroupView::GetClipboardFormat(int formatIndex)
{
    // Index 0 is the only format; GetCopyDataSize has to agree with this, giving a size for index
    // 0 and 0 for the rest.
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom Assignment Group") : 0;
}

size_t CAsgnGroupView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CAsgnGroup::kRecordSize : 0; }

QMenu* CAsgnGroupView::CreateContextMenu()
{
    // Members are the entries held or waiting to be added; dead entries that
    // still wait for compaction are not counted.
    int members = 0;
    for (int n = 1; n <= GetItemCount(); ++n) {
        KeyAssn assignment;
        // Starts at 0 in each round, so an entry for which no flags are filled in is not counted.
        uint16_t flags = 0;
        Document().GetAsgnGroupEntry(m_browsedItem, n, assignment, flags);
        // A held member waiting to be removed still counts, as its held bit is enough.
        if (flags & (CAGRPMember::kHeld | CAGRPMember::kAddPending))
            ++members;
    }
    GroupMenuOwner owner(*this, members);
    CAsgnGroupViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

int CAsgnGroupView::BrowseColumnWidth() const { return DescriptionWidth(*m_description); }

int CAsgnGroupView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    // The base class runs first, because the description is placed by the browse frame's geometry,
    // which is read after this call.
    const int result = CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    const QRect frame = BrowseFrame()->geometry();
    // QRect::bottom is top + height - 1: a frame at top 10 with height 20 ends at 29, and the
    // description starts at 37.
    PlaceUnder(*m_description, frame.left(), frame.bottom() + 8, frame.width());
    return result;
}
