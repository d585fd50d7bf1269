#pragma once
// The edit of an alpha (an item's short name on the keypanels): it takes the
// intercom's alpha characters only, unless the owner lifts the restriction,
// and passes Enter and Escape to its owner.

#include "ui/gui/ZunEdit.h"

class CAlphaEdit : public CZunEdit {
    Q_OBJECT
public:
    explicit CAlphaEdit(QWidget* parent = nullptr, int controlId = 0);

    bool IsRestricted() const { return m_restricted; }
    void SetRestricted(bool restricted) { m_restricted = restricted; }
    // Whether the last key taken was Backspace.
    bool LastKeyWasBackspace() const { return m_backspace; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool TakesChar(char32_t c) const override;

private:
    bool m_restricted = true;
    bool m_backspace = false;
};
