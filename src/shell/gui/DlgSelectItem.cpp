#include "shell/gui/DlgSelectItem.h"

#include "icom/Preferences.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "prefs/ProfileListEdit.h"
#include "prefs/gui/DlgAddIcom.h"
#include "prefs/gui/DlgAddUser.h"
#include "platform/Profile.h"

namespace {
constexpr const char* kDefaultValue[] = {"DefaultIntercom", "DefaultUser"};
constexpr const char* kFromRestrictionsWarning =
    "You cannot add or delete users in Qorvix while a restrictions file is in-use.\n\nIn order to add or delete "
    "users, please modify the restrictions file using the Rights Planner.";

bool RunAddIntercom(QWidget* parent, std::string& name, std::string& mainAddress, std::string& partnerAddress)
{
    CDlgAddIcom dialog(parent);
    if (dialog.DoModal() != 1)
        return false;
    name = dialog.GetIntercomName();
    mainAddress = dialog.GetMainAddress();
    partnerAddress = dialog.GetPartnerAddress();
    return true;
}

bool RunAddUser(QWidget* parent, const std::string& intercom, const std::string& selected, std::string& name,
                std::string& sourceIntercom, std::string& sourceUser)
{
    CDlgAddUser dialog(intercom, selected, parent);
    if (dialog.DoModal() != 1)
        return false;
    name = dialog.GetUserName();
    sourceIntercom = dialog.GetSourceIntercom();
    sourceUser = dialog.GetSourceUser();
    return true;
}

CDlgSelectItem::AddIntercomRunner g_addIntercom = RunAddIntercom;
CDlgSelectItem::AddUserRunner g_addUser = RunAddUser;

bool IsNoSource(const std::string& name) { return name.empty() || name == CDlgAddUser::kNone; }
} // namespace

void CDlgSelectItem::SetAddRunnersForTest(AddIntercomRunner intercom, AddUserRunner user)
{
    g_addIntercom = intercom ? std::move(intercom) : AddIntercomRunner(RunAddIntercom);
    g_addUser = user ? std::move(user) : AddUserRunner(RunAddUser);
}

CDlgSelectItem::CDlgSelectItem(const Options& options, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_options(options), m_list(new QListWidget(this)),
      m_setDefault(new QPushButton(QStringLiteral("Set &Default"), this)),
      m_add(new QPushButton(QStringLiteral("&Add..."), this)), m_delete(new QPushButton(QStringLiteral("De&lete"), this))
{
    setWindowTitle(options.mode == Intercoms ? QStringLiteral("Select Intercom") : QStringLiteral("Select User"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(options.mode == Intercoms ? QStringLiteral("Intercoms:") : QStringLiteral("Users:"), this);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_add);
    side->addWidget(m_delete);
    side->addWidget(m_setDefault);
    side->addStretch();
    row->addLayout(side);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectItem::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectItem::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CDlgSelectItem::accept);
    connect(m_setDefault, &QPushButton::clicked, this, &CDlgSelectItem::SetDefault);
    // Names are settings keys: list items are plain text, never markup.
    for (const std::string& name : options.names)
        m_list->addItem(QString::fromStdString(name));
    connect(m_add, &QPushButton::clicked, this, &CDlgSelectItem::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CDlgSelectItem::OnDelete);
    connect(m_list, &QListWidget::currentRowChanged, this, &CDlgSelectItem::UpdateButtons);
    UpdateButtons();
}

void CDlgSelectItem::UpdateButtons()
{
    const bool selected = m_list->currentItem() != nullptr;
    m_add->setEnabled(m_options.allowAdd && !m_options.section.empty());
    m_delete->setEnabled(selected && m_options.allowDelete && !m_options.section.empty());
    m_setDefault->setEnabled(m_options.allowChangeDefault && !m_options.section.empty());
}

std::string CDlgSelectItem::ListKey() const { return std::string(kProfileRoot) + '\\' + m_options.section; }

std::string CDlgSelectItem::Title() const { return m_options.mode == Users ? "User" : "Intercom"; }

void CDlgSelectItem::FillList(const std::string& select)
{
    m_list->clear();
    for (const std::string& name : m_options.names)
        m_list->addItem(QString::fromStdString(name));
    const int row = FindNameNoCase(m_options.names, select);
    if (row >= 0)
        m_list->setCurrentRow(row);
    UpdateButtons();
}

bool CDlgSelectItem::IsAcceptableNewName(const std::string& name) const
{
    if (HasForbiddenNameCharacter(name) || !IsValidProfileName(name)) {
        ShowMessage(ForbiddenNameMessage(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    if (FindNameNoCase(m_options.names, name) >= 0) {
        ShowMessage(FormatText("Cannot add the %1 named '%2', as it already exists!", {Title(), name}),
                    PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    return true;
}

void CDlgSelectItem::OnAdd()
{
    if (!m_options.allowAdd || m_options.section.empty())
        return;
    if (m_options.namesFromFile) {
        ShowMessage(kFromRestrictionsWarning, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    std::string name;
    bool created = false;
    Registry& registry = ProfileRegistry();
    if (m_options.mode == Intercoms) {
        std::string mainAddress, partnerAddress;
        if (!g_addIntercom(this, name, mainAddress, partnerAddress) || name.empty())
            return;
        if (!IsAcceptableNewName(name))
            return;
        created = CreateIntercomProfile(registry, ListKey(), name, mainAddress, partnerAddress);
    } else {
        const std::string intercom = m_options.intercom.empty() ? CurrentIntercomName() : m_options.intercom;
        const QListWidgetItem* item = m_list->currentItem();
        const std::string selected = item ? item->text().toStdString() : std::string();
        std::string sourceIntercom, sourceUser;
        if (!g_addUser(this, intercom, selected, name, sourceIntercom, sourceUser) || name.empty())
            return;
        if (!IsAcceptableNewName(name))
            return;
        std::string sourceKey;
        if (!IsNoSource(sourceIntercom) && !IsNoSource(sourceUser)) {
            const std::string userKey = UserKeyOf(sourceIntercom, sourceUser);
            if (!userKey.empty())
                sourceKey = std::string(kProfileRoot) + '\\' + userKey;
        }
        created = CreateUserProfile(registry, ListKey(), name, sourceKey);
    }
    // A refused settings write is not reported: the list shows the name anyway.
    (void)created;
    m_options.names.push_back(name);
    FillList(name);
}

void CDlgSelectItem::OnDelete()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!m_options.allowDelete || !item || m_options.section.empty())
        return;
    if (m_options.namesFromFile) {
        ShowMessage(kFromRestrictionsWarning, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    const std::string name = item->text().toStdString();
    const std::string& inUse = m_options.mode == Intercoms ? CurrentIntercomName() : CurrentUserName();
    if (FindNameNoCase({inUse}, name) == 0) {
        ShowMessage(FormatText("%1 is currently in-use.  You cannot delete the active %2.", {name, Title()}),
                    PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    if (ShowMessage(FormatText("Are you sure you want to delete the %1 named '%2'?", {Title(), name}),
                    PromptButtons::OkCancel, PromptIcon::Warning) != AnswerOk)
        return;
    const int index = FindNameNoCase(m_options.names, name);
    if (index >= 0)
        m_options.names.erase(m_options.names.begin() + index);
    if (IsValidProfileName(name))
        ProfileRegistry().DeleteKey(ListKey() + '\\' + name);
    FillList(m_options.names.empty() ? std::string() : m_options.names.back());
}

void CDlgSelectItem::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_confirmedAtOnce = false;
    const QString current = QString::fromStdString(m_options.current);
    const QList<QListWidgetItem*> found = m_list->findItems(current, Qt::MatchFixedString);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.front());
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    if (m_options.confirmAtOnce && !found.isEmpty()) {
        m_confirmedAtOnce = true;
        QTimer::singleShot(0, this, &CDlgSelectItem::accept);
    }
}

bool CDlgSelectItem::Choose(std::string& chosen)
{
    if (DoModal() != QDialog::Accepted)
        return false;
    chosen = m_chosen;
    return true;
}

void CDlgSelectItem::accept()
{
    const QListWidgetItem* item = m_list->currentItem();
    m_chosen = item ? item->text().toStdString() : std::string();
    CZunDialog::accept();
}

void CDlgSelectItem::SetDefault()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item || m_options.section.empty())
        return;
    WriteProfileString(m_options.section, kDefaultValue[m_options.mode == Users ? 1 : 0], item->text().toStdString());
}

SelectItemDialog ProfileSelectionDialog(CDlgSelectItem::Mode mode, std::string section, bool fromFile,
                                        bool confirmGiven, QWidget* parent)
{
    return [mode, section, fromFile, confirmGiven, parent](const std::vector<std::string>& names,
                                                           const std::string& current,
                                                           bool given) -> std::optional<std::string> {
        const MaintenancePreferences& m = CurrentPreferences().maintenance;
        CDlgSelectItem::Options options;
        options.mode = mode;
        options.section = section;
        options.names = names;
        options.namesFromFile = fromFile;
        const bool icom = mode == CDlgSelectItem::Intercoms;
        options.allowAdd = icom ? m.AllowAddIntercom : m.AllowAddUser;
        options.allowDelete = icom ? m.AllowDeleteIntercom : m.AllowDeleteUser;
        options.allowChangeDefault = icom ? m.AllowChangeDefaultIntercom : m.AllowChangeDefaultUser;
        options.current = current;
        options.confirmAtOnce = confirmGiven && given;
        CDlgSelectItem dialog(options, parent);
        std::string chosen;
        if (!dialog.Choose(chosen))
            return std::nullopt;
        return chosen;
    };
}
