#include "resources/gui/ContextMenuWidget.h"

#include <QAction>
#include <QMenu>

#include "resources/gui/ContextMenu.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ZunFormView.h"

namespace {

void AddItems(QMenu& target, const std::vector<MenuItem>& items)
{
    ListViewFrame& frame = CurrentListViewFrame();
    for (const MenuItem& item : items) {
        const QString text = QString::fromStdString(item.text);
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            target.addSeparator();
            break;
        case MenuItem::Kind::Popup: {
            QMenu* sub = target.addMenu(text);
            AddItems(*sub, item.children);
            sub->setEnabled(item.enabled);
            break;
        }
        case MenuItem::Kind::Command: {
            QAction* action = target.addAction(text);
            action->setData(item.id);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            action->setEnabled(item.enabled && item.id != 0 && frame.IsCommandEnabled(item.id));
            if (item.id != 0) {
                const int id = item.id;
                QObject::connect(action, &QAction::triggered, action,
                                 [id] { CurrentListViewFrame().PostCommand(id); });
            }
            break;
        }
        }
    }
}

} // namespace

void FillContextMenuWidget(QMenu& target, const CContextMenu& menu) { AddItems(target, menu.Items()); }

QMenu* CreateContextMenuWidget(const CContextMenu& menu, QWidget* parent)
{
    auto* widget = new QMenu(parent);
    FillContextMenuWidget(*widget, menu);
    return widget;
}

void RegisterDefaultContextMenu()
{
    CZunFormView::SetDefaultMenuBuilder([](QMenu& target, CZunFormView&) {
        CDefaultMenu menu;
        menu.BuildMenu();
        FillContextMenuWidget(target, menu);
    });
}
