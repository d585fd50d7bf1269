#pragma once
// The debug terminal's text: what the intercom's master controller sends
// back is written in as if typed at the end, and what the operator types goes
// to the link's terminal queue only (the intercom echoes it).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The character a typed key sends, or nothing: the terminal speaks 7-bit
// characters, Tab and the other control characters included.
std::optional<char> TerminalTypedChar(char32_t typed);

class CTerminalText {
public:
    // Writes the bytes of a terminal reply at the end of the text: carriage
    // returns are dropped, a line feed starts a new line, a backspace removes
    // the character before it, Tab and printable characters are inserted, and
    // the remaining control characters and bytes above 7 bits are dropped.
    void Receive(std::span<const uint8_t> bytes);
    // One received character, as the reply handler hands them over.
    void Insert(char c);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text; // lines joined by "\n"
};
