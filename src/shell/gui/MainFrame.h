#pragma once
// The program's one main window: the menu bar built from the program's menu
// table, four customizable tool bars, the 15-pane status bar and one view at
// a time. It takes the private messages of the core through its message
// target, decides how it closes, and keeps its placement and view font size
// in the user's "window" settings.

#include <QFont>
#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/WidgetMessageTarget.h"
#include "shell/AppMode.h"
#include "shell/CommandUI.h"
#include "shell/ErrorReport.h"
#include "shell/History.h"
#include "ui/gui/WndTimer.h"

class CMEROComm;
class CMEROeditDoc;
class CToolBarEx;
class CUndoEntry;
class CZunStatusBar;
class QAction;
class QMenu;
struct MenuItem;

constexpr int kStatusPaneCount = 15;
constexpr int kViewKindKeypanel = 0;
constexpr int kViewKindSplash = 17;
// Private message: show the welcome dialog.
constexpr uint32_t kMsgShowWelcome = 0x8420;
// Private message to the active view: commit the pending edit.
constexpr uint32_t kMsgCommitEdit = 0x842B;
// The poll timers' ids; their periods and ticks belong to the timer code.
constexpr std::array<int, 4> kPollTimerIds = {56, 57, 58, 59};
constexpr int kFrameTimerPeriodMs = 1000;
// Commands that a pumping wait holds back.
constexpr int kCmdFileNew = 57600;
constexpr int kCmdFileOpen = 57601;
constexpr int kCmdChangeIntercom = 33031;
constexpr int kCmdChangeUser = 33033;

class CMainFrame : public QMainWindow, public PrivateMessageReceiver, public CommandEnvironment {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    MessageTarget& Target() { return m_target; }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // The document whose unsent or unsaved changes the close flow asks about.
    void SetDocument(CMEROeditDoc* document) { m_document = document; }

    CZunStatusBar& StatusBar() { return *m_statusBar; }
    CToolBarEx* ToolBar(int commandId) const;
    QAction* Action(int commandId) const;
    AppModeState& Mode() { return m_mode; }
    ErrorReporter& Errors() { return m_errors; }
    NavigationHistory& History() { return m_history; }
    ViewContexts& Contexts() { return m_contexts; }
    int CurrentViewKind() const { return m_viewKind; }
    QWidget* ActiveView() const { return m_view; }
    const QFont& ToolBarFont() const { return m_toolBarFont; }
    CWndTimer& PollTimer(int index) { return m_pollTimers[size_t(index)]; }
    // A stored placement was usable: the frame opens there, not maximized.
    bool StartsMaximized() const { return m_startMaximized; }
    // The first timer tick switches to FILE mode (no automatic connection).
    bool FirstTickSwitchesToFile() const { return m_firstTickFile; }

    // Shows a view of the kind: views not built yet show a placeholder;
    // kinds without a view leave the current one in place.
    void SwitchView(int item, int viewKind);
    // Opens a view, lets a selected assignment choose its item and records
    // where the user came from.
    void OpenView(int viewKind, int item);
    void GoBack();
    void GoForward();
    void SetDocumentName(const std::string& name);
    void UpdateFrameTitle();
    // Mode panes and the progress text from the mode state.
    void UpdateModePanes();
    // Enables and checks every menu and tool bar command now.
    void UpdateCommands();
    // Runs a menu command as the menu would.
    void OnCommand(int commandId);
    // Closes the splash if shown and asks the active view to commit its edit.
    void CommandPreamble();
    // The restricted-operation error table's report, as every caller uses it.
    void ReportError(int kind, const std::string& text) { m_errors.ReportError(kind, text); }

    void SaveToolbarState();
    void LoadToolbarState();

    // CommandEnvironment
    int AppMode() const override { return m_mode.appMode; }
    bool IsServer() const override { return m_mode.server; }
    bool IsView() const override { return m_mode.view; }
    bool IsPreferencesUnlocked() const override { return false; }
    bool IsRestricted(int commandId) const override;
    bool IsFeatureAllowed(const char* feature) const override;
    bool HasCapability(int bit) const override;
    int Count(CountOf kind) const override;
    bool Query(FrameQuery query) const override;
    int LinkState() const override { return 0; }
    int LogMode() const override { return 0; }
    int ViewFontSize() const override;
    std::optional<bool> IsBarVisible(int commandId) const override;
    int CurrentErrorKind() const override { return m_errors.CurrentErrorKind(); }


    // ---- Command and message tables. Each group of the frame's commands
    // registers its handlers at construction; a command without a handler
    // stays disabled.
    using CommandHandler = std::function<void()>;
    using MessageHandler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;
    void SetCommandHandler(int commandId, CommandHandler handler);
    void SetMessageHandler(uint32_t msg, MessageHandler handler);
    bool HasCommandHandler(int commandId) const { return m_commandHandlers.count(commandId) != 0; }

    // ---- Waits that pump messages. While one runs, commands that would
    // destroy or replace the frame or the document (close, New, Open,
    // Change Intercom, Change User) are held back and run when the last
    // wait ends.
    class PumpingWait {
    public:
        explicit PumpingWait(CMainFrame& frame);
        ~PumpingWait();
        PumpingWait(const PumpingWait&) = delete;
        PumpingWait& operator=(const PumpingWait&) = delete;

    private:
        CMainFrame& m_frame;
    };
    bool InPumpingWait() const { return m_pumpingWaits > 0; }
    // Re-creates the current view of the same kind.
    void RefreshCurrentView();
    CMEROeditDoc* Document() const { return m_document; }

    // ---- Frame timers, polling and lamps (MainFrameTimers.cpp)
    int StartTimers();
    // Starts a full refresh of the intercom's setup; the wake result.
    int RestartPolling();
    int UpdateRefreshState();
    // Clears the refresh-in-progress and remote-alphas-phase flags.
    void ClearRefreshFlags();
    // Queues a control request and pumps messages until it is answered or
    // the time (whole seconds) has passed; true at once outside ONLINE.
    bool SendRequestAndWait(int request, int timeoutSeconds, uint32_t data);
    // An immediate tick of the frame timer (the going-online step).
    void PostImmediateTick();
    // ---- end of frame timers

    // ---- Link outcome and message routing (MainFrameLink.cpp)
    // The link driver of the current intercom profile; null before it exists.
    CMEROComm* Comm() const { return m_comm.get(); }
    void OnLinkResult(bool up);
    // The dialog that receives progress and bulk-step messages while an
    // operation runs; null: none.
    void SetProgressWindow(QWidget* window);
    QWidget* ProgressWindow() const { return m_progressWindow; }
    // The check of the name the intercom reports (off while the intercom
    // is being changed).
    void SetNameCheckEnabled(bool on);
    // Connect and Change Intercom start a new attempt: the
    // description-received flag and the failure reason are cleared.
    void ResetLinkAttempt();
    // ---- end of link outcome

    // ---- Undo, redo and the menu (MainFrameUndo.cpp)
    void ClearUndo();
    void PushUndoRecord(std::unique_ptr<CUndoEntry> record);
    void RebuildMenu();
    // ---- end of undo and menu

    // ---- User, intercom and password commands (MainFrameUser.cpp)
    // ---- end of user commands

    // ---- Setup-file operations (MainFrameFile.cpp)
    bool ResetToFileMode(bool checkConfiguration, bool resetDescription, int createFlag, bool closeLink);
    // how 1 opens a file in place of the setup, 0 merges it.
    bool OpenSetupFile(int how);
    void SetPickerTitle(const std::string& title) { m_pickerTitle = title; }
    // ---- end of setup-file operations

    // ---- ONLINE commands (MainFrameOnline.cpp)
    // ---- end of ONLINE commands

    // ---- SERVER mode, logging and the server log (MainFrameServer.cpp)
    void WriteServerLog(const char* levelAndText);
    bool AppendLogLine(const char* line, bool serverLog);
    bool IsIntercomLoggingAvailable() const;
    bool IsLoggingCommandAllowed() const;
    // The intercom's logging mode: 0 off, 1 file, 2 serial port, -1 unknown.
    int IntercomLogMode() const { return m_intercomLogMode; }
    void SetIntercomLogMode(int mode) { m_intercomLogMode = mode; }
    // ---- end of SERVER mode

    // ---- Command table (MainFrameCommands.cpp)
    // ---- end of command table

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void AddMenuItems(QMenu* menu, const MenuItem& item);
    void BuildStatusBar();
    void BuildToolBars();
    void ApplyCommandState(QAction* action, int commandId);
    void SetFontSizeForAll(int size);
    void ShowErrorInformation();
    void ShowAbout();
    void ShowWelcome();
    void OpenReleaseNotes();
    void ApplyStoredPlacement();
    void FillDropDownMenu(int menuId, QMenu& menu);

    WidgetMessageTarget m_target;
    CZunStatusBar* m_statusBar = nullptr;
    std::array<CToolBarEx*, 4> m_toolBars{};
    QFont m_toolBarFont;
    std::array<CWndTimer, 4> m_pollTimers;
    std::map<int, QAction*> m_actions; // menu action per command id
    AppModeState m_mode;
    ErrorReporter m_errors;
    NavigationHistory m_history;
    ViewContexts m_contexts;
    std::array<int, kViewKindCount> m_fontSizes{};
    int m_viewKind = -1;
    QWidget* m_view = nullptr;
    CMEROeditDoc* m_document = nullptr;
    std::string m_documentName = "Untitled";
    bool m_forceRecreate = true;
    bool m_startMaximized = true;
    bool m_firstTickFile = false;
    bool m_showingDialog = false; // about or welcome open

    // Each file of the frame registers its commands and messages here.
    void RegisterTimerHandlers();
    void RegisterLinkHandlers();
    void RegisterUndoMenuHandlers();
    void RegisterUserHandlers();
    void RegisterFileHandlers();
    void RegisterOnlineHandlers();
    void RegisterServerHandlers();
    void RegisterCommandTable();
    // Runs the commands held back while a wait pumped messages.
    void RunHeldCommands();
    // Gated: no handler and not carried out by the frame itself yet.
    bool IsGated(int commandId) const;
    static bool IsHeldDuringWait(int commandId);

    std::map<int, CommandHandler> m_commandHandlers;
    std::map<uint32_t, MessageHandler> m_messageHandlers;
    int m_pumpingWaits = 0;
    std::vector<int> m_heldCommands; // held back during a pumping wait
    bool m_closeHeld = false;        // a close asked for during a pumping wait

    // ---- frame timers members
    // ---- end of frame timers members

    // ---- link outcome members
    std::unique_ptr<CMEROComm> m_comm;
    QWidget* m_progressWindow = nullptr;
    // ---- end of link outcome members

    // ---- undo and menu members
    // ---- end of undo and menu members

    // ---- user commands members
    // ---- end of user commands members

    // ---- setup-file members
    std::string m_pickerTitle;
    // ---- end of setup-file members

    // ---- ONLINE command members
    // ---- end of ONLINE command members

    // ---- SERVER mode members
    int m_intercomLogMode = -1;
    // ---- end of SERVER mode members

    // ---- command table members
    // ---- end of command table members
};
