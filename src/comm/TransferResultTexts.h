#pragma once
// The texts the bulk transfer windows show: status lines by string number,
// the failure texts a link reports with its string number, and the result
// line of the key assignment clear and replace.

#include <cstdint>
#include <string>

namespace TransferText {
constexpr int kReasonUnknown = 4794;     // "FAILED:  reason unknown"
constexpr int kInitializing = 4785;
constexpr int kSending = 4372;
constexpr int kActivating = 4336;
constexpr int kAborting = 4786;
constexpr int kCompleted = 4787;
constexpr int kDone = 4788;
constexpr int kAbortedByUser = 4334;
constexpr int kInProgress = 5328;
constexpr int kFinishing = 5329;
constexpr int kCancel = 4781;
constexpr int kOk = 4695;
constexpr int kSendProgressCaption = 4842;
constexpr int kSendProgressMessage = 4602;
constexpr int kProblemsHeading = 4342;   // "Type"
constexpr int kRetryCountdownFirst = 5126; // "Trying again in %1 seconds..."
constexpr int kRetryCountdown = 5443;
constexpr int kClearResult = 4912;
constexpr int kClearNoResult = 4913;
constexpr int kReplaceResult = 5326;
constexpr int kReplaceNoResult = 5327;
// Our own number above the program's strings: it has no text for a transfer
// that ended with some changes not sent (refused by the intercom, or kept
// back by the user's rights).
constexpr int kNotAllSent = 0x10000;
} // namespace TransferText

// The text of a string number of the transfer windows; nullptr when it is
// not one of theirs.
const char* FindTransferText(int id);
// A status line by string number: a failure reported without a text of its
// own (0 or a number not known) reads "FAILED:  reason unknown".
std::string TransferStatusText(int id);

// Which key assignment transfer ran.
enum class ModifyAssnsKind { Clear, Replace };
// The result line at the end of a clear or replace: the counts filled in,
// or the no-result text when the transfer was stopped or found nothing.
std::string ModifyAssnsResultText(ModifyAssnsKind kind, bool stopped, uint32_t assignments, uint32_t panels);
