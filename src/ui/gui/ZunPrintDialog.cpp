/*
 * Supplies the one shared printer and a print dialog that remembers its place. All instances use
 * one PositionMemory: showing the dialog reads it, hiding the dialog writes it back.
 */
#include "ui/gui/ZunPrintDialog.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QShowEvent>

#include "ui/gui/ZunDialog.h"

namespace {
QPrinter* g_programPrinter = nullptr; // window thread only
}

QPrinter& ProgramPrinter()
{
    // Created on first use, which must come after the application object exists; the clean-up is
    // registered in the same branch, so once per printer.
    if (!g_programPrinter) {
        g_programPrinter = new QPrinter;
        // The printer goes with the application, while its print system is still there.
        qAddPostRoutine([] {
            delete g_programPrinter;
            g_programPrinter = nullptr;
        });
    }
    return *g_programPrinter;
}

CZunPrintDialog::CZunPrintDialog(QPrinter* printer, QWidget* parent, uint16_t id)
    : QPrintDialog(printer, parent), m_id(id)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setOption(QAbstractPrintDialog::PrintToFile, true);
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
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // must not move the dialog. The result is kept for Close in hideEvent.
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
