#pragma once
// Which UPL statements drive the same output as another statement, so that
// the intercom would have them fight over it. Two sources of marks are kept
// side by side: what the program finds among the setup's own statements, and
// what the intercom itself reports. The document owns one instance, sized by
// the statement count; everything runs on the window thread.

#include <functional>

#include "platform/BitArray.h"

class CUPLStatement;
class MessageTarget;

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

class CUPLDuplicateOutputs {
public:
    explicit CUPLDuplicateOutputs(MessageTarget* frame = nullptr) : m_frame(frame) {}

    // Where the duplicate-output warning goes (the main frame).
    void SetFrame(MessageTarget* frame) { m_frame = frame; }
    // Both sets take the statement count, every mark clear.
    void SetSize(int statements);
    int GetSize() const { return m_local.GetSize(); }

    // Armed before a batch of records that should warn (a setup-file block, a
    // paste). It stays armed until a batch finds a conflict, so each arming
    // gives at most one warning.
    void ArmWarning() { m_warningArmed = true; }
    bool IsWarningArmed() const { return m_warningArmed; }

    // After every batch that changed statements (a file block, a paste,
    // received records, the editor's commit, an undo): recomputes the marks of
    // all statements 1..GetSize(), so both statements of a pair are marked and
    // a pair no longer in conflict is cleared. When any statement conflicts
    // and the warning is armed, disarms it and posts the warning (wParam 1,
    // lParam 0) to the frame. Answers whether any statement conflicts.
    bool Recompute(const UPLStatementLookup& lookup);

    // The intercom's own report for one statement (number 1..GetSize()),
    // kept beside the program's marks and never in place of them.
    void SetReported(int number, bool conflict);
    // The statement was committed by the editor: what the intercom said of
    // its earlier content no longer holds.
    void ClearReported(int number) { SetReported(number, false); }
    bool AnyReported() const { return m_reported.GetCount() > 0; }

    // Marked by the program or by the intercom.
    bool IsSet(int number) const { return IsLocalSet(number) || IsReportedSet(number); }
    bool IsLocalSet(int number) const { return m_local.GetAt(number - 1); }
    bool IsReportedSet(int number) const { return m_reported.GetAt(number - 1); }

private:
    MessageTarget* m_frame = nullptr;
    CBitArray m_local;    // conflicts among the setup's own statements
    CBitArray m_reported; // conflicts the intercom reported
    bool m_warningArmed = false;
};
