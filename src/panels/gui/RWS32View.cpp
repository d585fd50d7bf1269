#include "panels/gui/RWS32View.h"

namespace {

// Panel group, number and name combos; then set 1 and set 2's group, page
// combo, page static, "..." button and page lock.
constexpr TwoRowControlIds kRwsControlIds{2925, 2926, 2989,
                                          {2927, 2924}, {2928, 2929}, {2922, 2923},
                                          {2931, 2930}, {2932, 2933}};

} // namespace

bool CRWS32View::s_byPanel = true;

CRWS32View::CRWS32View(CMEROeditDoc& doc, ResourceViewLink link, std::function<CKeyAssnGrid*()> palette,
                       QWidget* parent)
    : CTwoRowPanelView(RwsFamily(), kRwsControlIds, doc, std::move(link), std::move(palette), parent)
{
    BuildControls();
}

CTwoRowAssnEdit* CRWS32View::MakeKeyEdit(QWidget* parent, int controlId)
{
    return new CRWSAssnEdit(Doc(), *this, parent, controlId);
}
