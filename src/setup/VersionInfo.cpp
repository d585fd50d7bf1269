/*
 * Answers queries for the program's version texts from a table compiled into it. A lookup yields
 * an empty string until Load has set the loaded flag; the build date needs no loading.
 */
#include "setup/VersionInfo.h"

#include <sstream>

namespace {

// The program's own version block: key and value.
struct VersionValue {
    std::string_view key;
    std::string_view value;
};

constexpr VersionValue kVersionValues[] = {
    {"ProductName", "MEROedit"},
    {"ProductVersion", kProductVersion},
    {"FileVersion", kProductVersion},
    {"FileDescription", "MEROedit intercom configuration editor"},
};

} // namespace

bool CVersionInfo::Load()
{
    m_loaded = true;
    return true;
}

std::string CVersionInfo::QueryString(std::string_view key) const
{
    if (!m_loaded)
        return {};
    for (const auto& v : kVersionValues)
        if (v.key == key)
            return std::string(v.value);
    return {};
}

std::string CVersionInfo::BuildDate() { return ShownDate(__DATE__); }

std::string CVersionInfo::ShownDate(const char* compilerDate)
{
    // One blank between the parts is what the program shows.
    std::istringstream in(compilerDate);
    // Extraction with >> skips any run of blanks, so "Jul  6 2007" with its padded day comes out
    // as "Jul 6 2007".
    std::string month, day, year;
    in >> month >> day >> year;
    return month + " " + day + " " + year;
}
