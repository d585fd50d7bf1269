/*
 * Filters terminal characters both ways: what a typed key may send, and what received bytes do to
 * the stored text.
 */
#include "diagnostics/TerminalText.h"

std::optional<char> TerminalTypedChar(char32_t typed)
{
    if (typed == 0 || typed > 0x7F)
        return std::nullopt;
    return char(typed);
}

void CTerminalText::Receive(std::span<const uint8_t> bytes)
{
    for (const uint8_t b : bytes)
        Insert(char(b));
}

void CTerminalText::Insert(char c)
{
    const auto b = static_cast<uint8_t>(c);
    switch (b) {
    case '\r':
        break;
    case '\n':
    case '\t':
        m_text += c;
        break;
    case '\b':
        // A backspace also removes a line feed, joining two lines; pop_back must not be called on
        // empty text.
        if (!m_text.empty())
            m_text.pop_back();
        break;
    default:
        if (b >= 0x20 && b < 0x7F)
            m_text += c;
        break;
    }
}
