/*
 * Draws a fixed grid of icons cut from one horizontal strip and turns state flags into icon
 * numbers. SetupCells sizes the grid, fills it and loads its strip; RefreshCells later maps the
 * flags to cells, and paintEvent copies the matching strip parts. Refreshing requests no repaint,
 * so the caller has to do that.
 */
#include "ui/gui/ZunBitmapMatrix.h"

#include <QPainter>

#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

CZunBitmapMatrix::CZunBitmapMatrix(QWidget* parent, int controlId) : QWidget(parent)
{
    SetControlId(this, controlId);
    setFocusPolicy(Qt::NoFocus);
    // Every pixel is drawn by the matrix itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CZunBitmapMatrix::sizeHint() const
{
    if (m_grid.CellWidth() > 0)
        return QSize(m_grid.WindowWidth(), m_grid.WindowHeight());
    return QWidget::sizeHint();
}

void CZunBitmapMatrix::LoadStrip() { m_strip = ControlBitmap(m_grid.StripId()); }

void CZunBitmapMatrix::SetupCells(int rows, int columns, bool settingsStrip)
{
    // Cell sizes come from the size the window has at this moment, so the control needs its layout
    // size before the grid is set up. InitCells follows because it writes into the new grid.
    m_grid.Setup(rows, columns, width(), height(), settingsStrip);
    InitCells();
    LoadStrip();
    // Top-left stays; the window becomes the grid (one pixel less high).
    resize(m_grid.WindowWidth(), m_grid.WindowHeight());
    setFixedSize(m_grid.WindowWidth(), m_grid.WindowHeight());
    update();
}

void CZunBitmapMatrix::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Qt erases nothing beneath an opaque widget, so the background is filled even when no strip
    // is loaded.
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (m_strip.isNull())
        return;
    const int icon = m_grid.IconSize();
    for (int r = 0; r < m_grid.Rows(); ++r)
        for (int c = 0; c < m_grid.Columns(); ++c) {
            const CBitmapMatrixGrid::Placement at = m_grid.CellPlacement(r, c, CompactValues());
            p.drawPixmap(at.x, at.y, m_strip, at.sourceX, 0, at.width, icon);
        }
}

void CZBMSingle::SetupGrid(int icon, bool settingsStrip)
{
    onIcon = icon;
    offIcon = 0;
    SetupCells(1, 1, settingsStrip);
}

CZBMSettings::CZBMSettings(QWidget* parent, int controlId) : CZunBitmapMatrix(parent, controlId)
{
    m_automatic = true;
}

void CZBMSettings::RefreshCells()
{
    if (!m_automatic)
        return;
    const std::array<int, 6> icons = SettingsRowIcons(flags);
    for (int c = 0; c < 6; ++c)
        SetCell(0, c, icons[size_t(c)]);
}

void CZBMSettings2::RefreshCells()
{
    // The inherited constructors leave m_automatic false, so this does nothing until
    // SetAutomatic(true).
    if (!m_automatic)
        return;
    const std::array<int, 7> icons = SettingsColumnIcons(flags);
    for (int r = 0; r < 7; ++r)
        SetCell(r, 0, icons[size_t(r)]);
}

CZBMStatus::CZBMStatus(QWidget* parent, int controlId) : CZunBitmapMatrix(parent, controlId) { m_automatic = true; }

void CZBMStatus::InitCells()
{
    m_grid.Fill(5); // dark lamps
    m_grid.SetCell(1, 0, 1);
    m_grid.SetCell(2, 0, 2);
}

void CZBMStatus::RefreshCells()
{
    if (!m_automatic)
        return;
    // Only row 0 is rewritten; the icons InitCells put at (1, 0) and (2, 0) and the owner's values
    // stay.
    const std::array<int, 5> icons = StatusRowIcons(flags);
    for (int c = 0; c < 5; ++c)
        SetCell(0, c, icons[size_t(c)]);
}
