/*
 * Converts between raw values and the text or packed bytes that stand for them: padded numbers,
 * 2-bit fields, hexadecimal, dates, times and IPv4 addresses. The hexadecimal, date and time
 * parsers return false and leave the value alone when they refuse a text. The DDX functions work
 * in the direction given by saving: they fill the text from the value, or parse the text and show
 * a warning if that fails. Dates and times are taken in the local time zone.
 */
#include "ui/Utilities.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>

#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "ui/UiStrings.h"

namespace {

// A field never asks for more digits than this.
constexpr int kMaxPaddedWidth = 32;
// The hexadecimal exchange reads at most this many characters of the field.
constexpr size_t kHexFieldChars = 63;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The digit's value from 0 to 15; -1 marks the end of the digits for ParseHexText.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be within 1 to 12, since it indexes the array.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Exactly three numbers and nothing after them, the field's own pattern.
bool ScanThree(std::string_view text, const char* pattern, int& a, int& b, int& c)
{
    const std::string copy(text);
    char extra = 0;
    // The pattern's final %c catches leftovers: "24/05/06x" gives four conversions instead of
    // three and fails. A trailing space fails too, because %c does not skip blanks.
    return std::sscanf(copy.c_str(), pattern, &a, &b, &c, &extra) == 3;
}

} // namespace

std::string FormatZeroPadded(int width, unsigned value)
{
    width = std::clamp(width, 0, kMaxPaddedWidth);
    // Zero comes out as blanks, not zeros: at width 3, 0 gives three spaces, 7 gives "007" and
    // 1234 stays "1234".
    if (value == 0)
        return std::string(size_t(width), ' ');
    std::string digits = std::to_string(value);
    if (int(digits.size()) < width)
        digits.insert(0, size_t(width) - digits.size(), '0');
    return digits;
}

bool Pack2Bit(std::span<uint8_t> out, std::span<const uint8_t> values)
{
    // Four values share a byte, rounded up: 5 values need (5 + 3) / 4 = 2 bytes.
    const size_t need = (values.size() + 3) / 4;
    if (out.size() < need)
        return false;
    // The loop ORs bits in, so old contents must be cleared first. Bytes past the needed ones are
    // left untouched.
    std::fill_n(out.begin(), need, uint8_t(0));
    // The first value takes the lowest bits: 1, 2, 3, 0 pack to 1 + 8 + 48 = 0x39. Higher bits of
    // a value are dropped, so 5 is stored as 1.
    for (size_t i = 0; i < values.size(); ++i)
        out[i / 4] |= uint8_t((values[i] & 3) << (2 * (i % 4)));
    return true;
}

bool Unpack2Bit(std::span<uint8_t> values, std::span<const uint8_t> bytes)
{
    if (bytes.size() < (values.size() + 3) / 4)
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = uint8_t(bytes[i / 4] >> (2 * (i % 4)) & 3);
    return true;
}

bool ParseHexText(std::string_view text, uint32_t& value)
{
    size_t i = 0;
    while (i < text.size() && IsBlankOrTab(text[i]))
        ++i;
    // The prefix is skipped only when a digit follows it. A bare "0x" is read as the digit 0 with
    // an "x" left over, and is refused.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        i + 2 < text.size() && HexValue(text[i + 2]) >= 0)
        i += 2;
    const size_t digitsStart = i;
    uint64_t v = 0;
    for (; i < text.size() && HexValue(text[i]) >= 0; ++i) {
        v = v * 16 + uint64_t(HexValue(text[i]));
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot overflow however many digits follow. "FFFFFFFF" passes, "100000000"
        // does not.
        if (v > 0xFFFFFFFFu)
            return false;
    }
    if (i == digitsStart)
        return false;
    while (i < text.size() && IsBlankOrTab(text[i]))
        ++i;
    // Anything but blanks after the digits refuses the whole text, as in "12 34".
    if (i != text.size())
        return false;
    value = uint32_t(v);
    return true;
}

bool DDX_HexText(bool saving, std::string& text, uint32_t& value)
{
    if (!saving) {
        char buf[16];
        // Lower case without a prefix: 255 becomes "ff". The cast matches the type that %lx
        // expects.
        std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(value));
        text = buf;
        return true;
    }
    uint32_t parsed = 0;
    if (!ParseHexText(std::string_view(text).substr(0, kHexFieldChars), parsed)) {
        ShowMessage(StringText(kStrEnterInteger, kTextEnterInteger), PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    value = parsed;
    return true;
}

bool ParseDateText(std::string_view text, std::time_t& value)
{
    // An empty field is valid and gives 0, which FormatDateTimeText turns back into the
    // placeholder.
    if (text.empty() || text == kDatePlaceholder) {
        value = 0;
        return true;
    }
    int yy = 0, month = 0, day = 0;
    if (!ScanThree(text, " %2d / %2d / %2d%c", yy, month, day))
        return false;
    int year = 0;
    // Two-digit years 70 to 99 mean 1970 to 1999 and 0 to 37 mean 2000 to 2037; 38 to 69 are
    // refused.
    if (yy >= 70 && yy <= 99)
        year = 1900 + yy;
    else if (yy >= 0 && yy <= 37)
        year = 2000 + yy;
    else
        return false;
    // A day the month does not have is refused, never rolled into the next month.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // -1 lets mktime work out whether daylight saving applies on that day; 0 would shift summer
    // dates by an hour.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == std::time_t(-1))
        return false;
    value = t;
    return true;
}

bool ParseTimeText(std::string_view text, std::time_t& value)
{
    if (text.empty() || text == kTimePlaceholder) {
        value = 0;
        return true;
    }
    int hours = 0, minutes = 0, seconds = 0;
    if (!ScanThree(text, " %2d : %2d : %2d%c", hours, minutes, seconds))
        return false;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return false;
    std::tm tm{};
    // Times are placed on a fixed day, 1 January 2001, so 00:00:00 does not become the 0 that
    // stands for an empty field.
    tm.tm_year = 2001 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = hours;
    tm.tm_min = minutes;
    tm.tm_sec = seconds;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == std::time_t(-1))
        return false;
    value = t;
    return true;
}

std::string FormatDateTimeText(std::time_t value, bool dateMode)
{
    if (value == 0)
        return dateMode ? kDatePlaceholder : kTimePlaceholder;
    std::tm tm{};
    // A value that cannot be converted to local time is shown like an empty one.
    if (!localtime_r(&value, &tm))
        return dateMode ? kDatePlaceholder : kTimePlaceholder;
    char buf[32];
    std::strftime(buf, sizeof buf, dateMode ? "%y/%m/%d" : "%H:%M:%S", &tm);
    return buf;
}

bool DDX_DateTimeText(bool saving, bool dateMode, std::string& text, std::time_t& value)
{
    if (!saving) {
        text = FormatDateTimeText(value, dateMode);
        return true;
    }
    // Parsing goes into a local, so a refused text leaves the caller's value as it was.
    std::time_t parsed = 0;
    const bool ok = dateMode ? ParseDateText(text, parsed) : ParseTimeText(text, parsed);
    if (!ok) {
        ShowMessage(dateMode ? StringText(kStrInvalidDate, kTextInvalidDate) : StringText(kStrInvalidTime, kTextInvalidTime),
                    PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    value = parsed;
    return true;
}

bool DDX_Fail(bool saving, std::string_view formattedValue, std::string_view message)
{
    // Filling a field from its value cannot fail here; the message, with %1 replaced by the
    // formatted value, belongs to saving.
    if (!saving)
        return true;
    ShowMessage(FormatText(message, {formattedValue}), PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

std::string IPAddressToString(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

uint32_t StringToIPAddress(std::string& text)
{
    // The default is written back, so the caller's empty text changes as well.
    if (text.empty())
        text = "0.0.0.0";
    size_t from = 0;
    for (int dot = 0; dot < 3; ++dot) {
        const size_t at = text.find('.', from);
        // inet_addr also takes shorter forms such as "1.2", so three dots are required here, each
        // with something after it; "1.2.3." is refused.
        if (at == std::string::npos || at + 1 >= text.size())
            return kInvalidIPAddress;
        from = at + 1;
    }
    // The standard conversion; it answers all bits set for text it cannot read.
    return ntohl(inet_addr(text.c_str()));
}
