/*
 * Determines the choices a key assignment chooser offers and the text an assignment is shown with.
 * IsCategoryOffered filters the rows of the category table by capability, item count, matrix and
 * chooser mode, and IsSpecialFunctionOffered narrows the special functions by mode or by the key's
 * side and level. FindTypeAheadRow finds a row from typed letters, and AssignmentSearchText
 * formats one assignment. The choosers' memories are function statics, which last as long as the
 * program.
 */
#include "keypanel/KeyAssnSelect.h"

#include <cctype>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/Matrix.h"
#include "model/MEROeditDoc.h"
#include "ui/UiStrings.h"

const std::array<AssnCategory, kAssnCategoryCount> kAssnCategories = {{
    {0, 4451, -1},
    {1, 4452, -1},
    {2, 4453, -1},
    {14, 5205, 75},
    {3, 4454, -1},
    {4, 4455, -1},
    {5, 4456, -1},
    {9, 4472, 22},
    {kPhoneKind, 4569, 19},
    {6, 4466, -1},
    {kAnyAssignmentKind, 4525, -1},
}};

namespace {

constexpr int kSfEmpty = 1, kSfAC = 2, kSfDIM = 7, kSfListenOnly = 8, kSfPPL = 9, kSfPPLI = 10;
// Index of the kind 6 row in kAssnCategories; it has to follow when rows above that one are added,
// removed or reordered.
constexpr int kRowSpecialFunctions = 9;

const StringEntry kStrings[] = {
    {4451, "Ports"},
    {4452, "Party Lines"},
    {4453, "IFBs"},
    {5205, "IFB Special Lists"},
    {4454, "Special Lists"},
    {4455, "GPI Outputs"},
    {4456, "ISOs"},
    {4472, "UPL Resources"},
    {4569, "Phones"},
    {4466, "Special Functions"},
    {AssnSelStr::AnyAssignment, "Any Assignment"},
    {AssnSelStr::TypeHeading, "Type"},
    {AssnSelStr::AlphaHeading, "Alpha"},
    {AssnSelStr::PortHeading, "Port"},
    {AssnSelStr::Done, "Do&ne"},
    {AssnSelStr::SearchTitle, "Search For Key Assignment"},
    {AssnSelStr::SelectTitle, "Select Key Assignment"},
    {AssnSelStr::Less, "<< Less"},
    {AssnSelStr::More, "More >>"},
    {AssnSelStr::SearchFor, "Search for:"},
    {AssnSelStr::SelectLabel, "Select key assignment:"},
    {AssnSelStr::ReplaceWith, "Replace with:"},
    {AssnSelStr::SearchButton, "&Search"},
    {AssnSelStr::SelectButton, "&Select"},
    {AssnSelStr::AddButton, "&Add"},
    {AssnSelStr::Searching, "Search Status: Searching..."},
    {AssnSelStr::SearchDone, "Search Status: Done"},
    {AssnSelStr::SearchFailed, "Search Status: Failed"},
    {AssnSelStr::KeypanelsRestricted, "Access to the keypanels view is restricted."},
};
const StringTableRegistration kStringsAtStartUp(kStrings);

// A negative capability means the row has no condition; others are asked of the current intercom.
bool Has(int capability) { return capability < 0 || CIntercom::Current().HasCapability(capability); }

} // namespace

std::string AssnSelectString(int id)
{
    return TableText(kStrings, id);
}

// The reference leads to a static slot, so what a caller changes is still there at the next call.
// Talk and listen have separate slots.
AssnSelectMemory& KeypanelChooserMemory(bool talk)
{
    static std::array<AssnSelectMemory, 2> memory;
    return memory[talk ? 0 : 1];
}

AssnSelectMemory& PanelChooserMemory(bool firstSet)
{
    static std::array<AssnSelectMemory, 2> memory;
    return memory[firstSet ? 0 : 1];
}

AssnSelectMemory& SearchChooserMemory(int slot)
{
    static std::array<AssnSelectMemory, 2> memory;
    return memory[slot == 0 ? 0 : 1];
}

// The listed kinds are counted and looked up as ports. A phone row can thus pass the item count on
// ports alone, which is why IsCategoryOffered also tests anyPhone.
int AssignableClassOf(int kind)
{
    switch (kind) {
    case kPhoneKind:
    case 34:
    case 38:
    case 39:
    case 76: return ItemKind::Port;
    default: return kind;
    }
}

bool IsCategoryOffered(int row, const CategoryOffer& offer, const CMEROeditDoc& doc)
{
    if (row < 0 || row >= kAssnCategoryCount)
        return false;
    const AssnCategory& category = kAssnCategories[size_t(row)];
    const int kind = category.kind;
    if (!Has(category.capability))
        return false;
    // The wildcard row is offered only for slot 0 of a search, on matrix 0 and with the replace
    // part hidden.
    if (kind == kAnyAssignmentKind &&
        (offer.mode != AssnSelectMode::SearchReplace || offer.slot != 0 || offer.matrix != 0 || offer.replaceShown))
        return false;
    if (offer.mode == AssnSelectMode::AddMembers && row == kRowSpecialFunctions)
        return false;
    if (offer.matrix != 0 && kind != kAnyAssignmentKind) {
        const CMatrix* matrix = doc.GetMatrix(offer.matrix);
        if (!matrix || CMatrix::SlotOfKind(AssignableClassOf(kind)) < 0)
            return false;
    }
    if (kind != kAnyAssignmentKind && doc.GetItemCount(AssignableClassOf(kind), offer.matrix) < 1)
        return false;
    if (kind == kPhoneKind && (offer.matrix != 0 || !offer.phoneSupport || !offer.anyPhone))
        return false;
    // Special functions stay in the panel modes for the sake of the empty function, the only one
    // IsSpecialFunctionOffered passes there.
    if (offer.mode == AssnSelectMode::PanelPorts || offer.mode == AssnSelectMode::PanelPorts2)
        return kind == ItemKind::Port || kind == ItemKind::SpecialFunction;
    if (offer.mode == AssnSelectMode::PanelIfbs)
        return kind == ItemKind::IFB || kind == ItemKind::SpecialFunction;
    return true;
}

bool IsSpecialFunctionOffered(int n, const SpecialFunctionOffer& offer)
{
    switch (offer.mode) {
    case AssnSelectMode::SearchReplace:
        if (offer.slot == 0)
            return n != kSfEmpty;
        // With AC or DIM in slot 0, only the empty function passes as its replacement; with PPL
        // there, every function but AC and DIM does.
        if (n == kSfAC || n == kSfDIM)
            return false;
        // Only the empty key replaces the AC or DIM function.
        if (offer.slot0.assnClass == ItemKind::SpecialFunction &&
            (offer.slot0.number == kSfAC || offer.slot0.number == kSfDIM))
            return n == kSfEmpty;
        return true;
    case AssnSelectMode::PanelPorts:
    case AssnSelectMode::PanelIfbs:
    case AssnSelectMode::PanelPorts2: return n == kSfEmpty;
    default: break;
    }
    if (!offer.talk)
        return n != kSfAC && n != kSfDIM && n != kSfPPL && n != kSfPPLI && (n != kSfListenOnly || offer.cap44);
    if (n != kSfEmpty && n != kSfAC && n != kSfDIM && n != kSfPPL && n != kSfPPLI)
        return false;
    // AC needs level 0 and a key other than the first, DIM needs level 1 with a port below it, so
    // no level offers both.
    if (n == kSfAC)
        return offer.level == 0 && offer.key != 0;
    if (n == kSfDIM)
        return offer.level == 1 && offer.levelZeroTalkIsPort;
    if (n == kSfPPL || n == kSfPPLI)
        return offer.cap78;
    return true;
}

// Compares prefixes without regard to case and returns the first hit: "pl" against "AB", "PL01",
// "PL02" gives row 1. Empty input or no match gives -1.
int FindTypeAheadRow(const std::vector<std::string>& texts, const std::string& typed)
{
    if (typed.empty())
        return -1;
    for (size_t row = 0; row < texts.size(); ++row) {
        const std::string& text = texts[row];
        if (text.size() < typed.size())
            continue;
        bool same = true;
        // The casts keep bytes above 127 from reaching std::toupper as negative values, for which
        // its behaviour is undefined.
        for (size_t i = 0; i < typed.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(text[i])) ==
                   std::toupper(static_cast<unsigned char>(typed[i]));
        if (same)
            return int(row);
    }
    return -1;
}

std::string AssignmentSearchText(const CMEROeditDoc& doc, const KeyAssn& assn, bool anyAllowed)
{
    if (anyAllowed && assn.IsEmpty())
        return AssnSelectString(AssnSelStr::AnyAssignment);
    CodePageText matrix;
    doc.FormatMatrixAlpha(assn.intercom, matrix, 0, 0);
    // Laid out in stored bytes, then shown whole.
    std::string text = std::move(matrix).RawBytes();
    switch (assn.assnClass) {
    case 0: text += ":PP:"; break;
    case 1: text += ":PL:"; break;
    case 2: text += ":IFB:"; break;
    case 3: text += ":SL:"; break;
    case 4: text += ":RY:"; break;
    case 5: text += ":ISO:"; break;
    case 6: text += ":SF:"; break;
    case 9: text += ":UR:"; break;
    case 14: text += ":IFB SL:"; break;
    default: text += ":UNK:"; break;
    }
    CSystemAlpha alpha;
    doc.GetItemAlpha(assn.intercom, assn.number, assn.assnClass, 0, alpha);
    const int size = CIntercom::Current().GetAlphaSize();
    std::string number = alpha.GetText(0, CSystemAlpha::kNumberTextSet).RawBytes();
    // For all-blank text find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    number.erase(number.find_last_not_of(' ') + 1);
    // The alpha comes first, then matrix, class mark and number in brackets: alpha "OPS1", matrix
    // text "M1", class 1 and number text "12" give "OPS1 [M1:PL:12]".
    return DisplayCodePageText(alpha.GetText(size, 0).RawBytes() + " [" + text + number + "]");
}
