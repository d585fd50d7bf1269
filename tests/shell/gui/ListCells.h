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
#include "FrameMenu.h"
#include "FramePump.h"
#include "ModalHelper.h"
#include "ui/gui/ZunListCtrl.h"

// The View menu's font sizes, smallest first: the command and its size in
// points.
struct MenuFontSize {
    int command;
    int points;
};
inline constexpr MenuFontSize kMenuFontSizes[] = {{32908, 9}, {32907, 10}, {32906, 12}, {32905, 14}};

// Chooses the size from the View menu as the operator does and answers the
// list of the view the frame shows then, at that size (nullptr, with a
// failure, when it does not).
template <class View, class MainFrame>
CZunListCtrl* ListAtMenuFontSize(MainFrame& frame, const MenuFontSize& size)
{
    QAction* item = MenuAction(frame, size.command);
    if (!item) {
        ADD_FAILURE() << "the View menu offers no size " << size.points;
        return nullptr;
    }
    item->trigger();
    Pump();
    auto* view = qobject_cast<View*>(frame.ActiveView());
    if (frame.ViewFontSize() != size.points || !view || view->TheList()->font().pointSize() != size.points) {
        ADD_FAILURE() << "the view is not shown at " << size.points << " points";
        return nullptr;
    }
    return view->TheList();
}

// The cells of the list's shown columns that the list cuts short at its
// font, one line each (the row's item, the column's heading, the text): the
// text is drawn inside the cell's padding on both sides, its marker as the
// cell's colour.
inline std::string CellsCutShort(const CZunListCtrl& list)
{
    std::string cut;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        if (list.GetColumnWidth(column) == 0)
            continue; // hidden
        const int room = list.GetColumnWidth(column) - 2 * CZunListCtrl::kCellPadding;
        for (int row = 0; row < list.GetRowCount(); ++row) {
            const std::string text = list.GetCellText(row, column);
            const QString shown = QString::fromStdString(text);
            if (CZunListCtrl::TextWidth(list.font(), shown) > room ||
                list.fontMetrics().elidedText(shown, Qt::ElideRight, room) != shown)
                cut += "item " + std::to_string(list.GetRowKey(row) + 1) + ", " +
                       list.GetColumnHeading(column).toStdString() + ": \"" + text + "\" in " +
                       std::to_string(room) + " px\n";
        }
    }
    return cut;
}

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
