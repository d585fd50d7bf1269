#pragma once
// The pictures of the tool bar and navigation bar buttons: the desktop's
// icon theme for the commands that have a standard icon name, the
// program's own drawings (SVG, one style, compiled in) for those without a
// theme and for the program's own commands.

#include <QIcon>

// The icon of a bar command; a null icon when the program has none for it.
QIcon ToolBarIcon(int commandId);
// The program's own drawing of a bar command (no theme), for tests.
QIcon ToolBarFallbackIcon(int commandId);
// Whether the command has a standard icon name the theme is asked for.
bool HasThemeIconName(int commandId);
