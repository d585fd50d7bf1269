/*
 * Puts the English texts of the list views into the shared string table and translates a
 * multi-page view kind into the number of its name text. The function returns just a number, so
 * the caller still has to look the text up.
 */
#include "ui/ListViewStrings.h"

#include <iterator>

#include "ui/UiStrings.h"

namespace {

const StringEntry kListViewStrings[] = {
    {ListStr::NoRowSelected, "You have not selected a list box iterm.  No action has been taken."},
    {ListStr::UndoPasteSpecial, "Undo Paste Special"},
    {ListStr::PageNumber, "Page %1"},
    {ListStr::LocalScroll, "LC"},
    {ListStr::TrunkScroll, "TK"},
    {ListStr::ProgramScroll, "QV"},
    {ListStr::FirmwareRestricted, "Firmware download is restricted."},
    {ListStr::FirmwareDownload, "Firmware Download"},
    {ListStr::KindMC, "MC"},
    {ListStr::KindSlot, "Slot"},
    {ListStr::KindPort, "Port"},
    {ListStr::KindRWS, "RWS"},
    {ListStr::KindStandbyMC, "Stdby MC"},
    {ListStr::KindQR, "QR"},
    {ListStr::KindKYB, "KYB"},
    {ListStr::KindRWSDMT, "RWS / DMT"},
    {ListStr::KindXC, "XC"},
    {ListStr::NotKnown, "String Resource Not Known"},
};
// Built during static initialisation, after the table above it because both stand in this order in
// one source file.
const StringTableRegistration kListViewStringsAtStartUp(kListViewStrings);

} // namespace

int MultiListKindNameId(int viewKind)
{
    // The kinds have gaps: 4, 6, 7 and 11 give NotKnown, as does a negative number.
    switch (viewKind) {
    case 0: return ListStr::KindMC;
    case 1: return ListStr::KindSlot;
    case 2: return ListStr::KindPort;
    case 3: return ListStr::KindRWS;
    case 5: return ListStr::KindStandbyMC;
    case 8: return ListStr::KindQR;
    case 9: return ListStr::KindKYB;
    case 10: return ListStr::KindRWSDMT;
    case 12: return ListStr::KindXC;
    default: return ListStr::NotKnown;
    }
}
