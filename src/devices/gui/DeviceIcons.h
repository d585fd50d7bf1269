#pragma once
// The icons of the connection and user dialogs, drawn by the program itself
// at the size asked for.

#include <QPixmap>

// Icon ids as the dialogs name them.
constexpr int kIconLinkLost = 156;     // warning: the link is down
constexpr int kIconLinkRestored = 140; // information: the link is back
constexpr int kIconMarkedUser = 155;   // a marked entry of the online user list

QPixmap DeviceIcon(int iconId, int size);
