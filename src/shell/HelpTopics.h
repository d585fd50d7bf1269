#pragma once
// Which page of the program's help a mapped help request shows: the
// contents, the topic on using the help, a topic in the help window, or one
// paragraph of a topic as a popup at the cursor. Topics are named by the
// help id of their view, dialog or property sheet; ids without a topic of
// their own fall back by family (see ResolveHelpTarget). A popup shows the
// paragraph a topic marks with the control's, command's or message's name
// (its line), else the topic's first paragraph.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum class HelpPlace { Nothing, Contents, UsingHelp, Topic, Popup };

struct HelpTarget {
    HelpPlace place = HelpPlace::Nothing;
    std::string topic;     // the topic's name; empty for the contents and using help
    bool fellBack = false; // the id has no topic of its own
    std::string line;      // a popup's marked paragraph; empty for the first one
    bool operator==(const HelpTarget&) const = default;
};

struct HelpTopicContext {
    // True when the named topic ships with the program.
    std::function<bool(const std::string&)> hasTopic;
    // True when the named topic marks a paragraph with that line's name.
    std::function<bool(const std::string& topic, const std::string& line)> hasLine;
    // The active view's help id, when a form view is active.
    std::optional<uint32_t> activeView;
    // The dialog, property sheet or view that raised the request's window
    // (a message box's owner); none when only the frame is there.
    std::optional<uint32_t> owner;
    // The property sheet a property page belongs to, when one is open.
    std::function<std::optional<uint32_t>(uint32_t pageId)> sheetOfPage;
};

// The names of the topics that have no help id.
inline constexpr const char* kContentsTopic = "contents";
inline constexpr const char* kUsingHelpTopic = "using-help";
inline constexpr const char* kFileCommandsTopic = "file-commands";
// The lines of the tool bar buttons and of the messages that offer help.
inline constexpr const char* kToolBarTopic = "toolbar-buttons";
inline constexpr const char* kMessagesTopic = "messages";

// The help ids of the program's file pickers (open and save).
inline constexpr uint32_t kSaveFilePickerHelpId = 326;
inline constexpr uint32_t kOpenFilePickerHelpId = 327;

// The topic name of a view's, dialog's or sheet's help id.
std::string HelpTopicName(uint32_t helpId);
// The names of the lines a popup looks for: a control of a dialog or view,
// a command of a tool bar button, a message box's help context.
std::string ControlLineName(uint32_t controlId);
std::string CommandLineName(uint32_t commandId);
std::string MessageLineName(uint32_t helpContext);

// Where a request ends, given the id and command after the help mapping.
HelpTarget ResolveHelpTarget(uint32_t id, uint32_t command, const HelpTopicContext& context);
