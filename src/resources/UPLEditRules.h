#pragma once
// The rules that keep a UPL statement consistent while the operator edits
// it: which operators go with which input types, what an empty input A
// clears, which output types and targets the user may choose, and which
// Load File names are taken. The statement editor asks them and draws; each
// change goes through the statement's own setters, so its change flags and
// modified mark follow.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CIntercom;
class CUPLStatement;
class UserRights;

namespace UPLEditRules {

// Input types that compare input A with a target in input B (date, time,
// counter).
bool IsComparisonType(int type);

// An input type chosen from its list: stores it and keeps the operator and
// the other input consistent. Words of fields whose item kind changed are
// reset to 0. Answers whether anything changed.
bool ChooseInputType(CUPLStatement& statement, int input, uint8_t type);
// An empty input A leaves nothing below it: no operator, no input B (or no
// invert B when it already had none), no output. Answers whether anything
// changed.
bool ClearAfterEmptyInputA(CUPLStatement& statement);
// Inputs without a condition of their own (none, date, time, counter) take
// no invert. Answers whether the invert bit was cleared.
bool ClearInvertWithoutCondition(CUPLStatement& statement, int input);
// Invert box clicked; ignored in comparison mode.
bool SetInvert(CUPLStatement& statement, int input, bool on);

struct OperatorEntry {
    std::string text;
    uint8_t data = 0; // 0..3 logic operators, 0x20..0x25 comparisons
};
// The four logic entries, or the six comparisons when an input compares.
std::vector<OperatorEntry> OperatorEntries(const CUPLStatement& statement);
// The entry data the statement's logic byte selects.
uint8_t SelectedOperator(const CUPLStatement& statement);
// An operator entry chosen: a comparison replaces the whole byte, a logic
// operator keeps the invert bits. None clears input B; an operator without
// input B gives it the type "UPL Statement". Answers whether it changed.
bool ChooseOperator(CUPLStatement& statement, uint8_t data);

// An output type chosen: false when the type may not be chosen (the command
// line protocol is never offered to the operator), else stores it.
bool ChooseOutputType(CUPLStatement& statement, uint8_t type, bool& changed);
// Greyed in the output type list: the user may use no target of that type.
bool IsOutputTypeUnavailable(int type, const UserRights& rights, const CIntercom& icom);
// The output field (0..2) that names the target the user's rights govern,
// -1 for none; and the restriction table of that target.
int OutputTargetField(int type);
int OutputTargetTable(int type);
// A number in an output field: false only for a target the user may not use.
bool IsOutputNumberAllowed(int type, int field, int number, const UserRights& rights);
// Whether the statement's output target is restricted for the user.
bool IsOutputTargetRestricted(const CUPLStatement& statement, const UserRights& rights);

// A Load File name is outside input (a record, a file, the intercom): only a
// bare file name of 1..12 characters is taken, with no path separator, not
// "." or "..", and no control character.
bool IsLoadFileName(std::string_view name);

} // namespace UPLEditRules
