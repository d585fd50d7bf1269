#include "resources/gui/IFBPrioritiesView.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "platform/WindowMessages.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/ViewMenus.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4029;
constexpr int kStrCancelOne = 4100;
constexpr int kStrCancelAll = 4116;
const StringEntry kPriorityStrings[] = {
    {kStrTitle, "IFB Priorities"},
    {kStrCancelOne, "Please confirm that you wish to cancel any changes to the selected port's IFB priority that "
                    "have not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL IFB Priorities"},
};
const StringTableRegistration kPriorityStringsAtStartUp(kPriorityStrings);

constexpr int kCaptionId = 2891;
// The read manager of the priorities (code 5), one item per port.
constexpr int kRequestSlot = 26;
// The control slot of the range query (code 98) and its answer's refresh code.
constexpr int kRangeQuerySlot = 4;
constexpr uintptr_t kRangeAnswered = 98;
constexpr int kCapRangeQuery = 5;
// Document update hint the view leaves to the base alone.
constexpr int kHintIgnored = 4;
// The priority group: its margins, and the button column the labels stand beside.
constexpr int kGroupMargin = 8;
constexpr int kButtonWidth = 40;
constexpr int kLabelLeft = kGroupMargin + kButtonWidth + kGroupMargin;

// The values the buttons show: max at the top, at most nine, never below
// min. A range whose minimum lies above its maximum shows the maximum alone.
struct PriorityRange {
    int max;
    int min;
};

PriorityRange CurrentRange()
{
    const CIntercom& icom = CIntercom::Current();
    const int max = icom.maxIFBPriority;
    const int min = std::clamp(int(icom.minIFBPriority), std::max(max - 8, 0), max);
    return {max, min};
}

} // namespace

CIFBPrioritiesView::CIFBPrioritiesView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CPortTableView(kFormId, "KP.IFB.Priority", kRequestSlot, doc, std::move(link), parent)
{
    m_itemKind = ItemKind::IFBPriorities;
    m_titleStringId = kStrTitle;
    // The priority belongs to a port's input: its alpha is shown by default.
    m_showInputAlphas = true;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);

    m_group = new CZunGroupBox(QString(), this);
    m_caption = new QLabel(tr("Set priority of selected ports"), m_group);
    m_caption->setWordWrap(true);
    SetControlId(m_caption, kCaptionId);
    m_highest = new QLabel(tr("Highest"), m_group);
    m_lowest = new QLabel(tr("Lowest"), m_group);
    SetControlId(m_lowest, kLowestLabel);
    m_noAccess = new QLabel(tr("No IFB Access"), m_group);
    SetControlId(m_noAccess, kNoAccessLabel);
    m_noAccess->hide();
    m_noAccess->setEnabled(false);
    for (int i = 0; i < kButtons; ++i) {
        auto* button = new QPushButton(m_group);
        const int id = kFirstButton + i;
        SetControlId(button, id);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[size_t(i)] = button;
    }
}

void CIFBPrioritiesView::OnInitialUpdate()
{
    CZunListCtrl* list = List();
    list->SetColumnCount(3);
    list->SetColumnFormat(0, 386, 0, tr("Port"));
    list->SetColumnFormat(1, 2, 0, tr("Alpha"));
    list->SetColumnFormat(2, 2, 0, tr("Priority"));
    m_editsAllowed = CurrentRights().IsRightHeld(m_right);
    CItemView::OnInitialUpdate();
    BrowseFrame()->hide();
    UpdatePriorityRange();
    list->setFocus();
    LoadItems();
}

bool CIFBPrioritiesView::IsItemModified(int item)
{
    const CPort* port = PortOf(item);
    return port && port->ifbPriorityChanged;
}

void CIFBPrioritiesView::LoadItems()
{
    // Intercoms that answer the range query are asked first, so the
    // buttons follow their range rather than the description's defaults.
    CMEROComm* comm = Link().Comm();
    if (comm && Frame().AppMode() == kAppModeOnline && CIntercom::Current().HasCapability(kCapRangeQuery))
        comm->SetControlRequest(kRangeQuerySlot, 0, true);
    CPortTableView::LoadItems();
}

QMenu* CIFBPrioritiesView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CIFBPriViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

bool CIFBPrioritiesView::GetRowText(int item, std::string& text)
{
    const CPort* port = PortOf(item);
    if (!port)
        return false;
    text.clear();
    if (IsItemLocked(item) || IsMembershipLocked())
        text += char(ListMarker::Locked);
    else if (port->ifbPriorityChanged)
        text += char(ListMarker::Pending);
    CSystemAlpha alpha;
    Document().GetItemAlpha(0, item, ItemKind::Port, ShowsInputAlphas() ? 1 : 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet)) + '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0)) + '\t';
    text += std::to_string(port->ifbPriority);
    return true;
}

void CIFBPrioritiesView::SetPriority(int value)
{
    if (IsViewOrServerState() || IsMembershipLocked())
        return;
    const PriorityRange range = CurrentRange();
    value = std::clamp(value, range.min, range.max);
    const std::vector<int> items = SelectedItemsLastFirst();
    if (items.empty())
        return;
    PushColumnUndo();
    for (int item : items) {
        CPort* port = PortOf(item);
        if (!port || IsItemLocked(item))
            continue;
        if (port->ifbPriority != value) {
            port->ifbPriority = uint8_t(value);
            port->ifbPriorityChanged = 1;
        }
        RefreshRow(item);
    }
}

void CIFBPrioritiesView::ReloadCurrentItem(bool all) { ClearPortChanges(all, &CPort::ifbPriorityChanged); }

int CIFBPrioritiesView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelOne : kStrCancelAll; }

void CIFBPrioritiesView::OnUpdate(int hint, int hintObject)
{
    if (hint != kHintIgnored)
        UpdatePriorityRange();
    CPortTableView::OnUpdate(hint, hintObject);
}

intptr_t CIFBPrioritiesView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == Msg::Refresh && wParam == kRangeAnswered)
        UpdatePriorityRange();
    return CPortTableView::OnPrivateMessage(msg, wParam, lParam);
}

void CIFBPrioritiesView::UpdatePriorityRange()
{
    const PriorityRange range = CurrentRange();
    if (range.max == m_shownMax && range.min == m_shownMin)
        return;
    m_shownMax = range.max;
    m_shownMin = range.min;
    for (int i = 0; i < kButtons; ++i) {
        QPushButton* button = m_buttons[size_t(i)];
        const int value = m_shownMax - 8 + i;
        const bool shown = value >= m_shownMin;
        button->setVisible(shown);
        button->setEnabled(shown);
        if (shown)
            button->setText(QStringLiteral("&%1").arg(value));
    }
    m_noAccess->setVisible(m_shownMin == 0 && m_shownMax > 0);
    m_noAccess->setEnabled(m_shownMin == 0 && m_shownMax > 0);
    LayOutButtons();
}

void CIFBPrioritiesView::LayOutButtons()
{
    if (m_shownMax < 0)
        return;
    // The group stands where the browse controls would.
    const QRect frame = BrowseFrame()->geometry();
    const int groupWidth = std::max({frame.width(), 160, BrowseColumnWidth()});
    constexpr int kBottomMargin = 8;
    const int buttonHeight = m_buttons.back()->sizeHint().height();
    const int gap = buttonHeight / 4;
    const int captionHeight = m_caption->heightForWidth(groupWidth - 2 * kGroupMargin);
    m_caption->setGeometry(kGroupMargin, 20, groupWidth - 2 * kGroupMargin,
                           std::max(captionHeight, m_caption->sizeHint().height()));
    int y = m_caption->geometry().bottom() + 8;
    const int labelWidth = groupWidth - kLabelLeft - kGroupMargin;
    auto besideButton = [&](QLabel* label, int value) {
        const QRect button = PriorityButton(kLastButton - (m_shownMax - value))->geometry();
        const int height = label->sizeHint().height();
        label->setGeometry(kLabelLeft, button.top() + (button.height() - height) / 2, labelWidth, height);
    };
    // The highest value on top, so the lowest shown button is the lowest value.
    for (int id = kLastButton; id >= kFirstButton; --id) {
        QPushButton* button = PriorityButton(id);
        if (button->isHidden())
            continue;
        button->setGeometry(kGroupMargin, y, kButtonWidth, buttonHeight);
        y += buttonHeight + gap;
    }
    besideButton(m_highest, m_shownMax);
    // With 0 in the range, 0 means no IFB access and "Lowest" moves to 1.
    const bool noAccess = m_shownMin == 0 && m_shownMax > 0;
    if (noAccess)
        besideButton(m_noAccess, 0);
    const int lowest = noAccess ? 1 : m_shownMin;
    besideButton(m_lowest, lowest);
    // A single value is the highest alone.
    m_lowest->setVisible(lowest < m_shownMax);
    m_group->setGeometry(frame.left(), frame.top(), groupWidth, y - gap + kBottomMargin);
}

int CIFBPrioritiesView::BrowseColumnWidth() const
{
    // The group takes the browse controls' column: as wide as the buttons
    // and the widest label beside them need at the view's font. "No IFB
    // Access" counts while hidden, so a range that comes to start at 0
    // finds room for it.
    int widest = 0;
    for (const QLabel* label : {m_highest, m_lowest, m_noAccess})
        widest = std::max(widest, label->sizeHint().width());
    return kLabelLeft + widest + kGroupMargin;
}

int CIFBPrioritiesView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    const int result = CPortTableView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    LayOutButtons();
    return result;
}

bool CIFBPrioritiesView::ClaimsCommand(int commandId) const
{
    return (commandId >= kFirstButton && commandId <= kLastButton) || CItemView::ClaimsCommand(commandId);
}

bool CIFBPrioritiesView::OnCommand(int commandId)
{
    if (commandId >= kFirstButton && commandId <= kLastButton) {
        SetPriority(m_shownMax - 8 + (commandId - kFirstButton));
        return true;
    }
    return CItemView::OnCommand(commandId);
}
