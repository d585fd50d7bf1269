#pragma once
// The restrictions file of an intercom: a text file written by the separate
// rights tool, naming the intercom it belongs to and declaring studios,
// classes and users with the features and resource items they grant. A CRC
// line at the end proves that nobody edited it by hand. This system only
// reads it.

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "prefs/RestrictionProfile.h"

// Start value of the file's CRC register (low byte = first state byte, high
// byte = second). It must equal the value the rights tool writes with; until
// that value is known, files from the real tool fail their CRC check.
constexpr uint16_t kRestrictionsCrcStart = 0xFFFF;
// Highest item number a file may name. Larger numbers are dropped and ranges
// are cut at it, so that a file can neither make a set huge nor grant an item
// it did not name.
constexpr int kMaxRestrictionItem = 65535;
// Longest line read at once; a longer line is read as several lines.
constexpr int kMaxRestrictionLineBytes = 4095;

// The file's check: reflected CRC-16 (polynomial 0xA001) in its table-driven
// two-byte form; the value compared with the CRC line is the register with
// its two bytes swapped.
class RestrictionsCrc {
public:
    explicit RestrictionsCrc(uint16_t start = kRestrictionsCrcStart)
        : m_a(uint8_t(start)), m_b(uint8_t(start >> 8))
    {
    }
    void Feed(uint8_t c);
    void Feed(std::string_view bytes);
    // One line as the file check feeds it: its text and, when the text does
    // not end with a line feed, one line feed.
    void FeedLine(std::string_view text);
    uint16_t Value() const { return uint16_t(m_a << 8 | m_b); }

private:
    uint8_t m_a;
    uint8_t m_b;
};

// Receives the user names of a file, one call per name.
class CRestrictionsEnumerator {
public:
    virtual ~CRestrictionsEnumerator() = default;
    virtual void AddName(const std::string& name) = 0;
};

class CRestrictionsFile {
public:
    CRestrictionsFile() = default;
    ~CRestrictionsFile();
    CRestrictionsFile(const CRestrictionsFile&) = delete;
    CRestrictionsFile& operator=(const CRestrictionsFile&) = delete;

    // Names the program knows; the parser accepts others too.
    void RegisterFeature(std::string_view name);
    void RegisterResource(std::string_view name);
    bool IsFeatureDeclared(std::string_view name) const;
    bool IsResourceDeclared(std::string_view name) const;

    void SetCrcRequired(bool required) { m_crcRequired = required; }
    bool IsCrcRequired() const { return m_crcRequired; }

    // Reads the file from an open handle (binary read) and always closes it.
    // False: GetErrorText() holds "[line]:message\n".
    bool Parse(std::FILE* file);

    bool IsParsed() const { return m_parsed; }
    const std::string& GetErrorText() const { return m_errorText; }
    const std::string& GetDeviceName() const { return m_deviceName; }
    bool IsCrcSeen() const { return m_crcSeen; }
    uint16_t GetCrc() const { return m_crc; }

    // A copy of the named profile; an empty profile when not declared.
    CRestrictionProfile GetStudio(std::string_view name) const;
    CRestrictionProfile GetClass(std::string_view name) const;
    CRestrictionProfile GetUser(std::string_view name) const;
    // Calls AddName once per user, in name order; returns the number of users.
    int EnumerateUsers(CRestrictionsEnumerator& enumerator) const;

    void SetError(int line, std::string_view message);
    // Forgets everything read and declared; the error text and the CRC
    // required flag stay.
    void Reset();

private:
    using ProfileMap = std::map<std::string, CRestrictionProfile, std::less<>>;
    bool Fail(int line, std::string_view message);
    void CloseFile();

    std::string m_deviceName;
    bool m_parsed = false;
    std::FILE* m_file = nullptr;
    std::string m_errorText;
    bool m_crcRequired = false;
    bool m_crcSeen = false;
    uint16_t m_crc = 0;
    ProfileMap m_studios;
    ProfileMap m_classes;
    ProfileMap m_users;
    std::set<std::string, std::less<>> m_features;
    std::set<std::string, std::less<>> m_resources;
};
