/*
 * Answers the program's help requests. ShowHelp gathers rights, preferences and the active view,
 * lets MapHelpRequest decide what to do and ResolveHelpTarget find the topic, and Show then opens
 * a popup or the help window. The object is the help service for as long as it lives and puts the
 * former one back at its end, so nested objects must go in reverse order. The help window is made
 * once and reused, while a popup is made anew for each request.
 */
#include "shell/gui/AppHelp.h"

#include <cstdio>

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWhatsThis>

#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "platform/UserPrompt.h"
#include "shell/HelpMapping.h"
#include "shell/HelpTopics.h"
#include "shell/gui/HelpViewer.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunPropertySheet.h"

namespace {
constexpr int kCmdHelpTopics = 57667;
CAppHelp* g_appHelp = nullptr;

bool HasTopic(const std::string& name) { return CHelpViewer::HasTopic(QString::fromStdString(name)); }
bool HasLine(const std::string& topic, const std::string& line)
{
    return !CHelpViewer::Line(QString::fromStdString(topic), QString::fromStdString(line)).isEmpty();
}

// The help id of a window that can own a message box: a dialog of the
// program or a property sheet.
std::optional<uint32_t> WindowHelpId(const QWidget* window)
{
    if (const auto* sheet = qobject_cast<const CZunPropertySheet*>(window))
        return sheet->SheetId();
    if (const auto* dialog = qobject_cast<const CZunDialog*>(window))
        return dialog->HelpTopicId();
    return std::nullopt;
}

// The dialog or sheet that raised the window on top (a message box's owner,
// or the dialog itself), when it has a topic.
std::optional<uint32_t> OwnerHelpId()
{
    QWidget* top = QApplication::activeModalWidget();
    if (!top)
        top = QApplication::activeWindow();
    // Climbs from window to owning window: a message box has no help id of its own, so the dialog
    // that raised it is tried next. A window whose id has no topic is passed over too.
    for (QWidget* w = top ? top->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const std::optional<uint32_t> id = WindowHelpId(w);
        if (id && HasTopic(HelpTopicName(*id)))
            return id;
    }
    return std::nullopt;
}

// The open property sheet that holds a page.
std::optional<uint32_t> SheetOfOpenPage(uint32_t pageId)
{
    // The first sheet that has the page wins. Just the low 16 bits of the id are compared.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (const auto* sheet = qobject_cast<const CZunPropertySheet*>(window))
            if (sheet->FindPage(uint16_t(pageId)) >= 0)
                return sheet->SheetId();
    return std::nullopt;
}

} // namespace

CAppHelp* TheAppHelp() { return g_appHelp; }

CAppHelp::CAppHelp(std::function<QWidget*()> activeView)
    : m_activeView(std::move(activeView)), m_previous(SetHelpService(this))
{
    g_appHelp = this;
}

CAppHelp::~CAppHelp()
{
    SetHelpService(m_previous);
    // A newer object may have taken the pointer over, and it must not be cleared then.
    if (g_appHelp == this)
        g_appHelp = nullptr;
    // A popup that is already gone reads as null here, so it is not deleted twice.
    if (m_popup)
        delete m_popup.data();
}

void CAppHelp::ShowHelp(uint32_t id, HelpCommand command)
{
    const UserRights& rights = CurrentRights();
    HelpRequestState state;
    state.restrictionsOn = rights.IsEnabled();
    state.restrictionsLoaded = rights.IsLoaded();
    const int menusAll = FindFeature("Menus.All");
    // Either permission is enough: the feature "Menus.All", or the Help Topics command not being
    // restricted. The test for a negative index keeps an unknown feature out of the rights lookup.
    state.helpAllowed = (menusAll >= 0 && rights.IsFeatureAllowed(menusAll)) || !IsCommandRestricted(kCmdHelpTopics);
    state.launchHelp = CurrentPreferences().startup.LaunchHelp != 0;
    state.popupHelpId = CurrentPreferences().startup.PopupHelpID != 0;
    QWidget* view = m_activeView ? m_activeView() : nullptr;
    // With no active view, or one that is not a form view, formViewId keeps its default.
    if (auto* form = qobject_cast<CZunFormView*>(view))
        state.formViewId = form->GetViewId();
    const HelpAction action = MapHelpRequest(id, uint32_t(command), state);
    // The id box and the launch are independent, so one request can do both, box first. The id is
    // shown in hex and the style in decimal: id 4660 with style 8 reads "Help ID: 1234 - Style:
    // 8".
    if (action.showIdBox) {
        char text[64];
        std::snprintf(text, sizeof text, "Help ID: %lx - Style: %u", static_cast<unsigned long>(action.id),
                      action.command);
        ShowMessage(text, PromptButtons::Ok, PromptIcon::Warning);
    }
    if (!action.launch)
        return;
    HelpTopicContext context;
    // The lookups are passed as functions, so ResolveHelpTarget can try topics and lines without
    // knowing the viewer.
    context.hasTopic = &HasTopic;
    context.hasLine = &HasLine;
    context.activeView = state.formViewId;
    context.owner = OwnerHelpId();
    context.sheetOfPage = &SheetOfOpenPage;
    Show(ResolveHelpTarget(action.id, action.command, context));
}

void CAppHelp::Show(const HelpTarget& target)
{
    if (target.place == HelpPlace::Nothing)
        return;
    if (target.place == HelpPlace::Popup) {
        // The help cursor has done its work: a What's This? click ends it,
        // so that Escape reaches the popup and the next click its control.
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        if (m_popup)
            m_popup->close();
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        const QString topic = QString::fromStdString(target.topic);
        // A target without a line shows the topic's first paragraph.
        const QString text = target.line.empty() ? CHelpViewer::FirstParagraph(topic)
                                                 : CHelpViewer::Line(topic, QString::fromStdString(target.line));
        m_popup = new CHelpPopup(text, owner);
        QPoint at = QCursor::pos();
        if (const QScreen* screen = QGuiApplication::screenAt(at)) {
            const QRect area = screen->availableGeometry();
            // Moves the popup left or up when it would cross the right or bottom edge: with the
            // edge at 1919, a width of 300 and the cursor at 1800, x becomes 1619. The size is
            // needed before the popup is shown.
            at.setX(std::min(at.x(), area.right() - m_popup->width()));
            at.setY(std::min(at.y(), area.bottom() - m_popup->height()));
        }
        m_popup->move(at);
        m_popup->show();
        return;
    }
    if (!m_viewer) {
        m_viewer = std::make_unique<CHelpViewer>();
        // With no dialog asking, the help window stays above the main window.
        m_viewer->SetHomeWindow([this] { return m_activeView ? m_activeView() : nullptr; });
    }
    switch (target.place) {
    case HelpPlace::Contents: m_viewer->ShowContents(); break;
    case HelpPlace::UsingHelp: m_viewer->ShowUsingHelp(); break;
    // Nothing and Popup have returned above, so what is left here is shown as a topic.
    default: m_viewer->ShowTopic(QString::fromStdString(target.topic)); break;
    }
}
