/*
 * Turns a key's assignment into the gain choice and puts a port's listen gains back to unity. The
 * choice is one static object, so a preset that changes only some fields leaves the others from
 * the last opening. Both resets write each entry twice, first a neighbouring step and then unity.
 */
#include "keypanel/PortGainRules.h"

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/XptGainTable.h"
#include "model/MEROeditDoc.h"
#include "model/PortVolumeArray.h"

namespace PortGainRules {

namespace {

// Listen functions under which the key hears what it talks to.
bool HearsTalkTarget(uint16_t function)
{
    switch (function) {
    case 3: // AF
    case 4: // AL
    case 5: // AR
    case 6: // AM
    case 8: // AT
        return true;
    default: return false;
    }
}

} // namespace

GainChoice& RememberedGainChoice()
{
    static GainChoice choice;
    return choice;
}

void PresetFromKey(GainChoice& choice, const KeyAssn& assignment, bool listenKey, const KeyAssn& firstTalk)
{
    KeyAssn x = assignment;
    if (listenKey && x.intercom == 0 && x.assnClass == ItemKind::SpecialFunction) {
        if (!HearsTalkTarget(x.number)) {
            choice.inputPort = 1;
            choice.kind = kPointToPoint;
            return;
        }
        // The talk assignment now passes the same tests below, so a talk key that holds a special
        // function or number 0 also ends at input port 1.
        x = firstTalk;
    }
    if (x.assnClass == ItemKind::SpecialFunction || x.number == 0) {
        choice.inputPort = 1;
        choice.kind = kPointToPoint;
        return;
    }
    // An assignment with a nonzero intercom leaves the remembered choice as it was.
    if (x.intercom != 0)
        return;
    if (x.assnClass == ItemKind::Port) {
        choice.inputPort = x.number;
        choice.kind = kPointToPoint;
    } else if (x.assnClass == ItemKind::PartyLine) {
        choice.partyLine = x.number;
        choice.kind = kPartyLine;
    }
}

// The result always differs from unity: 5 gives 4, 0 gives 1.
int ResetStepIndex(int unity) { return unity > 0 ? unity - 1 : unity + 1; }

void ResetPointToPointGains(CMEROeditDoc& doc, int outputPort, int unity)
{
    const int ports = CIntercom::Current().numPorts;
    if (outputPort < 1 || outputPort > ports)
        return;
    const int step = ResetStepIndex(unity);
    for (int input = 1; input <= ports; ++input) {
        doc.SetXptGain(outputPort, step, input, 1);
        doc.SetXptGain(outputPort, unity, input, 1);
    }
}

void ResetPartyLineGains(CMEROeditDoc& doc, int outputPort, int unity)
{
    const CIntercom& icom = CIntercom::Current();
    CPortVolumeArray* gains = doc.m_partyLineGains.Get(outputPort);
    if (!gains || outputPort < 1 || outputPort > icom.numPorts)
        return;
    const int step = ResetStepIndex(unity);
    // Lines count from 1, and the smaller of the intercom's line count and the array's size ends
    // the loop.
    for (int line = 1; line <= icom.numPartyLines && line <= gains->GetSize(); ++line) {
        // SetLevel marks only a real change, so the step forces the mark.
        gains->SetLevel(line, uint8_t(step), 1);
        gains->SetLevel(line, uint8_t(unity), 1);
    }
}

} // namespace PortGainRules
