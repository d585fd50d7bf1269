#pragma once
// How the connected-users list shows the session of an online user.

#include <string>

#include "prefs/OnlineUserList.h"

// "J1", "J9", "J10", "USB", "IP:<dotted address>" or "-", by the first
// connection flag set in that order.
std::string OnlineUserConnectionText(const COnlineUserList::Entry& entry);
// Entries with this flag show the marked-user icon.
inline bool IsMarkedOnlineUser(const COnlineUserList::Entry& entry)
{
    return (entry.connectionFlags & COnlineUserList::kMarked) != 0;
}
