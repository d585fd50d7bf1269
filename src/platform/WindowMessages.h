#pragma once
// The program's private window messages. Their numbers are observable (the
// progress dialogs, views and the frame all dispatch on them), so they stay
// as the program has always had them.

#include <cstdint>

namespace Msg {
constexpr uint32_t Refresh = 0x8401;            // view refresh; wParam a code, lParam an item
constexpr uint32_t ProgressCount = 0x8403;      // progress counts
constexpr uint32_t Cut = 0x8413;                // frame to view: edit protocol
constexpr uint32_t Copy = 0x8414;
constexpr uint32_t Paste = 0x8415;
constexpr uint32_t PasteSpecial = 0x8416;
constexpr uint32_t UplDuplicateWarning = 0x841E; // some UPL statements drive the same output
constexpr uint32_t ProgressStep = 0x8424;       // one step of a registered progress window
constexpr uint32_t LUMOPoll = 0x8425;           // poll the network audio card now
constexpr uint32_t LUMOReplyWaiting = 0x8426;   // network audio card replies are waiting
constexpr uint32_t TerminalChar = 0x8428;       // one character for the debug terminal
constexpr uint32_t CommitEdit = 0x842B;         // commit the pending edit of the view
constexpr uint32_t BulkNeedMessages = 0x8501;   // the transfer asks for more messages
constexpr uint32_t BulkContinue = 0x8502;       // exclusive control granted, go on
constexpr uint32_t BulkFailed = 0x8503;         // the transfer failed; lParam a string number
constexpr uint32_t BulkMessageTaken = 0x8504;   // one queued message was sent
constexpr uint32_t BulkDone = 0x8505;           // the transfer is complete
constexpr uint32_t BulkAllSent = 0x8506;        // every message is sent; commit may follow
constexpr uint32_t ReplyWaiting = 0x8507;       // received request/reply pairs are queued
constexpr uint32_t LinkLamps = 0x8509;          // link activity lamps
constexpr uint32_t LinkRefused = 0x0942;        // link refusal or loss
} // namespace Msg
