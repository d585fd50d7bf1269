/*
 * Shows the crosspoints of one browsed port in two lists and forces, inhibits, releases or
 * inspects those the user picks. In list 1, which is List(), the browsed port is the input and
 * each row an output; in list 0, m_listening, the roles swap, and CrosspointOf holds this mapping.
 * Base class calls name no list, so m_loadingList tells the callbacks which one is meant, while
 * edits and inspection work on m_currentList. Forces and inhibits are kept in one CXptFIMap per
 * input port, so list 0 edits reach into the maps of other ports.
 */
#include "resources/gui/XptTableView.h"

#include <algorithm>
#include <climits>

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/SystemDesc.h"
#include "platform/WindowMessages.h"
#include "resources/GainViewStrings.h"
#include "resources/XptFIMap.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DlgXptInspectResults.h"
#include "resources/gui/ItemDescriptionText.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/ViewMenus.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kPortRight = 0;
constexpr int kCapXptInspect = 10;
constexpr const char* kForceRight = "Port.XPT.Force.Inhibit";
// The request slots of the codes that read one port's crosspoints: closed
// as talker (33) and as listener (34), forces of the port as output (29)
// and as input (31), in the order they are asked.
constexpr int kReadSlots[] = {242, 243, 44, 241};
constexpr uint32_t kColumnFlags[] = {386, 2, 522, 2066};
const char* const kColumnHeadings[] = {"Port", "Alpha", "Closed", "F/I"};

bool g_showClosedOnly = false;

CResSpec Spec(int kind, int item)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = item;
    return spec;
}

bool HasForceRight() { return CurrentRights().IsRightHeld(kForceRight); }

void SetUpColumns(CZunListCtrl& list)
{
    list.SetColumnCount(4);
    for (int column = 0; column < 4; ++column)
        list.SetColumnFormat(column, kColumnFlags[column], 0, QString::fromLatin1(kColumnHeadings[column]));
}

} // namespace

bool CXptTableView::ShowClosedOnly() { return g_showClosedOnly; }
void CXptTableView::SetShowClosedOnly(bool on) { g_showClosedOnly = on; }

CXptTableView::CXptTableView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(kViewId, doc, parent), m_link(std::move(link))
{
    m_titleStringId = GvStr::XptTitle;
    m_itemKind = ItemKind::ForcesInhibits;
    m_memberKind = 0;
    m_memberLists = 2;
    m_editsAllowed = true;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);

    List()->SetControlId(ListViewIds::kList);
    SetUpColumns(*List());
    m_listening = new CZunListCtrl(this);
    m_listening->SetControlId(ListViewIds::kList2);
    SetUpColumns(*m_listening);
    ConnectList(m_listening, ListViewIds::kList2);
    // A double click inspects the row's crosspoint, in either list.
    connect(List(), &CZunListCtrl::rowActivated, this, [this] { InspectCurrentRow(); }, Qt::QueuedConnection);
    // Queued, so the modal inspection dialog opens from the event loop after the list has finished
    // handling the click.
    connect(
        m_listening, &CZunListCtrl::rowActivated, this,
        [this] {
            // InspectCurrentRow takes its list from m_currentList, so the activation has to come
            // first.
            ActivateList1679();
            InspectCurrentRow();
        },
        Qt::QueuedConnection);

    m_talkingCaption = new QLabel(tr("Is &Talking To..."), this);
    m_talkingCaption->setBuddy(List());
    SetControlId(m_talkingCaption, kTalkingCaption);
    m_listeningCaption = new QLabel(tr("Is &Listening To..."), this);
    m_listeningCaption->setBuddy(m_listening);
    SetControlId(m_listeningCaption, kListeningCaption);
    m_description = new QLabel(this);
    m_description->setTextFormat(Qt::PlainText);
    SetControlId(m_description, kDescription);

    // Operation 0, 1 or 2 is passed on to ApplyForceInhibit; a negative one connects nothing,
    // which leaves the Inspect button free for its own handler.
    const auto makeButton = [this](const QString& text, int id, int operation) {
        auto* button = new QPushButton(text, this);
        SetControlId(button, id);
        button->setAutoDefault(false);
        if (operation >= 0)
            connect(button, &QPushButton::clicked, this, [this, operation] { ApplyForceInhibit(operation); });
        return button;
    };
    m_force = makeButton(tr("&Force"), kForce, 0);
    m_inhibit = makeButton(tr("Inhi&bit"), kInhibit, 1);
    m_release = makeButton(tr("&Release"), kRelease, 2);
    m_inspect = makeButton(tr("I&nspect"), kInspect, -1);
    connect(m_inspect, &QPushButton::clicked, this, [this] { InspectCurrentRow(); });
    // The form carries the box hidden and disabled; the flag stays as set.
    m_showClosed = new CZunCheckBox(tr(" Show Closed Only"), this, kShowClosedOnly);
    m_showClosed->SetCheck(g_showClosedOnly ? 1 : 0);
    m_showClosed->hide();
    m_showClosed->setEnabled(false);
    connect(m_showClosed, &QAbstractButton::clicked, this, [this] { OnShowClosedOnly(); });
}

QPushButton* CXptTableView::Button(int controlId) const
{
    switch (controlId) {
    case kForce: return m_force;
    case kInhibit: return m_inhibit;
    case kRelease: return m_release;
    case kInspect: return m_inspect;
    default: return nullptr;
    }
}

// Index 0 is the second list created; any other index gives List(). The numbers match
// m_loadingList and m_currentList.
CZunListCtrl* CXptTableView::GetListCtrl(int index) { return index == 0 ? m_listening : List(); }

QMenu* CXptTableView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CXPTTableViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

void CXptTableView::OnInitialUpdate()
{
    // Without the capability the button is offered only if the preference allows inspection in
    // file mode. RecalcLayout leaves no gap for a hidden button.
    const bool canInspect = CIntercom::Current().HasCapability(kCapXptInspect) ||
                            CurrentPreferences().advanced.AllowXptInspectInFileMode;
    m_inspect->setVisible(canInspect);
    m_inspect->setEnabled(canInspect);
    // The place names the port other views chose before opening this one.
    if (CContext* place = CurrentContext())
        m_browsedItem = std::max(place->item, 1);
    // Runs after m_browsedItem is set, so what it builds is already for that port. An item of 0
    // was raised to 1 because ports count from 1.
    CItemView::OnInitialUpdate();
    RequestCurrentItem();
}

// ---------------------------------------------------------------- rows

CXptTableView::Crosspoint CXptTableView::CrosspointOf(int list, int port) const
{
    // Example with port 5 browsed and row 12: list 1 gives input 5 and output 12, list 0 gives
    // input 12 and output 5.
    return list == 1 ? Crosspoint{m_browsedItem, port} : Crosspoint{port, m_browsedItem};
}

bool CXptTableView::IsRowLocked(int list, int port) const
{
    if (!HasForceRight())
        return true;
    // The two rights calls answer opposite questions, allowed and restricted, hence the negation
    // on the first. In list 0 the output is the browsed port, so its rows lock or unlock together,
    // while in list 1 each row is decided alone.
    const UserRights& rights = CurrentRights();
    // The lock follows the crosspoint's output port.
    return list == 1 ? !rights.IsItemOfTypeAllowed(port, 0) : rights.IsItemRestricted(m_browsedItem, kPortRight);
}

bool CXptTableView::BuildRowText(int list, int port, std::string& text)
{
    CMEROeditDoc& doc = Document();
    const Crosspoint xpt = CrosspointOf(list, port);
    const bool online = Frame().AppMode() == kAppModeOnline;
    // Offline no crosspoint counts as closed, so the closed-only filter then drops all rows.
    const bool closed = online && doc.IsXptReportedClosed(list == 1 ? 33 : 34, port);
    if (g_showClosedOnly && !closed)
        return false;
    text.clear();
    // The two marks are independent: a locked row with a change gets both, the lock first.
    if (IsRowLocked(list, port))
        text += char(ListMarker::Locked);
    if (doc.IsXptChanged(xpt.output, xpt.input))
        text += char(ListMarker::Pending);
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, port, 0, list == 0 ? 1 : 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0));
    text += '\t';
    if (!online) {
        text += '-';
    } else if (closed) {
        text += char(ListMarker::Positive);
        text += StringText(UiStr::Yes, "Yes");
    } else {
        text += char(ListMarker::Negative);
        text += StringText(UiStr::No, "No");
    }
    text += '\t';
    // Force is tested first, so F wins if both answers are true.
    if (doc.IsXptForced(xpt.output, xpt.input)) {
        text += char(ListMarker::Positive);
        text += 'F';
    } else if (doc.IsXptInhibited(xpt.output, xpt.input)) {
        text += char(ListMarker::Negative);
        text += 'I';
    } else {
        text += char(ListMarker::SortLast);
        text += '-';
    }
    return true;
}

// The base passes a port but no list, so m_loadingList must be right before any call that ends
// here. BuildRowText and IsRowLocked take the list as an argument and do not depend on it.
bool CXptTableView::GetRowText(int item, std::string& text) { return BuildRowText(m_loadingList, item, text); }

void CXptTableView::RebuildRow(int list, int port)
{
    CZunListCtrl* control = GetListCtrl(list);
    std::string text;
    if (control && control->FindRowByKey(port - 1) >= 0 && BuildRowText(list, port, text))
        control->SetRowTextByKey(port, text);
}

bool CXptTableView::IsItemLocked(int item) { return IsRowLocked(m_loadingList, item); }

bool CXptTableView::AreSelectedLocked()
{
    if (!HasForceRight())
        return true;
    // In list 0 the selected crosspoints all end at the browsed port, so one test answers for the
    // whole selection; list 1 leaves the question to CListView.
    if (m_loadingList == 0)
        return CurrentRights().IsItemRestricted(m_browsedItem, kPortRight);
    return CListView::AreSelectedLocked();
}

void CXptTableView::ReloadAll(bool force)
{
    // Both lists are built the same way; list 1 first, as the form has them.
    const bool firstLoad = m_firstLoad;
    const int active = m_loadingList;
    for (int list : {1, 0}) {
        // Both passes start with the value m_firstLoad had on entry, so a change the first pass
        // makes to it does not reach the second.
        m_firstLoad = firstLoad;
        m_loadingList = list;
        CItemView::ReloadAll(force);
    }
    m_loadingList = active;
}

void CXptTableView::RefreshChangedRows()
{
    // A changed port is rebuilt in both lists.
    const CBitArray changed = m_changedRows;
    const int active = m_loadingList;
    m_loadingList = 1;
    CItemView::RefreshChangedRows();
    // The copy taken above is put back, so the second list handles the same ports whatever the
    // first pass has left in the set.
    m_changedRows = changed;
    m_loadingList = 0;
    CItemView::RefreshChangedRows();
    m_loadingList = active;
}

void CXptTableView::OnShowClosedOnly()
{
    g_showClosedOnly = m_showClosed->GetCheck() != 0;
    ReloadAll(true);
    AfterBrowseReload(nullptr);
}

// ---------------------------------------------------------------- browsing

void CXptTableView::SetBrowsedItem(int item)
{
    // Stores the port in the context alone, where OnInitialUpdate picks it up. m_browsedItem is
    // not touched here, and without a context nothing is kept.
    if (CContext* place = CurrentContext())
        place->item = item;
}

void CXptTableView::RequestBrowsedItem(int item)
{
    CMEROComm* comm = m_link.Comm();
    // Item 0 must not get through: item - 1 cast to uint32_t would wrap to 4294967295.
    if (!comm || !comm->IsOpen() || item < 1)
        return;
    for (int slot : kReadSlots)
        comm->RequestItem(uint32_t(item - 1), slot);
}

void CXptTableView::RequestCurrentItem()
{
    // The frame's own request is answered first.
    if (m_link.IsFrameWaiting())
        return;
    RequestBrowsedItem(m_browsedItem);
    m_link.PostImmediateTick();
}

void CXptTableView::AfterBrowseReload(void*)
{
    m_description->setText(QString::fromStdString(
        ItemDescriptionText(Document(), 0, m_browsedItem, CIntercom::Current().numPorts)));
}

bool CXptTableView::IsItemModified(int item)
{
    // Only the port's own input map is searched. Changes to crosspoints that end at this port lie
    // in the maps of the other inputs and are not found here.
    const CXptFIMap* map = Document().GetXptMapOfInput(item);
    return map && map->changed.GetCount() > 0;
}

// ---------------------------------------------------------------- edits

void CXptTableView::ApplyForceInhibit(int operation)
{
    if (IsViewOrServerState())
        return;
    const int list = m_currentList;
    CZunListCtrl* control = GetListCtrl(list);
    if (!control)
        return;
    std::vector<int> rows = control->GetSelectedItems(kMaxSelected);
    // AreSelectedLocked reads m_loadingList, so it is lent the current list for this one question
    // and restored at once.
    const int saved = m_loadingList;
    m_loadingList = list;
    const bool locked = AreSelectedLocked();
    m_loadingList = saved;
    if (rows.empty() || locked)
        return;
    // List 1 changes stay within the browsed port's input map. List 0 changes can touch the maps
    // of many inputs, all at one output, so the undo record is made for that output instead.
    PushUndo(list == 1 ? ItemKind::ForcesInhibits : ItemKind::ForcesInhibitsOfOutput, m_browsedItem);
    std::vector<int> ports;
    for (int row : rows)
        ports.push_back(control->GetRowKey(row) + 1);
    for (auto it = ports.rbegin(); it != ports.rend(); ++it) {
        const int port = *it;
        // Checked again per port because list 1 can mix locked and free outputs; a locked one is
        // skipped and the rest still change.
        if (IsRowLocked(list, port))
            continue;
        const Crosspoint xpt = CrosspointOf(list, port);
        // The map is that of the input in both lists. With port 5 browsed, row 12 in list 0
        // changes output 5 in the map of input 12; in list 1 it changes output 12 in the map of
        // input 5.
        CXptFIMap* map = Document().GetXptMapOfInput(xpt.input);
        if (!map)
            continue;
        switch (operation) {
        case 0: map->SetForced(xpt.output, 1); break;
        case 1: map->SetInhibited(xpt.output, 1); break;
        default: map->Release(xpt.output, 1); break;
        }
        RebuildRow(list, port);
        // The browsed port's own crosspoint is in both lists.
        if (port == m_browsedItem)
            RebuildRow(1 - list, port);
    }
    RefreshBrowseCombo();
}

void CXptTableView::ReloadCurrentItem(bool all)
{
    CMEROeditDoc& doc = Document();
    const int ports = CIntercom::Current().numPorts;
    if (all) {
        for (int port = 1; port <= ports; ++port)
            if (CXptFIMap* map = doc.GetXptMapOfInput(port))
                map->ClearChanges();
    } else {
        // The browsed port has two sets of changes: its own input map for list 1 and, for list 0,
        // output m_browsedItem in each input's map, which the loop after this clears one by one.
        if (CXptFIMap* map = doc.GetXptMapOfInput(m_browsedItem))
            map->ClearChanges();
        for (int input = 1; input <= ports; ++input)
            doc.ClearXptChanged(m_browsedItem, input);
    }
    ReloadAll(false);
    RefreshBrowseCombo();
}

int CXptTableView::GetCancelChangesStringId(int which) { return which == 0 ? GvStr::XptCancel : GvStr::XptCancelAll; }

intptr_t CXptTableView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Any port may hold changes of this one's crosspoints: cancelling is
    // always offered.
    if (msg == ListViewMsg::kHasChanges)
        return 1;
    return CItemView::OnPrivateMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------- inspection

void CXptTableView::InspectCurrentRow()
{
    const int list = m_currentList;
    CZunListCtrl* control = GetListCtrl(list);
    const int key = control ? control->GetCurrentRowKey() : kNoRowKey;
    // With no current row, port 1 is taken. Example in list 1 with port 5 browsed: key 11 is port
    // 12, and the call below gets input 4 and output 11, both counted from 0.
    const int port = key >= 0 ? key + 1 : 1;
    const Crosspoint xpt = CrosspointOf(list, port);
    InspectCrosspoint(xpt.input - 1, xpt.output - 1);
}

void CXptTableView::InspectCrosspoint(int input, int output)
{
    bool demo = false;
    CMEROComm* comm = m_link.Comm();
    // Live results need the capability, online mode and a communication object. If one is missing,
    // the preference decides between a demo dialog and doing nothing.
    if (CIntercom::Current().HasCapability(kCapXptInspect) && Frame().AppMode() == kAppModeOnline && comm) {
        // Queued before the dialog opens, because DoModal holds this method until the dialog
        // closes.
        CDlgXptInspectResults::QueueRequest(*comm, input, output);
    } else if (CurrentPreferences().advanced.AllowXptInspectInFileMode) {
        demo = true;
    } else {
        return;
    }
    CDlgXptInspectResults dialog(Document(), comm, input, output, demo, window());
    dialog.DoModal();
}

// ---------------------------------------------------------------- clipboard

int CXptTableView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom Force/Inhibit Map") : 0;
}

size_t CXptTableView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? kCopySize : 0; }

int CXptTableView::CopyToBuffer(int, std::span<uint8_t> buffer)
{
    CMEROeditDoc& doc = Document();
    CXptFIMap* map = doc.GetXptMapOfInput(m_browsedItem);
    // The document keeps forces by input, so the output side is fetched as a cloned item. asOutput
    // owns the map that outputMap points to and has to live until the encoding is done.
    const std::unique_ptr<CItemSnapshot> asOutput = doc.CloneItem(Spec(ItemKind::ForcesInhibitsOfOutput, m_browsedItem));
    const auto* copy = dynamic_cast<const CItemCopy*>(asOutput.get());
    auto* outputMap = copy ? dynamic_cast<CXptFIMap*>(copy->object.get()) : nullptr;
    // The size test must come before the spans are cut, since first and subspan have undefined
    // behaviour past the end. kCopySize has to cover two records, the input half followed by the
    // output half.
    if (!map || !outputMap || buffer.size() < kCopySize)
        return 0;
    const CIntercom& icom = CIntercom::Current();
    const bool ok = map->Encode(buffer.first(CXptFIMap::kRecordSize), 0, 0, icom) &&
                    outputMap->Encode(buffer.subspan(CXptFIMap::kRecordSize, CXptFIMap::kRecordSize), 0, 0, icom);
    return ok ? 1 : 0;
}

bool CXptTableView::PasteFromClipboard(int, std::span<const uint8_t> data)
{
    CMEROeditDoc& doc = Document();
    CXptFIMap* map = doc.GetXptMapOfInput(m_browsedItem);
    if (!map || data.size() < kCopySize)
        return false;
    const CIntercom& icom = CIntercom::Current();
    // Both halves go back with one undo step. The two records are made before the first Decode,
    // while the document still holds the old crosspoints.
    auto group = std::make_unique<CUndoObList>();
    group->description = StringText(GvStr::UndoPaste, "Undo Paste");
    UndoFrame* undoFrame = Frame().GetUndoFrame();
    group->AddTail(std::make_unique<CUndoObject>(doc, Spec(ItemKind::ForcesInhibits, m_browsedItem), nullptr, undoFrame));
    group->AddTail(
        std::make_unique<CUndoObject>(doc, Spec(ItemKind::ForcesInhibitsOfOutput, m_browsedItem), nullptr, undoFrame));
    map->Decode(data.first(CXptFIMap::kRecordSize), 0, ItemKind::ForcesInhibits, m_browsedItem, 0, 1, icom);
    // The second half changes the crosspoints that end at the browsed port:
    // it is refused, like the first, for a user who may not use that port.
    const CResSpec outputSpec = Spec(ItemKind::ForcesInhibitsOfOutput, m_browsedItem);
    // The second half is decoded into a copy, and CopyItemInto carries the result to the document.
    // The copy is taken after the first half has been written, so it starts from the crosspoints
    // as just pasted.
    const std::unique_ptr<CItemSnapshot> snapshot = doc.CloneItem(outputSpec);
    const auto* copy = dynamic_cast<const CItemCopy*>(snapshot.get());
    if (auto* outputMap = copy ? dynamic_cast<CXptFIMap*>(copy->object.get()) : nullptr) {
        outputMap->Decode(data.subspan(CXptFIMap::kRecordSize, CXptFIMap::kRecordSize), 0,
                          ItemKind::ForcesInhibitsOfOutput, m_browsedItem, 0, 1, icom);
        doc.CopyItemInto(*snapshot, outputSpec);
    }
    Frame().PushUndoRecord(std::move(group));
    ReloadAll(false);
    RefreshBrowseCombo();
    return true;
}

// ---------------------------------------------------------------- commands

bool CXptTableView::ClaimsCommand(int commandId) const
{
    switch (commandId) {
    case kForce:
    case kInhibit:
    case kRelease:
    case kInspect:
        return true;
    default:
        return CItemView::ClaimsCommand(commandId);
    }
}

bool CXptTableView::OnCommand(int commandId)
{
    switch (commandId) {
    case kForce: ApplyForceInhibit(0); return true;
    case kInhibit: ApplyForceInhibit(1); return true;
    case kRelease: ApplyForceInhibit(2); return true;
    case kInspect: InspectCurrentRow(); return true;
    default: return CItemView::OnCommand(commandId);
    }
}

// ---------------------------------------------------------------- layout

int CXptTableView::BrowseColumnWidth() const
{
    // The description, the commands and the selection buttons stand in
    // the column.
    int width = DescriptionWidth(*m_description);
    // Buttons count whether shown or not, so the column keeps its width when Inspect is hidden.
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        width = std::max(width, button->sizeHint().width());
    return width;
}

int CXptTableView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    if (!CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state))
        return 0;
    setUpdatesEnabled(false);
    // The left column under the browse controls: the description, the
    // commands, then the selection buttons.
    const QRect frame = BrowseFrame()->geometry();
    const int columnWidth = frame.width();
    // QRect::bottom() is top + height - 1, so a frame at 10 with height 100 ends at 109 and the
    // description starts at 117.
    int y = frame.bottom() + 8;
    const int textHeight = m_description->sizeHint().height();
    m_description->setGeometry(frame.left(), y, columnWidth, textHeight);
    y += textHeight + 8;
    const int buttonHeight = m_force->sizeHint().height();
    // The product is taken first: 25 * 6 / 20 is 7, while 25 * (6 / 20) would be 0.
    const int gap = buttonHeight * 6 / 20;
    for (QPushButton* button : {m_force, m_inhibit, m_release, m_inspect}) {
        if (button->isHidden())
            continue;
        button->setGeometry(frame.left(), y, columnWidth, buttonHeight);
        y += buttonHeight + gap;
    }
    y += buttonHeight;
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int id = ControlIdOf(button);
        if (id < ItemViewIds::kSelectAll || id > ItemViewIds::kInvertSelections)
            continue;
        button->setVisible(true);
        // The id sets the place, so the order of findChildren does not matter: with height 20 and
        // gap 6, id kSelectAll + 2 lies 52 below y.
        button->setGeometry(frame.left(), y + (id - ItemViewIds::kSelectAll) * (buttonHeight + gap), columnWidth,
                            buttonHeight);
    }

    // The captions over their lists, the lists below them.
    const int captionHeight = m_talkingCaption->sizeHint().height();
    const int top = kCaptionTop + captionHeight;
    const int listHeight = std::max(height - top - 16, 0);
    for (auto [list, caption] : {std::pair{GetListCtrl(1), m_talkingCaption}, std::pair{GetListCtrl(0), m_listeningCaption}}) {
        // The left edge and width stay as they are; this code replaces just the top and the
        // height.
        QRect rect = list->geometry();
        list->setGeometry(rect.left(), top, rect.width(), listHeight);
        caption->setGeometry(rect.left(), kCaptionTop, rect.width(), captionHeight);
        list->ApplyColumnRatios();
    }
    setUpdatesEnabled(true);
    update();
    return 1;
}

// ---------------------------------------------------------------- printing

void CXptTableView::OnBeginPrinting(QPrinter& printer)
{
    m_loadingList = 1;
    CItemView::OnBeginPrinting(printer);
}

void CXptTableView::PrintPageHeader(QPainter& painter, int page)
{
    // OnPrint runs the base twice on a page, and the header belongs to the first run alone.
    if (!m_printingSecondHalf)
        CItemView::PrintPageHeader(painter, page);
}

void CXptTableView::OnPrint(QPainter& painter, int page)
{
    // List 1 on the left, list 0 beside it, each under its own heading.
    m_loadingList = 1;
    m_printingSecondHalf = false;
    CItemView::OnPrint(painter, page);
    const ListReportLayout& r = m_report;
    // The second table starts three average characters to the right of the first: table width 400
    // and character width 8 give 424.
    const int offset = r.tableWidth + 3 * r.averageCharWidth;
    const int headingTop = r.topMargin + r.dpiY / 20 + 2 * r.headingLineHeight;
    painter.setFont(m_reportHeadingFont);
    painter.drawText(QRect(r.leftMargin, headingTop, offset, r.headingLineHeight), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromStdString(StringText(GvStr::PrintTalking)));
    // Drawn before the translate, so the offset is added by hand. The width is kept at 1 or more
    // when the first table fills the page.
    painter.drawText(QRect(r.leftMargin + offset, headingTop, std::max(r.printableWidth - offset, 1), r.headingLineHeight),
                     Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(StringText(GvStr::PrintListening)));
    // save and restore undo the shift; without them the next drawing on this painter would begin
    // moved to the right.
    painter.save();
    painter.translate(offset, 0);
    m_loadingList = 0;
    m_printingSecondHalf = true;
    CItemView::OnPrint(painter, page);
    painter.restore();
    m_printingSecondHalf = false;
    m_loadingList = 1;
}
