// The firmware download dialog on its own: its texts, the image load and
// its cancel, the PXB-16 transfer against fake units over UDP on 127.0.0.1
// and the network audio card transfer against a fake firmware sink over
// TCP on 127.0.0.1.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <QPushButton>
#include <QLabel>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../shell/gui/ModalHelper.h"
#include "EventPump.h"
#include "FakeLUMOCard.h"
#include "FakePXB16Unit.h"
#include "FirmwareImageFiles.h"
#include "PipeReaderWatch.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "SetupFixture.h"
#include "TempDir.h"
#include "devices/FirmwareStatus.h"
#include "devices/PXB16.h"
#include "diagnostics/gui/DlgDownLoad.h"
#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The foreign answer in the cancel test carries these same six bytes, so there the sender's
// address is what sets it apart from this unit's answers.
const MacAddress kUnitMac{0x00, 0x50, 0xC2, 0x01, 0x02, 0x03};
// Just the start of the success text; the tests compare it with rfind(text, 0) == 0, which is true
// only for a match at position 0.
constexpr const char* kSuccessStart = "Qorvix has successfully completed sending the firmware.";

// Stands in for the main window. It has a document but no intercom link, so the downloads run
// through the network endpoints alone.
struct TestHost : FirmwareDownloadHost {
    CMEROeditDoc* Document() override { return doc; }
    CDEVICEComm* Link() override { return nullptr; }
    void SetProgressWindow(QWidget* window) override { progress = window; }
    CMEROeditDoc* doc = nullptr;
    QWidget* progress = nullptr;
};

// Records the status codes the dialog is sent, in order.
class StatusLog : public QObject {
public:
    explicit StatusLog(QObject* dialog) { dialog->installEventFilter(this); }
    // Returns false so that every event still reaches the dialog; the log observes the run without
    // changing it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == PrivateMessageEvent::EventType()) {
            const auto* m = static_cast<PrivateMessageEvent*>(event);
            if (m->msg == FirmwareStatus::kMsgStatus)
                codes.push_back(std::make_pair(int(m->wParam), uint32_t(m->lParam)));
        }
        return false;
    }
    // Targets are numbered from 1 here, as in the dialog's texts. The completion code is looked up
    // with target 0, since it belongs to the whole run.
    bool Saw(int target, uint32_t code) const
    {
        return std::find(codes.begin(), codes.end(), std::make_pair(target, code)) != codes.end();
    }
    std::vector<std::pair<int, uint32_t>> codes;
};

// Gives each test a document with four PXB-16 units and default endpoints. The endpoints are
// process-wide, so they are reset both before and after a test; otherwise one test's fake port
// would reach the next.
class DlgDownLoadTest : public SetupFixture {
protected:
    DlgDownLoadTest()
    {
        CIntercom& icom = CIntercom::Current();
        icom.numPXB16Units = 4;
        doc.CreateDocumentData(0);
        host.doc = &doc;
        FirmwareDownloadEndpoints() = {};
    }
    ~DlgDownLoadTest() override { FirmwareDownloadEndpoints() = {}; }

    // Target indexes count from 0, while the texts and SetUnitAddress count from 1. The shown name
    // is the part after the last slash; with no slash, npos + 1 wraps to 0 and the whole path is
    // used.
    std::unique_ptr<CDlgDownLoad> Open(int type, int card, std::vector<int> targets, const std::string& path)
    {
        auto dialog = std::make_unique<CDlgDownLoad>(host);
        dialog->SetFile(path, path.substr(path.rfind('/') + 1));
        dialog->SetTargets(type, card, 0, targets);
        dialog->show();
        return dialog;
    }
    static std::string Status(const CDlgDownLoad& dialog) { return dialog.StatusLabel()->text().toStdString(); }
    // Takes the unit's number from 1, so the download target {0} belongs to unit 1.
    void SetUnitAddress(int unit, uint32_t address) { doc.m_pxb16s.Get(unit)->address = address; }

    TempDir dir;
    CMEROeditDoc doc;
    // Dialogs keep using this host, so they must end before the fixture does. The tests hold them
    // as local variables, which ensures that.
    TestHost host;
    ScriptedPrompt prompt;
};

TEST_F(DlgDownLoadTest, TypeAndTargetTexts)
{
    struct Case {
        int type, card, subId;
        std::vector<int> targets;
        const char* typeText;
        const char* targetsText;
    };
    // Neighbouring targets are joined into a range, so {0, 1, 4} reads "1-2, 5". Eight separate
    // targets are listed in full, and a ninth turns into "...". The sub-ID is also shown one
    // higher, and sub-ID 0 adds nothing to the type. Card numbers 7 and 128 replace the general
    // type name with their own.
    const Case cases[] = {
        {0, 0, 0, {0}, "Master Controller", "1"},
        {1, 0, 0, {0, 1, 4}, "I/O Card", "1-2, 5"},
        {1, 7, 0, {6, 7}, "KLC", "7-8"},
        {2, 0, 1, {0, 2, 4, 6, 8, 10, 12, 14}, "Keypanel (Sub-ID 2)", "1, 3, 5, 7, 9, 11, 13, 15"},
        {2, 0, 0, {0, 2, 4, 6, 8, 10, 12, 14, 16}, "Keypanel", "1, 3, 5, 7, 9, 11, 13, 15, ..."},
        {2, 128, 0, {3}, "LUMO-1", "4"},
        {9, 0, 0, {1, 2}, "PXB-16", "2-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeText);
        CDlgDownLoad dialog(host);
        // No such file exists. The dialog still opens idle with Download enabled, because the file
        // is first opened when the download begins.
        dialog.SetFile("/nowhere/x.hex", "x.hex");
        dialog.SetTargets(c.type, c.card, c.subId, c.targets);
        dialog.show();
        EXPECT_EQ(dialog.TypeText(), c.typeText);
        EXPECT_EQ(dialog.TargetsText(), c.targetsText);
        EXPECT_EQ(Status(dialog), "Idle...");
        EXPECT_TRUE(dialog.DownloadButton()->isEnabled());
        EXPECT_EQ(dialog.CancelButton()->text().toStdString(), "&Cancel");
        if (c.type == 2 && c.subId == 1)
            SaveScreenshot(dialog, QStringLiteral("firmware-download-dialog"));
    }
}

// A firmware file name longer than the dialog's own texts: the dialog opens
// wide enough for it, and the bar lies over its placeholder at that width
// rather than at the width the dialog had before.
TEST_F(DlgDownLoadTest, ALongFileNameWidensTheDialogAndTheBarWithIt)
{
    const std::string name = "PXB16-FIRMWARE-RELEASE-4.12.07-STUDIO-A-MAIN-CONTROLS.hex";
    ASSERT_EQ(name.size(), 57u);
    auto dialog = Open(9, 0, {0}, dir.File(name));
    const QLabel* fileName = nullptr;
    const QWidget* place = nullptr;
    // The controls are found by their resource ids, so the test does not depend on the order of
    // the dialog's children.
    for (const QWidget* child : dialog->findChildren<QWidget*>()) {
        if (ControlIdOf(child) == CDlgDownLoad::kIdFileName)
            fileName = qobject_cast<const QLabel*>(child);
        if (ControlIdOf(child) == CDlgDownLoad::kIdBarPlace)
            place = child;
    }
    ASSERT_NE(fileName, nullptr);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(fileName->text().toStdString(), name);
    // A label cuts text that does not fit without reporting it, so its width is compared with the
    // width its text asks for.
    EXPECT_GE(fileName->width(), fileName->sizeHint().width()) << "the name is cut";
    ASSERT_NE(dialog->Bar().Window(), nullptr);
    EXPECT_EQ(dialog->Bar().Window()->geometry(), place->geometry()) << "the bar is not over its placeholder";
    SaveScreenshot(*dialog, QStringLiteral("firmware-download-long-name"));
}

TEST_F(DlgDownLoadTest, LoadFailuresAndCancelKeepTheDialogIdle)
{
    FakePXB16Unit unit(kUnitMac);
    FirmwareDownloadEndpoints().devices = {kFakeUnitLoopback, unit.port};
    SetUnitAddress(1, kFakeUnitLoopback);

    // A file that cannot be opened.
    const std::string missing = dir.File("missing.mot");
    auto dialog = Open(9, 0, {0}, missing);
    dialog->DownloadButton()->click();
    ASSERT_EQ(prompt.asked.size(), 1u);
    // Only the start is compared, which leaves the reason that follows the path open.
    EXPECT_EQ(prompt.asked[0].text.rfind("Could not open firmware file:\n" + missing, 0), 0u) << prompt.asked[0].text;
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
    EXPECT_EQ(dialog->CancelButton()->text().toStdString(), "&Cancel");
    EXPECT_TRUE(dialog->DownloadButton()->isEnabled());

    // What is no file is refused at once: a folder, and a named pipe that
    // an open would wait on for a writer (the watch lets such a wait go, so
    // the test fails rather than hangs).
    const std::string folder = dir.File("folder.mot");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string pipe = dir.File("pipe.mot");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const PipeReaderWatch watch(pipe);
    for (const std::string& notAFile : {folder, pipe}) {
        SCOPED_TRACE(notAFile);
        dialog = Open(9, 0, {0}, notAFile);
        dialog->DownloadButton()->click();
        ASSERT_EQ(prompt.asked.size(), 2u);
        EXPECT_EQ(prompt.asked[1].text,
                  "Could not open firmware file:\n" + notAFile + "\nThe file could not be accessed.");
        EXPECT_EQ(Status(*dialog), "Idle...");
        EXPECT_TRUE(dialog->DownloadButton()->isEnabled());
        // Removes this round's box, so the first failure stays at index 0 and the next box is
        // again expected at index 1.
        prompt.asked.pop_back();
    }
    EXPECT_FALSE(watch.ReaderSeen()) << "the pipe was opened and waited on";

    // A file that opens but cannot be read: every read of the process's own
    // memory at address 0 fails.
    const std::string unreadable = "/proc/self/mem";
    dialog = Open(9, 0, {0}, unreadable);
    dialog->DownloadButton()->click();
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text.rfind("Could not read firmware file:\n" + unreadable, 0), 0u)
        << prompt.asked[1].text;
    EXPECT_EQ(prompt.asked[1].icon, PromptIcon::Error);
    EXPECT_EQ(Status(*dialog), "Idle...");
    EXPECT_EQ(dialog->CancelButton()->text().toStdString(), "&Cancel");
    EXPECT_TRUE(dialog->DownloadButton()->isEnabled());
    EXPECT_FALSE(dialog->IsRunning());
    prompt.asked.pop_back();

    // Cancel while a long file loads: no box, idle again, nothing sent.
    const std::string big = dir.File("big.mot");
    WriteSRecordFile(big, WithCrc(PatternBytes(60000, 3)));
    dialog = Open(9, 0, {0}, big);
    {
        QPushButton* cancel = dialog->CancelButton();
        // The click on Download returns only after the load has ended, so the press of Cancel must
        // be arranged beforehand. It then runs from the events the load handles while it works.
        const ModalWatchScope during(ActAfter(0, cancel, [cancel] { cancel->click(); }));
        dialog->DownloadButton()->click();
        EXPECT_TRUE(during.Watch().Acted()) << "the load ended before Cancel was pressed";
    }
    EXPECT_EQ(Status(*dialog), "Idle...");
    EXPECT_EQ(prompt.asked.size(), 1u) << "no box after a cancelled load";
    EXPECT_EQ(dialog->CancelButton()->text().toStdString(), "&Cancel");
    EXPECT_TRUE(dialog->DownloadButton()->isEnabled());
    EXPECT_TRUE(dialog->isVisible()) << "the cancel stopped the load, not the dialog";
    EXPECT_FALSE(dialog->IsRunning());

    // A file of the wrong form for the device: the image's message.
    const std::string hex = dir.File("panel.hex");
    // This is a valid Intel HEX end record, but the PXB-16 images in these tests are S-records.
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the dialog reads it.
    std::ofstream(hex) << ":00000001FF\r\n";
    dialog = Open(9, 0, {0}, hex);
    dialog->DownloadButton()->click();
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text, "The selected file is not the appropriate type for the selected device.");
    EXPECT_TRUE(dialog->DownloadButton()->isEnabled());
}

TEST_F(DlgDownLoadTest, UdpImageGoesInBlocksConfirmedByTheUnit)
{
    FakePXB16Unit unit(kUnitMac);
    // The test gives the ticks itself, and gives none: a tick before an
    // answer is taken sends the request again, which a slow run would
    // otherwise meet.
    FirmwareDownloadEndpoints() = {{kFakeUnitLoopback, unit.port}, CFirmwareTcpTransfer::kPort, 3600 * 1000};
    SetUnitAddress(2, kFakeUnitLoopback);
    // WithCrc appends two bytes, which makes 130 in all: two full blocks of 64 and a last one of
    // 2.
    const Bytes image = WithCrc(PatternBytes(128, 1));
    const std::string path = dir.File("unit.mot");
    WriteSRecordFile(path, image);

    auto dialog = Open(9, 0, {1}, path);
    dialog->DownloadButton()->click();
    // The unit's answers arrive through the event loop, so the test has to pump events until the
    // success box has been asked for.
    ASSERT_TRUE(PumpEventsUntil([&] { return !prompt.asked.empty(); }, 20s)) << Status(*dialog);
    EXPECT_EQ(prompt.asked[0].text.rfind(kSuccessStart, 0), 0u);
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Status(*dialog), "Download complete.");

    // The first byte is the same in every request and the second tells the step: 0 begins, 1
    // carries a block, 2 ends and 3 aborts.
    EXPECT_EQ(unit.NextRequest(), (Bytes{0x24, 0}));
    const struct {
        uint16_t offset;
        size_t count;
    } blocks[] = {{0, 64}, {64, 64}, {128, 2}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.offset);
        // A block request has the image offset in its third and fourth bytes, high byte first, and
        // the data after them. Offset 128 is sent as 0x00 0x80.
        Bytes expected{0x24, 1, uint8_t(b.offset >> 8), uint8_t(b.offset)};
        expected.insert(expected.end(), image.begin() + b.offset, image.begin() + long(b.offset + b.count));
        EXPECT_EQ(unit.NextRequest(), expected);
    }
    EXPECT_EQ(unit.NextRequest(), (Bytes{0x24, 2}));
    // A repeated datagram would raise this count even though the order of requests checked above
    // would look right.
    EXPECT_EQ(unit.HeardCount(), 5u) << "the begin, three blocks and the end, each once";
}

TEST_F(DlgDownLoadTest, UdpSilentUnitTimesOutAndASecondBeginStartsOver)
{
    FakePXB16Unit unit(kUnitMac);
    // The unit still records what it hears but gives no answer, so the transfer moves on by timer
    // ticks alone.
    unit.Change(0, [](FakeUnitBehaviour& b) { b.silent = true; });
    // The test gives the ticks itself.
    FirmwareDownloadEndpoints() = {{kFakeUnitLoopback, unit.port}, CFirmwareTcpTransfer::kPort, 3600 * 1000};
    SetUnitAddress(1, kFakeUnitLoopback);
    const std::string path = dir.File("unit.mot");
    WriteSRecordFile(path, WithCrc(PatternBytes(100, 2)));

    auto dialog = Open(9, 0, {0}, path);
    dialog->DownloadButton()->click();
    EXPECT_EQ(Status(*dialog), "Contacting target 1...");
    EXPECT_EQ(unit.NextRequest(), (Bytes{0x24, 0}));
    // The first request and five repeats make six datagrams. The sixth tick, after the loop, gives
    // up instead of sending again. Each request is taken before the next tick, so a missing repeat
    // shows up in its own round.
    for (int resend = 1; resend <= 5; ++resend) {
        SCOPED_TRACE(resend);
        emit dialog->Timer().Timer(0);
        EXPECT_EQ(unit.NextRequest(), (Bytes{0x24, 0})) << "the same datagram again";
    }
    emit dialog->Timer().Timer(0);
    EXPECT_EQ(Status(*dialog), "Timeout communicating with target 1.");
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->Bar().Percent(), 100);
    EXPECT_EQ(dialog->CancelButton()->text().toStdString(), "&Cancel");
    EXPECT_TRUE(dialog->DownloadButton()->isEnabled());

    // The unit answers now: Begin loads the file again and starts with target 1.
    unit.Change(0, [](FakeUnitBehaviour& b) { b.silent = false; });
    dialog->DownloadButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return !prompt.asked.empty(); }, 20s)) << Status(*dialog);
    EXPECT_EQ(prompt.asked[0].text.rfind(kSuccessStart, 0), 0u);
    // The six requests of the first run were all taken above, so this one belongs to the second
    // run.
    EXPECT_EQ(unit.NextRequest(), (Bytes{0x24, 0})) << "the second run starts at the first target";
}

TEST_F(DlgDownLoadTest, UdpCancelAbortsAndOnlyTheTargetUnitIsHeard)
{
    FakePXB16Unit unit(kUnitMac);
    // Blocks are answered with a status that changes nothing, so the
    // transfer stays among the blocks.
    unit.Change(0, [](FakeUnitBehaviour& b) { b.downloadStatus = {0, 3, 10, 2}; });
    FirmwareDownloadEndpoints() = {{kFakeUnitLoopback, unit.port}, CFirmwareTcpTransfer::kPort, 3600 * 1000};
    SetUnitAddress(1, kFakeUnitLoopback);
    const std::string path = dir.File("unit.mot");
    WriteSRecordFile(path, WithCrc(PatternBytes(300, 4)));
    auto dialog = Open(9, 0, {0}, path);
    StatusLog log(dialog.get());
    dialog->DownloadButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return dialog->UdpTransfer().State() == CFirmwareUdpTransfer::kSendingBlocks; }));
    EXPECT_EQ(Status(*dialog), "Sending image to target 1...");
    EXPECT_EQ(unit.NextRequest(), (Bytes{0x24, 0}));
    // Four bytes of request header and one full block. Taking it here leaves the abort as the next
    // request expected below.
    EXPECT_EQ(unit.NextRequest().size(), 4u + 64u);

    // A failure answer from another address is not the unit's.
    const int other = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kFakeUnitLoopback);
    // The port the unit saw its requests come from is the transfer's own socket, so the foreign
    // datagram arrives exactly where real answers do.
    to.sin_port = htons(unit.LastSenderPort());
    // It has the form of an answer and carries the unit's own MAC address, so a transfer that
    // looked at the content alone would take it as a failure.
    const Bytes foreign = {0x34, 0x00, 0x50, 0xC2, 0x01, 0x02, 0x03, 7};
    ASSERT_EQ(sendto(other, foreign.data(), foreign.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              ssize_t(foreign.size()));
    close(other);
    const auto received = [&] {
        const auto r = dialog->UdpTransfer().Socket().Received();
        return Bytes(r.begin(), r.end());
    };
    // Waits until the socket has really taken the datagram. Without this the two checks below
    // could pass before it had arrived.
    ASSERT_TRUE(PumpEventsUntil([&] { return received() == foreign; }));
    EXPECT_EQ(dialog->UdpTransfer().State(), CFirmwareUdpTransfer::kSendingBlocks);
    EXPECT_EQ(Status(*dialog), "Sending image to target 1...");

    // Cancel: the unit is told to abort; its confirmation ends the transfer
    // with "Aborting..." left standing.
    dialog->CancelButton()->click();
    EXPECT_EQ(Status(*dialog), "Aborting...");
    EXPECT_EQ(unit.NextRequest(), (Bytes{0x24, 3}));
    // The transfer keeps running after the click until the unit's confirmation has come in, so the
    // end has to be waited for.
    ASSERT_TRUE(PumpEventsUntil([&] { return !dialog->IsRunning(); }));
    EXPECT_EQ(Status(*dialog), "Aborting...");
    EXPECT_EQ(dialog->Bar().Percent(), 100);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(DlgDownLoadTest, UdpRefusesAnOversizeImageAndNeverSendsToAddressZero)
{
    FakePXB16Unit unit(kUnitMac);
    FirmwareDownloadEndpoints() = {{kFakeUnitLoopback, unit.port}, CFirmwareTcpTransfer::kPort, 3600 * 1000};
    SetUnitAddress(1, kFakeUnitLoopback);
    const std::string big = dir.File("big.mot");
    // With the two CRC bytes the image has 65,602 bytes, more than the 65,536 offsets that the two
    // offset bytes of a block request can express.
    WriteSRecordFile(big, WithCrc(PatternBytes(65600, 5)));
    auto dialog = Open(9, 0, {0}, big);
    dialog->DownloadButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return !dialog->IsRunning() && dialog->DownloadButton()->isEnabled(); }));
    EXPECT_EQ(Status(*dialog), "Image size too big for target 1.");

    // Unit 3 has no address: nothing goes out, and it ends as a time-out.
    const std::string small = dir.File("small.mot");
    WriteSRecordFile(small, WithCrc(PatternBytes(10, 6)));
    auto second = Open(9, 0, {2}, small);
    second->DownloadButton()->click();
    // As in the time-out test, five ticks stand for the repeats and the sixth gives up, although
    // no datagram leaves in this case.
    for (int tick = 0; tick < 6; ++tick)
        emit second->Timer().Timer(0);
    EXPECT_EQ(Status(*second), "Timeout communicating with target 3.");
    EXPECT_TRUE(unit.NextRequest().empty()) << "no datagram for either download";
}

// A firmware sink on 127.0.0.1: takes each connection's header and image
// and answers the scripted words (none: stays silent).
class FakeFirmwareSink {
public:
    // What one client sent: the 12-byte header, and the image once it has arrived complete. A
    // refused or broken transfer leaves the image empty.
    struct Connection {
        Bytes header;
        Bytes image;
    };
    // Starts listening before the serving thread exists, so a client can connect as soon as the
    // constructor returns and port is already valid.
    FakeFirmwareSink()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // The port stays 0, which lets the system choose a free one; getsockname then reads the
        // chosen number back into the same structure.
        local.sin_addr.s_addr = htonl(0x7F000001);
        socklen_t length = sizeof local;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(m_fd, 4) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            ADD_FAILURE() << "the sink could not listen";
        port = ntohs(local.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The shutdown wakes the thread from accept, which then fails and ends Serve. A connection
    // still being served ends only when its client closes, so the dialog must be gone or
    // disconnected before the join can finish.
    ~FakeFirmwareSink()
    {
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    // Answers per connection: after the header, after the image (none:
    // silence); connections beyond the script are accepted and saved.
    using Answers = std::pair<std::optional<uint32_t>, std::optional<uint32_t>>;
    // Entry n answers the nth connection since the sink was created, not since this call. A script
    // set later must therefore begin with entries for the connections already made.
    void Script(std::vector<Answers> answers)
    {
        std::lock_guard guard(m_lock);
        m_script = std::move(answers);
    }
    // Returns a copy taken under the lock, because the serving thread may add to or replace
    // entries while the test looks at them.
    std::vector<Connection> Connections()
    {
        std::lock_guard guard(m_lock);
        return m_connections;
    }
    uint16_t port = 0;

private:
    // A stream may deliver fewer bytes than asked for, so reading goes on until count is reached.
    // A closed or failed connection returns false, whatever part has been read.
    static bool ReadAll(int fd, uint8_t* out, size_t count)
    {
        while (count > 0) {
            const ssize_t n = recv(fd, out, count, 0);
            if (n <= 0)
                return false;
            out += n;
            count -= size_t(n);
        }
        return true;
    }
    // Sends the word with its high byte first. MSG_NOSIGNAL keeps a client that has already closed
    // from ending the test process with SIGPIPE.
    static void Word(int fd, uint32_t w)
    {
        const uint8_t b[4] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
        [[maybe_unused]] ssize_t n = send(fd, b, 4, MSG_NOSIGNAL);
    }
    void Serve()
    {
        for (size_t index = 0;; ++index) {
            const int c = accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            Connection conn;
            conn.header.resize(12);
            // A connection without a script entry is accepted and confirmed as saved, so a test of
            // a successful run needs no script.
            Answers answers{CFirmwareTcpTransfer::kAcceptWord, CFirmwareTcpTransfer::kSavedWord};
            {
                std::lock_guard guard(m_lock);
                if (index < m_script.size())
                    answers = m_script[index];
            }
            if (ReadAll(c, conn.header.data(), 12)) {
                {
                    // Recorded as soon as the header is in, so connections that are refused or
                    // stay silent are counted as well.
                    std::lock_guard guard(m_lock);
                    m_connections.push_back(conn);
                }
                // The image length is in the last four header bytes, high byte first. The widening
                // before the shifts keeps a top byte of 0x80 or more from running into the sign
                // bit of an int.
                const uint32_t length = uint32_t(conn.header[8]) << 24 | uint32_t(conn.header[9]) << 16 |
                                        uint32_t(conn.header[10]) << 8 | conn.header[11];
                if (answers.first)
                    Word(c, *answers.first);
                // The image is read only after the acceptance word; with any other word, or
                // silence, none is expected and the sink goes on to wait for the close.
                if (answers.first == CFirmwareTcpTransfer::kAcceptWord) {
                    conn.image.resize(length);
                    if (ReadAll(c, conn.image.data(), length)) {
                        {
                            std::lock_guard guard(m_lock);
                            // The last entry is this connection's own, because the thread serves
                            // one connection at a time and alone adds entries.
                            m_connections.back() = conn;
                        }
                        if (answers.second)
                            Word(c, *answers.second);
                    }
                }
                // Stays until the editor closes its side.
                uint8_t rest;
                // Closing at once would tell the editor that the card has gone. Holding the
                // connection open makes silence look like a card that is still busy, which the
                // cancel test depends on.
                while (recv(c, &rest, 1, 0) > 0) {
                }
            }
            close(c);
        }
    }
    int m_fd = -1;
    std::mutex m_lock; // guards m_connections and m_script
    std::vector<Connection> m_connections;
    std::vector<Answers> m_script;
    std::thread m_thread;
};

class DlgDownLoadTcpTest : public DlgDownLoadTest {
protected:
    // The base constructor resets the endpoints and the sink picks its port before this body runs,
    // so the port set here is valid and is not overwritten.
    DlgDownLoadTcpTest()
    {
        FirmwareDownloadEndpoints().tcpPort = sink.port;
        // Slots 1 and 3 are the targets 0 and 2. Slot 2 is left without a card for the test that
        // needs a target with no record. Both cards share the sink's address, so the header has to
        // tell them apart.
        PlaceLUMOCards(doc, {1, 3});
        for (int slot : {1, 3})
            doc.GetLUMOCardConfig(slot, 0)->cardAddress = 0x7F000001;
    }
    // Pattern, a 30 000-byte run of fill bytes, pattern; the CRC follows.
    std::string CardImage(Bytes& sent)
    {
        // The file gets the data without a CRC, while sent includes it, because for these cards
        // the dialog appends the CRC itself. The size sent is 100 + 30,000 + 100 + 2 = 30,202
        // bytes.
        Bytes data = PatternBytes(100, 7);
        data.insert(data.end(), 30000, 0xFF);
        const Bytes tail = PatternBytes(100, 8);
        data.insert(data.end(), tail.begin(), tail.end());
        sent = WithCrc(data);
        const std::string path = dir.File("card.mot");
        WriteSRecordFile(path, data);
        return path;
    }
    FakeFirmwareSink sink;
};

TEST_F(DlgDownLoadTcpTest, EachCardGetsItsHeaderAndExactlyTheImage)
{
    Bytes image;
    const std::string path = CardImage(image);
    auto dialog = Open(1, 5, {0, 2}, path);
    StatusLog log(dialog.get());
    dialog->DownloadButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return !prompt.asked.empty(); }, 30s)) << Status(*dialog);
    EXPECT_EQ(prompt.asked[0].text.rfind(kSuccessStart, 0), 0u);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(log.Saw(1, FirmwareStatus::kSaving));
    EXPECT_TRUE(log.Saw(3, FirmwareStatus::kSaving));

    const auto connections = sink.Connections();
    ASSERT_EQ(connections.size(), 2u);
    const uint32_t length = uint32_t(image.size());
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The header carries the card's position counted from 0, so slot 3 is sent as 2. The
        // length 30,202 ends the header as 00 00 75 FA.
        const uint16_t position = i == 0 ? 0 : 2;
        const Bytes header = {0x4C, 0x4E, 0, uint8_t(position), 'L', 'O', 'C', 'L',
                              uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
        EXPECT_EQ(connections[i].header, header);
        EXPECT_TRUE(connections[i].image == image) << "the image bytes, the fill run included";
    }
}

TEST_F(DlgDownLoadTcpTest, AFailureStopsTheRunBeforeTheNextTarget)
{
    Bytes image;
    const std::string path = CardImage(image);
    constexpr uint32_t kAccept = CFirmwareTcpTransfer::kAcceptWord;
    constexpr uint32_t kSaved = CFirmwareTcpTransfer::kSavedWord;
    // answer is the word sent after the header and afterImage the one after the image; nullopt
    // means that none is sent. connections is how many new ones the sink should see, at most one
    // although each run has two targets.
    struct Case {
        const char* name;
        std::vector<int> targets;
        std::optional<uint32_t> answer;
        std::optional<uint32_t> afterImage;
        const char* status;
        size_t connections;
    };
    // Words that are the dialog's own step numbers (1 contacting, 4
    // complete, 5 aborted, 7 the worker's end) are a card's unknown words.
    const Case cases[] = {
        {"too big", {0, 2}, FirmwareStatus::kImageTooBig, std::nullopt, "Image size too big for target 1.", 1},
        {"unknown word", {0, 2}, 0x12345678, std::nullopt, "Unknown error.", 1},
        {"saved word after the header", {0, 2}, kSaved, std::nullopt, "Unknown error.", 1},
        {"word 1", {0, 2}, 1, std::nullopt, "Unknown error.", 1},
        {"word 4", {0, 2}, 4, std::nullopt, "Unknown error.", 1},
        {"word 5", {0, 2}, 5, std::nullopt, "Unknown error.", 1},
        {"word 7", {0, 2}, 7, std::nullopt, "Unknown error.", 1},
        {"word 4 after the image", {0, 2}, kAccept, 4, "Unknown error.", 1},
        {"acceptance after the image", {0, 2}, kAccept, kAccept, "Unknown error.", 1},
        {"flash full after the image", {0, 2}, kAccept, FirmwareStatus::kNoFlashSpace,
         "Insufficient free flash space on target 1.", 1},
        {"no card record", {1, 2}, std::nullopt, std::nullopt, "Target 2 is not an LUMO device.", 0},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink has counted seen connections in the earlier rows, so that many filler entries
        // come first and this row's answers fall on its own connection. In the fourth row, for
        // example, three fillers precede the entry at index 3.
        std::vector<FakeFirmwareSink::Answers> script(seen, {kAccept, kSaved});
        script.push_back({c.answer, c.afterImage});
        sink.Script(script);
        auto dialog = Open(1, 5, c.targets, path);
        StatusLog log(dialog.get());
        dialog->DownloadButton()->click();
        ASSERT_TRUE(PumpEventsUntil([&] { return !dialog->IsRunning(); }, 30s));
        EXPECT_EQ(Status(*dialog), c.status);
        // The last row fails before any connection is made, so its total stays the same.
        EXPECT_EQ(sink.Connections().size(), seen + c.connections) << "the later target is not tried";
        seen = sink.Connections().size();
        EXPECT_FALSE(log.Saw(0, FirmwareStatus::kComplete));
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays with the failure on its status line";
        EXPECT_EQ(dialog->CancelButton()->text().toStdString(), "&Cancel");
        EXPECT_TRUE(dialog->DownloadButton()->isEnabled());
    }
    EXPECT_TRUE(prompt.asked.empty()) << "no success box";
}

TEST_F(DlgDownLoadTcpTest, CancelWhileTheCardSavesEndsAtOnce)
{
    Bytes image;
    const std::string path = CardImage(image);
    // The card accepts the image but does not confirm that it is saved, which keeps the worker
    // waiting for the second word.
    sink.Script({{CFirmwareTcpTransfer::kAcceptWord, std::nullopt}});
    auto dialog = Open(1, 5, {0}, path);
    StatusLog log(dialog.get());
    dialog->DownloadButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return Status(*dialog) == "Waiting while target 1 saves image..."; }, 30s));
    EXPECT_EQ(dialog->CancelButton()->text().toStdString(), "&Abort");
    // Escape is Cancel: the worker stops, the dialog stays.
    dialog->reject();
    ASSERT_TRUE(PumpEventsUntil([&] { return !dialog->IsRunning(); }, 10s));
    // Cancelling breaks off the wait for the card's word, so the worker reports a receive error;
    // the dialog still shows it as the user's abort.
    EXPECT_TRUE(log.Saw(1, FirmwareStatus::kReceiveError));
    EXPECT_EQ(Status(*dialog), "Download aborted by user.");
    EXPECT_EQ(dialog->CancelButton()->text().toStdString(), "OK");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(prompt.asked.empty());
    dialog->CancelButton()->click();
    EXPECT_FALSE(dialog->isVisible()) << "OK closes the dialog once the worker has ended";

    // A dialog that goes while its worker waits for the card stops it and
    // waits only for that.
    sink.Script({{CFirmwareTcpTransfer::kAcceptWord, std::nullopt}, {CFirmwareTcpTransfer::kAcceptWord, std::nullopt}});
    // The first script entry belongs to the connection already made above, and the second one
    // leaves this dialog's card silent after the image.
    dialog = Open(1, 5, {0}, path);
    dialog->DownloadButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return Status(*dialog) == "Waiting while target 1 saves image..."; }, 30s));
    // A worker still waiting would hold the destructor here for good.
    dialog.reset();
    // The second connection shows that the worker had really reached the card before its dialog
    // was destroyed.
    EXPECT_EQ(sink.Connections().size(), 2u);
}

} // namespace
