#pragma once
// The data side of the program's list control: rows found by the caller's
// key, cell texts cut from tab-separated row texts, a colour record per cell
// chosen by the marker character a cell begins with, and the sort rules per
// column type. The list control (ui/gui/ZunListCtrl) only draws what this
// decides.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/Colors.h"

// Flags of a cell colour record.
namespace CellFlag {
constexpr uint32_t TextColor = 0x01;       // the text colour applies
constexpr uint32_t Background = 0x02;      // the background applies
constexpr uint32_t EnabledMark = 0x04;     // a "Yes" cell (scroll-flag sort)
constexpr uint32_t SortsLast = 0x08;       // sorts after every cell without it
constexpr uint32_t SelectionColors = 0x10; // the selected colours apply
constexpr uint32_t DisabledMark = 0x20;    // a "No" cell (scroll-flag sort)
} // namespace CellFlag

// Marker characters a cell text may begin with.
namespace ListMarker {
constexpr uint8_t Positive = 1;   // green, used for "Yes"
constexpr uint8_t Negative = 2;   // dark red, used for "No"
constexpr uint8_t Plain = 3;      // remembered, no colour change
constexpr uint8_t Pending = 4;    // pending change; tints the rest of the row
constexpr uint8_t Greyed = 5;     // tints the rest of the row in button colours
constexpr uint8_t SortLast = 6;   // the cell sorts last
constexpr uint8_t Locked = 8;     // tints the rest of the row
constexpr uint8_t Restricted = 17; // restricted for the current user; tints the rest of the row
bool IsMarker(unsigned char c);
} // namespace ListMarker

// Column flags the owner sets per column.
namespace ColumnFlag {
constexpr uint32_t Left = 0x1;        // overrides the next two
constexpr uint32_t Centre = 0x2;
constexpr uint32_t Right = 0x4;
constexpr uint32_t ScrollFlags = 0x8; // "Yes"/"No" cells with their own sort rule
constexpr uint32_t Numeric = 0x400;   // decimal integers
constexpr uint32_t Decimal = 0x4000;  // decimal fractions (owner-data lists only)
} // namespace ColumnFlag

constexpr int kMaxListColumns = 16;
// A row text longer than this is cut (callers build shorter ones).
constexpr size_t kMaxRowTextLength = 255;
constexpr int kNoRowKey = -1;

// Colours of one cell, in the program's 0x00BBGGRR form.
struct CellColors {
    uint32_t flags = 0;
    ColorRef text = 0;
    ColorRef background = 0;
    ColorRef selectedText = 0;
    ColorRef selectedBackFocus = 0;   // selected, the list has the focus
    ColorRef selectedTextNoFocus = 0;
    ColorRef selectedBackNoFocus = 0; // selected, the list has not the focus
    uint8_t marker = 0;
    friend bool operator==(const CellColors&, const CellColors&) = default;
};

// Selected backgrounds mix the cell background with the system highlight,
// per channel with integer division.
ColorRef BlendFocused(ColorRef background, ColorRef highlight);   // (b + 7h) / 8
ColorRef BlendUnfocused(ColorRef background, ColorRef highlight); // (b + 2h) / 3

// Cuts rowText at tabs into cells (at most one per column, right-trimmed),
// takes a leading marker off each cell and sets the colour records. Columns
// the text has no cell for keep their text and get the filler colours.
// cellTexts and records hold one entry per column.
void BuildRowCells(std::string_view rowText, const SystemColors& system, bool viewTint,
                   std::span<std::string> cellTexts, std::span<CellColors> records);

// Reads a cell as the numeric sort does: leading blanks, a sign, digits; 0 when none.
long long ReadSortInteger(std::string_view text);
double ReadSortDecimal(std::string_view text);

struct ListSortKeys {
    int primary = 0;
    int secondary = 0;
    bool primaryAscending = true;
    bool secondaryAscending = true;
    friend bool operator==(const ListSortKeys&, const ListSortKeys&) = default;
};

// Rows of one list. Standard mode: rows are appended with a key, and the
// key finds its row. Owner-data mode: the key is the data row; the display
// order is a permutation of the data rows. Display rows and data rows are
// kept mapped both ways so that every look-up by key is constant time.
class CListRows {
public:
    explicit CListRows(bool ownerData = false) : m_ownerData(ownerData) {}

    bool IsOwnerData() const { return m_ownerData; }
    // Deletes every row; the count is clamped to 0..kMaxListColumns.
    void SetColumnCount(int columns);
    int GetColumnCount() const { return m_columns; }
    void SetColumnFlags(int column, uint32_t flags);
    uint32_t GetColumnFlags(int column) const;

    int GetRowCount() const { return int(m_order.size()); }
    void DeleteAllRows();
    // Standard mode: appends an empty row with key (0 or more); the display
    // index, -1 when refused.
    int AppendRow(int key);
    // Owner-data mode: the number of data rows; new rows are empty and shown
    // after the others. False in standard mode or for a negative count.
    bool SetRowCount(int rows);

    // -1 when there is no such row.
    int DataRowOfKey(int key) const;
    int DisplayRowOfKey(int key) const;
    int DataRowAt(int displayRow) const;
    int DisplayRowOfData(int dataRow) const;
    int KeyAt(int displayRow) const;

    enum class Update { Unchanged, Changed, NoRow };
    // Sets the cells of a data row from its row text. Standard mode skips a
    // row whose text is unchanged and whose tint already matches viewTint.
    Update SetRowText(int dataRow, std::string_view text, const SystemColors& system, bool viewTint);

    // Cells by display row; an empty text and an empty record outside.
    const std::string& CellText(int displayRow, int column) const;
    const CellColors& CellRecord(int displayRow, int column) const;
    // The last row text set (standard mode).
    const std::string& RowText(int dataRow) const;

    // Orders the display rows: standard mode from insertion order with a
    // stable sort, owner-data mode the row map; grouped puts rows of marker 4
    // first, then unmarked rows, then marker 17, then marker 8.
    void Sort(const ListSortKeys& keys, bool grouped);
    // Negative when data row a sorts before data row b.
    int CompareRows(int a, int b, const ListSortKeys& keys, bool grouped) const;

private:
    struct Row {
        int key = kNoRowKey;
        std::string text;                 // last row text set
        std::vector<std::string> cells;   // one per column
        std::vector<CellColors> records;  // one per column
    };
    int CompareInColumn(int a, int b, int column, bool ascending, const ListSortKeys& keys, bool allowSecondary) const;
    void RebuildDisplayIndex();
    bool ValidData(int dataRow) const { return dataRow >= 0 && dataRow < int(m_rows.size()); }

    bool m_ownerData;
    int m_columns = 0;
    std::array<uint32_t, kMaxListColumns> m_columnFlags{};
    std::vector<Row> m_rows;                  // data rows, in the order added
    std::vector<int> m_order;                 // display row -> data row
    std::vector<int> m_displayOf;             // data row -> display row
    std::unordered_map<int, int> m_dataOfKey; // key -> first data row added with it (standard mode)
};

// Automatic scrolling while drag-selecting outside the rows: the timer
// period for a distance beyond the list, in milliseconds (at least 30).
int AutoScrollPeriodMs(int distance);
