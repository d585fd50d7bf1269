/*
 * Exercises the profile functions, which read and write settings below one root key through a
 * registry set for the whole process. The fixture points them at a registry in a temporary folder,
 * and the tests look at the result from both sides: through the functions, and through the
 * registry or its file. The current intercom and user are shared process state too, so the fixture
 * puts them back after each test.
 */
#include <gtest/gtest.h>

#include "FileBytes.h"
#include "TempDir.h"
#include "platform/Registry.h"
#include "platform/Profile.h"

namespace {

// Full() adds the root that the profile functions put in front of a section themselves; direct
// registry access in the tests needs it spelled out.
class Profile : public ::testing::Test {
protected:
    // The current names are noted before a test can change them, so the destructor can restore
    // them.
    Profile()
        : m_registry(m_dir.File("settings.reg")), m_intercom(CurrentIntercomName()), m_user(CurrentUserName())
    {
        SetProfileRegistry(&m_registry);
    }
    ~Profile() override
    {
        // The profile functions hold a pointer to m_registry, so it is taken back here, before the
        // member is destroyed.
        SetProfileRegistry(nullptr);
        SetCurrentIntercom(m_intercom);
        SetCurrentUser(m_user);
    }

    Registry& Reg() { return m_registry; }
    // Reads from disk rather than from the registry's memory, so a test can tell whether a value
    // was really written out.
    std::string FileText() const { return ::FileText(m_registry.FilePath()); }
    static std::string Full(const std::string& section) { return std::string(kProfileRoot) + "\\" + section; }

private:
    // The order of these members matters: the folder must exist before the registry gets a path in
    // it, and it is destroyed after the registry.
    TempDir m_dir;
    Registry m_registry;
    std::string m_intercom;
    std::string m_user;
};

TEST_F(Profile, NamesThatBecomeKeys)
{
    struct Case { const char* name; std::string text; bool valid; };
    // Separators and control characters are refused, as is an empty name. Dots alone are allowed,
    // so "../etc" fails because of its slash. The zero byte needs the explicit length 5, or the
    // string would end at "Ma".
    const Case cases[] = {
        {"plain", "Studio A", true},
        {"dots only", "..", true},
        {"letters beyond ASCII", "Z\xC3\xBCrich", true},
        {"empty", "", false},
        {"backslash", "Main\\Users", false},
        {"slash", "../etc", false},
        {"tab", "Main\tB", false},
        {"newline", "Main\n", false},
        {"zero byte", std::string("Ma\0in", 5), false},
        {"delete", "Main\x7F", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidProfileName(c.text), c.valid);
        // A refused name gives an empty key instead of a partly built one, and UserKeyOf checks
        // both of its parts.
        EXPECT_EQ(IntercomKeyOf(c.text).empty(), !c.valid);
        EXPECT_EQ(UserKeyOf("Main", c.text).empty(), !c.valid);
        EXPECT_EQ(UserKeyOf(c.text, "Operator").empty(), !c.valid);
    }
    EXPECT_EQ(IntercomKeyOf("Main"), "Intercoms\\Main");
    EXPECT_EQ(UsersKeyOf("Main"), "Intercoms\\Main\\Users");
    EXPECT_EQ(UserKeyOf("Main", "Op 1"), "Intercoms\\Main\\Users\\Op 1");
}

TEST_F(Profile, CurrentIntercomAndUser)
{
    ASSERT_TRUE(SetCurrentIntercom("Main"));
    ASSERT_TRUE(SetCurrentUser("Op"));
    EXPECT_EQ(CurrentIntercomKey(), "Intercoms\\Main");
    EXPECT_EQ(CurrentUserKey(), "Intercoms\\Main\\Users\\Op");
    EXPECT_EQ(IntercomSection("resources"), "Intercoms\\Main\\resources");

    // A refused name changes nothing.
    for (const char* bad : {"", "Main\\..\\Other", "a/b", "x\x01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SetCurrentIntercom(bad));
        EXPECT_FALSE(SetCurrentUser(bad));
        EXPECT_EQ(CurrentIntercomName(), "Main");
        EXPECT_EQ(CurrentUserKey(), "Intercoms\\Main\\Users\\Op");
    }

    // The user moves along with the intercom.
    ASSERT_TRUE(SetCurrentIntercom("Annex"));
    // The user's name is kept and only the intercom part of the key changes, from Main to Annex.
    EXPECT_EQ(CurrentUserKey(), "Intercoms\\Annex\\Users\\Op");
}

TEST_F(Profile, ReadersWriteTheValueBack)
{
    const std::string section = "Intercoms\\Main\\qorvix";
    // Missing: the default is returned and stored at once, in the file.
    EXPECT_EQ(GetProfileString(section, "NetAddress", "10.0.0.1"), "10.0.0.1");
    EXPECT_EQ(GetProfileInt(section, "MaxMatrices", 20), 20);
    EXPECT_NE(FileText().find("\"NetAddress\" s \"10.0.0.1\""), std::string::npos);
    // A second registry loaded from the same path shows that the default reached the disk.
    EXPECT_EQ(Registry(Reg().FilePath()).GetInt(Full(section), "MaxMatrices"), 20);

    // Present: the stored value wins and stays.
    Reg().SetString(Full(section), "NetAddress", "host");
    Reg().SetInt(Full(section), "MaxMatrices", 40);
    EXPECT_EQ(GetProfileString(section, "NetAddress", "x"), "host");
    EXPECT_EQ(GetProfileInt(section, "MaxMatrices", 20), 40);
    EXPECT_EQ(Reg().GetInt(Full(section), "MaxMatrices"), 40);

    // A value of the other type counts as missing.
    Reg().SetString(Full(section), "Count", "12");
    // The text "12" is not converted to a number: the default 3 is returned and replaces the text.
    EXPECT_EQ(GetProfileInt(section, "Count", 3), 3);
    EXPECT_EQ(Reg().GetInt(Full(section), "Count"), 3);

    // The plain readers write nothing.
    EXPECT_EQ(ReadProfileInt(section, "Absent", 7), 7);
    EXPECT_EQ(ReadProfileString(section, "AbsentText", "d"), "d");
    EXPECT_FALSE(Reg().GetValue(Full(section), "Absent").has_value());
    EXPECT_FALSE(Reg().GetValue(Full(section), "AbsentText").has_value());
}

TEST_F(Profile, YesNoOptions)
{
    const std::string section = "Intercoms\\Main\\options";
    struct Case { const char* stored; bool value; };
    // Just the single letter Y, in either case, means yes. The default passed below is true, so
    // the false results show that a stored text, even an empty one, outranks the default.
    const Case cases[] = {{"Y", true}, {"y", true}, {"N", false}, {"yes", false}, {"", false}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Reg().SetString(Full(section), "Opt", c.stored);
        EXPECT_EQ(GetProfileBool(section, "Opt", true), c.value);
        // Reading does not tidy up what is stored: "y" stays "y" and "yes" stays "yes".
        EXPECT_EQ(Reg().GetString(Full(section), "Opt"), c.stored);
    }
    EXPECT_TRUE(GetProfileBool(section, "NewOn", true));
    EXPECT_FALSE(GetProfileBool(section, "NewOff", false));
    // A missing option is written back as the letter for its default.
    EXPECT_EQ(Reg().GetString(Full(section), "NewOn"), "Y");
    EXPECT_EQ(Reg().GetString(Full(section), "NewOff"), "N");
    EXPECT_TRUE(WriteProfileBool(section, "NewOff", true));
    EXPECT_EQ(Reg().GetString(Full(section), "NewOff"), "Y");
}

TEST_F(Profile, BatchWritesTheFileOnce)
{
    {
        // While the batch lives, the default for the missing value stays out of the file; the end
        // of this block destroys the batch and brings the write.
        ProfileBatch batch;
        GetProfileInt("Intercoms\\Main\\resources", "DefaultNumPort", 136);
        EXPECT_EQ(FileText().find("DefaultNumPort"), std::string::npos);
    }
    EXPECT_NE(FileText().find("DefaultNumPort"), std::string::npos);
}

TEST_F(Profile, WritesAndDeletes)
{
    const std::string section = "Intercoms\\Main\\gains\\GainTable";
    EXPECT_TRUE(WriteProfileInt(section, "Index001MixerValue", 4096));
    EXPECT_TRUE(WriteProfileString(section, "Index001GainAlpha", " 0dB"));
    EXPECT_EQ(Reg().GetInt(Full(section), "Index001MixerValue"), 4096);
    EXPECT_TRUE(DeleteProfileValue(section, "Index001MixerValue"));
    EXPECT_FALSE(Reg().GetValue(Full(section), "Index001MixerValue").has_value());
    // The root is spelled out here because settings already stored under it would no longer be
    // found if the constant changed.
    EXPECT_EQ(std::string(kProfileRoot), "Software\\Varnu\\QorvixV3");
    EXPECT_EQ(std::string(kIntercomsKeyPath), "Software\\Varnu\\QorvixV3\\Intercoms");
}

} // namespace
