/*
 * Copies, compares and names places in the user interface. Both copy operations share CopyPlace
 * and then add their own extra fields, so a copy is deliberately partial.
 */
#include "ui/Context.h"

void CContext::CopyPlace(const CContext& other)
{
    viewKind = other.viewKind;
    kind = other.kind;
    item = other.item;
    item2 = other.item2;
    word5 = other.word5;
    subIndex = other.subIndex;
    word7 = other.word7;
    flags = other.flags;
    word9 = other.word9;
}

// Members not assigned here keep their default initializers. A new field is therefore lost in
// copies until it is added here or in CopyPlace.
CContext::CContext(const CContext& other)
{
    CopyPlace(other);
    word11 = other.word11;
    keyB = other.keyB;
}

CContext& CContext::operator=(const CContext& other)
{
    if (this == &other)
        return *this;
    // Unlike the copy constructor, this leaves word11 alone; the target also keeps its own block,
    // key A, selection and assnSelected.
    CopyPlace(other);
    keyB = other.keyB;
    return *this;
}

bool CContext::IsSamePlace(const CContext& other) const
{
    return viewKind == other.viewKind && kind == other.kind && item == other.item &&
           item2 == other.item2 && subIndex == other.subIndex;
}

std::string CContext::GetCaption(const std::function<std::string(int kind)>& kindName) const
{
    // Item 0 falls back to the second number: item 0 with item2 4 gives "#4".
    const int number = item != 0 ? item : item2;
    // Runs for every view kind, so kindName must be callable even where the caption is fixed.
    const std::string numbered = kindName(kind) + " #" + std::to_string(unsigned(number));
    switch (viewKind) {
    case 3: case 21: case 38:
        return kindName(kind);
    case 6: case 11: case 14: case 15: case 17:
        return "";
    case 12: case 13:
        return numbered + " Alpha";
    case 18:
        switch (kind) {
        case 0: return "Master Controller Status";
        case 1: return "I/O Card Status";
        case 2: return "Port Status";
        case 3: return "RWS Status";
        case 5: return "Standby Master Controller Status";
        case 8: return "Trunk Master Status";
        case 9: return "KYB Status";
        case 10: return "RWS and DMT Status";
        case 12: return "Crosspoint Controller Status";
        default: return "String Resource Not Known";
        }
    case 19:
        switch (kind) {
        case 0: return "Master Controller Version Information";
        case 1: return "I/O Card Version Information";
        case 2: return "Keypanel Version Information";
        default: return "String Resource Not Known";
        }
    case 20: return "Examine Memory";
    case 30: return "KLB Link Status";
    case 31: return "Remote Intercom Status";
    case 32: return "Trunk Inspection";
    case 33: return "Log View";
    case 34: return "Debug Terminal";
    default:
        // Kinds above 41 have no caption; the rest not listed above get the numbered name.
        return viewKind > 41 ? std::string() : numbered;
    }
}
