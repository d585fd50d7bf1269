/*
 * Supplies the behaviour that the main frame's views share: layout with optional scrolling,
 * clipboard commands, printing, the context menu and help. A layout pass runs in RunLayout, which
 * returns the controls to their unscrolled places, lets the view's RecalcLayout place them, fits
 * the scroll bars and then moves the controls by the scroll offset. Cut, copy and paste arrive
 * through OnPrivateMessage and work through the view's numbered list of formats, which its
 * overrides describe. Most hooks here are neutral defaults, so a plain view offers no formats,
 * prints nothing and does not scroll.
 */
#include "ui/gui/ZunFormView.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "platform/WindowMessages.h"
#include "platform/gui/ClipboardWatch.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/Help.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

// A view lists its formats until one answers 0; this bounds a view that never does.
constexpr int kMaxClipboardFormats = 256;
// Copy blocks from this size on are refused like a failed allocation.
constexpr size_t kMaxClipboardBlock = size_t(1) << 30;

// One flag serves all views, so while it is set a resize of any view skips its layout.
bool g_inPrintPreview = false; // window thread only

// Returned by reference so that SetDefaultMenuBuilder can replace the stored builder in place; it
// is empty until one is registered.
CZunFormView::MenuBuilder& DefaultMenuBuilder()
{
    static CZunFormView::MenuBuilder builder;
    return builder;
}

} // namespace

// Copy and Paste both build their type names here, so data written under a format number is found
// again under the same number: 7 gives application/x-meroedit-format-7.
QString ClipboardFormatMimeType(int format)
{
    return QStringLiteral("application/x-meroedit-format-%1").arg(format);
}

// The point size is taken before Create can change the font, so a chosen size of 0 can still bring
// back the view's own.
CZunFormView::CZunFormView(uint32_t viewId, QWidget* parent)
    : QWidget(parent), m_viewId(viewId), m_ownPointSize(font().pointSize())
{
    // A control reached by the keyboard outside the shown part is scrolled in.
    m_focusFollow = connect(qApp, &QApplication::focusChanged, this,
                            [this](QWidget*, QWidget* now) { ScrollIntoView(now); });
}

// Qt would drop the connection itself, but only in the QObject destructor, after this class's
// members are gone and the child controls have been deleted.
CZunFormView::~CZunFormView()
{
    // The controls' focus leaves while they go: nothing may scroll then.
    QObject::disconnect(m_focusFollow);
}

// The view's font takes the chosen size (the view's own for 0) and its
// controls follow it. A view not asked to show at once shows when its
// parent's layout takes it.
bool CZunFormView::Create(QWidget* parent, const QRect& rect, bool visible)
{
    // A change of parent hides a widget, so the view stays hidden from here until show() or its
    // new parent shows it.
    setParent(parent);
    // With an own size of 9, a chosen 12 gives 12 and a chosen 0 gives 9. A font sized in pixels
    // reports -1 as its point size, and the test below then leaves it alone.
    const int size = m_fontPointSize ? m_fontPointSize : m_ownPointSize;
    if (size > 0) {
        QFont f = font();
        f.setPointSize(size);
        setFont(f);
    }
    setGeometry(rect);
    if (visible)
        show();
    return true;
}

void CZunFormView::OnInitialUpdate()
{
    OnUpdate(0, 0);
    SetFrameHelpId(m_viewId);
}

void CZunFormView::OnUpdate(int, int) {}

bool CZunFormView::CanCut() { return false; }
// This answer alone does not make Paste possible: Paste asks it only for formats the view lists,
// and the base lists none.
bool CZunFormView::CanPaste(int) { return !IsViewOrServerState(); }
bool CZunFormView::CanPasteSpecial(int) { return false; }
void CZunFormView::DeleteSelectionAfterCut() {}
bool CZunFormView::PasteSpecial(int) { return false; }
bool CZunFormView::PasteFromClipboard(int, std::span<const uint8_t>) { return false; }
int CZunFormView::CopyToBuffer(int, std::span<uint8_t>) { return 0; }

// x and y are screen coordinates, as QMenu::exec takes them. The call returns only after the menu
// has closed, so the menu can live on the stack.
void CZunFormView::ShowContextMenu(QWidget* window, int x, int y)
{
    CancelAssignmentStamp();
    const MenuBuilder& builder = DefaultMenuBuilder();
    if (!builder)
        return;
    QMenu menu(window ? window->window() : this);
    builder(menu, *this);
    if (!menu.isEmpty())
        menu.exec(QPoint(x, y));
}

int CZunFormView::GetClipboardFormat(int) { return 0; }
size_t CZunFormView::GetCopyDataSize(int) { return 0; }
void CZunFormView::AddViewMenuItems() {}
void CZunFormView::SaveListLayouts() {}
void CZunFormView::ReloadListLayouts() {}
int CZunFormView::RecalcLayout(int, int, int, int, int) { return 0; }

// The size is only stored here; the font takes it at the next Create.
void CZunFormView::SetFontPointSize(int size)
{
    if (IsAcceptedFontPointSize(size))
        m_fontPointSize = size;
}

int CZunFormView::GetSelectedResource(int, const CContext&) { return -1; }
void CZunFormView::OnDestroy() { ClearItemStatusOnce(); }

// The view can outlive its place in the frame. A second clear could then wipe the item that the
// next view has already shown, so the flag lets only the first call through.
void CZunFormView::ClearItemStatusOnce()
{
    if (m_itemStatusCleared)
        return;
    m_itemStatusCleared = true;
    CurrentListViewFrame().ShowItemStatus(KeyAssn::NoItem());
}

void CZunFormView::SelectResource(int) {}
void CZunFormView::FocusSecondaryControl() {}

// The answer is -1 over the bare background, for a control without a help id, and when MapHelpId
// turns the id into 0.
int64_t CZunFormView::HelpHitTest(const QPoint& point)
{
    const QWidget* child = childAt(point);
    if (!child)
        return -1;
    const int64_t id = ViewControlHelpId(m_viewId, ControlIdAt(child, this));
    if (id == -1)
        return -1;
    const int64_t mapped = MapHelpId(id);
    return mapped == 0 ? -1 : mapped;
}

bool CZunFormView::InPrintPreview() { return g_inPrintPreview; }

// Hands back the builder that was registered before, so a caller can put it back later.
CZunFormView::MenuBuilder CZunFormView::SetDefaultMenuBuilder(MenuBuilder builder)
{
    return std::exchange(DefaultMenuBuilder(), std::move(builder));
}

bool CZunFormView::FilePrint()
{
    if (IsServerState())
        return false;
    QPrinter& printer = ProgramPrinter();
    CZunPrintDialog dialog(&printer, window());
    dialog.setMinMax(1, kReportMaxPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrintView(printer);
    return true;
}

namespace {
constexpr int kCmdPrint = 57607;
constexpr int kCmdPrintDirect = 32889;
constexpr int kCmdPrintPreview = 57609;
} // namespace

// The ids here must match the cases of OnCommand: an id claimed here but absent there would be
// offered to the view and come back unhandled.
bool CZunFormView::ClaimsCommand(int commandId) const
{
    return commandId == kCmdPrint || commandId == kCmdPrintDirect || commandId == kCmdPrintPreview;
}

CZunFormView::CommandState CZunFormView::UpdateCommand(int) { return {}; }

// True means that the command was the view's to carry out, not that something was printed: a
// cancelled dialog or SERVER state still answers true.
bool CZunFormView::OnCommand(int commandId)
{
    switch (commandId) {
    case kCmdPrint:
    case kCmdPrintDirect:
        FilePrint();
        return true;
    case kCmdPrintPreview:
        FilePrintPreview();
        return true;
    default:
        return false;
    }
}

bool CZunFormView::FilePrintPreview()
{
    if (IsServerState())
        return false;
    // exec() below runs its own event loop, so resize events can reach the view while the preview
    // is open. The flag holds their layout back, and the RunLayout at the end makes up for it.
    g_inPrintPreview = true;
    SetFrameHelpId(kPrintPreviewHelpId);
    {
        QPrintPreviewDialog preview(&ProgramPrinter(), window());
        // The preview asks for its pages again whenever its settings change, so PrintView can run
        // several times for one preview and must draw the whole output each time.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
            if (printer)
                PrintView(*printer);
        });
        preview.exec();
    }
    g_inPrintPreview = false;
    SetFrameHelpId(m_viewId);
    m_refreshPending = true;
    RunLayout();
    return true;
}

void CZunFormView::PrintView(QPrinter&) {}

void CZunFormView::UpdateAllViews(int hint, int hintObject) { OnUpdate(hint, hintObject); }

intptr_t CZunFormView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t)
{
    switch (msg) {
    case Msg::Cut: return Cut(wParam != 0);
    case Msg::Copy: return Copy(wParam != 0);
    case Msg::Paste: return Paste(wParam != 0, false);
    case Msg::PasteSpecial: return Paste(wParam != 0, true);
    default: return 0;
    }
}

intptr_t CZunFormView::Cut(bool perform)
{
    if (!perform)
        return CanCut();
    // The selection goes only once it is safe on the clipboard.
    const intptr_t copied = Copy(true);
    // Copy answers 1 as soon as one format was written, so the selection is deleted even if other
    // formats gave no data.
    if (copied) {
        DeleteSelectionAfterCut();
        UpdateAllViews(1, 2);
    }
    return copied;
}

// The question looks only at the first format. Performing the copy puts every format that yields
// data into one clipboard object, so that a reader can choose among them.
intptr_t CZunFormView::Copy(bool perform)
{
    if (!perform)
        return GetClipboardFormat(0) != 0;
    QMimeData* mime = nullptr; // the clipboard's new contents once a format has data
    bool copied = false;
    for (int index = 0; index < kMaxClipboardFormats; ++index) {
        const int format = GetClipboardFormat(index);
        if (!format)
            break;
        // A format of size 0 is skipped and the next one tried, while a block that is too large
        // ends the list but keeps the formats already collected.
        const size_t size = GetCopyDataSize(index);
        if (size == 0)
            continue;
        if (size >= kMaxClipboardBlock)
            break;
        if (!mime)
            mime = new QMimeData;
        // One zero byte more than the data, so a text format stays terminated.
        QByteArray block(qsizetype(size + 1), '\0');
        // For a size of 10 the block has 11 bytes: the view may fill 10, but all 11 go to the
        // clipboard, so a later PasteFromClipboard receives the extra zero too.
        if (CopyToBuffer(index, std::span<uint8_t>(reinterpret_cast<uint8_t*>(block.data()), size))) {
            mime->setData(ClipboardFormatMimeType(format), block);
            copied = true;
        }
    }
    // When no format had data there is no object, and the clipboard keeps what it held.
    if (mime)
        ClipboardWatch::Instance().Put(mime);
    return copied;
}

intptr_t CZunFormView::Paste(bool perform, bool special)
{
    // The question whether Paste is possible comes with every command-state
    // update: it is answered from what the program knows of the clipboard.
    // Only Paste itself reads the clipboard.
    const QMimeData* mime = perform ? QGuiApplication::clipboard()->mimeData() : nullptr;
    // The order of the view's list is its order of preference: the first format that is both
    // allowed and held is used, and later ones are not tried.
    for (int index = 0; index < kMaxClipboardFormats; ++index) {
        const int format = GetClipboardFormat(index);
        if (!format)
            break;
        const bool allowed = special ? CanPasteSpecial(index) : CanPaste(index);
        const QString type = ClipboardFormatMimeType(format);
        const bool held = perform ? mime && mime->hasFormat(type) : ClipboardWatch::Instance().Holds(type);
        if (!allowed || !held)
            continue;
        if (!perform)
            return 1;
        // PasteSpecial gets only the index, not the bytes, and no update of the views follows it
        // here.
        if (special) {
            PasteSpecial(index);
            return 1;
        }
        // The span passed below points into this array, which ends with the call, so a view that
        // wants to keep the bytes must copy them.
        const QByteArray data = mime->data(type);
        if (data.isEmpty())
            return 0;
        PasteFromClipboard(index, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                                           size_t(data.size())));
        UpdateAllViews(1, 2);
        return 1;
    }
    return 0;
}

void CZunFormView::RelayOut() { RunLayout(); }

void CZunFormView::RunLayout()
{
    // RecalcLayout may call SetScrollSizes or resize things that lead back here; the guard keeps a
    // pass from starting inside another.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // The view places its controls where they stand unscrolled.
    ScrollControlsTo(QPoint());
    // Bars that come or go change the room, and the block may follow the
    // room: a second pass settles it.
    for (int pass = 0; pass < 2; ++pass) {
        // Take bars 16 wide and a 300 by 200 view with a block of 280 by 250. The first pass lays
        // out for a width of 300, the vertical bar appears, and the second pass lays out for 284.
        // The previous sizes are -1 at the very first pass.
        const QSize room = ViewportSize();
        m_layoutState = RecalcLayout(m_previousWidth, m_previousHeight, room.width(), room.height(), m_layoutState);
        m_previousWidth = room.width();
        m_previousHeight = room.height();
        if (m_scrollSizes.isValid())
            UpdateScrollBars();
        if (ViewportSize() == room)
            break;
    }
    m_inLayout = false;
    // The offset is read again because a smaller range may have pulled the bars' values back.
    ScrollControlsTo(ScrollOffset());
}

// Called from RecalcLayout, this only stores the size, and RunLayout fits the bars afterwards.
// Called at any other time, it fits them itself and runs a full layout only if the room changed.
void CZunFormView::SetScrollSizes(const QSize& content)
{
    m_scrollSizes = content;
    for (int i = 0; i < 2; ++i) {
        if (m_scrollBars[i])
            continue;
        auto* bar = new QScrollBar(i == 0 ? Qt::Horizontal : Qt::Vertical, this);
        // Without an explicit hide, Qt would show the bar together with the view, needed or not.
        bar->hide();
        // Dragging a bar leaves the focus on the control that has it, and Tab passes the bars by.
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QAbstractSlider::valueChanged, this, [this] {
            if (!m_inLayout)
                ScrollControlsTo(ScrollOffset());
        });
        m_scrollBars[i] = bar;
    }
    // Outside a layout pass the bars follow at once.
    if (!m_inLayout) {
        const QSize room = ViewportSize();
        UpdateScrollBars();
        if (ViewportSize() != room)
            RunLayout();
        else
            ScrollControlsTo(ScrollOffset());
    }
}

// A hidden bar counts as offset 0. The test is isHidden rather than isVisible because a needed bar
// in a view that is not on screen yet is not visible, but it is not hidden either.
QPoint CZunFormView::ScrollOffset() const
{
    QPoint offset;
    if (m_scrollBars[0] && !m_scrollBars[0]->isHidden())
        offset.setX(m_scrollBars[0]->value());
    if (m_scrollBars[1] && !m_scrollBars[1]->isHidden())
        offset.setY(m_scrollBars[1]->value());
    return offset;
}

QSize CZunFormView::ViewportSize() const
{
    QSize room = size();
    if (m_scrollBars[1] && !m_scrollBars[1]->isHidden())
        room.rwidth() -= m_scrollBars[1]->width();
    if (m_scrollBars[0] && !m_scrollBars[0]->isHidden())
        room.rheight() -= m_scrollBars[0]->height();
    return room.expandedTo(QSize(0, 0));
}

void CZunFormView::UpdateScrollBars()
{
    if (!m_scrollBars[0])
        return;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int w = width(), h = height();
    // A view not sized yet shows no bars.
    const bool sized = w > 0 && h > 0;
    bool needH = sized && m_scrollSizes.width() > w;
    bool needV = sized && m_scrollSizes.height() > h;
    // One bar takes room from the other direction.
    if (needH && !needV)
        needV = m_scrollSizes.height() > h - extent;
    // In a 300 by 200 view with bars 16 wide, a block of 290 by 250 needs the vertical bar, which
    // leaves 284 for the width. So the horizontal bar is needed too, the room becomes 284 by 184,
    // and the ranges end at 6 and 66.
    if (needV && !needH)
        needH = m_scrollSizes.width() > w - extent;
    const QSize room(std::max(w - (needV ? extent : 0), 0), std::max(h - (needH ? extent : 0), 0));
    const bool needed[2] = {needH, needV};
    const int overflow[2] = {m_scrollSizes.width() - room.width(), m_scrollSizes.height() - room.height()};
    const int page[2] = {room.width(), room.height()};
    for (int i = 0; i < 2; ++i) {
        QScrollBar* bar = m_scrollBars[i];
        // Changes of value made here do not move the controls, since the signal is blocked; each
        // caller applies ScrollOffset afterwards.
        const QSignalBlocker quiet(bar);
        bar->setRange(0, needed[i] ? std::max(overflow[i], 0) : 0);
        bar->setPageStep(std::max(page[i], 1));
        bar->setSingleStep(16);
        if (!needed[i])
            bar->setValue(0);
        bar->setGeometry(i == 0 ? QRect(0, h - extent, room.width(), extent) : QRect(w - extent, 0, extent, room.height()));
        bar->setVisible(needed[i]);
        // Controls scrolled to the edge would otherwise be able to cover the bar.
        bar->raise();
    }
}

// Each move is relative: going from offset 0 to 30 shifts the controls by -30, and from 30 to 10
// by +20. This holds only while m_scrolledBy matches where the controls really stand, which is why
// RunLayout goes back to zero before the view places them.
void CZunFormView::ScrollControlsTo(const QPoint& offset)
{
    if (offset == m_scrolledBy)
        return;
    const QPoint by = m_scrolledBy - offset;
    m_scrolledBy = offset;
    // Every control moves, also those the layout does not place; the bars
    // stay where they are.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child != m_scrollBars[0] && child != m_scrollBars[1])
            child->move(child->pos() + by);
    update();
}

void CZunFormView::ScrollIntoView(QWidget* widget)
{
    // Focus changes are reported for the whole application, so the widget may be null or belong to
    // another window. During a pass the controls stand unscrolled and their positions would
    // mislead.
    if (m_inLayout || !widget || widget == this || !isAncestorOf(widget))
        return;
    for (QScrollBar* bar : m_scrollBars)
        if (bar && (widget == bar || bar->isAncestorOf(widget)))
            return;
    const QRect shown(QPoint(0, 0), ViewportSize());
    const QRect at(widget->mapTo(this, QPoint(0, 0)), widget->size());
    if (shown.contains(at))
        return;
    // How far the content moves so that [from, to) lies within [low, high);
    // a control larger than the room shows its start.
    const auto step = [](int low, int high, int from, int to) {
        // In a room from 0 to 200, a control from 190 to 210 gives 10, which just uncovers its
        // end. One from 50 to 350 gives the smaller of 150 and 50, so its start lands at the top
        // edge.
        if (from < low)
            return from - low;
        if (to > high)
            return std::min(to - high, from - low);
        return 0;
    };
    // QRect's right and bottom name the last pixel inside, so 1 is added to get the open end that
    // step expects.
    const int moves[2] = {step(shown.left(), shown.right() + 1, at.left(), at.right() + 1),
                          step(shown.top(), shown.bottom() + 1, at.top(), at.bottom() + 1)};
    // Setting the value clamps it to the bar's range and, through valueChanged, moves the
    // controls. A direction without a shown bar cannot scroll.
    for (int i = 0; i < 2; ++i)
        if (QScrollBar* bar = m_scrollBars[i]; bar && !bar->isHidden() && moves[i] != 0)
            bar->setValue(bar->value() + moves[i]);
}

bool CZunFormView::event(QEvent* event)
{
    // Private messages such as the clipboard commands are taken out first, before Qt's own
    // handling sees the event.
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
    // Accepting the query tells Qt that help exists at this spot; only the WhatsThis event itself
    // opens the topic.
    if (event->type() == QEvent::QueryWhatsThis || event->type() == QEvent::WhatsThis) {
        const int64_t id = HelpHitTest(static_cast<QHelpEvent*>(event)->pos());
        if (id != -1) {
            if (event->type() == QEvent::WhatsThis)
                ShowAppHelp(uint32_t(id), HelpCommand::Topic);
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CZunFormView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!g_inPrintPreview)
        RunLayout();
}

void CZunFormView::keyPressEvent(QKeyEvent* event)
{
    // Plain F1 opens the topic of the whole view, not of a single control. With a modifier held,
    // the key goes on to QWidget.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowAppHelp(TopicHelpId(m_viewId), HelpCommand::Topic);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CZunFormView::wheelEvent(QWheelEvent* event)
{
    // The wheel over the background scrolls the view when it scrolls.
    QScrollBar* bar = m_scrollBars[1] && !m_scrollBars[1]->isHidden() ? m_scrollBars[1]
                      : m_scrollBars[0] && !m_scrollBars[0]->isHidden() ? m_scrollBars[0]
                                                                        : nullptr;
    // The vertical bar is preferred, and the horizontal one takes the wheel only when it alone is
    // shown.
    if (bar) {
        QCoreApplication::sendEvent(bar, event);
        return;
    }
    QWidget::wheelEvent(event);
}

void CZunFormView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(this, event->globalPos().x(), event->globalPos().y());
}
