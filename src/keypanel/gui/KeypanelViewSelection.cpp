#include "keypanel/gui/KeypanelViewSelection.h"

#include "icom/ItemKind.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "ui/Context.h"
#include "ui/ListViewFrame.h"

namespace {

constexpr int kViewKindKeypanel = 0;
constexpr int64_t kLowWord = 0xFFFF;

bool IsPortListKind(int kind) { return kind == 34 || kind == 38 || kind == 39 || kind == 61 || kind == 76; }

// Controls that have no help topic of their own.
bool HasNoHelp(int id)
{
    return id == 0 || id == 1780 || id == 2208 || id == 2209 || (id >= 2230 && id <= 2245) ||
           (id >= 2374 && id <= 2376);
}

// Rows of like controls share the help of their first control.
struct HelpRun {
    int first;
    int last;
};
constexpr HelpRun kHelpRuns[] = {
    {1501, 1516}, {1517, 1532}, {2000, 2015}, {2016, 2031}, {2032, 2047},
    {2048, 2063}, {2064, 2079}, {2150, 2165}, {2166, 2181},
};

} // namespace

void PublishKeypanelKeySelection(const KeyAssn* assignment)
{
    CContext* place = CurrentListViewFrame().ViewContext(kViewKindKeypanel);
    if (!place)
        return;
    place->assnSelected = assignment ? 1 : 0;
    if (assignment)
        place->keyB = *assignment;
}

int CKeypanelView::GetSelectedResource(int, const CContext& place)
{
    const CKeyAssnEdit* edit = FocusedKeyEdit();
    if (!edit)
        return -1;
    const KeyAssn& assignment = edit->Assignment();
    const int kind = IsPortListKind(place.kind) ? int(ItemKind::Port) : place.kind;
    return assignment.assnClass == kind ? assignment.number : -1;
}

void CKeypanelView::SelectResource(int port)
{
    GetViewContext()->item = port;
    OnPrivateMessage(KeypanelMsg::ShowRequestedPort, 1, 0);
    ShowPortChangedMark();
}

int64_t CKeypanelView::MapHelpId(int64_t helpId)
{
    const int id = int(helpId & kLowWord);
    if (HasNoHelp(id))
        return 0;
    for (const HelpRun& run : kHelpRuns)
        if (id >= run.first && id <= run.last)
            return (helpId & ~kLowWord) | run.first;
    return helpId;
}
