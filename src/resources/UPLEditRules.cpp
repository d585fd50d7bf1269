/*
 * Applies the rules that keep a UPL statement consistent while it is edited, and answers which
 * outputs and targets the user's rights permit. Choosing a type or operator can change the other
 * input, the logic byte and the output, so the edits go through StoreInputType and StoreLogic,
 * which keep dependent fields and marks in step. The logic byte has two readings: in comparison
 * mode it holds a comparison code, otherwise an operator and the invert bits. The rights functions
 * change nothing in the statement.
 */
#include "resources/UPLEditRules.h"

#include "icom/Intercom.h"
#include "icom/Rights.h"
#include "resources/UPLStatement.h"

namespace UPLEditRules {

namespace {

// Table numbers as the rights queries take them.
constexpr int kPortTable = 0;
constexpr int kIFBTable = 2;
constexpr int kGPIOutputTable = 5;
constexpr int kStatementTable = 12;
// Bits 0, 1, 2 and 5 are left out because the comparison codes 0x20 to 0x25 are made of them.
constexpr uint8_t kKeepOnLogicChange = 0xD8; // bits 3, 4, 6 and 7

bool IsComparisonStatement(const CUPLStatement& s) { return s.IsComparison(); }
uint8_t InvertBit(int input) { return input == 0 ? UPLLogic::InvertA : UPLLogic::InvertB; }
// Returns a reference so that StoreLogic can set the mark in place; an input other than 0 is taken
// as B.
int32_t& InvertChanged(CUPLStatement& s, int input) { return input == 0 ? s.invertAChanged : s.invertBChanged; }

// These rules assign the logic byte only here. An equal byte ends without a mark, and the inverts
// are compared before the new byte overwrites the old one. A new byte in comparison mode marks no
// invert, since inverts do not apply there.
bool StoreLogic(CUPLStatement& s, uint8_t logic)
{
    if (s.logic == logic)
        return false;
    // An invert bit that goes away is a change of that invert.
    for (int input = 0; input < 2; ++input)
        if ((s.logic & InvertBit(input)) != (logic & InvertBit(input)) && !(logic & UPLLogic::ComparisonMode))
            InvertChanged(s, input) = 1;
    s.logic = logic;
    s.SetModified();
    return true;
}

// The type's words whose item kind differs from the old type's start again
// at 0; a date, time or value input starts with no target.
bool ResetChangedFields(CUPLStatement& s, int input, int oldType, int newType)
{
    const bool second = input == 1;
    bool changed = false;
    for (int field = 0; field < 2; ++field) {
        const UPLField before = UPLInputField(oldType, second, field);
        const UPLField after = UPLInputField(newType, second, field);
        const bool special = (before.shown && before.choiceKind < UPLChoice::FileName) ||
                             (after.shown && after.choiceKind < UPLChoice::FileName);
        if (special || before.shown != after.shown || before.choiceKind != after.choiceKind) {
            // Such a kind concerns the input as a whole, so both words go back to 0 whichever
            // field showed it.
            if (special) {
                changed |= s.SetInputWord(input, 0, 0);
                changed |= s.SetInputWord(input, 1, 0);
            } else {
                changed |= s.SetInputWord(input, field, 0);
            }
        }
    }
    return changed;
}

bool StoreInputType(CUPLStatement& s, int input, uint8_t type)
{
    // The old type has to be read before SetInputType overwrites it, as the field reset compares
    // the two.
    const int old = s.inputs[size_t(input)].type;
    if (!s.SetInputType(input, type))
        return false;
    ResetChangedFields(s, input, old, type);
    return true;
}

} // namespace

bool IsComparisonType(int type)
{
    return type == UPLInputType::Date || type == UPLInputType::Time || type == UPLInputType::Counter;
}

// Stores the type, then adjusts the rest in a fixed order: leave comparison mode, enter it, fit
// the operator, drop stray inverts, and last clear what depends on an empty input A. Example:
// choosing Date for A in a statement joined by AND sets the logic to an equality comparison and
// makes B a Date too.
bool ChooseInputType(CUPLStatement& s, int input, uint8_t type)
{
    if (input < 0 || input > 1 || s.inputs[size_t(input)].type == type)
        return false;
    StoreInputType(s, input, type);
    const int other = 1 - input;
    if (!IsComparisonType(type) && IsComparisonStatement(s)) {
        // The other input is emptied first because the new logic depends on whether B still has a
        // type.
        if (IsComparisonType(s.inputs[size_t(other)].type))
            StoreInputType(s, other, UPLInputType::None);
        StoreLogic(s, s.inputs[1].type != UPLInputType::None ? UPLLogic::And : UPLLogic::None);
    }
    if (IsComparisonType(type)) {
        if (!IsComparisonStatement(s))
            StoreLogic(s, UPLLogic::ComparisonMode | UPLLogic::Equal);
        // Both sides of a comparison share one type: choosing Date for one side of a Counter
        // comparison turns the other side into Date as well.
        if (s.inputs[size_t(other)].type != type)
            StoreInputType(s, other, type);
    }
    // The operator follows B: emptying B removes it, and filling B where there is none supplies
    // AND.
    if (input == 1 && !IsComparisonStatement(s)) {
        const uint8_t op = s.logic & UPLLogic::OperatorMask;
        if (s.inputs[1].type == UPLInputType::None && op != UPLLogic::None)
            StoreLogic(s, uint8_t(s.logic & ~UPLLogic::OperatorMask));
        else if (s.inputs[1].type != UPLInputType::None && op == UPLLogic::None)
            StoreLogic(s, uint8_t((s.logic & ~UPLLogic::OperatorMask) | UPLLogic::And));
    }
    ClearInvertWithoutCondition(s, 0);
    ClearInvertWithoutCondition(s, 1);
    ClearAfterEmptyInputA(s);
    return true;
}

// Does nothing while A has a type. The order matters: ClearInvertWithoutCondition acts only
// outside comparison mode and on an input without a condition, so the mode and B's type go before
// B's invert.
bool ClearAfterEmptyInputA(CUPLStatement& s)
{
    if (s.inputs[0].type != UPLInputType::None)
        return false;
    bool changed = StoreLogic(s, uint8_t(s.logic & ~(UPLLogic::ComparisonMode | UPLLogic::ComparisonMask)));
    if (s.inputs[1].type != UPLInputType::None)
        changed |= StoreInputType(s, 1, UPLInputType::None);
    changed |= ClearInvertWithoutCondition(s, 1);
    changed |= s.SetOutputType(UPLOutputType::None);
    return changed;
}

// Outside comparison mode a date, time or counter counts as no condition, just like an empty
// input, so its invert is dropped too.
bool ClearInvertWithoutCondition(CUPLStatement& s, int input)
{
    const int type = s.inputs[size_t(input)].type;
    if (IsComparisonStatement(s) || !(type == UPLInputType::None || IsComparisonType(type)))
        return false;
    if (!(s.logic & InvertBit(input)))
        return false;
    return StoreLogic(s, uint8_t(s.logic & ~InvertBit(input)));
}

// Refused in comparison mode, where the logic byte holds a comparison code.
bool SetInvert(CUPLStatement& s, int input, bool on)
{
    if (IsComparisonStatement(s) || input < 0 || input > 1)
        return false;
    const uint8_t bit = InvertBit(input);
    return StoreLogic(s, on ? uint8_t(s.logic | bit) : uint8_t(s.logic & ~bit));
}

// The numbers are the values SelectedOperator returns and ChooseOperator takes, so the three must
// agree: 0x20 and up are comparisons, 0 to 3 logic operators.
std::vector<OperatorEntry> OperatorEntries(const CUPLStatement& s)
{
    if (IsComparisonType(s.inputs[0].type) || IsComparisonType(s.inputs[1].type))
        return {{"=", 0x20}, {"!=", 0x21}, {"<", 0x22}, {">=", 0x23}, {">", 0x24}, {"<=", 0x25}};
    return {{"", 0}, {"AND", 1}, {"OR", 2}, {"XOR", 3}};
}

uint8_t SelectedOperator(const CUPLStatement& s)
{
    return IsComparisonStatement(s) ? uint8_t(s.logic & (UPLLogic::ComparisonMode | UPLLogic::ComparisonMask))
                                    : uint8_t(s.logic & UPLLogic::OperatorMask);
}

bool ChooseOperator(CUPLStatement& s, uint8_t data)
{
    // Leaving comparison mode clears the comparison bits; in logic mode the
    // invert A bit among them stays, or choosing AND would drop the
    // operator's invert.
    const uint8_t kept = IsComparisonStatement(s) ? kKeepOnLogicChange : uint8_t(kKeepOnLogicChange | UPLLogic::InvertA);
    // Example: going from ">" (0x24) to AND (1) gives (0x24 & 0xD8) | 1 = 1, so nothing of the
    // comparison code is left.
    const uint8_t logic =
        (data & UPLLogic::ComparisonMode) ? data : uint8_t((s.logic & kept) | (data & UPLLogic::OperatorMask));
    // Choosing the operator already in force ends here and leaves B alone.
    if (!StoreLogic(s, logic))
        return false;
    if (!(data & UPLLogic::ComparisonMode)) {
        // Operator and input B come and go together: no operator empties B and its invert, and an
        // operator beside an empty B makes B a Statement input.
        if (data == UPLLogic::None && s.inputs[1].type != UPLInputType::None) {
            StoreInputType(s, 1, UPLInputType::None);
            StoreLogic(s, uint8_t(s.logic & ~UPLLogic::InvertB));
        } else if (data != UPLLogic::None && s.inputs[1].type == UPLInputType::None) {
            StoreInputType(s, 1, UPLInputType::Statement);
        }
    }
    return true;
}

// The return value tells whether the type may be chosen; a change to the statement is reported
// apart in changed, which is false after a refusal.
bool ChooseOutputType(CUPLStatement& s, uint8_t type, bool& changed)
{
    changed = false;
    if (type == UPLOutputType::InformCommandLineProtocol)
        return false;
    changed = s.SetOutputType(type);
    return true;
}

// A type is unavailable when its named right is missing or when the user may use no item of the
// kind it acts on. Types not listed are taken to act on a port.
bool IsOutputTypeUnavailable(int type, const UserRights& rights, const CIntercom& icom)
{
    const bool noPort = !rights.IsAnyItemAllowed(icom.numPorts, kPortTable);
    switch (type) {
    case UPLOutputType::CloseCrosspoint:
    case UPLOutputType::InhibitCrosspoint:
    case UPLOutputType::DimCrosspointVolume:
        return !rights.IsRightHeld("Port.XPT.Force.Inhibit") || noPort;
    case UPLOutputType::AssertGPIOutput:
    case UPLOutputType::InhibitGPIOutput:
        return !rights.IsAnyItemAllowed(icom.numGPIOutputs, kGPIOutputTable);
    case UPLOutputType::ClearCounter:
        return !rights.IsAnyItemAllowed(icom.numUPLStatements, kStatementTable);
    case UPLOutputType::SetIFBProgramInput:
        return !rights.IsRightHeld("IFB.Input") || !rights.IsAnyItemAllowed(icom.numIFBs, kIFBTable);
    case UPLOutputType::InformCommandLineProtocol:
        return true;
    case UPLOutputType::None:
    case UPLOutputType::LoadFile:
    case UPLOutputType::StartPagingSystemMacro:
    case UPLOutputType::StopPagingSystemMacro:
        return false;
    default:
        return noPort;
    }
}

// Crosspoint types have their checked port in word 1, other types with a target in word 0; -1
// stands for no target, also for types past the last known one.
int OutputTargetField(int type)
{
    switch (type) {
    case UPLOutputType::CloseCrosspoint:
    case UPLOutputType::InhibitCrosspoint:
    case UPLOutputType::DimCrosspointVolume:
        return 1;
    case UPLOutputType::None:
    case UPLOutputType::LoadFile:
    case UPLOutputType::InformCommandLineProtocol:
    case UPLOutputType::StartPagingSystemMacro:
    case UPLOutputType::StopPagingSystemMacro:
        return -1;
    default:
        return type <= UPLOutputType::Last ? 0 : -1;
    }
}

int OutputTargetTable(int type)
{
    switch (type) {
    case UPLOutputType::AssertGPIOutput:
    case UPLOutputType::InhibitGPIOutput:
        return kGPIOutputTable;
    case UPLOutputType::ClearCounter:
        return kStatementTable;
    case UPLOutputType::SetIFBProgramInput:
        return kIFBTable;
    default:
        return kPortTable;
    }
}

bool IsOutputNumberAllowed(int type, int field, int number, const UserRights& rights)
{
    // This test has to precede OutputTargetTable, whose default names the port table even for
    // types without a target. Number 0 selects nothing and is allowed.
    if (field != OutputTargetField(type) || number == 0)
        return true;
    return !rights.IsItemRestrictedInTable(number, OutputTargetTable(type));
}

bool IsOutputTargetRestricted(const CUPLStatement& s, const UserRights& rights)
{
    const int type = s.output.type;
    // "ALL" counters name no single target.
    const auto restricted = [&rights](uint16_t word, int table) {
        // Words count items from 0 and the rights tables from 1, so word 4 asks about item 5.
        return word != kUPLAllOrNone && rights.IsItemRestrictedInTable(word + 1, table);
    };
    const auto notAllowed = [&rights](uint16_t word, int table) {
        return word != kUPLAllOrNone && !rights.IsItemAllowed(word + 1, table);
    };
    // These types leave before the switch, whose default would read word 0 as a port.
    if (type == UPLOutputType::None || type == UPLOutputType::LoadFile ||
        type == UPLOutputType::InformCommandLineProtocol || type >= UPLOutputType::SetIFBProgramInput)
        return false;
    switch (type) {
    case UPLOutputType::CloseCrosspoint:
    case UPLOutputType::InhibitCrosspoint:
    case UPLOutputType::DimCrosspointVolume:
        return restricted(s.GetOutputWord(1), kPortTable);
    case UPLOutputType::AssertGPIOutput:
    case UPLOutputType::InhibitGPIOutput:
        return notAllowed(s.GetOutputWord(0), kGPIOutputTable);
    case UPLOutputType::ClearCounter:
        return notAllowed(s.GetOutputWord(0), kStatementTable);
    default:
        return restricted(s.GetOutputWord(0), kPortTable);
    }
}

bool IsLoadFileName(std::string_view name)
{
    constexpr size_t kMaxChars = 12;
    // The limit counts bytes, so a character encoded in several bytes uses up more of it.
    if (name.empty() || name.size() > kMaxChars || name == "." || name == "..")
        return false;
    for (char c : name) {
        // Without the cast, bytes above 0x7F would be negative where char is signed, compare below
        // 0x20 and be refused.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

} // namespace UPLEditRules
