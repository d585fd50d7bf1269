/*
 * Passes help requests to one registered service, holds the shared help cursor flag and maps view
 * control ids to help topics.
 */
#include "ui/Help.h"

#include <atomic>

namespace {
std::atomic<HelpService*> g_help{nullptr};
bool g_contextHelpMode = false; // window thread only
} // namespace

HelpService* SetHelpService(HelpService* help) { return g_help.exchange(help); }

void ShowAppHelp(uint32_t id, HelpCommand command)
{
    // The pointer is loaded once, so the test and the call use the same service even if another is
    // registered in between.
    if (HelpService* help = g_help.load())
        help->ShowHelp(id, command);
}

void SetFrameHelpId(uint32_t id)
{
    if (HelpService* help = g_help.load())
        help->SetFrameHelpId(id);
}

bool ContextHelpMode() { return g_contextHelpMode; }
void SetContextHelpMode(bool on) { g_contextHelpMode = on; }

int64_t MapViewControlHelpId(int64_t helpId, std::span<const ViewHelpRun> runs)
{
    constexpr int64_t kControlPart = 0xFFFF;
    const int control = int(helpId & kControlPart);
    for (const ViewHelpRun& run : runs)
        if (control >= run.first && control <= run.last) {
            // With family 6, id 0x80050010 becomes 0x00060010; with topic 0x20 and no family it
            // becomes 0x80050020.
            if (run.family != 0)
                return int64_t(run.family) << 16 | control;
            return run.topic == 0 ? 0 : (helpId & ~kControlPart) | run.topic;
        }
    return helpId;
}
