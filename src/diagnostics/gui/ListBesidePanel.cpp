/*
 * Sets the geometry of a list and the panel beside it directly, without a Qt layout.
 */
#include "diagnostics/gui/ListBesidePanel.h"

#include <algorithm>

#include "ui/gui/ZunListCtrl.h"

void LayOutListBesidePanel(CZunListCtrl& list, QWidget& panel, int minListWidth, int width, int height)
{
    constexpr int kMargin = 16;
    const int listWidth = std::max(list.width(), minListWidth);
    list.setGeometry(kMargin, kMargin, listWidth, std::max(height - 2 * kMargin, 0));
    list.ApplyColumnRatios();
    const QSize natural = panel.sizeHint();
    // Three margins take 48: width 1000 and list 300 leave 652, starting at 332.
    panel.setGeometry(listWidth + 2 * kMargin, kMargin, std::max(natural.width(), width - listWidth - 3 * kMargin),
                      natural.height());
}
