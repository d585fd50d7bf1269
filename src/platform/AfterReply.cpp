#include "platform/AfterReply.h"

#include <deque>
#include <utility>

namespace {

// Reply handlings under way on this thread (a wait inside a handling may
// start another).
thread_local int t_handlings = 0;

// The window thread's kept work and its notifier.
std::deque<std::function<void()>> g_kept;
AfterReplyNotifier g_notifier;
// A run of the kept work has been asked for and has not started yet.
bool g_runAsked = false;
// Kept work is being done: a box it shows runs a loop of its own, and the
// work behind it waits until that box is answered.
bool g_running = false;

void AskForRun()
{
    if (g_runAsked || g_kept.empty() || !g_notifier)
        return;
    g_runAsked = true;
    g_notifier();
}

} // namespace

ReplyHandlingMark::ReplyHandlingMark() { ++t_handlings; }

ReplyHandlingMark::~ReplyHandlingMark()
{
    if (--t_handlings > 0)
        return;
    // A run asked for while the handling lasted may have come (inside a box
    // the handling showed) and found it still under way.
    if (g_notifier)
        AskForRun();
    else
        RunKeptAfterReplyWork();
}

bool IsHandlingReply() { return t_handlings > 0; }

void RunAfterReplyHandling(std::function<void()> work)
{
    if (!work)
        return;
    if (t_handlings == 0) {
        work();
        return;
    }
    g_kept.push_back(std::move(work));
    AskForRun();
}

void RunKeptAfterReplyWork()
{
    // Inside the loop of a box the kept work shows, the replies handled
    // there keep more work behind it; that work is done, in its order, once
    // the box is answered, by the run that showed the box. The run asked
    // for stays asked for until then: nothing more need be posted.
    if (g_running)
        return;
    g_runAsked = false;
    g_running = true;
    while (t_handlings == 0 && !g_kept.empty()) {
        std::function<void()> work = std::move(g_kept.front());
        g_kept.pop_front();
        work();
    }
    g_running = false;
    // Asked for while the work was done (and taken by this run).
    g_runAsked = false;
}

void DropKeptAfterReplyWork()
{
    g_kept.clear();
    g_runAsked = false;
}

size_t KeptAfterReplyWorkCount() { return g_kept.size(); }

AfterReplyNotifier SetAfterReplyNotifier(AfterReplyNotifier notifier)
{
    // The new notifier has been asked for nothing yet.
    g_runAsked = false;
    return std::exchange(g_notifier, std::move(notifier));
}
