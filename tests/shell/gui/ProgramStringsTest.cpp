// The program's string tables walked as one, as this executable links the
// whole program: a string number has one text, so no view the operator
// happens to open first decides which text another window shows.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resources/GainViewStrings.h"
#include "ui/UiStrings.h"

namespace {

// A printf conversion in the text ("%d", "%s", "%5.1f", "%ld", "%zu",
// "%-*s"...); the program's placeholders "%1".."%9" and a literal "%%" are
// none.
bool HasPrintfConversion(const char* text)
{
    // A width or precision: digits, or "*" for one given as an argument.
    const auto skipCount = [](const char* q) {
        if (*q == '*')
            return q + 1;
        while (std::isdigit(static_cast<unsigned char>(*q)))
            ++q;
        return q;
    };
    for (const char* p = std::strchr(text, '%'); p; p = std::strchr(p + 1, '%')) {
        const char* q = p + 1;
        if (*q == '%') {
            p = q;
            continue;
        }
        while (*q && std::strchr("-+ #0'", *q))
            ++q;
        q = skipCount(q);
        if (*q == '.')
            q = skipCount(q + 1);
        while (*q && std::strchr("hlLqjzt", *q))
            ++q;
        if (*q && std::strchr("diouxXcsfFeEgGaAnp", *q))
            return true;
    }
    return false;
}

} // namespace

TEST(ProgramStrings, ThePrintfCheckKnowsEveryConversionAndNoPlaceholder)
{
    struct Case {
        const char* text;
        bool conversion;
    };
    const Case cases[] = {
        {"Port %d", true},           {"%s of %s", true},        {"%5.1f dB", true},   {"%ld items", true},
        {"%lld items", true},        {"%zu bytes", true},       {"%hhx", true},       {"%-*s|", true},
        {"%.*f", true},              {"%Lf", true},             {"%jd", true},        {"%td", true},
        {"%p", true},                {"Port %1 of %2", false},  {"100%", false},      {"100%% sent", false},
        {"%%d is no format", false}, {"Level %1%%", false},     {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasPrintfConversion(c.text), c.conversion) << '"' << c.text << '"';
}

TEST(ProgramStrings, EveryStringNumberHasOneTextAndNoPrintfFormat)
{
    const std::vector<std::span<const StringEntry>> tables = RegisteredStringTables();
    // The framework's table and the tables of the views, dialogs and rules.
    EXPECT_GT(tables.size(), 30u);
    std::map<int, std::string> texts;
    std::vector<std::string> twoTexts, printfFormats;
    for (const auto& table : tables) {
        for (const StringEntry& entry : table) {
            const auto [known, added] = texts.emplace(entry.id, entry.text);
            if (!added && known->second != entry.text)
                twoTexts.push_back(std::to_string(entry.id) + ": \"" + known->second + "\" and \"" + entry.text + "\"");
            if (HasPrintfConversion(entry.text))
                printfFormats.push_back(std::to_string(entry.id) + ": \"" + entry.text + "\"");
        }
    }
    EXPECT_EQ(twoTexts, std::vector<std::string>{});
    EXPECT_EQ(printfFormats, std::vector<std::string>{});

    // The numbers this rule moved apart keep the texts that are theirs.
    EXPECT_STREQ(FindString(4858), "Duplicate Alphas Found");
    EXPECT_STREQ(FindString(4860), "Bus Expander Version Information");
    EXPECT_EQ(VoxNotSupportedQuestion(12), "Vox is not supported on port 12\n\nSave changes anyway?");
}
