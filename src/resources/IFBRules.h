#pragma once
// What the IFB list and the IFB dialog share: the intercom features they
// follow, their texts, and the output port's gain as both show it.

#include <string>

class CIntercom;

namespace IFBStr {
constexpr int kTitle = 4021;
constexpr int kCancelOne = 4092;
constexpr int kCancelAll = 4109;
constexpr int kIncomplete = 4074;
constexpr int kGain = 4302;
constexpr int kDim = 4442;
constexpr int kBadInput = 4521;
constexpr int kListen = 4629;
constexpr int kTone = 4630;
constexpr int kEnabled = 4689;
constexpr int kYes = 4690;
constexpr int kNo = 4691;
constexpr int kLocal = 4692;
constexpr int kTrunk = 4693;
constexpr int kProgram = 4694;
constexpr int kMute = 4726;
} // namespace IFBStr

namespace IFBRules {
constexpr int kCapDim = 21;
constexpr int kCapListenSource = 44;
constexpr int kCapTrunkInspect = 47;

// The family without slots and without trunk inspection scrolls in one box.
bool SingleScrollBox(const CIntercom& icom);
// An output port's gain: "%+5.1f dB" of its output trim byte against the
// zero point the preferences choose.
std::string OutputGainText(int trimOut);
// The same with marker 1 above 0 dB and 2 below.
std::string OutputGainCell(int trimOut);
} // namespace IFBRules
