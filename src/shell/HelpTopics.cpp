#include "shell/HelpTopics.h"

#include "shell/HelpMapping.h"
#include "ui/Help.h"

namespace {

// Status bar panes answer pane id + 0x10000, and 0x50000 outside a pane;
// tool bar buttons answer their command + 0x10000.
constexpr uint32_t kStatusPaneFamily = 0x1;
constexpr uint32_t kStatusBarBackground = 0x50000;
// Error Information answers 0x30000 + the error's kind; one line serves all.
constexpr uint32_t kErrorInformationFamily = 0x3;

struct Resolver {
    const HelpTopicContext& context;

    bool Has(const std::string& name) const { return context.hasTopic && context.hasTopic(name); }

    // The topic of the window that raised a request, else the active view's.
    std::optional<std::string> OwnerTopic() const
    {
        for (const std::optional<uint32_t>& id : {context.owner, context.activeView})
            if (id && Has(HelpTopicName(*id)))
                return HelpTopicName(*id);
        return std::nullopt;
    }
    std::optional<std::string> ActiveViewTopic() const
    {
        if (context.activeView && Has(HelpTopicName(*context.activeView)))
            return HelpTopicName(*context.activeView);
        return std::nullopt;
    }

    // The topic of a window's own help id: its own, else its property
    // sheet's, else the file commands' for the file pickers.
    std::optional<std::string> WindowTopic(uint32_t windowId, bool& fellBack) const
    {
        fellBack = false;
        if (Has(HelpTopicName(windowId)))
            return HelpTopicName(windowId);
        fellBack = true;
        if (windowId == kSaveFilePickerHelpId || windowId == kOpenFilePickerHelpId)
            return kFileCommandsTopic;
        if (context.sheetOfPage)
            if (const std::optional<uint32_t> sheet = context.sheetOfPage(windowId); sheet && Has(HelpTopicName(*sheet)))
                return HelpTopicName(*sheet);
        return std::nullopt;
    }

    // A whole-window topic (F1 in a view, a dialog, on a tab).
    HelpTarget Topic(uint32_t id) const
    {
        const uint32_t windowId = id & 0xFFFFu;
        bool fellBack = false;
        std::optional<std::string> topic;
        if (windowId == kPrintPreviewHelpId) {
            fellBack = true;
            topic = ActiveViewTopic();
        } else {
            topic = WindowTopic(windowId, fellBack);
            if (!topic)
                topic = OwnerTopic(); // a message box's own context
        }
        return Place(HelpPlace::Topic, topic, fellBack);
    }

    // The line of a popup when the topic marks one by that name.
    std::string Line(const std::optional<std::string>& topic, const std::string& name) const
    {
        return topic && context.hasLine && context.hasLine(*topic, name) ? name : std::string();
    }

    // A popup: the control's line in the topic of the window that owns the
    // control (its first paragraph when it marks none); window-wide
    // contexts of message boxes show the message's line, or open the topic
    // of the window that raised the message.
    HelpTarget Popup(uint32_t id) const
    {
        const uint32_t high = id >> 16;
        const std::string control = ControlLineName(id & 0xFFFFu);
        if (high >= 0x8000u) {
            // A control under the help cursor in a view: the view's low ten
            // bits travel in the high word.
            std::optional<std::string> topic;
            if (context.activeView && ((*context.activeView & 0x3FFu) == (high & 0x3FFu)))
                topic = ActiveViewTopic();
            return Place(HelpPlace::Popup, topic, false, Line(topic, control));
        }
        if (high & 0x4000u) {
            bool fellBack = false;
            std::optional<std::string> topic = WindowTopic(high & 0x3FFFu, fellBack);
            if (!topic)
                topic = OwnerTopic();
            return Place(HelpPlace::Popup, topic, fellBack, Line(topic, control));
        }
        if (high == kItemViewControlHelpFamily) {
            const std::optional<std::string> topic = ActiveViewTopic();
            return Place(HelpPlace::Popup, topic, true, Line(topic, control));
        }
        if (high == kStatusPaneFamily) {
            // A tool bar button answers its command in this family.
            const std::string line = Line(std::string(kToolBarTopic), CommandLineName(id & 0xFFFFu));
            if (!line.empty())
                return {HelpPlace::Popup, kToolBarTopic, false, line};
        }
        if (high == kStatusPaneFamily || id == kStatusBarBackground)
            return Place(HelpPlace::Popup, ActiveViewTopic(), true);
        // A message box's help context: the message's own line.
        if (const std::string line = Line(std::string(kMessagesTopic), MessageLineName(id)); !line.empty())
            return {HelpPlace::Popup, kMessagesTopic, false, line};
        // Other message contexts: the topic of whoever raised the message.
        return Place(HelpPlace::Topic, OwnerTopic(), true);
    }

    static HelpTarget Place(HelpPlace place, const std::optional<std::string>& topic, bool fellBack = true,
                            std::string line = {})
    {
        if (!topic)
            return {HelpPlace::Contents, {}, true, {}};
        return {place, *topic, fellBack, std::move(line)};
    }
};

} // namespace

std::string HelpTopicName(uint32_t helpId) { return std::to_string(helpId & 0xFFFFu); }

std::string ControlLineName(uint32_t controlId) { return "control-" + std::to_string(controlId); }

std::string CommandLineName(uint32_t commandId) { return "command-" + std::to_string(commandId); }

std::string MessageLineName(uint32_t helpContext)
{
    if ((helpContext >> 16) == kErrorInformationFamily)
        return "message-error-information";
    return "message-" + std::to_string(helpContext);
}

HelpTarget ResolveHelpTarget(uint32_t id, uint32_t command, const HelpTopicContext& context)
{
    const Resolver resolver{context};
    switch (command) {
    case kHelpFinder:
    case kHelpKeyword: return {HelpPlace::Contents, {}, false, {}};
    case kHelpOnHelp: return {HelpPlace::UsingHelp, {}, false, {}};
    case kHelpContext: return resolver.Topic(id);
    case kHelpContextPopup: return resolver.Popup(id);
    default: return {};
    }
}
