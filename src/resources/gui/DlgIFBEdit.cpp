/*
 * Builds the edit dialog for one IFB, fills it from the document's record and writes changed
 * values back. The constructor makes the controls, OnInitDialog fits them to the intercom, the
 * preferences and the item, and AfterNavigate locks what the user's rights forbid. Input and
 * output ports go through the fields of CEditDialog, while the listen and tone ports live in two
 * PortPair structures whose value is the last accepted number. Focus loss and list choices update
 * a pair, and ApplyChanges compares it with the record. The pairs and m_hasDim must be set before
 * LoadItem, which fills just the parts they enable.
 */
#include "resources/gui/DlgIFBEdit.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "resources/EditRules.h"
#include "resources/IFB.h"
#include "resources/IFBRules.h"
#include "resources/gui/ItemDescriptionText.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunEdit.h"

namespace {

constexpr int kIFBRestrictionTable = 2;
constexpr int kInputAlpha = 1;
constexpr int kPortNumberLimit = 4;
constexpr int kDimAlphaSize = 8;

bool Allowed(const char* right) { return CurrentRights().IsRightHeld(right); }

// The first widget gets stretch 0 and the others 1, so a number field keeps its natural width and
// the list beside it takes the rest. The row layout also makes the box the parent of the widgets,
// whatever parent they were created with.
QGroupBox* Group(const QString& title, QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    for (QWidget* widget : widgets)
        row->addWidget(widget, widget == *widgets.begin() ? 0 : 1);
    return box;
}

} // namespace

CDlgIFBEdit::CDlgIFBEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent)
    : CEditDialog(kTemplateId, doc, owner, parent)
{
    setWindowTitle(QStringLiteral("Edit IFB"));
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    QWidget* body = Body();

    m_number = CreateStatic(EditDlgIds::kNumberStatic);
    auto* header = Group(QStringLiteral("IFB"), body,
                         {m_number, CreateStatic(EditDlgIds::kAlphaStatic), CreateStatic(EditDlgIds::kDescStatic)});

    m_scrollGroup = new QGroupBox(QStringLiteral("&Scroll Enable"), body);
    SetControlId(m_scrollGroup, kIdScrollGroup);
    auto* scrollRow = new QHBoxLayout(m_scrollGroup);
    for (int id : {EditDlgIds::kLocalBox, EditDlgIds::kTrunkBox, EditDlgIds::kProgramBox}) {
        CZunCheckBox* box = CreateScrollCheck(id);
        box->setParent(m_scrollGroup);
        scrollRow->addWidget(box);
    }

    CNumEdit* input = CreateInputPortField();
    CNumEdit* output = CreateOutputPortField();
    auto* inputBox = Group(QStringLiteral("&Input"), body, {input, CreateInputPortList()});
    auto* outputBox = Group(QStringLiteral("&Output"), body, {output, CreateOutputPortList()});

    m_dim = new CZunComboBoxEx(body, kIdDim);
    auto* dimBox = Group(QStringLiteral("Dim Level"), body, {m_dim});
    m_gain = new CZunEdit(body, kIdGain);
    m_gain->setReadOnly(true);
    m_gain->setEnabled(false);
    auto* gainBox = Group(QStringLiteral("Output Gain"), body, {m_gain});

    // Both pairs get the same wiring. The event filter on the number field is what brings its
    // focus loss to OnPairKillFocus; without it a typed number would not reach pair.value.
    for (auto [pair, editId, listId] : {std::tuple{&m_listen, kIdListen, kIdListenList}, std::tuple{&m_tone, kIdTone, kIdToneList}}) {
        pair->edit = new CNumEdit(body, editId);
        pair->edit->SetOwnerWindow(this);
        pair->edit->setMaxLength(kPortNumberLimit);
        pair->edit->installEventFilter(this);
        pair->list = new CZunComboBoxEx(body, listId);
        // The lambda keeps a plain pointer because a structured binding cannot be captured before
        // C++20. It points at a member of the dialog, so it stays valid after the loop.
        PortPair* p = pair;
        connect(pair->list, &CZunComboBoxEx::selEndOk, this, [this, p] { OnPairListSelect(*p); });
    }
    auto* listenBox = Group(QStringLiteral("Listen So&urce"), body, {m_listen.edit, m_listen.list});
    auto* toneBox = Group(QStringLiteral("Tone Override Input"), body, {m_tone.edit, m_tone.list});

    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(header, 0, 0, 1, 2);
    grid->addWidget(m_scrollGroup, 1, 0, 1, 2);
    grid->addWidget(inputBox, 2, 0);
    grid->addWidget(outputBox, 2, 1);
    grid->addWidget(dimBox, 3, 0);
    grid->addWidget(gainBox, 3, 1);
    grid->addWidget(listenBox, 4, 0);
    grid->addWidget(toneBox, 4, 1);

    // The chosen level is not copied into a member; ApplyChanges reads it from the list.
    connect(m_dim, &CZunComboBoxEx::selEndOk, this, [this] { OnFieldChanged(); });
    // The gain shown belongs to the output port, so a pick from the list refreshes it here; a
    // typed port refreshes it in eventFilter and DoDataExchange.
    connect(OutputPortList(), &CZunComboBoxEx::selEndOk, this, [this] { UpdateGainText(); });
}

// The result can be null: LoadItem then shows a default IFB, and ApplyChanges leaves the record
// part out.
CIFB* CDlgIFBEdit::TheIFB() const { return Document().m_ifbs.Get(ItemNumber()); }

void CDlgIFBEdit::OnInitDialog()
{
    const CIntercom& icom = CIntercom::Current();
    // With a single scroll box the local one stays and is relabelled as the general enable box.
    // Otherwise all three stay visible, and without trunking support the trunk and program boxes
    // are just disabled.
    if (IFBRules::SingleScrollBox(icom)) {
        for (int id : {EditDlgIds::kTrunkBox, EditDlgIds::kProgramBox}) {
            ScrollCheck(id)->setEnabled(false);
            ScrollCheck(id)->hide();
        }
        ScrollCheck(EditDlgIds::kLocalBox)->setText(QStringLiteral(" ") + QString::fromStdString(StringText(IFBStr::kEnabled)));
    } else if (!CurrentPreferences().alphas.EnableTrunkingSupport) {
        ScrollCheck(EditDlgIds::kTrunkBox)->setEnabled(false);
        ScrollCheck(EditDlgIds::kProgramBox)->setEnabled(false);
    }
    CEditDialog::OnInitDialog();
    // The pairs come before LoadItem, which loads an enabled pair and looks its port up in the
    // list filled here.
    SetupPortPair(m_listen, icom.HasCapability(IFBRules::kCapListenSource));
    SetupPortPair(m_tone, CurrentPreferences().advanced.EnableIFBToneSupport);
    m_hasDim = icom.HasCapability(IFBRules::kCapDim);
    LoadItem();
    AfterNavigate();
    FocusFirstField();
    // Cleared last, so that whatever the loading steps above set does not count as an edit by the
    // operator.
    m_modified = false;
}

// The enabled flag set here decides later whether the pair is loaded, validated on focus loss and
// stored. A disabled pair keeps an empty list.
void CDlgIFBEdit::SetupPortPair(PortPair& pair, bool enabled)
{
    pair.enabled = enabled;
    pair.edit->setEnabled(enabled);
    pair.list->setEnabled(enabled);
    if (!enabled)
        return;
    ZunComboItemSink sink(*pair.list);
    Document().FillItemCombo(ItemKind::Port, sink, m_alphaSize, kInputAlpha, 0, 0, 0);
    // The blank entry on top stands for port 0, so that "no port" can be shown and picked like any
    // other value.
    pair.list->InsertItem(0, 0, QString(), 0);
}

// Resets the pair to the record's port. Clearing refused keeps a number refused on one item from
// blocking a save on the next; a port missing from the list leaves nothing selected.
void CDlgIFBEdit::LoadPortPair(PortPair& pair, int value, bool changed)
{
    pair.value = value;
    pair.refused = false;
    pair.edit->setText(QString::number(value));
    pair.edit->SetHighlighted(changed);
    pair.list->SetCurSel(pair.list->FindItemByValue(value));
}

void CDlgIFBEdit::LoadItem()
{
    const int n = ItemNumber();
    CSystemAlpha alpha;
    Document().GetItemAlpha(0, n, ItemKind::IFB, 0, alpha);
    m_number->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet))));
    if (auto* label = qobject_cast<QLabel*>(FindControl(EditDlgIds::kAlphaStatic)))
        label->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(m_alphaSize, 0))));
    if (auto* label = qobject_cast<QLabel*>(FindControl(EditDlgIds::kDescStatic)))
        label->setText(QString::fromStdString(
            ItemDescriptionText(Document(), ItemKind::IFB, n, CIntercom::Current().numIFBs)));

    // Without a record the fields show the values of a default CIFB, so the code below needs no
    // null checks.
    const CIFB* ifb = TheIFB();
    const CIFB none;
    const CIFB& shown = ifb ? *ifb : none;
    SetPortValues(shown.inputPort, shown.outputPort);
    InputPortEdit()->SetHighlighted(shown.inputChanged != 0);
    OutputPortEdit()->SetHighlighted(shown.outputChanged != 0);
    if (m_tone.enabled)
        LoadPortPair(m_tone, shown.tonePort, shown.toneChanged != 0);
    if (m_listen.enabled)
        LoadPortPair(m_listen, shown.listenSourcePort, shown.listenSourceChanged != 0);
    RefreshScrollChecks(ItemKind::IFB);
    if (m_hasDim)
        FillDimList(shown.dimLevel);
    // Must follow SetPortValues, because the gain is looked up for the current output port.
    UpdateGainText();
}

// Offers the levels above unity up to and including the intercom's maximum. With unity at index 10
// and a maximum of 12, the list gets 11 and 12; with a maximum of 10 the loop adds nothing and
// mute alone remains.
void CDlgIFBEdit::FillDimList(int level)
{
    const CXptGainTable& gains = CXptGainTable::Current();
    m_dim->ResetContent();
    const int end = CIntercom::Current().maxCrosspointLevel;
    for (int index = gains.unityIndex + 1; index <= end; ++index) {
        CSystemAlpha alpha;
        gains.GetGainAlpha(index, alpha);
        m_dim->AddItem(index, QString::fromStdString(DisplayCodePageText(alpha.GetText(kDimAlphaSize, 0))));
    }
    // The mute index may already lie in the range just added; the check keeps it from appearing
    // twice.
    if (m_dim->FindItemByValue(gains.muteIndex) < 0)
        m_dim->AddItem(gains.muteIndex, QString::fromStdString(StringText(IFBStr::kMute)));
    // A stored level the list does not offer (at or below unity) leaves
    // nothing selected; storing then keeps that level.
    m_dim->SetCurSel(m_dim->FindItemByValue(level));
}

void CDlgIFBEdit::UpdateGainText()
{
    const int port = OutputPort();
    m_gain->setText(port == 0 ? QString()
                              : QString::fromStdString(IFBRules::OutputGainText(Document().GetTrimOut(port))));
}

void CDlgIFBEdit::GetBadInputNumberText(std::string& text) { text = StringText(IFBStr::kBadInput); }

// Reads the typed text, where an empty or non-numeric field counts as 0. Input 5 with an empty
// output is incomplete; output 7 without an input is not.
bool CDlgIFBEdit::IsIncomplete() const
{
    return InputPortEdit()->text().toInt() != 0 && OutputPortEdit()->text().toInt() == 0;
}

// A pair whose number was just refused makes the save fail once. The flag is cleared at the same
// time, since OnPairKillFocus has already put the last good number back and the next save can go
// through.
bool CDlgIFBEdit::DoDataExchange(bool saving)
{
    if (saving) {
        for (PortPair* pair : {&m_listen, &m_tone}) {
            if (pair->refused) {
                pair->refused = false;
                return false;
            }
        }
    }
    const bool taken = CEditDialog::DoDataExchange(saving);
    // The base class may have just taken a new output port, so the gain is looked up again.
    UpdateGainText();
    return taken;
}

bool CDlgIFBEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving for another application or a menu validates nothing.
        if (LeavesForAnotherControl(*static_cast<QFocusEvent*>(event))) {
            if (watched == m_listen.edit)
                OnPairKillFocus(m_listen);
            else if (watched == m_tone.edit)
                OnPairKillFocus(m_tone);
        }
    }
    // The base filter runs before the gain refresh below, so that UpdateGainText sees the output
    // port as the base class left it.
    const bool handled = CEditDialog::eventFilter(watched, event);
    if (watched == OutputPortEdit() && event->type() == QEvent::FocusOut)
        UpdateGainText();
    return handled;
}

// Accepts whole numbers from 0 to PortCount(). With 200 ports, 0 and 200 pass, while 201, -1 and
// an empty field bring the warning, the previous number and the focus back. A closing dialog is
// left alone, so no warning appears on the way out.
void CDlgIFBEdit::OnPairKillFocus(PortPair& pair)
{
    if (!pair.enabled || IsClosing())
        return;
    bool isNumber = false;
    const int value = pair.edit->text().trimmed().toInt(&isNumber);
    if (!isNumber || value < 0 || value > PortCount()) {
        ShowMessage(StringText(IFBStr::kBadInput), PromptButtons::Ok, PromptIcon::Warning);
        pair.edit->setText(QString::number(pair.value));
        pair.edit->setFocus(Qt::OtherFocusReason);
        pair.refused = true;
    } else {
        pair.refused = false;
        // Leaving the field without a new number marks neither the dialog nor the field as
        // changed.
        if (value != pair.value) {
            pair.value = value;
            m_modified = true;
            pair.edit->SetHighlighted(true);
        }
    }
    // Runs after both outcomes, so the list follows the accepted number or returns to the restored
    // one.
    pair.list->SetCurSel(pair.list->FindItemByValue(pair.value));
}

// Picking the entry already shown also sets m_modified, but ApplyChanges compares with the record
// and then writes nothing for it.
void CDlgIFBEdit::OnPairListSelect(PortPair& pair)
{
    const int index = pair.list->GetCurSel();
    if (!pair.enabled || index < 0)
        return;
    m_modified = true;
    pair.value = pair.list->GetItemValue(index);
    pair.edit->SetHighlighted(true);
    pair.edit->setText(QString::number(pair.value));
}

int CDlgIFBEdit::ApplyChanges()
{
    // Asked before anything is stored, so a No leaves the record untouched. The returned control
    // id names the field to go back to; 0 means the changes were applied.
    if (IsIncomplete() &&
        ShowMessage(StringText(IFBStr::kIncomplete), PromptButtons::YesNo, PromptIcon::Question) != AnswerYes)
        return EditDlgIds::kOutputPort;
    CEditDialog::ApplyChanges();
    CIFB* ifb = ItemNumber() <= CIntercom::Current().numIFBs ? TheIFB() : nullptr;
    if (ifb) {
        // Writes a field, its changed flag and the record's modified mark together, and only on a
        // real difference. With 12 stored, 12 does nothing, while 15 stores 15 and sets the flag
        // to 1.
        auto store = [ifb](uint16_t& field, int value, int32_t& changed) {
            if (field == value)
                return;
            field = uint16_t(value);
            changed = 1;
            ifb->SetModified();
        };
        store(ifb->inputPort, InputPort(), ifb->inputChanged);
        // LoadItem skips a disabled pair, so its value does not reflect the record; storing it
        // would overwrite the port kept there.
        if (m_tone.enabled)
            store(ifb->tonePort, m_tone.value, ifb->toneChanged);
        store(ifb->outputPort, OutputPort(), ifb->outputChanged);
        if (m_listen.enabled)
            store(ifb->listenSourcePort, m_listen.value, ifb->listenSourceChanged);
        // With nothing selected the stored level stays: the list offers no
        // level at or below unity.
        const int dim = m_dim->GetCurSel();
        if (m_hasDim && dim >= 0)
            store(ifb->dimLevel, m_dim->GetItemValue(dim), ifb->dimLevelChanged);
    }
    ApplyScrollChecks(ItemKind::IFB);
    return 0;
}

void CDlgIFBEdit::AfterNavigate()
{
    const int n = ItemNumber();
    // Item number 0 is exempt from the restriction table. Each control below needs both an
    // unrestricted item and its own right.
    const bool free = n == 0 || !CurrentRights().IsItemRestrictedInTable(n, kIFBRestrictionTable);
    auto lockEdit = [](CZunEdit* edit, bool locked) {
        edit->SetLocked(locked);
        edit->setReadOnly(locked);
    };
    // A locked list takes no choice; one the intercom lacks stays disabled.
    auto lockList = [](CZunComboBoxEx* list, bool locked, bool available = true) {
        list->SetLockedAll(locked);
        list->setEnabled(available && !locked);
    };
    const bool input = free && Allowed("IFB.Input");
    lockEdit(InputPortEdit(), !input);
    lockList(InputPortList(), !input);
    const bool output = free && Allowed("IFB.Output");
    lockEdit(OutputPortEdit(), !output);
    lockList(OutputPortList(), !output);
    // Marks an output port that is restricted for this user, whether or not the field itself is
    // locked.
    OutputPortEdit()->SetChanged(IsPortRestrictedForUser(uint16_t(OutputPort())));
    lockList(m_dim, !(free && Allowed("IFB.Dim")), m_hasDim);
    const bool listen = free && Allowed("IFB.Listen.Source");
    // This sets the locked and read-only states but not the enabled one, so a field SetupPortPair
    // disabled stays disabled.
    lockEdit(m_listen.edit, !listen);
    lockList(m_listen.list, !listen, m_listen.enabled);
    const bool tone = free && Allowed("IFB.Tone.Override");
    lockEdit(m_tone.edit, !tone);
    lockList(m_tone.list, !tone, m_tone.enabled);
}
