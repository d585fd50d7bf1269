#pragma once
// The edit menu a text field shows on a right click (Undo, Redo, Cut, Copy,
// Paste, Delete, Select All). Qt's own menu asks the clipboard's owner
// whether it holds text as it opens, which under X11 may wait for another
// program; this one takes Paste from what the program knows of the
// clipboard, as the Edit menu does. Choosing Paste reads the clipboard.

#include <functional>

#include <QObject>

class QLineEdit;
class QMenu;
class QPlainTextEdit;

// The menu of a field (of a read-only one Qt's, which has no Paste); paste,
// when given, carries out its Paste. The caller shows the menu and deletes
// it.
QMenu* CreateTextFieldMenu(QLineEdit& field, std::function<void()> paste = {});
QMenu* CreateTextFieldMenu(QPlainTextEdit& field);

// Gives every editable line edit and plain text edit of the application this
// menu in place of Qt's. The program's own edits (CZunEdit) show it
// themselves, under their own rules.
class TextFieldMenus : public QObject {
public:
    TextFieldMenus();
    ~TextFieldMenus() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
