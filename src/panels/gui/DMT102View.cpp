/*
 * Presents one panel's 64 keys, one mode at a time, and writes the operator's changes back to the
 * panel object in the document. The shown mode lives in that object: RefreshScreen and
 * QueuePanelReads both load m_shownMode from it, and SelectMode stores it there before calling
 * either. Opening the view or receiving a document update requests data and then redraws from the
 * document, so the controls hold no state of their own that must be merged. Each edit made here
 * takes its undo record before touching the panel and hands it to the frame afterwards, then
 * refreshes the change marks on the panel selectors.
 */
#include "panels/gui/DMT102View.h"

#include <algorithm>
#include <vector>

#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "model/DocViewSupport.h"
#include "model/SystemDesc.h"
#include "comm/MEROComm.h"
#include "panels/DMT102.h"
#include "panels/PanelKeyRules.h"
#include "panels/gui/DlgDMTSetup.h"
#include "panels/gui/PanelViewSupport.h"
#include "platform/Profile.h"
#include "platform/UserPrompt.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/Help.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"

namespace {

constexpr int kCmdNextMode = 1473, kCmdPreviousMode = 1474;
constexpr int kCmdChoose = 20024;
constexpr int kCmdFocusMain = 32874;
constexpr int kCapabilityModeEnables = 40;
constexpr int kCapabilityFrames = 70;
// The panels' restriction table.
constexpr int kPanelRestrictionTable = 14;
// Request slots: key values of mode m at 181 + 2m, its active page at 182 + 2m.
constexpr int kKeySlotBase = 181, kPageSlotBase = 182, kModeEnableSlot = 187;
// Device type codes of a DMT-102 in the machine status.
constexpr int kFirstDmtType = 18, kLastDmtType = 27;
// The palette's panel mode.
constexpr int kPalettePanelMode = 1;

// These four tables run in parallel and are indexed by mode, 0 to 2. A new or reordered mode has
// to change in each of them at the same position, or a mode would be checked against another
// mode's right.
const char* const kModeNames[CDMT102::kModes] = {"Input/Output Gains", "RWS", "PLV"};
const char* const kAssignRights[CDMT102::kModes] = {"DMT.Trim.Assigns", "DMT.RWS.Assigns", "DMT.PLV.Assigns"};
const char* const kEnableRights[CDMT102::kModes] = {"DMT.Trim.Mode.Enable", "DMT.RWS.Mode.Enable",
                                                    "DMT.PLV.Mode.Enable"};
const char* const kSetupRights[CDMT102::kModes] = {"DMT.Trim.Setup.Page", "DMT.RWS.Setup.Page",
                                                   "DMT.PLV.Setup.Page"};

// Keeps a mode usable as an array index. Anything outside 0..2 becomes 0, so a stored mode of 3,
// or a large unsigned value that turns negative in the cast to int, shows the first mode instead
// of reading past the tables.
int ModeIndex(int mode) { return mode >= 0 && mode < CDMT102::kModes ? mode : 0; }

// A dropped-down list keeps the user's place.
void SelectValue(CZunComboBox* combo, int value)
{
    if (combo->view() && combo->view()->isVisible())
        return;
    // The match is on the item's value, not its position. A value that is not in the list leaves
    // the current selection as it was.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->ItemValue(i) == value) {
            combo->setCurrentIndex(i);
            return;
        }
}

} // namespace

bool CDMT102View::s_fullRead = true;

CDMT102View::CDMT102View(CMEROeditDoc& doc, ResourceViewLink link, std::function<CKeyAssnGrid*()> palette,
                         QWidget* parent)
    : CPanelFamilyView({kViewKind, kPanelRestrictionTable, kCapabilityFrames, false}, doc, std::move(link),
                       std::move(palette), parent),
      m_alphaLength(CIntercom::Current().GetAlphaSize())
{
    m_titleStringId = PanelStr::DmtTitle;
    BuildControls();
}

void CDMT102View::BuildControls()
{
    const QFont keyFont = KeyFont();
    BuildPanelChooser(QStringLiteral("DMT-102"), kPanelGroupId, kPanelNumberComboId, kPanelNameComboId, kLampId);
    m_modeGroup = new QGroupBox(QStringLiteral("Mode"), this);
    SetControlId(m_modeGroup, kModeGroupId);
    m_modeCombo = new CZunComboBox(this, kModeComboId);
    m_enabledBox = new CZunCheckBox(QStringLiteral(" Enabled"), this, kEnabledBoxId);
    m_changeSetup = new QPushButton(QStringLiteral("Change Setup..."), this);
    SetControlId(m_changeSetup, kChangeSetupId);
    m_modeCombo->SetExtendedUI(true);
    for (int page = 0; page < 4; ++page) {
        m_pageBoxes[size_t(page)] = new QGroupBox(QString::fromStdString(DMTPageTitle(page + 1, false)), this);
        SetControlId(m_pageBoxes[size_t(page)], kFirstPageBoxId + page);
    }
    for (int column = 0; column < 16; ++column) {
        m_columnLabels[size_t(column)] = new QLabel(QString::number(column + 1), this);
        SetControlId(m_columnLabels[size_t(column)], kFirstColumnLabelId + column);
        m_columnLabels[size_t(column)]->setAlignment(Qt::AlignCenter);
    }
    // The index i becomes both the control id offset and edit->key. Page and column are later
    // derived from it by dividing by 16, so m_keys must stay in this order: key 37 is page index
    // 2, column index 5.
    for (int i = 0; i < 64; ++i) {
        auto* edit = new CDMTAssnEdit(m_doc, *this, this, kFirstKeyId + i);
        edit->key = i;
        AdoptKeyEdit(edit, keyFont);
        m_keys[size_t(i)] = edit;
    }
    MeasureKeys(keyFont);
    // QComboBox emits activated only for a choice by the user. RefreshScreen can therefore set the
    // combo through SelectValue without coming back into SelectMode.
    connect(m_modeCombo, &QComboBox::activated, this,
            [this](int index) { SelectMode(m_modeCombo->ItemValue(index)); });
    connect(m_enabledBox, &QAbstractButton::clicked, this, &CDMT102View::OnEnabledClicked);
    connect(m_changeSetup, &QPushButton::clicked, this, &CDMT102View::OnChangeSetup);
}

CDMTAssnEdit* CDMT102View::DMTKeyEdit(int index) const
{
    return index >= 0 && index < 64 ? m_keys[size_t(index)] : nullptr;
}

CDMT102* CDMT102View::PanelObject(int panel) const
{
    // Panel numbers are 1-based, and 0 stands for no panel. The result is also null when the
    // document finds no item or one of another class, so callers have to test it.
    if (panel < 1 || panel > PanelCount())
        return nullptr;
    CItemSpec spec;
    spec.kind = ItemKind::DMT102;
    spec.number = panel;
    return dynamic_cast<CDMT102*>(m_doc.FindItem(spec));
}

void CDMT102View::OnInitialUpdate()
{
    m_modeCombo->clear();
    for (int mode = 0; mode < CDMT102::kModes; ++mode)
        m_modeCombo->AddItem(QString::fromUtf8(kModeNames[mode]), mode);
    CPanelFamilyView::OnInitialUpdate();
    TakePanelFromContext();
    FillPanelList();
    // Without this capability the box is hidden, RefreshScreen leaves its state alone and
    // QueuePanelReads does not ask for the enable slot. The three checks belong together.
    if (!CIntercom::Current().HasCapability(kCapabilityModeEnables)) {
        m_enabledBox->setEnabled(false);
        m_enabledBox->hide();
    }
    // The flag is shared and cleared by whichever view queues reads first, so it is set again
    // here, before the request, to make this view's first read cover all three modes.
    s_fullRead = true;
    RequestPanelData();
    RefreshScreen();
    if (CKeyAssnGrid* palette = Palette())
        palette->SetAlphaLength(CDMTAssnEdit::kAlphaLength);
    CurrentListViewFrame().PostCommand(kCmdFocusMain);
}

void CDMT102View::OnUpdate(int hint, int)
{
    // An inactive view stops before it touches the context, so it neither requests data nor
    // redraws for this update.
    if (!CurrentListViewFrame().IsActiveView(this))
        return;
    FillPanelList();
    // The context's item carries the panel number. After a rebuild the view goes back to panel 1,
    // since the old number may no longer fit the document; an item below 1 leaves the current
    // panel in place.
    if (CContext* place = GetViewContext()) {
        if (hint == kHintDocumentRebuilt)
            place->item = 1;
        if (place->item >= 1)
            m_panel = place->item;
    }
    s_fullRead = true;
    RequestPanelData();
    RefreshScreen();
    UpdatePanelSelectors();
}

std::string CDMT102View::PanelName(int panel, int count, int frames, bool withFrames) const
{
    CSystemDesc description;
    m_doc.GetItemDescription(ItemKind::RWS, panel, description);
    return DMTPanelName(DisplayCodePageText(description.GetText()), panel, count, frames, withFrames);
}

// Looks through all three modes, not just the shown one, so a panel counts as changed even when
// the unsent edit is in a mode the operator has left. The cheap setup page and enable flags are
// tested before the keys, and the first hit ends the search.
bool CDMT102View::IsPanelChanged(int panel) const
{
    const CDMT102* dmt = PanelObject(panel);
    if (!dmt)
        return false;
    for (int mode = 0; mode < CDMT102::kModes; ++mode) {
        if (dmt->setupPageChanged[size_t(mode)] || dmt->IsModeEnableChanged(mode))
            return true;
        for (int page = 0; page < CDMT102::kPagesPerMode; ++page)
            for (int key = 0; key < CDMT102::kKeysPerPage; ++key)
                if (dmt->IsKeyChanged(page, mode, key))
                    return true;
    }
    return false;
}

bool CDMT102View::IsPanelLocked() const
{
    // Panel 0 means that none is chosen and is not looked up in the restriction table. The three
    // locks below add the right for the shown mode to this one, so the same panel can be editable
    // in one mode and locked in another.
    return m_panel != 0 && CurrentRights().IsItemRestrictedInTable(m_panel, kPanelRestrictionTable);
}

bool CDMT102View::IsKeyLocked() const
{
    return IsPanelLocked() || !CurrentRights().IsRightHeld(kAssignRights[ModeIndex(m_shownMode)]);
}

bool CDMT102View::IsEnableLocked() const
{
    return IsPanelLocked() || !CurrentRights().IsRightHeld(kEnableRights[ModeIndex(m_shownMode)]);
}

bool CDMT102View::IsSetupLocked() const
{
    return IsPanelLocked() || !CurrentRights().IsRightHeld(kSetupRights[ModeIndex(m_shownMode)]);
}

void CDMT102View::SyncPalette()
{
    if (CKeyAssnGrid* palette = Palette())
        palette->SetPanelContext(kPalettePanelMode, m_shownMode);
}

void CDMT102View::RefreshScreen()
{
    const CDMT102* dmt = PanelObject(m_panel);
    // Reloading the mode from the panel makes a change of panel bring up the mode last shown for
    // that panel. Without a panel object the view falls back to mode 0.
    m_shownMode = dmt ? int(ModeIndex(int(dmt->shownMode))) : 0;
    SelectPanelCombos();
    SelectValue(m_modeCombo, m_shownMode);
    const int active = dmt ? int(dmt->setupPage[size_t(m_shownMode)]) : 0;
    // Titles are rewritten only when the active page differs from the one drawn last.
    // m_lastActivePage starts at -1, which no page matches, so the first redraw always marks one.
    if (active != m_lastActivePage)
        for (int page = 0; page < 4; ++page) {
            const QString title = QString::fromStdString(DMTPageTitle(page + 1, page == active));
            if (m_pageBoxes[size_t(page)]->title() != title)
                m_pageBoxes[size_t(page)]->setTitle(title);
        }
    const bool keyLock = IsKeyLocked();
    const UserRights& rights = CurrentRights();
    for (CDMTAssnEdit* edit : m_keys) {
        edit->RefreshFromDocument();
        // Key 37 is asked for as column 5 of page 2 in the shown mode. The flag tells whether the
        // key has a pending change, independent of the value it shows.
        edit->SetPendingChangeLook(m_doc.IsDMT102KeyFlagSet(m_panel, edit->key % 16, edit->key / 16, m_shownMode) != 0);
        edit->SetLocked(keyLock);
        // Read-only is wider than locked: in the view or server state the keys cannot be typed in,
        // yet they do not take the locked look unless a right or restriction calls for it.
        edit->setReadOnly(keyLock || IsViewOrServerState());
        const KeyAssn& assignment = edit->Assignment();
        edit->SetRestrictedLook(!assignment.IsEmpty() && rights.IsAssignmentRestricted(assignment, true));
    }
    // Stored only after the titles are compared above. OnChangeSetup also reads it, as the page
    // its dialog starts from.
    m_lastActivePage = active;
    if (CIntercom::Current().HasCapability(kCapabilityModeEnables) && dmt) {
        m_enabledBox->SetCheck(dmt->IsModeEnabled(m_shownMode) ? 1 : 0);
        m_enabledBox->SetModified(dmt->IsModeEnableChanged(m_shownMode));
        m_enabledBox->SetReadOnly(IsEnableLocked());
    }
    const int status = PanelDeviceStatus(m_doc, m_panel);
    // Bit 7 and the low seven bits of the status are judged separately, and the lamp needs both. A
    // status of 0x92 has the bit set and type 18, so it lights; 0x12 has the same type without the
    // bit and stays dark, as does 0x9C, whose type 28 is past the range.
    const int type = status & 0x7F;
    ShowLamp((status & 0x80) && type >= kFirstDmtType && type <= kLastDmtType);
    SyncPalette();
}

void CDMT102View::QueuePanelReads(CMEROComm& comm)
{
    const CDMT102* dmt = PanelObject(m_panel);
    m_shownMode = dmt ? ModeIndex(int(dmt->shownMode)) : 0;
    // The request counts panels from 0, while m_panel counts from 1.
    const uint32_t item = uint32_t(m_panel - 1);
    // A full read is used up by the first call: the flag is cleared here, and later calls ask for
    // the shown mode alone until something sets it again. The slots come in pairs, so mode 0 uses
    // 181 and 182, mode 1 uses 183 and 184, and mode 2 uses 185 and 186, just below the enable
    // slot.
    if (s_fullRead) {
        s_fullRead = false;
        for (int mode = 0; mode < CDMT102::kModes; ++mode) {
            comm.RequestItem(item, kKeySlotBase + 2 * mode);
            comm.RequestItem(item, kPageSlotBase + 2 * mode);
        }
    } else {
        comm.RequestItem(item, kKeySlotBase + 2 * m_shownMode);
        comm.RequestItem(item, kPageSlotBase + 2 * m_shownMode);
    }
    if (CIntercom::Current().HasCapability(kCapabilityModeEnables))
        comm.RequestItem(item, kModeEnableSlot);
}

void CDMT102View::RereadPanel()
{
    // Set before the base call, so that reads queued from there cover every mode.
    s_fullRead = true;
    CPanelFamilyView::RereadPanel();
}

void CDMT102View::SelectMode(int mode)
{
    UpdatePanelSelectors();
    // Choosing the mode already shown ends here, without a new request or redraw.
    if (mode == m_shownMode || mode < 0 || mode >= CDMT102::kModes)
        return;
    m_shownMode = mode;
    // The shown mode is a view setting kept with the panel: no modified mark, no undo.
    if (CDMT102* dmt = PanelObject(m_panel))
        dmt->shownMode = uint32_t(mode);
    // The panel must already hold the new mode at this point. QueuePanelReads and RefreshScreen
    // both take m_shownMode from it, and would otherwise switch the view straight back to the old
    // mode.
    RequestPanelData();
    RefreshScreen();
}

void CDMT102View::OnEnabledClicked()
{
    // A refused click still redraws, because that sets the box back to the flag stored in the
    // panel.
    if (IsViewOrServerState() || IsEnableLocked()) {
        RefreshScreen();
        return;
    }
    // The record captures the panel as it is now, so it has to be made before the bit is set. It
    // is pushed only when the document reports success; otherwise it is simply dropped.
    auto undo = MakeDMTUndo(m_doc, m_panel);
    if (m_doc.SetDMT102Bit(m_panel, m_shownMode, m_enabledBox->GetCheck(), 1))
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    if (const CDMT102* dmt = PanelObject(m_panel))
        m_enabledBox->SetModified(dmt->IsModeEnableChanged(m_shownMode));
    UpdatePanelSelectors();
}

void CDMT102View::OnChangeSetup()
{
    if (IsViewOrServerState())
        return;
    CDlgDMTSetup dialog(m_lastActivePage, IsSetupLocked(), this);
    // The lock is tested a second time because exec runs its own event loop, and rights or the
    // panel's restriction may have changed while the dialog was open.
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedPage() == m_lastActivePage || IsSetupLocked())
        return;
    auto undo = MakeDMTUndo(m_doc, m_panel);
    CDMT102* dmt = PanelObject(m_panel);
    // The panel is looked up after the dialog closes and its stored page is compared again, so a
    // page that already equals the choice leaves no change flag and no undo record.
    if (dmt && dmt->setupPage[size_t(m_shownMode)] != uint32_t(dialog.SelectedPage())) {
        dmt->setupPage[size_t(m_shownMode)] = uint32_t(dialog.SelectedPage());
        dmt->setupPageChanged[size_t(m_shownMode)] = 1;
        dmt->SetModified();
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
    }
    RefreshScreen();
    UpdatePanelSelectors();
}

void CDMT102View::CancelChanges()
{
    CancelPanelChanges(PanelStr::CancelDmt, PanelStr::CancelAllDmts);
}

void CDMT102View::ClearPanelChanges(int panel)
{
    if (CDMT102* dmt = PanelObject(panel))
        dmt->ClearChanges();
}

bool CDMT102View::ClaimsCommand(int commandId) const
{
    switch (commandId) {
    case kCmdNextMode: case kCmdPreviousMode: return true;
    default: return CPanelFamilyView::ClaimsCommand(commandId);
    }
}

CZunFormView::CommandState CDMT102View::UpdateCommand(int commandId)
{
    CommandState state;
    state.decided = true;
    switch (commandId) {
    // The modes do not wrap around. At mode 0 only the next command is enabled, at mode 1 both
    // are, and at mode 2 only the previous one.
    case kCmdNextMode: state.enabled = m_shownMode < 2; break;
    case kCmdPreviousMode: state.enabled = m_shownMode > 0; break;
    case kCmdChoose: state.enabled = m_selectedKey && !IsViewOrServerState() && !IsKeyLocked(); break;
    default: return CPanelFamilyView::UpdateCommand(commandId);
    }
    return state;
}

bool CDMT102View::OnCommand(int commandId)
{
    switch (commandId) {
    case kCmdNextMode:
    case kCmdPreviousMode: {
        // While typing is held the command counts as handled but the mode stays. Returning true
        // also keeps it from being passed on to the base class.
        if (IsTypingHeld())
            return true;
        const int next = m_shownMode + (commandId == kCmdNextMode ? 1 : -1);
        if (next >= 0 && next < CDMT102::kModes)
            SelectMode(next);
        return true;
    }
    case kCmdChoose: ChooseSelectedKeyAssignment(); return true;
    default: return CPanelFamilyView::OnCommand(commandId);
    }
}

void CDMT102View::MoveByArrow(CPanelAssnEdit* edit, int direction)
{
    // The cast relies on the keys of this view being created in BuildControls as CDMTAssnEdit.
    auto* from = static_cast<CDMTAssnEdit*>(edit);
    const int target = DMTArrowTarget(from->key, direction);
    CDMTAssnEdit* to = DMTKeyEdit(target);
    // A target outside 0..63 gives a null edit, and a hidden or disabled one is skipped too; in
    // both cases the focus stays where it is.
    if (to && to->isVisible() && to->isEnabled()) {
        to->setFocus(Qt::TabFocusReason);
        to->selectAll();
    }
}

void CDMT102View::FocusSecondaryControl() { m_keys[0]->setFocus(); }

int64_t CDMT102View::MapHelpId(int64_t helpId)
{
    // The keys share one topic; the page boxes and column labels have none.
    static constexpr ViewHelpRun kRuns[] = {
        {kFirstKeyId, kFirstKeyId + 63, kFirstKeyId},
        {kFirstPageBoxId, kFirstPageBoxId + 3, 0},
        {kFirstColumnLabelId, kFirstColumnLabelId + 15, 0},
    };
    return MapViewControlHelpId(helpId, kRuns);
}

// ---------------------------------------------------------------- clipboard

int CDMT102View::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisteredClipboardFormats().IdOf("Intercom DMT-102") : 0;
}

size_t CDMT102View::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CDMT102::kRecordSize : 0; }

int CDMT102View::CopyToBuffer(int formatIndex, std::span<uint8_t> buffer)
{
    // Returns the number of bytes written, with 0 for an unknown format, a missing panel or a
    // record that could not be encoded.
    CDMT102* dmt = PanelObject(m_panel);
    if (formatIndex != 0 || !dmt || !dmt->Encode(buffer, 0, 0, CIntercom::Current()))
        return 0;
    return int(CDMT102::kRecordSize);
}

bool CDMT102View::CanPaste(int formatIndex) { return formatIndex == 0 && !IsViewOrServerState(); }

bool CDMT102View::PasteFromClipboard(int formatIndex, std::span<const uint8_t> data)
{
    CDMT102* dmt = PanelObject(m_panel);
    // The size test must come before the decode, since taking the first kRecordSize bytes of a
    // shorter span is undefined. Longer data is accepted and its tail ignored.
    if (formatIndex != 0 || !dmt || IsViewOrServerState() || data.size() < CDMT102::kRecordSize)
        return false;
    auto undo = MakeDMTUndo(m_doc, m_panel);
    // The decode itself refuses a panel the user may not change.
    dmt->Decode(data.first(CDMT102::kRecordSize), 0, ItemKind::DMT102, m_panel, 0, 1, CIntercom::Current());
    CurrentListViewFrame().PushUndoRecord(std::move(undo));
    RefreshScreen();
    UpdatePanelSelectors();
    return true;
}

// ---------------------------------------------------------------- drag and drop

bool CDMT102View::AcceptsDrop(const QMimeData* mime, CPanelAssnEdit* target, KeyAssn& dragged) const
{
    // Both the view's lock and the target's own state are checked, and dragged is written only
    // when the drop is accepted.
    if (!target || IsKeyLocked() || target->isReadOnly() || target->IsLocked())
        return false;
    const std::optional<KeyAssn> key = DraggedPanelKey(mime);
    if (!key)
        return false;
    dragged = *key;
    return true;
}

void CDMT102View::DropOnKey(int effect, CPanelAssnEdit& target, const KeyAssn& dragged)
{
    // The row is the page row of sixteen that holds the key.
    const int key = static_cast<CDMTAssnEdit&>(target).key;
    // Integer division finds the row start: key 37 gives 32, so the row is keys 32 to 47 and the
    // target is position 5 in it. A drop therefore never reaches into another setup page.
    const int first = key / 16 * 16;
    std::array<CPanelAssnEdit*, 16> row;
    for (int k = 0; k < 16; ++k)
        row[size_t(k)] = m_keys[size_t(first + k)];
    // The undo record is built as an argument, before RunPanelDrop starts, so it holds the keys as
    // they were before the drop.
    RunPanelDrop(effect, row, key % 16, dragged, MakeDMTUndo(m_doc, m_panel));
    RefreshScreen();
    UpdatePanelSelectors();
}

// ---------------------------------------------------------------- layout

int CDMT102View::RecalcLayout(int, int, int width, int height, int state)
{
    // The 40 is what the row needs besides its keys: 8 on the left, 16 of extra gaps between the
    // groups of four, and 16 on the right. A width of 1000 gives a step of 60, which puts column 4
    // at 252, column 8 at 500 and column 15 at 924. In a narrow window the step stops at one more
    // than the key width, so keys never overlap and the block may become wider than the window.
    const int step = std::max((width - 40) / 16, m_keyWidth + 1);
    auto columnX = [&](int c) { return 8 + c * step + (c >= 4 ? 4 : 0) + (c >= 8 ? 8 : 0) + (c >= 12 ? 4 : 0); };
    const int blockWidth = columnX(15) + m_keyWidth + 16;
    // Places from the block's top left corner; the block is centred at the end.
    std::vector<ControlPlace> places;
    // Panel and mode choosers above the pages, below their groups' titles;
    // the lamp keeps the size of its bitmap cell.
    const int comboWidth = 5 * m_keyWidth / 2;
    // The larger of the two title heights is used for both groups, so that their combos stand on
    // one line.
    const int comboY = std::max(GroupContentTop(*m_panelGroup), GroupContentTop(*m_modeGroup));
    const QSize lamp = m_lamp->minimumSize();
    // The row is as high as its tallest control, which keeps the group frames around the box and
    // button when the font makes them taller than a key.
    const int rowHeight = std::max({m_keyHeight, lamp.height(), m_enabledBox->sizeHint().height(),
                                    m_changeSetup->sizeHint().height()});
    const int groupHeight = comboY + rowHeight + 8;
    const int nameLeft = 16 + comboWidth;
    const int nameWidth = NameComboWidth(3 * comboWidth / 2);
    const int lampLeft = nameLeft + nameWidth + 8;
    const int panelWidth = std::max(lampLeft + lamp.width() + 8, GroupTitleWidth(*m_panelGroup));
    places.push_back({m_panelGroup, QRect(0, 0, panelWidth, groupHeight)});
    places.push_back({m_panelNumberCombo, QRect(8, comboY, comboWidth, m_keyHeight)});
    places.push_back({m_panelNameCombo, QRect(nameLeft, comboY, nameWidth, m_keyHeight)});
    places.push_back({m_lamp, QRect(lampLeft, comboY + (m_keyHeight - lamp.height()) / 2, lamp.width(), lamp.height())});
    // The mode combo, the enable box and the setup button side by side,
    // each as wide as it needs at the view's font.
    const int modeX = panelWidth + 16;
    const int enabledX = modeX + 16 + 3 * comboWidth / 2;
    const QSize enabled = m_enabledBox->sizeHint();
    const int setupX = enabledX + enabled.width() + 8;
    const QSize setup = m_changeSetup->sizeHint();
    // The group normally stretches to the right edge of the key block. When the block is narrow,
    // the room its controls or its title need wins, and the group sticks out past the keys.
    const int modeWidth = std::max({blockWidth - modeX, setupX + setup.width() + 8 - modeX, GroupTitleWidth(*m_modeGroup)});
    places.push_back({m_modeGroup, QRect(modeX, 0, modeWidth, groupHeight)});
    places.push_back({m_modeCombo, QRect(modeX + 8, comboY, 3 * comboWidth / 2, m_keyHeight)});
    places.push_back({m_enabledBox, QRect(enabledX, comboY + (m_keyHeight - enabled.height()) / 2, enabled.width(),
                                          enabled.height())});
    places.push_back({m_changeSetup, QRect(setupX, comboY + (m_keyHeight - setup.height()) / 2, setup.width(),
                                           setup.height())});
    // The column numbers over the pages, each page's keys below its title.
    const int labelHeight = m_columnLabels[0]->sizeHint().height();
    const int labelTop = groupHeight + 4;
    const int top = labelTop + labelHeight + 2;
    // Measured on the first page box and applied to all four, so the pages share one height and
    // the keys sit equally far below each title.
    const int keyTop = GroupContentTop(*m_pageBoxes[0]);
    const int pageHeight = keyTop + m_keyHeight + 8;
    for (int c = 0; c < 16; ++c)
        places.push_back({m_columnLabels[size_t(c)], QRect(columnX(c), labelTop, m_keyWidth, labelHeight)});
    for (int page = 0; page < 4; ++page) {
        const int y = top + page * (pageHeight + 4);
        places.push_back({m_pageBoxes[size_t(page)], QRect(0, y, blockWidth, pageHeight)});
        // Keys and column labels both take their x from columnX, which keeps each number above its
        // keys.
        for (int c = 0; c < 16; ++c)
            places.push_back({m_keys[size_t(page * 16 + c)], QRect(columnX(c), y + keyTop, m_keyWidth, m_keyHeight)});
    }
    // The block is what the controls cover, the mode group's width included.
    PlaceBlock(places, width, height);
    // The page boxes and the key edits are siblings, so the boxes go to the bottom of the stacking
    // order and cannot cover the keys inside them.
    for (QGroupBox* box : m_pageBoxes)
        box->lower();
    return state;
}

void CDMT102View::PrintView(QPrinter& printer) { PrintReport(printer); }
