#pragma once
// Which typed characters the program's edits take: alphas, numbers in their
// configurable forms, dates and times. The edits only ask and act.

#include <cstdint>

enum class CharVerdict {
    Accept,      // the character goes into the text
    Drop,        // silently ignored (a locked field)
    Beep,        // refused with the default beep
    AnyShortcut, // the whole text becomes "ANY" and is selected
};

constexpr char32_t kBackspaceChar = 0x08;

// The alpha character table: space to underscore and the lower-case letters;
// no control characters, grave accent, braces, bar, tilde, DEL or bytes from
// 0x80 up (the intercom's character set has none of them).
bool IsAlphaTableChar(char32_t c);

// An alpha edit. restricted: only the alpha table; otherwise also every
// printable character of the text code page (platform/CodePage.h). A locked edit drops every
// character, Backspace included (a locked field must not change).
CharVerdict AlphaCharVerdict(char32_t c, bool restricted, bool locked);

// The character sets a number edit may take besides decimal digits.
struct NumEditModes {
    bool anyCharacter = false;
    bool anyShortcut = false;  // a first letter of "ANY" types the whole word
    bool hexDigits = false;
    bool lettersAndDigits = false;
    bool dialling = false;     // space # ( ) * + , -
    bool dottedDecimal = false;
    bool colonHex = false;     // hexadecimal digits and ':'
};

// A number edit; anyFirst is the first character of the localized "ANY".
// Only one of dialling, dotted decimal and colon-hex applies, in that order.
CharVerdict NumCharVerdict(char32_t c, const NumEditModes& modes, bool locked, char32_t anyFirst = U'A');

// A date ("/" between the numbers) or time (":") edit.
CharVerdict DateTimeCharVerdict(char32_t c, bool dateMode);
