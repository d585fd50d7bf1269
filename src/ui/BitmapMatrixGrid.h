#pragma once
// The grid of an icon matrix: cells sized from the window, 16- or 24-pixel
// icons from a horizontal strip (icon n at x = n x icon width, icon 0
// blank), and the rules that turn the keypanel's option and status flags
// into the icons of a row or column, filled from the start without gaps.

#include <array>
#include <span>

constexpr int kMatrixMaxCells = 16; // rows and columns each
constexpr int kSettingsStrip16 = 70; // 11 icons
constexpr int kSettingsStrip24 = 71;
constexpr int kStatusStrip16 = 72;   // 44 icons
constexpr int kStatusStrip24 = 73;
constexpr int kSettingsIconCount = 11;
constexpr int kStatusIconCount = 44;
// A cell whose smaller side is below this takes the 16-pixel icons.
constexpr int kLargeIconMinCell = 25;

class CBitmapMatrixGrid {
public:
    // Sizes the cells from the window (integer division), picks the icon size
    // and strip and centres the icon in its cell. Rows and columns are kept
    // within 1..16.
    void Setup(int rows, int columns, int windowWidth, int windowHeight, bool settingsStrip);

    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    int IconSize() const { return m_iconSize; }
    int StripId() const { return m_stripId; }
    bool IsSettingsStrip() const { return m_settings; }
    int XOffset() const { return m_xOffset; }
    int YOffset() const { return m_yOffset; }
    // The window after set-up: one pixel lower than the full grid.
    int WindowWidth() const { return m_columns * m_cellWidth; }
    int WindowHeight() const { return m_rows * m_cellHeight - 1; }

    // Cells outside 16 x 16 are ignored (0 when read).
    void SetCell(int row, int column, int icon);
    int Cell(int row, int column) const;
    void Fill(int icon);

    struct Placement {
        int x = 0;
        int y = 0;
        int width = 0;   // pixels copied
        int sourceX = 0; // in the strip
        bool operator==(const Placement&) const = default;
    };
    // Where cell (row, column) is drawn. compactValues: the value cells of
    // rows and columns after the first sit close together (the status grid).
    Placement CellPlacement(int row, int column, bool compactValues) const;

private:
    int m_rows = 1;
    int m_columns = 1;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_iconSize = 16;
    int m_stripId = kSettingsStrip16;
    bool m_settings = true;
    int m_xOffset = 0;
    int m_yOffset = 0;
    std::array<std::array<int, kMatrixMaxCells>, kMatrixMaxCells> m_cells{};
};

// The keypanel option icons of a settings row (ten flags -> six cells).
std::array<int, 6> SettingsRowIcons(std::span<const bool, 10> flags);
// The option icons of a settings column (seven flags -> seven cells).
std::array<int, 7> SettingsColumnIcons(std::span<const bool, 7> flags);
// The port status icons of the status grid's row 0 (four flags -> five cells).
std::array<int, 5> StatusRowIcons(std::span<const bool, 4> flags);
