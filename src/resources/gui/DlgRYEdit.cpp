/*
 * Builds the edit dialog for one GPI output, which ties an input port to an output port, and
 * exchanges it with the relay record in the document. OnInitDialog prepares the port lists and
 * scroll boxes, then LoadItem fills the controls and applies the user's rights. ApplyChanges asks
 * about a half-filled pair before storing, then writes the ports that differ. The "any" input has
 * one value in the controls and another in the record, so both directions convert it.
 */
#include "resources/gui/DlgRYEdit.h"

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
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "platform/UserPrompt.h"
#include "resources/Relay.h"
#include "ui/EditDialogRules.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {
constexpr int kCapabilityAltAlphas = 47;
constexpr const char* kIncompleteText =
    "The information for this GPI output is incomplete.  Do you still want to save this data?";

// The stored form of an input: "ANY" is 0xFFFF in the record.
uint32_t StoredInput(int input) { return input == kAnyInputPort ? CRelay::kAnyPort : uint32_t(input); }
} // namespace

CDlgRYEdit::CDlgRYEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent)
    : CEditDialog(kTemplateId, doc, owner, parent)
{
    setWindowTitle(QStringLiteral("Edit GPI Output"));
    QWidget* body = Body();
    auto* itemBox = new QGroupBox(QStringLiteral("GPI Output"), body);
    auto* itemRow = new QHBoxLayout(itemBox);
    m_number = CreateStatic(EditDlgIds::kNumberStatic);
    m_alpha = CreateStatic(EditDlgIds::kAlphaStatic);
    m_description = CreateStatic(EditDlgIds::kDescStatic);
    itemRow->addWidget(m_number);
    itemRow->addWidget(m_alpha);
    itemRow->addWidget(m_description, 1);

    auto* scrollBox = new QGroupBox(QStringLiteral("&Scroll Enable"), body);
    SetControlId(scrollBox, kScrollGroup);
    auto* scrollRow = new QHBoxLayout(scrollBox);
    for (int id : {EditDlgIds::kLocalBox, EditDlgIds::kTrunkBox, EditDlgIds::kProgramBox})
        scrollRow->addWidget(CreateScrollCheck(id));

    // Lays out caption, number field and list in one row, with the list taking the spare width.
    // The buddy link lets the caption's shortcut reach the number field, and the grid makes the
    // group the parent of the passed widgets.
    auto portGroup = [body](const QString& title, const QString& label, QWidget* edit, QWidget* list) {
        auto* group = new QGroupBox(title, body);
        auto* grid = new QGridLayout(group);
        auto* caption = new QLabel(label, group);
        caption->setBuddy(edit);
        grid->addWidget(caption, 0, 0);
        grid->addWidget(edit, 0, 1);
        grid->addWidget(list, 0, 2);
        grid->setColumnStretch(2, 1);
        return group;
    };
    QGroupBox* inputBox =
        portGroup(QStringLiteral("&Input"), QStringLiteral("Port &Number"), CreateInputPortField(), CreateInputPortList());
    QGroupBox* outputBox = portGroup(QStringLiteral("&Output"), QStringLiteral("&Port Number"),
                                     CreateOutputPortField(), CreateOutputPortList());

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(itemBox);
    layout->addWidget(scrollBox);
    layout->addWidget(inputBox);
    layout->addWidget(outputBox);
}

void CDlgRYEdit::OnInitDialog()
{
    CEditDialog::OnInitDialog();
    // Done before LoadItem, so the port values are set after the lists have been reset.
    ResetPortCombo();
    const CIntercom& icom = CIntercom::Current();
    CZunCheckBox* local = ScrollCheck(EditDlgIds::kLocalBox);
    CZunCheckBox* trunk = ScrollCheck(EditDlgIds::kTrunkBox);
    CZunCheckBox* program = ScrollCheck(EditDlgIds::kProgramBox);
    // With a single scroll setting only the local box remains, relabelled as a plain enable box.
    // The trunking preference is consulted only when this case does not apply.
    if (icom.isVirn && !icom.HasCapability(kCapabilityAltAlphas)) {
        trunk->hide();
        program->hide();
        local->setText(QStringLiteral(" Enabled"));
    } else if (!CurrentAlphaPreferences().EnableTrunkingSupport) {
        trunk->setEnabled(false);
        program->setEnabled(false);
    }
    // LoadItem also applies the rights, so no separate locking step is needed here. Clearing
    // m_modified comes last, so that filling the controls does not count as an edit.
    LoadItem();
    FocusFirstField();
    m_modified = false;
}

// A pair is complete when both ports are set or both are 0. Input 5 with output 0 gives
// kOutputMissing, input 0 with output 7 gives kInputMissing, and 0 with 0 is accepted as an unused
// output.
CDlgRYEdit::Completeness CDlgRYEdit::CheckComplete(int input, int output)
{
    if (input != 0 && output == 0)
        return kOutputMissing;
    if (input == 0 && output != 0)
        return kInputMissing;
    return kComplete;
}

void CDlgRYEdit::LoadItem()
{
    const CMEROeditDoc& doc = Document();
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, ItemNumber(), ItemKind::GPIOutput, 0, alpha);
    m_number->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet))));
    m_alpha->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(m_alphaSize, 0))));
    CSystemDesc description;
    doc.GetItemDescription(ItemKind::GPIOutput, ItemNumber(), description);
    m_description->setText(QString::fromStdString(DisplayCodePageText(description.GetText())));

    const auto* relay = Relay();
    // Turns the record's "any" value into the one the input field uses; StoredInput makes the
    // opposite change on saving. Without a relay both ports show 0.
    const int input = !relay ? 0 : relay->input == CRelay::kAnyPort ? kAnyInputPort : int(relay->input);
    SetPortValues(input, relay ? int(relay->output) : 0);
    InputPortEdit()->SetChanged(relay && relay->inputChanged);
    OutputPortEdit()->SetChanged(relay && relay->outputChanged);
    RefreshScrollChecks(ItemKind::GPIOutput);
    // Restrictions are held per item, so the locks are worked out again for each item loaded.
    ApplyRights();
}

// Returns null for a number outside 1 to numGPIOutputs; LoadItem and ApplyChanges both check for
// that.
CRelay* CDlgRYEdit::Relay() const
{
    // The array holds no object beyond the intercom's count.
    return ItemNumber() >= 1 && ItemNumber() <= CIntercom::Current().numGPIOutputs
               ? Document().m_gpiOutputs.Get(ItemNumber())
               : nullptr;
}

// A restricted item locks both ports; otherwise each port depends on its own right. Locked number
// fields turn read-only and stay legible, while locked lists are disabled.
void CDlgRYEdit::ApplyRights()
{
    const UserRights& rights = CurrentRights();
    const int number = ItemNumber();
    const bool locked =
        number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(ItemKind::GPIOutput));
    const bool inputLocked = locked || !rights.IsRightHeld("RY.Input");
    const bool outputLocked = locked || !rights.IsRightHeld("RY.Output");
    InputPortEdit()->setReadOnly(inputLocked);
    InputPortList()->setEnabled(!inputLocked);
    OutputPortEdit()->setReadOnly(outputLocked);
    OutputPortList()->setEnabled(!outputLocked);
}

int CDlgRYEdit::ApplyChanges()
{
    const int input = InputPort();
    const int output = OutputPort();
    const Completeness missing = CheckComplete(input, output);
    // The question comes before any store, so answering No changes nothing. The id returned is
    // that of the empty field: with input 5 and output 0 it is the output port.
    if (missing != kComplete && ShowMessage(kIncompleteText, PromptButtons::YesNo, PromptIcon::Question) != AnswerYes)
        return missing == kOutputMissing ? EditDlgIds::kOutputPort : EditDlgIds::kInputPort;

    CEditDialog::ApplyChanges();
    auto* relay = Relay();
    // Without a record there is nothing to compare, so the method ends here, before the scroll
    // boxes are applied.
    if (!relay)
        return 0;
    // Converted before the comparison: "any" is 0xFFFF in the record, and comparing the control's
    // own value with it could flag an untouched input as changed.
    const uint32_t storedInput = StoredInput(input);
    if (storedInput != relay->input) {
        relay->input = storedInput;
        relay->inputChanged = 1;
        relay->SetModified();
    }
    // Both sides are compared as unsigned, the type the record is written with. An equal port
    // leaves the flag and the modified mark alone.
    if (uint32_t(output) != relay->output) {
        relay->output = uint32_t(output);
        relay->outputChanged = 1;
        relay->SetModified();
    }
    ApplyScrollChecks(ItemKind::GPIOutput);
    return 0;
}
