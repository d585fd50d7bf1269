#pragma once
// The single-byte code page of the texts the operator may write in any
// printable character (descriptions, keypanel screen-saver lines). The
// intercom and the setup files hold one byte per character; the program
// shows those bytes as the characters of this code page and stores typed
// characters back as its bytes, so a length in characters is a length in
// bytes and every byte read is written back unchanged.

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

// A stored text (an alpha, a description, a matrix name): the bytes of the
// code page as the intercom and the setup files hold them. It becomes shown
// text only through the pair (CodePageToUtf8 and what is built on it), so no
// view can show the bytes as UTF-8 by mistake. RawBytes() hands them on as
// bytes: to store, send, compare or parse them, or to lay them out a byte a
// character before the whole is shown.
class CodePageText {
public:
    CodePageText() = default;
    explicit CodePageText(std::string_view bytes) : m_bytes(bytes) {}

    const std::string& RawBytes() const& { return m_bytes; }
    std::string RawBytes() && { return std::move(m_bytes); }
    bool IsEmpty() const { return m_bytes.empty(); }

    friend bool operator==(const CodePageText&, const CodePageText&) = default;
    // Compared with bytes, never with shown text.
    friend bool operator==(const CodePageText& text, std::string_view bytes) { return text.m_bytes == bytes; }

private:
    std::string m_bytes;
};

// For a log or a test's message, never for the screen: in quotes, printable
// ASCII as it stands and every other byte as \xNN.
std::ostream& operator<<(std::ostream& out, const CodePageText& text);

// Windows-1252, the code page of a Western desktop.
constexpr int kTextCodePage = 1252;

// The character of a byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the
// same value, so they too come back as the byte they were.
char32_t CodePageChar(unsigned char byte);

// The byte of a character; -1 when the code page has none.
int CodePageByte(char32_t c);

// Whether the operator may enter the character: printable and in the code page.
bool IsCodePagePrintable(char32_t c);

// Bytes of the code page as UTF-8 text.
std::string CodePageToUtf8(std::string_view bytes);
std::string CodePageToUtf8(const CodePageText& text);

// UTF-8 text as bytes of the code page. False when a character has no byte
// in the code page or a sequence is no valid UTF-8 (cut short, overlong, a
// surrogate or beyond U+10FFFF); each such one becomes "?". With
// CodePageToUtf8 this is the one pair between stored texts and shown ones.
bool Utf8ToCodePage(std::string_view utf8, std::string& bytes);
