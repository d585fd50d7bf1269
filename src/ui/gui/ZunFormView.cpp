#include "ui/gui/ZunFormView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/WindowMessages.h"
#include "ui/AppState.h"
#include "ui/Help.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

// A view lists its formats until one answers 0; this bounds a view that never does.
constexpr int kMaxClipboardFormats = 256;
// Copy blocks from this size on are refused like a failed allocation.
constexpr size_t kMaxClipboardBlock = size_t(1) << 30;

bool g_inPrintPreview = false; // window thread only

CZunFormView::MenuBuilder& DefaultMenuBuilder()
{
    static CZunFormView::MenuBuilder builder;
    return builder;
}

} // namespace

QString ClipboardFormatMimeType(int format)
{
    return QStringLiteral("application/x-meroedit-format-%1").arg(format);
}

CZunFormView::CZunFormView(uint32_t viewId, QWidget* parent)
    : QWidget(parent), m_viewId(viewId), m_ownPointSize(font().pointSize())
{
}

bool CZunFormView::Create(QWidget* parent, const QRect& rect, bool visible)
{
    setParent(parent);
    const int size = m_fontPointSize ? m_fontPointSize : m_ownPointSize;
    if (size > 0) {
        QFont f = font();
        f.setPointSize(size);
        setFont(f);
    }
    setGeometry(rect);
    setVisible(visible);
    return true;
}

void CZunFormView::OnInitialUpdate()
{
    OnUpdate(0, 0);
    SetFrameHelpId(m_viewId);
}

void CZunFormView::OnUpdate(int, int) {}

bool CZunFormView::CanCut() { return false; }
bool CZunFormView::CanPaste(int) { return !IsViewOrServerState(); }
bool CZunFormView::CanPasteSpecial(int) { return false; }
void CZunFormView::DeleteSelectionAfterCut() {}
bool CZunFormView::PasteSpecial(int) { return false; }
bool CZunFormView::PasteFromClipboard(int, std::span<const uint8_t>) { return false; }
int CZunFormView::CopyToBuffer(int, std::span<uint8_t>) { return 0; }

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

void CZunFormView::SetFontPointSize(int size)
{
    if (IsAcceptedFontPointSize(size))
        m_fontPointSize = size;
}

int CZunFormView::GetSelectedResource(int, const CContext&) { return -1; }
void CZunFormView::SelectResource(int) {}
void CZunFormView::FocusSecondaryControl() {}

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

void CZunFormView::SetDefaultMenuBuilder(MenuBuilder builder) { DefaultMenuBuilder() = std::move(builder); }

bool CZunFormView::FilePrint()
{
    if (IsServerState())
        return false;
    QPrinter& printer = ProgramPrinter();
    CZunPrintDialog dialog(&printer, window());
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

bool CZunFormView::ClaimsCommand(int commandId) const
{
    return commandId == kCmdPrint || commandId == kCmdPrintDirect || commandId == kCmdPrintPreview;
}

CZunFormView::CommandState CZunFormView::UpdateCommand(int) { return {}; }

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
    g_inPrintPreview = true;
    SetFrameHelpId(kPrintPreviewHelpId);
    {
        QPrintPreviewDialog preview(&ProgramPrinter(), window());
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
            if (printer)
                PrintView(*printer);
        });
        preview.exec();
    }
    g_inPrintPreview = false;
    SetFrameHelpId(m_viewId);
    m_refreshPending = true;
    RunLayout(width(), height());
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
    if (copied) {
        DeleteSelectionAfterCut();
        UpdateAllViews(1, 2);
    }
    return copied;
}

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
        const size_t size = GetCopyDataSize(index);
        if (size == 0)
            continue;
        if (size >= kMaxClipboardBlock)
            break;
        if (!mime)
            mime = new QMimeData;
        // One zero byte more than the data, so a text format stays terminated.
        QByteArray block(qsizetype(size + 1), '\0');
        if (CopyToBuffer(index, std::span<uint8_t>(reinterpret_cast<uint8_t*>(block.data()), size))) {
            mime->setData(ClipboardFormatMimeType(format), block);
            copied = true;
        }
    }
    if (mime)
        QGuiApplication::clipboard()->setMimeData(mime);
    return copied;
}

intptr_t CZunFormView::Paste(bool perform, bool special)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    for (int index = 0; index < kMaxClipboardFormats; ++index) {
        const int format = GetClipboardFormat(index);
        if (!format)
            break;
        const bool allowed = special ? CanPasteSpecial(index) : CanPaste(index);
        const QString type = ClipboardFormatMimeType(format);
        if (!allowed || !mime || !mime->hasFormat(type))
            continue;
        if (!perform)
            return 1;
        if (special) {
            PasteSpecial(index);
            return 1;
        }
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

void CZunFormView::RunLayout(int width, int height)
{
    BeforeLayout();
    m_layoutState = RecalcLayout(m_previousWidth, m_previousHeight, width, height - ReservedBottom(), m_layoutState);
    if (AfterLayout(width, height)) {
        BeforeLayout();
        m_layoutState = RecalcLayout(width, height, width, height - ReservedBottom(), m_layoutState);
        AfterLayout(width, height);
    }
    m_previousWidth = width;
    m_previousHeight = height;
}

bool CZunFormView::event(QEvent* event)
{
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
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
        RunLayout(width(), height());
}

void CZunFormView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowAppHelp(TopicHelpId(m_viewId), HelpCommand::Topic);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CZunFormView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(this, event->globalPos().x(), event->globalPos().y());
}
