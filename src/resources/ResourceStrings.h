#pragma once
// The texts of the resource views, their right-click menus and the alpha
// dialogs, keyed by the program's string numbers.

#include <string>

// The text of a string number; "" for a number the tables lack, which the
// menus still append as an item without text.
std::string ResourceText(int id);
