/*
 * Keeps a label's palette in step with its look. The setters change one part of m_look and call
 * ApplyColors, which works out the colour pair and writes it to the palette. Painting runs
 * ApplyColors once more, fills the background and then leaves frame and text to QLabel.
 */
#include "ui/gui/ZunStatic.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPicture>

#include "ui/AppState.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

CZunStatic::CZunStatic(const QString& text, QWidget* parent, int controlId)
    : CZunStatic(text, parent, controlId, StateText::StaticDefault)
{
}

CZunStatic::CZunStatic(const QString& text, QWidget* parent, int controlId, ColorRef textColor) : QLabel(parent)
{
    m_look.textColor = textColor;
    SetControlId(this, controlId);
    setTextFormat(Qt::PlainText);
    setText(text);
    ApplyColors();
}

void CZunStatic::SetBackgroundMode(bool opaque)
{
    if (m_look.opaque == opaque)
        return;
    m_look.opaque = opaque;
    ApplyColors();
}

void CZunStatic::SetForeColor(ColorRef color)
{
    if (m_look.textColor == color)
        return;
    m_look.textColor = color;
    ApplyColors();
}

// Answers whether the state changed; an unchanged one leaves the palette alone. SetLocked and
// SetViewTint work the same way.
bool CZunStatic::SetHighlighted(bool on)
{
    if (m_look.highlighted == on)
        return false;
    m_look.highlighted = on;
    ApplyColors();
    return true;
}

bool CZunStatic::SetLocked(bool on)
{
    if (m_look.locked == on)
        return false;
    m_look.locked = on;
    ApplyColors();
    return true;
}

bool CZunStatic::SetViewTint(bool on)
{
    if (m_look.viewTint == on)
        return false;
    m_look.viewTint = on;
    ApplyColors();
    return true;
}

ColorPair CZunStatic::CurrentColors() const
{
    // The view state goes into a copy at each call, so m_look holds only what the setters gave it.
    StaticLook look = m_look;
    look.viewState = IsViewOrServerState();
    return StaticColors(look, CurrentSystemColors());
}

void CZunStatic::ApplyColors()
{
    const ColorPair c = CurrentColors();
    QPalette pal = palette();
    const QColor text = ToQColor(c.text);
    const QColor back = ToQColor(c.background);
    // Both groups are written together below, so the Active one stands for both. The early return
    // matters because paintEvent comes here too: setPalette on each paint would ask for yet
    // another repaint.
    if (pal.color(QPalette::Active, QPalette::WindowText) == text && pal.color(QPalette::Active, QPalette::Window) == back)
        return;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Window, back);
    }
    setPalette(pal);
}

// Does nothing here; a derived class can override it to act on right presses, which QLabel still
// receives afterwards.
void CZunStatic::OnRightButtonDown(Qt::KeyboardModifiers, const QPoint&) {}

void CZunStatic::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        OnRightButtonDown(event->modifiers(), event->position().toPoint());
    QLabel::mousePressEvent(event);
}

void CZunStatic::paintEvent(QPaintEvent* event)
{
    // The background is painted here, with the colours of this moment: VIEW
    // and SERVER state come and go without telling each control.
    ApplyColors();
    {
        // This painter must end before QLabel opens its own on the same widget, hence the inner
        // block.
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
    }
    // An unlit lamp shows no text: the label would lay out nothing.
    if (text().isEmpty() && frameWidth() == 0 && pixmap().isNull() && picture().isNull() && !movie())
        return;
    QLabel::paintEvent(event);
}
