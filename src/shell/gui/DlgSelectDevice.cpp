/*
 * Offers up to four device kinds as radio buttons and passes the chosen one back in m_deviceKind,
 * which also carries the preselection in. The constructor ties each button to its kind and command
 * in m_entries, and the other methods work from that table. OnInitDialog then fits the buttons to
 * the current intercom, so m_deviceKind must be set before the dialog runs. OK and a double click
 * both end in accept(), which alone writes the result.
 */
#include "shell/gui/DlgSelectDevice.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "ui/Colors.h"
#include "ui/ControlMessages.h"
#include "ui/gui/Colors.h"
#include "ui/gui/ZunRadioButton.h"

namespace {
// The PXB-16 units are offered only to intercoms with this capability.
constexpr int kCapPxb16Units = 99;
} // namespace

CDlgSelectDevice::CDlgSelectDevice(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Select Device"));
    struct Row {
        int deviceKind;
        int id;
        int command;
        const char* text;
    };
    const Row rows[] = {
        {kMasterControllers, 1597, 32885, " &Master Controllers"},
        {kKeypanels, 1599, 32887, " &Keypanels"},
        {kIoCards, 1598, 32886, " &I/O Cards"},
        {kPxb16Units, 1601, 33074, " &PXB-16s"},
    };
    auto* layout = new QVBoxLayout(this);
    // The loop is bounded by m_entries, so rows needs an entry for each of its four slots. Row
    // order sets the order on screen, which differs from the numeric order of the kinds.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        auto* button = new CZunRadioButton(QString::fromLatin1(rows[i].text), this, rows[i].id);
        SetControlId(button, rows[i].id);
        layout->addWidget(button);
        m_entries[i] = {rows[i].deviceKind, rows[i].id, rows[i].command, button};
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, 2);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgSelectDevice::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSelectDevice::reject);
}

CZunRadioButton* CDlgSelectDevice::ChoiceOf(int deviceKind) const
{
    for (const Entry& e : m_entries)
        if (e.deviceKind == deviceKind)
            return e.button;
    return nullptr;
}

bool CDlgSelectDevice::IsRestricted(const Entry& entry) const { return IsCommandRestricted(entry.command); }

void CDlgSelectDevice::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    const CIntercom& icom = CIntercom::Current();
    for (Entry& e : m_entries) {
        bool shown = true;
        // VIRN intercoms have no card slots, so no I/O cards to ask.
        if (e.deviceKind == kIoCards)
            shown = icom.isVirn == 0;
        else if (e.deviceKind == kPxb16Units)
            shown = icom.HasCapability(kCapPxb16Units);
        e.button->setVisible(shown);
        // Hiding is not enough: accept() and the preselection below test isEnabled(), so a kind
        // that is not offered must be disabled too.
        e.button->setEnabled(shown);
        // A restricted kind is only tinted. It stays enabled and can be checked, and accept() is
        // what refuses it.
        if (IsRestricted(e)) {
            QPalette palette = e.button->palette();
            palette.setColor(QPalette::Window, ToQColor(StateColor::Locked));
            e.button->setPalette(palette);
            e.button->setAutoFillBackground(true);
        }
    }
    // ChoiceOf gives null for a number outside the table. Then, or when the kind is not offered
    // here, nothing is preselected.
    if (CZunRadioButton* chosen = ChoiceOf(m_deviceKind); chosen && chosen->isEnabled()) {
        chosen->SetCheck(1);
        chosen->setFocus();
    }
}

void CDlgSelectDevice::accept()
{
    for (const Entry& e : m_entries) {
        if (!e.button->isEnabled() || !e.button->GetCheck())
            continue;
        // The dialog stays open and m_deviceKind keeps its earlier value.
        if (IsRestricted(e))
            return;
        m_deviceKind = e.deviceKind;
        CZunDialog::accept();
        return;
    }
}

intptr_t CDlgSelectDevice::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // A double click checked its choice first: it acts as OK.
    if (msg == CtlMsg::LeftDoubleClick) {
        accept();
        return 0;
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}
