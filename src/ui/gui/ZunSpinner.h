#pragma once
// An up/down arrow button with auto-repeat: a press reports once at once,
// again after 400 ms and then every 50 ms while the button stays pushed.
// The owner asks which half was pressed.

#include <QAbstractButton>
#include <QTimer>

class CZunSpinner : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 50;

    explicit CZunSpinner(QWidget* parent = nullptr, int controlId = 0);

    // Makes the control exactly as big as its arrows (19 x 37), keeping its
    // vertical middle.
    void FitToArrows();
    // true: the first arrow set, false: the second.
    void SetArrowSet(bool first);
    bool IsUpperActive() const { return m_upper; }
    bool IsRepeating() const { return m_repeat.isActive(); }
    // The period the repeat runs with now: the first one until the first
    // repeat, the short one after it.
    int RepeatPeriodMs() const { return m_repeat.interval(); }

    // Shorter periods for tests; 0 restores the program's.
    static void SetRepeatPeriods(int firstMs, int repeatMs);

    QSize sizeHint() const override;

signals:
    // The owner's command from this control (its control id).
    void command(int controlId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void OnRepeat();
    void StartRepeat();
    void PostMouse(QEvent::Type type, int y);

    QTimer m_repeat;
    bool m_pressed = false;
    bool m_upper = true;
    bool m_tracking = false;
    bool m_firstSet = true;
    int m_half = 19;
    int m_width = 19;
};
