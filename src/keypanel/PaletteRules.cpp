/*
 * Turns the palette's state into plain values: which kinds are offered, which entries exist, what
 * each cell shows and where the window goes. CPaletteList::Fill builds the entries, LoadTexts
 * later refreshes their texts and hidden marks in place, and the sorts order them by what those
 * two stored, so sorting comes after loading. CellAssignments then reads the list in its current
 * order and leaves it unchanged. Scrolling and sizing are integer arithmetic without stored state,
 * and each scroll action ends in ClampPaletteFirst. Settings read from the profile pass through
 * ClampPaletteSettings before they are returned.
 */
#include "keypanel/PaletteRules.h"

#include <algorithm>
#include <cstring>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "model/Matrix.h"
#include "model/MEROeditDoc.h"
#include "platform/ByteIO.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

namespace {

constexpr int kCapAutoTable = 44;
constexpr int kCapPanelPartyLines = 78;
constexpr int kCapMultipleAlphaSizes = 57;
constexpr int kFunctionAutoTable = 8;
constexpr int kFunctionPanelPartyLine = 9;

// The same stable insertion sort for both orders.
template <class Less>
void InsertionSort(std::vector<PaletteEntry>& entries, Less less)
{
    for (size_t i = 1; i < entries.size(); ++i) {
        PaletteEntry moving = std::move(entries[i]);
        size_t j = i;
        // The strict comparison stops at an equal neighbour, so entries that tie keep their order.
        // The moving entry is held outside the vector, leaving a free slot at j for the neighbour
        // to slide into.
        while (j > 0 && less(moving, entries[j - 1])) {
            entries[j] = std::move(entries[j - 1]);
            --j;
        }
        entries[j] = std::move(moving);
    }
}

// Built anew on each call, so the section follows whatever user key is current at that moment.
std::string Section() { return CurrentUserKey() + "\\Preferences"; }

} // namespace

const std::array<PaletteCategory, 9>& PaletteCategories()
{
    // Both IFB kinds share picture 2, which is why nine rows need only pictures 0 to 7.
    static const std::array<PaletteCategory, 9> table = {{
        {ItemKind::Port, "PP", 0},
        {ItemKind::PartyLine, "PL", 1},
        {ItemKind::IFB, "IFB", 2},
        {ItemKind::IFBSpecialList, "IFB SL", 2},
        {ItemKind::SpecialList, "SL", 3},
        {ItemKind::GPIOutput, "GPI Out", 4},
        {ItemKind::ISO, "ISO", 5},
        {ItemKind::UPLResource, "UPL", 6},
        {ItemKind::SpecialFunction, "SPCL", 7},
    }};
    return table;
}

bool IsCategoryAdmitted(int kind, int panelMode, int panelKeyKind)
{
    // The key kind matters only in a nonzero panel mode; otherwise it is ignored.
    if (panelMode == 0)
        return true;
    switch (panelKeyKind) {
    case 1: return kind == ItemKind::IFB;
    case 0:
    case 2: return kind == ItemKind::Port;
    default: return true;
    }
}

std::vector<int> LocalPaletteCategories(const CIntercom& icom, int panelMode, int panelKeyKind)
{
    std::vector<int> kinds;
    for (const PaletteCategory& category : PaletteCategories())
        if (IsCategoryAdmitted(category.kind, panelMode, panelKeyKind) && icom.GetMaxCount(category.kind) != 0)
            kinds.push_back(category.kind);
    return kinds;
}

bool IsPaletteItemDefined(const CMatrix* matrix, int kind, int number)
{
    // Leaves before the range test, so without a matrix the number is not checked at all. The
    // loops that call this start at 1 and stop at the item count.
    if (!matrix)
        return true;
    // Numbers start at 1 and the count itself is valid: with a count of 5, numbers 1 to 5 pass
    // while 0 and 6 fail. A kind without a slot is turned away before its count is asked for.
    if (CMatrix::SlotOfKind(kind) < 0 || number < 1 || number > matrix->GetCount(kind))
        return false;
    // A matrix keeps an alpha exactly for the items it has defined.
    return matrix->GetAlpha(kind, number) != nullptr;
}

std::vector<int> MatrixPaletteCategories(const CMEROeditDoc& doc, int matrixNumber, const CMatrix& matrix)
{
    std::vector<int> kinds;
    for (const PaletteCategory& category : PaletteCategories()) {
        const int count = doc.GetItemCount(category.kind, matrixNumber);
        for (int i = 1; i <= count; ++i) {
            // One defined item is enough; the break keeps the kind from being added twice and
            // saves looking up the remaining alphas.
            if (IsPaletteItemDefined(&matrix, category.kind, i)) {
                kinds.push_back(category.kind);
                break;
            }
        }
    }
    return kinds;
}

void CPaletteList::Fill(const CMEROeditDoc& doc, int kind, int matrix, int alphaLength, int variant)
{
    m_entries.clear();
    // Matrix 0 yields a null object, which makes IsPaletteItemDefined accept every number below.
    const CMatrix* object = matrix != 0 ? doc.GetMatrix(matrix) : nullptr;
    const int count = doc.GetItemCount(kind, matrix);
    for (int i = 1; i <= count; ++i) {
        // Skipped items leave no gap in the list, so an index is not an item number: with items 1,
        // 2 and 4 defined, index 2 holds number 4.
        if (!IsPaletteItemDefined(object, kind, i))
            continue;
        PaletteEntry entry;
        // The assignment stores kind and number in 16 bits and the matrix in 8, so larger values
        // would wrap. Matrix 256 would turn into 0, the local intercom.
        entry.assignment = KeyAssn{uint16_t(kind), uint16_t(i), uint8_t(matrix)};
        CSystemAlpha alpha;
        doc.GetItemAlpha(matrix, i, kind, variant, alpha);
        entry.text = alpha.GetText(alphaLength, 0).RawBytes();
        m_entries.push_back(std::move(entry));
    }
}

void CPaletteList::LoadTexts(const CMEROeditDoc& doc, const CIntercom& icom, const PaletteTextRules& rules)
{
    // Set 1 is used only when a panel family drives the palette and the intercom lacks the
    // capability; all other cases read set 0.
    const int set = rules.panelMode && !icom.HasCapability(kCapMultipleAlphaSizes) ? 1 : 0;
    bool anyShown = false;
    for (PaletteEntry& entry : m_entries) {
        const KeyAssn& a = entry.assignment;
        CSystemAlpha alpha;
        doc.GetItemAlpha(a.intercom, a.number, a.assnClass, rules.variant, alpha);
        // The same entries are loaded again whenever the rules change, so a mark from an earlier
        // call has to be dropped first.
        entry.hidden = false;
        // Special functions are judged by capability alone and never reach the default alpha test
        // in the other branch.
        if (a.assnClass == ItemKind::SpecialFunction) {
            if (a.number == kFunctionAutoTable)
                entry.hidden = !icom.HasCapability(kCapAutoTable);
            else if (a.number == kFunctionPanelPartyLine)
                entry.hidden = !icom.HasCapability(kCapPanelPartyLines);
        } else if (rules.suppressDefaults && a.intercom == 0) {
            CSystemAlpha defaultAlpha;
            // The default is made for the same variant as the alpha read above, so that like is
            // compared with like.
            doc.MakeDefaultAlpha(0, a.assnClass, rules.variant, a.number, defaultAlpha);
            entry.hidden = alpha.IsEqual(defaultAlpha);
        }
        entry.text = alpha.GetText(rules.alphaLength, set).RawBytes();
        // Whether everything is hidden is known only after the last entry, hence the second loop.
        // It also brings back special functions if they were all the list held.
        anyShown = anyShown || !entry.hidden;
    }
    // A list of nothing but default alphas is shown whole.
    if (!anyShown)
        for (PaletteEntry& entry : m_entries)
            entry.hidden = false;
}

void CPaletteList::SortByAlpha()
{
    InsertionSort(m_entries, [](const PaletteEntry& a, const PaletteEntry& b) {
        // strcoll follows the collation locale of the process, so the order can differ between
        // locales. It reads each text up to its first zero byte.
        return std::strcoll(a.text.c_str(), b.text.c_str()) < 0;
    });
}

void CPaletteList::SortByNumber()
{
    InsertionSort(m_entries, [](const PaletteEntry& a, const PaletteEntry& b) {
        // The kind decides first, so number 9 of a lower kind precedes number 1 of a higher one.
        // Items of two matrices with equal kind and number tie and stay in their earlier order.
        if (a.assignment.assnClass != b.assignment.assnClass)
            return a.assignment.assnClass < b.assignment.assnClass;
        return a.assignment.number < b.assignment.number;
    });
}

std::vector<KeyAssn> CPaletteList::CellAssignments(int first, int cells) const
{
    std::vector<KeyAssn> shown;
    shown.reserve(size_t(std::max(cells, 0)));
    // A negative start is raised to 0 before the conversion; as a size_t it would become a huge
    // index and every cell would come out empty.
    size_t index = size_t(std::max(first, 0));
    for (int cell = 0; cell < cells; ++cell) {
        // The index runs on from cell to cell and steps over hidden entries without using up a
        // cell. With A, hidden B and C, four cells from 0 show A, C, empty, empty.
        while (index < m_entries.size() && m_entries[index].hidden)
            ++index;
        if (index < m_entries.size())
            shown.push_back(m_entries[index++].assignment);
        else
            shown.push_back(KeyAssn::Empty());
    }
    return shown;
}

// ---------------------------------------------------------------- scrolling

PaletteScrollBar PaletteScrollState(int entryCount, int columns, int rows, int first)
{
    PaletteScrollBar bar;
    // A grid that holds the whole list needs no bar and gets the disabled default. The test for
    // columns below 1 also guards the divisions that follow.
    if (columns < 1 || rows < 1 || columns * rows >= entryCount)
        return bar;
    bar.enabled = true;
    // With 50 entries, 4 columns and 6 rows this is 12 - 6 + 1 = 7. Scrolling to the bottom gives
    // first entry 30, and 30 / 4 is position 7 as well.
    bar.maximum = entryCount / columns - rows + 1;
    bar.position = first / columns;
    return bar;
}

int ClampPaletteFirst(int first, int entryCount, int columns, int rows)
{
    columns = std::max(columns, 1);
    const int last = entryCount - (rows - 1) * columns;
    // Steps back by whole rows so the column of each entry is kept. For 50 entries in 4 columns
    // and 6 rows, last is 30 and a first of 40 goes to 36, 32, 28. At least one column is
    // required, or the loop would not end.
    while (first > last && first > 0)
        first -= columns;
    return std::max(first, 0);
}

int ScrollPaletteFirst(int first, PaletteScroll action, int thumb, int entryCount, int columns, int rows)
{
    columns = std::max(columns, 1);
    switch (action) {
    case PaletteScroll::LineUp: first -= columns; break;
    case PaletteScroll::LineDown: first += columns; break;
    // A page is one row short of the visible rows, so one row stays in view as a reference.
    case PaletteScroll::PageUp: first -= (rows - 1) * columns; break;
    case PaletteScroll::PageDown: first += (rows - 1) * columns; break;
    case PaletteScroll::Thumb: first = thumb * columns; break;
    case PaletteScroll::Top: first = 0; break;
    case PaletteScroll::Bottom: first = std::max(entryCount - (rows - 1) * columns, 0); break;
    case PaletteScroll::None: break;
    }
    // The cases above may overshoot in either direction and rely on this call. None passes through
    // it too, which fits the position again after the list or grid has changed.
    return ClampPaletteFirst(first, entryCount, columns, rows);
}

// ---------------------------------------------------------------- sizing

PaletteSnap SnapPaletteSizing(int edges, const PaletteRect& dragged, const PaletteRect& current, int columns,
                              int rows, int cellWidth, int cellHeight, int desktopWidth, int desktopHeight)
{
    PaletteSnap snap{current, columns, rows, false};
    PaletteRect& r = snap.rect;
    int& c = snap.columns;
    int& n = snap.rows;
    // Growing at a quarter and shrinking at three quarters add up to about one cell. An edge that
    // has just grown therefore does not meet the shrink test at the same mouse position, and the
    // loop settles.
    const int growX = cellWidth / 4, shrinkX = cellWidth * 3 / 4;
    const int growY = cellHeight / 4, shrinkY = cellHeight * 3 / 4;
    // Each pass moves an edge by at most one cell and repeats until nothing changes, so a fast
    // drag is caught up in one call. With 40 pixel cells and the right edge at 200, a drag to 275
    // goes to 240, then 280, and adds two columns.
    for (;;) {
        const int startColumns = c, startRows = n;
        const int width = r.Width(), height = r.Height();
        if (edges & PaletteEdge::Left) {
            if (dragged.left < r.left - growX && (c + 1) * n <= kPaletteMaxCells && width + cellWidth < desktopWidth) {
                ++c;
                r.left -= cellWidth;
            } else if (dragged.left > r.left + shrinkX && c >= 2) {
                --c;
                r.left += cellWidth;
            }
        }
        // Uses the column count the left edge may just have changed, so a corner drag respects the
        // cell limit: 31 x 32 grown to 32 x 32 is 1024 cells, and the row is refused.
        if (edges & PaletteEdge::Bottom) {
            if (dragged.bottom < r.bottom - shrinkY && n >= 2) {
                --n;
                r.bottom -= cellHeight;
            } else if (dragged.bottom > r.bottom + growY && c * (n + 1) <= kPaletteMaxCells &&
                       height + cellHeight < desktopHeight) {
                ++n;
                r.bottom += cellHeight;
            }
        }
        if (edges & PaletteEdge::Right) {
            if (dragged.right < r.right - shrinkX && c >= 2) {
                --c;
                r.right -= cellWidth;
            } else if (dragged.right > r.right + growX && (c + 1) * n <= kPaletteMaxCells &&
                       width + cellWidth < desktopWidth) {
                ++c;
                r.right += cellWidth;
            }
        }
        if (edges & PaletteEdge::Top) {
            if (dragged.top < r.top - growY && c * (n + 1) <= kPaletteMaxCells && height + cellHeight < desktopHeight) {
                ++n;
                r.top -= cellHeight;
            } else if (dragged.top > r.top + shrinkY && n >= 2) {
                --n;
                r.top += cellHeight;
            }
        }
        if (c == startColumns && n == startRows)
            break;
        snap.changed = true;
    }
    return snap;
}

void FitPaletteToScreen(int& columns, int& rows, int cellWidth, int cellHeight, int desktopWidth, int desktopHeight)
{
    // A grid exactly as wide as the desktop is reduced too: 10 columns of 100 on 800 pixels end at
    // 7. One column remains even if it is wider than the desktop.
    while (columns > 1 && columns * cellWidth >= desktopWidth)
        --columns;
    while (rows > 1 && rows * cellHeight >= desktopHeight)
        --rows;
}

void KeepPalettePixelSize(int& columns, int& rows, int oldCellWidth, int oldCellHeight, int cellWidth,
                          int cellHeight, int extraWidth, int extraHeight, int desktopWidth, int desktopHeight)
{
    if (columns * cellWidth + extraWidth <= desktopWidth && rows * cellHeight + extraHeight <= desktopHeight)
        return;
    // Measured before the loops change the counts. Ten columns of 40 make 400 pixels, so with 50
    // pixel cells 8 columns remain. Both directions are held to the old size even if only one did
    // not fit.
    const int oldWidth = columns * oldCellWidth, oldHeight = rows * oldCellHeight;
    while (columns > 1 && columns * cellWidth > oldWidth)
        --columns;
    while (rows > 1 && rows * cellHeight > oldHeight)
        --rows;
}

// ---------------------------------------------------------------- settings

void ClampPaletteSettings(PaletteSettings& s)
{
    // An outlier falls back to the default rather than the nearest bound: 40 becomes 9, not 36.
    if (s.pointSize < kPaletteMinPoints || s.pointSize > kPaletteMaxPoints)
        s.pointSize = kPaletteDefaultPoints;
    s.columns = std::clamp(s.columns, 1, kPaletteMaxCells);
    // Rows get what the already clamped columns leave: 100 columns allow 1024 / 100 = 10 rows. The
    // upper bound cannot drop below 1, because columns are at most 1024.
    s.rows = std::clamp(s.rows, 1, kPaletteMaxCells / s.columns);
}

PaletteSettings LoadPaletteSettings()
{
    PaletteSettings s;
    const std::string section = Section();
    s.pointSize = GetProfileInt(section, "GridPtSize", kPaletteDefaultPoints);
    s.columns = GetProfileInt(section, "GridXSize", 1);
    s.rows = GetProfileInt(section, "GridYSize", 6);
    const std::string path = Registry::JoinKey(kProfileRoot, section);
    // The placement stays empty if no record is stored or the decoder rejects it.
    if (const auto stored = ProfileRegistry().GetBinary(path, "GridWindowPlacement"))
        s.placement = DecodePalettePlacement(*stored);
    s.listX = GetProfileInt(section, "GridListX", 92);
    s.listY = GetProfileInt(section, "GridListY", 64);
    (void)GetProfileInt(section, "ShowingLists", 1);
    s.showingLists = 0; // stored, then forced off
    ClampPaletteSettings(s);
    return s;
}

void SavePaletteSettings(const PaletteSettings& s)
{
    ProfileBatch batch;
    const std::string section = Section();
    WriteProfileInt(section, "GridPtSize", s.pointSize);
    WriteProfileInt(section, "GridXSize", s.columns);
    WriteProfileInt(section, "GridYSize", s.rows);
    // Without a placement the record already stored is left as it was.
    if (s.placement) {
        const auto record = EncodePalettePlacement(*s.placement);
        ProfileRegistry().SetBinary(Registry::JoinKey(kProfileRoot, section), "GridWindowPlacement", record);
    }
    WriteProfileInt(section, "GridListX", s.listX);
    WriteProfileInt(section, "GridListY", s.listY);
    WriteProfileInt(section, "ShowingLists", 0);
}

std::array<uint8_t, kPalettePlacementSize> EncodePalettePlacement(const PaletteRect& normal)
{
    std::array<uint8_t, kPalettePlacementSize> bytes{};
    ByteWriter out(bytes);
    // The length comes first because the decoder compares it with the size. Three numbers, four
    // unused coordinates and four of the rectangle make 11 x 4 = 44 bytes.
    out.u32le(uint32_t(kPalettePlacementSize));
    out.u32le(0); // flags
    out.u32le(1); // shown normally
    for (int i = 0; i < 4; ++i)
        out.u32le(uint32_t(-1)); // no minimized or maximized position
    for (int value : {normal.left, normal.top, normal.right, normal.bottom})
        out.u32le(uint32_t(value));
    return bytes;
}

std::optional<PaletteRect> DecodePalettePlacement(std::span<const uint8_t> bytes)
{
    // The exact size is checked before any read; the length, six skipped numbers and four
    // coordinates then use up all 44 bytes.
    if (bytes.size() != kPalettePlacementSize)
        return std::nullopt;
    ByteReader in(bytes);
    if (in.u32le() != kPalettePlacementSize)
        return std::nullopt;
    // Skips the flags, the show state and the four minimized and maximized coordinates.
    for (int i = 0; i < 6; ++i)
        in.u32le();
    PaletteRect r;
    r.left = int32_t(in.u32le());
    r.top = int32_t(in.u32le());
    r.right = int32_t(in.u32le());
    r.bottom = int32_t(in.u32le());
    // Far-off coordinates cannot be a window's; they would only overflow.
    constexpr int kFar = 1 << 24;
    for (int v : {r.left, r.top, r.right, r.bottom})
        if (v < -kFar || v > kFar)
            return std::nullopt;
    if (r.right <= r.left || r.bottom <= r.top)
        return std::nullopt;
    return r;
}

bool PlacementTouchesDesktop(const PaletteRect& p, const PaletteRect& d)
{
    // Strict comparisons, so a window that merely shares an edge with the desktop counts as
    // touching it.
    return !(p.bottom < d.top || p.top > d.bottom || p.right < d.left || p.left > d.right);
}

PaletteRect ClampPlacementToDesktop(const PaletteRect& p, const PaletteRect& d)
{
    const int width = p.Width(), height = p.Height();
    // The right limit is applied first and the left one last, so the left edge wins for a window
    // that is too wide. On a desktop from 0 to 1000, a width of 300 at 900 moves to 700, and a
    // width of 1200 starts at 0.
    const int left = std::max(std::min(p.left, d.right - width), d.left);
    const int top = std::max(std::min(p.top, d.bottom - height), d.top);
    return PaletteRect{left, top, left + width, top + height};
}
