#pragma once
// Colours as the program states them: 32-bit values 0x00BBGGRR (red in the
// low byte). Lists, controls and the state colours keep them in this form;
// the GUI turns them into its own colour type in exactly one place
// (ui/gui/Colors.h).

#include <cstdint>

using ColorRef = uint32_t;

constexpr ColorRef RgbRef(uint8_t red, uint8_t green, uint8_t blue)
{
    return ColorRef(red) | ColorRef(green) << 8 | ColorRef(blue) << 16;
}
constexpr uint8_t RedOf(ColorRef c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GreenOf(ColorRef c) { return uint8_t(c >> 8 & 0xFF); }
constexpr uint8_t BlueOf(ColorRef c) { return uint8_t(c >> 16 & 0xFF); }

// Shared state backgrounds (the controls and the list control use the same).
namespace StateColor {
constexpr ColorRef Locked = RgbRef(255, 192, 192);      // locked or restricted
constexpr ColorRef Changed = RgbRef(255, 224, 192);     // changed or unavailable
constexpr ColorRef Highlighted = RgbRef(255, 255, 160); // highlighted or marked
constexpr ColorRef ViewState = RgbRef(255, 224, 255);   // VIEW or SERVER state
} // namespace StateColor

// The system colours the list rules mix in; the GUI fills them from its
// palette, tests give fixed values.
struct SystemColors {
    ColorRef window = RgbRef(255, 255, 255);
    ColorRef windowText = RgbRef(0, 0, 0);
    ColorRef highlight = RgbRef(0, 120, 215);
    ColorRef highlightText = RgbRef(255, 255, 255);
    ColorRef buttonFace = RgbRef(240, 240, 240);
    ColorRef buttonShadow = RgbRef(160, 160, 160);
};
