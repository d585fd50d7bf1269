#pragma once
// The program's check box: drawn from the box strips in one of fourteen
// looks (checked together with modified, highlighted, read-only, disabled,
// pushed, VIEW state), it refuses every change in VIEW and SERVER state and
// while read-only, and it notes that the user changed it.

#include "ui/gui/ZunBoxButton.h"

class CZunCheckBox : public CZunBoxButton {
    Q_OBJECT
public:
    explicit CZunCheckBox(const QString& text = QString(), QWidget* parent = nullptr, int controlId = 0);

    virtual bool IsModified() const { return m_modified && m_trackModified; }
    virtual bool IsHighlighted() const { return m_highlighted; }
    // FALSE without change when tracking is off or nothing changes.
    virtual bool SetModified(bool on);
    virtual bool SetHighlighted(bool on);
    virtual void SetTrackModified(bool on) { m_trackModified = on; }

    void SetCheck(int check);
    int BoxImage() const override;

protected:
    void DrawBox(QPainter& painter, const QRect& rect) override;
    // Flips the box and marks it modified.
    void Toggle() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_trackModified = true;
    bool m_modified = false;
    bool m_highlighted = false;
};
