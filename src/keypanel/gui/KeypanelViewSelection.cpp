/*
 * Ties the key edit that has the focus to the rest of the program: it publishes the edit's
 * assignment into the keypanel view's place, answers which resource the focused key names, and
 * moves the view to a requested port. The selection query reads the focused edit directly and does
 * not go through the published place.
 */
#include "keypanel/gui/KeypanelViewSelection.h"

#include "icom/ItemKind.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "ui/Context.h"
#include "ui/Help.h"
#include "ui/ListViewFrame.h"

namespace {

constexpr int kViewKindKeypanel = 0;

bool IsPortListKind(int kind) { return kind == 34 || kind == 38 || kind == 39 || kind == 61 || kind == 76; }

// Controls without a help topic of their own, then rows of like controls
// that share the help of their first control.
constexpr ViewHelpRun kHelpRuns[] = {
    {0, 0, 0}, {1780, 1780, 0}, {2208, 2209, 0}, {2230, 2245, 0}, {2374, 2376, 0},
    {1501, 1516, 1501}, {1517, 1532, 1517}, {2000, 2015, 2000}, {2016, 2031, 2016}, {2032, 2047, 2032},
    {2048, 2063, 2048}, {2064, 2079, 2064}, {2150, 2165, 2150}, {2166, 2181, 2166},
};

} // namespace

void PublishKeypanelKeySelection(const KeyAssn* assignment)
{
    CContext* place = CurrentListViewFrame().ViewContext(kViewKindKeypanel);
    if (!place)
        return;
    place->assnSelected = assignment ? 1 : 0;
    // keyB keeps its former value when no key is selected, so a reader must test assnSelected
    // before using it.
    if (assignment)
        place->keyB = *assignment;
}

int CKeypanelView::GetSelectedResource(int, const CContext& place)
{
    const CKeyAssnEdit* edit = FocusedKeyEdit();
    if (!edit)
        return -1;
    const KeyAssn& assignment = edit->Assignment();
    // The five port list kinds all ask for a port: kind 34 matches an assignment of class Port,
    // while other kinds must equal the class themselves.
    const int kind = IsPortListKind(place.kind) ? int(ItemKind::Port) : place.kind;
    return assignment.assnClass == kind ? assignment.number : -1;
}

void CKeypanelView::SelectResource(int port)
{
    GetViewContext()->item = port;
    OnPrivateMessage(KeypanelMsg::ShowRequestedPort, 1, 0);
    ShowPortChangedMark();
}

int64_t CKeypanelView::MapHelpId(int64_t helpId) { return MapViewControlHelpId(helpId, kHelpRuns); }
