#pragma once
// The private messages the program's controls send or post to their owners
// (dialogs, property pages, views and the keypanel view dispatch on these
// numbers), the mouse key-state bits they carry, and the command ids the
// controls themselves raise.

#include <cstdint>

namespace CtlMsg {
constexpr uint32_t FieldEnter = 0x8405;        // Enter in a field: commit it; wParam the control id
constexpr uint32_t FieldEscape = 0x8406;       // Escape in a field: revert it; wParam the control id
constexpr uint32_t ScrollLineUp = 0x840A;      // wParam the control id
constexpr uint32_t ScrollLineDown = 0x840B;
constexpr uint32_t ScrollPageUp = 0x840C;
constexpr uint32_t ScrollPageDown = 0x840D;
constexpr uint32_t LeftDoubleClick = 0x8432;   // wParam key state, lParam screen point (x low, y high word)
constexpr uint32_t LeftClick = 0x8433;
constexpr uint32_t RightDoubleClick = 0x8434;
constexpr uint32_t RightClick = 0x8435;
constexpr uint32_t MiddleDoubleClick = 0x8436;
constexpr uint32_t MiddleClick = 0x8437;
constexpr uint32_t PictureDown = 0x8514;       // wParam the button, lParam the message number again
constexpr uint32_t PictureUp = 0x8515;
constexpr uint32_t CheckBoxPress = 0x8516;     // wParam 0, lParam 0
// A menu command for a window (the platform's command message number);
// wParam the command id, lParam 0.
constexpr uint32_t Command = 0x0111;
} // namespace CtlMsg

// Key-state bits of a mouse message's wParam.
namespace MouseKey {
constexpr uintptr_t LeftButton = 0x01;
constexpr uintptr_t RightButton = 0x02;
constexpr uintptr_t Shift = 0x04;
constexpr uintptr_t Control = 0x08;
constexpr uintptr_t MiddleButton = 0x10;
} // namespace MouseKey

// A screen point as mouse messages carry it: x in the low word, y in the high.
constexpr intptr_t PackPoint(int x, int y)
{
    return intptr_t(uint32_t(uint16_t(int16_t(x))) | uint32_t(uint16_t(int16_t(y))) << 16);
}
constexpr int PointX(intptr_t packed) { return int16_t(uint16_t(packed & 0xFFFF)); }
constexpr int PointY(intptr_t packed) { return int16_t(uint16_t(packed >> 16 & 0xFFFF)); }

namespace CommandId {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int CustomizeToolBar = 255;      // "&Customize..." of the tool bars' context menu
constexpr int ShowConnectedUsers = 33036;  // double click on the status bar's users pane
} // namespace CommandId
