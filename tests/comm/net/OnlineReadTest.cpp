// A whole ONLINE read end to end, over a pseudo-terminal and over UDP on
// 127.0.0.1: the link driver, the worker, the reply dispatcher with every
// handler family and a real document against the intercom emulator. The
// hello rebuilds the document and the request managers, the start-up
// sequence runs to its end, the full read fills the document, which then
// holds what the emulator's setup holds. Then the link-level answers:
// the login asked for once, the refused-reply lamp, the name check, the
// extended hello, the restarted start-up sequence and the intercom log line
// acknowledged only once it is kept.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ReplyFakes.h"
#include "../BlockedIntercomLog.h"
#include "DriverWindow.h"
#include "IntercomCapabilities.h"
#include "OnlineRig.h"
#include "ScopedRestore.h"
#include "ScriptedPrompt.h"
#include "comm/MEROComm.h"
#include "emulator/EmuSeededSetup.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"
#include "model/PartyLine.h"
#include "model/Port.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "platform/WindowMessages.h"
#include "icom/LoginCredentials.h"
#include "icom/Rights.h"
#include "prefs/MEROeditRestrictions.h"
#include "resources/DigitalInput.h"
#include "resources/IFB.h"
#include "resources/ISO.h"
#include "resources/Relay.h"
#include "resources/UPLStatement.h"
#include "icom/XptGainTable.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Expected as the id of the first message posted to the frame's window in the name-check test,
// which then reads that message's lParam as a pointer to a std::string.
constexpr uint32_t kMsgNameMismatch = 0x842C;

// The tests loop over both transports and build a fresh rig for each pass. The name goes into the
// failure trace, and udp decides whether the rig starts the emulator on a UDP port or on a
// pseudo-terminal.
struct Transport {
    const char* name;
    bool udp;
};
constexpr Transport kTransports[] = {{"pty", false}, {"udp", true}};

// Writes each value high byte first and drops whatever lies above 16 bits: {4, 0xFFFE} becomes 00
// 04 FF FE.
Bytes U16s(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return out;
}

// A port reference as the wire carries it: one lower, 0xFFFF none.
uint32_t WirePort(uint32_t port)
{
    // Port 0 has to be caught before the subtraction, since 0 - 1 on an unsigned value wraps to
    // 0xFFFFFFFF. Port 1 gives 0 and port 12 gives 11.
    return port == 0 ? 0xFFFF : port - 1;
}

// One family of the setup: how many items, what the emulator holds for
// item n and the same bytes rebuilt from the document.
struct SetupFamily {
    std::string name;
    // Takes the description the hello filled in; the test then walks the items from 1 to this
    // count.
    std::function<int(const CIntercom&)> count;
    // The port count is passed to every family, but only the replies whose length depends on it
    // need it, such as the membership lists with one byte per port.
    std::function<Bytes(int item, int ports)> held;
    // Returns no bytes when the document lacks the object, so a missing item shows up as a
    // difference instead of a null dereference.
    std::function<Bytes(const CMEROeditDoc&, int item)> read;
};

// Copies by the string's length, not up to a terminator, so padding and embedded zero bytes take
// part in the comparison.
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Pairs each kind of setup data with a function that turns the document's objects back into the
// emulator's bytes, so that one loop in the test can compare them all. A new kind needs only
// another entry here, with both sides giving the same byte order.
std::vector<SetupFamily> SetupFamilies()
{
    std::vector<SetupFamily> f;
    const struct {
        const char* name;
        int kind;
        // Null selects numPorts in the count function below; the other kinds name their own
        // counter.
        uint16_t CIntercom::*count;
    } alphaKinds[] = {
        {"ports", 0, nullptr},
        {"party lines", 1, &CIntercom::numPartyLines},
        {"IFBs", 2, &CIntercom::numIFBs},
        {"special lists", 3, &CIntercom::numSpecialLists},
        {"GPI outputs", 4, &CIntercom::numGPIOutputs},
        {"ISOs", 5, &CIntercom::numISOs},
    };
    for (const auto& k : alphaKinds) {
        // Kind and counter are copied into locals and captured by value, because the stored
        // functions run after this table and its loop variable are gone.
        const int kind = k.kind;
        const auto member = k.count;
        const auto count = [member](const CIntercom& icom) { return member ? int(icom.*member) : int(icom.numPorts); };
        f.push_back({std::string("alphas of ") + k.name, count,
                     [kind](int item, int) { return Text(EmuSeedAlpha(kind, item, 4)); },
                     [kind](const CMEROeditDoc& doc, int item) {
                         const CSystemAlpha* a = doc.FindAlphaObject(kind, item, 0, 0);
                         return a ? Text(a->GetText(4, 0).RawBytes()) : Bytes{};
                     }});
        f.push_back({std::string("descriptions of ") + k.name, count, [kind](int item, int) { return Text(EmuSeedDescription(kind, item)); },
                     [kind](const CMEROeditDoc& doc, int item) {
                         // The argument order differs from the alpha lookup above: here the item
                         // comes first and the kind second.
                         const CSystemDesc* d = doc.FindDescObject(item, kind);
                         return d ? Text(d->GetText().RawBytes()) : Bytes{};
                     }});
    }
    f.push_back({"IFBs", [](const CIntercom& i) { return int(i.numIFBs); }, EmuSeedIfb,
                 [](const CMEROeditDoc& doc, int item) {
                     const CIFB* x = doc.m_ifbs.Get(item);
                     // Input, output and tone, in that order. An IFB with only output port 5 set
                     // gives FF FF 00 04 FF FF.
                     return x ? U16s({WirePort(x->inputPort), WirePort(x->outputPort), WirePort(x->tonePort)}) : Bytes{};
                 }});
    f.push_back({"ISOs", [](const CIntercom& i) { return int(i.numISOs); }, EmuSeedIso,
                 [](const CMEROeditDoc& doc, int item) {
                     const CISO* x = doc.m_isos.Get(item);
                     return x ? U16s({WirePort(x->outputPort)}) : Bytes{};
                 }});
    f.push_back({"GPI outputs", [](const CIntercom& i) { return int(i.numGPIOutputs); }, EmuSeedGpo,
                 [](const CMEROeditDoc& doc, int item) {
                     const CRelay* x = doc.m_gpiOutputs.Get(item);
                     if (!x)
                         return Bytes{};
                     // "Any port" is tested before WirePort, which would otherwise lower the
                     // marker like an ordinary port number. Any input with output 6 gives FF FE 00
                     // 05.
                     return U16s({x->input == CRelay::kAnyPort ? 0xFFFEu : WirePort(x->input), WirePort(x->output)});
                 }});
    f.push_back({"GPI inputs", [](const CIntercom& i) { return int(i.numGPIInputs); }, EmuSeedGpi,
                 [](const CMEROeditDoc& doc, int item) {
                     const CDigitalInput* x = doc.m_gpiInputs.Get(item);
                     if (!x)
                         return Bytes{};
                     // The object numbers key types 0 none, 1 talk, 2 listen.
                     Bytes out = U16s({WirePort(x->port), WirePort(x->keyNumber)});
                     // The wire counts 0 talk, 1 listen, 2 none, so the object's numbers are
                     // remapped, and a key type other than 1 or 2 also ends up as 2. Port 12, key
                     // 3, listen gives 00 0B 00 02 01.
                     out.push_back(uint8_t(x->keyType == 1 ? 0 : x->keyType == 2 ? 1 : 2));
                     return out;
                 }});
    f.push_back({"UPL statements", [](const CIntercom& i) { return int(i.numUPLStatements); },
                 [](int item, int) { return EmuSeedUpl(item); },
                 [](const CMEROeditDoc& doc, int item) {
                     CUPLStatement* x = doc.m_uplStatements.Get(item);
                     if (!x)
                         return Bytes{};
                     // The buffer gets its full record size before Encode fills it. As the
                     // program's own Encode rebuilds the record, a match covers both the decoding
                     // of the reply and the encoding.
                     Bytes record(CUPLStatement::kRecordSize);
                     x->Encode(record, 0, 0, CIntercom::Current());
                     return record;
                 }});
    f.push_back({"keypanel keys", [](const CIntercom& i) { return int(i.numPorts); }, EmuSeedKeysReply,
                 [](const CMEROeditDoc& doc, int port) {
                     Bytes out;
                     const auto add = [&out](const KeyAssn& a) {
                         const auto w = a.PackWire();
                         out.insert(out.end(), w.begin(), w.end());
                     };
                     // The order must be that of the emulator's reply: on each page first both
                     // levels of every key, key by key, then one more assignment per key, fetched
                     // with 0 as the second argument. That makes three packed assignments per key
                     // and page.
                     for (int page = 0; page < kEmuSeedKeyPages; ++page) {
                         for (int key = 0; key < kEmuSeedKeysPerPage; ++key)
                             for (int level = 0; level < 2; ++level)
                                 add(doc.GetPortKeyAssn(port, 1, page, key, level));
                         for (int key = 0; key < kEmuSeedKeysPerPage; ++key)
                             add(doc.GetPortKeyAssn(port, 0, page, key, 0));
                     }
                     return out;
                 }});
    // Memberships: one byte per port of each list.
    f.push_back({"party line members", [](const CIntercom& i) { return int(i.numPartyLines); },
                 [](int list, int ports) {
                     Bytes out;
                     for (int p = 1; p <= ports; ++p)
                         out.push_back(uint8_t(EmuSeedPartyLineCode(list, p)));
                     return out;
                 },
                 [](const CMEROeditDoc& doc, int list) {
                     Bytes out;
                     const CPartyLine* pl = doc.m_partyLines.Get(list);
                     // The null test sits in the loop condition, so a missing party line yields no
                     // bytes and differs from the held list.
                     for (int p = 1; pl && p <= int(CIntercom::Current().numPorts); ++p) {
                         const bool local = pl->IsMember(p, 1), trunk = pl->IsMember(p, 0);
                         // Local and trunk membership fold into one code: both 1, local only 2,
                         // trunk only 3, neither 0. Ports 1 to 3 as both, local only and no member
                         // give 01 02 00.
                         out.push_back(uint8_t(local && trunk ? 1 : local ? 2 : trunk ? 3 : 0));
                     }
                     return out;
                 }});
    f.push_back({"special list members", [](const CIntercom& i) { return int(i.numSpecialLists); },
                 [](int list, int ports) {
                     Bytes out;
                     for (int p = 1; p <= ports; ++p)
                         out.push_back(EmuSeedSpecialListMember(list, p) ? 1 : 0);
                     return out;
                 },
                 [](const CMEROeditDoc& doc, int list) {
                     Bytes out;
                     // The document is asked by list number, with no object to look up, so the
                     // result has one byte per port even for an empty list.
                     for (int p = 1; p <= int(CIntercom::Current().numPorts); ++p)
                         out.push_back(doc.IsSpecialListMember(list, p) ? 1 : 0);
                     return out;
                 }});
    return f;
}

// ---- the whole read ----

TEST(OnlineRead, HelloRebuildsThenTheFullReadFillsTheDocumentWithTheIntercomsSetup)
{
    for (const Transport& t : kTransports) {
        SCOPED_TRACE(t.name);
        OnlineRig rig(t.udp);
        // Seeding comes before the connection because the start-up sequence already reads part of
        // the setup, the gain table among it.
        EmuSeedSetup(rig.emu, {kCapVolumes, kCapDescriptions, kCapUpl});
        ASSERT_TRUE(rig.ConnectAndSettle());

        // The hello rebuilt the description, the document and the managers.
        const EmuHelloConfig hello = rig.emu.Hello();
        const CIntercom& icom = CIntercom::Current();
        EXPECT_EQ(icom.numPartyLines, hello.numPartyLines);
        EXPECT_EQ(icom.numIFBs, hello.numIFBs);
        EXPECT_TRUE(icom.HasCapability(kCapDescriptions));
        EXPECT_NE(rig.doc.m_partyLines.Get(hello.numPartyLines), nullptr);
        // With the 40 party lines of the seeded hello, item 40 must exist and item 41 must not:
        // the document was resized to the count, not just left large enough.
        EXPECT_EQ(rig.doc.m_partyLines.Get(hello.numPartyLines + 1), nullptr);
        ASSERT_TRUE(rig.driver.AreManagersBuilt());
        // Asserted, not expected, since the next line dereferences the manager.
        ASSERT_NE(rig.driver.GetManager(86), nullptr);
        EXPECT_EQ(rig.driver.GetManager(86)->GetCount(), hello.numIFBs);
        EXPECT_GE(rig.frame.restarts, 1);
        EXPECT_GE(rig.Frames(93), 1u);

        ASSERT_TRUE(rig.ReadAll());
        const int ports = int(icom.numPorts);
        for (const SetupFamily& family : SetupFamilies()) {
            SCOPED_TRACE(family.name);
            const int n = family.count(icom);
            // A count of zero would skip the loop below and let the family pass with nothing
            // compared.
            ASSERT_GT(n, 0);
            int wrong = 0;
            for (int item = 1; item <= n; ++item) {
                const Bytes held = family.held(item, ports);
                const Bytes read = family.read(rig.doc, item);
                // The right side of && runs only for a differing item, so wrong counts the
                // differences while only the first is reported. If items 3 and 7 of 24 differ, the
                // output names item 3 and then a total of 2.
                if (held != read && wrong++ == 0)
                    ADD_FAILURE() << "item " << item << " differs first";
            }
            EXPECT_EQ(wrong, 0) << "of " << n;
        }
        // The gain table the start-up sequence read, in the program and in
        // the intercom profile's settings.
        {
            SCOPED_TRACE("gain table");
            // Loaded afresh from the settings, so it shows what was stored there and not what the
            // program holds in memory.
            CXptGainTable saved;
            saved.LoadGainTableFromRegistry();
            const CXptGainTable* tables[] = {&CXptGainTable::Current(), &saved};
            for (const CXptGainTable* table : tables) {
                for (int i = 0; i < kEmuSeedGainCount; ++i) {
                    EXPECT_EQ(table->entries[size_t(i)].mixerValue, EmuSeedGainValue(i)) << i;
                    EXPECT_EQ(table->entries[size_t(i)].Alpha4(), EmuSeedGainAlpha(i)) << i;
                }
                // The entry right behind the seeded ones must be unused, which shows that the
                // table ends where the intercom's does.
                EXPECT_FALSE(table->entries[kEmuSeedGainCount].IsUsed());
                EXPECT_EQ(table->unityIndex, 3);
                EXPECT_EQ(table->muteIndex, kEmuSeedGainCount - 1);
            }
        }
        // Nothing read is a user edit.
        EXPECT_FALSE(rig.doc.m_ifbs.Get(1)->inputChanged);
    }
}

// ---- link-level answers ----

TEST(OnlineRead, AuthAsksForOneLoginAndTheLoginReplySetsTheRestrictions)
{
    struct Case {
        const char* name;
        bool administrator, restricted;
        // The expected outcome: whether a request with code 258 follows the login, and whether the
        // restrictions end up on.
        bool tableRead, restrictionsOn;
    };
    const Case cases[] = {
        {"administrator without restrictions", true, false, true, false},
        {"user with restrictions", false, true, false, true},
    };
    for (const Transport& t : kTransports) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.name) + ", " + c.name);
            EmuOptions options;
            options.passwordMask = kPasswordScrambleMask;
            OnlineRig rig(t.udp, SeededHello(), options);
            rig.emu.RequireLogin(true);
            rig.emu.AddUser({"anna", "secret", c.administrator, c.restricted});
            CurrentLogin().record.SetUserName("anna");
            CurrentLogin().record.SetPassword("secret");
            // Starts from the opposite of the expected state, so the later check passes only if
            // the login reply really switched it.
            TheRestrictions().SetEnabled(!c.restrictionsOn);
            // The rights the program answers by.
            UserRights* const before = SetCurrentRights(&TheRestrictions());
            // Puts the previous rights back even when a failed ASSERT leaves the test early.
            const AtScopeEnd rightsBack([before] { SetCurrentRights(before); });
            ASSERT_TRUE(rig.Open());
            ASSERT_TRUE(rig.window.PumpUntil([&] { return ProgramReplyFlags().loggedIn.load(); }));
            EXPECT_FALSE(rig.emu.InAuthMode());
            // Every refused request said AUTH; one login went out.
            size_t logins = 0;
            // Only frames of code 257 whose first byte is 1 count as logins; the empty test comes
            // first so that data[0] exists.
            for (const auto& f : rig.emu.ReceivedFrames(257))
                logins += !f.data.empty() && f.data[0] == 1 ? 1 : 0;
            EXPECT_EQ(logins, 1u);
            EXPECT_EQ(TheRestrictions().IsEnabled(), c.restrictionsOn);
            // The setup's items carry the rights the login brought.
            EXPECT_EQ(rig.doc.m_ports.Get(1)->TestFlags(kStatusRestricted) != 0, c.restrictionsOn);
            if (c.tableRead) {
                EXPECT_TRUE(rig.window.PumpUntil([&] { return rig.Frames(258) >= 1; }, 10s));
            }
            // The link goes on to the hello's start-up sequence.
            EXPECT_TRUE(rig.window.PumpUntil([&] { return rig.frame.synchronised; }));
            // The absence of code 258 is checked only after the link has synchronised; any
            // earlier, a zero count could just mean that the request had not gone out yet.
            if (!c.tableRead) {
                EXPECT_EQ(rig.Frames(258), 0u);
            }
            // A later login as a user of the other kind, the setup kept as
            // it is: its items take that user's rights.
            rig.emu.AddUser({"ben", "other", c.administrator, !c.restricted});
            // The second user differs from the first only in the restricted flag, so every
            // expectation about restrictions flips. The new credentials are stored before the
            // login is requested on the open connection.
            CurrentLogin().record.SetUserName("ben");
            CurrentLogin().record.SetPassword("other");
            ASSERT_TRUE(rig.driver.SetControlRequest(ControlSlot::kLogin, 1, true));
            ASSERT_TRUE(rig.window.PumpUntil([&] { return TheRestrictions().IsEnabled() != c.restrictionsOn; }));
            EXPECT_EQ(rig.doc.m_ports.Get(1)->TestFlags(kStatusRestricted) != 0, !c.restrictionsOn);
        }
    }
    // The restrictions are shared by the whole program and the last case leaves them switched, so
    // they are turned off for the tests that follow.
    TheRestrictions().SetEnabled(false);
}

TEST(OnlineRead, RefusedReadLightsTheLampOnce)
{
    for (const Transport& t : kTransports) {
        SCOPED_TRACE(t.name);
        OnlineRig rig(t.udp);
        EmuSeedSetup(rig.emu, {kCapVolumes, kCapDescriptions, kCapUpl});
        ASSERT_TRUE(rig.ConnectAndSettle());
        // The full read comes first so that IFB 1 holds the intercom's value, and the comparison
        // after the refusal has something to lose.
        ASSERT_TRUE(rig.ReadAll());
        // Refused more often than the link repeats it: the refusal reaches
        // the reply handling.
        rig.emu.AddFault(EmuFault(EmuFaultKind::Nak, 13).Count(CACVerify::kNakRepeats + 1));
        const Bytes before = U16s({WirePort(rig.doc.m_ifbs.Get(1)->inputPort)});
        // Asks for item 0 through manager 86, the one whose count equals the number of IFBs in the
        // first test.
        ASSERT_TRUE(rig.driver.RequestItem(0, 86));
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.frame.lampLit > 0; }));
        EXPECT_EQ(rig.frame.lampLit, 1);
        EXPECT_TRUE(rig.frame.lampTimer);
        EXPECT_EQ(U16s({WirePort(rig.doc.m_ifbs.Get(1)->inputPort)}), before);
    }
}

TEST(OnlineRead, ExtendedHelloAndTheNameCheck)
{
    for (const Transport& t : kTransports) {
        SCOPED_TRACE(t.name);
        EmuHelloConfig hello = SeededHello();
        hello.statusFlags |= kEmuHelloExtended;
        hello.name = "ABCD";
        OnlineRig rig(t.udp, hello);
        rig.frame.profile = "STU1";
        // Only opens the link: ConnectAndSettle waits for the frame to be synchronised, which must
        // not happen here.
        ASSERT_TRUE(rig.Open());
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.frame.window.Messages().size() > 0; }));
        EXPECT_TRUE(ProgramReplyFlags().extendedHello.load());

        // The short hello was refused; from then on the link asks with AD.
        std::vector<uint8_t> asked;
        // Requests arrive either as a raw byte or as a frame of code 219 with the byte in front of
        // its data. Both go into one list in order of arrival, for example 9E AD AD.
        for (const auto& r : rig.emu.Received()) {
            if (!r.framed)
                asked.push_back(r.rawByte);
            else if (r.frame.code == 219 && !r.frame.data.empty())
                asked.push_back(r.frame.data[0]);
        }
        // With fewer than two entries the check of the later requests would compare two empty
        // lists, and front() needs at least one.
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ(asked.front(), 0x9E);
        // Parentheses matter on the right side: they make size - 1 copies of AD, where braces
        // would make a list of two values.
        EXPECT_EQ(std::vector<uint8_t>(asked.begin() + 1, asked.end()), std::vector<uint8_t>(asked.size() - 1, 0xAD));

        // The versioned hello names another intercom than the profile.
        const auto posted = rig.frame.window.Messages();
        // The message id is asserted before lParam is cast, because only this message is known to
        // carry a string pointer.
        ASSERT_EQ(posted[0].msg, kMsgNameMismatch);
        EXPECT_EQ(*reinterpret_cast<const std::string*>(posted[0].lParam), "ABCD");
        EXPECT_EQ(rig.frame.reportedName, "ABCD");
        EXPECT_FALSE(rig.frame.synchronised) << "nothing is applied from an intercom of another name";
    }
}

TEST(OnlineRead, RestartStatusRunsTheStartupSequenceAgain)
{
    for (const Transport& t : kTransports) {
        SCOPED_TRACE(t.name);
        OnlineRig rig(t.udp);
        EmuSeedSetup(rig.emu, {kCapVolumes, kCapDescriptions, kCapUpl});
        ASSERT_TRUE(rig.ConnectAndSettle());
        // Both counters are taken once the first start-up sequence is over, so only a second run
        // can raise them.
        const size_t capabilityReads = rig.Frames(93);
        const int rearms = rig.frame.rearms;
        // The emulator's hello now carries the restart bit until it is cleared below; left set, it
        // would go on asking for the sequence.
        rig.emu.SetHelloStatus(kEmuHelloRestart | kEmuHelloCapabilities);
        ASSERT_TRUE(rig.window.PumpUntil([&] { return rig.Frames(93) > capabilityReads; }));
        EXPECT_GT(rig.frame.rearms, rearms);
        rig.emu.SetHelloStatus(kEmuHelloCapabilities);
        // The sequence runs to its end again and the link keeps reading.
        const size_t now = rig.Frames(93);
        ASSERT_TRUE(rig.ReadAll());
        // Allows two more requests for a restart still under way when the bit was cleared. With
        // now at 3, a count of 5 passes and 6 fails, so a sequence that keeps restarting is
        // caught.
        EXPECT_LE(rig.Frames(93), now + 2);
    }
}

} // namespace

namespace {

// The intercom keeps a log line until a hello's log request acknowledges
// it. While the program's log folder cannot be written, the line is not
// acknowledged and comes again; once the folder works it is kept, once.
TEST(OnlineRead, LogLineComesAgainUntilItIsKept)
{
    for (const Transport& t : kTransports) {
        SCOPED_TRACE(t.name);
        // The log and the prompt are declared before the rig and so outlive it: the rig's
        // destructor closes the link while both still exist.
        BlockedIntercomLog log;
        ScriptedPrompt prompt;

        EmuHelloConfig hello = SeededHello();
        hello.statusFlags |= kEmuHelloLogLines;
        OnlineRig rig(t.udp, hello);
        const std::string text = "991231 23:59 card 4 restarted";
        // Atomic because the emulator's thread changes them while the test's thread polls them.
        std::atomic<int> served{0}, acknowledged{0};
        std::atomic<bool> waiting{true};
        // The handler runs on the emulator's thread.
        rig.emu.SetHandler(70, [&](EmuSetupStore&, const EmuFrame& request) {
            // Bit 0 of the request's first byte is the acknowledgement. It is handled before the
            // reply is built, so the acknowledging request no longer gets the line, and clearing
            // waiting makes it count once.
            if (waiting && !request.data.empty() && (request.data[0] & 1)) {
                waiting = false;
                ++acknowledged;
            }
            // One flag byte and 72 bytes of text. All zeros means that there is no line; otherwise
            // byte 0 is 1 and the 29 characters start at byte 1, with zeros behind them.
            Bytes reply(73, 0);
            if (waiting) {
                reply[0] = 1;
                std::copy(text.begin(), text.end(), reply.begin() + 1);
                ++served;
            }
            return EmuAnswer{reply};
        });
        ASSERT_TRUE(rig.ConnectAndSettle());
        // Three servings mean that the line came again at least twice after it could not be
        // written, enough to show that the prompt is not repeated with it.
        ASSERT_TRUE(rig.window.PumpUntil([&] { return served >= 3; }));
        EXPECT_EQ(acknowledged, 0) << "a line that was not kept is not acknowledged";
        EXPECT_EQ(prompt.asked.size(), 1u) << "the failure is told once";

        log.Unblock();
        ASSERT_TRUE(rig.window.PumpUntil([&] { return acknowledged == 1; }));
        // The line's date 991231 leads to the file 20991231.log. Its 72 bytes are the reply
        // without the flag byte, so exactly one record was written although the line was served
        // three times or more.
        EXPECT_EQ(std::filesystem::file_size(log.DayFile("20991231.log")), 72u);
        std::ifstream kept(log.DayFile("20991231.log"));
        std::string line;
        // Reading up to the first zero byte cuts off the padding, leaving the 29 characters to
        // compare.
        std::getline(kept, line, '\0');
        EXPECT_EQ(line, text);
    }
}

} // namespace
