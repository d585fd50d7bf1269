#pragma once
// The scroll-flag cells of a resource list row: "LC", "TK" and "QV", each
// red while its flag keeps the item out of that list and green otherwise,
// or, on intercoms that scroll in one box, one "LC" cell reading "No" or
// "Yes". Each cell ends with its tab.

#include <cstdint>
#include <string>

std::string ScrollFlagCells(uint8_t scrollFlags, bool singleBox);
