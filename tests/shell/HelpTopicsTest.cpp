// Where a mapped help request ends: the own topic of a view, dialog or
// sheet, and the one fallback of each other family of help ids; a popup's
// line of its own where the topic marks one.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "shell/HelpMapping.h"
#include "shell/HelpTopics.h"

namespace {

constexpr uint32_t kView = 131;   // a view with a topic
constexpr uint32_t kDialog = 282; // a dialog with a topic
constexpr uint32_t kSheet = 4598; // a property sheet with a topic
// Missing from the topic set below on purpose, so its help has to come from its sheet.
constexpr uint32_t kPage = 4601;  // one of its pages (no topic)

// Describes a small help system with view 131 active. The owner is the dialog a message belongs
// to, or none for a message of the frame.
HelpTopicContext Context(std::optional<uint32_t> owner = std::nullopt)
{
    // Static, because the lambdas stored in the context use both sets after this function has
    // returned; that is also why they need no capture.
    static const std::set<std::string> topics = {"131", "282", "4598", kFileCommandsTopic, kToolBarTopic,
                                                 kMessagesTopic};
    // The lines the topics mark: one control of the view and of the
    // dialog, one tool bar command, two messages.
    static const std::set<std::pair<std::string, std::string>> lines = {
        {"131", "control-1496"},
        {"131", "control-1428"},
        {"282", "control-1010"},
        {kToolBarTopic, "command-32775"},
        {kMessagesTopic, "message-318"},
        {kMessagesTopic, "message-error-information"},
    };
    HelpTopicContext context;
    context.hasTopic = [](const std::string& name) { return topics.count(name) != 0; };
    context.hasLine = [](const std::string& topic, const std::string& line) {
        return lines.count({topic, line}) != 0;
    };
    context.activeView = kView;
    context.owner = owner;
    // Maps the one known page to its sheet; any other id has no sheet and falls through to the
    // next fallback.
    context.sheetOfPage = [](uint32_t page) -> std::optional<uint32_t> {
        return page == kPage ? std::optional<uint32_t>(kSheet) : std::nullopt;
    };
    return context;
}

// Short forms for the expected targets. fellBack is false when the request's own topic was found
// and true when another had to stand in; line stays empty unless the topic marks one for the
// control, command or message.
HelpTarget Topic(const char* name, bool fellBack) { return {HelpPlace::Topic, name, fellBack, {}}; }
HelpTarget Popup(const char* name, bool fellBack, const char* line = "") { return {HelpPlace::Popup, name, fellBack, line}; }

} // namespace

TEST(HelpTopics, EachFamilyEndsOnItsTopicOrItsOneFallback)
{
    // Both lead to the contents, but only the second says that something else was asked for and
    // not found.
    const HelpTarget contents{HelpPlace::Contents, {}, false, {}};
    const HelpTarget contentsFallback{HelpPlace::Contents, {}, true, {}};
    struct Case { const char* name; uint32_t id, command; std::optional<uint32_t> owner; HelpTarget target; };
    // The id tells the family. F1 requests add 0x20000 to the view or dialog id. Controls carry
    // their owner in the high word: dialog 282 is 0x11A, with 0x4000 it becomes 0x411A, and
    // control 1010 makes 0x411A03F2, which ends on topic 282 with line control-1010. Views use
    // 0x8000 plus the low ten bits of their id, so 131 gives 0x8083. Message 4567 has no line and
    // goes to its owner's topic, or to the active view's when there is none.
    const Case cases[] = {
        {"Help Topics", 0, kHelpFinder, {}, contents},
        {"keyword search without a context", 0, kHelpKeyword, {}, contents},
        {"Using Help", 0, kHelpOnHelp, {}, {HelpPlace::UsingHelp, {}, false, {}}},
        {"a view's F1", 0x20000 | kView, kHelpContext, {}, Topic("131", false)},
        {"a dialog's F1", 0x20000 | kDialog, kHelpContext, {}, Topic("282", false)},
        {"a sheet's tab", 0x20000 | kPage, kHelpContext, {}, Topic("4598", true)},
        {"print preview", 0x20000 | 274, kHelpContext, {}, Topic("131", true)},
        {"open file picker", 0x20000 | 327, kHelpContext, {}, Topic(kFileCommandsTopic, true)},
        {"save file picker control", ((326u | 0x4000u) << 16) | 1, kHelpContextPopup, {}, Popup(kFileCommandsTopic, true)},
        {"a dialog's control", ((kDialog | 0x4000u) << 16) | 1001, kHelpContextPopup, {}, Popup("282", false)},
        {"a dialog's control with a line", ((kDialog | 0x4000u) << 16) | 1010, kHelpContextPopup, {},
         Popup("282", false, "control-1010")},
        {"a page's control", ((kPage | 0x4000u) << 16) | 1001, kHelpContextPopup, {}, Popup("4598", true)},
        {"a view's control", ((0x8000u + (kView & 0x3FFu)) << 16) | 1678, kHelpContextPopup, {}, Popup("131", false)},
        {"a view's control with a line", ((0x8000u + (kView & 0x3FFu)) << 16) | 1496, kHelpContextPopup, {},
         Popup("131", false, "control-1496")},
        {"an item view's mapped control", 0x60000 + 1429, kHelpContextPopup, {}, Popup("131", true)},
        {"an item view's mapped control with a line", 0x60000 + 1428, kHelpContextPopup, {},
         Popup("131", true, "control-1428")},
        {"a tool bar button with a line", 0x10000 + 32775, kHelpContextPopup, {}, Popup(kToolBarTopic, false, "command-32775")},
        {"a tool bar button without one", 0x10000 + 32776, kHelpContextPopup, {}, Popup("131", true)},
        {"a status pane", 0x10000 + 14, kHelpContextPopup, {}, Popup("131", true)},
        {"the status bar outside a pane", 0x50000, kHelpContextPopup, {}, Popup("131", true)},
        {"Error Information from the frame", 0x30000 + 3, kHelpContextPopup, {},
         Popup(kMessagesTopic, false, "message-error-information")},
        {"a message with a line of its own", 318, kHelpContextPopup, {}, Popup(kMessagesTopic, false, "message-318")},
        {"a message of a dialog", 4567, kHelpContextPopup, kDialog, Topic("282", true)},
        {"a message of the frame", 4567, kHelpContextPopup, {}, Topic("131", true)},
        {"a message context in the topic range", 0x20000 | 4567, kHelpContext, kDialog, Topic("282", true)},
        {"a dialog without a topic, no view", 0x20000 | 999, kHelpContext, {}, Topic("131", true)},
    };
    for (const Case& c : cases) {
        // The trace is needed because the ids of a failing row say little by themselves.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveHelpTarget(c.id, c.command, Context(c.owner)), c.target);
    }
    // Nothing to fall back on: the contents.
    HelpTopicContext bare = Context();
    // With the view gone the last fallback before the contents is missing. The same two ids ended
    // on topic 131 in the table.
    bare.activeView.reset();
    EXPECT_EQ(ResolveHelpTarget(0x20000 | 999, kHelpContext, bare), contentsFallback);
    EXPECT_EQ(ResolveHelpTarget(0x50000, kHelpContextPopup, bare), contentsFallback);
    // A view control of a view that is no longer active.
    EXPECT_EQ(ResolveHelpTarget(((0x8000u + 5) << 16) | 1, kHelpContextPopup, Context()), contentsFallback);
}
