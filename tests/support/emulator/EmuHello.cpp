/*
 * Turns an EmuHelloConfig into the big-endian records the emulated intercom sends, and folds a
 * received sizing record back into such a config. The builders only read the config; EmuTakeSizing
 * alone changes it, so a hello built afterwards announces the new sizes. EmuSizingParameters and
 * EmuTakeSizing walk the same layout, one writing and one reading, so a change to the field order
 * has to be made in both.
 */
#include "emulator/EmuHello.h"

#include "platform/ByteIO.h"

// Most counts are narrowed to their low byte: 136 panels go out as 136, while 256 would go out as
// 0. The port counts and GPI inputs keep two bytes.
std::vector<uint8_t> EmuShortHello(const EmuHelloConfig& c)
{
    ByteWriter w;
    w.u8(uint8_t(c.statusFlags));
    w.u16be(c.portsA);
    w.u16be(c.portsB);
    w.u16be(c.numPorts);
    w.u8(c.rn9xMarker);
    w.u8(uint8_t(c.numPartyLines));
    w.u8(uint8_t(c.numIFBs));
    w.u8(uint8_t(c.numSpecialLists));
    w.u8(uint8_t(c.numGPIOutputs));
    w.u8(uint8_t(c.numISOs));
    w.u8(uint8_t(c.numSLFunctions));
    w.u8(uint8_t(c.numFrames));
    w.u8(uint8_t(c.numCardSlots));
    w.u8(uint8_t(c.numPanels));
    w.u8(uint8_t(c.pagesPerPort));
    w.u8(uint8_t(c.panelsPerPort));
    w.u16be(c.numGPIInputs);
    w.u8(uint8_t(c.numDims));
    w.u8(uint8_t(c.reservedCount));
    w.u32be(c.extraLong);
    return w.take(); // 27 bytes
}

// Sections are cumulative: version v writes each section up to v, so a reader finds a section only
// by knowing the lengths of those before it. Version 10 gives 92 bytes: 4 of header, 44 for the 22
// words of section 1 and 44 for sections 2 to 10.
std::vector<uint8_t> EmuVersionedHello(const EmuHelloConfig& c)
{
    const int v = c.configVersion;
    ByteWriter w;
    w.u16be(c.statusFlags);
    w.u16be(c.configVersion);
    if (v >= 1) {
        for (uint16_t word : {c.numPorts, c.numPartyLines, c.numIFBs, c.numSpecialLists, c.numGPIOutputs,
                              c.numISOs, c.reservedCount, c.numUPLResources, c.numSpecialFunctions,
                              c.numGPIInputs, c.numBI, c.numUPLStatements, c.numDims, c.numSLFunctions,
                              c.numFrames, c.numCardSlots, c.numPanels, c.panelsPerPort, c.pagesPerPort,
                              c.keysPerPage, c.talkLevels, c.listenLevels})
            w.u16be(word);
    }
    if (v >= 2)
        w.u16be(c.options);
    if (v >= 3)
        w.u16be(c.extraWord);
    if (v >= 4)
        w.u16be(c.alphaSize);
    if (v >= 5) {
        for (uint16_t stamp : c.alphaStamps)
            w.u16be(stamp);
        w.u16be(c.maxMatrices);
    }
    if (v >= 6)
        w.u16be(c.extraWord2);
    if (v >= 7) {
        w.u16be(c.numGroups);
        w.u16be(c.numIFBSpecialLists);
    }
    if (v >= 8) {
        for (uint16_t ports : c.framePorts)
            w.u16be(ports);
    }
    if (v >= 9) {
        w.u16be(c.portsWithKeyLabels);
        w.u16be(c.keyLabelsPerPort);
    }
    if (v >= 10)
        w.text(c.name, 4, ' ');
    // These bytes go out as they stand, the same for any version above 10.
    if (v >= 11)
        w.bytes(c.laterSections);
    return w.take();
}

namespace {
// Words the hello does not carry.
constexpr uint16_t kSizingReservedA = 7;
constexpr uint16_t kSizingReservedC = 4;
constexpr uint16_t kSizingMaxIFBPriority = 3;
// Both sizes must equal what EmuSizingParameters writes, since EmuTakeSizing checks against them.
// The extended record is 56 bytes longer: 12 and 14 spare bytes, 14 more at the key labels and 16
// for the frame ports.
constexpr size_t kBasicSizingBytes = 78;
constexpr size_t kExtendedSizingBytes = 134;
} // namespace

std::vector<uint8_t> EmuSizingParameters(const EmuHelloConfig& c, bool extended)
{
    ByteWriter w;
    // The zeros are cast because a braced list in a range-for needs one element type; a plain 0
    // would not compile.
    for (uint16_t v : {kSizingReservedA, c.numPorts, c.numPartyLines, c.numIFBs, c.numSpecialLists, c.numGPIOutputs,
                       c.numISOs, c.numUPLResources, uint16_t(0), c.numGroups, c.numIFBSpecialLists, uint16_t(0),
                       uint16_t(0)})
        w.u16be(v);
    if (extended)
        w.zeros(12);
    for (uint16_t v : {c.numSpecialFunctions, c.numGPIInputs, c.numBI, c.numUPLStatements, c.numDims, uint16_t(0),
                       uint16_t(0)})
        w.u16be(v);
    if (extended)
        w.zeros(14);
    for (uint16_t v : {c.numSLFunctions, uint16_t(0), c.numPorts, c.numPorts, c.numPorts, c.numFrames,
                       c.panelsPerPort, c.pagesPerPort, c.keysPerPage, c.talkLevels, c.listenLevels,
                       kSizingReservedC, kSizingMaxIFBPriority})
        w.u16be(v);
    w.u16be(c.alphaSize);
    if (extended) {
        w.u16be(c.portsWithKeyLabels);
        w.u16be(c.keyLabelsPerPort);
        w.zeros(12);
    } else {
        w.u16be(0);
    }
    w.u16be(c.options);
    if (extended)
        for (uint16_t ports : c.framePorts)
            w.u16be(ports);
    w.u16be(c.numCardSlots);
    // Eighths of the keys per page, rounded up: 16 keys give 2, 17 give 3.
    w.u16be(uint16_t((c.keysPerPage + 7) / 8));
    w.u16be(0);
    return w.take();
}

bool EmuTakeSizing(EmuHelloConfig& c, const std::vector<uint8_t>& record, bool extended)
{
    // A longer record is accepted; its surplus is not read, nor are the last two words of the
    // layout.
    if (record.size() < (extended ? kExtendedSizingBytes : kBasicSizingBytes))
        return false;
    ByteReader r(record);
    // Filled in place of c, so that a failed read leaves the caller's config whole. Fields the
    // record lacks, such as numPanels, keep their old values.
    EmuHelloConfig next = c;
    r.u16be(); // reserved
    for (uint16_t* v : {&next.numPorts, &next.numPartyLines, &next.numIFBs, &next.numSpecialLists,
                        &next.numGPIOutputs, &next.numISOs, &next.numUPLResources})
        *v = r.u16be();
    r.u16be();
    next.numGroups = r.u16be();
    next.numIFBSpecialLists = r.u16be();
    // Two zero words, and in the extended record the 12 spare bytes after them.
    r.skip(extended ? 16 : 4);
    for (uint16_t* v : {&next.numSpecialFunctions, &next.numGPIInputs, &next.numBI, &next.numUPLStatements,
                        &next.numDims})
        *v = r.u16be();
    // Again two zero words, here with 14 spare bytes in the extended record.
    r.skip(extended ? 18 : 4);
    next.numSLFunctions = r.u16be();
    r.skip(8); // reserved, the three copies of the port count
    for (uint16_t* v : {&next.numFrames, &next.panelsPerPort, &next.pagesPerPort, &next.keysPerPage,
                        &next.talkLevels, &next.listenLevels})
        *v = r.u16be();
    r.skip(4); // reserved, maximum IFB priority
    if (const uint16_t alphaSize = r.u16be())
        next.alphaSize = alphaSize;
    if (extended) {
        next.portsWithKeyLabels = r.u16be();
        next.keyLabelsPerPort = r.u16be();
        r.skip(12);
    } else {
        r.u16be();
    }
    next.options = r.u16be();
    if (extended)
        for (uint16_t& ports : next.framePorts)
            ports = r.u16be();
    next.numCardSlots = r.u16be();
    // The short hello has its own port fields, which must follow the new count or the two hello
    // forms would disagree.
    next.portsA = next.portsB = next.numPorts;
    if (r.failed())
        return false;
    c = next;
    return true;
}

std::vector<uint8_t> EmuSizeTestReply(uint8_t flags, uint32_t ramRequired, uint32_t ramAvailable,
                                      uint32_t flashRequired, uint32_t flashAvailable)
{
    ByteWriter w;
    w.u8(flags);
    w.u32be(ramRequired);
    w.u32be(ramAvailable);
    w.u32be(flashRequired);
    w.u32be(flashAvailable);
    return w.take();
}
