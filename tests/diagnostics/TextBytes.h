#pragma once
// A text as the bytes the intercom sends, for the readers that take raw
// bytes.

#include <cstdint>
#include <span>
#include <string_view>

inline std::span<const uint8_t> TextBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
