/*
 * Decides what the text of a port field means for the port it holds, and how a scroll-enable box
 * looks. Both port judgements parse through the same decimal reader, then check the range, then
 * compare with the held port. Apart from the string table set up at start-up, the functions keep
 * no state: callers pass in the current values and apply the verdict themselves.
 */
#include "ui/EditDialogRules.h"

#include <cctype>
#include <limits>

#include "ui/UiStrings.h"

namespace {

const StringEntry kEditDialogStrings[] = {
    {EditStr::BadInputNumber, "That is not a valid input number, please try again."},
    {EditStr::BadOutputNumber, "That is not a valid output number, please try again."},
    {EditStr::Any, "ANY"},
    {EditStr::Enabled, "Enabled"},
    {EditStr::ByNumber, "by number (ascending )"},
    {EditStr::NumberRange, "Please enter an integer between %1 and %2."},
};
// Objects in one source file are initialised in order of definition, so the table has to stand
// above this registration.
const StringTableRegistration kEditDialogStringsAtStartUp(kEditDialogStrings);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

// Writes value only on success, so a caller's variable survives a refused text. " +12 " gives 12,
// while "- 5" fails because a blank after the sign is not a digit.
bool ParseDecimalField(std::string_view text, int64_t& value)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    size_t end = text.size();
    while (end > i && IsBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches empty and all-blank text as well as a lone sign.
    if (i == end)
        return false;
    int64_t result = 0;
    for (; i < end; ++i) {
        // std::isdigit is undefined for negative char values, hence the cast.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c))
            return false;
        result = result * 10 + (c - '0');
        // Checked after each digit, so result is at most 4294967295 before the next multiplication
        // and the 64-bit value cannot overflow, however long the text.
        if (result > int64_t(std::numeric_limits<uint32_t>::max()))
            return false;
    }
    value = negative ? -result : result;
    return true;
}

PortFieldVerdict JudgeInputPortText(std::string_view text, int portCount, bool anyAllowed, int current,
                                    std::string_view anyText)
{
    int64_t number = 0;
    if (!ParseDecimalField(text, number)) {
        // The word is compared exactly, without trimming blanks or folding case.
        if (anyAllowed && text == anyText)
            return current == kAnyInputPort ? PortFieldVerdict{} : PortFieldVerdict{PortFieldVerdict::Take, kAnyInputPort};
        return {PortFieldVerdict::Refuse, current};
    }
    // Refusing negatives here also keeps a typed "-1" from passing as kAnyInputPort.
    if (number < 0 || number > portCount)
        return {PortFieldVerdict::Refuse, current};
    // A kept verdict carries value 0, not the held port, so value must not be used with Keep.
    if (number == current)
        return {};
    return {PortFieldVerdict::Take, int(number)};
}

PortFieldVerdict JudgeOutputPortText(std::string_view text, int portCount, int current, bool rightsChecked,
                                     const std::function<bool(int)>& portAllowed)
{
    int64_t number = 0;
    if (!ParseDecimalField(text, number) || number < 0 || number > portCount)
        return {PortFieldVerdict::Refuse, current};
    // portAllowed is asked last, and only about a port in 1..portCount that differs from the held
    // one. An empty function counts as a refusal.
    if (rightsChecked && number != 0 && number != current && !(portAllowed && portAllowed(int(number))))
        return {PortFieldVerdict::Refuse, current};
    if (number == current)
        return {};
    return {PortFieldVerdict::Take, int(number)};
}

std::string PortFieldText(int port, std::string_view anyText)
{
    return port == kAnyInputPort ? std::string(anyText) : std::to_string(port);
}

bool IsScrollCapableKind(int kind) { return (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14; }

uint8_t ScrollBoxBit(ScrollBox box)
{
    switch (box) {
    case ScrollBox::Local:
        return 0x01;
    case ScrollBox::Trunk:
        return 0x02;
    case ScrollBox::Program:
        return 0x04;
    }
    return 0;
}

int ScrollBoxAccess(ScrollBox box)
{
    switch (box) {
    case ScrollBox::Local:
        return 0;
    case ScrollBox::Trunk:
        return 1;
    case ScrollBox::Program:
        return 2;
    }
    return 0;
}

ScrollBoxLook ScrollBoxLookOf(ScrollBox box, uint8_t flags, uint8_t changed, bool itemRestricted, bool accessAllowed)
{
    const uint8_t bit = ScrollBoxBit(box);
    ScrollBoxLook look;
    // The bit means "left out", so flags 0x02 leaves Local and Program checked and Trunk
    // unchecked.
    look.checked = (flags & bit) == 0;
    look.modified = (changed & bit) != 0;
    look.locked = itemRestricted || !accessAllowed;
    return look;
}
