#pragma once
// The records in which the intercom describes its size: the system
// configuration it reports (short and versioned forms), the sizing
// parameters it reports and is sent for a resize or a resize test (basic and
// extended forms), and its answer to a resize test. Big-endian throughout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class CIntercom;

// The system configuration an intercom reports. Parse marks it valid only
// when the bytes fit their form and every figure is within the limits the
// program holds (IntercomLimits.h); beyondLimits tells the second apart.
class CSysConfigRecord {
public:
    // Message codes of the two forms.
    static constexpr int kShortForm = 1;
    static constexpr int kVersionedForm = 171;
    static constexpr size_t kShortFormSize = 27;
    // What is parsed when no bytes came with the reply.
    static constexpr size_t kEmptyBlockSize = 66;

    CSysConfigRecord() = default;
    CSysConfigRecord(std::span<const uint8_t> bytes, int form);

    // Replaces every field from the bytes; returns valid.
    bool Parse(std::span<const uint8_t> bytes, int form);
    // Sets the family flags of a description from the record; 0 (all flags
    // cleared) for an invalid record, else 1.
    int SetKindFlags(CIntercom& icom) const;
    bool IsDalvex() const;

    int32_t valid = 0;
    // The bytes fit their form, but a figure is beyond the program's limits.
    int32_t beyondLimits = 0;
    uint16_t statusFlags = 0;
    uint16_t configVersion = 0;
    uint16_t numPorts = 0;
    uint16_t numPartyLines = 0, numIFBs = 0, numSpecialLists = 0, numGPIOutputs = 0, numISOs = 0;
    uint16_t reservedCount = 0;
    uint16_t numUPLResources = 0, numSpecialFunctions = 0, numGPIInputs = 0, numBI = 0, numUPLStatements = 0;
    uint16_t numDims = 0, numSLFunctions = 0;
    uint16_t numFrames = 0, numCardSlots = 0, numPanels = 0, panelsPerPort = 0, pagesPerPort = 0;
    uint16_t keysPerPage = 0, talkLevels = 0, listenLevels = 0;
    uint16_t options = 0;
    uint16_t extraWord = 0;
    uint16_t portsA = 0, portsB = 0;
    uint16_t rn9xMarker = 0;
    int32_t extraLong = 0;
    uint16_t numPXB16Units = 0;
    uint16_t alphaSize = 4;
    std::array<uint16_t, 3> alphaStamps{};
    uint16_t extraWord2 = 0;
    uint16_t maxMatrices = 20;
    uint16_t numGroups = 0, numIFBSpecialLists = 0;
    std::array<uint16_t, 8> framePorts{};
    uint16_t portsWithKeyLabels = 0, keyLabelsPerPort = 0;
    std::string name;

private:
    bool ParseShort(std::span<const uint8_t> bytes);
    bool ParseVersioned(std::span<const uint8_t> bytes);
    bool LayoutFits() const;
};

// The sizing parameters of an intercom: what it reports it is sized for and
// what a resize or resize test asks of it.
struct SystemConfiguration {
    static constexpr size_t kBasicSize = 78;
    static constexpr size_t kExtendedSize = 134;

    static size_t WireSize(bool extended) { return extended ? kExtendedSize : kBasicSize; }
    size_t WireSize() const { return WireSize(extended != 0); }

    void SetDefaults();
    // Reads the form chosen by extended. False, with nothing changed, when
    // the bytes are fewer than the form holds or a figure is beyond the
    // limits the program holds (IntercomLimits.h).
    bool Decode(std::span<const uint8_t> bytes);
    bool WithinLimits() const;
    // Writes the form chosen by extended; false (nothing written) when out is
    // too small. The alpha size goes out as 0 unless the current intercom
    // can configure it.
    bool Encode(std::span<uint8_t> out) const;

    // Sent as one leading byte by the request builder: 1 when not 0.
    int32_t requestFlag = 0;
    int32_t extended = 0;
    uint16_t reservedA = 7;
    uint16_t numPorts = 136;
    uint16_t numPartyLines = 96;
    uint16_t numIFBs = 64;
    uint16_t numSpecialLists = 64;
    uint16_t numGPIOutputs = 96;
    uint16_t numISOs = 64;
    uint16_t numUPLResources = 120;
    uint16_t extraA = 0;
    uint16_t numGroups = 32;
    uint16_t numIFBSpecialLists = 32;
    std::array<uint16_t, 2> extraB{};
    std::array<uint16_t, 6> extendedA{};
    uint16_t numSpecialFunctions = 10;
    uint16_t numGPIInputs = 96;
    uint16_t numBI = 10;
    uint16_t numUPLStatements = 256;
    uint16_t numDims = 32;
    std::array<uint16_t, 2> extraC{};
    std::array<uint16_t, 7> extendedB{};
    uint16_t numSLFunctions = 4;
    uint16_t reservedB = 0;
    uint16_t numPortsCopy1 = 136;
    uint16_t numPortsCopy2 = 136;
    uint16_t numPortsCopy3 = 136;
    uint16_t numFrames = 1;
    uint16_t panelsPerPort = 4;
    uint16_t pagesPerPort = 4;
    uint16_t keysPerPage = 16;
    uint16_t talkLevels = 2;
    uint16_t listenLevels = 1;
    uint16_t reservedC = 4;
    uint16_t maxIFBPriority = 3;
    uint16_t alphaSize = 4;
    uint16_t portsWithKeyLabels = 0;
    uint16_t keyLabelsPerPort = 64;
    // The first entry is the one word of this group the basic form carries.
    std::array<uint16_t, 6> extendedC{};
    uint16_t options = 0;
    std::array<uint16_t, 8> framePorts{136, 0, 0, 0, 0, 0, 0, 0};
    uint16_t numCardSlots = 17;
    uint16_t keyBytesPerPage = 2;
    uint16_t extraD = 0;
};

// The intercom's answer to a resize test.
struct SizeTestResult {
    static constexpr size_t kSize = 17;
    // Result flag bits; 0 means the intercom may be resized.
    static constexpr uint8_t kNotEnoughRAM = 0x01;
    static constexpr uint8_t kNotEnoughFlash = 0x02;
    static constexpr uint8_t kInvalidParameters = 0x04;

    // False, with nothing changed, for fewer than 17 bytes.
    bool Decode(std::span<const uint8_t> bytes);

    uint8_t resultFlags = 0;
    uint32_t ramRequired = 0;
    uint32_t ramAvailable = 0;
    uint32_t flashRequired = 0;
    uint32_t flashAvailable = 0;
};
