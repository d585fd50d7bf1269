#pragma once
// Stored texts (alphas, descriptions, UPL comments, screen-saver lines) are
// bytes of the text code page (platform/CodePage.h). A widget shows them and
// takes them back only through these two, so a byte the operator did not
// change comes back as it was and a typed character becomes its one byte.

#include <string>
#include <string_view>

#include <QString>

#include "platform/CodePage.h"

// The characters of the stored bytes, every byte one character. For an
// editable field: nothing is replaced, so the text goes back unchanged.
QString ShownText(std::string_view stored);
QString ShownText(const CodePageText& stored);

// The bytes of the shown characters. False when a character has no byte in
// the code page (it becomes "?"); the fields that take stored text refuse
// such characters before they get in.
bool StoredText(const QString& shown, std::string& stored);
