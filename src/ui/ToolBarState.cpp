/*
 * Converts a tool bar's options and button list to and from one binary value, and builds the key
 * and value names for it. The encoder writes two header words and then one 32-bit word per button;
 * the decoder reads them back in that order, so both must change together. Storing the value is
 * left to the caller.
 */
#include "ui/ToolBarState.h"

#include "platform/ByteIO.h"
#include "platform/TextFormat.h"

std::vector<uint8_t> EncodeToolBarState(const ToolBarSavedState& state)
{
    ByteWriter out;
    out.u32le(uint32_t(state.iconOption));
    out.u32le(uint32_t(state.textOption));
    for (const int32_t id : state.buttons)
        out.u32le(uint32_t(id));
    return out.take();
}

bool DecodeToolBarState(std::span<const uint8_t> value, ToolBarSavedState& out, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    // This test comes first because the sizes are unsigned: the subtractions below would wrap for
    // fewer than 8 bytes.
    if (value.size() < kToolBarStateHeaderSize)
        return fail("the stored tool bar is too short");
    if ((value.size() - kToolBarStateHeaderSize) % 4 != 0)
        return fail("the stored tool bar ends inside a button");
    // 20 bytes hold (20 - 8) / 4 = 3 buttons. The limit is checked before memory is reserved.
    const size_t count = (value.size() - kToolBarStateHeaderSize) / 4;
    if (count > kMaxSavedToolBarButtons)
        return fail("the stored tool bar holds too many buttons");
    ByteReader in(value);
    ToolBarSavedState state;
    state.iconOption = int32_t(in.u32le());
    state.textOption = int32_t(in.u32le());
    state.buttons.reserve(count);
    for (size_t i = 0; i < count; ++i)
        state.buttons.push_back(int32_t(in.u32le()));
    if (!in.ok())
        return fail("the stored tool bar is damaged");
    out = std::move(state);
    return true;
}

std::string ToolBarStateKey(std::string_view makerKey, std::string_view application, std::string_view userKey)
{
    if (makerKey.empty() || application.empty() || userKey.empty())
        return {};
    return FormatText("Software\\%1\\%2\\%3\\Toolbars", {makerKey, application, userKey});
}

std::string ToolBarValueName(int number) { return FormatText("ToolBarEx%1", {std::to_string(number)}); }
