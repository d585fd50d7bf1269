/*
 * Asks which port counters and states to clear, and on which ports; the clearing itself is left to
 * the caller. The public fields carry the values both ways: OnInitDialog copies them into the
 * controls and then locks the boxes that the intercom or the user's rights rule out, and accept
 * copies the controls back. Cancelling leaves the fields as the caller set them.
 */
#include "diagnostics/gui/DlgPortClearConfirm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/Rights.h"

namespace {

// The right each box needs while restrictions are in force.
constexpr const char* kRightErrors = "Clear.Comm.Errors";
constexpr const char* kRightMessages = "Clear.Message.Counters";
constexpr const char* kRightBadCut = "Clear.Bad.Cut.Status";
constexpr const char* kRightKeyClosures = "Clear.Key.Closures";

// Unticks the box as well as disabling it, because accept reads disabled boxes too and a tick
// preset by the caller would still count as a choice. With restrictions off, or with the right
// held, the box keeps its state.
void LockIfDenied(QCheckBox* box, const char* right)
{
    const UserRights& rights = CurrentRights();
    if (rights.IsEnabled() && !rights.IsRightHeld(right)) {
        box->setChecked(false);
        box->setEnabled(false);
    }
}

} // namespace

CDlgPortClearConfirm::CDlgPortClearConfirm(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Clear Port Status"));
    auto* layout = new QVBoxLayout(this);
    // The two radio buttons exclude each other because they share this parent.
    auto* scopeBox = new QGroupBox(this);
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    m_all = new QRadioButton(tr(" &All ports"), scopeBox);
    m_selected = new QRadioButton(tr(" Only &selected ports"), scopeBox);
    scopeLayout->addWidget(m_all);
    scopeLayout->addWidget(m_selected);
    layout->addWidget(scopeBox);
    m_errors = new QCheckBox(tr(" &Error counters"), this);
    m_messages = new QCheckBox(tr(" &Message counters"), this);
    m_badCut = new QCheckBox(tr(" \"&Bad Cut\" status"), this);
    m_keyClosures = new QCheckBox(tr(" &Key closures for disconnected panels"), this);
    for (QCheckBox* box : {m_errors, m_messages, m_badCut, m_keyClosures})
        layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPortClearConfirm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPortClearConfirm::reject);

    SetControlId(m_all, kIdAllPorts);
    SetControlId(m_selected, kIdSelectedPorts);
    SetControlId(m_errors, kIdErrorCounters);
    SetControlId(m_messages, kIdMessageCounters);
    SetControlId(m_badCut, kIdBadCut);
    SetControlId(m_keyClosures, kIdKeyClosures);
    // Key closures are cleared only on panels the operator picked.
    connect(m_keyClosures, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_selected->setChecked(true);
    });
}

void CDlgPortClearConfirm::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    (scope == 0 ? m_all : m_selected)->setChecked(true);
    m_errors->setChecked(errorCounters);
    m_messages->setChecked(messageCounters);
    m_badCut->setChecked(badCut);
    // Has to follow the scope line: ticking the box fires toggled, which moves the scope to the
    // selected ports. With scope 0 and keyClosures true the dialog therefore opens on "Only
    // selected ports".
    m_keyClosures->setChecked(keyClosures);
    if (!CIntercom::Current().HasCapability(kCapKeyClosures)) {
        m_keyClosures->setChecked(false);
        m_keyClosures->setEnabled(false);
    }
    // The locks come after the presets, since setChecked also works on a disabled box and would
    // tick it again.
    LockIfDenied(m_errors, kRightErrors);
    LockIfDenied(m_messages, kRightMessages);
    LockIfDenied(m_badCut, kRightBadCut);
    LockIfDenied(m_keyClosures, kRightKeyClosures);
}

void CDlgPortClearConfirm::accept()
{
    // The fields are written here alone, and before the base call, which ends the dialog.
    scope = m_all->isChecked() ? 0 : 1;
    errorCounters = m_errors->isChecked();
    messageCounters = m_messages->isChecked();
    badCut = m_badCut->isChecked();
    keyClosures = m_keyClosures->isChecked();
    CZunDialog::accept();
}

QCheckBox* CDlgPortClearConfirm::Box(int controlId) const
{
    switch (controlId) {
    case kIdErrorCounters: return m_errors;
    case kIdMessageCounters: return m_messages;
    case kIdBadCut: return m_badCut;
    case kIdKeyClosures: return m_keyClosures;
    default: return nullptr;
    }
}

// Any value other than 0 means the selected ports, just as OnInitDialog reads scope.
QRadioButton* CDlgPortClearConfirm::ScopeButton(int scopeValue) const { return scopeValue == 0 ? m_all : m_selected; }
