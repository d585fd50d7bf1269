#pragma once
// The rules of the program's extended message box: which buttons a set of
// flags gives and in what order, which one is the default, what Escape and
// Close answer, the "Don't ask/tell me again" check box and the captions.
// The dialog in ui/gui only draws what these rules decide.

#include <cstdint>
#include <string>
#include <vector>

namespace MsgBox {

// Flags beside the usual button-set (0x0F), icon (0xF0) and default-button
// (0xF00) bits.
constexpr uint32_t kSystemModal = 0x00001000;
constexpr uint32_t kHelpButton = 0x00004000;
constexpr uint32_t kDontAskAgain = 0x01000000;  // also the bit added to the answer when ticked
constexpr uint32_t kDontTellAgain = 0x02000000; // likewise; ignored beside kDontAskAgain
constexpr uint32_t kYesToAll = 0x04000000;
constexpr uint32_t kNoToAll = 0x08000000;
constexpr uint32_t kBuiltInCaptions = 0x10000000;
constexpr uint32_t kCheckedAtStart = 0x20000000;
constexpr uint32_t kNoSound = 0x80000000;

// Button sets (flags & 0x0F).
constexpr uint32_t kOk = 0, kOkCancel = 1, kAbortRetryIgnore = 2, kYesNoCancel = 3, kYesNo = 4,
                   kRetryCancel = 5, kContinueAbort = 8;
// Icons (flags & 0xF0).
constexpr uint32_t kIconError = 0x10, kIconQuestion = 0x20, kIconWarning = 0x30,
                   kIconInformation = 0x40;

// Control ids; the button ids are also the answers.
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
    kIdContinue = 11,
    kIdYesToAll = 12,
    kIdNoToAll = 13,
    kIdHelp = 300,
    kIdIcon = 1000,
    kIdText = 1001,
    kIdCheckBox = 5555,
};

enum class Check { None, Ask, Tell };
enum class Icon { None, Error, Question, Warning, Information };

struct Plan {
    std::vector<int> buttons; // ids in their order on the box, Help last when asked
    size_t defaultButton = 0; // index into buttons: the default button with the first focus
    int escapeAnswer = 0;     // what Escape and Close answer; 0: they are ignored
    Check check = Check::None;
    bool checkedAtStart = false;
    Icon icon = Icon::None;
    bool sound = true;
    bool builtInCaptions = false;
    // An error or warning box that is system-modal is the plain box: none of
    // the extended buttons or the check box.
    bool plainBox = false;
};

Plan PlanFor(uint32_t flags);

// The answer of a pressed button (not Help), with the check box's bit.
int ButtonAnswer(const Plan& plan, int buttonId, bool checked);

// Captions from the string table, or the built-in English ones when asked
// or when the string table lacks them.
std::string ButtonCaption(int buttonId, bool builtIn);
std::string CheckCaption(Check check, bool builtIn);
// The title of every extended message box.
std::string BoxTitle();

} // namespace MsgBox
