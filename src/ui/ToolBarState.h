#pragma once
// What a customizable tool bar keeps in the settings: its icon and text
// options and the buttons it shows, in order, as one binary value
// "ToolBarEx<n>" under the user's "Toolbars" key.
//
// Value layout (little-endian, as the platform stored it):
//   0  int32  icon option (0 small, 1 large)
//   4  int32  text option (0 labels, 1 selective on the right, 2 none)
//   8  int32  per button: its command id, 0 for a plain separator

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// More buttons than this in a stored value mark it as damaged.
constexpr size_t kMaxSavedToolBarButtons = 1024;
constexpr size_t kToolBarStateHeaderSize = 8;

namespace ToolBarText {
constexpr int Labels = 0;          // "Show Text Labels"
constexpr int SelectiveRight = 1;  // "Selective Text on Right"
constexpr int None = 2;            // "No Text Labels"
} // namespace ToolBarText
namespace ToolBarIcons {
constexpr int Small = 0; // 16 x 16
constexpr int Large = 1; // 32 x 32
} // namespace ToolBarIcons

// Any text option other than 0 and 1 acts as "No Text Labels".
constexpr int EffectiveTextOption(int option) { return (option == 0 || option == 1) ? option : ToolBarText::None; }
constexpr int IconPixels(int iconOption) { return iconOption == ToolBarIcons::Large ? 32 : 16; }

struct ToolBarSavedState {
    int32_t iconOption = 0;
    int32_t textOption = 2;
    std::vector<int32_t> buttons;
    friend bool operator==(const ToolBarSavedState&, const ToolBarSavedState&) = default;
};

std::vector<uint8_t> EncodeToolBarState(const ToolBarSavedState& state);
// False with a reason, and out untouched, for a value that is too short, not
// a whole number of buttons long, or holds too many buttons.
bool DecodeToolBarState(std::span<const uint8_t> value, ToolBarSavedState& out, std::string* error = nullptr);

// "Software\<maker>\<application>\<user key>\Toolbars"; empty when a part is empty.
std::string ToolBarStateKey(std::string_view makerKey, std::string_view application, std::string_view userKey);
// "ToolBarEx<number>"; bars are numbered from 1 in the order they are made.
std::string ToolBarValueName(int number);
