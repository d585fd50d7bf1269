/*
 * Decides what an edit of one panel key may store, and carries out the stores. Typed text goes
 * through ResolveKeyText, which has ParseKeyText match it to an item and check the key's rules,
 * then settles shared alphas and user rights. A picked or dropped item goes through
 * CheckApplyAssignment, which runs the item's own alpha through ParseKeyText. These checks only
 * report an outcome; the document changes in StoreKeyAssignment, which also drops a DIM that no
 * longer fits, and in EmptyMovedKey.
 */
#include "keypanel/AssignmentRules.h"

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelStrings.h"
#include "model/MEROeditDoc.h"

namespace {

// Talk levels a key holds whatever the intercom uses.
constexpr int kKeyTalkLevels = 4;

RuleVerdict Refuse(int messageId) { return {false, messageId}; }

bool IsClass(const KeyAssn& assn, int kind) { return assn.assnClass == kind; }

} // namespace

// The two sides have opposite defaults: on the talk side a function is refused unless a case
// admits it, while on the listen side unlisted numbers, the empty function among them, are
// accepted. A new function number therefore needs a talk case before it can go on a talk key.
RuleVerdict CheckSpecialFunctionOnKey(int function, bool talk, int key, int level, const KeyAssn& levelZeroTalk,
                                      const CIntercom& icom)
{
    const bool ppl = icom.HasCapability(KpCapability::PplFunctions);
    if (talk) {
        switch (function) {
        case SpecialFn::Empty: return {};
        case SpecialFn::AllCall:
            // The first talk level only, and never on the first key.
            if (level != 0)
                return Refuse(KpStr::AcOnlyLevelOne);
            return key == 0 ? Refuse(KpStr::AcNotOnKeyOne) : RuleVerdict{};
        case SpecialFn::Dim: {
            // A DIM on the second level dims what the first level talks to.
            const bool lists = icom.HasCapability(KpCapability::DimWithSpecialList);
            // With a port at level 0, a DIM at level 1 passes. With a special list there it passes
            // only if the intercom has the capability, and the refusal message mentions lists only
            // in that case.
            const bool dimmable = IsClass(levelZeroTalk, ItemKind::Port) ||
                                  (lists && IsClass(levelZeroTalk, ItemKind::SpecialList));
            if (level == 1 && dimmable)
                return {};
            return Refuse(lists ? KpStr::DimNeedsPortOrListOnLevelOne : KpStr::DimNeedsPortOnLevelOne);
        }
        case SpecialFn::Ppl:
        case SpecialFn::Ppli: return ppl ? RuleVerdict{} : Refuse(KpStr::NotSystemAlpha);
        default: return Refuse(KpStr::TalkKeyInvalid);
        }
    }
    switch (function) {
    case SpecialFn::AllCall: return Refuse(KpStr::AcOnlyLevelOne);
    case SpecialFn::Dim: return Refuse(KpStr::DimNeedsPortOnLevelOne);
    case SpecialFn::Ppl:
    case SpecialFn::Ppli: return Refuse(ppl ? KpStr::PplTalkOnly : KpStr::NotSystemAlpha);
    case SpecialFn::ListenOnly:
        return icom.HasCapability(KpCapability::ListenFunction8) ? RuleVerdict{} : Refuse(KpStr::NotSystemAlpha);
    default: return {};
    }
}

std::string UpperCaseTyped(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

std::string FitKeyText(std::string_view text, int width)
{
    // A negative width counts as 0 and gives an empty string. With width 4, "AB" gains two blanks
    // and "ABCDE" becomes "ABCD".
    std::string out(text.substr(0, size_t(std::max(width, 0))));
    out.resize(size_t(std::max(width, 0)), ' ');
    return out;
}

ParseOutcome ParseKeyText(const CMEROeditDoc& doc, const std::string& text, const KeyTextTarget& target,
                          const CIntercom& icom)
{
    ParseOutcome outcome;
    // These refusals leave messageId at 0, so the caller has no message to show.
    if (target.locked || !target.keypanelViewCurrent || target.readOnly)
        return outcome;
    if (target.labelMode) {
        outcome.accepted = true;
        return outcome;
    }
    const std::string fitted = FitKeyText(text, target.alphaLength);
    KeyAssn match;
    if (!doc.FindItemByAlpha(fitted, match, outcome.allMatrices ? 1 : 0, target.alphaVariant, target.alphaLength)) {
        // Blank text that matches no item clears the key: it yields the empty assignment, whereas
        // other unmatched text is refused.
        if (fitted.find_first_not_of(' ') == std::string::npos) {
            outcome.accepted = true;
            outcome.assignment = KeyAssn::Empty();
        } else if (!target.quiet) {
            outcome.messageId = KpStr::NotSystemAlpha;
        }
        return outcome;
    }
    if (match.assnClass == ItemKind::SpecialFunction) {
        // Level 0 is read whatever level is being edited, because the DIM rule depends on what the
        // first level talks to.
        const KeyAssn levelZeroTalk = doc.GetPortKeyAssn(target.port, 1, target.setupPage, target.key, 0);
        const RuleVerdict verdict =
            CheckSpecialFunctionOnKey(match.number, target.talk, target.key, target.level, levelZeroTalk, icom);
        if (!verdict.accepted) {
            outcome.messageId = target.quiet ? 0 : verdict.messageId;
            return outcome;
        }
    }
    outcome.accepted = true;
    outcome.assignment = match;
    return outcome;
}

ResolveOutcome ResolveKeyText(const CMEROeditDoc& doc, const std::string& typed, const KeyTextTarget& target,
                              const KeyAssn& current, bool strict, const AssignmentChooser& choose,
                              const CIntercom& icom)
{
    ResolveOutcome outcome;
    // Starting from the present assignment lets a refused or restricted entry leave the edit
    // showing what it had.
    outcome.assignment = current;
    // Labels are 8 characters wide whatever the alpha length. Outside label mode ParseKeyText fits
    // the text again to the same width, which changes nothing.
    const std::string fitted = FitKeyText(typed, target.labelMode ? 8 : target.alphaLength);
    const ParseOutcome parsed = ParseKeyText(doc, fitted, target, icom);
    if (!parsed.accepted) {
        outcome.result = false;
        outcome.messageId = parsed.messageId;
        return outcome;
    }
    if (target.labelMode) {
        outcome.commit = true;
        outcome.labelText = fitted;
        return outcome;
    }
    const UserRights& rights = CurrentRights();
    KeyAssn chosen = parsed.assignment;
    std::vector<KeyAssn> matches;
    doc.FindItemsByAlpha(target.alphaVariant, fitted, matches, parsed.allMatrices ? 1 : 0, target.alphaLength);
    if (matches.size() > 1 && choose) {
        // A restricted pick is ignored; dismissing keeps the first match.
        if (const std::optional<KeyAssn> pick = choose(matches); pick && !rights.IsAssignmentRestricted(*pick, strict))
            chosen = *pick;
    }
    // The final choice is checked again because the first match, kept after a dismissed or ignored
    // pick, may itself be restricted. Here result stays true, so unlike a failed parse this does
    // not hold the focus.
    if (rights.IsAssignmentRestricted(chosen, strict)) {
        outcome.restricted = true;
        return outcome;
    }
    outcome.commit = true;
    outcome.assignment = chosen;
    return outcome;
}

ApplyOutcome CheckApplyAssignment(const CMEROeditDoc& doc, const KeyAssn& offered, const KeyTextTarget& target,
                                  bool strict, int alphaSet, const CIntercom& icom)
{
    ApplyOutcome outcome;
    if (offered.IsEmpty() && !MayAssignEmptyFunction())
        return outcome;
    CSystemAlpha alpha;
    doc.GetItemAlpha(offered.intercom, offered.number, offered.assnClass, target.alphaVariant, alpha);
    // Going through the same path as typing applies the lock, read-only and special function rules
    // alike. Only the verdict is used; the matched assignment is dropped.
    const ParseOutcome parsed = ParseKeyText(doc, alpha.GetText(target.alphaLength, alphaSet).RawBytes(), target, icom);
    if (!parsed.accepted) {
        outcome.messageId = parsed.messageId;
        return outcome;
    }
    // Typing refuses an item the user may not use; a pick, fill or drop must
    // not carry one past that right either.
    if (!target.labelMode && CurrentRights().IsAssignmentRestricted(offered, strict)) {
        outcome.restricted = !target.quiet;
        return outcome;
    }
    outcome.taken = true;
    return outcome;
}

bool MayAssignEmptyFunction() { return IsAppFeatureAllowed(KpFeature::AssignEmptyFunction); }

bool ClearsDimOnSecondLevel(const KeyAssn& newFirstLevel, const KeyAssn& secondLevel, const CIntercom& icom)
{
    const bool isDim = IsClass(secondLevel, ItemKind::SpecialFunction) && secondLevel.number == SpecialFn::Dim;
    if (!isDim)
        return false;
    if (IsClass(newFirstLevel, ItemKind::Port))
        return false;
    return !(icom.HasCapability(KpCapability::DimWithSpecialList) && IsClass(newFirstLevel, ItemKind::SpecialList));
}

int StoreKeyAssignment(CMEROeditDoc& doc, const KeyTextTarget& target, const KeyAssn& assignment,
                       const CIntercom& icom)
{
    const int talk = target.talk ? 1 : 0;
    const int changed =
        doc.SetKeyAssignment(target.key, 1, assignment, target.port, target.setupPage, target.level, talk);
    // The second level is examined after the first is stored, and only where the intercom has one.
    // Replacing a port by a party line, for example, empties a DIM at level 1. That extra store
    // does not enter the return value, which reports the first store alone.
    if (target.talk && target.level == 0 && icom.talkLevels > 1) {
        const KeyAssn second = doc.GetPortKeyAssn(target.port, 1, target.setupPage, target.key, 1);
        if (ClearsDimOnSecondLevel(assignment, second, icom))
            doc.SetKeyAssignment(target.key, 1, KeyAssn::Empty(), target.port, target.setupPage, 1, 1);
    }
    return changed;
}

bool EmptyMovedKey(CMEROeditDoc& doc, const KeyTextTarget& source)
{
    if (source.labelMode) {
        doc.SetPortKeyLabel(1, std::string(8, ' '), source.port, 0, source.setupPage, source.key);
        return true;
    }
    if (!MayAssignEmptyFunction())
        return false;
    const int talk = source.talk ? 1 : 0;
    // A talk key moved from level 1 is emptied at levels 1, 2 and 3, a listen key at its own level
    // only. The bound is the fixed four levels, not the intercom's talk level count.
    const int lastLevel = source.talk ? kKeyTalkLevels - 1 : source.level;
    for (int level = source.level; level <= lastLevel; ++level)
        doc.SetKeyAssignment(source.key, 1, KeyAssn::Empty(), source.port, source.setupPage, level, talk);
    return true;
}

FillOutcome FillKeyRow(int start, int direction, const std::function<FillSlotState(int slot)>& state,
                       const std::function<bool(int slot)>& apply)
{
    FillOutcome outcome;
    const int step = direction < 0 ? -1 : 1;
    for (int slot = start; slot >= 0 && slot < kKeySlots; slot += step) {
        const FillSlotState s = state(slot);
        // A hidden or disabled slot ends the run, while a read-only one is passed over and counts
        // neither as taken nor as failed. Going right from slot 13 with slot 14 read-only, slots
        // 13 and 15 are offered.
        if (!s.visible || !s.enabled)
            break;
        if (s.readOnly)
            continue;
        if (apply(slot))
            ++outcome.taken;
        else
            ++outcome.failed;
    }
    outcome.keepUndo = outcome.taken > 0;
    outcome.messageId = outcome.failed > 0 ? KpStr::MultipleDropsDenied : 0;
    return outcome;
}
