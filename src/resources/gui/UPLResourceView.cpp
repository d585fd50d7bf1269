/*
 * Shows the UPL resources as list rows and edits one of them in a dialog. OnInitialUpdate settles
 * the user's edit right and the column layout, and GetRowText then builds rows that depend on
 * both, so the layout must be fixed before rows are formatted. Rows and dialog read from the
 * document, while RequestItemRefresh queues reads from the intercom over the comm link. The dialog
 * fills its controls in LoadItem and writes the scroll checks back in ApplyChanges. View and
 * dialog choose between one scroll flag and three by the same test.
 */
#include "resources/gui/UPLResourceView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "resources/UPLResource.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/ItemDescriptionText.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/EditDialogRules.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4039;
constexpr int kStrCancelChanges = 4123;
constexpr int kStrCancelAll = 4124;
constexpr int kStrEnabled = 4689;
const StringEntry kResourceViewStrings[] = {
    {kStrTitle, "User Programmable Logic Resources"},
    {kStrCancelChanges, "Please confirm that you wish to cancel any changes to this UPL resource that have not "
                        "been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL UPL Resources"},
    {kStrEnabled, "Enabled"},
};
// Registration happens as this object is constructed during static initialization, so the table
// above it has to be defined first.
const StringTableRegistration kResourceViewStringsAtStartUp(kResourceViewStrings);

constexpr int kCapUPL = 22;
constexpr int kCapTrunkScroll = 47;
// Request manager slots of a UPL resource: its scroll flags (the
// miscellaneous request, code 188) and its alpha (slot 179).
constexpr int kMiscSlot = 188;
constexpr int kAlphaSlot = 179;

// The list columns and the dialog's check boxes both follow this test, so they offer the same
// flags. An intercom that is not VIRN gets all three flags, and so does a VIRN one with capability
// 47.
bool SingleScrollColumn(const CIntercom& icom) { return icom.isVirn && !icom.HasCapability(kCapTrunkScroll); }

// The flag bits are inverted for display: a set bit means scrolling is off and gets the Negative
// marker. The cell brings its own leading tab, so the caller must not add one.
void AppendScrollCell(std::string& text, bool flagSet, const char* shown)
{
    text += '\t';
    text += char(flagSet ? ListMarker::Negative : ListMarker::Positive);
    text += shown;
}

} // namespace

CUPLResourceView::CUPLResourceView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CListView(kFormId, doc, parent), m_link(std::move(link))
{
    m_itemKind = ItemKind::UPLResource;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

void CUPLResourceView::OnInitialUpdate()
{
    const UserRights& rights = CurrentRights();
    // Cleared first because the loop below can only turn it on. One permitted access kind out of
    // 0, 1 and 2 is enough to allow edits.
    m_editsAllowed = false;
    for (int access = 0; access < 3; ++access)
        m_editsAllowed = m_editsAllowed || rights.IsResourceAccessAllowed(ItemKind::UPLResource, access);
    // Decides how many cells GetRowText appends, so it has to agree with the column count set
    // next: 3 columns for the single flag, 5 for the three flags.
    m_singleScrollColumn = SingleScrollColumn(CIntercom::Current());
    CZunListCtrl* list = List();
    list->SetColumnCount(m_singleScrollColumn ? 3 : 5);
    list->SetColumnFormat(0, 386, 0, QStringLiteral("UR"));
    list->SetColumnFormat(1, 2, 0, QStringLiteral("Alpha"));
    if (m_singleScrollColumn) {
        list->SetColumnFormat(2, 4106, 0, QStringLiteral("LC"));
    } else {
        list->SetColumnFormat(2, 10, 0, QStringLiteral("LC"));
        list->SetColumnFormat(3, 10, 0, QStringLiteral("TK"));
        list->SetColumnFormat(4, 4106, 0, QStringLiteral("QV"));
    }
    // The base class runs last, once the edit right and the columns it may need for the rows are
    // in place.
    CListView::OnInitialUpdate();
}

bool CUPLResourceView::IsItemLocked(int item)
{
    // Either reason locks the row: no access to UPL resources at all, or a restriction on this one
    // item.
    return !m_editsAllowed ||
           CurrentRights().IsItemRestrictedInTable(item, ResourceTypeToRestrictionTable(ItemKind::UPLResource));
}

bool CUPLResourceView::GetRowText(int item, std::string& text)
{
    const CMEROeditDoc& doc = Document();
    // Items count from 1 up to and including numUPLResources. Anything outside gives a null
    // resource, and the method returns false with the caller's text untouched.
    const CUPLResource* resource =
        item >= 1 && item <= CIntercom::Current().numUPLResources ? doc.m_uplResources.Get(item) : nullptr;
    if (!resource)
        return false;
    text.clear();
    // The two markers are independent and go before the number, so a locked resource with unsent
    // changes carries both, Locked first.
    if (IsItemLocked(item))
        text += char(ListMarker::Locked);
    if (resource->IsModified(0))
        text += char(ListMarker::Pending);
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, item, ItemKind::UPLResource, 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0));
    // The same bits feed both layouts. With one column the local flag alone is shown, as Yes or
    // No, and the trunk and program bits stay out of the row.
    const uint8_t flags = resource->scrollFlags;
    if (m_singleScrollColumn) {
        const bool off = flags & CScrollableIcomObject::kLocalScroll;
        text += '\t';
        text += char(off ? ListMarker::Negative : ListMarker::Positive);
        text += off ? StringText(UiStr::No, "No") : StringText(UiStr::Yes, "Yes");
    } else {
        AppendScrollCell(text, flags & CScrollableIcomObject::kLocalScroll, "LC");
        AppendScrollCell(text, flags & CScrollableIcomObject::kTrunkScroll, "TK");
        AppendScrollCell(text, flags & CScrollableIcomObject::kProgramScroll, "QV");
    }
    return true;
}

void CUPLResourceView::RequestItemRefresh(int item)
{
    // Nothing is requested unless the intercom has the UPL capability and the comm link exists
    // with its managers built. Item 0 and below are refused, since the subtraction below would
    // wrap to a huge unsigned index.
    CMEROComm* comm = m_link.Comm();
    if (!CIntercom::Current().HasCapability(kCapUPL) || !comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // Request indexes count from 0 while items count from 1, so item 5 is asked for as index 4,
    // here and for the alpha.
    comm->RequestItem(uint32_t(item - 1), kMiscSlot);
    comm->WakeThread();
    comm->RequestItem(uint32_t(item - 1), kAlphaSlot);
}

void CUPLResourceView::OpenItemEditor(int item)
{
    // The view is passed both as the owning list and as the Qt parent. The item must be set before
    // DoModal, because LoadItem reads its number when the dialog initializes.
    CDlgUREdit dialog(Document(), this, this);
    dialog.SetItem(ItemKind::UPLResource, item);
    dialog.DoModal();
}

int CUPLResourceView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelChanges : kStrCancelAll; }

int CUPLResourceView::GetClipboardFormat(int formatIndex)
{
    // One clipboard format is offered, at index 0. Other indexes give 0 here and a size of 0 in
    // GetCopyDataSize, so the two must change together.
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom UPL Resource") : 0;
}

size_t CUPLResourceView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CUPLResource::kRecordSize : 0; }

QMenu* CUPLResourceView::CreateContextMenu()
{
    // The owner and the menu are locals that end with this call; BuildMenu has to fill the menu
    // before the widget is made from it.
    ListViewMenuOwner owner(*this);
    CUPLResourceViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

// ================================================================ CDlgUREdit

CDlgUREdit::CDlgUREdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent)
    : CEditDialog(kTemplateId, doc, owner, parent)
{
    setWindowTitle(QStringLiteral("Edit UPL Resource"));
    QWidget* body = Body();
    auto* itemBox = new QGroupBox(QStringLiteral("UPL Resource"), body);
    SetControlId(itemBox, kGroup);
    auto* itemRow = new QHBoxLayout(itemBox);
    // These three labels start without item text; LoadItem fills them.
    m_number = CreateStatic(EditDlgIds::kNumberStatic);
    m_alpha = CreateStatic(EditDlgIds::kAlphaStatic);
    m_description = CreateStatic(EditDlgIds::kDescStatic);
    itemRow->addWidget(new QLabel(QStringLiteral("Number:"), itemBox));
    itemRow->addWidget(m_number);
    itemRow->addWidget(new QLabel(QStringLiteral("Alpha:"), itemBox));
    itemRow->addWidget(m_alpha);
    itemRow->addWidget(m_description, 1);
    auto* scrollBox = new QGroupBox(QStringLiteral("&Scroll Enable"), body);
    SetControlId(scrollBox, kScrollGroup);
    auto* scrollRow = new QHBoxLayout(scrollBox);
    // All three boxes are created whatever the intercom; OnInitDialog then disables or hides those
    // that do not apply.
    for (int id : {EditDlgIds::kLocalBox, EditDlgIds::kTrunkBox, EditDlgIds::kProgramBox})
        scrollRow->addWidget(CreateScrollCheck(id));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(itemBox);
    layout->addWidget(scrollBox);
}

void CDlgUREdit::OnInitDialog()
{
    CEditDialog::OnInitDialog();
    CZunCheckBox* trunk = ScrollCheck(EditDlgIds::kTrunkBox);
    CZunCheckBox* program = ScrollCheck(EditDlgIds::kProgramBox);
    // With three flags, missing trunking support leaves the trunk and program boxes visible but
    // disabled. With a single flag they are hidden, and the remaining box is relabelled "Enabled",
    // as there is nothing left to tell it apart from.
    if (!SingleScrollColumn(CIntercom::Current())) {
        if (!CurrentAlphaPreferences().EnableTrunkingSupport) {
            trunk->setEnabled(false);
            program->setEnabled(false);
        }
    } else {
        trunk->hide();
        program->hide();
        ScrollCheck(EditDlgIds::kLocalBox)->setText(QStringLiteral(" ") + QString::fromStdString(StringText(kStrEnabled)));
    }
    LoadItem();
    FocusFirstField();
    // Cleared last, so that filling the controls above does not count as a user's edit.
    m_modified = false;
}

void CDlgUREdit::LoadItem()
{
    const CMEROeditDoc& doc = Document();
    // The item number is read afresh on each call, so the labels and checks follow the dialog's
    // current item.
    const int number = ItemNumber();
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, number, ItemKind::UPLResource, 0, alpha);
    m_number->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet))));
    m_alpha->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(m_alphaSize, 0))));
    m_description->setText(QString::fromStdString(
        ItemDescriptionText(doc, ItemKind::UPLResource, number, CIntercom::Current().numUPLResources)));
    RefreshScrollChecks(ItemKind::UPLResource);
}

int CDlgUREdit::ApplyChanges()
{
    // The base class applies its part before the scroll checks are written to the resource.
    CEditDialog::ApplyChanges();
    ApplyScrollChecks(ItemKind::UPLResource);
    return 0;
}
