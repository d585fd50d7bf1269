#pragma once
// What the panel family view tests do to a key edit as the operator would:
// type into it, or drag an assignment of this program instance onto it.

#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "icom/KeyAssn.h"
#include "keypanel/KeyDragData.h"
#include "platform/Profile.h"
#include "shell/ClipboardFormats.h"

inline void TypeInKey(QLineEdit* edit, const char* text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Drops the assignment on key edit `target` of `view` with the modifiers held;
// true when the view took it.
inline bool DragKeyOnto(QWidget* view, const QWidget* target, const KeyAssn& assignment,
                        Qt::KeyboardModifiers modifiers)
{
    KeyDragData data;
    data.signature = CurrentIntercomKey();
    data.assignment = assignment;
    const auto block = EncodeKeyDragData(data);
    QMimeData mime;
    mime.setData(ClipboardFormatMimeType(RegisteredClipboardFormats().IdOf("Intercom Drag-Drop")),
                 QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    const QPointF at = target->geometry().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // As a drag does: the view answers the drag's entry, then takes the drop.
    QDragEnterEvent enter(at.toPoint(), actions, &mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(view, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(view, &drop);
    return drop.isAccepted();
}
