#pragma once
// The ways text reaches a line edit as an operator puts it there: typed,
// pasted with Ctrl+V or Shift+Insert, pasted from the edit's own context
// menu, dropped, or committed by an input method (a dead key, a compose
// sequence). Each leaves the clipboard empty again.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <string>
#include <vector>

#include "EventPump.h"
#include "platform/gui/ClipboardWatch.h"

namespace edit_paths {

enum class Path { Typing, CtrlV, ShiftInsert, ContextPaste, Drop, InputMethod };

inline const std::vector<Path>& AllPaths()
{
    static const std::vector<Path> paths = {Path::Typing, Path::CtrlV, Path::ShiftInsert, Path::ContextPaste,
                                            Path::Drop, Path::InputMethod};
    return paths;
}

inline std::string Name(Path path)
{
    switch (path) {
    case Path::Typing: return "typing";
    case Path::CtrlV: return "Ctrl+V";
    case Path::ShiftInsert: return "Shift+Insert";
    case Path::ContextPaste: return "context menu Paste";
    case Path::Drop: return "drop";
    case Path::InputMethod: return "input method commit";
    }
    return {};
}

// Opens the edit's context menu and triggers its Paste item.
inline void PasteFromContextMenu(QLineEdit& edit)
{
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(4, 4), edit.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&edit, &open);
    QMenu* menu = nullptr;
    for (QMenu* candidate : edit.findChildren<QMenu*>())
        if (candidate->isVisible())
            menu = candidate;
    ASSERT_NE(menu, nullptr) << "the edit shows its context menu";
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QStringLiteral("&Paste")))
            paste = action;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
}

// Drops a text on the edit as a drag from another window would.
inline void DropText(QLineEdit& edit, const QString& text)
{
    QMimeData data;
    data.setText(text);
    const QPointF at(edit.width() - 2, edit.height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
}

// Puts text into the edit at its end by one path.
inline void Enter(QLineEdit& edit, Path path, const QString& text)
{
    edit.setFocus();
    edit.end(false);
    QClipboard* clipboard = QApplication::clipboard();
    switch (path) {
    case Path::Typing:
        // QTest types ASCII only; other characters come as a keyboard layout sends them.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(&edit, QString(c));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &release);
        }
        break;
    case Path::CtrlV:
        clipboard->setText(text);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case Path::ShiftInsert:
        clipboard->setText(text);
        QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Path::ContextPaste:
        ClipboardWatch::Instance(); // the program watches the clipboard from its start
        clipboard->setText(text);
        // The menu offers Paste once the program has learned that the
        // clipboard holds text, which it does once the clipboard stopped
        // changing: the operator's right click comes after that, the
        // caret where it was put.
        ASSERT_TRUE(PumpEventsUntil([] { return ClipboardWatch::Instance().Holds(QStringLiteral("text/plain")); }));
        edit.end(false);
        PasteFromContextMenu(edit);
        break;
    case Path::Drop: DropText(edit, text); break;
    case Path::InputMethod: {
        // A composition shown first, then committed as the platform's input context does.
        QInputMethodEvent compose(text, {});
        QApplication::sendEvent(&edit, &compose);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(&edit, &commit);
        break;
    }
    }
    clipboard->clear();
}

} // namespace edit_paths
