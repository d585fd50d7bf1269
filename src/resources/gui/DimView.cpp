/*
 * Shows one inter-panel dim table at a time, with the ports as rows marked member or not, and lets
 * the operator pick the table's level. The number of the browsed table lives in a process-wide
 * variable that a new view starts from and that browsing writes back. After each browse reload the
 * level, description and gain lock are set again for the table now shown. A chosen level goes
 * straight into the document's table, after an undo record has been pushed. Membership and gain
 * are governed by two separate rights.
 */
#include "resources/gui/DimView.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "resources/DimTable.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/ItemDescriptionText.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4026;
constexpr int kStrCancelOne = 4098;
constexpr int kStrCancelAll = 4114;
constexpr int kStrYes = 4690;
constexpr int kStrNo = 4691;
const StringEntry kDimStrings[] = {
    {kStrTitle, "Inter-panel Dim Tables"},
    {kStrCancelOne, "Please confirm that you wish to cancel any changes to this inter-panel dim table that have not "
                    "been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL Inter-panel Dims"},
    {kStrYes, "Yes"},
    {kStrNo, "No"},
};
const StringTableRegistration kDimStringsAtStartUp(kDimStrings);

// Gain names are read in this size whatever alpha size the view uses for its ports.
constexpr int kGainAlphaSize = 8;
constexpr const char* kMembershipRight = "DIM.Membership";
constexpr const char* kGainRight = "DIM.Gain";

// Request manager slots of a table: its members (code 74, or 153 on
// intercoms with extended messages), its level (89/163) and its name
// (76/155); each manager picks its code.
constexpr int kSlotMembers = 151;
constexpr int kSlotLevel = 152;
constexpr int kSlotName = 153;

} // namespace

// The static lives inside the function and is returned by reference, so callers both read and
// assign it. It starts at table 1 and lasts as long as the process.
int& CDimView::SharedBrowsedTable()
{
    static int table = 1;
    return table;
}

CDimView::CDimView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(kFormId, doc, parent), m_link(std::move(link))
{
    m_itemKind = ItemKind::InterPanelDim;
    m_memberKind = ItemKind::Port;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    m_browsedItem = SharedBrowsedTable();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    BrowseFrame()->setTitle(tr("DIM"));

    m_levelGroup = new CZunGroupBox(tr("Gain Adjust"), this);
    m_levelCombo = new CZunComboBoxEx(m_levelGroup, kLevelCombo);
    m_description = new QLabel(this);
    m_description->setTextFormat(Qt::PlainText);
    SetControlId(m_description, kDescription);
    connect(m_levelCombo, &CZunComboBoxEx::selEndOk, this, [this] { OnLevelChosen(); });
    // Closing the list without a choice puts the stored level back, so the combo does not stay on
    // an entry that was never applied.
    connect(m_levelCombo, &CZunComboBoxEx::selEndCancel, this, [this] { ShowLevel(); });
    AddActionButton(new QPushButton(tr("&Add to DIM"), this), ItemViewCmd::kMakeFirst);
    AddActionButton(new QPushButton(tr("&Remove from DIM"), this), ItemViewCmd::kRemoveFirst);
}

void CDimView::OnInitialUpdate()
{
    CZunListCtrl* list = List();
    list->SetColumnCount(3);
    list->SetColumnFormat(0, 0x182, 0, tr("Port"));
    list->SetColumnFormat(1, 2, 0, tr("Alpha"));
    list->SetColumnFormat(2, 0x20A, 0, tr("DIM Member?"));
    m_editsAllowed = CurrentRights().IsRightHeld(kMembershipRight);
    // The combo must hold its entries before AfterBrowseReload runs below, because ShowLevel
    // selects the table's level by searching them.
    FillLevelCombo();
    CItemView::OnInitialUpdate();
    AfterBrowseReload(nullptr);
    LoadItems();
}

// Tables count from 1; a number outside 1 to numDims gives null, which callers must test.
CDimTable* CDimView::TableOf(int item) const
{
    return item >= 1 && item <= CIntercom::Current().numDims ? Document().m_dimTables.Get(item) : nullptr;
}

// Offers the gain steps from just above unity up to and including the intercom's highest
// crosspoint level. With unity at index 4 and a maximum of 7 the entries are 5, 6 and 7. Each
// entry carries its gain index as its value, so a position in the list is not a level.
void CDimView::FillLevelCombo()
{
    const CXptGainTable& gains = CXptGainTable::Current();
    m_levelCombo->ResetContent();
    for (int index = gains.unityIndex + 1; index <= CIntercom::Current().maxCrosspointLevel; ++index) {
        CSystemAlpha alpha;
        gains.GetGainAlpha(index, alpha);
        m_levelCombo->AddItem(index, QString::fromStdString(DisplayCodePageText(alpha.GetText(kGainAlphaSize, 0))));
    }
}

void CDimView::ShowLevel()
{
    // A reload may arrive while the list is dropped down; changing the selection then would
    // disturb the choice.
    if (m_levelCombo->view()->isVisible())
        return; // the operator is choosing
    const CDimTable* table = TableOf(m_browsedItem);
    // The level shown is remembered so that OnLevelChosen can tell a real change from picking the
    // same entry again. It is -1 when there is no table.
    m_shownLevel = table ? table->level : -1;
    m_levelCombo->SetCurSel(m_levelCombo->FindItemByValue(m_shownLevel));
}

void CDimView::AfterBrowseReload(void*)
{
    ShowLevel();
    m_description->setText(QString::fromStdString(ItemDescriptionText(
        Document(), ItemKind::InterPanelDim, m_browsedItem, CIntercom::Current().numDims)));
    const UserRights& rights = CurrentRights();
    // Table 0 is not looked up in the restrictions. The level is locked when the table is
    // restricted for the user or the gain right is not held; the membership right plays no part
    // here.
    const bool restricted = m_browsedItem != 0 && rights.IsItemRestrictedInTable(
                                                      m_browsedItem, ResourceTypeToRestrictionTable(m_itemKind));
    const bool locked = restricted || !rights.IsRightHeld(kGainRight);
    m_levelCombo->SetLockedAll(locked);
    m_levelCombo->setEnabled(!locked);
}

void CDimView::OnLevelChosen()
{
    const int index = m_levelCombo->GetCurSel();
    // A view or server state, or an empty selection, rejects the choice and shows the stored level
    // again.
    if (IsViewOrServerState() || index < 0) {
        ShowLevel();
        return;
    }
    const int level = m_levelCombo->GetItemValue(index);
    // Picking the level already shown must not leave an undo record.
    if (level == m_shownLevel)
        return;
    // The undo record is pushed while the table still holds its old level, so it has to stay ahead
    // of the assignment below.
    PushUndo(m_itemKind, m_browsedItem);
    m_shownLevel = level;
    if (CDimTable* table = TableOf(m_browsedItem); table && table->level != level) {
        table->level = uint16_t(level);
        // The level has its own change flag beside the table's general modified mark; both are set
        // together.
        table->levelChanged = 1;
        table->SetModified();
    }
    RefreshNumberHighlight();
    RefreshBrowseCombo();
}

// Adds the membership right, read once in OnInitialUpdate, to the locks of the base view.
bool CDimView::IsMembershipLocked() { return CItemView::IsMembershipLocked() || !m_editsAllowed; }

bool CDimView::GetRowText(int item, std::string& text)
{
    const CMEROeditDoc& doc = Document();
    text.clear();
    // The lock marker takes precedence: a port with a pending change in a locked table shows only
    // the lock.
    if (IsMembershipLocked() || CItemView::IsItemLocked(item))
        text += char(ListMarker::Locked);
    else if (doc.IsMemberChanged(item, m_browsedItem, m_itemKind))
        text += char(ListMarker::Pending);
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, item, ItemKind::Port, m_showInputAlphas ? 1 : 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0)) + '\t';
    const bool member = doc.IsMember(m_browsedItem, item, m_itemKind, 0) != 0;
    text += char(member ? ListMarker::Positive : ListMarker::Negative);
    text += StringText(member ? kStrYes : kStrNo);
    return true;
}

int CDimView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom Dim Table") : 0;
}

size_t CDimView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CDimTable::kRecordSize : 0; }

QMenu* CDimView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CDIMViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

int CDimView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelOne : kStrCancelAll; }

void CDimView::SetBrowsedItem(int item) { SharedBrowsedTable() = item; }

void CDimView::RequestBrowsedItem(int item)
{
    CMEROComm* comm = m_link.Comm();
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // A table is fetched in three parts, and the slots count from 0, so table 1 is requested as
    // index 0 in each.
    for (int slot : {kSlotMembers, kSlotLevel, kSlotName})
        comm->RequestItem(uint32_t(item - 1), slot);
}

bool CDimView::OnCommand(int commandId)
{
    // DIM tables are always stepped by number, whatever the pick list's order.
    switch (commandId) {
    case ItemViewCmd::kNextItem:
    case ItemViewCmd::kNextItemOther:
        BrowseNext();
        return true;
    case ItemViewCmd::kPrevItem:
    case ItemViewCmd::kPrevItemOther:
        BrowsePrev();
        return true;
    default:
        return CItemView::OnCommand(commandId);
    }
}

// The widest of the three parts decides. The 16 added to the combo matches the margins of 8 on
// each side that RecalcLayout gives it inside the group.
int CDimView::BrowseColumnWidth() const
{
    return std::max({DescriptionWidth(*m_description), GroupTitleWidth(*m_levelGroup),
                     m_levelCombo->minimumSizeHint().width() + 16});
}

int CDimView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    // The base view has to run first, since everything below is placed from the browse frame's new
    // geometry.
    const int result = CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    // The level and the description below the browse controls.
    const QRect frame = BrowseFrame()->geometry();
    const int comboHeight = m_levelCombo->sizeHint().height();
    const int levelTop = GroupContentTop(*m_levelGroup);
    // The combo is a child of the group, so its position is relative to the group. With a frame
    // 200 wide it starts at 8 and is 184 wide.
    m_levelCombo->setGeometry(8, levelTop, frame.width() - 16, comboHeight);
    m_levelGroup->setGeometry(frame.left(), frame.bottom() + 8, frame.width(), levelTop + comboHeight + 8);
    m_description->setGeometry(frame.left(), m_levelGroup->geometry().bottom() + 8, frame.width(),
                               m_description->sizeHint().height());
    return result;
}
