#pragma once
// The restricted-operation errors: each kind keeps its latest text and a
// "don't tell me again" bit. A report of a kind the user silenced only beeps;
// otherwise the frame is asked to show Error Information.

#include <array>
#include <functional>
#include <string>

#include "platform/BitArray.h"
#include "icom/Preferences.h" // kErrorKindCount, the suppressed set's home
// Frame command that shows the current error.
constexpr int kCmdErrorInformation = 32953;

class ErrorReporter {
public:
    // showInfo posts Error Information to the frame; beep sounds the error beep.
    ErrorReporter(std::function<void()> showInfo, std::function<void()> beep);

    // Sets the current kind itself, so that a caller can never show another
    // kind's text; out-of-range kinds do nothing.
    void ReportError(int kind, const std::string& text);
    int CurrentErrorKind() const { return m_currentKind; }
    std::string GetCurrentErrorText() const;
    bool IsErrorSuppressed(int kind) const;
    void SetErrorSuppressed(int kind, bool on);
    // The Error Information command: shows the current text (ask answers
    // whether "Don't tell me again" ended ticked, given whether it starts
    // ticked), stores the choice and clears the current kind. A second
    // request while the box is open is ignored.
    void ShowErrorInformation(const std::function<bool(const std::string& text, bool suppressed)>& ask);

    // The suppressed set as the preferences keep it ("SuppressedErrors" of
    // the "general" group): loaded at start, saved at exit.
    CBitArray SuppressedSet() const;
    void LoadSuppressedSet(const CBitArray& set);

private:
    std::function<void()> m_showInfo;
    std::function<void()> m_beep;
    std::array<std::string, kErrorKindCount> m_texts;
    std::array<bool, kErrorKindCount> m_suppressed{};
    int m_currentKind = -1;
    bool m_showing = false;
};

// The texts the callers of each kind pass.
const char* RestrictedErrorText(int kind);

// directory, a "\" unless the directory is empty or ends in "\" or ":",
// the name, and "." + extension when there is one.
std::string MakeFilePath(const std::string& directory, const std::string& name, const std::string& extension);
