/*
 * Asks for a password and, if the box is ticked, a new one, and hands both to the caller through
 * the fields password, newPassword and change. It compares the password with nothing; that is left
 * to the caller. The new password is read even while the box is unticked, so the caller must look
 * at change before using it.
 */
#include "prefs/gui/DlgPrefPass.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgPrefPass::CDlgPrefPass(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Unrestrict Preferences"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    SetControlId(m_password, kIdPassword);
    auto* label = new QLabel(QStringLiteral("&Password:"), this);
    label->setBuddy(m_password);
    form->addRow(label, m_password);
    m_change = new QCheckBox(QStringLiteral(" &New Password:"), this);
    SetControlId(m_change, kIdChange);
    m_newPassword = new QLineEdit(this);
    m_newPassword->setEchoMode(QLineEdit::Password);
    SetControlId(m_newPassword, kIdNewPassword);
    // The check box stands in the label's place, so it both names the field and enables it.
    form->addRow(m_change, m_newPassword);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(m_ok, 1);
    SetControlId(m_cancel, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPrefPass::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPrefPass::reject);
    layout->addWidget(buttons);

    // Typing in the new password field triggers no update, since OK does not depend on it; accept
    // picks that text up.
    connect(m_password, &QLineEdit::textChanged, this, [this] {
        ReadControls();
        UpdateControls();
    });
    connect(m_change, &QCheckBox::toggled, this, [this] {
        ReadControls();
        UpdateControls();
    });
}

void CDlgPrefPass::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_password->setText(QString::fromStdString(password));
    m_change->setChecked(change);
    m_newPassword->setText(QString::fromStdString(newPassword));
    // Called explicitly because setting an empty text on an empty field emits no signal, and OK
    // would stay enabled.
    UpdateControls();
}

void CDlgPrefPass::ReadControls()
{
    password = m_password->text().toStdString();
    newPassword = m_newPassword->text().toStdString();
    change = m_change->isChecked();
}

void CDlgPrefPass::UpdateControls()
{
    m_newPassword->setEnabled(m_change->isChecked());
    // Nothing is trimmed, so a password made of blanks counts as entered.
    const bool usable = !m_password->text().isEmpty();
    m_ok->setEnabled(usable);
    m_ok->setDefault(usable);
}

// Reads the controls a last time and repeats the test for an empty password, because accept can be
// called without the OK button; the dialog then stays open.
void CDlgPrefPass::accept()
{
    ReadControls();
    if (password.empty())
        return;
    CZunDialog::accept();
}
