#pragma once
// The MIME type the program puts keypanel clipboard data of one type under.

#include <QString>

#include "keypanel/KeypanelClipboard.h"
#include "shell/ClipboardFormats.h"
#include "ui/gui/ZunFormView.h"

inline QString KeypanelMimeOf(int type)
{
    return ClipboardFormatMimeType(RegisterClipboardFormats().IdOf(KeypanelFormatName(type)));
}
