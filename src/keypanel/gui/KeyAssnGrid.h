#pragma once
// The key assignment palette: a small tool window that stays above the main
// window and lists the assignable resources of one category (ports, party
// lines, IFBs, ...) of the local intercom or of a trunked matrix as a grid
// of read-only assignment cells. The operator drags a cell onto a key or
// double-clicks it to pick its assignment up. What it lists, hides, sorts
// and how its edges snap to whole cells are the palette rules
// (keypanel/PaletteRules.h); this class places the cells and draws.

#include <cstdint>
#include <functional>
#include <vector>

#include <QDialog>
#include <QFont>

#include "keypanel/PaletteRules.h"
#include "platform/gui/WidgetMessageTarget.h"

class CAssnDummyEdit;
class CMEROeditDoc;
class QComboBox;
class QScrollBar;

// Commands of the palette's own menu.
namespace PaletteCmd {
constexpr int SortByNumber = 1610;
constexpr int SortByAlpha = 1611;
constexpr int FirstFontSize = 20058; // 14, 12, 10, 9 points
constexpr int LastFontSize = 20061;
constexpr int ShowInputAlphas = 20065;
constexpr int ShowOutputAlphas = 20066;
constexpr int AutoFollow = 32945;
constexpr int AutoHide = 32946;
} // namespace PaletteCmd

class CKeyAssnGrid : public QDialog, public PrivateMessageReceiver {
    Q_OBJECT
public:
    static constexpr int kCategoryComboId = 2410;
    static constexpr int kMatrixComboId = 1816;
    static constexpr int kScrollBarId = 20016;
    static constexpr int kCellId = 2048;

    // activeView: where a cell click tells the view to end its gains display.
    CKeyAssnGrid(const CMEROeditDoc& doc, std::function<QWidget*()> activeView, QWidget* parent);
    ~CKeyAssnGrid() override;

    // Shows (after the first font refresh and a rebuild) or hides the window.
    void ShowPalette(bool show);
    // After a whole-setup change: texts, font and layout again.
    void Refresh();
    void SetAlphaLength(int length);
    void LoadCellTexts();
    void ShowInputAlphas();
    void ShowOutputAlphas();
    // Panel families (mode 1 with the focused key's kind) and the frame when
    // it leaves them (0, 0): the combos and grid are rebuilt on a change.
    void SetPanelContext(int mode, int keyKind);
    void UpdateMatrixCombo();
    void FillCategoryCombo();
    void FillGrid();
    // UpdateMatrixCombo, FillCategoryCombo and FillGrid, in that order.
    void Rebuild();
    void SetGridFont(int pointSize);
    void RecalcLayout(bool redraw);
    void DrawCells();
    void SavePreferences();
    void SaveAndRelease();
    // The current user's stored settings again (another intercom or user).
    void ReloadPreferences();
    // The palette's menu commands; false for any other id.
    bool OnCommand(int commandId);
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // The frame moved by (dx, dy): a following palette moves with it.
    void FollowFrame(int dx, int dy);

    // What is shown, for the frame and tests.
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    int PointSize() const { return m_pointSize; }
    int FirstEntry() const { return m_first; }
    int CategoryKind() const { return m_categoryKind; }
    int MatrixNumber() const { return m_matrixNumber; }
    bool IsMatrixComboShown() const { return m_matrixShown; }
    bool SortsByAlpha() const { return m_sortByAlpha; }
    bool ShowsInputAlphas() const { return m_showInputAlphas; }
    int AlphaLength() const { return m_alphaLength; }
    int PanelMode() const { return m_panelMode; }
    int PanelKeyKind() const { return m_panelKeyKind; }
    const CPaletteList& List() const { return m_list; }
    CAssnDummyEdit* Cell(int index) const { return m_cells[size_t(index)]; }
    QComboBox* CategoryCombo() const { return m_categoryCombo; }
    QComboBox* MatrixCombo() const { return m_matrixCombo; }
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    // The desktop the palette fits itself to (the screen's available area).
    PaletteRect Desktop() const;
    // Chooses a category or matrix as the operator does in the combos.
    void ChooseCategory(int index);
    void ChooseMatrix(int index);
    // The rectangle a sizing drag of edges to dragged ends with (the window
    // takes it), as the window frame's drag would.
    PaletteRect OnSizing(int edges, const PaletteRect& dragged);

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void LoadPreferences();
    void ApplyStoredPlacement(const PaletteRect& placement);
    void UpdateScrollBar();
    void ScrollTo(int first);
    void ShowMenu(const QPoint& globalPos, const KeyAssn& assignment, bool withInfo);
    void SetTitle(const std::string& kindName);
    void OnCategorySelEndOk();
    void OnMatrixSelEndOk();
    int SelectComboData(QComboBox* combo, int data);
    PaletteRect WindowRect() const;
    // The width the category combo needs to show its longest entry.
    int CategoryComboWidth() const;

    const CMEROeditDoc& m_doc;
    std::function<QWidget*()> m_activeView;
    QComboBox* m_categoryCombo = nullptr;
    QComboBox* m_matrixCombo = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    std::vector<CAssnDummyEdit*> m_cells;
    CPaletteList m_list;
    int m_first = 0;
    int m_columns = 1, m_rows = 5;
    int m_cellWidth = 48, m_cellHeight = 24;
    int m_pointSize = kPaletteDefaultPoints;
    int m_pixelHeight = 12;
    QFont m_cellFont;
    bool m_hasCellFont = false;
    int m_categoryKind = 0;
    int m_matrixNumber = 0;
    bool m_matrixShown = false;
    bool m_sortByAlpha = true;
    bool m_showInputAlphas = false;
    int m_alphaLength = 4;
    int m_panelMode = 0, m_panelKeyKind = 0;
    bool m_fontRefreshPending = true;
    QPoint m_position;
    int m_extraWidth = 0, m_extraHeight = 0;
    int m_listX = 92, m_listY = 64;
    // Our own moves and resizes are not the operator's sizing drags.
    bool m_placing = false;
    bool m_built = false;
};
