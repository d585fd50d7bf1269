#pragma once
// Small shared routines of the dialog fields and the device pages: zero-padded
// item numbers, hexadecimal, date and time fields with their warnings,
// 2-bit packing, dotted IPv4 texts and the version-list entry.

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

// value as at least width digits, zero-padded ("007"); 0 gives width blanks.
std::string FormatZeroPadded(int width, unsigned value);

// Packs 2-bit values four to a byte, the first value in the lowest two
// bits; false (nothing written) when out is shorter than (n + 3) / 4 bytes.
bool Pack2Bit(std::span<uint8_t> out, std::span<const uint8_t> values);
// The reverse: values.size() values, one per output byte; false (nothing
// written) when bytes is too short.
bool Unpack2Bit(std::span<uint8_t> values, std::span<const uint8_t> bytes);

// A hexadecimal number between optional blanks and tabs ("0x" may lead);
// false on anything else, on no digits, and beyond 32 bits.
bool ParseHexText(std::string_view text, uint32_t& value);

// Dialog data exchange of the fields. Loading (saving false) writes the text
// from the value and always succeeds; saving reads the text into the value,
// and on a refusal shows the field's warning and answers false with the
// value unchanged.
bool DDX_HexText(bool saving, std::string& text, uint32_t& value);
// Date mode "YY/MM/DD" (1970 to 2037, local midnight), time mode "HH:MM:SS"
// (that time on 1 January 2001); empty text or the placeholder is the value 0.
bool DDX_DateTimeText(bool saving, bool dateMode, std::string& text, std::time_t& value);
// Saving: shows message with formattedValue as "%1" (warning) and fails.
bool DDX_Fail(bool saving, std::string_view formattedValue, std::string_view message);

// The parsing and formatting under the date and time exchange.
bool ParseDateText(std::string_view text, std::time_t& value);
bool ParseTimeText(std::string_view text, std::time_t& value);
std::string FormatDateTimeText(std::time_t value, bool dateMode);

constexpr const char* kDatePlaceholder = "YY/MM/DD";
constexpr const char* kTimePlaceholder = "HH:MM:SS";
constexpr int kStrEnterInteger = 61712; // the framework's own
constexpr const char* kTextEnterInteger = "Please enter an integer.";
constexpr int kStrInvalidDate = 4590;
constexpr const char* kTextInvalidDate =
    "Please enter a valid date using the format YY/MM/DD.\nThe date must be between Jan. 1, 1970 and Dec. 31, 2037.";
constexpr int kStrInvalidTime = 4591;
constexpr const char* kTextInvalidTime = "Please enter a valid time using the 24-hour format HH:MM:SS.";

// Dotted decimal text of an address held in host order.
std::string IPAddressToString(uint32_t address);
// The host-order address of a dotted text; 0xFFFFFFFF unless the text holds
// three dots each followed by a character and parses. Empty text becomes
// "0.0.0.0" and gives 0.
uint32_t StringToIPAddress(std::string& text);
constexpr uint32_t kInvalidIPAddress = 0xFFFFFFFF;

// One entry of the version lists: a version text and when it was taken.
struct CVersionEntry {
    std::string version;
    std::time_t dateTime = std::time(nullptr);
    bool dateTimeValid = true;
};
