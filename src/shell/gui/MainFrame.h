#pragma once
// The program's one main window: the menu bar built from the program's menu
// table, four customizable tool bars, the 15-pane status bar and one view at
// a time. It takes the private messages of the core through its message
// target, decides how it closes, and keeps its placement and view font size
// in the user's "window" settings.

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/WidgetMessageTarget.h"
#include "shell/AppMode.h"
#include "shell/CommandUI.h"
#include "shell/ErrorReport.h"
#include "shell/History.h"
#include "comm/CommSettingsRules.h"
#include "shell/AlphaCopy.h"
#include "shell/CommandTable.h"
#include "shell/FramePolling.h"
#include "shell/LinkOutcome.h"
#include "shell/SentResize.h"
#include "shell/gui/FrameListViewServices.h"
#include "shell/gui/FrameReplyServices.h"
#include "ui/AppState.h"
#include "ui/gui/WaitPump.h"
#include "ui/gui/WndTimer.h"

class CDlgIcomStatus;
class CKeyAssnGrid;
class CKeyAssnSearchCtrl;
class CSearchEx;
class ModifyAssnsHost;
struct ControllerAddresses;
struct PXB16FrameServices;
class CMEROComm;
class CMEROeditDoc;
class CToolBarEx;
class CUndoEntry;
class CItemSpec;
class UndoFrame;
class CZunStatusBar;
class CZunFormView;
class CommandStateFollower;
class TextFieldMenus;
class QAction;
class QMenu;
struct MenuItem;

constexpr int kStatusPaneCount = 15;
constexpr int kViewKindKeypanel = 0;
constexpr int kViewKindSplash = 17;
// Private message: show the welcome dialog.
constexpr uint32_t kMsgShowWelcome = 0x8420;
// Selection carry (wParam flag, lParam list index): a view command chosen
// from a list's context menu selects the list's item in the view it opens.
constexpr uint32_t kMsgSelectionCarry = 0x8512;
// Private message to the active view: commit the pending edit.
constexpr uint32_t kMsgCommitEdit = 0x842B;
// Commands that a pumping wait holds back.
constexpr int kCmdFileNew = 57600;
constexpr int kCmdFileOpen = 57601;
constexpr int kCmdChangeIntercom = 33031;
constexpr int kCmdChangeUser = 33033;

class CMainFrame : public QMainWindow, public PrivateMessageReceiver, public CommandEnvironment {
    Q_OBJECT
public:
    // Who carries out a command: the active view, the frame or the application.
    enum class CommandStage { None, View, Frame, Application };
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    MessageTarget& Target() { return m_target; }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // The document whose unsent or unsaved changes the close flow asks about.
    void SetDocument(CMEROeditDoc* document) { m_document = document; }

    CZunStatusBar& StatusBar() { return *m_statusBar; }
    // The bar with its buttons (a hidden bar is built when first asked for).
    CToolBarEx* ToolBar(int commandId) const;
    QAction* Action(int commandId) const;
    AppModeState& Mode() { return m_mode; }
    ErrorReporter& Errors() { return m_errors; }
    NavigationHistory& History() { return m_history; }
    ViewContexts& Contexts() { return m_contexts; }
    int CurrentViewKind() const { return m_viewKind; }
    QWidget* ActiveView() const { return m_view; }
    // The last link result the frame was told: up, or lost.
    bool IsLinkUp() const { return m_linkUp; }
    // The pick cursor shown now: 0 none, else 1 to 3.
    int ShownPickCursor() const;
    const QFont& ToolBarFont() const { return m_toolBarFont; }
    CWndTimer& PollTimer(int index) { return m_pollTimers[size_t(index)]; }
    // A stored placement was usable: the frame opens there, not maximized.
    bool StartsMaximized() const { return m_startMaximized; }
    // The first timer tick switches to FILE mode (no automatic connection).
    bool FirstTickSwitchesToFile() const { return m_firstTickFile; }

    // Shows a view of the kind. When nothing can show it (no document), the
    // current view and its place stay as they were and the answer is false.
    bool SwitchView(int item, int viewKind);
    // Builds the view of a kind ahead of the program's own views (tests put
    // their views here); null passes the kind on.
    using ViewFactory = std::function<QWidget*(int viewKind, QWidget* parent)>;
    void SetViewFactory(ViewFactory factory) { m_viewFactory = std::move(factory); }
    // A view that must not be replaced yet (the keypanel view while it
    // settles) defers the next switches' finishing steps until message
    // 0x8417 re-creates the current view.
    void DeferViewSwitch() { m_viewSwitchDeferred = true; }
    bool IsViewSwitchDeferred() const { return m_viewSwitchDeferred; }
    // The selection a view command carries into the next view (0x8512).
    bool IsSelectionCarryPending() const { return m_carryFlag != 0; }
    // The status prompts of Go Back and Go Forward.
    std::string HistoryPrompt(bool forward) const;
    // Opens a view, lets a selected assignment choose its item and records
    // where the user came from; a view that cannot open records nothing.
    void OpenView(int viewKind, int item);
    void GoBack();
    void GoForward();
    void SetDocumentName(const std::string& name);
    void UpdateFrameTitle();
    // Mode panes and the progress text from the mode state. Every change of
    // the mode is shown through here, so this is also where what lasts only
    // while ONLINE ends when the mode leaves it (the login prompt).
    void UpdateModePanes();
    // Enables and checks every menu and tool bar command now.
    void UpdateCommands();
    // Runs a menu command as the menu would: when it is enabled, the active
    // view carries it out if it claims it, else the frame, else the
    // application; a command nobody carries out stays disabled.
    void OnCommand(int commandId);
    // Whether the command is enabled now, by the rules of whoever carries it
    // out (the view's own decision first, then the program's rules).
    bool IsCommandAvailable(int commandId) const;
    // Whether the active view, the frame or the application carries it out.
    bool IsCommandHandled(int commandId) const { return HandlerOf(commandId) != CommandStage::None; }
    // The command of a key of the accelerator table; 0 for other keys.
    int AcceleratorCommandOf(const QKeySequence& keys) const;
    // Closes the splash if shown and asks the active view to commit its edit.
    void CommandPreamble();
    // The restricted-operation error table's report, as every caller uses it.
    void ReportError(int kind, const std::string& text) { m_errors.ReportError(kind, text); }
    // The item selected in a view, on the status bar's matrix, kind and
    // item panes and the prompt pane; the same item twice does nothing.
    void ShowItemStatus(const KeyAssn& item);
    const KeyAssn& LastItemStatus() const { return m_lastItemStatus; }
    // The current view's items were requested and the link has not yet
    // reported them sent: the link driver's flag, cleared by the driver
    // (then the view asks again) and by each view switch.
    bool AreItemsRequested() const;
    void SetItemsRequested();
    void ClearItemsRequested();

    void SaveToolbarState();
    void LoadToolbarState();

    // CommandEnvironment
    int AppMode() const override { return m_mode.appMode; }
    bool IsServer() const override { return m_mode.server; }
    bool IsView() const override { return m_mode.view; }
    // The preferences lock (Ctrl+Alt+Shift+U), in MainFrameUser.cpp.
    bool IsPreferencesUnlocked() const override;
    bool IsRestricted(int commandId) const override;
    bool IsFeatureAllowed(const char* feature) const override;
    bool HasCapability(int bit) const override;
    int Count(CountOf kind) const override;
    bool Query(FrameQuery query) const override;
    // The link driver's state (0 when there is no driver).
    int LinkState() const override;
    int LogMode() const override { return m_intercomLogMode; }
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
    // Work a posted event brings to the frame (its private messages, the
    // calls it queues to itself) runs through here. A loop that work opens
    // is handed the events already queued behind this one only once
    // something new is posted. What needs that wake is a wait that posts
    // nothing and waits for one of those events (the link posts nothing
    // more until its queued reply is taken); so the event loop is woken
    // before the work runs. A box posts as it shows, a command posts to its
    // view as it begins, and a pumping wait takes the link's replies itself
    // in each slice: none of them is held without the wake.
    void RunPostedWork(const std::function<void()>& work);
    // Queues work to this frame's event loop, run as above.
    void PostWork(std::function<void()> work);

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
    // Re-creates the current view of the same kind; while a window of the
    // view is open (an item editor, a box, a menu it opened), once that
    // window has closed.
    void RefreshCurrentView();
    bool IsViewWindowOpen() const;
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
    // The box that tells the operator the intercom did not answer a read a
    // dialog waits for.
    void ReportUnanswered();
    // An immediate tick of the frame timer (the going-online step).
    void PostImmediateTick();
    // One tick of the frame timer (1, 50), a poll timer (56..59) or a lamp
    // timer (16..19).
    void OnTimer(int timerId);
    // Link traffic: lamp 0 write done, 1 read done, 2 write failed, 3 read
    // failed; the lamp goes out 250 ms later.
    void OnLinkActivity(int lamp);
    // The lamps one at a time (the refused-message retry lights lamp 3 and
    // starts its timer itself).
    void SetLinkLamp(int lamp, bool on);
    void StartLampTimer(int lamp, int periodMs);
    bool IsLampTimerRunning(int lamp) const;
    // The card types reply arrived: the per-card check may follow.
    void ClearCardTypesRequest();
    // One step of the walk over the trunked matrices' alphas: 1 while it
    // goes on, 0 when it is finished.
    int RequestNextRemoteAlphas();
    bool IsRefreshInProgress() const { return m_refresh.IsRefreshing(); }
    bool IsRemoteAlphasPhase() const { return m_refresh.IsRemotePhase(); }
    // Polling pause: 0 running, 1 minimized, 2 focus lost, 3 inactivity.
    int PollingPauseState() const { return m_pause.State(); }
    void OnActivateApp(bool active);
    void OnMinimized();
    // Maximize or restore out of the minimized state.
    void OnRestored();
    // Command 32999 and the Pause key.
    void OnPauseAutoRefresh();
    // The operator's keyboard or mouse input (the application's event
    // filter calls it).
    void StampInput() { m_pause.StampInput(); }
    // Tests put in their own monotonic clock.
    void SetPollClock(PollClock clock);
    FramePolling& Polling() { return m_polling; }
    bool IsFrameTimerRunning() const;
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
    // Reads the profile's connection settings and opens the link; false
    // when it cannot be opened (the first tick then switches to FILE).
    bool OpenLink();
    // Stops and joins the worker (closing the link) before the data of the
    // control slots and the request managers are freed.
    void ShutDownLink();
    // The frame's handlers of the link's messages.
    intptr_t OnCommError(uintptr_t wParam, intptr_t lParam);
    void OnRequestStatus(uintptr_t wParam, intptr_t lParam);
    intptr_t OnShowSearchHit(uintptr_t wParam, intptr_t lParam);
    void OnResizeFailed(uintptr_t bits);
    void OnIntercomNameMismatch(intptr_t lParam);
    void OnConfigurationDiffers(uintptr_t wParam);
    // The Intercom Configuration sheet's ONLINE Apply sent a reconfiguration
    // and applied it to the description now in use.
    void NoteReconfigurationSent(bool madeDefault);
    // The link phase of the status message: 3 connected, 0 otherwise.
    int LinkPhase() const { return m_linkPhase; }
    bool IsAutoServerPending() const { return m_autoServerPending; }
    // The connection-status dialog while it is open; null otherwise.
    CDlgIcomStatus* StatusDialog() const { return m_statusDialog; }
    // The intercom restarted: the views that read everything once (the
    // keypanel view's whole port and every port's page map, the UPL
    // statement view's first pass) read everything again.
    void RearmFirstRequestFlags();
    // What the reply handlers use of the frame.
    ReplyFrameServices& ReplyServices();
    // The longest the search-hit wait lasts (tests shorten it).
    void SetSearchHitWaitLimit(std::chrono::milliseconds limit) { m_searchHitWaitLimit = limit; }
    // ---- end of link outcome

    // ---- Undo, redo and the menu (MainFrameUndo.cpp)
    void ClearUndo();
    void PushUndoRecord(std::unique_ptr<CUndoEntry> record);
    // Records the item's present state before an edit (specifier class 1:
    // its alpha); answers 0.
    int PushUndo(int specClass, int kind, int number);
    void PushUndoCopy(const CItemSpec& spec);
    // Undo (57643) and Redo (57644) without the command preamble.
    void Undo();
    void Redo();
    int UndoCount() const;
    int RedoCount() const;
    // The description of the newest undo (redo) entry, as its prompt shows it.
    std::string UndoPrompt(bool redo) const;
    // The frame's side of the undo records (places, navigation).
    UndoFrame* GetUndoFrame();
    // Rebuilds the menu bar from the program's menu, trimmed to what the
    // current intercom offers and greyed by the user's rights. While a
    // command or a pumping wait runs the menu is only marked stale: it is
    // rebuilt once the outermost of them is over.
    void RebuildMenu();
    // A rebuild asked for while a command ran, not done yet.
    bool IsMenuStale() const { return m_menuStale; }
    // Removes the commands the current intercom cannot offer from a menu
    // (the tool bars' drop-down menus), then its stray separators.
    void TrimMenu(QMenu* menu) const;
    static void PruneMenuSeparators(QMenu* menu);
    // Set by Reset Capabilities: the next system configuration reply treats
    // every setting as changed. Reading it clears it.
    bool TakeConfigurationRecheck()
    {
        const bool on = m_configRecheck;
        m_configRecheck = false;
        return on;
    }
    // ---- end of undo and menu

    // ---- User, intercom and password commands (MainFrameUser.cpp)
    // The command bodies, after the command preamble.
    void OnChangeIntercom();
    void OnChangeUser();
    void OnChangePassword();
    void OnLogin();
    void OnAuthConfiguration();
    void OnShowConnectedUsers();
    void OnCreateShortcut();
    void OnTogglePreferencesLock();
    // The session's single-instance lock, handed over by the start-up so
    // that Change Intercom can exchange it for the new profile's.
    void AdoptInstanceLock(class InstanceLock lock);
    // ---- end of user commands

    // ---- Device settings dialogs (MainFrameNetSettings.cpp)
    // Each reads the intercom's current settings first (ONLINE) and opens
    // nothing when the answer does not come.
    void OnSNMPConfiguration();
    void OnEthernetSetup();
    void OnConfigureLogging();
    // ---- end of device settings dialogs

    // ---- Setup-file operations (MainFrameFile.cpp)
    bool ResetToFileMode(bool checkConfiguration, bool resetDescription, int createFlag, bool closeLink);
    // how 1 opens a file in place of the setup, 0 merges it.
    bool OpenSetupFile(int how);
    void SetPickerTitle(const std::string& title) { m_pickerTitle = title; }
    const std::string& PickerTitle() const { return m_pickerTitle; }
    void OnFileNew();
    void OnFileOpen();
    // Merge in FILE mode, Load File in ONLINE mode.
    void OnMergeOrLoad();
    // Save (0, 0), Save As (0, 1) and Partial Save (1, 0).
    void SaveCommand(bool partial, bool saveAs);
    // beganOnline: the command began ONLINE; the save ends when the mode
    // has left it.
    void WriteSetupFile(bool saveAs, bool partial, bool beganOnline);
    void OfferDuplicateAlphaCheck();
    // The setup file being edited: "Untitled" until one is named.
    const std::string& FilePath() const { return m_filePath; }
    bool IsFileNamed() const { return m_fileNamed; }
    // The setup is no longer that of a file: "Untitled", and the next Save
    // asks for a name.
    void ForgetFileName();
    // The link the file commands use in place of Comm() (null: Comm()),
    // for runs where the frame does not own the link itself.
    void SetFileCommandLink(CMEROComm* link) { m_fileCommandLink = link; }
    // ---- end of setup-file operations

    // ---- ONLINE commands (MainFrameOnline.cpp)
    void OnConnect();
    void OnAbortChanges();
    void OnSendChanges();
    void OnSendFile();
    void OnRefreshAlphas();
    void OnCommunications();
    // Runs the send progress window over the pending changes as the
    // registered progress window (caption and text empty: its own); 1 when
    // every change reached the intercom, 2 when cancelled or failed.
    int RunSendProgress(const std::string& caption, const std::string& text);
    // The intercom's auxiliary serial ports J9 and J10 as it last reported
    // them or the operator applied them (both zero until then).
    const std::array<AuxPortSetting, 2>& AuxPorts() const { return m_auxPorts; }
    // A port's (0 or 1) codes as the intercom reports them.
    void SetAuxPortCodes(int port, int baud, int protocol);
    // The ports in the intercom profile: Save writes the current ones, Load
    // makes the stored ones the settings the link sends next.
    void SaveAuxPortSettings();
    void LoadAuxPortSettings();
    // Sends the settings stored in the profile to the intercom.
    void SendSavedAuxPortSettings();
    // Whether the communications dialog's settings become current (and are
    // stored) at once, before the intercom has taken them.
    bool AppliesAuxPortsAtOnce() const;
    // Makes the dialog's settings current and stores them.
    void ApplyAuxPorts(const std::array<AuxPortSetting, 2>& ports);
    // ---- end of ONLINE commands

    // ---- SERVER mode, logging and the server log (MainFrameServer.cpp)
    void WriteServerLog(const char* levelAndText);
    bool AppendLogLine(const char* line, bool serverLog);
    bool IsIntercomLoggingAvailable() const;
    bool IsLoggingCommandAllowed() const;
    // The intercom's logging mode: 0 off, 1 file, 2 serial port, -1 unknown.
    int IntercomLogMode() const { return m_intercomLogMode; }
    void SetIntercomLogMode(int mode) { m_intercomLogMode = mode; }
    void OnServerMode();
    // The intercom asks for a setup file (0x841D).
    void OnIntercomFileRequest(uintptr_t wParam, intptr_t lParam);
    // The UPL output conflict warning (0x841E); armed by the hello reply and
    // the UPL statement view.
    void OnUplConflictWarning(uintptr_t wParam);
    void ArmUplConflictWarning() { m_uplWarningArmed = true; }
    // The same flag is the UPL statement view's first polling pass.
    bool IsUplConflictWarningArmed() const { return m_uplWarningArmed; }
    void ClearUplConflictWarning() { m_uplWarningArmed = false; }
    void OnDisableLogging();
    void OnLogToFile();
    void OnLogToSerialPort();
    // Whether the log folder can take files; offers another one or falls
    // back to the current working folder for the run.
    void CheckLogDirectory();
    // The folder the log files go to now.
    std::string LogDirectory() const;
    // The files the last server-log and intercom-log lines went to.
    std::string LastServerLogFile() const;
    std::string LastIntercomLogFile() const;
    bool IsServingFileRequest() const { return m_requestInService; }
    // ---- end of SERVER mode

    // ---- Command table (MainFrameCommands.cpp)
    // A view command: the view of its table entry, or the information box
    // when the kind has no items.
    void OnViewCommand(int commandId);
    // Memory view, debug terminal and communication diagnostics, with the
    // restricted-operation report when the user may not see them.
    void OnRestrictedDiagnostic(int commandId);
    // Copy, Cut, Paste and Paste Special, performed by the active view.
    void OnEditCommand(int commandId);
    // Whether the active view can do an edit command now (its query form).
    bool CanViewEdit(int commandId) const;
    // Download commands 20064, 20067 and 20068, started by the active view.
    void OnFirmwareDownload(int commandId);
    // One step of the view font size; without apply only whether one is possible.
    bool CanGrowFont(bool apply);
    bool CanShrinkFont(bool apply);
    void OnIntercomConfiguration();
    void OnPreferences();
    // Advanced copy utility: the choices, then the copy.
    void OnAdvancedAlphaCopy();
    // The copy of the advanced alpha copy once its choices are made.
    void RunAdvancedAlphaCopy(const AlphaCopyRequest& request);
    // Other System Alphas and Display Software Versions: a choice, then the view.
    void OnOtherAlphas();
    void OnDisplayVersions();
    // Configure Gains: the gain type choice, then its view (MainFrameGains.cpp).
    void OnConfigureGains();
    int LastGainTypeChoice() const { return m_gainTypeChoice; }
    // The keypanel option commands' wait for their data: true when the
    // dialog may open (at once outside ONLINE mode). Nothing in SERVER mode.
    bool WaitForKeypanelOption(int commandId);
    // The link's reply handling ends a keypanel option wait.
    void ClearWaitingForReply() { m_waitingForReply = false; }
    bool IsWaitingForReply() const { return m_waitingForReply; }
    // The monotonic clock of the keypanel option waits (tests inject one).
    void SetWaitClock(PollClock now) { m_waitClock = std::move(now); }
    // The hidden factory command, and what it does with the prompt's values:
    // true when control request 19 was accepted for sending.
    void OnFactoryCommand();
    bool FinishFactoryCommand(bool ok, bool confirmed, const std::string& entry);
    // The last kind chosen in Other Alphas and the device kind of the versions.
    int LastOtherAlphasKind() const { return m_otherAlphasKind; }
    int LastVersionDeviceKind() const { return m_versionDeviceKind; }
    // Tests put a view of their own in place of the active one.
    void SetActiveViewForTests(QWidget* view);
    // The frame's small commands: Refresh, Next and Prev, the focus
    // commands, sorting and fitting the focused list, Print Setup.
    void OnRefresh();
    void OnNextPrev(bool next);
    void OnFocusControl(bool secondary);
    void OnFocusedListCommand(int commandId);
    void OnPrintSetup();
    // ---- end of command table

    // ---- PXB-16 units (MainFrameDevices.cpp)
    // Reads the active controller and the controllers' network settings,
    // each with a 5 s send-and-wait, as far as the intercom offers them.
    void ReadControllerSettings();
    // The controllers as the frame holds them now.
    ControllerAddresses Controllers() const;
    // What the PXB-16 view and dialogs use of the frame.
    PXB16FrameServices PXB16Services();
    void OnPXB16Configuration();
    // ---- end of PXB-16 units

    // ---- Diagnostic windows and the log viewer (MainFrameDiagnostics.cpp)
    // The message sniffer (32979; one at a time, a second command does
    // nothing) and the communication statistics (32836; restored when open,
    // a new one at the top right of the client area).
    void ShowLinkWatchWindow(int commandId);
    // View Log (32835): the log folder is checked first.
    void OnViewLog();
    QWidget* MessageSniffer() const { return m_messageSniffer; }
    QWidget* CommStatistics() const { return m_commStatistics; }
    // ---- end of diagnostic windows

    // ---- Key assignment palette (MainFramePalette.cpp)
    // The palette over the frame's document, made hidden when first needed;
    // null without a document.
    CKeyAssnGrid* Palette();
    bool IsPaletteVisible() const;
    // Command 32944: shows a hidden palette, hides a shown one, and keeps
    // the answer in "AutoShowGrid".
    void OnTogglePalette();
    // After whole-setup changes (a file opened, a full refresh, a new
    // configuration) and after undo and redo.
    void RefreshPalette();
    void RebuildPalette();
    // The alpha dialog closed: the cells read their alphas again.
    void ReloadPaletteTexts();
    // The alpha length the palette takes beside a view kind; 0 for a kind
    // that sets none.
    static int PaletteAlphaLengthFor(int viewKind);
    // Before the intercom or the user changes, and with the new profile.
    void SavePalettePreferences();
    void ReloadPalettePreferences();
    // ---- end of key assignment palette
    // ---- Key assignment search (MainFrameKeypanelSearch.cpp)
    // The search control and the "Search" window the frame keeps for the run.
    CKeyAssnSearchCtrl& SearchControl();
    CSearchEx* SearchWindow();
    // What the clear and replace windows use of the frame.
    ModifyAssnsHost& ModifyAssnsServices();
    // Command 32773: the chooser in search mode with the remembered state.
    void OnKeyAssnSearch();
    // The replace transfer over the search control's criteria, modal.
    void RunReplaceAssignments();
    // ---- end of key assignment search

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildMenus();
    void BuildStatusBar();
    void BuildToolBars();
    // Loads a bar's buttons, its stored layout and its commands' states.
    void LoadBarButtons(CToolBarEx& bar, int barId);
    void ApplyBarCommandStates(CToolBarEx& bar);
    // The bar of a command, built or not.
    CToolBarEx* FindToolBar(int commandId) const;
    void ApplyCommandState(QAction* action, int commandId);
    // The route's enabling decision, with the marks of the program's rules.
    CommandUIResult RouteCommandUI(int commandId) const;
    CommandStage HandlerOf(int commandId) const;
    CZunFormView* ActiveFormView() const;
    void RunFrameCommand(int commandId);
    void BuildAccelerators();
    void UpdateHistoryPrompts();
    void SetFontSizeForAll(int size);
    void ShowErrorInformation();
    void ShowAbout();
    void ShowWelcome();
    void OpenReleaseNotes();
    void ApplyStoredPlacement();
    // The whole drop-down buttons (Fonts, Toolbars): their command opens the
    // button's menu on the first shown bar that carries it.
    void OpenToolBarDropDown(int commandId);
    void FillDropDownMenu(int menuId, QMenu& menu);

    WidgetMessageTarget m_target;
    CZunStatusBar* m_statusBar = nullptr;
    std::array<CToolBarEx*, 4> m_toolBars{};
    QFont m_toolBarFont;
    std::array<CWndTimer, 4> m_pollTimers;
    std::map<int, QAction*> m_actions; // menu action per command id
    // The sub-menus that have a row of their own in the command table, by
    // that row's id: the sub-menu's action, and whether the user's
    // restrictions leave it enabled.
    struct SubMenuRow {
        QPointer<QAction> action;
        bool allowed = true;
    };
    std::map<int, SubMenuRow> m_subMenuRows;
    // Brings the commands' states up to date after the events that may change them.
    std::unique_ptr<CommandStateFollower> m_commandFollower;
    // The text fields' menus, whose Paste asks no other program anything.
    std::unique_ptr<TextFieldMenus> m_textFieldMenus;
    AppModeState m_mode;
    ErrorReporter m_errors;
    NavigationHistory m_history;
    ViewContexts m_contexts;
    std::array<int, kViewKindCount> m_fontSizes{};
    int m_viewKind = -1;
    QPointer<QWidget> m_view; // null once the view is gone, before a new one is set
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
    void RegisterNetSettingsHandlers();
    void RegisterServerHandlers();
    void RegisterCommandTable();
    void RegisterDeviceHandlers();
    void RegisterDiagnosticHandlers();
    void RegisterLUMOHandlers();
    void RegisterFirmwareHandlers();
    // The alpha commands (MainFrameAlphas.cpp): edit the current item's
    // alpha, check the setup for duplicate alphas; the duplicate warning and
    // the form views' default menu.
    void RegisterAlphaHandlers();
    // The palette's part of a view switch: whether it is hidden after it
    // (shown over a view that takes no assignments) or shown (a view that
    // does, with "AutoShowGrid" set).
    struct PaletteSwitch {
        bool hide = false;
        bool show = false;
    };
    void RegisterPaletteHandlers();
    PaletteSwitch PaletteBeforeSwitch(int viewKind) const;
    void PaletteAfterSwitch(const PaletteSwitch& step, int viewKind);
    // The pick-mode cursors over the client area.
    class CPickCursorWatch* m_pickCursors = nullptr;
    void PaletteLeavingPanelView(int oldViewKind, int newViewKind);
    CKeyAssnGrid* m_palette = nullptr;
    void RegisterKeypanelSearchHandlers();
    void RegisterHelpHandlers();
    std::shared_ptr<struct KeypanelSearchState> m_searchState;
    void OnEditCurrentAlpha();
    void OnCheckDuplicateAlphas();
    // Runs the commands held back while a wait pumped messages, after the
    // work kept while a setup file was walked.
    void RunHeldCommands();
    // While a setup file is read or written, keeps a return to FILE mode
    // (work that rebuilds the document and replaces the description in use)
    // and marks the return kept (true: kept); otherwise false at once. The
    // kept work is posted once the command that walks the file is over (the
    // outer one, when it runs inside another command's window), so that the
    // command's own steps after the pass finish on the setup the pass
    // walked; with no command under way, once the waits around the pass are
    // over.
    bool KeepUntilPassCommandEnds(std::function<void()> work);
    // Posts the work kept while a file pass ran, in the order it came.
    void PostKeptWork();
    // "Connection Status" Cancel: FILE mode with the profile's description
    // and an empty setup.
    void LeaveOnlineAfterLoss();
    void ResetAfterNameMismatch();
    // FILE mode has just replaced ONLINE (or a connection that did not come
    // up): SERVER mode, when on, ends with its log line; the lost contact
    // is logged first when the link was lost.
    void EndServerModeOutOfOnline(bool contactLost);
    static bool IsHeldDuringWait(int commandId);
    // Closes the frame once no command, wait or modal window is under way,
    // so that the close's question never opens over a command's own window.
    void CloseWhenFree();

    std::map<int, CommandHandler> m_commandHandlers;
    std::map<int, CommandHandler> m_appCommandHandlers; // the application's own commands
    std::map<QString, int> m_accelerators;               // key (portable text) -> command
    ViewFactory m_viewFactory;
    bool m_viewSwitchDeferred = false;
    int m_carryFlag = 0;   // selection carry: set by 0x8512 wParam
    intptr_t m_carryValue = 0; // and its list index
    std::map<uint32_t, MessageHandler> m_messageHandlers;
    int m_pumpingWaits = 0;
    std::vector<int> m_heldCommands; // held back during a pumping wait
    bool m_closeHeld = false;        // a close asked for during a pumping wait
    int m_commandDepth = 0;          // commands under way (one may run inside another's window)
    bool m_viewStale = false;        // the view is made anew once its own window closes
    bool m_menuStale = false;        // a menu rebuild waits for the commands and waits under way
    // Kept while a setup file was walked, in the order it came, until the
    // command that walked it is over.
    std::vector<std::function<void()>> m_keptUntilPassCommandEnds;
    // A return to FILE mode (the operator's Cancel, another intercom's name)
    // is kept: the link's losses, refusals and returns change nothing until
    // it has run.
    bool m_fileModeKept = false;

    // ---- frame timers members
    PollConditions CurrentPollConditions() const;
    PausePreferences CurrentPausePreferences() const;
    void CarryOut(const TickActions& actions);
    // The first-tick FILE switch and the status message.
    void OnFrameTick();
    void RefreshStatusMessage();
    void NotifyRefreshFinished();
    void SuspendLink(PauseChange change);

    PollClock m_pollClock = SteadyNow;
    PollingPause m_pause{SteadyNow};
    FramePolling m_polling;
    RefreshTracker m_refresh;
    QTimer* m_frameTimer = nullptr;
    std::array<QTimer*, kLampCount> m_lampTimers{};
    bool m_pausePosted = false; // the inactivity pause is on its way
    // ---- end of frame timers members

    // ---- link outcome members
    friend class CFrameReplyServices;
    // The reply handling outlives the link driver that dispatches into it.
    CFrameReplyServices m_replyServices{*this};
    ReplyHandlerTable m_replyHandlers;
    ReplyContext m_replyContext;
    std::unique_ptr<CMEROComm> m_comm;
    // Hands the link's received replies to the reply handling and updates
    // the refresh state, on the "replies waiting" notice and in every slice
    // of a wait that pumps messages while replies are waiting.
    void TakeWaitingReplies();
    // The outcome of a reconfiguration: its answer's result flags as the
    // link holds them, a request the link gave up, and what is told.
    std::optional<uint8_t> SizeTestAnswer() const;
    void NoteResizeGivenUp(CommErrorKind kind, uintptr_t wParam);
    void TellResizeOutcome(const CSentResize::Verdict& verdict);
    void TakeRepliesIfWaiting();
    WaitSliceWork m_waitSliceWork{[this] { TakeRepliesIfWaiting(); }};
    // A dialog or a wait that watches the link never starts while a reply
    // is handled (the link waits for that handling): its message is kept
    // and handled once the handling is over. True when it was kept.
    bool KeptUntilReplyHandled(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Runs the work kept while a reply was handled from this frame's event
    // loop while the frame lives.
    std::shared_ptr<void> m_afterReplyHookup;
    QPointer<QWidget> m_progressWindow;
    LinkAttempt m_attempt;
    // The last reconfiguration sent on this connection, until its outcome
    // has been told.
    CSentResize m_sentResize;
    CDlgIcomStatus* m_statusDialog = nullptr;
    // What the last link result said: the link is up (or lost).
    bool m_linkUp = false;
    bool m_autoServerPending = false;
    bool m_configurationRefused = false;  // the hello refused the device
    bool m_descriptionSynchronised = false; // a description arrived on this connection
    bool m_descriptionChanged = false;
    bool m_nameCheckEnabled = true;
    bool m_inCommError = false;           // a 0x0942 is being handled
    bool m_inConfigurationDiffers = false; // a 0x8412 is being handled
    bool m_helloSwitchSeen = false;       // the refusal that switched to the extended hello came
    int m_linkPhase = 0;
    std::string m_reportedName;           // the name an intercom answered under
    int m_lastHitPort = -1;
    KeyAssn m_lastHitAssignment = KeyAssn::Empty();
    KeyAssn m_lastItemStatus = KeyAssn::Empty(); // the item the status bar shows
    std::string m_itemPrompt;                    // its prompt pane text; empty: the idle prompt
    bool m_itemsRequested = false;
    CFrameListViewServices m_listViewServices{*this};
    ListViewFrame* m_previousListViewFrame = nullptr;
    // What the controls and view bases ask of the frame's state: in VIEW or
    // SERVER state they refuse changes.
    struct FrameAppState : AppStateSource {
        explicit FrameAppState(CMainFrame& owner) : frame(owner) {}
        bool IsViewState() const override;
        bool IsServerState() const override;
        void CancelAssignmentStamp() override;
        CMainFrame& frame;
    };
    FrameAppState m_appState{*this};
    AppStateSource* m_previousAppState = nullptr;
    std::chrono::milliseconds m_searchHitWaitLimit{5000};
    // Destroyed before the link driver: closes the link first.
    struct LinkShutdown {
        CMainFrame& frame;
        ~LinkShutdown() { frame.ShutDownLink(); }
    };
    LinkShutdown m_linkShutdown{*this};
    // ---- end of link outcome members

    // ---- undo and menu members
    void OnCancelChanges();
    void OnResetCapabilities();
    void UpdateUndoPrompts();
    // The undo and redo stacks and the frame's undo adapter; shared_ptr so
    // that the entry types stay private to MainFrameUndo.cpp.
    std::shared_ptr<struct UndoMenuState> m_undoState;
    bool m_configRecheck = false;
    // ---- end of undo and menu members

    // ---- user commands members
    bool AskLosingChanges();
    void ReloadProfile();
    // Closes a login prompt that is open while the mode is not ONLINE.
    void CloseLoginOutsideOnline();
    // The login prompt's Cancel: FILE mode, a new setup of the description
    // in use.
    void LeaveOnlineWithoutLogin();
    // The session's lock and the login dialog's guard.
    std::shared_ptr<struct UserCommandState> m_userState;
    // ---- end of user commands members

    // ---- setup-file members
    std::string m_pickerTitle;
    std::string m_filePath = "Untitled";
    bool m_fileNamed = false;
    CMEROComm* m_fileCommandLink = nullptr;
    CMEROComm* FileLink() const { return m_fileCommandLink ? m_fileCommandLink : Comm(); }
    // Runs the open or save picker with the picker title; false on Cancel.
    bool RunFilePicker(bool open, std::string& path, bool& preview);
    // The description of the intercom profile, or the current one kept
    // (and perhaps made the default), as the user chooses when they differ.
    void ConfirmIntercomConfiguration(bool wholeDescription, bool& resetDescription);
    // Ends a save whose upload will not happen: nothing stays requested.
    void CancelSaveUpload();
    // ---- end of setup-file members

    // ---- ONLINE command members
    void (*m_previousKeyLabelReport)(const std::vector<std::string>&) = nullptr;
    std::array<AuxPortSetting, 2> m_auxPorts{AuxPortSetting{0, 0}, AuxPortSetting{0, 0}};
    // ---- end of ONLINE command members

    // ---- SERVER mode members
    int m_intercomLogMode = -1;
    void ServeFileRequest(const std::string& path, const std::string& shownName);
    void ShowQueuedRequestMessage(const std::string& shownName, bool fileMissing);
    void SetLogMode(int mode);
    bool m_requestInService = false;     // a file request is being served
    std::string m_requestInServiceName;  // its name as the intercom sent it
    // The name of the queued request already told (logged, shown or tried);
    // empty once it is served or SERVER mode is entered.
    std::string m_toldRequestName;
    bool m_showingQueuedMessage = false; // the queued-request message is up
    bool m_showingMissingMessage = false; // the missing-file message is up
    bool m_uplWarningArmed = false;
    bool m_showingUplWarning = false;
    std::string m_logDirectoryOfRun;     // the fallback folder of this run; empty: the preference
    std::shared_ptr<class CIntercomLog> m_serverLog;   // the server log's day files
    std::shared_ptr<class CIntercomLog> m_intercomLog; // the intercom log's day files
    std::shared_ptr<void> m_intercomLogHookup;   // gives the reply handling m_intercomLog while it lives
    // ---- end of SERVER mode members

    // ---- command table members
    void RegisterViewCommands();
    void RegisterGainCommands();
    void RegisterKeypanelOptionCommands();
    void OnKeypanelOption(int commandId);
    int m_gainTypeChoice = 0; // the gain type Configure Gains chose last
    bool m_waitingForReply = false; // a keypanel option command waits for its data
    PollClock m_waitClock = SteadyNow;
    int m_otherAlphasKind = 1;
    int m_versionDeviceKind = 0;
    bool m_sameFontForAll = true; // a font step applies to every view kind
    // ---- end of command table members

    // ---- diagnostic window members
    QPointer<QWidget> m_messageSniffer;
    QPointer<QWidget> m_commStatistics;
    std::shared_ptr<void> m_logFolderHookup; // the log viewer's folder hooks while the frame lives
    // ---- end of diagnostic window members
};
