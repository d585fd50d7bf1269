// The program's start-up on the window thread: command line, profile and
// user, single-instance lock, remembered login, description, document,
// frame, restrictions, link and first view.

#include "shell/gui/AppStartup.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <optional>
#include <utility>

#include "devices/gui/DlgSearchForIcom.h"
#include "model/MEROeditDoc.h"
#include "model/KeypanelConfiguration.h"
#include "platform/Registry.h"
#include "platform/gui/ClipboardWatch.h"
#include "ui/gui/ControlOwner.h"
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
#include "shell/gui/ShownMenu.h"
#include "shell/gui/Splash.h"
#include "icom/LoginCredentials.h"
#include "shell/ProfileSwitch.h"

namespace {

CMainFrame* g_frame = nullptr;
// The Connect command, whose restriction keeps the program from launching.
constexpr int kCmdConnect = 32822;

bool IsOnline() { return g_frame && g_frame->AppMode() == kAppModeOnline; }

// The window registered with the frame as the progress window, whichever
// it is when a message is delivered.
class RegisteredProgressTarget : public MessageTarget {
public:
    void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (QWidget* window = g_frame ? g_frame->ProgressWindow() : nullptr)
            PostToWidget(window, msg, wParam, lParam);
    }
    intptr_t Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        QWidget* window = g_frame ? g_frame->ProgressWindow() : nullptr;
        return window ? SendToWidget(window, msg, wParam, lParam) : 0;
    }
};

// What the document asks of the application and its frame.
class AppDocumentShell : public DocumentShell {
public:
    int GetAppMode() const override { return g_frame ? g_frame->AppMode() : kAppModeFile; }
    MessageTarget* MainWindow() override { return g_frame ? &g_frame->Target() : nullptr; }
    MessageTarget* ProgressWindow() override
    {
        return g_frame && g_frame->ProgressWindow() ? &m_progressTarget : nullptr;
    }
    void PushUndoRecord(std::unique_ptr<CUndoEntry> record) override
    {
        if (g_frame)
            g_frame->PushUndoRecord(std::move(record));
    }

private:
    RegisteredProgressTarget m_progressTarget;
};


// The first start after an older version asks what to take over.
int AskImportChoice()
{
    CDlgImportReg dialog;
    dialog.DoModal();
    return dialog.GetChoice();
}

// The translation of the chosen locale, when there is one beside the program.
void LoadTranslation(QTranslator& translator, const StartOptions& options)
{
    // The session has no locale number of its own: only the option picks one.
    const int locale = ChosenLocale(options.localeGiven, options.localeText, 0);
    const std::string file = locale ? TranslationFileName(locale) : std::string();
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(kTranslationsFolder));
    const bool loaded = locale && translator.load(QString::fromStdString(file), folder) &&
                        QCoreApplication::installTranslator(&translator);
    SetResourceLibraryText(QString::fromStdString(ResourceLibraryText(loaded, file, translator.language().toStdString())));
}

// The latest the settings start-up reads are written when the frame is not
// painted before.
constexpr int kStartupWritesLatestMs = 2000;

// Runs once, after the frame's first paint has been delivered: start-up
// work the window does not need to appear waits for it.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& frame, std::function<void()> then) : m_then(std::move(then))
    {
        frame.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            watched->removeEventFilter(this);
            // Queued: the paint itself comes first.
            QMetaObject::invokeMethod(this, [this] {
                if (auto then = std::exchange(m_then, nullptr))
                    then();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// Closing the frame (File > Exit, or the window's close button) ends the
// run, also while the help window or another window of the program is
// open: none of them keeps the program alive. The frame may ask before it
// closes (a message box with its own event loop), so the run ends when the
// frame has gone from the screen after a close, not when the close is
// asked; a close the operator cancelled leaves it shown and ends nothing.
class EndWithFrame : public QObject {
public:
    explicit EndWithFrame(QWidget& frame) : m_frame(&frame) { frame.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_closeAsked = true;
        else if (event->type() == QEvent::Hide && m_closeAsked && m_frame && !m_frame->isVisible())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWidget> m_frame;
    bool m_closeAsked = false;
};

} // namespace

struct CAppSession::State {
    // Start-up reads many settings whose defaults are written back: the
    // settings file is written once for all of them, after the frame's
    // first paint (or at the session's end when the frame closed first).
    std::optional<ProfileBatch> startupWrites;
    std::unique_ptr<AfterFirstPaint> firstPaint;
    std::function<void(CMainFrame&)> frameBuilt;
    int exitCode = 0;
    QTranslator translator;
    AppDocumentShell shell;
    CMEROeditDoc document;
    // The menu bar the restrictions grey, whichever bar the frame shows.
    std::unique_ptr<CShownMenu> shownMenu;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<EndWithFrame> endWithFrame;
    std::unique_ptr<CAppHelp> help;
    bool started = false;
};

CAppSession::CAppSession() : m(std::make_unique<State>()) {}

CAppSession::~CAppSession()
{
    // The frame goes first: it closes its link and may still ask the
    // document; what the program's objects were pointed at goes with it.
    CSplash::CloseIfShown();
    m->firstPaint.reset();
    m->startupWrites.reset();
    if (m->started)
        TheRestrictions().SetShownMenu(nullptr);
    m->help.reset();
    m->endWithFrame.reset();
    m->frame.reset();
    g_frame = nullptr;
    if (m->started) {
        SetCurrentRights(nullptr);
        CDlgRestrictedList::SetDocument(nullptr);
        CKeypanelConfiguration::SetOnlineModeQuery(nullptr);
        CAsgnGroup::SetOnlineModeQuery(nullptr);
    }
    if (!m->translator.isEmpty())
        QCoreApplication::removeTranslator(&m->translator);
}

void CAppSession::SetFrameBuiltHook(std::function<void(CMainFrame&)> hook) { m->frameBuilt = std::move(hook); }

int CAppSession::ExitCode() const { return m->exitCode; }

CMainFrame* CAppSession::Frame() const { return m->frame.get(); }

CMEROeditDoc* CAppSession::Document() const { return &m->document; }

bool CAppSession::Start(const std::vector<std::string>& args, bool unattended)
{
    m->exitCode = 0;
    m->startupWrites.emplace();
    // Command line: intercom, user, locale.
    CCommandLineInfoEx cmdInfo;
    cmdInfo.Parse(args);
    StartOptions options = ReadStartOptions(cmdInfo);
    // Names from the command line become settings keys and file names.
    if (!IsValidProfileName(options.intercomName))
        options.intercomName = std::string(kDefaultProfileName);
    if (!IsValidProfileName(options.userName))
        options.userName = std::string(kDefaultProfileName);

    LoadTranslation(m->translator, options);
    // "Add Intercom" (already in the profile choice below) can search the network.
    CDlgAddIcom::SetSearchDialogRunner(
        [](QWidget* parent, std::string& name, std::string& address, std::string& partner) {
            return CDlgSearchForIcom::Run(parent, name, address, partner);
        });
    RegisterClipboardFormats();

    // Settings of an older version are taken over once.
    Registry& registry = ProfileRegistry();
    if (!unattended)
        ImportOldSettings(registry, &AskImportChoice);

    // The intercom profile, then this session's lock on it.
    std::vector<std::string> intercoms = registry.SubKeys(kIntercomsKeyPath);
    std::erase_if(intercoms, [](const std::string& n) { return !IsValidProfileName(n); });
    if (!ChooseProfileName(
            intercoms, options.intercomName, options.intercomGiven,
            [] { return GetProfileString(kIntercomsSection, "DefaultIntercom", "<none>"); },
            ProfileSelectionDialog(CDlgSelectItem::Intercoms, std::string(kIntercomsSection), false, true)))
        return false;
    InstanceLock lock = CreateIntercomMutex(options.intercomName);
    if (!lock.IsHeld()) {
        m->exitCode = 1;
        return false;
    }
    SetCurrentIntercom(options.intercomName);
    AppPreferences& prefs = CurrentPreferences();
    // The directories first: the intercom's restrictions file names its users.
    prefs.LoadDirectories();

    // The user.
    UserList users = ListUsersOf(registry, options.intercomName, prefs.directories.ResFilesDirectory,
                                 prefs.directories.ResFilesCacheDirectory);
    std::erase_if(users.names, [](const std::string& n) { return !IsValidProfileName(n); });
    const std::string usersKey = UsersKeyOf(options.intercomName);
    if (!ChooseProfileName(
            users.names, options.userName, options.userGiven,
            [&usersKey] { return GetProfileString(usersKey, "DefaultUser", "<none>"); },
            ProfileSelectionDialog(CDlgSelectItem::Users, usersKey, users.fromFile, true)))
        return false;
    SetCurrentUser(options.userName);
    EnsureUserKey(registry, CurrentUserKey());

    // The user's alpha preferences and remembered login, and the intercom
    // description of the profile.
    prefs.LoadAlphaPreferences();
    LoadRememberedLogin(CurrentLogin(), CurrentUserName());
    CIntercom::Current().LoadFromRegistry();

    // The document and the hooks that ask the application's mode.
    CMEROeditDoc& document = m->document;
    document.SetShell(&m->shell);
    CKeypanelConfiguration::SetOnlineModeQuery(&IsOnline);
    CAsgnGroup::SetOnlineModeQuery(&IsOnline);
    m->started = true;

    m->frame = std::make_unique<CMainFrame>();
    CMainFrame& frame = *m->frame;
    g_frame = &frame;
    frame.SetDocument(&document);
    if (m->frameBuilt)
        m->frameBuilt(frame);
    // Change Intercom swaps the session's lock on the intercom.
    frame.AdoptInstanceLock(std::move(lock));
    // After a merge the read dialog lists the items the user may not edit.
    CDlgRestrictedList::SetDocument(&document);
    CDlgFileReadProgress::SetRestrictedListDialog(&CDlgRestrictedList::ShowForCurrentDocument);
    m->help = std::make_unique<CAppHelp>([&frame] { return frame.ActiveView(); });
    m->endWithFrame = std::make_unique<EndWithFrame>(frame);

    // The user's rights: the restrictions file of the intercom; every load
    // greys the menu the frame shows.
    CMEROeditRestrictions& restrictions = TheRestrictions();
    m->shownMenu = std::make_unique<CShownMenu>([&frame]() -> QWidget* { return frame.menuBar(); });
    restrictions.SetShownMenu(m->shownMenu.get());
    restrictions.SetUserName(CurrentUserName());
    SetCurrentRights(&restrictions);
    LoadRestrictions(restrictions, prefs.directories.ResFilesDirectory, prefs.directories.ResFilesCacheDirectory,
                     CurrentIntercomName());

    // The link of the profile's connection settings; when it cannot be
    // opened the first tick of the frame timer switches to FILE mode.
    {
        // A run that only shows the window has nobody to answer a box.
        UserPrompt* asking = unattended ? SetCurrentPrompt(nullptr) : nullptr;
        frame.OpenLink();
        if (unattended)
            SetCurrentPrompt(asking);
    }
    if (frame.StartTimers() != 0) {
        m->exitCode = 1;
        return false;
    }

    frame.UpdateModePanes();
    m->firstPaint = std::make_unique<AfterFirstPaint>(frame, [this] {
        m->startupWrites.reset();
        // What another program left on the clipboard is asked about with
        // the window up: an owner that does not answer never holds it back.
        ClipboardWatch::Instance().LearnWhenSettled();
    });
    // A frame that is never painted (shown on no screen) still writes them.
    QTimer::singleShot(kStartupWritesLatestMs, &frame, [this] { m->startupWrites.reset(); });
    if (frame.StartsMaximized() && !unattended)
        frame.showMaximized();
    else
        frame.show();
    if (!unattended)
        CSplash::Start(cmdInfo, [shown = QPointer<CMainFrame>(&frame)] { return shown && shown->isVisible(); });
    // The setup the program starts with: the default one of the
    // description, the trunked matrices included.
    document.CreateDocumentData(1);
    // Without a restrictions file the remembered login decides the rights.
    // The setup's items take the rights that login brings.
    if (CheckLoginRestrictions(restrictions, CurrentLogin())) {
        document.MarkRestrictedItems();
        frame.RebuildMenu();
    }
    // A user who may not connect does not launch either.
    if (frame.Mode().appMode == kAppModeLaunching && IsCommandRestricted(kCmdConnect))
        frame.Mode().appMode = kAppModeFile;

    // The keypanel view first, unless the user may not see it.
    frame.OpenView(IsCommandRestricted(32772) ? kViewKindSplash : kViewKindKeypanel, 0);
    frame.History().ClearHistory();
    frame.UpdateModePanes();
    frame.UpdateCommands();
    frame.setFocus();

    // The welcome dialog, until the user asks not to see it again.
    if (!unattended && GetProfileBool(CurrentUserKey() + "\\startup", "ShowWelcome", true))
        frame.Target().Post(kMsgShowWelcome, 0, 0);
    return true;
}

void CAppSession::Finish()
{
    CSplash::CloseIfShown();
    if (!CurrentIntercomKey().empty() && !CurrentUserKey().empty()) {
        // The start-up group and the silenced error kinds outlive the run.
        if (m->frame)
            CurrentPreferences().startup.SuppressedErrors = m->frame->Errors().SuppressedSet();
        CurrentPreferences().SaveStartupPreferences();
    }
    m->startupWrites.reset();
    // The run's last settings write is done: what it could not keep is
    // told once, and the program ends all the same.
    TellSettingsNotSaved(ProfileRegistry());
}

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

    std::vector<std::string> args;
    const QStringList words = QApplication::arguments();
    for (qsizetype i = 1; i < words.size(); ++i)
        args.push_back(words[i].toStdString());
    int rc = 0;
    {
        CAppSession session;
        if (!session.Start(args, quitAfterShow)) {
            SetCurrentPrompt(nullptr);
            return session.ExitCode();
        }
        // A run that only shows the window closes it once it is painted.
        std::unique_ptr<AfterFirstPaint> quitWatch;
        if (quitAfterShow)
            quitWatch = std::make_unique<AfterFirstPaint>(*session.Frame(), [&session] {
                // No one to answer a question: every prompt takes its default.
                SetCurrentPrompt(nullptr);
                session.Frame()->close();
            });
        rc = app.exec();
        session.Finish();
    }
    SetCurrentPrompt(nullptr);
    return rc;
}
