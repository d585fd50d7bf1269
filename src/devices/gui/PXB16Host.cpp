/*
 * Keeps one shared, changeable set of device endpoints, and ends a dialog from its event loop
 * instead of from inside its own initialisation.
 */
#include "devices/gui/PXB16Host.h"

#include <QDialog>
#include <QMetaObject>

#include "platform/UserPrompt.h"

NetDeviceEndpoints& PXB16Endpoints()
{
    static NetDeviceEndpoints endpoints;
    return endpoints;
}

void EndForMissingSocket(QDialog& dialog)
{
    // The dialog is the context object, so the queued call is dropped if the dialog is destroyed
    // first.
    QMetaObject::invokeMethod(
        &dialog,
        [&dialog] {
            ShowMessage(kPXB16NoSocketText, PromptButtons::Ok, PromptIcon::Error);
            dialog.done(AnswerCancel);
        },
        Qt::QueuedConnection);
}
