/*
 * Lays out, paints and hit-tests a row of panes held in m_panes. No rectangle is stored: PaneRects
 * works them all out from the current size, font and pane widths, and painting, partial updates,
 * help and double clicks all use its result, so they agree on where a pane is. SetIndicators must
 * create the panes first, since the setters ignore an index that is out of range. The lamps are
 * four flags that together choose one cell of a bitmap strip, drawn over the lamp pane.
 */
#include "ui/gui/ZunStatusBar.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <qdrawutil.h>

#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/Help.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"

CZunStatusBar::CZunStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    // Fly-by prompts show in pane 0.
    connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

// Replaces all panes, so earlier texts, styles and widths are lost.
void CZunStatusBar::SetIndicators(std::span<const int> ids)
{
    m_panes.clear();
    for (const int id : ids)
        m_panes.push_back(Pane{id, 0, 0, QString(), QStringList()});
    update();
}

void CZunStatusBar::SetPaneInfo(int index, int id, uint32_t style, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane& pane = m_panes[size_t(index)];
    pane.id = id;
    pane.style = style;
    pane.width = std::max(width, 0);
    // With texts left here PaneWidth would go on measuring them and ignore the width just given.
    pane.fitTexts.clear();
    update();
}

void CZunStatusBar::GetPaneInfo(int index, int& id, uint32_t& style, int& width) const
{
    // Cleared first, so a bad index gives zeros and not the caller's old values.
    id = 0;
    style = 0;
    width = 0;
    if (index < 0 || index >= GetCount())
        return;
    const Pane& pane = m_panes[size_t(index)];
    id = pane.id;
    style = pane.style;
    // The width in effect, which for a pane fitted to texts is measured now and differs from the
    // stored 0.
    width = PaneWidth(pane);
}

int CZunStatusBar::GetItemId(int index) const
{
    return (index < 0 || index >= GetCount()) ? 0 : m_panes[size_t(index)].id;
}

// Gives the first pane with the id, or -1 when there is none.
int CZunStatusBar::CommandToIndex(int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[size_t(i)].id == id)
            return i;
    return -1;
}

// Leaves the width as it is, so only this pane needs a redraw; a text too long for it is cut when
// drawn.
bool CZunStatusBar::SetPaneText(int index, const QString& text, bool redraw)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_panes[size_t(index)].text = text;
    if (redraw)
        update(GetItemRect(index));
    return true;
}

QString CZunStatusBar::GetPaneText(int index) const
{
    return (index < 0 || index >= GetCount()) ? QString() : m_panes[size_t(index)].text;
}

int CZunStatusBar::TextWidth(const QString& text) const
{
    // The whole width, its fraction of a pixel rounded up: the rounded
    // advance can be that much short, and the pane would cut its text.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
}

int CZunStatusBar::PaneWidth(const Pane& pane) const
{
    if (pane.fitTexts.isEmpty())
        return pane.width;
    int widest = 0;
    for (const QString& text : pane.fitTexts)
        widest = std::max(widest, TextWidth(text));
    return widest;
}

// Pane widths count the text only, so each pane gets 2 pixels more on either side. The first
// Stretch pane takes what the others leave; a further one counts as fixed. Example: a bar 300 wide
// with widths 50, stretch and 30 has 300 - 4 - 4 = 292 available and 54 + 34 = 88 fixed, so the
// middle pane gets 204. The panes start at 2, 58 and 264, and the last ends at the right margin.
std::vector<QRect> CZunStatusBar::PaneRects() const
{
    std::vector<QRect> rects;
    const int top = kMargin;
    const int h = std::max(height() - 2 * kMargin + 1, 1);
    int fixed = 0;
    int stretch = -1;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = m_panes[size_t(i)];
        if ((pane.style & PaneStyle::Stretch) && stretch < 0)
            stretch = i;
        else
            fixed += PaneWidth(pane) + 2 * kPaneBorder;
    }
    const int available = width() - 2 * kMargin - kPaneGap * std::max(GetCount() - 1, 0);
    int x = kMargin;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = m_panes[size_t(i)];
        // In a bar too narrow for all panes the stretch pane keeps its own width, and the panes
        // after it run past the right edge.
        const int w = i == stretch ? std::max(available - fixed, PaneWidth(pane) + 2 * kPaneBorder)
                                   : PaneWidth(pane) + 2 * kPaneBorder;
        rects.emplace_back(x, top, w, h);
        x += w + kPaneGap;
    }
    return rects;
}

QRect CZunStatusBar::GetItemRect(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return PaneRects()[size_t(index)];
}

// Gives -1 for a point in a gap or in the margin.
int CZunStatusBar::PaneAt(const QPoint& point) const
{
    const std::vector<QRect> rects = PaneRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point))
            return int(i);
    return -1;
}

// flag is one of the four lamp members, handed in by reference by the public lamp setters.
void CZunStatusBar::SetLamp(int& flag, int value)
{
    if (flag == value)
        return;
    flag = value;
    DrawLamps();
}

void CZunStatusBar::DrawLamps()
{
    // A bar with 13 panes or fewer has no lamp pane; its flags are still stored.
    if (GetCount() > kLampPane)
        update(GetItemRect(kLampPane));
}

int CZunStatusBar::LampCell() const { return LampStartCell(m_transmit, m_receive, m_transmitError, m_receiveError); }

void CZunStatusBar::SetPaneWidthFromString(int index, int id, uint32_t style, int stringId)
{
    SetPaneWidthFromText(index, id, style, QString::fromStdString(StringText(stringId)));
}

void CZunStatusBar::SetPaneWidthFromText(int index, int id, uint32_t style, const QString& text)
{
    SetPaneWidthFromTexts(index, id, style, {text});
}

void CZunStatusBar::SetPaneWidthFromTexts(int index, int id, uint32_t style, const QStringList& texts)
{
    // Must come before the texts are stored, because SetPaneInfo clears them.
    SetPaneInfo(index, id, style, 0);
    if (index >= 0 && index < GetCount())
        m_panes[size_t(index)].fitTexts = texts;
}

bool CZunStatusBar::SetPaneTextAutoWidth(int index, const QString& text, bool growOnly)
{
    if (index < 0 || index >= GetCount())
        return false;
    Pane& pane = m_panes[size_t(index)];
    if (pane.text == text)
        return false;
    // From now on the pane is as wide as its own text.
    const int measured = TextWidth(text);
    // PaneWidth has to run before fitTexts is cleared, or the fitted width would be lost. From a
    // pane 80 wide, a text of 60 leaves 80 with growOnly and gives 60 without.
    pane.width = growOnly ? std::max(PaneWidth(pane), measured) : measured;
    pane.fitTexts.clear();
    pane.text = text;
    // The whole bar is redrawn, since a new width moves the other panes.
    update();
    return true;
}

// The border is taken off both sides: a pane rectangle 54 wide leaves 50 for the text.
QString CZunStatusBar::FittedText(const QString& text, const QRect& paneRect) const
{
    return fontMetrics().elidedText(text, Qt::ElideRight, paneRect.width() - 2 * kPaneBorder);
}

QString CZunStatusBar::GetShownPaneText(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return FittedText(m_panes[size_t(index)].text, GetItemRect(index));
}

uint32_t CZunStatusBar::HelpHitTest(const QPoint& point) const
{
    const int index = PaneAt(point);
    return index < 0 ? kStatusBarHelpId : StatusPaneHelpId(m_panes[size_t(index)].id);
}

QSize CZunStatusBar::sizeHint() const
{
    return QSize(QStatusBar::sizeHint().width(), fontMetrics().height() + 2 * kMargin + 4);
}

// A minimum width of 0 lets the window become narrower than its panes.
QSize CZunStatusBar::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

bool CZunStatusBar::event(QEvent* event)
{
    switch (event->type()) {
    // Accepting the query tells Qt that there is help at this point.
    case QEvent::QueryWhatsThis: event->accept(); return true;
    case QEvent::WhatsThis:
        ShowAppHelp(HelpHitTest(static_cast<QHelpEvent*>(event)->pos()), HelpCommand::Topic);
        // One answer ends the help mode; the next click is an ordinary one again.
        SetContextHelpMode(false);
        event->accept();
        return true;
    default: return QStatusBar::event(event);
    }
}

void CZunStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const std::vector<QRect> rects = PaneRects();
    const QString message = currentMessage();
    for (size_t i = 0; i < rects.size(); ++i) {
        const Pane& pane = m_panes[i];
        const QRect& r = rects[i];
        if (!(pane.style & PaneStyle::NoBorders))
            qDrawShadePanel(&p, r, palette(), !(pane.style & PaneStyle::PopOut), 1);
        // Skips the text only; the frame is already drawn.
        if (pane.style & PaneStyle::Disabled)
            continue;
        // A message covers the text of pane 0 while it lasts; pane.text is untouched and shows
        // again afterwards.
        const QString text = (i == 0 && !message.isEmpty()) ? message : pane.text;
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(kPaneBorder, 0, -kPaneBorder, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   FittedText(text, r));
    }
    if (rects.size() > size_t(kLampPane)) {
        const QRect& lamp = rects[size_t(kLampPane)];
        const QPixmap strip = ControlBitmap(kLampStrip);
        // Centres the lamp pair in its pane. Both lamps come from one copy, which starts at the
        // cell LampCell gives.
        const int x = lamp.left() + (lamp.width() - kLampPairWidth) / 2;
        const int y = lamp.top() + (lamp.height() - kLampSize) / 2;
        p.drawPixmap(x, y, strip, kLampPitch * LampCell(), 0, kLampPairWidth, kLampSize);
    }
}

void CZunStatusBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = PaneAt(event->position().toPoint());
    if (index >= 0 && m_panes[size_t(index)].id == kUsersPaneId)
        PostCommand(parentWidget(), CommandId::ShowConnectedUsers);
    QStatusBar::mouseDoubleClickEvent(event);
}
