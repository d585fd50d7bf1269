#pragma once
// What the message sniffer and the communication statistics window show of
// the link: the header of the last message each way, and the link driver's
// ten counters plus the count of link losses with their colours.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The header fields of one link message as the sniffer lists them.
struct SniffedHeader {
    int code = 0;
    int number = 0;
    int nak = 0;
    int ctrl = 0;
    int auth = 0;
    uint32_t length = 0;
};

// "Type:%d", "Num:%d", "NAK:%d", "CTRL:%d", "AUTH:%d", "Data#:%d".
std::vector<std::string> SniffedHeaderLines(const SniffedHeader& header);

// The ten link counters in the order the statistics show them.
constexpr size_t kLinkCounterCount = 10;
using LinkCounters = std::array<uint32_t, kLinkCounterCount>;

// List cell colour codes of the statistics rows.
constexpr char kStatGood = 1;
constexpr char kStatBad = 2;

struct LinkStatisticsRow {
    int key = 0;        // 1 to 11
    const char* label;  // "TX OK" .. "AUTHs", "Disconnects"
    char code = 0;      // kStatGood or kStatBad
    uint32_t count = 0;
    // The list row: label, a tab, the colour code and the count.
    std::string Text() const;
};

// The eleven rows: "TX OK" and "RX OK" are good when not 0, the failures,
// flags and disconnects are bad when not 0.
std::array<LinkStatisticsRow, kLinkCounterCount + 1> LinkStatisticsRows(const LinkCounters& counters,
                                                                         uint32_t disconnects);
