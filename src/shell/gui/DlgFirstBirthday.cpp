/*
 * Builds the dialog in code and moves its two answers through the public fields m_confirmed and
 * m_entry. OnInitDialog fills the controls from them, and accept copies the controls back. Set the
 * fields before the dialog is shown and read them after it was accepted.
 */
#include "shell/gui/DlgFirstBirthday.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr const char* kWarningText =
    "WARNING: This operation erases the configuration saved in the intercom and returns it to its factory "
    "settings. Everything set up in the intercom will be lost.";
} // namespace

CDlgFirstBirthday::CDlgFirstBirthday(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Reset Intercom Configuration"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_icon = new QLabel(this);
    SetControlId(m_icon, kIconId);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    auto* warning = new QLabel(QString::fromLatin1(kWarningText), this);
    warning->setWordWrap(true);
    top->addWidget(warning, 1);
    layout->addLayout(top);
    m_sure = new QCheckBox(QStringLiteral(" &Yes, I am sure I want to erase the intercom configuration."), this);
    SetControlId(m_sure, kSureId);
    layout->addWidget(m_sure);
    layout->addWidget(new QLabel(QStringLiteral("Please enter the password for this operation:"), this));
    m_password = new QLineEdit(this);
    // The operation's password is never shown on screen.
    m_password->setEchoMode(QLineEdit::Password);
    SetControlId(m_password, kEntryId);
    layout->addWidget(m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cont = new QPushButton(QStringLiteral("C&ontinue"), this);
    SetControlId(cont, 1);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, 2);
    // Enter pressed in the password line goes to the default button, so it cancels instead of
    // starting the erase.
    cancel->setDefault(true);
    buttons->addWidget(cont);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cont, &QPushButton::clicked, this, &CDlgFirstBirthday::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgFirstBirthday::reject);
}

// Fills the controls here and not in the constructor, because the caller can set m_confirmed and
// m_entry only once the object exists.
void CDlgFirstBirthday::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size, size));
    m_sure->setChecked(m_confirmed);
    m_password->setText(QString::fromStdString(m_entry));
}

// Stores both answers before the base class closes the dialog. An unticked box or an empty
// password does not stop it, so the caller must test both values. Cancel runs reject, which
// bypasses this copy and leaves the fields as they were.
void CDlgFirstBirthday::accept()
{
    m_confirmed = m_sure->isChecked();
    m_entry = m_password->text().toStdString();
    CZunDialog::accept();
}

QCheckBox* CDlgFirstBirthday::SureBox() const { return m_sure; }
QLineEdit* CDlgFirstBirthday::PasswordEdit() const { return m_password; }
