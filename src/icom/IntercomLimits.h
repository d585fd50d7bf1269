#pragma once
// The largest description the program builds a document for and writes back
// into a setup file. Every source of a description (a hello or system
// configuration reply, a setup file's sizing block and block counts) is held
// to these limits before anything is built from it, so one datagram or a
// small file cannot make the program build a huge document, and every
// description the program accepts can be saved again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "icom/Intercom.h"

namespace IcomLimits {

// Frames and ports: kMaxFrames and kMaxPorts (Intercom.h); card slots: the
// layout tables' size.
constexpr uint32_t kMaxCardSlots = ::kMaxSlots;
// Programmable assignment panels of each family (DMT-102, RWS-32, MFL-32):
// at most one per port.
constexpr uint32_t kMaxPanels = ::kMaxPorts;
// Panels per port, pages per port, keys per page, talk and listen levels:
// the extended keypanel record carries each in one byte.
constexpr uint32_t kMaxKeypanelDimension = 255;
// Functions per special list.
constexpr uint32_t kMaxSLFunctions = 255;
// Trunked matrices: matrix numbers travel in one byte.
constexpr uint32_t kMaxMatrices = 254;
// Items of each of the other kinds the document builds (party lines, IFBs,
// special lists, GPI inputs and outputs, ISOs, UPL resources and statements,
// groups, IFB special lists, special functions, dims). The kind-53 count and
// "NumBI" are only stored, never built.
constexpr uint32_t kMaxItems = 4096;
// Ports carrying key labels, key labels per port.
constexpr uint32_t kMaxKeyLabels = ::kMaxPorts;
// A setup-file block record is at most this long (its size field is 16 bits).
constexpr size_t kMaxBlockRecordBytes = 0xFFFF;

} // namespace IcomLimits

// The figures of a description that decide how much the program builds.
// Filled from a CIntercom, a system configuration record or the sizing
// parameters; wide so that nothing wraps before it is checked.
struct DescriptionFigures {
    uint32_t numPorts = 0, numFrames = 1, numCardSlots = 0, numPanels = 0, framePortTotal = 0;
    uint32_t panelsPerPort = 0, pagesPerPort = 0, keysPerPage = 0, talkLevels = 0, listenLevels = 0;
    uint32_t numSLFunctions = 0, maxMatrices = 0, portsWithKeyLabels = 0, keyLabelsPerPort = 0;
    uint32_t numPartyLines = 0, numIFBs = 0, numSpecialLists = 0, numGPIOutputs = 0, numISOs = 0;
    uint32_t numUPLResources = 0, numGroups = 0, numIFBSpecialLists = 0, numSpecialFunctions = 0;
    uint32_t numGPIInputs = 0, numUPLStatements = 0, numDims = 0, numPXB16Units = 0;

    static DescriptionFigures Of(const CIntercom& icom);
    // The figures every description record names alike; the rest stay 0.
    template <typename Record> static DescriptionFigures Common(const Record& r);
};

template <typename Record> DescriptionFigures DescriptionFigures::Common(const Record& r)
{
    DescriptionFigures f;
    f.numPorts = r.numPorts;
    f.numFrames = r.numFrames;
    f.numCardSlots = r.numCardSlots;
    f.panelsPerPort = r.panelsPerPort;
    f.pagesPerPort = r.pagesPerPort;
    f.keysPerPage = r.keysPerPage;
    f.talkLevels = r.talkLevels;
    f.listenLevels = r.listenLevels;
    f.numSLFunctions = r.numSLFunctions;
    f.portsWithKeyLabels = r.portsWithKeyLabels;
    f.keyLabelsPerPort = r.keyLabelsPerPort;
    f.numPartyLines = r.numPartyLines;
    f.numIFBs = r.numIFBs;
    f.numSpecialLists = r.numSpecialLists;
    f.numGPIOutputs = r.numGPIOutputs;
    f.numISOs = r.numISOs;
    f.numUPLResources = r.numUPLResources;
    f.numGroups = r.numGroups;
    f.numIFBSpecialLists = r.numIFBSpecialLists;
    f.numSpecialFunctions = r.numSpecialFunctions;
    f.numGPIInputs = r.numGPIInputs;
    f.numUPLStatements = r.numUPLStatements;
    f.numDims = r.numDims;
    return f;
}

// The first figure beyond the limits, named as the user knows it ("pages per
// port"), or an empty text when every figure is within them.
std::string FigureBeyondLimits(const DescriptionFigures& figures);

// The largest count a setup-file block of items of this kind may carry (the
// limit of the description figure that counts them); 0xFFFF for kinds the
// limits do not name.
uint32_t MaxCountOfKind(int kind);

// Puts every figure of icom that is beyond its limit back to its default
// (the keypanel geometry as a whole when its records would be too long).
void ResetFiguresBeyondLimits(CIntercom& icom);
