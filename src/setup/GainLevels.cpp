/*
 * Builds picker rows by walking a range of gain levels and formatting each through the crosspoint
 * gain table. The two builders share LevelText and differ in range, item data and in what they
 * select.
 */
#include "setup/GainLevels.h"

#include "icom/SystemAlpha.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"
#include "model/DocViewSupport.h"

namespace {

std::string LevelText(int level, const CIntercom& icom, const CXptGainTable& table)
{
    CSystemAlpha alpha;
    alpha.SetText("", 8, 0, 0, icom);
    table.GetGainAlpha(level, alpha);
    return DisplayCodePageText(alpha.GetText(8, 0));
}

} // namespace

GainLevelRows GainLevelComboRows(const CIntercom& icom, const CXptGainTable& table)
{
    GainLevelRows out;
    // The counter is an int, so it can step past a maximum of 255 and end the loop.
    for (int level = icom.minCrosspointLevel; level <= icom.maxCrosspointLevel; ++level) {
        if (level == table.unityIndex)
            out.selected = int(out.rows.size());
        out.rows.push_back({LevelText(level, icom, table), level});
    }
    if (out.selected < 0 && !out.rows.empty())
        out.selected = 0;
    return out;
}

GainLevelRows GainLevelListRows(int type, int itemDataBase, const CIntercom& icom, const CXptGainTable& table)
{
    GainLevelRows out;
    int start = 0;
    switch (type) {
    case 36: start = icom.minTrim; break;
    case 37: start = table.unityIndex + 1; break;
    case 38: case 39: start = icom.minCrosspointLevel; break;
    default: start = 0; break;
    }
    const int end = icom.GetGainRangeEnd(type);
    const int current = icom.GetGainRangeCurrent(type);
    // The table size also caps the range, whatever end the type reports. If the current level lies
    // outside the rows, selected stays -1, with no fallback to row 0.
    for (int level = start; level <= end && level < CXptGainTable::kEntryCount; ++level) {
        if (level == current)
            out.selected = int(out.rows.size());
        const bool hasText = type >= 37 && type <= 39;
        out.rows.push_back({hasText ? LevelText(level, icom, table) : std::string(), itemDataBase + level});
    }
    return out;
}
