#pragma once
// The layout of a diagnostics view that shows a list with a panel of
// controls to its right.

class CZunListCtrl;
class QWidget;

// The list down the left at a margin (at least minListWidth wide, as high as
// the view lets it be), the panel to its right at its natural height,
// widened to the view's right margin.
void LayOutListBesidePanel(CZunListCtrl& list, QWidget& panel, int minListWidth, int width, int height);
