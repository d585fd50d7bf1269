#pragma once
// Turns the item numbers of one kind into list rows: a heading ("Party Line
// Alpha") and the numbers as ranges joined by ", " (1-4, 7, 9-12), wrapped
// into several rows when too long; or, in per-item mode, one row per item
// with its number and alpha. The send list, the restricted-items list and
// the file description share it. Rows go to a sink; without one the text is
// only built.

#include <string>
#include <string_view>

// Where the rows go (the GUI list fills itself from it).
class ItemRangeSink {
public:
    virtual ~ItemRangeSink() = default;
    virtual void AddRow(const std::string& text) = 0;
    // The alpha naming item number of kind (per-item rows); "" when unknown.
    virtual std::string ItemAlpha(int kind, int number) const = 0;
};

class ItemRangeList {
public:
    enum Variant { kAlphas = 0, kDescriptions = 1, kRecords = 2 };
    // A range row longer than this is wrapped.
    static constexpr size_t kMaxRowLength = 40;
    // Each wrapped piece takes this many characters, then runs on to the next comma.
    static constexpr size_t kWrapPieceLength = 23;
    // Marker character that starts the all-items text (shown as a positive cell).
    static constexpr char kAllMarker = '\x01';

    // Empties the texts, clears the flags and loads the variant's word.
    void Init(int variant);
    // Adds one item of kind; heading is the kind's heading text.
    void AddItem(int number, int kind, std::string_view heading);
    // Ends the open range (an item number was skipped).
    void CloseRange();
    // Ends the kind: closes the range and emits the row or rows.
    void Finish();

    // Where rows go; null: the texts are only built.
    ItemRangeSink* list = nullptr;
    // One row per item instead of one row of ranges per kind.
    bool perItem = false;
    // A count column follows the heading.
    bool withCount = false;
    // The count shown in that column; also the kind's item count that the
    // all-items text is judged by.
    int count = 0;

    const std::string& RowText() const { return m_rowText; }
    const std::string& RangesText() const { return m_rangesText; }
    const std::string& VariantWord() const { return m_variantWord; }

    // The variant's word: "Alpha", "Description" or "" (records).
    static const char* WordOfVariant(int variant);
    // Splits a row longer than kMaxRowLength after its last tab, as Finish
    // does; a row that fits comes back whole.
    static void WrapRow(const std::string& row, ItemRangeSink& sink);

private:
    void EmitRow(const std::string& row);

    bool m_headingBuilt = false;
    bool m_rangeOpen = false;
    bool m_firstRange = true;
    int m_rangeStart = 0;
    int m_rangeEnd = 0;
    int m_ranges = 0; // ranges closed since Init
    std::string m_rowText;
    std::string m_rangesText;
    std::string m_variantWord;
};

// Kinds whose per-item row shows the item's own alpha, and those that show
// the alpha of the port of the same number.
bool ItemRangeShowsOwnAlpha(int kind);
bool ItemRangeShowsPortAlpha(int kind);

// ---- Filling the send list and the restricted-items list ----

class CMEROeditDoc;
class CIntercom;
class UserRights;

// The resource kinds of the two lists, in their order, with the heading of each.
struct ItemRangeKind {
    int kind;
    const char* heading;
};
constexpr int kItemRangeKindCount = 32;
extern const ItemRangeKind kItemRangeKinds[kItemRangeKindCount];

// Which of the three rows (alphas, descriptions, records) a kind has.
bool ItemRangeHasVariant(int kind, int variant);

// Whether an item's alpha, description or record (variant) is listed.
class ItemRangeFilter {
public:
    virtual ~ItemRangeFilter() = default;
    virtual bool IsListed(int variant, int kind, int number) const = 0;
};

// Items with a change still to be sent.
class PendingChangeFilter : public ItemRangeFilter {
public:
    PendingChangeFilter(const CMEROeditDoc& doc, const CIntercom& icom) : m_doc(doc), m_icom(icom) {}
    bool IsListed(int variant, int kind, int number) const override;

private:
    const CMEROeditDoc& m_doc;
    const CIntercom& m_icom;
};

// Items of the file just read that the user may not edit: a whole kind the
// rights close, or the objects marked restricted among those the file held.
class RestrictedItemFilter : public ItemRangeFilter {
public:
    RestrictedItemFilter(const CMEROeditDoc& doc, const UserRights& rights) : m_doc(doc), m_rights(rights) {}
    bool IsListed(int variant, int kind, int number) const override;
    // The rights close the kind's alphas, descriptions or records as a whole.
    bool IsKindClosed(int variant, int kind) const;

private:
    const CMEROeditDoc& m_doc;
    const UserRights& m_rights;
};

// The feature that governs the records of a kind as a whole, -1 for none.
int RecordFeatureOfKind(int kind);

// Fills sink with the rows of every kind of the table: for each kind three
// accumulators (alphas, descriptions, records) over the items 1..count.
// countOf answers a kind's item count. Answers the number of rows added.
int FillItemRangeRows(ItemRangeSink& sink, bool perItem, const ItemRangeFilter& filter, int (*countOf)(int kind));
