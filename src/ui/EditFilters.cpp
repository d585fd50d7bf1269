/*
 * Judges one typed character at a time and returns a verdict without touching the edit's text.
 * Each function runs through its tests in order and the first match decides, so the order of the
 * tests is part of the rules.
 */
#include "ui/EditFilters.h"

#include "platform/CodePage.h"

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsHexDigit(char32_t c) { return IsDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
char32_t ToUpper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - 0x20 : c; }

} // namespace

// The two ranges meet around 0x60, the grave accent, which is left out.
bool IsAlphaTableChar(char32_t c) { return (c >= 0x20 && c <= 0x5F) || (c >= 0x61 && c <= 0x7A); }

CharVerdict AlphaCharVerdict(char32_t c, bool restricted, bool locked)
{
    // Tested before Backspace, which would otherwise still delete text in a locked field.
    if (locked)
        return CharVerdict::Drop;
    if (c == kBackspaceChar)
        return CharVerdict::Accept;
    if (!restricted && IsCodePagePrintable(c))
        return CharVerdict::Accept;
    return IsAlphaTableChar(c) ? CharVerdict::Accept : CharVerdict::Beep;
}

CharVerdict NumCharVerdict(char32_t c, const NumEditModes& modes, bool locked, char32_t anyFirst)
{
    if (locked)
        return CharVerdict::Drop;
    // Lets control characters through as well, since nothing after this line is consulted.
    if (modes.anyCharacter)
        return CharVerdict::Accept;
    if (IsDigit(c) || c == kBackspaceChar)
        return CharVerdict::Accept;
    if (modes.hexDigits && IsHexDigit(c))
        return CharVerdict::Accept;
    if (modes.lettersAndDigits && (IsLetter(c) || IsDigit(c)))
        return CharVerdict::Accept;
    // Letters accepted above never get here: with hexDigits or lettersAndDigits set, a typed 'A'
    // goes in as a plain character.
    if (modes.anyShortcut && ToUpper(c) == ToUpper(anyFirst))
        return CharVerdict::AnyShortcut;
    // Each of the three modes below returns for every character, so a later one has no effect
    // while an earlier one is set.
    if (modes.dialling) {
        switch (c) {
        case U' ': case U'#': case U'(': case U')': case U'*': case U'+': case U',': case U'-':
            return CharVerdict::Accept;
        default: return CharVerdict::Beep;
        }
    }
    if (modes.dottedDecimal)
        return c == U'.' ? CharVerdict::Accept : CharVerdict::Beep;
    if (modes.colonHex)
        return (IsHexDigit(c) || c == U':') ? CharVerdict::Accept : CharVerdict::Beep;
    return CharVerdict::Beep;
}

CharVerdict DateTimeCharVerdict(char32_t c, bool dateMode)
{
    if (IsDigit(c) || c == kBackspaceChar)
        return CharVerdict::Accept;
    if (dateMode ? c == U'/' : c == U':')
        return CharVerdict::Accept;
    return CharVerdict::Beep;
}
