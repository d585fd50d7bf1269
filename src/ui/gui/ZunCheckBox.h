#pragma once
// The program's check box: drawn from the box strips in one of fourteen
// looks (checked together with modified, highlighted, read-only, disabled,
// pushed, VIEW state), it refuses every change in VIEW and SERVER state and
// while read-only, and it notes that the user changed it.

#include <QAbstractButton>

class CZunCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit CZunCheckBox(const QString& text = QString(), QWidget* parent = nullptr, int controlId = 0);

    virtual bool IsModified() const { return m_modified && m_trackModified; }
    virtual bool IsHighlighted() const { return m_highlighted; }
    virtual bool IsReadOnly() const { return m_readOnly; }
    // FALSE without change when tracking is off or nothing changes.
    virtual bool SetModified(bool on);
    virtual bool SetHighlighted(bool on);
    virtual bool SetReadOnly(bool on);
    virtual void SetTrackModified(bool on) { m_trackModified = on; }

    int GetCheck() const { return m_checked ? 1 : 0; }
    void SetCheck(int check);
    // The image the box shows now (0..13 of the strip).
    int BoxImage() const;

    QSize sizeHint() const override;

protected:
    virtual void DrawFocus(QPainter& painter, const QRect& rect);
    virtual void DrawBox(QPainter& painter, const QRect& rect);
    virtual bool HitTest(const QPoint& point) const { return rect().contains(point); }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The user's toggle, when it is allowed.
    void Toggle();

    bool m_trackModified = true;
    bool m_modified = false;
    bool m_highlighted = false;
    bool m_readOnly = false;
    bool m_checked = false;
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
