#pragma once
// String numbers of the crosspoint, gain, trim and VOX views and of the
// crosspoint inspection dialog, with their texts in one table.

#include <string>

namespace GvStr {
constexpr int XptTitle = 4031;        // "Crosspoint Status"
constexpr int XptGainsTitle = 4032;   // "Crosspoint Gains"
constexpr int PLGainsTitle = 4036;    // "Party Line Gains"
constexpr int TrimTitle = 4023;       // "Input/Output Gains"
constexpr int VoxTitle = 5369;        // "Vox Settings"
constexpr int XptCancel = 4099;
constexpr int XptCancelAll = 4115;
constexpr int XptGainCancel = 4103;
constexpr int XptGainCancelAll = 4119;
constexpr int PLGainCancel = 4104;
constexpr int PLGainCancelAll = 4120;
constexpr int TrimCancel = 4101;
constexpr int TrimCancelAll = 4117;
constexpr int VoxCancel = 5370;
constexpr int VoxCancelAll = 5371;
constexpr int UndoPaste = 4717;
constexpr int TrimRealTime1 = 4719;
constexpr int AbortChanges = 4720;
constexpr int TrimRealTime2 = 4721;
constexpr int Mute = 4726;
constexpr int PrintTalking = 4727;
constexpr int PrintListening = 4728;
constexpr int PLHeading = 4432;
constexpr int StatusInspecting = 4845;
constexpr int StatusDone = 4846;
constexpr int StatusFailed = 4847;
constexpr int StatusBlank = 4848;
constexpr int InspectDetails = 4891;
constexpr int VoxRealTime1 = 5372;
constexpr int VoxRealTime2 = 5373;
constexpr int VoxNotSupported = 5385; // %1 the port number
} // namespace GvStr

// The question asked before vox is switched on for a port whose card cannot
// switch by voice: the VOX view, the UPL editor and the keypanel sheet ask it.
std::string VoxNotSupportedQuestion(int port);
