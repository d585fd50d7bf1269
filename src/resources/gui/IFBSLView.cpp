/*
 * Shows one IFB special list at a time, with a row for each IFB and a description label placed
 * under the browse frame. The constructor gives the CItemView base its item and member kinds,
 * refresh timer and buttons; OnInitialUpdate then sets the columns, the edit right and the
 * starting list before it loads the rows. The number of the browsed list is kept in the view
 * context, where SetBrowsedItem writes it and OnInitialUpdate reads it back. RequestBrowsedItem
 * asks the link for that list's members and scroll flags.
 */
#include "resources/gui/IFBSLView.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "model/MEROeditDoc.h"
#include "resources/IFBSpecialList.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 5210;
constexpr int kStrCancelOne = 5212;
constexpr int kStrCancelAll = 5214;
const StringEntry kIFBSLStrings[] = {
    {kStrTitle, "IFB Special Lists"},
    {kStrCancelOne, "Please confirm that you wish to cancel any changes to the selected IFB Special List that have "
                    "not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL IFB Special Lists."},
};
const StringTableRegistration kIFBSLStringsAtStartUp(kIFBSLStrings);

constexpr const char* kMembershipRight = "IFBSL.Membership";
// Request manager slots of a list: its members (code 226) and its scroll
// flags (resource functions of kind 14, code 23).
constexpr int kMembersSlot = 97;
constexpr int kScrollSlot = 174;

} // namespace

CIFBSLView::CIFBSLView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(kFormId, doc, parent), m_link(std::move(link))
{
    m_itemKind = ItemKind::IFBSpecialList;
    m_memberKind = ItemKind::IFB;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    m_description = NewDescriptionLabel(this, kDescription);
    AddActionButton(new QPushButton(tr("A&dd to IFB SL"), this), ItemViewCmd::kMakeFirst);
    AddActionButton(new QPushButton(tr("&Remove from IFB SL"), this), ItemViewCmd::kRemoveFirst);
}

void CIFBSLView::OnInitialUpdate()
{
    CZunListCtrl* list = List();
    list->SetColumnCount(3);
    list->SetColumnFormat(0, 386, 0, tr("IFB"));
    list->SetColumnFormat(1, 2, 0, tr("Alpha"));
    list->SetColumnFormat(2, 522, 0, tr("IFB SL Member?"));
    m_editsAllowed = CurrentRights().IsRightHeld(kMembershipRight);
    // Lists count from 1, so a context that still holds 0 starts at list 1, while a stored 5 stays
    // 5.
    if (CContext* place = CurrentContext())
        m_browsedItem = std::max(place->item, 1);
    CItemView::OnInitialUpdate();
    // Fills the description for the starting list, so m_browsedItem must be settled before this
    // call.
    AfterBrowseReload(nullptr);
    LoadItems();
}

int CIFBSLView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom IFB Special List") : 0;
}

// Must agree with GetClipboardFormat: index 0 is one list record, and any other index has neither
// a format nor a size.
size_t CIFBSLView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CIFBSpecialList::kRecordSize : 0; }

QMenu* CIFBSLView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CIFBSLViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

int CIFBSLView::GetItemCount() { return CIntercom::Current().numIFBs; }

int CIFBSLView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelOne : kStrCancelAll; }

void CIFBSLView::SetBrowsedItem(int item)
{
    if (CContext* place = CurrentContext())
        place->item = item;
}

void CIFBSLView::RequestBrowsedItem(int item)
{
    CMEROComm* comm = m_link.Comm();
    // The managers index from 0, so list 1 is requested as index 0. An item below 1 has to stop
    // here, because the unsigned cast would turn -1 into a huge index.
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    comm->RequestItem(uint32_t(item - 1), kMembersSlot);
    comm->WakeThread();
    comm->RequestItem(uint32_t(item - 1), kScrollSlot);
}

void CIFBSLView::AfterBrowseReload(void*)
{
    ShowItemDescription(*m_description, Document(), m_itemKind, m_browsedItem);
}

int CIFBSLView::BrowseColumnWidth() const { return DescriptionWidth(*m_description); }

int CIFBSLView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    // The base lays out first, since the label is placed from the browse frame's geometry, 8
    // pixels below its bottom edge.
    const int result = CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    const QRect frame = BrowseFrame()->geometry();
    PlaceUnder(*m_description, frame.left(), frame.bottom() + 8, frame.width());
    return result;
}
