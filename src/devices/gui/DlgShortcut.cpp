/*
 * Creates a desktop shortcut that starts the program, with an intercom and a user name as optional
 * arguments. Members and controls mirror each other: UpdateData(true) reads the controls into the
 * members, UpdateData(false) writes them back, and the rest of the code works on the members. A
 * click on either check box rebuilds the shortcut's name and description. accept reads the
 * controls once more, checks the names, asks before replacing an existing entry, and then fills
 * and saves a CShellLink.
 */
#include "devices/gui/DlgShortcut.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "devices/DesktopShortcut.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "platform/Profile.h"
#include "ui/DesktopShortcut.h"

namespace {
// Both helpers convert as UTF-8, so accented and other non-ASCII names survive the way from field
// to member and back.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
} // namespace

CDlgShortcut::CDlgShortcut(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Create Desktop Shortcut"));
    m_useIntercom = new QCheckBox(QStringLiteral(" &Intercom:"), this);
    SetControlId(m_useIntercom, kIdUseIntercom);
    m_useUser = new QCheckBox(QStringLiteral(" &User Name:"), this);
    SetControlId(m_useUser, kIdUseUser);
    m_intercom = new QLineEdit(this);
    SetControlId(m_intercom, kIdIntercom);
    m_user = new QLineEdit(this);
    SetControlId(m_user, kIdUser);
    m_name = new QLineEdit(this);
    SetControlId(m_name, kIdName);
    m_description = new QLineEdit(this);
    SetControlId(m_description, kIdDescription);
    auto* nameLabel = new QLabel(QStringLiteral("&Shortcut Name:"), this);
    nameLabel->setBuddy(m_name);
    auto* descriptionLabel = new QLabel(QStringLiteral("D&escription:"), this);
    descriptionLabel->setBuddy(m_description);

    auto* grid = new QGridLayout;
    grid->addWidget(m_useIntercom, 0, 0);
    grid->addWidget(m_intercom, 0, 1);
    grid->addWidget(m_useUser, 1, 0);
    grid->addWidget(m_user, 1, 1);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(m_name, 2, 1);
    grid->addWidget(descriptionLabel, 3, 0);
    grid->addWidget(m_description, 3, 1);
    grid->setColumnMinimumWidth(1, 240);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    SetControlId(ok, AnswerOk);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, AnswerCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CDlgShortcut::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgShortcut::reject);
    // clicked and not toggled: the setChecked calls in UpdateData(false) do not emit clicked, so
    // OnCheckChanged does not call itself again.
    connect(m_useIntercom, &QCheckBox::clicked, this, &CDlgShortcut::OnCheckChanged);
    connect(m_useUser, &QCheckBox::clicked, this, &CDlgShortcut::OnCheckChanged);

    // The running program is the shortcut's target unless SetProgram names another one before
    // accept.
    m_program = S(QCoreApplication::applicationFilePath());
    m_folder = S(QCoreApplication::applicationDirPath());
}

void CDlgShortcut::SetProgram(const std::string& program, const std::string& folder)
{
    m_program = program;
    m_folder = folder;
}

// Gives null for any other id, including those of the check boxes, which Check answers.
QLineEdit* CDlgShortcut::Edit(int id) const
{
    switch (id) {
    case kIdIntercom: return m_intercom;
    case kIdUser: return m_user;
    case kIdName: return m_name;
    case kIdDescription: return m_description;
    default: return nullptr;
    }
}

QCheckBox* CDlgShortcut::Check(int id) const
{
    return id == kIdUseIntercom ? m_useIntercom : id == kIdUseUser ? m_useUser : nullptr;
}

// Works from the members alone, so the controls must be read before the call and written after it,
// as OnCheckChanged does.
void CDlgShortcut::BuildName()
{
    ShortcutSettings s{m_strIntercom, m_strUser, m_bIntercom, m_bUser};
    m_strShortcutName = ShortcutDefaultName(s);
    m_strDescription = ShortcutDefaultDescription(s);
}

void CDlgShortcut::UpdateData(bool save)
{
    if (save) {
        m_strIntercom = S(m_intercom->text());
        m_strUser = S(m_user->text());
        m_strShortcutName = S(m_name->text());
        m_strDescription = S(m_description->text());
        m_bIntercom = m_useIntercom->isChecked();
        m_bUser = m_useUser->isChecked();
    } else {
        m_intercom->setText(Q(m_strIntercom));
        m_user->setText(Q(m_strUser));
        m_name->setText(Q(m_strShortcutName));
        m_description->setText(Q(m_strDescription));
        m_useIntercom->setChecked(m_bIntercom);
        m_useUser->setChecked(m_bUser);
    }
}

void CDlgShortcut::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // The members hold the values the dialog opens with.
    UpdateData(false);
    // Enables the two fields to match their boxes. It also replaces the name and description just
    // shown with the defaults built from the intercom and user.
    OnCheckChanged();
}

void CDlgShortcut::OnCheckChanged()
{
    // The read has to come first: the final UpdateData(false) writes every field, and without it
    // text typed since the last read would be lost.
    UpdateData(true);
    m_intercom->setEnabled(m_bIntercom);
    m_user->setEnabled(m_bUser);
    // Whatever was typed as name or description gives way to the defaults.
    BuildName();
    UpdateData(false);
}

void CDlgShortcut::accept()
{
    UpdateData(true);
    // An empty name leaves the dialog open without a message.
    if (m_strShortcutName.empty())
        return;
    // The name becomes part of the file path built further down, so it is tested before that path
    // exists.
    if (HasForbiddenShortcutChar(m_strShortcutName)) {
        ShowMessage(ShortcutNameErrorText(), PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    // The names become words of the program's command line and settings
    // keys at its start: only names a profile may have.
    if ((m_bIntercom && !IsValidProfileName(m_strIntercom)) || (m_bUser && !IsValidProfileName(m_strUser))) {
        // Reached only if a ticked box has an unusable name beside it. Text left beside an
        // unticked box is not tested.
        ShowMessage(kShortcutBadProfileText, PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    const ShortcutSettings s{m_strIntercom, m_strUser, m_bIntercom, m_bUser};
    CShellLink link;
    link.info.targetPath = m_program;
    link.info.arguments = ShortcutArguments(s);
    link.info.description = m_strDescription;
    link.info.workingDirectory = m_folder;

    const std::string path = CShellLink::DesktopPath(m_strShortcutName);
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // existing and brings up the question. With an error code given, a failed lookup does not
    // throw. Any answer but Yes returns to the open dialog, where another name can be entered.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) &&
        ShowMessage(kShortcutExistsText, PromptButtons::YesNo, PromptIcon::Question) != AnswerYes)
        return;
    // The entry names the program's picture; without it the desktop shows
    // its own, and the shortcut still works.
    std::string error;
    if (CShellLink::SaveAppIcon(error))
        link.info.iconPath = CShellLink::AppIconPath();
    // The folder is made first, and Save is skipped if that fails; error then holds the reason
    // from whichever step failed. A message from a failed icon is never shown, because that alone
    // does not lead here.
    if (!CShellLink::MakeDesktopFolder(error) || !link.Save(path, error)) {
        ShowMessage(FormatText(kShortcutSaveFailedText, {error}), PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    // Set only after the file is saved, so a refused or failed attempt leaves the earlier value.
    m_savedPath = path;
    CZunDialog::accept();
}
