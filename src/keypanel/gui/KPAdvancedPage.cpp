// The Advanced page of the keypanel configuration sheet: the port's
// priorities, its keypanel's poll delay, its IFB listen destination and the
// keypanel's option flags.

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "keypanel/KeypanelConfigStrings.h"
#include "keypanel/gui/DlgKeypanelConfig.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "platform/TextFormat.h"
#include "ui/AppState.h"
#include "ui/MessageBoxRules.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {

// Capability numbers for Has(). On this page kCapAutoTable decides whether the IFB listen
// destination can be used, and kCapTrunkInspect counts only when the intercom's isVirn is set.
constexpr int kCapPollDelay = 15, kCapDialout = 14, kCapBhvQuery = 19, kCapPrivacy = 28;
constexpr int kCapAutoTable = 44, kCapTrunkInspect = 47, kCapKeyLabels = 77, kCapDoNotInterrupt = 82;
constexpr int kIconPollDelay = 7;
// Side of a status cell; the options stand one cell apart.
constexpr int kCellSize = 20;
constexpr const char* kRangeText = "Please enter an integer between %1 and %2.";

bool Has(int capability) { return CIntercom::Current().HasCapability(capability); }

// Decides the highlight of the listen port number only; whether a typed number is accepted is
// settled by IsItemOfTypeAllowed in ReadListenPort. Port 0 stands for no port and is not looked
// up.
bool IsRestrictedPort(int port)
{
    return port != 0 && CurrentRights().IsItemRestrictedInTable(port, ResourceTypeToRestrictionTable(ItemKind::Port));
}

// The option flags of the keypanel in the page's order, with their change marks.
std::array<int*, CKPAdvancedPage::OptionCount> OptionFields(CKeypanel& k)
{
    // The position in this list is the option's index everywhere on the page: in m_optionValues,
    // the check boxes, the status cells and the names of the rights. A new option has to take the
    // same place in all of them. The pointers lead into the keypanel itself, so writing through
    // them changes the document.
    return {&k.toneEnable, &k.keypanelPrivacy, &k.bhvDialoutRestrict, &k.portIsBHV,
            &k.keyLabelsEnabled, &k.doNotInterrupt, &k.portIsActiveDevice};
}
std::array<int*, CKPAdvancedPage::OptionCount> OptionChangeFields(CKeypanel& k)
{
    // Entry i must be the mark that belongs to entry i of OptionFields, because StorePageValues
    // writes value and mark with one index.
    return {&k.toneEnableChanged, &k.keypanelPrivacyChanged, &k.bhvDialoutRestrictChanged, &k.portIsBHVChanged,
            &k.keyLabelsChanged, &k.doNotInterruptChanged, &k.portIsActiveDeviceChanged};
}

} // namespace

// Only builds the controls and connects them. Values arrive later, when OnInitDialog has settled
// what is enabled or locked and calls LoadPageValues.
CKPAdvancedPage::CKPAdvancedPage(CMEROeditDoc& doc, int port)
    : CKPConfigPage(kTemplateId, KpCfgStr::AdvancedCaption, 1, doc, port)
{
    const CIntercom& icom = CIntercom::Current();
    // Both limit arrays run IFB, trunk IFB, trunk, like the edit boxes and m_priorities;
    // DoDataExchange pairs them by index, so the order must stay the same in all.
    m_minPriorities = {icom.minIFBPriority, icom.minTrunkIFBPriority, icom.minTrunkPriority};
    m_maxPriorities = {icom.maxIFBPriority, icom.maxTrunkIFBPriority, icom.maxTrunkPriority};

    // The limit is a number of characters, not a largest value; ranges are checked in
    // DoDataExchange and ReadListenPort.
    auto numEdit = [this](QWidget* parent, int id, int limit) {
        auto* edit = new CNumEdit(parent, id);
        edit->SetOwnerWindow(this);
        edit->setMaxLength(limit);
        return edit;
    };
    auto* layout = new QGridLayout(this);
    auto* priorities = new QGroupBox(QStringLiteral("&Priorities "), this);
    auto* priorityGrid = new QGridLayout(priorities);
    const std::array<std::pair<const char*, int>, 3> priorityRows = {
        std::pair{"&IFB Priority", kIdIfbPriority}, {"Trunk IF&B Priority", kIdTrunkIfbPriority},
        {"&Trunk Priority", kIdTrunkPriority}};
    for (int i = 0; i < 3; ++i) {
        m_priorityLabels[size_t(i)] = new QLabel(QString::fromLatin1(priorityRows[size_t(i)].first), priorities);
        m_priorityEdits[size_t(i)] = numEdit(priorities, priorityRows[size_t(i)].second, 2);
        m_priorityLabels[size_t(i)]->setBuddy(m_priorityEdits[size_t(i)]);
        priorityGrid->addWidget(m_priorityLabels[size_t(i)], i, 0);
        priorityGrid->addWidget(m_priorityEdits[size_t(i)], i, 1);
        CNumEdit* edit = m_priorityEdits[size_t(i)];
        // Qt sends textEdited for the user's typing but not for setText, so filling the boxes from
        // the document does not make the page dirty. The new value itself is not read here but in
        // DoDataExchange.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            MarkDirty();
            edit->SetChanged(true);
        });
    }
    layout->addWidget(priorities, 0, 0);

    m_pollGroup = new QGroupBox(QStringLiteral("Pa&nel Poll Delay (ms)"), this);
    auto* pollRow = new QHBoxLayout(m_pollGroup);
    m_pollCell = new CZBMSingle(m_pollGroup, kIdPollCell);
    m_pollCell->resize(kCellSize, kCellSize);
    m_pollCell->SetupGrid(kIconPollDelay, true);
    m_pollDelay = numEdit(m_pollGroup, kIdPollDelay, 4);
    m_resetPollDelay = new QPushButton(QStringLiteral("&Reset"), m_pollGroup);
    pollRow->addWidget(m_pollCell);
    pollRow->addWidget(m_pollDelay);
    pollRow->addWidget(m_resetPollDelay);
    layout->addWidget(m_pollGroup, 1, 0);

    auto* listen = new QGroupBox(QStringLiteral("IFB &Listen Destination"), this);
    auto* listenGrid = new QGridLayout(listen);
    m_listenPort = numEdit(listen, kIdListenPort, 4);
    m_listenAlpha = new CZunComboBoxEx(listen, kIdListenAlpha);
    m_listenAlpha->SetExtendedUI(true);
    listenGrid->addWidget(new QLabel(QStringLiteral("Port Number"), listen), 0, 0);
    listenGrid->addWidget(m_listenPort, 0, 1);
    listenGrid->addWidget(new QLabel(QStringLiteral("Port Alpha"), listen), 1, 0);
    listenGrid->addWidget(m_listenAlpha, 1, 1);
    layout->addWidget(listen, 2, 0);
    layout->setRowStretch(3, 1);

    auto* options = new QGroupBox(QStringLiteral("&Options"), this);
    auto* optionRow = new QHBoxLayout(options);
    m_optionCells = new CZBMSettings2(options, kIdOptionCells);
    m_optionCells->SetAutomatic(true);
    auto* boxes = new QVBoxLayout;
    const std::array<std::pair<const char*, int>, OptionCount> optionRows = {
        std::pair{" &Enable Tone", kIdTone}, {" &Keypanel Privacy", kIdPrivacy}, {" BHV &Dial-Out Restrict", kIdDialout},
        {" Port is BH&V", kIdBhv}, {" Key Labels", kIdKeyLabels}, {" Do Not Interrupt", kIdDoNotInterrupt},
        {" Port is &active device", kIdActiveDevice}};
    // One status cell beside each option, hidden options keeping their row.
    boxes->setSpacing(0);
    // The cells line up with the check boxes only because both use kCellSize and the boxes have no
    // spacing: seven options of 20 pixels make a column of 140.
    m_optionCells->resize(kCellSize, OptionCount * kCellSize);
    m_optionCells->SetupGrid();
    for (int i = 0; i < OptionCount; ++i) {
        m_options[size_t(i)] = new CZunCheckBox(QString::fromLatin1(optionRows[size_t(i)].first), options,
                                                optionRows[size_t(i)].second);
        m_options[size_t(i)]->setFixedHeight(kCellSize);
        QSizePolicy policy = m_options[size_t(i)]->sizePolicy();
        // Without this, hiding the BHV box at index 3 would pull Key Labels up from 80 to 60
        // pixels, beside the wrong status cell.
        policy.setRetainSizeWhenHidden(true);
        m_options[size_t(i)]->setSizePolicy(policy);
        boxes->addWidget(m_options[size_t(i)]);
        // Qt sends clicked for a user's click but not for setChecked, which keeps programmed
        // changes of state apart from the user's choices.
        connect(m_options[size_t(i)], &QAbstractButton::clicked, this, [this] { OnOption(); });
    }
    boxes->addStretch(1);
    optionRow->addWidget(m_optionCells, 0, Qt::AlignTop);
    optionRow->addLayout(boxes);
    layout->addWidget(options, 0, 1, 4, 1);

    connect(m_pollDelay, &QLineEdit::textEdited, this, [this] {
        if (!PollDelayInUse())
            return;
        // The value follows each keystroke so that the status cell can react at once: typing 250
        // passes through 2 and 25. An empty box counts as 0. The upper limit is not checked here
        // but in DoDataExchange.
        m_pollDelayValue = m_pollDelay->text().isEmpty() ? 0 : m_pollDelay->text().toInt();
        UpdateStatusCells();
        MarkDirty();
        m_pollDelay->SetChanged(true);
    });
    connect(m_resetPollDelay, &QPushButton::clicked, this, [this] {
        // A delay that is already 0 is left alone, so pressing Reset then does not make the page
        // dirty.
        if (IsViewOrServerState() || !PollDelayInUse() || m_pollDelayValue == 0)
            return;
        MarkDirty();
        m_pollDelay->SetChanged(true);
        m_pollDelayValue = 0;
        // setText does not set off the textEdited handler, which is why this handler sets the
        // value, the marks and the cells itself.
        m_pollDelay->setText(QStringLiteral("0"));
        UpdateStatusCells();
    });
    // Typing only marks the page and the field. The number may still be incomplete, so
    // m_listenDestination waits for ReadListenPort, run when the box loses focus or when the page
    // is saved.
    connect(m_listenPort, &QLineEdit::textEdited, this, [this] {
        if (!Has(kCapAutoTable))
            return;
        MarkDirty();
        m_listenPort->SetChanged(true);
    });
    m_listenPort->installEventFilter(this);
    connect(m_listenAlpha, &CZunComboBoxEx::selEndOk, this, [this] { OnListenAlphaSelected(); });
}

// The one test for the poll delay, used when typing, resetting, loading and saving. The intercom's
// capability is not enough; the user's preference must be on as well.
bool CKPAdvancedPage::PollDelayInUse() const
{
    return Has(kCapPollDelay) && CurrentPreferences().advanced.EnablePollDelaySupport;
}

void CKPAdvancedPage::OnInitDialog()
{
    const CIntercom& icom = CIntercom::Current();
    // The list has to be filled before LoadPageValues runs below, because ShowListenDestination
    // selects the alpha by looking up its port number among the items.
    if (Has(kCapAutoTable)) {
        ZunComboItemSink sink(*m_listenAlpha);
        m_doc.FillItemCombo(ItemKind::Port, sink, icom.GetAlphaSize(), 0, 0, 0, 0);
    }
    // Trunk priorities: hidden where the family has no trunks to inspect,
    // else idle while trunking support is off.
    for (int i = 1; i < 3; ++i) {
        // The loop starts at 1 because entry 0 is the plain IFB priority, which does not depend on
        // trunking. A box disabled here is also skipped by DoDataExchange, so its priority keeps
        // the loaded value and is not range checked.
        if (icom.isVirn && !Has(kCapTrunkInspect)) {
            for (QWidget* w : std::initializer_list<QWidget*>{m_priorityLabels[size_t(i)], m_priorityEdits[size_t(i)]}) {
                w->setEnabled(false);
                w->hide();
            }
        } else if (!CurrentPreferences().alphas.EnableTrunkingSupport) {
            m_priorityLabels[size_t(i)]->setEnabled(false);
            m_priorityEdits[size_t(i)]->setEnabled(false);
        }
    }
    // Read-only boxes still show their values. For the listen port the read-only state also makes
    // ReadListenPort succeed at once, so closing the page brings no message about it. The option
    // boxes are not blocked here; OnOption takes a click back instead.
    if (IsViewOrServerState()) {
        for (CNumEdit* edit : m_priorityEdits)
            edit->setReadOnly(true);
        m_pollDelay->setReadOnly(true);
        m_listenPort->setReadOnly(true);
        m_listenAlpha->setEnabled(false);
    }
    CZunCheckBox* bhv = m_options[Bhv];
    // Two different cases: an intercom without the capability shows the box greyed, while one that
    // has it hides the box when phone support is switched off in the preferences.
    if (!Has(kCapBhvQuery)) {
        bhv->setEnabled(false);
    } else if (!CurrentPreferences().advanced.EnablePhoneSupport) {
        bhv->setEnabled(false);
        bhv->hide();
    }
    if (!Has(kCapPrivacy))
        m_options[Privacy]->setEnabled(false);
    if (!Has(kCapKeyLabels))
        m_options[KeyLabels]->setEnabled(false);
    if (!Has(kCapDialout))
        m_options[Dialout]->setEnabled(false);
    if (!Has(kCapDoNotInterrupt))
        m_options[DoNotInterrupt]->setEnabled(false);
    // The intercom decides this one; the page never offers it.
    m_options[ActiveDevice]->setEnabled(false);
    m_options[ActiveDevice]->hide();
    // This must come before the PollDelayInUse test, which may disable the button again; the other
    // way round, an unused poll delay could end up with a working Reset.
    m_resetPollDelay->setEnabled(!IsViewOrServerState());
    if (!PollDelayInUse()) {
        m_resetPollDelay->setEnabled(false);
        m_pollDelay->setEnabled(false);
        m_pollGroup->setEnabled(false);
    }
    if (!Has(kCapAutoTable)) {
        m_listenPort->setEnabled(false);
        m_listenAlpha->setEnabled(false);
    }
    // Names of rights in the order of m_priorityEdits. A lock comes on top of the enabling done
    // above and does not undo it.
    const std::array<const char*, 3> priorityRights = {"KP.IFB.Priority", "KP.Trunk.IFB.Priority", "KP.Trunk.Priority"};
    for (int i = 0; i < 3; ++i)
        m_priorityEdits[size_t(i)]->SetLocked(IsLockedBy(priorityRights[size_t(i)]));
    m_pollDelay->SetLocked(IsLockedBy("KP.Poll.Delay"));
    const std::array<const char*, OptionCount> optionRights = {
        "KP.Tone.Enable", "KP.Keypanel.Privacy", "KP.BHV.Dialout.Restrict", "KP.Port.Is.BHV",
        "KP.Key.Labels", "KP.Do.Not.Interrupt", "KP.Port.Is.Active.Device"};
    for (int i = 0; i < OptionCount; ++i)
        m_options[size_t(i)]->SetReadOnly(IsLockedBy(optionRights[size_t(i)]));
    if (IsLockedBy("KP.IFB.Listen.Destination")) {
        m_listenPort->SetLocked(true);
        m_listenAlpha->setEnabled(false);
        m_listenAlpha->SetLockedAll(true);
    }
    LoadPageValues(false);
    CZunPropertyPage::OnInitDialog();
}

// A dirty page keeps the values the user has pending and only shows them again; otherwise they are
// read afresh from the document. The parameter is not used.
void CKPAdvancedPage::LoadPageValues(bool)
{
    CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    const CPort* port = m_doc.m_ports.Get(m_port);
    if (!keypanel || !port)
        return;
    if (!m_dirty) {
        const auto fields = OptionFields(*keypanel);
        const auto changes = OptionChangeFields(*keypanel);
        for (int i = 0; i < OptionCount; ++i) {
            m_optionValues[size_t(i)] = *fields[size_t(i)] != 0;
            m_options[size_t(i)]->SetModified(*changes[size_t(i)] != 0);
        }
        // Replaces the value the loop has just read for this option, since the document's own
        // answer counts here. The change mark still comes from the keypanel's field.
        m_optionValues[KeyLabels] = m_doc.IsKeyLabelEnabled(m_port) != 0;
        m_priorities = {port->ifbPriority, port->trunkIfbPriority, port->trunkPriority};
        m_priorityEdits[0]->SetChanged(port->ifbPriorityChanged != 0);
        m_priorityEdits[1]->SetChanged(port->trunkIfbPriorityChanged != 0);
        m_priorityEdits[2]->SetChanged(port->trunkPriorityChanged != 0);
        if (PollDelayInUse()) {
            m_pollDelayValue = keypanel->pollDelay;
            m_pollDelay->SetChanged(keypanel->pollDelayChanged != 0);
        }
        if (Has(kCapAutoTable)) {
            // No destination set shows the port itself.
            m_listenDestination = port->listenDestination ? port->listenDestination : m_port;
            m_listenPort->SetChanged(port->listenDestinationChanged != 0);
        }
    }
    DoDataExchange(false);
    UpdateStatusCells();
}

// Brings number, highlight and alpha back into line with m_listenDestination. Callers set that
// member first, or leave it as it was to undo a refused entry.
void CKPAdvancedPage::ShowListenDestination()
{
    m_listenPort->setText(QString::number(m_listenDestination));
    m_listenPort->SetHighlighted(IsRestrictedPort(m_listenDestination));
    m_listenAlpha->SetCurSel(m_listenAlpha->FindItemByValue(m_listenDestination));
}

// The cells are drawn from the members, not from the check boxes, so the members must be up to
// date before the call. The poll cell shows its on icon for a delay other than 0.
void CKPAdvancedPage::UpdateStatusCells()
{
    for (int i = 0; i < OptionCount; ++i)
        m_optionCells->flags[size_t(i)] = m_optionValues[size_t(i)] != 0;
    m_optionCells->RefreshCells();
    m_optionCells->update();
    m_pollCell->SetCell(0, 0, m_pollDelayValue ? m_pollCell->onIcon : m_pollCell->offIcon);
    m_pollCell->update();
}

// One handler serves all the option boxes and reads every one of them again. In the view or server
// state the click has already turned the box, so the kept values are written back over it.
void CKPAdvancedPage::OnOption()
{
    if (IsViewOrServerState()) {
        DoDataExchange(false);
        return;
    }
    for (int i = 0; i < OptionCount; ++i)
        m_optionValues[size_t(i)] = m_options[size_t(i)]->GetCheck();
    MarkDirty();
    UpdateStatusCells();
}

void CKPAdvancedPage::OnListenAlphaSelected()
{
    const int index = m_listenAlpha->GetCurSel();
    if (IsViewOrServerState() || index < 0) {
        ShowListenDestination();
        return;
    }
    const int chosen = m_listenAlpha->GetItemValue(index);
    // Picking the port that is already set leaves the page as it was, without a change mark.
    if (chosen != m_listenDestination) {
        m_listenDestination = chosen;
        MarkDirty();
        m_listenPort->SetChanged(true);
    }
    ShowListenDestination();
}

// Returns false only when the number was refused; the old destination is then shown again and the
// box gets the focus. An intercom without the capability and a read-only box count as success.
bool CKPAdvancedPage::ReadListenPort()
{
    if (!Has(kCapAutoTable) || m_listenPort->isReadOnly())
        return true;
    bool ok = false;
    const unsigned typed = m_listenPort->text().trimmed().toUInt(&ok);
    // The range is tested before the rights, so only numbers from 1 to numPorts are looked up. The
    // destination already set passes without the rights test: with 12 set, 12 is accepted again
    // even if the user may not choose it, but 15 needs the right.
    const bool refused = !ok || typed == 0 || typed > CIntercom::Current().numPorts ||
                         (int(typed) != m_listenDestination && !CurrentRights().IsItemOfTypeAllowed(int(typed), ItemKind::Port));
    if (refused) {
        ShowMessageBoxEx(this, std::string_view(KeypanelConfigString(KpCfgStr::InvalidListenPort)),
                         MsgBox::kOk | MsgBox::kIconWarning);
        ShowListenDestination();
        m_listenPort->setFocus();
        return false;
    }
    if (int(typed) != m_listenDestination) {
        m_listenDestination = int(typed);
        m_listenPort->SetChanged(true);
    }
    ShowListenDestination();
    return true;
}

// Moves values between the controls and the page's members; the document is not touched until
// StorePageValues. While cancelling, even a save request only shows the members again, so no
// message can hold up the closing. A false result means that an entry was refused.
bool CKPAdvancedPage::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate || m_cancelling) {
        for (int i = 0; i < OptionCount; ++i)
            m_options[size_t(i)]->SetCheck(m_optionValues[size_t(i)]);
        for (int i = 0; i < 3; ++i)
            m_priorityEdits[size_t(i)]->setText(QString::number(m_priorities[size_t(i)]));
        m_pollDelay->setText(QString::number(m_pollDelayValue));
        ShowListenDestination();
        return true;
    }
    for (int i = 0; i < OptionCount; ++i)
        m_optionValues[size_t(i)] = m_options[size_t(i)]->GetCheck();
    const auto rangeError = [this](QWidget* edit, int low, int high) {
        ShowMessageBoxEx(this, std::string_view(FormatText(kRangeText, {std::to_string(low), std::to_string(high)})),
                         MsgBox::kOk | MsgBox::kIconWarning);
        edit->setFocus();
        return false;
    };
    if (PollDelayInUse()) {
        const QString text = m_pollDelay->text().trimmed();
        bool ok = true;
        // An empty delay is taken as 0 and leaves ok true. An empty priority, in contrast, fails
        // the conversion below and brings the range message when validating.
        const int delay = text.isEmpty() ? 0 : text.toInt(&ok);
        if (m_validating && (!ok || delay < 0 || delay > kPollDelayMax))
            return rangeError(m_pollDelay, 0, kPollDelayMax);
        m_pollDelayValue = delay;
    }
    for (int i = 0; i < 3; ++i) {
        CNumEdit* edit = m_priorityEdits[size_t(i)];
        if (!edit->isEnabled())
            continue;
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok);
        const int low = m_minPriorities[size_t(i)], high = m_maxPriorities[size_t(i)];
        if (m_validating && (!ok || value < low || value > high))
            return rangeError(edit, low, high);
        // Without validation a bad entry is dropped silently and the former priority stays. The
        // bounds are those of the byte that StorePageValues casts to, where -1 would turn into
        // 255.
        if (ok && value >= 0 && value <= 255)
            m_priorities[size_t(i)] = value;
    }
    return ReadListenPort();
}

// The check is queued so that its message box and its setFocus run after the focus change is
// finished, not in the middle of it. Leaving the box with the number unchanged does nothing, and
// the event always goes on to the base class.
bool CKPAdvancedPage::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the port number takes it (the only field checked there and then).
    if (watched == m_listenPort && event->type() == QEvent::FocusOut && !m_cancelling && m_listenPort->IsChanged() &&
        m_listenPort->text() != QString::number(m_listenDestination))
        QMetaObject::invokeMethod(this, [this] { ReadListenPort(); }, Qt::QueuedConnection);
    return CKPConfigPage::eventFilter(watched, event);
}

// Writes only the values that differ from the document and sets a change mark for each, so
// untouched fields stay unmarked. Nothing is written when the page is not dirty, has no undo, or
// the port or its keypanel is not found. The page is not dirty afterwards in any case.
void CKPAdvancedPage::StorePageValues(bool)
{
    CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    CPort* port = m_doc.m_ports.Get(m_port);
    if (!m_dirty || !m_undo || !keypanel || !port) {
        m_dirty = false;
        return;
    }
    // Both undo entries are added before the first write, while port and keypanel still hold their
    // old values.
    AddUndo(ItemKind::Port);
    AddUndo(ItemKind::Keypanel);
    const auto fields = OptionFields(*keypanel);
    const auto changes = OptionChangeFields(*keypanel);
    for (int i = 0; i < OptionCount; ++i) {
        // Key labels are left to the document's own functions after the loop, the same way
        // LoadPageValues reads them.
        if (i == KeyLabels)
            continue;
        const int value = m_optionValues[size_t(i)] ? 1 : 0;
        // Compares on and off, not the raw numbers: a field holding 5 with its box ticked keeps
        // the 5 and gets no change mark.
        if ((*fields[size_t(i)] != 0) != (value != 0)) {
            *fields[size_t(i)] = value;
            *changes[size_t(i)] = 1;
            keypanel->SetModified();
        }
    }
    if ((m_doc.IsKeyLabelEnabled(m_port) != 0) != (m_optionValues[KeyLabels] != 0))
        m_doc.SetKeyLabelsEnabled(m_port, 1, m_optionValues[KeyLabels] ? 1 : 0);
    if (port->ifbPriority != m_priorities[0]) {
        port->ifbPriority = uint8_t(m_priorities[0]);
        port->ifbPriorityChanged = 1;
    }
    if (port->trunkIfbPriority != m_priorities[1]) {
        port->trunkIfbPriority = uint8_t(m_priorities[1]);
        port->trunkIfbPriorityChanged = 1;
        port->SetModified();
    }
    if (port->trunkPriority != m_priorities[2]) {
        port->trunkPriority = uint8_t(m_priorities[2]);
        port->trunkPriorityChanged = 1;
        port->SetModified();
    }
    // The test is repeated because m_pollDelayValue is not loaded while the delay is out of use,
    // and must not then replace the keypanel's own value.
    if (PollDelayInUse() && keypanel->pollDelay != m_pollDelayValue) {
        keypanel->pollDelay = uint16_t(m_pollDelayValue);
        keypanel->pollDelayChanged = 1;
        keypanel->SetModified();
    }
    if (Has(kCapAutoTable) && port->listenDestination != m_listenDestination) {
        port->listenDestination = uint16_t(m_listenDestination);
        port->listenDestinationChanged = 1;
    }
    m_dirty = false;
}
