#pragma once
// Duplicate alphas: which alphas of two items are equal (a flag word per
// item), the list lines of the warning, and the warning dialog the GUI
// registers. The document's scan and check (MEROeditDoc.h) build on these.

#include <cstdint>
#include <string>
#include <vector>

class CIntercom;
class CSystemAlpha;
class CSystemDesc;
struct AlphaPreferences;

// Conflict flags of one item (and of the alpha being checked).
namespace DupFlag {
constexpr uint16_t Main4 = 0x0001, Main6 = 0x0002, Main8 = 0x0004;
constexpr uint16_t MainAny = 0x000F; // main alpha equal in the size in use
constexpr uint16_t Input4 = 0x0010, Input6 = 0x0020, Input8 = 0x0040;
constexpr uint16_t InputAny = 0x00F0;
constexpr uint16_t Alias4 = 0x0100, Alias6 = 0x0200, Alias8 = 0x0400;
constexpr uint16_t AliasAny = 0x0F00;
constexpr uint16_t Lookup = 0x8000;
} // namespace DupFlag

// Texts of the warning.
constexpr int kStrDuplicateAlphaMessage = 4687;
constexpr const char* kTextDuplicateAlphaMessage =
    "This alpha conflicts with the following existing alphas.\nSelect Save Alpha to keep the changes made to this "
    "alpha,\nor select Cancel to abort the changes and re-edit the alpha.";
constexpr int kStrPressF1 = 4688;
constexpr const char* kTextPressF1 = "Press F1 for Help.";
// Column markers the warning's list draws: a conflicting alpha, a conflicting alias.
constexpr char kConflictingAlphaMark = '\x02';
constexpr char kConflictingAliasMark = '\x01';

// How much is compared, from the user's alpha preferences and the intercom.
struct DuplicateAlphaSettings {
    bool allSizes = false;       // the three sizes one by one (ShowAllSizes, capabilities 53 and 57)
    bool aliases = false;        // aliases too (EnableTrunkingSupport)
    bool allAliasSizes = false;  // aliases and list columns in all sizes (ShowAllSizes, capability 53)
    int preferredSize = 4;       // the alpha size in use

    static DuplicateAlphaSettings From(const CIntercom& icom, const AlphaPreferences& prefs);
    static DuplicateAlphaSettings Current();
};

// Compares the alpha being checked (alpha set checkedVariant: 0 main, 1
// input, 2 lookup) with a scanned item's alpha (set scanVariant). Answers
// the item's flags (its group chosen by scanVariant) and adds the same
// matches to accumulated (its group chosen by checkedVariant). Trailing
// blanks count: the padded texts are compared as they stand.
uint16_t CompareAlphasForDuplicate(const CSystemAlpha& checked, int checkedVariant, const CSystemAlpha& scanned,
                                   int scanVariant, const DuplicateAlphaSettings& settings, uint16_t& accumulated);

// One list line of the warning: kind, number, alphas (markers where flags
// say they conflict), aliases, description; columns separated by tabs. A
// null alpha gives empty columns, a null description an empty one.
void FormatAlphaLine(int kind, int number, const CSystemAlpha* mainAlpha, const CSystemAlpha* inputAlpha,
                     const CSystemAlpha* lookupAlpha, const CSystemDesc* description, uint16_t flags,
                     std::string& out, const DuplicateAlphaSettings& settings, const CIntercom& icom);
void FormatAlphaLine(int kind, int number, const CSystemAlpha* mainAlpha, const CSystemAlpha* inputAlpha,
                     const CSystemAlpha* lookupAlpha, const CSystemDesc* description, uint16_t flags,
                     std::string& out);

// One conflicting item of the warning.
struct DuplicateAlphaEntry {
    uint32_t key = 0;   // (item number << 16) | kind
    uint16_t flags = 0; // what conflicts
    std::string line;   // FormatItemLine of the item
};

// The "Duplicate Alphas" warning dialog: the checked item's line, one entry
// per conflicting item, and the message. Answers the dialog's end code: 1
// (OK) keeps the alpha, anything else goes back to editing.
class DuplicateAlphaWarning {
public:
    virtual ~DuplicateAlphaWarning() = default;
    virtual int Show(const std::string& firstLine, const std::vector<DuplicateAlphaEntry>& entries,
                     const std::string& message) = 0;
};

// Registers the warning (nullptr: none); returns the previous one. Without
// one the message is asked through the user prompt with OK and Cancel.
DuplicateAlphaWarning* SetDuplicateAlphaWarning(DuplicateAlphaWarning* warning);
