/*
 * Converts stored code page bytes to Qt strings and back, passing through UTF-8 in both
 * directions.
 */
#include "platform/gui/ShownText.h"

#include "platform/CodePage.h"

QString ShownText(std::string_view stored) { return QString::fromStdString(CodePageToUtf8(stored)); }

QString ShownText(const CodePageText& stored) { return ShownText(stored.RawBytes()); }

bool StoredText(const QString& shown, std::string& stored) { return Utf8ToCodePage(shown.toStdString(), stored); }
