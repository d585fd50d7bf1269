#include "resources/gui/IFBAutoTableView.h"

#include <algorithm>

#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "resources/EditRules.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/ItemDescriptionText.h"
#include "resources/gui/ViewMenus.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/EditDialogRules.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4056;
constexpr int kStrCancelOne = 4125;
constexpr int kStrCancelAll = 4126;
const StringEntry kAutoTableStrings[] = {
    {kStrTitle, "IFB Listen Destinations"},
    {kStrCancelOne, "Please confirm that you wish to cancel any changes to the selected IFB Listen Destinations that "
                    "have not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL IFB Listen Destinations"},
};

constexpr const char* kRight = "KP.IFB.Listen.Destination";
constexpr int kNumberTextSet = 2;
constexpr int kFieldLimit = 4;
constexpr int kMaxSelected = 1024;
constexpr int kInputAlpha = 1;
constexpr int kOutputAlpha = 0;
// The request manager of the listen destinations (code 192), one per port.
constexpr int kSlotDestinations = 62;
// The undo specifier class of a per-port column of values.
constexpr int kSpecColumn = 3;

void RegisterAutoTableStrings()
{
    static const bool registered = [] {
        RegisterStringTable(kAutoTableStrings);
        return true;
    }();
    (void)registered;
}

} // namespace

CIFBAutoTableView::CIFBAutoTableView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(kFormId, doc, parent), m_link(std::move(link))
{
    RegisterAutoTableStrings();
    m_itemKind = ItemKind::IFBListenDestinations;
    m_memberKind = ItemKind::Port;
    m_browsedItem = 0;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);

    m_group = new CZunGroupBox(tr("IFB Listen Destination"), this);
    m_portEdit = new CNumEdit(m_group, kPortEdit);
    m_portEdit->SetOwnerWindow(this);
    m_portEdit->setMaxLength(kFieldLimit);
    m_portEdit->installEventFilter(this);
    m_portCombo = new CZunComboBoxEx(m_group, kPortCombo);
    m_description = new QLabel(m_group);
    m_description->setTextFormat(Qt::PlainText);
    SetControlId(m_description, kDescription);
    connect(m_portCombo, &CZunComboBoxEx::selEndOk, this, [this] { OnComboChosen(); });
    connect(m_portCombo, &CZunComboBoxEx::selEndCancel, this, [this] { ShowChosenPort(); });
    AddActionButton(new QPushButton(tr("Set Listen Output"), this), kSetOutput);
    AddActionButton(new QPushButton(tr("Reset"), this), kReset);
}

void CIFBAutoTableView::OnInitialUpdate()
{
    BrowseFrame()->hide();
    CZunListCtrl* list = List();
    list->SetColumnCount(4);
    list->SetColumnFormat(0, 386, 0, tr("Listener"));
    list->SetColumnFormat(1, 2, 0, tr("Alpha"));
    list->SetColumnFormat(2, 2058, 0, tr("Output"));
    list->SetColumnFormat(3, 2058, 0, tr("Alpha"));
    m_editsAllowed = CurrentRights().IsRightHeld(kRight);
    CItemView::OnInitialUpdate();

    ZunComboItemSink sink(*m_portCombo);
    Document().FillItemCombo(ItemKind::Port, sink, m_alphaSize, 0, 0, 0, 0);
    m_portCombo->SetExtendedUI(true);
    m_portEdit->setReadOnly(IsViewOrServerState());
    ShowChosenPort();
    list->setFocus();
    LoadItems();
}

void CIFBAutoTableView::OnUpdate(int hint, int hintObject) { CListView::OnUpdate(hint, hintObject); }

CPort* CIFBAutoTableView::PortOf(int port) const
{
    return port >= 1 && port <= CIntercom::Current().numPorts ? Document().m_ports.Get(port) : nullptr;
}

void CIFBAutoTableView::LoadItems() { CListView::LoadItems(); }

bool CIFBAutoTableView::IsMembershipLocked() { return !m_editsAllowed; }

bool CIFBAutoTableView::IsItemModified(int item)
{
    const CPort* port = PortOf(item);
    return port && port->listenDestinationChanged;
}

bool CIFBAutoTableView::IsRowRestricted(int item)
{
    const CPort* port = PortOf(item);
    return port && IsPortRestrictedForUser(port->listenDestination ? port->listenDestination : uint16_t(item));
}

QMenu* CIFBAutoTableView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CIFBAutoTableViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

bool CIFBAutoTableView::GetRowText(int item, std::string& text)
{
    const CPort* port = PortOf(item);
    if (!port)
        return false;
    const CMEROeditDoc& doc = Document();
    text.clear();
    if (IsItemLocked(item) || IsMembershipLocked())
        text += char(ListMarker::Locked);
    else if (port->listenDestinationChanged)
        text += char(ListMarker::Pending);
    else if (IsRowRestricted(item))
        text += char(ListMarker::Restricted);
    CSystemAlpha listener;
    doc.GetItemAlpha(0, item, ItemKind::Port, kInputAlpha, listener);
    text += listener.GetText(0, kNumberTextSet) + '\t';
    text += listener.GetText(m_alphaSize, 0) + '\t';
    // The port itself is the default destination.
    const int destination = port->listenDestination ? port->listenDestination : item;
    const char mark = char(destination == item ? ListMarker::SortLast : ListMarker::Negative);
    CSystemAlpha output;
    doc.GetItemAlpha(0, destination, ItemKind::Port, kOutputAlpha, output);
    text += mark + output.GetText(0, kNumberTextSet) + '\t';
    text += mark + output.GetText(m_alphaSize, 0);
    return true;
}

void CIFBAutoTableView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // The manager refuses an item beyond its count and wakes the link thread.
    comm->RequestItem(uint32_t(item - 1), kSlotDestinations);
}

void CIFBAutoTableView::SetListenDestination(int value)
{
    if (IsViewOrServerState() || IsMembershipLocked())
        return;
    CZunListCtrl* list = List();
    const std::vector<int> rows = list->GetSelectedItems(kMaxSelected);
    if (rows.empty())
        return;
    // The whole table is one undo entry: the column of every destination.
    CItemSpec spec;
    spec.specClass = kSpecColumn;
    spec.kind = m_itemKind;
    spec.number = 0;
    Frame().PushUndoRecord(std::make_unique<CUndoObject>(Document(), spec, nullptr, Frame().GetUndoFrame()));
    std::string text;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const int item = list->GetRowKey(*row) + 1;
        CPort* port = PortOf(item);
        if (!port || IsItemLocked(item))
            continue;
        // Reset stores the port's own number, the default made explicit.
        const uint16_t destination = uint16_t(value == 0 ? item : value);
        if (port->listenDestination != destination) {
            port->listenDestination = destination;
            // The flag alone marks the port pending: a cancel clears it.
            port->listenDestinationChanged = 1;
        }
        if (GetRowText(item, text))
            list->SetRowTextByKey(item, text);
    }
}

bool CIFBAutoTableView::GetNumberFieldRange(int controlId, int& min, int& max, int& value)
{
    if (controlId != kPortEdit)
        return false;
    min = 1;
    max = CIntercom::Current().numPorts;
    value = m_chosenPort;
    return true;
}

void CIFBAutoTableView::ShowChosenPort()
{
    m_portEdit->setText(QString::number(m_chosenPort));
    m_portCombo->SetCurSel(m_portCombo->FindItemByValue(m_chosenPort));
    m_description->setText(QString::fromStdString(
        ItemDescriptionText(Document(), ItemKind::Port, m_chosenPort, CIntercom::Current().numPorts)));
    m_portCombo->SetLockedAll(IsPortRestrictedForUser(uint16_t(m_chosenPort)) || !CurrentRights().IsRightHeld(kRight));
}

void CIFBAutoTableView::OnPortTyped()
{
    int min = 0, max = 0, value = 0;
    if (m_validating || !GetNumberFieldRange(kPortEdit, min, max, value))
        return;
    m_validating = true;
    int64_t typed = 0;
    const bool inRange = ParseDecimalField(m_portEdit->text().toStdString(), typed) && typed >= min && typed <= max;
    // A port the user may not use is refused like one out of range.
    if (inRange && !IsPortRestrictedForUser(uint16_t(typed))) {
        m_chosenPort = int(typed);
        ShowChosenPort();
    } else {
        ShowMessage(FormatText(StringText(EditStr::NumberRange), {std::to_string(min), std::to_string(max)}),
                    PromptButtons::Ok, PromptIcon::Warning);
        m_portEdit->setText(QString::number(m_chosenPort));
        m_portEdit->setFocus(Qt::OtherFocusReason);
    }
    m_validating = false;
}

void CIFBAutoTableView::OnComboChosen()
{
    const int index = m_portCombo->GetCurSel();
    if (!IsViewOrServerState() && index >= 0)
        m_chosenPort = m_portCombo->GetItemValue(index);
    ShowChosenPort();
}

bool CIFBAutoTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_portEdit && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            PostToWidget(this, CtlMsg::FieldEnter, kPortEdit, 0);
    }
    return CItemView::eventFilter(watched, event);
}

void CIFBAutoTableView::ReloadCurrentItem(bool all)
{
    // Only the marks go: the values stay until the intercom sends its own.
    if (all) {
        for (int item = 1; item <= CIntercom::Current().numPorts; ++item)
            if (CPort* port = PortOf(item))
                port->listenDestinationChanged = 0;
    } else {
        for (int row : List()->GetSelectedItems(kMaxSelected))
            if (CPort* port = PortOf(List()->GetRowKey(row) + 1))
                port->listenDestinationChanged = 0;
    }
    ReloadAll(true);
}

int CIFBAutoTableView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelOne : kStrCancelAll; }

bool CIFBAutoTableView::ClaimsCommand(int commandId) const
{
    return commandId == kSetOutput || commandId == kReset || CItemView::ClaimsCommand(commandId);
}

bool CIFBAutoTableView::OnCommand(int commandId)
{
    if (commandId == kSetOutput) {
        SetListenDestination(m_chosenPort);
        return true;
    }
    if (commandId == kReset) {
        SetListenDestination(0);
        return true;
    }
    return CItemView::OnCommand(commandId);
}

intptr_t CIFBAutoTableView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Rows are the ports, refreshed as a list view's rows.
    if (msg == Msg::Refresh)
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    if ((msg == CtlMsg::FieldEnter || msg == CtlMsg::FieldEscape) && int(wParam) == kPortEdit) {
        if (msg == CtlMsg::FieldEnter)
            OnPortTyped();
        else
            ShowChosenPort();
        return 0;
    }
    if (msg == ListViewMsg::kHasChanges) {
        for (int row : List()->GetSelectedItems(kMaxSelected))
            if (IsItemModified(List()->GetRowKey(row) + 1))
                return 1;
        return 0;
    }
    return CItemView::OnPrivateMessage(msg, wParam, lParam);
}

int CIFBAutoTableView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    const int result = CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    // The destination group stands where the browse controls would.
    const QRect frame = BrowseFrame()->geometry();
    const int groupWidth = frame.width();
    const int editHeight = m_portEdit->sizeHint().height();
    const int comboHeight = m_portCombo->sizeHint().height();
    const int lineHeight = m_description->sizeHint().height();
    m_portEdit->setGeometry(8, 20, 48, std::max(editHeight, comboHeight));
    m_portCombo->setGeometry(60, 20, groupWidth - 68, comboHeight);
    m_description->setGeometry(8, 28 + comboHeight, groupWidth - 16, lineHeight);
    m_group->setGeometry(frame.left(), frame.top(), groupWidth, 36 + comboHeight + lineHeight);
    return result;
}
