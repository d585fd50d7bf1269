#include "ui/gui/ZunPrintDialog.h"

#include <QShowEvent>

#include "ui/gui/ZunDialog.h"

CZunPrintDialog::CZunPrintDialog(QPrinter* printer, QWidget* parent, uint16_t id)
    : QPrintDialog(printer, parent), m_id(id)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    new WindowBodyDrag(this);
}

PositionMemory& CZunPrintDialog::Positions()
{
    static PositionMemory memory;
    return memory;
}

bool CZunPrintDialog::GetRememberPositions() { return Positions().GetRememberPositions(); }
void CZunPrintDialog::SetRememberPositions(bool on) { Positions().SetRememberPositions(on); }
void CZunPrintDialog::ForgetAllPositions() { Positions().ForgetAllPositions(); }

void CZunPrintDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        m_hasRecord = PlaceOnOpen(*this, Positions(), m_id);
    QPrintDialog::showEvent(event);
}

void CZunPrintDialog::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        Positions().Close(m_id, m_hasRecord, RectOf(*this));
    QPrintDialog::hideEvent(event);
}
