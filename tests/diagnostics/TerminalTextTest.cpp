/*
 * Checks both directions of the diagnostics terminal: received bytes become display text, and
 * typed characters become bytes waiting on the link. Each reply case feeds one CTerminalText piece
 * by piece, so edits that reach back into an earlier reply are covered too.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "TextBytes.h"
#include "comm/MEROComm.h"
#include "diagnostics/TerminalText.h"

TEST(TerminalText, ReceivedBytes)
{
    struct Case {
        const char* name;
        std::vector<std::string_view> replies;
        std::string text;
    };
    // In the third row the first backspace meets empty text and does nothing; the later two remove
    // the line feed and then the "a". An escape sequence loses its escape byte, but its printable
    // rest stays.
    const Case cases[] = {
        {"carriage returns dropped, line feeds start lines", {"ok\r\n> ", "dir\r\n"}, "ok\n> dir\n"},
        {"backspace removes the character before it", {"abx\b", "c"}, "abc"},
        {"backspace across a line end and at the start", {"\b", "a\n\b\bb"}, "b"},
        {"tab kept, other control bytes and 8-bit bytes dropped", {"a\tb\x1b[0m\x07\xff"}, "a\tb[0m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTerminalText terminal;
        for (const auto r : c.replies)
            terminal.Receive(TextBytes(r));
        EXPECT_EQ(terminal.Text(), c.text);
    }
}

TEST(TerminalText, TypedCharacters)
{
    EXPECT_EQ(TerminalTypedChar(U'a'), 'a');
    EXPECT_EQ(TerminalTypedChar(U'\t'), '\t');
    EXPECT_EQ(TerminalTypedChar(U'\r'), '\r');
    EXPECT_EQ(TerminalTypedChar(0x7F), '\x7f');
    EXPECT_EQ(TerminalTypedChar(U'é'), std::nullopt);
    EXPECT_EQ(TerminalTypedChar(0), std::nullopt);

    // Held keys queue their repeat count, up to 50 characters waiting.
    CMEROComm link;
    // The repeats add up in one queue: 5 + 44 + 1 = 50.
    EXPECT_TRUE(link.QueueTerminalChar(*TerminalTypedChar(U'x'), 5));
    EXPECT_TRUE(link.QueueTerminalChar(*TerminalTypedChar(U'\t'), 44));
    EXPECT_TRUE(link.QueueTerminalChar('y', 1)) << "the fiftieth fits";
    EXPECT_FALSE(link.QueueTerminalChar('z', 1)) << "the fifty-first is dropped";
}
