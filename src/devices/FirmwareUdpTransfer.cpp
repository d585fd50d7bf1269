/*
 * Drives the download as a state machine: every event (start, tick, answer, cancel) enters through
 * DoStep, which calls BeginTarget, OnAnswer, Resend or Stop. Each confirmed answer triggers the
 * next datagram, so only one is outstanding per unit, and the status for saved moves on to the
 * next target over the same socket. Failure of one unit ends the whole run, leaving later targets
 * untouched. Everything relies on m_state, m_retries and m_running, which are not locked, so all
 * calls must come from one thread.
 */
#include "devices/FirmwareUdpTransfer.h"

#include <array>

#include "devices/CodeImage.h"
#include "devices/FirmwareStatus.h"

CFirmwareUdpTransfer::CFirmwareUdpTransfer(FirmwareUdpHost& host, const NetDeviceEndpoints& endpoints) : m_host(host)
{
    m_socket.SetEndpoints(endpoints);
}

void CFirmwareUdpTransfer::Start(const CCodeImage& image, std::vector<UdpFirmwareTarget> targets,
                                 MessageTarget* window)
{
    m_image = &image;
    m_targets = std::move(targets);
    m_window = window;
    m_running = true;
    DoStep(0, kStepStart);
}

void CFirmwareUdpTransfer::Cancel()
{
    // A second cancel while the abort is pending is ignored; it would otherwise end the wait for
    // the unit's confirmation early.
    if (m_running && m_state != kAborting)
        DoStep(FirmwareStatus::kAborting, kStepStop);
}

void CFirmwareUdpTransfer::OnTick() { DoStep(0, kStepTick); }

void CFirmwareUdpTransfer::OnDatagram()
{
    // The datagram is read even if it is then dropped, because reading is what re-arms the
    // socket's watcher for the next message.
    CNetDevice answer;
    if (!m_socket.ReceiveReply(answer) || answer.m_byReplyType != kAnswerType)
        return;
    // The protocol names no sender: an answer counts only when it comes
    // from the unit being downloaded, so another unit (or anyone else on
    // the network) can neither move the transfer on nor end it.
    if (m_targetAddress == 0 || answer.m_nIpAddress != m_targetAddress)
        return;
    DoStep(answer.m_byStatus, kStepAnswer);
}

void CFirmwareUdpTransfer::DoStep(uint32_t code, int step)
{
    // A tick or message may still arrive after the end; it only puts timer and socket back to rest
    // and sends nothing.
    if (!m_running) {
        m_state = kIdle;
        m_host.StopTicks();
        m_socket.Close();
        return;
    }
    switch (step) {
    case kStepStart:
        // From kIdle, a Stop inside BeginTarget ends the run directly instead of sending an abort
        // to a unit that was never contacted.
        if (m_state != kIdle) {
            m_state = kIdle;
            m_host.StopTicks();
            m_socket.Close();
        }
        m_next = 0;
        BeginTarget(true);
        break;
    case kStepNext:
        m_state = kStarting;
        BeginTarget(false);
        break;
    case kStepDone:
        // Over before the window hears of it: its success box runs a loop of
        // its own.
        m_state = kIdle;
        m_host.StopTicks();
        m_socket.Close();
        m_running = false;
        m_host.ShowStatus(0, FirmwareStatus::kComplete);
        m_host.TransferEnded();
        break;
    case kStepStop:
        Stop(code);
        break;
    case kStepTick:
        // With m_retries at 5, five ticks repeat the last datagram and the sixth gives up: about
        // 12 seconds of silence at 2000 ms a tick.
        if (m_retries != 0) {
            --m_retries;
            Resend();
        } else {
            Stop(FirmwareStatus::kTimeout);
        }
        break;
    case kStepAnswer:
        // Restarting the tick gives the unit a full interval from this answer before anything is
        // repeated.
        m_host.StartTicks();
        OnAnswer(uint8_t(code));
        break;
    default:
        break;
    }
}

bool CFirmwareUdpTransfer::BeginTarget(bool openSocket)
{
    // Also reached at once for an empty target list, which therefore ends as complete without
    // opening the socket.
    if (m_next >= m_targets.size()) {
        DoStep(0, kStepDone);
        return false;
    }
    const UdpFirmwareTarget& target = m_targets[m_next++];
    m_targetNumber = target.number;
    m_targetAddress = target.address;
    m_host.ShowStatus(m_targetNumber, FirmwareStatus::kContacting);
    m_sent = 0;
    m_retries = kSends;
    const uint32_t length = m_image ? m_image->GetLength() : 0;
    m_host.ShowProgress(0, length);
    // Offsets travel in 16 bits: a longer image cannot be sent whole, so
    // it is refused before any unit hears of it.
    if (length > kMaxImage) {
        Stop(FirmwareStatus::kImageTooBig);
        return false;
    }
    if (openSocket && !m_socket.Open(m_window, false)) {
        Stop(FirmwareStatus::kNoSocket);
        return false;
    }
    m_state = kStarting;
    SendTo(&CNetDeviceSocket::SendDownloadStart);
    m_host.StartTicks();
    return true;
}

void CFirmwareUdpTransfer::SendTo(bool (CNetDeviceSocket::*send)(uint32_t))
{
    // A unit without an address is never sent to: 0.0.0.0 reaches this
    // computer. It stays silent and ends as a time-out.
    if (m_targetAddress != 0)
        (m_socket.*send)(m_targetAddress);
}

// Repeats whatever the socket built last, so it works alike for start, block, end and abort.
void CFirmwareUdpTransfer::Resend()
{
    if (m_targetAddress != 0)
        m_socket.Send(m_targetAddress);
}

// Runs in two passes. The first, in an active state with retries left, shows the code, sends the
// abort and waits in kAborting. The second, on the unit's answer or a time-out, ends the run. A
// time-out arrives with m_retries at 0 and so skips the first pass.
void CFirmwareUdpTransfer::Stop(uint32_t code)
{
    const bool mayTell = m_state == kStarting || m_state == kSendingBlocks || m_state == kEnding;
    if (mayTell && m_retries != 0) {
        m_host.ShowStatus(m_targetNumber, code);
        m_state = kAborting;
        m_retries = kSends;
        SendTo(&CNetDeviceSocket::SendDownloadAbort);
        m_host.StartTicks();
        return;
    }
    m_state = kIdle;
    m_host.StopTicks();
    // After a confirmed abort the earlier reason stays on show: a CRC failure is still readable
    // once the unit answers with status 2.
    if (code != FirmwareStatus::kAborted)
        m_host.ShowStatus(m_targetNumber, code);
    m_host.ShowProgress(100, 100);
    m_socket.Close();
    m_running = false;
    m_host.TransferEnded();
}

void CFirmwareUdpTransfer::OnAnswer(uint8_t status)
{
    switch (status) {
    case 0:
    case 9: {
        if (m_state == kStarting) {
            m_state = kSendingBlocks;
            m_host.ShowStatus(m_targetNumber, FirmwareStatus::kSendingImage);
        } else if (m_state != kSendingBlocks) {
            // A late confirmation in kEnding or kAborting must not start sending blocks again.
            return;
        }
        const uint32_t length = m_image ? m_image->GetLength() : 0;
        m_host.ShowProgress(m_sent, length);
        m_retries = kSends;
        std::array<uint8_t, CNetDeviceSocket::kMaxBlock> block{};
        const uint16_t count =
            m_image ? m_image->GetBytes(m_sent, uint16_t(block.size()), block.data()) : uint16_t(0);
        // If GetBytes gives 64, 64, 22 and then 0 for a 150-byte image, blocks go out at offsets
        // 0, 64 and 128, and the fourth confirmation sends the end.
        if (count > 0) {
            if (m_targetAddress != 0)
                m_socket.SendDownloadBlock(m_sent, m_targetAddress, {block.data(), count});
            // Counts bytes sent, not confirmed; the next answer confirms them, which is why
            // progress is shown from m_sent before the next block is read.
            m_sent = uint16_t(m_sent + count);
        } else {
            m_state = kEnding;
            SendTo(&CNetDeviceSocket::SendDownloadEnd);
        }
        break;
    }
    case 1: Stop(FirmwareStatus::kAlreadyDownloading); break;
    case 2: Stop(FirmwareStatus::kAborted); break;
    case 4: Stop(FirmwareStatus::kImageTooBig); break;
    case 5: Stop(FirmwareStatus::kInvalidSignature); break;
    case 6: Stop(FirmwareStatus::kInvalidCrc); break;
    case 7: Stop(FirmwareStatus::kUnknown); break;
    case 8: Stop(FirmwareStatus::kSendError); break;
    case 10:
        if (m_state == kEnding)
            DoStep(0, kStepNext);
        break;
    default:
        break;
    }
}
