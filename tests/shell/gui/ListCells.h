#pragma once
// Reading a view's list by item (row key item - 1), and opening the editor
// of an item's row with Enter as the operator does.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "EventPump.h"
#include "ModalHelper.h"
#include "ui/gui/ZunListCtrl.h"

inline std::string ListCell(const CZunListCtrl& list, int item, int column)
{
    const int row = list.FindRowByKey(item - 1);
    return row < 0 ? std::string("<none>") : list.GetCellText(row, column);
}

inline uint8_t ListMarkerAt(const CZunListCtrl& list, int item, int column)
{
    const int row = list.FindRowByKey(item - 1);
    return row < 0 ? 0xFF : list.GetCellMarker(row, column);
}

// Enter on item's row opens its modal editor, which act runs in (the editor
// is closed afterwards if act left it open).
template <class Dialog>
void EditListRow(CZunListCtrl& list, int item, const std::function<void(Dialog&)>& act)
{
    const int row = list.FindRowByKey(item - 1);
    ASSERT_GE(row, 0);
    list.setCurrentIndex(list.model()->index(row, 0));
    list.setFocus();
    bool acted = false;
    const ModalWatchScope watch(WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<Dialog*>(window);
        ASSERT_NE(dialog, nullptr);
        acted = true;
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    }));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(PumpEventsUntil([&] { return acted; }, std::chrono::seconds(30)));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Selects exactly the rows of ports, the last one current.
inline void SelectPorts(CZunListCtrl& list, std::initializer_list<int> ports)
{
    list.ClearSelection();
    for (int port : ports) {
        const int row = list.FindRowByKey(port - 1);
        ASSERT_GE(row, 0) << port;
        list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.selectionModel()->setCurrentIndex(list.model()->index(row, 0), QItemSelectionModel::NoUpdate);
    }
}
