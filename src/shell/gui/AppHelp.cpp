#include "shell/gui/AppHelp.h"

#include <cstdio>

#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "shell/HelpMapping.h"
#include "ui/gui/ZunFormView.h"

namespace {
constexpr int kCmdHelpTopics = 57667;
}

CAppHelp::CAppHelp(std::function<QWidget*()> activeView)
    : m_activeView(std::move(activeView)), m_previous(SetHelpService(this))
{
}

CAppHelp::~CAppHelp() { SetHelpService(m_previous); }

void CAppHelp::ShowHelp(uint32_t id, HelpCommand command)
{
    const UserRights& rights = CurrentRights();
    HelpRequestState state;
    state.restrictionsOn = rights.IsEnabled();
    state.restrictionsLoaded = rights.IsLoaded();
    const int menusAll = FindFeature("Menus.All");
    state.helpAllowed = (menusAll >= 0 && rights.IsFeatureAllowed(menusAll)) || !IsCommandRestricted(kCmdHelpTopics);
    state.launchHelp = CurrentPreferences().startup.LaunchHelp != 0;
    state.popupHelpId = CurrentPreferences().startup.PopupHelpID != 0;
    if (QWidget* view = m_activeView ? m_activeView() : nullptr)
        if (auto* form = qobject_cast<CZunFormView*>(view))
            state.formViewId = form->GetViewId();
    const HelpAction action = MapHelpRequest(id, uint32_t(command), state);
    if (action.showIdBox) {
        char text[64];
        std::snprintf(text, sizeof text, "Help ID: %lx - Style: %u", static_cast<unsigned long>(action.id),
                      action.command);
        ShowMessage(text, PromptButtons::Ok, PromptIcon::Warning);
    }
    // action.launch: no help file exists here to open.
}
