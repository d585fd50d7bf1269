#pragma once
// What one request asks for: a message code and four numbers whose meaning
// depends on the code. The request managers hand these out and the request
// builder turns them into the wire message; nothing else travels between the
// two.

#include <cstdint>
#include <memory>

#include "platform/BitArray.h"

class CMsgDescriptor {
public:
    CMsgDescriptor() = default;
    CMsgDescriptor(int32_t c, int32_t p1, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0)
        : code(c), param1(p1), param2(p2), param3(p3), param4(p4)
    {
    }
    // A descriptor may own its member set, so it moves but does not copy.
    CMsgDescriptor(CMsgDescriptor&&) = default;
    CMsgDescriptor& operator=(CMsgDescriptor&&) = default;
    CMsgDescriptor(const CMsgDescriptor&) = delete;
    CMsgDescriptor& operator=(const CMsgDescriptor&) = delete;

    // Back to a fresh descriptor: everything zero, no member set.
    void Reset() { *this = CMsgDescriptor(); }

    int32_t code = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    int32_t param4 = 0;
    // The ports a port status clear (code 136) is for: a copy of the
    // manager's pending items, bit i for port i + 1. The builder consumes
    // it; a descriptor dropped unbuilt (a counting run) frees it with itself.
    std::unique_ptr<CBitArray> memberSet;
};
