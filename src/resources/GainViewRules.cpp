/*
 * Computes levels and cell texts from plain numbers and keeps no state. Steps from SpinnerStep
 * suit the relative form of NewLevel, and TrimCell puts a marker before the text of FormatTrimDb.
 */
#include "resources/GainViewRules.h"

#include <algorithm>
#include <cstdio>

#include "icom/Intercom.h"

namespace GainViewRules {

namespace {

constexpr int kCapVirnFamily = 20;
constexpr int kVirnUnity = 195;
constexpr int kMeroUnity = 192;

std::string Format(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

int SpinnerStep(bool upper, int sense) { return (upper ? 1 : 0) == sense ? -1 : +1; }

int NewLevel(int current, int value, bool relative, int min, int max)
{
    const int level = relative ? current + value : value;
    // std::clamp requires its lower bound not to exceed the upper one, so a max below min is
    // raised to min, which then is the result.
    return std::clamp(level, min, std::max(min, max));
}

int NominalTrimUnity(const CIntercom& icom) { return icom.HasCapability(kCapVirnFamily) ? kVirnUnity : kMeroUnity; }

// Half a dB per step: raw 200 with unity 195 gives +2.5 dB.
std::string FormatTrimDb(int raw, int unity) { return Format("%+5.1f dB", (raw - unity) * 0.5); }

std::string TrimCell(int raw, int unity)
{
    std::string cell;
    if (raw > unity)
        cell += kMarkerGood;
    else if (raw < unity)
        cell += kMarkerBad;
    return cell + FormatTrimDb(raw, unity);
}

// 255 is 0 dB and the lowest threshold, 3, is -126.0 dB.
std::string FormatVoxThreshold(int threshold) { return Format("%+5.1f dB", (threshold - 255) * 0.5); }

// The value counts tenths of a second, so 125 reads 12.5 s.
std::string FormatVoxHold(int holdTime) { return Format("%3.1f s", holdTime / 10.0); }

int ClampVoxThreshold(int value) { return std::clamp(value, kVoxThresholdMin, kVoxThresholdMax); }

int ClampVoxHold(int value) { return std::clamp(value, kVoxHoldMin, kVoxHoldMax); }

} // namespace GainViewRules
