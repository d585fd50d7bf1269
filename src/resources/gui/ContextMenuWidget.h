#pragma once
// The one adapter from a menu built as data (ContextMenu.h) to a QMenu.
// Every item with a command posts it to the main frame, so it takes the
// frame's command route (active view, frame, application); the frame's
// enabling rules grey an item before the menu shows.

#include <functional>

class CContextMenu;
class QMenu;
class QWidget;

// A new QMenu over menu's items (owned by the caller).
QMenu* CreateContextMenuWidget(const CContextMenu& menu, QWidget* parent = nullptr);
// Appends menu's items to target.
void FillContextMenuWidget(QMenu& target, const CContextMenu& menu);
// A menu whose window carries out its commands itself (the key assignment
// palette): a chosen item calls run with its command id, and an item is
// greyed only where the menu greys it.
QMenu* CreateOwnedContextMenuWidget(const CContextMenu& menu, std::function<void(int)> run, QWidget* parent);
// Gives the form views their default right-click menu (CDefaultMenu).
void RegisterDefaultContextMenu();
