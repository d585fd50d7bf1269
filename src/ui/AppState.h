#pragma once
// What the control library and the view bases ask of the application's
// state. The shell answers once it exists; until it registers itself the
// program counts as editing a file with nothing locked.

class AppStateSource {
public:
    virtual ~AppStateSource() = default;
    // The VIEW flag (the setup may be looked at, not changed).
    virtual bool IsViewState() const = 0;
    // The SERVER flag (the program serves setup files to the intercom).
    virtual bool IsServerState() const = 0;
    // Turns off the mode in which each click applies a picked-up assignment.
    virtual void CancelAssignmentStamp() = 0;
};

// Registers the source (nullptr: none); returns the previous one.
AppStateSource* SetAppStateSource(AppStateSource* source);

// In VIEW or SERVER state the program's controls refuse changes.
bool IsViewOrServerState();
bool IsServerState();
void CancelAssignmentStamp();
