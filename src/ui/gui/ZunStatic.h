#pragma once
// A text label in the state colours: its own text colour (red until set),
// and a background that shows the VIEW tint (when asked to), the locked or
// the highlighted state. Texts are always shown as plain text.

#include <QLabel>

#include "ui/ControlRules.h"

class CZunStatic : public QLabel {
    Q_OBJECT
public:
    explicit CZunStatic(const QString& text = QString(), QWidget* parent = nullptr, int controlId = 0);
    // A label whose text colour is known when it is built: its colours are
    // set once, not first red and then again.
    CZunStatic(const QString& text, QWidget* parent, int controlId, ColorRef textColor);

    virtual bool IsHighlighted() const { return m_look.highlighted; }
    virtual bool IsLocked() const { return m_look.locked; }
    virtual bool GetViewTint() const { return m_look.viewTint; }
    // Opaque: the normal window background; transparent: the dialog's face.
    virtual void SetBackgroundMode(bool opaque);
    virtual void SetForeColor(ColorRef color);
    virtual bool SetHighlighted(bool on);
    virtual bool SetLocked(bool on);
    virtual bool SetViewTint(bool on);
    ColorPair CurrentColors() const;

protected:
    virtual void OnRightButtonDown(Qt::KeyboardModifiers keys, const QPoint& point);

    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyColors();

    StaticLook m_look;
};
