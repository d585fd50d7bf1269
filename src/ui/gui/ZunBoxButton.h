#pragma once
// What the program's check box and radio button share: a box from the box
// strips beside its caption, a checked flag the user toggles with a click on
// the button or the space bar (never in VIEW or SERVER state, never while
// read-only), and a read-only state whose clicks the owner never hears.

#include <QAbstractButton>

class CZunBoxButton : public QAbstractButton {
    Q_OBJECT
public:
    virtual bool IsReadOnly() const { return m_readOnly; }
    // FALSE without change when nothing changes.
    virtual bool SetReadOnly(bool on);
    int GetCheck() const { return m_checked ? 1 : 0; }
    // The image the box shows now (0..13 of the strip).
    virtual int BoxImage() const = 0;

    QSize sizeHint() const override;
    // The width the button needs to show text beside its box at its font.
    int WidthForText(const QString& text) const;

protected:
    CZunBoxButton(const QString& text, QWidget* parent, int controlId);

    // Draws the box (a circle for a radio button) at the left of rect.
    virtual void DrawBox(QPainter& painter, const QRect& rect) = 0;
    virtual void DrawFocus(QPainter& painter, const QRect& rect);
    virtual bool HitTest(const QPoint& point) const { return rect().contains(point); }
    // What the user's click or space bar does once VIEW and SERVER state and
    // the read-only flag have let it through.
    virtual void Toggle() = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    bool m_checked = false;

private:
    void UserToggle();
    // A read-only button releases without a click: answers whether it did.
    bool SwallowIfReadOnly(QEvent* event);

    bool m_readOnly = false;
    bool m_pressed = false;
};

// The box size and strip position of a check box or radio button item.
int BoxSizeNow();
// Draws box image n of a check box (radio false) or radio button into item.
void DrawBoxImage(QPainter& painter, const QRect& item, int image, bool radio);
// The caption to the right of the box.
void DrawBoxCaption(QPainter& painter, const QWidget& widget, const QRect& item, const QString& text);
// The focus rectangle around a box's caption.
void DrawBoxFocus(QPainter& painter, const QWidget& widget, const QRect& item, const QString& text);
