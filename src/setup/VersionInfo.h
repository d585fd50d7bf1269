#pragma once
// The program's own version information: the texts the setup-file header and
// the about box take the product version and build date from.

#include <string>
#include <string_view>

// The version this program announces.
constexpr std::string_view kProductVersion = "0.1.0";

class CVersionInfo {
public:
    // Loads the program's own version block (built into the program).
    bool Load();
    // The value of a version key ("ProductVersion", "FileVersion",
    // "ProductName", ...); empty when not loaded or unknown.
    std::string QueryString(std::string_view key) const;
    void Free() { m_loaded = false; }
    bool IsLoaded() const { return m_loaded; }

    // The date the program was built, as "Jul 26 2007" (one blank between
    // month, day and year).
    static std::string BuildDate();
    // A compiler date ("Mmm dd yyyy", the day padded by a blank) as the
    // program shows it.
    static std::string ShownDate(const char* compilerDate);

private:
    bool m_loaded = false;
};
