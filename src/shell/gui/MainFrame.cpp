#include "shell/gui/MainFrame.h"

#include "platform/TextFormat.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunFormView.h"
#include "shell/gui/PickCursors.h"
#include "shell/gui/ReleaseNotes.h"
#include "shell/gui/ToolBarIcons.h"
#include "shell/gui/ViewKindFactory.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QMetaObject>

#include <chrono>
#include <utility>

#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "comm/gui/DlgKeyLabelFailures.h"
#include "keypanel/gui/AssnEdit.h"
#include "model/MEROeditDoc.h"
#include "platform/Registry.h"
#include "platform/AfterReply.h"
#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "icom/LoginCredentials.h"
#include "shell/CommandTable.h"
#include "shell/FrameState.h"
#include "shell/ItemStatus.h"
#include "ui/AcceleratorTable.h"
#include "shell/ServerLog.h"
#include "ui/MenuTable.h"
#include "platform/Profile.h"
#include "shell/ToolBarLayout.h"
#include "shell/ViewTable.h"
#include "shell/gui/AboutDlg.h"
#include "shell/gui/Splash.h"
#include "ui/ControlMessages.h"
#include "ui/MessageBoxRules.h"
#include "ui/gui/CommandStateFollower.h"
#include "ui/gui/TextFieldMenu.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ListView.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ToolBarEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunStatusBar.h"

namespace {
constexpr int kCmdExit = 57665;
// How often a held close looks again whether a modal window is still up.
constexpr std::chrono::milliseconds kHeldCloseRetry{100};
// How often a view refresh held by a window of the view looks again.
constexpr std::chrono::milliseconds kHeldViewRetry{100};
constexpr int kCmdAbout = 57664;
constexpr int kCmdGoBack = 32877;
constexpr int kCmdGoForward = 32878;
constexpr int kCmdGrowFont = 32852;
constexpr int kCmdShrinkFont = 32853;
constexpr int kCmdStatusBar = 59393;
constexpr int kCmdKeyAssignmentGrid = 32944;
constexpr int kCmdReleaseNotes = 32951;
constexpr int kCmdHelpTopics = 57667;
constexpr int kErrorHelpBase = 0x30000;
// The dock layout's value in the user's "Toolbars" section.
constexpr const char* kDockLayoutValue = "BarState";

// Asked of the active view: its current item has changes not sent yet.
constexpr uint32_t kMsgViewHasChanges = 0x8411;

// A key of the table whose command is not available now stays with the
// focused control as an ordinary key, instead of being swallowed.
class AcceleratorOverride : public QObject {
public:
    explicit AcceleratorOverride(CMainFrame& frame) : QObject(&frame), m_frame(frame)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != &m_frame)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int id = m_frame.AcceleratorCommandOf(QKeySequence(key->keyCombination()));
        if (id == 0 || m_frame.IsCommandAvailable(id))
            return false;
        event->accept();
        return true;
    }

private:
    CMainFrame& m_frame;
};

// The empty first view: the button-face colour and nothing else.
class CSplashView : public QWidget {
public:
    explicit CSplashView(QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }
};

const MenuItem* FindMenuCommand(const MenuItem& menu, int id)
{
    for (const MenuItem& item : menu.items) {
        if (item.kind == MenuItem::Kind::Command && item.id == id)
            return &item;
        if (item.kind == MenuItem::Kind::SubMenu)
            if (const MenuItem* found = FindMenuCommand(item, id))
                return found;
    }
    return nullptr;
}

// The short name of a command as its tool bar button shows it.
QString ButtonText(int id)
{
    if (const MenuItem* item = FindMenuCommand(MainMenuTable(), id)) {
        QString text = QString::fromUtf8(item->text).section(QLatin1Char('\t'), 0, 0);
        text.remove(QLatin1Char('&'));
        if (text.endsWith(QStringLiteral("...")))
            text.chop(3);
        return text;
    }
    // Commands that only the tool bars carry, and the drop-down that opens
    // the Software Versions sub-menu, which the menu names by no command.
    switch (id) {
    case 33026: return QStringLiteral("Configure IFBs");
    case 32881: return QStringLiteral("Configure Gains");
    case 33011: return QStringLiteral("Edit Alphas");
    case 33015: return QStringLiteral("Fonts");
    case 33018: return QStringLiteral("Toolbars");
    case 32849: return QStringLiteral("Software Versions");
    default: return QStringLiteral("Command %1").arg(id);
    }
}

// Our own button pictures: a tile per command, coloured by its group, with
// the first letter of its name. A command with a drawing of its own never
// shows its tile, so its place in the strip is left empty.
QImage ButtonStrip(const std::vector<CToolBarEx::ButtonDef>& buttons)
{
    int count = 0;
    for (const auto& b : buttons)
        count += b.commandId != 0;
    QImage strip(16 * std::max(count, 1), 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    int index = 0;
    for (const auto& b : buttons) {
        if (!b.commandId)
            continue;
        if (!ToolBarFallbackIcon(b.commandId).isNull()) {
            ++index;
            continue;
        }
        const QRect tile(index * 16 + 1, 1, 14, 14);
        const int hue = (b.commandId * 37) % 360;
        painter.setPen(QColor::fromHsv(hue, 160, 110));
        painter.setBrush(QColor::fromHsv(hue, 90, 235));
        painter.drawRoundedRect(tile, 3, 3);
        painter.setPen(QColor::fromHsv(hue, 200, 70));
        painter.drawText(tile, Qt::AlignCenter, ButtonText(b.commandId).left(1));
        ++index;
    }
    return strip;
}

// The drop-down menus of the tool bars.
std::vector<int> DropDownCommands(int menuId)
{
    switch (menuId) {
    case 32: return {32905, 32906, 32907, 32908, 0, 32852, 32853};
    case 37: return {32949, 32950, 32941, 32942, 59393};
    case 33: return {32872, 32867, 32868};
    case 34: return {32803, 32797, 32798, 32799, 32800, 32801, 32891};
    case 35: return {32885, 32886, 32887};
    case 36: return {32776, 32808};
    default: return {};
    }
}
} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_target(this),
      m_errors([this] { m_target.Post(CtlMsg::Command, kCmdErrorInformation, 0); }, [] { QApplication::beep(); })
{
    setObjectName(QStringLiteral("MainFrame"));
    m_pickCursors = new CPickCursorWatch(*this);
    // View font size: the screen's default unless a usable size is stored.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 1024;
    const int deflt = DefaultViewFontSize(width, screen && screen->logicalDotsPerInchX() == 120);
    const int stored = GetProfileInt(CurrentUserKey() + "\\window", "ViewFontSize", deflt);
    m_fontSizes.fill(EffectiveViewFontSize(stored, deflt));

    // The preference groups, in the program's order.
    AppPreferences& prefs = CurrentPreferences();
    prefs.LoadCommPreferences();
    prefs.LoadStartupPreferences();
    prefs.LoadAlphaPreferences();
    prefs.LoadLoggingPreferences();
    prefs.LoadGeneralPreferences();
    prefs.LoadAdvancedPreferences();
    prefs.LoadMaintenancePreferences();
    prefs.LoadDirectories();
    m_errors.LoadSuppressedSet(prefs.startup.SuppressedErrors);
    m_mode.view = prefs.startup.AutoEnterViewMode;
    const bool autoServer = prefs.startup.AutoEnterServerMode && prefs.advanced.EnableServerModeSupport;
    if (prefs.startup.AutoConnectAtStart || autoServer) {
        m_mode.appMode = kAppModeLaunching;
        m_firstTickFile = false;
    } else {
        m_mode.appMode = kAppModeFile;
        m_firstTickFile = true;
    }

    m_toolBarFont = QFont(QStringLiteral("Tahoma"), 9);
    for (size_t i = 0; i < m_pollTimers.size(); ++i)
        m_pollTimers[i].setObjectName(QStringLiteral("PollTimer%1").arg(kPollTimerIds[i]));

    m_previousListViewFrame = SetListViewFrame(&m_listViewServices);
    m_previousAppState = SetAppStateSource(&m_appState);
    // A send of all changes reports the key labels the intercom did not take.
    m_previousKeyLabelReport = CMEROeditDoc::SetKeyLabelFailureDialog(&CDlgKeyLabelFailures::ShowReport);
    RegisterTimerHandlers();
    RegisterLinkHandlers();
    RegisterUndoMenuHandlers();
    RegisterUserHandlers();
    RegisterFileHandlers();
    RegisterOnlineHandlers();
    RegisterNetSettingsHandlers();
    RegisterServerHandlers();
    RegisterCommandTable();
    RegisterDeviceHandlers();
    RegisterDiagnosticHandlers();
    RegisterLUMOHandlers();
    RegisterFirmwareHandlers();
    RegisterAlphaHandlers();
    RegisterPaletteHandlers();
    RegisterKeypanelSearchHandlers();
    RegisterHelpHandlers();
    SetMessageHandler(kMsgSelectionCarry, [this](uintptr_t flag, intptr_t value) -> intptr_t {
        m_carryFlag = int(flag);
        m_carryValue = value;
        return 0;
    });

    BuildMenus();
    BuildAccelerators();
    BuildToolBars();
    BuildStatusBar();
    LoadToolbarState();
    SwitchView(0, kViewKindSplash);
    // The search window exists, hidden, as long as the frame does.
    SearchWindow();
    UpdateModePanes();
    UpdateFrameTitle();
    UpdateCommands();
    // From now on the buttons follow every change without a menu opened.
    m_commandFollower = std::make_unique<CommandStateFollower>([this] { UpdateCommands(); });
    m_textFieldMenus = std::make_unique<TextFieldMenus>();
    ApplyStoredPlacement();
    WriteServerLog(ServerLogText::kLaunched);
}

bool CMainFrame::FrameAppState::IsViewState() const { return frame.m_mode.view; }
bool CMainFrame::FrameAppState::IsServerState() const { return frame.m_mode.server; }
// The assignment stamp is the pick mode a palette cell arms.
void CMainFrame::FrameAppState::CancelAssignmentStamp() { CAssnEdit::EndPickMode(); }

CMainFrame::~CMainFrame()
{
    // Nothing asks the views about commands while the frame goes.
    m_commandFollower.reset();
    SetListViewFrame(m_previousListViewFrame);
    SetAppStateSource(m_previousAppState);
    CMEROeditDoc::SetKeyLabelFailureDialog(m_previousKeyLabelReport);
    CToolBarEx::SetCommandEnabledQuery(nullptr);
    CToolBarEx::SetDropDownMenuSource(nullptr);
    CToolBarEx::SetIconSource(nullptr);
}

void CMainFrame::ApplyStoredPlacement()
{
    const std::string window = CurrentUserKey() + "\\window";
    FramePlacement placement;
    placement.top = GetProfileInt(window, "FrameTop", -1);
    placement.bottom = GetProfileInt(window, "FrameBottom", -1);
    placement.left = GetProfileInt(window, "FrameLeft", -1);
    placement.right = GetProfileInt(window, "FrameRight", -1);
    if (placement.IsUsable()) {
        setGeometry(placement.left, placement.top, placement.right - placement.left, placement.bottom - placement.top);
        m_startMaximized = false;
    } else {
        resize(1024, 720);
        m_startMaximized = true;
    }
}

// BuildMenus is in MainFrameUndo.cpp: the menu is rebuilt and trimmed there.

void CMainFrame::BuildToolBars()
{
    CToolBarEx::SetCommandEnabledQuery([this](int id) { return IsCommandAvailable(id); });
    CToolBarEx::SetDropDownMenuSource([this](int menuId, QMenu& menu) { FillDropDownMenu(menuId, menu); });
    CToolBarEx::SetIconSource(ToolBarIcon);
    struct Bar {
        int id;
        const char* title;
        int textOption;
        Qt::ToolBarArea area;
        bool shown;
    };
    const Bar bars[] = {
        {kBarStandard, "Standard", 2, Qt::TopToolBarArea, true},
        {kBarStandard2, "Standard 2", 0, Qt::TopToolBarArea, false},
        {kBarNavigation, "Navigation", 0, Qt::BottomToolBarArea, true},
        {kBarNavigation2, "Navigation 2", 1, Qt::BottomToolBarArea, false},
    };
    for (size_t i = 0; i < std::size(bars); ++i) {
        const Bar& def = bars[i];
        auto* bar = new CToolBarEx(def.textOption, ToolBarIcons::Small, this);
        SetControlId(bar, def.id);
        bar->setObjectName(QString::fromUtf8(def.title));
        bar->setWindowTitle(QString::fromUtf8(def.title));
        bar->setFont(m_toolBarFont);
        addToolBar(def.area, bar);
        m_toolBars[i] = bar;
        // The first paint needs the shown bars only; the others get their
        // buttons when the user first shows them.
        bar->SetDeferredBuild([this, id = def.id](CToolBarEx& b) { LoadBarButtons(b, id); });
        if (def.shown)
            bar->EnsureBuilt();
        bar->setVisible(def.shown);
    }
}

void CMainFrame::LoadBarButtons(CToolBarEx& bar, int barId)
{
    // Both bars of a pair load the whole set of the pair, then keep their
    // own part.
    std::vector<CToolBarEx::ButtonDef> buttons;
    for (int id : ToolBarResourceButtons(barId))
        buttons.push_back({id, id ? ButtonText(id) : QString()});
    bar.LoadToolBar(ButtonStrip(buttons), buttons);
    if (barId == kBarStandard || barId == kBarStandard2) {
        bar.AddDropDownButton(33015, 32, false);
        bar.AddDropDownButton(33018, 37, false);
    } else {
        bar.AddDropDownButton(32881, 33, true);
        bar.AddDropDownButton(33011, 34, true);
        bar.AddDropDownButton(32849, 35, true);
        bar.AddDropDownButton(33026, 36, true);
    }
    bar.InitButtonInfo();
    bar.SetCurrentButtons(ToolBarButtonsOf(barId));
    bar.UpdateDefaultButtons();
    bar.RestoreState();
    if (barId == kBarNavigation || barId == kBarNavigation2)
        for (int id : UnofferedNavigationCommands())
            bar.RemoveButton(id);
    ApplyBarCommandStates(bar);
}

void CMainFrame::FillDropDownMenu(int menuId, QMenu& menu)
{
    for (int id : DropDownCommands(menuId)) {
        if (!id) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(ButtonText(id));
        action->setData(id);
        ApplyCommandState(action, id);
    }
    // The drop-down offers only what the intercom can do, as the menu does.
    TrimMenu(&menu);
}

int CMainFrame::ShownPickCursor() const { return m_pickCursors->Shown(); }

void CMainFrame::OpenToolBarDropDown(int commandId)
{
    for (CToolBarEx* bar : m_toolBars) {
        if (!bar || !bar->isVisible())
            continue;
        QAction* action = bar->ActionOf(commandId);
        auto* button = action ? qobject_cast<QToolButton*>(bar->widgetForAction(action)) : nullptr;
        if (button && button->isVisible() && button->menu()) {
            button->showMenu();
            return;
        }
    }
}

void CMainFrame::BuildStatusBar()
{
    m_statusBar = new CZunStatusBar(this);
    setStatusBar(m_statusBar);
    const std::array<int, kStatusPaneCount> zeros{};
    m_statusBar->SetIndicators(zeros);
    using namespace PaneStyle;
    struct Pane { int id; uint32_t style; const char* fits; int width; };
    const Pane panes[kStatusPaneCount] = {
        {0, Stretch, nullptr, 0}, {0, NoBorders, nullptr, 1}, {13, 0, "MERO", 0}, {14, 0, "GRP", 0},
        {15, 0, "DIM", 0},        {0, NoBorders, nullptr, 1}, {16, 0, "LOG", 0},  {0, NoBorders, nullptr, 1},
        {18, 0, "USERS:8", 0},    {0, NoBorders, nullptr, 1}, {11, 0, "ONLINE", 0}, {12, 0, "LOCL", 0},
        {0, NoBorders, nullptr, 1}, {10, Disabled, nullptr, 31}, {0, NoBorders, nullptr, 1},
    };
    for (int i = 0; i < kStatusPaneCount; ++i) {
        const Pane& p = panes[i];
        if (p.fits)
            m_statusBar->SetPaneWidthFromText(i, p.id, p.style, QString::fromUtf8(p.fits));
        else
            m_statusBar->SetPaneInfo(i, p.id, p.style, p.width);
    }
    // The mode and type panes fit every text they show, not only the
    // first: "SERVER" and "DALVEX" are wider than "ONLINE" and "LOCL".
    const auto texts = [](const std::vector<std::string>& list) {
        QStringList out;
        for (const std::string& text : list)
            out << QString::fromStdString(text);
        return out;
    };
    m_statusBar->SetPaneWidthFromTexts(kPaneMode, panes[kPaneMode].id, panes[kPaneMode].style,
                                       texts(ModePaneTexts()));
    m_statusBar->SetPaneWidthFromTexts(kPaneIntercomType, panes[kPaneIntercomType].id,
                                       panes[kPaneIntercomType].style, texts(IntercomTypePaneTexts()));
}

CToolBarEx* CMainFrame::FindToolBar(int commandId) const
{
    for (CToolBarEx* bar : m_toolBars)
        if (bar && bar->BarId() == commandId)
            return bar;
    return nullptr;
}

CToolBarEx* CMainFrame::ToolBar(int commandId) const
{
    CToolBarEx* bar = FindToolBar(commandId);
    if (bar)
        bar->EnsureBuilt();
    return bar;
}

QAction* CMainFrame::Action(int commandId) const
{
    const auto it = m_actions.find(commandId);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::SaveToolbarState()
{
    for (CToolBarEx* bar : m_toolBars)
        if (bar)
            bar->SaveState();
    const QByteArray layout = saveState();
    const std::string section = std::string(kProfileRoot) + "\\" + CurrentUserKey() + "\\Toolbars";
    ProfileRegistry().SetBinary(section, kDockLayoutValue,
                                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(layout.constData()),
                                                         size_t(layout.size())));
}

void CMainFrame::LoadToolbarState()
{
    const std::string section = std::string(kProfileRoot) + "\\" + CurrentUserKey() + "\\Toolbars";
    if (auto stored = ProfileRegistry().GetBinary(section, kDockLayoutValue)) {
        // A layout that names bars we do not have is ignored whole by Qt.
        restoreState(QByteArray(reinterpret_cast<const char*>(stored->data()), qsizetype(stored->size())));
    }
}

bool CMainFrame::SwitchView(int item, int viewKind)
{
    if (IsViewlessKind(viewKind)) {
        CAssnEdit::EndPickMode();
        if (CZunFormView* old = ActiveFormView())
            old->SaveListLayouts();
        return true;
    }
    if (viewKind == m_viewKind && !m_forceRecreate && !IsRecreatedOnSameKind(viewKind)) {
        // The view already shown stays and shows its place again (hint
        // object 1: the place in its context may have moved).
        CAssnEdit::EndPickMode();
        if (m_document)
            m_document->UpdateAllViews(nullptr, 1, 1);
        return true;
    }
    CZunFormView* oldFormView = ActiveFormView();
    if (oldFormView)
        oldFormView->SaveListLayouts();
    const PaletteSwitch paletteStep = PaletteBeforeSwitch(viewKind);
    // The new view reads its place from the context while it is built.
    CContext* context = m_contexts.Of(viewKind);
    const bool storesItem = context && StoresItemAsKind(viewKind);
    const int32_t placeKind = storesItem ? context->kind : 0, placeViewKind = storesItem ? context->viewKind : 0;
    if (storesItem) {
        context->viewKind = viewKind;
        context->kind = item;
    }
    QWidget* view = nullptr;
    if (viewKind == kViewKindSplash)
        view = new CSplashView(this);
    else if (m_viewFactory)
        view = m_viewFactory(viewKind, this);
    if (!view)
        view = CreateViewOfKind(viewKind, *this);
    if (!view) {
        // Nothing can show that kind now (no document): the current view,
        // its place and the operator's pick stay as they were.
        if (storesItem) {
            context->viewKind = placeViewKind;
            context->kind = placeKind;
        }
        return false;
    }
    CAssnEdit::EndPickMode(); // a picked assignment does not outlive its view
    m_forceRecreate = false;
    PaletteLeavingPanelView(m_viewKind, viewKind);
    m_viewKind = viewKind;
    ClearItemsRequested();
    auto* formView = qobject_cast<CZunFormView*>(view);
    // The view takes the frame's font size for its kind as it is created;
    // it shows once it is the frame's view, after its initial update.
    if (formView) {
        formView->SetFontPointSize(ViewFontSize());
        formView->Create(this, m_view ? m_view->geometry() : QRect(), false);
    }
    // The new view stays unpainted until it shows its selection.
    view->setUpdatesEnabled(false);
    int carried = -1;
    if (m_carryFlag && oldFormView) {
        const CContext* place = formView ? formView->GetViewContext() : m_contexts.Of(viewKind);
        if (place)
            carried = oldFormView->GetSelectedResource(int(m_carryValue), *place);
    }
    // The old view lets go of its status (a list view of its layouts too)
    // before the new one shows its own.
    if (oldFormView)
        oldFormView->OnDestroy();
    setCentralWidget(view); // deletes the old view
    m_view = view;
    if (formView)
        formView->OnInitialUpdate();
    UpdateFrameTitle();
    if (m_viewSwitchDeferred)
        return true; // the carry waits for the deferred re-creation
    if (formView && carried != -1)
        formView->SelectResource(carried);
    // Its lists take their saved column layouts, or fit their columns to
    // their headings and contents when none was saved.
    if (formView)
        formView->ReloadListLayouts();
    m_carryFlag = 0;
    m_carryValue = 0;
    view->setUpdatesEnabled(true);
    PaletteAfterSwitch(paletteStep, viewKind);
    // The next key acts on what the new view shows (in a list, on the row
    // it shows current).
    if (formView)
        formView->FocusMainControl();
    return true;
}

void CMainFrame::OpenView(int viewKind, int item)
{
    CContext* current = m_contexts.Of(m_viewKind);
    CContext* target = m_contexts.Of(viewKind);
    std::optional<CContext> leaving; // where Go Back returns to
    std::optional<CContext> targetBefore;
    if (current && target) {
        if (const std::optional<int> rule = SelectionFollowRule(viewKind, m_viewKind)) {
            const CContext before(*current);
            targetBefore = *target;
            // A view that stores the item as its kind is compared with the
            // kind it is about to show, not the one it showed last (none
            // before its first opening).
            if (StoresItemAsKind(viewKind))
                target->kind = item;
            ApplySelectionFollow(*rule, *current, *target);
            if (!before.IsSamePlace(*target))
                leaving = before;
        } else if (viewKind != m_viewKind) {
            leaving = *current;
        } else if (StoresItemAsKind(viewKind) && item != target->kind) {
            leaving = *current;
        }
    }
    if (!SwitchView(item, viewKind)) {
        if (targetBefore)
            *target = *targetBefore;
        return;
    }
    if (leaving)
        m_history.PushHistory(*leaving);
}

void CMainFrame::GoBack()
{
    if (auto step = m_history.GoBack(m_contexts, m_viewKind)) {
        m_forceRecreate = true;
        SwitchView(step->item, step->viewKind);
    }
}

void CMainFrame::GoForward()
{
    if (auto step = m_history.GoForward(m_contexts, m_viewKind)) {
        m_forceRecreate = true;
        SwitchView(step->item, step->viewKind);
    }
}

void CMainFrame::SetDocumentName(const std::string& name)
{
    m_documentName = name;
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle()
{
    // The view's own title follows, except for the splash view.
    std::string viewTitle;
    const auto* formView = qobject_cast<const CZunFormView*>(m_view);
    if (formView && m_viewKind != kViewKindSplash)
        viewTitle = StringText(formView->GetTitleStringId());
    setWindowTitle(
        QString::fromStdString(FrameTitle(CurrentIntercomName(), CurrentUserName(), m_documentName, viewTitle)));
}

void CMainFrame::UpdateModePanes()
{
    CloseLoginOutsideOnline();
    if (!m_statusBar)
        return;
    m_statusBar->SetPaneText(kPaneMode, QString::fromStdString(ModePaneText(m_mode)));
    const CIntercom& icom = CIntercom::Current();
    const FamilyFlags family{icom.isMero != 0, icom.isMeroSlave != 0, icom.isDalvex != 0, icom.isVirn != 0,
                             icom.isRn9x != 0};
    m_statusBar->SetPaneText(kPaneIntercomType, QString::fromStdString(IntercomTypePaneText(m_mode, family, nullptr)));
    std::string message = StatusMessageText(m_mode, m_linkPhase, IsRefreshInProgress(), IsRemoteAlphasPhase());
    if (message.empty())
        message = m_itemPrompt.empty() ? IdlePromptText(::IsCommandRestricted(kCmdHelpTopics)) : m_itemPrompt;
    m_statusBar->SetPaneText(kPaneMessage, QString::fromStdString(message));
}

void CMainFrame::ShowItemStatus(const KeyAssn& item)
{
    if (item == m_lastItemStatus)
        return;
    m_lastItemStatus = item;
    const ItemStatusTexts texts =
        BuildItemStatusTexts(m_document, CIntercom::Current(), item, ::IsCommandRestricted(kCmdHelpTopics));
    m_itemPrompt = texts.prompt;
    if (!m_statusBar)
        return;
    // The item panes only ever widen.
    m_statusBar->SetPaneTextAutoWidth(kPaneItemMatrix, QString::fromStdString(texts.matrix), true);
    m_statusBar->SetPaneTextAutoWidth(kPaneItemKind, QString::fromStdString(texts.kind), true);
    m_statusBar->SetPaneTextAutoWidth(kPaneItemNumber, QString::fromStdString(texts.item), true);
    if (StatusMessageText(m_mode, m_linkPhase, IsRefreshInProgress(), IsRemoteAlphasPhase()).empty())
        m_statusBar->SetPaneText(kPaneMessage, QString::fromStdString(m_itemPrompt));
}

void CMainFrame::ApplyCommandState(QAction* action, int commandId)
{
    if (commandId == kCmdExit) {
        // The framework's own command: always there.
        action->setEnabled(true);
        return;
    }
    const CommandUIResult result = RouteCommandUI(commandId);
    if (result.passOn)
        return;
    const std::optional<bool> mark = result.check ? result.check : result.radio;
    action->setCheckable(mark.has_value());
    if (mark)
        action->setChecked(*mark);
    action->setEnabled(result.enabled);
}

CZunFormView* CMainFrame::ActiveFormView() const { return qobject_cast<CZunFormView*>(m_view); }

CMainFrame::CommandStage CMainFrame::HandlerOf(int commandId) const
{
    if (CZunFormView* view = ActiveFormView(); view && view->ClaimsCommand(commandId))
        return CommandStage::View;
    if (commandId == kCmdExit || HasCommandHandler(commandId) || !IsCommandGated(commandId))
        return CommandStage::Frame;
    if (m_appCommandHandlers.count(commandId))
        return CommandStage::Application;
    return CommandStage::None;
}

CommandUIResult CMainFrame::RouteCommandUI(int commandId) const
{
    CommandUIResult result;
    if (commandId == kCmdExit) {
        result.enabled = true; // the framework's own command: always there
        return result;
    }
    const bool ruled = HasCommandRule(commandId);
    if (ruled)
        result = UpdateCommandUI(commandId, *this);
    if (result.passOn)
        return result;
    // A command that nobody carries out stays disabled whatever the rules say.
    if (HandlerOf(commandId) == CommandStage::None) {
        result.enabled = false;
        return result;
    }
    // The active view decides first; then the program's rules.
    if (CZunFormView* view = ActiveFormView()) {
        if (const CZunFormView::CommandState state = view->UpdateCommand(commandId); state.decided) {
            result.enabled = state.enabled;
            return result;
        }
    }
    if (!ruled)
        result.enabled = true;
    return result;
}

bool CMainFrame::IsCommandAvailable(int commandId) const { return RouteCommandUI(commandId).enabled; }

void CMainFrame::UpdateCommands()
{
    UpdateHistoryPrompts();
    for (auto& [id, action] : m_actions)
        ApplyCommandState(action, id);
    // A sub-menu with a row of its own follows that row.
    for (const auto& [row, subMenu] : m_subMenuRows)
        if (subMenu.action)
            subMenu.action->setEnabled(subMenu.allowed && UpdateCommandUI(row, *this).enabled);
    for (CToolBarEx* bar : m_toolBars)
        if (bar && bar->IsBuilt())
            ApplyBarCommandStates(*bar);
}

void CMainFrame::ApplyBarCommandStates(CToolBarEx& bar)
{
    for (const auto& info : bar.ButtonInfos())
        if (!info.IsSeparator() && info.commandId)
            if (QAction* action = bar.ActionOf(info.commandId))
                ApplyCommandState(action, info.commandId);
}

void CMainFrame::SetFontSizeForAll(int size)
{
    if (size <= 0 || size == ViewFontSize())
        return;
    m_fontSizes.fill(size);
    // The alpha, status, version and gain views keep the kind they show.
    RefreshCurrentView();
}

void CMainFrame::CommandPreamble()
{
    CSplash::CloseIfShown();
    if (m_view)
        PostToWidget(m_view, kMsgCommitEdit, 0, 0);
}

void CMainFrame::OnCommand(int commandId)
{
    UpdateCommands();
    if (!IsCommandAvailable(commandId))
        return;
    if (InPumpingWait() && IsHeldDuringWait(commandId)) {
        m_heldCommands.push_back(commandId);
        return;
    }
    // A close held back while the command waited is asked once the command
    // is over, after the work a file pass kept: its own questions and
    // windows come first.
    struct CommandUnderWay {
        CMainFrame& frame;
        explicit CommandUnderWay(CMainFrame& f) : frame(f) { ++frame.m_commandDepth; }
        ~CommandUnderWay()
        {
            if (--frame.m_commandDepth > 0 || frame.InPumpingWait())
                return;
            if (frame.m_menuStale)
                frame.RebuildMenu();
            frame.PostKeptWork();
            if (std::exchange(frame.m_closeHeld, false))
                frame.PostWork([f = &frame] { f->CloseWhenFree(); });
        }
    } underWay(*this);
    switch (HandlerOf(commandId)) {
    case CommandStage::View:
        ActiveFormView()->OnCommand(commandId);
        break;
    case CommandStage::Frame:
        RunFrameCommand(commandId);
        break;
    case CommandStage::Application:
        m_appCommandHandlers.at(commandId)();
        break;
    case CommandStage::None:
        return;
    }
    UpdateCommands();
}

void CMainFrame::RunFrameCommand(int commandId)
{
    if (const auto handler = m_commandHandlers.find(commandId); handler != m_commandHandlers.end()) {
        handler->second();
        return;
    }
    switch (commandId) {
    case kCmdExit:
        close();
        break;
    case kCmdAbout:
        ShowAbout();
        break;
    case kCmdReleaseNotes:
        CommandPreamble();
        OpenReleaseNotes();
        break;
    case kCmdGoBack:
        GoBack();
        break;
    case kCmdGoForward:
        GoForward();
        break;
    case kCmdGrowFont:
        SetFontSizeForAll(GrowFontSize(ViewFontSize()));
        break;
    case kCmdShrinkFont:
        SetFontSizeForAll(ShrinkFontSize(ViewFontSize()));
        break;
    case 32905: SetFontSizeForAll(14); break;
    case 32906: SetFontSizeForAll(12); break;
    case 32907: SetFontSizeForAll(10); break;
    case 32908: SetFontSizeForAll(9); break;
    case kCmdStatusBar:
        m_statusBar->setVisible(!m_statusBar->isVisible());
        break;
    case kCmdErrorInformation:
        ShowErrorInformation();
        break;
    case 33020: case 33021: case 33023: case 33024:
        for (CToolBarEx* bar : m_toolBars)
            if (bar && bar->CustomizeCommand() == commandId) {
                CommandPreamble();
                bar->Customize();
            }
        break;
    default:
        if (CToolBarEx* bar = ToolBar(commandId))
            bar->setVisible(!bar->isVisible());
        break;
    }
}

void CMainFrame::BuildAccelerators()
{
    for (const Accelerator& entry : AcceleratorTable()) {
        const QKeySequence keys(QString::fromLatin1(entry.keys), QKeySequence::PortableText);
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setObjectName(QStringLiteral("Key ") + QString::fromLatin1(entry.keys));
        shortcut->setContext(entry.anywhere ? Qt::ApplicationShortcut : Qt::WindowShortcut);
        const int id = entry.commandId;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
        m_accelerators[keys.toString(QKeySequence::PortableText)] = id;
    }
    new AcceleratorOverride(*this);
}

int CMainFrame::AcceleratorCommandOf(const QKeySequence& keys) const
{
    const auto it = m_accelerators.find(keys.toString(QKeySequence::PortableText));
    return it == m_accelerators.end() ? 0 : it->second;
}

void CMainFrame::ShowErrorInformation()
{
    // A box that only tells: the link would wait for its OK inside a reply's
    // handling (a report posted before a box shown there).
    if (IsHandlingReply()) {
        RunAfterReplyHandling([frame = QPointer<CMainFrame>(this)] {
            if (frame)
                frame->ShowErrorInformation();
        });
        return;
    }
    m_errors.ShowErrorInformation([this](const std::string& text, bool suppressed) {
        uint32_t flags = MsgBox::kOk | MsgBox::kIconError | MsgBox::kDontTellAgain;
        if (suppressed)
            flags |= MsgBox::kCheckedAtStart;
        const uint32_t help = uint32_t(kErrorHelpBase + m_errors.CurrentErrorKind());
        const int answer = ShowMessageBoxEx(this, QString::fromStdString(text), flags, help);
        return (uint32_t(answer) & MsgBox::kDontTellAgain) != 0;
    });
    CurrentPreferences().startup.SuppressedErrors = m_errors.SuppressedSet();
}

void CMainFrame::ShowAbout()
{
    if (m_showingDialog)
        return;
    CommandPreamble();
    m_showingDialog = true;
    CAboutDlg dialog(this);
    dialog.DoModal();
    m_showingDialog = false;
}

void CMainFrame::ShowWelcome()
{
    if (m_showingDialog)
        return;
    CommandPreamble();
    m_showingDialog = true;
    RunWelcomeDialog(this);
    m_showingDialog = false;
}

void CMainFrame::OpenReleaseNotes() { ::OpenReleaseNotes(this); }

bool CMainFrame::IsRestricted(int commandId) const { return ::IsCommandRestricted(commandId); }
bool CMainFrame::IsFeatureAllowed(const char* feature) const
{
    const int number = FindFeature(feature);
    return number < 0 || CurrentRights().IsFeatureAllowed(number);
}
bool CMainFrame::HasCapability(int bit) const { return CIntercom::Current().HasCapability(bit); }

int CMainFrame::Count(CountOf kind) const
{
    const CIntercom& icom = CIntercom::Current();
    switch (kind) {
    case CountOf::PartyLines: return icom.numPartyLines;
    case CountOf::IFBs: return icom.numIFBs;
    case CountOf::SpecialLists: return icom.numSpecialLists;
    case CountOf::GPIOutputs: return icom.numGPIOutputs;
    case CountOf::ISOs: return icom.numISOs;
    case CountOf::GPIInputs: return icom.numGPIInputs;
    case CountOf::DimTables: return icom.numDims;
    case CountOf::UPLResources: return icom.numUPLResources;
    case CountOf::UPLStatements: return icom.numUPLStatements;
    case CountOf::IFBSpecialLists: return icom.numIFBSpecialLists;
    case CountOf::AssignmentGroups: return icom.numGroups;
    case CountOf::AssignmentPanels: return icom.numPanels;
    case CountOf::IOCards: return icom.numCardSlots;
    case CountOf::PXB16Units: return icom.numPXB16Units;
    }
    return 0;
}

bool CMainFrame::Query(FrameQuery query) const
{
    switch (query) {
    case FrameQuery::UndoStack:
        return UndoCount() > 0;
    case FrameQuery::RedoStack:
        return RedoCount() > 0;
    case FrameQuery::ViewHasPendingChanges:
        return m_view && SendToWidget(m_view, kMsgViewHasChanges, 0, 0) != 0;
    case FrameQuery::IntercomOption20:
        return (CIntercom::Current().options & IntercomOption::UseInputAlphas) != 0;
    case FrameQuery::SecondFamily:
        return CIntercom::Current().isVirn != 0;
    case FrameQuery::LoggedIn:
        return ProgramReplyFlags().loggedIn.load();
    case FrameQuery::Administrator:
        return CurrentLogin().record.administrator;
    case FrameQuery::BackStack:
        return !const_cast<NavigationHistory&>(m_history).Back().IsEmpty();
    case FrameQuery::ForwardStack:
        return !const_cast<NavigationHistory&>(m_history).Forward().IsEmpty();
    case FrameQuery::EnableServerModeSupport:
        return CurrentPreferences().advanced.EnableServerModeSupport;
    case FrameQuery::EnableStandardLogging:
        return CurrentPreferences().logging.EnableStandardLogging;
    case FrameQuery::LoggingAvailable:
        return IsIntercomLoggingAvailable();
    case FrameQuery::ViewCanCopy:
        return CanViewEdit(57634);
    case FrameQuery::ViewCanCut:
        return CanViewEdit(57635);
    case FrameQuery::ViewCanPaste:
        return CanViewEdit(57637);
    case FrameQuery::ViewCanPasteSpecial:
        return CanViewEdit(57639);
    case FrameQuery::LumoCards:
        return m_document && !m_document->m_lumoConfigs.empty();
    case FrameQuery::AnyTrunkPort:
        return m_document && m_document->m_portStatusBits.FindNextSet(0) >= 0;
    default:
        return false;
    }
}

int CMainFrame::ViewFontSize() const
{
    return m_viewKind >= 0 && m_viewKind < kViewKindCount ? m_fontSizes[size_t(m_viewKind)] : m_fontSizes[0];
}

std::optional<bool> CMainFrame::IsBarVisible(int commandId) const
{
    if (commandId == kCmdStatusBar)
        return m_statusBar && m_statusBar->isVisible();
    if (commandId == kCmdKeyAssignmentGrid)
        return IsPaletteVisible();
    if (CToolBarEx* bar = FindToolBar(commandId))
        return bar->isVisible();
    return std::nullopt;
}

intptr_t CMainFrame::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (const auto handler = m_messageHandlers.find(msg); handler != m_messageHandlers.end())
        return handler->second(wParam, lParam);
    if (msg == CtlMsg::Command)
        OnCommand(int(wParam));
    else if (msg == kMsgShowWelcome)
        ShowWelcome();
    return 0;
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == PrivateMessageEvent::EventType()) {
        RunPostedWork([this, event] { WidgetMessageTarget::Dispatch(event, *this); });
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::RunPostedWork(const std::function<void()>& work)
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    work();
}

void CMainFrame::PostWork(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, [this, work = std::move(work)] { RunPostedWork(work); }, Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (InPumpingWait()) {
        // The wait still uses the frame and the document: close afterwards.
        m_closeHeld = true;
        event->ignore();
        return;
    }
    const StartupPreferences& startup = CurrentPreferences().startup;
    const bool pending = m_document && (m_document->HasPendingChanges() || m_document->IsModified());
    const CloseQuestion question = CloseQuestionFor(pending, m_mode.appMode, m_mode.server, startup.ConfirmExit);
    if (question == CloseQuestion::UnsentChanges || question == CloseQuestion::UnsavedChanges) {
        if (!ConfirmLosingChanges(CloseQuestionText(question))) {
            event->ignore();
            return;
        }
    } else if (question != CloseQuestion::None) {
        const bool yesNo = question == CloseQuestion::ServerMode;
        const int answer = ShowMessage(CloseQuestionText(question), yesNo ? PromptButtons::YesNo : PromptButtons::OkCancel,
                                       yesNo ? PromptIcon::Error : PromptIcon::Warning);
        if (answer != AnswerOk && answer != AnswerYes) {
            event->ignore();
            return;
        }
    }
    // What the frame keeps of this run goes into the settings file at once.
    ProfileBatch settingsWrites;
    if (startup.SaveWindowPosition) {
        const std::string window = CurrentUserKey() + "\\window";
        // A minimised window keeps the rectangle stored before.
        if (!isMinimized()) {
            const QRect r = geometry();
            WriteProfileInt(window, "FrameTop", r.top());
            WriteProfileInt(window, "FrameBottom", r.bottom() + 1);
            WriteProfileInt(window, "FrameLeft", r.left());
            WriteProfileInt(window, "FrameRight", r.right() + 1);
        }
        WriteProfileInt(window, "ViewFontSize", ViewFontSize());
    }
    if (m_mode.server) {
        WriteServerLog(ServerLogText::kClosingInServer);
        WriteServerLog(ServerLogText::kExitingUnplanned);
        WriteServerLog(ServerLogText::kClosedInServer);
    } else {
        WriteServerLog(ServerLogText::kClosed);
    }
    SaveToolbarState();
    event->accept();
}

void CMainFrame::SetCommandHandler(int commandId, CommandHandler handler)
{
    m_commandHandlers[commandId] = std::move(handler);
}

void CMainFrame::SetMessageHandler(uint32_t msg, MessageHandler handler)
{
    m_messageHandlers[msg] = std::move(handler);
}

bool CMainFrame::IsHeldDuringWait(int commandId)
{
    switch (commandId) {
    case kCmdExit:
    case kCmdFileNew:
    case kCmdFileOpen:
    case kCmdChangeIntercom:
    case kCmdChangeUser:
        return true;
    default:
        return false;
    }
}

CMainFrame::PumpingWait::PumpingWait(CMainFrame& frame) : m_frame(frame) { ++m_frame.m_pumpingWaits; }

CMainFrame::PumpingWait::~PumpingWait()
{
    if (--m_frame.m_pumpingWaits == 0)
        m_frame.RunHeldCommands();
}

bool CMainFrame::KeepUntilPassCommandEnds(std::function<void()> work)
{
    if (!m_document || !m_document->IsFilePassRunning())
        return false;
    m_keptUntilPassCommandEnds.push_back(std::move(work));
    m_fileModeKept = true;
    return true;
}

void CMainFrame::PostKeptWork()
{
    for (std::function<void()>& work : std::exchange(m_keptUntilPassCommandEnds, {}))
        PostWork(std::move(work));
}

void CMainFrame::RunHeldCommands()
{
    // Posted, so that they run after the wait's caller has finished (a
    // failed read first puts back the mode and the description it found).
    // Inside a command they wait for its end: the command's own steps after
    // the pass finish on the setup the pass walked, not the one the kept
    // work makes.
    if (m_commandDepth == 0) {
        if (m_menuStale)
            PostWork([this] {
                if (m_menuStale)
                    RebuildMenu();
            });
        PostKeptWork();
    }
    for (int id : std::exchange(m_heldCommands, {}))
        m_target.Post(CtlMsg::Command, uintptr_t(id), 0);
    // Inside a command the close waits for the command's end.
    if (m_commandDepth == 0 && std::exchange(m_closeHeld, false))
        PostWork([this] { CloseWhenFree(); });
}

void CMainFrame::CloseWhenFree()
{
    if (InPumpingWait() || m_commandDepth > 0) {
        m_closeHeld = true;
        return;
    }
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kHeldCloseRetry, this, [this] { CloseWhenFree(); });
        return;
    }
    close();
}

bool CMainFrame::IsViewWindowOpen() const
{
    if (!m_view)
        return false;
    // A list view's item editor, whatever window it hangs from.
    if (const auto* list = qobject_cast<const CListView*>(m_view.data()); list && list->IsBusy())
        return true;
    // Any modal window or menu the view (or a window of its) opened.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !(window->isModal() || window->windowType() == Qt::Popup))
            continue;
        for (const QWidget* owner = window->parentWidget(); owner; owner = owner->parentWidget())
            if (owner == m_view)
                return true;
    }
    return false;
}

void CMainFrame::RefreshCurrentView()
{
    // A window the view runs returns into the view when it closes, and its
    // own event loop would delete a replaced view under it: the view is
    // made anew once the window is gone.
    if (IsViewWindowOpen()) {
        if (!std::exchange(m_viewStale, true))
            QTimer::singleShot(kHeldViewRetry, this, [this] {
                if (std::exchange(m_viewStale, false))
                    RefreshCurrentView();
            });
        return;
    }
    m_viewStale = false;
    const CContext* context = m_contexts.Of(m_viewKind);
    m_forceRecreate = true;
    SwitchView(context && StoresItemAsKind(m_viewKind) ? context->kind : 0, m_viewKind);
}
