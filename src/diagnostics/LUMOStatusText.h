#pragma once
// The texts of the network audio card status pages, made from the card's
// records: what each field of the connection, VOIP, network, error and
// pass-through pages reads, and the colours of the connection page's three
// rate fields. The pages only show them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/LUMOCard.h"

// "IDLE" .. "LOOPBACK"; "?" beyond the table.
const char* LUMOCallStateText(int state);
// "LOCAL ONHOOK" .. "CAPABILITY MISMATCH"; "?" beyond the table.
const char* LUMOReleaseReasonText(int reason);
// " %H:%M:%S" under a day, else " 1 Day, %H:%M:%S" or " %d Days, %H:%M:%S".
std::string FormatLUMODuration(uint32_t seconds);
// "a.b.c.d", most significant byte first.
std::string FormatLUMOAddress(uint32_t address);

// How a rate field of the connection page is drawn.
enum class LUMORateColour {
    System,   // the system's text colour: it agrees with the configuration
    Differs,  // RGB(192, 0, 0): the card uses another setting than configured
    Unknown,  // RGB(192, 192, 0): the configured rate is not in the table
};
constexpr uint32_t kLUMODiffersColour = 0x0000C0;  // COLORREF of RGB(192, 0, 0)
constexpr uint32_t kLUMOUnknownColour = 0x00C0C0;  // COLORREF of RGB(192, 192, 0)

// Whether every page of the mask (bit p: page code p) has had a reply.
bool AreLUMOPagesValid(const LUMOCardStatusValues& status, unsigned pageMask);

// The fields of each page for one channel (0-7), in the page's order. The
// caller holds the status record's lock.
struct LUMOConnectTexts {
    std::array<std::string, 8> text;
    std::array<LUMORateColour, 3> colour{}; // codec, packet size, VAD
};
LUMOConnectTexts FormatLUMOConnectPage(const LUMOCardStatusValues& status, const LUMOCardConfig& config, int channel);
std::vector<std::string> FormatLUMOVoipPage(const LUMOCardStatusValues& status, int channel);
std::vector<std::string> FormatLUMONetworkPage(const LUMOCardStatus& status, int channel);
std::vector<std::string> FormatLUMOErrorPage(const LUMOCardStatusValues& status, int channel);
std::vector<std::string> FormatLUMOSerialPage(const LUMOCardStatusValues& status, const LUMOCardConfig& config);
