#pragma once
// The combo of the partial-save dialog that lists the resource kinds of the
// current intercom: all kinds, the kinds that carry alphas, or the kinds
// that carry descriptions. Each item's value is the kind's type code.

#include "ui/ResourceKindTable.h"
#include "ui/gui/ZunComboBox.h"

class CResourceComboBox : public CZunComboBox {
    Q_OBJECT
public:
    explicit CResourceComboBox(QWidget* parent = nullptr, int controlId = 0,
                               ResourceComboMode mode = ResourceComboMode::All);

    ResourceComboMode Mode() const { return m_mode; }
    void SetMode(ResourceComboMode mode) { m_mode = mode; }
    // Adds the kinds of the current mode that the current intercom offers.
    void FillResourceTypes();
    // Index of the item of that type, or 0.
    int FindTypeIndex(int type) const { return FindItemByData(type); }
    // Selects the item of that type, or item 0.
    void SelectType(int type) { setCurrentIndex(FindTypeIndex(type)); }

private:
    ResourceComboMode m_mode;
};
