/*
 * Shows the assignable items of one category as a grid of read-only cells in a small tool window
 * and keeps that window sized to whole cells. The combos choose matrix and category; FillGrid
 * turns that choice into m_list, LoadCellTexts adds and sorts the texts, and DrawCells copies the
 * stretch starting at m_first into a fixed pool of cell widgets. Geometry runs separately:
 * SetGridFont derives the cell size, RecalcLayout places combos, cells and bar. m_position is the
 * window's remembered place, and m_placing marks moves the code makes itself so the event handlers
 * do not take them for the operator's.
 */
#include "keypanel/gui/KeyAssnGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "keypanel/gui/AssnEdit.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/KeyMenus.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ZunDialog.h"

namespace {

constexpr int kOnline = 0;
constexpr int kCapMultipleAlphaSizes = 57;
constexpr int kIfbRestrictionTable = 2;
constexpr int kIconSize = 16;
// Where a palette without a stored placement first opens, from the main
// window's top-left corner.
constexpr QPoint kDefaultOffset(24, 96);
// The cell's own frame and text margins beyond the text, and the extra room.
constexpr int kCellExtra = 4;

// The palette whose cells report clicks to the active view (one at a time).
CKeyAssnGrid* g_palette = nullptr;
std::function<QWidget*()> g_activeView;

// The cells are given this plain function, which has no palette pointer, so it reads the lookup
// from the file-level g_activeView. It returns null once the palette has cleared that in its
// destructor.
QWidget* ActiveViewOfPalette() { return g_activeView ? g_activeView() : nullptr; }

// The category and matrix pictures: small coloured tiles of our own.
QIcon Tile(QColor colour, QColor background)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    // The half-pixel origin puts the one-pixel outline exactly on pixel rows: 2.5 plus 11 ends at
    // 13.5, so the tile covers pixels 2 to 13 with a sharp edge and leaves a margin of two.
    painter.drawRoundedRect(QRectF(2.5, 2.5, kIconSize - 5, kIconSize - 5), 3, 3);
    return QIcon(pixmap);
}

QIcon CategoryIcon(int image)
{
    static const QColor colours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xc6, 0x28, 0x28),
                                     QColor(0x6a, 0x1b, 0x9a), QColor(0xef, 0x6c, 0x00), QColor(0x00, 0x83, 0x8f),
                                     QColor(0x55, 0x8b, 0x2f), QColor(0x45, 0x5a, 0x64)};
    // The mask wraps the image number into the eight colours, so 8 shows the first colour again
    // and no value can index outside the table.
    return Tile(colours[image & 7], QColor(0xAA, 0xAA, 0xAA));
}

QIcon MatrixIcon(int image)
{
    return Tile(image == 0 ? QColor(0x15, 0x65, 0xc0) : QColor(0xbd, 0xbd, 0xbd), Qt::white);
}

// The document fills the matrix combo through this.
class MatrixComboAdapter : public MatrixComboSink {
public:
    explicit MatrixComboAdapter(QComboBox& combo) : m_combo(combo) {}
    void SetRedraw(bool on) override { m_combo.setUpdatesEnabled(on); }
    void ResetContent() override { m_combo.clear(); }
    int GetCount() const override { return m_combo.count(); }
    std::string GetText(int index) const override { return m_combo.itemText(index).toStdString(); }
    int InsertEntry(int index, std::string_view text, int image, uint32_t data) override
    {
        // A negative index or one past the end appends. The caller gets back the position really
        // used, not the one it asked for.
        const int at = index < 0 || index > m_combo.count() ? m_combo.count() : index;
        const QString label = QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (image >= 0)
            m_combo.insertItem(at, MatrixIcon(image), label, int(data));
        else
            m_combo.insertItem(at, label, int(data));
        return at;
    }
    int AddSorted(std::string_view text, uint32_t data) override
    {
        // A linear search by UTF-8 byte order, not by locale. It relies on the entries before the
        // insertion point being sorted already; a text equal to an existing one goes in before it.
        // The -1 adds the entry without a picture.
        int at = 0;
        while (at < m_combo.count() && m_combo.itemText(at).toStdString() < text)
            ++at;
        return InsertEntry(at, text, -1, data);
    }

private:
    QComboBox& m_combo;
};

bool IsOnline() { return CurrentListViewFrame().AppMode() == kOnline; }

bool AnyTrunkedMatrix(const CMEROeditDoc& doc)
{
    // Trunked matrices are numbered from 1 up to and including maxMatrices. Number 0 stands for
    // the local intercom elsewhere in this class, so it is not asked about here.
    const int last = CIntercom::Current().maxMatrices;
    for (int m = 1; m <= last; ++m)
        if (doc.IsMatrixDefined(m))
            return true;
    return false;
}

// The right and bottom edges lie one past the last pixel, so that width is right minus left.
// QRect::right() would give 109 for a rectangle at 10 that is 100 wide; this gives 110.
PaletteRect FromQRect(const QRect& r) { return PaletteRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace

CKeyAssnGrid::CKeyAssnGrid(const CMEROeditDoc& doc, std::function<QWidget*()> activeView, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_doc(doc), m_activeView(std::move(activeView))
{
    setObjectName(QStringLiteral("KeyAssnGrid"));
    // The latest palette built takes over the shared lookup; the destructor gives it up only if it
    // is still the owner.
    g_palette = this;
    g_activeView = m_activeView;
    m_placing = true;

    m_categoryCombo = new QComboBox(this);
    SetControlId(m_categoryCombo, kCategoryComboId);
    m_matrixCombo = new QComboBox(this);
    SetControlId(m_matrixCombo, kMatrixComboId);
    m_matrixCombo->hide();
    for (QComboBox* combo : {m_categoryCombo, m_matrixCombo})
        combo->setIconSize(QSize(kIconSize, kIconSize));
    // QComboBox emits activated for the operator's choice only, not for setCurrentIndex. The fill
    // methods can therefore select entries without running these handlers, and ChooseCategory and
    // ChooseMatrix have to call the handlers themselves.
    connect(m_categoryCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { OnCategorySelEndOk(); });
    connect(m_matrixCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { OnMatrixSelEndOk(); });

    // The whole pool is created once and hidden. RecalcLayout later shows the first columns times
    // rows of it, so that product must stay within kPaletteMaxCells; DrawCells indexes m_cells up
    // to it.
    m_cells.reserve(kPaletteMaxCells);
    for (int k = 0; k < kPaletteMaxCells; ++k) {
        auto* cell = new CAssnDummyEdit(m_doc, this, kCellId);
        cell->SetOwnerWindow(this);
        cell->SetActiveViewLookup(&ActiveViewOfPalette);
        // With this policy a right click on a cell arrives as a signal and opens the menu with
        // that cell's assignment. Clicks beside the cells reach contextMenuEvent instead, which
        // has no assignment to offer.
        cell->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cell, &QWidget::customContextMenuRequested, this, [this, cell](const QPoint& at) {
            ShowMenu(cell->mapToGlobal(at), cell->Assignment(), true);
        });
        cell->hide();
        m_cells.push_back(cell);
    }
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    SetControlId(m_scrollBar, kScrollBarId);
    // Qt emits actionTriggered after moving the slider position but before changing the value.
    // That lets the palette rules decide the new first entry in place of Qt's own step.
    connect(m_scrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        PaletteScroll code = PaletteScroll::None;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = PaletteScroll::LineDown; break;
        case QAbstractSlider::SliderSingleStepSub: code = PaletteScroll::LineUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = PaletteScroll::PageDown; break;
        case QAbstractSlider::SliderPageStepSub: code = PaletteScroll::PageUp; break;
        case QAbstractSlider::SliderToMinimum: code = PaletteScroll::Top; break;
        case QAbstractSlider::SliderToMaximum: code = PaletteScroll::Bottom; break;
        case QAbstractSlider::SliderMove: code = PaletteScroll::Thumb; break;
        default: break;
        }
        ScrollTo(ScrollPaletteFirst(m_first, code, m_scrollBar->sliderPosition(), m_list.Count(), m_columns,
                                    m_rows));
        // The bar counts rows while m_first counts entries: with 3 columns and m_first at 12 the
        // slider belongs at 4. This is set even when ScrollTo returned early, since Qt has already
        // moved the slider. The max keeps the division off zero.
        m_scrollBar->setSliderPosition(m_first / std::max(m_columns, 1));
    });
    if (parent)
        move(parent->geometry().topLeft() + kDefaultOffset);
    m_extraWidth = frameGeometry().width() - geometry().width();
    m_extraHeight = frameGeometry().height() - geometry().height();
    // SetGridFont does nothing until this is set, because it measures the first cell. The
    // preferences come last since they may move the finished window.
    m_built = true;
    m_placing = false;
    LoadPreferences();
}

CKeyAssnGrid::~CKeyAssnGrid()
{
    SaveAndRelease();
    // A newer palette may have replaced these globals already; clearing them then would cut its
    // cells off from the active view.
    if (g_palette == this) {
        g_palette = nullptr;
        g_activeView = nullptr;
    }
}

// Reads the stored values into the fields and moves the window, but measures and lays out nothing.
// After construction the first ShowPalette does that; ReloadPreferences does it itself.
void CKeyAssnGrid::LoadPreferences()
{
    const PaletteSettings settings = LoadPaletteSettings();
    m_pointSize = settings.pointSize;
    m_columns = settings.columns;
    m_rows = settings.rows;
    m_listX = settings.listX;
    m_listY = settings.listY;
    if (settings.placement)
        ApplyStoredPlacement(*settings.placement);
    // Taken from the window rather than from the settings, so with no stored placement, or one
    // that was refused, the present place is kept.
    m_position = pos();
}

void CKeyAssnGrid::ReloadPreferences()
{
    LoadPreferences();
    // LoadPreferences has already put the new size in m_pointSize, so SetGridFont would compare it
    // with itself and keep the old font. Going from 12 to 14 points, for example, it would see 14
    // equal to 14; dropping the flag forces a new font.
    m_hasCellFont = false;
    SetGridFont(m_pointSize);
    RecalcLayout(true);
}

void CKeyAssnGrid::ApplyStoredPlacement(const PaletteRect& placement)
{
    const PaletteRect desktop = Desktop();
    // A placement that does not touch this desktop at all is dropped and the window stays where it
    // is.
    if (!PlacementTouchesDesktop(placement, desktop))
        return;
    // A placement from another screen layout is brought wholly onto this one.
    const PaletteRect placed = ClampPlacementToDesktop(placement, desktop);
    m_placing = true;
    move(placed.left, placed.top);
    m_placing = false;
}

PaletteRect CKeyAssnGrid::Desktop() const
{
    // Falls back from the window's own screen to the primary one, and to a fixed 1024 by 768 when
    // there is no screen, so the layout rules get a non-empty desktop.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return FromQRect(shown ? shown->availableGeometry() : QRect(0, 0, 1024, 768));
}

// The client area, without frame and title bar. It differs from pos(), which includes the frame,
// by the frame's offset; OnSizing and resizeEvent convert between the two.
PaletteRect CKeyAssnGrid::WindowRect() const { return FromQRect(geometry()); }

void CKeyAssnGrid::SavePreferences()
{
    PaletteSettings settings;
    settings.pointSize = m_pointSize;
    settings.columns = m_columns;
    settings.rows = m_rows;
    settings.listX = m_listX;
    settings.listY = m_listY;
    const QSize size = frameGeometry().size();
    // The corner is the remembered m_position and the size includes the frame. At least one pixel
    // each way keeps the stored rectangle from being empty.
    settings.placement = PaletteRect{m_position.x(), m_position.y(), m_position.x() + std::max(size.width(), 1),
                                     m_position.y() + std::max(size.height(), 1)};
    SavePaletteSettings(settings);
}

void CKeyAssnGrid::SaveAndRelease()
{
    // The destructor runs this again after an explicit call, so it must stay harmless to repeat:
    // the settings are saved once more and an empty list is cleared.
    SavePreferences();
    m_list.Clear();
}

void CKeyAssnGrid::ShowPalette(bool show)
{
    // The first show does the measuring that construction left out. It comes before Rebuild so
    // that the cells are filled at their final size.
    if (show && m_fontRefreshPending) {
        m_fontRefreshPending = false;
        SetGridFont(m_pointSize);
        RecalcLayout(true);
    }
    if (show)
        Rebuild();
    // The window can first appear somewhere else, so it is moved to m_position after being shown.
    // Without m_placing, moveEvent would overwrite m_position with that passing place before the
    // move could use it.
    m_placing = true;
    setVisible(show);
    if (show)
        move(m_position);
    m_placing = false;
}

void CKeyAssnGrid::Refresh()
{
    LoadCellTexts();
    SetGridFont(m_pointSize);
    RecalcLayout(true);
}

void CKeyAssnGrid::SetAlphaLength(int length)
{
    m_alphaLength = length;
    SetGridFont(m_pointSize);
    RecalcLayout(true);
}

void CKeyAssnGrid::ShowInputAlphas()
{
    if (!CIntercom::Current().UsesInputAlphas() || m_showInputAlphas)
        return;
    m_showInputAlphas = true;
    CAssnEdit::EndPickMode();
    LoadCellTexts();
}

void CKeyAssnGrid::ShowOutputAlphas()
{
    if (!CIntercom::Current().UsesInputAlphas() || !m_showInputAlphas)
        return;
    m_showInputAlphas = false;
    CAssnEdit::EndPickMode();
    LoadCellTexts();
}

void CKeyAssnGrid::SetPanelContext(int mode, int keyKind)
{
    // An unchanged context keeps the matrix choice and the scroll position. A real change goes
    // back to matrix 0, while the category survives if FillCategoryCombo finds it in the new list.
    if (mode == m_panelMode && keyKind == m_panelKeyKind)
        return;
    m_panelMode = mode;
    m_panelKeyKind = keyKind;
    m_matrixNumber = 0;
    Rebuild();
}

void CKeyAssnGrid::Rebuild()
{
    // The order matters: the matrix combo settles m_matrixShown and m_matrixNumber, these decide
    // which categories are listed, and the category chosen there decides what FillGrid loads.
    UpdateMatrixCombo();
    FillCategoryCombo();
    FillGrid();
}

int CKeyAssnGrid::SelectComboData(QComboBox* combo, int data)
{
    // Data that is not found gives -1 and leaves the selection alone, so the callers choose their
    // own fallback.
    const int index = combo->findData(data);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index;
}

void CKeyAssnGrid::UpdateMatrixCombo()
{
    // The matrix choice needs trunking enabled, at least one defined matrix and the online mode.
    // Otherwise m_matrixNumber keeps its value, but with panel mode 0 the cleared m_matrixShown
    // makes both fill methods work on the local intercom.
    if (!CurrentAlphaPreferences().EnableTrunkingSupport || !AnyTrunkedMatrix(m_doc) || !IsOnline()) {
        m_matrixCombo->clear();
        m_matrixCombo->setEnabled(false);
        m_matrixCombo->hide();
        m_matrixShown = false;
        RecalcLayout(true);
        return;
    }
    MatrixComboAdapter sink(*m_matrixCombo);
    m_doc.FillMatrixCombo(sink, m_alphaLength);
    m_matrixCombo->setEnabled(true);
    m_matrixShown = true;
    RecalcLayout(true);
    // Entry data is the matrix number plus one: the local intercom, 0, is stored as 1 and matrix 3
    // as 4. If the remembered matrix is no longer listed, the first entry takes over and its data
    // less one becomes the number.
    if (SelectComboData(m_matrixCombo, m_matrixNumber + 1) < 0 && m_matrixCombo->count() > 0) {
        m_matrixCombo->setCurrentIndex(0);
        m_matrixNumber = m_matrixCombo->itemData(0).toInt() - 1;
    }
}

void CKeyAssnGrid::FillCategoryCombo()
{
    m_categoryCombo->clear();
    std::vector<int> kinds;
    if (m_matrixShown && m_matrixNumber != 0 && m_panelMode == 0) {
        const CMatrix* matrix = m_doc.GetMatrix(m_matrixNumber);
        if (!matrix)
            return; // a matrix gone from the setup lists nothing
        kinds = MatrixPaletteCategories(m_doc, m_matrixNumber, *matrix);
    } else {
        kinds = LocalPaletteCategories(CIntercom::Current(), m_panelMode, m_panelKeyKind);
    }
    // The rule's list of kinds sets the order in the combo; a kind with no row in
    // PaletteCategories adds no entry.
    for (int kind : kinds)
        for (const PaletteCategory& category : PaletteCategories())
            if (category.kind == kind)
                m_categoryCombo->addItem(CategoryIcon(category.image), QString::fromUtf8(category.text), kind);
    m_categoryCombo->setEnabled(m_categoryCombo->count() > 0);
    // The previous category stays chosen when the new list still has it; otherwise the first entry
    // is taken.
    if (SelectComboData(m_categoryCombo, m_categoryKind) >= 0)
        return;
    if (m_categoryCombo->count() > 0) {
        m_categoryCombo->setCurrentIndex(0);
        m_categoryKind = m_categoryCombo->itemData(0).toInt();
    } else {
        m_categoryKind = 0;
    }
}

void CKeyAssnGrid::ChooseCategory(int index)
{
    m_categoryCombo->setCurrentIndex(index);
    OnCategorySelEndOk();
}

void CKeyAssnGrid::ChooseMatrix(int index)
{
    m_matrixCombo->setCurrentIndex(index);
    OnMatrixSelEndOk();
}

void CKeyAssnGrid::OnCategorySelEndOk()
{
    if (m_categoryCombo->currentIndex() < 0)
        return;
    m_categoryKind = m_categoryCombo->currentData().toInt();
    FillGrid();
    m_categoryCombo->update();
    m_matrixCombo->update();
}

void CKeyAssnGrid::OnMatrixSelEndOk()
{
    if (m_matrixCombo->currentIndex() < 0 && m_matrixCombo->count() > 0)
        m_matrixCombo->setCurrentIndex(0);
    m_matrixNumber = m_matrixCombo->currentIndex() < 0 ? 0 : m_matrixCombo->currentData().toInt() - 1;
    FillCategoryCombo();
    // FillCategoryCombo has already selected an entry if there was one, so an empty combo ends up
    // here with -1 in place of its 0. FillGrid turns that negative kind into an empty name.
    if (SelectComboData(m_categoryCombo, m_categoryKind) < 0) {
        if (m_categoryCombo->count() > 0) {
            m_categoryKind = m_categoryCombo->itemData(0).toInt();
            m_categoryCombo->setCurrentIndex(0);
        } else {
            m_categoryKind = -1; // none: no name and no items
        }
    }
    FillGrid();
    m_categoryCombo->update();
    m_matrixCombo->update();
}

void CKeyAssnGrid::FillGrid()
{
    // Panel mode uses m_matrixNumber even while the matrix combo is hidden; in normal mode a
    // hidden combo means the local intercom, 0.
    const int matrix = m_matrixShown || m_panelMode != 0 ? m_matrixNumber : 0;
    CodePageText storedMatrixAlpha;
    m_doc.FormatMatrixAlpha(matrix, storedMatrixAlpha, m_alphaLength, 0);
    const std::string matrixAlpha = DisplayCodePageText(storedMatrixAlpha);
    m_list.Fill(m_doc, m_categoryKind, matrix, m_alphaLength, m_showInputAlphas ? 1 : 0);
    // The old position means nothing in a new list. It must be reset before LoadCellTexts, which
    // draws the cells from m_first.
    m_first = 0;
    const std::string kindName = m_categoryKind < 0 ? std::string() : GetItemKindName(1, m_categoryKind);
    std::string title = kindName;
    // With trunking the matrix leads the title: alpha NYC and kind Port give "NYC - Port", and
    // without a kind "NYC(EMPTY)". Without trunking the kind name stands alone.
    if (CurrentAlphaPreferences().EnableTrunkingSupport)
        title = kindName.empty() ? matrixAlpha + "(EMPTY)" : matrixAlpha + " - " + kindName;
    LoadCellTexts();
    UpdateScrollBar();
    setWindowTitle(QString::fromStdString(title));
    update();
}

void CKeyAssnGrid::LoadCellTexts()
{
    PaletteTextRules rules;
    rules.alphaLength = m_alphaLength;
    rules.variant = m_showInputAlphas ? 1 : 0;
    rules.panelMode = m_panelMode != 0;
    rules.suppressDefaults = CurrentAlphaPreferences().SuppressDefaultAlphas;
    m_list.LoadTexts(m_doc, CIntercom::Current(), rules);
    // New texts can change the alphabetical order, so the sort must follow the loading. m_first is
    // left alone, which means the same scroll position may now show other entries.
    if (m_sortByAlpha)
        m_list.SortByAlpha();
    DrawCells();
}

void CKeyAssnGrid::DrawCells()
{
    const CIntercom& icom = CIntercom::Current();
    const int cells = m_columns * m_rows;
    // The loop reads one entry for each visible cell, so this relies on CellAssignments returning
    // that many even when the list ends sooner. Unused cells then carry an assignment with number
    // 0.
    const std::vector<KeyAssn> shown = m_list.CellAssignments(m_first, cells);
    // In panel mode, an intercom without this capability and with an alpha size other than 4 gets
    // 4-character alphas from set 1. With size 6, for instance, the cells ask for length 4 instead
    // of m_alphaLength.
    const bool shortAlphas =
        m_panelMode != 0 && !icom.HasCapability(kCapMultipleAlphaSizes) && icom.GetAlphaSize() != 4;
    const UserRights& rights = CurrentRights();
    for (int k = 0; k < cells; ++k) {
        CAssnDummyEdit* cell = m_cells[size_t(k)];
        const KeyAssn& assignment = shown[size_t(k)];
        cell->alphaVariant = m_showInputAlphas ? 1 : 0;
        cell->setReadOnly(true);
        cell->alphaLength = shortAlphas ? 4 : m_alphaLength;
        cell->alphaSet = shortAlphas ? 1 : 0;
        cell->SetAssignment(assignment);
        cell->setCursorPosition(0);
        // For IFBs under key kind 1 the restriction comes from its own table, and both looks
        // follow that one answer. The other branch must clear the pending look explicitly, because
        // cells are reused and would keep it from the category shown before.
        if (m_categoryKind == ItemKind::IFB && m_panelKeyKind == 1 && assignment.number != 0) {
            const bool restricted = rights.IsItemRestrictedInTable(assignment.number, kIfbRestrictionTable);
            cell->SetPendingChangeLook(restricted);
            cell->SetRestrictedLook(restricted);
        } else {
            cell->SetPendingChangeLook(false);
            cell->SetRestrictedLook(rights.IsAssignmentRestricted(assignment, false));
        }
    }
}

void CKeyAssnGrid::SetGridFont(int pointSize)
{
    if (!m_built)
        return;
    // Points to pixels in whole numbers, rounded down: at 96 dpi, 12 points give 16 pixels and 10
    // points give 13. The cell height below adds 12, making 28 and 25.
    const int h = pointSize * logicalDpiY() / 72;
    if (pointSize != m_pointSize || !m_hasCellFont) {
        m_pointSize = pointSize;
        QFont cellFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        cellFont.setFamilies({QStringLiteral("Courier New"), cellFont.family()});
        cellFont.setStyleHint(QFont::TypeWriter);
        cellFont.setFixedPitch(true);
        cellFont.setBold(true);
        cellFont.setPixelSize(std::max(h, 1));
        m_cellFont = cellFont;
        m_hasCellFont = true;
    }
    m_pixelHeight = h;
    // Our cells are single-line edits: a 16-character alpha is one line of 16.
    const int characters = m_alphaLength == 6 ? 6 : m_alphaLength == 8 ? 8 : m_alphaLength == 16 ? 16 : 4;
    const int extent = QFontMetrics(m_cellFont).horizontalAdvance(QString(characters, QLatin1Char('W')));
    const CAssnDummyEdit* sample = m_cells.front();
    const QMargins margins = sample->textMargins();
    const int frame = sample->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, sample);
    int cellWidth = extent + margins.left() + margins.right() + 2 * frame + kCellExtra + 4;
    const int cellHeight = h + 12;
    // The category combo is as wide as the grid: a grid too narrow for it
    // widens its cells, so the combo shows every category's name whole.
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int columns = std::max(m_columns, 1);
    // The division rounds up so the grid never ends up narrower than the combo. With a combo of
    // 150, a bar of 17 and 2 columns, (133 + 1) / 2 gives 67, and 2 * 67 + 17 = 151; rounding down
    // would give only 149.
    cellWidth = std::max(cellWidth, (CategoryComboWidth() - barWidth + columns - 1) / columns);
    const PaletteRect desktop = Desktop();
    // This call compares the old cell size, still in the fields, with the new one in the locals.
    // The fields may therefore be overwritten only after it.
    KeepPalettePixelSize(m_columns, m_rows, m_cellWidth, m_cellHeight, cellWidth, cellHeight, m_extraWidth,
                         m_extraHeight, desktop.Width(), desktop.Height());
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    for (CAssnDummyEdit* cell : m_cells)
        cell->setFont(m_cellFont);
    RecalcLayout(false);
}

// Measures the whole category table, not just the entries now listed, so the grid's width does not
// jump when another matrix or panel lists fewer categories.
int CKeyAssnGrid::CategoryComboWidth() const
{
    // As the combo measures itself for its longest entry with its picture.
    const QFontMetrics metrics = m_categoryCombo->fontMetrics();
    int text = 0;
    for (const PaletteCategory& category : PaletteCategories())
        text = std::max(text, metrics.horizontalAdvance(QString::fromUtf8(category.text)));
    const QSize contents(text + kIconSize + 4, std::max(metrics.height(), kIconSize) + 2);
    QStyleOptionComboBox option;
    option.initFrom(m_categoryCombo);
    option.iconSize = QSize(kIconSize, kIconSize);
    return m_categoryCombo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, m_categoryCombo).width();
}

void CKeyAssnGrid::RecalcLayout(bool redraw)
{
    const PaletteRect desktop = Desktop();
    // Columns and rows are fitted to the desktop first, since the widths, the cell count and the
    // window size below are derived from them.
    FitPaletteToScreen(m_columns, m_rows, m_cellWidth, m_cellHeight, desktop.Width(), desktop.Height());
    // Takes up the present place of a visible window, so that the move further down does not pull
    // it back to an older one. While m_placing is set the window's place may be a passing one and
    // is not recorded.
    if (!m_placing && isVisible())
        m_position = pos();
    // Panel mode hides the matrix combo even if m_matrixShown is true. The band above the cells is
    // then one combo high instead of two.
    const bool matrixBand = m_matrixShown && m_panelMode == 0;
    const int comboHeight = m_categoryCombo->sizeHint().height();
    const int band = comboHeight * (matrixBand ? 2 : 1);
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int gridWidth = m_columns * m_cellWidth + barWidth;
    const int gridHeight = m_rows * m_cellHeight + band;
    if (matrixBand) {
        m_matrixCombo->setGeometry(0, 0, gridWidth, comboHeight);
        m_categoryCombo->setGeometry(0, comboHeight, gridWidth, comboHeight);
    } else {
        m_categoryCombo->setGeometry(0, 0, gridWidth, comboHeight);
    }
    const int cells = m_columns * m_rows;
    for (int k = 0; k < kPaletteMaxCells; ++k) {
        CAssnDummyEdit* cell = m_cells[size_t(k)];
        if (k < cells) {
            // Cells fill row by row: with 3 columns, cell 4 lands in column 1 of row 1, one cell
            // width from the left and one cell height below the band.
            cell->setGeometry((k % m_columns) * m_cellWidth, band + (k / m_columns) * m_cellHeight, m_cellWidth,
                              m_cellHeight);
            cell->show();
        } else if (!cell->isHidden()) {
            cell->hide();
        }
    }
    // The resize and move below send events to this same window. Unmarked, resizeEvent would read
    // them as an edge drag and come back here through OnSizing.
    m_placing = true;
    resize(gridWidth, gridHeight);
    move(m_position);
    m_placing = false;
    m_scrollBar->setGeometry(gridWidth - barWidth, band, barWidth, gridHeight - band);
    UpdateScrollBar();
    m_categoryCombo->show();
    m_matrixCombo->setVisible(matrixBand);
    if (redraw)
        DrawCells();
}

void CKeyAssnGrid::UpdateScrollBar()
{
    const PaletteScrollBar state = PaletteScrollState(m_list.Count(), m_columns, m_rows, m_first);
    // The bar only mirrors m_first here, so its signals are held back while range and value
    // change; otherwise listeners would see half-set states.
    const QSignalBlocker quiet(m_scrollBar);
    m_scrollBar->setEnabled(state.enabled);
    m_scrollBar->setRange(0, state.enabled ? state.maximum : 0);
    // A page is one row less than is visible, 4 for 5 rows, and at least 1 for a single-row grid.
    m_scrollBar->setPageStep(std::max(m_rows - 1, 1));
    m_scrollBar->setValue(state.enabled ? state.position : 0);
}

// Expects a position already limited by ScrollPaletteFirst and does not check the range itself. An
// unchanged position returns without redrawing.
void CKeyAssnGrid::ScrollTo(int first)
{
    if (first == m_first)
        return;
    m_first = first;
    UpdateScrollBar();
    DrawCells();
}

void CKeyAssnGrid::wheelEvent(QWheelEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    const bool comboFocus = focus && (focus == m_categoryCombo || focus == m_matrixCombo ||
                                      m_categoryCombo->isAncestorOf(focus) || m_matrixCombo->isAncestorOf(focus));
    // While a combo has the focus the wheel does not scroll the grid. Ignoring the event lets Qt
    // pass it on to the parent.
    if (!m_scrollBar->isEnabled() || comboFocus) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // Only the sign counts, so one event moves one line however large the delta is. A purely
    // sideways turn gives None.
    const PaletteScroll step = delta < 0 ? PaletteScroll::LineDown : delta > 0 ? PaletteScroll::LineUp
                                                                                 : PaletteScroll::None;
    ScrollTo(ScrollPaletteFirst(m_first, step, 0, m_list.Count(), m_columns, m_rows));
    event->accept();
}

PaletteRect CKeyAssnGrid::OnSizing(int edges, const PaletteRect& dragged)
{
    static bool sizing = false; // a nested call returns at once
    const PaletteRect current = WindowRect();
    if (sizing)
        return current;
    sizing = true;
    const PaletteRect desktop = Desktop();
    const PaletteSnap snap = SnapPaletteSizing(edges, dragged, current, m_columns, m_rows, m_cellWidth,
                                               m_cellHeight, desktop.Width(), desktop.Height());
    // The window's origin is its frame's; the rectangle is the client's.
    const QPoint frameOffset = geometry().topLeft() - pos();
    m_position = QPoint(snap.rect.left, snap.rect.top) - frameOffset;
    if (snap.changed) {
        m_columns = snap.columns;
        m_rows = snap.rows;
        RecalcLayout(true);
    } else {
        m_placing = true;
        move(m_position);
        m_placing = false;
    }
    sizing = false;
    return snap.rect;
}

void CKeyAssnGrid::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only a resize of the visible, finished window that this class did not start itself goes on
    // to the snapping.
    if (m_placing || !isVisible() || !m_built)
        return;
    // The operator dragged an edge: which ones follows from what moved.
    const PaletteRect dragged = WindowRect();
    // Rebuilds the rectangle the last layout gave the client area, as the reference for the
    // comparison. The width comes from the column count and the height from the event's old size.
    const int width = m_columns * m_cellWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QPoint clientOrigin = m_position + (geometry().topLeft() - pos());
    const PaletteRect laid{clientOrigin.x(), clientOrigin.y(), clientOrigin.x() + width,
                           clientOrigin.y() + event->oldSize().height()};
    int edges = 0;
    // A moved left or top edge claims the change on its axis; right and bottom count only if the
    // opposite edge stayed. With 100 to 300 laid out, a drag to 100 to 340 gives Right, and one to
    // 60 to 300 gives Left.
    edges |= dragged.left != laid.left ? PaletteEdge::Left : 0;
    edges |= dragged.top != laid.top ? PaletteEdge::Top : 0;
    edges |= dragged.right != laid.right && dragged.left == laid.left ? PaletteEdge::Right : 0;
    edges |= dragged.bottom != laid.bottom && dragged.top == laid.top ? PaletteEdge::Bottom : 0;
    if (edges)
        OnSizing(edges, dragged);
}

void CKeyAssnGrid::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Records the operator's own moves, and this place is what SavePreferences stores. A hidden
    // window or a move made by the code does not count.
    if (!m_placing && isVisible())
        m_position = pos();
}

void CKeyAssnGrid::FollowFrame(int dx, int dy)
{
    if (!CurrentPreferences().startup.AutoFollowGrid || (dx == 0 && dy == 0))
        return;
    // Works on m_position without asking whether the palette is visible, so a hidden one follows
    // too and ShowPalette opens it at the shifted place.
    m_position += QPoint(dx, dy);
    m_placing = true;
    move(m_position);
    m_placing = false;
}

void CKeyAssnGrid::ShowMenu(const QPoint& globalPos, const KeyAssn& assignment, bool withInfo)
{
    PaletteMenuState state;
    state.sortsByAlpha = m_sortByAlpha;
    state.showsInputAlphas = m_showInputAlphas;
    state.fontPointSize = m_pointSize;
    CAssnInfoMenu menu(m_doc, assignment, state, withInfo);
    menu.BuildMenu();
    // The menu runs its own event loop, during which the palette may go away. The guarded pointer
    // turns null then, and the command is dropped instead of reaching a dead object.
    QPointer<CKeyAssnGrid> self(this);
    QMenu* widget = CreateOwnedContextMenuWidget(menu, [self](int id) {
        if (self)
            self->OnCommand(id);
    }, this);
    widget->exec(globalPos);
    delete widget;
}

void CKeyAssnGrid::contextMenuEvent(QContextMenuEvent* event)
{
    CAssnEdit::EndPickMode();
    ShowMenu(event->globalPos(), KeyAssn::Empty(), false);
    event->accept();
}

bool CKeyAssnGrid::OnCommand(int commandId)
{
    // A reference, so the two toggles below change the current preferences directly. The sort
    // choice is kept in m_sortByAlpha instead, where LoadCellTexts reads it whenever the texts are
    // loaded again.
    StartupPreferences& startup = CurrentPreferences().startup;
    switch (commandId) {
    case PaletteCmd::SortByNumber:
        m_sortByAlpha = false;
        CAssnEdit::EndPickMode();
        m_list.SortByNumber();
        DrawCells();
        return true;
    case PaletteCmd::SortByAlpha:
        m_sortByAlpha = true;
        CAssnEdit::EndPickMode();
        m_list.SortByAlpha();
        DrawCells();
        return true;
    case PaletteCmd::ShowInputAlphas: ShowInputAlphas(); return true;
    case PaletteCmd::ShowOutputAlphas: ShowOutputAlphas(); return true;
    case PaletteCmd::AutoFollow: startup.AutoFollowGrid = !startup.AutoFollowGrid; return true;
    case PaletteCmd::AutoHide: startup.AutoHideGrid = !startup.AutoHideGrid; return true;
    default: break;
    }
    if (commandId >= PaletteCmd::FirstFontSize && commandId <= PaletteCmd::LastFontSize) {
        static const int points[] = {14, 12, 10, 9};
        // The id's distance from FirstFontSize picks the size: 20060 is index 2 and gives 10
        // points. The table needs one entry for each id in the range.
        SetGridFont(points[commandId - PaletteCmd::FirstFontSize]);
        return true;
    }
    return false;
}

intptr_t CKeyAssnGrid::OnPrivateMessage(uint32_t msg, uintptr_t, intptr_t)
{
    // A cell's drag block (0x8517) carries the assignment alone: nothing to add.
    (void)msg;
    return 0;
}

bool CKeyAssnGrid::event(QEvent* event)
{
    // Private messages are tried first; one that is handled does not reach QDialog.
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
    return QDialog::event(event);
}

void CKeyAssnGrid::reject()
{
    // QDialog brings both the Esc key and the title bar's close button here, so closing by hand
    // also turns the automatic showing off. ShowPalette(false) hides the window through setVisible
    // and leaves this preference alone.
    CurrentPreferences().startup.AutoShowGrid = false;
    QDialog::reject();
}
