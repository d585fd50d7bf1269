/*
 * Shows and edits the listen gains of one output port, toward one input port and one party line at
 * a time, and can reset them all to unity. The two halves share their handlers, told apart by a
 * kind: a typed number or a picked alpha passes through MakeCurrent(), which updates m_choice and
 * has UpdateDisplay() reload the controls from the document. OnGainChosen() writes a picked level
 * straight into the document, pushes an undo record and asks the view to reload. The reset dialog
 * writes to the document itself, and OnReset() refreshes the controls after it closes.
 */
#include "keypanel/gui/DlgVol.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "keypanel/KeyGains.h"
#include "keypanel/KeypanelConfigStrings.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "resources/GainViewRules.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/MessageBoxRules.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunEdit.h"

namespace {

using PortGainRules::kPartyLine;
using PortGainRules::kPointToPoint;

constexpr uint32_t kMsgReloadItem = 0x8409;
constexpr int kGainAlphaSize = 8;
// Limits the number edits to four characters. Whether the number exists on the intercom is checked
// later, in OnNumberEntered().
constexpr int kNumberLimit = 4;

bool PortRestricted(int port)
{
    return CurrentRights().IsItemRestrictedInTable(port, ResourceTypeToRestrictionTable(ItemKind::Port));
}

bool GainsLocked(int port, int kind)
{
    // A restricted port locks both kinds, while a missing right locks just its own. With
    // Port.PL.Gains held and Port.XPT.Gains missing, party line gains can be edited and point to
    // point gains cannot.
    return PortRestricted(port) ||
           !CurrentRights().IsRightHeld(kind == kPartyLine ? "Port.PL.Gains" : "Port.XPT.Gains");
}

// The trims show against the family's nominal zero, or against the
// intercom's own unity trims.
std::string TrimText(int raw, bool input)
{
    const CIntercom& icom = CIntercom::Current();
    // The input flag matters only when absolute trims are off; the nominal zero is the same for
    // both directions.
    const int unity = CurrentPreferences().advanced.ShowAbsoluteTrims ? GainViewRules::NominalTrimUnity(icom)
                      : input                                         ? icom.unityInputTrim
                                                                      : icom.unityOutputTrim;
    return GainViewRules::FormatTrimDb(raw, unity);
}

QPushButton* Button(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    SetControlId(button, id);
    return button;
}

// The "&OK" and "&Cancel" row of a dialog, wired to accept and reject;
// answers the OK button.
QPushButton* AddOkCancel(QDialog& dialog, QVBoxLayout& layout)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = Button(QStringLiteral("&OK"), 1, &dialog);
    QPushButton* cancel = Button(QStringLiteral("&Cancel"), 2, &dialog);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout.addLayout(buttons);
    // QDialog::accept and QDialog::reject are virtual, so these connections reach the overrides of
    // the dialog passed in, such as CDlgVol::reject().
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return ok;
}

std::string Text(int id) { return KeypanelConfigString(id); }

} // namespace

std::string GainDialogPortText(const CMEROeditDoc& doc, int port) { return KeypanelPortText(doc, port, " - "); }

// The view serves twice: as the parent widget and as the receiver of the reload messages posted
// after a gain change or a reset.
CDlgVol::CDlgVol(CMEROeditDoc& doc, int outputPort, QWidget* view)
    : CZunDialog(kTemplateId, view), m_doc(doc), m_view(view), m_outputPort(outputPort),
      m_choice(PortGainRules::RememberedGainChoice())
{
    // Worked out once and kept, since OnReset() passes the same text on for the title of the
    // confirmation dialog.
    m_portText = GainDialogPortText(doc, outputPort);
    setWindowTitle(QString::fromStdString(Text(KpCfgStr::GainSetupTitle) + m_portText));
    // Wide enough that the title bar shows the whole title, port included.
    setMinimumWidth(TitleBarWidth(*this));

    auto makeEdit = [this](int id) {
        auto* edit = new CNumEdit(this, id);
        edit->SetOwnerWindow(this);
        edit->setMaxLength(kNumberLimit);
        // Lets eventFilter() see the edit lose focus, which is how a number typed without Enter
        // gets taken.
        edit->installEventFilter(this);
        return edit;
    };
    auto makeCombo = [this](int id) {
        auto* box = new CZunComboBoxEx(this, id);
        box->SetExtendedUI(true);
        return box;
    };
    m_inputEdit = makeEdit(kIdInputPort);
    m_inputAlpha = makeCombo(kIdInputAlpha);
    m_xptGain = makeCombo(kIdXptGain);
    m_partyLineEdit = makeEdit(kIdPartyLine);
    m_partyLineAlpha = makeCombo(kIdPartyLineAlpha);
    m_partyLineGain = makeCombo(kIdPartyLineGain);
    m_reset = Button(QStringLiteral("Port Gain &Reset "), kIdReset, this);
    m_inputTrim = new CZunEdit(this, kIdInputTrim);
    m_outputTrim = new CZunEdit(this, kIdOutputTrim);
    for (CZunEdit* trim : {m_inputTrim, m_outputTrim}) {
        trim->setReadOnly(true);
        trim->setEnabled(false);
    }

    auto group = [this](const QString& title, std::initializer_list<std::pair<const char*, QWidget*>> rows) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const auto& [caption, widget] : rows) {
            auto* label = new QLabel(QString::fromLatin1(caption), box);
            // The buddy link makes the caption's mnemonic work: Alt+T on "Input Por&t" moves the
            // focus to the input port edit.
            label->setBuddy(widget);
            grid->addWidget(label, row, 0);
            // The row advances only here, after the caption and its control have both been placed
            // on it.
            grid->addWidget(widget, row++, 1);
        }
        return box;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group(QStringLiteral("Point to Point Listen Gains"),
                            {{"Input Por&t", m_inputEdit}, {"Input Port &Alpha", m_inputAlpha}, {"&Gain", m_xptGain}}));
    layout->addWidget(group(QStringLiteral("Party Line Listen Gains"), {{"&Party Line", m_partyLineEdit},
                                                                        {"Party &Line Alpha", m_partyLineAlpha},
                                                                        {"Gai&n", m_partyLineGain}}));
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetRow->addWidget(m_reset);
    layout->addLayout(resetRow);
    layout->addWidget(group(QStringLiteral("I/O Gains"), {{"Input Gain", m_inputTrim}, {"Output Gain", m_outputTrim}}));
    m_ok = AddOkCancel(*this, *layout);

    connect(m_reset, &QPushButton::clicked, this, &CDlgVol::OnReset);
    connect(m_xptGain, &CZunComboBoxEx::selEndOk, this, [this] { OnGainChosen(kPointToPoint); });
    connect(m_partyLineGain, &CZunComboBoxEx::selEndOk, this, [this] { OnGainChosen(kPartyLine); });
    // Backing out of the list puts the box back on the cached level, without asking the document
    // again.
    connect(m_xptGain, &CZunComboBoxEx::selEndCancel, this, [this] { SelectGain(*m_xptGain, m_xptLevel); });
    connect(m_partyLineGain, &CZunComboBoxEx::selEndCancel, this,
            [this] { SelectGain(*m_partyLineGain, m_partyLineLevel); });
    connect(m_inputAlpha, &CZunComboBoxEx::selEndOk, this, [this] { OnAlphaChosen(kPointToPoint); });
    connect(m_partyLineAlpha, &CZunComboBoxEx::selEndOk, this, [this] { OnAlphaChosen(kPartyLine); });
    connect(m_inputAlpha, &CZunComboBoxEx::selEndCancel, this, [this] { UpdateDisplay(); });
    connect(m_partyLineAlpha, &CZunComboBoxEx::selEndCancel, this, [this] { UpdateDisplay(); });
    // textEdited is emitted for the operator's typing but not for setText(), so numbers filled in
    // by the program do not count as typed.
    connect(m_inputEdit, &QLineEdit::textEdited, this, [this] { m_inputTyping = true; });
    connect(m_partyLineEdit, &QLineEdit::textEdited, this, [this] { m_partyLineTyping = true; });
}

void CDlgVol::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    const CIntercom& icom = CIntercom::Current();
    // The gain and alpha boxes need their entries before UpdateDisplay() below can look up levels
    // and numbers in them.
    FillGainBox(*m_xptGain);
    FillGainBox(*m_partyLineGain);
    const int alphaSize = KeypanelDialogAlphaSize(icom);
    {
        ZunComboItemSink sink(*m_inputAlpha);
        m_doc.FillItemCombo(ItemKind::Port, sink, alphaSize, 0, 0, 0, 0);
    }
    {
        ZunComboItemSink sink(*m_partyLineAlpha);
        m_doc.FillItemCombo(ItemKind::PartyLine, sink, alphaSize, 0, 0, 0, 0);
    }
    if (icom.numPartyLines == 0) {
        for (QWidget* control : std::initializer_list<QWidget*>{m_partyLineEdit, m_partyLineAlpha, m_partyLineGain})
            control->setEnabled(false);
    }
    // A remembered number beyond this intercom's counts starts again at 1.
    if (m_choice.inputPort < 1 || m_choice.inputPort > icom.numPorts)
        m_choice.inputPort = 1;
    // With no party lines the count is 0, so any number fails the test and the choice rests at 1.
    // UpdateDisplay() compares it with the count again before asking for its change mark.
    if (m_choice.partyLine < 1 || m_choice.partyLine > icom.numPartyLines)
        m_choice.partyLine = 1;
    m_inputEdit->setText(QString::number(m_choice.inputPort));
    m_partyLineEdit->setText(QString::number(m_choice.partyLine));
    UpdateDisplay();
    (m_choice.kind == kPartyLine ? m_partyLineGain : m_xptGain)->setFocus();
    // Numbers and alphas can still be browsed in this state; OnGainChosen() turns down an attempt
    // to change a level.
    if (IsViewOrServerState()) {
        m_ok->setEnabled(false);
        m_reset->setEnabled(false);
    }
    m_xptGain->SetLockedAll(IsLocked(kPointToPoint));
    m_partyLineGain->SetLockedAll(IsLocked(kPartyLine));
}

bool CDlgVol::IsLocked(int kind) const { return GainsLocked(m_outputPort, kind); }

void CDlgVol::FillGainBox(CZunComboBoxEx& box)
{
    const CIntercom& icom = CIntercom::Current();
    const CXptGainTable& table = CXptGainTable::Current();
    box.ResetContent();
    // Both ends of the range are included, and each entry carries its level as its value. Row and
    // level differ when the range does not start at 0: with a minimum of 10, row 0 carries 10.
    // Code that reads the box therefore goes through GetItemValue().
    for (int index = icom.minCrosspointLevel; index <= icom.maxCrosspointLevel; ++index) {
        CSystemAlpha alpha;
        table.GetGainAlpha(index, alpha);
        box.AddItem(index, QString::fromStdString(DisplayCodePageText(alpha.GetText(kGainAlphaSize, 0))));
    }
    // A starting selection only; OnInitDialog() goes on to UpdateDisplay(), which selects the
    // stored level.
    box.SetCurSel(box.FindItemByValue(GainUnityIndex(table)));
}

void CDlgVol::SelectGain(CZunComboBoxEx& box, int gain)
{
    // The last entry carrying the level, as a table may repeat one.
    int found = -1;
    // Searching from the end gives the last match: for the values 5, 7, 7 and gain 7 it picks row
    // 2. Without a match found stays -1, an index OnGainChosen() treats as nothing chosen.
    for (int i = box.count() - 1; i >= 0 && found < 0; --i)
        if (box.GetItemValue(i) == gain)
            found = i;
    box.SetCurSel(found);
}

void CDlgVol::UpdateDisplay()
{
    const CIntercom& icom = CIntercom::Current();
    // These cached levels are what the gain boxes return to on cancel or refusal, and what
    // OnGainChosen() compares a pick with, so they must be refreshed whenever the input port or
    // party line changes.
    m_xptLevel = m_doc.GetXptGain(m_outputPort, m_choice.inputPort);
    m_partyLineLevel = m_doc.GetPartyLineGain(m_outputPort, m_choice.partyLine);
    SelectGain(*m_xptGain, m_xptLevel);
    SelectGain(*m_partyLineGain, m_partyLineLevel);
    m_inputAlpha->SetCurSel(m_inputAlpha->FindItemByValue(m_choice.inputPort));
    m_partyLineAlpha->SetCurSel(m_partyLineAlpha->FindItemByValue(m_choice.partyLine));
    // The range test comes first, so the document is not asked about a number beyond the
    // intercom's count. Note the argument order: input port before output port, the reverse of
    // GetXptGain().
    m_inputEdit->SetChanged(m_choice.inputPort <= icom.numPorts &&
                            m_doc.IsXptGainChanged(m_choice.inputPort, m_outputPort) != 0);
    m_partyLineEdit->SetChanged(m_choice.partyLine <= icom.numPartyLines &&
                                m_doc.IsPartyLineGainChanged(m_choice.partyLine, m_outputPort) != 0);
    // The trims belong to the output port and do not depend on the chosen input port or party
    // line.
    m_inputTrim->setText(QString::fromStdString(TrimText(m_doc.GetTrimIn(m_outputPort), true)));
    m_outputTrim->setText(QString::fromStdString(TrimText(m_doc.GetTrimOut(m_outputPort), false)));
}

void CDlgVol::OnGainChosen(int kind)
{
    CZunComboBoxEx& box = kind == kPartyLine ? *m_partyLineGain : *m_xptGain;
    // A reference to the cached level, so the assignment after a successful store updates the
    // member itself, and a later cancel returns to the new gain.
    int& current = kind == kPartyLine ? m_partyLineLevel : m_xptLevel;
    const int index = box.GetCurSel();
    // The box already shows the new pick when this runs, so refusing it means putting the
    // selection back as well.
    if (IsViewOrServerState() || IsLocked(kind) || index < 0) {
        SelectGain(box, current);
        return;
    }
    const int chosen = box.GetItemValue(index);
    // Picking the level already in force leaves no undo record and no change mark.
    if (chosen == current)
        return;
    CItemSpec spec;
    spec.kind = kind;
    spec.number = m_outputPort;
    ListViewFrame& frame = CurrentListViewFrame();
    // Built before the write, while the document still holds the old gain. It is pushed after a
    // successful store; on a refused one it is destroyed on return, so the undo list gets no entry
    // for a change that did not happen.
    auto undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, frame.GetUndoFrame());
    const int stored = kind == kPartyLine ? m_doc.SetPartyLineGain(m_outputPort, chosen, m_choice.partyLine, 1)
                                          : m_doc.SetXptGain(m_outputPort, chosen, m_choice.inputPort, 1);
    if (!stored) {
        // An entry the port's array does not hold keeps its level.
        SelectGain(box, current);
        return;
    }
    frame.PushUndoRecord(std::move(undo));
    current = chosen;
    (kind == kPartyLine ? m_partyLineEdit : m_inputEdit)->SetChanged(true);
    PostToWidget(m_view, kMsgReloadItem, 0, 0);
}

// Does no range check: callers pass a number that OnNumberEntered() has tested or that came from
// an entry of the alpha box. The edit's text is set here because UpdateDisplay() refreshes its
// change mark but not its number.
void CDlgVol::MakeCurrent(int kind, int number)
{
    (kind == kPartyLine ? m_choice.partyLine : m_choice.inputPort) = number;
    m_choice.kind = kind;
    (kind == kPartyLine ? m_partyLineEdit : m_inputEdit)->setText(QString::number(number));
    UpdateDisplay();
}

void CDlgVol::OnAlphaChosen(int kind)
{
    CZunComboBoxEx& box = kind == kPartyLine ? *m_partyLineAlpha : *m_inputAlpha;
    const int index = box.GetCurSel();
    const int current = kind == kPartyLine ? m_choice.partyLine : m_choice.inputPort;
    // Nothing selected in the alpha box: the reload puts it back on the current number.
    if (index < 0) {
        UpdateDisplay();
        return;
    }
    const int chosen = box.GetItemValue(index);
    if (chosen != current)
        MakeCurrent(kind, chosen);
}

void CDlgVol::OnNumberEntered(int controlId)
{
    // Without an active window the application itself has lost the focus, and no warning should
    // pop up then. m_validating stops re-entry: the message box below takes the focus from the
    // edit while its typing flag is still set, which can post another FieldEnter that arrives
    // while the box is open.
    if (!QApplication::activeWindow() || m_validating)
        return;
    const bool partyLine = controlId == kIdPartyLine;
    CNumEdit* edit = partyLine ? m_partyLineEdit : m_inputEdit;
    const int kind = partyLine ? kPartyLine : kPointToPoint;
    const int count = partyLine ? CIntercom::Current().numPartyLines : CIntercom::Current().numPorts;
    const int current = partyLine ? m_choice.partyLine : m_choice.inputPort;
    m_validating = true;
    bool ok = false;
    // Empty or non-numeric text leaves ok false. With a count of 128, an empty edit, 0 and 129 all
    // bring up the warning, and the edit goes back to the current number.
    const int typed = edit->text().trimmed().toInt(&ok);
    if (!ok || typed < 1 || typed > count) {
        ShowMessageBoxEx(this,
                         std::string_view(FormatText(KeypanelString(KpStr::PortOutOfRange),
                                                     {"1", std::to_string(count)})),
                         MsgBox::kOk | MsgBox::kIconWarning);
        edit->setText(QString::number(current));
        edit->setFocus();
    } else if (typed != current) {
        MakeCurrent(kind, typed);
    }
    (partyLine ? m_partyLineTyping : m_inputTyping) = false;
    // Selects the number so that the next key typed replaces it.
    edit->selectAll();
    m_validating = false;
}

void CDlgVol::OnNumberEscape(int controlId)
{
    const bool partyLine = controlId == kIdPartyLine;
    bool& typing = partyLine ? m_partyLineTyping : m_inputTyping;
    // Escape works in two steps: after typing, the first one restores the current number and
    // clears the flag, and the next one closes the dialog.
    if (!typing) {
        reject();
        return;
    }
    (partyLine ? m_partyLineEdit : m_inputEdit)
        ->setText(QString::number(partyLine ? m_choice.partyLine : m_choice.inputPort));
    typing = false;
}

// Handles Enter and Escape for the two number edits and returns 1 for them; other messages and
// controls go on to the base class. The FieldEnter messages posted by eventFilter() arrive here
// too, so Enter and leaving the edit share one check.
intptr_t CDlgVol::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    const int id = int(wParam);
    if (id == kIdInputPort || id == kIdPartyLine) {
        if (msg == CtlMsg::FieldEnter) {
            OnNumberEntered(id);
            return 1;
        }
        if (msg == CtlMsg::FieldEscape) {
            OnNumberEscape(id);
            return 1;
        }
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}

bool CDlgVol::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a number edit takes its number, unless the dialog is closing.
    if (event->type() == QEvent::FocusOut && !m_closing) {
        // Posted rather than called directly, so the focus change can finish first:
        // OnNumberEntered() may open a message box and move the focus back. An edit the operator
        // has not typed in posts nothing.
        if (watched == m_inputEdit && m_inputTyping)
            PostToWidget(this, CtlMsg::FieldEnter, kIdInputPort, 0);
        else if (watched == m_partyLineEdit && m_partyLineTyping)
            PostToWidget(this, CtlMsg::FieldEnter, kIdPartyLine, 0);
    }
    return CZunDialog::eventFilter(watched, event);
}

void CDlgVol::reject()
{
    // Set before the dialog closes, because closing takes the focus from the edit and a half-typed
    // number would otherwise be checked and perhaps warned about.
    m_closing = true;
    // The changes made are in the document already; Cancel only closes.
    QDialog::done(kCancelResult);
}

void CDlgVol::OnReset()
{
    CDlgVolumeResetConfirmation dialog(m_doc, m_outputPort, m_portText, this);
    // The result is not looked at. After a cancel the refresh below simply shows the values the
    // document already holds.
    dialog.DoModal();
    UpdateDisplay();
    PostToWidget(m_view, kMsgReloadItem, 0, 0);
}

// ---------------------------------------------------------------------------

CDlgVolumeResetConfirmation::CDlgVolumeResetConfirmation(CMEROeditDoc& doc, int outputPort,
                                                         const std::string& portText, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc), m_outputPort(outputPort)
{
    setWindowTitle(QString::fromStdString(Text(KpCfgStr::GainResetTitle) + portText));
    m_pointToPoint =
        new CZunCheckBox(QStringLiteral(" Reset all P&oint-Point listen gains for this port"), this, kIdPointToPoint);
    m_partyLines = new CZunCheckBox(QStringLiteral(" Reset all &PL listen gains for this port"), this, kIdPartyLines);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pointToPoint);
    layout->addWidget(m_partyLines);
    m_ok = AddOkCancel(*this, *layout);
}

void CDlgVolumeResetConfirmation::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // Both boxes start clear, so pressing OK straight away resets nothing.
    m_pointToPoint->SetCheck(0);
    m_partyLines->SetCheck(0);
    m_partyLines->setEnabled(CIntercom::Current().numPartyLines != 0);
    // A locked kind makes its box read-only, whereas an intercom without party lines disables the
    // party line box altogether.
    m_pointToPoint->SetReadOnly(GainsLocked(m_outputPort, kPointToPoint));
    m_partyLines->SetReadOnly(GainsLocked(m_outputPort, kPartyLine));
    m_ok->setEnabled(!IsViewOrServerState());
}

void CDlgVolumeResetConfirmation::accept()
{
    const CIntercom& icom = CIntercom::Current();
    // In view or server state, or with a port outside 1 to numPorts, the dialog closes without
    // touching a gain.
    if (IsViewOrServerState() || m_outputPort < 1 || m_outputPort > icom.numPorts) {
        CZunDialog::accept();
        return;
    }
    const int unity = GainUnityIndex(CXptGainTable::Current());
    ListViewFrame& frame = CurrentListViewFrame();
    // Handles one kind completely, so ticking both boxes pushes two undo records, point to point
    // first. The record is built before the reset, while the old gains are still in the document.
    const auto resetKind = [&](int kind) {
        CItemSpec spec;
        spec.kind = kind;
        spec.number = m_outputPort;
        auto undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, frame.GetUndoFrame());
        if (kind == kPointToPoint)
            PortGainRules::ResetPointToPointGains(m_doc, m_outputPort, unity);
        else
            PortGainRules::ResetPartyLineGains(m_doc, m_outputPort, unity);
        frame.PushUndoRecord(std::move(undo));
    };
    // The lock is asked for again at this point, so the reset does not rest on the state of the
    // check box alone.
    if (m_pointToPoint->GetCheck() && !GainsLocked(m_outputPort, kPointToPoint))
        resetKind(kPointToPoint);
    // The enabled test leaves out the party lines of an intercom that has none.
    if (m_partyLines->GetCheck() && m_partyLines->isEnabled() && !GainsLocked(m_outputPort, kPartyLine))
        resetKind(kPartyLine);
    CZunDialog::accept();
}
