#include "panels/gui/RWS32View.h"

bool CRWS32View::s_byPanel = true;

CRWS32View::CRWS32View(CMEROeditDoc& doc, ResourceViewLink link, std::function<CKeyAssnGrid*()> palette,
                       QWidget* parent)
    : CTwoRowPanelView(RwsFamily(), TwoRowControlIds{2925, 2926, 2989, {2927, 2924}, {2928, 2929}, {2922, 2923}, {2931, 2930}, {2932, 2933}},
                       doc, std::move(link), std::move(palette), parent)
{
    BuildControls();
}

CTwoRowAssnEdit* CRWS32View::MakeKeyEdit(QWidget* parent, int controlId)
{
    return new CRWSAssnEdit(Doc(), *this, parent, controlId);
}
