/*
 * Checks the texts built for a desktop shortcut and the connection shown for an online user. The
 * shortcut functions each derive their part from the same ShortcutSettings, whose two flags decide
 * whether the intercom and the user are mentioned; the connection text comes from an entry's flag
 * bits and address.
 */
#include <gtest/gtest.h>

#include "devices/DesktopShortcut.h"
#include "devices/OnlineUserText.h"

TEST(DesktopShortcut, NamesDescriptionsAndArguments)
{
    struct Case {
        bool intercom, user;
        const char* name;
        const char* description;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {true, true, "Qorvix (Studio 1-Anna Lee)", "Connect to Studio 1 as Anna Lee",
         {"-i", "Studio 1", "-u", "Anna Lee"}},
        {true, false, "Qorvix (Studio 1)", "Connect to Studio 1", {"-i", "Studio 1"}},
        {false, true, "Qorvix (Anna Lee)", "Connect as Anna Lee", {"-u", "Anna Lee"}},
        {false, false, "Qorvix", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are filled in for every case, so a name missing from the result is due to its
        // flag alone.
        const ShortcutSettings s{"Studio 1", "Anna Lee", c.intercom, c.user};
        EXPECT_EQ(ShortcutDefaultName(s), c.name);
        EXPECT_EQ(ShortcutDefaultDescription(s), c.description);
        EXPECT_EQ(ShortcutArguments(s), c.args);
    }
    EXPECT_EQ(ShortcutNameErrorText(),
              "The shorcut name cannot contain any of the following characters:\n\n: \\ / * ? \" < > |");
    // A line break is refused as well, though the message above does not list it.
    for (const char* bad : {"a:b", "a\\b", "a/b", "a*", "a?", "a\"b", "<a", "a>", "a|b", "a\nb"})
        EXPECT_TRUE(HasForbiddenShortcutChar(bad)) << bad;
    EXPECT_FALSE(HasForbiddenShortcutChar("Qorvix (Studio-1 $x 'y' %z)"));
}

TEST(OnlineUserText, ConnectionByFirstFlag)
{
    struct Case {
        // The lowest known bit wins: 0x0002 | 0x0020 gives J1, not an IP text. 0x8000 matches no
        // connection and gives a dash.
        uint16_t flags;
        uint32_t address;
        const char* text;
    };
    const Case cases[] = {
        {0x0002 | 0x0020, 0, "J1"},
        {0x0004 | 0x0008, 0, "J9"},
        {0x0008, 0, "J10"},
        {0x0010 | 0x0020, 0, "USB"},
        {0x0020, 0xC0A80A05, "IP:192.168.10.5"},
        {0x8000, 0, "-"},
        {0, 0, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        COnlineUserList::Entry e{"Anna", c.flags, c.address};
        EXPECT_EQ(OnlineUserConnectionText(e), c.text);
    }
}
