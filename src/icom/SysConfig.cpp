/*
 * Reads the byte blocks in which an intercom describes its size and writes the sizing block that
 * goes back. CSysConfigRecord::Parse picks a layout by message code, fills the record, then has
 * LayoutFits hold the figures against the program's limits; SetKindFlags derives the family flags
 * from a record that passed both steps. SystemConfiguration has a basic and an extended layout,
 * and its extended field must be set before Decode or Encode, as the bytes do not tell which one
 * they are. Parse overwrites its record from the start, whereas SystemConfiguration::Decode builds
 * a copy and commits it last.
 */
#include "icom/SysConfig.h"

#include <algorithm>
#include <vector>

#include "platform/ByteIO.h"
#include "icom/Intercom.h"
#include "icom/IntercomLimits.h"

namespace {

// The versioned form has sections up to this number; an intercom of a later
// version sends more after them.
constexpr uint16_t kLastKnownSection = 10;
constexpr size_t kNameLength = 4;

// Inputs and outputs share units of 16, so the larger count decides, rounded up: 96 inputs and 97
// outputs give (97 + 15) / 16 = 7. The sum is done in int, so counts close to 65535 do not wrap.
uint16_t PXB16UnitsFor(uint16_t inputs, uint16_t outputs)
{
    return uint16_t((std::max<int>(inputs, outputs) + 15) / 16);
}

// The intercom's name: up to the first zero byte, upper case, without blanks
// on either side.
std::string CleanName(std::string raw)
{
    // Without a zero byte find gives npos, and substr then keeps the whole text.
    raw = raw.substr(0, raw.find('\0'));
    for (char& c : raw)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    const char* blanks = " \t\r\n\v\f";
    const size_t first = raw.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return raw.substr(first, raw.find_last_not_of(blanks) - first + 1);
}

// Ports of all frames in use; frames 0 count as one.
uint32_t FramePortTotal(const std::array<uint16_t, 8>& framePorts, uint16_t frames)
{
    uint32_t total = 0;
    // The clamp keeps a frame count taken from the wire from running the loop past the limit, and
    // makes 0 read the first entry.
    const int used = std::clamp<int>(frames, 1, kMaxFrames);
    for (int i = 0; i < used; ++i)
        total += framePorts[size_t(i)];
    return total;
}

} // namespace

// ---------------------------------------------------------------- CSysConfigRecord

CSysConfigRecord::CSysConfigRecord(std::span<const uint8_t> bytes, int form)
{
    // A block of zeros never becomes valid: its 66 bytes miss the short form's exact size, and the
    // versioned form refuses version 0. The short form still fills in its fixed figures, such as
    // one frame and 16 keys per page.
    if (bytes.empty()) {
        const std::vector<uint8_t> zeros(kEmptyBlockSize, 0);
        Parse(zeros, form);
    } else {
        Parse(bytes, form);
    }
}

// An unknown form reads nothing and leaves the defaults with valid at 0. After a failure the
// fields keep whatever was read up to then, so valid has to be tested before any figure is used.
bool CSysConfigRecord::Parse(std::span<const uint8_t> bytes, int form)
{
    *this = CSysConfigRecord();
    bool ok = false;
    if (form == kShortForm)
        ok = ParseShort(bytes);
    else if (form == kVersionedForm)
        ok = ParseVersioned(bytes);
    // Limits are checked only for bytes that fit their form, so beyondLimits is never set for a
    // malformed reply.
    beyondLimits = ok && !LayoutFits();
    valid = ok && !beyondLimits;
    return valid != 0;
}

bool CSysConfigRecord::LayoutFits() const
{
    DescriptionFigures f = DescriptionFigures::Common(*this);
    // These figures are set by hand on top of what Common takes from the record;
    // SystemConfiguration::WithinLimits adds only the port total.
    f.numPanels = numPanels;
    // Before version 8 the record has no per-frame split to check.
    f.framePortTotal = configVersion < 8 ? 0 : FramePortTotal(framePorts, numFrames);
    f.maxMatrices = maxMatrices;
    f.numPXB16Units = numPXB16Units;
    return FigureBeyondLimits(f).empty();
}

bool CSysConfigRecord::ParseShort(std::span<const uint8_t> bytes)
{
    ByteReader r(bytes);
    statusFlags = r.u8();
    portsA = r.u16be();
    portsB = r.u16be();
    numPorts = r.u16be();
    rn9xMarker = r.u8();
    numPartyLines = r.u8();
    numIFBs = r.u8();
    numSpecialLists = r.u8();
    numGPIOutputs = r.u8();
    numISOs = r.u8();
    numSLFunctions = r.u8();
    numFrames = r.u8();
    // The versioned form keeps a 0 here. The difference shows in SetKindFlags and IsDalvex, where
    // a record with 0 frames gets no slots-per-frame family.
    if (numFrames == 0)
        numFrames = 1;
    numCardSlots = r.u8();
    numPanels = r.u8();
    pagesPerPort = r.u8();
    panelsPerPort = r.u8();
    numGPIInputs = r.u16be();
    numDims = r.u8();
    reservedCount = r.u8();
    extraLong = r.s32be();

    // The short form knows none of the later figures.
    configVersion = 0;
    numUPLResources = numUPLStatements = numBI = options = extraWord = 0;
    numGroups = numIFBSpecialLists = portsWithKeyLabels = keyLabelsPerPort = 0;
    alphaStamps = {};
    // The number of special functions is derived from the dims: 10 when there are any, otherwise
    // 9.
    numSpecialFunctions = numDims != 0 ? 10 : 9;
    talkLevels = 2;
    listenLevels = 1;
    keysPerPage = 16;
    alphaSize = 4;
    maxMatrices = 20;
    numPXB16Units = PXB16UnitsFor(numGPIInputs, numGPIOutputs);
    // The size is compared after the reads and must be exactly 27, so both a cut and an overlong
    // reply are refused.
    return bytes.size() == kShortFormSize;
}

bool CSysConfigRecord::ParseVersioned(std::span<const uint8_t> bytes)
{
    ByteReader r(bytes);
    statusFlags = r.u16be();
    configVersion = r.u16be();
    const uint16_t version = configVersion;
    // The version decides which sections follow, so nothing more is read without one.
    if (version == 0 || r.failed())
        return false;

    // One port count is sent in this form and fills all three port fields, which the short form
    // carries separately.
    numPorts = portsA = portsB = r.u16be();
    // The list is in wire order, with each entry taking the next two bytes. Moving a name would
    // put every later figure into the wrong field.
    for (uint16_t* v : {&numPartyLines, &numIFBs, &numSpecialLists, &numGPIOutputs, &numISOs, &reservedCount,
                        &numUPLResources, &numSpecialFunctions, &numGPIInputs, &numBI, &numUPLStatements, &numDims,
                        &numSLFunctions, &numFrames, &numCardSlots, &numPanels, &panelsPerPort, &pagesPerPort,
                        &keysPerPage, &talkLevels, &listenLevels})
        *v = r.u16be();
    // This form carries no marker, so a versioned record never sets isRn9x. The alpha size and
    // matrix count below stand in for versions before 4 and 5, which do not send them.
    rn9xMarker = 0;
    extraLong = -1;
    alphaSize = 4;
    maxMatrices = 20;
    // Sections are cumulative: version 7 holds the sections of 2 to 6 as well, so the tests are
    // independent and must stay in ascending order.
    if (version >= 2)
        options = r.u16be();
    if (version >= 3)
        extraWord = r.u16be();
    if (version >= 4)
        alphaSize = r.u16be();
    if (version >= 5) {
        for (uint16_t& stamp : alphaStamps)
            stamp = r.u16be();
        maxMatrices = r.u16be();
    }
    if (version >= 6)
        extraWord2 = r.u16be();
    if (version >= 7) {
        numGroups = r.u16be();
        numIFBSpecialLists = r.u16be();
    }
    if (version >= 8)
        for (uint16_t& ports : framePorts)
            ports = r.u16be();
    if (version >= 9) {
        portsWithKeyLabels = r.u16be();
        keyLabelsPerPort = r.u16be();
    }
    if (version >= 10)
        name = CleanName(r.text(kNameLength));
    numPXB16Units = PXB16UnitsFor(numGPIInputs, numGPIOutputs);

    // One test after all the reads is enough to catch a reply that ended inside a section.
    if (r.failed())
        return false;
    // A version this program knows must fill the bytes exactly; a later one
    // must have sent more than the sections known here.
    const size_t consumed = r.position();
    // Version 1 ends at 48 bytes and version 10 at 92. A version 11 reply of 92 bytes is therefore
    // refused, while one of 94 is accepted with its last two bytes unread.
    return version <= kLastKnownSection ? consumed == bytes.size() : consumed < bytes.size();
}

// The families follow from card slots per frame in whole-number division: 17 slots in 1 frame set
// isMero, 9 slots in 2 frames give 4 and set isDalvex, and 0 slots set isVirn. These three and
// isRn9x exclude each other; isMeroSlave only accompanies isMero.
int CSysConfigRecord::SetKindFlags(CIntercom& icom) const
{
    if (!valid) {
        icom.isVirn = icom.isMero = icom.isRn9x = icom.isMeroSlave = icom.isDalvex = 0;
        return 0;
    }
    const bool plain = rn9xMarker == 0;
    icom.isRn9x = !plain;
    icom.isVirn = plain && numCardSlots == 0;
    icom.isMero = plain && numFrames != 0 && numCardSlots / numFrames > 4;
    icom.isMeroSlave = icom.isMero && numPorts == 0;
    icom.isDalvex = IsDalvex();
    return 1;
}

bool CSysConfigRecord::IsDalvex() const
{
    // The frame count is tested before the division because a versioned record may hold 0 frames.
    return rn9xMarker == 0 && numFrames != 0 && numCardSlots / numFrames == 4;
}

// ---------------------------------------------------------------- SystemConfiguration

void SystemConfiguration::SetDefaults() { *this = SystemConfiguration(); }

// Extra bytes beyond the form's size are ignored. The word order must match Encode; the extended
// form adds 28 words to the basic one, which takes 78 bytes to 134.
bool SystemConfiguration::Decode(std::span<const uint8_t> bytes)
{
    const bool ext = extended != 0;
    if (bytes.size() < WireSize(ext))
        return false;

    SystemConfiguration next;
    // These two are not part of the block, so they are carried over from the present object rather
    // than reset to their defaults.
    next.requestFlag = requestFlag;
    next.extended = extended;
    next.extendedA = {};
    next.extendedB = {};
    next.extendedC = {};
    // The basic form does not send these, and the default of 64 labels per port would otherwise
    // remain as if it had been reported.
    next.portsWithKeyLabels = next.keyLabelsPerPort = 0;

    ByteReader r(bytes);
    for (uint16_t* v : {&next.reservedA, &next.numPorts, &next.numPartyLines, &next.numIFBs, &next.numSpecialLists,
                        &next.numGPIOutputs, &next.numISOs, &next.numUPLResources, &next.extraA, &next.numGroups,
                        &next.numIFBSpecialLists, &next.extraB[0], &next.extraB[1]})
        *v = r.u16be();
    if (ext)
        for (uint16_t& v : next.extendedA)
            v = r.u16be();
    for (uint16_t* v : {&next.numSpecialFunctions, &next.numGPIInputs, &next.numBI, &next.numUPLStatements,
                        &next.numDims, &next.extraC[0], &next.extraC[1]})
        *v = r.u16be();
    if (ext)
        for (uint16_t& v : next.extendedB)
            v = r.u16be();
    for (uint16_t* v : {&next.numSLFunctions, &next.reservedB, &next.numPortsCopy1, &next.numPortsCopy2,
                        &next.numPortsCopy3, &next.numFrames, &next.panelsPerPort, &next.pagesPerPort,
                        &next.keysPerPage, &next.talkLevels, &next.listenLevels, &next.reservedC,
                        &next.maxIFBPriority})
        *v = r.u16be();
    next.alphaSize = r.u16be();
    if (ext) {
        next.portsWithKeyLabels = r.u16be();
        next.keyLabelsPerPort = r.u16be();
        for (uint16_t& v : next.extendedC)
            v = r.u16be();
    } else {
        // The basic form sends one word of this group, and the other five stay 0.
        next.extendedC[0] = r.u16be();
    }
    next.options = r.u16be();
    if (ext)
        for (uint16_t& v : next.framePorts)
            v = r.u16be();
    next.numCardSlots = r.u16be();
    next.keyBytesPerPage = r.u16be();
    next.extraD = r.u16be();
    if (r.failed())
        return false;

    // In the basic form framePorts still holds its default split here, which is why WithinLimits
    // passes a port total of 0 for that form.
    if (!next.WithinLimits())
        return false;
    if (!ext) {
        // The basic form has no per-frame split: the ports are spread in
        // blocks of 8 as the intercom does, a count of 0 frames being one.
        CIntercom split;
        split.numPorts = next.numPorts;
        split.numFrames = next.numFrames;
        if (split.FrameCount() == 1) {
            next.framePorts = {next.numPorts, 0, 0, 0, 0, 0, 0, 0};
        } else {
            split.DistributePortsOverFrames();
            std::copy(split.framePorts.begin(), split.framePorts.end(), next.framePorts.begin());
        }
    }
    // For a basic block this is the first check of the split worked out just above.
    if (FramePortTotal(next.framePorts, next.numFrames) > kMaxPorts)
        return false;
    // Encode sends 0 for an intercom that cannot configure its alpha size, so a 0 coming back is
    // read as the usual 4.
    if (next.alphaSize == 0)
        next.alphaSize = 4;
    *this = next;
    return true;
}

bool SystemConfiguration::WithinLimits() const
{
    DescriptionFigures f = DescriptionFigures::Common(*this);
    f.framePortTotal = extended ? FramePortTotal(framePorts, numFrames) : 0;
    return FigureBeyondLimits(f).empty();
}

// Writes the words in the order in which Decode reads them, so a change to one needs the same
// change in the other and in the size constants.
bool SystemConfiguration::Encode(std::span<uint8_t> out) const
{
    const bool ext = extended != 0;
    const size_t size = WireSize(ext);
    if (out.size() < size)
        return false;

    ByteWriter w(out.first(size));
    for (uint16_t v : {reservedA, numPorts, numPartyLines, numIFBs, numSpecialLists, numGPIOutputs, numISOs,
                       numUPLResources, extraA, numGroups, numIFBSpecialLists, extraB[0], extraB[1]})
        w.u16be(v);
    if (ext)
        for (uint16_t v : extendedA)
            w.u16be(v);
    for (uint16_t v : {numSpecialFunctions, numGPIInputs, numBI, numUPLStatements, numDims, extraC[0], extraC[1]})
        w.u16be(v);
    if (ext)
        for (uint16_t v : extendedB)
            w.u16be(v);
    for (uint16_t v : {numSLFunctions, reservedB, numPortsCopy1, numPortsCopy2, numPortsCopy3, numFrames,
                       panelsPerPort, pagesPerPort, keysPerPage, talkLevels, listenLevels, reservedC,
                       maxIFBPriority})
        w.u16be(v);
    // An intercom that cannot configure its alpha size is sent none.
    w.u16be(CIntercom::Current().HasCapability(Capability::AlphaSizeConfiguration) ? alphaSize : 0);
    if (ext) {
        w.u16be(portsWithKeyLabels);
        w.u16be(keyLabelsPerPort);
        for (uint16_t v : extendedC)
            w.u16be(v);
    } else {
        w.u16be(extendedC[0]);
    }
    w.u16be(options);
    if (ext)
        for (uint16_t v : framePorts)
            w.u16be(v);
    w.u16be(numCardSlots);
    w.u16be(keyBytesPerPage);
    w.u16be(extraD);
    // The position test ties the words written to WireSize: a field added without raising the
    // constant, or the reverse, makes Encode return false.
    return w.ok() && w.position() == size;
}

// ---------------------------------------------------------------- SizeTestResult

bool SizeTestResult::Decode(std::span<const uint8_t> bytes)
{
    // One flag byte and four 32-bit figures make up the 17 bytes, so once this test has passed the
    // reads below stay inside the block.
    if (bytes.size() < kSize)
        return false;
    ByteReader r(bytes);
    resultFlags = r.u8();
    ramRequired = r.u32be();
    ramAvailable = r.u32be();
    flashRequired = r.u32be();
    flashAvailable = r.u32be();
    return true;
}
