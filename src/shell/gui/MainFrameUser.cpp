// Changing the intercom profile or the user while the program runs, the
// intercom login and password, and the preferences lock.

#include "shell/gui/MainFrame.h"

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QPointer>

#include "comm/MEROComm.h"
#include "devices/gui/DlgShortcut.h"
#include "devices/gui/DlgShowUsers.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "platform/UserPrompt.h"
#include "prefs/AuthTable.h"
#include "icom/LoginCredentials.h"
#include "prefs/MEROeditRestrictions.h"
#include "icom/Preferences.h"
#include "prefs/UserEditRules.h"
#include "prefs/gui/DlgAuthConfig.h"
#include "prefs/gui/DlgEditUser.h"
#include "prefs/gui/DlgPrefPass.h"
#include "shell/InstanceLock.h"
#include "platform/Profile.h"
#include "shell/ProfileSwitch.h"
#include "shell/Startup.h"
#include "shell/gui/DlgSelectItem.h"

namespace {

constexpr int kCmdChangePassword = 33039;
constexpr int kCmdLogin = 33037;
constexpr int kCmdAuthConfiguration = 33030;
constexpr int kCmdShowConnectedUsers = 33036;
constexpr int kCmdCreateShortcut = 33032;
constexpr int kCmdConnect = 32822;
// Control requests of the link driver.
constexpr int kRequestReadAuthTable = 30;
constexpr int kRequestChangePassword = 32;
constexpr int kRequestLogin = 33;
constexpr int kRequestOnlineUsers = 34;
// How long the intercom has to answer before a dialog opens.
constexpr int kAnswerWaitSeconds = 5;
constexpr int kCapAuthentication = 86;

constexpr const char* kTextUnsavedLost =
    "There are changes that have not been saved to file; they will be lost if you continue."; // 5421


int ChooseUser(QWidget* parent)
{
    const DirectoryPreferences& dirs = CurrentPreferences().directories;
    const UserList users = ListUsersOf(ProfileRegistry(), CurrentIntercomName(), dirs.ResFilesDirectory,
                                       dirs.ResFilesCacheDirectory);
    return SelectUser(ProfileRegistry(), users,
                      ProfileSelectionDialog(CDlgSelectItem::Users, UsersKeyOf(CurrentIntercomName()), users.fromFile, false, parent));
}

} // namespace

struct UserCommandState {
    InstanceLock lock;
    bool loginOpen = false;
    // The login prompt while it is up.
    QPointer<QDialog> loginPrompt;
};

bool CMainFrame::IsPreferencesUnlocked() const { return PreferencesUnlocked(); }

void CMainFrame::AdoptInstanceLock(InstanceLock lock) { m_userState->lock = std::move(lock); }

void CMainFrame::RegisterUserHandlers()
{
    m_userState = std::make_shared<UserCommandState>();
    SetCommandHandler(kCmdChangeIntercom, [this] { OnChangeIntercom(); });
    SetCommandHandler(kCmdChangeUser, [this] { OnChangeUser(); });
    SetCommandHandler(kCmdChangePassword, [this] { OnChangePassword(); });
    SetCommandHandler(kCmdLogin, [this] { OnLogin(); });
    SetCommandHandler(kCmdAuthConfiguration, [this] { OnAuthConfiguration(); });
    SetCommandHandler(kCmdShowConnectedUsers, [this] { OnShowConnectedUsers(); });
    SetCommandHandler(kCmdCreateShortcut, [this] { OnCreateShortcut(); });
}

bool CMainFrame::AskLosingChanges()
{
    if (!m_document || !(m_document->HasPendingChanges() || m_document->IsModified()))
        return true;
    const char* text = m_mode.appMode == kAppModeOnline ? LinkText::kUnsentChangesLost : kTextUnsavedLost;
    return ConfirmLosingChanges(text);
}

void CMainFrame::ReloadProfile()
{
    LoginState& login = CurrentLogin();
    LoadRememberedLogin(login, CurrentUserName());
    AppPreferences& prefs = CurrentPreferences();
    prefs.LoadCommPreferences();
    prefs.LoadStartupPreferences();
    prefs.LoadAlphaPreferences();
    prefs.LoadLoggingPreferences();
    prefs.LoadGeneralPreferences();
    prefs.LoadAdvancedPreferences();
    prefs.LoadMaintenancePreferences();
    LoadToolbarState();
    ReloadPalettePreferences();

    // The new user's rights: the loaded file's profile of that user, never
    // the previous user's.
    CMEROeditRestrictions& rights = TheRestrictions();
    rights.SetUserName(CurrentUserName());
    if (rights.IsLoaded())
        rights.ApplyRestrictions();
    else
        CheckLoginRestrictions(rights, login);
    if (m_document)
        m_document->MarkRestrictedItems();
    RebuildMenu();
    RefreshCurrentView();
    // The palette's cells show what the new user may assign.
    RefreshPalette();
}

void CMainFrame::OnChangeIntercom()
{
    CommandPreamble();
    if (!AskLosingChanges())
        return;
    SaveToolbarState();
    SavePalettePreferences();
    CurrentPreferences().SaveStartupPreferences();

    SetNameCheckEnabled(false);
    IntercomChangeSteps steps;
    steps.chooseIntercom = ProfileSelectionDialog(CDlgSelectItem::Intercoms, std::string(kIntercomsSection), false, false, this);
    steps.takeLock = [](const std::string& name) { return CreateIntercomMutex(name); };
    steps.readDirectories = [] { CurrentPreferences().LoadDirectories(); };
    steps.selectUser = [this] { return ChooseUser(this); };
    if (!ChangeIntercomProfile(ProfileRegistry(), m_userState->lock, steps)) {
        SetNameCheckEnabled(true);
        return;
    }

    if (CMEROComm* link = Comm()) {
        // No polling and nothing of the old intercom's goes out any more.
        link->Suspend();
        link->SetAllRequests(false);
        link->FlushQueue();
    }
    const bool wasOnline = m_mode.appMode == kAppModeOnline;
    SetNameCheckEnabled(true);
    ResetToFileMode(false, true, 1, true);

    // The new profile's directories, rights and preferences.
    CurrentPreferences().LoadDirectories();
    CMEROeditRestrictions& rights = TheRestrictions();
    rights.Unload();
    rights.SetIntercomName(CurrentIntercomName());
    rights.SetUserName(CurrentUserName());
    const DirectoryPreferences& dirs = CurrentPreferences().directories;
    LoadRestrictions(rights, dirs.ResFilesDirectory, dirs.ResFilesCacheDirectory, CurrentIntercomName());
    ReloadProfile();
    UpdateFrameTitle();

    const bool opened = OpenLink();
    if (opened && wasOnline && !::IsCommandRestricted(kCmdConnect)) {
        ResetLinkAttempt();
        m_mode.appMode = kAppModeGoingOnline;
        m_mode.view = false;
        PostImmediateTick();
    }
    UpdateModePanes();
    UpdateCommands();
}

void CMainFrame::OnChangeUser()
{
    CommandPreamble();
    const bool hadChanges = m_document && (m_document->HasPendingChanges() || m_document->IsModified());
    if (!AskLosingChanges())
        return;
    SaveToolbarState();
    SavePalettePreferences();
    CurrentPreferences().SaveStartupPreferences();
    if (ChooseUser(this) != kUserChosen)
        return;
    ReloadProfile();

    const bool online = m_mode.appMode == kAppModeOnline;
    const bool connectRestricted = ::IsCommandRestricted(kCmdConnect);
    if (!online || !connectRestricted) {
        ClearUndo();
        m_history.ClearHistory();
        UpdateFrameTitle();
        if (hadChanges) {
            if (!online) {
                ResetToFileMode(false, true, 0, false);
            } else {
                m_document->ClearAllChanges();
                RestartPolling();
            }
        }
    } else {
        // The new user may not be connected to the intercom.
        ResetToFileMode(false, true, 0, false);
    }
    if (CMEROComm* link = Comm())
        link->SetControlRequest(kRequestLogin, 0, true);
    UpdateModePanes();
    UpdateCommands();
}

void CMainFrame::OnChangePassword()
{
    CommandPreamble();
    CDlgEditUser dialog(int(UserEditMode::Password), nullptr, -1, this);
    dialog.LoadCurrentUser();
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    dialog.StoreCurrentUser();
    CurrentPreferences().SaveAuthenticationKey();
    if (CMEROComm* link = Comm())
        link->SetControlRequest(kRequestChangePassword, 0, true);
}

void CMainFrame::OnLogin()
{
    // With a return to FILE mode kept, the operator has given the link up:
    // there is no one to log in to.
    if (m_userState->loginOpen || m_fileModeKept)
        return;
    CommandPreamble();
    m_userState->loginOpen = true;
    // ONLINE was left, or its leaving kept, while the prompt or its question
    // was up (the link given up, the intercom's name refused, a
    // disconnect): there is no one to log in to, and nothing held is at
    // stake any more.
    const auto onlineLeft = [this] { return m_mode.appMode != kAppModeOnline || m_fileModeKept; };
    // Without a login the intercom serves nothing: Cancel works on in FILE
    // mode, which drops the setup held. Changes not sent yet go with it, so
    // the operator says so first; Cancel of that question is the prompt
    // again.
    for (;;) {
        CDlgEditUser dialog(int(UserEditMode::Login), nullptr, -1, this);
        dialog.LoadCurrentUser();
        m_userState->loginPrompt = &dialog;
        const int answer = dialog.DoModal();
        m_userState->loginPrompt = nullptr;
        if (onlineLeft()) {
            m_userState->loginOpen = false;
            return;
        }
        if (answer == QDialog::Accepted) {
            dialog.StoreCurrentUser();
            break;
        }
        const bool givenUp = AskLosingChanges();
        if (onlineLeft()) {
            m_userState->loginOpen = false;
            return;
        }
        if (givenUp) {
            m_userState->loginOpen = false;
            // Answered while a setup file is walked: FILE mode comes once
            // the command that walks it is over.
            if (!KeepUntilPassCommandEnds([this] { LeaveOnlineWithoutLogin(); }))
                LeaveOnlineWithoutLogin();
            return;
        }
    }
    m_userState->loginOpen = false;
    CurrentPreferences().SaveAuthenticationKey();
    if (CMEROComm* link = Comm())
        link->SetControlRequest(kRequestLogin, 1, true);
}

void CMainFrame::LeaveOnlineWithoutLogin()
{
    m_fileModeKept = false;
    // Left meanwhile by another way, which did the leaving.
    if (m_mode.appMode != kAppModeOnline)
        return;
    ResetToFileMode(false, false, 0, false);
    UpdateModePanes();
}

void CMainFrame::CloseLoginOutsideOnline()
{
    if (!m_userState || m_mode.appMode == kAppModeOnline)
        return;
    if (QDialog* prompt = m_userState->loginPrompt.data())
        prompt->reject();
}

void CMainFrame::OnAuthConfiguration()
{
    CommandPreamble();
    if (!HasCapability(kCapAuthentication))
        return;
    if (!SendRequestAndWait(kRequestReadAuthTable, kAnswerWaitSeconds, 0)) {
        ReportUnanswered();
        return;
    }
    CDlgAuthConfig dialog(CurrentAuthTable(), Comm(), [this] { return AppMode(); }, this);
    dialog.DoModal();
}

void CMainFrame::OnShowConnectedUsers()
{
    CommandPreamble();
    if (!SendRequestAndWait(kRequestOnlineUsers, kAnswerWaitSeconds, 0))
        return;
    CDlgShowUsers dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnCreateShortcut()
{
    CommandPreamble();
    CDlgShortcut dialog(this);
    dialog.m_strIntercom = CurrentIntercomName();
    dialog.BuildName();
    dialog.m_strUser = CurrentUserName();
    dialog.BuildName();
    dialog.DoModal();
}

void CMainFrame::OnTogglePreferencesLock()
{
    CommandPreamble();
    PreferencesPasswordState& prefs = PreferencesPassword();
    if (prefs.unlocked) {
        prefs.unlocked = false;
        RebuildMenu();
        return;
    }
    CurrentPreferences().LoadPrefsPassword();
    CDlgPrefPass dialog(this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // A wrong password is refused without a word.
    if (!PreferencesPasswordMatches(dialog.password, prefs.record.GetPassword()))
        return;
    if (dialog.change) {
        prefs.record.SetPassword(dialog.newPassword);
        CurrentPreferences().SavePrefsPassword();
    }
    prefs.unlocked = true;
    RebuildMenu();
}
