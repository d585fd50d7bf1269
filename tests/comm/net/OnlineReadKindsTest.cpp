// A whole ONLINE read over UDP on 127.0.0.1 for the kinds the first read
// test leaves out: trims, scroll flags, ISO self, VOX, DIM tables, IFB
// special lists, special list functions, assignment groups, forces and
// inhibits, DMT-102, RWS-32 and MFL-32 panels. The emulator holds a
// setup that differs from the program's defaults; after the read the
// document holds what the emulator holds, family by family, except for an
// edit of the operator's that is still waiting to be sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "../ReplyFakes.h"
#include "DriverWindow.h"
#include "IntercomCapabilities.h"
#include "OnlineRig.h"
#include "comm/MEROComm.h"
#include "emulator/EmuSeededSetup.h"
#include "emulator/IntercomEmulator.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "panels/AssignmentPanel.h"
#include "panels/DMT102.h"
#include "platform/WindowMessages.h"
#include "resources/AsgnGroup.h"
#include "resources/DimTable.h"
#include "resources/ISO.h"
#include "resources/SLFunction.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uintptr_t kRefreshUploadDone = 1028;
// Assignment groups and IFB special lists are read only from an intercom
// that has them; VOX settings are kept only for an intercom that has them.
constexpr std::initializer_list<int> kCapabilities = {kCapVolumes, kCapDescriptions, kCapUpl, kCapGroups,
                                                      kCapIfbSpecialLists, kCapVox, kCapDmt, kCapDmtModes,
                                                      kCapRws, kCapMfl};

// These counts reach the checks through CIntercom, so they set how many items each family
// compares. A count that a family uses must stay above zero, because ExpectFamiliesEqual refuses
// an empty family. With 40 ports the trims, VOX and crosspoint families have 40 items each, and
// the DIM tables carry 40 membership bytes each.
EmuHelloConfig KindsHello()
{
    EmuHelloConfig h;
    h.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
    h.numPorts = 40;
    h.numPartyLines = 12;
    h.numIFBs = 10;
    h.numSpecialLists = 9;
    h.numGPIOutputs = 11;
    h.numISOs = 18;
    h.numGPIInputs = 7;
    h.numGroups = 6;
    h.numIFBSpecialLists = 5;
    h.numUPLResources = 13;
    h.numUPLStatements = 8;
    h.numDims = 6;
    h.numPanels = 6;
    return h;
}

// The shared rig over UDP, with this file's intercom.
struct ReadKindsRig : OnlineRig {
    ReadKindsRig() : OnlineRig(true, KindsHello()) {}
};

// Returns null when the document has no such item or when the item found is not a scrollable
// object. The scroll families turn that null into an empty byte string, while the pending-edit
// case uses the pointer directly and so relies on the item being there.
CScrollableIcomObject* Scrollable(const CMEROeditDoc& doc, int kind, int item)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = item;
    return dynamic_cast<CScrollableIcomObject*>(doc.FindItem(spec));
}

// One family: how many items, what the emulator holds for item n and the
// same bytes rebuilt from the document.
struct KindFamily {
    // Doubles as a key: PendingEditsSurviveTheRead finds a family by this text and leaves edited
    // items out by it, so renaming a family means renaming its case there too.
    std::string name;
    std::function<int(const CIntercom&)> count;
    // Must lay its bytes out exactly as read does, since the two strings are compared whole,
    // length included. Item numbers start at 1.
    std::function<Bytes(int item)> held;
    std::function<Bytes(const CMEROeditDoc&, int item)> read;
};

// The lambdas ask CIntercom::Current() for their sizes when they run, not when the table is built.
// They therefore have to run after the rig has connected, and the held and read sides of one
// comparison must see the same intercom.
std::vector<KindFamily> KindFamilies()
{
    std::vector<KindFamily> f;
    f.push_back({"trims", [](const CIntercom& i) { return int(i.numPorts); }, [](int port) { return EmuSeedTrims(port, 0); },
                 [](const CMEROeditDoc& doc, int port) {
                     return Bytes{uint8_t(doc.GetTrimIn(port)), uint8_t(doc.GetTrimOut(port))};
                 }});
    // Both sides are reduced to 0 or 1, so a nonzero isoSelf of another value still matches. A
    // missing ISO gives no bytes at all and therefore differs from the one byte held.
    f.push_back({"ISO self", [](const CIntercom& i) { return int(i.numISOs); },
                 [](int item) { return Bytes{uint8_t(EmuSeedIsoSelf(item) ? 1 : 0)}; },
                 [](const CMEROeditDoc& doc, int item) {
                     const CISO* iso = doc.m_isos.Get(item);
                     return iso ? Bytes{uint8_t(iso->isoSelf != 0 ? 1 : 0)} : Bytes{};
                 }});
    f.push_back({"VOX", [](const CIntercom& i) { return int(i.numPorts); },
                 [](int port) {
                     return Bytes{uint8_t(EmuSeedVoxEnabled(port) ? 1 : 0), EmuSeedVoxThreshold(port), EmuSeedVoxHoldTime(port)};
                 },
                 [](const CMEROeditDoc& doc, int port) {
                     return Bytes{uint8_t(doc.GetVoxEnabled(port) ? 1 : 0), uint8_t(doc.GetVoxThreshold(port)),
                                  uint8_t(doc.GetVoxHoldTime(port))};
                 }});
    // DIM tables: a byte per port, then the level and the name.
    f.push_back({"DIM tables", [](const CIntercom& i) { return int(i.numDims); },
                 [](int table) {
                     Bytes out;
                     // Ports count from 1, so port p lands in byte p - 1. With 40 ports the level
                     // follows at bytes 40 and 41 and the name starts at byte 42; being last, the
                     // name needs no length in front of it.
                     for (int p = 1; p <= int(CIntercom::Current().numPorts); ++p)
                         out.push_back(EmuSeedDimMember(table, p) ? 1 : 0);
                     const auto level = EmuSeedU16({EmuSeedDimLevel(table)});
                     const std::string name = EmuSeedDimName(table);
                     out.insert(out.end(), level.begin(), level.end());
                     out.insert(out.end(), name.begin(), name.end());
                     return out;
                 },
                 [](const CMEROeditDoc& doc, int table) {
                     Bytes out;
                     for (int p = 1; p <= int(CIntercom::Current().numPorts); ++p)
                         out.push_back(doc.IsDimTableMember(table, p) ? 1 : 0);
                     const CDimTable* dim = doc.m_dimTables.Get(table);
                     // A table the document lacks is written with level 0xFFFF rather than left
                     // out, so the string keeps its layout. EmuSeedU16 serves both sides, which
                     // keeps the byte order the same in the comparison.
                     const auto level = EmuSeedU16({uint16_t(dim ? dim->level : 0xFFFF)});
                     const std::string name = doc.GetDimTableName(table);
                     out.insert(out.end(), level.begin(), level.end());
                     out.insert(out.end(), name.begin(), name.end());
                     return out;
                 }});
    f.push_back({"IFB special list members", [](const CIntercom& i) { return int(i.numIFBSpecialLists); },
                 [](int list) {
                     Bytes out;
                     for (int ifb = 1; ifb <= int(CIntercom::Current().numIFBs); ++ifb)
                         out.push_back(EmuSeedIfbListMember(list, ifb) ? 1 : 0);
                     return out;
                 },
                 [](const CMEROeditDoc& doc, int list) {
                     Bytes out;
                     for (int ifb = 1; ifb <= int(CIntercom::Current().numIFBs); ++ifb)
                         out.push_back(doc.IsIFBSpecialListMember(list, ifb) ? 1 : 0);
                     return out;
                 }});
    f.push_back({"special list functions", [](const CIntercom& i) { return int(i.numSpecialLists); },
                 [](int list) {
                     Bytes out;
                     for (int slot = 0; slot < CSLFunction::kSlots; ++slot) {
                         const auto w = EmuSeedSlFunction(list, slot, int(CIntercom::Current().numPorts)).PackWire();
                         out.insert(out.end(), w.begin(), w.end());
                     }
                     return out;
                 },
                 [](const CMEROeditDoc& doc, int list) {
                     Bytes out;
                     const CSLFunction* x = doc.m_slFunctions.Get(list);
                     // The null test sits in the loop condition: without a function object no slot
                     // is written and the result is empty, which cannot equal the packed slots of
                     // the held side.
                     for (int slot = 0; x && slot < CSLFunction::kSlots; ++slot) {
                         const auto w = x->slots[size_t(slot)].PackWire();
                         out.insert(out.end(), w.begin(), w.end());
                     }
                     return out;
                 }});
    // Assignment groups: the members the intercom holds, in order.
    f.push_back({"assignment group members", [](const CIntercom& i) { return int(i.numGroups); },
                 [](int group) {
                     Bytes out;
                     // Members are strung together without a count or separators. A swapped pair
                     // shows up as differing bytes, and a missing or extra member as a different
                     // length.
                     for (const KeyAssn& key : EmuSeedGroupMembers(group, int(CIntercom::Current().numPorts))) {
                         const auto w = key.PackWire();
                         out.insert(out.end(), w.begin(), w.end());
                     }
                     return out;
                 },
                 [](const CMEROeditDoc& doc, int group) {
                     Bytes out;
                     const CAsgnGroup* x = doc.m_groups.Get(group);
                     for (size_t k = 0; x && k < x->members.size(); ++k) {
                         // The document's list can also have members without the kHeld flag. They
                         // are passed over here, because the emulator's side lists just what the
                         // intercom holds; counting them would lengthen the string.
                         if (!(x->members[k].flags & CAGRPMember::kHeld))
                             continue;
                         const auto w = x->members[k].key.PackWire();
                         out.insert(out.end(), w.begin(), w.end());
                     }
                     return out;
                 }});
    // DMT-102 panels, per mode: the enable, the active setup page and the
    // keys as the document shows them (two bytes each).
    f.push_back({"DMT-102 panels", [](const CIntercom& i) { return int(i.numPanels); },
                 [](int panel) {
                     Bytes out;
                     const int ports = int(CIntercom::Current().numPorts);
                     for (int mode = 0; mode < CDMT102::kModes; ++mode) {
                         // The seed is a mask of the modes that are off, so the bit is inverted
                         // into an enable. A mask of 2, for example, gives 1 for mode 0 and 0 for
                         // mode 1.
                         out.push_back((EmuSeedDmtModesOff(panel) >> mode) & 1 ? 0 : 1);
                         out.push_back(EmuSeedDmtSetupPage(panel, mode));
                         for (int key = 0; key < CDMT102::kPagesPerMode * CDMT102::kKeysPerPage; ++key) {
                             const uint16_t wire = EmuSeedDmtKeyWire(panel, mode, key, ports);
                             // In mode 2 the document keeps the key value as it is on the wire; in
                             // the other modes it keeps one more. A wire value of 5 is thus
                             // expected as 5 in mode 2 and as 6 in mode 0. The sum is cut back to
                             // 16 bits, so 0xFFFF would become 0.
                             const auto w = EmuSeedU16({uint16_t(mode == 2 ? wire : wire + 1)});
                             out.insert(out.end(), w.begin(), w.end());
                         }
                     }
                     return out;
                 },
                 [](const CMEROeditDoc& doc, int panel) {
                     Bytes out;
                     const CDMT102* x = doc.m_dmt102s.Get(panel);
                     for (int mode = 0; x && mode < CDMT102::kModes; ++mode) {
                         out.push_back(x->IsModeEnabled(mode) ? 1 : 0);
                         out.push_back(uint8_t(x->setupPage[size_t(mode)]));
                         for (int key = 0; key < CDMT102::kPagesPerMode * CDMT102::kKeysPerPage; ++key) {
                             // The key index runs through the mode's pages in one go: the quotient
                             // picks the page and the remainder the key on it. Index kKeysPerPage
                             // is therefore key 0 of page 1, the same order in which the held side
                             // asks for its seeds.
                             const CDMTSetupPage* page = x->Page(mode, key / CDMT102::kKeysPerPage);
                             // A missing page reads as zero keys instead of being skipped, so the
                             // bytes of later pages and modes stay at their places.
                             const uint32_t value = page ? page->keys[size_t(key % CDMT102::kKeysPerPage)] : 0;
                             const auto w = EmuSeedU16({uint16_t(value)});
                             out.insert(out.end(), w.begin(), w.end());
                         }
                     }
                     return out;
                 }});
    // RWS-32 and MFL-32 panels, per set: per page the keys, the restrict
    // bits and the page lock; then the page map.
    for (int family = 0; family < 2; ++family) {
        f.push_back({family == 0 ? "RWS-32 panels" : "MFL-32 panels", [](const CIntercom& i) { return int(i.numPanels); },
                     [family](int panel) {
                         Bytes out;
                         const int ports = int(CIntercom::Current().numPorts);
                         // Counts down so that the first set (1) comes before the second (0). The
                         // RWS-32 case of the pending-edit test depends on this: it expects key 0
                         // of page 0 of the first set at the very start of the string.
                         for (int firstSet = 1; firstSet >= 0; --firstSet) {
                             for (int page = 0; page < CAssignmentPanel::kPagesPerSet; ++page) {
                                 for (int key = 0; key < CAssignmentPanel::kKeysPerPage; ++key) {
                                     const auto w = EmuSeedPanelKey(family, panel, firstSet, page, key, ports).PackWire();
                                     out.insert(out.end(), w.begin(), w.end());
                                     // The restrict byte follows its key directly, so a key takes
                                     // four bytes: three packed ones and this one. Key 1 of a page
                                     // starts four bytes after key 0.
                                     out.push_back(EmuSeedPanelRestrict(family, panel, firstSet, page, key) ? 1 : 0);
                                 }
                                 out.push_back(EmuSeedPanelPageLock(family, panel, firstSet, page) ? 1 : 0);
                             }
                             for (int entry = 0; entry < CAssignmentPanel::kPanelsPerSet; ++entry)
                                 out.push_back(EmuSeedPanelPageMap(family, panel, firstSet, entry));
                         }
                         return out;
                     },
                     [family](const CMEROeditDoc& doc, int panel) {
                         Bytes out;
                         // The two arrays have different types, so both are cast to their common
                         // base to give the conditional one type. The panel itself is then
                         // recovered with a dynamic_cast, and a null result leaves the string
                         // empty.
                         const CItemArray& array = family == 0 ? static_cast<const CItemArray&>(doc.m_rws32s)
                                                               : static_cast<const CItemArray&>(doc.m_mfl32s);
                         const auto* x = dynamic_cast<const CAssignmentPanel*>(array.GetAt(panel));
                         for (int firstSet = 1; x && firstSet >= 0; --firstSet) {
                             const auto& pages = firstSet ? x->pages1 : x->pages2;
                             // Walks the pages the document really has, whereas the held side
                             // counts to kPagesPerSet; a set of another size therefore shows up as
                             // a difference.
                             for (const CAssignmentPanelPage& page : pages) {
                                 for (int key = 0; key < CAssignmentPanel::kKeysPerPage; ++key) {
                                     const auto w = page.keys[size_t(key)].PackWire();
                                     out.insert(out.end(), w.begin(), w.end());
                                     out.push_back(page.restrictBits.GetAt(key) ? 1 : 0);
                                 }
                                 out.push_back(page.pageLock ? 1 : 0);
                             }
                             for (uint32_t entry : firstSet ? x->panelPage1 : x->panelPage2)
                                 out.push_back(entry == CAssignmentPanel::kNoPage ? 0xFF : uint8_t(entry));
                         }
                         return out;
                     }});
    }
    // Forces and inhibits: a byte per input of each output.
    f.push_back({"forces and inhibits", [](const CIntercom& i) { return int(i.numPorts); },
                 [](int output) {
                     Bytes out;
                     for (int input = 1; input <= int(CIntercom::Current().numPorts); ++input)
                         out.push_back(uint8_t(EmuSeedXpt(output, input)));
                     return out;
                 },
                 [](const CMEROeditDoc& doc, int output) {
                     Bytes out;
                     for (int input = 1; input <= int(CIntercom::Current().numPorts); ++input)
                         out.push_back(uint8_t(doc.IsXptForced(output, input)     ? 1
                                               : doc.IsXptInhibited(output, input) ? 2
                                                                                   : 0));
                     return out;
                 }});
    // One family per scrollable kind, with the kind number in its name; "scroll flags of kind 2"
    // is looked up by that text in the pending-edit test.
    for (int kind : kEmuSeedScrollKinds) {
        f.push_back({"scroll flags of kind " + std::to_string(kind),
                     [kind](const CIntercom& i) { return int(i.GetMaxCount(kind)); },
                     [kind](int item) { return Bytes{EmuSeedScrollFlags(kind, item)}; },
                     [kind](const CMEROeditDoc& doc, int item) {
                         const CScrollableIcomObject* x = Scrollable(doc, kind, item);
                         // Compares just the low four bits, which hold the local, trunk, program
                         // and panel flags. A scrollFlags value of 0x15 counts as 5.
                         return x ? Bytes{uint8_t(x->scrollFlags & 0x0F)} : Bytes{};
                     }});
    }
    return f;
}

// Compares item by item and reports through gtest. The skip predicate gets the family name and the
// item number and leaves out that one item, so the other items of an edited family are still
// checked.
void ExpectFamiliesEqual(const CMEROeditDoc& doc, const std::function<bool(const std::string&, int)>& skip)
{
    const CIntercom& icom = CIntercom::Current();
    for (const KindFamily& family : KindFamilies()) {
        SCOPED_TRACE(family.name);
        const int n = family.count(icom);
        // Without this a family whose count came out as zero would pass with nothing compared. The
        // assertion leaves just this function: the remaining families go unchecked, but the
        // calling test runs on.
        ASSERT_GT(n, 0);
        int wrong = 0;
        for (int item = 1; item <= n; ++item) {
            if (skip(family.name, item))
                continue;
            // The right-hand side is evaluated for differing items alone, so wrong counts them and
            // the message appears once. If items 3 and 7 differ, item 3 is named here and the
            // check after the loop reports 2.
            if (family.held(item) != family.read(doc, item) && wrong++ == 0)
                ADD_FAILURE() << "item " << item << " differs first";
        }
        EXPECT_EQ(wrong, 0) << "of " << n;
    }
}

TEST(OnlineReadKinds, FullReadLeavesEachFamilyEqualToTheIntercomsSetup)
{
    ReadKindsRig rig;
    // The emulator is filled before the link connects, so its setup and capabilities are in place
    // when the driver first talks to it. Seeding later could leave the comparison with a mixture
    // of old and new data.
    EmuSeedSetup(rig.emu, kCapabilities);
    EmuSeedMoreKinds(rig.emu);
    ASSERT_TRUE(rig.ConnectAndSettle());
    ASSERT_TRUE(rig.ReadAll());
    ExpectFamiliesEqual(rig.doc, [](const std::string&, int) { return false; });
    // Each kind came from its own read, not from a default that happens to
    // agree.
    for (int code : {71, 23, 59, 246, 248, 250, 74, 76, 89, 226, 57, 29, 224, 42, 44, 186, 231, 233, 235, 237, 264, 266, 268, 270}) {
        EXPECT_GE(rig.emu.ReceivedFrames(code).size(), 1u) << "code " << code;
    }
}

// Edits the document first, then runs a full read over it. Each edited item must come out as the
// intercom's bytes with the edit laid on top, and each other item as the intercom's bytes alone.
TEST(OnlineReadKinds, PendingEditsSurviveTheRead)
{
    ReadKindsRig rig;
    EmuSeedSetup(rig.emu, kCapabilities);
    EmuSeedMoreKinds(rig.emu);
    ASSERT_TRUE(rig.ConnectAndSettle());
    const int ports = int(CIntercom::Current().numPorts);

    // The operator's edits, still waiting to be sent, each against what the
    // intercom holds for that item.
    int forcedInput = 0, freeInput = 0;
    // Finds the first forced and the first free input of output 1. Inputs count from 1, so 0 can
    // stand for "not found yet"; the assertion after the loop stops the test if the seeds lack
    // either kind.
    for (int input = 1; input <= ports; ++input) {
        if (!forcedInput && EmuSeedXpt(1, input) == 1)
            forcedInput = input;
        if (!freeInput && EmuSeedXpt(1, input) == 0)
            freeInput = input;
    }
    ASSERT_TRUE(forcedInput && freeInput);
    const KeyAssn heldKey = EmuSeedPanelKey(0, 3, 1, 0, 0, ports);
    // The number moves to the next port and wraps at the end, so it stays within 1 to ports and
    // differs from the held one. With 40 ports, 7 becomes 8 and 40 becomes 1.
    const KeyAssn userKey{0, uint16_t(heldKey.number % ports + 1), 0};
    // Each case: the edit, and what it makes of the intercom's bytes for
    // that item.
    const struct {
        const char* family;
        int item;
        std::function<void(CMEROeditDoc&)> edit;
        std::function<void(Bytes&)> expect;
    } cases[] = {
        {"trims", 2,
         [](CMEROeditDoc& doc) {
             // The edit starts from the seeded value, not from the document's, so it surely
             // differs from what the read brings. Flipping bit 6 turns 0x05 into 0x45, and the
             // expectation flips the same bit.
             const Bytes held = EmuSeedTrims(2, 0);
             doc.SetTrimIn(2, held[0] ^ 0x40, 1, 1);
             doc.SetTrimOut(2, held[1] ^ 0x40, 1, 1);
         },
         [](Bytes& b) {
             b[0] ^= 0x40;
             b[1] ^= 0x40;
         }},
        {"ISO self", 4,
         [](CMEROeditDoc& doc) {
             CISO* iso = doc.m_isos.Get(4);
             iso->isoSelf = EmuSeedIsoSelf(4) ? 0 : 1;
             // The field is written directly here, so the mark that makes it a waiting edit has to
             // be set by hand as well.
             iso->isoSelfChanged = 1;
         },
         [](Bytes& b) { b[0] ^= 1; }},
        {"scroll flags of kind 2", 3,
         [](CMEROeditDoc& doc) {
             // From the intercom's flags, every flag the other way round: a
             // pending change each.
             CScrollableIcomObject* ifb = Scrollable(doc, 2, 3);
             const uint8_t held = EmuSeedScrollFlags(2, 3);
             ifb->scrollFlags = held;
             ifb->SetLocalScrollFlag(!(held & CScrollableIcomObject::kLocalScroll), 1);
             ifb->SetTrunkScrollFlag(!(held & CScrollableIcomObject::kTrunkScroll), 1);
             ifb->SetProgramScrollFlag(!(held & CScrollableIcomObject::kProgramScroll), 1);
             ifb->SetPanelScrollFlag(!(held & CScrollableIcomObject::kPanelScroll), 1);
         },
         [](Bytes& b) { b[0] ^= 0x0F; }},
        {"forces and inhibits", 1,
         [&](CMEROeditDoc& doc) {
             // The forced input becomes inhibited and the free one forced, so both edits
             // contradict the intercom. Input n sits in byte n - 1 of the output's string, hence
             // the subtraction in the expectation.
             doc.SetXptInhibited(1, 1, forcedInput);
             doc.SetXptForced(1, 1, freeInput);
         },
         [&](Bytes& b) {
             b[size_t(forcedInput - 1)] = 2;
             b[size_t(freeInput - 1)] = 1;
         }},
        {"IFB special list members", 2,
         [](CMEROeditDoc& doc) { doc.SetIFBSpecialListMember(2, EmuSeedIfbListMember(2, 1) ? 0 : 1, 1, 1); },
         [](Bytes& b) { b[0] ^= 1; }},
        // Key 0 of page 0 of the first set: the first three bytes.
        {"RWS-32 panels", 3,
         [&](CMEROeditDoc& doc) { doc.SetRWS32KeyAssignment(3, 0, 1, 1, 0, userKey); },
         [&](Bytes& b) {
             const auto w = userKey.PackWire();
             // Replaces the key's packed bytes and leaves the restrict byte behind them alone, so
             // that bit is still expected from the intercom.
             std::copy(w.begin(), w.end(), b.begin());
         }},
    };
    std::vector<KindFamily> families = KindFamilies();
    // Hands out references into families, which must therefore outlive their use. An unknown name
    // is recorded as a failure and answered with the first family, so the caller still gets a
    // valid reference.
    const auto familyOf = [&families](const std::string& name) -> const KindFamily& {
        for (const KindFamily& f : families)
            if (f.name == name)
                return f;
        ADD_FAILURE() << "no family " << name;
        return families.front();
    };
    for (const auto& c : cases)
        c.edit(rig.doc);
    // Taken before the read so that the later comparison proves the trims were requested again.
    // Without that proof the edits could survive simply because nothing had been read over them.
    const size_t trimReads = rig.emu.ReceivedFrames(71).size();

    ASSERT_TRUE(rig.ReadAll());
    EXPECT_GT(rig.emu.ReceivedFrames(71).size(), trimReads) << "the items were read again";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const KindFamily& family = familyOf(c.family);
        // Works on a copy of the intercom's bytes and changes just what the edit touched. The
        // comparison thus also catches a pending edit that keeps the rest of its item from being
        // refreshed.
        Bytes expected = family.held(c.item);
        c.expect(expected);
        EXPECT_EQ(family.read(rig.doc, c.item), expected);
    }
    // Everything else is the intercom's.
    ExpectFamiliesEqual(rig.doc, [&cases](const std::string& family, int item) {
        for (const auto& c : cases)
            if (family == c.family && item == c.item)
                return true;
        return false;
    });
}

} // namespace
