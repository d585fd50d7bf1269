/*
 * Builds the edit dialog for one ISO and moves its output port, self option and scroll boxes
 * between the document's record and the controls. OnInitDialog adapts the scroll boxes, then loads
 * the item and applies the user's rights. LoadItem shows the record or, without one, default
 * values; ApplyChanges writes back what differs and flags it. AfterNavigate must follow LoadItem,
 * because it judges the output port that was loaded.
 */
#include "resources/gui/DlgISOEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "resources/EditRules.h"
#include "resources/IFBRules.h"
#include "resources/ISO.h"
#include "resources/ISORules.h"
#include "resources/gui/ItemDescriptionText.h"
#include "ui/UiStrings.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"

namespace {
constexpr int kPortNumberLimit = 4;
} // namespace

CDlgISOEdit::CDlgISOEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent)
    : CEditDialog(kTemplateId, doc, owner, parent)
{
    setWindowTitle(QStringLiteral("Edit ISO"));
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    m_outputRights = true;
    QWidget* body = Body();

    auto* header = new QGroupBox(QStringLiteral("ISO"), body);
    auto* headerGrid = new QGridLayout(header);
    m_number = CreateStatic(EditDlgIds::kNumberStatic);
    m_alpha = CreateStatic(EditDlgIds::kAlphaStatic);
    headerGrid->addWidget(new QLabel(QStringLiteral("Number:"), header), 0, 0);
    headerGrid->addWidget(m_number, 0, 1);
    headerGrid->addWidget(new QLabel(QStringLiteral("Alpha:"), header), 0, 2);
    headerGrid->addWidget(m_alpha, 0, 3);
    headerGrid->addWidget(CreateStatic(EditDlgIds::kDescStatic), 1, 0, 1, 4);
    headerGrid->setColumnStretch(3, 1);

    auto* scrollGroup = new QGroupBox(QStringLiteral("&Scroll Enable"), body);
    SetControlId(scrollGroup, kIdScrollGroup);
    auto* scrollRow = new QHBoxLayout(scrollGroup);
    // The boxes are moved into the group, so that they belong to it on screen and are destroyed
    // with it.
    for (int id : {EditDlgIds::kLocalBox, EditDlgIds::kTrunkBox, EditDlgIds::kProgramBox}) {
        CZunCheckBox* box = CreateScrollCheck(id);
        box->setParent(scrollGroup);
        scrollRow->addWidget(box);
    }

    auto* optionsGroup = new QGroupBox(QStringLiteral("Options"), body);
    auto* optionsRow = new QHBoxLayout(optionsGroup);
    m_self = CreateFourthCheck(QStringLiteral(" &ISO Self?"));
    m_self->setParent(optionsGroup);
    optionsRow->addWidget(m_self);

    auto* outputGroup = new QGroupBox(QStringLiteral("&Output"), body);
    auto* outputGrid = new QGridLayout(outputGroup);
    CNumEdit* port = CreateOutputPortField();
    port->setMaxLength(kPortNumberLimit);
    CZunComboBoxEx* portList = CreateOutputPortList();
    auto* portCaption = new QLabel(QStringLiteral("Port &Number"), outputGroup);
    // The buddy link makes the caption's Alt shortcut move the focus to the number field; the list
    // caption below does the same for the list.
    portCaption->setBuddy(port);
    auto* listCaption = new QLabel(QStringLiteral("&Port Alpha"), outputGroup);
    listCaption->setBuddy(portList);
    outputGrid->addWidget(portCaption, 0, 0);
    outputGrid->addWidget(port, 0, 1);
    outputGrid->addWidget(listCaption, 1, 0);
    outputGrid->addWidget(portList, 1, 1);

    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(header, 0, 0, 1, 2);
    grid->addWidget(scrollGroup, 1, 0);
    grid->addWidget(optionsGroup, 1, 1);
    grid->addWidget(outputGroup, 2, 0, 1, 2);
}

// Valid numbers run from 1 to numISOs. With 50 ISOs, 0 and 51 give null, and both callers handle
// that.
CISO* CDlgISOEdit::TheISO() const
{
    const int n = ItemNumber();
    return n >= 1 && n <= CIntercom::Current().numISOs ? Document().m_isos.Get(n) : nullptr;
}

void CDlgISOEdit::OnInitDialog()
{
    // An intercom with a single scroll box keeps the local one under a general label and hides the
    // other two. In the other case missing trunking support disables them but leaves them visible.
    if (IFBRules::SingleScrollBox(CIntercom::Current())) {
        for (int id : {EditDlgIds::kTrunkBox, EditDlgIds::kProgramBox}) {
            ScrollCheck(id)->setEnabled(false);
            ScrollCheck(id)->hide();
        }
        ScrollCheck(EditDlgIds::kLocalBox)->setText(QStringLiteral(" ") + QString::fromStdString(StringText(ISOStr::kEnabled)));
    } else if (!CurrentPreferences().alphas.EnableTrunkingSupport) {
        ScrollCheck(EditDlgIds::kTrunkBox)->setEnabled(false);
        ScrollCheck(EditDlgIds::kProgramBox)->setEnabled(false);
    }
    CEditDialog::OnInitDialog();
    // The order matters: AfterNavigate checks the loaded port against the user's restrictions, and
    // m_modified is cleared last so that loading does not count as an edit.
    LoadItem();
    AfterNavigate();
    FocusFirstField();
    m_modified = false;
}

void CDlgISOEdit::LoadItem()
{
    const int n = ItemNumber();
    CSystemAlpha alpha;
    Document().GetItemAlpha(0, n, ItemKind::ISO, 0, alpha);
    m_number->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet))));
    m_alpha->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(m_alphaSize, 0))));
    if (auto* label = qobject_cast<QLabel*>(FindControl(EditDlgIds::kDescStatic)))
        label->setText(QString::fromStdString(
            ItemDescriptionText(Document(), ItemKind::ISO, n, CIntercom::Current().numISOs)));

    // A default CISO stands in when there is no record, so the lines below read shown without a
    // null check.
    const CISO* iso = TheISO();
    const CISO none;
    const CISO& shown = iso ? *iso : none;
    // An ISO has no input port here, so 0 is passed in its place.
    SetPortValues(0, shown.outputPort);
    OutputPortEdit()->SetHighlighted(shown.outputPortChanged != 0);
    m_self->SetCheck(shown.isoSelf != 0 ? 1 : 0);
    m_self->SetModified(shown.isoSelfChanged != 0);
    RefreshScrollChecks(ItemKind::ISO);
}

// Asks nothing and returns 0 on every path, so no field of this dialog is sent back for correction
// at this point.
int CDlgISOEdit::ApplyChanges()
{
    CEditDialog::ApplyChanges();
    if (CISO* iso = TheISO()) {
        // Writing only on a difference keeps an untouched ISO from being flagged as changed.
        if (iso->outputPort != OutputPort()) {
            iso->outputPort = OutputPort();
            iso->outputPortChanged = 1;
            iso->SetModified();
        }
        // Any non-zero option byte means on: an unchanged box keeps the
        // byte the intercom or the file gave.
        const bool on = m_self->GetCheck() != 0;
        // Compares on and off, not the bytes. A stored 4 with the box checked stays 4 and sets no
        // flag; unchecking it stores 0, and checking a stored 0 stores 1.
        if (on != (iso->isoSelf != 0)) {
            iso->isoSelf = on ? 1 : 0;
            iso->isoSelfChanged = 1;
            iso->SetModified();
        }
    }
    ApplyScrollChecks(ItemKind::ISO);
    return 0;
}

void CDlgISOEdit::AfterNavigate()
{
    const int n = ItemNumber();
    const UserRights& rights = CurrentRights();
    // Item number 0 is not looked up in the restriction table. For other items a restriction locks
    // the output and the self option, whatever rights are held.
    const bool free = n == 0 || !rights.IsItemRestrictedInTable(n, ResourceTypeToRestrictionTable(ItemKind::ISO));
    const bool outputLocked = !(free && rights.IsRightHeld(ISORules::kOutputRight));
    OutputPortEdit()->SetLocked(outputLocked);
    // The output field is read-only when locked, so its number can still be read and selected,
    // while the list is disabled.
    OutputPortEdit()->setReadOnly(outputLocked);
    OutputPortList()->SetLockedAll(outputLocked);
    OutputPortList()->setEnabled(!outputLocked);
    m_self->setEnabled(free && rights.IsRightHeld(ISORules::kSelfRight));
    // Flags a port restricted for this user. This depends on the port value, not on outputLocked,
    // so it must run after the port has been loaded.
    OutputPortEdit()->SetChanged(IsPortRestrictedForUser(uint16_t(OutputPort())));
}
