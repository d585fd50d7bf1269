// Send Changes end to end for the resource kinds: IFBs, IFB special lists,
// assignment groups, GPI inputs and outputs, DIM tables, ISOs, the keypanel
// screen saver, trims and VOX settings are edited in the document and sent
// over a real pseudo-terminal to the intercom emulator. What the intercom
// takes must carry exactly the edits (the wire forms checked here are the
// ones the intercom reads: item numbers one lower, "any port" as FF FE, the
// ISO option as one bit, never the IFB's dim aux byte), and the changes are
// cleared afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>

#include "DriverWindow.h"
#include "IntercomCapabilities.h"
#include "comm/MEROSendAll.h"
#include "comm/SendAllProgress.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "resources/AsgnGroup.h"
#include "resources/DigitalInput.h"
#include "resources/IFB.h"
#include "resources/ISO.h"
#include "resources/KPScreenSaver.h"
#include "resources/Relay.h"
#include "resources/VoxSettings.h"
#include "icom/Intercom.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

bool OnlineMode() { return true; }

struct SendKindsRig {
    SendKindsRig()
    {
        CIntercom::Current() = CIntercom();
        for (int cap : {kCapIfbDim, kCapScreenSaver, kCapGroups, kCapIfbSpecialLists, kCapVox})
            CIntercom::Current().SetCapability(cap, true);
        previousMode = CAsgnGroup::SetOnlineModeQuery(&OnlineMode);
        doc.CreateDocumentData(0);
        context.intercom = &CIntercom::Current();
        context.document = &doc;
        std::string error;
        started = emu.StartPty(&error);
        EXPECT_TRUE(started) << error;
        WriteLinkSettings("", emu.SlavePath(), "");
        driver.SetTimings(ShortLinkTimings());
        driver.SetPairHandler([](const CDualMessage&) { return true; });
        driver.LoadConnectionSettings();
    }
    ~SendKindsRig()
    {
        driver.Close();
        CAsgnGroup::SetOnlineModeQuery(previousMode);
        CIntercom::Current() = CIntercom();
    }

    bool Connect()
    {
        if (!started || !driver.OpenConnection(window.Target()) || !window.PumpUntilState(kStateOnline))
            return false;
        driver.ReplyServices().ConfirmConfiguration();
        emu.ClearReceived();
        return true;
    }

    // Plays the send progress window (see SendChangesTest).
    bool PumpSend(CSendAllProgress& progress, std::chrono::milliseconds timeout = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const auto posted = window.target.Messages();
            for (; seen < posted.size(); ++seen) {
                const auto& m = posted[seen];
                if (m.msg == Msg::ReplyWaiting)
                    driver.ProcessReceived(0, kAllPairs);
                else if (m.msg == Msg::LinkRefused && m.lParam == 1)
                    driver.AnswerOwnerWindow(0);
                else
                    progress.OnTransferMessage(m.msg, m.wParam, m.lParam);
            }
            if (progress.IsFinished() && (progress.IsCancelled() || driver.GetState() == kStateOnline))
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    std::vector<EmuWrite> ExpectedWrites()
    {
        CMEROSendAll all(context);
        all.Reset();
        std::vector<EmuWrite> writes;
        CMessage m;
        while (all.GetNextMessage(m))
            writes.push_back({uint16_t(m.code), Bytes(m.Data().begin(), m.Data().end())});
        return writes;
    }

    CAsgnGroup::OnlineModeQuery previousMode = nullptr;
    CMEROeditDoc doc;
    WriteContext context;
    IntercomEmulator emu;
    bool started = false;
    CMEROComm driver;
    DriverWindow window{driver};
    size_t seen = 0;
};

// The operator's edits, one item of each kind.
constexpr int kIfb = 3, kIfbOutput = 5, kIfbDim = 20;
constexpr uint8_t kDimAux = 0xA7;
constexpr int kRelay = 4, kRelayOutput = 6;
constexpr int kIso = 2, kIsoOutput = 9;
constexpr int kIsoOption = 0x05; // an option byte that is not one bit
constexpr int kGpiInput = 5, kGpiPort = 12;
constexpr int kTrimPort = 2, kTrimIn = 30;
constexpr int kVoxPort = 3;
constexpr uint8_t kVoxThreshold = 201, kVoxHold = 9;

void Edit(CMEROeditDoc& doc)
{
    CIFB* ifb = doc.m_ifbs.Get(kIfb);
    ASSERT_NE(ifb, nullptr);
    ifb->outputPort = kIfbOutput;
    ifb->outputChanged = 1;
    ifb->dimLevel = kIfbDim;
    ifb->dimLevelChanged = 1;
    ifb->dimAux = kDimAux;
    ifb->dimAuxChanged = 1;
    ifb->SetModified();

    CRelay* relay = doc.m_gpiOutputs.Get(kRelay);
    ASSERT_NE(relay, nullptr);
    relay->input = CRelay::kAnyPort;
    relay->inputChanged = 1;
    relay->output = kRelayOutput;
    relay->outputChanged = 1;
    relay->SetModified();

    CISO* iso = doc.m_isos.Get(kIso);
    ASSERT_NE(iso, nullptr);
    iso->outputPort = kIsoOutput;
    iso->outputPortChanged = 1;
    iso->isoSelf = kIsoOption;
    iso->isoSelfChanged = 1;
    iso->SetModified();

    CDigitalInput* input = doc.m_gpiInputs.Get(kGpiInput);
    ASSERT_NE(input, nullptr);
    input->port = kGpiPort;
    input->portChanged = 1;
    input->SetModified();

    CVoxSettings* vox = doc.m_voxSettings.Get(kVoxPort);
    ASSERT_NE(vox, nullptr);
    vox->enabled = 1;
    vox->enabledChanged = 1;
    vox->threshold = kVoxThreshold;
    vox->thresholdChanged = 1;
    vox->holdTime = kVoxHold;
    vox->holdTimeChanged = 1;
    vox->SetModified();

    CKPScreenSaver* saver = doc.m_screenSavers.Get(1);
    ASSERT_NE(saver, nullptr);
    saver->SetText("STUDIO B", 0, 1);

    ASSERT_EQ(doc.SetTrimIn(kTrimPort, kTrimIn, 1, 1), 1);
    ASSERT_EQ(doc.SetIFBSpecialListMember(2, 1, 1, 7), 1);
    ASSERT_EQ(doc.SetDimTableMember(3, 1, 1, 9), 1);
    CAsgnGroup* group = doc.m_groups.Get(1);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->AddMember(KeyAssn{0, 11, 0}, 0));
    ASSERT_TRUE(doc.HasPendingChanges());
}

Bytes Tail(const Bytes& b, size_t n) { return n <= b.size() ? Bytes(b.end() - ptrdiff_t(n), b.end()) : Bytes{}; }

TEST(SendChangesKinds, TheIntercomTakesEveryEditedKindAsEdited)
{
    SendKindsRig rig;
    ASSERT_TRUE(rig.Connect());
    Edit(rig.doc);
    if (HasFatalFailure())
        return;
    const std::vector<EmuWrite> expected = rig.ExpectedWrites();

    CSendAllProgress progress(rig.driver, rig.context);
    ASSERT_TRUE(progress.Start());
    ASSERT_TRUE(rig.PumpSend(progress));
    EXPECT_TRUE(progress.Succeeded());
    const std::vector<EmuWrite> applied = rig.emu.AppliedWrites();
    EXPECT_EQ(applied, expected);

    std::map<int, Bytes> byCode;
    for (const auto& w : applied) {
        EXPECT_EQ(byCode.count(w.code), 0u) << "one message per code: " << w.code;
        byCode[w.code] = w.data;
    }
    // Each edited item is the only item of its message: its value bytes end
    // the payload, followed only by the item's fields that were not edited.
    struct Carried {
        const char* what;
        int code;
        Bytes value;
        size_t after; // bytes of unedited fields behind the value
    };
    const Carried cases[] = {
        {"IFB output (input and tone none)", 14, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, kIfbOutput - 1}, 0},
        {"IFB dim level only, never the dim aux byte", 128, {kIfbDim}, 0},
        {"relay ANY as FF FE, output", 12, {0xFF, 0xFE, 0x00, kRelayOutput - 1}, 0},
        {"ISO output", 16, {0x00, kIsoOutput - 1}, 0},
        {"GPI input port (key number and type behind)", 66, {0x00, kGpiPort - 1}, 3},
        {"trim in (trim out behind)", 73, {kTrimIn}, 1},
        {"VOX threshold", 249, {kVoxThreshold}, 0},
        {"VOX hold time", 251, {kVoxHold}, 0},
    };
    for (const Carried& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(byCode.count(c.code), 1u) << c.code;
        const Bytes& payload = byCode[c.code];
        ASSERT_GE(payload.size(), c.value.size() + c.after);
        const auto end = payload.end() - ptrdiff_t(c.after);
        EXPECT_EQ(Bytes(end - ptrdiff_t(c.value.size()), end), c.value);
    }
    for (const auto& w : applied)
        EXPECT_EQ(std::find(w.data.begin(), w.data.end(), kDimAux), w.data.end()) << "dim aux in code " << w.code;

    // The ISO option and the VOX enable travel as one bit each.
    for (int code : {60, 247}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(byCode.count(code), 1u);
        ASSERT_FALSE(byCode[code].empty());
        EXPECT_EQ(std::popcount(byCode[code].back()), 1);
    }
    EXPECT_EQ(rig.doc.m_isos.Get(kIso)->isoSelf, kIsoOption) << "the option byte is kept as is";

    // The screen saver text.
    const Bytes text = {'S', 'T', 'U', 'D', 'I', 'O', ' ', 'B'};
    ASSERT_EQ(byCode.count(204), 1u);
    EXPECT_NE(std::search(byCode[204].begin(), byCode[204].end(), text.begin(), text.end()), byCode[204].end());
    // The lists and tables are named one lower; the group's one pending
    // addition is its key assignment (number one lower).
    struct Named {
        const char* what;
        int code;
        Bytes head;
        Bytes tail;
    };
    const Named named[] = {
        {"IFB special list 2", 227, {0x00, 0x01}, {}},
        {"assignment group 1, one addition", 225, {0x00, 0x00}, {0x01, 0x00, 0x00, 0x0A}},
        {"DIM table 3", 75, {0x02}, {}},
        {"VOX of port 3", 247, {0x00, 0x02}, {}},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.what);
        ASSERT_EQ(byCode.count(n.code), 1u) << n.code;
        const Bytes& payload = byCode[n.code];
        ASSERT_GE(payload.size(), n.head.size());
        EXPECT_EQ(Bytes(payload.begin(), payload.begin() + ptrdiff_t(n.head.size())), n.head);
        EXPECT_EQ(Tail(payload, n.tail.size()), n.tail);
    }

    EXPECT_FALSE(rig.emu.HasExclusiveControl());
    EXPECT_FALSE(rig.doc.HasPendingChanges());
    EXPECT_TRUE(rig.ExpectedWrites().empty()) << "a second Send Changes has nothing to send";
}

} // namespace
