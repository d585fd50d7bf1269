/*
 * Collects flags and their values in a map, then reads the start options from it. The words must
 * be parsed in order, because a plain word belongs to the flag just before it.
 */
#include "shell/CommandLine.h"

#include <charconv>

void CCommandLineInfoEx::Parse(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        if (!arg.empty() && (arg[0] == '/' || arg[0] == '-'))
            ParseParam(std::string_view(arg).substr(1), true);
        else
            ParseParam(arg, false);
    }
}

void CCommandLineInfoEx::ParseParam(std::string_view param, bool isFlag)
{
    if (isFlag) {
        m_pending = std::string(param);
        // The flag counts as given at once, and the next plain word replaces "TRUE". In "/u Anna
        // Bob", u becomes "Anna" and "Bob" is dropped because no flag is pending.
        m_flags[m_pending] = "TRUE";
        m_hasPending = true;
    } else if (m_hasPending) {
        m_flags[m_pending] = std::string(param);
        m_hasPending = false;
    }
}

bool CCommandLineInfoEx::Lookup(std::string_view flag, std::string& value) const
{
    const auto it = m_flags.find(std::string(flag));
    if (it == m_flags.end())
        return false;
    value = it->second;
    return true;
}

StartOptions ReadStartOptions(const CCommandLineInfoEx& cmdInfo)
{
    StartOptions options;
    auto read = [&cmdInfo](const char* lower, const char* upper, std::string& into, bool& given) {
        // Lookup leaves the target alone on a miss, so the defaults in StartOptions survive.
        given = cmdInfo.Lookup(lower, into);
        if (!given)
            given = cmdInfo.Lookup(upper, into);
    };
    read("i", "I", options.intercomName, options.intercomGiven);
    read("u", "U", options.userName, options.userGiven);
    read("l", "L", options.localeText, options.localeGiven);
    return options;
}

bool IsNoLogoRequested(const CCommandLineInfoEx& cmdInfo) { return cmdInfo.Has("nologo"); }

int ResourceLocaleOf(int locale)
{
    switch (locale) {
    case 3076:
    case 5124:
        return 1028;
    case 4100:
        return 2052;
    default:
        return locale;
    }
}

int ParseLocaleOption(std::string_view text)
{
    int value = 0;
    // The whole text must be a number that fits an int: "1031" gives 1031, while "1031x", "+5" and
    // empty text give 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        return 0;
    return value;
}
