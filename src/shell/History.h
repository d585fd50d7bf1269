#pragma once
// Go Back and Go Forward: the places the user came from, newest first, at
// most 20 each, and the per-view-kind places the views keep.

#include <array>
#include <memory>

#include "ui/Context.h"
#include "ui/Stack.h"

constexpr int kViewKindCount = 42;
// The splash view: shown first, never a place to go back to.
constexpr int kViewKindSplashPlace = 17;
// View kinds that have no view of their own.
bool IsViewlessKind(int viewKind);

// One place per view kind (the view's own context).
class ViewContexts {
public:
    ViewContexts();
    // nullptr for kinds outside 0..41, the kinds without a view and the
    // splash view; 12 and 13 share one place, as do 23 and 24.
    CContext* Of(int viewKind);

private:
    std::array<CContext, kViewKindCount> m_contexts;
};

class NavigationHistory {
public:
    // Records a place in the back stack unless it is the newest one there;
    // going somewhere new forgets the forward stack.
    void PushHistory(const CContext& place);

    // Where to switch after a step: the view kind and the item passed to it.
    struct Step {
        int viewKind;
        int item;
    };
    // Takes the newest place from the back (forward) stack, stores it in
    // its view kind's context, keeps the current place on the other stack
    // and answers where to switch; nothing when the stack is empty.
    std::unique_ptr<Step> GoBack(ViewContexts& contexts, int currentViewKind);
    std::unique_ptr<Step> GoForward(ViewContexts& contexts, int currentViewKind);
    // Goes to place, keeping the current place on destination.
    Step NavigateTo(std::unique_ptr<CContext> place, CStack<CContext>& destination, ViewContexts& contexts,
                    int currentViewKind);
    void ClearHistory();

    CStack<CContext>& Back() { return m_back; }
    CStack<CContext>& Forward() { return m_forward; }

private:
    std::unique_ptr<Step> Go(CStack<CContext>& source, CStack<CContext>& destination, ViewContexts& contexts,
                             int currentViewKind);
    CStack<CContext> m_back;
    CStack<CContext> m_forward;
};
