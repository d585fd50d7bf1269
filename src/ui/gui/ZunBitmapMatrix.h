#pragma once
// A small grid of icons, one per cell, from a horizontal strip (the
// keypanel's option and status icons, the panel views' single lamp, the
// trunk inspection's talk and listen lamps). It takes no input. The five
// subclasses fix the grid shape and, where the matrix is automatic, the rule
// that turns their state flags into icons.

#include <array>

#include <QPixmap>
#include <QWidget>

#include "ui/BitmapMatrixGrid.h"

class CZunBitmapMatrix : public QWidget {
    Q_OBJECT
public:
    explicit CZunBitmapMatrix(QWidget* parent = nullptr, int controlId = 0);

    // Loads the strip of the grid's strip id.
    virtual void LoadStrip();
    // Computes the cells from the state flags (automatic matrices only).
    virtual void RefreshCells() {}
    // Stores an icon number without redrawing.
    virtual void SetCell(int row, int column, int icon) { m_grid.SetCell(row, column, icon); }
    int Cell(int row, int column) const { return m_grid.Cell(row, column); }

    bool IsAutomatic() const { return m_automatic; }
    void SetAutomatic(bool on) { m_automatic = on; }
    const CBitmapMatrixGrid& Grid() const { return m_grid; }
    const QPixmap& Strip() const { return m_strip; }

    QSize sizeHint() const override;

protected:
    // Sizes the cells from the window, fills the initial cells, loads the
    // strip and makes the window the grid's size.
    void SetupCells(int rows, int columns, bool settingsStrip);
    // Initial cells of a new grid.
    virtual void InitCells() { m_grid.Fill(0); }
    // The status grid draws its value cells close together.
    virtual bool CompactValues() const { return false; }

    void paintEvent(QPaintEvent* event) override;

    bool m_automatic = false;
    CBitmapMatrixGrid m_grid;
    QPixmap m_strip;
};

// One icon cell: the owner shows its state with SetCell(0, 0, on or off icon).
class CZBMSingle : public CZunBitmapMatrix {
    Q_OBJECT
public:
    using CZunBitmapMatrix::CZunBitmapMatrix;
    // A 1 x 1 grid from the settings or the status strip; on icon = icon.
    void SetupGrid(int icon, bool settingsStrip);

    int state = 0;
    int onIcon = 1;
    int offIcon = 0;
};

// One row of six cells: the keypanel options that are on, from the left.
class CZBMSettings : public CZunBitmapMatrix {
    Q_OBJECT
public:
    explicit CZBMSettings(QWidget* parent = nullptr, int controlId = 0);
    void SetupGrid() { SetupCells(1, 6, true); }
    void RefreshCells() override;

    // Setup restrict, tone, privacy, dial-out restrict, telephone interface,
    // key labels, do not interrupt, active device, poll delay, VOX.
    std::array<bool, 10> flags{};
};

// One column of seven cells.
class CZBMSettings2 : public CZunBitmapMatrix {
    Q_OBJECT
public:
    using CZunBitmapMatrix::CZunBitmapMatrix;
    void SetupGrid() { SetupCells(7, 1, true); }
    void RefreshCells() override;

    std::array<bool, 7> flags{};
};

// Three rows of five cells: row 0 the port status flags that are set; rows
// 1 and 2 labelled values the owner sets.
class CZBMStatus : public CZunBitmapMatrix {
    Q_OBJECT
public:
    explicit CZBMStatus(QWidget* parent = nullptr, int controlId = 0);
    void SetupGrid() { SetupCells(3, 5, false); }
    void RefreshCells() override;

    // Panel active, IFB output bus, headset in use, panel types differ.
    std::array<bool, 4> flags{};
    std::array<int, 8> values{};

protected:
    void InitCells() override;
    bool CompactValues() const override { return true; }
};

// Eight rows of two cells (talk and listen lamps) set by the owner.
class CZBMTLStatus : public CZunBitmapMatrix {
    Q_OBJECT
public:
    using CZunBitmapMatrix::CZunBitmapMatrix;
    void SetupGrid() { SetupCells(8, 2, false); }

    std::array<int, 16> values{};
};
