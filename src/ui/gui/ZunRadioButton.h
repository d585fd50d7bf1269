#pragma once
// The program's radio button, drawn from the radio row of the box strips.
// It refuses changes in VIEW and SERVER state and while read-only, and keeps
// one radio button of its group checked: the last checked one of a group
// cannot be unchecked. The group is the unbroken run of radio buttons among
// its siblings around it.

#include <QAbstractButton>

class CZunRadioButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CZunRadioButton(const QString& text = QString(), QWidget* parent = nullptr, int controlId = 0);

    bool IsReadOnly() const { return m_readOnly; }
    bool SetReadOnly(bool on);
    int GetCheck() const { return m_checked ? 1 : 0; }
    // Checks (siblings unchecked) or unchecks, keeping one of the group checked.
    void SetCheck(int check) { SetCheckKeepingGroup(check != 0); }
    void SetCheckKeepingGroup(bool on);
    int BoxImage() const;

    // Set by the owner: taking the focus checks the button.
    bool checkOnFocus = false;

    QSize sizeHint() const override;

protected:
    virtual void DrawFocus(QPainter& painter, const QRect& rect);
    virtual void DrawCircle(QPainter& painter, const QRect& rect);
    virtual bool HitTest(const QPoint& point) const { return rect().contains(point); }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QList<CZunRadioButton*> Group() const;
    void UserToggle();

    bool m_readOnly = false;
    bool m_checked = false;
    bool m_pressed = false;
};
