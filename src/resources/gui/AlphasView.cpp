/*
 * Builds the tab-separated rows for one kind's alphas, descriptions and numbers, and handles
 * cancelling edits not yet sent. OnInitialUpdate turns the kind and the display settings into
 * column roles; GetRowText later walks those roles, which keeps fields and columns in step. Row
 * data and pending state come from the document, while requests to the intercom go out through the
 * two functions in m_reads. CancelChanges asks for confirmation, passes the choice to
 * ReloadCurrentItem and then shows one row or all of them again. The flags set in OnInitialUpdate
 * must be in place before rows are built, since locking and change marks depend on them.
 */
#include "resources/gui/AlphasView.h"

#include <cstdio>

#include <QGuiApplication>
#include <QMenu>

#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "resources/ResourceStrings.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "resources/gui/ViewMenus.h"
#include "ui/Context.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kAlphasTemplate = 248;
constexpr int kUnknownKind = 1023;
constexpr int kPortInputAlphaTable = 18;
constexpr int kStrCancelAlpha = 4096;
constexpr int kStrCancelAllAlphas = 4112;

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Copying is deleted
// because a copy would restore once more than was set.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A text of nothing but spaces and tabs comes back empty, which is how GetRowText recognises a
// blank description.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

bool IsPending(const CIcomObject* object) { return object && object->IsModified(0); }

} // namespace

CAlphasView::CAlphasView(CMEROeditDoc& doc, int viewKind, AlphaReads reads, QWidget* parent)
    : CListView(kAlphasTemplate, doc, parent), m_viewKindOfPlace(viewKind), m_reads(std::move(reads))
{
    // Without a place the kind keeps its initial value 0.
    if (const CContext* place = Frame().ViewContext(viewKind))
        m_kind = place->kind;
    m_itemKind = m_kind;
    m_titleStringId = 4034;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

CContext* CAlphasView::GetViewContext() { return Frame().ViewContext(m_viewKindOfPlace); }

bool CAlphasView::HasItemChanged() const
{
    const CContext* place = Frame().ViewContext(m_viewKindOfPlace);
    return place && place->kind != m_kind;
}

void CAlphasView::OnInitialUpdate()
{
    m_display = AlphaDisplay::Current();
    m_alphaSize = m_display.alphaSize;
    m_hasAlphas = IsAlphaKind(m_kind);
    m_hasDescription = CIntercom::IsDescriptionType(m_kind);
    m_showInput = m_display.inputAlphas && m_kind == 0;
    m_showLookup = m_display.lookupNames && m_kind == 0;
    m_showAlias = m_display.aliases && HasAliasShown(m_kind);

    const std::vector<AlphaColumn> columns = AlphaViewColumns(m_kind, m_display);
    // Roles are stored in column order: GetRowText writes one tab-ended field per role, so role i
    // must describe list column i.
    m_columnRoles.clear();
    CZunListCtrl* list = List();
    list->SetColumnCount(int(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        m_columnRoles.push_back(columns[i].role);
        const uint32_t flags = i + 1 == columns.size() ? ColumnFlag::Left : ColumnFlag::Centre;
        const QString title = columns[i].titleId ? QString::fromStdString(ResourceText(columns[i].titleId)) : QString();
        list->SetColumnFormat(int(i), flags, 0, title);
    }
    m_titleStringId = AlphaViewTitleId(m_kind);
    setWindowTitle(QString::fromStdString(ResourceText(m_titleStringId)));

    const UserRights& rights = CurrentRights();
    const int table = ResourceTypeToRestrictionTable(m_kind);
    // One right over any part shown is enough to open the kind for editing; with none of them
    // IsItemLocked reports every row as locked. Input alphas are checked against a restriction
    // table of their own, not the kind's.
    m_editsAllowed = (m_hasDescription && rights.IsDescriptionEditAllowed(table)) ||
                     (m_showAlias && rights.IsAliasEditAllowed(table)) ||
                     (m_hasAlphas && rights.IsAlphaEditAllowed(table)) ||
                     (m_showInput && rights.IsAlphaEditAllowed(kPortInputAlphaTable));

    // The base class gets control only once the roles and flags that GetRowText reads are set. The
    // first heading is written afterwards and replaces the one given in the loop above.
    CListView::OnInitialUpdate();
    SetFirstColumnTitle();
}

void CAlphasView::SetFirstColumnTitle()
{
    std::string title;
    if (m_kind == 59)
        title = ResourceText(4417);
    else if (m_kind == 55)
        title = ResourceText(4566);
    else
        title = GetItemKindName(m_kind == 0 ? 0 : 1, m_kind);
    // The flags are read back and passed in again so that only the heading changes, not the
    // alignment chosen in OnInitialUpdate.
    List()->SetColumnFormat(0, List()->GetColumnFlags(0), 0, QString::fromStdString(title));
}

QMenu* CAlphasView::CreateContextMenu()
{
    // The owner and the menu are locals that end with this call, so the returned widget must not
    // depend on them.
    ListViewMenuOwner owner(*this);
    CAlphaViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

// Looks only at what the view shows: variant 0 for any kind with alphas, variants 1 (input) and 2
// (lookup) for kind 0 when their display is on. An item without an object in the document counts
// as unchanged.
bool CAlphasView::IsItemChanged(int item) const
{
    const CMEROeditDoc& doc = Document();
    if (m_hasAlphas) {
        if (IsPending(doc.FindAlphaObject(m_kind, item, 0, 0)))
            return true;
        if (m_display.inputAlphas && m_kind == 0 && IsPending(doc.FindAlphaObject(m_kind, item, 0, 1)))
            return true;
        if (m_display.lookupNames && m_kind == 0 && IsPending(doc.FindAlphaObject(m_kind, item, 0, 2)))
            return true;
    }
    return m_hasDescription && IsPending(doc.FindDescObject(item, m_kind));
}

bool CAlphasView::GetRowText(int item, std::string& text)
{
    text.clear();
    // The row is prefixed with the locked mark and then with the pending
    // one, so a locked row with a change waiting begins with both, 4 first.
    if (IsItemChanged(item))
        text += char(ListMarker::Pending);
    if (IsItemLocked(item))
        text += char(ListMarker::Locked);
    // Before OnInitialUpdate has filled the roles, a row is just its number with at least three
    // digits: item 7 gives "007".
    if (m_columnRoles.empty()) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", item);
        text += number;
        return true;
    }
    const CMEROeditDoc& doc = Document();
    const int count = GetItemCount();
    // Each role adds one field and one tab, even if none of the branches matches, so later fields
    // cannot slip into the wrong column. The branches are tried in order, and a role with several
    // of these bits takes the first.
    for (const uint32_t role : m_columnRoles) {
        if (role & AlphaRole::Alpha) {
            CSystemAlpha alpha;
            doc.GetItemAlpha(0, item, m_kind, AlphaRole::VariantOf(role), alpha);
            // A role with size 0 uses the view's own alpha size.
            const int size = AlphaRole::SizeOf(role);
            text += DisplayCodePageText(alpha.GetText(size ? size : m_alphaSize, AlphaRole::SetOf(role)));
        } else if (role & AlphaRole::Description) {
            // Item 0 shows blanks and an unknown kind or an item beyond the count shows question
            // marks, both at full description width and without asking the document.
            if (item == 0) {
                text += std::string(CSystemDesc::kWidth, ' ');
            } else if (m_kind == kUnknownKind || item > count) {
                text += std::string(CSystemDesc::kWidth, '?');
            } else {
                CSystemDesc description;
                doc.GetItemDescription(m_kind, item, description);
                const std::string shown = DisplayCodePageText(description.GetText());
                // The marker goes in front of a blank description so that it can be told from text
                // when sorting; the blanks keep the field at its usual width.
                if (TrimRight(shown).empty())
                    text += char(ListMarker::SortLast) + std::string(CSystemDesc::kWidth, ' ');
                else
                    text += shown;
            }
        } else if (role & AlphaRole::Number) {
            if (m_kind == 55 || m_kind == 59) {
                std::string address;
                doc.FormatItemAddress(item, m_kind == 55 ? 3 : 1, address, 0, 0);
                text += DisplaySafeText(TrimRight(address));
            } else {
                CSystemAlpha alpha;
                doc.GetItemAlpha(0, item, m_kind, 0, alpha);
                text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
            }
        }
        text += '\t';
    }
    return true;
}

void CAlphasView::RequestAllItems()
{
    // Calling an empty std::function throws, so it is tested first; RequestItemRefresh does the
    // same.
    if (m_reads.allOfKind)
        m_reads.allOfKind(m_kind);
}

void CAlphasView::RequestItemRefresh(int item)
{
    if (m_reads.item)
        m_reads.item(m_kind, item);
}

// With no edit right at all even item 0 is locked; otherwise item 0 is free and the others follow
// the user's restriction table for the kind.
bool CAlphasView::IsItemLocked(int item)
{
    if (!m_editsAllowed)
        return true;
    return item != 0 && CurrentRights().IsItemRestrictedInTable(item, ResourceTypeToRestrictionTable(m_kind));
}

// Unlike IsItemChanged, this goes through all three alpha variants whatever the display settings,
// so a change in a variant not shown is cleared as well.
void CAlphasView::ClearItemChanged(int item)
{
    CMEROeditDoc& doc = Document();
    if (m_hasAlphas) {
        for (int variant = 0; variant < 3; ++variant)
            if (CSystemAlpha* alpha = doc.FindAlphaObject(m_kind, item, 0, variant))
                alpha->ClearChanges();
    }
    if (m_hasDescription)
        if (CSystemDesc* description = doc.FindDescObject(item, m_kind))
            description->ClearChanges();
}

void CAlphasView::OpenItemEditor(int item)
{
    CDlgAlphaDescEdit dialog(Document(), this, window());
    dialog.SetItem(m_kind, item);
    dialog.DoModal();
}

int CAlphasView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelAlpha : kStrCancelAllAlphas; }

// String 0 is the question and string 1 the caption of the check box that widens the cancel to all
// items. Leaving the dialog by anything but Continue changes nothing.
intptr_t CAlphasView::CancelChanges()
{
    CDlgConfirmUndoChanges dialog(window());
    dialog.SetMessageStringId(GetCancelChangesStringId(0));
    dialog.SetCheckCaptionStringId(GetCancelChangesStringId(1));
    if (dialog.DoModal() != CDlgConfirmUndoChanges::kIdContinue)
        return 0;
    const bool all = dialog.AllItems();
    ReloadCurrentItem(all);
    // The link reports when the items are read; the marked rows then show them.
    MarkItemsRequested();
    // Only the rows are shown again: a load here would read the whole kind
    // from the intercom, where one cancelled alpha asks for that item alone.
    if (all) {
        // The wait cursor lasts until the end of this block, that is, for the whole reload.
        WaitCursor wait;
        ReloadAll(true);
    } else {
        // The row is found again by its item number as key; when GetRowText gives no text the row
        // is left as it was.
        const int item = CurrentRowItem();
        std::string text;
        if (GetRowText(item, text))
            List()->SetRowTextByKey(item, text);
    }
    update();
    // The frame keeps its undo stacks: an alpha cancelled here can still be undone.
    return 0;
}

// The has-changes query is answered for the current row, not for the whole list.
intptr_t CAlphasView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case ListViewMsg::kCancelChanges:
        return CancelChanges();
    case ListViewMsg::kHasChanges:
        return IsItemChanged(CurrentRowItem()) ? 1 : 0;
    default:
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    }
}
