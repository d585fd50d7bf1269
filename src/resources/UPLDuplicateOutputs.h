#pragma once
// Which UPL statements drive the same output as another statement, so that
// the intercom would have them fight over it: the search for one statement
// and the marks of all of them. The document keeps the marks and runs them
// after every batch of decoded statements, on the window thread.

#include <functional>

#include "platform/BitArray.h"

class CUPLStatement;

// The statement of a number 1..count, or nullptr when there is none.
using UPLStatementLookup = std::function<const CUPLStatement*(int number)>;

// Whether another of the statements 1..count drives the same output as the
// statement. Without a statement, number names it. A disabled statement or
// one without an output has no conflict. With number 0 the statement's own
// number is filled in (found by identity) and every statement is tested;
// with a number that statement is the one skipped and the search stops at
// the first conflict (the editor tests its working copy this way).
bool FindDuplicateUPLStatement(const CUPLStatement* statement, int& number, int count,
                               const UPLStatementLookup& lookup);

// Sets bit n - 1 of marks for every statement n of 1..marks.GetSize() that
// shares its output with another of them and clears it for every other, so
// that both statements of a pair are marked and a pair no longer in conflict
// is cleared. Answers whether any statement conflicts.
bool MarkUPLDuplicateOutputs(CBitArray& marks, const UPLStatementLookup& lookup);
