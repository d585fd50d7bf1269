#pragma once
// Elements of the document's live status table and card table, which the
// reply handlers fill and the request managers and status views read.

#include <array>
#include <cstdint>
#include <mutex>

// One item's machine and communication status.
struct LiveStatusEntry {
    uint8_t status = 127;                    // machine status byte; 0x80 is tested
    std::array<uint8_t, 4> commStatus = {};  // communication status bytes 0 to 3
    std::mutex lock;                         // guards status between filling and reading threads
};

// What the intercom reports for one card slot.
struct CardSlotEntry {
    uint8_t cardType = 0; // 5 = LUMO card
    uint8_t reserved = 0;
    uint16_t channels = 0;
    uint16_t flags = 0;   // 0x0004 is tested
};

// The state of one bus expander link as the intercom reports it.
struct BusExpanderLinkRecord {
    int32_t active = 0, standby = 0;
    int32_t audioCountA = 0, audioCountB = 0, audioCountC = 0;
    int32_t audioFirstA = 0, audioFirstB = 0, audioFirstC = 0;
    int32_t linkWord = 0;
    int32_t hopsA = 0, hopsB = 0, hopsC = 0;
    friend bool operator==(const BusExpanderLinkRecord&, const BusExpanderLinkRecord&) = default;
};
