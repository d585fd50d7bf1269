/*
 * Works out which log targets an intercom offers, whether a chosen setting may be sent, and which
 * local IPv4 addresses can be suggested. The choices come from capability bits and the slot count
 * alone; J1 is always offered.
 */
#include "devices/LogConfig.h"

#include <algorithm>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "icom/Intercom.h"
#include "ui/Utilities.h"

LogChoices LogChoicesFor(const CIntercom& intercom, bool haveLocalAddress)
{
    LogChoices c;
    const bool dalvex = intercom.HasCapability(kCapabilityLogDalvex);
    const bool serial = !dalvex && !intercom.HasCapability(kCapabilityLogNoSerialJ9J10) &&
                        intercom.numCardSlots != kLogSmallFrameSlots;
    const bool ethernet = intercom.HasCapability(kCapabilityLogEthernet);
    c.shown[kLogJ1] = true;
    c.shown[kLogJ9] = serial;
    c.shown[kLogJ10] = serial;
    c.shown[kLogUSB] = dalvex;
    c.shown[kLogEthernet] = ethernet;
    c.pickShown = ethernet && haveLocalAddress;
    return c;
}

uint32_t LogAddressOf(const std::string& text)
{
    // StringToIPAddress gets a copy, so the caller's text stays as it was.
    std::string copy = text;
    return StringToIPAddress(copy);
}

bool LogSettingAcceptable(int selection, const std::string& addressText)
{
    // The address text is ignored for the other targets, so a half-typed one does not block them.
    if (selection != kLogEthernet)
        return true;
    const uint32_t address = LogAddressOf(addressText);
    return address != 0 && address != kInvalidIPAddress;
}

// Only reads the list; freeing it stays with the caller.
std::vector<uint32_t> LocalIPv4AddressesOf(const ifaddrs* list)
{
    std::vector<uint32_t> out;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (address != 0 && std::find(out.begin(), out.end(), address) == out.end())
            out.push_back(address);
    }
    return out;
}

std::vector<uint32_t> LocalIPv4Addresses()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::vector<uint32_t> out = LocalIPv4AddressesOf(list);
    // The addresses have been copied out as numbers, so the list can go before they are returned.
    freeifaddrs(list);
    return out;
}
