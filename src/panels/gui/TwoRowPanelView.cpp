/*
 * Shows and edits one two-row panel: two sets of sixteen keys, each with an R button, a page
 * selector and a page lock. The state that matters is the panel, the physical panel, one page for
 * each set, and the mode, by panel or by setup page. Selectors change that state and call
 * RefreshScreen, which works out the pages and reloads the controls from the document. Edits check
 * the locks, take an undo record before changing the document, and push it when something was
 * stored. The key edits reach back to the view for their family, neighbours and palette.
 */
#include "panels/gui/TwoRowPanelView.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "model/DocViewSupport.h"
#include "model/SystemDesc.h"
#include "panels/AssignmentPanel.h"
#include "panels/gui/PanelViewSupport.h"
#include "panels/gui/TwoRowPanelReport.h"
#include "platform/UserPrompt.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/Help.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"

namespace {

constexpr int kCmdNextPage = 1473, kCmdPreviousPage = 1474;
constexpr int kCmdSwitchMode = 32914;
constexpr int kCmdRestrict = 20018, kCmdRestrictKey = 32947;
constexpr int kCmdChoose = 20024;
constexpr int kCmdFocusMain = 32874;
constexpr int kPalettePanelMode = 1;
// The main menu's popup that takes the view's mode item.
constexpr int kModeMenuIndex = 3;
constexpr uint32_t kNoPage = CAssignmentPanel::kNoPage;

const char* const kPhysicalNames[4] = {"Main", "Exp1", "Exp2", "Exp3"};

QString ModeMenuText(bool byPanel)
{
    return byPanel ? QStringLiteral("View by Setup Page\tCtrl+Tab") : QStringLiteral("View by Panel Type\tCtrl+Tab");
}

} // namespace

CTwoRowPanelView::CTwoRowPanelView(const TwoRowFamily& family, const TwoRowControlIds& ids, CMEROeditDoc& doc,
                                   ResourceViewLink link, std::function<CKeyAssnGrid*()> palette, QWidget* parent)
    : CPanelFamilyView({family.viewKind, family.restrictionTable, family.framesCapability, true}, doc,
                       std::move(link), std::move(palette), parent),
      m_family(family), m_ids(ids)
{
}

CTwoRowPanelView::~CTwoRowPanelView()
{
    // The items were added to the main window's menu, which does not belong to the view, so they
    // must be removed here. Deleting null does nothing when they were never added.
    delete m_menuItem.data();
    delete m_menuSeparator.data();
}

void CTwoRowPanelView::BuildControls()
{
    const QFont keyFont = KeyFont();
    BuildPanelChooser(QString::fromUtf8(m_family.groupTitle), m_ids.panelGroup, m_ids.numberCombo, m_ids.nameCombo,
                      kLampId);
    // A disabled widget gets no mouse input, so the lamp only displays.
    m_lamp->setEnabled(false);
    m_physicalGroup = new QGroupBox(QStringLiteral("Panel"), this);
    SetControlId(m_physicalGroup, kPhysicalGroupId);
    m_physicalCombo = new CZunComboBoxEx(this, kPhysicalComboId);
    for (CZunComboBoxEx* combo : {m_panelNumberCombo, m_panelNameCombo, m_physicalCombo})
        combo->SetExtendedUI(true);
    for (size_t s = 0; s < 2; ++s) {
        const bool first = s == 0;
        m_setGroup[s] = new QGroupBox(QString::fromUtf8(first ? m_family.set1Title : m_family.set2Title), this);
        SetControlId(m_setGroup[s], m_ids.setGroup[s]);
        m_pageCombo[s] = new CZunComboBoxEx(this, m_ids.pageCombo[s]);
        m_pageStatic[s] = new QLabel(this);
        SetControlId(m_pageStatic[s], m_ids.pageStatic[s]);
        m_mapButton[s] = new QPushButton(QStringLiteral("..."), this);
        SetControlId(m_mapButton[s], m_ids.mapButton[s]);
        m_pageLock[s] = new CZunCheckBox(QStringLiteral(" Page Lock"), this, m_ids.pageLock[s]);
        for (int k = 0; k < 16; ++k) {
            // Set 1 uses indexes 0 to 15 and set 2 uses 16 to 31, for R buttons and edits alike.
            // Key index 3 of set 2 is 1 * 16 + 3 = 19. Help topics, StepPage and the Ctrl+R lookup
            // of the edits all rely on this numbering.
            const int index = int(s) * 16 + k;
            auto* button = new CZunCheckBox(k == 0 || k == 8 ? QStringLiteral("R") : QString(), this, kFirstRestrictId + index);
            // The filter notes the modifiers at press and release, before the clicked signal needs
            // them.
            button->installEventFilter(this);
            m_restrict[s][size_t(k)] = button;
            // The clicked signal carries no keyboard modifiers, so the handler uses those the
            // event filter stored.
            connect(button, &QAbstractButton::clicked, this,
                    [this, first, k] { OnRestrictClicked(first, k, m_clickModifiers); });
            CTwoRowAssnEdit* edit = MakeKeyEdit(this, kFirstKeyId + index);
            // Set and key are fixed for the life of the edit. Panel and page are filled in by each
            // RefreshSet.
            edit->firstSet = first;
            edit->key = k;
            AdoptKeyEdit(edit, keyFont);
            m_keys[s][size_t(k)] = edit;
        }
        connect(m_pageCombo[s], &CZunComboBoxEx::selEndOk, this, [this, first, s](int) {
            ChoosePage(first, uint32_t(m_pageCombo[s]->GetItemValue(m_pageCombo[s]->GetCurSel())));
        });
        connect(m_mapButton[s], &QPushButton::clicked, this, [this, first] { OnPageMap(first); });
        connect(m_pageLock[s], &QAbstractButton::clicked, this, [this, first] { OnPageLockClicked(first); });
    }
    MeasureKeys(keyFont);
    connect(m_physicalCombo, &CZunComboBoxEx::selEndOk, this, [this](int) {
        // The physical panel sits in the upper 16 bits of the item value. The cast to unsigned
        // keeps the shift from extending a sign.
        ChoosePhysicalPanel(int(uint32_t(m_physicalCombo->GetItemValue(m_physicalCombo->GetCurSel())) >> 16));
    });
}

bool CTwoRowPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // An R button's click covers more keys with Shift or Alt held.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        qobject_cast<CZunCheckBox*>(watched))
        m_clickModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    // The filter only takes note of the event and passes it on, so the button still receives its
    // click.
    return CPanelFamilyView::eventFilter(watched, event);
}

CTwoRowAssnEdit* CTwoRowPanelView::TwoRowKeyEdit(bool firstSet, int key) const
{
    // Fills and arrow moves may ask for a key outside the set and depend on the null answer.
    return key >= 0 && key < 16 ? m_keys[SetIndex(firstSet)][size_t(key)] : nullptr;
}

CAssignmentPanel* CTwoRowPanelView::PanelObject(int panel) const
{
    if (panel < 1 || panel > PanelCount())
        return nullptr;
    CItemSpec spec;
    spec.kind = m_family.itemKind;
    spec.number = panel;
    return dynamic_cast<CAssignmentPanel*>(m_doc.FindItem(spec));
}

// Returns the page each of the four physical panels shows in the set, in the order Main, Exp1,
// Exp2, Exp3. Without a panel object all four have no page, so callers need no null test.
std::array<uint32_t, 4> CTwoRowPanelView::PanelPages(bool firstSet) const
{
    const CAssignmentPanel* panel = PanelObject(m_panel);
    if (!panel)
        return {kNoPage, kNoPage, kNoPage, kNoPage};
    return firstSet ? panel->panelPage1 : panel->panelPage2;
}

void CTwoRowPanelView::SetPanelPage(bool firstSet, int index, uint32_t page)
{
    const int set = firstSet ? 1 : 0;
    if (m_family.family == PanelFamily::RWS32)
        m_doc.SetRWS32PageSetting(m_panel, int(page), set, index, 1);
    else
        m_doc.SetMFL32PageSetting(m_panel, int(page), set, index, 1);
}

TwoRowLocks CTwoRowPanelView::Locks() const
{
    const UserRights& rights = CurrentRights();
    TwoRowRights held;
    // Panel 0 stands for no selection and is not looked up in the restriction table.
    held.panelAllowed = m_panel == 0 || !rights.IsItemRestrictedInTable(m_panel, m_family.restrictionTable);
    held.keyAssigns = rights.IsRightHeld(m_family.keyAssigns);
    held.keyRestricts = rights.IsRightHeld(m_family.keyRestricts);
    held.setupRestricts = rights.IsRightHeld(m_family.setupRestricts);
    held.setupPageMap = rights.IsRightHeld(m_family.setupPageMap);
    return LocksOfRights(held);
}

// ---------------------------------------------------------------- start and updates

void CTwoRowPanelView::OnInitialUpdate()
{
    CPanelFamilyView::OnInitialUpdate();
    AddViewMenuItems();
    // The panel must be known before the pages are read below, because PanelPages looks up
    // m_panel.
    TakePanelFromContext();
    m_physicalCombo->ResetContent();
    // Both halves of the item value hold the same index. RefreshScreen builds the value the same
    // way to find the entry again.
    for (int i = 0; i < 4; ++i)
        m_physicalCombo->AddItem(int(PageItemData(i, i)), QString::fromUtf8(kPhysicalNames[i]));
    for (bool first : {true, false}) {
        const auto pages = PanelPages(first);
        m_page[SetIndex(first)] = m_physicalPanel < 4 ? int(pages[size_t(m_physicalPanel)]) : int(kNoPage);
    }
    // The controls are shown for the current mode and the panel list is filled before the first
    // refresh selects in them.
    ShowModeControls();
    FillPanelList();
    RefreshScreen();
    RequestPanelData();
    if (CKeyAssnGrid* palette = TwoRowPalette()) {
        palette->SetPanelContext(kPalettePanelMode, 0);
        if (palette->AlphaLength() != CPanelAssnEdit::kAlphaLength)
            palette->SetAlphaLength(CPanelAssnEdit::kAlphaLength);
    }
    // Posted instead of called, so the focus moves through the frame's command handling.
    CurrentListViewFrame().PostCommand(kCmdFocusMain);
}

void CTwoRowPanelView::OnUpdate(int hint, int)
{
    // An inactive view skips the update altogether, including the requests for panel data.
    if (!CurrentListViewFrame().IsActiveView(this))
        return;
    if (CContext* place = GetViewContext()) {
        if (hint == kHintDocumentRebuilt) {
            // After a rebuild the old panel number may no longer fit, so the place goes back to
            // panel 1 and the list is filled again.
            place->item = 1;
            FillPanelList();
        }
        // A place outside 1 to PanelCount leaves the shown panel as it was.
        if (place->item >= 1 && place->item <= PanelCount())
            m_panel = place->item;
    }
    RequestPanelData();
    RefreshScreen();
    if (hint == 3)
        update();
}

void CTwoRowPanelView::AddViewMenuItems()
{
    // A second call must not add the items twice.
    if (m_menuItem)
        return;
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (!frame || !frame->menuBar())
        return;
    const QList<QAction*> menus = frame->menuBar()->actions();
    // Needs at least four entries in the menu bar, the one at index 3 having a popup. Otherwise
    // the view runs without the menu items.
    if (menus.size() <= kModeMenuIndex || !menus[kModeMenuIndex]->menu())
        return;
    QMenu* menu = menus[kModeMenuIndex]->menu();
    m_menuSeparator = menu->addSeparator();
    m_menuItem = menu->addAction(ModeMenuText(ByPanel()));
    m_menuItem->setData(kCmdSwitchMode);
    connect(m_menuItem, &QAction::triggered, this, [] { CurrentListViewFrame().PostCommand(kCmdSwitchMode); });
    // The mode can change while the menu is closed, so the text is set again each time it opens.
    // The item is the connection's context, which ends the connection when the item is deleted.
    connect(menu, &QMenu::aboutToShow, m_menuItem, [this] { m_menuItem->setText(ModeMenuText(ByPanel())); });
}

std::string CTwoRowPanelView::PanelName(int panel, int count, int frames, bool withFrames) const
{
    CSystemDesc description;
    m_doc.GetItemDescription(TwoRowNameKind(m_family, withFrames), panel, description);
    std::string name = DisplayCodePageText(description.GetText());
    // An empty or blank description counts as no name, and the family's default takes its place.
    if (name.find_first_not_of(' ') == std::string::npos)
        name = TwoRowDefaultName(m_family, panel, count, frames, withFrames);
    return name;
}

bool CTwoRowPanelView::IsPanelChanged(int panel) const
{
    const CAssignmentPanel* object = PanelObject(panel);
    return object && object->IsModified(1);
}

// By panel, the physical panel selector and the page labels are shown. By setup page, the page
// combos take over. A set's label and combo share one rectangle in the layout, so only one of them
// may be visible.
void CTwoRowPanelView::ShowModeControls()
{
    const bool byPanel = ByPanel();
    for (QWidget* widget : {static_cast<QWidget*>(m_physicalGroup), static_cast<QWidget*>(m_physicalCombo),
                            static_cast<QWidget*>(m_pageStatic[0]), static_cast<QWidget*>(m_pageStatic[1])}) {
        widget->setVisible(byPanel);
        widget->setEnabled(byPanel);
    }
    for (CZunComboBoxEx* combo : m_pageCombo) {
        combo->setVisible(!byPanel);
        combo->setEnabled(!byPanel);
    }
}

void CTwoRowPanelView::FillPageCombo(bool firstSet)
{
    CZunComboBoxEx* combo = m_pageCombo[SetIndex(firstSet)];
    // Resetting a list that is open would take it away from under the user, so it is left until a
    // later refresh.
    if (IsDroppedDown(combo))
        return;
    combo->ResetContent();
    int selected = 0;
    for (const PageComboItem& item : PageComboItems(PanelPages(firstSet))) {
        const int index = combo->AddItem(int(item.data), QString::fromStdString(item.text));
        // The lower 16 bits of the item value are the page. If no item matches the shown page, the
        // first one is selected.
        if (int(item.data & 0xFFFF) == m_page[SetIndex(firstSet)])
            selected = index;
    }
    combo->SetCurSel(selected);
}

bool CTwoRowPanelView::IsMainPageKey(bool firstSet, int key) const
{
    // Key index 7 is key 8, and only set 2 has this exception.
    if (firstSet || key != 7)
        return false;
    // By panel, the main panel itself must be selected. By page, the page shown in set 2 must be
    // the one the main panel shows: if that is page index 2, choosing index 2 blanks the key and
    // choosing index 4 does not.
    return ByPanel() ? m_physicalPanel == 0 : uint32_t(m_page[1]) == PanelPages(false)[0];
}

// Brings every control in line with the document and the view's state. The pages are settled
// first, because the combos and both sets read them. Handlers also call it to undo a click that
// was not allowed.
void CTwoRowPanelView::RefreshScreen()
{
    SelectPanelCombos();
    for (bool first : {true, false}) {
        const size_t s = SetIndex(first);
        const auto pages = PanelPages(first);
        if (ByPanel()) {
            // By panel, the page is derived anew on each refresh, so a changed page map shows at
            // once. A physical panel index of 4 gives no page.
            m_page[s] = m_physicalPanel < 4 ? int(pages[size_t(m_physicalPanel)]) : int(kNoPage);
            const bool valid = m_page[s] >= 0 && m_page[s] < CAssignmentPanel::kPagesPerSet;
            m_pageStatic[s]->setText(valid ? QStringLiteral(" Page %1").arg(m_page[s] + 1)
                                           : QStringLiteral(" No Setup Page"));
        } else if (m_page[s] < 0 || m_page[s] >= CAssignmentPanel::kPagesPerSet) {
            // By setup page, the user's page is kept while it is in range. Otherwise the set falls
            // back to the main panel's page, which may itself be none.
            m_page[s] = int(pages[0]);
        }
        FillPageCombo(first);
    }
    if (ByPanel())
        SelectComboValue(m_physicalCombo, int(PageItemData(m_physicalPanel, m_physicalPanel)));
    // Worked out once, so both sets and the map buttons follow the same rights.
    const TwoRowLocks locks = Locks();
    RefreshSet(true, locks);
    RefreshSet(false, locks);
    for (QPushButton* button : m_mapButton) {
        button->setVisible(!locks.pageMap);
        button->setEnabled(!locks.pageMap);
    }
    ShowLamp(LampLit(m_family, PanelDeviceStatus(m_doc, m_panel)));
    // The selected key may now stand for another panel or page, so the palette is set for it
    // again, with its alpha length.
    if (m_selectedKey) {
        m_selectedKey->AdjustPalette();
        CKeyAssnGrid* palette = TwoRowPalette();
        if (palette && palette->AlphaLength() != CPanelAssnEdit::kAlphaLength)
            palette->SetAlphaLength(CPanelAssnEdit::kAlphaLength);
    }
    UpdatePanelSelectors();
}

void CTwoRowPanelView::RefreshSet(bool firstSet, const TwoRowLocks& locks)
{
    // The page is taken once and applies to all sixteen keys. Only the blank key departs from it.
    const size_t s = SetIndex(firstSet);
    const int page = m_page[s];
    const bool valid = page >= 0 && page < CAssignmentPanel::kPagesPerSet;
    const UserRights& rights = CurrentRights();
    const bool viewOrServer = IsViewOrServerState();
    for (int k = 0; k < 16; ++k) {
        CZunCheckBox* button = m_restrict[s][size_t(k)];
        CTwoRowAssnEdit* edit = m_keys[s][size_t(k)];
        // Panel and page must be set before RefreshFromDocument, since the edit uses them to find
        // its assignment.
        edit->panel = m_panel;
        // Key 8 of set 2 on the main panel's page is not a key of the panel.
        const bool blank = IsMainPageKey(firstSet, k);
        // Having no page keeps the blank key out of later edits too: OnRestrictClicked skips edits
        // whose page is out of range.
        edit->page = blank ? int(kNoPage) : page;
        edit->RefreshFromDocument();
        if (blank) {
            button->SetCheck(0);
            button->SetModified(false);
            button->SetReadOnly(false);
            button->setEnabled(false);
            // All marks are cleared, because the same edit may have shown an ordinary key of
            // another page a moment ago.
            edit->SetPendingChangeLook(false);
            edit->SetRestrictedLook(false);
            edit->SetMarked(false);
            edit->SetLocked(false);
            edit->setReadOnly(true);
            edit->setEnabled(false);
            continue;
        }
        button->SetCheck(edit->IsKeyRestricted() ? 1 : 0);
        // The changed mark is the document's bit, whatever a click marked.
        button->SetModified(edit->IsRestrictChanged());
        button->SetReadOnly(locks.restrictButtons);
        button->setEnabled(valid);
        const CAssignmentPanel* object = PanelObject(m_panel);
        edit->SetPendingChangeLook(object && object->IsKeyChanged(page, k, firstSet ? 1 : 0));
        edit->SetLocked(locks.keys);
        // A locked key is read-only but stays enabled, so it can still take the focus. It is
        // disabled only when there is no valid page.
        edit->setReadOnly(locks.keys || !valid || viewOrServer);
        edit->setEnabled(valid);
        const KeyAssn& assignment = edit->Assignment();
        // This look depends on the user's rights to the assigned item. The mark set below depends
        // on the key's own restrict bit.
        edit->SetRestrictedLook(!assignment.IsEmpty() && rights.IsAssignmentRestricted(assignment, true));
        // A restricted key shows its text in the negative mark colour.
        const bool keyRestricted = valid && edit->IsKeyRestricted();
        edit->SetMarked(keyRestricted);
        edit->SetMarkKind(!keyRestricted);
    }
    CZunCheckBox* lock = m_pageLock[s];
    const CAssignmentPanel* object = PanelObject(m_panel);
    if (object && valid) {
        const CAssignmentPanelPage& setupPage = (firstSet ? object->pages1 : object->pages2)[size_t(page)];
        lock->SetCheck(setupPage.pageLock);
        lock->SetModified(setupPage.pageLockChanged != 0);
    } else {
        // With no panel or no page there is no lock to show, so marks from the previous page are
        // removed.
        lock->SetCheck(0);
        lock->SetModified(false);
    }
    lock->SetReadOnly(locks.pageLocks);
    lock->setEnabled(valid);
}

// ---------------------------------------------------------------- the link

void CTwoRowPanelView::QueuePanelReads(CMEROComm& comm)
{
    // Each family has its own four reads, all for the shown panel. They are only queued here, so
    // the screen still shows what the document holds.
    if (m_family.family == PanelFamily::RWS32) {
        comm.QueueRWS32Data1(m_panel);
        comm.QueueRWS32Data2(m_panel);
        comm.QueueRWS32Data3(m_panel);
        comm.QueueRWS32Data4(m_panel);
    } else {
        comm.QueueMFL32Data1(m_panel);
        comm.QueueMFL32Data2(m_panel);
        comm.QueueMFL32Data3(m_panel);
        comm.QueueMFL32Data4(m_panel);
    }
}

// ---------------------------------------------------------------- selectors

void CTwoRowPanelView::ChoosePhysicalPanel(int index)
{
    // Indexes 0 to 3 are the physical panels and 4 means none of them, which the by-panel mode
    // shows as no setup page.
    m_physicalPanel = std::clamp(index, 0, 4);
    RefreshScreen();
}

void CTwoRowPanelView::ChoosePage(bool firstSet, uint32_t itemData)
{
    // The value packs the page in the lower half and the physical panel in the upper one:
    // 0x00020005 is page index 5 on Exp2. Both are kept, so a later switch to the by-panel mode
    // starts from that physical panel.
    m_page[SetIndex(firstSet)] = int(itemData & 0xFFFF);
    m_physicalPanel = int(itemData >> 16);
    RefreshScreen();
}

void CTwoRowPanelView::SwitchMode()
{
    // An open combo might be one that the switch hides, so the mode stays until all lists are
    // closed.
    if (IsAnyComboDroppedDown())
        return;
    // ByPanel returns a reference, so this changes the mode where it is stored. For the RWS-32
    // view that is a static shared by all its views.
    ByPanel() = !ByPanel();
    ShowModeControls();
    RefreshScreen();
    if (m_menuItem)
        m_menuItem->setText(ModeMenuText(ByPanel()));
}

bool CTwoRowPanelView::IsAnyComboDroppedDown() const
{
    for (const CZunComboBoxEx* combo :
         {m_pageCombo[0], m_pageCombo[1], m_physicalCombo, m_panelNumberCombo, m_panelNameCombo})
        if (IsDroppedDown(combo))
            return true;
    return false;
}

// ---------------------------------------------------------------- page map, page lock, restrict

int CTwoRowPanelView::ChooseFromPageMap(bool firstSet, const std::vector<PageMapItem>& items)
{
    // A chooser that has been set replaces the popup and answers directly with an item's value.
    if (m_pageMapChooser)
        return m_pageMapChooser(items);
    QMenu menu(this);
    for (const PageMapItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.value);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        // The value 0 means no choice in the answer, so an entry carrying 0 must not be
        // selectable.
        action->setEnabled(item.value != 0 && !item.greyed);
    }
    QPushButton* button = m_mapButton[SetIndex(firstSet)];
    // The popup opens below the button with its right edge on the button's. A menu 200 wide under
    // a button 20 wide starts 180 to its left.
    const QPoint at = button->mapToGlobal(QPoint(button->width() - menu.sizeHint().width(), button->height()));
    const QAction* chosen = menu.exec(at);
    // Closing the popup without a choice gives null and is answered with 0.
    return chosen ? chosen->data().toInt() : 0;
}

void CTwoRowPanelView::OnPageMap(bool firstSet)
{
    const size_t s = SetIndex(firstSet);
    const bool byPanel = ByPanel();
    if (IsViewOrServerState() || Locks().pageMap)
        return;
    // By panel, a physical panel must be selected, because its index is used below. By page, the
    // shown page must be one of the set's pages.
    if (byPanel ? m_physicalPanel > 3 : (m_page[s] < 0 || m_page[s] >= CAssignmentPanel::kPagesPerSet))
        return;
    // A copy taken before any change. The two passes below compare against it while the document's
    // map is being written.
    const auto pages = PanelPages(firstSet);
    const int value = ChooseFromPageMap(firstSet, PageMapMenu(pages, byPanel, m_physicalPanel, m_page[s]));
    const auto after = ApplyPageMapChoice(pages, byPanel, m_physicalPanel, m_page[s], value);
    // Without a new map there is nothing to write, and no undo record is made.
    if (!after)
        return;
    // Taken before the first write, so one record covers the whole change of the map.
    auto undo = MakePanelUndo(m_doc, m_family.itemKind, m_panel);
    // Panels that give the page up go first, so no page is ever shown twice.
    for (int i = 0; i < 4; ++i)
        if ((*after)[size_t(i)] == kNoPage && pages[size_t(i)] != kNoPage)
            SetPanelPage(firstSet, i, kNoPage);
    // Now the panels that gain or change a page are written. If Main has page 2 and Exp1 page 5,
    // and Exp1 takes page 2, the first pass clears Main and this one writes 2 to Exp1. Entries
    // that stay the same are not written.
    for (int i = 0; i < 4; ++i)
        if ((*after)[size_t(i)] != kNoPage && (*after)[size_t(i)] != pages[size_t(i)])
            SetPanelPage(firstSet, i, (*after)[size_t(i)]);
    // By panel, the shown page follows the panel's new entry. By setup page, the user stays on the
    // page being mapped.
    if (byPanel)
        m_page[s] = int((*after)[size_t(m_physicalPanel)]);
    CurrentListViewFrame().PushUndoRecord(std::move(undo));
    RefreshScreen();
}

void CTwoRowPanelView::OnPageLockClicked(bool firstSet)
{
    const size_t s = SetIndex(firstSet);
    CAssignmentPanel* object = PanelObject(m_panel);
    const int page = m_page[s];
    if (IsViewOrServerState() || Locks().pageLocks || !object || page < 0 ||
        page >= CAssignmentPanel::kPagesPerSet) {
        // The click has already toggled the check box, so the refresh sets it back to the
        // document's state.
        RefreshScreen();
        return;
    }
    // Made before the lock changes, since it must hold the old state. It is dropped when the value
    // turns out to be the same.
    auto undo = MakePanelUndo(m_doc, m_family.itemKind, m_panel);
    CAssignmentPanelPage& setupPage = (firstSet ? object->pages1 : object->pages2)[size_t(page)];
    const int32_t locked = m_pageLock[s]->GetCheck();
    if (setupPage.pageLock != locked) {
        setupPage.pageLock = locked;
        // The bit marks this page's lock as changed, and SetModified marks the panel, which the
        // selectors' marks depend on.
        setupPage.pageLockChanged = 1;
        object->SetModified();
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    }
    m_pageLock[s]->SetModified(setupPage.pageLockChanged != 0);
    UpdatePanelSelectors();
}

void CTwoRowPanelView::OnRestrictClicked(bool firstSet, int key, Qt::KeyboardModifiers modifiers)
{
    const size_t s = SetIndex(firstSet);
    if (IsViewOrServerState() || Locks().restrictButtons) {
        // The button has already changed its look, so the refused click is reversed from the
        // document.
        RefreshScreen();
        return;
    }
    // The button holds its new state by now. That state is given to every key of the range; the
    // others are not toggled one by one.
    const bool restricted = m_restrict[s][size_t(key)]->GetCheck() != 0;
    const KeyRange range =
        RestrictRange(key + 1, modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier);
    auto undo = MakePanelUndo(m_doc, m_family.itemKind, m_panel);
    bool changed = false;
    // The range counts keys from 1 and the array from 0, so key 9 is m_keys[s][8]. Every key is
    // stored, even after one has reported a change.
    for (int k = range.first; k <= range.last; ++k) {
        CTwoRowAssnEdit* edit = m_keys[s][size_t(k - 1)];
        if (edit->page >= 0 && edit->page < CAssignmentPanel::kPagesPerSet)
            changed |= edit->SetKeyRestricted(restricted);
    }
    // One record covers the whole range, so a single undo takes back the click with all its keys.
    if (changed)
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    RefreshScreen();
}

void CTwoRowPanelView::RecordKeySelection(CPanelAssnEdit* edit)
{
    // This view adopts only edits made by MakeKeyEdit, which are all of this type.
    auto* key = static_cast<CTwoRowAssnEdit*>(edit);
    CContext* place = GetViewContext();
    if (!place)
        return;
    // The place names the key (1..16) and set (1, 2) with its assignment,
    // which the frame's follow rules and "Edit Alpha" read.
    place->word7 = key->key + 1;
    place->word9 = key->firstSet ? 1 : 2;
    place->keyB = key->Assignment();
    place->assnSelected = 1;
}

void CTwoRowPanelView::ToggleSelectedRestrict()
{
    CTwoRowAssnEdit* edit = SelectedKey();
    const TwoRowLocks locks = Locks();
    // Commands can arrive without a click, so the same conditions are tested here as UpdateCommand
    // uses to enable them.
    if (!edit || edit->isReadOnly() || IsViewOrServerState() || locks.restrictButtons)
        return;
    // The record must hold the state before the toggle and is pushed only if the bit really
    // changed.
    auto undo = MakePanelUndo(m_doc, m_family.itemKind, m_panel);
    if (edit->SetKeyRestricted(!edit->IsKeyRestricted()))
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    RefreshScreen();
}

void CTwoRowPanelView::ChooseSelectedKey()
{
    CTwoRowAssnEdit* edit = SelectedKey();
    if (!edit || IsViewOrServerState())
        return;
    // Only the second set of an RWS-32 takes IFBs. Its first set and both sets of an MFL-32 choose
    // from ports.
    const int mode = m_family.family == PanelFamily::RWS32 && !edit->firstSet ? AssnSelectMode::PanelIfbs
                                                                               : AssnSelectMode::PanelPorts;
    CDlgKeyAssnSelect dialog(m_doc, mode, nullptr, this);
    dialog.SetAlphaLength(CPanelAssnEdit::kAlphaLength);
    // The chooser starts where the last choice for this set left it, in
    // whichever panel view that was.
    const std::optional<KeyAssn> picked = dialog.ChooseForKey(PanelChooserMemory(edit->firstSet), edit->Assignment());
    if (!picked)
        return;
    const KeyAssn chosen = *picked;
    // An assignment the user has no right to is ignored, and the key keeps what it had.
    if (CurrentRights().IsAssignmentRestricted(chosen, false))
        return;
    // The undo record is built as an argument, so it exists before the drop stores anything.
    RunPlainDrop(*edit, chosen, MakePanelUndo(m_doc, m_family.itemKind, m_panel));
    // The dialog took the focus, so it is given back to the key.
    edit->setFocus();
}

// ---------------------------------------------------------------- cancel and navigation

void CTwoRowPanelView::CancelChanges() { CancelPanelChanges(m_family.cancelId, m_family.cancelAllId); }

void CTwoRowPanelView::ClearPanelChanges(int panel)
{
    if (CAssignmentPanel* object = PanelObject(panel))
        object->ClearChanges();
}

void CTwoRowPanelView::StepPage(bool forwards)
{
    if (IsTypingHeld())
        return;
    CZunComboBoxEx* combo = m_physicalCombo;
    // By panel, one step moves to the next physical panel for both sets. By setup page only one
    // set moves, chosen by the control that has the focus.
    if (!ByPanel()) {
        const int id = ControlIdOf(QApplication::focusWidget());
        // Covers the controls that belong to set 2: its R buttons, keys, page combo, page lock and
        // map button. With the focus on an unrelated control, set 1 moves.
        const bool secondSet = (id >= kFirstRestrictId + 16 && id < kFirstKeyId) ||
                               (id >= kFirstKeyId + 16 && id < kFirstKeyId + 32) ||
                               id == kPhysicalComboId || id == m_ids.pageCombo[1] || id == m_ids.pageLock[1] ||
                               id == m_ids.mapButton[1];
        combo = m_pageCombo[secondSet ? 1 : 0];
    }
    const int index = combo->GetCurSel() + (forwards ? 1 : -1);
    // Stepping stops at both ends of the list and does not wrap around.
    if (index < 0 || index >= combo->count())
        return;
    combo->SetCurSel(index);
    // The new item's value is unpacked and applied just as when the user picks it from the list.
    const uint32_t data = uint32_t(combo->GetItemValue(index));
    if (combo == m_physicalCombo)
        ChoosePhysicalPanel(int(data >> 16));
    else
        ChoosePage(combo == m_pageCombo[0], data);
}

void CTwoRowPanelView::MoveByArrow(CPanelAssnEdit* edit, int direction)
{
    const auto* from = static_cast<CTwoRowAssnEdit*>(edit);
    // The arrow rules count keys from 1, so 1 is added on the way in and taken off again below.
    const std::optional<SetKey> target = TwoRowArrowTarget({from->firstSet, from->key + 1}, direction);
    CTwoRowAssnEdit* to = target ? TwoRowKeyEdit(target->firstSet, target->key - 1) : nullptr;
    // A target that is hidden or disabled, such as the blank key 8 of set 2, leaves the focus
    // where it is.
    if (to && to->isVisible() && to->isEnabled()) {
        to->setFocus(Qt::TabFocusReason);
        to->selectAll();
    }
}

bool CTwoRowPanelView::ClaimsCommand(int commandId) const
{
    switch (commandId) {
    case kCmdNextPage: case kCmdPreviousPage: case kCmdSwitchMode: case kCmdRestrict: case kCmdRestrictKey:
        return true;
    default: return CPanelFamilyView::ClaimsCommand(commandId);
    }
}

CZunFormView::CommandState CTwoRowPanelView::UpdateCommand(int commandId)
{
    CommandState state;
    state.decided = true;
    switch (commandId) {
    case kCmdNextPage: case kCmdPreviousPage: case kCmdSwitchMode: state.enabled = true; break;
    case kCmdRestrict:
    case kCmdRestrictKey:
        // Matches the tests in ToggleSelectedRestrict, so the command is not offered where it
        // would do nothing.
        state.enabled = m_selectedKey && !m_selectedKey->isReadOnly() && !IsViewOrServerState() &&
                        !Locks().restrictButtons;
        break;
    // A read-only key does not disable this command; only a missing selection or the view or
    // server state does.
    case kCmdChoose: state.enabled = m_selectedKey && !IsViewOrServerState(); break;
    default: return CPanelFamilyView::UpdateCommand(commandId);
    }
    return state;
}

bool CTwoRowPanelView::OnCommand(int commandId)
{
    switch (commandId) {
    case kCmdNextPage: StepPage(true); return true;
    case kCmdPreviousPage: StepPage(false); return true;
    case kCmdSwitchMode: SwitchMode(); return true;
    case kCmdRestrict:
    case kCmdRestrictKey: ToggleSelectedRestrict(); return true;
    case kCmdChoose: ChooseSelectedKey(); return true;
    default: return CPanelFamilyView::OnCommand(commandId);
    }
}

void CTwoRowPanelView::FocusSecondaryControl() { m_keys[0][0]->setFocus(); }

int64_t CTwoRowPanelView::MapHelpId(int64_t helpId)
{
    // Each row of R buttons and of keys has one topic; the group boxes have none.
    const ViewHelpRun runs[] = {
        {kFirstRestrictId, kFirstRestrictId + 15, kFirstRestrictId},
        {kFirstRestrictId + 16, kFirstKeyId - 1, kFirstKeyId - 1},
        {kFirstKeyId, kFirstKeyId + 15, kFirstKeyId},
        {kFirstKeyId + 16, kFirstKeyId + 31, kFirstKeyId + 16},
        {m_ids.panelGroup, m_ids.panelGroup, 0},
        {m_ids.setGroup[0], m_ids.setGroup[0], 0},
        {m_ids.setGroup[1], m_ids.setGroup[1], 0},
        {kPhysicalGroupId, kPhysicalGroupId, 0},
    };
    return MapViewControlHelpId(helpId, runs);
}

// ---------------------------------------------------------------- layout

int CTwoRowPanelView::RecalcLayout(int, int, int width, int height, int state)
{
    // Sixteen columns share the width left after 96 for margins and gaps: a width of 1296 gives
    // (1296 - 96) / 16 = 75. In a narrow window the step stays one more than the key width, so
    // keys never overlap.
    const int step = std::max((width - 96) / 16, m_keyWidth + 1);
    // The R buttons are as tall as their letter at the view's font.
    const int boxHeight = m_restrict[0][0]->sizeHint().height();
    const int comboWidth = 5 * m_keyWidth / 2;
    // Positions from the top left corner; all is centred at the end. Each
    // group's controls stand below its title.
    const int panelTop = std::max(GroupContentTop(*m_panelGroup), GroupContentTop(*m_physicalGroup));
    const int topHeight = panelTop + m_keyHeight + 10;
    const int setTop = topHeight + 8;
    const int pageTop = std::max(GroupContentTop(*m_setGroup[0]), GroupContentTop(*m_setGroup[1]));
    // A gap of 12 splits each row into two groups of four. With a step of 75, column 3 starts at
    // 225 and column 4 at 300 + 12 = 312.
    auto columnX = [&](int c) { return c * step + (c >= 4 ? 12 : 0); };
    // The last column's right edge plus a margin of 12 on either side. With a step of 75 and keys
    // 60 wide this is 537 + 60 + 24 = 621.
    const int setWidth = columnX(7) + m_keyWidth + 24;
    // Page selector row, then two rows of R buttons over keys.
    const int setHeight = pageTop + m_keyHeight + 8 + 2 * (boxHeight + m_keyHeight) + 6 + 12;
    std::vector<ControlPlace> places;
    for (size_t s = 0; s < 2; ++s) {
        // The second set starts 24 after the first, which is the same gap totalWidth counts.
        const int left = s == 0 ? 0 : setWidth + 48 - 24;
        const int inner = left + 12;
        const int comboY = setTop + pageTop;
        places.push_back({m_setGroup[s], QRect(left, setTop, setWidth, setHeight)});
        places.push_back({m_pageCombo[s], QRect(inner, comboY, 2 * comboWidth, m_keyHeight)});
        // The label takes the combo's exact place, as the mode shows just one of the two.
        places.push_back({m_pageStatic[s], QRect(inner, comboY, 2 * comboWidth, m_keyHeight)});
        places.push_back({m_mapButton[s], QRect(inner + 2 * comboWidth + 4, comboY, m_keyHeight, m_keyHeight)});
        const int lockWidth = m_pageLock[s]->sizeHint().width();
        places.push_back({m_pageLock[s], QRect(left + setWidth - 12 - lockWidth, comboY, lockWidth, m_keyHeight)});
        const int upperY = comboY + m_keyHeight + 8;
        for (int c = 0; c < 8; ++c) {
            const int x = inner + columnX(c);
            for (int upper = 0; upper < 2; ++upper) {
                // Upper row column 0 holds key index 8, and the lower row starts with index 0. The
                // lower row stands one button, one key and a gap of 6 further down.
                const int k = upper ? c + 8 : c;
                const int y = upper ? upperY : upperY + boxHeight + m_keyHeight + 6;
                places.push_back({m_restrict[s][size_t(k)], QRect(x, y, m_keyWidth, boxHeight)});
                places.push_back({m_keys[s][size_t(k)], QRect(x, y + boxHeight, m_keyWidth, m_keyHeight)});
            }
        }
    }
    const int totalWidth = 2 * setWidth + 24;
    // The lamp keeps the size of its bitmap cell.
    const QSize lamp = m_lamp->minimumSize();
    const int nameLeft = 24 + comboWidth + lamp.width();
    const int nameWidth = NameComboWidth(2 * comboWidth);
    const int panelWidth = nameLeft + nameWidth + 8;
    places.push_back({m_panelGroup, QRect(0, 0, panelWidth, topHeight)});
    places.push_back({m_panelNumberCombo, QRect(8, panelTop, comboWidth, m_keyHeight)});
    // Centred on the height of the combos beside it.
    places.push_back({m_lamp, QRect(16 + comboWidth, panelTop + (m_keyHeight - lamp.height()) / 2, lamp.width(),
                                    lamp.height())});
    places.push_back({m_panelNameCombo, QRect(nameLeft, panelTop, nameWidth, m_keyHeight)});
    // The physical panel group keeps to the right, clear of a wide name.
    const int physicalLeft = std::max(totalWidth - comboWidth - 16, panelWidth + 8);
    places.push_back({m_physicalGroup, QRect(physicalLeft, 0, comboWidth + 16, topHeight)});
    places.push_back({m_physicalCombo, QRect(physicalLeft + 8, panelTop, comboWidth, m_keyHeight)});
    PlaceBlock(places, width, height);
    // The groups are siblings of the controls they frame, not their parents. They go to the bottom
    // of the stack, or they would cover those controls and take their clicks.
    for (QGroupBox* group : {m_setGroup[0], m_setGroup[1], m_panelGroup, m_physicalGroup})
        group->lower();
    return state;
}

// Prints the whole family's report from the document, whichever panel and page are on the screen.
void CTwoRowPanelView::PrintView(QPrinter& printer) { PrintTwoRowPanelReport(printer, m_doc, m_family.family); }
