#pragma once
// The program's one table of keys: every key that stands for a command.
// The frame turns a key into its command, which then takes the same route
// and the same enabling and restriction rules as the menu. A key that means
// different things in different views (Ctrl+Tab) is one command here; the
// active view decides what the command does. Views add their keys here
// rather than binding keys themselves.

#include <span>

struct Accelerator {
    // Portable key text: modifiers "Ctrl+", "Shift+", "Alt+" then the key
    // ("N", "F12", "PgDown", "Space", "Tab", "Left", "Home", ",", ...).
    const char* keys;
    int commandId;
    // The key works while a dialog of the program is open too.
    bool anywhere = false;
};

std::span<const Accelerator> AcceleratorTable();
// The command of a key text, 0 when the table has none.
int AcceleratorCommand(const char* keys);
