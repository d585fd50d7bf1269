/*
 * Turns a user's connection flags into one short label; the tests run in a fixed order and the
 * first match wins, so a set serial flag hides USB or network.
 */
#include "devices/OnlineUserText.h"

std::string OnlineUserConnectionText(const COnlineUserList::Entry& entry)
{
    const uint16_t f = entry.connectionFlags;
    if (f & COnlineUserList::kSerialJ1)
        return "J1";
    if (f & COnlineUserList::kSerialJ9)
        return "J9";
    if (f & COnlineUserList::kSerialJ10)
        return "J10";
    if (f & COnlineUserList::kUSB)
        return "USB";
    if (f & COnlineUserList::kNetwork) {
        const uint32_t a = entry.address;
        return "IP:" + std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
               std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
    }
    return "-";
}
