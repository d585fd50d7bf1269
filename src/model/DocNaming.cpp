// Item naming and the small queries the views use next to the names.

#include "model/DocNaming.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "model/PartyLine.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"
#include "resources/DimTable.h"
#include "resources/IFBSpecialList.h"
#include "resources/SpecialList.h"
#include "resources/UPLDuplicateOutputs.h"
#include "resources/UPLStatement.h"
#include "resources/XptFIMap.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "ui/Utilities.h"

namespace {

// Capability bits the naming looks at besides those CIntercom names.
constexpr int kCapActiveMCQuery = 1; // several master controllers, each with its side

// The names of the kinds: long and short form (the same text where the kind
// has only one name).
struct KindName {
    // The key GetItemKindName compares. Numbers without a row, such as 8 or 10, yield an empty
    // name.
    int kind;
    const char* longName;
    const char* shortName;
};
// Searched from the top, so row order matters only if a kind is listed twice. The bus expander
// kind never reaches this table, since its name depends on the intercom. Kind 48 has an empty long
// name, which a caller can't tell from an unlisted kind.
constexpr KindName kKindNames[] = {
    {0, "Port", "PP"},
    {1, "Party Line", "PL"},
    {2, "IFB", "IFB"},
    {3, "Special List", "SL"},
    {4, "GPI Output", "RY"},
    {5, "ISO", "ISO"},
    {6, "Special Function", "SF"},
    {7, "MTX", "MTX"},
    {9, "UPL Resource", "UR"},
    {13, "Assignment Group", "AGRP"},
    {14, "IFB Special List", "IFB SL"},
    {32, "Inter-panel Dim", "DIM"},
    {33, "GPI Input", "DI"},
    {34, "Forces/Inhibits", "Forces/Inhibits"},
    {35, "Port", "PP"},
    {36, "Input/Output Gains", "Input/Output Gains"},
    {38, "Crosspoint Gains", "Crosspoint Gains"},
    {39, "Party Line Gains", "Party Line Gains"},
    {40, "Vox Settings", "Vox Settings"},
    {41, "DMT-102", "DMT-102"},
    {42, "UPL Statement", "UPL"},
    {43, "Keypanel Type", "KP Type"},
    {44, "Special List Function", "SLFN"},
    {45, "Keypanel Screen Saver", "Keypanel Screen Saver"},
    {46, "Keypanel Passwords", "Keypanel Passwords"},
    {47, "RWS-32", "RWS-32"},
    {48, "", "XC"},
    {52, "IFB Listen Destinations", "IFB AT"},
    {55, "RWS", "RWS"},
    {56, "KYB-256", "KYB"},
    {57, "Trunk Master", "TM"},
    {58, "Master Controller", "MC"},
    {59, "I/O Card", "I/O"},
    {61, "Phones", "Phones"},
    {62, "Forces/Inhibits", "Forces/Inhibits"},
    {63, "IFB Priorities", "IFBP"},
    {72, "Dalvex Passwords", "Dalvex Passwords"},
    {74, "MFL-32", "MFL-32"},
    {75, "PXB-16", "PXB-16"},
    {76, "PGM Listen Sources", "PGMLS"},
};

// The three arrays below run in parallel: entry i of the dashes and question marks is exactly as
// long as entry i of the sizes, so a new size needs a new entry in each.
constexpr const char* kDashes[] = {"----", "------", "--------"};
constexpr const char* kQuestions[] = {"????", "??????", "????????"};
constexpr int kAlphaSizes[] = {4, 6, 8};

// Alphas and aliases of all three sizes from texts[0..2].
void SetAllTexts(CSystemAlpha& alpha, const char* const texts[3], const CIntercom& icom)
{
    // Both text sets get the same texts, so a filled-in name reads the same as alpha and as alias.
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 3; ++i)
            alpha.SetText(texts[i], kAlphaSizes[i], set, 0, icom);
}

// Takes one four-character text and pads it with blanks to six and eight, so "PL07" is also stored
// as "PL07  " and "PL07    ". The caller must pass exactly four characters for the lengths to
// match the sizes.
void SetAllTexts(CSystemAlpha& alpha, const std::string& text4, const CIntercom& icom)
{
    const std::string text6 = text4 + "  ";
    const std::string text8 = text4 + "    ";
    for (int set = 0; set < 2; ++set) {
        alpha.SetText(text4, 4, set, 0, icom);
        alpha.SetText(text6, 6, set, 0, icom);
        alpha.SetText(text8, 8, set, 0, icom);
    }
}

// "%3.3d": at least three digits, after a minus sign when negative. Built
// by hand: a new document names about a thousand items this way.
std::string AtLeastThreeDigits(int number)
{
    char digits[16];
    // Widening to 64 bits before taking the absolute value keeps the smallest int from
    // overflowing.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::abs(int64_t(number)));
    const size_t count = size_t(end - digits);
    std::string text;
    if (number < 0)
        text += '-';
    // The sign is not counted as a digit: 7 gives "007", -5 gives "-005" and 1234 stays "1234".
    if (count < 3)
        text.append(3 - count, '0');
    text.append(digits, count);
    return text;
}

// The two- and one-letter default alpha prefixes of the kinds that have one.
struct DefaultPrefix {
    // Both prefix forms lead to a four-character alpha: two letters with two digits, or one letter
    // with three digits.
    int kind;
    const char* shortPrefix; // up to 99 items
    const char* longPrefix;  // more than 99 items
};
constexpr DefaultPrefix kDefaultPrefixes[] = {
    {1, "PL", "P"}, {2, "IF", "F"}, {3, "SL", "L"},  {4, "RY", "R"}, {5, "IS", "I"},
    {9, "UR", "U"}, {13, "AG", "A"}, {14, "IL", "B"},
};

// The fixed names of the special functions by number (2 to 10).
constexpr const char* kSpecialFunctionNames[] = {"AC  ", "AF  ", "AL  ", "AR  ", "AM  ",
                                                 "DIM ", "AT  ", "PPL ", "PPLI"};

} // namespace

// ---------------------------------------------------------------- free helpers

std::string GetItemKindName(int shortForm, int kind)
{
    // Handled ahead of the table because the name follows from the capabilities of the current
    // intercom.
    if (kind == ItemKind::BusExpander)
        return GetBusExpanderName(CIntercom::Current());
    for (const KindName& k : kKindNames)
        if (k.kind == kind)
            return shortForm ? k.shortName : k.longName;
    return "";
}

// The capabilities are tested in order, so KLC wins when an intercom reports both, and KLA is what
// remains when it reports neither.
std::string GetBusExpanderName(const CIntercom& icom)
{
    if (icom.HasCapability(Capability::KLCSupport))
        return "KLC";
    if (icom.HasCapability(Capability::KLBSystem))
        return "KLB";
    return "KLA";
}

// Type 5 is the only card whose name depends on the intercom. Types not listed, including 0, give
// a dash, preceded by a \x06 byte when withMarker is set; FormatItemAddress asks for that byte,
// GetItemKindNameEx does not.
std::string GetCardTypeName(int type, int withMarker, const CIntercom& icom)
{
    switch (type) {
    case 1: return "VAC-8";
    case 2: return "KLA";
    case 3: return "KLB";
    case 4: return "AES-3";
    case 5: return icom.HasCapability(Capability::DalvexIntercom) ? "LUMO-C" : "LUMO-8";
    case 6: return "VAC-16";
    case 7: return "KLC";
    case 128: return "LUMO-1";
    case 129: return "LUMO-IO";
    default: return withMarker ? std::string("\x06-") : std::string("-");
    }
}

std::string GetCardTypeName(int type, int withMarker) { return GetCardTypeName(type, withMarker, CIntercom::Current()); }

// Maps a kind to the kind whose alphas name its items. Settings kept per port, such as gains or
// vox, borrow the port's alpha, while -1 makes FindAlphaObject give up without a lookup.
int AlphaOwnerKind(int kind)
{
    switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 9: case 13: case 14:
        return kind;
    case 0: case 34: case 35: case 36: case 38: case 39: case 40: case 43: case 61: case 76:
        return ItemKind::Port;
    default:
        return -1;
    }
}

// The width of three includes a minus sign here, so -5 gives "-05", where AtLeastThreeDigits gives
// "-005".
std::string ThreeDigits(int number)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", number);
    return buffer;
}

// Item number 0 stands for no item: the number text is blank rather than "000", and the names are
// dashes.
void SetNoItemAlpha(CSystemAlpha& alpha, const CIntercom& icom)
{
    alpha.SetText("   ", 0, CSystemAlpha::kNumberTextSet, 0, icom);
    SetAllTexts(alpha, kDashes, icom);
}

// Used for cleared assignments and for local numbers beyond the item count, so these look
// different from an empty choice.
void SetUnknownItemAlpha(CSystemAlpha& alpha, const CIntercom& icom)
{
    alpha.SetText("???", 0, CSystemAlpha::kNumberTextSet, 0, icom);
    SetAllTexts(alpha, kQuestions, icom);
}

// For a local item that is in range but has no alpha object: the number stays readable while the
// names are dashes.
void SetNumberedFillAlpha(CSystemAlpha& alpha, int number, const CIntercom& icom)
{
    alpha.SetText(ThreeDigits(number), 0, CSystemAlpha::kNumberTextSet, 0, icom);
    SetAllTexts(alpha, kDashes, icom);
}

void BuildDefaultAlpha(const CIntercom& icom, int matrix, int kind, int variant, int number, CSystemAlpha& out)
{
    // The number text first (it takes the alpha size in use), then alphas and aliases.
    out.SetText(AtLeastThreeDigits(number), 0, CSystemAlpha::kNumberTextSet, 0, icom);
    // Four digits leave no room for a prefix in a four-character alpha. The number text was set
    // above, so it still shows the real number.
    if (number > 999) {
        SetAllTexts(out, kQuestions, icom);
        return;
    }
    if (kind == ItemKind::SpecialFunction) {
        // The range check protects the array index: 2 maps to entry 0 and 10 to entry 8, the last
        // one.
        if (number >= 2 && number <= 10)
            SetAllTexts(out, kSpecialFunctionNames[number - 2], icom);
        else
            SetAllTexts(out, kDashes, icom);
        return;
    }

    // Items of a trunked matrix are numbered by themselves; local ones by the
    // size of the kind, so that all items of a kind line up.
    const int reference = matrix != 0 ? number : icom.GetMaxCount(kind);
    // For local items this depends on the size of the kind and not on the number, so with 200
    // party lines even number 7 takes the one-letter prefix. On a trunked matrix 99 gives "99PL"
    // and 100 gives "100P".
    const bool longNumbers = reference > 99;
    std::string prefix;
    // Ports are not in the prefix table. They take the single letter for these three variants, so
    // port 7 is "N007" whatever the port count; other variants end up with dashes.
    if (kind == ItemKind::Port && variant >= 0 && variant <= 2) {
        prefix = "N";
    } else {
        for (const DefaultPrefix& p : kDefaultPrefixes)
            if (p.kind == kind)
                prefix = longNumbers ? p.longPrefix : p.shortPrefix;
    }
    if (prefix.empty()) {
        SetAllTexts(out, kDashes, icom);
        return;
    }
    const std::string digits = AtLeastThreeDigits(number);
    // One letter leaves room for three digits, two letters for two. The digits text has at least
    // three characters, so the substr start can't go below zero.
    const size_t keep = prefix.size() == 1 ? 3 : 2;
    const std::string tail = digits.substr(digits.size() - keep);
    // The order tells the two apart: local names start with the prefix, names of trunked matrices
    // end with it.
    SetAllTexts(out, matrix == 0 ? prefix + tail : tail + prefix, icom);
}

// ---------------------------------------------------------------- document members

int CMEROeditDoc::GetItemCount(int kind, int matrix) const
{
    // Matrix 0 is the local one, whose sizes come from the intercom; the other matrices are
    // counted by the document's own getters.
    if (matrix == 0)
        return CIntercom::Current().GetMaxCount(kind);
    switch (kind) {
    case 0: case 10: case 11: case 34: case 35: case 36: case 38: case 40: case 43: case 52: case 61: case 63:
        return GetPortCount(matrix);
    case 1: return GetPartyLineCount(matrix);
    case 2: return GetIFBCount(matrix);
    case 3: case 44: return GetSpecialListCount(matrix);
    case 4: return GetGPIOutputCount(matrix);
    case 5: return GetISOCount(matrix);
    case 6: return GetSpecialFunctionCount(matrix);
    case 9: return GetUPLResourceCount(matrix);
    case 13: return GetGroupCount(matrix);
    case 14: return GetIFBSpecialListCount(matrix);
    // Party line gains are listed per port, but only when the matrix has party lines at all.
    case 39: return GetPartyLineCount(matrix) ? GetPortCount(matrix) : 0;
    case 76: return GetPortCount(matrix) + 1;
    default: return 0;
    }
}

std::string CMEROeditDoc::GetItemKindNameEx(const KeyAssn& assignment) const
{
    const CIntercom& icom = CIntercom::Current();
    const int number = assignment.number;
    // Only an I/O card assignment with a slot number in range gets a name of its own; everything
    // else falls through to the short kind name.
    if (assignment.assnClass == ItemKind::IOCard && number >= 1 && number <= icom.numCardSlots) {
        // The card table is indexed by the slot number itself, so entry n belongs to slot n. A
        // known card type takes precedence over the slot's reserved flag.
        if (size_t(number) < m_cardTable.size() && m_cardTable[size_t(number)].cardType != 0)
            return GetCardTypeName(m_cardTable[size_t(number)].cardType, 0, icom);
        // Slots are numbered from 0 in the description.
        if (size_t(number - 1) < icom.slotReserved.size() && icom.slotReserved[size_t(number - 1)])
            return GetBusExpanderName(icom);
    }
    return ::GetItemKindName(1, assignment.assnClass);
}

// Returns null when the kind has no alphas, when the item doesn't exist or when the item found is
// not an alpha. GetItemAlpha copies the result and falls back to a generated text on null.
CSystemAlpha* CMEROeditDoc::FindAlphaObject(int kind, int number, int matrix, int variant) const
{
    const int owner = AlphaOwnerKind(kind);
    if (owner < 0)
        return nullptr;
    CAlphaSpec spec;
    spec.kind = owner;
    spec.number = number;
    spec.matrix = matrix;
    spec.variant = variant;
    return dynamic_cast<CSystemAlpha*>(FindItem(spec));
}

// Takes the number before the kind, the reverse of FindAlphaObject and GetItemDescription. Both
// are ints, so the compiler won't notice a swap.
CSystemDesc* CMEROeditDoc::FindDescObject(int number, int kind) const
{
    CDescSpec spec;
    spec.kind = kind;
    spec.number = number;
    return dynamic_cast<CSystemDesc*>(FindItem(spec));
}

void CMEROeditDoc::GetItemAlpha(int matrix, int number, int kind, int variant, CSystemAlpha& out) const
{
    const CIntercom& icom = CIntercom::Current();
    // Input alphas name ports only while the intercom uses them.
    if (variant == 1 && !icom.UsesInputAlphas())
        variant = 0;
    const int count = GetItemCount(kind, matrix);
    // Tested before the kind and the range, so number 0 means no item even for a cleared
    // assignment.
    if (number == 0) {
        SetNoItemAlpha(out, icom);
        return;
    }
    // Only local numbers are held against the count. A number beyond the count of a trunked matrix
    // goes on to the lookup and then to a default name.
    if (kind == KeyAssn::kClearedClass || (matrix == 0 && number > count)) {
        SetUnknownItemAlpha(out, icom);
        return;
    }
    // Kinds outside the known range skip the lookup and get the fallback text directly.
    if (kind >= 0 && kind <= ItemKind::kLast) {
        if (const CSystemAlpha* alpha = FindAlphaObject(kind, number, matrix, variant)) {
            out = *alpha;
            return;
        }
    }
    // Without a stored alpha, an item of a trunked matrix gets a made-up name such as "07PL", a
    // local one only its number with dashes.
    if (matrix != 0)
        MakeDefaultAlpha(matrix, kind, variant, number, out);
    else
        SetNumberedFillAlpha(out, number, icom);
}

// Follows the same order as GetItemAlpha, but for local items only. An item in range without a
// stored description gives a blank one, not an unknown one.
void CMEROeditDoc::GetItemDescription(int kind, int number, CSystemDesc& out) const
{
    if (number == 0) {
        out.SetBlank();
        return;
    }
    if (kind == KeyAssn::kClearedClass || number > CIntercom::Current().GetMaxCount(kind)) {
        out.SetUnknown();
        return;
    }
    if (const CSystemDesc* desc = FindDescObject(number, kind))
        out = *desc;
    else
        out.SetBlank();
}

void CMEROeditDoc::MakeDefaultAlpha(int matrix, int kind, int variant, int number, CSystemAlpha& out) const
{
    BuildDefaultAlpha(CIntercom::Current(), matrix, kind, variant, number, out);
}

void CMEROeditDoc::FormatMatrixAlpha(int matrix, CodePageText& out, int size, int noDefault) const
{
    const CIntercom& icom = CIntercom::Current();
    // Cleared first, so each early return below leaves an empty text and not the caller's old one.
    out = CodePageText();
    if (icom.isVirn && !icom.HasCapability(Capability::TrunkInspect))
        return;
    if (matrix < 0 || matrix > icom.maxMatrices)
        return;
    if (IsMatrixDefined(matrix)) {
        CSystemAlpha alpha;
        // Matrix numbers start at 0 but item numbers at 1, since 0 means no item; matrix 0 is
        // therefore named by MTX item 1.
        GetItemAlpha(0, matrix + 1, ItemKind::MTX, 0, alpha);
        out = alpha.GetText(size == 0 ? icom.GetAlphaSize() : size, 0);
        return;
    }
    // The local matrix gets its fixed text even when noDefault is set; that flag only suppresses
    // the numbered default of the others.
    if (matrix == 0) {
        out = CodePageText(kTextLocalMatrix);
    } else if (!noDefault) {
        char buffer[16];
        // Pads to two digits, so matrix 3 becomes "MX03".
        std::snprintf(buffer, sizeof buffer, "MX%2.2d", matrix);
        out = CodePageText(buffer);
    }
}

// Appends one address column and, with withType, the type columns to out, each closed by a tab.
// Existing text in out is kept, so callers can build a row piece by piece. The meaning of number
// depends on addressKind, and it counts from 1.
void CMEROeditDoc::FormatItemAddress(int number, int addressKind, std::string& out, int withSide,
                                     int withType) const
{
    const CIntercom& icom = CIntercom::Current();
    const int n = number - 1;
    const std::string threeDigits = ThreeDigits(number);
    std::string address = threeDigits;
    std::string type;

    switch (addressKind) {
    case 0:
    case 5: {
        if (!icom.HasCapability(kCapActiveMCQuery)) {
            type = "MC";
        } else if (withSide) {
            // The frame status entry of a controller's number tells its side.
            const int side = n >= 0 && size_t(n) < m_frameStatus.size() ? m_frameStatus[size_t(n)] : 0;
            // Address kinds 0 and 5 always name opposite sides: for status 1 kind 0 is "Left" and
            // kind 5 "Right", for status 2 the reverse. Any other status, or a number outside the
            // table, gives "?".
            const bool first = addressKind == 0;
            type = side == 1 ? (first ? "Left" : "Right") : side == 2 ? (first ? "Right" : "Left") : "?";
        } else {
            type = "n/a";
        }
        break;
    }
    case 1: {
        // Guards all the per-slot arrays of the intercom used below, which are indexed from 0.
        const bool validSlot = n >= 0 && n < kMaxSlots;
        // With several frames the address is the frame and the slot within it, both from 1: index
        // 4 of the second frame reads "2 : 005". With a single frame the plain three digits stay.
        if (icom.numFrames > 1 && validSlot) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%1.1d : %3.3d", icom.FrameOfSlot(n) + 1, icom.SlotInFrame(n) + 1);
            address = buffer;
        }
        const int cardType =
            number >= 0 && size_t(number) < m_cardTable.size() ? m_cardTable[size_t(number)].cardType : 0;
        const bool vac16 = icom.HasCapability(Capability::VAC16Support);
        // A reserved slot shows dashes instead of port ranges. The tabs inside type separate
        // columns, so both branches must emit the same number of them: one, or two with VAC-16
        // support.
        if (validSlot && icom.slotReserved[size_t(n)]) {
            type = "-\t";
            if (vac16)
                type += "-\t";
        } else {
            // The ports of the slot's first and last channels of each half.
            const auto channelPorts = [&](int first, int last) -> std::string {
                if (!validSlot)
                    return " - ";
                const uint16_t a = icom.slotChannelPort[size_t(n)][size_t(first)];
                const uint16_t b = icom.slotChannelPort[size_t(n)][size_t(last)];
                // A channel entry at or above kMaxPorts is not a port, and one such end is enough
                // to drop the whole range.
                if (a >= kMaxPorts || b >= kMaxPorts)
                    return " - ";
                // Ports are stored from 0 and shown from 1, so entries 0 and 7 read "001 - 008".
                return ThreeDigits(a + 1) + " - " + ThreeDigits(b + 1);
            };
            const int channels = validSlot ? icom.slotChannels[size_t(n)] : 0;
            type = (channels > 0 ? channelPorts(0, 7) : std::string(" - ")) + "\t";
            // The second column covers channels 8 to 15 and is filled only for a slot with more
            // than eight channels, but its tab is written either way to keep the columns aligned.
            if (vac16)
                type += (channels > 8 ? channelPorts(8, 15) : std::string(" - ")) + "\t";
        }
        type += GetCardTypeName(cardType, 1, icom);
        break;
    }
    case 2: {
        CSystemAlpha alpha;
        GetItemAlpha(0, number, ItemKind::Port, 0, alpha);
        // The address comes from the alpha's number text rather than the plain digits, so it shows
        // the same text as the port's name elsewhere, including the blanks for number 0.
        address = DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
        type = DisplayCodePageText(alpha.GetText(icom.GetAlphaSize(), 0));
        break;
    }
    case 3:
    case 10: {
        if (icom.HasCapability(Capability::SlaveRWSS)) {
            const int frames = icom.FrameCount();
            const int perFrame = icom.numPanels / frames;
            // Panels are split evenly over the frames. With 32 panels in 2 frames, number 18 has n
            // = 17 and reads "2 : 02". The test on perFrame also prevents a division by zero in
            // the next lines.
            if (perFrame > 0 && n >= 0) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.1d : %.2d", n / perFrame + 1, n % perFrame + 1);
                address = buffer;
            }
        }
        type = addressKind == 3 ? "RWS" : "RWS / DMT";
        break;
    }
    case 8:
        type = "TM";
        break;
    case 9:
        // The type column stays empty for a number past the unit count, a missing unit or one not
        // on Ethernet.
        if (const CPXB16* unit = number <= icom.numPXB16Units ? m_pxb16s.Get(number) : nullptr) {
            if (unit->ethernet)
                type = IPAddressToString(unit->address);
        }
        break;
    case 12:
        if (icom.numFrames > 1) {
            char buffer[32];
            // Numbers are taken in pairs, two to a frame: 3 reads "2 : 1" and 4 reads "2 : 2".
            std::snprintf(buffer, sizeof buffer, "%1.1d : %1.1d", (number + 1) / 2, 2 - (number % 2));
            address = buffer;
        }
        break;
    default:
        type = "????";
        break;
    }

    out += address;
    out += '\t';
    if (withType) {
        out += type;
        out += '\t';
    }
}

std::string CMEROeditDoc::GetDimTableName(int dim) const
{
    const CDimTable* table = m_dimTables.Get(dim);
    return table ? table->name : std::string();
}

void CMEROeditDoc::GetUPLStatementText(int statement, std::string& out) const
{
    // A number past the count, or a statement that doesn't exist, leaves out as it was; otherwise
    // the comment is appended to it.
    if (statement > CIntercom::Current().numUPLStatements)
        return;
    if (const CUPLStatement* s = m_uplStatements.Get(statement))
        out += s->comment;
}

int CMEROeditDoc::FindDuplicateUPLStatement(const CUPLStatement* statement, int& number) const
{
    const int count = CIntercom::Current().numUPLStatements;
    // The leading :: is needed: the member has the same name and would hide the free function that
    // does the search.
    return ::FindDuplicateUPLStatement(statement, number, count,
                                       [this, count](int n) -> const CUPLStatement* {
                                           // The range check turns any number outside 1 to count
                                           // into null, so the search never reaches entries beyond
                                           // the intercom's size.
                                           return n >= 1 && n <= count ? m_uplStatements.Get(n) : nullptr;
                                       })
               ? 1
               : 0;
}

bool CMEROeditDoc::UpdateUPLDuplicateMarks(const CBitArray& batch)
{
    // All marks are recomputed before the batch is looked at, since a changed statement can also
    // alter the marks of others.
    MarkUPLDuplicateOutputs(m_uplDuplicateMarks, [this](int n) -> const CUPLStatement* {
        return m_uplStatements.Get(n);
    });
    bool conflict = false;
    // Bit n stands for statement n + 1, in the batch as in the marks. The loop ends at the first
    // conflict, as one is enough for the result.
    for (int bit = batch.FindNextSet(0); bit >= 0 && !conflict; bit = batch.FindNextSet(bit + 1))
        conflict = m_uplDuplicateMarks.GetAt(bit);
    // The flag limits this to one warning until it is armed again. The return value reports the
    // conflict whether or not a warning goes out.
    if (conflict && m_uplWarningArmed) {
        m_uplWarningArmed = false;
        PostUPLDuplicateWarning();
    }
    return conflict;
}

bool CMEROeditDoc::UpdateUPLDuplicateMark(int statement)
{
    // Just large enough for the one bit: statement 5 needs 5 bits and sets bit 4. The max keeps a
    // negative number from becoming the size.
    CBitArray batch(std::max(statement, 0));
    batch.SetAt(statement - 1, true);
    return UpdateUPLDuplicateMarks(batch);
}

void CMEROeditDoc::PostUPLDuplicateWarning() noexcept
{
    // Set before anything can go wrong and cleared only once Post has returned, so a missing main
    // window or a failed allocation both leave the warning held for later.
    m_uplWarningHeld = true;
    MessageTarget* main = m_shell ? m_shell->MainWindow() : nullptr;
    if (!main)
        return;
    // The document swap posts a held warning and must not fail: a warning
    // that cannot be posted stays held.
    try {
        main->Post(Msg::UplDuplicateWarning, 1, 0);
        m_uplWarningHeld = false;
    } catch (const std::bad_alloc&) {
    }
}

void CMEROeditDoc::SetXptInhibited(int userEdit, int outputPort, int input)
{
    // The map of the input port holds the output as its element.
    CXptFIMap* map = GetXptMapOfInput(input);
    if (!map || outputPort < 1 || outputPort > CIntercom::Current().numPorts)
        return;
    // An inhibit already in place is left alone, so setting it again doesn't alter how it was
    // recorded.
    if (map->IsInhibited(outputPort))
        return;
    // An automatic change must not override a crosspoint already marked as changed; only a user
    // edit may do that.
    if (!userEdit && map->IsChanged(outputPort))
        return;
    map->SetInhibited(outputPort, userEdit);
}

// ---------------------------------------------------------------- membership and marks

int CMEROeditDoc::IsMember(int list, int member, int listKind, int trunk) const
{
    switch (listKind) {
    case ItemKind::PartyLine: {
        const CPartyLine* pl = m_partyLines.Get(list);
        // The party line's second argument is the inverse of trunk: 0 for a trunk query and 1 for
        // a local one.
        return pl && pl->IsMember(member, trunk ? 0 : 1) ? 1 : 0;
    }
    case ItemKind::SpecialList: return IsSpecialListMember(list, member);
    case ItemKind::IFBSpecialList: return IsIFBSpecialListMember(list, member);
    case ItemKind::InterPanelDim: return IsDimTableMember(list, member);
    default: return 0;
    }
}

// Takes the member before the list, the reverse of IsMember and of the functions it calls. All are
// ints, so a swapped call still compiles.
int CMEROeditDoc::IsMemberChanged(int member, int list, int listKind) const
{
    switch (listKind) {
    case ItemKind::PartyLine: return IsPartyLineMemberChanged(list, member);
    case ItemKind::SpecialList: return IsSpecialListMemberChanged(list, member);
    case ItemKind::IFBSpecialList: return IsIFBSpecialListMemberChanged(list, member);
    case ItemKind::InterPanelDim: return IsDimTableMemberChanged(list, member);
    default: return 0;
    }
}

// As in the similar queries below, a list that doesn't exist has no members and answers 0 instead
// of failing.
int CMEROeditDoc::IsSpecialListMember(int list, int member) const
{
    const CSpecialList* l = m_specialLists.Get(list);
    return l && l->IsMember(member) ? 1 : 0;
}

int CMEROeditDoc::IsIFBSpecialListMember(int list, int member) const
{
    const CIFBSpecialList* l = m_ifbSpecialLists.Get(list);
    return l && l->IsMember(member) ? 1 : 0;
}

int CMEROeditDoc::IsDimTableMember(int list, int member) const
{
    const CDimTable* l = m_dimTables.Get(list);
    return l && l->IsMember(member) ? 1 : 0;
}

int CMEROeditDoc::IsSpecialListMemberChanged(int list, int member) const
{
    const CSpecialList* l = m_specialLists.Get(list);
    return l && l->IsMemberChanged(member) ? 1 : 0;
}

int CMEROeditDoc::IsIFBSpecialListMemberChanged(int list, int member) const
{
    const CIFBSpecialList* l = m_ifbSpecialLists.Get(list);
    return l && l->IsMemberChanged(member) ? 1 : 0;
}

int CMEROeditDoc::IsDimTableMemberChanged(int list, int member) const
{
    const CDimTable* l = m_dimTables.Get(list);
    return l && l->IsMemberChanged(member) ? 1 : 0;
}

int CMEROeditDoc::IsPartyLineMemberChanged(int list, int member) const
{
    const CPartyLine* pl = m_partyLines.Get(list);
    return pl && pl->IsMemberChanged(member) ? 1 : 0;
}

int CMEROeditDoc::IsInAnySpecialList(int member) const
{
    const int count = CIntercom::Current().numSpecialLists;
    // Lists count from 1 up to and including the count. The search stops at the first list holding
    // the member.
    for (int list = 1; list <= count; ++list)
        if (IsSpecialListMember(list, member))
            return 1;
    return 0;
}

int CMEROeditDoc::IsMatrixDefined(int matrix) const
{
    // The upper bound is inclusive because bit 0 belongs to the local matrix; the matrix number is
    // the bit index, without the shift used for statements.
    if (matrix < 0 || matrix > CIntercom::Current().maxMatrices)
        return 0;
    return m_definedMatrices.GetAt(matrix) ? 1 : 0;
}

int CMEROeditDoc::IsUPLStatementBitSet(int statement) const
{
    if (statement < 1 || statement > CIntercom::Current().numUPLStatements)
        return 0;
    // Reads the marks as UpdateUPLDuplicateMarks last left them, without recomputing. Statements
    // count from 1 and bits from 0, hence the shift.
    return m_uplDuplicateMarks.GetAt(statement - 1) ? 1 : 0;
}

// Same range and shift as IsUPLStatementBitSet, but reads the separate statement states, which the
// duplicate check above doesn't touch.
int CMEROeditDoc::IsUPLStatementBitSetB(int statement) const
{
    if (statement < 1 || statement > CIntercom::Current().numUPLStatements)
        return 0;
    return m_uplStatementStates.GetAt(statement - 1) ? 1 : 0;
}
