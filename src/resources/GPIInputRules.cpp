/*
 * Supplies the texts, the key number check and the row cells for GPI inputs without needing a
 * window. The limit from MaxKeyNumber bounds what ParseKeyNumber accepts.
 */
#include "resources/GPIInputRules.h"

#include <charconv>

#include "icom/Intercom.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/Utilities.h"

namespace {

const StringEntry kGPIInputStrings[] = {
    {GPIInputStr::kTitle, "GPI Inputs"},
    {GPIInputStr::kCancelOne, "Please confirm that you wish to cancel any changes to the selected GPI input that have "
                              "not been sent to the intercom."},
    {GPIInputStr::kCancelAll, "Cancel changes to &ALL GPI Inputs"},
    {GPIInputStr::kBadPort, "That is not a valid port number, please try again."},
    {GPIInputStr::kBadKey, "That is not a valid key number, please try again."},
    {GPIInputStr::kListen, "Listen"},
    {GPIInputStr::kOn, "On"},
    {GPIInputStr::kOff, "Off"},
    {GPIInputStr::kTalk, "Talk"},
};
// Nothing refers to this object by name; it exists so that its constructor receives the table
// during static initialisation.
const StringTableRegistration kGPIInputStringsAtStartUp(kGPIInputStrings);

constexpr int kKeyNumberWidth = 3;

} // namespace

namespace GPIInputRules {

// With 4 panels of 32 keys each the limit is 128.
int MaxKeyNumber(const CIntercom& icom) { return int(icom.panelsPerPort) * int(icom.keysPerPage); }

bool ParseKeyNumber(std::string_view text, const CIntercom& icom, int& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    unsigned number = 0;
    // Parsing stops at the first character that is no digit, so "12a" ends early and is refused
    // below, as are a sign and a number too large for unsigned.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        number > unsigned(MaxKeyNumber(icom)))
        return false;
    value = int(number);
    return true;
}

// Key 7 of type 1 gives "007", a tab and the Talk text; any type but 1 or 2 gives the marker.
std::string KeyCells(int keyNumber, int keyType)
{
    std::string text = FormatZeroPadded(kKeyNumberWidth, unsigned(keyNumber));
    text += '\t';
    if (keyType == 1)
        text += StringText(GPIInputStr::kTalk);
    else if (keyType == 2)
        text += StringText(GPIInputStr::kListen);
    else
        text += char(ListMarker::SortLast);
    return text;
}

} // namespace GPIInputRules
