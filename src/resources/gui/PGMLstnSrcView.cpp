#include "resources/gui/PGMLstnSrcView.h"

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
#include "model/PgmLstnSrc.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/ItemDescriptionText.h"
#include "resources/gui/ViewMenus.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/EditDialogRules.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 5536;
constexpr int kStrCancelOne = 5537;
constexpr int kStrCancelAll = 5538;
constexpr int kStrNone = 4729;
const StringEntry kPgmStrings[] = {
    {kStrTitle, "PGM Listen Sources"},
    {kStrCancelOne, "Please confirm that you wish to cancel any changes to the selected PGM Listen Sources that have "
                    "not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL PGM Listen Sources"},
    {kStrNone, "none"},
};

constexpr const char* kRight = "KP.PGM.Listen.Source";
constexpr int kNumberTextSet = 2;
constexpr int kFieldLimit = 4;
constexpr int kMaxSelected = 1024;
// The request manager of the sources (code 278), one item per entry.
constexpr int kSlotSources = 63;
// The undo specifier class of a per-port column of values.
constexpr int kSpecColumn = 3;
// The view browses nothing: the browse commands do nothing here.
constexpr int kBrowseCommands[] = {32895, 32896, 32938, 32939};

void RegisterPgmStrings()
{
    static const bool registered = [] {
        RegisterStringTable(kPgmStrings);
        return true;
    }();
    (void)registered;
}

std::string NoneText() { return "- " + StringText(kStrNone) + " -"; }

} // namespace

CPGMLstnSrcView::CPGMLstnSrcView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(kFormId, doc, parent), m_link(std::move(link))
{
    RegisterPgmStrings();
    m_itemKind = ItemKind::PGMListenSources;
    m_memberKind = ItemKind::Port;
    m_browsedItem = 0;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);

    m_sourceGroup = new CZunGroupBox(tr("PGM Listen Source"), this);
    m_portEdit = new CNumEdit(m_sourceGroup, kPortEdit);
    m_portEdit->SetOwnerWindow(this);
    m_portEdit->setMaxLength(kFieldLimit);
    m_portEdit->installEventFilter(this);
    m_portCombo = new CZunComboBoxEx(m_sourceGroup, kPortCombo);
    m_description = new QLabel(m_sourceGroup);
    m_description->setTextFormat(Qt::PlainText);
    SetControlId(m_description, kDescription);
    connect(m_portCombo, &CZunComboBoxEx::selEndOk, this, [this] { OnComboChosen(); });
    connect(m_portCombo, &CZunComboBoxEx::selEndCancel, this, [this] { ShowChosenPort(); });
    AddActionButton(new QPushButton(tr("Set Listen Source"), this), kSetSource);
    AddActionButton(new QPushButton(tr("&None"), this), kNone);
    AddActionButton(new QPushButton(tr("No &Change"), this), kNoChange);
}

void CPGMLstnSrcView::OnInitialUpdate()
{
    BrowseFrame()->hide();
    CZunListCtrl* list = List();
    list->SetColumnCount(4);
    list->SetColumnFormat(0, 0x182, 0, tr("Input"));
    list->SetColumnFormat(1, 2, 0, tr("Alpha"));
    list->SetColumnFormat(2, 0x802, 0, tr("Listen"));
    list->SetColumnFormat(3, 0x802, 0, tr("Alpha"));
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

void CPGMLstnSrcView::OnUpdate(int hint, int hintObject) { CListView::OnUpdate(hint, hintObject); }

int CPGMLstnSrcView::GetItemCount() { return CIntercom::Current().numPorts + 1; }

CPgmLstnSrc* CPGMLstnSrcView::EntryOf(int item) const
{
    return item >= 1 && item <= CIntercom::Current().numPorts + 1 ? Document().m_pgmListenSources.Get(item) : nullptr;
}

void CPGMLstnSrcView::LoadItems() { CListView::LoadItems(); }

bool CPGMLstnSrcView::IsMembershipLocked() { return !m_editsAllowed; }

bool CPGMLstnSrcView::IsItemModified(int item)
{
    const CPgmLstnSrc* entry = EntryOf(item);
    return entry && entry->sourceChanged;
}

QMenu* CPGMLstnSrcView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CPGMLstnSrcViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

void CPGMLstnSrcView::AppendPortCells(int port, std::string& text) const
{
    const CIntercom& icom = CIntercom::Current();
    CSystemAlpha alpha;
    Document().GetItemAlpha(0, port, ItemKind::Port, icom.UsesInputAlphas() ? 1 : 0, alpha);
    text += alpha.GetText(0, kNumberTextSet) + '\t';
    text += alpha.GetText(m_alphaSize, 0) + '\t';
}

bool CPGMLstnSrcView::GetRowText(int item, std::string& text)
{
    if (item < 1 || item > GetItemCount())
        return false;
    const CPgmLstnSrc* entry = EntryOf(item);
    text.clear();
    if (IsMembershipLocked())
        text += char(ListMarker::Locked);
    else if (entry && entry->sourceChanged)
        text += char(ListMarker::Pending);
    if (item < 2)
        text += NoneText() + "\t-\t";
    else
        AppendPortCells(item - 1, text);
    const uint16_t value = entry ? entry->source : kNoChangeValue;
    if (value == kNoChangeValue) {
        text += char(ListMarker::SortLast);
        text += "-\t";
        text += char(ListMarker::SortLast);
        text += "-\t";
    } else if (value == 0) {
        text += NoneText() + "\t-\t";
    } else {
        AppendPortCells(value, text);
    }
    return true;
}

void CPGMLstnSrcView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // The manager refuses an item beyond its count and wakes the link thread.
    comm->RequestItem(uint32_t(item - 1), kSlotSources);
}

void CPGMLstnSrcView::GiveSelected(uint16_t value)
{
    if (IsViewOrServerState() || IsMembershipLocked())
        return;
    CZunListCtrl* list = List();
    const std::vector<int> rows = list->GetSelectedItems(kMaxSelected);
    if (rows.empty())
        return;
    // The whole kind is one undo entry: the column of every entry's value.
    CItemSpec spec;
    spec.specClass = kSpecColumn;
    spec.kind = m_itemKind;
    spec.number = 0;
    Frame().PushUndoRecord(std::make_unique<CUndoObject>(Document(), spec, nullptr, Frame().GetUndoFrame()));
    std::string text;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const int item = list->GetRowKey(*row) + 1;
        CPgmLstnSrc* entry = EntryOf(item);
        if (!entry || entry->source == value)
            continue;
        entry->source = value;
        entry->sourceChanged = 1;
        entry->SetModified();
        if (GetRowText(item, text))
            list->SetRowTextByKey(item, text);
    }
}

bool CPGMLstnSrcView::GetNumberFieldRange(int controlId, int& min, int& max, int& value)
{
    if (controlId != kPortEdit)
        return false;
    min = 1;
    max = CIntercom::Current().numPorts;
    value = m_chosenPort;
    return true;
}

void CPGMLstnSrcView::ShowChosenPort()
{
    m_portEdit->setText(QString::number(m_chosenPort));
    m_portCombo->SetCurSel(m_portCombo->FindItemByValue(m_chosenPort));
    const CIntercom& icom = CIntercom::Current();
    m_description->setText(QString::fromStdString(
        ItemDescriptionText(Document(), ItemKind::Port, m_chosenPort, icom.numPorts)));
    const bool locked = !CurrentRights().IsRightHeld(kRight);
    m_portCombo->SetLockedAll(locked);
}

void CPGMLstnSrcView::OnPortTyped()
{
    int min = 0, max = 0, value = 0;
    if (m_validating || !GetNumberFieldRange(kPortEdit, min, max, value))
        return;
    m_validating = true;
    int64_t typed = 0;
    if (ParseDecimalField(m_portEdit->text().toStdString(), typed) && typed >= min && typed <= max) {
        m_chosenPort = int(typed);
        m_portEdit->SetChanged(false);
        ShowChosenPort();
    } else {
        ShowMessage(FormatText(StringText(EditStr::NumberRange), {std::to_string(min), std::to_string(max)}),
                    PromptButtons::Ok, PromptIcon::Warning);
        m_portEdit->setText(QString::number(m_chosenPort));
        m_portEdit->setFocus(Qt::OtherFocusReason);
    }
    m_validating = false;
}

void CPGMLstnSrcView::OnComboChosen()
{
    const int index = m_portCombo->GetCurSel();
    if (!IsViewOrServerState() && index >= 0)
        m_chosenPort = m_portCombo->GetItemValue(index);
    ShowChosenPort();
}

bool CPGMLstnSrcView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_portEdit && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            PostToWidget(this, CtlMsg::FieldEnter, kPortEdit, 0);
    }
    return CItemView::eventFilter(watched, event);
}

void CPGMLstnSrcView::ReloadCurrentItem(bool all)
{
    // Only the marks go: the values stay until the intercom answers.
    std::vector<int> items;
    if (all) {
        for (int item = 1; item <= GetItemCount(); ++item)
            items.push_back(item);
    } else {
        for (int row : List()->GetSelectedItems(kMaxSelected))
            items.insert(items.begin(), List()->GetRowKey(row) + 1);
    }
    for (int item : items) {
        if (CPgmLstnSrc* entry = EntryOf(item)) {
            entry->ClearChanges();
            RequestItemRefresh(item);
        }
    }
    ReloadAll(true);
}

int CPGMLstnSrcView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelOne : kStrCancelAll; }

bool CPGMLstnSrcView::ClaimsCommand(int commandId) const
{
    return commandId == kSetSource || commandId == kNone || commandId == kNoChange ||
           CItemView::ClaimsCommand(commandId);
}

bool CPGMLstnSrcView::OnCommand(int commandId)
{
    switch (commandId) {
    case kSetSource: GiveSelected(uint16_t(m_chosenPort)); return true;
    case kNone: GiveSelected(0); return true;
    case kNoChange: GiveSelected(kNoChangeValue); return true;
    default: break;
    }
    for (int browse : kBrowseCommands)
        if (commandId == browse)
            return true;
    return CItemView::OnCommand(commandId);
}

intptr_t CPGMLstnSrcView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == CtlMsg::FieldEnter && int(wParam) == kPortEdit) {
        OnPortTyped();
        return 0;
    }
    if (msg == CtlMsg::FieldEscape && int(wParam) == kPortEdit) {
        ShowChosenPort();
        return 0;
    }
    // Rows are the entries, refreshed as a list view's rows.
    if (msg == Msg::Refresh)
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    if (msg == ListViewMsg::kHasChanges) {
        for (int row : List()->GetSelectedItems(kMaxSelected))
            if (IsItemModified(List()->GetRowKey(row) + 1))
                return 1;
        return 0;
    }
    return CItemView::OnPrivateMessage(msg, wParam, lParam);
}

int CPGMLstnSrcView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    const int result = CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    // The source group stands where the browse controls would.
    const QRect frame = BrowseFrame()->geometry();
    const int groupWidth = frame.width();
    const int editHeight = m_portEdit->sizeHint().height();
    const int comboHeight = m_portCombo->sizeHint().height();
    const int lineHeight = m_description->sizeHint().height();
    // The edit is stretched to the combo's bottom edge.
    m_portEdit->setGeometry(8, 20, 48, std::max(editHeight, comboHeight));
    m_portCombo->setGeometry(60, 20, groupWidth - 68, comboHeight);
    m_description->setGeometry(8, 28 + comboHeight, groupWidth - 16, lineHeight);
    m_sourceGroup->setGeometry(frame.left(), frame.top(), groupWidth, 36 + comboHeight + lineHeight);
    return result;
}
