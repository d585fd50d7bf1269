#pragma once
// What the request managers and the request builder read besides their own
// marks: the arguments the window thread queued with each control slot, the
// status and memory request fields the status views set, the frame's
// settings that some control messages carry, the intercom description and
// the document. The link driver owns one and guards it with its state lock:
// the window thread writes it under that lock, the worker reads it while it
// holds that lock to pick and build the next message. The document behind
// `document` is read under DocumentRebuildLock() held shared (worker) or on
// the window thread.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>

#include "icom/KeyAssn.h"

class CIntercom;
class CMEROeditDoc;
struct SystemConfiguration;

// Number of control slots (one-shot requests) of the link.
constexpr int kControlSlots = 39;

// The key state a keypanel view asks the intercom to set (control slot 24):
// two states of one key, each sent only when present.
struct KeyStateRecord {
    struct State {
        bool present = false;
        bool value = false;
    };
    int port = 1; // 1-based
    int key = 0;  // sent as it is
    std::array<State, 2> states{};
};

// The argument of each control slot as it was queued. Most slots carry one
// number (a frame, a byte, a data word, a trunk route); the size test carries
// the proposed configuration and the key state message its record, both
// owned here and freed when replaced.
class ControlData {
public:
    static constexpr int kSizeTestSlot = 12;
    static constexpr int kKeyStateSlot = 24;

    ControlData();
    ~ControlData();
    ControlData(const ControlData&) = delete;
    ControlData& operator=(const ControlData&) = delete;

    // A slot's number; 0 for a slot that was given none or is out of range.
    void SetValue(int slot, uint32_t value);
    uint32_t GetValue(int slot) const;

    // Control slot 12: null when no test is queued.
    void SetSizeTestRecord(std::unique_ptr<SystemConfiguration> record);
    const SystemConfiguration* GetSizeTestRecord() const { return m_sizeTest.get(); }
    // Control slot 24: null when no key state is queued.
    void SetKeyStateRecord(std::unique_ptr<KeyStateRecord> record);
    const KeyStateRecord* GetKeyStateRecord() const { return m_keyState.get(); }

    // Forgets the slot's argument (and frees what it owns).
    void Free(int slot);

private:
    std::array<uint32_t, kControlSlots> m_values{};
    std::unique_ptr<SystemConfiguration> m_sizeTest;
    std::unique_ptr<KeyStateRecord> m_keyState;
};

// One controller's addresses as the network configuration message sets them.
struct ControllerNetSettings {
    uint8_t dhcp = 0;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    uint16_t kept = 0; // carried over from the last reading of the settings
};

// The frame's settings that control messages carry, copied here by the
// frame (through the link driver) before it queues the slot.
struct FrameRequestSettings {
    // Auxiliary ports 0 and 1 (control slot 17).
    std::array<uint8_t, 2> auxBaud{};
    std::array<uint8_t, 2> auxProtocol{};
    // Network settings of the controllers (control slot 27): bit 0 left or
    // active, bit 1 right or standby.
    uint8_t netControllers = 0;
    ControllerNetSettings netLeft;
    ControllerNetSettings netRight;
    // Where the intercom sends its log (control slot 38).
    uint8_t logTarget = 0;
    uint32_t logReceiver = 0;
    // The assignment the key assignment search looks for.
    KeyAssn searchAssignment = KeyAssn::Empty();
};

struct RequestContext {
    RequestContext();

    // The description requests are sized from: the current one.
    const CIntercom* intercom = nullptr;
    // The open document; null when there is none.
    CMEROeditDoc* document = nullptr;

    ControlData control;
    FrameRequestSettings frame;

    // Kind of device the status, version and memory requests are for
    // (0 the controller frames); -1 none.
    int32_t statusDeviceKind = -1;
    // Matrix whose status is asked for (0 the local intercom).
    int32_t statusMatrix = 0;
    // The memory dump the memory view asks for.
    uint32_t memoryCard = 0;
    uint32_t memoryAddress = 0;
    uint32_t memoryLength = 0;

    // Writes the SNMP settings block into out and clears the settings'
    // change marks; answers the length, 0 when nothing fits or no settings
    // exist. Unset: there are no SNMP settings to send.
    std::function<size_t(std::span<uint8_t> out)> encodeSNMPSettings;
    // The local time the clock message sends. Unset: the system clock.
    std::function<std::tm()> localTime;
};
