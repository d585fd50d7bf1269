#pragma once
// The keypanel view's gains display: in place of its assignment a key edit
// shows the level at which the shown port hears what the key talks or
// listens to, where such a level exists, and may change it.

#include <string>

#include "icom/KeyAssn.h"

class CIntercom;
class CMEROeditDoc;
class CXptGainTable;

// The gain table's unity level; a table without one is read as the default
// table, whose unity level is index 6.
int GainUnityIndex(const CXptGainTable& table);

enum class GainKind { None, Crosspoint, PartyLine };

// One key edit in the gains display.
struct KeyGainDisplay {
    bool readOnly = true; // no level to show; nothing else below applies
    GainKind kind = GainKind::None;
    int input = 0;          // the crosspoint's input port, or the party line
    int gain = 0;           // index into the gain table
    bool changed = false;   // the level has an unsent change the user may see
    bool rightsHighlight = false;
    std::string text;       // the level's alpha as the edit shows it
    bool twoColourShown = false;
    bool twoColourOn = false; // louder than unity: on; quieter: off
};

// The key edit: its side, level and shown assignment; port is the shown
// port (the crosspoint's output), portRestricted whether the user may not
// change it; alphaLength the key edits' length.
struct KeyGainEdit {
    bool talk = false;
    int level = 0;
    KeyAssn assignment;
    int port = 1;
    int setupPage = 0;
    int key = 0;
};
KeyGainDisplay ComputeKeyGain(const CMEROeditDoc& doc, const KeyGainEdit& edit, bool portRestricted,
                              int alphaLength, const CIntercom& icom, const CXptGainTable& table);
