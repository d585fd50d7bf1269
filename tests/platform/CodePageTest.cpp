// Descriptions and screen-saver lines are bytes of the text code page: every
// byte shows as a character and comes back as the same byte.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/CodePage.h"

TEST(CodePage, EveryByteComesBackUnchanged)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    std::string back;
    EXPECT_TRUE(Utf8ToCodePage(CodePageToUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(CodePage, CharactersAndRefusals)
{
    struct Case {
        const char* utf8;
        const char* bytes;
        bool whole;
    };
    const Case cases[] = {
        {"ABC", "ABC", true},
        {"\xC3\xA9", "\xE9", true},          // é
        {"\xE2\x82\xAC", "\x80", true},      // € at 0x80
        {"\xD0\x96", "?", false},            // Cyrillic Zhe: not in the code page
        {"A\xC3", "A?", false},              // cut inside a character
        {"\xC0\x80", "?", false},            // overlong NUL
        {"\xE0\x80\x8A", "?", false},        // overlong line feed
        {"\xC1\xBF", "?", false},            // overlong DEL
        {"\xF0\x80\x81\x81", "?", false},    // overlong "A" in four bytes
        {"\xED\xA0\x80", "?", false},        // a surrogate is no character
        {"\xF4\x90\x80\x80", "?", false},    // beyond U+10FFFF
        {"\xC2\x81", "\x81", true},          // shortest form of U+0081: the undefined byte it stands for
    };
    for (const Case& c : cases) {
        std::string bytes;
        EXPECT_EQ(Utf8ToCodePage(c.utf8, bytes), c.whole) << c.utf8;
        EXPECT_EQ(bytes, c.bytes) << c.utf8;
    }
    EXPECT_TRUE(IsCodePagePrintable(U'\u00e9'));
    EXPECT_FALSE(IsCodePagePrintable(U'\u0081')); // undefined byte: kept, never typed
    EXPECT_FALSE(IsCodePagePrintable(U'\u0416'));
}

// A stored text prints for a log or a test's message in ASCII, so its bytes
// read the same in any terminal and a quote or backslash cannot blur them.
TEST(CodePage, StoredTextPrintsEveryOtherByteEscaped)
{
    const CodePageText text(std::string("Caf\xE9\t\"A\"\\\x80", 10));
    std::ostringstream out;
    out << text;
    EXPECT_EQ(out.str(), "\"Caf\\xE9\\x09\\x22A\\x22\\x5C\\x80\"");
    EXPECT_EQ(text, std::string("Caf\xE9\t\"A\"\\\x80", 10)) << "compares with bytes";
}
