#pragma once
// The rows the gain level pickers offer: one per level of a gain type's
// range, with the level's 8-character text from the crosspoint gain table.

#include <string>
#include <vector>

class CIntercom;
class CXptGainTable;

struct GainLevelRow {
    std::string text; // as shown (UTF-8)
    int data = 0; // the item data of the row
};

struct GainLevelRows {
    std::vector<GainLevelRow> rows;
    int selected = -1; // the row to select; -1 for none
};

// Crosspoint levels from minCrosspointLevel to maxCrosspointLevel, item data
// the level; the unity level's row selected (row 0 when it lies outside).
GainLevelRows GainLevelComboRows(const CIntercom& icom, const CXptGainTable& table);

// The levels of a gain type (36 input/output trims, 37 to 39 crosspoint and
// party line gains) from the type's start to its range end; item data
// itemDataBase + level. Trims carry no text. The row of the type's current
// level is selected.
GainLevelRows GainLevelListRows(int type, int itemDataBase, const CIntercom& icom, const CXptGainTable& table);
