#pragma once
// What the emulated intercom announces about itself in its hello: the short
// 27-byte system configuration (answer to 9E, code 1) and the versioned one
// (answer to AD, code 171). Field names follow the program's system
// configuration record; the defaults describe a one-frame MERO with the
// program's default sizes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Status bits of the hello.
inline constexpr uint16_t kEmuHelloRestart = 0x01;      // start-up sequence again
inline constexpr uint16_t kEmuHelloLogLines = 0x02;     // log lines waiting
inline constexpr uint16_t kEmuHelloCapabilities = 0x04; // read the capabilities again
inline constexpr uint16_t kEmuHelloFileRequest = 0x08;  // setup-file request (SERVER mode)
inline constexpr uint16_t kEmuHelloExtended = 0x10;     // short form only: AD is answered too

struct EmuHelloConfig {
    uint16_t statusFlags = 0; // the short form carries the low byte only
    // Short form only.
    uint16_t portsA = 136;
    uint16_t portsB = 136;
    uint8_t rn9xMarker = 0;
    uint32_t extraLong = 0;
    // Both forms (the short form carries the byte-sized ones as bytes).
    uint16_t numPorts = 136;
    uint16_t numPartyLines = 96;
    uint16_t numIFBs = 64;
    uint16_t numSpecialLists = 64;
    uint16_t numGPIOutputs = 96;
    uint16_t numISOs = 64;
    uint16_t numSLFunctions = 4;
    uint16_t numFrames = 1;
    uint16_t numCardSlots = 17;
    uint16_t numPanels = 136;
    uint16_t pagesPerPort = 4;
    uint16_t panelsPerPort = 4;
    uint16_t numGPIInputs = 96;
    uint16_t numDims = 32;
    uint16_t reservedCount = 0;
    // Versioned form only; configVersion says how many sections follow.
    uint16_t configVersion = 10;
    uint16_t numUPLResources = 120;
    uint16_t numSpecialFunctions = 10;
    uint16_t numBI = 10;
    uint16_t numUPLStatements = 256;
    uint16_t keysPerPage = 16;
    uint16_t talkLevels = 2;
    uint16_t listenLevels = 1;
    uint16_t options = 0;                       // section 2
    uint16_t extraWord = 0;                     // section 3
    uint16_t alphaSize = 4;                     // section 4
    std::array<uint16_t, 3> alphaStamps{};      // section 5, with maxMatrices
    uint16_t maxMatrices = 20;
    uint16_t extraWord2 = 0;                    // section 6
    uint16_t numGroups = 32;                    // section 7
    uint16_t numIFBSpecialLists = 32;
    std::array<uint16_t, 8> framePorts{136};    // section 8
    uint16_t portsWithKeyLabels = 0;            // section 9
    uint16_t keyLabelsPerPort = 64;
    std::string name;                           // section 10: 4 characters, blank padded
    std::vector<uint8_t> laterSections{0, 0};   // what follows section 10 when configVersion > 10
};

// The 27-byte short form.
std::vector<uint8_t> EmuShortHello(const EmuHelloConfig& config);
// The sizing parameters of the intercom the hello describes (the answer to
// 40, or with extended to 228): the basic 78-byte or extended 134-byte
// record. What the hello does not carry has its usual value (7 and 4 in the
// reserved words, maximum IFB priority 3, no spare words).
std::vector<uint8_t> EmuSizingParameters(const EmuHelloConfig& config, bool extended);
// A resize taken: the hello describes the size of a sizing record (as 92
// carries it, or with extended 229, after its flag byte). An alpha size of
// 0 leaves the alpha size; the basic record carries no frame ports and no
// key label counts. False, with nothing changed, for a record too short.
bool EmuTakeSizing(EmuHelloConfig& config, const std::vector<uint8_t>& record, bool extended);
// The answer to a size test or reconfiguration (92 or 229): the result
// flags, then the RAM and FLASH required and available.
std::vector<uint8_t> EmuSizeTestReply(uint8_t flags, uint32_t ramRequired, uint32_t ramAvailable,
                                      uint32_t flashRequired, uint32_t flashAvailable);
// The versioned form with as many sections as configVersion names.
std::vector<uint8_t> EmuVersionedHello(const EmuHelloConfig& config);
