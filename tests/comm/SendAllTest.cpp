/*
 * Checks what is sent to the intercom for a document with pending edits, first as descriptors,
 * which say what each message covers, and then as finished messages. A test sets counts and
 * capabilities on the shared intercom, rebuilds the document where its size depends on them, makes
 * edits and runs a walk. The same message loop also drives the generators that clear or replace
 * key assignments and download firmware. Walking leaves the edits pending, so one document can be
 * walked again under other capabilities or rights. Intercom and preferences belong to the whole
 * program and are reset around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FakeRights.h"
#include "TempDir.h"
#include "comm/MERODownload.h"
#include "comm/MEROSendAll.h"
#include "comm/Message.h"
#include "comm/WriteKeyMessages.h"
#include "devices/CodeImage.h"
#include "resources/IFB.h"
#include "icom/ItemKind.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "model/PartyLine.h"
#include "model/Port.h"
#include "model/SetupPage.h"
#include "icom/SystemAlpha.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A descriptor as plain numbers, for comparing walks.
struct Desc {
    // What the four parameters mean depends on the code: for code 14 they begin with the first
    // item and the number of items, for code 10 the kind comes ahead of both.
    int code, p1, p2, p3, p4;
    friend bool operator==(const Desc&, const Desc&) = default;
    // The test library prints a failed comparison through this operator; without it a mismatch
    // would show as raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const Desc& d)
    {
        return os << "{" << d.code << ", " << d.p1 << ", " << d.p2 << ", " << d.p3 << ", " << d.p4 << "}";
    }
};

// Owns the document and the write context that the generators work from. The members are complete
// before the constructor body runs, so Rebuild already finds a reset intercom.
struct SendAllTest : ::testing::Test {
    SendAllTest() { Rebuild(); }

    // Has to be called again after a change of the port count, since the document is laid out for
    // the counts the intercom has at this moment. The cases in the loops below also use it to
    // start without the edits of the case before.
    void Rebuild()
    {
        doc.CreateDocumentData(0);
        context.intercom = &CIntercom::Current();
        context.document = &doc;
    }
    CIntercom& Icom() { return CIntercom::Current(); }

    // Every descriptor of a whole walk.
    std::vector<Desc> Walk()
    {
        CMEROSendAll walk(context);
        walk.Reset();
        std::vector<Desc> all;
        CMsgDescriptor d;
        while (walk.NextDescriptor(d)) {
            all.push_back({d.code, d.param1, d.param2, d.param3, d.param4});
            // Cleared before each step, so that a parameter the next stage does not set cannot
            // show the value of the previous descriptor.
            d.Reset();
        }
        return all;
    }
    // The descriptors of one code.
    std::vector<Desc> WalkOf(int code)
    {
        std::vector<Desc> some;
        for (const Desc& d : Walk())
            if (d.code == code)
                some.push_back(d);
        return some;
    }
    // Gives one entry per descriptor in walking order, so a code that needs several messages
    // appears several times.
    std::vector<int> Codes()
    {
        std::vector<int> codes;
        for (const Desc& d : Walk())
            codes.push_back(d.code);
        return codes;
    }
    static bool Has(const std::vector<int>& codes, int code)
    {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    // Every message of a whole transfer.
    std::vector<CMessage> Messages(CSendAll& generator)
    {
        // Starting with Reset makes each call a complete pass, so the same generator can be run
        // twice and the results compared.
        generator.Reset();
        std::vector<CMessage> all;
        CMessage m;
        // The limit of 10000 ends the loop, and so the test, if a generator never reports its end.
        while (generator.GetNextMessage(m) && all.size() < 10000)
            all.push_back(m);
        return all;
    }

    // Resets the shared state on construction and on destruction. As it is declared before the
    // document, the reset comes before the document is built and, at the end, after it is gone.
    struct ResetIcom {
        ResetIcom() { Reset(); }
        ~ResetIcom() { Reset(); }
        static void Reset()
        {
            CIntercom::Current() = CIntercom();
            CurrentAlphaPreferences().PreferredAlphaSize = 4;
            CurrentPreferences().advanced.EnablePollDelaySupport = false;
        }
    } resetIcom;
    CMEROeditDoc doc;
    WriteContext context;
};

TEST_F(SendAllTest, NothingPendingEndsAtOnce)
{
    CMEROSendAll walk(context);
    walk.Reset();
    CMsgDescriptor d;
    EXPECT_FALSE(walk.NextDescriptor(d));
    // After the last descriptor the stage number is one past the last stage, which is how a
    // finished walk is recognised.
    EXPECT_EQ(walk.Stage(), CMEROSendAll::kStageCount);
    CMessage m;
    EXPECT_FALSE(walk.GetNextMessage(m));
    EXPECT_FALSE(walk.GetNextMessage(m)) << "a finished walk stays finished";
}

// The grouping rules of the stage table, each with an edit that only the
// stage under test sends.
TEST_F(SendAllTest, StageGrouping)
{
    struct Case {
        const char* name;
        std::function<void(SendAllTest&)> edit;
        int code;
        std::vector<Desc> expected;
    };
    const Case cases[] = {
        {"whole table: however many ports, one message",
         [](SendAllTest& t) {
             // The three ports are far apart, yet a single message starts at port 1 and covers all
             // 136 ports.
             for (int p : {3, 7, 100})
                 t.doc.m_ports.Get(p)->ifbPriorityChanged = 1;
         },
         6, {{6, 1, 136, 0, 0}}},
        {"run of 32 from IFB 5 over 40 changed IFBs",
         [](SendAllTest& t) {
             // IFBs 5 to 44 are changed. The first run takes 5 to 36; the second starts at 37 and
             // has 28 items, so it ends at 64, the last IFB, and not at the last changed one.
             for (int n = 5; n < 45; ++n)
                 t.doc.m_ifbs.Get(n)->SetModified();
         },
         14, {{14, 5, 32, 0, 0}, {14, 37, 28, 0, 0}}},
        {"run cut at the last item of the kind",
         [](SendAllTest& t) { t.doc.m_ifbs.Get(60)->SetModified(); }, 14, {{14, 60, 5, 0, 0}}},
        {"each party line with its parameters",
         [](SendAllTest& t) {
             // Neighbouring or not, party lines are not joined into runs: each changed one has its
             // own descriptor.
             t.doc.m_partyLines.Get(2)->SetModified();
             t.doc.m_partyLines.Get(9)->SetModified();
         },
         18, {{18, 2, 1, 136, 0}, {18, 9, 1, 136, 0}}},
        {"a 200-port gain row in chunks of at most 136",
         [](SendAllTest& t) {
             // The document must be rebuilt for 200 ports before the edit. One changed gain sends
             // the whole row 12, split into ports 1 to 136 and the remaining 64.
             t.Icom().SetPortCount(200);
             t.Rebuild();
             t.doc.SetXptGain(12, 40, 3, 1);
         },
         95, {{95, 12, 1, 1, 136}, {95, 12, 1, 137, 64}}},
        {"alphas: run of 24, port sets in the walk",
         [](SendAllTest& t) {
             // Port 130 is six short of the last port, 136, so its run has 7 items instead of 24.
             // The IFB alpha starts a run of its own, because a run stays within one kind.
             t.doc.FindAlphaObject(0, 130, 0, 0)->SetText("P130", 4, 0, 1);
             t.doc.FindAlphaObject(2, 1, 0, 0)->SetText("IFB1", 4, 0, 1);
         },
         10, {{10, 0, 0, 130, 7}, {10, 0, 2, 1, 24}}},
        {"key labels: both passes, each page",
         [](SendAllTest& t) {
             // A single changed label gives two descriptors for the same keypanel and page, which
             // differ only in the third parameter, 0 and then 1.
             t.Icom().SetCapability(77, true);
             t.doc.m_keypanels.Get(4)->GetSetupPage(1)->labelChanged.SetAt(2, true);
         },
         243, {{243, 4, 1, 0, 0}, {243, 4, 1, 1, 0}}},
        {"screen saver: one message of the changed item",
         [](SendAllTest& t) {
             t.Icom().SetCapability(50, true);
             t.doc.FindItem([] {
                 CResSpec s;
                 s.kind = ItemKind::KeypanelScreenSaver;
                 s.number = 1;
                 return s;
             }())->SetModified();
         },
         204, {{204, 1, 1, 2, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The intercom is reset first, because Rebuild takes its counts from it; the other way
        // round, the document would still be sized for the case before.
        ResetIcom::Reset();
        Rebuild();
        c.edit(*this);
        // Only the code under test is compared, since an edit may make other stages send as well.
        EXPECT_EQ(WalkOf(c.code), c.expected);
    }
}

// With every capability and a change of every kind, each stage sends in the
// table's order; only the stages with nothing to find are missing.
TEST_F(SendAllTest, StagesRunInTheTableOrder)
{
    // The capabilities are set before the document is built, so that it is built for an intercom
    // that has them all.
    for (int bit = 0; bit < kCapabilityCount; ++bit)
        Icom().SetCapability(bit, true);
    // This stage depends on a preference as well, which the loop over the capabilities does not
    // reach.
    CurrentPreferences().advanced.EnablePollDelaySupport = true;
    Rebuild();
    for (int kind : {0, 1, 2, 3, 4, 5, 9, 13, 14, 32, 33, 35, 36, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 72, 74,
                     75, 76}) {
        CResSpec spec;
        spec.kind = kind;
        spec.number = 1;
        CIcomObject* item = doc.FindItem(spec);
        // Stops the test if the document has no such item, as the stage for that kind would
        // otherwise be missing from the list without a clear reason.
        ASSERT_NE(item, nullptr) << kind;
        item->SetModified();
    }
    ASSERT_EQ(doc.SetXptForced(1, 1, 1), 1);
    // These port fields have flags of their own, each looked for by a different stage, so marking
    // the port as modified does not stand in for them.
    doc.m_ports.Get(1)->ifbPriorityChanged = 1;
    doc.m_ports.Get(1)->listenDestinationChanged = 1;
    doc.m_ports.Get(1)->scrollChanged = 1;
    doc.FindAlphaObject(0, 1, 0, 0)->SetText("ONE", 4, 0, 1);
    CDescSpec desc;
    desc.kind = 0;
    desc.number = 1;
    doc.FindItem(desc)->SetModified();
    ASSERT_EQ(doc.SetKeyAssignment(0, 1, KeyAssn{0, 2, 0}, 1, 0, 0, 1), 1);
    doc.m_keypanels.Get(1)->GetSetupPage(0)->labelChanged.SetAt(0, true);

    std::vector<int> codes = Codes();
    // Removes only neighbouring repeats. A stage that sends several messages counts once, while a
    // code that came back later, out of order, would stay in the list and fail the comparison.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::vector<int> expected;
    // The expected list is derived from the stage table itself, so a stage added there needs an
    // edit above or an exception here.
    for (int code : CMEROSendAll::kStageCodes) {
        if (code == 32 || code == 280) // no item of kind 62; 4 is the size in use
            continue;
        expected.push_back(code == 28 ? 180 : code); // setup pages with capability 35
    }
    EXPECT_EQ(codes, expected);
}

TEST_F(SendAllTest, StageNeedsItsCapability)
{
    struct Case {
        const char* name;
        int capability;
        std::function<void(SendAllTest&)> edit;
        int code;
    };
    const Case cases[] = {
        {"party line local tally", 17, [](SendAllTest& t) { t.doc.m_partyLines.Get(3)->SetModified(); }, 115},
        {"IFB dim", 21, [](SendAllTest& t) { t.doc.m_ifbs.Get(3)->SetModified(); }, 128},
        {"descriptions", 13,
         [](SendAllTest& t) {
             CDescSpec s;
             s.kind = 0;
             s.number = 5;
             t.doc.FindItem(s)->SetModified();
         },
         79},
        {"port IFB listen destination", 44, [](SendAllTest& t) { t.doc.m_ports.Get(5)->listenDestinationChanged = 1; },
         193},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetIcom::Reset();
        Rebuild();
        // The edit is made once and walked twice. The first walk leaves it pending, so the
        // capability set in between is the only difference between the two results.
        c.edit(*this);
        EXPECT_FALSE(Has(Codes(), c.code)) << "sent without capability " << c.capability;
        Icom().SetCapability(c.capability, true);
        EXPECT_TRUE(Has(Codes(), c.code));
    }
}

TEST_F(SendAllTest, VirnWithoutTrunkingStopsAfter62Stages)
{
    doc.FindAlphaObject(0, 2, 0, 0)->SetText("AB", 4, 1, 1); // an alias
    doc.m_ports.Get(2)->SetModified();
    doc.m_partyLines.Get(1)->SetModified();
    Icom().SetCapability(41, true);

    // The codes sent by an intercom that is not of this type serve as the reference for both
    // comparisons below.
    const std::vector<int> mero = Codes();
    for (int code : {51, 53, 55, 189})
        EXPECT_TRUE(Has(mero, code)) << code;

    // The limit cuts off the end of the stage table: later stages are not reached even though
    // their edits are pending, while stages before it run as usual.
    Icom().isVirn = 1;
    CMEROSendAll walk(context);
    EXPECT_EQ(walk.StageLimit(), CMEROSendAll::kVirnStageCount);
    const std::vector<int> virn = Codes();
    for (int code : {51, 280, 281, 282, 283, 53, 55, 189})
        EXPECT_FALSE(Has(virn, code)) << code;
    EXPECT_TRUE(Has(virn, 10)) << "the alphas of stage 1 still go";

    // Capability 47 lifts the limit again, and the walk gives exactly the reference list,
    // including the order.
    Icom().SetCapability(47, true);
    EXPECT_EQ(Codes(), mero);
}

TEST_F(SendAllTest, AlphaSizesAndWalks)
{
    doc.FindAlphaObject(1, 3, 0, 0)->SetText("PL3", 4, 0, 1);
    // Without several sizes: one walk; no size selector without capability 53.
    EXPECT_EQ(WalkOf(10), (std::vector<Desc>{{10, 0, 1, 3, 24}}));

    // The last parameter holds two values: the number of items in its low 12 bits and a size
    // selector above them. 24 + 4096 is 24 items with selector 1, and 24 + 3 * 4096 is 24 items
    // with selector 3.
    Icom().SetCapability(53, true);
    EXPECT_EQ(WalkOf(10), (std::vector<Desc>{{10, 0, 1, 3, 24 + 4096}}));

    // Several sizes: the kind is walked once per size, each with its selector.
    Icom().SetCapability(57, true);
    EXPECT_EQ(WalkOf(10), (std::vector<Desc>{{10, 0, 1, 3, 24 + 4096}, {10, 0, 1, 3, 24 + 2 * 4096},
                                             {10, 0, 1, 3, 24 + 3 * 4096}}));

    // The alias stages: the size in use as 51, the other sizes as 280..282,
    // the size in use skipped among them.
    doc.FindAlphaObject(1, 3, 0, 0)->SetText("AL3", 6, 1, 1);
    CurrentAlphaPreferences().PreferredAlphaSize = 6;
    const std::vector<Desc> walk = Walk();
    std::vector<int> aliasCodes;
    // Packs code and selector into one number: 5102 is code 51 with selector 2, the size now in
    // use, and 28203 is code 282 with selector 3. Code 281 is absent because it would send the
    // size in use a second time. Each code comes three times.
    for (const Desc& d : walk)
        if (d.code == 51 || (d.code >= 280 && d.code <= 283))
            aliasCodes.push_back(d.code * 100 + (d.p4 >> 12));
    EXPECT_EQ(aliasCodes, (std::vector<int>{5102, 5102, 5102, 28001, 28001, 28001, 28203, 28203, 28203}));
}

TEST_F(SendAllTest, CountingPassAndTransferAgree)
{
    Icom().SetCapability(77, true);
    doc.m_ports.Get(2)->ifbPriorityChanged = 1;
    // 40 changed IFBs need two runs, so the comparison also covers a stage that sends more than
    // one message.
    for (int n = 5; n < 45; ++n) {
        doc.m_ifbs.Get(n)->SetModified();
        doc.m_ifbs.Get(n)->inputChanged = 1;
    }
    doc.FindAlphaObject(0, 9, 0, 0)->SetText("NINE", 4, 0, 1);
    doc.SetXptGain(4, 30, 2, 1);
    doc.m_partyLines.Get(7)->SetModified(); // the member builder finds no member change: skipped

    CMEROSendAll walk(context);
    // The same generator runs twice. The first pass stands for counting the messages and the
    // second for sending them; if they differed, the count would not match the transfer.
    const std::vector<CMessage> counted = Messages(walk);
    const std::vector<CMessage> sent = Messages(walk);
    ASSERT_EQ(counted.size(), sent.size());
    std::vector<int> codes;
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].code, counted[i].code);
        // The generator leaves the message number at 0; numbering is not its task.
        EXPECT_EQ(sent[i].number, 0);
        EXPECT_TRUE(std::equal(sent[i].Data().begin(), sent[i].Data().end(), counted[i].Data().begin(),
                               counted[i].Data().end()));
        codes.push_back(sent[i].code);
    }
    EXPECT_EQ(codes, (std::vector<int>{10, 6, 14, 14, 95}));
    EXPECT_TRUE(doc.HasPendingChanges()) << "building marks nothing sent";

    // Descriptors a builder refuses are skipped by both passes alike.
    FakeRights rights;
    // The right is withheld after the generator was set up, and the gain message alone disappears,
    // so rights are asked while a message is being built.
    rights.Withhold("Port.XPT.Gains");
    EXPECT_EQ(Messages(walk).size(), sent.size() - 1);
}

// A forced or inhibited crosspoint goes to the intercom as code 30 of its
// output, whichever input's map the document keeps the change in: one
// message per output with a changed crosspoint, and none for any other.
TEST_F(SendAllTest, CrosspointsGoOneMessagePerChangedOutput)
{
    // With 12 ports the mask of changed inputs takes two bytes, which keeps the payloads short and
    // still reaches inputs beyond the first byte.
    Icom().SetPortCount(12);
    Rebuild();
    // Here the first argument says whether this is a local change; output and input follow. A
    // value of 0, used below, records what the intercom reported.
    ASSERT_EQ(doc.SetXptForced(1, 5, 1), 1);
    CMEROSendAll walk(context);
    const std::vector<CMessage> forced = Messages(walk);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(forced[0].code, 30);
    EXPECT_EQ(Bytes(forced[0].Data().begin(), forced[0].Data().end()),
              (Bytes{0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x01, 0x00}))
        << "output 5, input 1 changed, forced, not inhibited";

    struct Case {
        const char* name;
        std::function<void(CMEROeditDoc&)> edit;
        // After output index, first input and number of inputs comes a mask of the changed inputs.
        // The forced and inhibited bits that follow count only the changed inputs. With input 1
        // forced and input 7 inhibited, the mask is 0x41, 0x00; input 1 is bit 0 and input 7 bit 1
        // of the state bytes, which gives 0x01 and 0x02.
        std::vector<Bytes> messages; // the code 30 payloads, in output order
    };
    const Case cases[] = {
        {"a force and an inhibit on one output: one message",
         [](CMEROeditDoc& d) {
             d.SetXptForced(1, 5, 1);
             d.SetXptInhibited(1, 5, 7);
         },
         {{0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x41, 0x00, 0x01, 0x02}}},
        {"one input onto two outputs: two messages",
         [](CMEROeditDoc& d) {
             // Output 11 is edited before output 3, but the messages come in output order. Input 9
             // is bit 0 of the second mask byte.
             d.SetXptInhibited(1, 11, 9);
             d.SetXptForced(1, 3, 9);
         },
         {{0x00, 0x02, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x01, 0x00},
          {0x00, 0x0A, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x01}}},
        {"a release of what the intercom forced",
         [](CMEROeditDoc& d) {
             // The force is recorded as reported and then released as an edit. The input is marked
             // as changed while both of its state bits are 0, which tells the intercom to let go.
             d.SetXptForced(0, 12, 2);
             d.ReleaseXpt(1, 12, 2);
         },
         {{0x00, 0x0B, 0x00, 0x00, 0x00, 0x0C, 0x02, 0x00, 0x00, 0x00}}},
        {"what the intercom reported is no change", [](CMEROeditDoc& d) { d.SetXptForced(0, 4, 4); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The walk keeps pointing at the same document object, so it can be used again once that
        // object has been refilled.
        Rebuild();
        c.edit(doc);
        std::vector<Bytes> payloads;
        for (const CMessage& m : Messages(walk)) {
            EXPECT_EQ(m.code, 30);
            payloads.emplace_back(m.Data().begin(), m.Data().end());
        }
        EXPECT_EQ(payloads, c.messages);
    }

    // A refused message keeps its crosspoints pending when the rest is
    // cleared.
    Rebuild();
    doc.SetXptForced(1, 5, 1);
    doc.SetXptInhibited(1, 5, 7);
    doc.m_ifbs.Get(2)->SetModified();
    walk.Reset();
    CMsgDescriptor d;
    ChangeRun refused;
    while (walk.NextDescriptor(d)) {
        // The coverage belongs to the descriptor just returned, so it has to be taken before the
        // next step of the walk.
        if (d.code == 30)
            refused = walk.LastCoverage();
        d.Reset();
    }
    // Clears the changes as after a transfer, leaving out those the refused message covered. The
    // IFB was not part of it and loses its mark.
    doc.ClearChangesExcept({refused});
    EXPECT_TRUE(doc.IsXptChanged(5, 1) && doc.IsXptChanged(5, 7));
    const std::vector<CMessage> again = Messages(walk);
    ASSERT_EQ(again.size(), 1u) << "the IFB was cleared";
    // The payload equals that of the first case above: the retry carries both crosspoints again.
    EXPECT_EQ(Bytes(again[0].Data().begin(), again[0].Data().end()),
              (Bytes{0x00, 0x04, 0x00, 0x00, 0x00, 0x0C, 0x41, 0x00, 0x01, 0x02}));
}

// On a 1024-port intercom with 16 setup pages per port the leave-listen
// flags of all ports do not fit one message: the changed ports go in runs
// that do.
TEST_F(SendAllTest, LeaveListenActiveRunsFitOneMessage)
{
    Icom().SetPortCount(1024);
    Icom().pagesPerPort = 16;
    Icom().SetCapability(62, true);
    Rebuild();
    for (int port : {1, 2, 950, 1024}) {
        // Pages count from 0, so page 15 is the last of 16; this makes sure that it exists before
        // its option is set.
        ASSERT_NE(doc.m_keypanels.Get(port)->GetSetupPage(15), nullptr);
        doc.m_keypanels.Get(port)->SetPageOptions(15, 1, 1);
    }
    const int run = LeaveListenActivePortsPerMessage(Icom());
    ASSERT_LT(run, 1024);
    // Ports 1 and 2 share the first run. The second starts at the next changed port, 950, and not
    // where the first ended, and is cut at the last port: 1024 - 950 + 1 = 75 ports.
    EXPECT_EQ(WalkOf(211), (std::vector<Desc>{{211, 1, run, 0, 0}, {211, 950, 1024 - 950 + 1, 0, 0}}));
    CMEROSendAll walk(context);
    int sent = 0;
    for (const CMessage& m : Messages(walk)) {
        // Messages of other stages do not count towards the two expected here.
        if (m.code != 211)
            continue;
        ++sent;
        EXPECT_LE(m.length, kMaxMessageData);
    }
    EXPECT_EQ(sent, 2);

    // A small intercom keeps the one whole table.
    ResetIcom::Reset();
    Icom().SetCapability(62, true);
    Rebuild();
    doc.m_keypanels.Get(3)->SetPageOptions(0, 1, 1);
    EXPECT_EQ(WalkOf(211), (std::vector<Desc>{{211, 1, 136, 0, 0}}));
}

TEST_F(SendAllTest, ClearAndReplaceSendOneMessage)
{
    CMEROKeyAssnClr clear(1, 4, context);
    std::vector<CMessage> all = Messages(clear);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, 200);
    EXPECT_EQ(Bytes(all[0].Data().begin(), all[0].Data().end()), (Bytes{1, 4}));
    EXPECT_EQ(Messages(clear).size(), 1u) << "Reset starts it again";

    // A first value of 0 stands for all ports, and the -1 goes out as the byte 0xFF.
    CMEROKeyAssnClr allPorts(0, -1, context);
    all = Messages(allPorts);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Bytes(all[0].Data().begin(), all[0].Data().end()), (Bytes{0, 0xFF}));

    Icom().SetPortCount(10);
    CBitArray ports(10);
    // The array counts ports from 0, so these are ports 1 and 10. They form the last two payload
    // bytes: bit 0 of the first is 0x01, bit 1 of the second is 0x02.
    ports.SetAt(0, true);
    ports.SetAt(9, true);
    // A copy takes the search settings, so the fixture's own context stays without them. It holds
    // only a pointer to the port set, which must outlive the generator.
    WriteContext replaceContext = context;
    replaceContext.findAssignment = KeyAssn{0, 5, 0};
    replaceContext.replaceAssignment = KeyAssn{1, 2, 0};
    replaceContext.selectedPorts = &ports;
    CMEROKeyAssnReplace replace(replaceContext);
    all = Messages(replace);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].code, 239);
    // After the start and the 10 ports come three bytes for the assignment to find and three for
    // its replacement. Numbers go out less 1: 5 as 0x04 and 2 as 0x01.
    EXPECT_EQ(Bytes(all[0].Data().begin(), all[0].Data().end()),
              (Bytes{0, 0, 0, 10, 0x00, 0x00, 0x04, 0x00, 0x10, 0x01, 0x01, 0x02}));

    // Refused by the rights: nothing to send.
    FakeRights rights;
    rights.Withhold("Clear.Trunk.Assigns");
    rights.Withhold("App.Search.And.Replace");
    EXPECT_TRUE(Messages(clear).empty());
    EXPECT_TRUE(Messages(replace).empty());
}

// A keypanel image: pattern bytes, a long run of fill bytes, pattern bytes.
struct DownloadImage {
    // Writes the image as an Intel HEX file and loads it through the normal file reader. If the
    // file cannot be opened the length stays 0, which the test checks before it goes on.
    DownloadImage()
    {
        Bytes data(0x1400);
        // The 1024 bytes from 0x0500 to 0x08FF are all 0xFF and should become fill chunks.
        // Elsewhere neighbouring bytes differ by 7, so there is no run that could be taken for
        // fill.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (i >= 0x0500 && i < 0x0900) ? 0xFF : uint8_t(i * 7 + 3);
        std::string hex;
        for (size_t at = 0; at < data.size(); at += 32) {
            // A record starts with its length, a 16-bit address with the high byte first, and type
            // 0 for data. All addresses are below 0x1400, so no extended address record is needed.
            Bytes rec = {32, uint8_t(at >> 8), uint8_t(at), 0};
            rec.insert(rec.end(), data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + 32));
            uint8_t sum = 0;
            hex += ":";
            for (uint8_t b : rec) {
                sum = uint8_t(sum + b);
                char two[3];
                std::snprintf(two, sizeof two, "%02X", b);
                hex += two;
            }
            char check[3];
            // The checksum is the negative of the byte sum, so that all bytes of a record add up
            // to 0 modulo 256. A sum of 0x21 gives 0xDF.
            std::snprintf(check, sizeof check, "%02X", uint8_t(-sum));
            hex += std::string(check) + "\n";
        }
        hex += ":00000001FF\n";
        const std::string path = dir.File("panel.hex");
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before it is opened for reading.
        std::ofstream(path, std::ios::binary) << hex;
        CFirmwareFile file;
        if (file.Open(path)) {
            image.SetDeviceKind(CCodeImage::kDeviceKeypanel);
            length = image.Load(file, nullptr, nullptr);
        }
    }
    TempDir dir;
    CCodeImage image;
    uint32_t length = 0;
};

TEST_F(SendAllTest, DownloadWalksTheImageInChunks)
{
    DownloadImage img;
    // The loaded length may be more than the data written but not less.
    ASSERT_GE(img.length, 0x1400u);
    CBitArray targets(136);
    // Index 2 is the third keypanel and appears as 0x04 in the first byte of the set; 136
    // keypanels need 17 such bytes after the six of the head.
    targets.SetAt(2, true);
    CMERODownload download(CCodeImage::kDeviceKeypanel, 7, &img.image, &targets, context);
    const std::vector<CMessage> all = Messages(download);
    ASSERT_GE(all.size(), 4u);

    // Targets: the option bits above bit 12, the number of keypanels, the set.
    const CMessage& first = all.front();
    EXPECT_EQ(first.code, 82);
    ASSERT_EQ(first.length, 6u + 17u);
    EXPECT_EQ(Bytes(first.data.begin(), first.data.begin() + 7), (Bytes{0, 2, 0x30, 0x00, 0, 136, 0x04}));

    // Data and fill chunks cover the image without a gap, then the end.
    uint32_t next = 0;
    int fills = 0;
    // Leaves out the first message, with the targets, and the last, which ends the download.
    for (size_t i = 1; i + 1 < all.size(); ++i) {
        const CMessage& m = all[i];
        SCOPED_TRACE(i);
        const uint8_t step = m.data[0];
        ASSERT_TRUE(step == 1 || step == 2);
        const uint32_t offset = uint32_t(m.data[2]) << 24 | uint32_t(m.data[3]) << 16 | uint32_t(m.data[4]) << 8 |
                                m.data[5];
        const uint32_t length = uint32_t(m.data[6]) << 8 | m.data[7];
        EXPECT_EQ(offset, next);
        // A data chunk carries its bytes after the eight of the head. A fill chunk has the head
        // alone, so a long run costs no more than a short one.
        EXPECT_EQ(m.length, step == 1 ? 8u + length : 8u);
        if (step == 2)
            ++fills;
        next = offset + length;
    }
    // Each chunk began where the one before ended, so reaching the image length means that nothing
    // was left out or sent twice.
    EXPECT_EQ(next, img.length);
    EXPECT_GE(fills, 1);
    const CMessage& end = all.back();
    EXPECT_EQ(Bytes(end.data.begin(), end.data.begin() + end.length),
              (Bytes{3, 2, uint8_t(img.length >> 24), uint8_t(img.length >> 16), uint8_t(img.length >> 8),
                     uint8_t(img.length)}));
    EXPECT_EQ(Messages(download).size(), all.size()) << "Reset goes back to the image's start";
}

// The numbers of frames, ports and card slots all differ, so a count taken from the wrong one
// cannot pass by chance.
TEST_F(SendAllTest, DownloadTargetCount)
{
    Icom().numFrames = 3;
    Icom().SetPortCount(200);
    Icom().numCardSlots = 17;
    struct Case {
        const char* name;
        int type;
        int capability;
        int devices;
    };
    const Case cases[] = {
        {"master controllers of one frame", 0, -1, 1},
        {"master controllers per frame (DALVEX)", 0, 65, 3},
        {"master controllers per frame (slave frames)", 0, 70, 3},
        {"I/O cards", 1, -1, 17},
        {"keypanels", 2, -1, 200},
        {"I/O cards are not counted per frame", 1, 65, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both capabilities are switched off first, because the intercom is not reset between
        // these cases.
        Icom().SetCapability(65, false);
        Icom().SetCapability(70, false);
        if (c.capability >= 0)
            Icom().SetCapability(c.capability, true);
        // Neither image nor targets are given: the number of devices follows from the type and the
        // intercom alone.
        CMERODownload download(c.type, 0, nullptr, nullptr, context);
        EXPECT_EQ(download.DeviceCount(), c.devices);
    }
}

} // namespace
