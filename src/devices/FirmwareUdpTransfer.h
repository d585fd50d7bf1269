#pragma once
// Sends a firmware image to PXB-16 units, one after the other, over the
// networked device protocol: start, blocks of at most 64 bytes, end, each
// datagram confirmed by the unit; a unit that stays silent gets the last
// datagram again on each of five ticks before it is given up, and a unit
// that reports a failure is told to abort. Window thread only: the owner
// feeds it its timer ticks and the socket's read messages.

#include <cstdint>
#include <vector>

#include "devices/NetDeviceSocket.h"

class CCodeImage;
class MessageTarget;

// What the transfer asks of its window.
class FirmwareUdpHost {
public:
    virtual ~FirmwareUdpHost() = default;
    // Status line: code for target (0 none), as FirmwareStatusText.
    virtual void ShowStatus(int target, uint32_t code) = 0;
    // The bar: position of total; total 0 fills it, position 0 clears it.
    virtual void ShowProgress(uint32_t position, uint32_t total) = 0;
    // (Re)starts the repeating tick of kTickMs; stops it.
    virtual void StartTicks() = 0;
    virtual void StopTicks() = 0;
    // The transfer is over (done, failed or aborted).
    virtual void TransferEnded() = 0;
};

// One unit to receive the image: its number (shown, 1-based) and address.
struct UdpFirmwareTarget {
    int number = 0;
    uint32_t address = 0; // host order; 0: never sent to (0.0.0.0 would reach this computer)
};

class CFirmwareUdpTransfer {
public:
    static constexpr int kTickMs = 2000;
    static constexpr int kSends = 5;
    // Block offsets and the count sent are 16-bit on the wire.
    static constexpr uint32_t kMaxImage = 65535;
    // States.
    static constexpr int kIdle = 0, kStarting = 1, kSendingBlocks = 2, kEnding = 3, kAborting = 4;
    // Download answer statuses.
    static constexpr uint8_t kAnswerType = 0x34;

    CFirmwareUdpTransfer(FirmwareUdpHost& host, const NetDeviceEndpoints& endpoints);

    // Starts with the first target; image must stay loaded and unchanged
    // until the transfer ends. window gets the socket's read messages.
    void Start(const CCodeImage& image, std::vector<UdpFirmwareTarget> targets, MessageTarget* window);
    // The operator's cancel: the unit is told to abort.
    void Cancel();
    void OnTick();
    // The socket's read message: one answer, taken only from the current unit.
    void OnDatagram();

    bool IsRunning() const { return m_running; }
    int State() const { return m_state; }
    int CurrentTarget() const { return m_targetNumber; }
    CNetDeviceSocket& Socket() { return m_socket; }

private:
    enum Step { kStepStart = 0, kStepNext = 1, kStepDone = 2, kStepStop = 3, kStepTick = 4, kStepAnswer = 5 };
    void DoStep(uint32_t code, int step);
    // Sets up the target at m_next; false when none is left.
    bool BeginTarget(bool openSocket);
    void SendTo(bool (CNetDeviceSocket::*send)(uint32_t));
    void Resend();
    void Stop(uint32_t code);
    void OnAnswer(uint8_t status);

    FirmwareUdpHost& m_host;
    CNetDeviceSocket m_socket;
    const CCodeImage* m_image = nullptr;
    MessageTarget* m_window = nullptr;
    std::vector<UdpFirmwareTarget> m_targets;
    size_t m_next = 0;
    bool m_running = false;
    int m_state = kIdle;
    int m_targetNumber = 0;
    uint32_t m_targetAddress = 0;
    uint16_t m_sent = 0;
    int m_retries = kSends;
};
