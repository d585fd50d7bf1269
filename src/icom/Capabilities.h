#pragma once
// The names and default presence of the intercom's capability bits. In the
// settings every bit is an integer value named after the missing feature, so
// that the stored value is 1 where the feature is absent.

#include <array>
#include <string>

constexpr int kCapabilityCount = 101;

// The registry value names of the capability bits, one per bit number; the
// bit without a name (71) has an empty entry.
class CCapabilityStrings {
public:
    CCapabilityStrings();

    int GetSize() const { return kCapabilityCount; }
    // Empty for a bit without a name or outside the table.
    const std::string& GetAt(int bit) const;

    // The one table of the program.
    static const CCapabilityStrings& Instance();

private:
    std::array<std::string, kCapabilityCount> m_names;
};

// True when the feature of the bit is present by default (false outside the table).
bool IsCapabilityPresentByDefault(int bit);

// Capability bits the intercom description itself looks at.
namespace Capability {
enum Bit : int {
    Volumes = 3,
    Descriptions = 13,
    VirnIntercom = 20,
    UserProgrammableLogic = 22,
    ExtendedResourceLimits = 27,
    InputAlphas = 31,
    LookupAlphas = 33,
    LimitedIntercomResizing = 43,
    KLBSystem = 46,
    TrunkInspect = 47,
    AlphaSizeConfiguration = 53,
    KeypanelMultipleAlphaSizes = 57,
    LUMOSupport = 63,
    CardTypes = 64,
    DalvexIntercom = 65,
    SlaveRWSS = 70,
    Unnamed71 = 71, // has no value name: stored as the section's unnamed value
    SplitTallies = 72,
    AssignmentGroups = 73,
    IFBSpecialLists = 75,
    VAC16Support = 79,
    KLCSupport = 93, // "NotReserved": never taken from the settings
};
} // namespace Capability
