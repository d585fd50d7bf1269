#pragma once
// The program's string table: every text the user sees, keyed by its string
// number. Each subsystem keeps its own table and registers it at start-up;
// the user interface framework's own table is always present. A string
// number has one text in the whole program. Placeholders are "%1".."%9",
// filled with FormatText; a text of the table is never a printf format.

#include <span>
#include <string>
#include <vector>

struct StringEntry {
    int id;
    const char* text;
};

// The text of a string number, or nullptr when no registered table holds it.
const char* FindString(int id);
// The text of a string number, or fallback when no table holds it.
std::string StringText(int id, const char* fallback = "");
// The text of a string number in one table, or "" when that table lacks it.
const char* TableText(std::span<const StringEntry> table, int id);
// Adds a table searched after those registered before it; a table already
// registered is not added again. The table is kept by reference, so it must
// live for the whole run (a static array).
void RegisterStringTable(std::span<const StringEntry> table);
// The registered tables, in search order.
std::vector<std::span<const StringEntry>> RegisteredStringTables();

// Registers a table as the program starts, so that which view the operator
// opens first never decides which texts exist. One sits beside each table,
// at namespace scope.
struct StringTableRegistration {
    explicit StringTableRegistration(std::span<const StringEntry> table) { RegisterStringTable(table); }
};

// String numbers of the framework's own texts.
namespace UiStr {
constexpr int StringNotKnown = 4087;     // "String Resource Not Known"
constexpr int Ignore = 4344;
constexpr int Retry = 4345;
constexpr int Continue = 4346;
constexpr int DontAskAgain = 4347;
constexpr int DontTellAgain = 4348;
constexpr int YesToAll = 4349;
constexpr int NoToAll = 4350;
constexpr int Alpha = 4422;
constexpr int Description = 4423;
constexpr int ForPort = 4539;
constexpr int Yes = 4690;
constexpr int No = 4691;
constexpr int Ok = 4695;
constexpr int Close = 4710;
constexpr int UnknownObject = 4722;
constexpr int Cancel = 4781;
constexpr int Abort = 4782;
constexpr int Help = 4890;
constexpr int BoxCaption = 4986;
constexpr int RetryCountdown = 5444;
} // namespace UiStr
