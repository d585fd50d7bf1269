#pragma once
// The rules the level views (crosspoint and party line gains, trims, VOX)
// share: how a spinner press or a set value becomes a stored level, and the
// texts and colour markers of their cells.

#include <string>

class CIntercom;

namespace GainViewRules {

// Marker characters of the list cells.
constexpr char kMarkerGood = '\x01';
constexpr char kMarkerBad = '\x02';

// The step of a spinner press: the upper half (upper true) raises the
// loudness. Where a lower value is louder (gain table indexes) the view's
// sense is 1 and the upper half steps by -1.
int SpinnerStep(bool upper, int sense);
// The level a set or a step stores: value, or current + value when
// relative, clamped to min..max in signed arithmetic.
int NewLevel(int current, int value, bool relative, int min, int max);

// The level that means 0 dB for the family: 195 on the VIRN family
// (capability 20), 192 otherwise.
int NominalTrimUnity(const CIntercom& icom);
// "%+5.1f dB" of (raw - unity) x 0.5.
std::string FormatTrimDb(int raw, int unity);
// The cell of one trim: marker 1 above 0 dB, 2 below, then the text.
std::string TrimCell(int raw, int unity);

// VOX: the threshold's dB text, the hold time's seconds text, and the
// ranges a set or a step is clamped into.
constexpr int kVoxThresholdMin = 3;
constexpr int kVoxThresholdMax = 255;
constexpr int kVoxHoldMin = 2;
constexpr int kVoxHoldMax = 125;
std::string FormatVoxThreshold(int threshold);
std::string FormatVoxHold(int holdTime);
int ClampVoxThreshold(int value);
int ClampVoxHold(int value);

} // namespace GainViewRules
