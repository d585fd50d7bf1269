// Every resource, panel and device record kind with a setup-file block, filled
// with values a fresh document does not have, saved through the real save
// path and opened into a fresh document.

#include "SetupFileFixture.h"

#include <functional>

#include "devices/PXB16.h"
#include "icom/ItemKind.h"
#include "model/PortVolumeArray.h"
#include "panels/DMT102.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "resources/AsgnGroup.h"
#include "resources/DigitalInput.h"
#include "resources/DimTable.h"
#include "resources/IFB.h"
#include "resources/IFBSpecialList.h"
#include "resources/ISO.h"
#include "resources/KPScreenSaver.h"
#include "resources/Relay.h"
#include "resources/SLFunction.h"
#include "resources/SpecialList.h"
#include "resources/Trim.h"
#include "resources/UPLResource.h"
#include "resources/UPLStatement.h"
#include "resources/VoxSettings.h"
#include "resources/XptFIMap.h"
#include "setup/FileSigTable.h"

namespace {

// Fill and check both build their key here, so a comparison covers the whole key and not just its
// port.
constexpr KeyAssn PortKey(uint16_t port) { return KeyAssn{0, port, 0}; }

// A key of a panel's first set.
KeyAssn PanelKey(const CAssignmentPanel& panel, int page, int key)
{
    // Takes the page before the key, whereas the document's key setters used below take the key
    // first: key 4 on page 1 is set with 4 ahead of 1 and read here as 1, 4.
    KeyAssn out;
    panel.GetKeyAssn(out, page, key, 1);
    return out;
}

// One row of the round-trip test. The functions take the document as an argument because the same
// row runs against the document that is saved and against the one the file is opened into.
struct RecordKind {
    const char* name;
    uint16_t signature;
    // Gives the document's own array by reference, so its items can be encoded in place for the
    // record comparison.
    std::function<CItemArray&(CMEROeditDoc&)> array;
    // Sets values through the objects' setters or the document's edit API.
    std::function<void(CMEROeditDoc&)> fill;
    // Asks for the values fill set, field by field.
    std::function<void(CMEROeditDoc&)> check;
};

// topPort is the description's last port, so records sized by the port count
// carry a value at their far end.
std::vector<RecordKind> RecordKinds(uint16_t topPort)
{
    // The lambdas spell out their return type because a deduced one would be a copy of the array
    // rather than a reference to it. Those that need topPort capture it by value, since they are
    // called after this function has returned. To add a kind, give it the signature of its entry
    // in the signature table and values that differ from a new document's.
    return {
        {"GPI inputs", 0, [](CMEROeditDoc& d) -> CItemArray& { return d.m_gpiInputs; },
         [](CMEROeditDoc& d) {
             CDigitalInput* in = d.m_gpiInputs.Get(2);
             in->port = 5;
             in->keyNumber = 7;
             in->keyType = 2;
         },
         [](CMEROeditDoc& d) {
             const CDigitalInput* in = d.m_gpiInputs.Get(2);
             EXPECT_EQ(in->port, 5);
             EXPECT_EQ(in->keyNumber, 7);
             EXPECT_EQ(in->keyType, 2);
         }},
        {"DIM tables", 1, [](CMEROeditDoc& d) -> CItemArray& { return d.m_dimTables; },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.SetDimTableMember(3, 1, 0, 9), 1);
             d.SetDimTableName(3, "Studio A");
         },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.IsDimTableMember(3, 9), 1);
             // Asking for the neighbour as well shows that one member was set, not a whole run or
             // a shifted one.
             EXPECT_EQ(d.IsDimTableMember(3, 8), 0);
             // Finding the text at position 0 is a test for how the name starts, so padding after
             // it doesn't matter.
             EXPECT_EQ(d.GetDimTableName(3).rfind("Studio A", 0), 0u) << d.GetDimTableName(3);
         }},
        {"IFBs", 2, [](CMEROeditDoc& d) -> CItemArray& { return d.m_ifbs; },
         [](CMEROeditDoc& d) {
             CIFB* ifb = d.m_ifbs.Get(4);
             // The four ports are all different, so two fields exchanged between writing and
             // reading would show.
             ifb->inputPort = 7;
             ifb->outputPort = 8;
             ifb->tonePort = 9;
             ifb->listenSourcePort = 10;
             ifb->dimLevel = 5;
         },
         [](CMEROeditDoc& d) {
             const CIFB* ifb = d.m_ifbs.Get(4);
             EXPECT_EQ(ifb->inputPort, 7);
             EXPECT_EQ(ifb->outputPort, 8);
             EXPECT_EQ(ifb->tonePort, 9);
             EXPECT_EQ(ifb->listenSourcePort, 10);
             EXPECT_EQ(ifb->dimLevel, 5);
         }},
        {"ISOs", 3, [](CMEROeditDoc& d) -> CItemArray& { return d.m_isos; },
         [](CMEROeditDoc& d) {
             d.m_isos.Get(2)->isoSelf = 1;
             d.m_isos.Get(2)->outputPort = 12;
         },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.m_isos.Get(2)->isoSelf, 1);
             EXPECT_EQ(d.m_isos.Get(2)->outputPort, 12);
         }},
        {"GPI outputs", 7, [](CMEROeditDoc& d) -> CItemArray& { return d.m_gpiOutputs; },
         [](CMEROeditDoc& d) {
             d.m_gpiOutputs.Get(3)->input = CRelay::kAnyPort;
             d.m_gpiOutputs.Get(3)->output = 14;
         },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.m_gpiOutputs.Get(3)->input, CRelay::kAnyPort);
             EXPECT_EQ(d.m_gpiOutputs.Get(3)->output, 14u);
         }},
        {"special lists", 8, [](CMEROeditDoc& d) -> CItemArray& { return d.m_specialLists; },
         [topPort](CMEROeditDoc& d) {
             EXPECT_EQ(d.SetSpecialListMember(2, 1, 0, 17), 1);
             // The last port sits at the far end of a member list sized by the port count. A
             // record cut too short would lose it while port 17 survived.
             EXPECT_EQ(d.SetSpecialListMember(2, 1, 0, topPort), 1);
         },
         [topPort](CMEROeditDoc& d) {
             EXPECT_EQ(d.IsSpecialListMember(2, 17), 1);
             EXPECT_EQ(d.IsSpecialListMember(2, topPort), 1);
             EXPECT_EQ(d.IsSpecialListMember(2, 16), 0);
         }},
        {"force and inhibit maps", 9, [](CMEROeditDoc& d) -> CItemArray& { return d.m_xptMaps; },
         [topPort](CMEROeditDoc& d) {
             d.SetXptForced(0, 5, 3);
             d.SetXptInhibited(0, 6, 3);
             // Puts a mark near the far corner of the map, in the last item and close to the end
             // of its record.
             d.SetXptInhibited(0, topPort, topPort - 1);
         },
         [topPort](CMEROeditDoc& d) {
             EXPECT_EQ(d.IsXptForced(5, 3), 1);
             EXPECT_EQ(d.IsXptInhibited(6, 3), 1);
             EXPECT_EQ(d.IsXptInhibited(topPort, topPort - 1), 1);
             // The pair was set as 5, 3, so finding it as 3, 5 would mean that the two directions
             // were mixed up.
             EXPECT_EQ(d.IsXptForced(3, 5), 0);
         }},
        {"trims", 19, [](CMEROeditDoc& d) -> CItemArray& { return d.m_trims; },
         [](CMEROeditDoc& d) {
             // In and out get different levels, so a swap of the two can't pass unnoticed.
             d.SetTrimIn(4, 200, 0, 0);
             d.SetTrimOut(4, 170, 0, 0);
         },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.GetTrimIn(4), 200);
             EXPECT_EQ(d.GetTrimOut(4), 170);
         }},
        {"crosspoint gains", 21, [](CMEROeditDoc& d) -> CItemArray& { return d.m_xptGains; },
         [](CMEROeditDoc& d) { d.SetXptGain(3, 20, 5, 0); },
         [](CMEROeditDoc& d) { EXPECT_EQ(d.GetXptGain(3, 5), 20); }},
        {"DMT-102s", 33, [](CMEROeditDoc& d) -> CItemArray& { return d.m_dmt102s; },
         [](CMEROeditDoc& d) {
             CDMT102* panel = d.m_dmt102s.Get(2);
             // Inverts whatever the mode is now instead of setting a fixed value, so it differs
             // from a new panel whichever way the default goes. The check compares with a newly
             // built panel for the same reason.
             panel->SetModeEnabled(1, !panel->IsModeEnabled(1), 0);
             panel->setupPage[2] = 3;
         },
         [](CMEROeditDoc& d) {
             CDMT102 fresh;
             EXPECT_NE(d.m_dmt102s.Get(2)->IsModeEnabled(1), fresh.IsModeEnabled(1));
             EXPECT_EQ(d.m_dmt102s.Get(2)->setupPage[2], 3u);
         }},
        {"UPL statements", 34, [](CMEROeditDoc& d) -> CItemArray& { return d.m_uplStatements; },
         [](CMEROeditDoc& d) {
             CUPLStatement* s = d.m_uplStatements.Get(5);
             s->enabled = 0;
             // The text has 17 characters and is filled with blanks to the full comment size. The
             // check looks for the blank after the B too, so the padding must survive the file.
             s->comment = std::string("Tally to studio B").append(CUPLStatement::kCommentSize - 17, ' ');
         },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.m_uplStatements.Get(5)->enabled, 0);
             EXPECT_EQ(d.m_uplStatements.Get(5)->comment.rfind("Tally to studio B ", 0), 0u);
         }},
        {"UPL resources", 35, [](CMEROeditDoc& d) -> CItemArray& { return d.m_uplResources; },
         [](CMEROeditDoc& d) { d.m_uplResources.Get(7)->scrollFlags = CScrollableIcomObject::kPanelScroll; },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.m_uplResources.Get(7)->scrollFlags, CScrollableIcomObject::kPanelScroll);
         }},
        {"special list functions", 41, [](CMEROeditDoc& d) -> CItemArray& { return d.m_slFunctions; },
         [](CMEROeditDoc& d) { EXPECT_EQ(d.SetSLFunctionAssignment(2, 0, PortKey(12), 1), 1); },
         [](CMEROeditDoc& d) { EXPECT_EQ(d.m_slFunctions.Get(2)->slots[1], PortKey(12)); }},
        {"keypanel screen saver", 45, [](CMEROeditDoc& d) -> CItemArray& { return d.m_screenSavers; },
         [](CMEROeditDoc& d) { d.m_screenSavers.Get(1)->SetText("Night shift", 1, 0); },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.m_screenSavers.Get(1)->GetText(1).rfind("Night shift", 0), 0u);
         }},
        {"assignment groups", 69, [](CMEROeditDoc& d) -> CItemArray& { return d.m_groups; },
         [topPort](CMEROeditDoc& d) {
             // Two neighbouring ports and the last one. The check expects exactly three entries
             // and finds each by its key, so it doesn't depend on their order. The last port must
             // differ from 20 and 21 for the count to hold.
             for (uint16_t port : {uint16_t(20), uint16_t(21), topPort})
                 EXPECT_TRUE(d.m_groups.Get(3)->AddMember(PortKey(port), 1));
         },
         [topPort](CMEROeditDoc& d) {
             EXPECT_EQ(d.m_groups.Get(3)->GetEntryCount(), 3);
             for (uint16_t port : {uint16_t(20), uint16_t(21), topPort})
                 EXPECT_GE(d.m_groups.Get(3)->FindMember(PortKey(port)), 0) << port;
         }},
        {"IFB special lists", 74, [](CMEROeditDoc& d) -> CItemArray& { return d.m_ifbSpecialLists; },
         [](CMEROeditDoc& d) { EXPECT_EQ(d.SetIFBSpecialListMember(2, 1, 0, 5), 1); },
         [](CMEROeditDoc& d) { EXPECT_EQ(d.IsIFBSpecialListMember(2, 5), 1); }},
        {"RWS-32s", 79, [](CMEROeditDoc& d) -> CItemArray& { return d.m_rws32s; },
         [](CMEROeditDoc& d) { EXPECT_EQ(d.SetRWS32KeyAssignment(1, 3, 0, 1, 0, PortKey(15)), 1); },
         [](CMEROeditDoc& d) { EXPECT_EQ(PanelKey(*d.m_rws32s.Get(1), 0, 3), PortKey(15)); }},
        {"VOX settings", 82, [](CMEROeditDoc& d) -> CItemArray& { return d.m_voxSettings; },
         [](CMEROeditDoc& d) {
             // Set straight in the object but read back through the document's getters, which ties
             // those getters to the same fields.
             CVoxSettings* vox = d.m_voxSettings.Get(6);
             vox->enabled = 1;
             vox->threshold = 200;
             vox->holdTime = 12;
         },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.GetVoxEnabled(6), 1);
             EXPECT_EQ(d.GetVoxThreshold(6), 200);
             EXPECT_EQ(d.GetVoxHoldTime(6), 12);
         }},
        {"MFL-32s", 89, [](CMEROeditDoc& d) -> CItemArray& { return d.m_mfl32s; },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.SetMFL32KeyAssignment(2, 4, 0, 1, 1, PortKey(16)), 1);
             // Here 3 is the value stored and the 1, 1 after it is the place, which is why the
             // getter is asked with 2, 1, 1.
             EXPECT_EQ(d.SetMFL32PageSetting(2, 3, 1, 1, 0), 1);
         },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(PanelKey(*d.m_mfl32s.Get(2), 1, 4), PortKey(16));
             EXPECT_EQ(d.GetMFL32PageSetting(2, 1, 1), 3);
         }},
        {"PXB-16 units", 90, [](CMEROeditDoc& d) -> CItemArray& { return d.m_pxb16s; },
         [](CMEROeditDoc& d) {
             d.m_pxb16s.Get(2)->ethernet = 1;
             // Its four bytes all differ, so a changed byte order would be seen.
             d.m_pxb16s.Get(2)->address = 0x0A000102;
         },
         [](CMEROeditDoc& d) {
             EXPECT_EQ(d.GetPXB16Enabled(2), 1);
             EXPECT_EQ(d.GetPXB16Address(2), 0x0A000102u);
         }},
    };
}

// The record of every item of an array, as a save writes it.
std::vector<std::vector<uint8_t>> Records(CItemArray& array, const CIntercom& icom)
{
    std::vector<std::vector<uint8_t>> records;
    // Items are numbered from 1 and slot 0 is passed over. The array size counts that slot, so the
    // last item is GetSize() - 1.
    for (int n = 1; n < array.GetSize(); ++n) {
        CIcomObject* object = array.GetAt(n);
        // An empty slot adds an empty record instead of being left out. The positions then still
        // match, and an item present in one document but not in the other shows up as a
        // difference.
        std::vector<uint8_t> record(object ? object->RecordSize(0, icom) : 0, 0);
        if (object) {
            EXPECT_TRUE(object->Encode(record, 0, 0, icom)) << "item " << n;
        }
        records.push_back(std::move(record));
    }
    return records;
}

// The description the document is built over: the default one, or the
// largest the program allows (every port, page, key and level it can hold).
enum class Description { Default, Largest };

class SetupFileRecordKinds : public SetupFileFixture, public ::testing::WithParamInterface<Description> {
protected:
    // The base constructor has already built the document over a default description. This one
    // replaces the description and builds the data again, in a fixed order: counts first, then the
    // slot layout, then the document data sized from them.
    SetupFileRecordKinds()
    {
        CIntercom& icom = CIntercom::Current();
        // The description is shared by the whole program, so values from an earlier test are
        // cleared before the new ones go in.
        icom = CIntercom();
        // Turns on each capability, because the test requires every listed kind to be one the
        // current description supports.
        for (int bit = 0; bit < kCapabilityCount; ++bit)
            icom.SetCapability(bit, true);
        if (GetParam() == Description::Largest) {
            icom.SetPortCount(kMaxPorts);
            icom.pagesPerPort = 15;
            icom.keysPerPage = 16;
            icom.talkLevels = 4;
            icom.listenLevels = 2;
        }
        // Has to come after the last count is changed and before the document data is created, or
        // the data would be built on an outdated layout.
        icom.RecalcSlotLayout();
        doc.CreateDocumentData(1);
    }
};

INSTANTIATE_TEST_SUITE_P(Descriptions, SetupFileRecordKinds,
                         ::testing::Values(Description::Default, Description::Largest),
                         [](const ::testing::TestParamInfo<Description>& info) {
                             // Names the two runs in the test output in place of a bare index.
                             return info.param == Description::Largest ? "Largest" : "Default";
                         });

// Fills all kinds in one document, saves it, opens the file into a second document and compares
// them three ways: by the values set, by the encoded records and by a second save. Both documents
// use the current description, which must stay unchanged throughout.
TEST_P(SetupFileRecordKinds, EveryKindRoundTripsFieldByField)
{
    const uint16_t topPort = CIntercom::Current().numPortsCopy1;
    if (GetParam() == Description::Largest) {
        // The description really is the largest: nothing clamped it.
        ASSERT_EQ(topPort, kMaxPorts);
        ASSERT_EQ(CIntercom::Current().pagesPerPort, 15);
        // One map for each port plus the unused slot 0.
        ASSERT_EQ(doc.m_xptMaps.GetSize(), kMaxPorts + 1);
    }
    const std::vector<RecordKind> kinds = RecordKinds(topPort);
    for (const RecordKind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Only kinds the save writes with data belong here.
        const FileSigEntry* entry = CFileSigTable::Global().EntryForSignature(k.signature);
        // Fatal, because the next line uses the pointer.
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->IsCapable(CIntercom::Current()));
        // Checking straight after filling separates a setter that doesn't take its value from one
        // whose value is lost in the file. Kinds filled later could still disturb earlier ones,
        // which the checks on the opened document would show.
        k.fill(doc);
        k.check(doc);
    }
    // The save command's path, over an earlier file kept as its backup.
    PutBytes(dir.File("kinds.mro"), {1, 2, 3});
    // Marks all items as archived, which the save needs to write them. Without this the file would
    // not carry the values just set.
    doc.SetFlagsOnAllItems(1, kStatusArchived);
    ASSERT_EQ(BackupAndWriteSetupFile(dir.File("kinds.mro"), 0, 0, doc, true), kSetupFileDone);
    const std::vector<uint8_t> first = FileBytes(dir.File("kinds.mro"));
    // The three bytes put there beforehand must turn up under the .BAK name, which shows that the
    // old file was kept before the new one took its place.
    EXPECT_EQ(FileBytes(dir.File("kinds.BAK")), (std::vector<uint8_t>{1, 2, 3}));

    CMEROeditDoc fresh;
    // The data is created before opening, so the file is read into items that hold a new
    // document's values. A value the file fails to deliver then stays at its default and the
    // checks find it.
    ASSERT_EQ(fresh.CreateDocumentData(1), 1);
    CFileContents contents(CIntercom::Current());
    // The scan comes first because the read takes the contents it collected. Both steps must be
    // given the same path.
    ASSERT_EQ(ScanSetupFile(dir.File("kinds.mro"), contents), kSetupFileDone);
    ASSERT_EQ(ReadSetupFileWithProgress(dir.File("kinds.mro"), 1, fresh, contents), kSetupFileDone);
    // A complete file that matches the description must open without a single question to the
    // user.
    EXPECT_TRUE(prompt.asked.empty());

    for (const RecordKind& k : kinds) {
        SCOPED_TRACE(k.name);
        k.check(fresh);
        // Every other field of every item of the kind, through its record.
        EXPECT_EQ(Records(k.array(fresh), CIntercom::Current()), Records(k.array(doc), CIntercom::Current()));
    }

    // The opened document needs its own flags set before it can be saved.
    fresh.SetFlagsOnAllItems(1, kStatusArchived);
    ASSERT_EQ(WriteSetupFileWithProgress(dir.File("again.mro"), 0, fresh, 0), kSetupFileDone);
    // Saving what was opened must give the same file byte for byte. The first file came through
    // the backup path and this one from the plain writer, so the two paths have to agree as well.
    EXPECT_EQ(FileBytes(dir.File("again.mro")), first);
}

} // namespace
