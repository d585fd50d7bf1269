#pragma once
// What the file pickers take and give besides the path: the setup files'
// extension and filters, the picker's option flags, and the filter text in
// its "name|patterns|name|patterns||" form taken apart for the dialog.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/SetupFileFormat.h"

// Setup files (their extension is kSetupFileExtension).
constexpr const char* kOpenSetupFileFilter = "Qorvix files (*.mro;*.vrn)|*.mro;*.vrn|All files (*.*)|*.*||";
constexpr const char* kSaveSetupFileFilter = "Qorvix files (*.mro)|*.mro||";

// Option flags of a picker, given on construction and read back after it
// ran.
namespace PickerOption {
// After the run: "&Save Directory" was ticked.
constexpr uint32_t ReadOnly = 0x0001;
// Asks before a chosen file is written over (every save picker has it).
constexpr uint32_t OverwritePrompt = 0x0002;
// Offers no read-only / "&Save Directory" box.
constexpr uint32_t HideReadOnly = 0x0004;
// Offers the help button, which the picker turns into "&Preview".
constexpr uint32_t ShowHelp = 0x0010;
// An open picker takes only files that exist.
constexpr uint32_t FileMustExist = 0x1000;
} // namespace PickerOption

struct PickerFilter {
    std::string name;                  // "Qorvix files (*.mro;*.vrn)"
    std::vector<std::string> patterns; // "*.mro", "*.vrn"
    friend bool operator==(const PickerFilter&, const PickerFilter&) = default;
};

// Pairs of name and ";"-separated patterns between "|", ended by "||" or the
// end of the text. A name without patterns is dropped; "*.*" stays as it is.
std::vector<PickerFilter> ParsePickerFilter(std::string_view text);

// The filters as a file dialog lists them: the name up to its parenthesis,
// then the patterns separated by blanks in parentheses ("*.*" as "*"):
// "Qorvix files (*.mro *.vrn)".
std::vector<std::string> PickerNameFilters(std::string_view text);

// The name a save picker ends with: defaultExtension (without its dot)
// added when the chosen file name has no extension of its own.
std::string WithDefaultExtension(const std::string& path, std::string_view defaultExtension);
