#pragma once
// The report-style list of every list view, membership view and many
// dialogs: rows filled by the caller's key from tab-separated row texts,
// cells coloured by their marker characters, a two-key and grouped sort,
// the program's own mouse selection with drag scrolling, a filler column
// that takes the width left over, a header menu to hide and show columns,
// and column layouts kept per user. The rules live in ui/ListModelCore and
// ui/ColumnLayout; this class draws them.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <string>
#include <vector>

#include "ui/ColumnLayout.h"
#include "ui/ListModelCore.h"

class CZunFormView;
class CZunListCtrl;
class QMenu;

// The rows of a list as Qt sees them: one column per real column and the
// filler column last.
class CZunListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CZunListModel(CZunListCtrl& list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    friend class CZunListCtrl;
    CZunListCtrl& m_list;
};

// Draws each cell in the colours of its record.
class CZunListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CZunListDelegate(CZunListCtrl& list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    CZunListCtrl& m_list;
};

// The header: divider double clicks fit a column, a right click opens the
// column menu, the filler column cannot be dragged.
class CZunListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit CZunListHeader(CZunListCtrl& list);
    // The real column whose right divider lies under x, or -1.
    int DividerAt(int x) const;
    // Modifiers of the click that ends in a section click.
    Qt::KeyboardModifiers ClickModifiers() const { return m_clickModifiers; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CZunListCtrl& m_list;
    Qt::KeyboardModifiers m_clickModifiers;
    int m_trackedColumn = -1; // the column whose divider the user drags
};

class CZunListCtrl : public QTableView {
    Q_OBJECT
public:
    // ownerData: rows kept in the list's own stores and sized with SetRowCount.
    explicit CZunListCtrl(QWidget* parent = nullptr, bool ownerData = false);
    ~CZunListCtrl() override;

    void SetControlId(int id) { m_controlId = id; }
    int GetControlId() const { return m_controlId; }
    bool IsOwnerData() const { return m_rows.IsOwnerData(); }
    // Only one row selected at a time (and the page commands move it).
    void SetSingleSelection(bool single);
    bool IsSingleSelection() const { return m_singleSelection; }

    // Columns.
    virtual uint32_t GetColumnFlags(int column) const;
    virtual int GetColumnCount() const;
    virtual void SetColumnFormat(int column, uint32_t flags, int ignored, const QString& heading);
    // Deletes every column and row; n columns headed "????", then the filler.
    virtual void SetColumnCount(int count);
    QString GetColumnHeading(int column) const;
    int FillerColumn() const { return m_rows.GetColumnCount(); }

    // Filling.
    bool SetRowCount(int rows);
    int AddRow(std::string_view text);
    // keyPlusOne: the row's key + 1. The row is appended; sorting places it.
    int InsertRow(std::string_view text, int keyPlusOne);
    void SetRowTextByKey(int keyPlusOne, std::string_view text);
    void DeleteAllRows();
    int GetRowCount() const { return m_rows.GetRowCount(); }
    std::string GetCellText(int row, int column) const { return m_rows.CellText(row, column); }
    // The marker character the cell's text began with (0 for none).
    uint8_t GetCellMarker(int row, int column) const { return m_rows.CellRecord(row, column).marker; }

    // Finding and selecting (rows are display positions).
    int GetRowKey(int row) const;
    int FindRowByKey(int key) const;
    int GetCurrentItem() const;
    int GetCurrentRowKey() const;
    int FocusRowByKey(int key);
    int GetSingleSelection() const;
    bool IsRowSelected(int row) const;
    std::vector<int> GetSelectedItems(int max) const;
    void SelectOnly(int row);
    void ClearSelection();
    void InvertSelection();
    virtual int SelectNext(int key, bool stopAtEnd);
    virtual int SelectPrev(int key, bool stopAtEnd);

    void BeginUpdate();
    void EndUpdate();
    int UpdateDepth() const { return m_updateCount; }

    // Sorting by the current keys; nothing before a layout is applied.
    void Sort();
    ListSortKeys GetSortKeys() const { return m_sortKeys; }
    bool IsGroupedSort() const { return m_groupedSort; }
    bool IsSortArrowShown() const { return m_arrowShown; }
    // A click on a header item (shift: the grouped sort).
    void ClickHeader(int column, bool shift);

    // Column widths and layouts.
    void ApplyColumnRatios();
    void RecalcColumnRatios();
    void AutoSizeColumns();
    void FitFillerColumn();
    // Fits column c as a divider double click does.
    void FitColumn(int column, Qt::KeyboardModifiers modifiers, bool honourModifiers = true);
    void LoadViewLayout();
    void SaveViewLayout();
    void LoadDialogLayout(int dialogId);
    void SaveDialogLayout(int dialogId);
    int GetColumnWidth(int column) const;
    // The list's width that shows its columns at their present widths
    // beside a vertical scroll bar, with no horizontal one.
    int WidthForColumns() const;
    int GetPixelWidth(int column) const;
    float GetWidthFraction(int column) const;
    bool ArePixelWidthsInForce() const { return m_pixelWidthsInForce; }
    bool IsLayoutApplied() const { return !m_noLayoutYet; }
    // The header's order: the column shown at each position.
    std::vector<int32_t> GetColumnOrder() const;
    void SetColumnOrder(std::vector<int32_t> order);

    // The header menu for a header item: actions carry their command.
    QMenu* CreateHeaderMenu(int item, QWidget* parent);
    void RunHeaderCommand(int command, int item);
    void ShowHeaderMenu(const QPoint& headerPos, const QPoint& globalPos);

    // Next and Prev page commands.
    void PageNext();
    void PagePrev();
    int RowsPerPage() const;
    int TopRow() const;

    // Colours and state shared by every list.
    const CellColors& RecordForPaint(int row, int column) const;
    SystemColors CurrentSystemColors() const;
    // Added to fitted columns; chosen from the screen width unless set.
    static void SetColumnMargin(int pixels);
    static int ColumnMargin();

    const CListRows& Rows() const { return m_rows; }
    int AnchorRow() const { return m_anchor; }

    // Width of a text in whole pixels, as the column fitting measures it.
    static int TextWidth(const QFont& font, const QString& text);
    static constexpr int kCellPadding = 6;
    static constexpr int kAutoScrollTimerId = 20051;

signals:
    // The selection may have changed: after a mouse press or release and
    // before a key is handled.
    void selectionTouched();
    // A double click, or Enter in a view.
    void rowActivated();
    // A left-button press took the focus from another window.
    void focusTaken();
    // Escape in a view (the program's 0x8406 with the control id).
    void escapePressed(int controlId);
    // A right click: the owner shows its context menu at globalPos (0x8438).
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CZunListModel;
    friend class CZunListHeader;

    enum class Click { Plain, Shift, Ctrl, ShiftCtrl };
    void PressAt(int row, Click click);
    void ReleaseDrag();
    void DragTo(int row, bool ctrl);
    void OnAutoScrollTick();
    void ApplyRange(int from, int to, bool selected, bool includeTo);
    void SetRowSelected(int row, bool selected);
    void SetFocusRow(int row);
    QItemSelection RowRange(int from, int to) const;
    int HeaderItemCount() const { return m_rows.GetColumnCount() + 1; }

    // Rows a little taller than the list's font.
    void FitRowHeight();
    void RefreshRow(int dataRow);
    void SortRows(bool grouped);
    void ShowSortArrow();
    void OnTrackEnded(int column);
    void OnSectionMoved(int logical, int oldVisual, int newVisual);
    void SetWidth(int column, int width);
    void ShowColumn(int column);
    int ContentsWidth(int column) const;
    int HeadingWidth(int column, bool withSpaces) const;
    // The width that shows the column's heading and widest cell whole at
    // the list's present font (a fit's width before its margin).
    int WholeWidth(int column) const;
    // A restored layout leaves no shown column narrower than its heading
    // and its widest cell need at the list's present font.
    void KeepColumnsWhole();
    // The pixel size of the headings' font, saved with a view's layout.
    int HeadingFontPixels() const;
    void ApplyLayout(const ColumnLayout& layout);
    ColumnLayout CurrentLayout() const;
    // The form view the list lies in, for a view layout; nullptr otherwise.
    CZunFormView* FindFormView() const;
    bool ViewLayoutKeyNow(std::string& key) const;
    bool IsInDialog() const;

    CListRows m_rows;
    CZunListModel m_model;
    CZunListHeader* m_header = nullptr;
    std::vector<QString> m_headings;

    // Column widths: fractions of the window width, pixel widths (0 never
    // measured, negative hidden holding minus the width to restore).
    std::vector<float> m_fractions;
    std::vector<int> m_pixels;
    bool m_noLayoutYet = true;
    bool m_pixelWidthsInForce = false;
    bool m_inLayout = false;
    bool m_revertingMove = false;
    std::string m_layoutKey;
    int32_t m_previousSize = -1;

    bool m_groupedSort = false;
    ListSortKeys m_sortKeys;
    bool m_arrowShown = false;

    bool m_focusFromClick = false; // the focus came with a mouse press not yet handled
    bool m_singleSelection = false;
    bool m_dragSelecting = false;
    QPoint m_lastDragPos;
    int m_anchor = -1;
    bool m_rangeSelects = true; // the selection state a range operation applies
    int m_scrollDistance = 0;   // 0 none; negative above the list, positive below
    QTimer m_scrollTimer;
    int m_updateCount = 0;
    int m_controlId = 0;
};
