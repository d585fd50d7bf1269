#pragma once
// The status codes the firmware transfers report to the download dialog
// (message 0x8427: wParam the target number, 0 for none; lParam the code)
// and the texts the dialog shows for them. Codes 0xDEAD0000 to 0xDEAD000D
// are also the failure words a network audio card answers over TCP; the
// others are the dialog's own.

#include <cstdint>
#include <string>

namespace FirmwareStatus {
// The dialog's progress and status messages.
constexpr uint32_t kMsgProgress = 0x8403; // wParam position, lParam total
constexpr uint32_t kMsgStatus = 0x8427;   // wParam target number, lParam code

constexpr uint32_t kUnknown = 0; // "Unknown error."
// The dialog's own steps; kept clear of the failure words.
constexpr uint32_t kContacting = 1;
constexpr uint32_t kSendingImage = 2;
constexpr uint32_t kSaving = 3;
constexpr uint32_t kComplete = 4;
constexpr uint32_t kAborted = 5;
constexpr uint32_t kAborting = 6;
// The TCP worker has ended; never shown. It follows the worker's last status.
constexpr uint32_t kWorkerEnded = 7;

constexpr uint32_t kCorruptHeader = 0xDEAD0000;
constexpr uint32_t kInvalidSignature = 0xDEAD0001;
constexpr uint32_t kWrongSlot = 0xDEAD0002;
constexpr uint32_t kWrongIntercom = 0xDEAD0003;
constexpr uint32_t kImageTooBig = 0xDEAD0004;
constexpr uint32_t kTransferFailed = 0xDEAD0005;
constexpr uint32_t kInvalidCrc = 0xDEAD0006;
constexpr uint32_t kFileCreateError = 0xDEAD0007;
constexpr uint32_t kFileWriteError = 0xDEAD0008;
constexpr uint32_t kNoFlashSpace = 0xDEAD0009;
constexpr uint32_t kWrongPort = 0xDEAD000A;
constexpr uint32_t kVirtualKeypanel = 0xDEAD000B;
constexpr uint32_t kTimeout = 0xDEAD000C;
constexpr uint32_t kAlreadyDownloading = 0xDEAD000D;
constexpr uint32_t kReceiveError = 0xDEADF004;
constexpr uint32_t kNotLumoDevice = 0xDEADFF00;
constexpr uint32_t kNoSocket = 0xDEADFF01;
constexpr uint32_t kNoConnect = 0xDEADFF02;
constexpr uint32_t kSendError = 0xDEADFF03;
} // namespace FirmwareStatus

// The dialog's code for a word a card answered instead of its acceptance or
// saved word: its own failure words as they are, any other word unknown.
// Card words and the dialog's steps never share a code.
uint32_t CardAnswerStatus(uint32_t word);

// The status line for code, "%1" filled with target when it is not 0.
std::string FirmwareStatusText(uint32_t code, int target);
