#pragma once
// Help as dialogs, property sheets, views and message boxes ask for it: the
// help ids they compute and the application's help, which the shell provides
// (until it registers one, help requests go nowhere).

#include <cstdint>
#include <span>

enum class HelpCommand : int {
    Topic = 1,             // the topic of an id
    HelpOnHelp = 4,        // the topic on using the help
    Contents = 11,         // the contents
    Popup = 8,             // the popup text of one control
    KeywordSearch = 0x105, // the keyword search (an empty key opens the index)
};

// The whole-window help of a dialog, view or property page tab.
constexpr uint32_t kHelpTopicBase = 0x20000;
// The frame's help id while a print preview is shown.
constexpr uint32_t kPrintPreviewHelpId = 274;

// Popup help of a control in a dialog or on a property page.
constexpr uint32_t DialogControlHelpId(uint32_t dialogHelpId, int controlId)
{
    return ((dialogHelpId | 0x4000u) << 16) | (uint32_t(controlId) & 0xFFFFu);
}
// Popup help of a command's tool bar button under the help cursor.
constexpr uint32_t CommandHelpId(int commandId) { return 0x10000u | (uint32_t(commandId) & 0xFFFFu); }
// Topic of a whole dialog, view or page (F1, or a property sheet's tab).
constexpr uint32_t TopicHelpId(uint32_t id) { return id | kHelpTopicBase; }
// Help of a control under the help cursor in a view, before the view maps
// it; -1 when the control has no id (static texts have none).
constexpr int64_t ViewControlHelpId(uint32_t viewId, int controlId)
{
    if (controlId == 0xFFFF)
        controlId = 0;
    if (controlId == 0)
        return -1;
    return int64_t(((viewId | 0x8000u) & 0xFFFFu) << 16 | (uint32_t(controlId) & 0xFFFFu));
}

// Help ids a few controls of the membership views answer wherever they
// appear: this family in the high word, the control in the low word.
constexpr uint32_t kItemViewControlHelpFamily = 0x6;

// A run of like controls in a view (first..last) that share the help of
// one control (topic), or have none (topic 0); with a family, each control
// of the run answers its own id in that family instead of the view's.
struct ViewHelpRun {
    int first;
    int last;
    int topic;
    uint32_t family = 0;
};
// A view's mapping of a control's help id (the view in the high word, the
// control in the low word): the first run holding the control decides (its
// topic kept under the view's high word, 0 for none, or the control's own
// id in the run's family); a control in no run keeps its own id.
int64_t MapViewControlHelpId(int64_t helpId, std::span<const ViewHelpRun> runs);

class HelpService {
public:
    virtual ~HelpService() = default;
    virtual void ShowHelp(uint32_t id, HelpCommand command) = 0;
    // The id the frame answers F1 with (the active view's, or the preview's).
    virtual void SetFrameHelpId(uint32_t id) = 0;
};

// Registers the application's help (nullptr: none); returns the previous one.
HelpService* SetHelpService(HelpService* help);
void ShowAppHelp(uint32_t id, HelpCommand command);
void SetFrameHelpId(uint32_t id);

// Set while the help cursor is active in a dialog or property sheet (the
// caption's help button); one flag shared by all of them.
bool ContextHelpMode();
void SetContextHelpMode(bool on);
