/*
 * Turns the item numbers picked by a filter into text rows, either one row per item or one per
 * kind and variant with the numbers folded into ranges. FillItemRangeRows walks the kinds and
 * numbers, asks the filter about each, and feeds one ItemRangeList per variant. A list needs Init
 * first, then AddItem in rising order with CloseRange at gaps, and Finish last, which writes the
 * folded row. The two filters pick modified items, or items closed by the user's rights.
 */
#include "shell/ItemRangeList.h"

#include "model/DocNaming.h"
#include "icom/IcomObject.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"

namespace {
constexpr const char* kAllWord = "ALL";

std::string NumberText(int n)
{
    return std::to_string(unsigned(n));
}
} // namespace

// Works out to kinds 0 to 6, 9, 13 and 14, the same set for which ItemRangeHasVariant gives
// alphas.
bool ItemRangeShowsOwnAlpha(int kind)
{
    return kind >= 0 && kind < 15 && kind != 7 && kind != 8 && kind != 10 && kind != 11 && kind != 12;
}

// Item numbers of these kinds are used as port numbers: AddItem looks their alpha up under kind 0.
bool ItemRangeShowsPortAlpha(int kind)
{
    switch (kind) {
    case 34: case 35: case 36: case 38: case 39: case 40: case 43: return true;
    default: return false;
    }
}

const char* ItemRangeList::WordOfVariant(int variant)
{
    switch (variant) {
    case kAlphas: return "Alpha";
    case kDescriptions: return "Description";
    default: return "";
    }
}

// Resets only the running state; list, perItem, withCount and count keep their values and are set
// by the caller.
void ItemRangeList::Init(int variant)
{
    m_rowText.clear();
    m_rangesText.clear();
    m_headingBuilt = false;
    m_rangeOpen = false;
    m_firstRange = true;
    m_rangeStart = m_rangeEnd = 0;
    m_ranges = 0;
    m_variantWord = WordOfVariant(variant);
}

// Numbers must rise, since only the one right after m_rangeEnd extends the open range. With 1, 2,
// 3, 5 the arrival of 5 writes "1-3", and 5 stays open until the next gap or Finish.
void ItemRangeList::AddItem(int number, int kind, std::string_view heading)
{
    // In range mode this block runs for the first item only, so a list that gets no item has no
    // heading and writes no row. In per-item mode m_headingBuilt stays false and each call adds
    // its row at once.
    if (!m_headingBuilt) {
        m_rowText.assign(heading);
        if (!m_variantWord.empty())
            m_rowText += ' ' + m_variantWord;
        if (withCount)
            m_rowText += '\t' + std::to_string(count);
        m_rowText += '\t';
        if (perItem) {
            // The heading is built again for every item's row.
            m_rangesText = ThreeDigits(number);
            if (list) {
                if (ItemRangeShowsOwnAlpha(kind))
                    m_rangesText += '\t' + list->ItemAlpha(kind, number);
                else if (ItemRangeShowsPortAlpha(kind))
                    m_rangesText += '\t' + list->ItemAlpha(0, number);
                list->AddRow(m_rowText + m_rangesText);
            }
        } else {
            m_headingBuilt = true;
        }
    }
    if (m_rangeOpen && number == m_rangeEnd + 1) {
        m_rangeEnd = number;
    } else {
        CloseRange();
        m_rangeOpen = true;
        m_rangeStart = m_rangeEnd = number;
    }
}

// Does nothing when no range is open, so it can be called at each gap and again at the end. It
// leaves m_rangeStart and m_rangeEnd as they are, because Finish still reads them.
void ItemRangeList::CloseRange()
{
    if (!m_rangeOpen)
        return;
    if (perItem) {
        // Per-item rows carry their own numbers; the ranges text is theirs.
        m_rangeOpen = false;
        return;
    }
    if (!m_firstRange)
        m_rangesText += ", ";
    m_firstRange = false;
    m_rangesText += NumberText(m_rangeStart);
    if (m_rangeEnd != m_rangeStart)
        m_rangesText += '-' + NumberText(m_rangeEnd);
    m_rangeOpen = false;
    ++m_ranges;
}

void ItemRangeList::Finish()
{
    CloseRange();
    if (perItem || !m_headingBuilt)
        return;
    // A single range from 1 to count means that all items are listed: with count 8, "1-8" becomes
    // the marker followed by "ALL (1-8)".
    if (m_ranges == 1 && m_rangeStart == 1 && m_rangeEnd == count && count > 0)
        m_rangesText = std::string(1, kAllMarker) + kAllWord + " (" + m_rangesText + ")";
    if (list)
        WrapRow(m_rowText + m_rangesText, *list);
}

void ItemRangeList::WrapRow(const std::string& row, ItemRangeSink& sink)
{
    if (row.size() <= kMaxRowLength) {
        sink.AddRow(row);
        return;
    }
    // Everything up to the last tab is repeated in front of each piece, so that continuation rows
    // keep their heading columns.
    const size_t tab = row.rfind('\t');
    const size_t bodyStart = tab == std::string::npos ? 0 : tab + 1;
    const std::string prefix = row.substr(0, bodyStart);
    size_t at = bodyStart;
    while (at < row.size()) {
        // Drops the space that followed the comma where the last piece ended.
        while (at < row.size() && row[at] == ' ')
            ++at;
        if (at >= row.size())
            break;
        std::string piece;
        while (at < row.size()) {
            const char c = row[at++];
            piece += c;
            // A piece ends only at a comma, so no range is split, and it may run past
            // kWrapPieceLength until a comma comes. Breaking "1-3, 5, 9" after the 5 gives "1-3,
            // 5" and "9".
            if (piece.size() >= kWrapPieceLength && c == ',') {
                piece.pop_back(); // the comma is not carried into the next row
                break;
            }
        }
        sink.AddRow(prefix + piece);
    }
}

// ---- Filling the lists ----


const ItemRangeKind kItemRangeKinds[kItemRangeKindCount] = {
    {35, "Keypanel"},
    {0, "Port"},
    {43, "Keypanel Type"},
    {31, "Key Label"},
    {76, "PGM Listen Source"},
    {1, "Party Line"},
    {2, "IFB"},
    {14, "IFB Special List"},
    {3, "Special List"},
    {44, "Special List Function"},
    {4, "GPI Output"},
    {5, "ISO"},
    {13, "Assignment Group"},
    {6, "Special Function"},
    {33, "GPI Input"},
    {32, "Inter-panel Dim"},
    {34, "Force/Inhibit"},
    {36, "Input/Output Gain"},
    {40, "Vox"},
    {38, "Crosspoint Gain"},
    {39, "Party Line Gain"},
    {41, "DMT-102"},
    {47, "RWS-32"},
    {55, "RWS / DMT"},
    {74, "MFL-32"},
    {75, "PXB-16"},
    {59, "I/O Card"},
    {42, "UPL Statement"},
    {9, "UPL Resource"},
    {45, "Keypanel Screen Saver"},
    {46, "Keypanel Passwords"},
    {72, "Dalvex Passwords"},
};

namespace {
// Capability and option bit of the port's second and third alpha sets.
constexpr int kCapInputAlphas = 31;
constexpr int kCapLookupAlphas = 33;
constexpr uint16_t kOptionInputAlphas = 0x20;
constexpr uint16_t kOptionLookupAlphas = 0x01;

// The alpha set travels in the spec's variant field: 0 is the item's own set, 1 and 2 are a port's
// input and look-up sets. Callers must check the result for null.
const CIcomObject* FindObject(const CMEROeditDoc& doc, int specClass, int kind, int number, int alphaSet)
{
    CItemSpec spec;
    spec.specClass = specClass;
    spec.kind = kind;
    spec.number = number;
    spec.variant = alphaSet;
    return doc.FindItem(spec);
}

bool IsObjectModified(const CMEROeditDoc& doc, int variant, int kind, int number, int alphaSet = 0)
{
    // Records are looked up under specClass 0, the other variants under variant + 1.
    const CIcomObject* object = FindObject(doc, variant == ItemRangeList::kRecords ? 0 : variant + 1, kind, number,
                                           alphaSet);
    return object && object->IsModified(0);
}
} // namespace

bool ItemRangeHasVariant(int kind, int variant)
{
    switch (variant) {
    case ItemRangeList::kAlphas:
        return (kind >= 0 && kind <= 6) || kind == 9 || kind == 13 || kind == 14;
    case ItemRangeList::kDescriptions:
        return (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14 || kind == 32 || kind == 33 ||
               kind == 55 || kind == 59;
    case ItemRangeList::kRecords:
        return kind != 6 && kind != 55 && kind != 59;
    default:
        return false;
    }
}

bool PendingChangeFilter::IsListed(int variant, int kind, int number) const
{
    if (IsObjectModified(m_doc, variant, kind, number))
        return true;
    if (variant != ItemRangeList::kAlphas || kind != 0)
        return false;
    // A port's input and look-up alphas are sent with its alphas.
    if (m_icom.HasCapability(kCapInputAlphas) && (m_icom.options & kOptionInputAlphas) &&
        IsObjectModified(m_doc, variant, kind, number, 1))
        return true;
    return m_icom.HasCapability(kCapLookupAlphas) && (m_icom.options & kOptionLookupAlphas) &&
           IsObjectModified(m_doc, variant, kind, number, 2);
}

int RecordFeatureOfKind(int kind)
{
    switch (kind) {
    case 31: return 176; // KP.Key.Labels
    case 34: return 10;  // Port.XPT.Force.Inhibit
    case 36: return 13;  // Port.Analog.Gains
    case 38: return 11;  // Port.XPT.Gains
    case 39: return 12;  // Port.PL.Gains
    case 40: return 180; // KP.Vox.Settings
    case 43: return 42;  // KP.Keypanel.Type
    case 45: return 29;  // KP.Screen.Saver
    case 46: return 30;  // KP.Menu.Passwords
    case 72: return 181; // Icom.Passwords
    case 75: return 192; // GPIO.Configuration
    case 76: return 193; // KP.PGM.Listen.Source
    // With -1 no feature governs the records, and IsKindClosed leaves the kind open.
    default: return -1;
    }
}

bool RestrictedItemFilter::IsKindClosed(int variant, int kind) const
{
    if (!m_rights.IsEnabled())
        return false;
    if (variant == ItemRangeList::kRecords) {
        const int feature = RecordFeatureOfKind(kind);
        return feature >= 0 && !m_rights.IsFeatureAllowed(feature);
    }
    // While the rights are enabled but not loaded, alphas and descriptions count as closed.
    // Records were already decided above by their feature alone.
    if (!m_rights.IsLoaded())
        return true;
    // A table without the right never allows the edit.
    const int table = ResourceTypeToRestrictionTable(kind);
    return variant == ItemRangeList::kAlphas ? !m_rights.IsAlphaEditAllowed(table)
                                             : !m_rights.IsDescriptionEditAllowed(table);
}

bool RestrictedItemFilter::IsListed(int variant, int kind, int number) const
{
    // A closed kind lists each of its numbers, so range mode folds them into one "ALL" row.
    if (IsKindClosed(variant, kind))
        return true;
    const CIcomObject* object =
        FindObject(m_doc, variant == ItemRangeList::kRecords ? 0 : variant + 1, kind, number, 0);
    // In an open kind an item is listed only when its object exists and carries both flags.
    return object && object->TestFlags(kStatusRestricted) && object->TestFlags(kStatusArchived);
}

int FillItemRangeRows(ItemRangeSink& sink, bool perItem, const ItemRangeFilter& filter, int (*countOf)(int kind))
{
    // Stands between the lists and the sink so that the returned total includes every wrapped
    // piece. ItemAlpha is passed through because the lists ask their sink for alphas.
    struct Counter : ItemRangeSink {
        ItemRangeSink& to;
        int rows = 0;
        explicit Counter(ItemRangeSink& t) : to(t) {}
        void AddRow(const std::string& text) override
        {
            ++rows;
            to.AddRow(text);
        }
        std::string ItemAlpha(int kind, int number) const override { return to.ItemAlpha(kind, number); }
    } counter(sink);

    // Rows follow the order of kItemRangeKinds. Within a kind, per-item rows appear as the numbers
    // are visited, all variants of 1 before those of 2, while range rows come from Finish, one
    // variant after another.
    for (const ItemRangeKind& row : kItemRangeKinds) {
        const int count = countOf(row.kind);
        ItemRangeList lists[3];
        for (int v = 0; v < 3; ++v) {
            lists[v].Init(v);
            lists[v].list = &counter;
            lists[v].perItem = perItem;
            lists[v].count = count;
        }
        // With a count of 0 nothing is added, and Finish then writes no row for the kind.
        for (int n = 1; n <= count; ++n) {
            for (int v = 0; v < 3; ++v) {
                if (!ItemRangeHasVariant(row.kind, v))
                    continue;
                if (filter.IsListed(v, row.kind, n))
                    lists[v].AddItem(n, row.kind, row.heading);
                else
                    lists[v].CloseRange();
            }
        }
        for (auto& list : lists)
            list.Finish();
    }
    return counter.rows;
}
