/*
 * Asks the connected intercom what runs over the trunk port selected in the list and lays the
 * answer out beside it. LoadItems queues the inspection for the current row, the reply comes back
 * as a refresh message in OnPrivateMessage, and ShowResult reads the answer from the link and
 * fills labels, titles and lamps. The set of trunk ports takes the same road under its own code,
 * but its reload waits while a list item is being edited. ShowResult also keeps copies of the
 * start-side entries, from which ShowContextMenu picks the one that GoToTrunkPort later jumps to.
 */
#include "diagnostics/gui/TrunkInspectView.h"

#include <algorithm>
#include <any>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "comm/ReplyFamilies.h"
#include "diagnostics/TrunkInspectResult.h"
#include "diagnostics/gui/ListBesidePanel.h"
#include "icom/Intercom.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "platform/TextFormat.h"
#include "platform/WindowMessages.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DiagViewMenus.h"
#include "ui/ListModelCore.h"
#include "ui/ListRowBook.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

const StringEntry kTrunkStrings[] = {
    {4042, "Trunk Inspection"},
    {4908, " Trunk #%1"},
    {4909, " Cascaded via Trunk #%1"},
    {4910, " %1 Assignments"},
};
const StringTableRegistration kTrunkStringsAtStartUp(kTrunkStrings);
constexpr int kStrTitle = 4042;
constexpr int kStrTrunk = 4908;
constexpr int kStrCascade = 4909;
constexpr int kStrAssignments = 4910;
constexpr uintptr_t kCodeTrunkPorts = 197;
constexpr uintptr_t kCodeInspection = 198;
constexpr int kViewKeypanels = 0;
constexpr int kViewXpt = 16;
constexpr int kItemKindPort = 0;
// The frame's timer message and its id that sends queued requests at once.
constexpr uint32_t kMsgFrameTick = 0x0113;
constexpr uintptr_t kTickSendNow = 50;
constexpr int kLampColumnWidth = 20;

QLabel* NewValue(QWidget* parent, int controlId)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(110);
    label->setForegroundRole(QPalette::ButtonText);
    SetControlId(label, controlId);
    return label;
}

} // namespace

CTrunkInspectView::CTrunkInspectView(CMEROeditDoc& doc, std::function<CMEROComm*()> link, QWidget* parent)
    : CListView(kFormId, doc, parent), m_link(std::move(link))
{
    m_titleStringId = kStrTitle;
    m_itemKind = kItemKindPort;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);

    m_panel = new QWidget(this);
    auto* columns = new QHBoxLayout(m_panel);
    columns->setContentsMargins(0, 0, 0, 0);
    // One side: its header box (intercom and port at both ends) over its
    // assignment rows with their talk and listen lamps.
    const auto buildSide = [this, columns](int headerId, int listId, int firstValue, int firstRow, int lampsId,
                                           std::array<QLabel*, kRows>& rows, CZBMTLStatus*& lamps) {
        auto* side = new QVBoxLayout;
        auto* header = new QGroupBox(m_panel);
        SetControlId(header, headerId);
        auto* grid = new QGridLayout(header);
        grid->addWidget(new QLabel(tr("From:"), header), 0, 0);
        grid->addWidget(new QLabel(tr("To:"), header), 0, 1);
        // Four ids in a row: with firstValue 2311 the start intercom and port (2311, 2312) go
        // under From and the end pair (2313, 2314) under To. ShowResult writes by these ids, so
        // the constants in the header must stay consecutive.
        grid->addWidget(NewValue(header, firstValue), 1, 0);
        grid->addWidget(NewValue(header, firstValue + 1), 2, 0);
        grid->addWidget(NewValue(header, firstValue + 2), 1, 1);
        grid->addWidget(NewValue(header, firstValue + 3), 2, 1);
        side->addWidget(header);
        auto* list = new QGroupBox(m_panel);
        SetControlId(list, listId);
        // The row statics and the lamp rows beside them, one lamp row per static.
        auto* body = new QGridLayout(list);
        body->setVerticalSpacing(2);
        auto* heads = new QHBoxLayout;
        heads->setSpacing(0);
        for (const char* head : {"T", "L"}) {
            auto* label = new QLabel(QString::fromLatin1(head), list);
            label->setFixedWidth(kLampColumnWidth);
            label->setAlignment(Qt::AlignHCenter);
            heads->addWidget(label);
        }
        body->addLayout(heads, 0, 1);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // Each lamp row is as tall as a row static.
        int rowHeight = 0;
        // A first pass creates the rows and finds the tallest, the second gives all of them that
        // height. Ids run on from firstRow: 2295 to 2302 at the start side and 2303 to 2310 at the
        // end side, so more rows would make the two ranges overlap.
        for (int i = 0; i < kRows; ++i) {
            rows[size_t(i)] = NewValue(list, firstRow + i);
            rowHeight = std::max(rowHeight, rows[size_t(i)]->sizeHint().height() + 4);
        }
        for (QLabel* row : rows) {
            row->setFixedHeight(rowHeight);
            texts->addWidget(row);
        }
        body->addLayout(texts, 1, 0, Qt::AlignTop);
        lamps = new CZBMTLStatus(list, lampsId);
        // Zero spacing in the text column and kRows equal heights here keep lamp row i level with
        // text row i; a change to one needs the same change to the other.
        lamps->setFixedSize(2 * kLampColumnWidth, kRows * rowHeight);
        lamps->SetupGrid();
        body->addWidget(lamps, 1, 1, Qt::AlignTop);
        // Room for all eight rows, so no row static is squeezed off its lamps.
        list->setMinimumHeight(kRows * rowHeight + 3 * heads->sizeHint().height() + 2 * body->contentsMargins().top());
        side->addWidget(list);
        side->addStretch(1);
        columns->addLayout(side);
        return std::pair{header, list};
    };
    std::tie(m_header, m_startList) =
        buildSide(kIdHeader, kIdStartList, kIdStartIntercom, kIdFirstStartRow, kIdStartLamps, m_startRows, m_startLamps);
    std::tie(m_cascade, m_endList) = buildSide(kIdCascade, kIdEndList, kIdCascadeStartIntercom, kIdFirstEndRow,
                                               kIdEndLamps, m_endRows, m_endLamps);
    // The end intercom and port of an uncascaded trunk sit in the header's
    // "To:" values; the cascade box starts hidden.
    m_cascade->setVisible(false);
    m_cascade->setEnabled(false);

    // A newly selected port is inspected.
    connect(List(), &CZunListCtrl::selectionTouched, this, [this] { LoadItems(); }, Qt::QueuedConnection);
}

QLabel* CTrunkInspectView::Label(int controlId) const
{
    for (QLabel* label : findChildren<QLabel*>())
        if (ControlIdOf(label) == controlId)
            return label;
    return nullptr;
}

QGroupBox* CTrunkInspectView::Group(int controlId) const
{
    for (QGroupBox* box : findChildren<QGroupBox*>())
        if (ControlIdOf(box) == controlId)
            return box;
    return nullptr;
}

bool CTrunkInspectView::IsOnline() const { return Frame().AppMode() == 0; }

void CTrunkInspectView::OnInitialUpdate()
{
    CZunListCtrl* list = List();
    list->SetColumnCount(2);
    list->SetColumnFormat(0, ColumnFlag::Centre, 0, tr("Port"));
    list->SetColumnFormat(1, ColumnFlag::Centre, 0, tr("Alpha"));
    CListView::OnInitialUpdate();
    list->setFocus();
    LoadItems();
    if (CIntercom::Current().HasCapability(kCapTrunkInspect))
        if (CMEROComm* link = Link())
            link->SetControlRequest(kControlTrunkPorts, 0, true);
    // Puts up an answer the link may still hold, before a new one arrives.
    ShowResult();
}

// An inactive view skips the update, and so does hint 4. Otherwise the port set is asked for again
// and the list is rebuilt from the bits the document holds now; the new set follows by message.
void CTrunkInspectView::OnUpdate(int hint, int)
{
    if (!Frame().IsActiveView(this) || hint == 4)
        return;
    if (CIntercom::Current().HasCapability(kCapTrunkInspect))
        if (CMEROComm* link = Link())
            link->SetControlRequest(kControlTrunkPorts, 0, true);
    LoadItems();
    ReloadKeepingPort(true);
    ShowResult();
    if (hint == 3)
        List()->viewport()->update();
}

void CTrunkInspectView::ReloadTrunkPortsWhenFree()
{
    // New trunk ports wait until an item edit of the list is over; a reply
    // that comes during one is shown after it.
    if (!m_trunkPortsArrived || IsBusy())
        return;
    // Cleared before the checks below, so a set that arrives in print preview or outside ONLINE
    // does not trigger a late reload; the next OnUpdate of the active view rebuilds the list from
    // the document.
    m_trunkPortsArrived = false;
    if (InPrintPreview() || !IsOnline())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReloadKeepingPort(false);
    QApplication::restoreOverrideCursor();
}

void CTrunkInspectView::ReloadKeepingPort(bool rebuild)
{
    CZunListCtrl* list = List();
    // Read before the reload, which may drop the current row. A negative key means no row was
    // current, and the focus is then left alone.
    const int key = list->GetCurrentRowKey();
    ReloadAll(rebuild);
    if (key >= 0)
        list->FocusRowByKey(key);
}

bool CTrunkInspectView::GetRowText(int item, std::string& text)
{
    // Items count from 1 and bits from 0: item 5 is a trunk port when bit 4 is set. For other
    // ports the false return leaves text untouched.
    const CBitArray& trunkPorts = Document().m_portStatusBits;
    if (item < 1 || item > trunkPorts.GetSize() || !trunkPorts.GetAt(item - 1))
        return false;
    CSystemAlpha alpha;
    Document().GetItemAlpha(0, item, kItemKindPort, 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0));
    text += '\t';
    return true;
}

// Called when the view opens, on updates and when a selection is touched. It returns at once while
// other requests are out, so a port selected at such a moment is inspected only by a later call.
void CTrunkInspectView::LoadItems()
{
    ListViewFrame& frame = Frame();
    CMEROComm* link = Link();
    // Nothing while the link has other view requests or a full refresh out.
    if (frame.AreItemsRequested() || frame.AreRequestsSuspended() || (link && link->IsUploadOrProgress()))
        return;
    if (link && CIntercom::Current().HasCapability(kCapTrunkInspect)) {
        // The key is the port counted from 0. With no current row key 0 is sent, which asks about
        // the first port rather than sending nothing.
        const int key = List()->GetCurrentRowKey();
        link->SetControlRequest(kControlInspect, uint32_t(key >= 0 ? key : 0), true);
    }
    PostToWidget(window(), kMsgFrameTick, kTickSendNow, 0);
}

std::string CTrunkInspectView::IntercomName(uint32_t intercom) const
{
    CodePageText name;
    Document().FormatMatrixAlpha(int(intercom), name, 0, 0);
    return DisplayCodePageText(name);
}

std::string CTrunkInspectView::PortLine(uint32_t intercom, uint32_t port) const
{
    CSystemAlpha alpha;
    Document().GetItemAlpha(int(intercom), int(port), kItemKindPort, 0, alpha);
    const std::string number = TrimWhiteSpace(DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)));
    return DisplayCodePageText(alpha.GetText(m_alphaSize, 0)) + " (" + number + ")";
}

std::string CTrunkInspectView::EntryText(const KeyAssn& entry) const
{
    const int kind = TrunkEntryDisplayKind(entry.assnClass);
    CSystemAlpha alpha;
    Document().GetItemAlpha(entry.intercom, entry.number, kind, 0, alpha);
    CSystemAlpha defaultAlpha;
    Document().MakeDefaultAlpha(entry.intercom, kind, 0, entry.number, defaultAlpha);
    return DisplayCodePageText(alpha.GetText(m_alphaSize, 0)) + "\t(" +
           TrimWhiteSpace(DisplayCodePageText(defaultAlpha.GetText(m_alphaSize, 0))) + ")";
}

// Redraws the whole result on each call. Without a link, or before the link holds an answer of the
// right type, the display stays as it is; a refused answer or a mode other than ONLINE clears it.
void CTrunkInspectView::ShowResult()
{
    CMEROComm* link = Link();
    if (!link)
        return;
    // held is a local copy that must outlive answer, which points into it. The pointer form of
    // any_cast gives nullptr for an empty or differently typed value instead of throwing.
    const std::any held = link->GetQueryData(kControlInspect);
    const auto* answer = std::any_cast<TrunkInspectAnswer>(&held);
    if (!answer)
        return;
    CTrunkInspectResult r;
    // A refused inspection, and any outside ONLINE, show as empty.
    if (answer->valid && IsOnline())
        r = answer->result;
    const bool empty = r.trunkNumber == 0;
    // These copies decide which start rows get the port menu. With fromCount 3, rows 3 to 7 are
    // made empty; an entry of class 6 is emptied too, though its text can still appear in the row.
    for (size_t i = 0; i < kRows; ++i) {
        const KeyAssn& entry = r.fromAssns[i];
        m_entryCopies[i] = empty || i >= r.fromCount || entry.assnClass == 6 ? KeyAssn::Empty() : entry;
    }

    const auto setText = [this](int id, const std::string& text) {
        if (QLabel* label = Label(id))
            label->setText(QString::fromStdString(text));
    };
    m_header->setTitle(empty ? QString() : QString::fromStdString(FormatText(StringText(kStrTrunk), {std::to_string(r.trunkNumber)})));
    // A group box title takes a single ampersand as a mnemonic mark, so one in an intercom name
    // must be escaped to show.
    const auto assignmentsTitle = [](const std::string& name) {
        return QString::fromStdString(EscapeAmpersands(FormatText(StringText(kStrAssignments), {name})));
    };
    // Only the header's values are blanked here. The cascade values may keep old text, as their
    // box is hidden below whenever there is no cascade.
    if (empty) {
        m_startList->setTitle(QString());
        for (int id : {kIdStartIntercom, kIdStartPort, kIdEndIntercom, kIdEndPort})
            setText(id, {});
    } else {
        const std::string from = IntercomName(r.fromIntercom);
        m_startList->setTitle(assignmentsTitle(from));
        setText(kIdStartIntercom, from);
        setText(kIdStartPort, PortLine(r.fromIntercom, r.fromPort));
        setText(kIdEndIntercom, IntercomName(r.toIntercom));
        setText(kIdEndPort, PortLine(r.toIntercom, r.toPort));
    }
    const bool cascaded = !empty && r.cascadeTrunk != 0;
    if (cascaded) {
        m_cascade->setTitle(QString::fromStdString(FormatText(StringText(kStrCascade), {std::to_string(r.cascadeTrunk)})));
        setText(kIdCascadeStartIntercom, IntercomName(r.cascadeFromIntercom));
        setText(kIdCascadeStartPort, PortLine(r.cascadeFromIntercom, r.cascadeFromPort));
        setText(kIdCascadeEndIntercom, IntercomName(r.cascadeToIntercom));
        setText(kIdCascadeEndPort, PortLine(r.cascadeToIntercom, r.cascadeToPort));
    }
    m_cascade->setVisible(cascaded);
    m_cascade->setEnabled(cascaded);
    // The end list belongs to the far end of the path: with a cascade that is where the second
    // trunk ends, otherwise the intercom at the end of the first.
    m_endList->setTitle(empty ? QString() : assignmentsTitle(IntercomName(cascaded ? r.cascadeToIntercom : r.toIntercom)));

    const TrunkInspectLamps lamps = LayOutTrunkLamps(r);
    // All eight rows are written each time, so leftovers of a longer result vanish. A text needs
    // both limits: with lamps.rows 5, fromCount 2 and toCount 5, rows 2 to 4 show end texts only
    // and rows 5 to 7 show none.
    for (int i = 0; i < kRows; ++i) {
        const size_t n = size_t(i);
        const bool shown = i < lamps.rows;
        m_startRows[n]->setText(shown && n < r.fromCount ? QString::fromStdString(EntryText(r.fromAssns[n])) : QString());
        m_endRows[n]->setText(shown && n < r.toCount ? QString::fromStdString(EntryText(r.toAssns[n])) : QString());
        const TrunkLampRow& row = lamps.lamps[n];
        m_startLamps->SetCell(i, 0, row.leftTalk);
        m_startLamps->SetCell(i, 1, row.leftListen);
        m_endLamps->SetCell(i, 0, row.rightTalk);
        m_endLamps->SetCell(i, 1, row.rightListen);
    }
    m_startLamps->update();
    m_endLamps->update();
}

int CTrunkInspectView::RecalcLayout(int, int, int width, int height, int)
{
    CZunListCtrl* list = List();
    if (!list)
        return 0;
    LayOutListBesidePanel(*list, *m_panel, 180, width, height);
    return 1;
}

intptr_t CTrunkInspectView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case Msg::Refresh:
        if (!Frame().IsActiveView(this))
            return 0;
        if (wParam == kRefreshCodeTick) {
            SetRefreshPending(true);
        } else if (wParam == kCodeInspection) {
            SetRefreshPending(true);
            ShowResult();
        } else if (wParam == kCodeTrunkPorts) {
            m_trunkPortsArrived = true;
        }
        // Runs after every refresh code, not just the trunk port one: a set held back by an item
        // edit is thus picked up by the first tick after the edit ends.
        ReloadTrunkPortsWhenFree();
        return 0;
    case ListViewMsg::kCancelChanges:
    case ListViewMsg::kHasChanges:
        return 0;
    default:
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    }
}

bool CTrunkInspectView::ClaimsCommand(int commandId) const
{
    return commandId == DiagMenuCmd::kTrunkPortKeypanel || commandId == DiagMenuCmd::kTrunkPortXptView ||
           CListView::ClaimsCommand(commandId);
}

bool CTrunkInspectView::OnCommand(int commandId)
{
    if (commandId == DiagMenuCmd::kTrunkPortKeypanel) {
        GoToTrunkPort(kViewKeypanels);
        return true;
    }
    if (commandId == DiagMenuCmd::kTrunkPortXptView) {
        GoToTrunkPort(kViewXpt);
        return true;
    }
    return CListView::OnCommand(commandId);
}

// Works on m_currentEntry, so ShowContextMenu must have picked a row first. This view's place goes
// into the history before the switch, and the target's context gets the item before it is shown.
void CTrunkInspectView::GoToTrunkPort(int viewKind)
{
    ListViewFrame& frame = Frame();
    if (CContext* place = frame.ViewContext(kViewKind))
        frame.PushHistory(*place);
    if (CContext* target = frame.ViewContext(viewKind))
        target->item = m_currentEntry.number;
    frame.SwitchView(m_currentEntry.number, viewKind);
}

QMenu* CTrunkInspectView::CreateContextMenu()
{
    ListViewMenuOwner owner(*this);
    CTrunkInspectViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

// x and y are screen coordinates, as each row's area is mapped to the screen before the test. A
// hit on a row without a kept entry falls through to the port list's menu.
void CTrunkInspectView::ShowContextMenu(QWidget* window, int x, int y)
{
    const QPoint point(x, y);
    for (int i = 0; i < kRows; ++i) {
        QLabel* row = m_startRows[size_t(i)];
        const QRect area(row->mapToGlobal(QPoint(0, 0)), row->size());
        if (!area.contains(point) || m_entryCopies[size_t(i)].IsEmpty())
            continue;
        // Stored before the menu runs, since a command chosen in it reaches GoToTrunkPort, which
        // reads this entry.
        m_currentEntry = m_entryCopies[size_t(i)];
        CTrunkPortMenu menu(Document());
        menu.assignment = m_currentEntry;
        menu.BuildMenu();
        std::unique_ptr<QMenu> shown(CreateContextMenuWidget(menu, this->window()));
        shown->exec(point);
        return;
    }
    CListView::ShowContextMenu(window, x, y);
}
