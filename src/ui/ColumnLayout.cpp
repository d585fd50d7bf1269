/*
 * Saves list column layouts as named values under one section of the settings tree and reads them
 * back, in a view form and a dialog form. Widths and orders travel as arrays of 32-bit entries,
 * sort keys as plain integers, and every value name begins with a prefix for the list. Reading
 * unpacks the arrays, checks ranges and tests the order for being a permutation. One bad fraction
 * or order entry refuses the whole layout, whereas bad pixel widths are dropped alone. The header
 * menu and margin helpers at the end touch no settings.
 */
#include "ui/ColumnLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/ByteIO.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/TextFormat.h"

namespace {

// Arrays are kept as 32-bit little-endian entries.
std::vector<uint8_t> PackInts(const std::vector<int32_t>& values)
{
    ByteWriter out;
    for (int32_t v : values)
        out.u32le(uint32_t(v));
    return out.take();
}

// Stores the bit pattern of each float, so a fraction comes back exactly as it was: 0.25 is
// 0x3E800000, written as the bytes 00 00 80 3E.
std::vector<uint8_t> PackFloats(const std::vector<float>& values)
{
    ByteWriter out;
    for (float v : values)
        out.u32le(std::bit_cast<uint32_t>(v));
    return out.take();
}

// Entries of a binary value; nothing when it is missing or not whole entries.
std::optional<std::vector<uint32_t>> ReadEntries(const Registry& reg, std::string_view section,
                                                 const std::string& name)
{
    auto bytes = reg.GetBinary(section, name);
    // An empty value passes, since 0 is a multiple of 4, and yields an empty vector; the callers'
    // count checks deal with that.
    if (!bytes || bytes->size() % 4 != 0)
        return std::nullopt;
    std::vector<uint32_t> entries;
    ByteReader in(*bytes);
    while (in.remaining() >= 4)
        entries.push_back(in.u32le());
    return entries;
}

// The bits come from the settings and may form any float, so NaN and infinities are refused along
// with values out of range.
bool ValidFraction(float f) { return std::isfinite(f) && f >= 0.0f && f <= kMaxWidthFraction; }
bool ValidPixels(int32_t w) { return w >= -kMaxColumnPixels && w <= kMaxColumnPixels; }

// Fractions of the first n entries; nothing when one is out of range.
std::optional<std::vector<float>> TakeFractions(const std::vector<uint32_t>& entries, int n)
{
    std::vector<float> fractions;
    for (int i = 0; i < n; ++i) {
        // Indexing is unchecked: the caller must have made sure that there are at least n entries.
        const float f = std::bit_cast<float>(entries[size_t(i)]);
        if (!ValidFraction(f))
            return std::nullopt;
        fractions.push_back(f);
    }
    return fractions;
}

// Pixel widths are optional. A missing, short or out-of-range array gives nothing, and the callers
// keep the layout without them. Entries past n are ignored, which lets the dialog form's extra
// filler entry through.
std::optional<std::vector<int32_t>> TakePixels(const std::optional<std::vector<uint32_t>>& entries, int n)
{
    if (!entries || int(entries->size()) < n)
        return std::nullopt;
    std::vector<int32_t> pixels;
    for (int i = 0; i < n; ++i) {
        const int32_t w = int32_t((*entries)[size_t(i)]);
        if (!ValidPixels(w))
            return std::nullopt;
        pixels.push_back(w);
    }
    return pixels;
}

// A sort column outside the list's columns means column 0.
int ReadSortColumn(Registry& reg, std::string_view section, const std::string& name, int n)
{
    const int32_t c = reg.ReadInt(section, name, 0);
    return c >= 0 && c < n ? c : 0;
}

// Absent values mean column 0, ascending, for both keys. The names must match those in
// WriteSortKeys letter for letter.
ListSortKeys ReadSortKeys(Registry& reg, std::string_view section, const std::string& prefix, int n)
{
    ListSortKeys keys;
    keys.primary = ReadSortColumn(reg, section, prefix + "(primary sort)", n);
    keys.secondary = ReadSortColumn(reg, section, prefix + "(2ndary sort)", n);
    keys.primaryAscending = reg.ReadInt(section, prefix + "(primary sort asc)", 1) != 0;
    keys.secondaryAscending = reg.ReadInt(section, prefix + "(2ndary sort asc)", 1) != 0;
    return keys;
}

void WriteSortKeys(Registry& reg, std::string_view section, const std::string& prefix, const ListSortKeys& keys)
{
    reg.SetInt(section, prefix + "(primary sort)", keys.primary);
    reg.SetInt(section, prefix + "(2ndary sort)", keys.secondary);
    reg.SetInt(section, prefix + "(primary sort asc)", keys.primaryAscending ? 1 : 0);
    reg.SetInt(section, prefix + "(2ndary sort asc)", keys.secondaryAscending ? 1 : 0);
}

} // namespace

Registry& LayoutStore::Tree() const { return registry ? *registry : ProfileRegistry(); }

// The one store shared by all callers, built on the first call. It is handed out by reference, so
// a changed section applies to later reads and writes through it.
LayoutStore& CurrentLayoutStore()
{
    static LayoutStore store;
    return store;
}

// View kind 3, list 1 and item kind 7 give "(VIEW 3)(LIST 1)(ITEM 7)". Layouts are found again by
// this text, so changing the format would orphan those already saved.
std::string ViewLayoutKey(int viewKind, int listId, int kind)
{
    return FormatText("(VIEW %1)(LIST %2)(ITEM %3)",
                      {std::to_string(viewKind), std::to_string(listId), std::to_string(kind)});
}

std::string DialogLayoutPrefix(int dialogId) { return FormatText("(DIALOG ID %1)", {std::to_string(dialogId)}); }

std::string DialogLayoutKey(int dialogId) { return DialogLayoutPrefix(dialogId) + "(width)"; }

bool IsPermutation(const std::vector<int32_t>& order)
{
    // With as many entries as allowed values, no entry out of range and none repeated, each value
    // must occur once. An empty order passes.
    std::vector<bool> seen(order.size(), false);
    for (int32_t v : order) {
        if (v < 0 || size_t(v) >= order.size() || seen[size_t(v)])
            return false;
        seen[size_t(v)] = true;
    }
    return true;
}

void PutFillerLast(std::vector<int32_t>& order)
{
    if (order.empty())
        return;
    // The filler has the highest index: {0, 3, 1, 2} becomes {0, 1, 2, 3}. An order without that
    // index is left alone.
    const int32_t filler = int32_t(order.size()) - 1;
    auto it = std::find(order.begin(), order.end(), filler);
    if (it == order.end())
        return;
    order.erase(it);
    order.push_back(filler);
}

std::optional<ColumnLayout> ReadViewLayout(const LayoutStore& store, std::string_view key, int n,
                                           int32_t& previousSize)
{
    Registry& reg = store.Tree();
    const std::string prefix(key);
    // Read ahead of every check, so the caller gets the previous size even when the layout is
    // refused.
    previousSize = reg.ReadInt(store.section, prefix + "(prevsize)", -1);
    if (n < 1)
        return std::nullopt;
    const auto widths = ReadEntries(reg, store.section, prefix + "(width)");
    const auto order = ReadEntries(reg, store.section, prefix + "(order)");
    if (!widths || !order || int(widths->size()) != n || int(order->size()) != n)
        return std::nullopt;

    ColumnLayout layout;
    auto fractions = TakeFractions(*widths, n);
    if (!fractions)
        return std::nullopt;
    layout.fractions = std::move(*fractions);
    for (uint32_t v : *order)
        layout.order.push_back(int32_t(v));
    // The view form saves no filler entry. With n = 3, a saved {2, 0, 1} becomes {2, 0, 1, 3}; a
    // saved 3 would then occur twice and fail the permutation check, as would a negative entry.
    layout.order.push_back(n); // the filler
    if (!IsPermutation(layout.order))
        return std::nullopt;
    layout.previousSize = previousSize;
    layout.sort = ReadSortKeys(reg, store.section, prefix, n);
    layout.pixels = TakePixels(ReadEntries(reg, store.section, prefix + "(exact width)"), n);
    layout.fontPixels = std::max(0, reg.ReadInt(store.section, prefix + "(font)", 0));
    return layout;
}

std::optional<ColumnLayout> ReadDialogLayout(const LayoutStore& store, int dialogId, int n)
{
    Registry& reg = store.Tree();
    const std::string prefix = DialogLayoutPrefix(dialogId);
    if (n < 1)
        return std::nullopt;
    const auto widths = ReadEntries(reg, store.section, prefix + "(width)");
    const auto order = ReadEntries(reg, store.section, prefix + "(order)");
    // Only widths must cover all n columns; the order may be shorter or longer.
    if (!widths || !order || int(widths->size()) < n)
        return std::nullopt;

    ColumnLayout layout;
    auto fractions = TakeFractions(*widths, n);
    if (!fractions)
        return std::nullopt;
    layout.fractions = std::move(*fractions);
    // Saved entries in their order; positions past them keep their own index.
    for (int i = 0; i <= n; ++i)
        layout.order.push_back(size_t(i) < order->size() ? int32_t((*order)[size_t(i)]) : i);
    if (!IsPermutation(layout.order))
        return std::nullopt;
    layout.previousSize = -1;
    layout.sort = ReadSortKeys(reg, store.section, prefix, n);
    layout.pixels = TakePixels(ReadEntries(reg, store.section, prefix + "(exact width)"), n);
    return layout;
}

void WriteViewLayout(const LayoutStore& store, std::string_view key, const ColumnLayout& layout)
{
    const int n = int(layout.fractions.size());
    // Leaving here, before BeginBatch, keeps the batch calls paired.
    if (n < 1)
        return;
    Registry& reg = store.Tree();
    const std::string prefix(key);
    reg.BeginBatch();
    std::vector<int32_t> pixels = layout.pixels.value_or(std::vector<int32_t>());
    pixels.resize(size_t(n), 0);
    reg.SetBinary(store.section, prefix + "(exact width)", PackInts(pixels));
    reg.SetBinary(store.section, prefix + "(width)", PackFloats(layout.fractions));
    // Only the first n entries are saved, so the filler must already stand last. With n = 3, {0,
    // 3, 1, 2} would be saved as 0, 3, 1, which ReadViewLayout refuses.
    if (int(layout.order.size()) >= n)
        reg.SetBinary(store.section, prefix + "(order)",
                      PackInts(std::vector<int32_t>(layout.order.begin(), layout.order.begin() + n)));
    reg.SetInt(store.section, prefix + "(prevsize)", layout.previousSize);
    if (layout.fontPixels > 0)
        reg.SetInt(store.section, prefix + "(font)", layout.fontPixels);
    WriteSortKeys(reg, store.section, prefix, layout.sort);
    reg.EndBatch();
}

void WriteDialogLayout(const LayoutStore& store, int dialogId, const ColumnLayout& layout)
{
    const int n = int(layout.fractions.size());
    Registry& reg = store.Tree();
    const std::string prefix = DialogLayoutPrefix(dialogId);
    reg.BeginBatch();
    std::vector<int32_t> pixels = layout.pixels.value_or(std::vector<int32_t>());
    pixels.resize(size_t(n), 0);
    // The filler gets an entry too, so both width arrays hold n + 1 entries; ReadDialogLayout
    // accepts the surplus because it asks for at least n.
    pixels.push_back(kFillerPixelsWritten);
    std::vector<float> fractions = layout.fractions;
    fractions.push_back(kFillerFractionWritten);
    reg.SetBinary(store.section, prefix + "(exact width)", PackInts(pixels));
    reg.SetBinary(store.section, prefix + "(width)", PackFloats(fractions));
    if (!layout.order.empty())
        reg.SetBinary(store.section, prefix + "(order)", PackInts(layout.order));
    WriteSortKeys(reg, store.section, prefix, layout.sort);
    reg.EndBatch();
}

HeaderMenu BuildHeaderMenu(int clickedItem, const std::vector<int>& widths)
{
    HeaderMenu menu;
    const int n = int(widths.size());
    // A click on the filler (index n) or outside the items (a negative index) offers no hiding.
    // Widths {80, 0, 95} with item 3 clicked give only column 1 to show again.
    menu.hideOffered = clickedItem >= 0 && clickedItem < n;
    for (int c = 0; c < n; ++c)
        if (widths[size_t(c)] < 1)
            menu.hiddenColumns.push_back(c);
    return menu;
}

int ColumnMarginForScreenWidth(int screenWidth) { return screenWidth > 1024 ? 30 : 24; }
