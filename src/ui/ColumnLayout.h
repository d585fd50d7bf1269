#pragma once
// Column layouts of the list control kept per user in the settings tree:
// width fractions, exact pixel widths, the header order and the sort keys,
// in one form for lists in views and another for lists in dialogs. Values
// read back are checked before use; a layout that does not fit the list
// counts as missing and the list fits its columns anew.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ListModelCore.h"

class Registry;

// Where layouts live: the current user's key, a backslash and "Preferences".
// The application sets the section when the user changes.
struct LayoutStore {
    Registry* registry = nullptr; // nullptr: the profile's registry (ProfileRegistry)
    std::string section = "Preferences";
    Registry& Tree() const;
};
LayoutStore& CurrentLayoutStore();

// Largest width fraction accepted from the settings (a column this many
// times as wide as the list).
constexpr float kMaxWidthFraction = 16.0f;
// Largest exact column width (either sign) accepted from the settings.
constexpr int32_t kMaxColumnPixels = 32767;
// What the dialog form writes for the filler column's width entries.
constexpr float kFillerFractionWritten = 0.0f;
constexpr int32_t kFillerPixelsWritten = 0;

// Value name prefixes.
std::string ViewLayoutKey(int viewKind, int listId, int kind); // "(VIEW %d)(LIST %d)(ITEM %d)"
std::string DialogLayoutPrefix(int dialogId);                  // "(DIALOG ID %d)"
// The key a dialog layout is known by: "(DIALOG ID %d)(width)".
std::string DialogLayoutKey(int dialogId);

struct ColumnLayout {
    std::vector<float> fractions;              // real columns
    std::vector<int32_t> order;                // every header item, the filler last
    std::optional<std::vector<int32_t>> pixels; // real columns; negative = hidden
    int32_t previousSize = -1;
    ListSortKeys sort;
    // The pixel size of the heading font the widths were made at (views
    // only); 0 when the layout does not say.
    int32_t fontPixels = 0;
};

// Reads the layout of a list in a view with n real columns. The previous
// size is always read (and written back when missing) into previousSize;
// nothing is answered unless width and order both hold exactly n valid
// entries.
std::optional<ColumnLayout> ReadViewLayout(const LayoutStore& store, std::string_view key, int n,
                                           int32_t& previousSize);
// Reads the layout of a list in a dialog: saved entries count whatever
// their number, missing order entries keep their own position.
std::optional<ColumnLayout> ReadDialogLayout(const LayoutStore& store, int dialogId, int n);

// Writes n widths, n fractions, the first n order entries, the previous
// size and the sort keys.
void WriteViewLayout(const LayoutStore& store, std::string_view key, const ColumnLayout& layout);
// Writes every header item's width, fraction and order entry and the sort keys.
void WriteDialogLayout(const LayoutStore& store, int dialogId, const ColumnLayout& layout);

// After an order is applied the filler (index n of n + 1 entries) goes last
// again: taken out where it stands, the entries after it move up.
void PutFillerLast(std::vector<int32_t>& order);
// True when order holds each of 0..size-1 once.
bool IsPermutation(const std::vector<int32_t>& order);

// The header's right-click menu.
constexpr int kCmdHideColumn = 1026;
constexpr int kCmdShowAllColumns = 1028;
constexpr int kStrHideColumn = 5243;
constexpr int kStrShowColumn = 5244;
constexpr int kStrAll = 5456;
constexpr const char* kTextHideColumn = "Hide Column";
constexpr const char* kTextShowColumn = "Show Column";
constexpr const char* kTextAll = "All";
struct HeaderMenu {
    bool hideOffered = false;        // "Hide Column" for the clicked real column
    std::vector<int> hiddenColumns;  // "Show Column" entries, command = column + 1
    bool Empty() const { return !hideOffered && hiddenColumns.empty(); }
};
// widths: the present width of every real column (below 1 means hidden).
HeaderMenu BuildHeaderMenu(int clickedItem, const std::vector<int>& widths);

// The margin added to fitted columns: 24 pixels on screens up to 1024 pixels
// wide, 30 on wider ones.
int ColumnMarginForScreenWidth(int screenWidth);
