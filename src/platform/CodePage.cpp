/*
 * Converts stored single-byte text to UTF-8 and back, and prints it escaped for logs. CodePageChar
 * and CodePageByte map one character each way through the same table for 0x80 to 0x9F; other bytes
 * equal their character's number. Going out, each mapped character is encoded by AppendUtf8;
 * coming in, NextUtf8 decodes and checks a sequence before CodePageByte looks for its byte.
 */
#include "platform/CodePage.h"

#include <array>
#include <cstdio>
#include <ostream>

namespace {

// Characters of the bytes 0x80 to 0x9F; the undefined ones keep their value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The next character of UTF-8 text; false on a malformed sequence, which
// is skipped.
bool NextUtf8(std::string_view text, size_t& at, char32_t& c)
{
    // The caller must pass at below the text's size. Every way out moves it on by at least one
    // byte, so a loop over the text ends.
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t extra = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        extra = 3;
    } else {
        ++at;
        return false;
    }
    // A sequence cut off by the end takes the whole tail with it as one malformed character.
    if (at + extra >= text.size()) {
        at = text.size();
        return false;
    }
    for (size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            // Stops at the offending byte so that it is read next as a lead: C3 41 is refused
            // once, then gives A.
            at += i;
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    at += extra + 1;
    // A character written in more bytes than it needs (C0 80 for a NUL,
    // E0 80 8A for a line feed) would slip a refused character past every
    // check made on the text; surrogates and values above the last
    // character are no characters at all.
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    return c >= kLeast[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

char32_t CodePageChar(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

int CodePageByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    // U+0081 is in the table and gives 0x81, but U+0085 gives -1, because byte 0x85 stands for
    // U+2026.
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return int(0x80 + i);
    return -1;
}

bool IsCodePagePrintable(char32_t c)
{
    // The undefined bytes have a match in CodePageByte, so control characters must be refused
    // before asking it.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return false;
    return CodePageByte(c) >= 0;
}

std::string CodePageToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        AppendUtf8(CodePageChar(static_cast<unsigned char>(b)), out);
    return out;
}

std::string CodePageToUtf8(const CodePageText& text) { return CodePageToUtf8(text.RawBytes()); }

std::ostream& operator<<(std::ostream& out, const CodePageText& text)
{
    out << '"';
    for (const char c : text.RawBytes()) {
        const auto b = static_cast<unsigned char>(c);
        // The quote and backslash are escaped as well, so neither can be mistaken for the closing
        // quote or an escape.
        if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
            out << c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(b));
            out << escaped;
        }
    }
    return out << '"';
}

bool Utf8ToCodePage(std::string_view utf8, std::string& bytes)
{
    // utf8 must not be a view of bytes, which is emptied before the reading starts.
    bytes.clear();
    bytes.reserve(utf8.size());
    bool whole = true;
    size_t at = 0;
    while (at < utf8.size()) {
        char32_t c = 0;
        const int byte = NextUtf8(utf8, at, c) ? CodePageByte(c) : -1;
        if (byte < 0) {
            whole = false;
            // A real question mark in the text looks the same, so only the returned false tells of
            // a loss.
            bytes += '?';
            continue;
        }
        bytes += char(byte);
    }
    return whole;
}
