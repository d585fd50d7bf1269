/*
 * Keeps the rows of a list control: their texts split into cells, the colours and marks of each
 * cell, and the order in which rows are shown. A row's text is one string with tabs between cells
 * and optional marker bytes in front of them; setting it rebuilds all its cells and colour
 * records. Sorting reads those cells and marks and only rearranges a map from display rows to data
 * rows, so data row numbers stay valid. Columns must be set before rows are added, because
 * changing their count deletes the rows.
 */
#include "ui/ListModelCore.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <numeric>

namespace {

// Colours of the marked cells and rows.
constexpr ColorRef kPositiveText = RgbRef(0, 128, 0);
constexpr ColorRef kPositiveSelectedText = RgbRef(0, 255, 0);
constexpr ColorRef kNegativeText = RgbRef(128, 0, 0);
constexpr ColorRef kNegativeSelectedText = RgbRef(255, 0, 0);
constexpr ColorRef kRestrictedBack = StateColor::Changed; // 0xC0E0FF
constexpr ColorRef kLockedBack = StateColor::Locked;      // 0xC0C0FF
constexpr ColorRef kPendingBack = StateColor::Highlighted; // 0xA0FFFF
constexpr ColorRef kPendingSelectedText = RgbRef(255, 255, 0);
// Selected background, without the focus, of columns the row text left out.
constexpr ColorRef kFillerSelectedBackNoFocus = RgbRef(0, 32, 128);

// Row marks by strength: 17 before 8 before 4 before 5.
int RowMarkStrength(uint8_t marker)
{
    // Other markers give 0, so they never replace a row mark, and any of these four replaces the
    // absence of one.
    switch (marker) {
    case ListMarker::Restricted: return 4;
    case ListMarker::Locked: return 3;
    case ListMarker::Pending: return 2;
    case ListMarker::Greyed: return 1;
    default: return 0;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view RightTrimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Cuts at most max bytes without splitting a UTF-8 sequence.
std::string_view CutText(std::string_view s, size_t max)
{
    if (s.size() <= max)
        return s;
    size_t end = max;
    // When s[end] is a continuation byte the cut would fall inside a character, so it moves back
    // to that character's first byte. Cutting "abcé" (5 bytes) at 4 returns "abc". The index is in
    // range because s is longer than max here.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

ColorRef Blend(ColorRef back, ColorRef highlight, int highlightWeight, int divisor)
{
    // Callers pass a divisor one greater than the weight, which keeps the weighted mean within a
    // byte. For a background channel of 255 and a highlight of 0, the focused blend gives 255 / 8
    // = 31 and the unfocused one 255 / 3 = 85.
    auto channel = [&](uint8_t b, uint8_t h) { return uint8_t((b + highlightWeight * h) / divisor); };
    return RgbRef(channel(RedOf(back), RedOf(highlight)), channel(GreenOf(back), GreenOf(highlight)),
                  channel(BlueOf(back), BlueOf(highlight)));
}

// Sorting groups of the grouped sort: marker 4, none, 17, 8.
int GroupOf(uint8_t marker)
{
    switch (marker) {
    case ListMarker::Pending: return 0;
    case ListMarker::Restricted: return 2;
    case ListMarker::Locked: return 3;
    // Greyed, positive and negative cells sort with the unmarked ones.
    default: return 1;
    }
}

// The cell getters return references, so their answer for a missing cell has to be an object that
// outlives the call.
const std::string kEmptyText;
const CellColors kEmptyRecord;

} // namespace

bool ListMarker::IsMarker(unsigned char c)
{
    return (c >= 1 && c <= 6) || c == Locked || c == Restricted;
}

ColorRef BlendFocused(ColorRef background, ColorRef highlight) { return Blend(background, highlight, 7, 8); }
ColorRef BlendUnfocused(ColorRef background, ColorRef highlight) { return Blend(background, highlight, 2, 3); }

// Works from left to right because a row mark tints its own cell and those after it, not the ones
// before. A stronger mark further on takes over from there. Tabs beyond the last column are
// ignored, and an empty text still fills the first cell with an empty string.
void BuildRowCells(std::string_view rowText, const SystemColors& system, bool viewTint,
                   std::span<std::string> cellTexts, std::span<CellColors> records)
{
    const size_t columns = std::min(cellTexts.size(), records.size());
    std::string_view rest = CutText(rowText, kMaxRowTextLength);

    uint8_t rowMark = 0;
    // Kept apart from rowMark, since a stronger mark may hide the pending one in the cells while
    // the filler columns still have to show it.
    bool pendingSeen = false;
    ColorRef lastTextColor = system.windowText;
    size_t cells = 0;
    while (cells < columns) {
        const size_t tab = rest.find('\t');
        std::string_view cell = rest.substr(0, tab);

        CellColors& rec = records[cells];
        rec.flags = CellFlag::SelectionColors;
        rec.text = system.windowText;
        rec.selectedText = system.highlightText;
        rec.marker = 0;
        if (!cell.empty() && ListMarker::IsMarker(static_cast<unsigned char>(cell.front()))) {
            // The marker byte is stored in the record and removed from the text, so it is neither
            // displayed nor compared when sorting.
            rec.marker = static_cast<uint8_t>(cell.front());
            cell.remove_prefix(1);
        }
        // A pending change of a locked row: both marks, the pending one
        // first (it decides the row's sort group). The row is tinted locked
        // and its filler columns pending.
        if (rec.marker == ListMarker::Pending && !cell.empty() &&
            static_cast<unsigned char>(cell.front()) == ListMarker::Locked) {
            // rec.marker stays Pending, but the switch below cannot weaken rowMark back to it,
            // because Locked is the stronger mark.
            if (RowMarkStrength(ListMarker::Locked) > RowMarkStrength(rowMark))
                rowMark = ListMarker::Locked;
            cell.remove_prefix(1);
        }
        switch (rec.marker) {
        case ListMarker::Positive:
            rec.text = kPositiveText;
            rec.selectedText = kPositiveSelectedText;
            rec.flags = CellFlag::SelectionColors | CellFlag::EnabledMark | CellFlag::TextColor;
            break;
        case ListMarker::Negative:
            rec.text = kNegativeText;
            rec.selectedText = kNegativeSelectedText;
            rec.flags = CellFlag::DisabledMark | CellFlag::SelectionColors | CellFlag::TextColor;
            break;
        case ListMarker::SortLast:
            rec.flags = CellFlag::SelectionColors | CellFlag::SortsLast;
            break;
        case ListMarker::Pending:
        case ListMarker::Greyed:
        case ListMarker::Locked:
        case ListMarker::Restricted:
            // The mark holds for this cell and every later one of the row.
            if (RowMarkStrength(rec.marker) > RowMarkStrength(rowMark))
                rowMark = rec.marker;
            pendingSeen = pendingSeen || rec.marker == ListMarker::Pending;
            break;
        default:
            break;
        }
        cellTexts[cells] = std::string(RightTrimmed(cell));

        // Only positive and negative cells have this flag by now. They keep their green or red
        // text on a marked row, which changes just their background.
        const bool ownText = rec.flags & CellFlag::TextColor;
        switch (rowMark) {
        case ListMarker::Restricted:
        case ListMarker::Locked: {
            const ColorRef back = rowMark == ListMarker::Restricted ? kRestrictedBack : kLockedBack;
            rec.background = back;
            if (!ownText) {
                rec.text = system.windowText;
                rec.selectedText = back;
            }
            rec.flags |= CellFlag::SelectionColors | CellFlag::Background;
            break;
        }
        case ListMarker::Pending:
            rec.background = kPendingBack;
            if (!ownText) {
                rec.flags |= CellFlag::TextColor;
                rec.selectedText = kPendingSelectedText;
            }
            rec.flags |= CellFlag::SelectionColors | CellFlag::Background;
            break;
        case ListMarker::Greyed:
            rec.background = system.buttonFace;
            if (!ownText) {
                rec.text = system.buttonShadow;
                rec.selectedText = system.buttonFace;
            }
            rec.flags |= CellFlag::SelectionColors | CellFlag::Background;
            break;
        default:
            rec.background = system.window;
            rec.flags |= CellFlag::Background;
            break;
        }
        // Comes after the marks so that the view tint replaces their colours, including the green
        // and red texts. The marker and the enabled, disabled and sort-last flags remain, so
        // sorting is not affected.
        if (viewTint) {
            rec.flags |= CellFlag::TextColor | CellFlag::Background;
            rec.text = system.windowText;
            rec.background = StateColor::ViewState;
            rec.selectedText = StateColor::ViewState;
        }
        // Must follow every change of rec.background, as both selected backgrounds are mixed from
        // the final colour.
        rec.selectedBackFocus = BlendFocused(rec.background, system.highlight);
        rec.selectedBackNoFocus = BlendUnfocused(rec.background, system.highlight);
        rec.selectedTextNoFocus = rec.selectedText;
        lastTextColor = rec.text;

        ++cells;
        if (tab == std::string_view::npos)
            break;
        rest.remove_prefix(tab + 1);
    }

    // Columns the text has no cell for: their text stays, their colours
    // continue the row.
    for (size_t i = cells; i < columns; ++i) {
        // Both branches below assign flags afresh, so marks left from an earlier, longer row text
        // do not linger in these columns.
        CellColors& rec = records[i];
        rec.selectedBackFocus = system.highlight;
        rec.selectedBackNoFocus = kFillerSelectedBackNoFocus;
        rec.selectedText = system.highlightText;
        rec.selectedTextNoFocus = system.highlightText;
        if (pendingSeen) {
            rec.background = kPendingBack;
            rec.selectedText = kPendingSelectedText;
            rec.selectedTextNoFocus = kPendingSelectedText;
            rec.flags = CellFlag::SelectionColors | CellFlag::Background | CellFlag::TextColor;
            rec.text = lastTextColor;
        } else {
            rec.background = system.window;
            rec.flags = CellFlag::SelectionColors | CellFlag::Background;
        }
        if (viewTint) {
            rec.flags |= CellFlag::TextColor | CellFlag::Background;
            rec.text = system.windowText;
            rec.selectedText = system.windowText;
            rec.selectedTextNoFocus = system.windowText;
            rec.background = StateColor::ViewState;
        }
    }
}

// Reads the leading number and ignores what follows: "-12 dB" gives -12, and a text without digits
// gives 0.
long long ReadSortInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Rearranged from value * 10 + digit > LLONG_MAX so that the test itself cannot overflow.
        // Negating the saturated value is fine too, as -LLONG_MAX is representable.
        if (value > (LLONG_MAX - digit) / 10) {
            value = LLONG_MAX; // saturates instead of overflowing
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

double ReadSortDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // std::from_chars accepts a minus sign but not a plus, so the plus is skipped by hand.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    // Independent of the locale: the texts are the program's own numbers.
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                        std::chars_format::fixed | std::chars_format::scientific);
    // A number out of range for double also counts as 0. NaN must not get through: it compares
    // unequal to everything, which would leave the sort without a consistent order.
    if (result.ec != std::errc() || std::isnan(value))
        return 0;
    return value;
}

void CListRows::SetColumnCount(int columns)
{
    // Each row's cells and records are sized to m_columns when the row is created, so existing
    // rows cannot survive a new count. The column flags are kept.
    m_columns = std::clamp(columns, 0, kMaxListColumns);
    DeleteAllRows();
}

void CListRows::SetColumnFlags(int column, uint32_t flags)
{
    if (column >= 0 && column < kMaxListColumns)
        m_columnFlags[size_t(column)] = flags;
}

uint32_t CListRows::GetColumnFlags(int column) const
{
    return column >= 0 && column < kMaxListColumns ? m_columnFlags[size_t(column)] : 0;
}

void CListRows::DeleteAllRows()
{
    m_rows.clear();
    m_order.clear();
    m_displayOf.clear();
    m_dataOfKey.clear();
}

// Returns the new row's display position, which is the end of the list even after a sort; the
// order is not restored until Sort runs again. Owner-data lists get their rows from SetRowCount
// instead, so they are refused here with -1, as are negative keys.
int CListRows::AppendRow(int key)
{
    if (m_ownerData || key < 0)
        return -1;
    const int data = int(m_rows.size());
    Row row;
    row.key = key;
    row.cells.resize(size_t(m_columns));
    row.records.resize(size_t(m_columns));
    m_rows.push_back(std::move(row));
    m_order.push_back(data);
    // m_order maps display to data rows and m_displayOf is its inverse. Both must grow together,
    // or lookups in the two directions would disagree.
    m_displayOf.push_back(int(m_order.size()) - 1);
    m_dataOfKey.emplace(key, data); // a repeated key keeps finding its first row
    return int(m_order.size()) - 1;
}

bool CListRows::SetRowCount(int rows)
{
    if (!m_ownerData || rows < 0)
        return false;
    const int old = int(m_rows.size());
    m_rows.resize(size_t(rows));
    for (int i = old; i < rows; ++i) {
        // In owner-data mode a row's key is its data row number, which is why DataRowOfKey needs
        // no map there.
        m_rows[size_t(i)].key = i;
        m_rows[size_t(i)].cells.resize(size_t(m_columns));
        m_rows[size_t(i)].records.resize(size_t(m_columns));
    }
    // The row map stays a permutation of the data rows: rows that remain keep
    // their places, new rows follow.
    std::vector<int> order;
    order.reserve(size_t(rows));
    // With the order 2, 0, 1, shrinking to two rows leaves 0, 1, while growing to four gives 2, 0,
    // 1, 3.
    for (int data : m_order)
        if (data < rows)
            order.push_back(data);
    for (int i = old; i < rows; ++i)
        order.push_back(i);
    m_order = std::move(order);
    RebuildDisplayIndex();
    return true;
}

// Needed after every change of m_order other than an append, which extends the inverse itself.
void CListRows::RebuildDisplayIndex()
{
    m_displayOf.assign(m_rows.size(), -1);
    for (size_t pos = 0; pos < m_order.size(); ++pos)
        m_displayOf[size_t(m_order[pos])] = int(pos);
}

int CListRows::DataRowOfKey(int key) const
{
    if (m_ownerData)
        return ValidData(key) ? key : -1;
    auto it = m_dataOfKey.find(key);
    return it == m_dataOfKey.end() ? -1 : it->second;
}

int CListRows::DisplayRowOfKey(int key) const { return DisplayRowOfData(DataRowOfKey(key)); }

int CListRows::DataRowAt(int displayRow) const
{
    return displayRow >= 0 && displayRow < int(m_order.size()) ? m_order[size_t(displayRow)] : -1;
}

int CListRows::DisplayRowOfData(int dataRow) const
{
    return ValidData(dataRow) ? m_displayOf[size_t(dataRow)] : -1;
}

int CListRows::KeyAt(int displayRow) const
{
    const int data = DataRowAt(displayRow);
    return data < 0 ? kNoRowKey : m_rows[size_t(data)].key;
}

// The text is cut before it is compared because the stored text was cut too; an overlong text
// would otherwise look changed every time. Owner-data rows are rebuilt on every call.
CListRows::Update CListRows::SetRowText(int dataRow, std::string_view text, const SystemColors& system,
                                        bool viewTint)
{
    if (!ValidData(dataRow))
        return Update::NoRow;
    Row& row = m_rows[size_t(dataRow)];
    const std::string_view cut = CutText(text, kMaxRowTextLength);
    // The empty test protects front() below when the list has no columns.
    if (!m_ownerData && !row.records.empty()) {
        // The tint is not stored separately; the first cell's background tells whether the row was
        // last built with it.
        const bool tinted = row.records.front().background == StateColor::ViewState;
        if (row.text == cut && tinted == viewTint)
            return Update::Unchanged;
    }
    BuildRowCells(cut, system, viewTint, row.cells, row.records);
    row.text = std::string(cut);
    return Update::Changed;
}

// Takes a display row, unlike RowText, which takes a data row. The reference points into the row's
// storage, so do not hold it across calls that set texts or add or delete rows.
const std::string& CListRows::CellText(int displayRow, int column) const
{
    const int data = DataRowAt(displayRow);
    if (data < 0 || column < 0 || column >= m_columns)
        return kEmptyText;
    return m_rows[size_t(data)].cells[size_t(column)];
}

const CellColors& CListRows::CellRecord(int displayRow, int column) const
{
    const int data = DataRowAt(displayRow);
    if (data < 0 || column < 0 || column >= m_columns)
        return kEmptyRecord;
    return m_rows[size_t(data)].records[size_t(column)];
}

const std::string& CListRows::RowText(int dataRow) const
{
    return ValidData(dataRow) ? m_rows[size_t(dataRow)].text : kEmptyText;
}

// Returns a negative number when data row a goes before b. The tests run from sort-last marks
// through scroll marks, numbers and texts to the secondary column and finally the key. Callers
// must pass valid rows and a valid column, as nothing is checked here.
int CListRows::CompareInColumn(int a, int b, int column, bool ascending, const ListSortKeys& keys,
                               bool allowSecondary) const
{
    int d = ascending ? 1 : -1;
    const Row& rowA = m_rows[size_t(a)];
    const Row& rowB = m_rows[size_t(b)];
    const CellColors& ra = rowA.records[size_t(column)];
    const CellColors& rb = rowB.records[size_t(column)];
    const std::string& ta = rowA.cells[size_t(column)];
    const std::string& tb = rowB.cells[size_t(column)];

    const bool lastA = ra.flags & CellFlag::SortsLast;
    const bool lastB = rb.flags & CellFlag::SortsLast;
    // Does not use d, so these cells stay at the bottom in both directions.
    if (lastA != lastB)
        return lastA ? 1 : -1;

    const uint32_t columnFlags = GetColumnFlags(column);
    const bool numeric = columnFlags & ColumnFlag::Numeric;
    // Numeric wins when both flags are set, and the decimal flag has an effect in owner-data lists
    // only.
    const bool decimal = !numeric && m_ownerData && (columnFlags & ColumnFlag::Decimal);
    if (columnFlags & ColumnFlag::ScrollFlags) {
        const bool yesA = ra.flags & CellFlag::EnabledMark, noA = ra.flags & CellFlag::DisabledMark;
        const bool yesB = rb.flags & CellFlag::EnabledMark, noB = rb.flags & CellFlag::DisabledMark;
        // Ascending order puts enabled cells before disabled ones and descending order swaps them.
        // Cells without either mark follow the marked ones in both directions.
        if (yesA && noB)
            return -d;
        if (noA && yesB)
            return d;
        const bool markedA = yesA || noA, markedB = yesB || noB;
        if (markedA != markedB)
            return markedA ? -1 : 1;
        // Within one mark group the texts then run upwards whichever way the column is sorted;
        // only the groups change places. The key comparison at the end uses this direction as
        // well.
        if (!numeric)
            d = 1;
    }

    int result = 0;
    // Numbers sort largest first in the ascending sense (the reverse of the
    // text order); equal numbers fall back to their texts.
    if (numeric) {
        const long long va = ReadSortInteger(ta), vb = ReadSortInteger(tb);
        // Ascending, 12 against 5 returns -1, so 12 comes first.
        if (va != vb)
            result = va > vb ? -d : d;
    } else if (decimal) {
        const double va = ReadSortDecimal(ta), vb = ReadSortDecimal(tb);
        if (va != vb)
            result = va > vb ? -d : d;
    }
    if (result == 0) {
        // A byte comparison, so it is case-sensitive: "B" comes before "a".
        const int c = ta.compare(tb);
        if (c != 0)
            result = c < 0 ? -d : d;
    }
    if (result != 0)
        return result;

    if (allowSecondary && keys.secondary != column && keys.secondary >= 0 && keys.secondary < m_columns) {
        // Passing false stops the recursion after one level. The inner call ends with its own key
        // comparison, so when a secondary column is used, keys break ties in that column's
        // direction and 0 comes back only for equal keys.
        const int second = CompareInColumn(a, b, keys.secondary, keys.secondaryAscending, keys, false);
        if (second != 0)
            return second;
    }
    // Standard mode by key, owner-data mode by data row (its key).
    const int ka = m_ownerData ? a : rowA.key;
    const int kb = m_ownerData ? b : rowB.key;
    if (ka == kb)
        return 0;
    return ka < kb ? -d : d;
}

int CListRows::CompareRows(int a, int b, const ListSortKeys& keys, bool grouped) const
{
    // Without columns there is no first record for the group test to read.
    if (!ValidData(a) || !ValidData(b) || m_columns == 0)
        return 0;
    if (grouped) {
        // Only the first column's marker decides the group, and the groups keep their order
        // whichever direction the column is sorted in.
        const int ga = GroupOf(m_rows[size_t(a)].records.front().marker);
        const int gb = GroupOf(m_rows[size_t(b)].records.front().marker);
        if (ga != gb)
            return ga < gb ? -1 : 1;
    }
    // An unusable primary column falls back to column 0 but keeps the requested direction.
    const int primary = keys.primary >= 0 && keys.primary < m_columns ? keys.primary : 0;
    return CompareInColumn(a, b, primary, keys.primaryAscending, keys, true);
}

void CListRows::Sort(const ListSortKeys& keys, bool grouped)
{
    if (m_columns == 0)
        return;
    // Rows with repeated keys can compare equal, and the stable sort leaves those as it finds
    // them. Starting from insertion order makes the result independent of earlier sorts.
    if (!m_ownerData)
        std::iota(m_order.begin(), m_order.end(), 0); // back to insertion order first
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](int a, int b) { return CompareRows(a, b, keys, grouped) < 0; });
    RebuildDisplayIndex();
}

int AutoScrollPeriodMs(int distance)
{
    const int magnitude = distance < 0 ? -distance : distance;
    // The period shrinks by 10 ms per unit of distance, down to a floor of 30: distance 0 gives
    // 250, 10 gives 150, and 22 or more gives 30. Capping the magnitude at 25 keeps the product
    // from going negative, and the sign of distance does not matter.
    return std::max((25 - std::min(magnitude, 25)) * 10, 30);
}
