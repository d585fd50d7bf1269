/*
 * Holds the fixed list that ties key texts to command ids, and offers it whole or by a search for
 * one text. The table is constant and built at compile time, so it can be read at any time and
 * from any thread.
 */
#include "ui/AcceleratorTable.h"

#include <cstring>

namespace {

// Several keys may share a command: Ctrl+Z and Alt+Backspace both give 57643. A key text should
// stand here once, since the search returns the first match. Only entries that end in true also
// work while a dialog is open.
constexpr Accelerator kTable[] = {
    // File
    {"Ctrl+N", 57600},
    {"Ctrl+O", 57601},
    {"Ctrl+S", 32821},
    {"Ctrl+A", 32823},
    {"Ctrl+P", 32827},
    {"Ctrl+M", 32888},
    // Online
    {"Ctrl+G", 32822},
    {"F10", 32825},
    {"F12", 32898},
    {"Ctrl+L", 32900},
    {"Ctrl+Space", 32873},
    {"Ctrl+Shift+F12", 32911},
    // Edit
    {"Ctrl+Z", 57643},
    {"Alt+Backspace", 57643},
    {"Ctrl+Shift+Z", 57644},
    {"Ctrl+X", 57635},
    {"Ctrl+C", 57634},
    {"Ctrl+V", 57637},
    {"Ctrl+F", 32773},
    {"Ctrl+Left", 32877},
    {"Ctrl+Right", 32878},
    // Configure
    {"F2", 32772},
    {"Ctrl+F2", 32890},
    {"Ctrl+Shift+F2", 33005},
    {"Alt+Shift+F2", 33006},
    {"F3", 32775},
    {"F4", 32776},
    {"Ctrl+Alt+F4", 32808},
    {"Ctrl+F4", 32931},
    {"Ctrl+Shift+F4", 32932},
    {"F5", 32777},
    {"Alt+F5", 32988},
    {"F6", 32778},
    {"Ctrl+F6", 33068},
    {"F7", 32779},
    {"F8", 32780},
    {"Alt+F8", 32892},
    {"Ctrl+F8", 32893},
    {"Ctrl+F9", 32990},
    {"Alt+F10", 32861},
    {"F11", 32815},
    {"Ctrl+F11", 33027},
    // Alphas
    {"Shift+F2", 32803},
    // Help
    {"Ctrl+F1", 32953},
    // The frame's small commands and the diagnostics
    {"Ctrl+R", 32947},
    {"Ctrl+Alt+A", 32948},
    {"Ctrl+Alt+T", 32979},
    {"Ctrl+Shift+T", 32979},
    {"Ctrl+Shift+M", 32848},
    {"Ctrl+Alt+M", 32981},
    {"Ctrl+Shift+C", 32836},
    {"Pause", 32999},
    {"Ctrl+Alt+Shift+U", 33040, true},
    // Moving in and between views
    {"PgDown", 1473},
    {"PgUp", 1474},
    {"Ctrl+Home", 32874},
    {"Shift+Home", 33065},
    {"Ctrl+PgDown", 32895},
    {"Ctrl+Shift+PgDown", 32938},
    {"Ctrl+PgUp", 32896},
    {"Ctrl+Shift+PgUp", 32939},
    // The keypanel views
    {"Ctrl+Tab", 32914},
    {"Ctrl+Shift+Tab", 32917},
    {"Alt+,", 32915},
    {"Alt+.", 32916},
    {"Ctrl+1", 32918},
    {"Ctrl+2", 32919},
    {"Ctrl+3", 32920},
    {"Ctrl+4", 32921},
    {"Ctrl+Shift+1", 32922},
    {"Ctrl+Shift+2", 32923},
    {"Ctrl+Shift+3", 32924},
    {"Ctrl+Shift+4", 32925},
    {"Ctrl+T", 32926},
    {"Ctrl+Down", 32927},
    {"Ctrl+Up", 32928},
    {"Ctrl+W", 32954},
    {"Ctrl+Shift+D", 20064},
};

} // namespace

// The span points at static data, so it stays valid for the whole run.
std::span<const Accelerator> AcceleratorTable() { return kTable; }

// Compares the text exactly, including case and the order of modifiers: "Ctrl+Shift+Z" gives
// 57644, but "Shift+Ctrl+Z" gives 0. The text must not be null, as strcmp reads it.
int AcceleratorCommand(const char* keys)
{
    for (const Accelerator& entry : kTable)
        if (std::strcmp(entry.keys, keys) == 0)
            return entry.commandId;
    return 0;
}
