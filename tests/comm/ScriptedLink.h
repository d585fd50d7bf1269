#pragma once
// An in-memory byte link for the framing tests: each read hands out the next
// scripted chunk (with its result), each write is recorded.

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "comm/Comm.h"

class ScriptedLink : public CComm {
public:
    struct Chunk {
        int result;
        std::vector<uint8_t> bytes;
    };

    explicit ScriptedLink(MessageTarget* owner = nullptr) : CComm(owner) {}

    int ReadImpl(uint8_t* buffer, size_t& count) override
    {
        capacities.push_back(count);
        if (reads.empty()) {
            count = 0;
            return LINK_TIMEOUT;
        }
        Chunk c = std::move(reads.front());
        reads.pop_front();
        const size_t n = std::min(count, c.bytes.size());
        if (n)
            std::memcpy(buffer, c.bytes.data(), n);
        count = n;
        return c.result;
    }
    int WriteImpl(const uint8_t* buffer, size_t length) override
    {
        writes.emplace_back(buffer, buffer + length);
        return writeResult;
    }

    std::deque<Chunk> reads;
    std::vector<size_t> capacities;
    std::vector<std::vector<uint8_t>> writes;
    int writeResult = LINK_OK;
};
