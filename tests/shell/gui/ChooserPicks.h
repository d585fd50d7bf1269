#pragma once
// Picks items in the key assignment chooser as an operator would: the
// category of a kind, then the rows of the given item numbers.

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "icom/ItemKind.h"
#include "icom/KeyAssn.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "ui/gui/ZunListCtrl.h"

inline void PickInChooser(CDlgKeyAssnSelect& dialog, int kind, const std::vector<int>& numbers)
{
    ASSERT_TRUE(dialog.SelectCategory(0, kind));
    const std::vector<int> listed = dialog.ItemNumbers(0);
    CZunListCtrl& items = *dialog.ItemList(0);
    items.ClearSelection();
    for (int number : numbers) {
        const auto it = std::find(listed.begin(), listed.end(), number);
        ASSERT_NE(it, listed.end()) << number;
        items.selectionModel()->select(items.model()->index(int(it - listed.begin()), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Runs open, which opens the chooser in its add mode, and picks the items
// in one Add, then Done; true when the chooser opened.
inline bool AddThroughChooser(const std::function<void()>& open, int kind, const std::vector<int>& numbers)
{
    bool opened = false;
    const ModalWatchScope watch(WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgKeyAssnSelect*>(window);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        PickInChooser(*dialog, kind, numbers);
        dialog->OkButton()->click();
        if (dialog->isVisible())
            dialog->reject(); // "Done"
    }));
    open();
    return opened;
}

// The key assignment of port n, as the chooser lists it.
inline KeyAssn Port(int n) { return KeyAssn{ItemKind::Port, uint16_t(n), 0}; }
