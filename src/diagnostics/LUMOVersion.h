#pragma once
// The version request and reply of the network audio card management port
// for the LUMO-1 devices behind a card's channels: the request names a
// port (item), the reply carries the device's version text.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "diagnostics/LUMOProtocol.h"

constexpr size_t kLUMOVersionRequestSize = 7;
// Items a reply may name.
constexpr int kLUMOVersionMaxItem = 1024;
// A version text from the network is kept to this many characters.
constexpr size_t kLUMOVersionTextLimit = 80;

std::array<uint8_t, kLUMOVersionRequestSize> BuildLUMOVersionRequest(int item);

struct LUMOVersionReply {
    int item = 0;
    std::string text; // the version, then ", IP=a.b.c.d" of the sender
};
// False for anything but a version reply with a version for an item in
// 1-1024. The text is cut at its zero byte and at kLUMOVersionTextLimit, and
// its control characters become blanks.
bool ParseLUMOVersionReply(std::span<const uint8_t> datagram, uint32_t sender, LUMOVersionReply& reply);
