#pragma once
// The program's command line: flags after "/" or "-", each optionally
// followed by its value ("/i Studio1 /u Anna /l 1031 nologo"). The start-up
// reads the intercom, user and locale from it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

class CCommandLineInfoEx {
public:
    // Parses the words after the program name.
    void Parse(const std::vector<std::string>& args);
    // One word; flag words have the leading "/" or "-" stripped by the caller.
    void ParseParam(std::string_view param, bool isFlag);

    // The value of a flag, looked up case-sensitively; a flag without a value
    // reads "TRUE".
    bool Lookup(std::string_view flag, std::string& value) const;
    bool Has(std::string_view flag) const { return m_flags.count(std::string(flag)) != 0; }

private:
    std::map<std::string, std::string> m_flags;
    std::string m_pending;
    bool m_hasPending = false;
};

// What the start-up takes from the command line: "i", "u" and "l", each
// falling back to its upper-case form when the lower-case one is absent.
struct StartOptions {
    std::string intercomName = "Default";
    std::string userName = "Default";
    std::string localeText;
    bool intercomGiven = false;
    bool userGiven = false;
    bool localeGiven = false;
};
StartOptions ReadStartOptions(const CCommandLineInfoEx& cmdInfo);

// The flag "nologo" (exactly that spelling) turns the splash off.
bool IsNoLogoRequested(const CCommandLineInfoEx& cmdInfo);

// The resource library (here a translation file) is picked by locale
// number; a few Chinese locales share one library. 0 keeps the given locale.
int ResourceLocaleOf(int locale);
// The locale option as a number; 0 when it is not a positive decimal number.
int ParseLocaleOption(std::string_view text);
