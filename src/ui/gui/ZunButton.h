#pragma once
// A push button that reports its mouse clicks and double-clicks to the
// window that holds it as private messages (0x8432..0x8437), chosen per
// mouse button by its mouse-handling flags (ui/ControlRules.h ButtonMouse).
// With the default flags it is a normal push button that also reports a
// left double-click.

#include <cstdint>

#include <QPushButton>

class CZunButton : public QPushButton {
    Q_OBJECT
public:
    explicit CZunButton(const QString& text = QString(), QWidget* parent = nullptr, int controlId = 0);

    virtual uint32_t GetMouseFlags() const { return m_mouseFlags; }
    virtual void SetMouseFlags(uint32_t flags) { m_mouseFlags = flags; }
    // The default-button look, set only by the owner: the dialog never moves
    // it to or from this button by itself.
    virtual void SetDefault(bool on);
    bool IsTracking() const { return m_tracking; }

protected:
    // button: 1 left, 2 right, 3 middle; the point in client coordinates.
    virtual void OnButtonDblClk(int button, uintptr_t keys, const QPoint& point);
    virtual void OnButtonUp(int button, uintptr_t keys, const QPoint& point);
    virtual void OnButtonDown(int button, uintptr_t keys, const QPoint& point);
    virtual void PostToParent(uint32_t message, uintptr_t wParam, const QPoint& point);
    virtual bool HitTest(const QPoint& point) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    enum class Action { Press, Release, DoubleClick };
    void Route(QMouseEvent* event, Action action);
    void Standard(QMouseEvent* event, Action action, Qt::MouseButton asButton);

    uint32_t m_mouseFlags;
    bool m_tracking = false;
};
