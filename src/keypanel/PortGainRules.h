#pragma once
// The rules of the keypanel's gains dialog that need no window: which input
// port or party line a key presets, the choice remembered between openings,
// and the reset of a port's listen gains.

#include "icom/KeyAssn.h"

class CMEROeditDoc;
class CIntercom;

namespace PortGainRules {

constexpr int kPointToPoint = 38; // crosspoint gains of an output port
constexpr int kPartyLine = 39;    // party line gains of an output port

// What the dialog edits: the input port, the party line, and which gain the
// operator worked on last.
struct GainChoice {
    int inputPort = 1;
    int partyLine = 1;
    int kind = kPointToPoint;
};

// The choice of the run, kept between openings of the dialog.
GainChoice& RememberedGainChoice();

// Presets the choice from the assignment of the key the operator is on.
// assignment is the key's own; for a listen key firstTalk is the same key's
// talk assignment of the first level (used under the listen functions that
// hear what the key talks to).
void PresetFromKey(GainChoice& choice, const KeyAssn& assignment, bool listenKey, const KeyAssn& firstTalk);

// The index written before unity so that an entry already at unity still
// takes its changed mark: the one below unity, or the one above when unity
// is the first index.
int ResetStepIndex(int unity);

// Sets every crosspoint gain of the output port (inputs 1..port count) to
// unity as user edits, each marked changed.
void ResetPointToPointGains(CMEROeditDoc& doc, int outputPort, int unity);
// Sets every party line gain the port's array holds (1..party line count)
// to unity, each marked changed and the array marked modified.
void ResetPartyLineGains(CMEROeditDoc& doc, int outputPort, int unity);

} // namespace PortGainRules
