/*
 * Edits one user record in one of four modes: add, edit, password change or login. Values move
 * from a record into the public fields (LoadUser), into the controls (OnInitDialog), back into the
 * fields (accept) and out to a record (StoreUser). A caller therefore loads before running the
 * dialog and stores only after it was accepted. A stored password that is not shown survives
 * through m_loaded, with m_passwordEdited telling whether the user typed another.
 */
#include "prefs/gui/DlgEditUser.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/UserPrompt.h"
#include "prefs/AuthTable.h"

namespace {
constexpr const char* kTitleAdd = "Add User";              // 5416
constexpr const char* kTitleEdit = "Edit User";            // 5415
constexpr const char* kTitlePassword = "Edit Password";    // 5408
constexpr const char* kTitleLogin = "Login";               // 5409
constexpr const char* kTextNameExists = "This user name already exists!"; // 5414
} // namespace

// The table may be null, in which case accept does not test for duplicate names. The title set
// here lasts until OnInitDialog picks the one for the mode.
CDlgEditUser::CDlgEditUser(int mode, const CAuthTable* table, int userIndex, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_mode(mode), m_table(table), m_userIndex(userIndex)
{
    setWindowTitle(QStringLiteral("Edit User"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    SetControlId(m_name, kIdUserName);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    SetControlId(m_password, kIdPassword);
    auto* nameLabel = new QLabel(QStringLiteral("&User Name:"), this);
    nameLabel->setBuddy(m_name);
    auto* passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(m_password);
    form->addRow(nameLabel, m_name);
    form->addRow(passwordLabel, m_password);
    layout->addLayout(form);

    m_administrator = new QCheckBox(QStringLiteral(" User is an &Administrator"), this);
    SetControlId(m_administrator, kIdAdministrator);
    m_restrictions = new QCheckBox(QStringLiteral(" User requires &Restrictions"), this);
    SetControlId(m_restrictions, kIdRequiresRestrictions);
    m_remember = new QCheckBox(QStringLiteral(" Re&member this password"), this);
    SetControlId(m_remember, kIdRememberPassword);
    layout->addWidget(m_administrator);
    layout->addWidget(m_restrictions);
    layout->addWidget(m_remember);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    SetControlId(m_ok, 1);
    SetControlId(m_cancel, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgEditUser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgEditUser::reject);
    layout->addWidget(buttons);

    // Also fires when code sets the text, so WriteControls blocks it and OnInitDialog calls
    // OnNameChanged itself.
    connect(m_name, &QLineEdit::textChanged, this, &CDlgEditUser::OnNameChanged);
    // Only the user's own typing counts as a new password.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
}

// Keeps the whole record, because outside the login the password field starts empty and StoreUser
// needs the old password from somewhere. The edited flag is reset so that typing for an earlier
// record does not count for this one.
void CDlgEditUser::LoadUser(const CLoginCredentials& record)
{
    m_loaded = record;
    m_passwordEdited = false;
    userName = record.GetUserName();
    password = ShowsStoredPassword() ? record.GetPassword() : std::string();
    administrator = record.administrator;
    requiresRestrictions = record.requiresRestrictions;
}

// Reads the public fields, not the controls, so it gives the typed values only after accept has
// run. When editing a user with password "abc", an untouched field stores "abc"; typing something
// and deleting it again stores an empty password.
void CDlgEditUser::StoreUser(CLoginCredentials& record) const
{
    record.SetUserName(userName);
    // An untouched field keeps the password loaded (with new filler); an
    // edited one, even empty, takes what was typed.
    if (m_passwordEdited || ShowsStoredPassword())
        record.SetPassword(password);
    else
        record.SetPassword(m_loaded.GetPassword());
    record.administrator = administrator;
    record.requiresRestrictions = requiresRestrictions;
}

void CDlgEditUser::LoadCurrentUser()
{
    const LoginState& login = CurrentLogin();
    LoadUser(login.record);
    rememberPassword = login.rememberPassword;
}

// Writes into the shared login state directly, so call it only once the dialog was accepted.
void CDlgEditUser::StoreCurrentUser() const
{
    LoginState& login = CurrentLogin();
    StoreUser(login.record);
    login.rememberPassword = rememberPassword;
}

void CDlgEditUser::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    const char* title = nullptr;
    bool flagBoxes = true;
    switch (UserEditMode(m_mode)) {
    case UserEditMode::Add: title = kTitleAdd; break;
    case UserEditMode::Edit: title = kTitleEdit; break;
    case UserEditMode::Password: title = kTitlePassword; flagBoxes = false; break;
    case UserEditMode::Login: title = kTitleLogin; flagBoxes = false; break;
    default:
        // An unknown mode closes the dialog. The call is queued so that it runs from the event
        // loop, after initialisation has returned.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    setWindowTitle(QString::fromUtf8(title));
    // The operator's own password (login or change) may be remembered; a
    // user of the intercom's table has no password of this program's.
    const bool remember = !flagBoxes;
    for (QCheckBox* box : {m_administrator, m_restrictions}) {
        box->setVisible(flagBoxes);
        box->setEnabled(flagBoxes);
    }
    m_remember->setVisible(remember);
    m_remember->setEnabled(remember);
    // For a login or password change the name is fixed, which is also why the focus goes to the
    // password below.
    m_name->setReadOnly(!flagBoxes);
    WriteControls();
    OnNameChanged();
    if (!flagBoxes)
        m_password->setFocus();
}

// Hidden boxes are read as well; they still hold what WriteControls put there, so flags the mode
// does not show pass through unchanged.
void CDlgEditUser::ReadControls()
{
    userName = m_name->text().toStdString();
    password = m_password->text().toStdString();
    administrator = m_administrator->isChecked();
    requiresRestrictions = m_restrictions->isChecked();
    rememberPassword = m_remember->isChecked();
}

void CDlgEditUser::WriteControls()
{
    // Holds back the name's textChanged until this method returns. The password needs no blocker:
    // setText does not emit textEdited, so m_passwordEdited stays false.
    const QSignalBlocker blockName(m_name);
    m_name->setText(QString::fromStdString(userName));
    m_password->setText(QString::fromStdString(password));
    m_administrator->setChecked(administrator);
    m_restrictions->setChecked(requiresRestrictions);
    m_remember->setChecked(rememberPassword);
}

// A name of blanks only counts as empty. The focus moves to Cancel before OK is disabled, as
// otherwise Qt would choose where it goes.
void CDlgEditUser::OnNameChanged()
{
    const bool usable = !TrimTrailingWhiteSpace(m_name->text().toStdString()).empty();
    if (!usable && m_ok->hasFocus())
        m_cancel->setFocus();
    m_ok->setEnabled(usable);
    m_ok->setDefault(usable);
}

// Trims the name, so "ann  " is compared and stored as "ann". An empty or taken name returns
// without closing, leaving the entries for correction. The emptiness test is repeated here because
// accept can be called without the OK button.
void CDlgEditUser::accept()
{
    ReadControls();
    userName = TrimTrailingWhiteSpace(userName);
    if (userName.empty())
        return;
    // The mode and index go along so that the check can tell the edited user from the others.
    if (m_table && IsUserNameTaken(*m_table, userName, UserEditMode(m_mode), m_userIndex)) {
        ShowMessage(kTextNameExists, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    CZunDialog::accept();
}
