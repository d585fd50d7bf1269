/*
 * Checks the parser of restriction files by feeding it small texts and looking at the profiles,
 * device name or error text that come out. The fixture writes each text to a real file and parses
 * it with one CRestrictionsFile per test, so the table loops call Reset before each case. A
 * failing case is judged by its exact line number and message, a passing one by a Check on the
 * parsed content. The CRC is not required unless a test asks for it, which lets the snippets leave
 * out the closing line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RestrictionsTestFiles.h"
#include "TempDir.h"
#include "prefs/RestrictionsFile.h"

namespace {

class RestrictionsFileTest : public ::testing::Test {
protected:
    // Writes the bytes to a real file and parses it.
    bool Parse(const std::string& bytes, bool crcRequired = false)
    {
        const std::string path = m_dir.File("icom.res");
        WriteTextFile(path, bytes);
        file.SetCrcRequired(crcRequired);
        // Opened in binary mode, so the C library leaves line ends alone and the CR LF cases mean
        // the same on each platform.
        return file.Parse(std::fopen(path.c_str(), "rb"));
    }

    TempDir m_dir;
    CRestrictionsFile file;
};

// Builds the whole expected error text, for example "[2]:Class not declared." and a line feed. The
// comparison is exact, so a reworded message must be changed here too.
std::string Error(int line, const char* message) { return "[" + std::to_string(line) + "]:" + message + "\n"; }

// What a parsed file must hold, as a check on the file.
using Check = std::function<void(const CRestrictionsFile&)>;

// An unknown right name reads as denied and not as an error, so a misspelt name would let an
// EXPECT_FALSE pass without testing anything.
bool Allows(const CRestrictionProfile& p, const char* right, int item) { return !p.IsResourceItemRestricted(right, item); }

TEST(RestrictionsCrcTest, TableFormMatchesTheBitwiseCrcWithBytesSwapped)
{
    // Bitwise reflected CRC-16 (0xA001) from 0xFFFF over "123456789" is 0x4B37.
    RestrictionsCrc crc(0xFFFF);
    crc.Feed("123456789");
    EXPECT_EQ(crc.Value(), 0x374B);

    RestrictionsCrc start;
    // With nothing fed, Value() is the start value with its bytes swapped. The cast drops what the
    // left shift pushes above 16 bits: 0x1234 would give 0x123400 | 0x12, cut to 0x3412.
    EXPECT_EQ(start.Value(), uint16_t(kRestrictionsCrcStart << 8 | kRestrictionsCrcStart >> 8));
}

TEST_F(RestrictionsFileTest, Snippets)
{
    struct Case {
        const char* name;
        // A std::string and not a C string, since one case holds a NUL byte. Its length of 31 is 9
        // for the user line, 11 up to the 5, 1 for the NUL, 9 for the junk and 1 for the line
        // feed.
        std::string text;
        std::string error; // empty: parses
        // Left empty where an error is expected or parsing alone is the point. The loop tests it
        // first, since calling an empty std::function throws.
        Check check;
    };
    const std::string longBlank(kMaxRestrictionLineBytes, ' ');
    const auto RepeatLines = [](const std::string& line, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += line;
        return out;
    };
    // A bare name stops at the first character that cannot be part of an identifier, so Studio-A
    // fails at the dash and John Smith at the blank, while Studio.A_1 passes. Quotes lift that
    // limit. The keyword needs no blank after it: deviceX reads as DEVICE with the name X.
    const Case cases[] = {
        {"device", "[DEVICE \"Studio-A\"]\n", "", [](auto& f) { EXPECT_EQ(f.GetDeviceName(), "Studio-A"); }},
        {"device as identifier", "[DEVICE Studio.A_1]\n", "", [](auto& f) { EXPECT_EQ(f.GetDeviceName(), "Studio.A_1"); }},
        {"identifier ends at a dash", "[DEVICE Studio-A]\n", Error(1, "Unknown directive/parse error."), {}},
        {"keyword needs no end", "  [ deviceX ]\n", "", [](auto& f) { EXPECT_EQ(f.GetDeviceName(), "X"); }},
        {"second device", "[DEVICE a]\n[DEVICE b]\n", Error(2, "DEVICE already defined in this file."), {}},
        {"alphas ignored", "[ALPHAS \"Main set\"]\n", "", {}},
        {"second user", "[USER a]\n[USER a]\n", Error(2, "User already defined in this file."), {}},
        {"class and user of one name", "[CLASS a]\nKP.Alphas = Y\n[USER a]\nCLASS = a\n", "",
         [](auto& f) { EXPECT_FALSE(f.GetUser("a").IsFeatureRestricted("KP.Alphas")); }},
        {"user names keep their case", "[USER Admin]\n[USER admin]\n", "", [](auto& f) {
             struct Names : CRestrictionsEnumerator {
                 std::vector<std::string> names;
                 void AddName(const std::string& n) override { names.push_back(n); }
             } names;
             EXPECT_EQ(f.EnumerateUsers(names), 2);
             EXPECT_EQ(names.names, (std::vector<std::string>{"Admin", "admin"}));
         }},
        {"quoted user name with blanks", "[USER \"John Smith\"]\nKP.Alphas = Y\n", "",
         [](auto& f) { EXPECT_FALSE(f.GetUser("John Smith").IsFeatureRestricted("KP.Alphas")); }},
        {"unquoted name with blanks", "[USER John Smith]\n", Error(1, "Unknown directive/parse error."), {}},
        {"class after studio discards the studio", "[STUDIO s]\nPL.Edit = 1-3\n[CLASS c]\nKP.Edit = 4\n[USER u]\nSTUDIO = s\nCLASS = c\n", "",
         [](auto& f) {
             // CLASS = c replaces the whole profile of u, so what STUDIO = s brought in is gone
             // and PL.Edit has no set at all. A STUDIO line may stand before it; a feature line
             // may not, as the next case shows.
             const CRestrictionProfile u = f.GetUser("u");
             EXPECT_TRUE(Allows(u, "KP.Edit", 4));
             EXPECT_EQ(u.FindResourceSet("PL.Edit"), nullptr);
         }},
        {"class after a statement", "[CLASS c]\n[USER u]\nKP.Alphas = Y\nCLASS = c\n",
         Error(4, "Class set instructions are not permitted outside of user declarations, and must be the first statement after a declaration."), {}},
        {"class inside a class", "[CLASS c]\n[CLASS d]\nCLASS = c\n",
         Error(3, "Class set instructions are not permitted outside of user declarations, and must be the first statement after a declaration."), {}},
        {"class not declared", "[USER u]\nCLASS = c\n", Error(2, "Class not declared."), {}},
        {"class added", "[CLASS c]\n[USER u]\nCLASS += c\n", Error(3, "Only the set(=) instruction is permitted here."), {}},
        {"studio outside", "[STUDIO s]\nSTUDIO = s\n", Error(2, "Studio add/set instructions are not permitted outside of class/user declarations."), {}},
        {"studio not declared", "[USER u]\nSTUDIO += s\n", Error(2, "Studio not declared."), {}},
        {"studio reverted", "[STUDIO s]\n[USER u]\nSTUDIO @= s\n", Error(3, "Unknown instruction (=/+=/-= ?)"), {}},
        {"feature in a studio", "[STUDIO s]\nKP.Alphas = Y\n", Error(2, "Features can only be specified in classes and users."), {}},
        {"resource before a declaration", "KP.Edit = 1\n", Error(1, "Resource instruction before studio/class/user declaration."), {}},
        {"lower-case y grants", "[USER u]\nMenu.File.Open = y\n", "",
         [](auto& f) { EXPECT_FALSE(f.GetUser("u").IsFeatureRestricted("Menu.File.Open")); }},
        {"Yes is no feature value", "[USER u]\nMenu.File.Open = Yes\n", Error(2, "Unknown directive/parse error."), {}},
        {"feature with +=", "[USER u]\nMenu.File.Open += Y\n", Error(2, "Unknown directive/parse error."), {}},
        {"list ending in a comma", "[USER u]\nKP.Edit = 1, 2,\n", Error(2, "Unknown directive/parse error."), {}},
        {"quoted resource name", "[USER u]\n\"KP.Edit\" = 5\n", Error(2, "Unknown directive/parse error."), {}},
        {"right name set to Y is a feature", "[USER u]\nKP.Edit = 3\nKP.Edit = Y\n", "", [](auto& f) {
             // The value decides the kind: Y makes a feature named KP.Edit and leaves the resource
             // of that name as it was, so item 3 stays allowed and 4 denied.
             const CRestrictionProfile u = f.GetUser("u");
             EXPECT_FALSE(u.IsFeatureRestricted("KP.Edit"));
             EXPECT_TRUE(Allows(u, "KP.Edit", 3));
             EXPECT_FALSE(Allows(u, "KP.Edit", 4));
         }},
        {"comment after a statement", "[USER u] // the operator\nKP.Edit = 3 // one panel\n", "",
         [](auto& f) { EXPECT_TRUE(Allows(f.GetUser("u"), "KP.Edit", 3)); }},
        {"comment line declares nothing", "// [USER x]\n", "", [](auto& f) {
             struct Count : CRestrictionsEnumerator {
                 void AddName(const std::string&) override {}
             } none;
             EXPECT_EQ(f.EnumerateUsers(none), 0);
         }},
        {"set algebra", "[USER u]\nKP.Edit = 1-10\nKP.Edit -= 5\nIFB.Assign = *\nIFB.Assign -= 3\nPL.Edit = 35 - 30 , 2\n", "",
         [](auto& f) {
             // 1-10 less 5 leaves 1-4 and 6-10. The star less 3 still allows item 4000 through its
             // default. "35 - 30" means 30-35, blanks around the dash included.
             const CRestrictionProfile u = f.GetUser("u");
             EXPECT_TRUE(Allows(u, "KP.Edit", 4));
             EXPECT_FALSE(Allows(u, "KP.Edit", 5));
             EXPECT_TRUE(Allows(u, "KP.Edit", 10));
             EXPECT_FALSE(Allows(u, "KP.Edit", 11));
             EXPECT_FALSE(Allows(u, "IFB.Assign", 3));
             EXPECT_TRUE(Allows(u, "IFB.Assign", 4000));
             EXPECT_TRUE(Allows(u, "PL.Edit", 30));
             EXPECT_TRUE(Allows(u, "PL.Edit", 35));
             EXPECT_TRUE(Allows(u, "PL.Edit", 2));
             EXPECT_FALSE(Allows(u, "PL.Edit", 29));
         }},
        {"revert to the inherited snapshot", "[CLASS c]\nKP.Edit = 1-10\n[USER u]\nCLASS = c\nKP.Edit -= 3-5\nKP.Edit @= 4\nPL.Edit @= 2\nKP.Edit @= *\n", "",
         [](auto& f) {
             // @= takes items back to the state that CLASS = c left. Items 3 to 5 are removed,
             // then 4 returns because the class allows it. The closing @= * must not bring back 3
             // and 5, so a star in a revert does not restore listed items.
             const CRestrictionProfile u = f.GetUser("u");
             EXPECT_FALSE(Allows(u, "KP.Edit", 3));
             EXPECT_TRUE(Allows(u, "KP.Edit", 4));
             EXPECT_FALSE(Allows(u, "KP.Edit", 5));
             ASSERT_NE(u.FindResourceSet("PL.Edit"), nullptr); // a new set holding item 2, denied
             EXPECT_TRUE(u.FindResourceSet("PL.Edit")->IsSpecified(2));
             EXPECT_FALSE(Allows(u, "PL.Edit", 2));
         }},
        // Each revert line over the whole item range once copied the set at
        // every item; 300 of them took seconds before the CRC was checked.
        {"many reverts over the whole range",
         "[CLASS c]\nKP.Edit = 100-200\n[USER u]\nCLASS = c\nKP.Edit -= 0-65535\n" + RepeatLines("KP.Edit @= 0-65535\n", 300) +
             "PL.Edit @= 65535-0\n",
         "",
         [](auto& f) {
             const CRestrictionProfile u = f.GetUser("u");
             // The class allows 100-200, so reverting the full range brings back just that
             // stretch. Items 99 and 201 lie right outside it.
             for (int item : {0, 99, 201, 65535})
                 EXPECT_FALSE(Allows(u, "KP.Edit", item)) << item;
             for (int item : {100, 150, 200})
                 EXPECT_TRUE(Allows(u, "KP.Edit", item)) << item;
             EXPECT_EQ(u.FindResourceSet("KP.Edit")->GetLength(), kMaxRestrictionItem + 1);
             // A range written high to low is the same range; without an
             // earlier set its items revert to denied.
             ASSERT_NE(u.FindResourceSet("PL.Edit"), nullptr);
             EXPECT_TRUE(u.FindResourceSet("PL.Edit")->IsSpecified(5));
             EXPECT_FALSE(Allows(u, "PL.Edit", 5));
         }},
        {"huge item number", "[USER u]\nKP.Edit = 99999999999999999999999\n", "", [](auto& f) {
             const CRestrictionProfile u = f.GetUser("u");
             const CRestrictionSet* set = u.FindResourceSet("KP.Edit");
             ASSERT_NE(set, nullptr);
             // A number past the item range adds no entry, though the set itself is made. Item
             // 65535 stays denied, so the number is not cut down to the highest item.
             EXPECT_EQ(set->GetLength(), 0);
             EXPECT_TRUE(set->IsRestricted(65535));
         }},
        {"range cut at the bound", "[USER u]\nKP.Edit = 65530-70000, 70001-80000, 9\n", "", [](auto& f) {
             const CRestrictionProfile u = f.GetUser("u");
             const CRestrictionSet* set = u.FindResourceSet("KP.Edit");
             ASSERT_NE(set, nullptr);
             // 65530-70000 keeps its part up to 65535, 70001-80000 adds nothing, and the 9 after
             // them is still read.
             EXPECT_LE(set->GetLength(), kMaxRestrictionItem + 1);
             EXPECT_FALSE(set->IsRestricted(65530));
             EXPECT_FALSE(set->IsRestricted(65535));
             EXPECT_TRUE(set->IsRestricted(65536));
             EXPECT_TRUE(set->IsRestricted(70001));
             EXPECT_FALSE(set->IsRestricted(9));
             EXPECT_TRUE(set->IsRestricted(10));
         }},
        {"long line read in parts", "[CLASS c]\n" + longBlank + "KP.Edit = 7\n", "",
         [](auto& f) { EXPECT_TRUE(Allows(f.GetClass("c"), "KP.Edit", 7)); }},
        {"long line counts twice", "[CLASS c]\n" + longBlank + "KP.Edit = 7\n?\n", Error(4, "Unknown directive/parse error."), {}},
        {"CR LF", "[DEVICE a]\r\n[USER u]\r\nKP.Edit = 2\r\n", "", [](auto& f) {
             EXPECT_EQ(f.GetDeviceName(), "a");
             EXPECT_TRUE(Allows(f.GetUser("u"), "KP.Edit", 2));
         }},
        {"NUL ends the line", std::string("[USER u]\nKP.Edit = 5\0junk junk\n", 31), "",
         [](auto& f) { EXPECT_TRUE(Allows(f.GetUser("u"), "KP.Edit", 5)); }},
        {"unregistered names are applied", "[USER u]\nNo.Such.Feature = Y\nNo.Such.Right = 1\n", "", [](auto& f) {
             EXPECT_FALSE(f.GetUser("u").IsFeatureRestricted("No.Such.Feature"));
             EXPECT_TRUE(Allows(f.GetUser("u"), "No.Such.Right", 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed parse keeps what it had stored, so without this the next case could trip over
        // leftovers, such as a user that is already defined.
        file.Reset();
        const bool ok = Parse(c.text);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(file.IsParsed(), ok);
        if (!ok) {
            // Reset leaves the error text in place, so an exact match also shows that Parse starts
            // a new text and does not append to the old one.
            EXPECT_EQ(file.GetErrorText(), c.error);
        }
        if (ok && c.check)
            c.check(file);
    }
}

TEST_F(RestrictionsFileTest, UndeclaredProfilesAreEmpty)
{
    ASSERT_TRUE(Parse("[USER u]\nKP.Alphas = Y\n"));
    // A name the file does not declare yields an empty profile, in which each right reads as
    // denied.
    const CRestrictionProfile p = file.GetUser("nobody");
    EXPECT_TRUE(p.Features().empty());
    EXPECT_TRUE(p.Resources().empty());
}

TEST_F(RestrictionsFileTest, CrcLine)
{
    const std::string body = "[DEVICE \"Studio-A\"]\n\n// written by the rights tool\n[USER u]\nKP.Edit = 1-4\n";
    char start[32];
    // A fresh RestrictionsCrc has had no input, so this is the matching line for a file that holds
    // nothing else.
    std::snprintf(start, sizeof start, "[CRC %04X]\n", RestrictionsCrc().Value());
    RestrictionsCrc crcOfBody;
    crcOfBody.Feed(body);
    char fiveDigits[32];
    // The leading 1 lies above the low 16 bits, so 1ABCD compares as ABCD. The lower-case keyword
    // and digits must be accepted too.
    std::snprintf(fiveDigits, sizeof fiveDigits, "[crc 1%04x]\n", crcOfBody.Value());
    const std::string withoutBlankAndComment = CrcLineFor("[DEVICE \"Studio-A\"]\n[USER u]\nKP.Edit = 1-4\n");

    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"only the CRC of nothing", start, ""},
        {"blank and comment lines count", WithCrc(body), ""},
        {"CRC left out blank and comment lines", body + withoutBlankAndComment, Error(6, "The CRC is invalid.")},
        {"five hex digits compare as four", body + fiveDigits, ""},
        {"blank lines after the CRC", WithCrc(body) + "\n  \n", ""},
        {"statement after the CRC", WithCrc(body) + "[USER v]\n", Error(7, "CRC is required to be the last line in the file.")},
        {"missing, file ends with a line feed", body, Error(6, "This file is missing a CRC.")},
        {"missing, last line without line feed", "[USER u]\nKP.Edit = 1", Error(2, "This file is missing a CRC.")},
        {"missing, empty file", "", Error(1, "This file is missing a CRC.")},
        {"CR LF counted as LF", "[USER u]\r\nKP.Edit = 1\r\n" + CrcLineFor("[USER u]\nKP.Edit = 1\n"), ""},
        {"last line without line feed counts one", "[USER u]\nKP.Edit = 1\n" + CrcLineFor("[USER u]\nKP.Edit = 1\n").substr(0, 10), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file.Reset();
        const bool ok = Parse(c.text, true);
        EXPECT_EQ(ok, c.error.empty());
        if (!ok) {
            EXPECT_EQ(file.GetErrorText(), c.error);
        }
    }
}

TEST_F(RestrictionsFileTest, FailureKeepsWhatWasStoredAndResetForgetsIt)
{
    ASSERT_FALSE(Parse("[DEVICE d]\n[USER a]\nKP.Alphas = Y\n[USER b]\nbad line\n"));
    EXPECT_FALSE(file.GetUser("a").IsFeatureRestricted("KP.Alphas"));
    file.RegisterFeature("KP.Alphas");
    file.Reset();
    // The error text outlives Reset, while the content and the registered feature names do not.
    EXPECT_EQ(file.GetErrorText(), Error(5, "Unknown directive/parse error."));
    EXPECT_TRUE(file.GetDeviceName().empty());
    EXPECT_TRUE(file.GetUser("a").Features().empty());
    EXPECT_FALSE(file.IsFeatureDeclared("KP.Alphas"));
}

} // namespace
