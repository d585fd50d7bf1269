/*
 * Lists ports with their input and output trims and lets the operator set or reset them, either as
 * changes kept in the document or as real-time changes sent at once. StoreLevel and RecordUndo
 * both ask SendsAtOnce, so a change sent at once leaves no undo record. The unity references and
 * limits set in OnInitialUpdate feed the row text and the level drop-down. The real-time choice
 * and the non-unity flag are static, so trim views share them and they outlast a single view.
 */
#include "resources/gui/TrimView.h"

#include <climits>

#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "resources/GainViewRules.h"
#include "resources/GainViewStrings.h"
#include "resources/gui/RealTimeChanges.h"
#include "resources/gui/ViewMenus.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCapRealTimeTrims = 42;
// The request slot of code 71 (one port's trims).
constexpr int kTrimSlot = 154;
// A snapshot of all ports' trims, made by the document.
constexpr int kSpecColumn = 3;

} // namespace

// Returned by reference so that callers can change it: UpdateRealTimeBox clears it, and OnRealTime
// hands it to OnRealTimeBoxToggled. It starts false with each run of the program.
bool& CTrimView::RealTimeFlag()
{
    static bool flag = false;
    return flag;
}

std::unique_ptr<CContextMenu> CTrimView::NewContextMenu(const ContextMenuOwner& owner)
{
    return std::make_unique<CTrimViewMenu>(owner);
}

bool& CTrimView::NonUnityFlag()
{
    static bool flag = false;
    return flag;
}

// The link is moved into the base class, so the methods here use m_link and the parameter must not
// be read in the body.
CTrimView::CTrimView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CVolumeView(kViewId, doc, std::move(link), parent)
{
    m_itemKind = ItemKind::InputOutputGains;
    DeselectAllButton()->setText(tr("&De-select All")); // this form's mnemonic is D
    // The view shows the ports together, not one at a time, so there is no browse frame and no
    // browsed item.
    m_hasBrowse = false;
    m_browsedItem = 0;
    m_titleStringId = GvStr::TrimTitle;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    m_realTimeBox = new CZunCheckBox(tr(" Real-Time Changes"), m_optionsGroup, kRealTime);
    m_realTimeBox->SetTrackModified(false);
    // clicked follows the user's action and not a check state set by code, so restoring the box
    // does not run OnRealTime.
    connect(m_realTimeBox, &QAbstractButton::clicked, this, [this] { OnRealTime(); });
    AddLevelButton(new QPushButton(tr("Set Input Gain"), this), kSetFirst);
    AddLevelButton(new QPushButton(tr("Set Output Gain"), this), kSetSecond);
    AddLevelButton(new QPushButton(tr("Reset Input Gain"), this), kResetFirst);
    AddLevelButton(new QPushButton(tr("Reset Output Gain"), this), kResetSecond);

    List()->SetControlId(ListViewIds::kList);
    List()->SetColumnCount(4);
    List()->SetColumnFormat(0, 386, 0, QStringLiteral("Port"));
    List()->SetColumnFormat(1, 2, 0, QStringLiteral("Alpha"));
    List()->SetColumnFormat(2, 1026, 0, QStringLiteral("Input Gain"));
    List()->SetColumnFormat(3, 1026, 0, QStringLiteral("Output Gain"));
}

void CTrimView::OnInitialUpdate()
{
    const CIntercom& icom = CIntercom::Current();
    const int nominal = GainViewRules::NominalTrimUnity(icom);
    // With absolute trims both columns are measured from the nominal unity, otherwise each from
    // its own. If nominal is 36 and the input unity 40, a raw input trim of 40 is four steps above
    // its reference in the first case and exactly at it in the second.
    if (CurrentPreferences().advanced.ShowAbsoluteTrims) {
        m_unity1 = m_unity2 = nominal;
    } else {
        m_unity1 = icom.unityInputTrim;
        m_unity2 = icom.unityOutputTrim;
    }
    // The level drop-down counts from nominal in both cases. These values are set before the base
    // update because FillLevelCombo and GetLevelText read them.
    m_comboUnity = nominal;
    m_max = icom.maxTrim;
    m_min = icom.minTrim;
    m_realTimeBox->SetCheck(RealTimeFlag() ? 1 : 0);
    UpdateRealTimeBox();
    CVolumeView::OnInitialUpdate();
    List()->setFocus();
}

void CTrimView::OnUpdate(int hint, int hintObject)
{
    CVolumeView::OnUpdate(hint, hintObject);
    if (hint != 4)
        UpdateRealTimeBox();
}

void CTrimView::UpdateRealTimeBox()
{
    // Without the capability the shared flag is cleared as well as the box, so a choice made
    // earlier cannot keep StoreLevel in real-time mode. In file mode the box is just disabled and
    // the flag keeps its value.
    if (CIntercom::Current().HasCapability(kCapRealTimeTrims)) {
        m_realTimeBox->show();
        m_realTimeBox->setEnabled(Frame().AppMode() != kAppModeFile);
    } else {
        m_realTimeBox->hide();
        m_realTimeBox->setEnabled(false);
        RealTimeFlag() = false;
        m_realTimeBox->SetCheck(0);
    }
}

// Calls the list view's loading directly and so passes over CVolumeView.
void CTrimView::LoadItems() { CListView::LoadItems(); }

void CTrimView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    // Ports count from 1 here and from 0 in the request: port 1 is asked for as 0.
    if (comm && comm->IsOpen() && item >= 1)
        comm->RequestItem(uint32_t(item - 1), kTrimSlot);
}

// 1 selects the input trim, other values the output trim; StoreLevel uses the same convention.
int CTrimView::GetLevel(int item, int which)
{
    return which == 1 ? Document().GetTrimIn(item) : Document().GetTrimOut(item);
}

bool CTrimView::GetLevelText(int item, std::string& text)
{
    const int in = GetLevel(item, 1);
    const int out = GetLevel(item, 0);
    // With the non-unity option on, a port is left without text when both trims are at their
    // references. With references 36 and 36, the pair 36 and 40 is still shown.
    if (m_nonUnityOnly && in == m_unity1 && out == m_unity2)
        return false;
    // The tab separates the input gain column from the output gain column.
    text = GainViewRules::TrimCell(in, m_unity1) + '\t' + GainViewRules::TrimCell(out, m_unity2);
    return true;
}

bool CTrimView::HasLevelChange(int item) { return Document().IsTrimModified(item) != 0; }

bool CTrimView::IsItemModified(int item) { return HasLevelChange(item); }

void CTrimView::FillLevelCombo()
{
    // Every raw value from the loudest down, counted from the family's unity.
    m_levelCombo->clear();
    // Stays at the first entry, the loudest, if unity lies outside the limits. With a maximum of
    // 3, a minimum of 0 and unity 1, the entries are 3, 2, 1, 0 and index 2 is selected.
    int selected = 0;
    for (int value = m_max; value >= m_min; --value) {
        const int index =
            m_levelCombo->AddItem(QString::fromStdString(GainViewRules::FormatTrimDb(value, m_comboUnity)), value);
        if (value == m_comboUnity)
            selected = index;
    }
    m_levelCombo->setCurrentIndex(selected);
}

void CTrimView::StoreLevel(int item, int level, int which)
{
    CMEROeditDoc& doc = Document();
    const bool realTime = SendsAtOnce();
    // The document takes the level first, because QueueRealTimeTrim is given the port number but
    // no level.
    if (which == 1)
        doc.SetTrimIn(item, level, 1, realTime ? 0 : 1);
    else
        doc.SetTrimOut(item, level, 1, realTime ? 0 : 1);
    if (!realTime)
        return;
    CMEROComm* comm = m_link.Comm();
    if (comm && comm->IsOpen())
        comm->QueueRealTimeTrim(item);
    // Asks the frame for its timer step now, so that the queued trim does not wait for the next
    // regular one.
    m_link.PostImmediateTick();
    CResSpec spec;
    spec.kind = ItemKind::InputOutputGains;
    spec.number = item;
    // A real-time change is not kept as a pending edit, so the port's change marks are cleared
    // after the step is requested.
    if (CIcomObject* trim = doc.FindItem(spec))
        trim->ClearChanges();
}

// Asked afresh each time, since both the flag and the application mode can change while the view
// is open.
bool CTrimView::SendsAtOnce() { return RealTimeChangesApply(RealTimeFlag(), Frame().AppMode()); }

void CTrimView::RecordUndo()
{
    // Changes sent at once are not undone.
    if (SendsAtOnce())
        return;
    CItemSpec spec;
    spec.specClass = kSpecColumn;
    spec.kind = ItemKind::InputOutputGains;
    // Number 0 with this spec class takes the trims of all ports together, so one undo covers a
    // change to several selected ports.
    spec.number = 0;
    Frame().PushUndoRecord(std::make_unique<CUndoObject>(Document(), spec, nullptr, Frame().GetUndoFrame()));
}

bool CTrimView::IsViewLocked() { return !CurrentRights().IsRightHeld("Port.Analog.Gains"); }

// Hands over the test for pending changes and the way to drop them; ReloadCurrentItem(true) clears
// those of all ports.
void CTrimView::OnRealTime()
{
    OnRealTimeBoxToggled(
        RealTimeFlag(), *m_realTimeBox, GetItemCount(), [this](int port) { return HasLevelChange(port); }, GvStr::TrimRealTime1,
        GvStr::TrimRealTime2, [this] { ReloadCurrentItem(true); });
}

std::vector<int> CTrimView::SelectedPorts() const
{
    std::vector<int> ports;
    // Row keys count from 0, so key 4 is port 5. INT_MAX puts no practical limit on the number of
    // rows.
    for (int row : List()->GetSelectedItems(INT_MAX))
        ports.push_back(List()->GetRowKey(row) + 1);
    return ports;
}

// Drops the pending changes of the selected ports, or of all ports, and redraws from the document;
// it sends no request itself. The port numbers are gathered before the reload touches the rows.
void CTrimView::ReloadCurrentItem(bool all)
{
    CMEROeditDoc& doc = Document();
    std::vector<int> ports;
    if (all) {
        for (int port = 1; port <= GetItemCount(); ++port)
            ports.push_back(port);
    } else {
        ports = SelectedPorts();
    }
    for (int port : ports) {
        CResSpec spec;
        spec.kind = ItemKind::InputOutputGains;
        spec.number = port;
        if (CIcomObject* trim = doc.FindItem(spec))
            trim->ClearChanges();
    }
    ReloadAll(false);
}

int CTrimView::GetCancelChangesStringId(int which) { return which == 0 ? GvStr::TrimCancel : GvStr::TrimCancelAll; }

// Must name the same commands that OnCommand handles.
bool CTrimView::ClaimsCommand(int commandId) const
{
    return commandId == kRealTime || CVolumeView::ClaimsCommand(commandId);
}

bool CTrimView::OnCommand(int commandId)
{
    if (commandId == kRealTime) {
        OnRealTime();
        return true;
    }
    return CVolumeView::OnCommand(commandId);
}

intptr_t CTrimView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Answers for the selected ports: 1 as soon as one has a pending change, 0 when none has or
    // nothing is selected.
    if (msg == ListViewMsg::kHasChanges) {
        for (int port : SelectedPorts())
            if (HasLevelChange(port))
                return 1;
        return 0;
    }
    return CVolumeView::OnPrivateMessage(msg, wParam, lParam);
}
