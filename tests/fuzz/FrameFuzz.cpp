// Frames as the link reads them, serial and network: the first byte picks
// the framing and how the rest is cut into reads; each read that gives a
// message must give one within the frame's limits.

#include "FuzzSupport.h"

#include <algorithm>
#include <memory>

#include "../comm/ScriptedLink.h"
#include "comm/Message.h"
#include "comm/MsgFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool udp = data[0] & 1;
    const size_t piece = 1 + (data[0] >> 1) * 16; // bytes per read
    auto owned = std::make_unique<ScriptedLink>();
    ScriptedLink* link = owned.get();
    std::unique_ptr<CMsgFrame> frame;
    if (udp)
        frame = std::make_unique<CMEROUDPFrame>(std::move(owned));
    else
        frame = std::make_unique<CMEROFrame>(std::move(owned));
    for (size_t at = 1; at < size; at += piece)
        link->reads.push_back({LINK_OK, std::vector<uint8_t>(data + at, data + std::min(size, at + piece))});
    // Every read consumes at least one scripted chunk, so this ends.
    for (size_t reads = 0; !link->reads.empty() && reads < size + 1; ++reads) {
        CMessage message;
        if (frame->Read(message) == LINK_OK)
            FUZZ_CHECK(message.length <= kMaxMessageData);
    }
    return 0;
}
