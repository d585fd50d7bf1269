/*
 * Builds the dialog that edits m_table, a private copy of the authentication table, and carries
 * that copy to the intercom or to a file. The handlers change m_table first and then refresh the
 * widgets from it, so the table, not the widgets, holds the state that counts. OnApply puts the
 * copy into the program's shared table, has it sent and read back by two control requests, and
 * takes the shared table as the new copy. OnLoad and OnSave get a path from ChooseFile and leave
 * the file work to CAuthFile. The application mode decides whether Apply is possible.
 */
#include "prefs/gui/DlgAuthConfig.h"

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "prefs/gui/DlgEditUser.h"
#include "icom/Intercom.h"
#include "setup/SetupFilePicker.h"
#include "setup/gui/DlgFilePicker.h"
#include "shell/AppMode.h"
#include "platform/Profile.h"
#include "ui/ListModelCore.h"
#include "ui/gui/WaitPump.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
constexpr const char* kSendTimeoutText = "The changes may not have been applied!  A timeout occurred\nwhile waiting "
                                         "for the authentication table to be sent to the intercom.";
constexpr const char* kReadTimeoutText = "The changes were successfully applied, but a timeout occurred\nwhile "
                                         "waiting for the authentication table to be reloaded from the intercom.";
// FormatText puts the error text in place of %1.
constexpr const char* kLoadFailedText = "Could not load authentication configuration table from file!\n\nERROR: %1";
constexpr const char* kSaveFailedText = "Could not save authentication configuration table to file!\n\nERROR:%1";
constexpr const char* kLoadTitle = "Load Authentication Configuration";
constexpr const char* kSaveTitle = "Save Authentication Configuration";
// Pairs of description and pattern separated by bars; the double bar ends the list.
constexpr const char* kFilter = "Authentication Configuration files (*.qxa)|*.qxa||";
constexpr const char* kCancelText = "&Cancel";
constexpr const char* kDoneText = "Do&ne";
constexpr int kLoadHelpId = 327;
constexpr int kSaveHelpId = 326;
// The feature that lets the user change the preferences' directories.
constexpr const char* kPrefsRestrictionsRight = "App.Prefs.Restrictions";
// The users list's smallest size; it grows to its fitted columns.
constexpr int kUsersMinimumWidth = 360;
constexpr int kUsersMinimumHeight = 200;
// Format flags of the user list's columns.
constexpr uint32_t kUserColumnFlags = 129;
constexpr uint32_t kYesNoColumnFlags = 522;
// Marker characters of the list's cells and rows.
constexpr char kYesMarker = '\x01';
constexpr char kNoMarker = '\x02';
constexpr char kChangedMarker = '\x04';

// Starts in AuthCfgFilesDirectory, the same preference RememberDirectory writes, so a remembered
// folder is where the next pick begins. Saving the directory is offered only to a user allowed to
// change it; the answer comes back through saveDirectory.
std::string RunPicker(QWidget* parent, bool save, bool& saveDirectory)
{
    SettingsFilePick pick;
    pick.helpId = save ? kSaveHelpId : kLoadHelpId;
    pick.title = QString::fromLatin1(save ? kSaveTitle : kLoadTitle);
    pick.initialName = QString::fromStdString(CurrentIntercomName());
    pick.defaultExtension = QStringLiteral("qxa");
    pick.filter = QString::fromLatin1(kFilter);
    pick.folder = QString::fromStdString(CurrentPreferences().directories.AuthCfgFilesDirectory);
    pick.saveDirectoryOffered = IsAppFeatureAllowed(FindFeature(kPrefsRestrictionsRight));
    return RunSettingsFilePicker(pick, save, parent, saveDirectory);
}

// Shared by all instances of the dialog. While it is empty, ChooseFile runs the real picker.
CDlgAuthConfig::FileChooser g_chooser;

// Each cell is a marker character followed by its visible letter: true gives "\x01Y", false gives
// "\x02-".
std::string YesNoCell(bool yes) { return yes ? std::string{kYesMarker, 'Y'} : std::string{kNoMarker, '-'}; }

// Names come from the intercom or a file: nothing in them may split a row.
std::string PlainName(std::string name)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // hence below 0x20, and accented names would turn into question marks. A tab (0x09) or a
    // marker character inside a name does become '?'.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return name;
}
} // namespace

void CDlgAuthConfig::SetFileChooserForTest(FileChooser chooser) { g_chooser = std::move(chooser); }

// Only creates and connects the widgets; the table's values reach them in OnInitDialog through
// RefreshAll.
CDlgAuthConfig::CDlgAuthConfig(const CAuthTable& table, CMEROComm* link, std::function<int()> appMode,
                               QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_table(table), m_link(link), m_appMode(std::move(appMode))
{
    setWindowTitle(QStringLiteral("Authentication Configuration"));
    auto* layout = new QVBoxLayout(this);

    auto* sessions = new QGroupBox(QStringLiteral("Session Settings"), this);
    auto* grid = new QGridLayout(sessions);
    struct BoxRow {
        AuthSessionBoxes::Box box;
        int id;
        const char* text;
    };
    const BoxRow rows[] = {
        {AuthSessionBoxes::Enable, kEnableId, " E&nable Authentication Support"},
        {AuthSessionBoxes::J9, kJ9Id, " J&9 serial sessions"},
        {AuthSessionBoxes::J10, kJ10Id, " &J10 serial sessions"},
        {AuthSessionBoxes::Ethernet, kEthernetId, " E&thernet sessions"},
        {AuthSessionBoxes::Usb, kUsbId, " &USB sessions"},
    };
    for (const BoxRow& r : rows) {
        auto* box = new CZunCheckBox(QString::fromLatin1(r.text), sessions, r.id);
        SetControlId(box, r.id);
        box->SetTrackModified(true);
        m_boxes[size_t(r.box)] = box;
        // Qt emits clicked when the user operates the box, not when code sets its state, so
        // ShowFlags can fill the boxes without writing to the table. The box number is captured by
        // value because rows is gone once the constructor returns.
        connect(box, &QAbstractButton::clicked, this, [this, b = r.box] { OnSessionBox(b); });
    }
    // Only the Enable box gets its place here; ShowFlags puts the other four into the grid.
    grid->addWidget(m_boxes[AuthSessionBoxes::Enable], 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Require Authentication on: "), sessions), 1, 0, 1, 2);
    layout->addWidget(sessions);

    auto* usersGroup = new QGroupBox(QStringLiteral("&Intercom Users"), this);
    auto* usersRow = new QHBoxLayout(usersGroup);
    m_users = new CZunListCtrl(usersGroup);
    m_users->SetControlId(kUsersId);
    SetControlId(m_users, kUsersId);
    m_users->setMinimumSize(kUsersMinimumWidth, kUsersMinimumHeight);
    usersRow->addWidget(m_users, 1);
    auto* side = new QVBoxLayout;
    auto button = [&](const char* text, int id, QWidget* owner) {
        auto* b = new QPushButton(QString::fromLatin1(text), owner);
        SetControlId(b, id);
        // Auto-default buttons would let Enter press whichever of them has the focus.
        b->setAutoDefault(false);
        return b;
    };
    m_add = button("&Add", kAddId, usersGroup);
    m_edit = button("&Edit", kEditId, usersGroup);
    m_delete = button("&Delete", kDeleteId, usersGroup);
    side->addWidget(m_add);
    side->addWidget(m_edit);
    side->addWidget(m_delete);
    side->addStretch(1);
    usersRow->addLayout(side);
    layout->addWidget(usersGroup, 1);

    auto* bottom = new QHBoxLayout;
    m_load = button("&Load", kLoadId, this);
    m_save = button("&Save", kSaveId, this);
    m_apply = button("A&pply", kApplyId, this);
    m_cancel = button(kCancelText, 2, this);
    bottom->addWidget(m_load);
    bottom->addWidget(m_save);
    bottom->addStretch(1);
    bottom->addWidget(m_apply);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);

    connect(m_add, &QPushButton::clicked, this, &CDlgAuthConfig::OnAdd);
    connect(m_edit, &QPushButton::clicked, this, &CDlgAuthConfig::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CDlgAuthConfig::OnDelete);
    connect(m_apply, &QPushButton::clicked, this, &CDlgAuthConfig::OnApply);
    connect(m_load, &QPushButton::clicked, this, &CDlgAuthConfig::OnLoad);
    connect(m_save, &QPushButton::clicked, this, &CDlgAuthConfig::OnSave);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgAuthConfig::reject);
    // OnEdit asks for the selection itself, so activating a row and pressing Edit take the same
    // path.
    connect(m_users, &CZunListCtrl::rowActivated, this, &CDlgAuthConfig::OnEdit);
    // The connection belongs to the selection model the list has at this moment; giving the list
    // another model later would need a new connection.
    connect(m_users->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgAuthConfig::UpdateEditButtons);

    // The order of these columns must match the tab-separated cells FillUserList writes.
    m_users->SetColumnCount(4);
    m_users->SetColumnFormat(0, kUserColumnFlags, 0, QStringLiteral("User"));
    m_users->SetColumnFormat(1, kYesNoColumnFlags, 0, QStringLiteral("Password?"));
    m_users->SetColumnFormat(2, kYesNoColumnFlags, 0, QStringLiteral("Admin?"));
    m_users->SetColumnFormat(3, kYesNoColumnFlags, 0, QStringLiteral("Restricted?"));
}

// Without a callback the mode counts as file mode, which keeps Apply disabled and makes OnApply
// return at once.
int CDlgAuthConfig::AppMode() const { return m_appMode ? m_appMode() : kAppModeFile; }

void CDlgAuthConfig::OnInitDialog()
{
    // Must come before the layouts are activated, since FillUserList sets the list's minimum
    // width. The group's inner layout then goes first so that the outer one works with its new
    // size.
    RefreshAll();
    // Sized for the fitted list before it is placed.
    m_users->parentWidget()->layout()->activate();
    layout()->activate();
    CZunDialog::OnInitDialog();
}

// Works out anew from the table and the current intercom which boxes are shown, where, and with
// what state. It belongs in RefreshAll because Load and Apply can replace the whole table.
void CDlgAuthConfig::ShowFlags()
{
    const AuthSessionBoxes boxes = AuthSessionBoxes::FromTable(m_table, CIntercom::Current());
    auto* grid = static_cast<QGridLayout*>(m_boxes[AuthSessionBoxes::Enable]->parentWidget()->layout());
    // On a DALVEX intercom Ethernet takes J9's place and USB J10's.
    const bool moved = boxes.movedToSerialPlaces;
    // Normally the rows are J9 2, J10 3, Ethernet 4, USB 5. When moved, Ethernet shares row 2 with
    // J9 and USB shares row 3 with J10, so the shown flags must leave at most one box of each pair
    // visible or they would overlap.
    const std::pair<AuthSessionBoxes::Box, int> places[] = {
        {AuthSessionBoxes::J9, 2},
        {AuthSessionBoxes::J10, 3},
        {AuthSessionBoxes::Ethernet, moved ? 2 : 4},
        {AuthSessionBoxes::Usb, moved ? 3 : 5},
    };
    for (const auto& [box, row] : places) {
        // Takes the box out of the cell an earlier refresh gave it; on the first run it is not in
        // the grid yet.
        grid->removeWidget(m_boxes[size_t(box)]);
        grid->addWidget(m_boxes[size_t(box)], row, 1);
    }
    for (int b = 0; b < AuthSessionBoxes::kBoxCount; ++b) {
        CZunCheckBox* box = m_boxes[size_t(b)];
        const auto& state = boxes.box[size_t(b)];
        box->setVisible(state.shown);
        box->setEnabled(state.shown);
        box->SetModified(state.modified);
        box->SetCheck(state.checked ? 1 : 0);
    }
}

// The table is written before UpdateApplyButton runs, because that method decides from
// m_table.changed.
void CDlgAuthConfig::OnSessionBox(AuthSessionBoxes::Box box)
{
    SetSessionFlag(m_table, box, m_boxes[size_t(box)]->GetCheck() != 0);
    m_boxes[size_t(box)]->SetModified(true);
    UpdateApplyButton();
}

// Rebuilds all rows from the table and tries to keep the current row. The key is read before the
// rows are deleted and looked up only after Sort, since sorting can move the row. If the key is
// gone, the selection is cleared.
void CDlgAuthConfig::FillUserList()
{
    const int current = m_users->GetCurrentRowKey();
    m_users->BeginUpdate();
    m_users->DeleteAllRows();
    for (int i = 0; i < m_table.GetUserCount(); ++i) {
        const CLoginCredentials& user = m_table.GetUser(i);
        std::string row;
        // A changed user "ann" with a password, not an administrator but restricted, becomes
        // "\x04ann\t\x01Y\t\x02-\t\x01Y". The list shows only whether a password exists, never the
        // password.
        if (m_table.IsUserChanged(i))
            row += kChangedMarker;
        row += PlainName(user.GetUserName());
        row += '\t' + YesNoCell(!user.GetPassword().empty());
        row += '\t' + YesNoCell(user.administrator);
        row += '\t' + YesNoCell(user.requiresRestrictions);
        m_users->InsertRow(row, i + 1);
    }
    m_users->EndUpdate();
    m_users->AutoSizeColumns();
    // The list is as wide as its fitted columns: every heading whole and
    // no horizontal scroll bar at the dialog's opening size.
    m_users->setMinimumWidth(std::max(kUsersMinimumWidth, m_users->WidthForColumns()));
    m_users->Sort();
    const int row = current >= 0 ? m_users->FindRowByKey(current) : -1;
    if (row >= 0)
        m_users->SelectOnly(row);
    else
        m_users->ClearSelection();
}

// Answers -1 when the list reports no single selected row; the handlers take a negative value as
// nothing to do.
int CDlgAuthConfig::SelectedUser() const
{
    const int row = m_users->GetSingleSelection();
    return row >= 0 ? m_users->GetRowKey(row) : -1;
}

void CDlgAuthConfig::UpdateEditButtons()
{
    const bool one = SelectedUser() >= 0;
    // Read before the buttons are disabled, because Qt takes the focus away from a widget that
    // becomes disabled and the question would then come too late.
    const bool hadFocus = m_edit->hasFocus() || m_delete->hasFocus();
    m_edit->setEnabled(one);
    m_delete->setEnabled(one);
    if (!one && hadFocus)
        focusNextChild();
}

// Apply needs both a changed table and online mode, while the Cancel text follows the change
// alone. With changes in file mode, Apply is disabled but the other button still reads "Cancel",
// as closing would drop the edits.
void CDlgAuthConfig::UpdateApplyButton()
{
    const bool changed = m_table.changed;
    const bool applicable = changed && AppMode() == kAppModeOnline;
    // Focus and default state are noted before setEnabled for the same reason as in
    // UpdateEditButtons; Cancel takes over only what Apply really held.
    const bool applyHadFocus = m_apply->hasFocus();
    const bool applyWasDefault = m_apply->isDefault();
    m_apply->setEnabled(applicable);
    m_cancel->setText(QString::fromLatin1(changed ? kCancelText : kDoneText));
    m_add->setEnabled(m_table.GetUserCount() < kMaxAuthUsers);
    if (!applicable) {
        if (applyHadFocus)
            m_cancel->setFocus();
        if (applyWasDefault) {
            m_apply->setDefault(false);
            m_cancel->setDefault(true);
        }
    }
}

// The limit is tested again because this public handler can be called without the button. The
// lists and buttons are refreshed even after a cancel; the session boxes are left alone, since
// adding a user does not concern them.
void CDlgAuthConfig::OnAdd()
{
    if (m_table.GetUserCount() >= kMaxAuthUsers)
        return;
    CDlgEditUser dialog(int(UserEditMode::Add), &m_table, -1, this);
    // 1 means the dialog was accepted; with any other answer the table stays as it was.
    if (dialog.DoModal() == 1) {
        CLoginCredentials user;
        dialog.StoreUser(user);
        m_table.AddUser(user, true);
        m_table.changed = true;
    }
    FillUserList();
    UpdateEditButtons();
    UpdateApplyButton();
}

void CDlgAuthConfig::OnEdit()
{
    const int index = SelectedUser();
    if (index < 0 || index >= m_table.GetUserCount())
        return;
    CDlgEditUser dialog(int(UserEditMode::Edit), &m_table, index, this);
    // Must run before DoModal, whose initialisation copies the loaded values into the controls.
    dialog.LoadUser(m_table.GetUser(index));
    if (dialog.DoModal() == 1) {
        // Starts from the stored record, so whatever StoreUser does not set keeps its value.
        CLoginCredentials user = m_table.GetUser(index);
        dialog.StoreUser(user);
        m_table.ReplaceUser(index, user);
    }
    FillUserList();
    UpdateEditButtons();
    UpdateApplyButton();
}

// Removes the user from the dialog's copy only; the shared table keeps it until Apply.
void CDlgAuthConfig::OnDelete()
{
    const int index = SelectedUser();
    if (index < 0)
        return;
    m_table.RemoveUser(index);
    FillUserList();
    UpdateEditButtons();
    UpdateApplyButton();
}

// The waiter set by the frame takes precedence. Without one, a missing link gives the same answer
// as a time-out.
bool CDlgAuthConfig::WaitForRequest(int slot, int timeoutSeconds)
{
    if (m_waiter)
        return m_waiter(slot, timeoutSeconds);
    if (!m_link)
        return false;
    // Must come before the request is queued: an answer flag left from an earlier request would
    // end the wait at once.
    m_link->ClearAnswered(slot);
    m_link->SetControlRequest(slot, 0, true);
    m_link->WakeThread();
    // A steady clock keeps the time limit right even if the system time is changed during the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The answer is tested before the deadline, so one that arrives in the last slice still
    // counts. The wait can overrun its limit by up to one slice.
    while (!m_link->IsAnswered(slot)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        PumpWaitSlice();
    }
    return true;
}

// Sends, then reads back, each with its own limit of 5 seconds, so both waits together can take
// about 10.
void CDlgAuthConfig::OnApply()
{
    if (AppMode() != kAppModeOnline)
        return;
    CAuthTable& global = CurrentAuthTable();
    global = m_table;
    // On a time-out m_table and its changed flag stay as they are, so Apply can be pressed again.
    if (!WaitForRequest(kSendTableSlot, kApplyWaitSeconds)) {
        ShowMessage(kSendTimeoutText, PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    if (!WaitForRequest(kReadTableSlot, kApplyWaitSeconds))
        ShowMessage(kReadTimeoutText, PromptButtons::Ok, PromptIcon::Warning);
    // Runs even after a read time-out, which only brings a warning. The changed flag comes along
    // with the copy, and RefreshAll sets the buttons from it.
    m_table = CurrentAuthTable();
    RefreshAll();
}

// Reads straight into m_table and leaves the refresh to the caller. The application mode decides
// whether the loaded table counts as changed. The cursor is restored before returning, so OnLoad's
// error message appears with the normal one.
bool CDlgAuthConfig::LoadFile(const std::string& path, std::string& error)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = CAuthFile::Load(path, m_table, CAuthFile::LoadMarksChanged(AppMode()), error);
    QApplication::restoreOverrideCursor();
    return ok;
}

bool CDlgAuthConfig::SaveFile(const std::string& path, std::string& error)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = CAuthFile::Save(path, m_table, CAuthFile::SaveClearsChanged(AppMode()), error);
    QApplication::restoreOverrideCursor();
    return ok;
}

namespace {
// Keeps the absolute folder without the file name: "/data/auth/a.qxa" is stored as "/data/auth".
void RememberDirectory(const std::string& path)
{
    const std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    AppPreferences& prefs = CurrentPreferences();
    prefs.directories.AuthCfgFilesDirectory = folder;
    prefs.SaveDirectories();
}
} // namespace

std::string CDlgAuthConfig::ChooseFile(bool save)
{
    bool saveDirectory = false;
    const std::string path = g_chooser ? g_chooser(this, save, saveDirectory) : RunPicker(this, save, saveDirectory);
    // A cancelled pick changes no preference. The folder is stored before the file is opened, so
    // it is remembered even if loading or saving then fails.
    if (!path.empty() && saveDirectory)
        RememberDirectory(path);
    return path;
}

// The list must be filled before UpdateEditButtons, which goes by the selection that filling
// restores or clears.
void CDlgAuthConfig::RefreshAll()
{
    ShowFlags();
    FillUserList();
    UpdateEditButtons();
    UpdateApplyButton();
}

void CDlgAuthConfig::OnLoad()
{
    std::string error;
    // Cancelling gives an empty path, which skips both the load and the message.
    if (const std::string path = ChooseFile(false); !path.empty() && !LoadFile(path, error))
        ShowMessage(FormatText(kLoadFailedText, {error}), PromptButtons::Ok, PromptIcon::Error);
    RefreshAll();
}

void CDlgAuthConfig::OnSave()
{
    std::string error;
    if (const std::string path = ChooseFile(true); !path.empty() && !SaveFile(path, error))
        ShowMessage(FormatText(kSaveFailedText, {error}), PromptButtons::Ok, PromptIcon::Error);
    // Needed after a save too, because in some modes SaveFile clears the changed flag that the
    // Apply and Cancel buttons depend on.
    RefreshAll();
}
