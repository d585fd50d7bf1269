#pragma once
// The program's radio button, drawn from the radio row of the box strips.
// It refuses changes in VIEW and SERVER state and while read-only, and keeps
// one radio button of its group checked: the last checked one of a group
// cannot be unchecked. The group is the unbroken run of radio buttons among
// its siblings around it.

#include "ui/gui/ZunBoxButton.h"

class CZunRadioButton : public CZunBoxButton {
    Q_OBJECT
public:
    explicit CZunRadioButton(const QString& text = QString(), QWidget* parent = nullptr, int controlId = 0);

    // Checks (siblings unchecked) or unchecks, keeping one of the group checked.
    void SetCheck(int check) { SetCheckKeepingGroup(check != 0); }
    void SetCheckKeepingGroup(bool on);
    int BoxImage() const override;

    // Set by the owner: taking the focus checks the button.
    bool checkOnFocus = false;

protected:
    virtual void DrawCircle(QPainter& painter, const QRect& rect);
    void DrawBox(QPainter& painter, const QRect& rect) override { DrawCircle(painter, rect); }
    // Checks the button, or unchecks it unless it is the group's last one.
    void Toggle() override { SetCheckKeepingGroup(!m_checked); }

    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QList<CZunRadioButton*> Group() const;
};
