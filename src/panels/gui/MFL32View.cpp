#include "panels/gui/MFL32View.h"

namespace {

// Panel group, number and name combos; then set 1 and set 2's group, page
// combo, page static, "..." button and page lock.
constexpr TwoRowControlIds kMflControlIds{3025, 3026, 3027,
                                          {3028, 3032}, {3029, 3033}, {3036, 3037},
                                          {3030, 3034}, {3031, 3035}};

} // namespace

bool CMFL32View::s_byPanel = true;

CMFL32View::CMFL32View(CMEROeditDoc& doc, ResourceViewLink link, std::function<CKeyAssnGrid*()> palette,
                       QWidget* parent)
    : CTwoRowPanelView(MflFamily(), kMflControlIds, doc, std::move(link), std::move(palette), parent)
{
    BuildControls();
}

CTwoRowAssnEdit* CMFL32View::MakeKeyEdit(QWidget* parent, int controlId)
{
    return new CMFLAssnEdit(Doc(), *this, parent, controlId);
}
