/*
 * Draws a progress bar either as a continuous fill with a percentage or as separate blocks.
 * CProgress holds the state and CProgressWindow passes its paint and resize events back to it, so
 * the bar must outlive its window; the destructor sees to that. Create must come before SetPos,
 * which does nothing without a window, and CProgressMeter turns positions into percentage and
 * filled width.
 */
#include "ui/gui/Progress.h"

#include <QPainter>

#include "platform/TextFormat.h"
#include "ui/gui/ControlOwner.h"

CProgressWindow::CProgressWindow(CProgress& bar, QWidget* parent) : QFrame(parent), m_bar(bar)
{
    // The sunken client edge.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void CProgressWindow::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    m_bar.Paint(p);
}

void CProgressWindow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_bar.Resized();
}

// The QPointer is null if the parent has already deleted the window, and deleting null does
// nothing.
CProgress::~CProgress() { delete m_window.data(); }

bool CProgress::Create(int y, ColorRef barColor, QWidget* parent, int x, int width, int height, ColorRef backgroundColor)
{
    // The meter remembers the creation, so a second call fails even after the window is gone.
    if (m_meter.IsCreated())
        return false;
    m_showText = true;
    m_autoText = true;
    m_barColor = barColor;
    m_backColor = backgroundColor;
    m_window = new CProgressWindow(*this, parent);
    m_window->setGeometry(x, y, width, height);
    m_meter.SetCreated(true);
    m_window->show();
    return true;
}

void CProgress::SetPos(uint64_t position, uint64_t total)
{
    if (!m_window)
        return;
    // Repaints only when the meter reports a change.
    if (m_meter.SetPos(position, total, m_window->contentsRect().width()))
        m_window->update();
}

void CProgress::Clear()
{
    m_meter.Clear();
    m_segments = 0;
    if (m_window)
        m_window->update();
}

void CProgress::SetSegments(int count, int segmentsPerWidth)
{
    // Either value at 0 or below selects the continuous bar, so Paint never divides by zero.
    m_continuous = count <= 0 || segmentsPerWidth <= 0;
    m_segments = m_continuous ? 0 : count;
    m_segmentsPerWidth = m_continuous ? 0 : segmentsPerWidth;
    if (m_window)
        m_window->update();
}

bool CProgress::IsTextShown() const
{
    if (!m_window)
        return false;
    // With auto-text on, the percentage is left out when the inner height is less than one text
    // line.
    return m_showText && (!m_autoText || m_window->contentsRect().height() >= m_window->fontMetrics().height());
}

QString CProgress::PercentText() const
{
    return QString::fromStdString(FormatText("%1%%", {std::to_string(m_meter.Percent())}));
}

void CProgress::Resized()
{
    // In block mode the filled width is not used, so the meter is left alone.
    if (m_continuous && m_window)
        m_meter.Resize(m_window->contentsRect().width());
}

void CProgress::Paint(QPainter& p)
{
    if (!IsCreated())
        return;
    const QRect client = m_window->contentsRect();
    const QColor bar = ToQColor(m_barColor);
    const QColor back = ToQColor(m_backColor);
    if (!m_continuous) {
        p.fillRect(client, back);
        // A width of 103 with 10 blocks gives cells of 10, gaps of 2 and blocks 8 wide; the 3
        // spare pixels are halved, so the row starts 1 pixel in.
        const int cell = client.width() / m_segmentsPerWidth;
        // With fewer pixels than blocks, only the background is drawn.
        if (cell <= 0)
            return;
        const int gap = std::max(cell / 5, 1);
        const int shown = std::min(m_segments, m_segmentsPerWidth);
        const int left = client.left() + (client.width() - cell * m_segmentsPerWidth) / 2;
        for (int i = 0; i < shown; ++i)
            p.fillRect(QRect(left + i * cell, client.top() + 2, cell - gap, client.height() - 4), bar);
        return;
    }
    const int filledWidth = m_meter.FilledWidth();
    const QRect filled(client.left(), client.top(), filledWidth, client.height());
    const QRect empty(client.left() + filledWidth, client.top(), client.width() - filledWidth, client.height());
    p.fillRect(filled, bar);
    p.fillRect(empty, back);
    if (!IsTextShown())
        return;
    const QString text = PercentText();
    // The same text is drawn twice at the same place, clipped once to each part, so a digit across
    // the boundary changes colour exactly there.
    p.setClipRect(filled);
    p.setPen(back);
    p.drawText(client, Qt::AlignCenter, text);
    p.setClipRect(empty);
    p.setPen(bar);
    p.drawText(client, Qt::AlignCenter, text);
}
