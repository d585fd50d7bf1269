#pragma once
// The splash screen's decisions: whether it is shown at all, what its timer
// does, and the hidden picture swap of the about and welcome boxes.

#include <string>

class CCommandLineInfoEx;

// Flags of the splash window.
constexpr int kSplashCloseOnInput = 1;   // the first key or button press closes it
constexpr int kSplashSkipCommandLine = 2; // do not look at the command line
constexpr int kSplashCloseWithoutMain = 4; // close when the time is up even without a main window
constexpr int kSplashDisplayMs = 5000;
constexpr int kSplashRetryMs = 100;      // wait step while the main window is not there yet
constexpr int kSplashFlags = kSplashCloseOnInput;
constexpr int kSplashBitmapId = 58;

// "nologo" (exactly that spelling) turns the splash off.
bool IsSplashWanted(const CCommandLineInfoEx& cmdInfo, int flags);

enum class SplashTick { Close, WaitAgain };
// The display time is up: close, unless the main window does not exist yet
// and flag 4 is clear, in which case the timer runs again for 100 ms.
SplashTick OnSplashTimer(int flags, bool mainWindowExists);

// About and welcome: right double-clicks on OK with Z, U and N held count
// up; the third one in a row swaps the picture. A click without the keys
// starts the count again; after the swap more clicks do nothing more.
class PictureSwapCounter {
public:
    // True exactly when this click swaps the picture.
    bool OnRightDoubleClick(bool zunHeld);
    int Count() const { return m_count; }

private:
    int m_count = 0;
};
