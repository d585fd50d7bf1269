/*
 * Byte-wise helpers that fill placeholders, compare, clean and trim text, keeping no state between
 * calls. Letter case is changed or ignored for ASCII letters only, so the bytes of other UTF-8
 * letters must match exactly and are never upper-cased. The upper-casing trim builds on the plain
 * one.
 */
#include "platform/TextFormat.h"

#include <cctype>
#include <vector>

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    const std::vector<std::string_view> list(args);
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A '%' at the very end has no partner and is copied as it stands.
        if (c == '%' && i + 1 < pattern.size()) {
            const char n = pattern[i + 1];
            if (n == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (n >= '1' && n <= '9') {
                // With two arguments "%3" gives index 2, which fails the test: '%' is copied below
                // and '3' on the next round. Inserted text is not scanned again.
                const size_t index = size_t(n - '1');
                if (index < list.size()) {
                    out += list[index];
                    ++i;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string ShownPlainText(std::string_view text)
{
    std::string shown(text);
    for (char& c : shown) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and be blanked as a
        // control character.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            c = ' ';
    }
    return shown;
}

void AppendHexByte(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

std::string TrimWhiteSpace(std::string_view text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t first = 0;
    size_t last = text.size();
    // In all-blank text first meets last, and the result is empty.
    while (first < last && blank(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && blank(static_cast<unsigned char>(text[last - 1])))
        --last;
    return std::string(text.substr(first, last - first));
}

std::string TrimmedUpper(std::string_view text)
{
    std::string out = TrimWhiteSpace(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}
