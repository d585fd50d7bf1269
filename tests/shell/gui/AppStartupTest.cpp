// The program's real start-up (the session main runs) on a settings tree
// of the test's making: the intercom profile and the user chosen, the user
// list of the restrictions file, its cached copy or the settings, the
// remembered login and the rights it gives without a file, the default
// setup of a FILE start, the server log's launch and close lines, and the
// login, Connect and Intercom Configuration paths as a new user meets them.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ctime>
#include <fstream>
#include <iterator>

#include "ControlFit.h"
#include "CorpusFiles.h"
#include "CountingMimeData.h"
#include "EventPump.h"
#include "FileBlockList.h"
#include "FileBytes.h"
#include "FrameFileScript.h"
#include "FrameIds.h"
#include "FolderGiveAway.h"
#include "FrameMenu.h"
#include "LinkBoxAnswers.h"
#include "ModalHelper.h"
#include "PipeReaderWatch.h"
#include "RestrictionsTestFiles.h"
#include "ScopedRestore.h"
#include "ScriptedPrompt.h"
#include "ServerLogFiles.h"
#include "TempDir.h"
#include "WindowShownWatch.h"
#include "gui/Screenshot.h"
#include "comm/MEROComm.h"
#include "keypanel/KeypanelClipboard.h"
#include "shell/ClipboardFormats.h"
#include "comm/ReplyDispatcher.h"
#include "comm/gui/DlgCommunications.h"
#include "devices/gui/DlgIcomStatus.h"
#include "emulator/IntercomEmulator.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/KeyAssn.h"
#include "icom/SystemAlpha.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "keypanel/gui/KeypanelView.h"
#include "resources/IFB.h"
#include "icom/LoginCredentials.h"
#include "icom/Preferences.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "platform/AfterReply.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/TextFormat.h"
#include "shell/InstanceLock.h"
#include "shell/Startup.h"
#include "prefs/MEROeditRestrictions.h"
#include "prefs/gui/DlgEditUser.h"
#include "prefs/gui/PreferencesSheet.h"
#include "setup/gui/ConfigSheet.h"
#include "shell/gui/DlgIcomSizeConfirm.h"
#include "shell/gui/DlgWarnCapabilities.h"
#include "setup/gui/DlgFilePicker.h"
#include "setup/gui/DlgFileDescription.h"
#include "setup/SetupFileFormat.h"
#include "setup/SetupFileBlocks.h"
#include "ui/gui/ZunCheckBox.h"
#include "shell/gui/AppHelp.h"
#include "shell/gui/AppStartup.h"
#include "shell/gui/HelpViewer.h"
#include "shell/gui/MainFrame.h"
#include "FakeLUMOCard.h"
#include "model/KeypanelConfiguration.h"
#include "model/PanelTypeTable.h"
#include "comm/DEVICEComm.h"
#include "devices/gui/DlgLUMOConfig.h"
#include "diagnostics/gui/LUMOStatSheet.h"
#include "emulator/EmuSeededSetup.h"
#include "platform/gui/ClipboardWatch.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "shell/AppMode.h"
#include "ui/gui/DlgProgress.h"
#include "ui/gui/ListView.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/MessageBoxPrompt.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunStatusBar.h"
#include "ui/gui/ZunIPAddressCtrl.h"
#include "FakeUsbDriver.h"
#include "comm/ReplyFamilies.h"
#include "diagnostics/gui/IcomStatusView.h"
#include "diagnostics/LogRecords.h"
#include "diagnostics/gui/LogView.h"
#include "keypanel/gui/AssnEdit.h"
#include "model/DocDuplicates.h"
#include "prefs/gui/DlgAddIcom.h"
#include "resources/AsgnGroup.h"
#include "setup/gui/DlgFileReadProgress.h"
#include "shell/gui/DlgRestrictedList.h"
#include "ui/AppState.h"
#include "ui/Help.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/MultiListView.h"
#include "ui/gui/ToolBarEx.h"
#include "ui/gui/ZunFormView.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdPreferences = 32793;
constexpr int kCmdExit = 57665;
// How long a run that should end at once may keep going before the test
// gives up on it (a guard against a hang, not a timing goal).
constexpr int kEndGuardMs = 30000;

// ann may do everything; bob may not connect and sees no Online menu.
const std::string kStudioRights = "[DEVICE \"Studio\"]\n"
                            "[USER ann]\nMenus.All = Y\nMenu.Online = Y\nMenu.Online.Connect = Y\n"
                            "[USER bob]\nMenu.File = Y\n";

} // namespace

class AppStart : public ::testing::Test {
protected:
    AppStart()
    {
        SetProfileRegistry(&registry);
        Reset();
        ResetHelloSequence();
        ProgramReplyFlags().extendedHello = false;
        ProgramReplyFlags().helloReceived = false;
        ProgramReplyFlags().loggedIn = false;
    }
    ~AppStart() override
    {
        session.reset();
        Reset();
        SetProfileRegistry(nullptr);
    }
    static void Reset()
    {
        TheRestrictions().Unload();
        CurrentLogin() = LoginState();
        ProgramReplyFlags().loggedIn = false;
        SetCurrentIntercom("Default");
        SetCurrentUser("Default");
        CurrentPreferences() = AppPreferences();
        CIntercom::Current() = CIntercom();
    }

    void Set(const std::string& key, const std::string& name, const std::string& value)
    {
        registry.SetString(std::string(kProfileRoot) + "\\" + key, name, value);
    }
    // An intercom profile without a link.
    void AddIntercom(const std::string& icom, const std::string& connection = "NUL")
    {
        Set(IntercomKeyOf(icom) + "\\" + ConnKey::kSection, ConnKey::kConnectionType, connection);
    }
    // A user key that starts in FILE mode without the welcome; the log
    // and setup files go to the test's folders. An intercom without a link
    // of its own gets none: the program's default is the first serial port,
    // a device no start-up test means to open.
    void AddUser(const std::string& icom, const std::string& user)
    {
        if (!registry.GetString(std::string(kProfileRoot) + "\\" + IntercomKeyOf(icom) + "\\" + ConnKey::kSection,
                                ConnKey::kConnectionType))
            AddIntercom(icom);
        const std::string key = UserKeyOf(icom, user);
        Set(key + "\\startup", "ShowWelcome", "N");
        Set(key + "\\startup", "AutoConnectAtStart", "N");
        Set(key + "\\startup", "WarnOnCapabilities", "N");
        Set(key + "\\directories", "LogFilesDirectory", logs.Path());
        Set(key + "\\directories", "SetupFilesDirectory", files.Path());
    }
    void SetDirectories(const std::string& icom, const std::string& resDir, const std::string& cacheDir)
    {
        Set(IntercomKeyOf(icom) + "\\directories", "ResFilesDirectory", resDir);
        Set(IntercomKeyOf(icom) + "\\directories", "ResFilesCacheDirectory", cacheDir);
    }
    // The login the user's settings remember (as the program stores it).
    static void RememberLogin(const std::string& icom, const std::string& user, const char* password,
                              bool requiresRestrictions)
    {
        SetCurrentIntercom(icom);
        SetCurrentUser(user);
        LoginState login;
        login.record.SetUserName(user);
        if (password) {
            login.record.SetPassword(password);
            login.rememberPassword = true;
        }
        login.record.requiresRestrictions = requiresRestrictions;
        CurrentPreferences().SaveAuthenticationKey(login);
        SetCurrentIntercom("Default");
        SetCurrentUser("Default");
    }

    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "/nologo");
        session = std::make_unique<CAppSession>();
        session->SetFrameBuiltHook(frameBuilt);
        return session->Start(args);
    }
    CMainFrame& Frame() { return *session->Frame(); }
    CMEROeditDoc& Doc() { return *session->Document(); }
    // The top menu of the frame's bar with that text ("&Online").
    QAction* TopMenu(const char* text)
    {
        for (QAction* action : Frame().menuBar()->actions())
            if (action->text() == QString::fromUtf8(text))
                return action;
        return nullptr;
    }
    // While a session on the intercom "Default" runs, a second one is
    // refused with the program's message, the only one asked.
    void ExpectASecondSessionRefused()
    {
        InstanceLock second = CreateIntercomMutex("default");
        EXPECT_FALSE(second.IsHeld());
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text,
                  "An Qorvix session to intercom 'DEFAULT' is already active on this computer!\n\n"
                  "You can only have one Qorvix session per intercom on each computer.");
    }
    // Closes the frame as the operator does; false when it stayed open.
    bool Close()
    {
        Frame().close();
        QApplication::processEvents();
        return !Frame().isVisible();
    }

    Registry registry;
    ScriptedPrompt prompt;
    TempDir res;
    TempDir cache;
    TempDir logs;
    TempDir files;
    std::function<void(CMainFrame&)> frameBuilt;
    std::unique_ptr<CAppSession> session;
};

TEST_F(AppStart, ChosenUserRightsAndSetup)
{
    struct Case {
        const char* name;
        bool profile;        // the intercom profile "Studio" exists
        int file;            // 0 none, 1 in the restrictions folder, 2 only the cached copy
        const char* given;   // /u; nullptr: none
        const char* stored;  // users with a key in the settings
        bool loginRequiresRestrictions;
        const char* user;
        bool loaded;         // a restrictions file was read
        bool restrictions;   // anything is refused
        bool connectRefused;
        bool onlineMenu;     // the Online menu is enabled
    };
    const Case cases[] = {
        {"file users, /u bob", true, 1, "bob", "carl", false, "bob", true, true, true, false},
        {"file users, /u ann", true, 1, "ann", "carl", false, "ann", true, true, false, true},
        {"cached copy only, /u bob", true, 2, "bob", "carl", false, "bob", true, true, true, false},
        {"no file: the settings' users", true, 0, "carl", "carl bob", false, "carl", false, false, false, true},
        {"no file, one user, none given", true, 0, nullptr, "carl", false, "carl", false, false, false, true},
        {"no file, the login requires restrictions", true, 0, "carl", "carl bob", true, "carl", false, true, true,
         true},
        {"a file rules over the login", true, 1, "ann", "ann", true, "ann", true, true, false, true},
        {"no profile: Default, whatever is given", false, 0, "bob", "", false, "Default", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.DeleteKey(kProfileRoot);
        Reset();
        const std::string icom = c.profile ? "Studio" : "Default";
        if (c.profile)
            AddIntercom(icom);
        AddUser("Default", "Default"); // the template of new user keys
        const std::string stored = c.stored;
        for (size_t at = 0; at < stored.size();) {
            const size_t end = std::min(stored.find(' ', at), stored.size());
            AddUser(icom, stored.substr(at, end - at));
            at = end + 1;
        }
        if (c.loginRequiresRestrictions)
            RememberLogin(icom, c.user, nullptr, true);
        std::filesystem::remove(res.File("Studio.res"));
        std::filesystem::remove(cache.File("Studio.res"));
        if (c.file == 1)
            WriteTextFile(res.File("Studio.res"), WithCrc(kStudioRights));
        if (c.file == 2)
            WriteTextFile(cache.File("Studio.res"), WithCrc(kStudioRights));
        if (c.file)
            SetDirectories(icom, c.file == 2 ? "" : res.Path(), cache.Path());

        std::vector<std::string> args = {"/i", "Studio"};
        if (c.given) {
            args.push_back("/u");
            args.push_back(c.given);
        }
        ASSERT_TRUE(Start(args));
        EXPECT_EQ(CurrentIntercomName(), icom);
        EXPECT_EQ(CurrentUserName(), c.user);
        // The remembered login carries the user's name for the intercom.
        EXPECT_EQ(CurrentLogin().record.GetUserName(), c.user);
        EXPECT_TRUE(registry.KeyExists(std::string(kProfileRoot) + "\\" + UserKeyOf(icom, c.user)));
        EXPECT_EQ(TheRestrictions().IsLoaded(), c.loaded);
        EXPECT_EQ(TheRestrictions().IsEnabled(), c.restrictions);
        EXPECT_EQ(IsCommandRestricted(kCmdConnect), c.connectRefused);
        // The shown menu follows the rights.
        ASSERT_NE(TopMenu("&Online"), nullptr);
        EXPECT_EQ(TopMenu("&Online")->isEnabled(), c.onlineMenu);
        // A user who may not connect finds Connect greyed in the menu.
        ASSERT_NE(Frame().Action(kCmdConnect), nullptr);
        if (c.connectRefused) {
            EXPECT_FALSE(Frame().Action(kCmdConnect)->isEnabled());
        }
        // The setup's items carry the user's rights (what a merge lists as
        // not loaded and a partial save leaves out).
        if (!c.loaded) {
            EXPECT_EQ(Doc().m_ports.Get(1)->TestFlags(kStatusRestricted) != 0, c.restrictions);
        }
        // A good file read from the restrictions folder is cached.
        if (c.file == 1) {
            EXPECT_EQ(FileBytes(cache.File("Studio.res")), FileBytes(res.File("Studio.res")));
        }
        // FILE mode on the default setup of the description.
        EXPECT_EQ(Frame().AppMode(), kAppModeFile);
        // (Slot 0 of each array stays unused.)
        EXPECT_EQ(Doc().m_ports.GetSize(), int(CIntercom::Current().numPorts) + 1);
        EXPECT_EQ(Doc().m_ifbs.GetSize(), int(CIntercom::Current().numIFBs) + 1);
        EXPECT_NE(Doc().m_ifbs.Get(1), nullptr);
        EXPECT_TRUE(prompt.asked.empty()) << (prompt.asked.empty() ? "" : prompt.asked.front().text);
        session.reset();
    }
}

// The first view is port 1's keypanel; the default setup shows no key
// labels, so the label band stays hidden, also when the view is shown anew
// and when a label edit is asked for.
TEST_F(AppStart, TheFirstViewShowsPortOnesKeysWithoutTheLabelBand)
{
    AddUser("Default", "Default");
    ASSERT_TRUE(Start({}));
    auto* view = qobject_cast<CKeypanelView*>(Frame().ActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PumpEventsUntil([&] { return view->isVisible(); }));
    EXPECT_EQ(view->ShownPort(), 1);
    ASSERT_EQ(view->Form(), kForm16Key);
    SaveScreenshot(Frame(), QStringLiteral("startup-frame"));
    view->hide();
    view->show();
    for (int s = 0; s < 16; ++s) {
        SCOPED_TRACE(s);
        for (const int band : {0, 1, 2}) {
            ASSERT_NE(view->Edit(band, s), nullptr);
            EXPECT_TRUE(view->Edit(band, s)->isVisible());
        }
        CKeyAssnEdit* label = view->Edit(3, s);
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->isVisible());
        EXPECT_FALSE(label->isEnabled());
        EXPECT_TRUE(label->isReadOnly());
        EXPECT_EQ(label->text(), QStringLiteral("--------"));
        EXPECT_EQ(label->port, 1);
        EXPECT_EQ(label->font(), view->Edit(1, s)->font());
        EXPECT_EQ(label->size(), view->Edit(1, s)->size());
        EXPECT_EQ(label->x(), view->Edit(1, s)->x()) << "under the slot's talk keys";
        // The next key in the chain (the view's scroll bars sit in it too).
        QWidget* next = view->Edit(2, s)->nextInFocusChain();
        while (next && !qobject_cast<CKeyAssnEdit*>(next) && next != view)
            next = next->nextInFocusChain();
        EXPECT_EQ(next, label) << "Tab order as the slots run";
    }
}

namespace {

// Takes a hook out, answers whether one was installed, and puts it back.
template <class Setter, class Value>
bool Installed(Setter set, Value empty)
{
    auto installed = set(std::move(empty));
    const bool live = static_cast<bool>(installed);
    set(std::move(installed));
    return live;
}

} // namespace

// Every place where a part of the program leaves work to a higher one is
// filled by the program itself once it has started: a hook still at its
// empty default would let that work silently not happen.
TEST_F(AppStart, EveryHookIsLiveAfterStartUp)
{
    AddUser("Default", "Default");
    ASSERT_TRUE(Start({}));
    struct Hook {
        const char* name;
        std::function<bool()> live;
    };
    const Hook hooks[] = {
        {"Send All Problems after a send",
         [] { return Installed(&CMEROeditDoc::SetKeyLabelFailureDialog, CMEROeditDoc::KeyLabelFailureDialog{}); }},
        {"keypanel configurations ask the mode",
         [] {
             return Installed(&CKeypanelConfiguration::SetOnlineModeQuery, CKeypanelConfiguration::OnlineModeQuery{});
         }},
        {"assignment groups ask the mode",
         [] { return Installed(&CAsgnGroup::SetOnlineModeQuery, CAsgnGroup::OnlineModeQuery{}); }},
        {"duplicate alpha warning", [] { return Installed(&SetDuplicateAlphaWarning, nullptr); }},
        {"the list views' frame", [] { return Installed(&SetListViewFrame, nullptr); }},
        {"VIEW and SERVER state of the controls", [] { return Installed(&SetAppStateSource, nullptr); }},
        {"help", [] { return Installed(&SetHelpService, nullptr); }},
        {"IFB bus warning", [] { return Installed(&SetIfbBusWarningRunner, IfbBusWarningRunner{}); }},
        {"intercom log writer", [] { return Installed(&SetIntercomLogWriter, nullptr); }},
        {"work kept while a reply is handled",
         [] { return Installed(&SetAfterReplyNotifier, AfterReplyNotifier{}); }},
        {"intercom log preference", [] { return Installed(&SetIntercomLogPreference, IntercomLogPreference{}); }},
        {"log folder",
         [] {
             const LogFolderHooks installed = SetLogFolderHooks({});
             SetLogFolderHooks(installed);
             return installed.current && installed.chosen;
         }},
        {"tool bar enabling",
         [] { return Installed(&CToolBarEx::SetCommandEnabledQuery, std::function<bool(int)>{}); }},
        {"tool bar drop-down menus",
         [] { return Installed(&CToolBarEx::SetDropDownMenuSource, std::function<void(int, QMenu&)>{}); }},
        {"tool bar pictures", [] { return Installed(&CToolBarEx::SetIconSource, std::function<QIcon(int)>{}); }},
        {"views' default context menu",
         [] { return Installed(&CZunFormView::SetDefaultMenuBuilder, CZunFormView::MenuBuilder{}); }},
        {"firmware download",
         [] { return Installed(&CMultiListView::SetFirmwareDownloader, CMultiListView::FirmwareDownloader{}); }},
        {"restricted items after a merge",
         [] {
             return Installed(&CDlgFileReadProgress::SetRestrictedListDialog,
                              CDlgFileReadProgress::RestrictedListDialog{}) &&
                    Installed(&CDlgRestrictedList::SetDocument, nullptr);
         }},
        {"clear of a remote intercom's keys",
         [] { return Installed(&CIcomStatusView::SetClearRunner, CIcomStatusView::ClearRunner{}); }},
        {"intercom search of Add Intercom",
         [] { return Installed(&CDlgAddIcom::SetSearchDialogRunner, CDlgAddIcom::SearchDialogRunner{}); }},
        {"user rights", [] { return Installed(&SetCurrentRights, nullptr); }},
    };
    for (const Hook& hook : hooks)
        EXPECT_TRUE(hook.live()) << hook.name;
}

TEST_F(AppStart, ServerLogLinesOfAFileModeRun)
{
    AddUser("Default", "Default");
    Set(UserKeyOf("Default", "Default") + "\\logging", "EnableServerModeLogging", "Y");
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(ServerLogTexts(logs.Path()), std::vector<std::string>{"0,Application was launched."});
    ASSERT_TRUE(Close());
    session->Finish();
    EXPECT_EQ(ServerLogTexts(logs.Path()),
              (std::vector<std::string>{"0,Application was launched.", "0,Application was closed."}));
}

// With server logging on and a named pipe at today's server log name,
// start-up tells once that the day file cannot be written and then shows
// the window; nothing waits on the pipe. Logging goes on: once the name is
// free the closing line is written, and told nothing more.
TEST_F(AppStart, APipeAtTodaysServerLogIsToldOnceBeforeTheWindow)
{
    AddUser("Default", "Default");
    Set(UserKeyOf("Default", "Default") + "\\logging", "EnableServerModeLogging", "Y");
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const std::string dayFile =
        logs.File(LogDayName(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday) + kServerLogExtension);
    ASSERT_EQ(::mkfifo(dayFile.c_str(), 0600), 0);
    // Lets a writer that waits in open() go, so the test fails, not hangs.
    const PipeWriterWatch watch(dayFile);
    size_t toldBeforeTheWindow = 0;
    frameBuilt = [this, &toldBeforeTheWindow](CMainFrame& frame) {
        if (!frame.isVisible())
            toldBeforeTheWindow = prompt.asked.size();
    };

    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(watch.WriterSeen()) << "the pipe was opened to write and waited on";
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "Could not write to log file:\n" + dayFile);
    EXPECT_EQ(toldBeforeTheWindow, 1u);
    EXPECT_TRUE(Frame().isVisible());

    ASSERT_EQ(::unlink(dayFile.c_str()), 0);
    ASSERT_TRUE(Close());
    session->Finish();
    EXPECT_EQ(std::count_if(prompt.asked.begin(), prompt.asked.end(),
                            [](const ScriptedPrompt::Question& q) { return q.text.starts_with("Could not write"); }),
              1)
        << "told once in the run";
    EXPECT_EQ(ServerLogTexts(logs.Path()), std::vector<std::string>{"0,Application was closed."});
}

// Start-up and the frame's close each replace the settings file once, not
// once for every default they read and write back; start-up's write waits
// until the frame has been painted.
TEST_F(AppStart, StartAndCloseWriteTheSettingsFileOnceEach)
{
    AddUser("Default", "Default");
    TempDir settings;
    Registry onDisk(settings.File("settings.reg"));
    ASSERT_TRUE(onDisk.Deserialize(registry.Serialize()));
    ASSERT_TRUE(onDisk.Flush());
    SetProfileRegistry(&onDisk);
    // The session writes into onDisk until it ends: however the test ends,
    // the session goes before onDisk does, and the fixture's settings come
    // back.
    AtScopeEnd registryBack([this] {
        session.reset();
        SetProfileRegistry(&registry);
    });
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const AtScopeEnd watchClosed([watch] { close(watch); });
    ASSERT_GE(inotify_add_watch(watch, settings.Path().c_str(), IN_MOVED_TO), 0);
    // Replacements of the file since the last call.
    const auto replacements = [watch] {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len && std::string(event->name) == "settings.reg")
                    ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    };

    // Whether the frame had been painted when the file was first replaced.
    struct PaintSeen : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    frameBuilt = [&paints](CMainFrame& frame) { frame.installEventFilter(&paints); };
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(replacements(), 0) << "written before the window could appear";
    int written = 0;
    ASSERT_TRUE(PumpEventsUntil([&] { return (written += replacements()) > 0; }));
    EXPECT_TRUE(paints.painted);
    EXPECT_EQ(written, 1);
    Registry reread(settings.File("settings.reg"));
    EXPECT_EQ(reread.Serialize(), onDisk.Serialize()) << "every start-up value is in the file";
    ASSERT_TRUE(Close());
    EXPECT_EQ(replacements(), 1);
    registryBack.Now();
}

// The settings folder replaced by a file while the program runs (a folder
// no user can write into, root included): start-up's write of the settings
// fails without a word; at the run's end the program tells once that the
// settings could not be saved, with the cause, and ends all the same,
// having written nothing. When the folder is back before the window
// closes, the close writes the whole tree and nothing is told.
TEST_F(AppStart, SettingsThatCouldNotBeSavedAreToldOnceAtTheEnd)
{
    AddUser("Default", "Default");
    struct Case {
        const char* name;
        bool folderBack; // the folder is put back before the window closes
    };
    for (const Case& c : {Case{"the folder gone until the end", false}, Case{"the folder back before the close", true}}) {
        SCOPED_TRACE(c.name);
        TempDir home;
        const std::string folder = home.File("meroedit");
        const std::string away = home.File("away");
        const std::string file = folder + "/" + Registry::kFileName;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        Registry onDisk(file);
        ASSERT_TRUE(onDisk.Deserialize(registry.Serialize()));
        ASSERT_TRUE(onDisk.Flush());
        const std::string before = FileText(file);
        SetProfileRegistry(&onDisk);
        AtScopeEnd registryBack([this] {
            session.reset();
            SetProfileRegistry(&registry);
        });
        const auto isNotice = [](const ScriptedPrompt::Question& q) {
            return q.text.starts_with("The settings could not be saved");
        };
        const auto told = [&] { return std::count_if(prompt.asked.begin(), prompt.asked.end(), isNotice); };

        prompt.asked.clear();
        ASSERT_TRUE(Start({}));
        ASSERT_EQ(::rename(folder.c_str(), away.c_str()), 0);
        WriteTextFile(folder, "not a folder");
        ASSERT_TRUE(PumpEventsUntil([&] { return !onDisk.LastError().empty(); })) << "start-up wrote nothing";
        EXPECT_EQ(told(), 0) << "told while the run goes on";
        if (c.folderBack) {
            ASSERT_EQ(::unlink(folder.c_str()), 0);
            ASSERT_EQ(::rename(away.c_str(), folder.c_str()), 0);
        }
        Frame().resize(Frame().size() + QSize(40, 30)); // a window place to keep
        ASSERT_TRUE(Close());
        session->Finish();

        if (c.folderBack) {
            EXPECT_EQ(told(), 0);
            EXPECT_EQ(Registry(file).Serialize(), onDisk.Serialize()) << "the close wrote the whole tree";
        } else {
            ASSERT_EQ(told(), 1);
            const std::string cause = "Could not use the settings folder " + folder + ": " + std::strerror(ENOTDIR);
            EXPECT_EQ(onDisk.LastError(), cause);
            const auto shown = std::find_if(prompt.asked.begin(), prompt.asked.end(), isNotice);
            EXPECT_EQ(shown->text, FormatText(kSettingsNotSavedText, {cause}));
            EXPECT_EQ(shown->icon, PromptIcon::Warning);
            EXPECT_EQ(FileText(folder), "not a folder");
            EXPECT_EQ(FileText(away + "/" + Registry::kFileName), before) << "written where it was not asked";
        }
        EXPECT_EQ(session->ExitCode(), 0);
    }
}

// What another program left on the clipboard is asked about once the
// window is up, not while start-up makes the frame: an owner that never
// answers holds the first window up by nothing. Paste then follows what
// the clipboard holds.
TEST_F(AppStart, TheClipboardIsAskedAboutOnceTheWindowIsUp)
{
    AddUser("Default", "Default");
    auto questions = std::make_shared<int>(0);
    auto* data = new CountingMimeData(questions, false);
    data->setData(ClipboardFormatMimeType(RegisterClipboardFormats().IdOf(KeypanelFormatName(0))),
                  QByteArray(16, '\0'));
    QGuiApplication::clipboard()->setMimeData(data);
    const AtScopeEnd clipboardBack([] { QGuiApplication::clipboard()->clear(); });
    // A new process has no watch yet: start-up makes its first.
    delete &ClipboardWatch::Instance();
    *questions = 0;

    // The questions asked by the frame's first paint.
    struct FirstPaint : QObject {
        const int* questions = nullptr;
        int asked = -1;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && asked < 0)
                asked = *questions;
            return false;
        }
    } firstPaint;
    firstPaint.questions = questions.get();
    frameBuilt = [&firstPaint](CMainFrame& frame) { frame.installEventFilter(&firstPaint); };
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(PumpEventsUntil([&] { return firstPaint.asked >= 0; }));
    EXPECT_EQ(firstPaint.asked, 0) << "asked before the window was painted";
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().IsCommandAvailable(kCmdPaste); }))
        << "the block on the clipboard was never learned of";
    EXPECT_EQ(*questions, 1);
    Frame().removeEventFilter(&firstPaint);
}

TEST_F(AppStart, ExitEndsTheProgramWhileTheHelpWindowIsOpen)
{
    AddUser("Default", "Default");
    ASSERT_TRUE(Start({}));
    Frame().OnCommand(kCmdHelpTopics);
    QApplication::processEvents();
    const CAppHelp* help = TheAppHelp();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->Viewer() && help->Viewer()->isVisible());

    // File > Exit > OK once the program runs its main loop, as main runs it;
    // the question is the program's own message box, with its own loop.
    MessageBoxPrompt boxes(&Frame());
    UserPrompt* scripted = SetCurrentPrompt(&boxes);
    bool asked = false;
    WhenModal([&asked](QWidget* window) {
        auto* box = qobject_cast<CMessageBoxEx*>(window);
        ASSERT_NE(box, nullptr);
        asked = true;
        box->Button(MsgBox::kIdOk)->click();
    });
    QTimer::singleShot(0, &Frame(), [this] { Frame().OnCommand(kCmdExit); });
    bool stillRunning = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&stillRunning] {
        stillRunning = true;
        QCoreApplication::exit(1);
    });
    guard.start(kEndGuardMs);
    const int rc = QApplication::exec();
    guard.stop();
    SetCurrentPrompt(scripted);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(stillRunning) << "the program went on running after File > Exit";
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_FALSE(help->Viewer()->isVisible());

    // A cancelled Exit ends nothing.
    session.reset();
    ASSERT_TRUE(Start({}));
    prompt.Answer(AnswerCancel);
    Frame().OnCommand(kCmdExit);
    QApplication::processEvents();
    ASSERT_TRUE(Frame().isVisible());
    QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 2) << "the loop ran on after the cancelled Exit";
}

// Without XDG_RUNTIME_DIR, a lock file another user left in the shared
// temporary folder (or anything else under its name) does not stop the
// start-up; the session's own lock still refuses a second session.
TEST_F(AppStart, ALockLeftInTheSharedTemporaryFolderRefusesNothing)
{
    AddUser("Default", "Default");
    TempDir shared;
    TempDir home;
    ScopedEnv env;
    env.Unset("XDG_RUNTIME_DIR");
    env.Set("TMPDIR", shared.Path());
    env.Set("MEROEDIT_CONFIG_DIR", home.File("meroedit"));
    ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);
    const std::string stale = shared.File(IntercomLockName("Default") + ".lock");
    const std::string other = shared.File("elsewhere");
    struct Plant {
        const char* name;
        std::function<bool()> make;
    };
    const Plant plants[] = {
        // Refuses this user unless it runs with every right.
        {"another user's read-only lock file", [&] { std::ofstream(stale).put('x'); return ::chmod(stale.c_str(), 0400) == 0; }},
        {"a folder", [&] { return ::mkdir(stale.c_str(), 0700) == 0; }},
        {"a link", [&] { return ::symlink(other.c_str(), stale.c_str()) == 0; }},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.name);
        std::filesystem::remove_all(stale);
        ASSERT_TRUE(plant.make());
        prompt.asked.clear();
        ASSERT_TRUE(Start({}));
        EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
        EXPECT_TRUE(Frame().isVisible());

        ExpectASecondSessionRefused();
        session.reset();
        Reset();
    }
}

// The session's lock is in the user's settings folder whatever the
// environment: a settings folder with group write (a umask of 002) starts,
// a session with XDG_RUNTIME_DIR and one without meet each other's lock,
// and a lock folder that is not the user's alone stops the start-up with a
// message that names it. Without HOME or another folder named, the settings
// folder is the program's own in the shared temporary folder: made private
// to the user, and one that is not the user's alone stops the start-up by
// name in the same way, its settings unread, nothing written into it or
// where a link at its name leads.
TEST_F(AppStart, TheSessionLockFolderIsTheUsersWhateverTheEnvironment)
{
    AddUser("Default", "Default");
    TempDir home;
    TempDir runtime;
    TempDir elsewhere;
    TempDir shared;
    TempDir theirs;
    ScopedEnv env;
    const std::string settings = home.File("meroedit");
    const std::string locks = settings + "/locks";
    const std::string own = shared.File("meroedit-" + std::to_string(::geteuid()));
    ASSERT_EQ(::chmod(runtime.Path().c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);
    env.Set("TMPDIR", shared.Path());
    const auto nameSettings = [&](bool named) {
        if (named) {
            env.Set("MEROEDIT_CONFIG_DIR", settings);
            return;
        }
        for (const char* name : {"MEROEDIT_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"})
            env.Unset(name);
    };
    const auto useRuntime = [&](bool use) {
        if (use)
            env.Set("XDG_RUNTIME_DIR", runtime.Path());
        else
            env.Unset("XDG_RUNTIME_DIR");
    };
    // Settings someone else left for the session to find.
    Registry planted;
    planted.SetString("Planted", "Left", "by another user");
    const std::string plantedText = planted.Serialize();
    const auto plantIn = [&](const std::string& folder) {
        return static_cast<bool>(std::ofstream(folder + "/" + Registry::kFileName, std::ios::binary) << plantedText);
    };
    const auto ownFolder = [&](mode_t mode) {
        return ::mkdir(own.c_str(), 0700) == 0 && ::chmod(own.c_str(), mode) == 0 && plantIn(own);
    };
    const auto holdsOnlyThePlantedSettings = [&](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{Registry::kFileName}) << folder;
        std::ifstream in(folder + "/" + Registry::kFileName, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), plantedText) << folder;
    };
    struct Case {
        const char* name;
        bool named;         // a settings folder is named; else the program's own
        bool runtimeFirst;  // the session started has XDG_RUNTIME_DIR
        bool runtimeSecond; // the second session has it
        std::function<bool()> plant;
        const char* refusal;    // the cause when the start-up stops
        bool givesAway = false; // the plant gives a folder to another user
    };
    const Case cases[] = {
        {"a settings folder with group write", true, false, false,
         [&] { return ::chmod(settings.c_str(), 0775) == 0; }, nullptr},
        {"the first with a runtime folder", true, true, false, [] { return true; }, nullptr},
        {"the second with a runtime folder", true, false, true, [] { return true; }, nullptr},
        {"another user's lock folder", true, false, false,
         [&] { return ::mkdir(locks.c_str(), 0700) == 0 && ::chown(locks.c_str(), kAnotherUser, kAnotherUser) == 0; },
         "it belongs to another user", true},
        {"a link at the lock folder's name", true, false, false,
         [&] { return ::symlink(elsewhere.Path().c_str(), locks.c_str()) == 0; }, "a link is at its name"},
        {"without HOME, the program's own folder", false, false, true, [] { return true; }, nullptr},
        {"without HOME, another user's folder", false, false, false,
         [&] { return ownFolder(0700) && ::chown(own.c_str(), kAnotherUser, kAnotherUser) == 0; },
         "it belongs to another user", true},
        {"without HOME, a folder others may write to", false, false, false, [&] { return ownFolder(0777); },
         "other users may write to it"},
        {"without HOME, a link at its name", false, false, false,
         [&] { return plantIn(theirs.Path()) && ::symlink(theirs.Path().c_str(), own.c_str()) == 0; },
         "a link is at its name"},
    };
    FolderGiveAway giveAway;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.givesAway && !giveAway.Allowed(c.name))
            continue;
        std::filesystem::remove_all(settings);
        std::filesystem::remove_all(own);
        ASSERT_EQ(::mkdir(settings.c_str(), 0700), 0);
        ASSERT_TRUE(c.plant());
        nameSettings(c.named);
        useRuntime(c.runtimeFirst);
        // The program's own folder: the settings tree start-up makes of it,
        // holding the fixture's profile when it may be used.
        std::unique_ptr<Registry> onDisk;
        const AtScopeEnd registryBack([this] {
            session.reset();
            SetProfileRegistry(&registry);
        });
        if (!c.named) {
            onDisk = Registry::OpenSettings();
            EXPECT_FALSE(onDisk->KeyExists("Planted")) << "settings read from a folder not the user's alone";
            ASSERT_TRUE(onDisk->Deserialize(registry.Serialize()));
            SetProfileRegistry(onDisk.get());
        }
        prompt.asked.clear();
        const bool started = Start({});
        const std::string& refused = c.named ? locks : own;
        if (c.refusal) {
            EXPECT_FALSE(started);
            EXPECT_EQ(session->ExitCode(), 1);
            ASSERT_EQ(prompt.asked.size(), 1u);
            EXPECT_EQ(prompt.asked[0].text,
                      "Could not take the session lock in the folder " + refused + ": " + c.refusal + ".");
        } else {
            ASSERT_TRUE(started);
            EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
            EXPECT_TRUE(Frame().isVisible());
            // Whichever of the two has the runtime folder.
            useRuntime(c.runtimeSecond);
            ExpectASecondSessionRefused();
        }
        session.reset();
        Reset();
        if (!c.named) {
            struct stat st {};
            ASSERT_EQ(::lstat(own.c_str(), &st), 0);
            if (!c.refusal) {
                EXPECT_EQ(st.st_mode & 07777, 0700u);
            } else if (S_ISLNK(st.st_mode)) {
                holdsOnlyThePlantedSettings(theirs.Path());
            } else {
                holdsOnlyThePlantedSettings(own);
            }
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path())) << "a lock was made through the link";
    giveAway.Report();
}

TEST_F(AppStart, WarningsThatLoseChangesDefaultToCancel)
{
    AddUser("Default", "Default");
    ASSERT_TRUE(Start({}));
    Doc().m_ifbAlphas.Get(2)->SetText("EDIT", 4, 0, 1);
    ASSERT_TRUE(Doc().HasPendingChanges());
    // Nobody answers: each question takes its default button.
    const std::vector<std::function<void()>> commands = {
        [&] { Frame().close(); },
        [&] { Frame().OnCommand(kCmdFileNew); },
        [&] { Frame().OnCommand(kCmdFileOpen); },
        [&] { Frame().OnCommand(kCmdChangeUser); },
    };
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        prompt.asked.clear();
        commands[i]();
        QApplication::processEvents();
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_NE(prompt.asked[0].text.find("will be lost"), std::string::npos) << prompt.asked[0].text;
        EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::OkCancel);
        EXPECT_EQ(prompt.asked[0].defaultButton, 1);
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_TRUE(Doc().HasPendingChanges());
    }
}

TEST_F(AppStart, IntercomConfigurationOkForgetsTheFile)
{
    AddUser("Default", "Default");
    for (const bool confirmName : {true, false}) {
        SCOPED_TRACE(confirmName);
        Set(UserKeyOf("Default", "Default") + "\\general", "ConfirmSaveFileName", confirmName ? "Y" : "N");
        ASSERT_TRUE(Start({}));
        Doc().m_ifbAlphas.Get(2)->SetText("SAVD", 4, 0, 1);
        const std::string path = files.File(confirmName ? "first.mro" : "second.mro");
        {
            ModalScript script;
            script.Pick(path);
            Frame().SaveCommand(false, true);
            ASSERT_TRUE(script.Done());
        }
        ASSERT_TRUE(Frame().IsFileNamed());
        const std::vector<uint8_t> saved = FileBytes(path);

        prompt.Answer(AnswerOk); // the warning that the configuration changes the setup
        {
            ModalScript script;
            script.Then([](QWidget* w) {
                auto* sheet = qobject_cast<CConfigurationSheet*>(w);
                if (!sheet)
                    return false;
                sheet->Button(CZunPropertySheet::kIdOk)->click();
                return true;
            });
            Frame().OnCommand(kCmdIntercomConfiguration);
            ASSERT_TRUE(script.Done());
        }
        EXPECT_FALSE(Frame().IsFileNamed());
        EXPECT_EQ(Frame().FilePath(), "Untitled");
        EXPECT_NE(Frame().windowTitle().indexOf(QStringLiteral("[Untitled]")), -1);

        // Save asks for a name; the file opened before keeps its bytes.
        Doc().m_ifbAlphas.Get(2)->SetText("NEW!", 4, 0, 1);
        {
            ModalScript script;
            script.CancelPicker();
            Frame().SaveCommand(false, false);
            EXPECT_TRUE(script.Done());
            ASSERT_EQ(script.titles.size(), 1u);
        }
        EXPECT_EQ(FileBytes(path), saved);
        session.reset();
        prompt.asked.clear();
    }
}

// Options > Intercom Configuration, the party line count typed as 0 and
// Apply: a view that shows party lines, Party Line Gains as the Party Line
// view, gives way to the keypanel view; Crosspoint Gains, which shows none,
// stays.
TEST_F(AppStart, ApplyWithoutPartyLinesLeavesTheViewsThatShowThem)
{
    AddUser("Default", "Default");
    constexpr int kCmdPartyLines = 32775;
    constexpr int kPartyLineRow = 10;
    struct Case {
        const char* name;
        int command; // opens the view
        int viewKind;
        int viewKindAfter;
    };
    const Case cases[] = {
        {"Party Line Gains", kCmdPLGains, 24, kViewKindKeypanel},
        {"Party Line", kCmdPartyLines, 1, kViewKindKeypanel},
        {"Crosspoint Gains", kCmdXptGains, 23, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start({}));
        ASSERT_GT(CIntercom::Current().numPartyLines, 0);
        QAction* open = MenuAction(Frame(), c.command);
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->isEnabled());
        open->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Frame().CurrentViewKind(), c.viewKind);

        prompt.Answer(AnswerOk); // the command's warning of a mismatch with the intercom
        prompt.Answer(AnswerOk); // Apply's warning that a new setup begins
        prompt.Answer(AnswerNo); // not the profile's default
        bool applied = false;
        const ModalWatchScope sheetRun(WhenModal([&applied](QWidget* w) {
            auto* sheet = qobject_cast<CConfigurationSheet*>(w);
            ASSERT_NE(sheet, nullptr);
            QLineEdit* partyLines = sheet->Resources()->RowEdit(kPartyLineRow);
            partyLines->setFocus();
            partyLines->selectAll();
            QTest::keyClicks(partyLines, QStringLiteral("0"));
            QTest::mouseClick(sheet->Button(CZunPropertySheet::kIdOk), Qt::LeftButton);
            applied = !sheet->isVisible();
            if (!applied)
                sheet->reject();
        }));
        ChooseByLetters(Frame(), QStringLiteral("O&ptions"), kCmdIntercomConfiguration);
        ASSERT_TRUE(applied);
        EXPECT_EQ(CIntercom::Current().numPartyLines, 0);
        EXPECT_EQ(Frame().CurrentViewKind(), c.viewKindAfter);
        EXPECT_EQ(prompt.asked.size(), 3u);
        session.reset();
        Reset();
        prompt.asked.clear();
    }
}

TEST_F(AppStart, FileModeConfigurationKeepsTheTrunkedMatrices)
{
    AddUser("Default", "Default");
    ASSERT_TRUE(Start({}));
    // Start-up made the trunked matrices' names.
    const int matrices = CIntercom::Current().maxMatrices;
    ASSERT_GT(Doc().m_matrixAlphas.GetSize(), matrices);
    // What an ONLINE session left: a trunked matrix's name and its mark.
    ASSERT_NE(Doc().m_matrixAlphas.Get(4), nullptr);
    Doc().m_matrixAlphas.Get(4)->SetText("TRK3", 4, 0, 1);
    Doc().m_definedMatrices.SetAt(3, true);

    prompt.Answer(AnswerOk); // the warning that the configuration changes the setup
    ModalScript script;
    script.Then([](QWidget* w) {
        auto* sheet = qobject_cast<CConfigurationSheet*>(w);
        if (!sheet)
            return false;
        sheet->Button(CZunPropertySheet::kIdOk)->click();
        return true;
    });
    Frame().OnCommand(kCmdIntercomConfiguration);
    ASSERT_TRUE(script.Done());
    ASSERT_NE(Doc().m_matrixAlphas.Get(4), nullptr);
    EXPECT_EQ(Doc().m_matrixAlphas.Get(4)->GetText(4, 0), "TRK3");
    EXPECT_EQ(Doc().IsMatrixDefined(3), 1);
}

TEST_F(AppStart, PreferencesApplyAndOkRefreshTheView)
{
    AddUser("Default", "Default");
    ASSERT_TRUE(Start({}));
    // A view the sheet has not refreshed yet carries the mark.
    const auto mark = [&] { Frame().ActiveView()->setProperty("seen", true); };
    const auto refreshed = [&] { return Frame().ActiveView() && !Frame().ActiveView()->property("seen").toBool(); };
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "Apply" : "OK");
        ASSERT_NE(Frame().ActiveView(), nullptr);
        mark();
        bool refreshedByApply = false;
        WhenModal([&](QWidget* w) {
            auto* sheet = qobject_cast<CPreferencesSheet*>(w);
            ASSERT_NE(sheet, nullptr);
            if (apply) {
                // A changed box makes Apply available.
                for (CZunCheckBox* box : sheet->findChildren<CZunCheckBox*>())
                    if (box->isVisible() && box->isEnabled()) {
                        box->click();
                        break;
                    }
                ASSERT_TRUE(sheet->Button(CZunPropertySheet::kIdApplyNow)->isEnabled());
                sheet->Button(CZunPropertySheet::kIdApplyNow)->click();
                refreshedByApply = refreshed();
                sheet->reject();
                return;
            }
            sheet->Button(CZunPropertySheet::kIdOk)->click();
        });
        Frame().OnCommand(kCmdPreferences);
        if (apply) {
            EXPECT_TRUE(refreshedByApply);
        }
        EXPECT_TRUE(refreshed());
        EXPECT_EQ(Frame().CurrentViewKind(), kViewKindKeypanel);
    }
}

TEST_F(AppStart, LoginDialogShowsTheUserAndCancelWorksOnInFileMode)
{
    AddUser("Default", "ann");
    AddUser("Default", "bob");
    ASSERT_TRUE(Start({"/u", "ann"}));
    CMainFrame& frame = Frame();
    // The first tick of a start without auto-connect settles FILE mode.
    ASSERT_TRUE(PumpEventsUntil([&] { return !frame.FirstTickSwitchesToFile(); }));
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        frame.Mode().appMode = kAppModeOnline;
        WhenModal([ok](QWidget* window) {
            auto* dialog = qobject_cast<CDlgEditUser*>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Login"));
            EXPECT_TRUE(dialog->NameEdit()->isReadOnly());
            EXPECT_EQ(dialog->NameEdit()->text(), QStringLiteral("ann"));
            EXPECT_TRUE(dialog->OkButton()->isEnabled());
            EXPECT_TRUE(dialog->RememberBox()->isVisible());
            SaveScreenshot(*dialog, QStringLiteral("login-at-start"));
            if (!ok) {
                dialog->reject();
                return;
            }
            dialog->PasswordEdit()->setText(QStringLiteral("s3cret"));
            dialog->accept();
        });
        frame.OnLogin();
        EXPECT_EQ(frame.Mode().appMode, ok ? kAppModeOnline : kAppModeFile);
        if (ok) {
            EXPECT_EQ(CurrentLogin().record.GetPassword(), "s3cret");
        }
    }
}

namespace {

constexpr int kCmdSaveAs = 32823;

// The description a setup file's sizing block gives, read as Open reads it
// into a scratch copy of the one in use; none when the file cannot be read.
std::optional<CIntercom> DescribedBy(const std::string& path, const std::function<void(CIntercom&)>& clear = {})
{
    SetupFileReader file;
    SetupFileHeaderInfo header;
    if (!file.Open(path) || !ReadSetupFileHeader(file, header))
        return std::nullopt;
    CIntercom described = CIntercom::Current();
    if (clear)
        clear(described);
    if (!ReadFinalSizing(file, described))
        return std::nullopt;
    return described;
}

// The gain figures a setup file describes, read as Open reads them, into a
// scratch description whose figures start at 0: all 0 when the file cannot
// be read so far or describes nothing.
struct DescribedGains {
    int topCrosspointLevel = 0;
    int unityInputTrim = 0;
    int unityOutputTrim = 0;
    friend bool operator==(const DescribedGains&, const DescribedGains&) = default;
};

DescribedGains GainsDescribedBy(const std::string& path)
{
    const auto described = DescribedBy(path, [](CIntercom& icom) {
        icom.maxCrosspointLevel = icom.unityInputTrim = icom.unityOutputTrim = 0;
    });
    if (!described)
        return {};
    return {described->maxCrosspointLevel, described->unityInputTrim, described->unityOutputTrim};
}

DescribedGains GainsInUse()
{
    const CIntercom& icom = CIntercom::Current();
    return {icom.maxCrosspointLevel, icom.unityInputTrim, icom.unityOutputTrim};
}

// A copy of a setup file whose configuration block has other values in the
// low bytes of some of its words: the unity trims (the 49th and 50th words)
// or the top crosspoint level (the 53rd).
constexpr size_t kUnityInputTrimLowByte = 97;
constexpr size_t kUnityOutputTrimLowByte = 99;
constexpr size_t kTopCrosspointLevelLowByte = 105;
void CopyWithConfiguration(const std::string& from, const std::string& to,
                           std::initializer_list<std::pair<size_t, uint8_t>> lowBytes)
{
    constexpr uint16_t kSizingSignature = 84;
    std::vector<uint8_t> bytes = FileBytes(from);
    const std::vector<FileBlock> blocks = ListBlocks(bytes);
    const FileBlock* sizing = FindBlock(blocks, kSizingSignature);
    ASSERT_NE(sizing, nullptr);
    ASSERT_EQ(sizing->present, 1);
    const size_t record = sizing->offset + kSetupBlockHeaderSize + BitmapBytes(1);
    for (const auto& [at, value] : lowBytes)
        bytes.at(record + at) = value;
    PutBytes(to, bytes);
}

// The family flags of a description: VIRN, MERO, RN9X, MERO slave, DALVEX.
using Family = std::array<int32_t, 5>;
Family FamilyOf(const CIntercom& icom)
{
    return {icom.isVirn, icom.isMero, icom.isRn9x, icom.isMeroSlave, icom.isDalvex};
}

} // namespace

// Setup files whose configuration is not the profile's: one whose top
// crosspoint level (255) is beyond the profile's gain table, where the
// profile's load keeps it (27), and whose IFB priorities are not the
// profile's; then one that differs from it only in its unity trims; then
// one of other unity trims whose top level is the one the profile's 255
// loads as. File > Open over the file's configuration asks "Select Intercom
// Configuration"; once OK kept it and made it the default, a further Open
// (and New) asks no more. The file's own figures are what the program keeps
// and what Save As writes; the profile keeps its top level of 255.
TEST_F(AppStart, AConfigurationMadeTheDefaultIsNotAskedForAgain)
{
    const std::string small = CorpusFile("SetupFile/small.mro");
    const std::string trims = files.File("trims.mro");
    CopyWithConfiguration(small, trims, {{kUnityInputTrimLowByte, 200}, {kUnityOutputTrimLowByte, 185}});
    const DescribedGains smallGains = GainsDescribedBy(small);
    ASSERT_EQ(smallGains.topCrosspointLevel, 255);
    const DescribedGains trimsGains{255, 200, 185};
    ASSERT_EQ(GainsDescribedBy(trims), trimsGains);
    ASSERT_NE(smallGains, trimsGains);
    const std::string loadedTop = files.File("loaded-top.mro");
    constexpr uint8_t kLoadedTopLevel = 27;
    CopyWithConfiguration(small, loadedTop, {{kTopCrosspointLevelLowByte, kLoadedTopLevel}});
    const DescribedGains loadedTopGains{kLoadedTopLevel, smallGains.unityInputTrim, smallGains.unityOutputTrim};
    ASSERT_EQ(GainsDescribedBy(loadedTop), loadedTopGains);
    AddIntercom("Default");
    AddUser("Default", "Default");
    Set(UserKeyOf("Default", "Default") + "\\alphas", "AutoCheckDuplicateAlphas", "N");
    registry.SetInt(std::string(kProfileRoot) + "\\" + IntercomKeyOf("Default") + "\\priorities", "MaxIFBPriority", 4);
    ASSERT_TRUE(Start({}));
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    ASSERT_NE(CIntercom::Current().maxCrosspointLevel, 255) << "the profile's level, kept in its gain table";

    // Answers what a command brings up; counts the configuration question.
    int asked = 0;
    const auto answer = [&](const std::string& path) {
        return [&asked, path](QWidget* w) {
            if (auto* question = qobject_cast<CDlgIcomSizeConfirm*>(w)) {
                ++asked;
                EXPECT_TRUE(question->UseCurrentButton()->isChecked());
                EXPECT_TRUE(question->MakeDefaultBox()->isChecked());
                question->accept();
            } else if (auto* description = qobject_cast<CDlgFileDescription*>(w)) {
                description->accept();
            } else if (auto* picker = qobject_cast<CDlgFilePicker*>(w)) {
                picker->selectFile(QString::fromStdString(path));
                picker->QDialog::accept();
            } else {
                return false;
            }
            return true;
        };
    };
    struct File {
        const char* name;
        std::string path;
        DescribedGains gains;
    };
    const File fileRows[] = {
        {"a top crosspoint level beyond the gain table, other IFB priorities", small, smallGains},
        {"other unity trims than the default made of the file before", trims, trimsGains},
        {"the top level the profile's loads as, other unity trims", loadedTop, loadedTopGains},
    };
    struct Step {
        const char* name;
        int asked; // configuration questions the command brings up
    };
    const Step steps[] = {
        {"the first Open: the default configuration in use", 0},
        {"Open over the file's configuration", 1},
        {"Open once it was made the default", 0},
    };
    for (const File& file : fileRows) {
        SCOPED_TRACE(file.name);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            asked = 0;
            ModalScript script;
            script.Then(answer(file.path)).Then(answer(file.path)).Then(answer(file.path));
            ChooseByLetters(Frame(), QStringLiteral("&File"), kCmdFileOpen);
            EXPECT_EQ(asked, step.asked);
            EXPECT_EQ(Frame().FilePath(), file.path);
            EXPECT_EQ(GainsInUse(), file.gains);
        }
        EXPECT_EQ(registry.GetInt(std::string(kProfileRoot) + "\\" + IntercomKeyOf("Default") + "\\gains",
                                  "MaxCrosspointVolume"),
                  255);

        const std::string saved = files.File("saved.mro");
        {
            ModalScript script;
            script.Then(answer(saved));
            ChooseByLetters(Frame(), QStringLiteral("&File"), 32823); // Save As
            EXPECT_TRUE(script.Done());
        }
        EXPECT_EQ(GainsDescribedBy(saved), file.gains);

        asked = 0;
        {
            ModalScript script;
            script.Then(answer(""));
            ChooseByLetters(Frame(), QStringLiteral("&File"), kCmdFileNew);
        }
        EXPECT_EQ(asked, 0) << "New asks no more either";
        EXPECT_EQ(GainsInUse(), file.gains);
    }
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
}

// A setup file that describes an RN9X, in a configuration other than the
// profile's: once it is open, New answered "Use Default Configuration" loads
// the profile's description, which is of one family (MERO), never MERO
// beside the file's RN9X.
TEST_F(AppStart, TheDefaultConfigurationAfterAnRN9XFileIsOfOneFamily)
{
    constexpr uint16_t kSigSizing = 84;
    constexpr size_t kFamilyWords = 108; // VIRN, MERO, RN9X, MERO slave, DALVEX
    const Family rn9x{0, 0, 1, 0, 0};
    const std::string path = files.File("rn9x.mro");
    std::vector<uint8_t> bytes = FileBytes(CorpusFile("SetupFile/small.mro"));
    const std::vector<FileBlock> blocks = ListBlocks(bytes);
    const FileBlock* sizing = FindBlock(blocks, kSigSizing);
    ASSERT_NE(sizing, nullptr);
    const size_t familyAt = sizing->offset + kSetupBlockHeaderSize + BitmapBytes(1) + kFamilyWords;
    for (size_t i = 0; i < rn9x.size(); ++i) {
        bytes.at(familyAt + 2 * i) = 0;
        bytes.at(familyAt + 2 * i + 1) = uint8_t(rn9x[i]);
    }
    PutBytes(path, bytes);
    ASSERT_EQ(FamilyOf(DescribedBy(path).value()), rn9x);

    AddIntercom("Default");
    AddUser("Default", "Default");
    Set(UserKeyOf("Default", "Default") + "\\alphas", "AutoCheckDuplicateAlphas", "N");
    ASSERT_TRUE(Start({}));
    {
        ModalScript script;
        script.Pick(path);
        ChooseByLetters(Frame(), QStringLiteral("&File"), kCmdFileOpen);
        ASSERT_TRUE(script.Done());
    }
    ASSERT_EQ(Frame().FilePath(), path);
    ASSERT_EQ(FamilyOf(CIntercom::Current()), rn9x);

    bool asked = false;
    {
        ModalScript script;
        script.Accept<CDlgIcomSizeConfirm>([&asked](CDlgIcomSizeConfirm& question) {
            asked = true;
            question.UseDefaultButton()->click();
        });
        ChooseByLetters(Frame(), QStringLiteral("&File"), kCmdFileNew);
    }
    ASSERT_TRUE(asked) << "the file's configuration is not the profile's";
    EXPECT_EQ(FamilyOf(CIntercom::Current()), (Family{0, 1, 0, 0, 0}));
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
}

// ---- over UDP against the intercom emulator ----

// The emulator on 127.0.0.1 and a profile whose link points at it; the
// frame the start-up builds gets the emulator's port and short timings.
class AppStartUdp : public AppStart {
protected:
    AppStartUdp() : emu(Options())
    {
        std::string error;
        EXPECT_TRUE(emu.StartUdp(0, &error)) << error;
        AddIntercom("Default", "NET");
        SetAddress("127.0.0.1");
        AddUser("Default", "Default");
        AddUser("Default", "ann");
        frameBuilt = [this](CMainFrame& frame) {
            frame.Comm()->SetRemoteUdpPort(emu.Port());
            CommTimings timings;
            timings.period = std::chrono::milliseconds(200);
            timings.afterFinishStatus = std::chrono::milliseconds(1);
            frame.Comm()->SetTimings(timings);
        };
    }
    static EmuOptions Options()
    {
        EmuOptions options;
        options.passwordMask = kPasswordScrambleMask;
        return options;
    }
    void SetAddress(const std::string& address)
    {
        const std::string section = IntercomKeyOf("Default") + "\\" + ConnKey::kSection;
        Set(section, ConnKey::kNetAddress, address);
        Set(section, ConnKey::kPartnerAddress, "");
        Set(section, ConnKey::kConnectToPartner, "N");
    }
    void AutoConnect(const std::string& user)
    {
        Set(UserKeyOf("Default", user) + "\\startup", "AutoConnectAtStart", "Y");
    }
    // The frame the start-up builds gets the emulator's port and keeps the
    // link's own timings.
    void KeepLinkTimings()
    {
        frameBuilt = [this](CMainFrame& frame) { frame.Comm()->SetRemoteUdpPort(emu.Port()); };
    }
    // The polls (the connect byte) the emulator hears over a few seconds of
    // the window thread's running, and the most a link that polls once per
    // period (1000 ms) may send meanwhile: twice as many, and a few more.
    struct PollCount {
        size_t polls = 0;
        size_t ceiling = 0;
    };
    PollCount CountPolls()
    {
        constexpr auto kPeriod = std::chrono::milliseconds(1000);
        emu.ClearReceived();
        const auto start = std::chrono::steady_clock::now();
        PumpEventsUntil([] { return false; }, 3s);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        PollCount count;
        for (const EmuFrame& f : emu.ReceivedFrames(219))
            if (f.data.size() == 1 && (f.data[0] == 0x9E || f.data[0] == 0xAD))
                ++count.polls;
        count.ceiling = 2 * size_t(elapsed / kPeriod) + 3;
        return count;
    }
    // Cancels each connection-lost dialog that opens, once the polls while
    // it is open have been counted.
    std::unique_ptr<WindowShownWatch> CancelLostDialogs(int& lost, std::vector<PollCount>& counts)
    {
        auto counting = std::make_shared<bool>(false);
        return std::make_unique<WindowShownWatch>([this, &lost, &counts, counting] {
            auto* status = qobject_cast<CDlgIcomStatus*>(QApplication::activeModalWidget());
            if (*counting || !status || !status->isVisible())
                return;
            *counting = true;
            ++lost;
            counts.push_back(CountPolls());
            status->CancelButton()->click();
            *counting = false;
        });
    }
    bool Online()
    {
        return PumpEventsUntil([&] {
            return Frame().AppMode() == kAppModeOnline && Frame().Comm()->GetState() == kStateOnline &&
                   !Frame().Comm()->IsStartup() && !Frame().Comm()->HasPendingUploadRequests();
        }, 60s);
    }
    // The intercom took the login and the session serves reads again:
    // Refresh sends it more than polls and logins. A user whose rights
    // withhold Refresh has the view's own reads to show it.
    void ExpectLoginTakenAndReads(bool refresh = true)
    {
        constexpr int kCmdRefresh = 32873;
        constexpr int kPollCode = 219;
        constexpr int kLoginCode = 257;
        ASSERT_TRUE(PumpEventsUntil([] { return ProgramReplyFlags().loggedIn.load(); }, 60s)) << "no login taken";
        EXPECT_FALSE(emu.InAuthMode());
        EXPECT_EQ(Frame().AppMode(), kAppModeOnline);
        emu.ClearReceived();
        if (refresh)
            Frame().Action(kCmdRefresh)->trigger();
        EXPECT_TRUE(PumpEventsUntil([&] {
            for (const EmuFrame& f : emu.ReceivedFrames())
                if (f.code != kPollCode && f.code != kLoginCode)
                    return true;
            return false;
        }, 30s)) << "the session read nothing";
    }

    IntercomEmulator emu;
};

TEST_F(AppStartUdp, LoginWithARememberedPasswordOrTheDialog)
{
    emu.RequireLogin(true);
    emu.AddUser({"ann", "secret", false, false});
    AutoConnect("ann");
    for (const bool remembered : {true, false}) {
        SCOPED_TRACE(remembered);
        RememberLogin("Default", "ann", remembered ? "secret" : nullptr, false);
        ProgramReplyFlags().loggedIn = false;
        int dialogs = 0;
        QString shownName;
        bool okEnabled = false;
        // The user selection may show on the way (it accepts the given user by
        // itself); the act waits for the login dialog.
        std::function<void(QWidget*)> login = [&](QWidget* w) {
            auto* dialog = qobject_cast<CDlgEditUser*>(w);
            if (!dialog) {
                WhenModal(login);
                return;
            }
            ++dialogs;
            shownName = dialog->NameEdit()->text();
            okEnabled = dialog->OkButton()->isEnabled();
            dialog->PasswordEdit()->setText(QStringLiteral("secret"));
            dialog->OkButton()->click();
        };
        if (!remembered)
            WhenModal(login);
        ASSERT_TRUE(Start({"/u", "ann"}));
        ASSERT_TRUE(PumpEventsUntil([] { return ProgramReplyFlags().loggedIn.load(); }, 30s));
        ASSERT_TRUE(Online());
        EXPECT_FALSE(emu.InAuthMode());
        EXPECT_EQ(dialogs, remembered ? 0 : 1);
        if (!remembered) {
            EXPECT_EQ(shownName, QStringLiteral("ann"));
            EXPECT_TRUE(okEnabled);
        }
        session.reset();
        emu.RequireLogin(true);
    }
}

// ONLINE, the intercom starts to demand a login and answers the login the
// program sends too short to read, with the header alone, refuses it
// outright (the link repeats a refused request many times first), or
// answers it with the AUTH flag on bytes that say "accepted": the login
// prompt opens, asking again for the password of that login. It opens
// whatever the user's rights, also after a login the intercom accepted
// with "restrictions required" while no restrictions file is loaded, which
// withholds every command. OK logs in again and the session reads again;
// Cancel, with nothing unsent, works on in FILE mode without a question.
TEST_F(AppStartUdp, LoginAnsweredShortEmptyOrRefusedAsksAgain)
{
    constexpr int kLoginCode = 257;
    constexpr int kCmdRefresh = 32873;
    // Every login reply until the prompt is answered.
    constexpr int kUntilAnswered = 1000000;
    struct Case {
        const char* name;
        EmuFault fault;
        // The user's logins are accepted with "restrictions required".
        bool restricted = false;
    };
    const Case cases[] = {
        {"short", EmuFault(EmuFaultKind::Truncated, kLoginCode).Size(2).Count(kUntilAnswered)},
        {"empty", EmuFault(EmuFaultKind::Truncated, kLoginCode).Size(0).Count(kUntilAnswered)},
        {"refused", EmuFault(EmuFaultKind::Nak, kLoginCode).Count(kUntilAnswered)},
        {"AUTH on an accepted answer", EmuFault(EmuFaultKind::AuthAnswered, kLoginCode).Count(kUntilAnswered)},
        {"refused, restricted", EmuFault(EmuFaultKind::Nak, kLoginCode).Count(kUntilAnswered), true},
        {"AUTH, restricted", EmuFault(EmuFaultKind::AuthAnswered, kLoginCode).Count(kUntilAnswered), true},
    };
    emu.AddUser({"ann", "secret", false, false});
    emu.AddUser({"bob", "secret", false, true});
    AddUser("Default", "bob");
    for (const char* user : {"ann", "bob"})
        AutoConnect(user);
    for (const Case& c : cases) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ok ? ", OK" : ", Cancel"));
            const std::string user = c.restricted ? "bob" : "ann";
            // Stored as the last run left it, a login that demanded
            // restrictions would keep the user from connecting at start.
            RememberLogin("Default", user, "secret", false);
            prompt.asked.clear();
            // The restricted user logs in first, and every command is
            // withheld.
            emu.RequireLogin(c.restricted);
            ASSERT_TRUE(Start({"/u", user}));
            ASSERT_TRUE(Online());
            if (c.restricted) {
                ASSERT_TRUE(PumpEventsUntil([] { return ProgramReplyFlags().loggedIn.load(); }, 30s));
                EXPECT_TRUE(TheRestrictions().IsEnabled());
                EXPECT_FALSE(TheRestrictions().IsLoaded());
                EXPECT_FALSE(Frame().IsCommandAvailable(kCmdRefresh));
            }
            int prompts = 0;
            ModalWatchScope watch(WhenModal([&](QWidget* w) {
                auto* dialog = qobject_cast<CDlgEditUser*>(w);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Login"));
                EXPECT_EQ(dialog->NameEdit()->text().toStdString(), user);
                EXPECT_TRUE(dialog->NameEdit()->isReadOnly());
                ++prompts;
                emu.ClearFaults();
                if (!ok) {
                    dialog->CancelButton()->click();
                    return;
                }
                dialog->PasswordEdit()->setText(QStringLiteral("secret"));
                dialog->OkButton()->click();
            }));
            emu.AddFault(c.fault);
            emu.RequireLogin(true);
            ASSERT_TRUE(PumpEventsUntil([&] { return prompts == 1; }, 30s)) << "no login prompt";
            if (ok) {
                // The login goes again, is taken, and the session serves reads.
                ASSERT_NO_FATAL_FAILURE(ExpectLoginTakenAndReads(!c.restricted));
            } else {
                ASSERT_TRUE(PumpEventsUntil([&] { return Frame().AppMode() == kAppModeFile; }, 30s));
                EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
            }
            EXPECT_EQ(prompts, 1);
            session.reset();
            emu.ClearFaults();
            emu.RequireLogin(false);
            ProgramReplyFlags().loggedIn = false;
            TheRestrictions().Unload();
        }
    }
}

// ONLINE, the intercom starts to demand a login and leaves it unanswered
// until the link gives up on it and connects again: the connection made
// anew sends the login again by itself, it is taken, and the session reads
// again (never polls alone). No login prompt opens.
TEST_F(AppStartUdp, LoginNeverAnsweredGoesAgainOnceTheLinkIsBack)
{
    constexpr int kLoginCode = 257;
    emu.AddUser({"ann", "secret", false, false});
    AutoConnect("ann");
    RememberLogin("Default", "ann", "secret", false);
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(Online());

    // The loss is reported: the intercom answers logins again from then on,
    // and once the dialog says the link is back, OK.
    int losses = 0;
    bool acting = false;
    WindowShownWatch windows([&] {
        QWidget* w = QApplication::activeModalWidget();
        if (acting || !w || !w->isVisible())
            return;
        if (auto* status = qobject_cast<CDlgIcomStatus*>(w)) {
            acting = true;
            ++losses;
            emu.ClearFaults();
            EXPECT_TRUE(PumpEventsUntil([&] { return status->State() == CDlgIcomStatus::kStateRestored; }, 60s));
            status->OkButton()->click();
            acting = false;
        } else if (auto* login = qobject_cast<CDlgEditUser*>(w)) {
            ADD_FAILURE() << "the login prompt opened";
            login->CancelButton()->click();
        }
    });
    emu.AddFault(EmuFault(EmuFaultKind::Drop, kLoginCode).Count(1000000));
    emu.RequireLogin(true);
    ASSERT_TRUE(PumpEventsUntil([&] { return losses == 1; }, 60s)) << "the link never gave up on the login";
    ASSERT_NO_FATAL_FAILURE(ExpectLoginTakenAndReads());
    EXPECT_EQ(losses, 1);
}

// An unsent edit, and the intercom asks for a login the program cannot
// give: Cancel in the login prompt asks before the edit goes. Cancel of the
// question brings the prompt back with the edit still pending; OK of it
// works on in FILE mode with a new setup.
TEST_F(AppStartUdp, LoginCancelAsksBeforeUnsentChangesGo)
{
    emu.AddUser({"ann", "secret", false, false});
    AutoConnect("ann");
    RememberLogin("Default", "ann", "wrong", false);
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(Online());
    Doc().m_ifbAlphas.Get(2)->SetText("EDIT", 4, 0, 1);
    ASSERT_TRUE(Doc().HasPendingChanges());
    prompt.asked.clear();
    prompt.Answer(AnswerCancel);
    prompt.Answer(AnswerOk);

    struct Shown {
        int mode;
        bool pending;
        size_t questions;
    };
    std::vector<Shown> shown;
    WindowShownWatch prompts([&] {
        auto* dialog = qobject_cast<CDlgEditUser*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Login"));
        shown.push_back({Frame().AppMode(), Doc().HasPendingChanges() != 0, prompt.asked.size()});
        dialog->CancelButton()->click();
    });
    emu.RequireLogin(true);
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().AppMode() == kAppModeFile; }, 60s));
    ASSERT_EQ(shown.size(), 2u);
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].mode, kAppModeOnline);
        EXPECT_TRUE(shown[i].pending) << "the edit is still there";
        EXPECT_EQ(shown[i].questions, i) << "the prompt comes back after the question";
    }
    ASSERT_EQ(prompt.asked.size(), 2u);
    for (const auto& asked : prompt.asked) {
        EXPECT_EQ(asked.text, "There are changes that have not been sent to the intercom; they will be lost if you continue.");
        EXPECT_EQ(asked.defaultButton, 1);
    }
    EXPECT_FALSE(Doc().HasPendingChanges());
}

// The login prompt the intercom's refusal opened belongs to ONLINE: the
// intercom falls silent while it is up, "Connection Status" opens over it,
// and its Cancel ends ONLINE. The prompt closes with it: no login goes to
// the intercom, which answers again, from FILE mode.
TEST_F(AppStartUdp, TheLoginPromptClosesWhenTheProgramLeavesOnline)
{
    constexpr int kLoginCode = 257;
    emu.AddUser({"ann", "secret", false, false});
    AutoConnect("ann");
    RememberLogin("Default", "ann", "wrong", false);
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(Online());
    prompt.asked.clear();

    QPointer<CDlgEditUser> login;
    bool prompted = false;
    bool cancelled = false;
    bool stayedUp = false;
    // Should the prompt stay up, the operator answers it as it asks.
    std::optional<ModalWatchScope> answerIt;
    WindowShownWatch windows([&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (auto* dialog = qobject_cast<CDlgEditUser*>(w); dialog && !prompted) {
            prompted = true;
            login = dialog;
            emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
        } else if (auto* status = qobject_cast<CDlgIcomStatus*>(w); status && !cancelled) {
            cancelled = true;
            // The intercom answers again, asking for no login.
            emu.ClearFaults();
            emu.RequireLogin(false);
            emu.ClearReceived();
            answerIt.emplace(ActAfter(5000, &Frame(), [&] {
                if (!login || !login->isVisible())
                    return;
                stayedUp = true;
                login->PasswordEdit()->setText(QStringLiteral("secret"));
                login->OkButton()->click();
            }));
            status->CancelButton()->click();
        }
    });
    emu.RequireLogin(true);
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return cancelled && Frame().AppMode() == kAppModeFile && (!login || !login->isVisible()); }, 60s));
    answerIt.reset();
    EXPECT_TRUE(prompted) << "no login prompt";
    EXPECT_FALSE(stayedUp) << "the login prompt stayed up in FILE mode";
    // Long enough for a login to go out.
    PumpEventsUntil([] { return false; }, 1s);
    EXPECT_TRUE(emu.ReceivedFrames(kLoginCode).empty()) << "a login went out from FILE mode";
    EXPECT_EQ(Frame().AppMode(), kAppModeFile);
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
}

// The one logged-in flag, written by the login's answer, rules the
// Authentication menu: an administrator logs in through the prompt on an
// intercom that requires a login, and Configuration, Change Password and
// Show Connected Users open up; Change Password reaches the intercom; a
// login the intercom refuses later leaves them grey until one is taken.
TEST_F(AppStartUdp, AuthenticationCommandsFollowTheLoginAnswer)
{
    constexpr int kCmdAuthConfiguration = 33030;
    constexpr int kCmdChangePassword = 33039;
    constexpr int kCmdShowConnectedUsers = 33036;
    constexpr int kChangePasswordCode = 260;
    emu.SetHelloStatus(kEmuHelloCapabilities);
    emu.SetReply(93, EmuCapabilityReply({86, 87}));
    emu.AddUser({"ann", "secret", true, false});
    emu.RequireLogin(true);
    AutoConnect("ann");
    RememberLogin("Default", "ann", nullptr, false);

    // The Authentication menu as the operator opens it: which of its three
    // commands are enabled.
    const auto enabled = [&] {
        QAction* top = TopMenu("Au&thentication");
        std::vector<bool> on;
        if (!top || !top->menu())
            return on;
        top->menu()->popup(Frame().mapToGlobal(QPoint(0, 0)));
        for (int id : {kCmdAuthConfiguration, kCmdChangePassword, kCmdShowConnectedUsers}) {
            QAction* item = MenuAction(Frame(), id);
            on.push_back(item && item->isEnabled());
        }
        top->menu()->hide();
        return on;
    };
    const std::vector<bool> allOn{true, true, true};
    const std::vector<bool> allOff{false, false, false};

    // The login prompt: the password typed; the menu as it was while it
    // was open.
    std::vector<std::vector<bool>> whilePrompted;
    WindowShownWatch logins([&] {
        auto* dialog = qobject_cast<CDlgEditUser*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->windowTitle() != QStringLiteral("Login"))
            return;
        whilePrompted.push_back(enabled());
        dialog->PasswordEdit()->setText(QStringLiteral("secret"));
        dialog->OkButton()->click();
    });
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(PumpEventsUntil([] { return ProgramReplyFlags().loggedIn.load(); }, 30s));
    ASSERT_TRUE(Online());
    EXPECT_EQ(whilePrompted.size(), 1u);
    EXPECT_EQ(enabled(), allOn);

    // Change Password from the menu bar: the new password goes to the
    // intercom in the login block (name, scrambled password).
    QAction* change = MenuAction(Frame(), kCmdChangePassword);
    ASSERT_NE(change, nullptr);
    bool changeOpened = false;
    ModalWatchScope changeWatch(WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<CDlgEditUser*>(w);
        ASSERT_NE(dialog, nullptr);
        changeOpened = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Password"));
        QTest::keyClicks(dialog->PasswordEdit(), QStringLiteral("newer"));
        dialog->OkButton()->click();
    }));
    change->trigger();
    EXPECT_TRUE(changeOpened);
    ASSERT_TRUE(PumpEventsUntil([&] { return !emu.ReceivedFrames(kChangePasswordCode).empty(); }, 30s));
    const std::vector<uint8_t> block = emu.ReceivedFrames(kChangePasswordCode).front().data;
    ASSERT_EQ(block.size(), kLoginBlockSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data())), "ann");
    std::string password;
    for (size_t k = 0; k < kPasswordChars; ++k) {
        const char c = char(block[kUserNameChars + 1 + k] ^ kPasswordScrambleMask[k % 4]);
        if (c == 0)
            break;
        password += c;
    }
    EXPECT_EQ(password, "newer");

    // The intercom asks for the login again and, still knowing the old
    // password, refuses the one the program now holds: grey while the
    // prompt is open, open again once the old one is taken.
    whilePrompted.clear();
    emu.RequireLogin(true);
    ASSERT_TRUE(PumpEventsUntil([&] { return whilePrompted.size() == 1; }, 30s)) << "no login prompt";
    EXPECT_EQ(whilePrompted.front(), allOff);
    EXPECT_EQ(Frame().AppMode(), kAppModeOnline);
    ASSERT_TRUE(PumpEventsUntil([] { return ProgramReplyFlags().loggedIn.load(); }, 30s));
    EXPECT_EQ(enabled(), allOn);
}

TEST_F(AppStartUdp, ConnectAfterTheCommunicationsDialogPointsTheLinkAtTheIntercom)
{
    // Nobody answers at the address the profile names: the launch fails.
    SetAddress("127.0.0.2");
    AutoConnect("ann");
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().AppMode() == kAppModeFile; }, 60s));

    // Online > Communications: Network, 127.0.0.1, OK.
    WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<CDlgCommunications*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->Radio(kCommModeNetwork)->click();
        dialog->AddressEdit()->setText(QStringLiteral("127.0.0.1"));
        dialog->OkButton()->click();
    });
    Frame().OnCommand(kCmdCommunications);
    // The link reaches the intercom in FILE mode; Connect becomes possible.
    ASSERT_TRUE(PumpEventsUntil([&] {
        Frame().UpdateCommands();
        return Frame().Action(kCmdConnect)->isEnabled();
    }, 30s));
    Frame().Action(kCmdConnect)->trigger();
    ASSERT_TRUE(Online());
}

// " Auto enter VIEW mode" acts when the link comes up, after the automatic
// connect at start and after Online > Connect (which clears VIEW on its way):
// ticked, the frame is in VIEW (pane 10 says so) and a key typed in the
// keypanel view changes nothing; not ticked, VIEW is off and the key takes.
TEST_F(AppStartUdp, AutoEnterViewModeActsWhenTheLinkComesUp)
{
    struct Case {
        const char* name;
        bool autoConnect;
        bool viewTicked;
    };
    const Case cases[] = {
        {"automatic connect, ticked", true, true},
        {"automatic connect, not ticked", true, false},
        {"Connect, ticked", false, true},
        {"Connect, not ticked", false, false},
    };
    const KeyAssn pl05{ItemKind::PartyLine, 5, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string startup = UserKeyOf("Default", "ann") + "\\startup";
        Set(startup, "AutoConnectAtStart", c.autoConnect ? "Y" : "N");
        Set(startup, "AutoEnterViewMode", c.viewTicked ? "Y" : "N");
        ASSERT_TRUE(Start({"/u", "ann"}));
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        if (!c.autoConnect) {
            // The link reaches the intercom in FILE mode; Connect becomes possible.
            ASSERT_TRUE(PumpEventsUntil([&] {
                Frame().UpdateCommands();
                return Frame().AppMode() == kAppModeFile && Frame().Action(kCmdConnect)->isEnabled();
            }, 60s));
            EXPECT_EQ(Frame().IsView(), c.viewTicked) << "at start";
            ChooseByLetters(Frame(), QStringLiteral("&Online"), kCmdConnect);
        }
        ASSERT_TRUE(Online());
        EXPECT_EQ(Frame().IsView(), c.viewTicked);
        EXPECT_EQ(Frame().StatusBar().GetPaneText(10).toStdString(), c.viewTicked ? "VIEW" : "ONLINE");

        auto* view = qobject_cast<CKeypanelView*>(Frame().ActiveView());
        ASSERT_NE(view, nullptr);
        CKeyAssnEdit* key = view->Edit(1, 3);
        const KeyAssn before = Doc().GetPortKeyAssn(view->ShownPort(), 1, key->setupPage, 3, 0);
        ASSERT_NE(before, pl05);
        key->setFocus();
        key->selectAll();
        QTest::keyClicks(key, "PL05");
        QTest::keyClick(key, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(Doc().GetPortKeyAssn(view->ShownPort(), 1, key->setupPage, 3, 0), c.viewTicked ? before : pl05);
        EXPECT_EQ(Doc().HasPendingChanges(), !c.viewTicked);
        EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
        session.reset();
    }
}

// Every connection that makes the setup the intercom's reads the intercom's
// alphas. An intercom of eight ports without capabilities, whose
// "Configuration Conflict" the operator answers "No": the profile keeps its
// own description. The first connection (at start-up, or Online > Connect)
// reads the names; the intercom then falls silent, "Connection Status" is
// given up with Escape and the program goes back to FILE mode with the
// profile's description and the default names. Once the intercom answers
// again, Online > Connect reads its names once more, without Refresh Alphas,
// and the keypanel view lists them.
TEST_F(AppStartUdp, EveryConnectionReadsTheIntercomsAlphas)
{
    constexpr int kAlphaReadCode = 9;
    constexpr uint16_t kSmallIntercomPorts = 8;
    EmuHelloConfig hello;
    hello.numPorts = hello.portsA = hello.portsB = kSmallIntercomPorts;
    hello.framePorts = {kSmallIntercomPorts};
    emu.SetHello(hello);
    EmuSeedSetup(emu, {});

    const auto intercomName = [](int port) { return EmuSeedAlpha(ItemKind::Port, port, 4); };
    const auto documentName = [this](int port) {
        const CSystemAlpha* alpha = Doc().FindAlphaObject(ItemKind::Port, port, 0, 0);
        return alpha ? alpha->GetText(4, 0).RawBytes() : std::string("<none>");
    };
    const auto documentHoldsTheIntercomsNames = [&] {
        for (int port = 1; port <= kSmallIntercomPorts; ++port)
            if (documentName(port) != intercomName(port))
                return false;
        return true;
    };
    // Every row of the keypanel view's port list ends with the intercom's
    // name of its port.
    const auto viewListsTheIntercomsNames = [&] {
        auto* view = qobject_cast<CKeypanelView*>(Frame().ActiveView());
        const CZunComboBoxEx* combo = view ? view->PortCombo() : nullptr;
        if (!combo || combo->count() != kSmallIntercomPorts)
            return false;
        for (int i = 0; i < combo->count(); ++i)
            if (!combo->itemText(i).endsWith(QString::fromStdString(intercomName(combo->GetItemValue(i)))))
                return false;
        return true;
    };
    const auto firstRow = [&] {
        auto* view = qobject_cast<CKeypanelView*>(Frame().ActiveView());
        return view && view->PortCombo()->count() > 0 ? view->PortCombo()->itemText(0).toStdString()
                                                      : std::string("<no keypanel view or rows>");
    };
    const auto connectFromTheMenu = [&] {
        // The link reaches the intercom in FILE mode; Connect becomes possible.
        ASSERT_TRUE(PumpEventsUntil([&] {
            Frame().UpdateCommands();
            return Frame().AppMode() == kAppModeFile && Frame().Action(kCmdConnect)->isEnabled();
        }, 60s));
        ChooseByLetters(Frame(), QStringLiteral("&Online"), kCmdConnect);
    };

    for (const bool atStartup : {true, false}) {
        SCOPED_TRACE(atStartup ? "first connection at start-up" : "first connection through Online > Connect");
        // Each case is a program run of its own.
        ResetHelloSequence();
        ProgramReplyFlags().extendedHello = false;
        ProgramReplyFlags().helloReceived = false;
        const std::string user = UserKeyOf("Default", "ann");
        Set(user + "\\startup", "AutoConnectAtStart", atStartup ? "Y" : "N");
        Set(user + "\\startup", "WarnOnCapabilities", "Y");
        Set(user + "\\alphas", "AutoCheckDuplicateAlphas", "N");

        ConflictKeepsTheProfile conflicts;
        // Port 1 is an IFB's output bus: the view says so once; OK.
        WindowShownWatch ifbBusNoted([] {
            if (auto* warning = qobject_cast<CDlgWarnIFBBus*>(QApplication::activeModalWidget()))
                warning->accept();
        });
        StatusGivenUpByEscape givenUp;

        ASSERT_TRUE(Start({"/u", "ann"}));
        if (!atStartup) {
            ASSERT_NO_FATAL_FAILURE(connectFromTheMenu());
        }
        ASSERT_TRUE(Online());
        ASSERT_TRUE(PumpEventsUntil(documentHoldsTheIntercomsNames, 30s)) << documentName(1);
        EXPECT_TRUE(PumpEventsUntil(viewListsTheIntercomsNames, 30s)) << firstRow();
        EXPECT_TRUE(PumpEventsUntil([&conflicts] { return conflicts.shown == 1; }, 30s));

        // The intercom falls silent; "Connection Status" given up: FILE mode
        // with the profile's description and the default names.
        emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
        ASSERT_TRUE(PumpEventsUntil([&] { return givenUp.shown == 1 && Frame().AppMode() == kAppModeFile; }, 60s));
        EXPECT_NE(CIntercom::Current().numPorts, kSmallIntercomPorts);
        EXPECT_NE(documentName(1), intercomName(1));

        // The intercom answers again; Online > Connect.
        emu.ClearFaults();
        emu.ClearReceived();
        ASSERT_NO_FATAL_FAILURE(connectFromTheMenu());
        ASSERT_TRUE(Online());
        EXPECT_TRUE(PumpEventsUntil([&conflicts] { return conflicts.shown == 2; }, 30s));
        EXPECT_TRUE(PumpEventsUntil(documentHoldsTheIntercomsNames, 30s)) << documentName(1);
        EXPECT_FALSE(emu.ReceivedFrames(kAlphaReadCode).empty()) << "the intercom's alphas were not read";
        EXPECT_TRUE(PumpEventsUntil(viewListsTheIntercomsNames, 30s)) << firstRow();
        EXPECT_EQ(givenUp.shown, 1);
        EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
        session.reset();
    }
}

TEST_F(AppStartUdp, ALinkThatCannotBeOpenedLeavesTheSetupEditedInFileMode)
{
    SetAddress("127.0.0.2");
    AutoConnect("ann");
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().AppMode() == kAppModeFile; }, 60s));
    CSystemAlpha* alpha = Doc().m_ifbAlphas.Get(2);
    alpha->SetText("EDIT", 4, 0, 1);
    ASSERT_TRUE(Doc().HasPendingChanges());
    const size_t before = prompt.asked.size();

    // Online > Communications: a serial device that is not there, OK.
    bool opened = false;
    ModalWatchScope watch(WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<CDlgCommunications*>(w);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        dialog->Radio(kCommModeSerial)->click();
        dialog->PortCombo()->setEditText(QStringLiteral("/dev/mero-no-such-port"));
        dialog->OkButton()->click();
    }));
    Frame().Action(kCmdCommunications)->trigger();
    ASSERT_TRUE(opened);

    // The link's own message says why; the edit is still there and still
    // waits to be saved.
    ASSERT_EQ(prompt.asked.size(), before + 1);
    EXPECT_NE(prompt.asked.back().text.find("mero-no-such-port"), std::string::npos) << prompt.asked.back().text;
    EXPECT_EQ(Frame().AppMode(), kAppModeFile);
    ASSERT_EQ(Doc().m_ifbAlphas.Get(2), alpha) << "the setup was made again";
    EXPECT_EQ(alpha->GetText(4, 0).RawBytes(), "EDIT");
    EXPECT_TRUE(Doc().HasPendingChanges());
}

TEST_F(AppStartUdp, ServerLogLinesOfAServerModeRun)
{
    AutoConnect("ann");
    const std::string user = UserKeyOf("Default", "ann");
    Set(user + "\\logging", "EnableServerModeLogging", "Y");
    Set(user + "\\startup", "AutoEnterServerMode", "Y");
    Set(user + "\\advanced", "EnableServerModeSupport", "Y");
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(Online());
    ASSERT_TRUE(Frame().IsServer());
    prompt.Answer(AnswerYes); // exit although in SERVER mode
    ASSERT_TRUE(Close());
    session->Finish();
    EXPECT_EQ(ServerLogTexts(logs.Path()),
              (std::vector<std::string>{"0,Application was launched.", "1,Auto-entering SERVER mode.",
                                        "2,Application is closing.", "2,Exiting SERVER mode.",
                                        "2,Application was closed."}));
}

TEST_F(AppStartUdp, LostLinkAsksBeforeUnsentChangesGo)
{
    AutoConnect("ann");
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(Online());
    Doc().m_ifbAlphas.Get(2)->SetText("EDIT", 4, 0, 1);
    ASSERT_TRUE(Doc().HasPendingChanges());
    // The operator gives up waiting twice: the first warning is cancelled
    // and the dialog waits on; the second is confirmed.
    ModalScript script;
    for (int i = 0; i < 2; ++i)
        script.Then([](QWidget* w) {
            auto* status = qobject_cast<CDlgIcomStatus*>(w);
            if (!status)
                return false;
            status->CancelButton()->click();
            return true;
        });
    prompt.Answer(AnswerCancel);
    prompt.Answer(AnswerOk);
    emu.AddFault(EmuFault(EmuFaultKind::Drop, kEmuAnyCode).Count(1000000));
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().AppMode() == kAppModeFile; }, 60s));
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(prompt.asked.size(), 2u);
    for (const auto& asked : prompt.asked) {
        EXPECT_EQ(asked.text, "There are changes that have not been sent to the intercom; they will be lost if you continue.");
        EXPECT_EQ(asked.defaultButton, 1);
    }
}

// A device the program refuses (a slave controller, an RN9X) answers at the
// intercom's address at a start with auto-connect. The link's own set-up
// (its link id) is no answer of the device: the launch ends as Connect ends
// it, with the refusal said once and FILE mode, never ONLINE nor the
// connection-lost dialog. From the refused hello on, the device is polled
// once per period, as in any FILE mode. The refused device's family is
// nowhere: the description in use and what a Save writes of it keep the
// profile's.
TEST_F(AppStartUdp, ARefusedDeviceEndsTheLaunchAsConnectDoes)
{
    struct Case {
        const char* name;
        void (*announce)(EmuHelloConfig&);
        const char* text;
    };
    const Case cases[] = {
        {"slave controller", [](EmuHelloConfig& h) { h.numPorts = 0; },
         "The device is a slave controller.  Please connect to the master controller."},
        {"RN9X", [](EmuHelloConfig& h) { h.rn9xMarker = 1; }, "The device is not an intercom, entering FILE mode."},
    };
    AutoConnect("ann");
    KeepLinkTimings();
    // The family the profile's description has before any hello.
    Family profileFamily{};
    const auto keepTimings = frameBuilt;
    frameBuilt = [&profileFamily, keepTimings](CMainFrame& frame) {
        keepTimings(frame);
        profileFamily = FamilyOf(CIntercom::Current());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmuHelloConfig hello;
        c.announce(hello);
        emu.SetHello(hello);
        prompt.asked.clear();
        bool online = false;
        int lost = 0;
        // Should the dialog open, the polls while it is open count too.
        std::vector<PollCount> counts;
        const auto lostDialogs = CancelLostDialogs(lost, counts);
        ASSERT_TRUE(Start({"/u", "ann"}));
        ASSERT_TRUE(PumpEventsUntil([&] {
            online = online || Frame().AppMode() == kAppModeOnline;
            return Frame().AppMode() == kAppModeFile;
        }, 60s));
        const int hellos = emu.Stats().hellos;
        counts.push_back(CountPolls());
        EXPECT_FALSE(online);
        EXPECT_EQ(lost, 0);
        std::vector<std::string> told;
        for (const auto& asked : prompt.asked)
            told.push_back(asked.text);
        EXPECT_EQ(told, std::vector<std::string>{c.text});
        EXPECT_EQ(Frame().AppMode(), kAppModeFile);
        for (const PollCount& count : counts)
            EXPECT_LE(count.polls, count.ceiling);
        // The link goes on asking the device.
        EXPECT_TRUE(PumpEventsUntil([&] { return emu.Stats().hellos > hellos; }, 30s));

        EXPECT_EQ(FamilyOf(CIntercom::Current()), profileFamily);
        const std::string saved = files.File(std::string(c.name) + ".mro");
        {
            ModalScript script;
            script.Pick(saved);
            ChooseByLetters(Frame(), QStringLiteral("&File"), kCmdSaveAs);
            EXPECT_TRUE(script.Done());
        }
        const std::optional<CIntercom> written = DescribedBy(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(FamilyOf(*written), profileFamily);
        session.reset();
    }
}

// In FILE mode the link polls the intercom, here a VIRN, and its hellos
// change nothing of the description in use: a setup begun with New on the
// profile's MERO description stays MERO across the hellos that follow, and
// the family pane says so.
TEST_F(AppStartUdp, HellosInFileModeLeaveTheFamilyInUse)
{
    constexpr int kPaneFamily = 11;
    const Family mero{0, 1, 0, 0, 0};
    EmuHelloConfig virn;
    virn.numCardSlots = 0;
    emu.SetHello(virn);
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_EQ(Frame().AppMode(), kAppModeFile);
    ASSERT_TRUE(PumpEventsUntil([&] { return emu.Stats().hellos >= 2; }, 30s));
    ChooseByLetters(Frame(), QStringLiteral("&File"), kCmdFileNew);

    // The link sends nothing while a reply waits to be handled: once the
    // emulator has answered three more hellos, two were handled, and the
    // one handled after that is the last looked at.
    bool stayed = true;
    const int hellos = emu.Stats().hellos;
    ASSERT_TRUE(PumpEventsUntil([&] {
        stayed = stayed && FamilyOf(CIntercom::Current()) == mero;
        return emu.Stats().hellos >= hellos + 3;
    }, 30s));
    ProgramReplyFlags().helloReceived = false;
    ASSERT_TRUE(PumpEventsUntil([] { return ProgramReplyFlags().helloReceived.load(); }, 30s));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(FamilyOf(CIntercom::Current()), mero);
    EXPECT_EQ(Frame().AppMode(), kAppModeFile);
    EXPECT_EQ(Frame().StatusBar().GetPaneText(kPaneFamily).toStdString(), "MERO");
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
}

// A device refused at a start with auto-connect while SERVER mode is to be
// entered by itself: the refusal is told first, then that SERVER mode could
// not be entered, each in the program's own message box. The device is
// polled while the first box is up; the replies handled meanwhile open
// nothing over it, and the second box comes once the first is answered.
TEST_F(AppStartUdp, ARefusedLaunchTellsTheRefusalBeforeTheServerModeFailure)
{
    EmuHelloConfig hello;
    hello.numPorts = 0; // a slave controller
    emu.SetHello(hello);
    AutoConnect("ann");
    KeepLinkTimings();
    const std::string user = UserKeyOf("Default", "ann");
    Set(user + "\\startup", "AutoEnterServerMode", "Y");
    Set(user + "\\advanced", "EnableServerModeSupport", "Y");

    MessageBoxPrompt boxes(nullptr);
    UserPrompt* const scripted = SetCurrentPrompt(&boxes);
    const AtScopeEnd promptBack([scripted] { SetCurrentPrompt(scripted); });
    std::vector<std::string> answered;
    bool overAnother = false;
    bool polled = true;
    int up = 0;
    WindowShownWatch windows([&] {
        auto* box = qobject_cast<CMessageBoxEx*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answering").toBool())
            return;
        box->setProperty("answering", true);
        overAnother = overAnother || up > 0;
        ++up;
        const int hellos = emu.Stats().hellos;
        polled = PumpEventsUntil([&] { return emu.Stats().hellos >= hellos + 2; }, 30s) && polled;
        --up;
        answered.push_back(box->TextLabel()->text().toStdString());
        box->Button(MsgBox::kIdOk)->click();
    });
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(PumpEventsUntil([&] { return answered.size() >= 2; }, 60s)) << answered.size() << " boxes answered";
    EXPECT_FALSE(overAnother) << "a box was shown over the one before it";
    EXPECT_TRUE(polled) << "the device was not polled while a box was up";
    EXPECT_EQ(answered, (std::vector<std::string>{
                            "The device is a slave controller.  Please connect to the master controller.",
                            "The application was unable to automatically enter server mode."}));
    EXPECT_EQ(Frame().AppMode(), kAppModeFile);
    EXPECT_FALSE(Frame().IsServer());
}

// A refused device that first asks for a login: that question is the
// device's answer, so the program goes ONLINE and logs in as with any
// intercom. The refused hello that follows is a lost connection, shown once;
// while its dialog is open the device is polled once per period, not at once
// after every hello, and Cancel ends in FILE mode.
TEST_F(AppStartUdp, ARefusedDeviceAskingForALoginIsLostOncePolledAtThePeriod)
{
    EmuHelloConfig hello;
    hello.numPorts = 0; // a slave controller
    emu.SetHello(hello);
    emu.RequireLogin(true);
    emu.AddUser({"ann", "secret", false, false});
    AutoConnect("ann");
    RememberLogin("Default", "ann", "secret", false);
    KeepLinkTimings();
    bool online = false;
    int lost = 0;
    std::vector<PollCount> whileLost;
    const auto lostDialogs = CancelLostDialogs(lost, whileLost);
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(PumpEventsUntil([&] {
        online = online || Frame().AppMode() == kAppModeOnline;
        return ProgramReplyFlags().loggedIn.load();
    }, 30s));
    ASSERT_TRUE(PumpEventsUntil([&] { return Frame().AppMode() == kAppModeFile; }, 60s));
    EXPECT_TRUE(online);
    EXPECT_EQ(lost, 1);
    for (const PollCount& count : whileLost)
        EXPECT_LE(count.polls, count.ceiling);
    EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
}

// ---- the intercom's auxiliary ports J9 and J10 ----

namespace {

constexpr int kCapSeveralSessions = 24;
constexpr uint16_t kQueryAuxPorts = 133;
constexpr uint16_t kSetAuxPorts = 134;

} // namespace

// An intercom with several sessions whose J9 runs at 9600 bps with the
// command line protocol and whose J10 is disabled (a speed code and a
// protocol code per port); ann connects at start.
class AppStartAux : public AppStartUdp {
protected:
    AppStartAux()
    {
        emu.SetHelloStatus(kEmuHelloCapabilities);
        emu.SetReply(93, EmuCapabilityReply({kCapSeveralSessions}));
        emu.SetReply(kQueryAuxPorts, {0, 2, 0xFF, 0});
        AutoConnect("ann");
    }
    ~AppStartAux() override { CDlgCommunications::SetAdvancedShown(false); }
    // The auxiliary ports messages the intercom received, in order.
    std::vector<std::vector<uint8_t>> Sent() const
    {
        std::vector<std::vector<uint8_t>> sent;
        for (const EmuFrame& f : emu.ReceivedFrames(kSetAuxPorts))
            sent.push_back(f.data);
        return sent;
    }
    // A value of the intercom profile's "resources" key (-99: none).
    int32_t Stored(const std::string& name) const
    {
        const std::string key = std::string(kProfileRoot) + "\\" + IntercomKeyOf("Default") + "\\resources";
        return registry.GetInt(key, name).value_or(-99);
    }
    // Online > Communications as the operator runs it: the advanced part
    // shown, act on the dialog, then OK.
    void Communications(const std::function<void(CDlgCommunications&)>& act)
    {
        bool opened = false;
        ModalWatchScope watch(WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<CDlgCommunications*>(w);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            ASSERT_TRUE(dialog->AdvancedButton()->isEnabled());
            if (!dialog->AdvancedPart()->isVisible())
                dialog->AdvancedButton()->click();
            ASSERT_TRUE(dialog->AuxBaudCombo(0)->isEnabled());
            act(*dialog);
            dialog->OkButton()->click();
        }));
        Frame().OnCommand(kCmdCommunications);
        EXPECT_TRUE(opened);
    }
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

TEST_F(AppStartAux, ShownSentAsTheyStandOrChangedAndRestoredFromTheProfile)
{
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(Online());
    // The intercom's report is the frame's and goes into the profile.
    ASSERT_TRUE(PumpEventsUntil([&] { return Stored("AuxPortProtocol0") == 2; }, 30s));
    EXPECT_EQ(Stored("AuxPortBaudRate0"), 0);
    EXPECT_EQ(Stored("AuxPortBaudRate1"), 0xFF);
    EXPECT_EQ(Stored("AuxPortProtocol1"), 0);

    // Shown as reported; OK unchanged sends exactly those values.
    struct Shown {
        QString j9, j10;
        bool j9Qorvix = true, j9CommandLine = false, j10Qorvix = true, j10CommandLine = true;
    } shown;
    Communications([&](CDlgCommunications& dialog) {
        shown.j9 = dialog.AuxBaudCombo(0)->currentText();
        shown.j10 = dialog.AuxBaudCombo(1)->currentText();
        shown.j9Qorvix = dialog.AuxQorvixBox(0)->isChecked();
        shown.j9CommandLine = dialog.AuxCommandLineBox(0)->isChecked();
        shown.j10Qorvix = dialog.AuxQorvixBox(1)->isChecked();
        shown.j10CommandLine = dialog.AuxCommandLineBox(1)->isChecked();
    });
    EXPECT_EQ(shown.j9, QStringLiteral("9600 bps"));
    EXPECT_FALSE(shown.j9Qorvix);
    EXPECT_TRUE(shown.j9CommandLine);
    EXPECT_EQ(shown.j10, QStringLiteral("Disabled"));
    EXPECT_FALSE(shown.j10Qorvix);
    EXPECT_FALSE(shown.j10CommandLine);
    ASSERT_TRUE(PumpEventsUntil([&] { return Sent().size() == 1; }, 30s));
    EXPECT_EQ(Sent()[0], (std::vector<uint8_t>{0, 2, 3, 0, 2, 0xFF, 0}));

    // J10 at 19.2 kbps: the new values go out, and the intercom's answer
    // comes back into the profile.
    Communications([](CDlgCommunications& dialog) { Choose(dialog.AuxBaudCombo(1), 2); });
    ASSERT_TRUE(PumpEventsUntil([&] { return Sent().size() == 2; }, 30s));
    EXPECT_EQ(Sent()[1], (std::vector<uint8_t>{0, 2, 3, 0, 2, 1, 1}));
    ASSERT_TRUE(PumpEventsUntil([&] { return Stored("AuxPortProtocol1") == 1; }, 30s));
    EXPECT_EQ(Stored("AuxPortBaudRate1"), 1);

    // Kept locally: J9 at 38.4 kbps is stored as soon as OK is pressed ...
    Set(UserKeyOf("Default", "ann") + "\\startup", "AutoSetAdvancedComm", "Y");
    CurrentPreferences().startup.AutoSetAdvancedComm = true;
    Communications([](CDlgCommunications& dialog) { Choose(dialog.AuxBaudCombo(0), 3); });
    EXPECT_EQ(Stored("AuxPortBaudRate0"), 2);
    EXPECT_EQ(Stored("AuxPortProtocol0"), 2);
    ASSERT_TRUE(PumpEventsUntil([&] { return Sent().size() == 3; }, 30s));
    EXPECT_EQ(Sent()[2], (std::vector<uint8_t>{0, 2, 3, 2, 2, 1, 1}));

    // ... and the next start sends the stored values instead of asking the
    // intercom, which meanwhile has both ports disabled.
    session.reset();
    ResetHelloSequence();
    emu.SetReply(kQueryAuxPorts, {0xFF, 0, 0xFF, 0});
    emu.ClearReceived();
    ASSERT_TRUE(Start({"/u", "ann"}));
    ASSERT_TRUE(Online());
    ASSERT_TRUE(PumpEventsUntil([&] { return !Sent().empty(); }, 30s));
    EXPECT_EQ(Sent()[0], (std::vector<uint8_t>{0, 2, 3, 2, 2, 1, 1}));
    for (const EmuReceived& r : emu.Received()) {
        if (r.framed && (r.frame.code == kQueryAuxPorts || r.frame.code == kSetAuxPorts)) {
            EXPECT_EQ(r.frame.code, kSetAuxPorts) << "the stored settings go out before anything is asked";
            break;
        }
    }
}

// The USB choice is offered only where the USB library can be used.
TEST_F(AppStart, TheUsbChoiceFollowsTheUsbLibrary)
{
    AddUser("Default", "Default");
    ASSERT_TRUE(Start({}));
    FakeUsbDevice device;
    Frame().Comm()->SetUsbDriverFactory(FakeUsbFactory(device));
    for (const bool loadable : {true, false}) {
        SCOPED_TRACE(loadable);
        device.loadable = loadable;
        bool enabled = !loadable;
        ModalWatchScope watch(WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<CDlgCommunications*>(w);
            ASSERT_NE(dialog, nullptr);
            enabled = dialog->Radio(kCommModeUsb)->isEnabled();
            dialog->reject();
        }));
        Frame().OnCommand(kCmdCommunications);
        EXPECT_EQ(enabled, loadable);
    }
}

// ---- network audio card commands, ONLINE over a pty ----
// The configuration dialog through command 32937 (Apply sends the changed
// card and the intercom's acknowledgement reaches the progress dialog
// through the document's shell) and the connection status sheet through
// 32980, for the card the active view has selected.

namespace {

constexpr int kCmdLUMOConfig = 32937;
constexpr int kCmdLUMOConnections = 32980;
constexpr int kCardSlot = 3;
constexpr uint16_t kSetLUMOCardConfig = 213;

// A view whose selection is card slot index 2 (slot 3), channel number 3.
class SelectionView : public QWidget, public PrivateMessageReceiver {
public:
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t, intptr_t) override
    {
        return msg == ListViewMsg::kCardOfSelection ? intptr_t(2) << 16 | 2
               : msg == ListViewMsg::kChannelOfSelection ? intptr_t(2) << 16 | 3
                                                          : 0;
    }

protected:
    bool event(QEvent* event) override
    {
        return WidgetMessageTarget::Dispatch(event, *this) || QWidget::event(event);
    }
};

// The card configuration the intercom reports for slot 3: the card's
// network record and channel 2 (G.711 mu-law 10 ms with VAD).
std::vector<uint8_t> CardConfigReply()
{
    return {0x01, 0x04, 0x02,                                     // slot 3 present, block, two records
            0xFF, 12,   10, 0, 0, 5, 255, 255, 255, 0, 10, 0, 0, 1, // network: 10.0.0.5/24 via 10.0.0.1
            0x02, 7,    10, 0, 0, 9, 0, 0, 0};                    // channel 2: 10.0.0.9, LUMO-8, channel 1, index 0
}

} // namespace

// The emulator over a pty reporting capability 63 and slot 3's card
// configuration; the user connects at start.
class AppStartLUMO : public AppStart {
protected:
    AppStartLUMO()
    {
        std::string error;
        EXPECT_TRUE(emu.StartPty(&error)) << error;
        emu.SetHelloStatus(kEmuHelloCapabilities);
        emu.SetReply(93, EmuCapabilityReply({63}));
        emu.SetReply(212, CardConfigReply());
        const std::string link = IntercomKeyOf("Default") + "\\" + ConnKey::kSection;
        Set(link, ConnKey::kConnectionType, "");
        Set(link, ConnKey::kComPort, emu.SlavePath());
        Set(link, ConnKey::kBaudRate, "38400");
        AddUser("Default", "Default");
        Set(UserKeyOf("Default", "Default") + "\\startup", "AutoConnectAtStart", "Y");
        frameBuilt = [](CMainFrame& frame) {
            CommTimings timings;
            timings.period = 200ms;
            timings.afterFinishStatus = 1ms;
            frame.Comm()->SetTimings(timings);
        };
        CDlgProgress::SetTickPeriod(20);
        CDlgLUMOConfig::ForgetCurrent();
    }
    ~AppStartLUMO() override { CDlgProgress::SetTickPeriod(0); }

    // ONLINE, with a network audio card in slot 3 whose configuration the
    // intercom has reported.
    bool StartOnlineWithCard()
    {
        if (!Start({}))
            return false;
        if (!PumpEventsUntil([&] {
                return Frame().AppMode() == kAppModeOnline && Frame().Comm()->GetState() == kStateOnline &&
                       !Frame().Comm()->IsStartup();
            }, 60s))
            return false;
        EXPECT_TRUE(CIntercom::Current().HasCapability(63));
        PlaceLUMOCards(Doc(), {kCardSlot});
        Frame().Comm()->QueueNetCardRecord(kCardSlot);
        return PumpEventsUntil([&] { return Doc().GetLUMOCardAddress1(kCardSlot) == 0x0A000005; }, 30s);
    }
    size_t ConfigWrites() const
    {
        size_t n = 0;
        for (const EmuWrite& w : emu.AppliedWrites())
            n += w.code == kSetLUMOCardConfig;
        return n;
    }

    IntercomEmulator emu;
};

namespace {

// Closes whatever modal window is still open after the limit, so that a
// failing case ends and fails instead of waiting. The caller holds the
// watch for its case: a later test's windows are not its to close.
ModalWatch CloseModalsAfter(std::chrono::milliseconds limit)
{
    return ActAfter(int(limit.count()), qApp, [limit] {
        if (QApplication::activeModalWidget())
            ADD_FAILURE() << "a modal window was still open after " << limit.count() << " ms";
        while (QWidget* w = QApplication::activeModalWidget())
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->done(QDialog::Rejected);
            else
                break;
    });
}

// What the operator saw of a progress dialog: its texts whole, and the bar
// where its placeholder lies.
std::string ProgressLookFaults(CDlgProgress& progress)
{
    std::string faults;
    for (const std::string& fault : ControlFit::Faults(progress))
        faults += fault + "\n";
    const QWidget* bar = progress.Bar().Window();
    for (const QWidget* place : progress.findChildren<QWidget*>())
        if (ControlIdOf(place) == CDlgProgress::kPlaceholderId && (!bar || bar->geometry() != place->geometry()))
            faults += "the bar is not over its placeholder\n";
    return faults;
}

// The counts of each progress dialog as it closes, and the faults of its
// look. Read on its Hide event, which the close delivers at once, so a
// dialog that ends before the event loop runs again is not missed.
class ProgressCountsAtClose : public QObject {
public:
    ProgressCountsAtClose() { qApp->installEventFilter(this); }
    ~ProgressCountsAtClose() override { qApp->removeEventFilter(this); }
    int closes = 0, sent = 0, confirmed = 0;
    std::string faults;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            if (auto* progress = qobject_cast<CDlgProgress*>(watched)) {
                ++closes;
                sent = progress->SentCount();
                confirmed = progress->ConfirmedCount();
                faults += ProgressLookFaults(*progress);
            }
        return false;
    }
};

} // namespace

TEST_F(AppStartLUMO, ConfigurationAppliedThroughTheLinkAndConfirmed)
{
    ASSERT_TRUE(StartOnlineWithCard());
    SelectionView view;
    Frame().SetActiveViewForTests(&view);
    ASSERT_TRUE(Frame().IsCommandAvailable(kCmdLUMOConfig));

    struct Seen {
        bool opened = false;
        uint32_t address = 0;
        size_t writesAfterApply = 0;
        bool flagsAfterApply = true;
        QString cancelAfterApply;
        bool applyAfterApply = true;
    } seen;
    // The progress dialog's counts as it closes, taken as it hides: a
    // confirmation that closes it at once is counted too.
    ProgressCountsAtClose progress;
    const ModalWatchScope closer(CloseModalsAfter(20s));
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgLUMOConfig*>(window);
        if (!dialog)
            return;
        seen.opened = true;
        dialog->AddressControl(CDlgLUMOConfig::kIdAddress)->GetAddress(seen.address);
        // A new card address, and G.711 a-law for channel 2 (the selection's channel).
        QLineEdit* last = dialog->AddressControl(CDlgLUMOConfig::kIdAddress)->Field(3);
        last->setText(QStringLiteral("7"));
        emit last->textEdited(last->text());
        CZunComboBoxEx* codec = dialog->Combo(CDlgLUMOConfig::kIdCodec);
        emit codec->activated(codec->FindItemByValue(1));
        dialog->ApplyButton()->click(); // runs the progress dialog until the intercom confirms
        seen.writesAfterApply = ConfigWrites();
        seen.flagsAfterApply = Doc().GetLUMOCardConfig(kCardSlot, 0)->cardChanged != 0;
        seen.cancelAfterApply = dialog->CancelButton()->text();
        seen.applyAfterApply = dialog->ApplyButton()->isEnabled();
        dialog->CancelButton()->click();
    });
    Frame().OnCommand(kCmdLUMOConfig);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.address, 0x0A000005u);
    EXPECT_EQ(seen.writesAfterApply, 1u);
    // The intercom's acknowledgement reached the progress dialog, which
    // closed itself on it.
    EXPECT_EQ(progress.closes, 1);
    EXPECT_EQ(progress.sent, 1);
    EXPECT_EQ(progress.confirmed, 1);
    // "Sending LUMO Changes" showed its message whole above the bar.
    EXPECT_EQ(progress.faults, "");
    EXPECT_FALSE(seen.flagsAfterApply);
    EXPECT_EQ(seen.cancelAfterApply, "Do&ne");
    EXPECT_FALSE(seen.applyAfterApply);
    EXPECT_EQ(Frame().ProgressWindow(), nullptr);

    // What the intercom took: slot 3's network record with the new address
    // and channel 2 with rate index 6 (G.711 a-law 10 ms with VAD).
    std::vector<uint8_t> sent;
    for (const EmuWrite& w : emu.AppliedWrites())
        if (w.code == kSetLUMOCardConfig)
            sent = w.data;
    const std::vector<uint8_t> expected = {0x00, 0x02, 0x00, 0x01, 0x01, 0x04, 0x02,
                                           0xFF, 12, 10, 0, 0, 7, 255, 255, 255, 0, 10, 0, 0, 1,
                                           0x02, 7, 10, 0, 0, 9, 0, 0, 6};
    EXPECT_EQ(sent, expected);
    Frame().SetActiveViewForTests(nullptr);
}

TEST_F(AppStartLUMO, ConnectionSheetForTheSelectedCardAndChannel)
{
    ASSERT_TRUE(StartOnlineWithCard());
    FakeLUMOCard card;
    CLUMOStatSheet::SetCardPort(card.port);
    CLUMOStatSheet::SetPollPeriod(20);
    Doc().GetLUMOCardConfig(kCardSlot, 0)->cardAddress = kFakeCardLoopback;
    SelectionView view;
    Frame().SetActiveViewForTests(&view);
    ASSERT_TRUE(Frame().IsCommandAvailable(kCmdLUMOConnections));

    int slot = 0, channel = -2;
    bool polled = false;
    const ModalWatchScope closer(CloseModalsAfter(20s));
    WhenModal([&](QWidget* window) {
        auto* sheet = qobject_cast<CLUMOStatSheet*>(window);
        if (!sheet)
            return;
        slot = sheet->CardSlot();
        channel = sheet->Channel();
        polled = PumpEventsUntil([&] { return !card.Polls().empty(); }, 10s);
        sheet->reject();
    });
    Frame().OnCommand(kCmdLUMOConnections);
    EXPECT_EQ(slot, kCardSlot);
    EXPECT_EQ(channel, 2);
    ASSERT_TRUE(polled);
    EXPECT_EQ(card.Polls().front(), (FakeLUMOCard::Poll{0x02, 0x04, 0x3F, 0x00, 0x00, 0x00, 0x00}));
    CLUMOStatSheet::SetCardPort(0);
    CLUMOStatSheet::SetPollPeriod(0);
    Frame().SetActiveViewForTests(nullptr);
}

TEST_F(AppStartLUMO, CommandsNeedACardRecord)
{
    ASSERT_TRUE(StartOnlineWithCard());
    EXPECT_TRUE(Frame().IsCommandAvailable(kCmdLUMOConfig));
    Doc().DeleteLUMOCardStatus(kCardSlot);
    EXPECT_FALSE(Frame().IsCommandAvailable(kCmdLUMOConfig));
    EXPECT_FALSE(Frame().IsCommandAvailable(kCmdLUMOConnections));
}

// The intercom also reports its card types: slot 3 holds a network audio
// card (type 5, eight channels), the other slots nothing.
class AppStartLUMOTypes : public AppStartLUMO {
protected:
    AppStartLUMOTypes()
    {
        emu.SetReply(93, EmuCapabilityReply({63, 64}));
        emu.SetHandler(214, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto& d = request.data;
            if (d.size() < 4)
                return answer;
            const int first = (d[0] << 8 | d[1]) + 1, count = d[2] << 8 | d[3];
            for (int slot = first; slot < first + count; ++slot) {
                const bool card = slot == kCardSlot;
                answer.data.insert(answer.data.end(), {uint8_t(card ? 5 : 0), 0, uint8_t(card ? 8 : 0), 0, 0});
            }
            return answer;
        });
    }
};

// The frame's own polling reads the card types and then the network audio
// card's record: its commands are there after connect, without any status
// view opened.
TEST_F(AppStartLUMOTypes, CardCommandsAvailableAfterConnect)
{
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(PumpEventsUntil([&] {
        return Frame().IsCommandAvailable(kCmdLUMOConfig) && Frame().IsCommandAvailable(kCmdLUMOConnections);
    }, 60s));
    EXPECT_EQ(Doc().GetLUMOCardAddress1(kCardSlot), 0x0A000005u);
    EXPECT_EQ(Doc().m_cardTable[kCardSlot].cardType, 5);
}

TEST_F(AppStartLUMO, ShiftAtTheCommandLiftsTheTrunkLock)
{
    ASSERT_TRUE(StartOnlineWithCard());
    // Channel 2's port is a trunk port.
    const int port = CIntercom::Current().slotChannelPort[kCardSlot - 1][2] + 1;
    for (int row = 0; row < kPanelTypeRows; ++row)
        if (GetPanelTypeRow(row)->flags & kPanelTrunk) {
            Doc().m_panelConfigurations.Get(port)->userType[0] = uint8_t(GetPanelTypeRow(row)->code);
            break;
        }
    SelectionView view;
    Frame().SetActiveViewForTests(&view);
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        if (shift)
            QTest::keyPress(&Frame(), Qt::Key_Shift, Qt::ShiftModifier);
        bool codecEnabled = !shift, addressEnabled = !shift;
        const ModalWatchScope closer(CloseModalsAfter(20s));
        WhenModal([&](QWidget* window) {
            if (auto* dialog = qobject_cast<CDlgLUMOConfig*>(window)) {
                codecEnabled = dialog->Combo(CDlgLUMOConfig::kIdCodec)->isEnabled();
                addressEnabled = dialog->AddressControl(CDlgLUMOConfig::kIdAddress)->isEnabled();
                dialog->reject();
            }
        });
        Frame().OnCommand(kCmdLUMOConfig);
        if (shift)
            QTest::keyRelease(&Frame(), Qt::Key_Shift, Qt::NoModifier);
        EXPECT_EQ(codecEnabled, shift);
        EXPECT_EQ(addressEnabled, shift);
    }
    Frame().SetActiveViewForTests(nullptr);
}
