#pragma once
// The edit of a number field. Besides decimal digits it can take any
// character, hexadecimal digits, letters and digits, dialling characters, a
// dotted address or colon-separated hexadecimal, and can type "ANY" from its
// first letter. Enter and Escape commit or revert the field through the
// owner (0x8405, 0x8406); every typed character first asks the owner to
// commit its pending edit.

#include "ui/EditFilters.h"
#include "ui/gui/ZunEdit.h"

class CNumEdit : public CZunEdit {
    Q_OBJECT
public:
    // String number of the localized "ANY".
    static constexpr int kStrAny = 4885;

    explicit CNumEdit(QWidget* parent = nullptr, int controlId = 0);

    NumEditModes& Modes() { return m_modes; }
    const NumEditModes& Modes() const { return m_modes; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool TakesChar(char32_t c) const override;

private:
    NumEditModes m_modes;
};
