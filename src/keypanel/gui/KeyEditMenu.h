#pragma once
// The right-click menu of a keypanel key edit: the key menus read the edit
// through KeyMenuOwner, and the adapter turns them into a QMenu whose items
// post their commands to the main frame.

class CKeyAssnEdit;
class QMenu;
class QWidget;

// A new QMenu (owned by the caller) of the edit's key menu.
QMenu* CreateKeyEditMenu(const CKeyAssnEdit& edit, QWidget* parent);
