/*
 * Builds edit menus for line edits and plain text edits and shows them across the application.
 * Both builders read the field's state once, to decide which entries are enabled, and tie each
 * entry to a slot on the field. TextFieldMenus filters the events of the application object, finds
 * the field behind a context menu event, opens the menu without blocking and consumes the event;
 * what it passes over goes on to its normal receiver. The application object must exist before a
 * TextFieldMenus is made.
 */
#include "ui/gui/TextFieldMenu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyleHints>

#include "platform/gui/ClipboardWatch.h"
#include "ui/gui/ZunEdit.h"

namespace {

// The texts Qt's own menus show, in the translation context they come from.
QString MenuText(const char* context, const char* text, QKeySequence::StandardKey key = QKeySequence::UnknownKey)
{
    QString shown = QCoreApplication::translate(context, text);
    // Text after a tab appears in the menu's shortcut column. The action itself gets no shortcut,
    // so the key is shown but not bound a second time.
    if (key != QKeySequence::UnknownKey && QGuiApplication::styleHints()->showShortcutsInContextMenus())
        shown += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    return shown;
}

template <class Slot>
QAction* Add(QMenu& menu, const QString& text, const char* name, bool enabled, Slot slot)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    // The menu is the context object of the connection, which therefore ends with the menu.
    QObject::connect(action, &QAction::triggered, &menu, slot);
    return action;
}

// The clipboard holds text, as far as the program knows without asking.
bool ClipboardHoldsText() { return ClipboardWatch::Instance().Holds(QStringLiteral("text/plain")); }

} // namespace

QMenu* CreateTextFieldMenu(QLineEdit& field, std::function<void()> paste)
{
    // A read-only field's menu has no Paste: Qt's own asks nothing.
    if (field.isReadOnly())
        return field.createStandardContextMenu();
    constexpr const char* kContext = "QLineEdit";
    auto* menu = new QMenu(&field);
    // The slots may keep this pointer, because the menu is a child of the field and cannot outlive
    // it.
    QLineEdit* edit = &field;
    const bool shown = field.echoMode() == QLineEdit::Normal; // a password is never copied out
    const bool selected = field.hasSelectedText();
    Add(*menu, MenuText(kContext, "&Undo", QKeySequence::Undo), "edit-undo", field.isUndoAvailable(),
        [edit] { edit->undo(); });
    Add(*menu, MenuText(kContext, "&Redo", QKeySequence::Redo), "edit-redo", field.isRedoAvailable(),
        [edit] { edit->redo(); });
    menu->addSeparator();
    Add(*menu, MenuText(kContext, "Cu&t", QKeySequence::Cut), "edit-cut", selected && shown, [edit] { edit->cut(); });
    Add(*menu, MenuText(kContext, "&Copy", QKeySequence::Copy), "edit-copy", selected && shown,
        [edit] { edit->copy(); });
    // Without a function from the caller, Paste is the field's own.
    if (!paste)
        paste = [edit] { edit->paste(); };
    Add(*menu, MenuText(kContext, "&Paste", QKeySequence::Paste), "edit-paste", ClipboardHoldsText(), paste);
    // Delete needs only a selection, also in a password field, since it copies nothing out.
    Add(*menu, MenuText(kContext, "Delete"), "edit-delete", selected, [edit] { edit->del(); });
    menu->addSeparator();
    // Grey when there is nothing to select or when the whole text is selected already.
    Add(*menu, MenuText(kContext, "Select All", QKeySequence::SelectAll), "select-all",
        !field.text().isEmpty() && field.selectedText() != field.text(), [edit] { edit->selectAll(); });
    return menu;
}

QMenu* CreateTextFieldMenu(QPlainTextEdit& field)
{
    if (field.isReadOnly())
        return field.createStandardContextMenu();
    constexpr const char* kContext = "QWidgetTextControl";
    auto* menu = new QMenu(&field);
    QPlainTextEdit* edit = &field;
    const bool selected = field.textCursor().hasSelection();
    // With undo switched off in the field, both entries stay grey whatever the document reports.
    const bool undoable = field.isUndoRedoEnabled();
    Add(*menu, MenuText(kContext, "&Undo", QKeySequence::Undo), "edit-undo",
        undoable && field.document()->isUndoAvailable(), [edit] { edit->undo(); });
    Add(*menu, MenuText(kContext, "&Redo", QKeySequence::Redo), "edit-redo",
        undoable && field.document()->isRedoAvailable(), [edit] { edit->redo(); });
    menu->addSeparator();
    Add(*menu, MenuText(kContext, "Cu&t", QKeySequence::Cut), "edit-cut", selected, [edit] { edit->cut(); });
    Add(*menu, MenuText(kContext, "&Copy", QKeySequence::Copy), "edit-copy", selected, [edit] { edit->copy(); });
    Add(*menu, MenuText(kContext, "&Paste", QKeySequence::Paste), "edit-paste", ClipboardHoldsText(),
        [edit] { edit->paste(); });
    // QPlainTextEdit has no del(), so the selection is removed through its cursor.
    Add(*menu, MenuText(kContext, "Delete"), "edit-delete", selected,
        [edit] { edit->textCursor().removeSelectedText(); });
    menu->addSeparator();
    Add(*menu, MenuText(kContext, "Select All", QKeySequence::SelectAll), "select-all", !field.document()->isEmpty(),
        [edit] { edit->selectAll(); });
    return menu;
}

// A filter on the application object sees an event before the widget it is meant for.
TextFieldMenus::TextFieldMenus() { QCoreApplication::instance()->installEventFilter(this); }

TextFieldMenus::~TextFieldMenus()
{
    // The application object may be gone before this one; instance() is then null and there is
    // nothing to remove.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

// Returns true only after opening a menu of its own; with false the event takes its normal way.
bool TextFieldMenus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || !watched->isWidgetType())
        return false;
    // A plain text edit gets a click's menu event on its viewport, a key's
    // on itself.
    auto* widget = static_cast<QWidget*>(watched);
    // A disabled field has no menu: its parent gets the event.
    if (!widget->isEnabled())
        return false;
    QMenu* menu = nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // A field with another context menu policy, such as Qt::CustomContextMenu, keeps the
        // handling it was given.
        if (!line->isReadOnly() && line->contextMenuPolicy() == Qt::DefaultContextMenu &&
            !qobject_cast<CZunEdit*>(line))
            menu = CreateTextFieldMenu(*line);
    } else {
        auto* text = qobject_cast<QPlainTextEdit*>(widget);
        if (!text)
            text = qobject_cast<QPlainTextEdit*>(widget->parentWidget());
        // The parent lookup above would also find the edit from its other children; only the edit
        // itself and its viewport count as the text.
        if (text && (widget == text || widget == text->viewport()) && !text->isReadOnly() &&
            text->contextMenuPolicy() == Qt::DefaultContextMenu)
            menu = CreateTextFieldMenu(*text);
    }
    // A read-only field keeps Qt's menu, which has no Paste and asks nothing.
    if (!menu)
        return false;
    // popup() returns at once and nobody keeps the pointer, so the menu has to delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    event->accept();
    return true;
}
