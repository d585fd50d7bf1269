#pragma once
// The edit of a date ("YY/MM/DD") or a time ("HH:MM:SS"): digits and the
// separator of its mode only. Enter and Escape commit or revert the field
// through the owner (0x8405, 0x8406).

#include "ui/gui/ZunEdit.h"

class CDateTimeEdit : public CZunEdit {
    Q_OBJECT
public:
    explicit CDateTimeEdit(QWidget* parent = nullptr, int controlId = 0, bool dateMode = true);

    bool IsDateMode() const { return m_dateMode; }
    void SetDateMode(bool dateMode) { m_dateMode = dateMode; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool TakesChar(char32_t c) const override;

private:
    bool m_dateMode;
};
