/*
 * Edits the Ethernet switch and the IP address of one PXB-16 unit in the document. LoadItem copies
 * the unit into the controls, and ApplyChanges copies back only the values that differ, flagging
 * each one as changed. m_acceptedAddress stands between field and unit: it is set on loading, on
 * leaving the field with a valid address and on browsing, and ApplyChanges reads it instead of the
 * field. A refused address sets m_addressRefused, which makes the next saving DoDataExchange fail
 * once.
 */
#include "devices/gui/DlgPXB16Edit.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "devices/PXB16.h"
#include "devices/gui/DlgGPIOBrowse.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "ui/Utilities.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"

namespace {
constexpr int kAddressLimit = 15;
} // namespace

CDlgPXB16Edit::CDlgPXB16Edit(CMEROeditDoc& doc, CListView* owner, PXB16FrameServices services, QWidget* parent)
    : CEditDialog(kTemplateId, doc, owner, parent), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Edit PXB-16"));
    QWidget* body = Body();
    auto* unitBox = new QGroupBox(QStringLiteral("PXB-16"), body);
    auto* unitRow = new QHBoxLayout(unitBox);
    unitRow->addWidget(new QLabel(QStringLiteral("Number:"), unitBox));
    m_number = CreateStatic(EditDlgIds::kNumberStatic);
    unitRow->addWidget(m_number);
    unitRow->addWidget(CreateStatic(EditDlgIds::kDescStatic), 1);

    auto* configBox = new QGroupBox(QStringLiteral("Configuration"), body);
    auto* grid = new QGridLayout(configBox);
    m_ethernet = new CZunCheckBox(QStringLiteral(" &Ethernet Connection"), configBox, kIdEthernet);
    m_ethernet->SetTrackModified(true);
    m_address = new CNumEdit(configBox, kIdAddress);
    SetControlId(m_address, kIdAddress);
    m_address->SetOwnerWindow(this);
    m_address->Modes().dottedDecimal = true;
    m_address->setMaxLength(kAddressLimit);
    // Lets eventFilter see the field lose the focus, which is when a typed address is checked.
    m_address->installEventFilter(this);
    m_browse = new QPushButton(QStringLiteral("..."), configBox);
    SetControlId(m_browse, kIdBrowse);
    m_browse->setAutoDefault(false);
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    auto* addressLabel = new QLabel(QStringLiteral("IP Address:"), configBox);
    addressLabel->setBuddy(m_address);
    grid->addWidget(m_ethernet, 0, 0, 1, 3);
    grid->addWidget(addressLabel, 1, 0);
    grid->addWidget(m_address, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unitBox);
    layout->addWidget(configBox);

    connect(m_ethernet, &QAbstractButton::clicked, this, [this] { OnCheckClicked(m_ethernet); });
    connect(m_browse, &QPushButton::clicked, this, &CDlgPXB16Edit::OnBrowse);
}

void CDlgPXB16Edit::OnInitDialog()
{
    CEditDialog::OnInitDialog();
    // A user without the unit right sees the units' settings locked, as
    // every edit dialog shows a refused right: nothing he could type or
    // click would be kept.
    const bool locked = PXB16UnitsRestricted();
    m_ethernet->SetReadOnly(locked);
    m_address->SetLocked(locked);
    m_address->setReadOnly(locked);
    m_browse->setEnabled(!locked);
    LoadItem();
    FocusFirstField();
    // Cleared last, so that nothing done while filling the controls counts as the user's edit.
    m_modified = false;
}

void CDlgPXB16Edit::GetInvalidAddressText(std::string& text) const
{
    text = "That is not a valid IP Address, please try again.";
}

void CDlgPXB16Edit::LoadItem()
{
    CSystemAlpha alpha;
    Document().GetItemAlpha(0, ItemNumber(), ItemKind::PXB16, 0, alpha);
    m_number->setText(QString::fromStdString(DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet))));
    // The unit may be null. The dialog then shows an unticked box and the text of address 0, with
    // neither marked as changed.
    const CPXB16* unit = Document().m_pxb16s.Get(ItemNumber());
    m_ethernet->SetCheck(unit && unit->ethernet ? 1 : 0);
    // A change already pending in the unit is marked from the start, not only one made in this
    // dialog.
    m_ethernet->SetModified(unit && unit->ethernetChanged);
    // Must follow the loaded unit: OnAddressKillFocus compares with it and falls back to it, so an
    // old value would bring in the previous unit's address.
    m_acceptedAddress = IPAddressToString(unit ? unit->address : 0);
    m_address->setText(QString::fromStdString(m_acceptedAddress));
    m_address->SetChanged(unit && unit->addressChanged);
    m_addressRefused = false;
}

bool CDlgPXB16Edit::DoDataExchange(bool saving)
{
    // Leaving the field for a button shows the refusal first, and the button's own action comes
    // after. Failing once here stops that action; clearing the flag lets the next attempt go on
    // with the restored address.
    if (saving && m_addressRefused) {
        m_addressRefused = false;
        return false;
    }
    return CEditDialog::DoDataExchange(saving);
}

bool CDlgPXB16Edit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_address && event->type() == QEvent::FocusOut) {
        // Leaving for another application or a menu validates nothing.
        if (LeavesForAnotherControl(*static_cast<QFocusEvent*>(event)))
            OnAddressKillFocus();
    }
    // The event is passed on, not consumed, so the field still gets its own focus handling.
    return CEditDialog::eventFilter(watched, event);
}

void CDlgPXB16Edit::OnAddressKillFocus()
{
    // Closing the dialog also takes the focus away, and a half-typed address should not raise a
    // message then.
    if (IsClosing())
        return;
    std::string text = m_address->text().toStdString();
    if (StringToIPAddress(text) == kInvalidIPAddress) {
        std::string message;
        GetInvalidAddressText(message);
        ShowMessage(message, PromptButtons::Ok, PromptIcon::Warning);
        // The last accepted text comes back before the focus does, so the refused text is gone
        // from the field.
        m_address->setText(QString::fromStdString(m_acceptedAddress));
        m_address->setFocus(Qt::OtherFocusReason);
        m_addressRefused = true;
        return;
    }
    m_addressRefused = false;
    // Passing through the field without changing it leaves the unit unmodified.
    if (text != m_acceptedAddress) {
        m_acceptedAddress = text;
        m_address->setText(QString::fromStdString(text));
        m_modified = true;
        m_address->SetChanged(true);
    }
}

void CDlgPXB16Edit::OnBrowse()
{
    // Fails if the typed address has just been refused, so the browse list does not open right
    // after that message.
    if (!DoDataExchange(true))
        return;
    const uint32_t active = ActiveControllerAddress(m_services.Controllers());
    // Declared before the browse dialog that refers to it, so it outlives that dialog and can be
    // read after DoModal.
    CNetDevice chosen;
    CDlgGPIOBrowse browse(chosen, this);
    // The active controller's address is captured by value, so every unit is filtered against the
    // same one while the list is open.
    browse.m_pfnFilter = [active](const CNetDevice& unit) { return IsUnitOfferedToIntercom(unit, active); };
    if (browse.DoModal() != AnswerOk)
        return;
    const std::string text = chosen.AddressText();
    if (text == m_acceptedAddress)
        return;
    // Set directly, without waiting for a focus change. When the field is left later, its text
    // equals this value and no second change is recorded.
    m_acceptedAddress = text;
    m_modified = true;
    m_address->SetChanged(true);
    m_address->setText(QString::fromStdString(text));
}

int CDlgPXB16Edit::ApplyChanges()
{
    std::string text = m_acceptedAddress;
    const uint32_t address = StringToIPAddress(text);
    // A user without the unit right cannot change a unit: the link would
    // never send the change, which would stay pending for good.
    if (PXB16UnitsRestricted())
        return 0;
    CEditDialog::ApplyChanges();
    // The current intercom's unit count is the limit: an item number above it is not stored, even
    // if the document has an entry for it.
    CPXB16* unit = ItemNumber() <= CIntercom::Current().numPXB16Units ? Document().m_pxb16s.Get(ItemNumber()) : nullptr;
    if (!unit)
        return 0;
    const int32_t ethernet = m_ethernet->GetCheck();
    // The stored value is reduced to 0 or 1 before comparing, so any nonzero value equals a ticked
    // box and sets no change flag.
    if (ethernet != (unit->ethernet ? 1 : 0)) {
        unit->ethernet = ethernet;
        unit->ethernetChanged = 1;
        unit->SetModified();
    }
    // An address that does not parse is skipped on its own; a changed Ethernet switch above has
    // already been stored.
    if (address != kInvalidIPAddress && address != unit->address) {
        unit->address = address;
        unit->addressChanged = 1;
        unit->SetModified();
    }
    return 0;
}
