#pragma once
// Where the intercom sends its log messages while "Log to File" is on: the
// editor on serial port J1, J9 or J10, on USB, or at an IPv4 address over
// Ethernet. The choices an intercom offers, when a setting may be sent, and
// this computer's own addresses for the address list.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CIntercom;
struct ifaddrs;

enum LogTarget : int { kLogJ1 = 0, kLogJ9 = 1, kLogJ10 = 2, kLogUSB = 3, kLogEthernet = 4, kLogTargetCount = 5 };

// Capability bits that shape the choices.
constexpr int kCapabilityLogDalvex = 65;
constexpr int kCapabilityLogNoSerialJ9J10 = 20;
constexpr int kCapabilityLogEthernet = 68;
// Intercoms with this many card slots have no J9 and J10.
constexpr int kLogSmallFrameSlots = 8;
// The address edit's length limit: "255.255.255.255".
constexpr int kLogAddressChars = 15;

struct LogChoices {
    std::array<bool, kLogTargetCount> shown{};
    // The "<" button: Ethernet is offered and this computer has an address.
    bool pickShown = false;
};

// J9 and J10 need neither capability 65 nor 20 and more than 8 card slots;
// USB needs 65; Ethernet with its address needs 68.
LogChoices LogChoicesFor(const CIntercom& intercom, bool haveLocalAddress);

// The address the edit's text gives, as the link rules parse it: 0 for an
// empty text, kInvalidIPAddress for one with fewer than three dots or that
// does not parse.
uint32_t LogAddressOf(const std::string& text);
// OK is refused only for Ethernet with an address of 0 or an unfinished one.
bool LogSettingAcceptable(int selection, const std::string& addressText);

// The IPv4 addresses of this computer's interfaces that are up, loopback
// left out, in the order the system lists them, each once (host order).
std::vector<uint32_t> LocalIPv4Addresses();
std::vector<uint32_t> LocalIPv4AddressesOf(const ifaddrs* list);
