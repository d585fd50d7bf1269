#pragma once
// The decisions of the key assignment palette, free of any widget: which
// categories it offers, which items a category lists and which of them are
// hidden, the two stable sorts, the scroll range, the snapping of a dragged
// window edge to whole cells, the fitting of the grid to the screen and the
// palette's stored settings (read back clamped, the placement record
// checked before it is used).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "icom/KeyAssn.h"

class CIntercom;
class CMatrix;
class CMEROeditDoc;

// Columns x rows never exceeds the cells the palette creates.
constexpr int kPaletteMaxCells = 1024;
// A stored font size outside this range is not a size the palette can show.
constexpr int kPaletteMinPoints = 6;
constexpr int kPaletteMaxPoints = 36;
constexpr int kPaletteDefaultPoints = 9;
// The placement record of "GridWindowPlacement".
constexpr size_t kPalettePlacementSize = 44;

struct PaletteCategory {
    int kind;
    const char* text;
    int image; // 0..7 of the category pictures
};
// The nine categories in the order the combo lists them.
const std::array<PaletteCategory, 9>& PaletteCategories();

// Panel mode 1 limits the categories by the focused panel key's kind: 1
// only IFBs, 0 and 2 only ports, any other kind nothing.
bool IsCategoryAdmitted(int kind, int panelMode, int panelKeyKind);
// The admitted categories the local intercom has at least one item of.
std::vector<int> LocalPaletteCategories(const CIntercom& icom, int panelMode, int panelKeyKind);
// The categories of which a trunked matrix has an item defined (never the
// special functions, which a matrix does not track).
std::vector<int> MatrixPaletteCategories(const CMEROeditDoc& doc, int matrixNumber, const CMatrix& matrix);
// Item number of the kind is defined in the matrix; every item counts as
// defined for the local intercom (matrix null).
bool IsPaletteItemDefined(const CMatrix* matrix, int kind, int number);

struct PaletteEntry {
    KeyAssn assignment;
    std::string text; // the stored alpha the entry sorts by, never shown
    bool hidden = false;
};

struct PaletteTextRules {
    int alphaLength = 4;
    int variant = 0;       // 1: input alphas
    bool panelMode = false; // a panel family uses the palette
    bool suppressDefaults = false;
};

class CPaletteList {
public:
    // The defined items of the kind in the matrix (0 the local intercom), in
    // number order; a matrix without its object lists every item.
    void Fill(const CMEROeditDoc& doc, int kind, int matrix, int alphaLength, int variant);
    // Texts and hidden marks again: special functions 8 and 9 without their
    // capabilities; local items still named by their default alpha when the
    // user suppresses those; nothing hidden when everything would be.
    void LoadTexts(const CMEROeditDoc& doc, const CIntercom& icom, const PaletteTextRules& rules);
    // Stable insertion sorts: by text in the locale's order, or by kind and
    // number (the matrix is not compared).
    void SortByAlpha();
    void SortByNumber();
    const std::vector<PaletteEntry>& Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    void Clear() { m_entries.clear(); }
    // What cells 0..cells-1 show from entry first on, hidden entries
    // skipped; the empty assignment where the list ran out.
    std::vector<KeyAssn> CellAssignments(int first, int cells) const;
    // For tests and the alpha dialog's refresh: an entry as it stands.
    void SetEntries(std::vector<PaletteEntry> entries) { m_entries = std::move(entries); }

private:
    std::vector<PaletteEntry> m_entries;
};

// ---- scrolling (first entry moves by whole rows)
struct PaletteScrollBar {
    bool enabled = false;
    int maximum = 0;
    int position = 0;
};
PaletteScrollBar PaletteScrollState(int entryCount, int columns, int rows, int first);
enum class PaletteScroll { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, None };
// The first entry after a scroll action (thumb: the bar's position), kept
// so that the last page still shows at least one row of entries.
int ScrollPaletteFirst(int first, PaletteScroll action, int thumb, int entryCount, int columns, int rows);
int ClampPaletteFirst(int first, int entryCount, int columns, int rows);

// ---- sizing
struct PaletteRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PaletteRect&) const = default;
};
namespace PaletteEdge {
constexpr int Left = 1, Top = 2, Right = 4, Bottom = 8;
}
struct PaletteSnap {
    PaletteRect rect; // the window's rectangle, whole cells
    int columns = 1, rows = 1;
    bool changed = false;
};
// A window edge dragged to dragged: a column or row is added once the edge
// moved out by more than a quarter cell (room on the desktop, at most 1024
// cells) and taken away once it moved in by more than three quarters.
PaletteSnap SnapPaletteSizing(int edges, const PaletteRect& dragged, const PaletteRect& current, int columns,
                              int rows, int cellWidth, int cellHeight, int desktopWidth, int desktopHeight);
// Fewer columns and rows while the grid is as wide or high as the desktop.
void FitPaletteToScreen(int& columns, int& rows, int cellWidth, int cellHeight, int desktopWidth,
                        int desktopHeight);
// A new cell size whose grid would not fit the desktop keeps the old grid's
// pixel size with fewer cells.
void KeepPalettePixelSize(int& columns, int& rows, int oldCellWidth, int oldCellHeight, int cellWidth,
                          int cellHeight, int extraWidth, int extraHeight, int desktopWidth, int desktopHeight);

// ---- stored settings ("Preferences" of the current user)
struct PaletteSettings {
    int pointSize = kPaletteDefaultPoints;
    int columns = 1;
    int rows = 6;
    int listX = 92;
    int listY = 64;
    int showingLists = 0;
    std::optional<PaletteRect> placement; // the normal-position rectangle
};
// Columns and rows at least 1 x 1 and at most 1024 cells; a font size out
// of range becomes 9.
void ClampPaletteSettings(PaletteSettings& settings);
// Reads the seven values (the integers written back as read) and clamps.
PaletteSettings LoadPaletteSettings();
void SavePaletteSettings(const PaletteSettings& settings);
// The 44-byte placement record: length, flags, show state, minimized and
// maximized positions, the normal-position rectangle, little-endian.
std::array<uint8_t, kPalettePlacementSize> EncodePalettePlacement(const PaletteRect& normal);
// Only a record of exactly 44 bytes that names its own length and a
// rectangle of positive size.
std::optional<PaletteRect> DecodePalettePlacement(std::span<const uint8_t> bytes);
// Whether the rectangle touches the desktop; where it does, the top-left
// that keeps the whole window on the desktop (as far as it fits).
bool PlacementTouchesDesktop(const PaletteRect& placed, const PaletteRect& desktop);
PaletteRect ClampPlacementToDesktop(const PaletteRect& placed, const PaletteRect& desktop);
