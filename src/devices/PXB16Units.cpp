/*
 * Works out controller addresses, decides whether a browsed unit is offered, and keeps unit names
 * with the time of their last answer. A controller address counts only when its presence bit is
 * set, and 0 stands for unknown. The name cache reads no clock itself: callers pass the time to
 * Store and BlankIfStale.
 */
#include "devices/PXB16Units.h"

#include "devices/NetDevice.h"

namespace {
constexpr uint32_t kFirstKnown = 0x1;
constexpr uint32_t kSecondKnown = 0x2;
constexpr int kSecondActive = 2;

uint32_t FirstAddress(const ControllerAddresses& c) { return (c.presence & kFirstKnown) ? c.first : 0; }
uint32_t SecondAddress(const ControllerAddresses& c) { return (c.presence & kSecondKnown) ? c.second : 0; }
} // namespace

uint32_t ActiveControllerAddress(const ControllerAddresses& controllers)
{
    if (controllers.active == 1)
        return FirstAddress(controllers);
    if (controllers.active == kSecondActive)
        return SecondAddress(controllers);
    return 0;
}

// If the second controller is active but its presence bit is clear, the primary is 0 and the first
// address still takes the backup place.
std::pair<uint32_t, uint32_t> OwnControllerMasters(const ControllerAddresses& controllers)
{
    const uint32_t first = FirstAddress(controllers);
    const uint32_t second = SecondAddress(controllers);
    if (controllers.active == kSecondActive)
        return {second, first};
    return {first, second};
}

bool IsUnitOfferedToIntercom(const CNetDevice& unit, uint32_t activeController)
{
    if (!unit.m_bValid || unit.m_nIpAddress == 0)
        return false;
    if (unit.m_nPrimaryMaster == 0 && unit.m_nBackupMaster == 0)
        return true;
    // Without the zero test, an unknown controller would match a unit that has one empty master
    // slot.
    if (activeController != 0 &&
        (unit.m_nPrimaryMaster == activeController || unit.m_nBackupMaster == activeController))
        return true;
    return !unit.m_bBound && (unit.m_wOptions & kNetDeviceOptionUnbound);
}

const std::string* PXB16NameCache::Find(uint32_t address) const
{
    const auto found = m_names.find(address);
    return found == m_names.end() ? nullptr : &found->second.name;
}

bool PXB16NameCache::Store(uint32_t address, const std::string& name, Clock::time_point now)
{
    const std::string shown = NetDeviceDisplayText(name);
    const auto [entry, added] = m_names.try_emplace(address, Entry{shown, now});
    // Refreshed even when the text is unchanged, because BlankIfStale measures the age from here.
    entry->second.lastAnswer = now;
    if (added)
        return true;
    if (entry->second.name == shown)
        return false;
    entry->second.name = shown;
    return true;
}

bool PXB16NameCache::BlankIfStale(uint32_t address, Clock::time_point now)
{
    const auto found = m_names.find(address);
    if (found == m_names.end() || found->second.name.empty() || now - found->second.lastAnswer < kKeepAfterLastAnswer)
        return false;
    // The entry stays with an empty name, so a later Store of the old text reports a change again.
    found->second.name.clear();
    return true;
}
