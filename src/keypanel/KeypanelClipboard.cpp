/*
 * Turns one port's keypanel into a clipboard block and back, and clears or copies ranges of keys.
 * A copy goes through BuildKeypanelBlock. A paste first runs ParseKeypanelBlock, whose layout then
 * drives either DecodeKeypanelBlock, for the port's objects as a whole, or
 * DecodeKeypanelBlockSource into a scratch keypanel that PasteKeyBlock copies key by key. The
 * format type decides which records follow the keypanel record, and building, parsing, decoding
 * and the length formula must all agree on it. Key pastes and cuts are narrowed by the user's
 * rights before they touch the keypanel.
 */
#include "keypanel/KeypanelClipboard.h"

#include <algorithm>

#include "icom/IcomObject.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "model/KeyLabelSet.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "model/SetupPage.h"
#include "platform/ByteIO.h"
#include "resources/VoxSettings.h"

namespace {

constexpr size_t kPortSize = CPort::kRecordSize;
constexpr size_t kConfigSize = CKeypanelConfiguration::kRecordSize;
constexpr size_t kVoxSize = CVoxSettings::kBlockSize;
constexpr int kLastBlockKey = 15;
constexpr int kNoPage = CKeypanel::kNoPage;
constexpr const char* kBlankLabel = "        ";
// Written first where the source key has no label, so that the blank that
// follows is always a change and the key is marked.
constexpr const char* kPlaceholderLabel = "ABCDEFGH";

// With user rights switched off, every right counts as held, so the checks below only restrict
// when rights are enabled.
bool Holds(const char* right)
{
    const UserRights& rights = CurrentRights();
    return !rights.IsEnabled() || rights.IsRightHeld(right);
}

// Either right is enough: a user who may change talk assignments may also change labels without
// holding the label right.
bool MayEditLabels() { return Holds("KP.Key.Labels") || Holds("KP.Talk.Assigns"); }

// The parts of a key block the user may change on the target keypanel.
struct BlockParts {
    // A part survives only if the block carries it and the user holds the right. Labels also need
    // to be switched on at the target, so a label copy onto a keypanel without them is dropped
    // while the other parts still go through.
    BlockParts(const KeyBlockInfo& block, const CKeypanel& target)
        : restricts(block.restrictions && Holds("KP.Key.Restricts")),
          latches(block.latchDisables && Holds("KP.Latch.Disables")),
          talk(block.talkAssignments && Holds("KP.Talk.Assigns")),
          listen(block.listenAssignments && Holds("KP.Listen.Assigns")),
          labels(block.keyLabels && MayEditLabels() && target.keyLabelsEnabled)
    {
    }
    // CutKeyBlock unpacks these by position with a structured binding, so reordering them would
    // silently swap, say, talk and listen there.
    bool restricts, latches, talk, listen, labels;
};

// The types are cumulative, each lower number adding records: 4 has only port and keypanel, 3 adds
// the configuration, 2 the key block, 1 the labels, 0 the VOX record. None of these tests has a
// lower bound, so the type's range must be checked before they are asked.
bool CarriesConfig(int type) { return type <= 3; }
bool CarriesBlock(int type) { return type <= 2; }
bool CarriesLabels(int type) { return type <= 1; }
bool CarriesVox(int type) { return type == 0; }

// A flag's bit set first to the opposite and then to the wanted value, so
// the key is marked changed whatever it held.
template <typename Set>
void ForceBit(Set set, bool value)
{
    set(!value);
    set(value);
}

} // namespace

const char* KeypanelFormatName(int type)
{
    // Indexed by format type, so the order must follow the Carries tests above.
    static const char* const kNames[kKeypanelFormatTypes] = {
        "Intercom Keypanel (with Key Labels)", "Intercom Keypanel (with Block Info)",
        "Intercom Keypanel (with Type Info)", "Intercom Keypanel (Extended)", "Intercom Keypanel"};
    return type >= 0 && type < kKeypanelFormatTypes ? kNames[type] : "";
}

std::array<uint8_t, KeyBlockInfo::kSize> KeyBlockInfo::Encode() const
{
    // Seven flags and four numbers of 4 bytes each fill 44 of the 128 bytes; the rest stays zero
    // from this initialization.
    std::array<uint8_t, kSize> out{};
    ByteWriter w(out);
    for (bool flag : {active, latchDisables, restrictions, talkAssignments, listenAssignments, keyLabels, twoPages})
        w.u32be(flag ? 1 : 0);
    for (int value : {firstPage, secondPage, firstKey, lastKey})
        w.u32be(uint32_t(value));
    return out;
}

KeyBlockInfo KeyBlockInfo::Decode(std::span<const uint8_t> record)
{
    ByteReader in(record);
    KeyBlockInfo b;
    // Same field order as Encode; the two lists must change together, since the record holds
    // nothing to tell the fields apart.
    for (bool* flag : {&b.active, &b.latchDisables, &b.restrictions, &b.talkAssignments, &b.listenAssignments,
                       &b.keyLabels, &b.twoPages})
        *flag = in.u32be() != 0;
    for (int* value : {&b.firstPage, &b.secondPage, &b.firstKey, &b.lastKey})
        *value = int32_t(in.u32be());
    return b;
}

KeyBlockInfo KeyBlockInfo::FromSelection(const KeyBlockSelection& selection)
{
    KeyBlockInfo b;
    b.active = selection.active;
    b.latchDisables = selection.latch;
    b.restrictions = selection.restrict;
    b.talkAssignments = selection.talk;
    b.listenAssignments = selection.listen;
    b.keyLabels = selection.labels;
    b.twoPages = selection.twoPages;
    b.firstPage = selection.pageA;
    // A one-page selection repeats its page here: page 3 alone gives firstPage 3 and secondPage 3.
    // Whether there really is a second page must therefore be read from twoPages.
    b.secondPage = selection.twoPages ? selection.pageB : selection.pageA;
    b.firstKey = int(selection.firstRow);
    b.lastKey = int(selection.lastRow);
    return b;
}

size_t KeypanelBlockLength(int type, size_t keypanelSize, size_t labelCount)
{
    // The constants are the fixed records added up: port 8, configuration 16, key block 128, label
    // header 4, VOX 4. Type 0 with 3 labels needs K + 30 + 160 bytes. BuildKeypanelBlock sizes its
    // buffer from this and slices it without further checks, so a changed record size must be
    // changed here too.
    switch (type) {
    case 0: return keypanelSize + 10 * labelCount + 160;
    case 1: return keypanelSize + 10 * labelCount + 156;
    case 2: return keypanelSize + 152;
    case 3: return keypanelSize + 24;
    case 4: return keypanelSize + 8;
    default: return 0;
    }
}

bool ParseKeypanelBlock(int type, std::span<const uint8_t> block, const CIntercom& icom,
                        KeypanelBlockLayout& layout, std::string& error)
{
    KeypanelBlockLayout l;
    l.type = type;
    // Set in advance so each early return reports it; it is cleared only once the whole block has
    // passed.
    error = "The keypanel on the clipboard is damaged; nothing was pasted.";
    if (type < 0 || type >= kKeypanelFormatTypes || block.size() < kPortSize + CKeypanel::kHeaderSize)
        return false;
    const std::span<const uint8_t> header = block.subspan(kPortSize, CKeypanel::kHeaderSize);
    // These five counts come from the record itself and determine its size, which is why the port
    // record and the keypanel header had to be present before this point.
    const int pages = header[0], panels = header[1], talk = header[2], listen = header[3], keys = header[4];
    l.keypanelSize = CKeypanel::kHeaderSize + size_t(pages) * CSetupPage::PageRecordSize(keys, talk, listen) +
                     2 * size_t(panels) + CKeypanel::kTailSize;
    // Running offset of the next record. It may run past the end of the block, so the size is
    // compared before anything at a new offset is read.
    size_t at = kPortSize + l.keypanelSize;
    if (CarriesConfig(type)) {
        l.configOffset = at;
        at += kConfigSize;
    }
    if (CarriesBlock(type)) {
        l.blockOffset = at;
        at += KeyBlockInfo::kSize;
        if (block.size() < at)
            return false;
        l.block = KeyBlockInfo::Decode(block.subspan(l.blockOffset, KeyBlockInfo::kSize));
        const auto pageOk = [&](int p) { return p == kNoPage || (p >= 0 && p < icom.pagesPerPort); };
        const KeyBlockInfo& b = l.block;
        // Later code indexes keys and pages with these values, so a reversed range such as 9 to 4,
        // or a page the intercom lacks, rejects the whole block.
        if (b.firstKey < 0 || b.firstKey > b.lastKey || b.lastKey > kLastBlockKey || !pageOk(b.firstPage) ||
            !pageOk(b.secondPage))
            return false;
    }
    if (CarriesLabels(type)) {
        l.labelOffset = at;
        if (block.size() < at + CKeyLabelSet::kHeaderSize)
            return false;
        ByteReader in(block.subspan(at));
        // The count sits in the third and fourth bytes of the label record; the first two are
        // passed over unchecked.
        in.skip(2);
        const size_t count = in.u16be();
        l.labelSize = CKeyLabelSet::kHeaderSize + CKeyLabelSet::kEntrySize * count;
        // The count is not believed until all its entries fit; the loop below then reads without
        // checking the length again.
        if (block.size() < at + l.labelSize)
            return false;
        for (size_t i = 0; i < count; ++i) {
            const int page = in.u8(), key = in.u8();
            in.skip(CKeyLabelSet::kLabelLength);
            if (page >= icom.pagesPerPort || key >= icom.keysPerPage)
                return false;
        }
        at += l.labelSize;
    }
    if (CarriesVox(type)) {
        l.voxOffset = at;
        at += kVoxSize;
    }
    l.length = at;
    // Covers the records that were only added to the offset, namely the configuration, the VOX
    // record and, for types 3 and 4, the keypanel record. Extra bytes after the block are
    // accepted.
    if (block.size() < l.length)
        return false;
    error.clear();
    // Written only on success, so a rejected block leaves the caller's layout as it was.
    layout = l;
    return true;
}

std::vector<uint8_t> BuildKeypanelBlock(int type, const CMEROeditDoc& doc, int port, const KeyBlockInfo& block,
                                        const CIntercom& icom)
{
    CPort* p = doc.m_ports.Get(port);
    CKeypanel* keypanel = doc.m_keypanels.Get(port);
    CKeypanelConfiguration* config = doc.m_panelConfigurations.Get(port);
    CVoxSettings* vox = doc.m_voxSettings.Get(port);
    if (!p || !keypanel || !config || !vox || type < 0 || type >= kKeypanelFormatTypes)
        return {};
    const size_t keypanelSize = keypanel->RecordSize(kKeypanelVariableForm, icom);
    const size_t labelSize = keypanel->Labels().RecordSize(icom);
    // Gets the label count back from the record size: 34 bytes are a header of 4 and three entries
    // of 10, so 3.
    const size_t labelCount = (labelSize - CKeyLabelSet::kHeaderSize) / CKeyLabelSet::kEntrySize;
    std::vector<uint8_t> out(KeypanelBlockLength(type, keypanelSize, labelCount), 0);
    std::span<uint8_t> rest(out);

    if (!p->Encode(rest.first(kPortSize), 0, 0, icom))
        return {};
    // Bytes 4 and 5 of the encoded port record hold the listen destination. They are changed in
    // the buffer only, so copying leaves the document's port untouched.
    if (p->listenDestination == port)
        rest[4] = rest[5] = 0;
    rest = rest.subspan(kPortSize);
    if (!keypanel->Encode(rest.first(keypanelSize), kKeypanelVariableForm, 0, icom))
        return {};
    rest = rest.subspan(keypanelSize);
    if (CarriesConfig(type)) {
        if (!config->Encode(rest.first(kConfigSize), 0, 0, icom))
            return {};
        rest = rest.subspan(kConfigSize);
    }
    if (CarriesBlock(type)) {
        const auto info = block.Encode();
        std::copy(info.begin(), info.end(), rest.begin());
        rest = rest.subspan(KeyBlockInfo::kSize);
    }
    if (CarriesLabels(type)) {
        // Anything but the size used for the buffer would shift the VOX record, so a mismatch
        // gives up the whole copy.
        if (keypanel->WriteKeyLabels(rest.first(labelSize), port, 0, icom) != labelSize)
            return {};
        rest = rest.subspan(labelSize);
    }
    if (CarriesVox(type) && !vox->Encode(rest.first(kVoxSize), 0, 0, icom))
        return {};
    return out;
}

void DecodeKeypanelBlock(const KeypanelBlockLayout& layout, std::span<const uint8_t> block, int port,
                         CPort* portObject, CKeypanel* keypanel, CKeypanelConfiguration* config,
                         CVoxSettings* vox, bool asPaste, const CIntercom& icom)
{
    // The layout must come from a successful ParseKeypanelBlock of this same block, since the
    // offsets are used as they stand. Decoding overwrites the port's listen destination, so a
    // paste saves the value and its change mark first and puts both back.
    if (portObject) {
        const uint16_t destination = portObject->listenDestination;
        const int32_t destinationChanged = portObject->listenDestinationChanged;
        portObject->Decode(block.first(kPortSize), 0, int(ItemKind::Port), port, 0, 1, icom);
        if (asPaste) {
            portObject->listenDestination = destination;
            portObject->listenDestinationChanged = destinationChanged;
        }
    }
    // Validated: an assignment the user may not use arrives as the empty one
    // and the key's later levels close up.
    if (keypanel)
        keypanel->Decode(block.subspan(kPortSize, layout.keypanelSize), kKeypanelVariableForm,
                         int(ItemKind::Keypanel), port, 1, 1, icom);
    // Offsets of records the type lacks stay 0, which is the port record; without the type test
    // those bytes would be decoded as a configuration.
    if (config && CarriesConfig(layout.type))
        config->Decode(block.subspan(layout.configOffset, kConfigSize), 0, int(ItemKind::KeypanelType),
                       port, 0, 1, icom);
    // Labels are a separate record, read after the keypanel record they belong to.
    if (keypanel && CarriesLabels(layout.type))
        keypanel->ReadKeyLabels(1, block.subspan(layout.labelOffset, layout.labelSize));
    if (vox && CarriesVox(layout.type))
        vox->Decode(block.subspan(layout.voxOffset, kVoxSize), 0, int(ItemKind::VoxSettings), port, 0, 1, icom);
}

void DecodeKeypanelBlockSource(const KeypanelBlockLayout& layout, std::span<const uint8_t> block,
                               CKeypanel& scratch, const CIntercom& icom)
{
    // Validated: a key holding an assignment the user may not use pastes as
    // an empty key.
    scratch.Decode(block.subspan(kPortSize, layout.keypanelSize), kKeypanelVariableForm, int(ItemKind::Keypanel), 0,
                   1, 0, icom);
    scratch.keyLabelsEnabled = 1;
    if (CarriesLabels(layout.type))
        scratch.ReadKeyLabels(0, block.subspan(layout.labelOffset, layout.labelSize));
}

void PasteKeyBlock(CMEROeditDoc& doc, int port, const CKeypanel& source, const KeyBlockInfo& block,
                   const KeyBlockTarget& target, const CIntercom& icom)
{
    CKeypanel* keypanel = doc.m_keypanels.Get(port);
    if (!keypanel)
        return;
    const BlockParts parts(block, *keypanel);
    // Filled by position: talk before listen in each pair. The block has one flag for restrictions
    // and one for latches, so each sets both sides.
    const KeyCopyParts copy{parts.restricts, parts.restricts, parts.latches, parts.latches,
                            parts.talk,      parts.listen,    parts.labels};
    const std::pair<int, int> passes[] = {{block.firstPage, target.firstPage},
                                          {block.secondPage, target.secondPage}};
    for (const auto& [from, to] : passes) {
        // Parsing compares pages with the intercom's page count, not with the pages in the copied
        // record, so the source is asked for its page here. A one-row paste leaves the target's
        // second page at -1, which skips the second pass.
        if (from == kNoPage || to < 0 || to == kNoPage || !keypanel->GetSetupPage(to) || !source.GetSetupPage(from))
            continue;
        // Source and target keys advance together and stop at whichever end comes first: keys 4 to
        // 6 pasted at key 2 land on 2, 3 and 4, and keys that would fall past the page's last are
        // dropped.
        for (int s = block.firstKey, t = target.firstKey; s <= block.lastKey && t < CSetupPage::kKeys; ++s, ++t)
            CopyKeyParts(*keypanel, to, t, source, from, s, copy, icom);
    }
}

void CopyKeyParts(CKeypanel& target, int toPage, int toKey, const CKeypanel& source, int fromPage, int fromKey,
                  const KeyCopyParts& parts, const CIntercom& icom)
{
    // Side 1 is talk, side 0 listen. The setters take page, value, key, side while the tests take
    // page, side, key, so key and side are easily swapped. No rights are asked here; the caller
    // must have narrowed the parts.
    for (int side : {1, 0}) {
        if (side ? parts.talkRestrict : parts.listenRestrict)
            ForceBit([&](bool v) { target.SetRestrictBit(toPage, v, toKey, side, 1); },
                     source.TestRestrictBit(fromPage, side, fromKey));
        if (side ? parts.talkLatch : parts.listenLatch)
            ForceBit([&](bool v) { target.SetLatchDisableBit(toPage, v, toKey, side, 1); },
                     source.TestLatchDisableBit(fromPage, side, fromKey));
    }
    // Clears each level before writing the source's assignment. GetKeyAssn and SetKeyAssn take
    // key, level, page and side in different orders.
    const auto copyLevels = [&](int side, int levels) {
        for (int level = 0; level < levels; ++level) {
            target.SetKeyAssn(toPage, side, 1, KeyAssn::Empty(), toKey, level, icom);
            target.SetKeyAssn(toPage, side, 1, source.GetKeyAssn(fromKey, level, fromPage, side), toKey, level, icom);
        }
    };
    if (parts.talk)
        copyLevels(1, icom.talkLevels);
    if (parts.listen)
        copyLevels(0, icom.listenLevels);
    if (parts.labels && target.keyLabelsEnabled) {
        std::string label;
        // A source key without a label blanks the target's label; it does not leave the old one
        // standing.
        const bool has = source.GetKeyLabel(fromPage, fromKey, label);
        target.SetKeyLabel(has ? kBlankLabel : kPlaceholderLabel, toPage, toKey, 1, 0, icom);
        target.SetKeyLabel(has ? label : kBlankLabel, toPage, toKey, 1, 0, icom);
    }
}

void CutKeyBlock(CMEROeditDoc& doc, int port, const KeyBlockInfo& block, bool twoRows, const CIntercom& icom)
{
    CKeypanel* keypanel = doc.m_keypanels.Get(port);
    if (!keypanel || !block.active)
        return;
    const BlockParts parts(block, *keypanel);
    const auto [restricts, latches, talk, listen, labels] = parts;
    std::vector<int> pages = {block.firstPage};
    // The second page is cut only when the caller wants both rows and the block really has two;
    // otherwise secondPage may just repeat the first.
    if (twoRows && block.twoPages)
        pages.push_back(block.secondPage);
    for (int page : pages) {
        if (page == kNoPage || !keypanel->GetSetupPage(page))
            continue;
        for (int key = block.firstKey; key <= block.lastKey && key < CSetupPage::kKeys; ++key) {
            // Both sides are cleared, since the block's restriction and latch flags do not tell
            // talk from listen.
            for (int side : {1, 0}) {
                if (restricts)
                    ForceBit([&](bool v) { keypanel->SetRestrictBit(page, v, key, side, 1); }, false);
                if (latches)
                    ForceBit([&](bool v) { keypanel->SetLatchDisableBit(page, v, key, side, 1); }, false);
            }
            for (int level = 0; talk && level < icom.talkLevels; ++level)
                keypanel->SetKeyAssn(page, 1, 1, KeyAssn::Empty(), key, level, icom);
            for (int level = 0; listen && level < icom.listenLevels; ++level)
                keypanel->SetKeyAssn(page, 0, 1, KeyAssn::Empty(), key, level, icom);
            if (labels) {
                // The placeholder goes first so that blanking is a change even on a key whose
                // label was already blank.
                keypanel->SetKeyLabel(kPlaceholderLabel, page, key, 1, 0, icom);
                keypanel->SetKeyLabel(kBlankLabel, page, key, 1, 0, icom);
            }
        }
    }
}
