#pragma once
// What a keypanel key edit decides when the user types an alpha, applies a
// picked or dropped assignment, clears a key or moves it away: which item
// the text names, whether the key may take it, what the user is told, and
// what is stored. The edit control asks these rules and draws the outcome.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "icom/KeyAssn.h"

class CIntercom;
class CMEROeditDoc;

// Special function numbers the key rules name.
namespace SpecialFn {
constexpr int Empty = 1;
constexpr int AllCall = 2;
constexpr int Dim = 7;
constexpr int ListenOnly = 8;
constexpr int Ppl = 9;
constexpr int Ppli = 10;
} // namespace SpecialFn

// Rights the key edits ask by feature number.
namespace KpFeature {
constexpr int AssignEmptyFunction = 0; // "SF.NULL.Assign"
} // namespace KpFeature

// Accepted, or refused with the string number of its message.
struct RuleVerdict {
    bool accepted = true;
    int messageId = 0;
    friend bool operator==(const RuleVerdict&, const RuleVerdict&) = default;
};

// A special function on a key: talk or listen side, key 0-15 of its page,
// level from 0; levelZeroTalk is the key's talk assignment at level 0.
RuleVerdict CheckSpecialFunctionOnKey(int function, bool talk, int key, int level, const KeyAssn& levelZeroTalk,
                                      const CIntercom& icom);

// Typed letters as the key edits hold them (ASCII upper case).
std::string UpperCaseTyped(std::string_view text);
// Cut or padded with blanks to width characters.
std::string FitKeyText(std::string_view text, int width);

// The key a key edit addresses and the state that governs its typing.
struct KeyTextTarget {
    int port = 1; // 1-based
    int setupPage = 0;
    int key = 0;
    int level = 0;
    bool talk = false;
    bool labelMode = false;
    int alphaLength = 4;
    int alphaVariant = 0;
    bool locked = false;
    bool readOnly = false;
    bool keypanelViewCurrent = true; // the frame shows the keypanel view
    bool quiet = false;              // a fill: no message boxes
};

// The text resolved against the intercom's items and the key's rules.
struct ParseOutcome {
    bool accepted = false;
    KeyAssn assignment = KeyAssn::Cleared(); // the match, when accepted outside label mode
    int messageId = 0;                       // the refusal's message (0: none to show)
    bool allMatrices = true;                 // trunked intercoms are searched too
};
ParseOutcome ParseKeyText(const CMEROeditDoc& doc, const std::string& text, const KeyTextTarget& target,
                          const CIntercom& icom);

// Picks one of several items sharing an alpha (the choice pop-up); nothing
// when the user dismissed it.
using AssignmentChooser = std::function<std::optional<KeyAssn>(const std::vector<KeyAssn>& candidates)>;

// The end of typing into a key edit.
struct ResolveOutcome {
    bool result = true;      // false: refused, the edit keeps the focus
    bool commit = false;     // store `assignment` (or `labelText`) with an undo entry
    KeyAssn assignment;      // what the edit shows afterwards
    std::string labelText;   // label mode: the label to store
    int messageId = 0;       // a refusal's message to show
    bool restricted = false; // report kAssignmentRestrictedText as error kind 7
};
ResolveOutcome ResolveKeyText(const CMEROeditDoc& doc, const std::string& typed, const KeyTextTarget& target,
                              const KeyAssn& current, bool strict, const AssignmentChooser& choose,
                              const CIntercom& icom);

// A picked, filled or dropped assignment offered to a key edit.
struct ApplyOutcome {
    bool taken = false;
    int messageId = 0;       // a refusal's message to show
    bool restricted = false; // report kAssignmentRestrictedText as error kind 7
};
// Refuses the empty assignment without "SF.NULL.Assign", an assignment the
// key's rules refuse, and one the user may not use (strict: the control's
// strict flag); a quiet target shows nothing.
ApplyOutcome CheckApplyAssignment(const CMEROeditDoc& doc, const KeyAssn& offered, const KeyTextTarget& target,
                                  bool strict, int alphaSet, const CIntercom& icom);

// Whether the user may put the empty special function on a key.
bool MayAssignEmptyFunction();

// Whether storing newFirstLevel on a talk key's first level clears the DIM
// on its second: only a port, or with capability 62 a special list, keeps it.
bool ClearsDimOnSecondLevel(const KeyAssn& newFirstLevel, const KeyAssn& secondLevel, const CIntercom& icom);

// Stores an assignment on a key as a user edit, with the DIM rule above for
// a talk key's first level. 1 when the key changed.
int StoreKeyAssignment(CMEROeditDoc& doc, const KeyTextTarget& target, const KeyAssn& assignment,
                       const CIntercom& icom);

// Empties the key an assignment was dragged away from: a label edit's label,
// the listen key at its level, a talk key at its level and every talk level
// above it up to the fourth. An assignment stays when the user may not
// assign the empty function (false).
bool EmptyMovedKey(CMEROeditDoc& doc, const KeyTextTarget& source);

// A fill (Ctrl+Shift or Ctrl+Alt click in pick mode): the row of 16 key edits
// from start, one slot at a time in direction (+1 or -1), up to the row's end
// or the first hidden or disabled edit; read-only edits are skipped, and
// apply offers the held assignment to each other one (a refusal counts as
// failed). The undo record is kept only when some edit took it, and the
// failures are told once.
struct FillSlotState {
    bool visible = true, enabled = true, readOnly = false;
};
struct FillOutcome {
    int taken = 0;
    int failed = 0;
    bool keepUndo = false;
    int messageId = 0;
};
FillOutcome FillKeyRow(int start, int direction, const std::function<FillSlotState(int slot)>& state,
                       const std::function<bool(int slot)>& apply);
