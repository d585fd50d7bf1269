/*
 * Edits a private copy of the SNMP settings, which can be sent to the intercom or exchanged with a
 * file. Edits go straight into m_settings, and the Refresh methods draw the controls from it.
 * OnApply is where the copy reaches g_SNMPSettings; closing the dialog drops changes not applied.
 * Each address box keeps an entry, the address last typed or picked, which decides the selected
 * row and whether Add or Remove is enabled. m_filling tells the selection handler that code, not
 * the user, is changing a list.
 */
#include "setup/gui/DlgSNMPConfig.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "setup/SNMPFile.h"
#include "setup/SetupFilePicker.h"
#include "setup/gui/DlgFilePicker.h"
#include "shell/AppMode.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/Utilities.h"
#include "ui/gui/ReadOnlyFields.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunEdit.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
constexpr const char* kSendTimeoutText = "The changes may not have been applied!  A timeout occurred\nwhile waiting "
                                         "for the SNMP configuration to be sent to the intercom.";
constexpr const char* kReadTimeoutText = "The changes were successfully applied, but a timeout occurred\nwhile "
                                         "waiting for the SNMP configuration to be reloaded from the intercom.";
// FormatText puts the error text that ReadSNMPFile returned in place of %1.
constexpr const char* kLoadFailedText = "Could not load SNMP configuration from file!\n\nERROR: %1";
constexpr const char* kSaveFailedText = "Could not save SNMP configuration to file!\n\nERROR:%1";
constexpr const char* kLoadTitle = "Load SNMP Configuration";
constexpr const char* kSaveTitle = "Save SNMP Configuration";
// Label and pattern alternate between bars, and a double bar ends the list. Loading accepts two
// extensions, while saving offers only one.
constexpr const char* kLoadFilter = "SNMP Configuration files (*.qxs;*.vnx)|*.qxs;*.vnx|All files (*.*)|*.*||";
constexpr const char* kSaveFilter = "SNMP Configuration files (*.qxs)|*.qxs||";
constexpr const char* kCancelText = "&Cancel";
constexpr const char* kDoneText = "Do&ne";
// The feature that lets the user change the default folders of the
// advanced preferences, where the SNMP folder is kept.
constexpr const char* kFolderRight = "App.Prefs.Advanced";
constexpr const char* kFolderValue = "SNMPCfgFilesDirectory";
constexpr const char* kTextLabels[] = {"Name: ", "Location: ", "Contact: ", "Read-Only: ", "Read-Write: ", "Traps: "};
// Width sample of the address lists' column.
constexpr const char* kColumnSample = "????";

using Getter = std::string (CSNMPSettings::*)() const;
using Setter = void (CSNMPSettings::*)(const std::string&, bool);
// Describes a text field by pointers to members, so RefreshTexts and OnTextEdited serve all six
// fields with the same code. mark points to the field's own changed flag, and limit is the most
// characters its edit accepts.
struct TextField {
    Getter get;
    Setter set;
    int32_t CSNMPSettings::*mark;
    int limit;
};
// The order must match kTextLabels and the Text values, because one index addresses the labels,
// this table and m_texts.
constexpr TextField kTextFields[] = {
    {&CSNMPSettings::GetName, &CSNMPSettings::SetName, &CSNMPSettings::m_bNameChanged, 255},
    {&CSNMPSettings::GetLocation, &CSNMPSettings::SetLocation, &CSNMPSettings::m_bLocationChanged, 255},
    {&CSNMPSettings::GetContact, &CSNMPSettings::SetContact, &CSNMPSettings::m_bContactChanged, 255},
    {&CSNMPSettings::GetReadCommunity, &CSNMPSettings::SetReadCommunity, &CSNMPSettings::m_bReadCommunityChanged, 64},
    {&CSNMPSettings::GetWriteCommunity, &CSNMPSettings::SetWriteCommunity, &CSNMPSettings::m_bWriteCommunityChanged,
     64},
    {&CSNMPSettings::GetTrapCommunity, &CSNMPSettings::SetTrapCommunity, &CSNMPSettings::m_bTrapCommunityChanged, 64},
};
constexpr int kAddressChars = 255;

std::string RunPicker(QWidget* parent, bool save, bool& saveDirectory)
{
    SettingsFilePick pick;
    pick.title = QString::fromLatin1(save ? kSaveTitle : kLoadTitle);
    pick.initialName = QString::fromStdString(CurrentIntercomName());
    // The length is passed along, so the extension's text need not end in a null character.
    pick.defaultExtension = QString::fromLatin1(kSNMPFileExtension.data(), int(kSNMPFileExtension.size()));
    pick.filter = QString::fromLatin1(save ? kSaveFilter : kLoadFilter);
    pick.folder = QString::fromStdString(CurrentPreferences().advanced.SNMPCfgFilesDirectory);
    // Keeping the chosen folder changes an advanced preference, so it is offered only to a user
    // who has the right to change those.
    pick.saveDirectoryOffered = IsAppFeatureAllowed(FindFeature(kFolderRight));
    return RunSettingsFilePicker(pick, save, parent, saveDirectory);
}

// While this is empty, ChooseFile runs the real picker. A function set here returns the path and
// sets saveDirectory in its place.
CDlgSNMPConfig::FileChooser g_chooser;

// Stores the folder twice: in the preferences in memory, where the next RunPicker finds it, and in
// the profile under the current intercom's "directories" key. absolutePath drops the file name,
// and the separators become those of the platform, so on Windows C:/snmp/a.qxs is kept as C:\snmp.
void RememberFolder(const std::string& path)
{
    const std::string folder = QDir::toNativeSeparators(QFileInfo(QString::fromStdString(path)).absolutePath())
                                   .toStdString();
    CurrentPreferences().advanced.SNMPCfgFilesDirectory = folder;
    WriteProfileString(Registry::JoinKey(CurrentIntercomKey(), "directories"), kFolderValue, folder);
}
} // namespace

void CDlgSNMPConfig::SetFileChooserForTest(FileChooser chooser) { g_chooser = std::move(chooser); }

// The settings are copied, so edits stay in the dialog until Apply. Both functions may be empty:
// without appMode the dialog behaves as in file mode, and without waiter OnApply does nothing.
CDlgSNMPConfig::CDlgSNMPConfig(const CSNMPSettings& settings, std::function<int()> appMode, RequestWaiter waiter,
                               QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_settings(settings), m_appMode(std::move(appMode)),
      m_waiter(std::move(waiter))
{
    setWindowTitle(QStringLiteral("SNMP Configuration"));
    auto* layout = new QVBoxLayout(this);
    auto button = [this](const char* text, int id, QWidget* owner) {
        auto* b = new QPushButton(QString::fromLatin1(text), owner);
        SetControlId(b, id);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in an edit
        // field would then click one of them.
        b->setAutoDefault(false);
        return b;
    };

    auto* top = new QHBoxLayout;
    const char* groupTitles[] = {"System Information", "Community Strings"};
    for (int g = 0; g < 2; ++g) {
        auto* group = new QGroupBox(QString::fromLatin1(groupTitles[g]), this);
        auto* grid = new QGridLayout(group);
        for (int r = 0; r < 3; ++r) {
            // Group 1, row 1 gives 1 * 3 + 1 = 4, the write community, with control id
            // kIdFirstText + 4.
            const int t = g * 3 + r;
            auto* edit = new CZunEdit(group, kIdFirstText + t);
            SetControlId(edit, kIdFirstText + t);
            edit->setMaxLength(kTextFields[t].limit);
            edit->setMinimumWidth(180);
            m_texts[size_t(t)] = edit;
            grid->addWidget(new QLabel(QString::fromLatin1(kTextLabels[t]), group), r, 0);
            grid->addWidget(edit, r, 1);
            // textEdited is raised by the user's typing and not by setText. t is captured by value
            // because the loop variable is gone when the slot runs.
            connect(edit, &QLineEdit::textEdited, this, [this, t] { OnTextEdited(Text(t)); });
        }
        top->addWidget(group);
    }
    layout->addLayout(top);

    auto* lists = new QHBoxLayout;
    const char* listTitles[] = {"Valid Hosts", "Trap Targets"};
    const int editIds[] = {kIdHost, kIdTrap};
    const int listIds[] = {kIdHosts, kIdTraps};
    const int addIds[] = {kIdAddHost, kIdAddTrap};
    const int removeIds[] = {kIdRemoveHost, kIdRemoveTrap};
    // One loop builds both boxes, and l is also used as a List value, so Hosts and Traps must stay
    // 0 and 1.
    for (int l = 0; l < 2; ++l) {
        AddressBox& a = m_lists[size_t(l)];
        auto* group = new QGroupBox(QString::fromLatin1(listTitles[l]), this);
        auto* grid = new QGridLayout(group);
        // The row advances as widgets are placed. In the hosts box the check box takes row 0, the
        // edit row 1 and the list row 2; in the traps box the edit and list take rows 0 and 1.
        int row = 0;
        if (l == Hosts) {
            m_useHosts = new CZunCheckBox(QStringLiteral(" Use list of valid hosts?"), group, kIdUseHosts);
            SetControlId(m_useHosts, kIdUseHosts);
            m_useHosts->SetTrackModified(true);
            grid->addWidget(m_useHosts, row++, 0, 1, 2);
            // clicked, unlike toggled, is not raised when code sets the state, so a refresh is not
            // taken for a change by the user.
            connect(m_useHosts, &QAbstractButton::clicked, this, &CDlgSNMPConfig::OnUseHosts);
        }
        a.edit = new CZunEdit(group, editIds[l]);
        SetControlId(a.edit, editIds[l]);
        a.edit->setMaxLength(kAddressChars);
        a.list = new CZunListCtrl(group);
        a.list->SetControlId(listIds[l]);
        SetControlId(a.list, listIds[l]);
        a.list->setMinimumSize(150, 110);
        a.add = button("Add", addIds[l], group);
        a.remove = button("Remove", removeIds[l], group);
        grid->addWidget(a.edit, row, 0);
        grid->addWidget(a.add, row++, 1);
        grid->addWidget(a.list, row, 0);
        auto* side = new QVBoxLayout;
        side->addWidget(a.remove);
        side->addStretch(1);
        grid->addLayout(side, row, 1);
        lists->addWidget(group);
        a.list->SetColumnCount(1);
        a.list->SetColumnFormat(0, ColumnFlag::Left, 0, QString::fromLatin1(kColumnSample));
        // The lists have no heading: the sample only sizes the column.
        a.list->horizontalHeader()->hide();
        connect(a.edit, &QLineEdit::textEdited, this, [this, l] { OnAddressTyped(List(l)); });
        // selectionChanged is also raised when code changes the selection, which is why
        // OnRowSelected tests m_filling.
        connect(a.list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, l] { OnRowSelected(List(l)); });
        connect(a.add, &QPushButton::clicked, this, [this, l] { OnAdd(List(l)); });
        connect(a.remove, &QPushButton::clicked, this, [this, l] { OnRemove(List(l)); });
    }
    layout->addLayout(lists, 1);

    auto* bottom = new QHBoxLayout;
    m_load = button("&Load", kIdLoad, this);
    m_save = button("&Save", kIdSave, this);
    m_apply = button("A&pply", kIdApply, this);
    // RefreshButtons switches the text between Cancel and Done; under either text the button
    // rejects the dialog.
    m_close = button(kCancelText, AnswerCancel, this);
    bottom->addWidget(m_load);
    bottom->addWidget(m_save);
    bottom->addStretch(1);
    bottom->addWidget(m_apply);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    connect(m_load, &QPushButton::clicked, this, &CDlgSNMPConfig::OnLoad);
    connect(m_save, &QPushButton::clicked, this, &CDlgSNMPConfig::OnSave);
    connect(m_apply, &QPushButton::clicked, this, &CDlgSNMPConfig::OnApply);
    connect(m_close, &QPushButton::clicked, this, &CDlgSNMPConfig::reject);
}

int CDlgSNMPConfig::AppMode() const { return m_appMode ? m_appMode() : kAppModeFile; }

void CDlgSNMPConfig::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // In VIEW or SERVER state the settings are only looked at (and may be
    // saved to a file): nothing typed or clicked changes them.
    SetFieldsReadOnly({m_texts[Name], m_texts[Location], m_texts[Contact], m_texts[ReadCommunity],
                       m_texts[WriteCommunity], m_texts[TrapCommunity], m_useHosts, m_lists[Hosts].edit,
                       m_lists[Traps].edit},
                      IsViewOrServerState());
    RefreshAll();
}

int CDlgSNMPConfig::Count(List list) const
{
    return list == Hosts ? m_settings.GetValidHostCount() : m_settings.GetTrapTargetCount();
}

uint32_t CDlgSNMPConfig::At(List list, int index) const
{
    return list == Hosts ? m_settings.GetValidHost(index) : m_settings.GetTrapTarget(index);
}

// Gives the address's index in the list, or a negative value. Zero stands for no address and is
// turned away before the search, so an empty entry never counts as listed.
int CDlgSNMPConfig::Find(List list, uint32_t address) const
{
    if (address == 0)
        return -1;
    return list == Hosts ? m_settings.FindValidHost(address) : m_settings.FindTrapTarget(address);
}

void CDlgSNMPConfig::RefreshTexts()
{
    for (int t = 0; t < kTextCount; ++t) {
        const TextField& f = kTextFields[t];
        CZunEdit* edit = m_texts[size_t(t)];
        // The blocker lasts until the end of this loop pass, so filling the edit reaches no slot.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromStdString((m_settings.*f.get)()));
        // The mark comes from the settings and not from the edit, so a reload that clears the flag
        // also clears the mark on screen.
        edit->SetChanged(m_settings.*f.mark != 0);
    }
}

// Rebuilds one list, then selects the row of the box's entry. The selection thus follows the
// address and not the row position when rows come or go.
void CDlgSNMPConfig::RefreshList(List list)
{
    if (list == Hosts) {
        m_useHosts->SetCheck(m_settings.m_bUseValidHosts ? 1 : 0);
        m_useHosts->SetModified(m_settings.m_bUseValidHostsChanged != 0);
    }
    const std::vector<int32_t>& marks = list == Hosts ? m_settings.m_validHostChanged : m_settings.m_trapTargetChanged;
    CZunListCtrl* ctrl = m_lists[list].list;
    m_filling = true;
    ctrl->BeginUpdate();
    ctrl->DeleteAllRows();
    for (int i = 0; i < Count(list); ++i) {
        std::string row;
        // The vector of marks may be shorter than the list; an address past its end counts as
        // unchanged.
        if (size_t(i) < marks.size() && marks[size_t(i)] != 0)
            row += char(ListMarker::Pending);
        row += IPAddressToString(At(list, i));
        // The key is the index plus one, so index 0 has key 1. OnRowSelected subtracts the one
        // again.
        ctrl->InsertRow(row, i + 1);
    }
    ctrl->EndUpdate();
    ctrl->AutoSizeColumns();
    // An entry that is not in the list leaves no row selected but stays in the edit, so an address
    // just removed can be added back without typing it again.
    const int row = Find(list, m_lists[list].entry);
    if (row >= 0)
        ctrl->SelectOnly(ctrl->FindRowByKey(row + 1));
    else
        ctrl->ClearSelection();
    m_filling = false;
}

// Derives the button states from the settings, the entries and the mode, so it has to run after a
// change to any of them. Add and Remove of one box are never both enabled: Add needs an unlisted
// entry, Remove a listed one.
void CDlgSNMPConfig::RefreshButtons()
{
    const bool editable = !IsViewOrServerState();
    for (int l = 0; l < 2; ++l) {
        const AddressBox& a = m_lists[size_t(l)];
        const bool listed = Find(List(l), a.entry) >= 0;
        // With kMaxAddresses entries in the list, Add stays disabled even for a new address until
        // one is removed.
        a.add->setEnabled(editable && a.entry != 0 && size_t(Count(List(l))) < CSNMPSettings::kMaxAddresses &&
                          !listed);
        a.remove->setEnabled(editable && listed);
    }
    m_load->setEnabled(editable);
    const bool changed = m_settings.m_bChanged != 0;
    // Changes kept from an earlier Apply that failed wait for a state that
    // may send them.
    m_apply->setEnabled(editable && changed && AppMode() == kAppModeOnline);
    // Cancel tells the user that closing drops pending changes; Done appears when there are none.
    m_close->setText(QString::fromLatin1(changed ? kCancelText : kDoneText));
}

void CDlgSNMPConfig::RefreshAll()
{
    RefreshTexts();
    RefreshList(Hosts);
    RefreshList(Traps);
    RefreshButtons();
}

void CDlgSNMPConfig::OnTextEdited(Text text)
{
    const TextField& f = kTextFields[text];
    // The mark is set directly instead of through RefreshTexts, whose setText would move the
    // cursor to the end while the user types.
    m_texts[size_t(text)]->SetChanged(true);
    (m_settings.*f.set)(m_texts[size_t(text)]->text().toStdString(), true);
    RefreshButtons();
}

// Runs on each change the user types and selects the row of a listed address, which enables
// Remove. An entry of 0 selects nothing and leaves both buttons of the box disabled.
void CDlgSNMPConfig::OnAddressTyped(List list)
{
    AddressBox& a = m_lists[list];
    a.entry = SNMPTypedAddress(a.edit->text().toStdString());
    const int index = Find(list, a.entry);
    // Without the flag, OnRowSelected would answer this selection by rewriting the edit in which
    // the user is typing.
    m_filling = true;
    if (index >= 0)
        a.list->SelectOnly(a.list->FindRowByKey(index + 1));
    else
        a.list->ClearSelection();
    m_filling = false;
    RefreshButtons();
}

// The reverse of OnAddressTyped: a row the user picks becomes the entry and the text of the edit,
// ready for Remove.
void CDlgSNMPConfig::OnRowSelected(List list)
{
    if (m_filling)
        return;
    AddressBox& a = m_lists[list];
    // A negative row means there is no single selected row; the entry and the typed text then stay
    // as they are.
    const int row = a.list->GetSingleSelection();
    if (row < 0)
        return;
    const int index = a.list->GetRowKey(row) - 1;
    // The index is checked against the settings before use, and a zero address is passed over
    // because an entry of 0 means none.
    if (index < 0 || index >= Count(list) || At(list, index) == 0)
        return;
    a.entry = At(list, index);
    const QSignalBlocker quiet(a.edit);
    a.edit->setText(QString::fromStdString(IPAddressToString(a.entry)));
    RefreshButtons();
}

void CDlgSNMPConfig::OnAdd(List list)
{
    AddressBox& a = m_lists[list];
    // The tests are made here too, so a call that does not come through the enabled button cannot
    // store zero, a duplicate or more than kMaxAddresses addresses.
    if (a.entry == 0 || size_t(Count(list)) >= CSNMPSettings::kMaxAddresses || Find(list, a.entry) >= 0)
        return;
    if (list == Hosts)
        m_settings.AddValidHost(a.entry, true);
    else
        m_settings.AddTrapTarget(a.entry, true);
    RefreshList(list);
    RefreshButtons();
    // The address is now listed, so RefreshButtons has disabled Add, and the focus moves to the
    // button that can still act. OnRemove does the reverse.
    a.remove->setFocus();
}

void CDlgSNMPConfig::OnRemove(List list)
{
    AddressBox& a = m_lists[list];
    // The entry, not the selected row, names what to remove, so typing a listed address is enough.
    const int index = Find(list, a.entry);
    if (index < 0)
        return;
    if (list == Hosts)
        m_settings.RemoveValidHost(index, true);
    else
        m_settings.RemoveTrapTarget(index, true);
    RefreshList(list);
    RefreshButtons();
    a.add->setFocus();
}

// Sets by hand the value, the overall mark that lets Apply be enabled, and the field's own mark
// that RefreshList shows.
void CDlgSNMPConfig::OnUseHosts()
{
    m_settings.m_bUseValidHosts = m_useHosts->GetCheck() != 0 ? 1 : 0;
    m_settings.m_bChanged = 1;
    m_settings.m_bUseValidHostsChanged = 1;
    m_useHosts->SetModified(true);
    RefreshButtons();
}

void CDlgSNMPConfig::OnApply()
{
    if (AppMode() != kAppModeOnline || IsViewOrServerState() || !m_waiter)
        return;
    // The waiter is given only a request and a time limit, so the settings travel through the
    // global, which must be set before the write request.
    g_SNMPSettings = m_settings;
    if (!m_waiter(kWriteRequest, kApplyWaitSeconds)) {
        ShowMessage(kSendTimeoutText, PromptButtons::Ok, PromptIcon::Error);
        // m_settings keeps its values and changed marks here, so the user can press Apply again.
        return;
    }
    // A timeout here is only a warning, because the write request has already succeeded.
    if (!m_waiter(kReadRequest, kApplyWaitSeconds))
        ShowMessage(kReadTimeoutText, PromptButtons::Ok, PromptIcon::Warning);
    // The global is taken over after a read timeout as well, so the dialog goes on with whatever
    // it holds by then, including its changed marks.
    m_settings = g_SNMPSettings;
    RefreshAll();
    m_close->setFocus();
}

// An empty path means that no file was chosen; the folder is then not remembered, whatever
// saveDirectory says.
std::string CDlgSNMPConfig::ChooseFile(bool save)
{
    bool saveDirectory = false;
    const std::string path = g_chooser ? g_chooser(this, save, saveDirectory) : RunPicker(this, save, saveDirectory);
    if (!path.empty() && saveDirectory)
        RememberFolder(path);
    return path;
}

void CDlgSNMPConfig::OnLoad()
{
    if (IsViewOrServerState())
        return;
    const std::string path = ChooseFile(false);
    if (!path.empty()) {
        std::string error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // ONLINE the loaded values become pending changes for Apply.
        const bool ok = ReadSNMPFile(path, m_settings, AppMode() == kAppModeOnline, error);
        // The normal cursor comes back before the message box, which would otherwise show the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        if (!ok)
            ShowMessage(FormatText(kLoadFailedText, {error}), PromptButtons::Ok, PromptIcon::Error);
    }
    // Runs after a failed or cancelled load too, so the controls match m_settings whatever the
    // read left in it.
    RefreshAll();
}

// Saving does not edit the settings, so unlike OnLoad it is open in VIEW and SERVER state.
void CDlgSNMPConfig::OnSave()
{
    const std::string path = ChooseFile(true);
    if (!path.empty()) {
        std::string error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // ONLINE the marks stay for Apply.
        const bool ok = WriteSNMPFile(path, m_settings, AppMode() != kAppModeOnline, error);
        QApplication::restoreOverrideCursor();
        if (!ok)
            ShowMessage(FormatText(kSaveFailedText, {error}), PromptButtons::Ok, PromptIcon::Error);
    }
    // Outside ONLINE the write may clear the changed marks; this refresh then takes them off the
    // fields and lists and turns Cancel into Done.
    RefreshAll();
}
