#include "panels/gui/PanelFamilyView.h"

#include <algorithm>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTimerEvent>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "keypanel/gui/AssnEdit.h"
#include "panels/PanelKeyRules.h"
#include "panels/gui/PanelAssnEdit.h"
#include "panels/gui/PanelViewSupport.h"
#include "platform/WindowMessages.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/ControlMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"

namespace {

constexpr int kCmdNextPanel = 32895, kCmdPreviousPanel = 32896;
constexpr int kCmdChoose = 20024, kCmdSearch = 20021;

// The search window's command; a user without the right to it may not
// search from a key either.
constexpr int kCmdSearchWindow = 32773;

bool IsSearchRestricted()
{
    const UserRights& rights = CurrentRights();
    if (!rights.IsEnabled())
        return false;
    if (!rights.IsLoaded())
        return true;
    const int menusAll = FindFeature("Menus.All");
    return !(menusAll >= 0 && rights.IsFeatureAllowed(menusAll)) && IsCommandRestricted(kCmdSearchWindow);
}
// The link's status polling target while a panel view is shown.
constexpr int kStatusPollTarget = 10;
constexpr int kMachineStatusSlot = 245;

} // namespace

CPanelFamilyView::CPanelFamilyView(const PanelFamilyTraits& traits, CMEROeditDoc& doc, ResourceViewLink link,
                                   std::function<CKeyAssnGrid*()> palette, QWidget* parent)
    : CZunFormView(uint32_t(traits.viewKind), parent), m_doc(doc), m_link(std::move(link)), m_traits(traits),
      m_palette(std::move(palette))
{
    setAcceptDrops(true);
    setMouseTracking(true); // the status bar follows the mouse over the view
    m_doc.AddObserver(this);
    m_timerId = startTimer(kTimerMs);
}

CPanelFamilyView::~CPanelFamilyView()
{
    m_doc.RemoveObserver(this);
    // The status bar names no key of a view that is gone.
    ClearItemStatusOnce();
}

QFont CPanelFamilyView::KeyFont() const
{
    QFont keyFont = font();
    keyFont.setFamilies({QStringLiteral("Courier New")});
    keyFont.setStyleHint(QFont::Monospace);
    keyFont.setBold(true);
    return keyFont;
}

void CPanelFamilyView::BuildPanelChooser(const QString& title, int groupId, int numberComboId, int nameComboId,
                                         int lampId)
{
    m_panelGroup = new QGroupBox(title, this);
    SetControlId(m_panelGroup, groupId);
    m_panelNumberCombo = new CZunComboBoxEx(this, numberComboId);
    m_panelNameCombo = new CZunComboBoxEx(this, nameComboId);
    m_lamp = new CZBMSingle(this, lampId);
    m_lamp->SetupGrid(6, false);
    for (CZunComboBoxEx* combo : {m_panelNumberCombo, m_panelNameCombo})
        connect(combo, &CZunComboBoxEx::selEndOk, this,
                [this, combo](int) { SelectPanel(combo->GetItemValue(combo->GetCurSel())); });
}

void CPanelFamilyView::AdoptKeyEdit(CPanelAssnEdit* edit, const QFont& font)
{
    edit->setFont(font);
    edit->SetOwnerWindow(this);
    edit->setAcceptDrops(false);
    edit->installEventFilter(this);
    m_allKeys.push_back(edit);
}

void CPanelFamilyView::MeasureKeys(const QFont& font)
{
    const QFontMetrics metrics(font);
    m_keyWidth = metrics.horizontalAdvance(QStringLiteral("WWWW")) + 12;
    m_keyHeight = m_panelNumberCombo->sizeHint().height();
    for (CPanelAssnEdit* edit : m_allKeys)
        edit->setFixedSize(m_keyWidth, m_keyHeight);
}

void CPanelFamilyView::changeEvent(QEvent* event)
{
    CZunFormView::changeEvent(event);
    // The view's font size (the frame's choice for the view) sizes the keys.
    if (event->type() == QEvent::FontChange && m_panelNumberCombo) {
        const QFont keyFont = KeyFont();
        for (CPanelAssnEdit* edit : m_allKeys)
            edit->setFont(keyFont);
        MeasureKeys(keyFont);
    }
}

bool CPanelFamilyView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && (qobject_cast<QGroupBox*>(watched) || qobject_cast<QLabel*>(watched)))
        ShowSelectedKeyStatus();
    if (auto* edit = qobject_cast<CPanelAssnEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            m_selectedKey = edit;
            NoteSelectedKey(edit);
        } else if (event->type() == QEvent::FocusOut && !KeepsSelectedKey() &&
                   !IsMenuFocusChange(*static_cast<QFocusEvent*>(event)) && m_selectedKey == edit &&
                   QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())) {
            // The operator moved on within the view. A menu (the key's own
            // or the menu bar's) or the view that replaces this one leaves
            // the key selected, so that a view command still carries it.
            m_selectedKey = nullptr;
            ForgetKeySelection();
        }
    }
    return CZunFormView::eventFilter(watched, event);
}

void CPanelFamilyView::NoteSelectedKey(CPanelAssnEdit* edit)
{
    if (!edit || edit != m_selectedKey)
        return;
    CurrentListViewFrame().ShowItemStatus(edit->Assignment());
    RecordKeySelection(edit);
}

void CPanelFamilyView::ForgetKeySelection()
{
    if (CContext* place = GetViewContext())
        place->assnSelected = 0;
}

void CPanelFamilyView::OnInitialUpdate()
{
    // The place may still name the key an earlier view of this kind had
    // selected (a view switch followed it); a new view has none until one
    // of its keys takes the focus.
    ForgetKeySelection();
    // The group boxes and labels are the view's background to the mouse.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child))
            child->installEventFilter(this);
    CZunFormView::OnInitialUpdate();
}

void CPanelFamilyView::ShowSelectedKeyStatus()
{
    CurrentListViewFrame().ShowItemStatus(m_selectedKey ? m_selectedKey->Assignment()
                                                        : KeyAssn::NoItem());
}

void CPanelFamilyView::enterEvent(QEnterEvent* event)
{
    CZunFormView::enterEvent(event);
    ShowSelectedKeyStatus();
}

void CPanelFamilyView::mouseMoveEvent(QMouseEvent* event)
{
    // Off the keys the status bar names the selected key again.
    ShowSelectedKeyStatus();
    CZunFormView::mouseMoveEvent(event);
}

int CPanelFamilyView::PanelCount() const { return CIntercom::Current().numPanels; }

CContext* CPanelFamilyView::GetViewContext() { return CurrentListViewFrame().ViewContext(m_traits.viewKind); }

void CPanelFamilyView::TakePanelFromContext()
{
    if (const CContext* place = GetViewContext(); place && place->item >= 1)
        m_panel = place->item;
    if (m_panel > PanelCount())
        m_panel = 1;
    // The place names the panel shown (Edit Alpha and Go Back read it).
    if (CContext* place = GetViewContext())
        place->item = m_panel;
}

void CPanelFamilyView::OnUpdate(DocumentObserver*, int hint, int) { OnUpdate(hint, 0); }

// ---------------------------------------------------------------- panel selectors

void CPanelFamilyView::FillPanelList()
{
    const CIntercom& icom = CIntercom::Current();
    const bool withFrames = icom.HasCapability(m_traits.framesCapability);
    const int n = PanelCount();
    m_panelNumberCombo->ResetContent();
    m_panelNameCombo->ResetContent();
    for (int i = 1; i <= n; ++i) {
        m_panelNumberCombo->AddItem(i, QString::fromStdString(PanelNumberText(i, n, icom.FrameCount(), withFrames)));
        m_panelNameCombo->AddItem(i, QString::fromStdString(PanelName(i, n, icom.FrameCount(), withFrames)));
    }
    if (m_traits.sortNames)
        m_panelNameCombo->SortByText(0, m_panelNameCombo->count() - 1);
    SelectPanelCombos();
    UpdatePanelSelectors();
    if (m_panelNameCombo->WidthForEntries() != m_nameComboNeeds)
        RelayOut();
}

int CPanelFamilyView::NameComboWidth(int designed)
{
    m_nameComboNeeds = m_panelNameCombo->WidthForEntries();
    return std::max(designed, m_nameComboNeeds);
}

void CPanelFamilyView::UpdatePanelSelectors()
{
    const UserRights& rights = CurrentRights();
    for (CZunComboBoxEx* combo : {m_panelNumberCombo, m_panelNameCombo}) {
        for (int i = 0; i < combo->count(); ++i) {
            const int panel = combo->GetItemValue(i);
            combo->SetItemMark(i, IsPanelChanged(panel));
            combo->SetItemGrayed(i, rights.IsItemRestrictedInTable(panel, m_traits.restrictionTable));
        }
        combo->update();
    }
}

void CPanelFamilyView::FocusMainControl()
{
    // Operators who list by number start in the number combo, the others by name.
    if (CurrentAlphaPreferences().AlphaSortMode == 3)
        m_panelNumberCombo->setFocus();
    else
        m_panelNameCombo->setFocus();
}

void CPanelFamilyView::SelectPanelCombos()
{
    SelectComboValue(m_panelNumberCombo, m_panel);
    SelectComboValue(m_panelNameCombo, m_panel);
}

void CPanelFamilyView::ShowLamp(bool on)
{
    m_lampOn = on;
    m_lamp->SetCell(0, 0, on ? 1 : 0);
    m_lamp->update();
}

bool CPanelFamilyView::GoToPanel(int panel)
{
    if (panel == m_panel || panel < 1 || panel > PanelCount())
        return false;
    CContext* place = GetViewContext();
    if (place)
        CurrentListViewFrame().PushHistory(*place);
    m_panel = panel;
    if (place)
        place->item = panel;
    return true;
}

void CPanelFamilyView::SelectPanel(int panel)
{
    // The combos show the shown panel until the choice is taken.
    SelectPanelCombos();
    if (GoToPanel(panel))
        RereadPanel();
}

void CPanelFamilyView::StepPanel(bool forwards)
{
    if (!IsTypingHeld() && GoToPanel(m_panel + (forwards ? 1 : -1)))
        ShowSteppedPanel();
}

void CPanelFamilyView::RereadPanel()
{
    RequestPanelData();
    RefreshScreen();
}

void CPanelFamilyView::CancelPanelChanges(int messageId, int allItemsId)
{
    CDlgConfirmUndoChanges dialog(this);
    dialog.SetMessageStringId(messageId);
    dialog.SetCheckCaptionStringId(allItemsId);
    if (dialog.DoModal() != CDlgConfirmUndoChanges::kIdContinue)
        return;
    const bool all = dialog.AllItems();
    for (int panel = all ? 1 : m_panel; panel <= (all ? PanelCount() : m_panel); ++panel)
        ClearPanelChanges(panel);
    RereadPanel();
    UpdatePanelSelectors();
}

bool CPanelFamilyView::IsTypingHeld() const
{
    const auto* edit = qobject_cast<const CPanelAssnEdit*>(QApplication::focusWidget());
    return edit && edit->IsTypingPending();
}

// ---------------------------------------------------------------- the link

void CPanelFamilyView::RequestPanelData()
{
    CMEROComm* comm = m_link.Comm();
    ListViewFrame& frame = CurrentListViewFrame();
    // One round of requests at a time: the link says when it went out.
    if (!comm || frame.AppMode() != kAppModeOnline || frame.AreItemsRequested() || frame.AreRequestsSuspended())
        return;
    comm->SetStatusDeviceKind(kStatusPollTarget);
    QueuePanelReads(*comm);
    if (comm->AreManagersBuilt())
        comm->RequestItem(uint32_t(m_panel - 1), kMachineStatusSlot);
    comm->WakeThread();
    frame.SetItemsRequested();
    m_link.PostImmediateTick();
}

bool CPanelFamilyView::IsFullRefreshOutstanding() const
{
    // The frame's own refresh state, the one its "refresh finished" follows:
    // the link's upload flag is cleared by the worker only after the last
    // answer, so a view that asked the link could take that message for one
    // sent while the refresh still ran and leave the combos unfilled.
    return m_link.IsFullRefreshUnderWay();
}

void CPanelFamilyView::mousePressEvent(QMouseEvent* event)
{
    // A click on the background puts a picked-up assignment down.
    if (event->button() == Qt::LeftButton)
        CAssnEdit::EndPickMode();
    CZunFormView::mousePressEvent(event);
}

void CPanelFamilyView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        CZunFormView::timerEvent(event);
        return;
    }
    if (IsRefreshPending()) {
        SetRefreshPending(false);
        RequestPanelData();
    }
}

// ---------------------------------------------------------------- commands and messages

bool CPanelFamilyView::ClaimsCommand(int commandId) const
{
    switch (commandId) {
    case kCmdNextPanel: case kCmdPreviousPanel: case kCmdChoose: case kCmdSearch: return true;
    default: return CZunFormView::ClaimsCommand(commandId);
    }
}

CZunFormView::CommandState CPanelFamilyView::UpdateCommand(int commandId)
{
    CommandState state;
    state.decided = true;
    switch (commandId) {
    case kCmdNextPanel: state.enabled = m_panel < PanelCount(); break;
    case kCmdPreviousPanel: state.enabled = m_panel > 1; break;
    case kCmdSearch: state.enabled = m_selectedKey != nullptr && !IsSearchRestricted(); break;
    default: return CZunFormView::UpdateCommand(commandId);
    }
    return state;
}

bool CPanelFamilyView::OnCommand(int commandId)
{
    switch (commandId) {
    case kCmdNextPanel: StepPanel(true); return true;
    case kCmdPreviousPanel: StepPanel(false); return true;
    case kCmdSearch:
        if (m_selectedKey && !IsSearchRestricted())
            CurrentListViewFrame().SetSearchItem(m_selectedKey->Assignment());
        return true;
    default: return CZunFormView::OnCommand(commandId);
    }
}

intptr_t CPanelFamilyView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // A half-typed key entry is committed before a paste replaces the panel;
    // a refused one leaves the paste undone.
    if ((msg == Msg::Paste || msg == Msg::PasteSpecial) && wParam != 0)
        if (auto* key = qobject_cast<CPanelAssnEdit*>(QApplication::focusWidget());
            key && isAncestorOf(key) && !key->CommitTypedText())
            return 0;
    switch (msg) {
    case 0x8401:
        if (!CurrentListViewFrame().IsActiveView(this) || InPrintPreview())
            return 0;
        if (wParam == 9) {
            // The names are read again by a full refresh still under way or
            // waiting; the one that ends it says so again.
            if (!IsFullRefreshOutstanding())
                FillPanelList();
        } else if (wParam == 1025) {
            SetRefreshPending(true);
            RefreshScreen();
        }
        return 0;
    case 0x8409:
        RefreshScreen();
        UpdatePanelSelectors();
        return 0;
    case 0x8410: CancelChanges(); return 0;
    case 0x8411: return IsPanelChanged(m_panel) ? 1 : 0;
    case CtlMsg::Command: return OnCommand(int(wParam)) ? 1 : 0; // Ctrl+Enter in a key
    case 0x8421:
        // Only a key of this view moves the focus.
        for (CPanelAssnEdit* edit : m_allKeys)
            if (reinterpret_cast<intptr_t>(edit) == lParam)
                MoveByArrow(edit, int(wParam));
        return 0;
    default: return CZunFormView::OnPrivateMessage(msg, wParam, lParam);
    }
}

int CPanelFamilyView::GetSelectedResource(int, const CContext& place)
{
    if (!m_selectedKey)
        return -1;
    const KeyAssn assignment = m_selectedKey->Assignment();
    int kind = place.kind;
    // The port lists of every kind select among the ports.
    if (kind == 34 || kind == 38 || kind == 39 || kind == 61 || kind == 76)
        kind = ItemKind::Port;
    return assignment.assnClass == kind ? assignment.number : -1;
}

// ---------------------------------------------------------------- drag and drop

CPanelAssnEdit* CPanelFamilyView::KeyAt(const QPoint& point) const
{
    for (CPanelAssnEdit* edit : m_allKeys)
        if (edit->isVisible() && edit->geometry().contains(point))
            return edit;
    return nullptr;
}

void CPanelFamilyView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CPanelFamilyView::dragMoveEvent(QDragMoveEvent* event)
{
    KeyAssn dragged;
    AnswerPanelDrag(*event, AcceptsDrop(event->mimeData(), KeyAt(event->position().toPoint()), dragged));
}

void CPanelFamilyView::dropEvent(QDropEvent* event)
{
    CPanelAssnEdit* target = KeyAt(event->position().toPoint());
    KeyAssn dragged;
    const int effect = AcceptPanelDrop(*event, target, AcceptsDrop(event->mimeData(), target, dragged));
    if (effect != PanelDrop::None)
        DropOnKey(effect, *target, dragged);
}

void CPanelFamilyView::PlaceBlock(std::vector<ControlPlace>& places, int width, int height)
{
    QRect block;
    for (const auto& [widget, rect] : places)
        block |= rect;
    // Centred in the room, placed unscrolled: the form view scrolls it.
    SetScrollSizes(block.size());
    const int dx = std::max(0, (width - block.width()) / 2) - block.left();
    const int dy = std::max(0, (height - block.height()) / 2) - block.top();
    for (auto& [widget, rect] : places)
        widget->setGeometry(rect.translated(dx, dy));
}
