#include "shell/gui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "prefs/Rights.h"
#include "platform/UserPrompt.h"
#include "setup/Intercom.h"
#include "shell/FrameState.h"
#include "shell/MenuTable.h"
#include "shell/Profile.h"
#include "shell/UnbuiltViewGate.h"
#include "ui/gui/ZunStatusBar.h"

namespace {
constexpr int kCmdExit = 57665;
constexpr int kCmdAbout = 57664;
constexpr int kCmdGoBack = 32877;
constexpr int kCmdGoForward = 32878;
constexpr int kCmdGrowFont = 32852;
constexpr int kCmdShrinkFont = 32853;
constexpr int kCmdStatusBar = 59393;
constexpr int kDefaultSplashColorRole = QPalette::Button;

// A view kind whose view is not part of the program yet.
class CPlaceholderView : public QWidget {
public:
    CPlaceholderView(int viewKind, QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("This view (kind %1) is not available in this version.").arg(viewKind), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
};

// The empty first view: the button-face colour and nothing else.
class CSplashView : public QWidget {
public:
    explicit CSplashView(QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ColorRole(kDefaultSplashColorRole));
    }
};

QString ToolBarText(const char* menuText)
{
    QString text = QString::fromUtf8(menuText);
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text;
}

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
} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_target(this),
      m_errors([this] { m_target.Post(0x0111 /* command */, kCmdErrorInformation, 0); }, [] { QApplication::beep(); })
{
    setObjectName(QStringLiteral("MainFrame"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 1024;
    const int deflt = DefaultViewFontSize(width, screen && screen->logicalDotsPerInchX() == 120);
    const int stored = GetProfileInt(CurrentUserKey() + "\\window", "ViewFontSize", deflt);
    m_fontSizes.fill(EffectiveViewFontSize(stored, deflt));

    BuildMenus();
    BuildToolBars();
    BuildStatusBar();
    SwitchView(0, kViewKindSplash);
    UpdateModePanes();
    UpdateFrameTitle();
    UpdateCommands();
    resize(1024, 720);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenus()
{
    for (const MenuItem& top : MainMenuTable().items) {
        if (top.kind != MenuItem::Kind::SubMenu)
            continue;
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(top.text));
        AddMenuItems(menu, top);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    }
}

void CMainFrame::AddMenuItems(QMenu* menu, const MenuItem& parent)
{
    for (const MenuItem& item : parent.items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::SubMenu: {
            QMenu* sub = menu->addMenu(QString::fromUtf8(item.text));
            AddMenuItems(sub, item);
            break;
        }
        case MenuItem::Kind::Command: {
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            const int id = item.id;
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
            m_actions.emplace(id, action);
            break;
        }
        }
    }
}

void CMainFrame::BuildToolBars()
{
    struct Bar { int id; const char* title; Qt::ToolBarArea area; std::vector<int> buttons; };
    const Bar bars[] = {
        {32949, "Standard", Qt::TopToolBarArea, {57600, 57601, 32888, 32821, 32889, 32822, 32900, 32898, 32825, 32824, 57643, 57644, 32877, 32878, 57664}},
        {32950, "Standard 2", Qt::TopToolBarArea, {32823, 32827, 57609, 57606, 32897, 33031, 33033, 32852, 32853, 32873, 32793, 32796, 32953}},
        {32941, "Navigation", Qt::BottomToolBarArea, {32772, 32775, 33026, 32777, 32778, 32779, 32780, 32815, 32881, 33011, 32783, 32862, 32828}},
        {32942, "Navigation 2", Qt::BottomToolBarArea, {32890, 33005, 33006, 32776, 32861, 32872, 32867, 32803, 32835}},
    };
    for (size_t i = 0; i < std::size(bars); ++i) {
        const Bar& def = bars[i];
        auto* bar = new QToolBar(QString::fromUtf8(def.title), this);
        bar->setObjectName(QString::fromUtf8(def.title));
        bar->setProperty("commandId", def.id);
        for (int id : def.buttons) {
            const MenuItem* item = FindMenuCommand(MainMenuTable(), id);
            // Commands that only the tool bars carry have no menu text.
            QString text = item ? ToolBarText(item->text) : QString();
            if (!item)
                text = id == 33026 ? QStringLiteral("Configure IFBs")
                     : id == 32881 ? QStringLiteral("Configure Gains")
                     : id == 33011 ? QStringLiteral("Edit Alphas") : QString::number(id);
            QAction* action = bar->addAction(text);
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
        addToolBar(def.area, bar);
        m_toolBars[i] = bar;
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
}

QToolBar* CMainFrame::ToolBar(int commandId) const
{
    for (QToolBar* bar : m_toolBars)
        if (bar && bar->property("commandId").toInt() == commandId)
            return bar;
    return nullptr;
}

QAction* CMainFrame::Action(int commandId) const
{
    const auto it = m_actions.find(commandId);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::SwitchView(int item, int viewKind)
{
    if (IsViewlessKind(viewKind))
        return;
    if (viewKind == m_viewKind && !m_forceRecreate)
        return;
    m_forceRecreate = false;
    if (CContext* context = m_contexts.Of(viewKind))
        context->kind = item;
    QWidget* view = viewKind == kViewKindSplash ? static_cast<QWidget*>(new CSplashView(this))
                                                : new CPlaceholderView(viewKind, this);
    m_viewKind = viewKind;
    setCentralWidget(view); // deletes the old view
    m_view = view;
    UpdateFrameTitle();
}

void CMainFrame::OpenView(int viewKind, int item)
{
    CContext* current = m_contexts.Of(m_viewKind);
    if (current && m_contexts.Of(viewKind) && viewKind != m_viewKind)
        m_history.PushHistory(*current);
    SwitchView(item, viewKind);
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
    setWindowTitle(QString::fromStdString(FrameTitle(CurrentIntercomName(), CurrentUserName(), m_documentName, "")));
}

void CMainFrame::UpdateModePanes()
{
    if (!m_statusBar)
        return;
    m_statusBar->SetPaneText(kPaneMode, QString::fromStdString(ModePaneText(m_mode)));
    const CIntercom& icom = CIntercom::Current();
    const FamilyFlags family{icom.isMero != 0, icom.isMeroSlave != 0, icom.isDalvex != 0, icom.isVirn != 0,
                             icom.isRn9x != 0};
    m_statusBar->SetPaneText(kPaneIntercomType, QString::fromStdString(IntercomTypePaneText(m_mode, family, nullptr)));
    std::string message = StatusMessageText(m_mode, LinkState(), false, false);
    if (message.empty())
        message = IdlePromptText(::IsCommandRestricted(57667));
    m_statusBar->SetPaneText(kPaneMessage, QString::fromStdString(message));
}

void CMainFrame::ApplyCommandState(QAction* action, int commandId)
{
    if (commandId == kCmdExit) {
        // The framework's own command: always there.
        action->setEnabled(true);
        return;
    }
    const CommandUIResult result = UpdateCommandUI(commandId, *this);
    if (result.passOn)
        return;
    const std::optional<bool> mark = result.check ? result.check : result.radio;
    action->setCheckable(mark.has_value());
    if (mark)
        action->setChecked(*mark);
    action->setEnabled(result.enabled && !IsCommandGated(commandId));
}

void CMainFrame::UpdateCommands()
{
    for (auto& [id, action] : m_actions)
        ApplyCommandState(action, id);
    for (QToolBar* bar : m_toolBars)
        for (QAction* action : bar->actions())
            ApplyCommandState(action, action->data().toInt());
}

void CMainFrame::SetFontSizeForAll(int size)
{
    if (size <= 0)
        return;
    m_fontSizes.fill(size);
    m_forceRecreate = true;
    SwitchView(m_contexts.Of(m_viewKind) ? m_contexts.Of(m_viewKind)->kind : 0, m_viewKind);
}

void CMainFrame::OnCommand(int commandId)
{
    UpdateCommands();
    if (commandId != kCmdExit && (!IsCommandEnabled(commandId, *this) || IsCommandGated(commandId)))
        return;
    switch (commandId) {
    case kCmdExit:
        close();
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
        m_errors.ShowErrorInformation([](const std::string& text, bool suppressed) {
            const int answer = ShowMessage(text, PromptButtons::Ok, PromptIcon::Error);
            (void)answer;
            return suppressed;
        });
        break;
    default:
        if (QToolBar* bar = ToolBar(commandId))
            bar->setVisible(!bar->isVisible());
        break;
    }
    UpdateCommands();
}

bool CMainFrame::IsRestricted(int commandId) const { return ::IsCommandRestricted(commandId); }
bool CMainFrame::IsFeatureAllowed(const char* feature) const
{
    const int number = FindFeature(feature);
    return number < 0 || CurrentRights().IsFeatureAllowed(number);
}
bool CMainFrame::HasCapability(int bit) const { return CIntercom::Current().HasCapability(bit); }

int CMainFrame::Count(CountOf) const
{
    // Counts come from the document's description once the views that use
    // them exist; until then their commands are gated anyway.
    return 0;
}

bool CMainFrame::Query(FrameQuery query) const
{
    switch (query) {
    case FrameQuery::BackStack:
        return !const_cast<NavigationHistory&>(m_history).Back().IsEmpty();
    case FrameQuery::ForwardStack:
        return !const_cast<NavigationHistory&>(m_history).Forward().IsEmpty();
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
    if (QToolBar* bar = ToolBar(commandId))
        return bar->isVisible();
    return std::nullopt;
}

intptr_t CMainFrame::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t)
{
    if (msg == 0x0111)
        OnCommand(int(wParam));
    return 0;
}

bool CMainFrame::event(QEvent* event)
{
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    const CloseQuestion question = CloseQuestionFor(false, m_mode.appMode, m_mode.server,
                                                    GetProfileBool(CurrentUserKey() + "\\startup", "ConfirmExit", false));
    if (question != CloseQuestion::None) {
        const bool yesNo = question == CloseQuestion::ServerMode;
        const int answer = ShowMessage(CloseQuestionText(question), yesNo ? PromptButtons::YesNo : PromptButtons::OkCancel,
                                       yesNo ? PromptIcon::Error : PromptIcon::Warning);
        if (answer != (yesNo ? AnswerYes : AnswerOk)) {
            event->ignore();
            return;
        }
    }
    const std::string window = CurrentUserKey() + "\\window";
    if (GetProfileBool(CurrentUserKey() + "\\startup", "SaveWindowPosition", true)) {
        const QRect r = geometry();
        const FramePlacement placement{r.top(), r.bottom() + 1, r.left(), r.right() + 1};
        if (!isMinimized() && placement.IsUsable()) {
            WriteProfileInt(window, "FrameTop", placement.top);
            WriteProfileInt(window, "FrameBottom", placement.bottom);
            WriteProfileInt(window, "FrameLeft", placement.left);
            WriteProfileInt(window, "FrameRight", placement.right);
        }
        WriteProfileInt(window, "ViewFontSize", ViewFontSize());
    }
    event->accept();
}
