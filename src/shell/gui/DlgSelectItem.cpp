/*
 * Lists profile names in a two-column tree, lets the operator pick one, and edits the same entries
 * in the settings. m_options.names is the working copy of the list: adding and deleting change it
 * together with the registry, then FillList rebuilds the rows from it. FillList ends in
 * UpdateButtons, which derives the button states and m_chosen from the selection. The default name
 * is not cached but read from the profile section at each fill. ProfileSelectionDialog wraps all
 * this in a callable that builds a new dialog for each request.
 */
#include "shell/gui/DlgSelectItem.h"

#include "icom/Preferences.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "devices/gui/DeviceIcons.h"

#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "prefs/ProfileListEdit.h"
#include "prefs/gui/DlgAddIcom.h"
#include "prefs/gui/DlgAddUser.h"
#include "platform/Profile.h"
#include "setup/SetupFileIO.h"

namespace {
// Indexed by mode, intercoms first and users second, so the order must match the index used in
// DefaultName and SetDefault.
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

// These are shared by all dialogs of the process. OnAdd calls through them, so a replacement can
// supply the answers without a modal dialog.
CDlgSelectItem::AddIntercomRunner g_addIntercom = RunAddIntercom;
CDlgSelectItem::AddUserRunner g_addUser = RunAddUser;

// Both an empty name and the add dialog's kNone entry mean that there is nothing to copy from.
bool IsNoSource(const std::string& name) { return name.empty() || name == CDlgAddUser::kNone; }
} // namespace

void CDlgSelectItem::SetAddRunnersForTest(AddIntercomRunner intercom, AddUserRunner user)
{
    // An empty function puts the built-in dialog back, so a test can undo its replacement by
    // passing null for both.
    g_addIntercom = intercom ? std::move(intercom) : AddIntercomRunner(RunAddIntercom);
    g_addUser = user ? std::move(user) : AddUserRunner(RunAddUser);
}

CDlgSelectItem::CDlgSelectItem(const Options& options, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_options(options), m_list(new QTreeWidget(this)),
      m_setDefault(new QPushButton(QStringLiteral("De&fault"), this)),
      m_add(new QPushButton(QStringLiteral("&Add"), this)), m_delete(new QPushButton(QStringLiteral("&Delete"), this))
{
    setWindowTitle(QString::fromStdString(FormatText("Select %1", {Title()})));
    SetControlId(m_list, kIdList);
    SetControlId(m_add, kIdAdd);
    SetControlId(m_delete, kIdDelete);
    SetControlId(m_setDefault, kIdDefault);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->setColumnCount(2);
    // Names are settings keys: shown as plain text, never markup.
    m_list->setHeaderLabels({QString(), QString::fromStdString(Title())});
    // A header does not shrink a section below its minimum size, so the minimum is lowered here to
    // let FillList set the mark column to 20 pixels.
    m_list->header()->setMinimumSectionSize(kMarkColumnWidth);
    m_list->setMinimumSize(220, 180);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {m_add, m_delete, m_setDefault}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of these while UpdateButtons has left OK without the default.
        button->setAutoDefault(false);
        side->addWidget(button);
    }
    side->addStretch();
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(m_ok, AnswerOk);
    SetControlId(m_cancel, AnswerCancel);
    // OK is made the default button only while one row is selected.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    side->addWidget(m_ok);
    side->addWidget(m_cancel);
    row->addLayout(side);
    layout->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, &CDlgSelectItem::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgSelectItem::reject);
    // The activated row is the answer even while several rows are selected. That is why this calls
    // the base accept() directly: the override would refuse anything but a single selected row.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        m_chosen = item ? item->text(1).toStdString() : std::string();
        CZunDialog::accept();
    });
    connect(m_setDefault, &QPushButton::clicked, this, &CDlgSelectItem::SetDefault);
    connect(m_add, &QPushButton::clicked, this, &CDlgSelectItem::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CDlgSelectItem::OnDelete);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CDlgSelectItem::UpdateButtons);
    FillList(options.current);
}

std::string CDlgSelectItem::SingleSelectedName() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.size() == 1 ? selected.front()->text(1).toStdString() : std::string();
}

void CDlgSelectItem::UpdateButtons()
{
    const bool one = m_list->selectedItems().size() == 1;
    // Without a section there is no place in the settings to change, so adding, deleting and
    // setting the default are all off whatever the rights say.
    const bool editable = !m_options.section.empty();
    // m_chosen follows the selection, so ChosenName() is already right before OK is pressed and is
    // empty while no row or several rows are selected.
    m_chosen = one ? SingleSelectedName() : std::string();
    m_ok->setEnabled(one);
    m_delete->setEnabled(one && m_options.allowDelete && editable);
    m_add->setEnabled(m_options.allowAdd && editable);
    m_setDefault->setEnabled(m_options.allowChangeDefault && editable);
    // OK is the default button only while it can be pressed, and never takes
    // Enter from another button that has the focus.
    QWidget* focus = focusWidget();
    // With no focus widget the cast yields null, which counts as no other button, so OK may become
    // the default.
    const bool otherButton = qobject_cast<QPushButton*>(focus) && focus != m_ok;
    m_ok->setDefault(one && !otherButton);
}

std::string CDlgSelectItem::ListKey() const { return std::string(kProfileRoot) + '\\' + m_options.section; }

std::string CDlgSelectItem::Title() const { return m_options.mode == Users ? "User" : "Intercom"; }

// Gives an empty string when there is no section or no stored value, which FillList takes as no
// mark at all. Only the intercom name goes through TrimmedUpper; the callers compare without
// regard to case, so the listed spelling need not match.
std::string CDlgSelectItem::DefaultName() const
{
    if (m_options.section.empty())
        return {};
    const std::string value = ReadProfileString(m_options.section, kDefaultValue[m_options.mode == Users ? 1 : 0], "");
    return m_options.mode == Users ? TrimWhiteSpace(value) : TrimmedUpper(value);
}

void CDlgSelectItem::FillList(const std::string& select)
{
    // Clearing and selecting would otherwise emit itemSelectionChanged and run UpdateButtons on a
    // half-built list. With the signals blocked, the explicit call at the end is what brings the
    // buttons and m_chosen up to date.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const std::string defaultName = DefaultName();
    const QIcon mark(DeviceIcon(kIconDefault, 16));
    QTreeWidgetItem* selected = nullptr;
    for (const std::string& name : m_options.names) {
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(1, QString::fromStdString(name));
        if (!defaultName.empty() && EqualsNoCase(name, defaultName))
            row->setIcon(0, mark);
        // Only the first match is selected, so names that differ just in case cannot produce a
        // double selection, which would disable OK. An empty or unlisted name leaves nothing
        // selected.
        if (!selected && !select.empty() && EqualsNoCase(name, select)) {
            row->setSelected(true);
            selected = row;
        }
    }
    // NoUpdate moves the current item, where the keyboard continues from, without touching the
    // selection made above.
    if (selected)
        m_list->setCurrentItem(selected, 1, QItemSelectionModel::NoUpdate);
    m_list->setColumnWidth(0, kMarkColumnWidth);
    m_list->resizeColumnToContents(1);
    UpdateButtons();
}

void CDlgSelectItem::SelectName(const std::string& name) { FillList(name); }

std::string CDlgSelectItem::NameAt(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? item->text(1).toStdString() : std::string();
}

// The mark is read back from the icon in column 0 and not compared with the settings again. A row
// out of range has no item and gives false.
bool CDlgSelectItem::ShowsDefaultMark(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item && !item->icon(0).isNull();
}

bool CDlgSelectItem::IsAcceptableNewName(const std::string& name) const
{
    // The characters are checked before the duplicates, so a malformed name gets the message about
    // its form. OnAdd relies on this check before it builds a registry key from the name.
    if (HasForbiddenNameCharacter(name) || !IsValidProfileName(name)) {
        ShowMessage(ForbiddenNameMessage(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    // The search ignores case: with \"Studio\" listed, \"STUDIO\" is refused as already existing.
    if (FindNameNoCase(m_options.names, name) >= 0) {
        ShowMessage(FormatText("Cannot add the %1 named '%2', as it already exists!", {Title(), name}),
                    PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    return true;
}

// Settles the list by asking the registry what it holds now. After a failed delete the key is
// usually still there while the name has left the list, so the name is added again at the end.
// After a failed add the name is listed only if its key exists all the same.
void CDlgSelectItem::ReportWriteFailure(const std::string& name)
{
    Registry& registry = ProfileRegistry();
    ShowMessage(FormatText(kWriteFileErrorText, {registry.FilePath()}), PromptButtons::Ok, PromptIcon::Error);
    const int index = FindNameNoCase(m_options.names, name);
    const bool held = registry.KeyExists(ListKey() + '\\' + name);
    if (held && index < 0)
        m_options.names.push_back(name);
    else if (!held && index >= 0)
        m_options.names.erase(m_options.names.begin() + index);
}

void CDlgSelectItem::OnAdd()
{
    // The rights are tested again here, so the method does not depend on the button having been
    // disabled.
    if (!m_options.allowAdd || m_options.section.empty())
        return;
    // The names come from a restrictions file, so a change to the profile settings would not alter
    // that list.
    if (m_options.namesFromFile) {
        ShowMessage(kFromRestrictionsWarning, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    std::string name;
    bool created = false;
    Registry& registry = ProfileRegistry();
    if (m_options.mode == Intercoms) {
        std::string mainAddress, partnerAddress;
        // A cancelled dialog and an empty name are treated alike: nothing is written and no
        // message appears.
        if (!g_addIntercom(this, name, mainAddress, partnerAddress) || name.empty())
            return;
        if (!IsAcceptableNewName(name))
            return;
        created = CreateIntercomProfile(registry, ListKey(), name, mainAddress, partnerAddress);
    } else {
        const std::string intercom = m_options.intercom.empty() ? CurrentIntercomName() : m_options.intercom;
        const std::string selected = SingleSelectedName();
        std::string sourceIntercom, sourceUser;
        if (!g_addUser(this, intercom, selected, name, sourceIntercom, sourceUser) || name.empty())
            return;
        if (!IsAcceptableNewName(name))
            return;
        std::string sourceKey;
        // Both halves are needed to name a source user. If either is missing, or UserKeyOf finds
        // no key, sourceKey stays empty and is passed on that way.
        if (!IsNoSource(sourceIntercom) && !IsNoSource(sourceUser)) {
            const std::string userKey = UserKeyOf(sourceIntercom, sourceUser);
            if (!userKey.empty())
                sourceKey = std::string(kProfileRoot) + '\\' + userKey;
        }
        created = CreateUserProfile(registry, ListKey(), name, sourceKey);
    }
    // The name joins the list only after its profile was created, so the list does not show an
    // entry the settings lack.
    if (created)
        m_options.names.push_back(name);
    else
        ReportWriteFailure(name);
    // Selects the new entry. If the add failed and left no key, no row matches and OK ends up
    // disabled.
    FillList(name);
}

void CDlgSelectItem::OnDelete()
{
    const std::string name = SingleSelectedName();
    if (!m_options.allowDelete || name.empty() || m_options.section.empty())
        return;
    if (m_options.namesFromFile) {
        ShowMessage(kFromRestrictionsWarning, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    // The profile or user in use must stay, since the running program still refers to it by name.
    // The comparison ignores case, as the list does.
    const std::string& inUse = m_options.mode == Intercoms ? CurrentIntercomName() : CurrentUserName();
    if (EqualsNoCase(inUse, name)) {
        ShowMessage(FormatText("%1 is currently in-use.  You cannot delete the active %2.", {name, Title()}),
                    PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    if (ShowMessage(FormatText("Are you sure you want to delete the %1 named '%2'?", {Title(), name}),
                    PromptButtons::OkCancel, PromptIcon::Warning) != AnswerOk)
        return;
    // The name leaves the list before the key is deleted. ReportWriteFailure depends on this: it
    // restores a name that is absent from the list while its key still exists.
    const int index = FindNameNoCase(m_options.names, name);
    if (index >= 0)
        m_options.names.erase(m_options.names.begin() + index);
    Registry& registry = ProfileRegistry();
    // The name becomes the last part of the key path, so it must pass IsValidProfileName before
    // DeleteKey is reached.
    const std::string key = ListKey() + '\\' + name;
    // A key already gone is what the operator asked for; only a failed write is reported.
    if (IsValidProfileName(name) && registry.KeyExists(key) && !registry.DeleteKey(key))
        ReportWriteFailure(name);
    // Selects the last remaining name: deleting B from A, B, C selects C. After a failed delete
    // the restored name is last, so it is selected again.
    FillList(m_options.names.empty() ? std::string() : m_options.names.back());
}

void CDlgSelectItem::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    if (m_options.mode == Intercoms)
        SetHelpTopicId(kIntercomHelpId);
    m_confirmedAtOnce = false;
    FillList(m_options.current);
    // A single selected row after FillList means that the current name was found in the list. If
    // it was not, the dialog stays open for the operator to choose.
    if (m_options.confirmAtOnce && m_list->selectedItems().size() == 1) {
        m_confirmedAtOnce = true;
        // The zero timer fires from the event loop, so accept() runs after this initialisation has
        // returned and not in the middle of it.
        QTimer::singleShot(0, this, &CDlgSelectItem::accept);
    }
}

bool CDlgSelectItem::Choose(std::string& chosen)
{
    // On any other result the caller's string is left as it was.
    if (DoModal() != QDialog::Accepted)
        return false;
    chosen = m_chosen;
    return true;
}

// Reached from the OK button and from the immediate confirmation. Both depend on the selection at
// this moment, so m_chosen is read from it again before closing.
void CDlgSelectItem::accept()
{
    // Enter with no single row chosen does not end the dialog.
    if (m_list->selectedItems().size() != 1)
        return;
    m_chosen = SingleSelectedName();
    CZunDialog::accept();
}

void CDlgSelectItem::SetDefault()
{
    const std::string selected = SingleSelectedName();
    if (!m_options.allowChangeDefault || selected.empty() || m_options.section.empty())
        return;
    const std::string current = DefaultName();
    // The button works as a toggle. With \"Alpha\" stored and its row selected, an empty value is
    // written and no row is marked; with another row selected, that name replaces it.
    const std::string next = EqualsNoCase(current, selected) ? std::string() : selected;
    if (!WriteProfileString(m_options.section, kDefaultValue[m_options.mode == Users ? 1 : 0], next))
        ShowMessage(FormatText(kWriteFileErrorText, {ProfileRegistry().FilePath()}), PromptButtons::Ok,
                    PromptIcon::Error);
    // Reads the stored value again, so the mark shows what the settings hold even after a failed
    // write. The same row stays selected.
    FillList(selected);
}

// The arguments are captured by value, but parent is a plain pointer and must outlive the returned
// callable.
SelectItemDialog ProfileSelectionDialog(CDlgSelectItem::Mode mode, std::string section, bool fromFile,
                                        bool confirmGiven, QWidget* parent)
{
    return [mode, section, fromFile, confirmGiven, parent](const std::vector<std::string>& names,
                                                           const std::string& current,
                                                           bool given) -> std::optional<std::string> {
        // The preferences are read at each call and not when the callable is made, so changed
        // rights apply to the next dialog. Options.intercom stays empty, which makes OnAdd use the
        // current intercom.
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
        // Both flags are needed: confirmGiven permits the shortcut for this callable, and given
        // says that this call's name was supplied.
        options.confirmAtOnce = confirmGiven && given;
        CDlgSelectItem dialog(options, parent);
        std::string chosen;
        // An empty optional means that the dialog was not confirmed, which keeps it apart from a
        // chosen name.
        if (!dialog.Choose(chosen))
            return std::nullopt;
        return chosen;
    };
}
