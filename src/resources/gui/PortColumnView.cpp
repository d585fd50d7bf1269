#include "resources/gui/PortColumnView.h"

#include <algorithm>

#include <QFocusEvent>
#include <QLabel>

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
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/EditDialogRules.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
constexpr int kFieldLimit = 4;
constexpr int kMaxSelected = 1024;
// The undo specifier class of a per-port column of values.
constexpr int kSpecColumn = 3;
} // namespace

CPortColumnView::CPortColumnView(const Setup& setup, CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(setup.formId, doc, parent), m_right(setup.right), m_link(std::move(link)), m_editId(setup.editId),
      m_requestSlot(setup.requestSlot)
{
    m_memberKind = ItemKind::Port;
    m_browsedItem = 0;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    List()->SetControlId(ListViewIds::kList);

    m_group = new CZunGroupBox(tr(setup.groupTitle), this);
    m_portEdit = new CNumEdit(m_group, setup.editId);
    m_portEdit->SetOwnerWindow(this);
    m_portEdit->setMaxLength(kFieldLimit);
    m_portEdit->installEventFilter(this);
    m_portCombo = new CZunComboBoxEx(m_group, setup.comboId);
    m_description = new QLabel(m_group);
    m_description->setTextFormat(Qt::PlainText);
    SetControlId(m_description, setup.descriptionId);
    connect(m_portCombo, &CZunComboBoxEx::selEndOk, this, [this] { OnComboChosen(); });
    connect(m_portCombo, &CZunComboBoxEx::selEndCancel, this, [this] { ShowChosenPort(); });
}

void CPortColumnView::SetUpChosenPort()
{
    BrowseFrame()->hide();
    ZunComboItemSink sink(*m_portCombo);
    Document().FillItemCombo(ItemKind::Port, sink, m_alphaSize, 0, 0, 0, 0);
    m_portCombo->SetExtendedUI(true);
    m_portEdit->setReadOnly(IsViewOrServerState());
    ShowChosenPort();
    List()->setFocus();
}

void CPortColumnView::OnUpdate(int hint, int hintObject) { CListView::OnUpdate(hint, hintObject); }

void CPortColumnView::LoadItems() { CListView::LoadItems(); }

void CPortColumnView::RequestItemRefresh(int item)
{
    CMEROComm* comm = m_link.Comm();
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    // The manager refuses an item beyond its count and wakes the link thread.
    comm->RequestItem(uint32_t(item - 1), m_requestSlot);
}

bool CPortColumnView::GetNumberFieldRange(int controlId, int& min, int& max, int& value)
{
    if (controlId != m_editId)
        return false;
    min = 1;
    max = CIntercom::Current().numPorts;
    value = m_chosenPort;
    return true;
}

bool CPortColumnView::IsChoiceLocked() { return !CurrentRights().IsRightHeld(m_right); }

std::vector<int> CPortColumnView::SelectedItemsLastFirst()
{
    std::vector<int> items;
    for (int row : List()->GetSelectedItems(kMaxSelected))
        items.insert(items.begin(), List()->GetRowKey(row) + 1);
    return items;
}

void CPortColumnView::PushColumnUndo()
{
    CItemSpec spec;
    spec.specClass = kSpecColumn;
    spec.kind = m_itemKind;
    spec.number = 0;
    Frame().PushUndoRecord(std::make_unique<CUndoObject>(Document(), spec, nullptr, Frame().GetUndoFrame()));
}

void CPortColumnView::RefreshRow(int item)
{
    std::string text;
    if (GetRowText(item, text))
        List()->SetRowTextByKey(item, text);
}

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
    if (m_validating || !GetNumberFieldRange(m_editId, min, max, value))
        return;
    m_validating = true;
    int64_t typed = 0;
    const bool inRange = ParseDecimalField(m_portEdit->text().toStdString(), typed) && typed >= min && typed <= max;
    if (inRange && !IsChoiceRefused(int(typed))) {
        m_chosenPort = int(typed);
        ShowChosenPort();
    } else {
        ShowMessage(FormatText(StringText(EditStr::NumberRange), {std::to_string(min), std::to_string(max)}),
                    PromptButtons::Ok, PromptIcon::Warning);
        m_portEdit->setText(QString::number(m_chosenPort));
        m_portEdit->setFocus(Qt::OtherFocusReason);
    }
    m_validating = false;
}

void CPortColumnView::OnComboChosen()
{
    const int index = m_portCombo->GetCurSel();
    if (!IsViewOrServerState() && index >= 0)
        m_chosenPort = m_portCombo->GetItemValue(index);
    ShowChosenPort();
}

bool CPortColumnView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_portEdit && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing the focus to another application or a pop-up does not validate.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            PostToWidget(this, CtlMsg::FieldEnter, uintptr_t(m_editId), 0);
    }
    return CItemView::eventFilter(watched, event);
}

intptr_t CPortColumnView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Rows are the table's entries, refreshed as a list view's rows.
    if (msg == Msg::Refresh)
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    if ((msg == CtlMsg::FieldEnter || msg == CtlMsg::FieldEscape) && int(wParam) == m_editId) {
        if (msg == CtlMsg::FieldEnter)
            OnPortTyped();
        else
            ShowChosenPort();
        return 0;
    }
    if (msg == ListViewMsg::kHasChanges) {
        for (int item : SelectedItemsLastFirst())
            if (IsItemModified(item))
                return 1;
        return 0;
    }
    return CItemView::OnPrivateMessage(msg, wParam, lParam);
}

int CPortColumnView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    const int result = CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state);
    // The chosen port's group stands where the browse controls would; the
    // edit is stretched to the pick list's bottom edge.
    const QRect frame = BrowseFrame()->geometry();
    const int groupWidth = frame.width();
    const int editHeight = m_portEdit->sizeHint().height();
    const int comboHeight = m_portCombo->sizeHint().height();
    const int lineHeight = m_description->sizeHint().height();
    m_portEdit->setGeometry(8, 20, 48, std::max(editHeight, comboHeight));
    m_portCombo->setGeometry(60, 20, groupWidth - 68, comboHeight);
    m_description->setGeometry(8, 28 + comboHeight, groupWidth - 16, lineHeight);
    m_group->setGeometry(frame.left(), frame.top(), groupWidth, 36 + comboHeight + lineHeight);
    return result;
}
