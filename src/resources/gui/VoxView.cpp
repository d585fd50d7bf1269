/*
 * Lists one row per port with its VOX settings and live audio, and changes the settings of the
 * selected ports. Spinners, sliders and buttons lead to ChangeSelected or ApplyToSelection, which
 * take the selection, record one undo entry, change each port's CVoxSettings in the document, then
 * run Commit and RebuildRow. Commit leaves a change pending or, with real-time changes in force,
 * queues it and clears the change marks. Ports count from 1 here, list keys and request numbers
 * from 0. The two option flags and the load counter are static, so all open views share them.
 */
#include "resources/gui/VoxView.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include <climits>

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "resources/GainViewRules.h"
#include "resources/GainViewStrings.h"
#include "resources/VoxSettings.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/RealTimeChanges.h"
#include "resources/gui/ViewMenus.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/MessageBoxRules.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunSpinner.h"

namespace {

// Request slots: VOX audio activity (code 252) every load; enabled flags
// (246), thresholds (248), hold times (250) and the logic's VOX (253) one
// load in six.
constexpr int kActivitySlot = 239;
constexpr int kSettingsSlots[] = {64, 65, 66, 238};
constexpr int kSpecColumn = 3;
constexpr const char* kVoxRight = "KP.Vox.Settings";
constexpr uint32_t kColumnFlags[] = {386, 2, 10, 10, 1026, 16386, 10};
const char* const kColumnHeadings[] = {"Port", "Alpha", "Supported?", "Enabled?", "Threshold", "Hold Time", "Audio?"};
constexpr int kThresholdPage = 12;
constexpr int kHoldPage = 5;

// Gives null when the document has no such item or when it is of another class, because
// dynamic_cast on a pointer fails with null. Callers test the result before use.
CVoxSettings* VoxOf(CMEROeditDoc& doc, int port)
{
    CResSpec spec;
    spec.kind = ItemKind::VoxSettings;
    spec.number = port;
    return dynamic_cast<CVoxSettings*>(doc.FindItem(spec));
}

void AddYesNo(std::string& text, bool yes)
{
    text += char(yes ? ListMarker::Positive : ListMarker::Negative);
    text += yes ? StringText(UiStr::Yes, "Yes") : StringText(UiStr::No, "No");
}

// The VOX menu: the port's VOX on or off, the threshold and hold time the
// sliders stand at.
class VoxMenuOwner : public ItemViewMenuOwner {
public:
    VoxMenuOwner(CVoxView& view, CMEROeditDoc& doc) : ItemViewMenuOwner(view), m_view(view), m_doc(doc) {}
    bool IsSelectedMember(int) const override
    {
        const CVoxSettings* vox = VoxOf(m_doc, SelectedMember());
        return vox && vox->enabled;
    }
    std::string ControlText(Control control) const override
    {
        const int id = control == Control::HoldTime ? CVoxView::kHoldText : CVoxView::kThresholdText;
        return m_view.ValueText(id)->text().toStdString();
    }
    int ControlPosition(Control control) const override
    {
        const int id = control == Control::HoldTime ? CVoxView::kHoldSlider : CVoxView::kThresholdSlider;
        return m_view.Slider(id)->value();
    }

private:
    CVoxView& m_view;
    CMEROeditDoc& m_doc;
};

} // namespace

QMenu* CVoxView::CreateContextMenu()
{
    VoxMenuOwner owner(*this, Document());
    CVoxViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

bool& CVoxView::RealTimeFlag()
{
    static bool flag = false;
    return flag;
}

bool& CVoxView::EnabledOnlyFlag()
{
    static bool flag = false;
    return flag;
}

int& CVoxView::LoadCounter()
{
    static int counter = 0;
    return counter;
}

CVoxView::CVoxView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(kViewId, doc, parent), m_link(std::move(link))
{
    DeselectAllButton()->setText(tr("&De-select All")); // this form's mnemonic is D
    m_itemKind = ItemKind::VoxSettings;
    m_memberKind = 0;
    m_browsedItem = 0;
    m_editsAllowed = true;
    m_titleStringId = GvStr::VoxTitle;
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);

    // Builds one settings group and hands its spinner, value label and slider back through the
    // reference parameters. The widgets inside are children of the group, not of the view, which
    // matters where the layout searches for direct child buttons.
    const auto makeGroup = [this](const QString& title, int spinnerId, int textId, int setId, int sliderId,
                                  CZunSpinner*& spinner, QLabel*& text, QSlider*& slider) {
        auto* group = new CZunGroupBox(title, this);
        auto* adjust = new QLabel(tr(" Adjust "), group);
        // The label has no member of its own; the layout methods find it in its group by this
        // object name.
        adjust->setObjectName(QStringLiteral("adjust"));
        spinner = new CZunSpinner(group, spinnerId);
        connect(spinner, &CZunSpinner::command, this, &CVoxView::OnSpinner);
        text = new QLabel(group);
        text->setTextFormat(Qt::PlainText);
        SetControlId(text, textId);
        auto* set = new QPushButton(tr("Set To"), group);
        SetControlId(set, setId);
        set->setAutoDefault(false);
        connect(set, &QPushButton::clicked, this, [this, setId] { OnCommand(setId); });
        m_buttons.emplace_back(setId, set);
        slider = new QSlider(Qt::Horizontal, group);
        SetControlId(slider, sliderId);
        slider->setTickPosition(QSlider::TicksBelow);
        return group;
    };
    m_thresholdGroup = makeGroup(tr("Threshold"), kThresholdSpinner, kThresholdText, kThresholdSet, kThresholdSlider,
                                 m_thresholdSpinner, m_thresholdText, m_thresholdSlider);
    m_holdGroup = makeGroup(tr("Hold Time"), kHoldSpinner, kHoldText, kHoldSet, kHoldSlider, m_holdSpinner, m_holdText,
                            m_holdSlider);
    connect(m_thresholdSlider, &QSlider::valueChanged, this, [this] { UpdateThresholdText(); });
    connect(m_holdSlider, &QSlider::valueChanged, this, [this] { UpdateHoldTimeText(); });

    m_optionsGroup = new CZunGroupBox(tr("Options"), this);
    m_enabledOnlyBox = new CZunCheckBox(tr(" Show Enabled Only"), m_optionsGroup, kEnabledOnly);
    m_realTimeBox = new CZunCheckBox(tr(" Real-Time Changes"), m_optionsGroup, kRealTime);
    for (CZunCheckBox* box : {m_enabledOnlyBox, m_realTimeBox}) {
        box->SetTrackModified(false);
        const int id = ControlIdOf(box);
        connect(box, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }

    for (auto [id, text] : {std::pair{kEnable, tr("&Enable Vox")}, std::pair{kDisable, tr("Disable Vo&x")},
                            std::pair{kResetThreshold, tr("Reset &Threshold")},
                            std::pair{kResetHold, tr("Reset &Hold Time")}}) {
        auto* button = new QPushButton(text, this);
        SetControlId(button, id);
        button->setAutoDefault(false);
        const int command = id;
        connect(button, &QPushButton::clicked, this, [this, command] { OnCommand(command); });
        m_buttons.emplace_back(id, button);
    }

    List()->SetControlId(ListViewIds::kList);
    List()->SetColumnCount(7);
    for (int column = 0; column < 7; ++column)
        List()->SetColumnFormat(column, kColumnFlags[column], 0, QString::fromLatin1(kColumnHeadings[column]));
}

// Searches the pairs filled in the constructor. An unknown id gives null, and the layout methods
// use the result unchecked, so an id used there must have been added to m_buttons.
QPushButton* CVoxView::Button(int controlId) const
{
    for (const auto& [id, button] : m_buttons)
        if (id == controlId)
            return button;
    return nullptr;
}

void CVoxView::OnInitialUpdate()
{
    BrowseFrame()->hide();
    m_enabledOnlyBox->SetCheck(EnabledOnlyFlag() ? 1 : 0);
    m_realTimeBox->SetCheck(RealTimeFlag() ? 1 : 0);
    m_realTimeBox->setEnabled(Frame().AppMode() != kAppModeFile);
    m_thresholdSpinner->FitToArrows();
    m_holdSpinner->FitToArrows();
    CItemView::OnInitialUpdate();
    // The range comes before the value, because QSlider clips setValue to the range it has at that
    // moment, 0 to 99 until set.
    m_thresholdSlider->setRange(GainViewRules::kVoxThresholdMin, GainViewRules::kVoxThresholdMax);
    m_thresholdSlider->setValue(CVoxSettings::kDefaultThreshold);
    m_thresholdSlider->setPageStep(kThresholdPage);
    m_thresholdSlider->setTickInterval(kThresholdPage);
    // The range starts at 0 although times below kVoxHoldMin are refused; UpdateHoldTimeText moves
    // the slider back. Starting at 0 puts the tick marks at 0, 5, 10 and so on.
    m_holdSlider->setRange(0, GainViewRules::kVoxHoldMax);
    m_holdSlider->setValue(CVoxSettings::kDefaultHoldTime);
    m_holdSlider->setPageStep(kHoldPage);
    m_holdSlider->setTickInterval(kHoldPage);
    List()->setFocus();
    // Needed even after setValue: Qt sends no valueChanged when the value stays the same, and the
    // labels would then stay empty.
    UpdateThresholdText();
    UpdateHoldTimeText();
}

void CVoxView::OnUpdate(int hint, int hintObject)
{
    CItemView::OnUpdate(hint, hintObject);
    // Hint 4 leaves the box as it is. File mode disables the box but not the flag, so whether
    // changes go out at once must be asked through SendsAtOnce, which also looks at the mode.
    if (hint != 4)
        m_realTimeBox->setEnabled(Frame().AppMode() != kAppModeFile);
}

void CVoxView::UpdateThresholdText()
{
    m_thresholdText->setText(QString::fromStdString(GainViewRules::FormatVoxThreshold(m_thresholdSlider->value())));
}

void CVoxView::UpdateHoldTimeText()
{
    // A hold time under 0.2 s cannot be chosen: the slider moves back.
    if (m_holdSlider->value() < GainViewRules::kVoxHoldMin) {
        // setValue calls this method again through valueChanged. The nested call finds the value
        // equal to the minimum, not below it, and writes the text, so the recursion ends after one
        // step.
        m_holdSlider->setValue(GainViewRules::kVoxHoldMin);
        return; // the move updates the text
    }
    m_holdText->setText(QString::fromStdString(GainViewRules::FormatVoxHold(m_holdSlider->value())));
}

// ---------------------------------------------------------------- rows

bool CVoxView::IsViewLocked() const { return !CurrentRights().IsRightHeld(kVoxRight); }

bool CVoxView::IsItemLocked(int item) { return IsViewLocked() || CItemView::IsItemLocked(item); }

bool CVoxView::AreSelectedLocked() { return IsViewLocked() || CListView::AreSelectedLocked(); }

bool CVoxView::HasVoxChange(int port) { return Document().IsVoxModified(port) != 0; }

bool CVoxView::GetRowText(int item, std::string& text)
{
    CMEROeditDoc& doc = Document();
    const bool online = Frame().AppMode() == kAppModeOnline;
    const bool enabled = doc.GetVoxEnabled(item) != 0;
    // True only when the port's own flag is off, so a port enabled both ways shows Yes rather than
    // UPL.
    const bool byLogic = !enabled && doc.IsPortVoxLogicEnabled(item);
    if (EnabledOnlyFlag() && !enabled && !byLogic)
        return false;
    // Builds seven cells split by six tabs, in the order of kColumnHeadings. The lock or pending
    // marker stands before the port number in the first cell, and a locked port with a change
    // shows just the lock.
    text.clear();
    if (IsItemLocked(item))
        text += char(ListMarker::Locked);
    else if (HasVoxChange(item))
        text += char(ListMarker::Pending);
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, item, 0, 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    text += DisplayCodePageText(alpha.GetText(m_alphaSize, 0));
    text += '\t';
    if (online)
        AddYesNo(text, doc.IsPortCardFlag4(item) != 0);
    else
        text += '-';
    text += '\t';
    if (byLogic) {
        text += char(ListMarker::Positive);
        text += "UPL";
    } else {
        AddYesNo(text, enabled);
    }
    text += '\t';
    text += GainViewRules::FormatVoxThreshold(doc.GetVoxThreshold(item));
    text += '\t';
    text += GainViewRules::FormatVoxHold(doc.GetVoxHoldTime(item));
    text += '\t';
    // Activity is shown just online and for a port whose VOX is on. Example: online, own flag off
    // and logic on gives UPL in the fourth cell and Yes or No here; with logic off too, No and a
    // dash.
    if (!online || (!enabled && !byLogic))
        text += '-';
    else
        AddYesNo(text, doc.IsPortVoxActive(item) != 0);
    return true;
}

void CVoxView::RebuildRow(int port)
{
    std::string text;
    // Port 1 has list key 0. A port that is not in the list, or that GetRowText declines, leaves
    // the list untouched.
    if (List()->FindRowByKey(port - 1) >= 0 && GetRowText(port, text))
        List()->SetRowTextByKey(port, text);
}

void CVoxView::LoadItems()
{
    CListView::LoadItems();
    // The counter moves on after the load, so requests made during one load all see the same
    // value. Starting from 0, loads 1 and 7 ask for the settings too, while loads 2 to 6 ask for
    // the activity alone.
    LoadCounter() = (LoadCounter() + 1) % kFullReadEvery;
}

void CVoxView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    // Item 0 has to stop here: item - 1 cast to uint32_t would become 4294967295.
    if (!comm || !comm->IsOpen() || item < 1)
        return;
    comm->RequestItem(uint32_t(item - 1), kActivitySlot);
    if (LoadCounter() == 0)
        for (int slot : kSettingsSlots)
            comm->RequestItem(uint32_t(item - 1), slot);
}

// ---------------------------------------------------------------- edits

std::vector<int> CVoxView::SelectedPorts(bool lastFirst) const
{
    // Row numbers are turned into list keys and then into ports. With lastFirst the order is
    // turned round, so ports 2, 5, 9 come back as 9, 5, 2.
    std::vector<int> ports;
    for (int row : List()->GetSelectedItems(kMaxSelected))
        ports.push_back(List()->GetRowKey(row) + 1);
    if (lastFirst)
        std::reverse(ports.begin(), ports.end());
    return ports;
}

bool CVoxView::SendsAtOnce() { return RealTimeChangesApply(RealTimeFlag(), Frame().AppMode()); }

void CVoxView::RecordUndo(bool any)
{
    // Changes sent at once are not undone.
    if (SendsAtOnce() || !any)
        return;
    // One record stands for the whole selection: its number is m_browsedItem, which the
    // constructor sets to 0, and not a selected port. Callers record before they change anything.
    CItemSpec spec;
    spec.specClass = kSpecColumn;
    spec.kind = ItemKind::VoxSettings;
    spec.number = m_browsedItem;
    Frame().PushUndoRecord(std::make_unique<CUndoObject>(Document(), spec, nullptr, Frame().GetUndoFrame()));
}

void CVoxView::Commit(int port)
{
    if (!SendsAtOnce())
        return;
    CMEROComm* comm = m_link.Comm();
    // The queue gets just the port number, so the caller must have stored the new setting in the
    // document first.
    if (comm && comm->IsOpen())
        comm->QueueRealTimeVox(port);
    m_link.PostImmediateTick();
    // Changes sent at once must not stay marked as pending. RebuildRow runs after this and so
    // reads the row with the marks already cleared.
    if (CVoxSettings* vox = VoxOf(Document(), port))
        vox->ClearChanges();
}

void CVoxView::ChangeSelected(const std::function<void(CVoxSettings&)>& change)
{
    if (IsViewOrServerState() || AreSelectedLocked())
        return;
    const std::vector<int> ports = SelectedPorts(true);
    RecordUndo(!ports.empty());
    for (int port : ports) {
        CVoxSettings* vox = VoxOf(Document(), port);
        if (!vox || IsItemLocked(port))
            continue;
        // The order matters: change stores the value, Commit queues it or leaves it pending, and
        // RebuildRow reads the result for the list.
        change(*vox);
        Commit(port);
        RebuildRow(port);
    }
}

void CVoxView::SetThreshold(int value, bool relative)
{
    ChangeSelected([&](CVoxSettings& vox) {
        // A relative step starts from each port's own level, so ports at 10 and 20 stepped by 1
        // become 11 and 21 if the clamp allows. The sum is an int: level 0 stepped by -1 reaches
        // the clamp as -1, not as 255.
        const int level = GainViewRules::ClampVoxThreshold(relative ? vox.threshold + value : value);
        if (SendsAtOnce()) {
            vox.threshold = uint8_t(level);
        } else if (vox.threshold != level) {
            // Reached only when the level differs, so setting a port to the value it already has
            // leaves it unmarked.
            vox.threshold = uint8_t(level);
            vox.thresholdChanged = 1;
            vox.SetModified();
        }
    });
}

void CVoxView::SetHoldTime(int value, bool relative)
{
    ChangeSelected([&](CVoxSettings& vox) {
        const int hold = GainViewRules::ClampVoxHold(relative ? vox.holdTime + value : value);
        if (SendsAtOnce()) {
            vox.holdTime = uint8_t(hold);
        } else if (vox.holdTime != hold) {
            vox.holdTime = uint8_t(hold);
            vox.holdTimeChanged = 1;
            vox.SetModified();
        }
    });
}

int CVoxView::ApplyToSelection(int operation, int)
{
    // Returns 1 when the edit is refused as a whole and 0 after the loop, even if single ports
    // were skipped.
    if (IsViewOrServerState() || AreSelectedLocked())
        return 1;
    const std::vector<int> ports = SelectedPorts(false);
    RecordUndo(!ports.empty());
    const bool online = Frame().AppMode() == kAppModeOnline;
    const bool several = ports.size() > 1;
    int allAnswer = 0; // yes-to-all or no-to-all, once given
    for (int port : ports) {
        CVoxSettings* vox = VoxOf(Document(), port);
        if (!vox || IsItemLocked(port))
            continue;
        // Operation 0 enables, 1 disables, and any other value toggles each port by its own state,
        // so a mixed selection swaps on and off.
        const int enabled = operation == 0 ? 1 : operation == 1 ? 0 : (vox->enabled ? 0 : 1);
        // The question comes up just for enabling a port online whose card lacks the flag;
        // disabling goes through without it.
        if (enabled && online && !Document().IsPortCardFlag4(port)) {
            int answer = allAnswer;
            if (!answer) {
                const std::string text = VoxNotSupportedQuestion(port);
                uint32_t flags = MsgBox::kYesNo | MsgBox::kIconQuestion;
                if (several)
                    flags |= MsgBox::kYesToAll | MsgBox::kNoToAll;
                answer = ShowMessageBoxEx(this, std::string_view(text), flags) & 0xFFFF;
                // A to-all answer is reused for later ports that need the question. Example: ports
                // 3, 4 and 5 are selected, 3 and 5 without the flag; No to All at port 3 skips 3
                // and 5, while 4 is still enabled.
                if (answer == MsgBox::kIdYesToAll || answer == MsgBox::kIdNoToAll)
                    allAnswer = answer;
            }
            // Any answer other than the two No ids lets the port go on.
            if (answer == MsgBox::kIdNo || answer == MsgBox::kIdNoToAll)
                continue;
        }
        if (SendsAtOnce()) {
            vox->enabled = enabled;
        } else if (vox->enabled != enabled) {
            vox->enabled = enabled;
            vox->enabledChanged = 1;
            vox->SetModified();
        }
        Commit(port);
        RebuildRow(port);
    }
    return 0;
}

void CVoxView::OnSpinner(int controlId)
{
    const int step = GainViewRules::SpinnerStep(Spinner(controlId)->IsUpperActive(), 0);
    if (controlId == kHoldSpinner)
        SetHoldTime(step, true);
    else
        SetThreshold(step, true);
}

void CVoxView::OnRealTime()
{
    OnRealTimeBoxToggled(
        RealTimeFlag(), *m_realTimeBox, GetItemCount(), [this](int port) { return HasVoxChange(port); }, GvStr::VoxRealTime1,
        GvStr::VoxRealTime2, [this] { ReloadCurrentItem(true); });
}

void CVoxView::ReloadCurrentItem(bool all)
{
    std::vector<int> ports;
    if (all) {
        for (int port = 1; port <= GetItemCount(); ++port)
            ports.push_back(port);
    } else {
        // With no browsed port, the selection stands in for the current item.
        ports = SelectedPorts(false);
    }
    for (int port : ports)
        if (CVoxSettings* vox = VoxOf(Document(), port))
            vox->ClearChanges();
    ReloadAll(true);
}

int CVoxView::GetCancelChangesStringId(int which) { return which == 0 ? GvStr::VoxCancel : GvStr::VoxCancelAll; }

// ---------------------------------------------------------------- commands

bool CVoxView::ClaimsCommand(int commandId) const
{
    // kEnable and kDisable are not listed here or in OnCommand; they go to the base class.
    switch (commandId) {
    case kThresholdSet:
    case kHoldSet:
    case kResetThreshold:
    case kResetHold:
    case kEnabledOnly:
    case kRealTime:
        return true;
    default:
        return CItemView::ClaimsCommand(commandId);
    }
}

bool CVoxView::OnCommand(int commandId)
{
    switch (commandId) {
    case kThresholdSet: SetThreshold(m_thresholdSlider->value(), false); return true;
    case kHoldSet: SetHoldTime(m_holdSlider->value(), false); return true;
    case kResetThreshold: SetThreshold(CVoxSettings::kDefaultThreshold, false); return true;
    case kResetHold: SetHoldTime(CVoxSettings::kDefaultHoldTime, false); return true;
    case kEnabledOnly:
        // The flag is stored before the reload, since GetRowText filters by the flag and not by
        // the box.
        EnabledOnlyFlag() = m_enabledOnlyBox->GetCheck() != 0;
        ReloadAll(true);
        return true;
    case kRealTime: OnRealTime(); return true;
    // There is no browsed port to step.
    case ItemViewCmd::kNextItem:
    case ItemViewCmd::kNextItemOther:
    case ItemViewCmd::kPrevItem:
    case ItemViewCmd::kPrevItemOther:
        return true;
    default: return CItemView::OnCommand(commandId);
    }
}

intptr_t CVoxView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == ListViewMsg::kHasChanges) {
        // Looks at the selected ports, the same set that ReloadCurrentItem(false) clears.
        for (int port : SelectedPorts(false))
            if (HasVoxChange(port))
                return 1;
        return 0;
    }
    return CItemView::OnPrivateMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------- layout

int CVoxView::BrowseColumnWidth() const
{
    // Each group's row of adjust label, spinner and value, its Set button
    // beside the slider, the option boxes and the buttons under them.
    int width = kMinColumnWidth;
    for (CZunGroupBox* group : {m_thresholdGroup, m_holdGroup, m_optionsGroup})
        width = std::max(width, GroupTitleWidth(*group));
    for (auto [group, spinner, text, slider, setId] :
         {std::tuple{m_thresholdGroup, m_thresholdSpinner, m_thresholdText, m_thresholdSlider, kThresholdSet},
          std::tuple{m_holdGroup, m_holdSpinner, m_holdText, m_holdSlider, kHoldSet}}) {
        const auto* adjust = group->findChild<QLabel*>(QStringLiteral("adjust"));
        // The same margins as in RecalcLayout: 8 left, 4 after the label, 8 after the spinner, 8
        // right. A change in one method needs the same change in the other.
        width = std::max(width, 8 + adjust->sizeHint().width() + 4 + spinner->width() + 8 + text->sizeHint().width() + 8);
        // Example: button 60 and slider minimum 84 give 16 + 60 + 84 + 8 = 168, and RecalcLayout
        // then leaves the slider 168 - 24 - 60 = 84.
        width = std::max(width, 16 + Button(setId)->sizeHint().width() + slider->minimumSizeHint().width() + 8);
    }
    for (CZunCheckBox* box : {m_enabledOnlyBox, m_realTimeBox})
        width = std::max(width, box->sizeHint().width() + 16);
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        width = std::max(width, button->sizeHint().width());
    return width;
}

int CVoxView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    if (!CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state))
        return 0;
    // Painting stays off until the widgets have moved; an early return between here and the end
    // would leave the view without repaints.
    setUpdatesEnabled(false);
    const int columnWidth = BrowseColumnWidth();
    const int left = 8;
    int y = 16;
    const int lineHeight = m_thresholdText->sizeHint().height();
    for (auto [group, spinner, text, slider, setId] :
         {std::tuple{m_thresholdGroup, m_thresholdSpinner, m_thresholdText, m_thresholdSlider, kThresholdSet},
          std::tuple{m_holdGroup, m_holdSpinner, m_holdText, m_holdSlider, kHoldSet}}) {
        int gy = GroupContentTop(*group);
        auto* adjust = group->findChild<QLabel*>(QStringLiteral("adjust"));
        adjust->setGeometry(8, gy + (spinner->height() - lineHeight) / 2, adjust->sizeHint().width(), lineHeight);
        spinner->move(8 + adjust->sizeHint().width() + 4, gy);
        text->setGeometry(spinner->x() + spinner->width() + 8, gy + (spinner->height() - lineHeight) / 2,
                          columnWidth - spinner->x() - spinner->width() - 16, lineHeight);
        gy += spinner->height() + 6;
        QPushButton* set = Button(setId);
        set->setGeometry(8, gy, set->sizeHint().width(), set->sizeHint().height());
        slider->setGeometry(16 + set->sizeHint().width(), gy, columnWidth - 24 - set->sizeHint().width(),
                            set->sizeHint().height());
        gy += set->sizeHint().height() + 8;
        // gy has run down the group's own coordinates and is now its height, with 8 left under the
        // button.
        group->setGeometry(left, y, columnWidth, gy);
        y += gy + 8;
    }
    int oy = GroupContentTop(*m_optionsGroup);
    for (CZunCheckBox* box : {m_enabledOnlyBox, m_realTimeBox}) {
        box->setGeometry(8, oy, columnWidth - 16, box->sizeHint().height());
        oy += box->sizeHint().height() + 4;
    }
    m_optionsGroup->setGeometry(left, y, columnWidth, oy + 4);
    y += oy + 12;
    const int buttonHeight = Button(kEnable)->sizeHint().height();
    for (int id : {kEnable, kDisable, kResetThreshold, kResetHold}) {
        Button(id)->setGeometry(left, y, columnWidth, buttonHeight);
        y += buttonHeight + 4;
    }
    y += 8;
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int id = ControlIdOf(button);
        if (id < ItemViewIds::kSelectAll || id > ItemViewIds::kInvertSelections)
            continue;
        button->setVisible(true);
        // The place comes from the id, not from the order findChildren gives: with height 24, id
        // kSelectAll + 2 lies 56 below y.
        button->setGeometry(left, y + (id - ItemViewIds::kSelectAll) * (buttonHeight + 4), columnWidth, buttonHeight);
    }
    const int listLeft = left + columnWidth + 16;
    // In a small window the size stops at 0 instead of going negative: with columnWidth 220 the
    // list starts at 244, and a width of 250 would leave -10.
    List()->setGeometry(listLeft, 16, std::max(width - listLeft - 16, 0), std::max(height - 32, 0));
    List()->ApplyColumnRatios();
    setUpdatesEnabled(true);
    update();
    return 1;
}
