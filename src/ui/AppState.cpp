/*
 * Keeps one unowned pointer to the application's state source; with none registered, the questions
 * answer false and cancelling does nothing. A source must be unregistered before it is destroyed.
 */
#include "ui/AppState.h"

#include <atomic>

namespace {
std::atomic<AppStateSource*> g_source{nullptr};
} // namespace

AppStateSource* SetAppStateSource(AppStateSource* source) { return g_source.exchange(source); }

bool IsViewOrServerState()
{
    const AppStateSource* s = g_source.load();
    return s && (s->IsViewState() || s->IsServerState());
}

bool IsServerState()
{
    const AppStateSource* s = g_source.load();
    return s && s->IsServerState();
}

void CancelAssignmentStamp()
{
    if (AppStateSource* s = g_source.load())
        s->CancelAssignmentStamp();
}
