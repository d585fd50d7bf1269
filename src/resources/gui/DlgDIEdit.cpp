/*
 * Edits one GPI input through a working copy: the fields and the last accepted key number hold the
 * values until ApplyChanges writes the differing ones into the document's object. LoadItem fills
 * the fields for the current item number, and AfterNavigate then locks them by the user's rights,
 * so it has to run second. The key number is judged when the focus leaves its field, or in
 * DoDataExchange if the field still has the focus. A refused number is remembered in a flag, which
 * makes one following save attempt fail instead of storing behind the warning.
 */
#include "resources/gui/DlgDIEdit.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "resources/DigitalInput.h"
#include "resources/EditRules.h"
#include "resources/GPIInputRules.h"
#include "resources/gui/ItemDescriptionText.h"
#include "ui/UiStrings.h"
#include "ui/Utilities.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunRadioButton.h"

namespace {
constexpr int kNumberWidth = 3;
constexpr int kFieldLimit = 4;
// Values of the stored key type. 0 stands for no key, see ChosenKeyType.
constexpr int kKeyTalk = 1;
constexpr int kKeyListen = 2;
} // namespace

CDlgDIEdit::CDlgDIEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent)
    : CEditDialog(kTemplateId, doc, owner, parent)
{
    setWindowTitle(QStringLiteral("Edit GPI Input"));
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    m_outputRights = true;
    QWidget* body = Body();

    auto* header = new QGroupBox(QStringLiteral("GPI Input"), body);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->addWidget(new QLabel(QStringLiteral("Number:"), header));
    m_number = CreateStatic(EditDlgIds::kNumberStatic);
    headerRow->addWidget(m_number);
    headerRow->addWidget(CreateStatic(EditDlgIds::kDescStatic), 1);

    auto* portBox = new QGroupBox(QStringLiteral("Keypanel"), body);
    auto* portGrid = new QGridLayout(portBox);
    CNumEdit* port = CreateOutputPortField();
    port->setMaxLength(kFieldLimit);
    auto* portCaption = new QLabel(QStringLiteral("Port &Number"), portBox);
    portCaption->setBuddy(port);
    CZunComboBoxEx* portList = CreateOutputPortList();
    auto* alphaCaption = new QLabel(QStringLiteral("Port &Alpha"), portBox);
    alphaCaption->setBuddy(portList);
    portGrid->addWidget(portCaption, 0, 0);
    portGrid->addWidget(port, 0, 1);
    portGrid->addWidget(alphaCaption, 1, 0);
    portGrid->addWidget(portList, 1, 1);

    auto* keyBox = new QGroupBox(QStringLiteral("&Key Number"), body);
    auto* keyRow = new QHBoxLayout(keyBox);
    m_key = new CNumEdit(keyBox, kIdKeyNumber);
    m_key->SetOwnerWindow(this);
    m_key->setMaxLength(kFieldLimit);
    // The focus-out check of the key number runs from eventFilter, which sees this field's events
    // only because of this call.
    m_key->installEventFilter(this);
    auto* keyCaption = new QLabel(QStringLiteral("Nu&mber"), keyBox);
    keyCaption->setBuddy(m_key);
    keyRow->addWidget(keyCaption);
    keyRow->addWidget(m_key, 1);

    auto* typeBox = new QGroupBox(QStringLiteral("Key T&ype"), body);
    auto* typeColumn = new QVBoxLayout(typeBox);
    m_talk = new CZunRadioButton(QStringLiteral(" &Talk Key"), typeBox, kIdTalk);
    m_listen = new CZunRadioButton(QStringLiteral(" &Listen Key"), typeBox, kIdListen);
    m_noKey = new CZunRadioButton(QStringLiteral(" N&o Key"), typeBox, kIdNoKey);
    // The chosen key type has no member of its own. It stays in the buttons until ChosenKeyType
    // reads it, so a click just reports a change.
    for (CZunRadioButton* button : {m_talk, m_listen, m_noKey}) {
        typeColumn->addWidget(button);
        connect(button, &CZunRadioButton::clicked, this, [this] { OnFieldChanged(); });
    }

    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(header, 0, 0, 1, 2);
    grid->addWidget(portBox, 1, 0, 1, 2);
    grid->addWidget(keyBox, 2, 0);
    grid->addWidget(typeBox, 2, 1);
}

// Item numbers start at 1. Returns null for 0, for negative numbers and beyond the intercom's GPI
// input count, so callers must test the result.
CDigitalInput* CDlgDIEdit::TheInput() const
{
    const int n = ItemNumber();
    return n >= 1 && n <= CIntercom::Current().numGPIInputs ? Document().m_gpiInputs.Get(n) : nullptr;
}

void CDlgDIEdit::OnInitDialog()
{
    CEditDialog::OnInitDialog();
    LoadItem();
    AfterNavigate();
    FocusFirstField();
    // Comes last, so that nothing done while filling and locking the fields counts as an edit by
    // the user.
    m_modified = false;
}

void CDlgDIEdit::GetBadInputNumberText(std::string& text) { text = StringText(GPIInputStr::kBadKey); }
void CDlgDIEdit::GetBadOutputNumberText(std::string& text) { text = StringText(GPIInputStr::kBadPort); }

void CDlgDIEdit::LoadItem()
{
    const int n = ItemNumber();
    // Number 7 shows as 007. The clamp to 0 keeps a negative number from turning into a huge
    // unsigned one.
    m_number->setText(QString::fromStdString(FormatZeroPadded(kNumberWidth, unsigned(std::max(n, 0)))));
    if (auto* label = qobject_cast<QLabel*>(FindControl(EditDlgIds::kDescStatic)))
        label->setText(QString::fromStdString(
            ItemDescriptionText(Document(), ItemKind::GPIInput, n, CIntercom::Current().numGPIInputs)));

    // Without an input for the number, the fields show the values of a default-constructed one, so
    // the code below needs no null tests.
    const CDigitalInput* input = TheInput();
    const CDigitalInput none;
    const CDigitalInput& shown = input ? *input : none;
    SetPortValues(0, shown.port);
    OutputPortEdit()->SetHighlighted(shown.portChanged != 0);
    // This copy is what a refused entry is put back to and what ApplyChanges stores. The text in
    // the field alone is not used for storing.
    m_keyNumber = shown.keyNumber;
    // A refusal belongs to the item shown before and must not block saving this one.
    m_keyRefused = false;
    m_key->setText(QString::number(m_keyNumber));
    m_key->SetHighlighted(shown.keyNumberChanged != 0);
    // A key type other than 1 or 2 shows as No Key, which ChosenKeyType reads back as 0.
    CZunRadioButton* chosen = shown.keyType == kKeyTalk ? m_talk : shown.keyType == kKeyListen ? m_listen : m_noKey;
    chosen->SetCheck(1);
}

bool CDlgDIEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_key && event->type() == QEvent::FocusOut) {
        // Leaving for another application or a menu validates nothing.
        if (LeavesForAnotherControl(*static_cast<QFocusEvent*>(event)))
            OnKeyKillFocus();
    }
    // The event is passed on even after the check, so the field still gets its own focus-out
    // handling.
    return CEditDialog::eventFilter(watched, event);
}

// Judges the typed key number. An accepted value goes to m_keyNumber. A refused one leaves
// m_keyNumber alone, puts its value back in the field and sets m_keyRefused for DoDataExchange.
// With 5 accepted and a refused entry typed, the field returns to 5.
void CDlgDIEdit::OnKeyKillFocus()
{
    // While the dialog closes, the focus change is not an entry to judge, and a warning would get
    // in the way.
    if (IsClosing())
        return;
    int value = 0;
    if (!GPIInputRules::ParseKeyNumber(m_key->text().toStdString(), CIntercom::Current(), value)) {
        ShowMessage(StringText(GPIInputStr::kBadKey), PromptButtons::Ok, PromptIcon::Warning);
        m_key->setText(QString::number(m_keyNumber));
        m_key->setFocus(Qt::OtherFocusReason);
        m_keyRefused = true;
        return;
    }
    m_keyRefused = false;
    // Typing the same number again is no change: 5 over 5 sets neither the modified flag nor the
    // highlight.
    if (value != m_keyNumber) {
        m_keyNumber = value;
        m_modified = true;
        m_key->SetHighlighted(true);
    }
}

bool CDlgDIEdit::DoDataExchange(bool saving)
{
    // The focus change before this save refused the number. The field already shows the old value
    // again, so without the flag the save would go through unnoticed. Clearing it blocks one
    // attempt only, and the next one proceeds.
    if (saving && m_keyRefused) {
        m_keyRefused = false;
        return false;
    }
    if (saving && m_key->hasFocus()) {
        // Done or Enter while the key number still has the focus: judge it now.
        OnKeyKillFocus();
        // The check has just warned the user. The flag is cleared here too, or the next attempt
        // would fail without a new reason.
        if (m_keyRefused) {
            m_keyRefused = false;
            return false;
        }
    }
    return CEditDialog::DoDataExchange(saving);
}

int CDlgDIEdit::ChosenKeyType() const
{
    if (m_talk->GetCheck())
        return kKeyTalk;
    return m_listen->GetCheck() ? kKeyListen : 0;
}

int CDlgDIEdit::ApplyChanges()
{
    CEditDialog::ApplyChanges();
    CDigitalInput* input = TheInput();
    if (!input)
        return 0;
    // Writes a field only when its value differs, and then sets its changed flag and marks the
    // input modified. With port 12 stored and 12 in the field nothing is touched. The port and key
    // number flags are what LoadItem shows as highlights.
    auto store = [input](int32_t& field, int value, int32_t& changed) {
        if (field == value)
            return;
        field = value;
        changed = 1;
        input->SetModified();
    };
    store(input->port, OutputPort(), input->portChanged);
    store(input->keyNumber, m_keyNumber, input->keyNumberChanged);
    store(input->keyType, ChosenKeyType(), input->keyTypeChanged);
    return 0;
}

void CDlgDIEdit::AfterNavigate()
{
    const int n = ItemNumber();
    // Item 0 has no entry to look up, so only the definition right decides for it. For other
    // numbers either a restriction on the item or the missing right locks the fields.
    const UserRights& rights = CurrentRights();
    const bool restricted =
        n != 0 && rights.IsItemRestrictedInTable(n, ResourceTypeToRestrictionTable(ItemKind::GPIInput));
    const bool locked = restricted || !rights.IsRightHeld(GPIInputRules::kDefinitionRight);
    for (CZunEdit* edit : {static_cast<CZunEdit*>(OutputPortEdit()), static_cast<CZunEdit*>(m_key)}) {
        edit->SetLocked(locked);
        edit->setReadOnly(locked);
    }
    OutputPortList()->SetLockedAll(locked);
    OutputPortList()->setEnabled(!locked);
    for (CZunRadioButton* button : {m_talk, m_listen, m_noKey})
        button->SetReadOnly(locked);
    // Uses the port LoadItem has put in the field, which is why this method must follow it.
    OutputPortEdit()->SetChanged(IsPortRestrictedForUser(uint16_t(OutputPort())));
}
