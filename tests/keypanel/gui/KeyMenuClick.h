#pragma once
// Right-clicks a key edit as the operator does and reads or chooses from the
// key menu that comes up.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "../../shell/gui/ModalHelper.h"
#include "gui/Screenshot.h"

// The shown menu: item paths ("&Search/S&earch for this panel...") with
// their enabled state, in order.
using ShownMenu = std::vector<std::pair<std::string, bool>>;

inline void CollectMenu(const QMenu& menu, const std::string& prefix, ShownMenu& shown)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        const std::string path = prefix + action->text().toStdString();
        shown.emplace_back(action->isChecked() ? path + " (checked)" : path, action->isEnabled());
        if (const QMenu* sub = action->menu())
            CollectMenu(*sub, path + "/", shown);
    }
}

// Right-clicks the edit as the operator does; reads the menu shown, saves
// its picture when named and chooses the top-level item given.
inline ShownMenu RightClickKey(QWidget& edit, const std::string& choose = {}, const QString& screenshot = {})
{
    ShownMenu shown;
    const ModalWatchScope menu(WhenPopup([&](QWidget* window) {
        auto* popup = qobject_cast<QMenu*>(window);
        ASSERT_NE(popup, nullptr);
        CollectMenu(*popup, {}, shown);
        if (!screenshot.isEmpty())
            SaveScreenshot(*popup, screenshot);
        for (QAction* action : popup->actions())
            if (!choose.empty() && action->text().toStdString() == choose)
                action->trigger();
        popup->close();
    }));
    QTest::mouseClick(&edit, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(menu.Watch().Acted()) << "no menu shown";
    return shown;
}

