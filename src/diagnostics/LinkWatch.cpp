/*
 * Turns link data into display text: the fields of one message header into labelled lines, and the
 * link counts into coloured rows.
 */
#include "diagnostics/LinkWatch.h"

std::vector<std::string> SniffedHeaderLines(const SniffedHeader& header)
{
    return {
        "Type:" + std::to_string(header.code), "Num:" + std::to_string(header.number),
        "NAK:" + std::to_string(header.nak),   "CTRL:" + std::to_string(header.ctrl),
        "AUTH:" + std::to_string(header.auth), "Data#:" + std::to_string(header.length),
    };
}

std::string LinkStatisticsRow::Text() const
{
    // The colour code goes in as a raw byte of value 1 or 2, not as a digit, so 3 timeouts give
    // "Timeouts", a tab, byte 2 and "3".
    return std::string(label) + '\t' + code + std::to_string(count);
}

std::array<LinkStatisticsRow, kLinkCounterCount + 1> LinkStatisticsRows(const LinkCounters& counters,
                                                                         uint32_t disconnects)
{
    static constexpr const char* kLabels[kLinkCounterCount + 1] = {
        "TX OK", "RX OK", "Timeouts", "Overflow", "Framing", "Checksum",
        "Misc",  "NAKs",  "CTRLs",    "AUTHs",    "Disconnects",
    };
    std::array<LinkStatisticsRow, kLinkCounterCount + 1> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const uint32_t count = i < kLinkCounterCount ? counters[i] : disconnects;
        // Traffic is good when there is some; everything else is good at 0.
        const bool traffic = i < 2;
        // 0 timeouts compare false with false and are good; 0 for "TX OK" compares false with true
        // and is bad.
        rows[i] = {int(i) + 1, kLabels[i], (count != 0) == traffic ? kStatGood : kStatBad, count};
    }
    return rows;
}
