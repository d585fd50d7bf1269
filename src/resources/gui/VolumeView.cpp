/*
 * Shows the gain levels of one browsed port in a list and lets the user set, reset or step them
 * for the selected rows. CVolumeView owns the controls, the layout and the editing path: a button
 * or spinner ends in SetLevel, which reads a level through GetLevel, writes it back through
 * StoreLevel and redraws the row. CPortVolView supplies those hooks from the document, choosing
 * crosspoints or party lines by m_itemKind. Kind, range and unity must be in place before
 * CVolumeView::OnInitialUpdate runs, since the combo and the filter depend on them.
 */
#include "resources/gui/VolumeView.h"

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
#include "model/PortVolumeArray.h"
#include "model/SystemDesc.h"
#include "resources/GainViewRules.h"
#include "resources/GainViewStrings.h"
#include "setup/GainLevels.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunSpinner.h"
#include "ui/UiStrings.h"

namespace {

constexpr int kPortRight = 0;
// The request slots of code 94: crosspoint gains (sub-type 1), party line
// gains (sub-type 2).
constexpr int kXptGainSlot = 155;
constexpr int kPartyLineGainSlot = 156;
// Length of the run of question marks shown as the description of a port beyond the system's port
// count.
constexpr int kUnknownDescriptionChars = 24;

} // namespace

// ================================================================ CVolumeView

CVolumeView::CVolumeView(uint32_t viewId, CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(viewId, doc, parent), m_link(std::move(link))
{
    m_editsAllowed = true;
    m_memberKind = 0;
    m_gainGroup = new CZunGroupBox(tr("Gain Controls"), this, ItemViewIds::kBrowseFrame);
    m_gainLabel = new QLabel(tr("Gain"), m_gainGroup);
    SetControlId(m_gainLabel, kGainLabel);
    m_levelCombo = new CZunComboBox(m_gainGroup, kLevelCombo);
    m_spinner1 = new CZunSpinner(m_gainGroup, kSpinner1);
    m_spinner2 = new CZunSpinner(m_gainGroup, kSpinner2);
    // Both spinners share one handler, which tells them apart by the control id the signal
    // carries.
    for (CZunSpinner* spinner : {m_spinner1, m_spinner2})
        connect(spinner, &CZunSpinner::command, this, &CVolumeView::OnSpinner);
    m_optionsGroup = new CZunGroupBox(tr("Options"), this);
    m_nonUnityBox = new CZunCheckBox(tr(" Show Non-Unity Only"), m_optionsGroup, kNonUnityOnly);
    m_nonUnityBox->SetTrackModified(false);
    connect(m_nonUnityBox, &QAbstractButton::clicked, this, [this] { OnCommand(kNonUnityOnly); });
}

// The id is captured by value, so a click reaches OnCommand with the same id a menu command would
// use. The order of the calls matters: RecalcLayout stacks the buttons in the order they were
// added.
void CVolumeView::AddLevelButton(QPushButton* button, int controlId)
{
    SetControlId(button, controlId);
    // Inside a dialog, an auto-default button could be pressed by the Enter key and change levels
    // by accident.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, controlId] { OnCommand(controlId); });
    m_levelButtons.emplace_back(controlId, button);
}

// Gives null for an id that was never added. RecalcLayout counts on that to hide a spinner that
// has no Set button beside it.
QPushButton* CVolumeView::Button(int controlId) const
{
    for (const auto& [id, button] : m_levelButtons)
        if (id == controlId)
            return button;
    return nullptr;
}

void CVolumeView::OnInitialUpdate()
{
    // GetLevelText filters by m_nonUnityOnly, so the member takes over the shared flag before the
    // base update can ask for row texts.
    m_nonUnityOnly = NonUnityFlag();
    m_nonUnityBox->SetCheck(m_nonUnityOnly ? 1 : 0);
    m_spinner1->FitToArrows();
    m_spinner2->FitToArrows();
    BrowseFrame()->setVisible(m_hasBrowse);
    CItemView::OnInitialUpdate();
    FillLevelCombo();
}

// Builds one row as an optional marker and the number, the alpha, then the level cells, each
// column closed by a tab. The level cells come first because they decide whether the filter hides
// the row; in that case the result is false and text is left untouched.
bool CVolumeView::GetRowText(int item, std::string& text)
{
    std::string levels;
    if (!GetLevelText(item, levels))
        return false;
    text.clear();
    // A row carries at most one marker, and locked wins over pending: a changed level in a locked
    // row shows as locked.
    if (IsViewLocked() || IsItemLocked(item))
        text += char(ListMarker::Locked);
    else if (HasLevelChange(item))
        text += char(ListMarker::Pending);
    CSystemAlpha alpha;
    const int alphaKind = m_itemKind == ItemKind::PartyLineGains ? 1 : 0;
    Document().GetItemAlpha(0, item, alphaKind, 1, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0));
    text += '\t';
    text += levels;
    text += '\t';
    return true;
}

void CVolumeView::RebuildRow(int item)
{
    std::string text;
    // List keys count from 0 and items from 1, so item 1 is looked up under key 0. An item with no
    // row in the list is passed over.
    if (List()->FindRowByKey(item - 1) >= 0 && GetRowText(item, text))
        List()->SetRowTextByKey(item, text);
}

void CVolumeView::RecordUndo() { PushUndo(m_itemKind, m_browsedItem); }

// Changes the selected rows as one command. With relative set, value is a step from each row's own
// level; otherwise it is the level itself. Nothing is stored or recorded when the view is in a
// view or server state, is locked, or has no selection.
void CVolumeView::SetLevel(int which, int value, bool relative)
{
    if (IsViewOrServerState() || IsViewLocked() || AreSelectedLocked())
        return;
    const std::vector<int> rows = List()->GetSelectedItems(kMaxSelected);
    if (rows.empty())
        return;
    // Recorded once for the whole selection and before the first StoreLevel, so the undo entry
    // precedes every change it covers.
    RecordUndo();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Three numberings meet here: the row position in the list, its zero-based key, and the
        // one-based item. A filtered list has gaps, so the position can't stand in for the key.
        const int item = List()->GetRowKey(*it) + 1;
        if (IsItemLocked(item))
            continue;
        StoreLevel(item, GainViewRules::NewLevel(GetLevel(item, which), value, relative, m_min, m_max), which);
        RebuildRow(item);
    }
}

// Combo entries are levels on the combo's own scale, so the distance from m_comboUnity is carried
// over to the unity of the wanted value. With m_comboUnity 100, m_unity2 50 and an entry of 97,
// the second value becomes 50 + (97 - 100) = 47. With no entry selected the distance is 0 and the
// result is plain unity.
int CVolumeView::ComboLevel(int which) const
{
    const int index = m_levelCombo->currentIndex();
    const int data = index >= 0 ? m_levelCombo->ItemValue(index) : m_comboUnity;
    return (which == 1 ? m_unity1 : m_unity2) + (data - m_comboUnity);
}

// The second spinner steps the second value (which 0), the first spinner the first (which 1). With
// a sense of 1, as CPortVolView sets it, the upper half steps by -1, which is one index louder.
void CVolumeView::OnSpinner(int controlId)
{
    CZunSpinner* spinner = controlId == kSpinner2 ? m_spinner2 : m_spinner1;
    SetLevel(controlId == kSpinner2 ? 0 : 1, GainViewRules::SpinnerStep(spinner->IsUpperActive(), m_spinnerSense),
             true);
}

namespace {

// The level views' menus quote the level combo as the gain entry.
class LevelMenuOwner : public ItemViewMenuOwner {
public:
    // Keeps a reference to the combo, so the owner must not outlive the view. CreateContextMenu
    // holds it just for the length of one call.
    LevelMenuOwner(CItemView& view, const CZunComboBox& combo) : ItemViewMenuOwner(view), m_combo(combo) {}
    std::string ControlText(Control control) const override
    {
        return control == Control::GainEntry ? m_combo.currentText().toStdString() : std::string();
    }

private:
    const CZunComboBox& m_combo;
};

} // namespace

QMenu* CVolumeView::CreateContextMenu()
{
    // The owner is declared before the menu and so is destroyed after it, which keeps it valid for
    // as long as the menu can ask it for text. Both end with this call, so the returned widget
    // must not depend on either.
    LevelMenuOwner owner(*this, *m_levelCombo);
    const std::unique_ptr<CContextMenu> menu = NewContextMenu(owner);
    if (!menu)
        return nullptr;
    menu->BuildMenu();
    return CreateContextMenuWidget(*menu, this);
}

std::unique_ptr<CContextMenu> CVolumeView::NewContextMenu(const ContextMenuOwner&) { return nullptr; }

// These ids have to match the cases OnCommand handles itself; a command added there belongs here
// too.
bool CVolumeView::ClaimsCommand(int commandId) const
{
    switch (commandId) {
    case kResetFirst:
    case kResetSecond:
    case kSetFirst:
    case kSetSecond:
    case kNonUnityOnly:
        return true;
    default:
        return CItemView::ClaimsCommand(commandId);
    }
}

bool CVolumeView::OnCommand(int commandId)
{
    switch (commandId) {
    // A reset is an absolute set to the unity of its value, so it takes the same lock checks and
    // undo entry as a Set.
    case kResetFirst: SetLevel(1, m_unity1, false); return true;
    case kResetSecond: SetLevel(0, m_unity2, false); return true;
    case kSetFirst: SetLevel(1, ComboLevel(1), false); return true;
    case kSetSecond: SetLevel(0, ComboLevel(0), false); return true;
    case kNonUnityOnly:
        m_nonUnityOnly = m_nonUnityBox->GetCheck() != 0;
        // Written back to the flag of the view's kind, so a view opened later starts with the same
        // filter.
        NonUnityFlag() = m_nonUnityOnly;
        // The filter decides which items have a row at all, so redrawing the existing rows would
        // not be enough.
        ReloadAll(true);
        return true;
    default: return CItemView::OnCommand(commandId);
    }
}

// Takes the widest need of any control in the column, starting from kMinColumnWidth. The margins
// added here mirror those RecalcLayout uses, so a change to one calls for the same change in the
// other.
int CVolumeView::BrowseColumnWidth() const
{
    // Everything the left column holds: the description, the two groups
    // with their controls (each Set button beside its spinner), the level
    // and selection buttons.
    int width = kMinColumnWidth;
    if (auto* label = qobject_cast<QLabel*>(m_underBrowse))
        width = std::max(width, DescriptionWidth(*label));
    for (CZunGroupBox* group : {m_gainGroup, m_optionsGroup})
        width = std::max(width, GroupTitleWidth(*group));
    width = std::max({width, m_gainLabel->sizeHint().width() + 16, m_levelCombo->minimumSizeHint().width() + 16});
    for (const auto& [id, button] : m_levelButtons) {
        // The 24 is three gaps of 8: left of the button, between button and spinner, and right of
        // the spinner.
        const int beside = id == kSetFirst ? m_spinner1->width() + 24 : id == kSetSecond ? m_spinner2->width() + 24 : 0;
        width = std::max(width, button->sizeHint().width() + beside);
    }
    for (QWidget* box : m_optionsGroup->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        width = std::max(width, box->sizeHint().width() + 16);
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        width = std::max(width, button->sizeHint().width());
    return width;
}

// Places everything from top to bottom with a running y in view coordinates, while gy and oy run
// inside the two groups. Gives 0 when the base class declines the layout, otherwise 1.
int CVolumeView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    if (!CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state))
        return 0;
    // Holds back repaints while the controls move. Any exit added below this point must turn
    // updates on again.
    setUpdatesEnabled(false);
    // The left column: the browse frame (when shown), the gain controls,
    // the options, then the level and selection buttons.
    const QRect frame = BrowseFrame()->geometry();
    const int left = frame.left();
    const int columnWidth = std::max(frame.width(), BrowseColumnWidth());
    // Without a browse frame the column starts where the frame would have been, so no gap is left.
    int y = m_hasBrowse ? frame.bottom() + 8 : frame.top();
    if (m_underBrowse) {
        const int h = m_underBrowse->sizeHint().height();
        m_underBrowse->setGeometry(left, y, columnWidth, h);
        y += h + 8;
    }

    const int rowHeight = std::max(m_levelCombo->sizeHint().height(), m_spinner1->height());
    int gy = GroupContentTop(*m_gainGroup);
    m_gainLabel->setGeometry(8, gy, columnWidth - 16, m_gainLabel->sizeHint().height());
    gy += m_gainLabel->sizeHint().height() + 2;
    m_levelCombo->setGeometry(8, gy, columnWidth - 16, m_levelCombo->sizeHint().height());
    gy += m_levelCombo->sizeHint().height() + 6;
    // Each Set button in the group with its spinner to the right.
    for (auto [setId, spinner] : {std::pair{kSetFirst, m_spinner1}, std::pair{kSetSecond, m_spinner2}}) {
        QPushButton* set = Button(setId);
        // isHidden reports an explicit hide and not whether the window is on screen, so the test
        // also works before the view is first shown. CPortVolView hides its second spinner and so
        // gets one Set row.
        if (!set || spinner->isHidden()) {
            spinner->hide();
            continue;
        }
        // The button starts as a child of the view. Moving it into the group makes its coordinates
        // relative to the group, and since Qt hides a widget when its parent changes, it has to be
        // shown again.
        set->setParent(m_gainGroup);
        set->show();
        const int spinnerWidth = spinner->width();
        // In a column of 200 with a spinner 20 wide, the button runs from 8 to 164 and the spinner
        // from 172 to 192.
        set->setGeometry(8, gy + (rowHeight - set->sizeHint().height()) / 2, columnWidth - 24 - spinnerWidth,
                         set->sizeHint().height());
        spinner->move(columnWidth - 8 - spinnerWidth, gy);
        gy += rowHeight + 4;
    }
    m_gainGroup->setGeometry(left, y, columnWidth, gy + 4);
    // The group is gy + 4 high, so advancing by gy + 12 leaves 8 pixels below it.
    y += gy + 12;

    int oy = GroupContentTop(*m_optionsGroup);
    for (QWidget* box : m_optionsGroup->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (box->isHidden())
            continue;
        box->setGeometry(8, oy, columnWidth - 16, box->sizeHint().height());
        oy += box->sizeHint().height() + 4;
    }
    m_optionsGroup->setGeometry(left, y, columnWidth, oy + 4);
    y += oy + 12;

    const int buttonHeight = m_levelCombo->sizeHint().height() + 4;
    for (const auto& [id, button] : m_levelButtons) {
        // The Set buttons already have their place in the gain group.
        if (id == kSetFirst || id == kSetSecond)
            continue;
        button->setGeometry(left, y, columnWidth, buttonHeight);
        y += buttonHeight + 4;
    }
    y += 8;
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int id = ControlIdOf(button);
        if (id < ItemViewIds::kSelectAll || id > ItemViewIds::kInvertSelections)
            continue;
        button->setVisible(true);
        // The id gives the slot: kSelectAll comes first and each following id one button lower,
        // whatever order findChildren returns them in.
        button->setGeometry(left, y + (id - ItemViewIds::kSelectAll) * (buttonHeight + 4), columnWidth, buttonHeight);
    }

    // The list right of the column, under its caption.
    const int listLeft = left + columnWidth + 16;
    int top = 16;
    if (QLabel* caption = CaptionLabel()) {
        const int captionHeight = caption->sizeHint().height();
        // The lower bound of 0 keeps a window narrower than the column from producing a negative
        // width.
        caption->setGeometry(listLeft, kCaptionTop, std::max(width - listLeft - 16, 0), captionHeight);
        top = kCaptionTop + captionHeight;
    }
    List()->setGeometry(listLeft, top, std::max(width - listLeft - 16, 0), std::max(height - top - 16, 0));
    List()->ApplyColumnRatios();
    setUpdatesEnabled(true);
    update();
    return 1;
}

// ================================================================ CPortVolView

bool& CPortVolView::SharedNonUnityFlag()
{
    // One flag for the process, off at the start; it outlives the views and is common to both
    // kinds.
    static bool flag = false;
    return flag;
}

std::unique_ptr<CContextMenu> CPortVolView::NewContextMenu(const ContextMenuOwner& owner)
{
    if (m_itemKind == ItemKind::CrosspointGains)
        return std::make_unique<CXPTVolumeViewMenu>(owner);
    if (IsPartyLines())
        return std::make_unique<CPLVolumeViewMenu>(owner);
    return nullptr;
}

// Starts as a crosspoint view; OnInitialUpdate settles the real kind. An item has a single level
// here, so the second spinner is hidden and just the first Set and Reset buttons are added.
CPortVolView::CPortVolView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CVolumeView(kViewId, doc, std::move(link), parent)
{
    m_spinnerSense = 1;
    m_itemKind = ItemKind::CrosspointGains;
    m_titleStringId = GvStr::XptGainsTitle;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    m_spinner2->hide();
    m_description = new QLabel(this);
    m_description->setTextFormat(Qt::PlainText);
    SetControlId(m_description, kDescription);
    m_underBrowse = m_description;
    AddLevelButton(new QPushButton(tr("Set Gain"), this), kSetFirst);
    AddLevelButton(new QPushButton(tr("Reset Gain"), this), kResetFirst);
    SetCaption(tr("&Listens To...").toStdString());

    List()->SetControlId(ListViewIds::kList);
}

void CPortVolView::OnInitialUpdate()
{
    // The kind and port the frame put in the place shared by both kinds.
    if (CContext* place = CurrentContext()) {
        // Any kind other than party line gains falls back to crosspoints, and an item below 1
        // becomes port 1.
        m_itemKind = place->kind == ItemKind::PartyLineGains ? ItemKind::PartyLineGains : ItemKind::CrosspointGains;
        m_browsedItem = std::max(place->item, 1);
    }
    m_titleStringId = IsPartyLines() ? GvStr::PLGainsTitle : GvStr::XptGainsTitle;
    List()->SetColumnCount(3);
    const QString first = IsPartyLines() ? QString::fromStdString(StringText(GvStr::PLHeading, "PL"))
                                         : QStringLiteral("Port");
    List()->SetColumnFormat(0, 386, 0, first);
    List()->SetColumnFormat(1, 2, 0, QStringLiteral("Alpha"));
    List()->SetColumnFormat(2, 1026, 0, QStringLiteral("Gain"));
    const CIntercom& icom = CIntercom::Current();
    m_max = icom.maxCrosspointLevel;
    m_min = icom.minCrosspointLevel;
    // The three unities are equal, so ComboLevel returns the selected entry's level unchanged.
    m_unity1 = m_unity2 = m_comboUnity = CXptGainTable::Current().unityIndex;
    CVolumeView::OnInitialUpdate();
    AfterBrowseReload(nullptr);
}

// Without a current place there is nothing to compare with, and the view counts as unchanged.
bool CPortVolView::HasItemChanged() const
{
    const CContext* place = CurrentContext();
    return place && place->kind != m_itemKind;
}

int CPortVolView::GetItemCount() { return IsPartyLines() ? Document().GetPartyLineCount(0) : Document().GetPortCount(0); }

int CPortVolView::GetItemType(int) { return IsPartyLines() ? 1 : 0; }

int CPortVolView::GetLevel(int item, int)
{
    return IsPartyLines() ? Document().GetPartyLineGain(m_browsedItem, item) : Document().GetXptGain(m_browsedItem, item);
}

bool CPortVolView::GetLevelText(int item, std::string& text)
{
    const int level = GetLevel(item, 1);
    // At unity the row is hidden under the filter and carries no marker without it. With unity at
    // 100, level 97 gets the good marker and 103 the bad one.
    if (m_nonUnityOnly && level == m_comboUnity)
        return false;
    text.clear();
    // A lower index is louder.
    if (level < m_comboUnity)
        text += GainViewRules::kMarkerGood;
    else if (level > m_comboUnity)
        text += GainViewRules::kMarkerBad;
    CSystemAlpha alpha;
    CXptGainTable::Current().GetGainAlpha(level, alpha);
    text += DisplayCodePageText(alpha.GetText(8, 0));
    return true;
}

// The change queries take the list entry first and the browsed port second, the reverse of the
// gain getters and setters.
bool CPortVolView::HasLevelChange(int item)
{
    return IsPartyLines() ? Document().IsPartyLineGainChanged(item, m_browsedItem) != 0
                          : Document().IsXptGainChanged(item, m_browsedItem) != 0;
}

// Each entry's data is the level that ComboLevel later reads back. Clearing first keeps a second
// fill from doubling the entries.
void CPortVolView::FillLevelCombo()
{
    const GainLevelRows rows = GainLevelComboRows(CIntercom::Current(), CXptGainTable::Current());
    m_levelCombo->clear();
    for (const GainLevelRow& row : rows.rows)
        m_levelCombo->AddItem(QString::fromStdString(row.text), row.data);
    m_levelCombo->setCurrentIndex(rows.selected);
}

void CPortVolView::StoreLevel(int item, int level, int)
{
    if (IsPartyLines())
        Document().SetPartyLineGain(m_browsedItem, level, item, 1);
    else
        Document().SetXptGain(m_browsedItem, level, item, 1);
}

void CPortVolView::SetLevel(int which, int value, bool relative)
{
    CVolumeView::SetLevel(which, value, relative);
    // Runs even when the base call returned early without changing a level.
    RefreshBrowseCombo();
}

// The item plays no part: the lock hangs on the browsed port and on the user's right for the kind,
// so either every row is locked or none is.
bool CPortVolView::IsItemLocked(int)
{
    const UserRights& rights = CurrentRights();
    return rights.IsItemRestricted(m_browsedItem, kPortRight) ||
           !rights.IsRightHeld(IsPartyLines() ? "Port.PL.Gains" : "Port.XPT.Gains");
}

bool CPortVolView::AreSelectedLocked() { return CListView::AreSelectedLocked(); }

// Here item is a port, not a row of the list: it counts as modified as soon as one of its gains
// has changed. An unmodified port costs a query for every entry.
bool CPortVolView::IsItemModified(int item)
{
    CMEROeditDoc& doc = Document();
    const int count = GetItemCount();
    for (int entry = 1; entry <= count; ++entry) {
        if (IsPartyLines() ? doc.IsPartyLineGainChanged(entry, item) : doc.IsXptGainChanged(entry, item))
            return true;
    }
    return false;
}

// Updates just the shared place; m_browsedItem is picked up from it in OnInitialUpdate.
void CPortVolView::SetBrowsedItem(int item)
{
    if (CContext* place = CurrentContext())
        place->item = item;
}

void CPortVolView::RequestBrowsedItem(int item)
{
    CMEROComm* comm = m_link.Comm();
    // Requests number ports from 0, so item 1 asks for index 0. Without an open connection nothing
    // is sent.
    if (comm && comm->IsOpen() && item >= 1)
        comm->RequestItem(uint32_t(item - 1), IsPartyLines() ? kPartyLineGainSlot : kXptGainSlot);
}

// Shows the browsed port's description. A port above numPorts gets question marks instead of a
// document lookup, and an item of 0 or less clears the label.
void CPortVolView::AfterBrowseReload(void*)
{
    std::string text;
    if (m_browsedItem > CIntercom::Current().numPorts) {
        text.assign(kUnknownDescriptionChars, '?');
    } else if (m_browsedItem > 0) {
        CSystemDesc desc;
        Document().GetItemDescription(0, m_browsedItem, desc);
        text = DisplayCodePageText(desc.GetText());
    }
    m_description->setText(QString::fromStdString(text));
}

int CPortVolView::GetCancelChangesStringId(int which)
{
    if (IsPartyLines())
        return which == 0 ? GvStr::PLGainCancel : GvStr::PLGainCancelAll;
    return which == 0 ? GvStr::XptGainCancel : GvStr::XptGainCancelAll;
}

int CPortVolView::GetClipboardFormat(int formatIndex)
{
    if (formatIndex != 0)
        return 0;
    return RegisterClipboardFormats().IdOf(IsPartyLines() ? "Intercom Party Line Volumes"
                                                          : "Intercom Crosspoint Volumes");
}

// One unit for each port or party line, regardless of the filter and the selection.
size_t CPortVolView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? size_t(GetItemCount()) : 0; }
