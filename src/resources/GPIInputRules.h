#pragma once
// What the GPI inputs view and its dialog decide without a window: their
// texts, the key numbers a GPI input may name on this intercom, and the
// "Key" and "Key Type" cells of a row.

#include <string>
#include <string_view>

class CIntercom;

namespace GPIInputStr {
constexpr int kTitle = 4024;
constexpr int kCancelOne = 4094;
constexpr int kCancelAll = 4111;
constexpr int kBadPort = 4523;
constexpr int kBadKey = 4524;
constexpr int kListen = 4629;
constexpr int kOn = 4703;
constexpr int kOff = 4704;
constexpr int kTalk = 4705;
} // namespace GPIInputStr

namespace GPIInputRules {
// Capability of intercoms that report which GPI inputs are active.
constexpr int kCapInputStates = 11;
constexpr int kCapExtendedResources = 26;
constexpr const char* kDefinitionRight = "DI.Definition";

// The highest key number of a port: every key of every panel it chains.
int MaxKeyNumber(const CIntercom& icom);
// A typed key number: an unsigned decimal of at most MaxKeyNumber (0 names
// no key). False for anything else; value is then left alone.
bool ParseKeyNumber(std::string_view text, const CIntercom& icom, int& value);
// The "Key" and "Key Type" cells of a GPI input on a port (tab between,
// marker 6 for no key type).
std::string KeyCells(int keyNumber, int keyType);
} // namespace GPIInputRules
