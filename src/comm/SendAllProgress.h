#pragma once
// What the send progress window does besides drawing: it counts the
// messages of a send-all of the pending changes, begins the transfer with
// the generator, keeps exactly one message queued while the link sends, and
// clears the document's pending changes only once the intercom has taken
// the messages and released exclusive control. A transfer that fails or is
// cancelled leaves every change pending, and a message the intercom refused
// (and the user chose to go on without) leaves what it carried pending, as
// does a change the user's rights kept from going, so nothing is lost.
//
// Window thread only: the window hands it the transfer messages the link
// posts (0x8501 to 0x8506).

#include <cstdint>
#include <vector>

#include "comm/TransferResultTexts.h"
#include "comm/WriteBuilder.h"
#include "model/ChangeRun.h"

class CDEVICEComm;
class CMEROeditDoc;

class CSendAllProgress {
public:
    // String numbers of the status line.
    static constexpr int kTextInitializing = 4785;
    static constexpr int kTextSending = 4372;
    static constexpr int kTextActivating = 4336;
    static constexpr int kTextAborting = 4786;
    static constexpr int kTextDone = 4788;
    static constexpr int kTextFailedUnknown = 4794;
    // Some changes did not go (the intercom refused them, or the user may
    // not send them): they are still pending.
    static constexpr int kTextNotAllSent = TransferText::kNotAllSent;

    // context.document is the document whose changes are sent; it must be
    // set, as must the link.
    CSendAllProgress(CDEVICEComm& link, const WriteContext& context);

    // Clears the send results, counts the messages and begins the transfer.
    // False when the link could not begin one (not online and idle).
    bool Start();
    // Handles one transfer message; false for a message that is not one.
    bool OnTransferMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // The user's cancel: the link releases exclusive control and the window
    // stays until that is answered (or a failure is reported).
    void Cancel();

    int Total() const { return m_total; }
    int Sent() const { return m_sent; }
    // The status line's string number.
    int StatusText() const { return m_status; }
    bool IsCancelled() const { return m_cancelled; }
    // The transfer is over (released, failed or cancelled); the window may close.
    bool IsFinished() const { return m_finished; }
    // Every message was taken and the changes were cleared.
    bool Succeeded() const { return m_succeeded; }
    // The transfer ended, but some changes did not go (the intercom refused
    // their messages, or the user may not send them); they are still
    // pending, the others were cleared.
    bool SomeNotSent() const { return m_someNotSent; }

private:
    // One message of the transfer as the counting walk built it.
    struct SentMessage {
        int code = 0;
        std::vector<uint8_t> data;
        ChangeRun covered;
    };
    // Clears what the intercom took; keeps what it refused.
    void ClearAccepted();

    CDEVICEComm& m_link;
    std::vector<SentMessage> m_messages;
    // The items whose changes the user's rights kept from going.
    ChangeRuns m_refusedForRights;
    WriteContext m_context;
    int m_total = 0;
    int m_sent = 0;
    int m_status = kTextInitializing;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_succeeded = false;
    bool m_someNotSent = false;
};
