/*
 * Decides from flags, the command line and counted clicks whether the splash shows, when it closes
 * and when the picture swaps.
 */
#include "shell/SplashRules.h"

#include "shell/CommandLine.h"

bool IsSplashWanted(const CCommandLineInfoEx& cmdInfo, int flags)
{
    if (flags & kSplashSkipCommandLine)
        return true;
    return !IsNoLogoRequested(cmdInfo);
}

SplashTick OnSplashTimer(int flags, bool mainWindowExists)
{
    if (!(flags & kSplashCloseWithoutMain) && !mainWindowExists)
        return SplashTick::WaitAgain;
    return SplashTick::Close;
}

bool PictureSwapCounter::OnRightDoubleClick(bool zunHeld)
{
    if (!zunHeld) {
        m_count = 0;
        return false;
    }
    ++m_count;
    // Equality keeps the fourth and later clicks from swapping again.
    return m_count == 3;
}
