/*
 * Asks for a new user's name and for an intercom and user to copy settings from. The lists are
 * filled from the subkeys of the profile registry, intercoms first, because the user list depends
 * on the selected intercom. FillCombo answers the text it really selected, and the source members
 * take that over, so they match what the boxes show.
 */
#include "prefs/gui/DlgAddUser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/TextFormat.h"
#include "platform/Profile.h"
#include "ui/RegistryTools.h"
#include "ui/gui/ZunEdit.h"

namespace {

// Fills combo with "<none>" and names, selects the entry equal to wanted
// (any letter case) or "<none>", and answers the selected text.
std::string FillCombo(QComboBox& combo, const std::vector<std::string>& names, const std::string& wanted)
{
    combo.clear();
    combo.addItem(QString::fromLatin1(CDlgAddUser::kNone));
    int selected = 0;
    const QString want = QString::fromStdString(wanted);
    for (const std::string& name : names) {
        combo.addItem(QString::fromStdString(name));
        if (selected == 0 && QString::fromStdString(name).compare(want, Qt::CaseInsensitive) == 0)
            selected = combo.count() - 1;
    }
    combo.setCurrentIndex(selected);
    return combo.currentText().toStdString();
}

} // namespace

CDlgAddUser::CDlgAddUser(const std::string& intercom, const std::string& user, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_nameEdit(new CZunEdit(this, kIdName)), m_intercoms(new QComboBox(this)),
      m_users(new QComboBox(this)), m_sourceIntercom(intercom), m_sourceUser(user)
{
    setWindowTitle(tr("Add User"));
    SetControlId(m_intercoms, kIdIntercom);
    SetControlId(m_users, kIdUser);
    auto* layout = new QVBoxLayout(this);
    auto* userBox = new QGroupBox(tr("User"), this);
    auto* userGrid = new QGridLayout(userBox);
    userGrid->addWidget(new QLabel(tr("Name: "), userBox), 0, 0);
    userGrid->addWidget(m_nameEdit, 0, 1);
    layout->addWidget(userBox);
    auto* copyBox = new QGroupBox(tr("Copy settings from:"), this);
    auto* copyGrid = new QGridLayout(copyBox);
    copyGrid->addWidget(new QLabel(tr("Intercom: "), copyBox), 0, 0);
    copyGrid->addWidget(m_intercoms, 0, 1);
    copyGrid->addWidget(new QLabel(tr("User: "), copyBox), 1, 0);
    copyGrid->addWidget(m_users, 1, 1);
    copyGrid->setColumnStretch(1, 1);
    layout->addWidget(copyBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    SetControlId(m_ok, 1);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAddUser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgAddUser::reject);
    connect(m_nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_name = text.toStdString();
        UpdateButtons();
    });
    // activated fires for the user's choices only, so the selections FillCombo makes do not run
    // these handlers.
    connect(m_intercoms, &QComboBox::activated, this, [this] {
        m_sourceIntercom = m_intercoms->currentText().toStdString();
        FillUsers(m_sourceIntercom);
    });
    connect(m_users, &QComboBox::activated, this,
            [this] { m_sourceUser = m_users->currentText().toStdString(); });
}

// m_name holds the text as typed and is trimmed only when asked for, so "Jo " is answered as "Jo".
std::string CDlgAddUser::GetUserName() const { return TrimWhiteSpace(m_name); }

void CDlgAddUser::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_nameEdit->setMaxLength(kMaxNameLength);
    FillIntercoms();
    UpdateButtons();
}

void CDlgAddUser::FillIntercoms()
{
    CRegistryEnumerator profiles;
    profiles.EnumerateSubkeys(ProfileRegistry(), kIntercomsKeyPath);
    m_sourceIntercom = FillCombo(*m_intercoms, profiles.Names(), m_sourceIntercom);
    FillUsers(m_sourceIntercom);
}

void CDlgAddUser::FillUsers(const std::string& intercom)
{
    CRegistryEnumerator users;
    // "<none>" and names the settings tree refuses have no users to list.
    const std::string usersKey = intercom == kNone ? std::string() : UsersKeyOf(intercom);
    // UsersKeyOf answers a path below the profile root, so the root is put in front for the
    // enumeration.
    if (!usersKey.empty())
        users.EnumerateSubkeys(ProfileRegistry(), std::string(kProfileRoot) + '\\' + usersKey);
    m_sourceUser = FillCombo(*m_users, users.Names(), m_sourceUser);
}

void CDlgAddUser::UpdateButtons()
{
    // A name of blanks only counts as missing and keeps OK disabled.
    const bool named = !TrimWhiteSpace(m_name).empty();
    m_ok->setEnabled(named);
    m_ok->setDefault(named);
}

void CDlgAddUser::accept()
{
    if (!m_ok->isEnabled())
        return;
    // Read again from the edit, because text set by code does not pass through the textEdited
    // handler.
    m_name = m_nameEdit->text().toStdString();
    CZunDialog::accept();
}
