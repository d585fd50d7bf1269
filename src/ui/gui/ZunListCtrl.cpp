/*
 * Shows rows of text in a table with its own cell painting, mouse selection, page commands and
 * saved column layouts. m_rows holds the data and the model reads straight from it, so changes in
 * the number of rows or columns are bracketed by the model's begin and end calls. One extra
 * section after the real columns, the filler, takes the leftover width and is no sort key. Column
 * widths are kept both as pixels and as fractions of the list's width. SetColumnCount resets
 * headings, widths, order and sort keys, so column formats and a saved layout have to be applied
 * after it.
 */
#include "ui/gui/ZunListCtrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/UiStrings.h"
#include "ui/gui/Colors.h"
#include "ui/gui/ZunFormView.h"

namespace {

// One margin for all lists, returned by reference so that SetColumnMargin and ColumnMargin work on
// the same number.
int& MarginSetting()
{
    static int margin = 0; // 0: not chosen yet
    return margin;
}

// Heading of a column never measured: the program's placeholder.
const QString kNewHeading = QStringLiteral("????");

// Override cursors form a stack, so each one set needs exactly one restore. The scope of the
// object guarantees that on every way out; a copy would restore twice, which is why copying is
// deleted.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Left wins over the other flags, Right wins over Centre, and a column without any of the three is
// aligned left.
Qt::Alignment AlignmentOf(uint32_t flags)
{
    if ((flags & ColumnFlag::Left) || !(flags & (ColumnFlag::Centre | ColumnFlag::Right)))
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (flags & ColumnFlag::Right)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignHCenter | Qt::AlignVCenter;
}

// The digit of a main-keyboard digit key (also its shifted symbol on the
// common layout), -1 for any other key and for the numeric pad.
int DigitOf(const QKeyEvent* event)
{
    if (event->modifiers() & Qt::KeypadModifier)
        return -1;
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    // Without Shift, a symbol such as the exclamation mark may come from a key of its own on some
    // layouts, so it does not count as a digit.
    if (!(event->modifiers() & Qt::ShiftModifier))
        return -1;
    switch (key) {
    case Qt::Key_Exclam: return 1;
    case Qt::Key_At: return 2;
    case Qt::Key_NumberSign: return 3;
    case Qt::Key_Dollar: return 4;
    case Qt::Key_Percent: return 5;
    case Qt::Key_AsciiCircum: return 6;
    case Qt::Key_Ampersand: return 7;
    case Qt::Key_Asterisk: return 8;
    case Qt::Key_ParenLeft: return 9;
    case Qt::Key_ParenRight: return 0;
    default: return -1;
    }
}

// A single ampersand in a menu text marks a shortcut letter and is not shown. Doubled, it appears
// as itself: "R&D" becomes "R&&D" and reads "R&D" in the menu.
QString MenuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace

// ---------------------------------------------------------------- model

CZunListModel::CZunListModel(CZunListCtrl& list) : m_list(list) {}

int CZunListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent, which would be a cell, has no rows below it.
    return parent.isValid() ? 0 : m_list.m_rows.GetRowCount();
}

int CZunListModel::columnCount(const QModelIndex& parent) const
{
    // The extra column is the filler; its index equals the number of real columns.
    return parent.isValid() ? 0 : m_list.m_rows.GetColumnCount() + 1;
}

QVariant CZunListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int n = m_list.m_rows.GetColumnCount();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() >= n)
            return QString(); // the filler column shows nothing
        return QString::fromStdString(m_list.m_rows.CellText(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(m_list.m_rows.GetColumnFlags(index.column())));
    default:
        return {};
    }
}

QVariant CZunListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_list.GetColumnHeading(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentOf(m_list.m_rows.GetColumnFlags(section)));
    return {};
}

// ---------------------------------------------------------------- delegate

CZunListDelegate::CZunListDelegate(CZunListCtrl& list) : QStyledItemDelegate(&list), m_list(list) {}

void CZunListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // For the filler this is the record of the last real column, so a row's colour runs on to the
    // right edge.
    const CellColors& rec = m_list.RecordForPaint(index.row(), index.column());
    const SystemColors system = m_list.CurrentSystemColors();
    // The colours are layered: the system's first, then the cell's own, then those of the
    // selection, which replace both.
    ColorRef back = system.window;
    ColorRef text = system.windowText;
    if (rec.flags & CellFlag::TextColor)
        text = rec.text;
    if (rec.flags & CellFlag::Background)
        back = rec.background;
    if (option.state & QStyle::State_Selected) {
        if (rec.flags & CellFlag::SelectionColors) {
            // The choice depends on the focus, so focusInEvent and focusOutEvent repaint the
            // viewport.
            const bool focus = m_list.hasFocus();
            text = focus ? rec.selectedText : rec.selectedTextNoFocus;
            back = focus ? rec.selectedBackFocus : rec.selectedBackNoFocus;
        } else {
            text = system.highlightText;
            back = system.highlight;
        }
    }
    // The painter is shared with the cells drawn after this one, so its font and pen are put back
    // at the end.
    painter->save();
    painter->fillRect(option.rect, ToQColor(back));
    const QString s = index.data(Qt::DisplayRole).toString();
    if (!s.isEmpty()) {
        // ContentsWidth adds the same padding on both sides, so a column fitted to its contents
        // has room for its widest text.
        const QRect r = option.rect.adjusted(CZunListCtrl::kCellPadding, 0, -CZunListCtrl::kCellPadding, 0);
        const auto align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        painter->setFont(option.font);
        painter->setPen(ToQColor(text));
        painter->drawText(r, int(align), option.fontMetrics.elidedText(s, Qt::ElideRight, r.width()));
    }
    painter->restore();
}

bool CZunListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Info tips: a cell cut short shows its whole text.
    const QString s = index.data(Qt::DisplayRole).toString();
    // The same room that paint gives the text, so the tip appears for the cells that are shown
    // shortened.
    const int room = option.rect.width() - 2 * CZunListCtrl::kCellPadding;
    if (!s.isEmpty() && option.fontMetrics.horizontalAdvance(s) > room)
        QToolTip::showText(event->globalPos(), s, view);
    else
        QToolTip::hideText();
    // Reports the event as handled even when no tip was shown, so the view does not look for
    // another one.
    return true;
}

// ---------------------------------------------------------------- header

CZunListHeader::CZunListHeader(CZunListCtrl& list) : QHeaderView(Qt::Horizontal, &list), m_list(list) {}

// Finds the column whose right edge lies under x, or -1. With a grip of 4 and a section from 100
// to 180, x from 176 up gives that section, x up to 104 gives the shown column before it, and
// anything between gives -1. The right edge of the filler is no divider, which the last test sees
// to.
int CZunListHeader::DividerAt(int x) const
{
    const int logical = logicalIndexAt(x);
    if (logical < 0)
        return -1;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(logical);
    const int right = left + sectionSize(logical);
    int target = -1;
    if (x >= right - grip) {
        target = logical;
    } else if (x <= left + grip) {
        // Hidden sections take no room, so the edge seen here belongs to the nearest shown column
        // further left.
        int visual = visualIndex(logical) - 1;
        while (visual >= 0 && isSectionHidden(logicalIndex(visual)))
            --visual;
        target = visual >= 0 ? logicalIndex(visual) : -1;
    }
    return target >= 0 && target < m_list.FillerColumn() ? target : -1;
}

void CZunListHeader::mousePressEvent(QMouseEvent* event)
{
    // The filler column cannot be dragged.
    const int x = event->position().toPoint().x();
    const int divider = DividerAt(x);
    // Near the filler's left edge the press is meant for the divider of the last shown column, so
    // moving is switched off just for a press on the filler away from that edge. mouseReleaseEvent
    // switches it on again.
    setSectionsMovable(!(logicalIndexAt(x) == m_list.FillerColumn() && divider < 0));
    // Remembers which divider the left button took, so that the release can record the column's
    // new width.
    m_trackedColumn = event->button() == Qt::LeftButton ? divider : -1;
    QHeaderView::mousePressEvent(event);
}

void CZunListHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Stored before the base class runs, because that emits sectionClicked from within the
    // release, and the handler connected in the list's constructor reads ClickModifiers.
    m_clickModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
    setSectionsMovable(true);
    // By now the base class has finished the resize, so OnTrackEnded reads the final width. A
    // press on a divider without any movement ends here too and records the width as it stands.
    const int tracked = m_trackedColumn;
    m_trackedColumn = -1;
    if (tracked >= 0 && event->button() == Qt::LeftButton)
        m_list.OnTrackEnded(tracked);
}

void CZunListHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on a divider fits the column to its left and is kept from the base class;
    // elsewhere the header handles it as usual.
    const int column = DividerAt(event->position().toPoint().x());
    if (column >= 0 && event->button() == Qt::LeftButton) {
        m_list.FitColumn(column, event->modifiers());
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

void CZunListHeader::contextMenuEvent(QContextMenuEvent* event)
{
    m_list.ShowHeaderMenu(event->pos(), event->globalPos());
}

// ---------------------------------------------------------------- list

CZunListCtrl::CZunListCtrl(QWidget* parent, bool ownerData)
    : QTableView(parent), m_rows(ownerData), m_model(*this)
{
    // The header and the model have to be in place before SetColumnCount at the end, which works
    // on the sections they provide. The list is the parent of the header and the delegate and so
    // deletes them.
    m_header = new CZunListHeader(*this);
    setHorizontalHeader(m_header);
    setModel(&m_model);
    setItemDelegate(new CZunListDelegate(*this));

    m_header->setSectionsMovable(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // One pixel lets the filler shrink to almost nothing when the real columns fill the list.
    m_header->setMinimumSectionSize(1);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        ClickHeader(logical, m_header->ClickModifiers() & Qt::ShiftModifier);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, &CZunListCtrl::OnSectionMoved);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitRowHeight();
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab leaves the list
    setAutoScroll(false);       // drag scrolling is the list's own
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling by whole rows makes the value of the scroll bar a row number, which TopRow, the
    // page commands and the drag scrolling rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFocusPolicy(Qt::StrongFocus);

    m_scrollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_scrollTimer, &QTimer::timeout, this, &CZunListCtrl::OnAutoScrollTick);

    // Even without real columns there is the filler, so its entries in the width arrays and its
    // stretch mode are set up from the start.
    SetColumnCount(0);
}

CZunListCtrl::~CZunListCtrl() = default;

void CZunListCtrl::SetSingleSelection(bool single)
{
    // Kept in a flag of its own because the mouse and page handlers do their own selecting and do
    // not ask the view's selection mode.
    m_singleSelection = single;
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

// ---------------------------------------------------------------- columns

uint32_t CZunListCtrl::GetColumnFlags(int column) const { return m_rows.GetColumnFlags(column); }

int CZunListCtrl::GetColumnCount() const { return m_rows.GetColumnCount(); }

QString CZunListCtrl::GetColumnHeading(int column) const
{
    // The header asks for the filler's heading as well; it has no entry here and gets an empty
    // text.
    return column >= 0 && column < int(m_headings.size()) ? m_headings[size_t(column)] : QString();
}

void CZunListCtrl::SetColumnCount(int count)
{
    m_model.beginResetModel();
    m_rows.SetColumnCount(count);
    // Read back from m_rows, so that all that follows fits the count actually in force.
    const int n = m_rows.GetColumnCount();
    for (int c = 0; c < kMaxListColumns; ++c)
        m_rows.SetColumnFlags(c, 0);
    m_headings.assign(size_t(n), kNewHeading);
    // One entry more than there are headings: the last one belongs to the filler.
    m_fractions.assign(size_t(n) + 1, 0.0f);
    m_pixels.assign(size_t(n) + 1, 0);
    m_sortKeys = ListSortKeys();
    // The anchor is a display row and means nothing once the model is reset.
    m_anchor = -1;
    m_model.endResetModel();

    // Sections hidden under an earlier set of columns must not stay hidden under the new one.
    for (int i = 0; i <= n; ++i)
        m_header->showSection(i);
    SetColumnOrder(std::vector<int32_t>()); // natural order
    // The previous filler may sit at an index that is now a real column. Going from 3 to 5
    // columns, section 3 was the stretching one, so all sections are made resizable first and then
    // the new last one stretches.
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < n; ++c)
        m_header->resizeSection(c, m_header->defaultSectionSize());
    m_header->setSectionResizeMode(n, QHeaderView::Stretch); // the filler takes the rest
    ShowSortArrow();
}

void CZunListCtrl::SetColumnFormat(int column, uint32_t flags, int /*ignored*/, const QString& heading)
{
    // The filler's index is refused too, since it has no heading to set.
    if (column < 0 || column >= m_rows.GetColumnCount())
        return;
    m_rows.SetColumnFlags(column, flags);
    m_headings[size_t(column)] = heading;
    // The signal redraws the heading; the cells need an update of their own because the flags also
    // set their alignment.
    emit m_model.headerDataChanged(Qt::Horizontal, column, column);
    viewport()->update();
}

// ---------------------------------------------------------------- filling

bool CZunListCtrl::SetRowCount(int rows)
{
    if (!m_rows.IsOwnerData() || rows < 0)
        return false;
    // Growing is announced as an insertion, which keeps the selection: from 10 to 15 rows, rows 10
    // to 14 are new. Shrinking resets the model, and selection and current row go with it.
    const int old = m_rows.GetRowCount();
    if (rows >= old) {
        if (rows > old)
            m_model.beginInsertRows(QModelIndex(), old, rows - 1);
        m_rows.SetRowCount(rows);
        if (rows > old)
            m_model.endInsertRows();
        return true;
    }
    m_model.beginResetModel();
    m_rows.SetRowCount(rows);
    // The anchor might lie beyond the new end.
    m_anchor = -1;
    m_model.endResetModel();
    return true;
}

// Uses the present row count as the key of the new row: in a list of 3 rows it passes 4, which
// InsertRow turns into key 3.
int CZunListCtrl::AddRow(std::string_view text) { return InsertRow(text, m_rows.GetRowCount() + 1); }

int CZunListCtrl::InsertRow(std::string_view text, int keyPlusOne)
{
    // The key arrives plus one, so 0 or less is refused, as is any call on a list that holds just
    // a row count. Both return -1.
    const int key = keyPlusOne - 1;
    if (m_rows.IsOwnerData() || key < 0)
        return -1;
    // The row is announced at the end of the display whatever the sort order is; it moves to its
    // place at the next sort.
    const int row = m_rows.GetRowCount();
    m_model.beginInsertRows(QModelIndex(), row, row);
    const int display = m_rows.AppendRow(key);
    // Texts are stored by data row, while AppendRow answers with a display row, hence the
    // conversion. The display row changes with sorting, the data row does not.
    m_rows.SetRowText(m_rows.DataRowAt(display), text, CurrentSystemColors(), IsViewOrServerState());
    m_model.endInsertRows();
    return display;
}

void CZunListCtrl::SetRowTextByKey(int keyPlusOne, std::string_view text)
{
    const int data = m_rows.DataRowOfKey(keyPlusOne - 1);
    if (data < 0)
        return;
    // An update that leaves the row as it was sends no signal and so causes no repaint.
    if (m_rows.SetRowText(data, text, CurrentSystemColors(), IsViewOrServerState()) == CListRows::Update::Changed)
        RefreshRow(data);
}

void CZunListCtrl::RefreshRow(int dataRow)
{
    const int row = m_rows.DisplayRowOfData(dataRow);
    // The range ends at the filler, which shows the last column's colours and has to be repainted
    // with them.
    if (row >= 0)
        emit m_model.dataChanged(m_model.index(row, 0), m_model.index(row, m_rows.GetColumnCount()));
}

void CZunListCtrl::DeleteAllRows()
{
    m_model.beginResetModel();
    // An owner-data list has nothing to delete but its count.
    if (m_rows.IsOwnerData())
        m_rows.SetRowCount(0);
    else
        m_rows.DeleteAllRows();
    m_anchor = -1;
    m_model.endResetModel();
}

// ---------------------------------------------------------------- finding and selecting

int CZunListCtrl::GetRowKey(int row) const { return m_rows.KeyAt(row); }

int CZunListCtrl::FindRowByKey(int key) const { return m_rows.DisplayRowOfKey(key); }

int CZunListCtrl::GetCurrentItem() const
{
    // The current row counts even when it is not selected. Without one, a single selected row
    // stands in; otherwise the result is -1.
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.row();
    return GetSingleSelection();
}

int CZunListCtrl::GetCurrentRowKey() const { return GetRowKey(GetCurrentItem()); }

int CZunListCtrl::FocusRowByKey(int key)
{
    const int row = FindRowByKey(key);
    if (row >= 0)
        SetFocusRow(row);
    return row;
}

int CZunListCtrl::GetSingleSelection() const
{
    // Two rows are enough to tell one selected row from several, so a long selection is not listed
    // in full.
    const std::vector<int> rows = GetSelectedItems(2);
    return rows.size() == 1 ? rows.front() : -1;
}

bool CZunListCtrl::IsRowSelected(int row) const
{
    return row >= 0 && row < m_rows.GetRowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

std::vector<int> CZunListCtrl::GetSelectedItems(int max) const
{
    std::vector<int> rows;
    if (max <= 0)
        return rows;
    // The selection holds whole rows as ranges; walk them in display order.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    // Ranges may overlap, and a row must be reported once. Ranges 5-7 and 2-5 are sorted to 2-5
    // and 5-7; after the first, next is 6, so the second adds just 6 and 7.
    std::sort(ranges.begin(), ranges.end());
    int next = 0;
    for (const auto& [top, bottom] : ranges) {
        for (int r = std::max(top, next); r <= bottom && int(rows.size()) < max; ++r)
            rows.push_back(r);
        next = std::max(next, bottom + 1);
        if (int(rows.size()) >= max)
            break;
    }
    return rows;
}

QItemSelection CZunListCtrl::RowRange(int from, int to) const
{
    if (from > to)
        std::swap(from, to);
    // The range takes in the filler, so the whole row is selected; isRowSelected asks about all
    // cells of a row.
    return QItemSelection(m_model.index(from, 0), m_model.index(to, m_rows.GetColumnCount()));
}

void CZunListCtrl::SetRowSelected(int row, bool selected)
{
    if (row < 0 || row >= m_rows.GetRowCount())
        return;
    selectionModel()->select(RowRange(row, row), selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CZunListCtrl::SetFocusRow(int row)
{
    // NoUpdate moves the current row and leaves the selection as it is; callers that want both
    // also call SelectOnly or SetRowSelected.
    if (row >= 0 && row < m_rows.GetRowCount())
        selectionModel()->setCurrentIndex(m_model.index(row, 0), QItemSelectionModel::NoUpdate);
}

void CZunListCtrl::SelectOnly(int row)
{
    // A row outside the list means that nothing stays selected.
    if (row < 0 || row >= m_rows.GetRowCount()) {
        ClearSelection();
        return;
    }
    selectionModel()->select(RowRange(row, row), QItemSelectionModel::ClearAndSelect);
}

void CZunListCtrl::ClearSelection() { selectionModel()->clearSelection(); }

void CZunListCtrl::InvertSelection()
{
    if (m_rows.GetRowCount() > 0)
        selectionModel()->select(RowRange(0, m_rows.GetRowCount() - 1), QItemSelectionModel::Toggle);
}

// Steps down from the current row, or from the row of the given key if there is one, then makes
// the result current and selects it alone. With 5 rows and row 4 current, the step gives 5, which
// becomes 4 with stopAtEnd and 0 without. Without a current row it starts at row 0. The key of the
// new row is returned.
int CZunListCtrl::SelectNext(int key, bool stopAtEnd)
{
    const int count = m_rows.GetRowCount();
    if (count == 0)
        return kNoRowKey;
    if (key >= 0)
        FocusRowByKey(key);
    const QModelIndex current = currentIndex();
    int next = (current.isValid() ? current.row() : -1) + 1;
    if (next >= count)
        next = stopAtEnd ? count - 1 : 0;
    SetFocusRow(next);
    // The view's auto-scroll is off, so a new current row does not come into view by itself.
    scrollTo(m_model.index(next, 0));
    SelectOnly(next);
    return GetRowKey(next);
}

int CZunListCtrl::SelectPrev(int key, bool stopAtEnd)
{
    const int count = m_rows.GetRowCount();
    if (count == 0)
        return kNoRowKey;
    if (key >= 0)
        FocusRowByKey(key);
    const QModelIndex current = currentIndex();
    // Without a current row this gives -2, which is handled like a step up from row 0: the last
    // row, or row 0 with stopAtEnd.
    int prev = (current.isValid() ? current.row() : -1) - 1;
    if (prev < 0)
        prev = stopAtEnd ? 0 : count - 1;
    SetFocusRow(prev);
    scrollTo(m_model.index(prev, 0));
    SelectOnly(prev);
    return GetRowKey(prev);
}

void CZunListCtrl::BeginUpdate()
{
    // Calls may be nested, as when AutoSizeColumns runs inside LoadViewLayout. The outermost pair
    // alone switches painting off and on.
    if (m_updateCount++ == 0)
        setUpdatesEnabled(false); // the header is a child and follows
}

void CZunListCtrl::EndUpdate()
{
    // A surplus call is ignored; the count would otherwise go below zero and the next BeginUpdate
    // would not stop the painting.
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0)
        setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- sorting

void CZunListCtrl::SortRows(bool grouped)
{
    // Selection and focus stay with their rows.
    emit m_model.layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, because views may create persistent indexes in answer to it.
    const QModelIndexList from = m_model.persistentIndexList();
    std::vector<int> dataRows;
    dataRows.reserve(size_t(from.size()));
    // Persistent indexes hold display rows, which the sort changes, so each is noted by its data
    // row first. If data row 7 was shown at 2 and is shown at 5 afterwards, the index moves from 2
    // to 5 and selection and focus follow it.
    for (const QModelIndex& index : from)
        dataRows.push_back(m_rows.DataRowAt(index.row()));
    m_rows.Sort(m_sortKeys, grouped);
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i)
        to.append(m_model.index(m_rows.DisplayRowOfData(dataRows[size_t(i)]), from[i].column()));
    m_model.changePersistentIndexList(from, to);
    emit m_model.layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CZunListCtrl::Sort()
{
    // Until a layout was applied or a heading clicked there are no chosen sort keys, and the rows
    // keep their order.
    if (m_noLayoutYet)
        return;
    WaitCursor wait;
    SortRows(m_groupedSort);
}

void CZunListCtrl::ShowSortArrow()
{
    // Without an arrow the section is -1. The indicator is just drawn here; SortRows puts the rows
    // in order.
    const bool shown = m_arrowShown && m_rows.GetColumnCount() > 0;
    m_header->setSortIndicatorShown(shown);
    m_header->setSortIndicator(shown ? m_sortKeys.primary : -1,
                               m_sortKeys.primaryAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CZunListCtrl::ClickHeader(int column, bool shift)
{
    if (column < 0 || column >= m_rows.GetColumnCount()) {
        // A clickable header moves its own indicator on a click, so it is set back to the real
        // sort key.
        ShowSortArrow(); // the filler column is no sort key
        return;
    }
    if (shift) {
        // The grouped sort by the present keys; the keys stay, no arrow.
        m_arrowShown = false;
        ShowSortArrow();
        // Kept, so that later calls of Sort go on grouping until a plain click ends it.
        m_groupedSort = true;
        WaitCursor wait;
        SortRows(true);
        return;
    }
    // A new column takes over as primary key, and the old primary becomes secondary with its
    // direction: clicking 2 and then 5 sorts by 5 ascending, and by 2 within equal values. A click
    // on the same column reverses it, except before any layout or click, when it starts ascending.
    if (column != m_sortKeys.primary || m_noLayoutYet) {
        m_sortKeys.secondary = m_sortKeys.primary;
        m_sortKeys.secondaryAscending = m_sortKeys.primaryAscending;
        m_sortKeys.primary = column;
        m_sortKeys.primaryAscending = true;
    } else {
        m_sortKeys.primaryAscending = !m_sortKeys.primaryAscending;
    }
    m_groupedSort = false;
    m_noLayoutYet = false;
    {
        WaitCursor wait;
        SortRows(false);
    }
    m_arrowShown = true;
    ShowSortArrow();
}

// ---------------------------------------------------------------- widths and layouts

int CZunListCtrl::GetColumnWidth(int column) const
{
    // Hidden columns count as 0 wide; CreateHeaderMenu passes these widths on to decide what the
    // menu offers.
    if (column < 0 || column >= HeaderItemCount() || m_header->isSectionHidden(column))
        return 0;
    return m_header->sectionSize(column);
}

int CZunListCtrl::WidthForColumns() const
{
    // The filler column keeps at least its smallest width.
    int width = 2 * frameWidth() + m_header->minimumSectionSize();
    for (int c = 0; c < m_rows.GetColumnCount(); ++c)
        width += GetColumnWidth(c);
    // The scroll bar's width is included whether the bar is shown or not, so its appearance does
    // not cover a column.
    return width + verticalScrollBar()->sizeHint().width();
}

// The recorded width, which can differ from the one on screen. A negative value belongs to a
// hidden column and holds the width it had, and 0 means the column was never measured.
int CZunListCtrl::GetPixelWidth(int column) const
{
    return column >= 0 && column < int(m_pixels.size()) ? m_pixels[size_t(column)] : 0;
}

float CZunListCtrl::GetWidthFraction(int column) const
{
    return column >= 0 && column < int(m_fractions.size()) ? m_fractions[size_t(column)] : 0.0f;
}

// Changes the header alone. Callers that want the width kept write it to m_pixels as well.
void CZunListCtrl::SetWidth(int column, int width) { m_header->resizeSection(column, std::max(width, 0)); }

void CZunListCtrl::OnTrackEnded(int column)
{
    if (column < 0 || column >= m_rows.GetColumnCount() || m_header->isSectionHidden(column))
        return;
    // The user dragged a divider: the column keeps that width.
    const int w = m_header->sectionSize(column);
    m_pixels[size_t(column)] = w;
    // The fraction is taken of the whole list, frame included: 150 pixels in a list of 600 give
    // 0.25.
    if (width() > 0)
        m_fractions[size_t(column)] = float(w) / float(width());
    viewport()->update();
}

void CZunListCtrl::OnSectionMoved(int logical, int oldVisual, int newVisual)
{
    // Undoing a move emits sectionMoved again, and SetColumnOrder moves several sections in a row;
    // neither may be judged here.
    if (m_revertingMove)
        return;
    const int filler = m_rows.GetColumnCount();
    // The filler stays last: it is not dragged and nothing is dropped after it.
    if (logical == filler || m_header->visualIndex(filler) != filler) {
        // Moving from the new place to the old one restores the order. With three real columns the
        // filler is section 3; dropping column 0 behind it leaves the filler at place 2, so the
        // drop is undone.
        m_revertingMove = true;
        m_header->moveSection(newVisual, oldVisual);
        m_revertingMove = false;
        return;
    }
    FitFillerColumn();
}

std::vector<int32_t> CZunListCtrl::GetColumnOrder() const
{
    // Lists the logical column found at each place from left to right, the filler included, which
    // is the form SetColumnOrder takes.
    std::vector<int32_t> order;
    for (int visual = 0; visual < HeaderItemCount(); ++visual)
        order.push_back(m_header->logicalIndex(visual));
    return order;
}

void CZunListCtrl::SetColumnOrder(std::vector<int32_t> order)
{
    const int items = HeaderItemCount();
    if (order.empty())
        for (int i = 0; i < items; ++i)
            order.push_back(i);
    // An order of another length, or one with a column repeated, is ignored and the present order
    // stays.
    if (int(order.size()) != items || !IsPermutation(order))
        return;
    PutFillerLast(order);
    // Halfway through, the filler may not be last, and without the flag OnSectionMoved would take
    // such a step back.
    m_revertingMove = true;
    // Places are filled from the left. Moving a section to place i shifts just those from i
    // onwards, so the places already filled stay right.
    for (int i = 0; i < items; ++i)
        m_header->moveSection(m_header->visualIndex(order[size_t(i)]), i);
    m_revertingMove = false;
}

void CZunListCtrl::FitFillerColumn()
{
    const int n = m_rows.GetColumnCount();
    if (m_header->sectionResizeMode(n) != QHeaderView::Stretch)
        m_header->setSectionResizeMode(n, QHeaderView::Stretch);
}

void CZunListCtrl::RecalcColumnRatios()
{
    // Fractions follow the widths on screen. A hidden column gets 0, which ApplyColumnRatios
    // skips; its old width survives as the negative number in m_pixels.
    const int w = width();
    for (int c = 0; c < m_rows.GetColumnCount(); ++c)
        m_fractions[size_t(c)] = w > 0 ? float(GetColumnWidth(c)) / float(w) : 0.0f;
}

void CZunListCtrl::ApplyColumnRatios()
{
    m_inLayout = true;
    BeginUpdate();
    // Once exact widths are in force they are not scaled, so this call just refreshes the filler
    // and the view.
    if (!m_pixelWidthsInForce) {
        for (int c = 0; c < m_rows.GetColumnCount(); ++c) {
            const float f = m_fractions[size_t(c)];
            if (f <= 0.0f || m_header->isSectionHidden(c))
                continue; // never measured, or hidden
            // Rounded down to whole pixels: a quarter of 601 gives 150.
            const int w = int(float(width()) * f);
            SetWidth(c, w);
            m_pixels[size_t(c)] = w;
        }
    }
    EndUpdate();
    FitFillerColumn();
    viewport()->update();
    m_inLayout = false;
}

int CZunListCtrl::TextWidth(const QFont& font, const QString& text)
{
    // Whole pixels that hold the text's fractional width, so that a fitted
    // column never cuts its widest text short.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

int CZunListCtrl::ContentsWidth(int column) const
{
    int widest = 0;
    // Measures each row's text, so the time taken grows with the list.
    for (int r = 0; r < m_rows.GetRowCount(); ++r)
        widest = std::max(widest, TextWidth(font(), QString::fromStdString(m_rows.CellText(r, column))));
    return widest + 2 * kCellPadding;
}

int CZunListCtrl::HeadingWidth(int column, bool withSpaces) const
{
    const QString heading = GetColumnHeading(column);
    // The three spaces are breathing room. FitColumn uses this width for fitting to the heading
    // and as the yardstick for its margin.
    if (withSpaces)
        return TextWidth(m_header->font(), heading + QStringLiteral("   "));
    // The header draws the heading beside the sort arrow, which any column
    // shows once it is the sort key: a column fitted to its heading keeps
    // the room the header's style leaves around the text with the arrow.
    constexpr int kProbeWidth = 1000;
    QStyleOptionHeader option;
    option.initFrom(m_header);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = heading;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    // The header may have no height before it is laid out; its size hint serves then.
    option.rect = QRect(0, 0, kProbeWidth, std::max(m_header->height(), m_header->sizeHint().height()));
    const int label = m_header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, m_header).width();
    const int text = TextWidth(m_header->font(), heading);
    // The probe width cancels out. If the style leaves a label of 976 in a section of 1000, it
    // needs 24 pixels around the text, so a heading 80 wide asks for 104, or for its padding if
    // that is more.
    return std::max(text + 2 * kCellPadding, text + kProbeWidth - label);
}

int CZunListCtrl::WholeWidth(int column) const
{
    return std::max(ContentsWidth(column), HeadingWidth(column, false));
}

// Sets a column to the width its texts need. Shift fits the cells alone, Ctrl the heading plus the
// margin, and Ctrl with Alt the heading without it. With neither Shift nor Ctrl the wider of cells
// and heading counts. Callers that fit by program pass honourModifiers as false, so keys held at
// that moment have no effect.
void CZunListCtrl::FitColumn(int column, Qt::KeyboardModifiers modifiers, bool honourModifiers)
{
    if (column < 0 || column >= m_rows.GetColumnCount())
        return;
    const int margin = ColumnMargin();
    const int heading = HeadingWidth(column, true);
    int w = 0;
    if (honourModifiers && (modifiers & Qt::ShiftModifier)) {
        w = ContentsWidth(column);
    } else if (honourModifiers && (modifiers & Qt::ControlModifier)) {
        w = (modifiers & Qt::AltModifier) ? heading : heading + margin;
    } else {
        w = WholeWidth(column);
        // The margin is left out when Alt is held or when the cells already reach that far beyond
        // the heading. With a margin of 10 and a heading of 60, a width of 65 becomes 75, while 90
        // stays 90.
        const bool stays = (honourModifiers && (modifiers & Qt::AltModifier)) || w - heading >= margin;
        if (!stays)
            w += margin;
    }
    SetWidth(column, w);
    m_pixels[size_t(column)] = w;
    RecalcColumnRatios();
}

void CZunListCtrl::AutoSizeColumns()
{
    BeginUpdate();
    // Hidden columns are passed over because FitColumn would overwrite the negative width that
    // ShowColumn needs to bring them back.
    for (int c = 0; c < m_rows.GetColumnCount(); ++c)
        if (!m_header->isSectionHidden(c))
            FitColumn(c, Qt::NoModifier, false);
    FitFillerColumn();
    EndUpdate();
}

void CZunListCtrl::ApplyLayout(const ColumnLayout& layout)
{
    // The fractions and pixels are indexed up to the column count, so the layout must have been
    // read for this many columns, as both loading methods do.
    const int n = m_rows.GetColumnCount();
    for (int c = 0; c < n; ++c)
        m_fractions[size_t(c)] = layout.fractions[size_t(c)];
    SetColumnOrder(layout.order);
    // Takes over the sort keys without sorting; that is left to the caller or to a later Sort.
    m_sortKeys = layout.sort;
    m_arrowShown = true;
    ShowSortArrow();
    if (layout.pixels) {
        for (int c = 0; c < n; ++c) {
            const int p = (*layout.pixels)[size_t(c)];
            m_pixels[size_t(c)] = p;
            // An entry of -80 means hidden, with 80 pixels to return to.
            if (p < 0) {
                m_header->hideSection(c);
            } else {
                m_header->showSection(c);
                m_header->resizeSection(c, p);
            }
        }
        // A width of 0 was never measured (a column new to a dialog's list
        // takes the filler's entry): fit it rather than leave it invisible.
        for (int c = 0; c < n; ++c)
            if (m_pixels[size_t(c)] == 0)
                FitColumn(c, Qt::NoModifier, false);
        // From here on ApplyColumnRatios leaves the widths alone. A layout with fractions but no
        // pixels does not set this here, and its widths are worked out from the fractions.
        m_pixelWidthsInForce = true;
    }
    m_noLayoutYet = false;
}

// QFontInfo gives the size in pixels however the font was specified, so a size saved with a layout
// can be compared with the present one.
int CZunListCtrl::HeadingFontPixels() const { return QFontInfo(m_header->font()).pixelSize(); }

void CZunListCtrl::KeepColumnsWhole()
{
    // Saved widths were made at the font the list had then; at a larger one
    // a column would cut its heading and the cells it was fitted to (the
    // view's font size is the operator's choice, made after the widths were
    // saved).
    for (int c = 0; c < m_rows.GetColumnCount(); ++c) {
        if (m_header->isSectionHidden(c))
            continue;
        const int needs = WholeWidth(c);
        // Columns are widened and not narrowed, so a width beyond the need is kept.
        if (m_header->sectionSize(c) < needs) {
            SetWidth(c, needs);
            m_pixels[size_t(c)] = needs;
        }
    }
}

ColumnLayout CZunListCtrl::CurrentLayout() const
{
    const int n = m_rows.GetColumnCount();
    ColumnLayout layout;
    // m_fractions has an entry for the filler at the end, which is not part of a layout.
    layout.fractions.assign(m_fractions.begin(), m_fractions.begin() + n);
    std::vector<int32_t> pixels;
    for (int c = 0; c < n; ++c) {
        // A hidden column's width is saved as the negative number it is, so ApplyLayout hides it
        // again and can still restore its width.
        int p = m_pixels[size_t(c)];
        // A shown column that was never measured keeps the width it shows.
        if (p == 0 && GetColumnWidth(c) > 0)
            p = GetColumnWidth(c);
        pixels.push_back(p);
    }
    layout.pixels = pixels;
    layout.order = GetColumnOrder();
    layout.previousSize = m_previousSize;
    layout.sort = m_sortKeys;
    layout.fontPixels = HeadingFontPixels();
    return layout;
}

CZunFormView* CZunListCtrl::FindFormView() const
{
    // The search ends at the list's own window. A dialog may have a view as its parent, and a list
    // inside the dialog must not take that view's layout.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<CZunFormView*>(w))
            return view;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool CZunListCtrl::ViewLayoutKeyNow(std::string& key) const
{
    // The key is made of the view kind, the list's control id and the kind of place, so the same
    // list can have a different layout in each place. Without a form view or its context there is
    // no key, and nothing is loaded or saved.
    CZunFormView* view = FindFormView();
    const CContext* place = view ? view->GetViewContext() : nullptr;
    if (!place)
        return false;
    key = ViewLayoutKey(place->viewKind, m_controlId, place->kind);
    return true;
}

bool CZunListCtrl::IsInDialog() const { return qobject_cast<const QDialog*>(window()) != nullptr; }

void CZunListCtrl::LoadViewLayout()
{
    std::string key;
    if (!ViewLayoutKeyNow(key))
        return;
    m_inLayout = true;
    BeginUpdate();
    // Remembered so that SaveViewLayout can tell whether the list is still in the place it was
    // loaded for.
    m_layoutKey = key;
    const auto layout = ReadViewLayout(CurrentLayoutStore(), m_layoutKey, m_rows.GetColumnCount(), m_previousSize);
    if (layout) {
        ApplyLayout(*layout);
        ApplyColumnRatios(); // fractions count only when no exact widths were kept
        // Widths made at a smaller font (the operator changed the view's
        // font since) would cut headings and cells; at the same font they
        // stand as the operator left them, narrower than their texts or not.
        if (layout->fontPixels > 0 && HeadingFontPixels() > layout->fontPixels)
            KeepColumnsWhole();
        // ApplyColumnRatios has cleared the flag on its way out, so it is set again for the sort.
        m_inLayout = true;
        SortRows(m_groupedSort);
    } else {
        // With nothing saved, the columns are fitted to their texts and the fractions are worked
        // out from the result.
        AutoSizeColumns();
        RecalcColumnRatios();
        ApplyColumnRatios();
    }
    EndUpdate();
    // Set for both branches: after the first load the widths stay as they are instead of being
    // scaled again.
    m_pixelWidthsInForce = true;
    m_inLayout = false;
}

void CZunListCtrl::SaveViewLayout()
{
    if (!FindFormView())
        return;
    // The widths may have changed since the fractions were last worked out, and both are saved.
    RecalcColumnRatios();
    // A layout is saved only under the place it was loaded for.
    std::string key;
    if (!ViewLayoutKeyNow(key) || key != m_layoutKey || m_rows.GetColumnCount() < 1)
        return;
    WriteViewLayout(CurrentLayoutStore(), key, CurrentLayout());
}

void CZunListCtrl::LoadDialogLayout(int dialogId)
{
    BeginUpdate();
    m_previousSize = -1;
    m_layoutKey = DialogLayoutKey(dialogId);
    const auto layout = ReadDialogLayout(CurrentLayoutStore(), dialogId, m_rows.GetColumnCount());
    if (layout) {
        // Unlike LoadViewLayout, no sort follows here. The keys are taken over, and Sort works
        // from now on.
        ApplyLayout(*layout);
        ApplyColumnRatios();
    } else {
        AutoSizeColumns();
        RecalcColumnRatios();
        ApplyColumnRatios();
    }
    EndUpdate();
    m_pixelWidthsInForce = true;
    m_inLayout = false;
}

void CZunListCtrl::SaveDialogLayout(int dialogId)
{
    // The key differs when no layout was loaded for this dialog; writing would then put another
    // list's widths under its id.
    if (m_layoutKey != DialogLayoutKey(dialogId))
        return;
    WriteDialogLayout(CurrentLayoutStore(), dialogId, CurrentLayout());
}

// ---------------------------------------------------------------- header menu

QMenu* CZunListCtrl::CreateHeaderMenu(int item, QWidget* parent)
{
    std::vector<int> widths;
    for (int c = 0; c < m_rows.GetColumnCount(); ++c)
        widths.push_back(GetColumnWidth(c));
    const HeaderMenu entries = BuildHeaderMenu(item, widths);
    // Null when there is nothing to offer. Otherwise the menu belongs to the given parent and the
    // caller may delete it sooner.
    if (entries.Empty())
        return nullptr;
    auto* menu = new QMenu(parent);
    if (entries.hideOffered)
        menu->addAction(QString::fromStdString(StringText(kStrHideColumn, kTextHideColumn)))->setData(kCmdHideColumn);
    if (!entries.hiddenColumns.empty()) {
        if (!menu->isEmpty())
            menu->addSeparator();
        QMenu* show = menu->addMenu(QString::fromStdString(StringText(kStrShowColumn, kTextShowColumn)));
        // Columns are numbered from 1 in the menu, because ShowHeaderMenu reads 0 as nothing
        // chosen. Column 0 therefore carries 1, and RunHeaderCommand subtracts it again.
        for (int c : entries.hiddenColumns)
            show->addAction(MenuText(GetColumnHeading(c)))->setData(c + 1);
        show->addSeparator();
        show->addAction(QString::fromStdString(StringText(kStrAll, kTextAll)))->setData(kCmdShowAllColumns);
    }
    return menu;
}

void CZunListCtrl::ShowHeaderMenu(const QPoint& headerPos, const QPoint& globalPos)
{
    int item = m_header->logicalIndexAt(headerPos);
    if (item < 0)
        item = 0;
    QMenu* menu = CreateHeaderMenu(item, this);
    if (!menu)
        return;
    QAction* chosen = menu->exec(globalPos);
    // The action belongs to the menu, so its number is read before the menu is deleted.
    const int command = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (command)
        RunHeaderCommand(command, item);
}

void CZunListCtrl::ShowColumn(int column)
{
    // A reference into m_pixels: turning -80 into 80 here also records the column as shown, and
    // FitColumn writes to the same entry.
    int& p = m_pixels[size_t(column)];
    m_header->showSection(column);
    if (p < 0) {
        p = -p;
        SetWidth(column, p);
    } else if (p == 0) {
        FitColumn(column, Qt::NoModifier, false); // never measured: fit and measure it
    }
}

void CZunListCtrl::RunHeaderCommand(int command, int item)
{
    const int n = m_rows.GetColumnCount();
    // The two fixed commands are tested first; a number from 1 to the column count then names a
    // column to show.
    if (command == kCmdHideColumn) {
        if (item < 0 || item >= n || m_header->isSectionHidden(item))
            return; // the filler column is never hidden
        // The width has to be read before hiding, since GetColumnWidth gives 0 for a hidden
        // column. A column of 80 is recorded as -80.
        m_pixels[size_t(item)] = -GetColumnWidth(item);
        m_header->hideSection(item);
    } else if (command == kCmdShowAllColumns) {
        // Columns with a width of their own are left as they are.
        for (int c = 0; c < n; ++c)
            if (m_pixels[size_t(c)] <= 0)
                ShowColumn(c);
    } else if (command >= 1 && command <= n) {
        ShowColumn(command - 1);
    }
    viewport()->update();
}

// ---------------------------------------------------------------- page commands

int CZunListCtrl::RowsPerPage() const
{
    // An empty list has no row 0 and reports height 0, so the default height is used. The outer
    // limit of 1 keeps the division below valid.
    const int h = std::max(1, rowHeight(0) > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / h);
}

int CZunListCtrl::TopRow() const
{
    // Scrolled by whole rows: the scroll position is the top row (at the end
    // of the list the top row may show only in part).
    return std::clamp(verticalScrollBar()->value(), 0, std::max(m_rows.GetRowCount() - 1, 0));
}

void CZunListCtrl::PageNext()
{
    const int count = m_rows.GetRowCount();
    if (count == 0)
        return;
    const int perPage = RowsPerPage();
    // Asked before scrolling, because afterwards the last page would be in view in both cases and
    // the target could not be told apart.
    const bool lastPageShown = TopRow() + perPage >= count;
    // One row less than a page, so a row of the old page stays visible. The scroll bar keeps the
    // value within its range.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + std::max(perPage - 1, 1));
    if (!m_singleSelection)
        return;
    const int newTop = TopRow();
    const int bottom = std::min(newTop + perPage - 1, count - 1);
    // With 25 rows and 10 a page, the first step goes from top 0 to 9 and selects row 9. The next
    // is held at top 15 and selects 15, and a third, with the last page already showing, selects
    // the last row, 24.
    const int target = lastPageShown ? bottom : newTop;
    SelectOnly(target);
    SetFocusRow(target);
    // The page commands move the row as a key does: the owner reads it again.
    emit selectionTouched();
}

void CZunListCtrl::PagePrev()
{
    const int count = m_rows.GetRowCount();
    if (count == 0)
        return;
    const int perPage = RowsPerPage();
    // Mirrors PageNext: from top 15 the list scrolls to 6 and selects the bottom row, 15. At the
    // top already, it selects row 0.
    const bool atTop = TopRow() == 0;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - std::max(perPage - 1, 1));
    if (!m_singleSelection)
        return;
    const int newTop = TopRow();
    const int bottom = std::min(newTop + perPage - 1, count - 1);
    const int target = atTop ? newTop : bottom;
    SelectOnly(target);
    SetFocusRow(target);
    // The page commands move the row as a key does: the owner reads it again.
    emit selectionTouched();
}

// ---------------------------------------------------------------- mouse

void CZunListCtrl::ApplyRange(int from, int to, bool selected, bool includeTo)
{
    // Covers a missing end and a range of one row, where stepping back from the end would turn the
    // range round.
    if (from < 0 || to < 0 || from == to) {
        if (includeTo && to >= 0)
            SetRowSelected(to, selected);
        return;
    }
    // The end may lie on either side. Without it, 3 to 7 covers 3 to 6, and 7 to 3 covers 7 to 4.
    const int step = to > from ? 1 : -1;
    const int last = includeTo ? to : to - step;
    selectionModel()->select(RowRange(from, last),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CZunListCtrl::PressAt(int row, Click click)
{
    switch (click) {
    case Click::ShiftCtrl:
        // With no anchor there is no range yet: the row becomes the anchor and the selection is
        // left alone.
        if (m_anchor < 0) {
            m_anchor = row;
            break;
        }
        // Extends from the anchor without clearing, so other selected rows stay. The range is
        // selected or deselected as m_rangeSelects says.
        ApplyRange(m_anchor, row, m_rangeSelects, false);
        SetRowSelected(row, m_rangeSelects);
        SetFocusRow(row);
        break;
    case Click::Shift:
        if (m_anchor < 0) {
            m_anchor = row;
            break;
        }
        ClearSelection();
        // The anchor takes the state of the last click, while the rows after it are selected. If
        // row 3 was deselected with Ctrl, Shift on row 6 selects 4, 5 and 6 and leaves 3 out.
        SetRowSelected(m_anchor, m_rangeSelects);
        if (std::abs(row - m_anchor) > 1)
            ApplyRange(m_anchor + (row > m_anchor ? 1 : -1), row, true, false);
        SetRowSelected(row, true);
        SetFocusRow(row);
        break;
    case Click::Ctrl:
        m_anchor = row;
        SetRowSelected(row, !IsRowSelected(row));
        // The result of the toggle sets the direction for what follows: after deselecting a row, a
        // drag with Ctrl held deselects the rows it passes.
        m_rangeSelects = IsRowSelected(row);
        SetFocusRow(row);
        break;
    case Click::Plain:
        m_anchor = row;
        selectionModel()->select(RowRange(row, row), QItemSelectionModel::ClearAndSelect);
        SetFocusRow(row);
        m_rangeSelects = true;
        break;
    }
}

void CZunListCtrl::DragTo(int row, bool ctrl)
{
    // The first row the drag reaches becomes the anchor if there is none, or if the old one is
    // past the end.
    if (m_anchor < 0 || m_anchor >= m_rows.GetRowCount()) {
        m_anchor = row;
        return;
    }
    // Without Ctrl the selection is built anew from the anchor at each move, so rows are released
    // when the drag turns back. With Ctrl, rows already passed keep their new state.
    if (!ctrl)
        ClearSelection();
    SetRowSelected(m_anchor, m_rangeSelects);
    if (std::abs(row - m_anchor) > 1)
        ApplyRange(m_anchor + (row > m_anchor ? 1 : -1), row, m_rangeSelects, false);
    if (row != m_anchor) {
        SetRowSelected(row, m_rangeSelects);
        SetFocusRow(row);
    }
}

// The common end of a press: button up, right click, double click or a release noticed late. It
// also reports selectionTouched when no drag was under way.
void CZunListCtrl::ReleaseDrag()
{
    m_dragSelecting = false;
    m_scrollTimer.stop();
    m_scrollDistance = 0;
    viewport()->update();
    emit selectionTouched();
}

void CZunListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if (!left && !right) {
        event->accept();
        return;
    }
    const int row = rowAt(pos.y());
    // This leaves a selection of several rows whole, so the owner's menu can act on all of them.
    if (right && row >= 0 && IsRowSelected(row)) {
        SetFocusRow(row); // a right click on the selection keeps it
    } else {
        if (left && (event->buttons() & Qt::LeftButton)) {
            m_scrollTimer.stop();
            m_scrollDistance = 0;
            m_dragSelecting = true;
            m_lastDragPos = pos;
        }
        // Clearing and selecting again are shown as one change.
        BeginUpdate();
        // The press may already have brought the focus (before the list sees it).
        const bool tookFocus = !hasFocus() || m_focusFromClick;
        m_focusFromClick = false;
        setFocus(Qt::MouseFocusReason);
        if (tookFocus)
            emit focusTaken();
        // A right click on an unselected row acts as a plain click, whatever keys are held.
        const Qt::KeyboardModifiers mods = right ? Qt::NoModifier : event->modifiers();
        Click click = Click::Plain;
        // With single selection the keys are ignored and each click stays a plain one.
        if (!m_singleSelection) {
            if ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier))
                click = Click::ShiftCtrl;
            else if (mods & Qt::ShiftModifier)
                click = Click::Shift;
            else if (mods & Qt::ControlModifier)
                click = Click::Ctrl;
        }
        if (row >= 0)
            PressAt(row, click);
        else if (click == Click::Plain)
            ClearSelection(); // a click beside the rows
        EndUpdate();
        viewport()->update();
        emit selectionTouched();
    }
    if (right) {
        // The drag and its timer are stopped before the owner is asked for its menu, so no
        // scrolling goes on behind it.
        ReleaseDrag();
        emit contextMenuRequested(viewport()->mapToGlobal(pos));
    }
    event->accept();
}

void CZunListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // With a button held, the move is kept from the base class, which would start a selection of
    // its own. Plain hovering is passed on.
    if (!m_dragSelecting) {
        if (event->buttons() == Qt::NoButton)
            QTableView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (pos == m_lastDragPos)
        return;
    m_lastDragPos = pos;
    const int row = rowAt(pos.y());
    const bool inside = viewport()->rect().contains(pos);
    if (inside && row >= 0) {
        BeginUpdate();
        DragTo(row, event->modifiers() & Qt::ControlModifier);
        EndUpdate();
        m_scrollTimer.stop();
        m_scrollDistance = 0;
        return;
    }
    // Negative above the viewport, positive below it: in a height of 200, y = -12 gives -12 and y
    // = 230 gives 30. Beside the rows but within that height it is 0, and the scrolling stops.
    int distance = 0;
    if (pos.y() <= 0)
        distance = pos.y();
    else if (pos.y() >= viewport()->height())
        distance = pos.y() - viewport()->height();
    if (distance == 0) {
        m_scrollTimer.stop();
        m_scrollDistance = 0;
        return;
    }
    m_scrollDistance = distance;
    // One step is made at once so that the list reacts without waiting; the timer then repeats it
    // at a period chosen by the distance.
    OnAutoScrollTick();
    m_scrollTimer.start(AutoScrollPeriodMs(distance));
}

void CZunListCtrl::OnAutoScrollTick()
{
    if (m_scrollDistance == 0) {
        m_scrollTimer.stop();
        return;
    }
    const int count = m_rows.GetRowCount();
    if (count == 0)
        return;
    const int top = TopRow();
    // The row just outside the visible ones: with top row 10 and 8 rows a page, 9 going up and 18
    // going down, kept within the list by the clamp below.
    int target = m_scrollDistance < 0 ? top - 1 : top + RowsPerPage();
    target = std::clamp(target, 0, count - 1);
    // A timer tick carries no event, so the keyboard is asked directly.
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    BeginUpdate();
    if (!ctrl)
        ClearSelection();
    if (m_anchor >= 0 && m_anchor < count) {
        // The same rule as in DragTo: the range runs from the anchor up to the target, which is
        // then set and made current separately.
        ApplyRange(m_anchor, target, m_rangeSelects, false);
        SetRowSelected(target, m_rangeSelects);
        SetFocusRow(target);
    }
    EndUpdate();
    QScrollBar* bar = verticalScrollBar();
    // The bar counts rows, so this scrolls by one row a tick.
    bar->setValue(bar->value() + (m_scrollDistance < 0 ? -1 : 1));
}

void CZunListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !(event->buttons() & Qt::LeftButton))
        ReleaseDrag();
    event->accept();
}

void CZunListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a fast double right click arrives as a double click and is treated as a
    // press, so the menu comes up again.
    if (event->button() == Qt::RightButton) {
        mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The first press began a drag, which has to be over before the owner acts on the row, for
    // example by opening a window.
    ReleaseDrag();
    emit rowActivated();
    event->accept();
}

void CZunListCtrl::leaveEvent(QEvent* event)
{
    // The button may have been released where the list did not see it; the drag is ended here
    // rather than going on without a button.
    if (m_dragSelecting && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        ReleaseDrag();
    QTableView::leaveEvent(event);
}

void CZunListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept(); // the owner shows its menu on contextMenuRequested
}

// ---------------------------------------------------------------- keyboard

void CZunListCtrl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (IsInDialog() && (enter || key == Qt::Key_Escape)) {
        event->ignore(); // the dialog's own Enter and Escape
        return;
    }
    emit selectionTouched();
    if (enter) {
        emit rowActivated();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        emit escapePressed(m_controlId);
        event->accept();
        return;
    }
    // Copy and Cut are the frame's commands, which ask the view; a list has
    // no copy of its own that would replace the clipboard behind them.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    const int digit = DigitOf(event);
    if (digit >= 0) {
        // Shift+1..9 and Shift+0 act as a shift click on columns 0..9; plain
        // digits do nothing (no type-ahead).
        if (event->modifiers() & Qt::ShiftModifier) {
            const int column = digit == 0 ? 9 : digit - 1;
            if (column < m_rows.GetColumnCount())
                ClickHeader(column, true);
        }
        event->accept();
        return;
    }
    // The view scrolls to a new current row only with its auto-scroll on,
    // which the list keeps off for its own drag scrolling: a key that moves
    // the current row brings that row into view here.
    const QPersistentModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    const QModelIndex now = currentIndex();
    // The persistent index follows its row if the rows change while the key is handled, so this
    // compares cells and not mere positions.
    if (now.isValid() && now != before)
        scrollTo(now);
}

QModelIndex CZunListCtrl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A list's Home and End go to its first and last row (a table's go to
    // the first and last column of the row).
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

// ---------------------------------------------------------------- focus and painting

void CZunListCtrl::focusInEvent(QFocusEvent* event)
{
    // Remembered for mousePressEvent, which would otherwise find the focus already there and send
    // no focusTaken.
    m_focusFromClick = event->reason() == Qt::MouseFocusReason;
    QTableView::focusInEvent(event);
    viewport()->update(); // selected rows change colour with the focus
}

void CZunListCtrl::focusOutEvent(QFocusEvent* event)
{
    m_focusFromClick = false;
    QTableView::focusOutEvent(event);
    // A drag is dropped when the focus goes, without the selectionTouched that ReleaseDrag sends.
    m_dragSelecting = false;
    m_scrollTimer.stop();
    viewport()->update();
}

void CZunListCtrl::paintEvent(QPaintEvent* event)
{
    // The cells are painted first, so the frame lies on top of them.
    QTableView::paintEvent(event);
    // The focused row is framed across the whole row.
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    const int y = rowViewportPosition(current.row());
    // A row scrolled out above needs no frame; below the viewport the drawing is clipped.
    if (y < 0 && y + rowHeight(current.row()) < 0)
        return;
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = QRect(0, y, viewport()->width(), rowHeight(current.row()));
    option.backgroundColor = palette().color(QPalette::Base);
    // Framed however the list got the keyboard (a view opened by its key or
    // a menu gives it without Tab): styles that frame only after a keyboard
    // focus change would leave the row that keys act on unmarked.
    option.state |= QStyle::State_KeyboardFocusChange;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void CZunListCtrl::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The view's font size changes the rows with it.
    if (event->type() == QEvent::FontChange)
        FitRowHeight();
}

// One height for all rows, taken from the font plus 4 pixels, so that rows need not be measured
// singly.
void CZunListCtrl::FitRowHeight() { verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4); }

const CellColors& CZunListCtrl::RecordForPaint(int row, int column) const
{
    const int n = m_rows.GetColumnCount();
    // The filler column continues the row's last real column.
    return m_rows.CellRecord(row, column >= n ? n - 1 : column);
}

SystemColors CZunListCtrl::CurrentSystemColors() const { return SystemColorsOf(palette()); }

// Applies to all lists from their next fitting on; widths already set do not change. A value of 0
// or less makes ColumnMargin choose again.
void CZunListCtrl::SetColumnMargin(int pixels) { MarginSetting() = pixels; }

int CZunListCtrl::ColumnMargin()
{
    int& margin = MarginSetting();
    // Chosen at first use and then kept for the whole program. Without a screen to ask, a width of
    // 1024 is assumed.
    if (margin <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        margin = ColumnMarginForScreenWidth(screen ? screen->geometry().width() : 1024);
    }
    return margin;
}
