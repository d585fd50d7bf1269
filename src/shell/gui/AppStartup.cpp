// The program's start-up on the window thread: command line, profile and
// user, single-instance lock, description, document, frame and restrictions.

#include "shell/gui/AppStartup.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>

#include "devices/gui/DlgSearchForIcom.h"
#include "model/MEROeditDoc.h"
#include "model/KeypanelConfiguration.h"
#include "platform/Registry.h"
#include "ui/gui/MessageBoxPrompt.h"
#include "prefs/gui/DlgAddIcom.h"
#include "prefs/MEROeditRestrictions.h"
#include "resources/AsgnGroup.h"
#include "icom/Intercom.h"
#include "setup/gui/DlgFileReadProgress.h"
#include "icom/Preferences.h"
#include "shell/AppMode.h"
#include "shell/ClipboardFormats.h"
#include "shell/CommandLine.h"
#include "shell/Localization.h"
#include "shell/InstanceLock.h"
#include "platform/Profile.h"
#include "shell/ProfileChoice.h"
#include "shell/Startup.h"
#include "shell/gui/AboutDlg.h"
#include "shell/gui/AppHelp.h"
#include "shell/gui/DlgImportReg.h"
#include "shell/gui/DlgRestrictedList.h"
#include "shell/gui/DlgSelectItem.h"
#include "shell/gui/MainFrame.h"
#include "shell/gui/Splash.h"

namespace {

CMainFrame* g_frame = nullptr;
// The Connect command, whose restriction keeps the program from launching.
constexpr int kCmdConnect = 32822;

bool IsOnline() { return g_frame && g_frame->AppMode() == kAppModeOnline; }

// What the document asks of the application and its frame.
class AppDocumentShell : public DocumentShell {
public:
    int GetAppMode() const override { return g_frame ? g_frame->AppMode() : kAppModeFile; }
    MessageTarget* MainWindow() override { return g_frame ? &g_frame->Target() : nullptr; }
    MessageTarget* ProgressWindow() override { return nullptr; }
    void PushUndoRecord(std::unique_ptr<CUndoEntry> record) override
    {
        if (g_frame)
            g_frame->PushUndoRecord(std::move(record));
    }
};


// The first start after an older version asks what to take over.
int AskImportChoice()
{
    CDlgImportReg dialog;
    dialog.DoModal();
    return dialog.GetChoice();
}

// The translation of the chosen locale, when there is one beside the program.
void LoadTranslation(QApplication& app, QTranslator& translator, const StartOptions& options)
{
    // The session has no locale number of its own: only the option picks one.
    const int locale = ChosenLocale(options.localeGiven, options.localeText, 0);
    const std::string file = locale ? TranslationFileName(locale) : std::string();
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(kTranslationsFolder));
    const bool loaded = locale && translator.load(QString::fromStdString(file), folder) && app.installTranslator(&translator);
    SetResourceLibraryText(QString::fromStdString(ResourceLibraryText(loaded, file, translator.language().toStdString())));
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

    QTranslator translator;
    LoadTranslation(app, translator, options);
    // "Add Intercom" (already in the profile choice below) can search the network.
    CDlgAddIcom::SetSearchDialogRunner(
        [](QWidget* parent, std::string& name, std::string& address, std::string& partner) {
            return CDlgSearchForIcom::Run(parent, name, address, partner);
        });
    RegisterClipboardFormats();

    // Settings of an older version are taken over once.
    Registry& registry = ProfileRegistry();
    if (!quitAfterShow)
        ImportOldSettings(registry, &AskImportChoice);

    // The intercom profile, then this session's lock on it.
    std::vector<std::string> intercoms = registry.SubKeys(kIntercomsKeyPath);
    std::erase_if(intercoms, [](const std::string& n) { return !IsValidProfileName(n); });
    if (!ChooseProfileName(
            intercoms, options.intercomName, options.intercomGiven,
            [] { return GetProfileString(kIntercomsSection, "DefaultIntercom", "<none>"); },
            ProfileSelectionDialog(CDlgSelectItem::Intercoms, std::string(kIntercomsSection), false, true)))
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
            ProfileSelectionDialog(CDlgSelectItem::Users, usersKey, false, true)))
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
    if (frame.StartTimers() != 0)
        return 1;
    frame.SetDocument(&document);
    // Change Intercom swaps the session's lock on the intercom.
    frame.AdoptInstanceLock(std::move(lock));
    // After a merge the read dialog lists the items the user may not edit.
    CDlgRestrictedList::SetDocument(&document);
    CDlgFileReadProgress::SetRestrictedListDialog(&CDlgRestrictedList::ShowForCurrentDocument);
    CAppHelp help([&frame] { return frame.ActiveView(); });

    // The user's rights: the restrictions file of the intercom.
    CMEROeditRestrictions& restrictions = TheRestrictions();
    restrictions.SetUserName(CurrentUserName());
    SetCurrentRights(&restrictions);
    const std::string dirs = CurrentIntercomKey() + "\\directories";
    LoadRestrictions(restrictions, GetProfileString(dirs, "ResFilesDirectory", ""),
                     GetProfileString(dirs, "ResFilesCacheDirectory", ""), CurrentIntercomName());

    // The link of the profile's connection settings; when it cannot be
    // opened the first tick of the frame timer switches to FILE mode.
    {
        // A run that only shows the window has nobody to answer a box.
        UserPrompt* asking = quitAfterShow ? SetCurrentPrompt(nullptr) : nullptr;
        frame.OpenLink();
        if (quitAfterShow)
            SetCurrentPrompt(asking);
    }
    // A user who may not connect does not launch either.
    if (frame.Mode().appMode == kAppModeLaunching && IsCommandRestricted(kCmdConnect))
        frame.Mode().appMode = kAppModeFile;
    frame.UpdateModePanes();
    if (frame.StartsMaximized() && !quitAfterShow)
        frame.showMaximized();
    else
        frame.show();
    if (!quitAfterShow)
        CSplash::Start(cmdInfo, [&frame] { return frame.isVisible(); });
    // The keypanel view first, unless the user may not see it.
    frame.OpenView(IsCommandRestricted(32772) ? kViewKindSplash : kViewKindKeypanel, 0);
    frame.History().ClearHistory();
    frame.UpdateCommands();

    // The welcome dialog, until the user asks not to see it again.
    if (!quitAfterShow && GetProfileBool(CurrentUserKey() + "\\startup", "ShowWelcome", true))
        frame.Target().Post(kMsgShowWelcome, 0, 0);

    if (quitAfterShow)
        QTimer::singleShot(0, &app, [&frame] {
            // No one to answer a question: every prompt takes its default.
            SetCurrentPrompt(nullptr);
            frame.close();
        });
    const int rc = app.exec();
    CSplash::CloseIfShown();
    // The start-up group and the silenced error kinds outlive the run.
    CurrentPreferences().startup.SuppressedErrors = frame.Errors().SuppressedSet();
    CurrentPreferences().SaveStartupPreferences();
    g_frame = nullptr;
    SetCurrentRights(nullptr);
    CKeypanelConfiguration::SetOnlineModeQuery(nullptr);
    CAsgnGroup::SetOnlineModeQuery(nullptr);
    SetCurrentPrompt(nullptr);
    return rc;
}
