/*
 * Copies a menu built as data into a live QMenu and connects its commands. AddItems does the work
 * for both routes: without a run function the main frame decides what is enabled and receives the
 * command, with one the command goes to that function. Enabled states are read while the menu is
 * filled and not updated afterwards, so fill it shortly before showing it.
 */
#include "resources/gui/ContextMenuWidget.h"

#include <QAction>
#include <QMenu>

#include "resources/gui/ContextMenu.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ZunFormView.h"

namespace {

// run null: the item's command goes to the main frame.
void AddItems(QMenu& target, const std::vector<ContextMenuItem>& items, const std::function<void(int)>& run = {})
{
    ListViewFrame& frame = CurrentListViewFrame();
    for (const ContextMenuItem& item : items) {
        const QString text = QString::fromStdString(item.text);
        switch (item.kind) {
        case ContextMenuItem::Kind::Separator:
            target.addSeparator();
            break;
        case ContextMenuItem::Kind::Popup: {
            QMenu* sub = target.addMenu(text);
            // The same run goes down to nested popups, so all levels take one route.
            AddItems(*sub, item.children, run);
            sub->setEnabled(item.enabled);
            break;
        }
        case ContextMenuItem::Kind::Command: {
            QAction* action = target.addAction(text);
            action->setData(item.id);
            if (item.checked) {
                // A QAction ignores setChecked until it is checkable. Unchecked items stay plain
                // actions.
                action->setCheckable(true);
                action->setChecked(true);
            }
            // The id is tested first, so the frame is never asked about information lines.
            action->setEnabled(item.enabled && item.id != 0 && (run || frame.IsCommandEnabled(item.id)));
            if (item.id != 0) {
                // The id is copied because the menu data may be gone when the action fires. The
                // frame is likewise looked up again at that moment.
                const int id = item.id;
                if (run)
                    QObject::connect(action, &QAction::triggered, action, [id, run] { run(id); });
                else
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

QMenu* CreateOwnedContextMenuWidget(const CContextMenu& menu, std::function<void(int)> run, QWidget* parent)
{
    auto* widget = new QMenu(parent);
    // Each connected action keeps its own copy of run, so whatever run refers to must outlive the
    // menu.
    AddItems(*widget, menu.Items(), run);
    return widget;
}

void RegisterDefaultContextMenu()
{
    CZunFormView::SetDefaultMenuBuilder([](QMenu& target, CZunFormView&) {
        // This local menu may end with the call, since filling copies its texts and ids into the
        // actions.
        CDefaultMenu menu;
        menu.BuildMenu();
        FillContextMenuWidget(target, menu);
    });
}
