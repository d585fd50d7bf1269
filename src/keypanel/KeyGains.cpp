/*
 * Works out whether a key edit has a listening level to show in place of its assignment, and how
 * to show it. ComputeKeyGain first settles the kind and input from the side, the assignment and,
 * for talk keys, what the same key listens to. It then reads the gain, its change state and the
 * user's right from the matching crosspoint or party line source. A return before that point
 * leaves the display read-only.
 */
#include "keypanel/KeyGains.h"

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "icom/XptGainTable.h"
#include "keypanel/AssignmentRules.h"
#include "model/MEROeditDoc.h"

namespace {

constexpr int kDefaultUnityIndex = 6;
constexpr int kFeatureXptGains = 11; // "Port.XPT.Gains"
constexpr int kFeaturePLGains = 12;  // "Port.PL.Gains"

// Listen functions under which a talk key's target is heard at a level.
bool HearsTalkTarget(const KeyAssn& listen)
{
    if (listen.assnClass != ItemKind::SpecialFunction)
        return false;
    switch (listen.number) {
    case 3:
    case 4:
    case 5:
    case 6:
    case SpecialFn::ListenOnly: return true;
    default: return false;
    }
}

} // namespace

int GainUnityIndex(const CXptGainTable& table)
{
    return table.unityIndex == CXptGainTable::kNoIndex ? kDefaultUnityIndex : table.unityIndex;
}

KeyGainDisplay ComputeKeyGain(const CMEROeditDoc& doc, const KeyGainEdit& edit, bool portRestricted,
                              int alphaLength, const CIntercom& icom, const CXptGainTable& table)
{
    KeyGainDisplay display;
    const KeyAssn& a = edit.assignment;
    // Only assignments with intercom number 0 get a level here.
    if (a.intercom != 0)
        return display;
    if (!edit.talk) {
        if (a.assnClass == ItemKind::Port)
            display.kind = GainKind::Crosspoint;
        else if (a.assnClass == ItemKind::PartyLine)
            display.kind = GainKind::PartyLine;
        // The number is stored even for other classes, but the kind then stays None and the
        // function returns before using it.
        display.input = a.number;
    } else {
        const bool anyLevel = (icom.options & IntercomOption::PickupAllTalkLevels) != 0;
        // Talk levels above the first have a gain only when the intercom option makes the key pick
        // up every talk level.
        if (edit.level != 0 && !anyLevel)
            return display;
        // The first listen level decides for a talk edit of any level.
        const KeyAssn listen = doc.GetPortKeyAssn(edit.port, 0, edit.setupPage, edit.key, 0);
        if (a.assnClass == ItemKind::Port && HearsTalkTarget(listen)) {
            display.kind = GainKind::Crosspoint;
            display.input = a.number;
        } else if (a.assnClass == ItemKind::PartyLine && HearsTalkTarget(listen)) {
            display.kind = GainKind::PartyLine;
            display.input = a.number;
        } else if (a.assnClass == ItemKind::IFB && listen.assnClass == ItemKind::SpecialFunction &&
                   listen.number == SpecialFn::ListenOnly) {
            // An IFB is heard through its port, so that port becomes the crosspoint input; port 0
            // leaves the edit without a level.
            display.input = doc.GetIFBPort(a.number);
            if (display.input != 0)
                display.kind = GainKind::Crosspoint;
        }
    }
    if (display.kind == GainKind::None)
        return display;

    bool changed = false;
    bool rightHeld = false;
    if (display.kind == GainKind::Crosspoint) {
        display.gain = doc.GetXptGain(edit.port, display.input);
        // The argument order differs between these calls: the gain is asked for output first, the
        // change state input first.
        changed = doc.IsXptGainChanged(display.input, edit.port) != 0;
        rightHeld = IsAppFeatureAllowed(kFeatureXptGains);
    } else {
        display.gain = doc.GetPartyLineGain(edit.port, display.input);
        changed = doc.IsPartyLineGainChanged(display.input, edit.port) != 0;
        rightHeld = IsAppFeatureAllowed(kFeaturePLGains);
    }
    // A missing right does not make the edit read-only here; it only sets the highlight, which
    // also hides the change mark.
    display.readOnly = false;
    display.rightsHighlight = portRestricted || !rightHeld;
    display.changed = changed && !display.rightsHighlight;
    CSystemAlpha alpha;
    table.GetGainAlpha(display.gain, alpha);
    // Edits of length 6 ask for the length 4 form of the gain's alpha.
    display.text = CodePageToUtf8(alpha.GetText(alphaLength == 6 ? 4 : alphaLength, 0));
    const int unity = GainUnityIndex(table);
    display.twoColourShown = display.gain != unity;
    // A lower index is louder: with unity at 6, index 4 turns the second colour on, 8 turns it
    // off, and 6 shows none.
    display.twoColourOn = display.gain < unity;
    return display;
}
