/*
 * Keeps one chosen port number and shows it in a number edit, a pick list and a description, for a
 * derived view to give to its rows. A typed number takes the long way round: the edit's loss of
 * focus is posted as FieldEnter, returns through OnPrivateMessage and is checked by OnPortTyped. A
 * pick goes straight to OnComboChosen. Both change only m_chosenPort and let ShowChosenPort redraw
 * the controls from it, so a refused entry is undone by showing the old port again. The group is
 * laid out over the hidden browse frame.
 */
#include "resources/gui/PortColumnView.h"

#include <algorithm>

#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Rights.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "resources/gui/ItemDescriptionText.h"
#include "resources/gui/MemberViewParts.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/EditDialogRules.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
// The edit takes at most four characters, so 9999 is the largest number that reaches the range
// check.
constexpr int kFieldLimit = 4;
// The chosen port's number edit: room for four digits.
constexpr int kPortEditWidth = 48;
} // namespace

CPortColumnView::CPortColumnView(const Setup& setup, CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CPortTableView(setup.formId, setup.right, setup.requestSlot, doc, std::move(link), parent),
      m_editId(setup.editId)
{
    DeselectAllButton()->setText(tr("&De-select All")); // this form's mnemonic is D

    m_group = new CZunGroupBox(tr(setup.groupTitle), this);
    m_portCaption = new QLabel(tr(setup.portCaption), m_group);
    // With no caption text the pointer stays null, so the buddy, width and layout code each test
    // it first.
    if (setup.alphaCaption)
        m_alphaCaption = new QLabel(tr(setup.alphaCaption), m_group);
    m_portEdit = new CNumEdit(m_group, setup.editId);
    m_portEdit->SetOwnerWindow(this);
    m_portEdit->setMaxLength(kFieldLimit);
    // Sends the edit's focus events through eventFilter, which starts the check when the operator
    // leaves the field.
    m_portEdit->installEventFilter(this);
    m_portCombo = new CZunComboBoxEx(m_group, setup.comboId);
    m_description = new QLabel(m_group);
    m_description->setTextFormat(Qt::PlainText);
    SetControlId(m_description, setup.descriptionId);
    m_portCaption->setBuddy(m_portEdit);
    if (m_alphaCaption)
        m_alphaCaption->setBuddy(m_portCombo);
    connect(m_portCombo, &CZunComboBoxEx::selEndOk, this, [this] { OnComboChosen(); });
    // Closing the list without a choice puts the pick list back on m_chosenPort.
    connect(m_portCombo, &CZunComboBoxEx::selEndCancel, this, [this] { ShowChosenPort(); });
}

void CPortColumnView::SetUpChosenPort()
{
    // Only hidden, not removed: RecalcLayout still reads the frame's geometry to place the chosen
    // port's group.
    BrowseFrame()->hide();
    ZunComboItemSink sink(*m_portCombo);
    // The pick list must be filled before ShowChosenPort, which looks the chosen port up in it by
    // value.
    Document().FillItemCombo(ItemKind::Port, sink, m_alphaSize, 0, 0, 0, 0);
    m_portCombo->SetExtendedUI(true);
    // OnComboChosen refuses picks under the same condition, so neither control can change the port
    // in these states.
    m_portEdit->setReadOnly(IsViewOrServerState());
    ShowChosenPort();
    List()->setFocus();
}

bool CPortColumnView::GetNumberFieldRange(int controlId, int& min, int& max, int& value)
{
    // Answers for this view's own edit only. The maximum is read from the current intercom on each
    // call, so with 64 ports the range is 1 to 64.
    if (controlId != m_editId)
        return false;
    min = 1;
    max = CIntercom::Current().numPorts;
    value = m_chosenPort;
    return true;
}

bool CPortColumnView::IsChoiceLocked() { return !CurrentRights().IsRightHeld(m_right); }

// Redraws the controls and the lock from m_chosenPort and never changes it, which lets the cancel,
// Escape and refusal paths use it as a plain restore.
void CPortColumnView::ShowChosenPort()
{
    m_portEdit->setText(QString::number(m_chosenPort));
    m_portCombo->SetCurSel(m_portCombo->FindItemByValue(m_chosenPort));
    m_description->setText(QString::fromStdString(
        ItemDescriptionText(Document(), ItemKind::Port, m_chosenPort, CIntercom::Current().numPorts)));
    m_portCombo->SetLockedAll(IsChoiceLocked());
}

void CPortColumnView::OnPortTyped()
{
    int min = 0, max = 0, value = 0;
    // The message below can take the focus and let another FieldEnter in before this check has
    // ended. The flag drops that second call, so messages do not stack up.
    if (m_validating || !GetNumberFieldRange(m_editId, min, max, value))
        return;
    m_validating = true;
    int64_t typed = 0;
    // The range is tested on the 64-bit value before it is narrowed to int. With 128 ports, "128"
    // passes, while "0", "129" and text that does not parse are refused.
    const bool inRange = ParseDecimalField(m_portEdit->text().toStdString(), typed) && typed >= min && typed <= max;
    if (inRange && !IsChoiceRefused(int(typed))) {
        m_chosenPort = int(typed);
        ShowChosenPort();
    } else {
        ShowMessage(FormatText(StringText(EditStr::NumberRange), {std::to_string(min), std::to_string(max)}),
                    PromptButtons::Ok, PromptIcon::Warning);
        // The last accepted port replaces the refused text, and the focus returns so that the
        // operator can try again.
        m_portEdit->setText(QString::number(m_chosenPort));
        m_portEdit->setFocus(Qt::OtherFocusReason);
    }
    m_validating = false;
}

void CPortColumnView::OnComboChosen()
{
    const int index = m_portCombo->GetCurSel();
    // A negative index means nothing is selected, and the old port is then kept.
    if (!IsViewOrServerState() && index >= 0)
        m_chosenPort = m_portCombo->GetItemValue(index);
    // Runs for a refused pick too, which moves the list back to the port still in force.
    ShowChosenPort();
}

bool CPortColumnView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_portEdit && event->type() == QEvent::FocusOut) {
        // Losing the focus to another application or a menu does not validate.
        if (LeavesForAnotherControl(*static_cast<QFocusEvent*>(event)))
            PostToWidget(this, CtlMsg::FieldEnter, uintptr_t(m_editId), 0);
    }
    return CItemView::eventFilter(watched, event);
}

intptr_t CPortColumnView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Enter checks the typed number, Escape throws it away. The same messages from another control
    // go on to the base class.
    if ((msg == CtlMsg::FieldEnter || msg == CtlMsg::FieldEscape) && int(wParam) == m_editId) {
        if (msg == CtlMsg::FieldEnter)
            OnPortTyped();
        else
            ShowChosenPort();
        return 0;
    }
    return CPortTableView::OnPrivateMessage(msg, wParam, lParam);
}

int CPortColumnView::BrowseColumnWidth() const
{
    // Margins of 8 at both sides and a gap of 4 between the fields, as in RecalcLayout. With
    // captions 30 and 40 wide this gives 8 + 48 + 4 + 40 + 8 = 108.
    const int captions = 8 + std::max(kPortEditWidth, m_portCaption->sizeHint().width()) + 4 +
                         (m_alphaCaption ? m_alphaCaption->sizeHint().width() : 0) + 8;
    return std::max({GroupTitleWidth(*m_group), DescriptionWidth(*m_description) + 16, captions});
}

int CPortColumnView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    // The base has to run first, because it places the browse frame whose geometry is read next.
    const int result = CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    // The chosen port's group stands where the browse controls would: the
    // captions over the edit and the pick list, the edit stretched to the
    // pick list's bottom edge, the description below them.
    const QRect frame = BrowseFrame()->geometry();
    const int groupWidth = frame.width();
    const int editHeight = m_portEdit->sizeHint().height();
    const int comboHeight = m_portCombo->sizeHint().height();
    const int lineHeight = m_description->sizeHint().height();
    // The edit is as wide as its caption needs, at least four digits' room.
    const int top = GroupContentTop(*m_group);
    const int captionHeight = m_portCaption->sizeHint().height();
    const int editWidth = std::max(kPortEditWidth, m_portCaption->sizeHint().width());
    const int comboLeft = 8 + editWidth + 4;
    m_portCaption->setGeometry(8, top, editWidth, captionHeight);
    if (m_alphaCaption)
        m_alphaCaption->setGeometry(comboLeft, top, groupWidth - comboLeft - 8, captionHeight);
    const int fieldTop = top + captionHeight + 2;
    m_portEdit->setGeometry(8, fieldTop, editWidth, std::max(editHeight, comboHeight));
    m_portCombo->setGeometry(comboLeft, fieldTop, groupWidth - comboLeft - 8, comboHeight);
    m_description->setGeometry(8, fieldTop + comboHeight + 8, groupWidth - 16, lineHeight);
    m_group->setGeometry(frame.left(), frame.top(), groupWidth, fieldTop + comboHeight + lineHeight + 16);
    return result;
}

void CPortColumnView::InitialUpdateWithColumns(const QString& rowTitle, int rowFormat, const QString& valueTitle,
                                               int valueFormat)
{
    CZunListCtrl* list = List();
    list->SetColumnCount(4);
    list->SetColumnFormat(0, rowFormat, 0, rowTitle);
    list->SetColumnFormat(1, 2, 0, QStringLiteral("Alpha"));
    list->SetColumnFormat(2, valueFormat, 0, valueTitle);
    list->SetColumnFormat(3, valueFormat, 0, QStringLiteral("Alpha"));
    // IsMembershipLocked answers from this flag, so it is set before the base's update and before
    // the rows are loaded.
    m_editsAllowed = CurrentRights().IsRightHeld(m_right);
    CItemView::OnInitialUpdate();
    SetUpChosenPort();
    LoadItems();
}
