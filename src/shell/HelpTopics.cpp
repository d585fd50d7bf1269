#include "shell/HelpTopics.h"

#include "shell/HelpMapping.h"
#include "ui/Help.h"

namespace {

// Status bar panes answer pane id + 0x10000, and 0x50000 outside a pane.
constexpr uint32_t kStatusPaneFamily = 0x1;
constexpr uint32_t kStatusBarBackground = 0x50000;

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

    // A popup: the first paragraph of the topic of the window that owns the
    // control; window-wide contexts of message boxes open that topic.
    HelpTarget Popup(uint32_t id) const
    {
        const uint32_t high = id >> 16;
        if (high >= 0x8000u) {
            // A control under the help cursor in a view: the view's low ten
            // bits travel in the high word.
            std::optional<std::string> topic;
            if (context.activeView && ((*context.activeView & 0x3FFu) == (high & 0x3FFu)))
                topic = ActiveViewTopic();
            return Place(HelpPlace::Popup, topic, false);
        }
        if (high & 0x4000u) {
            bool fellBack = false;
            std::optional<std::string> topic = WindowTopic(high & 0x3FFFu, fellBack);
            if (!topic)
                topic = OwnerTopic();
            return Place(HelpPlace::Popup, topic, fellBack);
        }
        if (high == kStatusPaneFamily || id == kStatusBarBackground || high == kItemViewControlHelpFamily)
            return Place(HelpPlace::Popup, ActiveViewTopic(), true);
        // Error Information's kinds (0x30000 + kind) and the other message
        // contexts: the topic of whoever raised the message.
        return Place(HelpPlace::Topic, OwnerTopic(), true);
    }

    static HelpTarget Place(HelpPlace place, const std::optional<std::string>& topic, bool fellBack = true)
    {
        if (!topic)
            return {HelpPlace::Contents, {}, true};
        return {place, *topic, fellBack};
    }
};

} // namespace

std::string HelpTopicName(uint32_t helpId) { return std::to_string(helpId & 0xFFFFu); }

HelpTarget ResolveHelpTarget(uint32_t id, uint32_t command, const HelpTopicContext& context)
{
    const Resolver resolver{context};
    switch (command) {
    case kHelpFinder:
    case kHelpKeyword: return {HelpPlace::Contents, {}, false};
    case kHelpOnHelp: return {HelpPlace::UsingHelp, {}, false};
    case kHelpContext: return resolver.Topic(id);
    case kHelpContextPopup: return resolver.Popup(id);
    default: return {};
    }
}
