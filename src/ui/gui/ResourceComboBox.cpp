/*
 * Fills a combo with one item for each resource kind that SelectResourceKinds returns for the mode
 * and the current intercom.
 */
#include "ui/gui/ResourceComboBox.h"

#include "icom/Intercom.h"

CResourceComboBox::CResourceComboBox(QWidget* parent, int controlId, ResourceComboMode mode)
    : CZunComboBox(parent, controlId), m_mode(mode)
{
}

void CResourceComboBox::FillResourceTypes()
{
    for (const ResourceKindChoice& choice : SelectResourceKinds(m_mode, CIntercom::Current()))
        AddItem(QString::fromStdString(choice.text), choice.type);
}
