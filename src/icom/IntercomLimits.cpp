/*
 * Gathers the figures of an intercom description, checks them against fixed upper limits and can
 * put oversized ones back to defaults. A description is first copied into 32-bit figures, which a
 * table-driven check compares one by one before testing the record sizes that follow from the
 * keypanel geometry together. The repair works on the description itself with its own field list
 * and shares only the limits and the record-size test with the check. A separate lookup gives the
 * limit for a single item kind.
 */
#include "icom/IntercomLimits.h"

#include <algorithm>

#include "icom/ItemKind.h"

namespace {

using namespace IcomLimits;

// Bytes of one key label entry and of the label record's head: a port's
// labels travel in one block record.
constexpr uint64_t kKeyLabelEntryBytes = 10;
constexpr uint64_t kKeyLabelHeadBytes = 4;

// The extended keypanel record of these dimensions (CIntercom::RecordSize).
uint64_t KeypanelRecordBytes(const DescriptionFigures& f)
{
    // The 64-bit type carries through both products, so large dimensions cannot wrap into a small
    // size. With 16 keys, 2 talk and 1 listen levels, perPage is (48 + 2) * 4 + 2 = 202; 4 pages
    // and 4 panels then give 808 + 8 + 13 = 829 bytes.
    const uint64_t keys = f.keysPerPage;
    const uint64_t perPage = (keys * (uint64_t(f.talkLevels) + f.listenLevels) + (keys + 7) / 8) * 4 + 2;
    return perPage * f.pagesPerPort + uint64_t(f.panelsPerPort) * 2 + 13;
}

// Every keypanel and its key labels fit one block record each.
bool KeypanelRecordsFit(const DescriptionFigures& f)
{
    // Either record can be the tighter bound. With 255 keys, 1 talk and 1 listen level, 26 pages
    // need 56433 keypanel bytes but 66304 label bytes, so the labels refuse it; with 2 talk levels
    // the keypanel record is already too long at 25 pages.
    return KeypanelRecordBytes(f) <= kMaxBlockRecordBytes &&
           kKeyLabelHeadBytes + kKeyLabelEntryBytes * f.pagesPerPort * f.keysPerPage <= kMaxBlockRecordBytes;
}

// Ties a figure to its limit and to the text reported when it is exceeded; a value equal to max
// passes.
struct Limit {
    const char* name;
    uint32_t DescriptionFigures::*figure;
    uint32_t max;
};

// Order matters: the first entry exceeded is the one reported. A figure its source never filled
// stays 0 and passes.
const Limit kLimits[] = {
    {"frames", &DescriptionFigures::numFrames, uint32_t(kMaxFrames)},
    {"ports", &DescriptionFigures::numPorts, uint32_t(kMaxPorts)},
    {"ports of the frames", &DescriptionFigures::framePortTotal, uint32_t(kMaxPorts)},
    {"card slots", &DescriptionFigures::numCardSlots, kMaxCardSlots},
    {"panels", &DescriptionFigures::numPanels, kMaxPanels},
    {"panels per port", &DescriptionFigures::panelsPerPort, kMaxKeypanelDimension},
    {"pages per port", &DescriptionFigures::pagesPerPort, kMaxKeypanelDimension},
    {"keys per page", &DescriptionFigures::keysPerPage, kMaxKeypanelDimension},
    {"talk levels", &DescriptionFigures::talkLevels, kMaxKeypanelDimension},
    {"listen levels", &DescriptionFigures::listenLevels, kMaxKeypanelDimension},
    {"functions per special list", &DescriptionFigures::numSLFunctions, kMaxSLFunctions},
    {"trunked matrices", &DescriptionFigures::maxMatrices, kMaxMatrices},
    {"ports with key labels", &DescriptionFigures::portsWithKeyLabels, kMaxKeyLabels},
    {"key labels per port", &DescriptionFigures::keyLabelsPerPort, kMaxKeyLabels},
    {"party lines", &DescriptionFigures::numPartyLines, kMaxItems},
    {"IFBs", &DescriptionFigures::numIFBs, kMaxItems},
    {"special lists", &DescriptionFigures::numSpecialLists, kMaxItems},
    {"GPI outputs", &DescriptionFigures::numGPIOutputs, kMaxItems},
    {"ISOs", &DescriptionFigures::numISOs, kMaxItems},
    {"UPL resources", &DescriptionFigures::numUPLResources, kMaxItems},
    {"assignment groups", &DescriptionFigures::numGroups, kMaxItems},
    {"IFB special lists", &DescriptionFigures::numIFBSpecialLists, kMaxItems},
    {"special functions", &DescriptionFigures::numSpecialFunctions, kMaxItems},
    {"GPI inputs", &DescriptionFigures::numGPIInputs, kMaxItems},
    {"UPL statements", &DescriptionFigures::numUPLStatements, kMaxItems},
    {"inter-panel dims", &DescriptionFigures::numDims, kMaxItems},
    {"PXB-16 units", &DescriptionFigures::numPXB16Units, (kMaxItems + 15) / 16},
};

} // namespace

DescriptionFigures DescriptionFigures::Of(const CIntercom& icom)
{
    DescriptionFigures f = Common(icom);
    f.numPanels = icom.numPanels;
    // The clamp only keeps the index inside framePorts; numFrames itself is copied unclamped, so 9
    // frames still fail the check. A count of 0 still adds the first frame's ports.
    for (int i = 0; i < std::clamp<int>(icom.numFrames, 1, kMaxFrames); ++i)
        f.framePortTotal += icom.framePorts[size_t(i)];
    f.maxMatrices = icom.maxMatrices;
    f.numPXB16Units = icom.numPXB16Units;
    return f;
}

std::string FigureBeyondLimits(const DescriptionFigures& f)
{
    for (const Limit& l : kLimits)
        if (f.*l.figure > l.max)
            return l.name;
    // Reached only once each dimension is within 255, yet their product can still be too big: 255
    // pages of 255 keys pass the table but not this test.
    if (!KeypanelRecordsFit(f))
        return "keys per port";
    return std::string();
}

uint32_t MaxCountOfKind(int kind)
{
    using K = ItemKind::Value;
    switch (kind) {
    case K::Port:
    case K::Keypanel:
        return uint32_t(kMaxPorts);
    case K::DMT102:
    case K::RWS32:
    case K::RWS:
    case K::MFL32:
        return kMaxPanels;
    case K::IOCard:
        return kMaxCardSlots;
    // These units are counted in sixteens, rounded up: (4096 + 15) / 16 = 256.
    case K::PXB16:
    case K::KYB256:
        return (kMaxItems + 15) / 16;
    case K::PartyLine:
    case K::IFB:
    case K::SpecialList:
    case K::GPIOutput:
    case K::ISO:
    case K::UPLResource:
    case K::AssignmentGroup:
    case K::IFBSpecialList:
    case K::InterPanelDim:
    case K::GPIInput:
    case K::UPLStatement:
        return kMaxItems;
    default:
        return 0xFFFF;
    }
}

void ResetFiguresBeyondLimits(CIntercom& icom)
{
    const CIntercom defaults;
    struct Field { uint16_t CIntercom::*field; uint32_t max; };
    const Field fields[] = {
        {&CIntercom::numPanels, kMaxPanels},
        {&CIntercom::numCardSlots, kMaxCardSlots},
        {&CIntercom::numSLFunctions, kMaxSLFunctions},
        {&CIntercom::maxMatrices, kMaxMatrices},
        {&CIntercom::portsWithKeyLabels, kMaxKeyLabels},
        {&CIntercom::keyLabelsPerPort, kMaxKeyLabels},
        {&CIntercom::numPartyLines, kMaxItems},
        {&CIntercom::numIFBs, kMaxItems},
        {&CIntercom::numSpecialLists, kMaxItems},
        {&CIntercom::numISOs, kMaxItems},
        {&CIntercom::numUPLResources, kMaxItems},
        {&CIntercom::numGroups, kMaxItems},
        {&CIntercom::numIFBSpecialLists, kMaxItems},
        {&CIntercom::numSpecialFunctions, kMaxItems},
        {&CIntercom::numUPLStatements, kMaxItems},
        {&CIntercom::numDims, kMaxItems},
    };
    for (const Field& f : fields)
        if (icom.*f.field > f.max)
            icom.*f.field = defaults.*f.field;
    // The GPI counts are changed through their setters, so they are kept out of the field list
    // above.
    if (icom.numGPIInputs > kMaxItems)
        icom.SetGPIInputCount(defaults.numGPIInputs);
    if (icom.numGPIOutputs > kMaxItems)
        icom.SetGPIOutputCount(defaults.numGPIOutputs);

    uint16_t CIntercom::*const geometry[] = {&CIntercom::panelsPerPort, &CIntercom::pagesPerPort,
                                             &CIntercom::keysPerPage, &CIntercom::talkLevels,
                                             &CIntercom::listenLevels};
    // Both tests are needed: 300 keys on a single page fit the records at the default levels but
    // exceed 255. The five values are replaced together because they size the records jointly, so
    // a mix of old and default values could still be too long.
    bool geometryFits = KeypanelRecordsFit(DescriptionFigures::Of(icom));
    for (uint16_t CIntercom::*g : geometry)
        geometryFits = geometryFits && icom.*g <= kMaxKeypanelDimension;
    if (!geometryFits)
        for (uint16_t CIntercom::*g : geometry)
            icom.*g = defaults.*g;
}
