#pragma once
// The program's one main window: the menu bar built from the program's menu
// table, four tool bars, the 15-pane status bar and one view at a time. It
// takes the private messages of the core through its message target.

#include <QMainWindow>

#include <array>
#include <map>
#include <memory>

#include "platform/gui/WidgetMessageTarget.h"
#include "shell/AppMode.h"
#include "shell/CommandUI.h"
#include "shell/ErrorReport.h"
#include "shell/History.h"

class CZunStatusBar;
class QAction;
class QMenu;
class QToolBar;
struct MenuItem;

constexpr int kStatusPaneCount = 15;
constexpr int kViewKindKeypanel = 0;
constexpr int kViewKindSplash = 17;

class CMainFrame : public QMainWindow, public PrivateMessageReceiver, public CommandEnvironment {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    MessageTarget& Target() { return m_target; }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    CZunStatusBar& StatusBar() { return *m_statusBar; }
    QToolBar* ToolBar(int commandId) const;
    QAction* Action(int commandId) const;
    AppModeState& Mode() { return m_mode; }
    ErrorReporter& Errors() { return m_errors; }
    NavigationHistory& History() { return m_history; }
    ViewContexts& Contexts() { return m_contexts; }
    int CurrentViewKind() const { return m_viewKind; }
    QWidget* ActiveView() const { return m_view; }

    // Shows a view of the kind: views not built yet show a placeholder;
    // kinds without a view leave the current one in place.
    void SwitchView(int item, int viewKind);
    // Opens a view and records where the user came from.
    void OpenView(int viewKind, int item);
    void GoBack();
    void GoForward();
    void SetDocumentName(const std::string& name);
    void UpdateFrameTitle();
    // Mode panes and the progress text from the mode state.
    void UpdateModePanes();
    // Enables and checks every menu and tool bar command now.
    void UpdateCommands();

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
    void OnCommand(int commandId);
    void ApplyCommandState(QAction* action, int commandId);
    void SetFontSizeForAll(int size);

    WidgetMessageTarget m_target;
    CZunStatusBar* m_statusBar = nullptr;
    std::array<QToolBar*, 4> m_toolBars{};
    std::map<int, QAction*> m_actions; // menu action per command id
    AppModeState m_mode;
    ErrorReporter m_errors;
    NavigationHistory m_history;
    ViewContexts m_contexts;
    std::array<int, kViewKindCount> m_fontSizes{};
    int m_viewKind = -1;
    QWidget* m_view = nullptr;
    std::string m_documentName = "Untitled";
    bool m_forceRecreate = true;
};
