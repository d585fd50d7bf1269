#pragma once
// The program's one main window: the menu bar built from the program's menu
// table, four customizable tool bars, the 15-pane status bar and one view at
// a time. It takes the private messages of the core through its message
// target, decides how it closes, and keeps its placement and view font size
// in the user's "window" settings.

#include <QFont>
#include <QMainWindow>

#include <array>
#include <map>
#include <memory>

#include "platform/gui/WidgetMessageTarget.h"
#include "shell/AppMode.h"
#include "shell/CommandUI.h"
#include "shell/ErrorReport.h"
#include "shell/History.h"
#include "ui/gui/WndTimer.h"

class CMEROeditDoc;
class CToolBarEx;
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
};
