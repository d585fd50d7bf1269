#pragma once
// What the frame makes of the link's events, without a window: how the mode
// moves when the link comes up or fails, which failure text an attempt
// shows (once), how a 0x0942 is read, and the texts of a refused message, a
// failed resize and an intercom that answers under another name.

#include <cstdint>
#include <optional>
#include <string>

// The link failure reasons the hello sets.
constexpr int kReasonNotIntercom = -1;
constexpr int kReasonSlaveController = -2;

// The SERVER mode command, tested while launching.
constexpr int kCmdServerMode = 32897;

// Texts of the link outcome.
namespace LinkText {
constexpr const char* kNotIntercom = "The device is not an intercom, entering FILE mode.";
constexpr const char* kSlaveController = "The device is a slave controller.  Please connect to the master controller.";
constexpr const char* kCannotCommunicate = "Qorvix cannot communicate with the connected device.";
constexpr const char* kNoIntercom = "Unable to contact an intercom, entering FILE mode";
constexpr const char* kAutoServerFailed = "The application was unable to automatically enter server mode.";
constexpr const char* kLogAutoServer = "1,Auto-entering SERVER mode.";
constexpr const char* kLogAutoServerFailed = "2,Could not auto-enter SERVER mode.";
constexpr const char* kLogLostContact = "2,Lost contact with intercom.";
constexpr const char* kLogExitServer = "2,Exiting SERVER mode.";
constexpr const char* kDocumentOnline = "ONLINE";
constexpr const char* kDocumentUntitled = "Untitled";
constexpr const char* kUnsentChangesLost =
    "There are changes that have not been sent to the intercom; they will be lost if you continue.";
} // namespace LinkText

// The help context of the "Unable to contact" warning.
constexpr uint32_t kNoIntercomHelpContext = 319;

// The failure reason of one connection attempt: set by the hello, shown at
// most once per attempt when the attempt ends in FILE mode.
class LinkAttempt {
public:
    // A new attempt (start-up, Connect, Change Intercom).
    void Reset();
    void SetReason(int code);
    bool IsReasonKnown() const { return m_known; }
    int ReasonCode() const { return m_code; }
    // The text the failed attempt shows, or nothing: a known reason is
    // cleared and shown only when none was shown in this attempt yet;
    // without a reason the generic text is always given.
    std::optional<std::string> TakeFailureText();

private:
    bool m_known = false;
    int m_code = 0;
    bool m_shown = false;
};

// The text of a known failure reason.
const char* FailureReasonText(int code);

// How a 0x0942 is read.
enum class CommErrorKind {
    Refusal,     // lParam 1: a message refused during a bulk operation
    LinkFailure, // any other: the link failed, or the reply handling refused the intercom (wParam 0)
    HelloSwitch, // the short hello refused because the intercom speaks the extended one: nothing to do
};
// extendedHelloSwitch: the program-wide extended hello flag is set and no
// hello has been refused since it was set. The first refusal after the flag
// is set is the switch to the extended hello, which the link makes by
// itself; any later one is an intercom whose hellos cannot be taken.
CommErrorKind ClassifyCommError(uintptr_t wParam, intptr_t lParam, bool extendedHelloSwitch);

// The question of a refused message: the download text for code 0x52, else
// "NAK occurred in message type %.3x.".
std::string RefusalText(uintptr_t code);

// String numbers of the warnings of a resize that did not take place; the
// last is our own, above the program's strings.
namespace ResizeStr {
constexpr int NotEnoughRAM = 5446;
constexpr int NotEnoughFlash = 5447;
constexpr int InvalidParameters = 5448;
constexpr int UnknownError = 5449;
constexpr int NotTaken = 0x10001;
} // namespace ResizeStr

// The warning of a failed resize; the first set bit wins.
std::string ResizeFailedText(uintptr_t bits);
// The warning of a resize the intercom refused until the link gave it up,
// or never answered.
std::string ResizeNotTakenText();

// The error shown when the intercom reports another name than the profile's.
std::string NameMismatchText(const std::string& profileName, const std::string& reportedName);

// A bulk operation with a progress window is running on the link: a
// transfer state, or a save upload or progress counts.
bool IsLinkOperationRunning(int linkState, bool uploadOrProgress);
