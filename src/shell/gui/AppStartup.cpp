// The program's start-up on the window thread: command line, profile and
// user, single-instance lock, description, document, frame and restrictions.

#include "shell/gui/AppStartup.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include <cstdlib>

#include "model/MEROeditDoc.h"
#include "model/KeypanelConfiguration.h"
#include "platform/Registry.h"
#include "platform/gui/MessageBoxPrompt.h"
#include "prefs/MEROeditRestrictions.h"
#include "resources/AsgnGroup.h"
#include "setup/Intercom.h"
#include "shell/AppMode.h"
#include "shell/CommandLine.h"
#include "shell/InstanceLock.h"
#include "shell/Profile.h"
#include "shell/ProfileChoice.h"
#include "shell/Startup.h"
#include "shell/gui/MainFrame.h"

namespace {

CMainFrame* g_frame = nullptr;

bool IsOnline() { return g_frame && g_frame->AppMode() == kAppModeOnline; }

// What the document asks of the application and its frame.
class AppDocumentShell : public DocumentShell {
public:
    int GetAppMode() const override { return g_frame ? g_frame->AppMode() : kAppModeFile; }
    MessageTarget* MainWindow() override { return g_frame ? &g_frame->Target() : nullptr; }
    MessageTarget* ProgressWindow() override { return nullptr; }
    void PushUndoRecord(std::unique_ptr<CUndoEntry>) override {}
};

// The selection dialog for intercom profiles and users: a plain list; a
// given name that is listed is taken without asking.
SelectItemDialog SelectionDialog(const QString& title)
{
    return [title](const std::vector<std::string>& names, const std::string& current,
                   bool given) -> std::optional<std::string> {
        QStringList items;
        int currentIndex = 0;
        for (const std::string& name : names) {
            if (name == current) {
                if (given)
                    return name;
                currentIndex = int(items.size());
            }
            items << QString::fromStdString(name);
        }
        bool ok = false;
        const QString chosen = QInputDialog::getItem(nullptr, title, title, items, currentIndex, false, &ok);
        if (!ok)
            return std::nullopt;
        return chosen.toStdString();
    };
}

} // namespace

int RunMeroedit(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MEROedit"));
    MessageBoxPrompt prompt(nullptr);
    SetCurrentPrompt(&prompt);
    const bool quitAfterShow = std::getenv("MEROEDIT_QUIT_AFTER_SHOW") != nullptr;

    // A damaged settings file was put aside at load; tell the operator once.
    const std::string settingsError = Registry::Current().LoadError();
    if (!settingsError.empty() && !quitAfterShow)
        ShowMessage(settingsError, PromptButtons::Ok, PromptIcon::Warning);

    // Command line: intercom, user, locale.
    std::vector<std::string> args;
    const QStringList words = QApplication::arguments();
    for (qsizetype i = 1; i < words.size(); ++i)
        args.push_back(words[i].toStdString());
    CCommandLineInfoEx cmdInfo;
    cmdInfo.Parse(args);
    StartOptions options = ReadStartOptions(cmdInfo);
    // Names from the command line become settings keys and file names.
    if (!IsValidProfileName(options.intercomName))
        options.intercomName = std::string(kDefaultProfileName);
    if (!IsValidProfileName(options.userName))
        options.userName = std::string(kDefaultProfileName);

    // The intercom profile, then this session's lock on it.
    Registry& registry = ProfileRegistry();
    std::vector<std::string> intercoms = registry.SubKeys(kIntercomsKeyPath);
    std::erase_if(intercoms, [](const std::string& n) { return !IsValidProfileName(n); });
    if (!ChooseProfileName(
            intercoms, options.intercomName, options.intercomGiven,
            [] { return GetProfileString(kIntercomsSection, "DefaultIntercom", "<none>"); },
            SelectionDialog(QStringLiteral("Select Intercom"))))
        return 0;
    InstanceLock lock = CreateIntercomMutex(options.intercomName);
    if (!lock.IsHeld())
        return 1;
    SetCurrentIntercom(options.intercomName);

    // The user.
    std::vector<std::string> users = registry.SubKeys(std::string(kProfileRoot) + "\\" + UsersKeyOf(options.intercomName));
    std::erase_if(users, [](const std::string& n) { return !IsValidProfileName(n); });
    const std::string usersKey = UsersKeyOf(options.intercomName);
    if (!ChooseProfileName(
            users, options.userName, options.userGiven,
            [&usersKey] { return GetProfileString(usersKey, "DefaultUser", "<none>"); },
            SelectionDialog(QStringLiteral("Select User"))))
        return 0;
    SetCurrentUser(options.userName);
    EnsureUserKey(registry, CurrentUserKey());

    // The intercom description of the profile.
    CIntercom::Current().LoadFromRegistry();

    // The document and the hooks that ask the application's mode.
    AppDocumentShell shell;
    CMEROeditDoc document;
    document.SetShell(&shell);
    CKeypanelConfiguration::SetOnlineModeQuery(&IsOnline);
    CAsgnGroup::SetOnlineModeQuery(&IsOnline);

    CMainFrame frame;
    g_frame = &frame;

    // The user's rights: the restrictions file of the intercom.
    CMEROeditRestrictions& restrictions = TheRestrictions();
    restrictions.SetUserName(CurrentUserName());
    SetCurrentRights(&restrictions);
    const std::string dirs = CurrentIntercomKey() + "\\directories";
    LoadRestrictions(restrictions, GetProfileString(dirs, "ResFilesDirectory", ""),
                     GetProfileString(dirs, "ResFilesCacheDirectory", ""), CurrentIntercomName());

    frame.UpdateModePanes();
    frame.show();
    // The keypanel view first, unless the user may not see it.
    frame.OpenView(IsCommandRestricted(32772) ? kViewKindSplash : kViewKindKeypanel, 0);
    frame.History().ClearHistory();
    frame.UpdateCommands();

    if (quitAfterShow)
        QTimer::singleShot(0, &app, [&frame] { frame.close(); });
    const int rc = app.exec();
    g_frame = nullptr;
    SetCurrentRights(nullptr);
    CKeypanelConfiguration::SetOnlineModeQuery(nullptr);
    CAsgnGroup::SetOnlineModeQuery(nullptr);
    SetCurrentPrompt(nullptr);
    return rc;
}
