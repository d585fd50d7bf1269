// A read fills a scratch description and document and swaps them in only on
// success: a failed Open or Merge leaves the document exactly as it was (the
// very same objects, their status bytes, pending edits and live states) and
// the description too; a successful Merge keeps everything it did not read.

#include "SetupFileFixture.h"

#include <functional>

#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/Port.h"
#include "platform/BackgroundFree.h"
#include "icom/SystemAlpha.h"
#include "panels/DMT102.h"
#include "resources/IFB.h"
#include "resources/VoxSettings.h"

namespace {

// What one object is: which object, its status byte, its pending state and
// its record.
struct ObjectState {
    const CIcomObject* object;
    int status;
    int modified;
    std::vector<uint8_t> record;
    friend bool operator==(const ObjectState&, const ObjectState&) = default;
};

std::vector<CItemArray*> SomeArrays(CMEROeditDoc& d)
{
    return {&d.m_ports, &d.m_keypanels, &d.m_panelConfigurations, &d.m_voxSettings, &d.m_ifbs,
            &d.m_portAlphas0, &d.m_portDescs, &d.m_dmt102s, &d.m_trims, &d.m_xptMaps, &d.m_screenSavers};
}

std::vector<ObjectState> Snapshot(CMEROeditDoc& d, bool withIdentity)
{
    const CIntercom& icom = CIntercom::Current();
    std::vector<ObjectState> states;
    for (CItemArray* array : SomeArrays(d)) {
        states.push_back({nullptr, array->GetSize(), 0, {}});
        for (int n = 1; n < array->GetSize(); ++n) {
            CIcomObject* o = array->GetAt(n);
            if (!o) {
                states.push_back({});
                continue;
            }
            const int form = array == &d.m_keypanels ? kKeypanelFixedForm : 0;
            std::vector<uint8_t> record(o->RecordSize(form, icom), 0);
            o->Encode(record, form, 0, icom);
            states.push_back({withIdentity ? o : nullptr, o->TestFlags(0xFF), o->IsModified(0), record});
        }
    }
    return states;
}

class SetupFileScratchRead : public SetupFileFixture {
protected:
    SetupFileScratchRead()
    {
        good = SaveComplete(dir.File("good.mro"));
        blocks = ListBlocks(good);
        // The user's setup: pending edits, archived and selected items,
        // live key states, reported panel types.
        CPort* port = doc.m_ports.Get(3);
        port->ifbPriority = 2;
        port->SetModified();
        doc.m_ifbAlphas.Get(2)->SetText("EDIT", 4, 0, 1);
        doc.m_ports.Get(5)->SetFlags(kStatusArchived | kStatusSelected, 1);
        doc.m_keypanels.Get(4)->SetKeyState(7, 1, 1);
        doc.m_keypanels.Get(4)->SetFlags(kStatusSelected, 1);
        doc.m_panelConfigurations.Get(6)->SetReportedPanelTypes(0x01020304);
        doc.m_voxSettings.Get(2)->SetFlags(kStatusArchived, 1);
        doc.m_blockNames.assign(3, "kept");
        description = CIntercom::Current();
        before = Snapshot(doc, true);
    }
    ~SetupFileScratchRead() override { CMEROeditDoc::SetObjectLimitForTest(-1); }

    int ReadDirect(const std::string& path, int openFlag)
    {
        CFileContents contents(CIntercom::Current());
        return ReadSetupFileWithProgress(path, openFlag, doc, contents);
    }

    void ExpectExactlyAsItWas()
    {
        EXPECT_TRUE(before == Snapshot(doc, true));
        EXPECT_TRUE(CIntercom::IsSameAs(CIntercom::Current(), description));
        EXPECT_EQ(CIntercom::Current().numPorts, description.numPorts);
        EXPECT_EQ(doc.m_blockNames, std::vector<std::string>(3, "kept"));
        EXPECT_TRUE(doc.m_keypanels.Get(4)->TestKeyState(7, 1));
    }

    std::vector<uint8_t> good;
    std::vector<FileBlock> blocks;
    CIntercom description;
    std::vector<ObjectState> before;
};

TEST_F(SetupFileScratchRead, FailedOpenOrMergeLeavesEverythingExactlyAsItWas)
{
    const FileBlock* ports = nullptr;
    for (const FileBlock& b : blocks)
        if (b.signature == 5)
            ports = &b;
    ASSERT_NE(ports, nullptr);
    const std::vector<uint8_t> portsBlock(good.begin() + long(ports->offset),
                                          good.begin() + long(ports->offset + ports->size));
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
    };
    const Case cases[] = {
        // The whole file is read into the scratch document before the
        // last block turns out cut off.
        {"truncated inside the last block",
         [&] {
             std::vector<uint8_t> f = good;
             f.insert(f.end(), portsBlock.begin(), portsBlock.end() - 3);
             return f;
         }},
        {"counts disagree with the data",
         [&] {
             std::vector<uint8_t> f = good;
             f.insert(f.end(), portsBlock.begin(), portsBlock.end());
             f[f.size() - portsBlock.size() + 7] = uint8_t(f[f.size() - portsBlock.size() + 7] + 64);
             return f;
         }},
        {"record size disagrees with the data",
         [&] {
             std::vector<uint8_t> f = good;
             f.insert(f.end(), portsBlock.begin(), portsBlock.end());
             f[f.size() - portsBlock.size() + 9] = 4; // 8-byte port records declared as 4
             return f;
         }},
    };
    for (int openFlag : {1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (openFlag ? " (open)" : " (merge)"));
            PutBytes(dir.File("bad.mro"), c.make());
            prompt.asked.clear();
            EXPECT_EQ(ReadDirect(dir.File("bad.mro"), openFlag), kSetupFileError);
            EXPECT_EQ(prompt.asked.size(), 1u);
            ExpectExactlyAsItWas();
        }
        SCOPED_TRACE(openFlag ? "directory (open)" : "directory (merge)");
        prompt.asked.clear();
        EXPECT_EQ(ReadDirect(dir.Path(), openFlag), kSetupFileError);
        EXPECT_EQ(prompt.asked.size(), 1u);
        ExpectExactlyAsItWas();
    }
}

TEST_F(SetupFileScratchRead, OpenOrMergeOutOfMemoryLeavesEverythingExactlyAsItWas)
{
    for (int openFlag : {1, 0}) {
        SCOPED_TRACE(openFlag ? "open" : "merge");
        CMEROeditDoc::SetObjectLimitForTest(100);
        prompt.asked.clear();
        EXPECT_EQ(ReadDirect(dir.File("good.mro"), openFlag), kSetupFileNoMemory);
        CMEROeditDoc::SetObjectLimitForTest(-1);
        EXPECT_EQ(prompt.asked.size(), 1u);
        ExpectExactlyAsItWas();
    }
}

// A merge of a partial file without blocks changes no item, so the copy it
// was applied to must equal the document in everything but identity.
TEST_F(SetupFileScratchRead, MergeOfAnEmptyPartialFileKeepsEveryObjectsState)
{
    std::vector<uint8_t> f(good.begin(), good.begin() + long(kSetupFileHeaderSize));
    f[kPartialMarkOffset] = 'P';
    PutBytes(dir.File("empty.mro"), f);
    ASSERT_EQ(ReadDirect(dir.File("empty.mro"), 0), kSetupFileDone);
    EXPECT_TRUE(Snapshot(doc, false) == [&] {
        std::vector<ObjectState> states = before;
        for (ObjectState& s : states)
            s.object = nullptr;
        return states;
    }());
    EXPECT_TRUE(doc.m_keypanels.Get(4)->TestKeyState(7, 1));
    EXPECT_EQ(doc.m_panelConfigurations.Get(6)->reportedType,
              (std::array<uint8_t, 4>{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(doc.m_blockNames, std::vector<std::string>(3, "kept"));
    // Each port is linked to the document's own keypanel and settings.
    for (int n = 1; n <= CIntercom::Current().numPorts; ++n) {
        const CPort* port = doc.m_ports.Get(n);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->GetKeypanel(), doc.m_keypanels.Get(n)) << n;
        EXPECT_EQ(port->GetPanelConfiguration(), doc.m_panelConfigurations.Get(n)) << n;
        EXPECT_EQ(port->GetVoxSettings(), doc.m_voxSettings.Get(n)) << n;
    }
}

// Views hold objects the swap replaces: they are told to reload, and those
// objects stay readable until then (they are freed afterwards, on the
// freeing thread; the sanitizer build would catch a read after that).
TEST_F(SetupFileScratchRead, SuccessfulReadTellsTheViewsTheDocumentWasRebuilt)
{
    struct Recorder : DocumentObserver {
        std::vector<int> hints;
        const CKeypanel* shown = nullptr; // what a view shows until told to drop it
        int pagesSeenAtRebuild = -1;
        void OnUpdate(DocumentObserver*, int hint, int) override
        {
            hints.push_back(hint);
            if (hint == kHintDocumentRebuilt && shown) {
                pagesSeenAtRebuild = shown->GetPageCount();
                shown = nullptr;
            }
        }
    } views;
    doc.AddObserver(&views);
    for (int openFlag : {1, 0}) {
        SCOPED_TRACE(openFlag);
        views.hints.clear();
        const CKeypanel* replaced = doc.m_keypanels.Get(4);
        views.shown = replaced;
        views.pagesSeenAtRebuild = -1;
        ASSERT_EQ(Read(dir.File("good.mro"), openFlag), kSetupFileDone);
        ASSERT_FALSE(views.hints.empty());
        EXPECT_EQ(views.hints.front(), kHintDocumentRebuilt);
        EXPECT_EQ(views.pagesSeenAtRebuild, CIntercom::Current().pagesPerPort);
        EXPECT_NE(doc.m_keypanels.Get(4), replaced);
        WaitForBackgroundFrees();
    }
    doc.RemoveObserver(&views);
}

} // namespace
