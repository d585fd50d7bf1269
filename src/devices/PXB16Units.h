#pragma once
// What the PXB-16 dialogs and view decide without a window: which of the
// intercom's controllers a unit should follow, which units the edit
// dialog's browse offers, and the unit descriptions the view keeps per
// address with the time of each unit's last answer.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct CNetDevice;

// The intercom's two master controllers as the frame last read them.
struct ControllerAddresses {
    uint32_t first = 0;    // host order
    uint32_t second = 0;
    uint32_t presence = 0; // bit 0: first known, bit 1: second known
    int active = 0;        // the controller the intercom reports active: 1, 2, else unknown
};

// The active controller's address, 0 when there is none known.
uint32_t ActiveControllerAddress(const ControllerAddresses& controllers);
// Primary and backup master for a unit of this intercom: the active
// controller first (the first one unless the second is reported active);
// an unknown controller gives 0.
std::pair<uint32_t, uint32_t> OwnControllerMasters(const ControllerAddresses& controllers);
// Whether the edit dialog's browse lists a unit: it has an address and is
// free (no masters), or follows the active controller, or is unbound with
// option bit 1 set.
bool IsUnitOfferedToIntercom(const CNetDevice& unit, uint32_t activeController);

// Descriptions of units by address, each with the time of its last answer.
class PXB16NameCache {
public:
    using Clock = std::chrono::steady_clock;
    // A description stays this long after the unit's last answer.
    static constexpr std::chrono::seconds kKeepAfterLastAnswer{20};

    // The description, or nullptr when the address has no entry.
    const std::string* Find(uint32_t address) const;
    // A unit at address answered with name (peer text, bounded and cleaned
    // here); answers whether the shown text changed.
    bool Store(uint32_t address, const std::string& name, Clock::time_point now);
    // Empties a non-empty description whose last answer is kKeepAfterLastAnswer
    // old; answers whether it did.
    bool BlankIfStale(uint32_t address, Clock::time_point now);
    void Clear() { m_names.clear(); }
    size_t Size() const { return m_names.size(); }

private:
    struct Entry {
        std::string name;
        Clock::time_point lastAnswer;
    };
    std::map<uint32_t, Entry> m_names;
};
