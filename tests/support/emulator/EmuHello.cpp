#include "emulator/EmuHello.h"

#include "platform/ByteIO.h"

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
    if (v >= 11)
        w.bytes(c.laterSections);
    return w.take();
}
