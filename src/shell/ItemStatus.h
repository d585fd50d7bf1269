#pragma once
// The status bar's texts for the item selected in a view: the matrix that
// holds it, its kind, its number (or a special function's alpha) and the
// prompt pane, which names a local item by its description.

#include <string>

#include "icom/KeyAssn.h"

class CIntercom;
class CMEROeditDoc;

// Texts as shown (UTF-8): stored alphas and descriptions in the code page's characters.
struct ItemStatusTexts {
    std::string matrix; // pane 2
    std::string kind;   // pane 3
    std::string item;   // pane 4
    std::string prompt; // pane 0, when no status message is shown
};

// KeyAssn::NoItem() (class 0xFFFF, number 0xFFFF, intercom 255) clears the panes.
// helpRestricted: the help command is restricted for the user (the idle
// prompt is then empty).
ItemStatusTexts BuildItemStatusTexts(const CMEROeditDoc* document, const CIntercom& icom, const KeyAssn& item,
                                     bool helpRestricted);
