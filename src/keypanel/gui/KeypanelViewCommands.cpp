// The keypanel view's commands: stepping through ports and setup pages,
// choosing levels and the key window, the view mode, moving between key
// edits with the arrows, the rules that clear higher levels after a commit,
// the port number typed into the port edit and cancelling a port's changes.

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QAbstractItemView>
#include <QMouseEvent>

#include <algorithm>

#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/Port.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/MessageBoxRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunODButton.h"

namespace {

constexpr int kCmdNextPage = 1473, kCmdPrevPage = 1474;
constexpr int kCmdNextPort = 32895, kCmdPrevPort = 32896, kCmdNextPortOther = 32938, kCmdPrevPortOther = 32939;
constexpr int kCmdViewMode = 32914, kCmdViewModeAll = 32917;
constexpr int kCmdKeysBack = 32915, kCmdKeysForward = 32916;
// Four ids per side: talk is 32918 to 32921 and listen 32922 to 32925. The ranges touch, and 32926
// is the next command, so a fifth level would collide with a neighbour.
constexpr int kCmdTalkLevel1 = 32918, kCmdListenLevel1 = 32922, kHandledLevels = 4;
constexpr int kCmdCycleBand = 32926, kCmdNextLevel = 32927, kCmdPrevLevel = 32928, kCmdKeyLabels = 32929;
constexpr int kCmdRestrictKey = 20018, kCmdRestrictKeyAccel = 32947, kCmdLatchKey = 20019;
constexpr int kCmdSearchPort = 20020, kCmdSearchKey = 20021;
constexpr int kCmdGainsDisplay = 32954;
constexpr int kCmdGainsDialog = 1291, kCmdConfigurationSheet = 1292;
constexpr int kIdPortEdit = 1400;
// The Edit menu's place in the menu bar.
constexpr int kEditMenuIndex = 3;

// Edit ids of the bands.
constexpr int kListenBand = 2032, kTalkBand = 2048, kTalkBand2 = 2064, kLabelBand = 2939;
// The listen and talk bands start at 2032, 2048 and 2064, so adding or subtracting 16 moves one
// band and keeps the slot. The label band lies apart and needs its own step of 2939 - 2064 = 875.
constexpr int kBandSlots = 16;
// From the label band up to the second talk band and back.
constexpr int kLabelBandStep = kLabelBand - kTalkBand2;

// Constant assignments of the clearing rules.
constexpr KeyAssn kAssnAF{6, 3, 0};
constexpr KeyAssn kAssnDIM{6, 7, 0};
constexpr int kPanelTypeClearsAsCompact = 29;
constexpr int kCapKeyLabels = 77;

std::string Text(int id) { return KeypanelString(id); }

bool IsBandStart(int id) { return id == kListenBand || id == kTalkBand || id == kTalkBand2 || id == kLabelBand; }
// The last id of a band is 15 past its start: 2047 - 15 = 2032, so 2047 ends the listen band.
bool IsBandEnd(int id) { return IsBandStart(id - (kBandSlots - 1)); }
bool InBand(int id, int band) { return id >= band && id < band + kBandSlots; }

} // namespace

// Keep this list in step with OnNavigationCommand. An id accepted here but without a case there
// falls into its default branch and is taken for a level.
bool CKeypanelView::IsNavigationCommand(int id)
{
    switch (id) {
    case kCmdNextPage:
    case kCmdPrevPage:
    case kCmdNextPort:
    case kCmdPrevPort:
    case kCmdNextPortOther:
    case kCmdPrevPortOther:
    case kCmdViewMode:
    case kCmdViewModeAll:
    case kCmdKeysBack:
    case kCmdKeysForward:
    case kCmdCycleBand:
    case kCmdNextLevel:
    case kCmdPrevLevel:
    case kCmdKeyLabels:
    case kCmdRestrictKey:
    case kCmdRestrictKeyAccel:
    case kCmdLatchKey:
    case kCmdSearchPort:
    case kCmdSearchKey:
    case kCmdGainsDisplay: return true;
    // One range test covers both sides, because the listen ids follow directly on the talk ids.
    default: return id >= kCmdTalkLevel1 && id < kCmdListenLevel1 + kHandledLevels;
    }
}

CKeyAssnEdit* CKeypanelView::FocusedKeyEdit() const
{
    // While no window of the program is active (a key menu just closed) the
    // frame's own focus child is the key the operator works on.
    QWidget* focus = QApplication::focusWidget();
    if (!focus && window())
        focus = window()->focusWidget();
    auto* edit = qobject_cast<CKeyAssnEdit*>(focus);
    // Only direct children count; a key edit that has the focus under another parent is treated as
    // no focus.
    return edit && edit->parentWidget() == this ? edit : nullptr;
}

// The parameter is only compared with the addresses of the present child edits and never
// dereferenced, so the address of an edit that is gone yields null.
CKeyAssnEdit* CKeypanelView::KeyEditOfParam(intptr_t lParam) const
{
    for (auto* edit : findChildren<CKeyAssnEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (reinterpret_cast<intptr_t>(edit) == lParam)
            return edit;
    }
    return nullptr;
}

// Covers a key edit with unfinished text and a changed port number whose field still has the
// focus. StepPort and StepPage refuse to move while this is true.
bool CKeypanelView::IsTypingPending() const
{
    const CKeyAssnEdit* edit = FocusedKeyEdit();
    return (edit && edit->IsTypingPending()) || (m_portEdit->hasFocus() && m_portEditDirty);
}

// No focused key edit counts as success. On false the callers leave level, band and key window
// unchanged, so the typed text stays in view.
bool CKeypanelView::CommitFocusedKeyEdit()
{
    CKeyAssnEdit* edit = FocusedKeyEdit();
    return !edit || edit->CommitTypedText();
}

bool CKeypanelView::IsListenLevelCommand(int commandId)
{
    return commandId >= kCmdListenLevel1 && commandId < kCmdListenLevel1 + kHandledLevels;
}

bool CKeypanelView::OnNavigationCommand(int id)
{
    // With sort mode 3 the plain port commands step by number and the "Other" pair by the combo's
    // order; with any other mode the two pairs swap.
    const bool numberFirst = CurrentAlphaPreferences().AlphaSortMode == 3;
    switch (id) {
    case kCmdNextPage: StepPage(true); break;
    case kCmdPrevPage: StepPage(false); break;
    case kCmdNextPort: StepPort(true, numberFirst); break;
    case kCmdPrevPort: StepPort(false, numberFirst); break;
    case kCmdNextPortOther: StepPort(true, !numberFirst); break;
    case kCmdPrevPortOther: StepPort(false, !numberFirst); break;
    case kCmdViewMode: ToggleViewMode(false); break;
    case kCmdViewModeAll: ToggleViewMode(true); break;
    case kCmdKeysBack: MoveKeyWindow(false); break;
    case kCmdKeysForward: MoveKeyWindow(true); break;
    case kCmdKeyLabels: ShowKeyLabels(); break;
    case kCmdCycleBand:
        // The cycle runs labels, talk, listen, labels. Labels are tested first because
        // ShowKeyLabels leaves m_compactShowsTalk as it was, so that flag can still be true while
        // labels are shown.
        if (m_form != kForm32Key)
            break;
        if (m_compactShowsLabels)
            ShowTalkLevel(m_talkLevel);
        else if (m_compactShowsTalk)
            ShowListenLevel(m_listenLevel);
        else
            ShowKeyLabels();
        break;
    case kCmdNextLevel:
    case kCmdPrevLevel: {
        const int step = id == kCmdNextLevel ? 1 : -1;
        // The 32-key form steps the side it shows; the other form always steps talk. Labels have
        // no levels, so the command does nothing there.
        const bool listen = m_form == kForm32Key && !m_compactShowsTalk;
        if (m_form == kForm32Key && m_compactShowsLabels)
            break;
        const int level = listen ? m_listenLevel : m_talkLevel;
        // Only the lower end is checked here. The upper end is clamped in ShowTalkLevel and
        // ShowListenLevel, which then see an unchanged level and return.
        if (level + step < 0)
            break;
        if (listen)
            ShowListenLevel(level + step);
        else
            ShowTalkLevel(level + step);
        break;
    }
    case kCmdRestrictKey:
    case kCmdRestrictKeyAccel:
    case kCmdLatchKey:
        if (CKeyAssnEdit* edit = FocusedKeyEdit())
            edit->PressBox(id != kCmdLatchKey);
        break;
    case kCmdSearchPort:
        CurrentListViewFrame().SetSearchItem(KeyAssn{ItemKind::Port, uint16_t(m_port), 0});
        break;
    case kCmdSearchKey:
        // The assignment comes from the document, not from the edit's text, so uncommitted typing
        // does not affect the search.
        if (const CKeyAssnEdit* edit = FocusedKeyEdit())
            CurrentListViewFrame().SetSearchItem(
                m_doc.GetPortKeyAssn(edit->port, edit->talk ? 1 : 0, edit->setupPage, edit->key, edit->level));
        break;
    case kCmdGainsDisplay: SetGainsDisplay(!m_gainsDisplay); break;
    default:
        // Listen ids are the higher range and must be tested first; what remains is talk. 32923
        // gives listen level index 1, 32919 talk level index 1.
        if (id >= kCmdListenLevel1)
            ShowListenLevel(id - kCmdListenLevel1);
        else
            ShowTalkLevel(id - kCmdTalkLevel1);
        break;
    }
    // True means the id was taken, even when the command had nothing to do.
    return true;
}

CZunFormView::CommandState CKeypanelView::UpdateCommand(int commandId)
{
    // ToggleViewMode tests the same capability again, since a command can reach it without passing
    // through here.
    if (commandId == kCmdViewMode || commandId == kCmdViewModeAll)
        return {true, CIntercom::Current().HasCapability(KpCapability::KeypanelTypeInfo)};
    if (commandId == kCmdGainsDialog)
        return {true, CIntercom::Current().HasCapability(KpCapability::Volumes)};
    if (commandId == kCmdConfigurationSheet)
        return {true, true};
    return CZunFormView::UpdateCommand(commandId);
}

// ---------------------------------------------------------------------------
// Ports and pages

void CKeypanelView::StepPort(bool next, bool numberOrder)
{
    // Pending text blocks the step instead of being committed or dropped by it.
    if (IsTypingPending())
        return;
    int target = 0;
    if (numberOrder) {
        // Stepping by number does not wrap: from port 1 back, or from the last port on, nothing
        // happens.
        target = next ? m_port + 1 : m_port - 1;
        if (target < 1 || target > CIntercom::Current().numPorts)
            return;
    } else {
        const int index = m_portCombo->GetCurSel() + (next ? 1 : -1);
        // The current selection is tested on its own: with none selected (-1) a forward step would
        // give index 0 and pass the range test.
        if (m_portCombo->GetCurSel() < 0 || index < 0 || index >= m_portCombo->count())
            return;
        target = m_portCombo->GetItemValue(index);
    }
    // The history entry is made while the context still names the port being left; only then does
    // the new port go in.
    CurrentListViewFrame().PushHistory(*GetViewContext());
    GetViewContext()->item = target;
    OnPrivateMessage(KeypanelMsg::ShowRequestedPort, 0, 1);
}

void CKeypanelView::StepPage(bool next)
{
    if (IsTypingPending())
        return;
    // Counts from the view's own page index and stops at either end of the list.
    const int index = m_pageComboIndex + (next ? 1 : -1);
    if (index < 0 || index >= m_pageCombo->count())
        return;
    m_pageCombo->setCurrentIndex(index);
    SelectPageEntry(index);
}

void CKeypanelView::OnPortFieldEnter()
{
    // The message box and the focus change below can bring control back here; the flag makes such
    // a nested call return at once.
    if (m_portEditBusy)
        return;
    m_portEditBusy = true;
    const int ports = CIntercom::Current().numPorts;
    bool ok = false;
    const int typed = m_portEdit->text().trimmed().toInt(&ok);
    // Empty or non-numeric text fails the conversion and is refused like a number out of range.
    // With 100 ports, "0", "101" and "" all bring the warning and put the shown port's number
    // back.
    if (!ok || typed < 1 || typed > ports) {
        ShowMessageBoxEx(this,
                         std::string_view(FormatText(Text(KpStr::PortOutOfRange), {"1", std::to_string(ports)})),
                         MsgBox::kOk | MsgBox::kIconWarning);
        m_portEdit->setText(QString::number(m_port));
        m_portEdit->setFocus();
    } else if (typed != m_port) {
        SelectPort(typed);
    }
    // Cleared on each path, because the field now holds either the accepted number or the restored
    // one; otherwise IsTypingPending would go on blocking port and page steps.
    m_portEditDirty = false;
    m_portEditBusy = false;
    m_portEdit->selectAll();
}

// ---------------------------------------------------------------------------
// View mode and key window

void CKeypanelView::ToggleViewMode(bool allPorts)
{
    // The switch is also refused while the page list is dropped down, as the rows are rebuilt
    // below.
    if (!CIntercom::Current().HasCapability(KpCapability::KeypanelTypeInfo) || m_pageCombo->view()->isVisible())
        return;
    const bool byType = !m_viewByPanelType;
    // The question names the mode that all ports would get. Any answer but Yes returns before
    // anything is stored.
    if (allPorts) {
        const int question = m_viewByPanelType ? KpStr::AllBySetupPage : KpStr::AllByPanelType;
        if (ShowMessageBoxEx(this, std::string_view(Text(question)), MsgBox::kYesNo | MsgBox::kIconQuestion) !=
            MsgBox::kIdYes)
            return;
        m_doc.m_portViewModeSet.SetAll(true);
        m_doc.m_portViewByPanelType.SetAll(byType);
    } else {
        // The two sets are written together and count from 0, so port 1 is at index 0.
        m_doc.m_portViewModeSet.SetAt(m_port - 1, true);
        m_doc.m_portViewByPanelType.SetAt(m_port - 1, byType);
    }
    m_viewByPanelType = byType;
    if (RefreshKeyRows(true) == 0)
        CheckPanelTypeChange();
}

// Names the mode the command would switch to, not the one in use: by setup page while the view is
// by panel type.
std::string CKeypanelView::ViewModeMenuText() const
{
    return Text(m_viewByPanelType ? KpStr::ViewBySetupPage : KpStr::ViewByPanelType);
}

void CKeypanelView::AddViewMenuItems()
{
    if (!CIntercom::Current().HasCapability(KpCapability::KeypanelTypeInfo))
        return;
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (!frame || !frame->menuBar())
        return;
    const QList<QAction*> menus = frame->menuBar()->actions();
    // Index 3 needs at least four entries in the menu bar, and the fourth must really carry a
    // menu.
    if (menus.size() <= kEditMenuIndex || !menus[kEditMenuIndex]->menu())
        return;
    QMenu* edit = menus[kEditMenuIndex]->menu();
    // The action's parent is the menu it was added to, so a match means this menu already has the
    // items and a repeated call adds nothing.
    if (m_menuItem && m_menuItem->parent() == edit)
        return;
    // A rebuilt menu bar replaces the old one only later: its items go now.
    RemoveViewMenuItems();
    m_menuSeparator = edit->addSeparator();
    m_menuItem = edit->addAction(QString::fromStdString(ViewModeMenuText()));
    m_menuItem->setData(kCmdViewMode);
    connect(m_menuItem, &QAction::triggered, this, [this] { m_host->PostCommand(kCmdViewMode); });
    // The text follows the shown port's mode each time the menu opens. The
    // view is the connection's context, so the connection ends with it.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        if (!m_menuItem)
            return;
        m_menuItem->setText(QString::fromStdString(ViewModeMenuText()));
        m_menuItem->setEnabled(UpdateCommand(kCmdViewMode).enabled);
    });
}

void CKeypanelView::RemoveViewMenuItems()
{
    // Deleting an action also takes it out of its menu. The guarded pointers then become null, so
    // a second call deletes nothing and the menu handler above can test for it.
    delete m_menuItem.data();
    delete m_menuSeparator.data();
}

bool CKeypanelView::MoveKeyWindow(bool forward)
{
    // Scrolling needs the panel type view and more keys than slots. The commit comes last in the
    // test, so text is committed only if those two hold, and before the refresh reloads the rows.
    if (!m_viewByPanelType || m_keyCount <= kKeySlots || !CommitFocusedKeyEdit())
        return false;
    // There are just two positions, 0 and 4: forward works from 0 only, back from 4 only. OnArrow
    // relies on the false result to keep the focus where it is.
    if (forward ? m_keyOffset >= 4 : m_keyOffset < 4)
        return false;
    m_keyOffset += forward ? 4 : -4;
    RefreshKeyRows(false);
    return true;
}

// ---------------------------------------------------------------------------
// Levels

void CKeypanelView::ShowTalkLevel(int n)
{
    // The 16-key form shows two neighbouring talk levels, so its first one stops one short of the
    // last. With 4 levels a request for index 3 becomes 2 there, while the 32-key form accepts 3.
    const int levels = CIntercom::Current().talkLevels;
    // A panel with one talk level still shows level 0; never a negative one.
    n = std::max(0, std::min(n, m_form == kForm16Key ? levels - 2 : levels - 1));
    // In the 32-key form the same level is a no-op only if talk is what the band shows; otherwise
    // the call still has to switch the band over.
    if (n == m_talkLevel && (m_form == kForm16Key || (m_compactShowsTalk && !m_compactShowsLabels)))
        return;
    // The commit must come before the level changes, while the edit still stands for the old
    // level. Refused text cancels the switch.
    if (!CommitFocusedKeyEdit())
        return;
    if (m_form == kForm32Key) {
        m_compactShowsTalk = true;
        m_compactShowsLabels = false;
    }
    m_talkLevel = n;
    SetBandCaptions();
    RefreshKeyRows(false);
}

void CKeypanelView::ShowListenLevel(int n)
{
    // Listen has one band in both forms, so the clamp is the same for both: 0 to listenLevels - 1.
    n = std::max(0, std::min(n, int(CIntercom::Current().listenLevels) - 1));
    if (n == m_listenLevel && (m_form == kForm16Key || (!m_compactShowsTalk && !m_compactShowsLabels)))
        return;
    if (!CommitFocusedKeyEdit())
        return;
    if (m_form == kForm32Key) {
        m_compactShowsTalk = false;
        m_compactShowsLabels = false;
    }
    m_listenLevel = n;
    SetBandCaptions();
    RefreshKeyRows(false);
}

void CKeypanelView::ShowKeyLabels()
{
    // Only the 32-key form swaps its band for labels. The level numbers are kept, so the cycle
    // command can return to them.
    if (m_form != kForm32Key || m_compactShowsLabels || !CommitFocusedKeyEdit())
        return;
    m_compactShowsLabels = true;
    SetBandCaptions();
    RefreshKeyRows(false);
}

std::vector<std::pair<std::string, int>> CKeypanelView::ListenLevelMenu() const
{
    const CIntercom& icom = CIntercom::Current();
    std::vector<std::pair<std::string, int>> items;
    for (int level = 0; level < icom.listenLevels; ++level)
        items.emplace_back(FormatText(Text(KpStr::ListenLevel), {std::to_string(level + 1)}), kCmdListenLevel1 + level);
    // The 16-key form has a separate talk menu; the 32-key form has one band for everything and
    // gets talk levels and labels in this menu too.
    if (m_form != kForm32Key)
        return items;
    // An empty text with id 0 stands for a separator; PopUpLevelMenu turns it into one.
    items.emplace_back(std::string(), 0);
    for (int level = 0; level < icom.talkLevels; ++level)
        items.emplace_back(FormatText(Text(KpStr::TalkLevel), {std::to_string(level + 1)}), kCmdTalkLevel1 + level);
    const CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    // The labels entry needs both the intercom's capability and the setting of this port's
    // keypanel.
    if (icom.HasCapability(kCapKeyLabels) && keypanel && keypanel->keyLabelsEnabled) {
        items.emplace_back(std::string(), 0);
        items.emplace_back(Text(KpStr::KeyLabels), kCmdKeyLabels);
    }
    return items;
}

std::vector<std::pair<std::string, int>> CKeypanelView::TalkLevelMenu() const
{
    std::vector<std::pair<std::string, int>> items;
    if (m_form != kForm16Key)
        return items;
    // Each entry is a pair of neighbouring levels, and its command carries the index of the lower
    // one. Four talk levels give 1/2, 2/3 and 3/4 with indexes 0, 1 and 2; a single level gives an
    // empty menu, which is not opened.
    for (int level = 1; level < CIntercom::Current().talkLevels; ++level)
        items.emplace_back(
            FormatText(Text(KpStr::TalkLevelPair), {std::to_string(level), std::to_string(level + 1)}),
            kCmdTalkLevel1 + level - 1);
    return items;
}

void CKeypanelView::PopUpLevelMenu(bool talk)
{
    CZunODButton* button = talk ? m_talkLevelButton : m_listenLevelButton;
    const auto items = talk ? TalkLevelMenu() : ListenLevelMenu();
    if (!button || items.empty())
        return;
    QMenu menu(this);
    for (const auto& [text, id] : items) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(text));
        action->setData(id);
    }
    // Right edge on the button's right edge, at its top.
    const QPoint topRight = button->mapToGlobal(QPoint(button->width(), 0));
    // The menu's width is taken off the button's right edge: an edge at x 500 and a width of 180
    // open it at 320. A menu closed without a choice returns null and posts nothing.
    QAction* chosen = menu.exec(topRight - QPoint(menu.sizeHint().width(), 0));
    if (chosen)
        m_host->PostCommand(chosen->data().toInt());
}

// ---------------------------------------------------------------------------
// Arrows between key edits

void CKeypanelView::OnArrow(int direction, CKeyAssnEdit* edit)
{
    if (!edit)
        return;
    const int id = ControlIdOf(edit);
    const bool compact = m_form == kForm32Key;
    int target = 0;
    switch (direction) {
    case 1: // up
        // The 32-key form has two bands, so up leads only from talk to listen. The 16-key form has
        // four: label 2945 goes to 2945 - 875 = 2070, then 2054, then 2038.
        if (compact ? InBand(id, kTalkBand) : (InBand(id, kTalkBand) || InBand(id, kTalkBand2)))
            target = id - kBandSlots;
        else if (!compact && InBand(id, kLabelBand))
            target = id - kLabelBandStep;
        break;
    case 2: // down
        // The mirror of up, with the same steps added; from the lowest band of the form nothing
        // follows.
        if (compact ? InBand(id, kListenBand) : (InBand(id, kListenBand) || InBand(id, kTalkBand)))
            target = id + kBandSlots;
        else if (!compact && InBand(id, kTalkBand2))
            target = id + kLabelBandStep;
        break;
    case 4: // left
        // At the first slot the window moves back 4 keys under the focus. Slot 0 at offset 4 shows
        // key index 4; the key before it, index 3, is then in slot 3, hence id + 3.
        if (!IsBandStart(id))
            target = id - 1;
        else if (MoveKeyWindow(false))
            target = id + 3;
        break;
    case 8: // right
        // At the last slot the window moves on by 4. Slot 15 at offset 0 shows key index 15; index
        // 16 then appears in slot 12, hence id - 3.
        if (!IsBandEnd(id))
            target = id + 1;
        else if (MoveKeyWindow(true))
            target = id - 3;
        break;
    default: break;
    }
    if (!target)
        return;
    for (auto* other : findChildren<CKeyAssnEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (ControlIdOf(other) == target) {
            // A hidden target ends the search without moving the focus; no further edit is tried.
            if (other->isVisible())
                other->setFocus();
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Clearing rules after a committed assignment

void CKeypanelView::ClearKeyFrom(const CKeyAssnEdit& edit, int level)
{
    const CIntercom& icom = CIntercom::Current();
    // Clears upward from the given level to the last one of the edit's own side. The other side is
    // left alone, and a level past the last clears nothing.
    const int last = edit.talk ? icom.talkLevels - 1 : icom.listenLevels - 1;
    for (int l = level; l <= last; ++l)
        m_doc.SetKeyAssignment(edit.key, 1, KeyAssn::Empty(), edit.port, edit.setupPage, l, edit.talk ? 1 : 0);
}

void CKeypanelView::OnAssignmentCommitted(CKeyAssnEdit* edit)
{
    if (!edit)
        return;
    const int talk = edit->talk ? 1 : 0;
    // Reads the same key on the same page, for either side, from the document, so the rules below
    // see what was stored rather than the edit's text.
    auto assnAt = [&](int side, int level) {
        return m_doc.GetPortKeyAssn(edit->port, side, edit->setupPage, edit->key, level);
    };
    KeyAssn held = assnAt(talk, edit->level);
    int level = edit->level;
    int mainType = 0;
    if (const CKeypanelConfiguration* configuration = m_doc.m_panelConfigurations.Get(edit->port))
        mainType = configuration->userType[0] != 0 ? configuration->userType[0] : configuration->reportedType[0];
    const bool asCompact = mainType == kPanelTypeClearsAsCompact && m_viewByPanelType;

    // Committing an IFB on a talk key also sets its latch disable, provided the preference is on
    // and the feature is allowed.
    if (CurrentPreferences().general.AutoLatchDisableIFBKeys && edit->talk && held.assnClass == ItemKind::IFB &&
        IsAppFeatureAllowed(FindFeature("KP.Latch.Disables"))) {
        m_doc.SetKeyLatchDisable(edit->port, 1, edit->setupPage, 1, edit->key, 1);
        ShowPortChangedMark();
    }
    if (m_form == kForm16Key && !asCompact) {
        if (edit->talk) {
            // The edit at m_talkLevel looks at talk level index 0, the one in the other band at
            // index 1. Only if that level is empty are the levels from the edited one upward
            // cleared.
            const KeyAssn first = assnAt(1, edit->level == m_talkLevel ? 0 : 1);
            if (first.IsEmpty())
                ClearKeyFrom(*edit, level);
        } else if (assnAt(0, 0).IsEmpty()) {
            ClearKeyFrom(*edit, level);
        }
    } else {
        if (edit->talk) {
            // For this panel type each commit on a talk key also writes kAssnAF to the key's first
            // listen level.
            if (mainType == kPanelTypeClearsAsCompact)
                m_doc.SetKeyAssignment(edit->key, 1, kAssnAF, edit->port, edit->setupPage, 0, 0);
            // If level 0 now holds something other than a port while level 1 holds kAssnDIM, the
            // key is handled as if emptied from level 1 on: the new level 0 stays and everything
            // above it goes.
            if (level == 0 && held.assnClass != ItemKind::Port && assnAt(1, 1) == kAssnDIM) {
                held = KeyAssn::Empty();
                level = 1;
            }
        }
        if (held.IsEmpty())
            ClearKeyFrom(*edit, level);
    }
    ShowPortChangedMark();
}

// ---------------------------------------------------------------------------
// Cancelling a port's changes

intptr_t CKeypanelView::CancelPortChanges()
{
    CDlgConfirmUndoChanges dialog(window());
    dialog.SetMessageStringId(KpStr::CancelPort);
    dialog.SetCheckCaptionStringId(KpStr::CancelAllPorts);
    // Any way out of the dialog except Continue leaves the ports as they are.
    if (dialog.DoModal() != CDlgConfirmUndoChanges::kIdContinue)
        return 0;
    const int last = dialog.AllItems() ? CIntercom::Current().numPorts : m_port;
    // Without the all-ports choice both ends equal m_port and the loop runs once. Numbers without
    // a port object are skipped.
    for (int port = dialog.AllItems() ? 1 : m_port; port <= last; ++port) {
        if (CPort* object = m_doc.m_ports.Get(port))
            object->ClearChanges();
    }
    RequestPanelData();
    ShowPort();
    return 0;
}

// ---------------------------------------------------------------------------
// Shift and Alt on the R and D boxes

bool CKeypanelView::eventFilter(QObject* watched, QEvent* event)
{
    // An event filter runs before the box handles the release, so the modifiers are stored by the
    // time the box reacts. The event is passed on and not consumed here.
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<CZunCheckBox*>(watched))
        m_boxModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    return CZunFormView::eventFilter(watched, event);
}
