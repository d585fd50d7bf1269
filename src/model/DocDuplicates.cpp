// Duplicate alpha detection: the comparison, the list lines and the check
// the alpha editor runs before it stores an alpha.

#include "model/DocDuplicates.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "icom/ItemKind.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"

namespace {

// SizeFlag and the column code shift a flag by the index into this array, so the order 4, 6, 8 has
// to match the bit order Main4, Main6, Main8.
constexpr int kSizes[] = {4, 6, 8};

// The kinds whose items have alphas, in the order the check scans them.
constexpr int kAlphaKinds[] = {0, 1, 2, 3, 4, 5, 6, 9, 13, 14};
// Alpha sets of a port: main, input, lookup.
constexpr int kPortVariants = 3;

// The pointer is borrowed and not deleted here, so a registered dialog has to be replaced, or
// nullptr registered, before it is destroyed.
DuplicateAlphaWarning* g_warning = nullptr; // window thread only

// The flag of one size (index 0..2) in the group of an alpha set.
uint16_t SizeFlag(int variant, int sizeIndex)
{
    // The shift walks up the bits of the group: variant 1 with sizeIndex 2 gives 0x0010 << 2 =
    // 0x0040, which is Input8.
    switch (variant) {
    case 1: return uint16_t(DupFlag::Input4 << sizeIndex);
    case 2: return sizeIndex == 0 ? DupFlag::Lookup : 0; // lookup alphas are 4 characters
    default: return uint16_t(DupFlag::Main4 << sizeIndex);
    }
}

// The flags of a match in the size in use.
uint16_t AnySizeFlags(int variant)
{
    // The input and main masks fill their whole nibble, so both a test for one size's bit and a
    // test for the group find the match.
    switch (variant) {
    case 1: return DupFlag::InputAny;
    case 2: return DupFlag::Lookup;
    default: return DupFlag::MainAny;
    }
}

void AddColumn(std::string& out, const std::string& column)
{
    // The tab goes before the column, so an empty text still takes up its place and later columns
    // stay aligned.
    out += '\t';
    out += column;
}

// The stored text as the list shows it, after its marker; the marker is a
// control character the text itself may not bring in.
std::string Marked(bool conflicting, char marker, const CodePageText& stored)
{
    const std::string shown = DisplayCodePageText(stored);
    return conflicting ? std::string(1, marker) + shown : shown;
}

// Alpha columns of one alpha set: three sizes, or the size in use.
void AddAlphaColumns(std::string& out, const CSystemAlpha* alpha, int set, uint16_t flags, bool allSizes,
                     uint16_t firstSizeFlag, uint16_t anyFlags, int preferredSize, char marker)
{
    // A null alpha adds as many empty columns as a real one would. The flag shifts with the size:
    // from Alias4 (0x0100), index 1 tests 0x0200, which is Alias6.
    if (allSizes) {
        for (int i = 0; i < 3; ++i) {
            const bool conflict = (flags & uint16_t(firstSizeFlag << i)) != 0;
            AddColumn(out, alpha ? Marked(conflict, marker, alpha->GetText(kSizes[i], set)) : std::string());
        }
    } else {
        // Testing the whole group marks the column both for an Any mask and for the bit of a
        // single size.
        AddColumn(out, alpha ? Marked((flags & anyFlags) != 0, marker, alpha->GetText(preferredSize, set))
                             : std::string());
    }
}

} // namespace

// ---------------------------------------------------------------- settings and comparison

DuplicateAlphaSettings DuplicateAlphaSettings::From(const CIntercom& icom, const AlphaPreferences& prefs)
{
    DuplicateAlphaSettings s;
    const bool sizesConfigurable = icom.HasCapability(Capability::AlphaSizeConfiguration);
    // This needs one capability more than allAliasSizes, so allSizes implies allAliasSizes but not
    // the reverse. FormatAlphaLine relies on that when it tests allAliasSizes alone to drop the
    // description.
    s.allSizes =
        prefs.ShowAllSizes && sizesConfigurable && icom.HasCapability(Capability::KeypanelMultipleAlphaSizes);
    s.aliases = prefs.EnableTrunkingSupport;
    s.allAliasSizes = prefs.ShowAllSizes && sizesConfigurable;
    s.preferredSize = icom.GetAlphaSize();
    return s;
}

DuplicateAlphaSettings DuplicateAlphaSettings::Current()
{
    // The settings are read anew on each call, so a changed preference takes effect at the next
    // scan or line.
    return From(CIntercom::Current(), CurrentAlphaPreferences());
}

uint16_t CompareAlphasForDuplicate(const CSystemAlpha& checked, int checkedVariant, const CSystemAlpha& scanned,
                                   int scanVariant, const DuplicateAlphaSettings& settings, uint16_t& accumulated)
{
    // The result starts at 0 for this pair, while accumulated is only added to. The caller has to
    // zero it once before the first comparison, not between comparisons.
    uint16_t item = 0;
    if (settings.allSizes) {
        for (int i = 0; i < 3; ++i) {
            // The variants do not choose the text that is compared, only the flag group that
            // records a match. A main alpha equal to a scanned input alpha in size 6 gives the
            // item 0x0020 (Input6) and accumulated 0x0002 (Main6).
            if (CSystemAlpha::CompareText(checked, scanned, 0, kSizes[i])) {
                item |= SizeFlag(scanVariant, i);
                accumulated |= SizeFlag(checkedVariant, i);
            }
        }
    } else if (CSystemAlpha::CompareText(checked, scanned, 0, settings.preferredSize)) {
        item |= AnySizeFlags(scanVariant);
        accumulated |= AnySizeFlags(checkedVariant);
    }

    // Aliases belong to the main alphas only.
    if (settings.aliases && checkedVariant == 0 && scanVariant == 0) {
        for (int i = 0; i < 3; ++i) {
            // With one alias size compared, the match still gets that size's own bit. A preferred
            // size of 6 records 0x0200, and the single alias column is marked because its test
            // uses AliasAny.
            if (!settings.allAliasSizes && kSizes[i] != settings.preferredSize)
                continue;
            if (CSystemAlpha::CompareText(checked, scanned, 1, kSizes[i])) {
                const uint16_t bit = uint16_t(DupFlag::Alias4 << i);
                item |= bit;
                accumulated |= bit;
            }
        }
    }
    return item;
}

// ---------------------------------------------------------------- list lines

void FormatAlphaLine(int kind, int number, const CSystemAlpha* mainAlpha, const CSystemAlpha* inputAlpha,
                     const CSystemAlpha* lookupAlpha, const CSystemDesc* description, uint16_t flags,
                     std::string& out, const DuplicateAlphaSettings& settings, const CIntercom& icom)
{
    // The assignment discards what out held, so CheckDuplicateAlphas can format an entry's line
    // again into the same string.
    out = GetItemKindName(1, kind);
    char buffer[16] = "";
    // Numbers are padded to three digits, so 7 becomes 007. A number above 1023 leaves the buffer
    // empty, and the column stays blank but present.
    if (number <= 1023)
        std::snprintf(buffer, sizeof buffer, "%3.3d", number);
    AddColumn(out, buffer);

    const int size = settings.preferredSize;
    AddAlphaColumns(out, mainAlpha, 0, flags, settings.allSizes, DupFlag::Main4, DupFlag::MainAny, size,
                    kConflictingAlphaMark);
    // Which columns exist depends on the intercom and the settings, not on the item. An item
    // without input alphas still gets its empty columns, so the lines of one list match up.
    if (icom.UsesInputAlphas())
        AddAlphaColumns(out, inputAlpha, 0, flags, settings.allSizes, DupFlag::Input4, DupFlag::InputAny, size,
                        kConflictingAlphaMark);
    if (icom.UsesLookupAlphas())
        AddColumn(out, lookupAlpha ? Marked((flags & DupFlag::Lookup) != 0, kConflictingAlphaMark,
                                            lookupAlpha->GetText(4, 0))
                                   : std::string());
    // Aliases are text set 1 of the main alpha object, and their column count follows
    // allAliasSizes rather than allSizes.
    if (settings.aliases)
        AddAlphaColumns(out, mainAlpha, 1, flags, settings.allAliasSizes, DupFlag::Alias4, DupFlag::AliasAny, size,
                        kConflictingAliasMark);
    // A list with every alpha size has no room left for the description.
    if (!settings.allAliasSizes)
        AddColumn(out, description ? DisplayCodePageText(description->GetText()) : std::string());
}

void FormatAlphaLine(int kind, int number, const CSystemAlpha* mainAlpha, const CSystemAlpha* inputAlpha,
                     const CSystemAlpha* lookupAlpha, const CSystemDesc* description, uint16_t flags,
                     std::string& out)
{
    FormatAlphaLine(kind, number, mainAlpha, inputAlpha, lookupAlpha, description, flags, out,
                    DuplicateAlphaSettings::Current(), CIntercom::Current());
}

DuplicateAlphaWarning* SetDuplicateAlphaWarning(DuplicateAlphaWarning* warning)
{
    // Handing back the previous dialog lets a caller restore it when its own goes away.
    DuplicateAlphaWarning* previous = g_warning;
    g_warning = warning;
    return previous;
}

// ---------------------------------------------------------------- document members

int CMEROeditDoc::FindDuplicateAlphas(const CSystemAlpha& alpha, int kind, int number, int variant,
                                      uint16_t& accumulated, int scanKind, int scanVariant, CBitArray* foundSet,
                                      std::vector<uint16_t>* foundFlags, int start) const
{
    // One copy serves the whole scan, so every item is compared under the same rules.
    const DuplicateAlphaSettings settings = DuplicateAlphaSettings::Current();
    const int count = CIntercom::Current().GetMaxCount(scanKind);
    int found = 0;
    // Item numbers count from 1, so a smaller start is raised to 1. A start beyond count answers 0
    // without comparing anything.
    for (int n = std::max(start, 1); n <= count; ++n) {
        // The item being checked never conflicts with itself, whichever of its alpha sets.
        if (n == number && scanKind == kind)
            continue;
        const CSystemAlpha* other = FindAlphaObject(scanKind, n, 0, scanVariant);
        if (!other)
            continue;
        const uint16_t flags = CompareAlphasForDuplicate(alpha, variant, *other, scanVariant, settings, accumulated);
        if (flags == 0)
            continue;
        // The vector grows only as far as the latest match: a first match at item 5 makes five
        // elements, the first four 0. Readers must check the size. The flags are stored before the
        // early return below, so a first-match call gets them too.
        if (foundFlags) {
            if (foundFlags->size() < size_t(n))
                foundFlags->resize(size_t(n), 0);
            (*foundFlags)[size_t(n - 1)] = flags;
        }
        // Without a set to fill, the first match ends the scan. The answer is 1, not the item's
        // number, and accumulated then covers nothing after that match.
        if (!foundSet)
            return 1;
        if (foundSet->GetSize() < n)
            foundSet->Grow(n);
        foundSet->SetAt(n - 1, true);
        found = 1;
    }
    return found;
}

void CMEROeditDoc::FormatItemLine(int number, int kind, std::string& out, uint16_t flags) const
{
    CSystemAlpha mainAlpha, inputAlpha, lookupAlpha;
    CSystemDesc description;
    const bool hasAlpha = CIntercom::IsAlphaType(kind);
    // An alpha the kind does not have is passed on as a null pointer, which FormatAlphaLine turns
    // into empty columns.
    if (hasAlpha)
        GetItemAlpha(0, number, kind, 0, mainAlpha);
    if (kind == ItemKind::Port) {
        GetItemAlpha(0, number, kind, 1, inputAlpha);
        GetItemAlpha(0, number, kind, 2, lookupAlpha);
    }
    const bool hasDescription = CIntercom::IsDescriptionType(kind);
    if (hasDescription)
        GetItemDescription(kind, number, description);
    const bool port = kind == ItemKind::Port;
    FormatAlphaLine(kind, number, hasAlpha ? &mainAlpha : nullptr, port ? &inputAlpha : nullptr,
                    port ? &lookupAlpha : nullptr, hasDescription ? &description : nullptr, flags, out);
}

int CMEROeditDoc::CheckDuplicateAlphas(const CSystemAlpha* mainAlpha, const CSystemAlpha* inputAlpha,
                                       const CSystemAlpha* lookupAlpha, const CSystemDesc* description, int kind,
                                       int number) const
{
    // A port is checked with each of its three alpha sets, other items with their main alpha.
    const CSystemAlpha* checked[kPortVariants] = {mainAlpha, nullptr, nullptr};
    if (kind == ItemKind::Port) {
        checked[1] = inputAlpha;
        checked[2] = lookupAlpha;
    }

    // This gathers matches over all passes and scans, because the checked item's own line has to
    // show every alpha that conflicts somewhere.
    uint16_t accumulated = 0;
    std::vector<DuplicateAlphaEntry> entries;
    // The map holds positions in entries, not pointers, since push_back may move the elements.
    std::map<uint32_t, size_t> entryOfKey;
    for (int pass = 0; pass < kPortVariants; ++pass) {
        if (!checked[pass])
            continue;
        for (const int scanKind : kAlphaKinds) {
            const int variants = scanKind == ItemKind::Port ? kPortVariants : 1;
            for (int scanVariant = 0; scanVariant < variants; ++scanVariant) {
                // The set and the flags are new for each scan, so matches of one kind or alpha set
                // cannot show up under another.
                CBitArray found(CIntercom::Current().GetMaxCount(scanKind));
                std::vector<uint16_t> flags;
                if (!FindDuplicateAlphas(*checked[pass], kind, number, pass, accumulated, scanKind, scanVariant,
                                         &found, &flags, 1))
                    continue;
                for (int bit = found.FindNextSet(0); bit >= 0; bit = found.FindNextSet(bit + 1)) {
                    const int n = bit + 1;
                    const uint16_t itemFlags = size_t(bit) < flags.size() ? flags[size_t(bit)] : 0;
                    // The number goes in the high half and the kind in the low half: item 5 of
                    // kind 3 gives 0x00050003.
                    const uint32_t key = (uint32_t(n) << 16) | uint32_t(scanKind);
                    auto it = entryOfKey.find(key);
                    if (it == entryOfKey.end()) {
                        DuplicateAlphaEntry entry;
                        entry.key = key;
                        entry.flags = itemFlags;
                        FormatItemLine(n, scanKind, entry.line, entry.flags);
                        // The size is taken before the push_back, so it is the index the new entry
                        // will get.
                        entryOfKey.emplace(key, entries.size());
                        entries.push_back(std::move(entry));
                    } else {
                        // An item can match again in another pass or with another of its alpha
                        // sets. The flags are joined, for example 0x0001 and 0x0010 to 0x0011, and
                        // the line is rebuilt so that it shows all the markers.
                        DuplicateAlphaEntry& entry = entries[it->second];
                        entry.flags |= itemFlags;
                        FormatItemLine(n, scanKind, entry.line, entry.flags);
                    }
                }
            }
        }
    }
    if (entries.empty())
        return 0;

    std::string firstLine;
    // The checked array is passed rather than the parameters, so input and lookup alphas given for
    // an item that is not a port stay out of the line.
    FormatAlphaLine(kind, number, checked[0], checked[1], checked[2], description, accumulated, firstLine);
    const std::string message = std::string(kTextDuplicateAlphaMessage) + "\n\n" + kTextPressF1;
    // The answer 0 lets the alpha be stored and 1 sends the user back to editing. Any end code
    // other than OK counts as 1.
    if (g_warning)
        return g_warning->Show(firstLine, entries, message) == AnswerOk ? 0 : 1;
    return ShowMessage(message, PromptButtons::OkCancel, PromptIcon::Warning) == AnswerOk ? 0 : 1;
}
