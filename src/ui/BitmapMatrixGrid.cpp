/*
 * Works out where the icons of a matrix go and which ones a set of flags shows, without drawing
 * anything. Setup derives the cell size, icon size and offsets that CellPlacement later uses, so
 * it must run first and again when the window changes size. The cell contents are separate and
 * survive a new Setup.
 */
#include "ui/BitmapMatrixGrid.h"

#include <algorithm>

namespace {

// Set flags take the next free cell in order, and the rest stay 0, the blank icon. Flags beyond
// the last cell are dropped, so earlier flags win.
template <size_t Cells, size_t Flags>
std::array<int, Cells> Packed(std::span<const bool, Flags> flags, const std::array<int, Flags>& icons)
{
    std::array<int, Cells> out{};
    size_t next = 0;
    for (size_t i = 0; i < Flags && next < Cells; ++i)
        if (flags[i])
            out[next++] = icons[i];
    return out;
}

} // namespace

void CBitmapMatrixGrid::Setup(int rows, int columns, int windowWidth, int windowHeight, bool settingsStrip)
{
    m_rows = std::clamp(rows, 1, kMatrixMaxCells);
    m_columns = std::clamp(columns, 1, kMatrixMaxCells);
    m_cellHeight = std::max(windowHeight, 0) / m_rows;
    m_cellWidth = std::max(windowWidth, 0) / m_columns;
    m_settings = settingsStrip;
    // With 8 rows and 8 columns in a 200 x 160 window, cells are 25 x 20; the smaller side, 20,
    // gives 16-pixel icons with offsets 4 and 2.
    const bool small = std::min(m_cellHeight, m_cellWidth) < kLargeIconMinCell;
    m_iconSize = small ? 16 : 24;
    m_stripId = settingsStrip ? (small ? kSettingsStrip16 : kSettingsStrip24) : (small ? kStatusStrip16 : kStatusStrip24);
    m_yOffset = (m_cellHeight - m_iconSize) / 2;
    m_xOffset = (m_cellWidth - m_iconSize) / 2;
}

void CBitmapMatrixGrid::SetCell(int row, int column, int icon)
{
    // Checked against the full 16 x 16 store, not the current row and column counts.
    if (row < 0 || row >= kMatrixMaxCells || column < 0 || column >= kMatrixMaxCells)
        return;
    m_cells[size_t(row)][size_t(column)] = icon;
}

int CBitmapMatrixGrid::Cell(int row, int column) const
{
    if (row < 0 || row >= kMatrixMaxCells || column < 0 || column >= kMatrixMaxCells)
        return 0;
    return m_cells[size_t(row)][size_t(column)];
}

void CBitmapMatrixGrid::Fill(int icon)
{
    for (auto& row : m_cells)
        row.fill(icon);
}

CBitmapMatrixGrid::Placement CBitmapMatrixGrid::CellPlacement(int row, int column, bool compactValues) const
{
    Placement p;
    p.sourceX = Cell(row, column) * m_iconSize;
    p.y = row * m_cellHeight + m_yOffset;
    if (compactValues && row > 0 && column > 0) {
        // With 40-pixel cells, 24-pixel icons and offset 8, column 3 lands at 3 x 27 + 8 = 89
        // instead of 128.
        p.x = column * std::min(m_cellWidth, m_iconSize + 3) + m_xOffset;
        p.width = m_iconSize + 1;
    } else {
        p.x = column * m_cellWidth + m_xOffset;
        p.width = m_iconSize;
    }
    return p;
}

std::array<int, 6> SettingsRowIcons(std::span<const bool, 10> flags)
{
    // Setup restrict, tone, privacy, dial-out restrict, telephone interface,
    // key labels, do not interrupt, active device, poll delay, VOX.
    static constexpr std::array<int, 10> kIcons = {6, 1, 2, 3, 4, 8, 9, 5, 7, 10};
    // Tone and VOX alone give 1, 10, 0, 0, 0, 0.
    return Packed<6, 10>(flags, kIcons);
}

std::array<int, 7> SettingsColumnIcons(std::span<const bool, 7> flags)
{
    static constexpr std::array<int, 7> kIcons = {1, 2, 3, 4, 8, 9, 5};
    return Packed<7, 7>(flags, kIcons);
}

std::array<int, 5> StatusRowIcons(std::span<const bool, 4> flags)
{
    // Panel active, IFB output bus, headset in use, panel types differ.
    static constexpr std::array<int, 4> kIcons = {6, 7, 8, 9};
    // Four flags for five cells, so the last cell is always blank.
    return Packed<5, 4>(flags, kIcons);
}
