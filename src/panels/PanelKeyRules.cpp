/*
 * Decides what a panel key may hold, how a drop changes a row of keys, where an arrow key leads
 * and how panels are named in text. The functions work only on their arguments and keep no state
 * between calls. An insert drop takes two steps: PlanInsertDrop finds how far the shift reaches
 * and whether a key would be lost, then ApplyInsertDrop is given that end key and builds the new
 * row. DMT keys are bare numbers, so two converters translate them to and from full assignments.
 */
#include "panels/PanelKeyRules.h"

#include <algorithm>
#include <cstdio>

#include "icom/ItemKind.h"
#include "panels/PanelReportLayout.h"
#include "ui/UiStrings.h"

namespace {

constexpr uint32_t kNoKey = 0xFFFF;

} // namespace

namespace {

constexpr StringEntry kPanelStrings[] = {
    {PanelStr::NotValidIfb, "Not a valid IFB assignment."},
    {PanelStr::NotValidPort, "Not a valid Port assignment."},
    {PanelStr::MultipleDropsDenied, "One or more multiple drops was denied."},
    {PanelStr::ShiftRightLoses, "Shift right will lose right-most key assignment. Continue?"},
    {PanelStr::ShiftLeftLoses, "Shift left will lose left-most key assignment. Continue?"},
    {PanelStr::CancelDmt, "Please confirm that you wish to cancel any changes to this DMT-102 that have not been "
                          "sent to the intercom."},
    {PanelStr::CancelAllDmts, "Cancel changes to &ALL DMT-102s"},
    {PanelStr::DmtTitle, "DMT-102s"},
    {PanelReportStr::RwsTitle, "RWS-32 Assignment Report"},
    {PanelReportStr::RwsSet1, "PGM Page %1"},
    {PanelReportStr::RwsSet2, "IFB Page %1"},
    {PanelReportStr::MflTitle, "MFL-32 Assignment Report"},
    {PanelReportStr::MflSet1, "Input Page %1"},
    {PanelReportStr::MflSet2, "Output Page %1"},
};
const StringTableRegistration kPanelStringsAtStartUp(kPanelStrings);

} // namespace

const char* PanelString(int id)
{
    return TableText(kPanelStrings, id);
}

// unitOrSet is read by family: for DMT102 it is the mode, where 1 means IFBs; for RWS32 nonzero
// means ports and 0 IFBs; for MFL32 it makes no difference.
PanelKeyKinds KindsOfPanelKey(PanelFamily family, int unitOrSet)
{
    const PanelKeyKinds ports{1, 3, ItemKind::Port, PanelStr::NotValidPort};
    const PanelKeyKinds ifbs{5, 5, ItemKind::IFB, PanelStr::NotValidIfb};
    switch (family) {
    case PanelFamily::DMT102: return unitOrSet == 1 ? ifbs : ports;
    case PanelFamily::RWS32: return unitOrSet ? ports : ifbs;
    case PanelFamily::MFL32: return ports;
    }
    return ports;
}

std::vector<KeyAssn> CandidatesForPanelKey(const std::vector<KeyAssn>& matches, const PanelKeyKinds& kinds)
{
    std::vector<KeyAssn> out;
    // Keeps the order of the matches and drops those with a nonzero intercom. A DMT key could not
    // hold one of these, since its value is the number alone.
    for (const KeyAssn& match : matches)
        if (match.assnClass == kinds.itemKind && match.intercom == 0)
            out.push_back(match);
    return out;
}

KeyAssn DMTKeyValueToAssn(uint32_t value, int mode)
{
    if (value == kNoKey || value == 0 || value > 0xFFFF)
        return KeyAssn::Empty();
    // The value doesn't say what it counts, so the mode supplies the class: 5 is IFB 5 in mode 1
    // and port 5 in any other mode.
    return KeyAssn{uint16_t(mode == 1 ? ItemKind::IFB : ItemKind::Port), uint16_t(value), 0};
}

uint32_t DMTAssnToKeyValue(const KeyAssn& assignment)
{
    if (assignment.assnClass == ItemKind::SpecialFunction || assignment.assnClass == KeyAssn::kClearedClass)
        return kNoKey;
    // Class and intercom are dropped here: port 5 and IFB 5 both become 5. The caller has to make
    // sure the assignment suits the key's mode first.
    return assignment.number;
}

int PanelDropEffect(bool ctrl, bool shift, bool alt)
{
    // The order of the tests settles combinations: Ctrl wins over Shift, and Shift over Alt, so
    // Ctrl+Shift is a plain copy.
    if (ctrl)
        return PanelDrop::Copy;
    if (shift)
        return PanelDrop::Move | PanelDrop::Link;
    if (alt)
        return PanelDrop::Copy | PanelDrop::Link;
    return PanelDrop::Move;
}

InsertDropPlan PlanInsertDrop(std::span<const KeyAssn> row, std::span<const bool> writable, int target,
                              bool shiftRight)
{
    InsertDropPlan plan;
    // The two spans may differ in length; only keys present in both are considered.
    const int size = int(std::min(row.size(), writable.size()));
    if (target < 0 || target >= size || !writable[size_t(target)])
        return plan;
    plan.possible = true;
    const int step = shiftRight ? 1 : -1;
    int last = target;
    // Walks from the target in the shift direction to the first empty key, which takes up the
    // shift. For A, B, empty, D with target 0 shifting right, it ends at key 2 and nothing is
    // lost. An empty target ends the walk at once, so nothing moves. A key that is not writable
    // stops the walk, because the shift may not pass through it.
    for (int k = target; k >= 0 && k < size && writable[size_t(k)]; k += step) {
        last = k;
        if (row[size_t(k)].IsEmpty()) {
            plan.endKey = k;
            return plan;
        }
    }
    // No empty key was reached, so the last writable key in the run gives up its assignment and
    // the user has to be asked.
    plan.endKey = last;
    plan.askToLose = true;
    return plan;
}

std::vector<KeyAssn> ApplyInsertDrop(std::span<const KeyAssn> row, int target, int endKey, bool shiftRight,
                                     const KeyAssn& dragged)
{
    std::vector<KeyAssn> out(row.begin(), row.end());
    const int size = int(out.size());
    if (target < 0 || target >= size || endKey < 0 || endKey >= size)
        return out;
    const int step = shiftRight ? 1 : -1;
    // Fills from the end key back to the target, reading from the untouched row. A, B, empty, D
    // with target 0 and end key 2 becomes X, A, B, D for a dragged X. The end key must lie on the
    // shift side of the target or be the target itself, otherwise the loop would step away from it
    // and leave the row.
    for (int k = endKey; k != target; k -= step)
        out[size_t(k)] = row[size_t(k - step)];
    out[size_t(target)] = dragged;
    return out;
}

int DMTArrowTarget(int index, int direction)
{
    if (index < 0 || index >= 64)
        return -1;
    // The index runs through 4 pages of 16 keys, so 20 is key 4 of page 1. Directions 1 and 2 keep
    // the key and change the page (20 leads to 4 or 36); 4 and 8 step along the page. Nothing
    // wraps: from key 15, direction 8 gives -1 instead of the next page.
    const int page = index / 16;
    const int key = index % 16;
    switch (direction) {
    case 1: return page > 0 ? index - 16 : -1;
    case 2: return page < 3 ? index + 16 : -1;
    case 4: return key > 0 ? index - 1 : -1;
    case 8: return key < 15 ? index + 1 : -1;
    default: return -1;
    }
}

std::string DMTPageTitle(int page, bool active)
{
    std::string title = "Setup Page " + std::to_string(page);
    if (active)
        title += std::string(" ") + "-" + " " + "Active";
    return title;
}

namespace {

// Frame and panel within the frame of panel i (1-based).
std::pair<int, int> FrameAndPanel(int i, int n, int frames)
{
    // Both limits keep the divisors at 1 or more. With 8 panels in 2 frames there are 4 per frame,
    // so panel 6 is panel 2 of frame 2, shown as 2:02.
    const int perFrame = std::max(1, n / std::max(1, frames));
    return {(i - 1) / perFrame + 1, (i - 1) % perFrame + 1};
}

} // namespace

namespace {

// "prefix" and frame:panel with frames, else prefix and the two-digit number.
std::string NumberedPanelText(const char* prefix, int i, int n, int frames, bool withFrames)
{
    char text[48];
    if (withFrames) {
        const auto [frame, panel] = FrameAndPanel(i, n, frames);
        std::snprintf(text, sizeof text, "%s%d:%02d", prefix, frame, panel);
    } else {
        std::snprintf(text, sizeof text, "%s%02d", prefix, i);
    }
    return text;
}

} // namespace

std::string PanelNumberText(int i, int n, int frames, bool withFrames)
{
    return NumberedPanelText("", i, n, frames, withFrames);
}

std::string DMTDefaultName(int i, int n, int frames, bool withFrames)
{
    return NumberedPanelText("DMT-102 #", i, n, frames, withFrames);
}

std::string DMTPanelName(const std::string& description, int i, int n, int frames, bool withFrames)
{
    // Only trailing spaces are cut. An empty or all-space description has no other character to
    // find and falls back to the default name.
    const size_t end = description.find_last_not_of(' ');
    if (end == std::string::npos)
        return DMTDefaultName(i, n, frames, withFrames);
    return description.substr(0, end + 1);
}

std::string ReportPanelTitle(PanelFamily family, int i, int n, int frames, bool withFrames)
{
    const char* prefix = "DMT-102 #";
    if (family == PanelFamily::MFL32)
        prefix = "MFL-32 #";
    else if (family == PanelFamily::RWS32)
        prefix = "RWS-32 #";
    else if (withFrames)
        prefix = "DMT-120 #";
    return NumberedPanelText(prefix, i, n, frames, withFrames);
}
