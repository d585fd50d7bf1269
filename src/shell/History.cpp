/*
 * Steps back and forward through visited places held on two stacks of contexts. A step pops a
 * place from one stack, writes it into the slot that its view kind keeps in ViewContexts, and puts
 * the place just left on the other stack, so that the opposite step can return to it. The caller
 * then switches views from the returned Step.
 */
#include "shell/History.h"

#include "shell/ViewTable.h"

bool IsViewlessKind(int viewKind)
{
    switch (viewKind) {
    case 6: case 8: case 11: case 14: case 15: case 22: case 29:
        return true;
    default:
        // Kinds such as -1 and 42 also count as viewless, which keeps Of from indexing outside
        // m_contexts.
        return viewKind < 0 || viewKind >= kViewKindCount;
    }
}

ViewContexts::ViewContexts()
{
    for (int kind = 0; kind < kViewKindCount; ++kind) {
        m_contexts[size_t(kind)].viewKind = kind;
        if (const int listed = ListedItemKindOf(kind); listed >= 0)
            m_contexts[size_t(kind)].kind = listed;
    }
}

CContext* ViewContexts::Of(int viewKind)
{
    // The splash view and the kinds without a view have no place of their
    // own; the two alpha views share one, as do the two gain views.
    if (IsViewlessKind(viewKind) || viewKind == kViewKindSplashPlace)
        return nullptr;
    if (viewKind == 13)
        viewKind = 12;
    else if (viewKind == 24)
        viewKind = 23;
    return &m_contexts[size_t(viewKind)];
}

void NavigationHistory::PushHistory(const CContext& place)
{
    // Only the newest entry is compared, so A, B, A stays three entries. A repeat also leaves the
    // forward stack alone.
    const CContext* newest = m_back.GetHead();
    if (newest && newest->IsSamePlace(place))
        return;
    m_back.Push(std::make_unique<CContext>(place));
    m_forward.DeleteAll();
}

std::unique_ptr<NavigationHistory::Step> NavigationHistory::GoBack(ViewContexts& contexts, int currentViewKind)
{
    return Go(m_back, m_forward, contexts, currentViewKind);
}

std::unique_ptr<NavigationHistory::Step> NavigationHistory::GoForward(ViewContexts& contexts, int currentViewKind)
{
    return Go(m_forward, m_back, contexts, currentViewKind);
}

std::unique_ptr<NavigationHistory::Step> NavigationHistory::Go(CStack<CContext>& source, CStack<CContext>& destination,
                                                               ViewContexts& contexts, int currentViewKind)
{
    std::unique_ptr<CContext> place = source.Pop();
    if (!place)
        return nullptr;
    return std::make_unique<Step>(NavigateTo(std::move(place), destination, contexts, currentViewKind));
}

NavigationHistory::Step NavigationHistory::NavigateTo(std::unique_ptr<CContext> place, CStack<CContext>& destination,
                                                      ViewContexts& contexts, int currentViewKind)
{
    // Copied before the target slot is written, since both view kinds may use the same slot.
    CContext current;
    if (const CContext* own = contexts.Of(currentViewKind))
        current = *own;
    const Step step{place->viewKind, place->kind};
    if (CContext* target = contexts.Of(place->viewKind))
        *target = *place;
    // The popped object is reused for the place being left, so step and this comparison must be
    // taken before the overwrite.
    const bool samePlace = place->IsSamePlace(current);
    *place = current;
    const CContext* newest = destination.GetHead();
    if (!samePlace && !(newest && newest->IsSamePlace(current)))
        destination.Push(std::move(place));
    return step;
}

void NavigationHistory::ClearHistory()
{
    m_forward.DeleteAll();
    m_back.DeleteAll();
}
