// The UPL statement view ONLINE against the intercom emulator over UDP on
// 127.0.0.1: a conflicting pair of statements read from the intercom shows
// "ERROR" with one warning, the "State" column follows the intercom's
// states, and an edit that resolves the pair is sent with Send Changes and
// cleared by the intercom's next duplicate-output answer. A comment in bytes
// above 0x7F shows its characters and goes back as the intercom held it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "comm/MsgCatalogue.h"
#include "FrameIds.h"
#include "FrameUdpRig.h"
#include "LinkBoxAnswers.h"
#include "ListCells.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "emulator/EmuSeededSetup.h"
#include "resources/UPLStatement.h"
#include "resources/gui/DlgUPLEdit.h"
#include "resources/gui/UPLStatementView.h"
#include "shell/ServerLog.h"
#include "ui/gui/NumEdit.h"

namespace {

using namespace std::chrono_literals;

constexpr int kStatements = 8;
constexpr int kQueryStatements = 129;
constexpr int kSetStatements = 130;
constexpr int kQueryList = 170;
constexpr size_t kRecord = CUPLStatement::kRecordSize;

// A statement that closes the crosspoint from input to output.
std::vector<uint8_t> CloseRecord(int input, int output)
{
    std::vector<uint8_t> r(kRecord, 0);
    r[0] = 1;                       // enabled
    r[1] = UPLInputType::Statement; // input A
    r[12] = UPLOutputType::CloseCrosspoint;
    r[13] = 0;
    r[14] = uint8_t(input - 1);
    r[15] = 0;
    r[16] = uint8_t(output - 1);
    std::fill(r.begin() + 32, r.end(), ' ');
    return r;
}

// The intercom's statements: 1 and 2 close the same crosspoint; writes
// replace them; the duplicate-output list is the intercom's own finding.
struct EmuStatements {
    std::mutex lock; // guards records (the emulator's thread and the test's)
    std::map<int, std::vector<uint8_t>> records;

    std::vector<uint8_t> Record(int n)
    {
        std::lock_guard guard(lock);
        auto it = records.find(n);
        if (it != records.end())
            return it->second;
        std::vector<uint8_t> r(kRecord, 0);
        std::fill(r.begin() + 32, r.end(), ' ');
        return r;
    }
    // Enabled statements that drive the same output type and words.
    bool Conflicts(int n)
    {
        const std::vector<uint8_t> mine = Record(n);
        if (!mine[0] || !mine[12])
            return false;
        for (int other = 1; other <= kStatements; ++other) {
            const std::vector<uint8_t> theirs = Record(other);
            if (other != n && theirs[0] && std::equal(mine.begin() + 12, mine.begin() + 17, theirs.begin() + 12))
                return true;
        }
        return false;
    }
};

uint16_t Word(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] << 8 | d[at + 1]); }

std::vector<uint8_t> Bits(int first, int count, const std::function<bool(int)>& set)
{
    std::vector<uint8_t> bits(size_t(count + 7) / 8, 0);
    for (int i = 0; i < count; ++i)
        if (set(first + i + 1))
            bits[size_t(i / 8)] |= uint8_t(1u << (i % 8));
    return bits;
}

struct UplRig : FrameUdpRig {
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        // The versioned hello carries the statement count.
        hello.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
        hello.numUPLStatements = kStatements;
        return hello;
    }
    UplRig() : FrameUdpRig(Hello())
    {
        EmuSeedSetup(emu, {kCapUPL});
        state->records[1] = CloseRecord(2, 3);
        state->records[2] = CloseRecord(2, 3);
        auto s = state;
        emu.SetHandler(kQueryStatements, [s](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() != 4)
                return answer;
            const int first = Word(request.data, 0), count = Word(request.data, 2);
            for (int i = 0; i < count; ++i) {
                const auto r = s->Record(first + i + 1);
                answer.data.insert(answer.data.end(), r.begin(), r.end());
            }
            return answer;
        });
        // The written records follow a header of first - 1 and count.
        emu.SetApplier(kSetStatements, [s](EmuSetupStore&, const EmuWrite& write) {
            const size_t header = write.data.size() % kRecord;
            if (header < 2)
                return;
            const int first = Word(write.data, 0) + 1;
            std::lock_guard guard(s->lock);
            for (size_t at = header, n = 0; at + kRecord <= write.data.size(); at += kRecord, ++n)
                s->records[first + int(n)].assign(write.data.begin() + std::ptrdiff_t(at),
                                                  write.data.begin() + std::ptrdiff_t(at + kRecord));
        });
        // Odd statements are true.
        emu.SetHandler(MsgCode::QueryUPLStatementStates, [](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() == 4)
                answer.data = Bits(Word(request.data, 0), Word(request.data, 2), [](int n) { return n % 2 == 1; });
            return answer;
        });
        emu.SetHandler(kQueryList, [s](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            if (request.data.size() == 4)
                answer.data = Bits(Word(request.data, 0), Word(request.data, 2), [s](int n) { return s->Conflicts(n); });
            return answer;
        });
    }
    CUPLStatementView* View() const { return qobject_cast<CUPLStatementView*>(frame->ActiveView()); }
    // The statement view opened by its key on the shown frame, as the operator opens it.
    bool OpenStatementView()
    {
        frame->resize(1100, 600);
        frame->show();
        frame->activateWindow();
        if (!QTest::qWaitForWindowActive(frame.get()))
            return false;
        QTest::keyClick(frame.get(), Qt::Key_F8, Qt::AltModifier);
        return PumpUntil([&] { return View() != nullptr; }, 10s);
    }
    std::string Cell(int item, int column) const { return ListCell(*View()->TheList(), item, column); }

    std::shared_ptr<EmuStatements> state = std::make_shared<EmuStatements>();
};

size_t Warnings(const ScriptedPrompt& prompt)
{
    return size_t(std::count_if(prompt.asked.begin(), prompt.asked.end(),
                                [](const ScriptedPrompt::Question& q) { return q.text == ServerText::kUplConflict; }));
}

} // namespace

TEST(FrameUPLNet, ConflictShownSentAndResolvedByTheIntercom)
{
    UplRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(rig.OpenStatementView());

    // The pair read from the intercom: both in error, one warning; the states follow the intercom.
    auto conflictShown = [&] {
        return rig.Cell(1, 1) == "ERROR" && rig.Cell(2, 1) == "ERROR" && rig.Cell(3, 1) == "No" &&
               rig.Cell(1, 6) == "True" && rig.Cell(2, 6) == "False";
    };
    ASSERT_TRUE(rig.PumpUntil(conflictShown, 30s)) << rig.Cell(1, 1) << " " << rig.Cell(1, 6);
    ASSERT_TRUE(rig.PumpUntil([&] { return Warnings(prompt) >= 1; }, 30s));
    // A duplicate-output answer of the intercom comes in too; it warns no more.
    const size_t lists = rig.emu.ReceivedFrames(kQueryList).size();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(kQueryList).size() > lists; }, 30s));
    EXPECT_EQ(Warnings(prompt), 1u);

    // Statement 1 now closes the crosspoint to output 4.
    EditListRow<CDlgUPLEdit>(*rig.View()->TheList(), 1, [&](CDlgUPLEdit& dialog) {
        CNumEdit* output = dialog.NumberEdit(CDlgUPLEdit::kNumO2);
        output->setFocus();
        output->selectAll();
        QTest::keyClicks(output, QStringLiteral("4"));
        QTest::keyClick(output, Qt::Key_Return);
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
    });
    const CUPLStatement& first = *rig.document.m_uplStatements.Get(1);
    ASSERT_EQ(first.GetOutputWord(1), 3);
    EXPECT_EQ(rig.Cell(1, 6), "-") << "unsent changes have no state, even ONLINE";
    std::vector<uint8_t> expected(kRecord);
    CUPLStatement copy = first;
    ASSERT_TRUE(copy.Encode(expected, 0, 0, CIntercom::Current()));

    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }, 30s));
    const std::vector<EmuWrite> writes = rig.emu.AppliedWrites();
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [&](const EmuWrite& w) {
        return w.code == kSetStatements &&
               std::search(w.data.begin(), w.data.end(), expected.begin(), expected.end()) != w.data.end();
    }));
    // Once the intercom's next duplicate-output answer is in, neither row is in error.
    const size_t before = rig.emu.ReceivedFrames(kQueryList).size();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.emu.ReceivedFrames(kQueryList).size() > before; }, 30s));
    EXPECT_TRUE(rig.PumpUntil([&] { return rig.Cell(1, 1) == "Yes" && rig.Cell(2, 1) == "Yes"; }, 30s))
        << rig.Cell(1, 1) << " " << rig.Cell(2, 1);
    EXPECT_EQ(rig.Cell(1, 6), "True");
    EXPECT_EQ(Warnings(prompt), 1u);
    SaveScreenshot(*rig.frame, QStringLiteral("upl-statements-online"));
}

// A statement whose comment the intercom holds in bytes above 0x7F (and
// closes with a NUL): the view shows the characters of the text code page,
// and a change of another field sends the comment back byte for byte.
TEST(FrameUPLNet, CommentBytesGoBackUnchangedWhenAnotherFieldIsSent)
{
    UplRig rig;
    ScriptedPrompt prompt;
    std::vector<uint8_t> record = CloseRecord(4, 5);
    const std::string comment = "\xDC" "ber Caf\xE9 \x80\xFF";
    std::copy(comment.begin(), comment.end(), record.begin() + 32);
    record.back() = 0;
    {
        std::lock_guard guard(rig.state->lock);
        rig.state->records[3] = record;
    }
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    ASSERT_TRUE(rig.OpenStatementView());
    const QString shown = QStringLiteral("\u00dcber Caf\u00e9 \u20ac\u00ff");
    ASSERT_TRUE(rig.PumpUntil([&] { return QString::fromStdString(rig.Cell(3, 7)).startsWith(shown); }, 30s))
        << rig.Cell(3, 7);

    EditListRow<CDlgUPLEdit>(*rig.View()->TheList(), 3, [&](CDlgUPLEdit& dialog) {
        EXPECT_TRUE(qobject_cast<QLineEdit*>(dialog.Control(CDlgUPLEdit::kComment))->text().startsWith(shown));
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kEnabled), Qt::LeftButton);
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
    });
    ASSERT_EQ(rig.document.m_uplStatements.Get(3)->enabled, 0);
    rig.frame->OnSendChanges();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.document.HasPendingChanges(); }, 30s));
    const std::vector<uint8_t> sent = rig.state->Record(3);
    ASSERT_EQ(sent.size(), kRecord);
    EXPECT_EQ(sent[0], 0) << "the change that was sent";
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 32, sent.end()), std::vector<uint8_t>(record.begin() + 32, record.end()))
        << "the comment as the intercom held it";
}

// The statement editor is a window of the view: an intercom that reports
// another description while it is open ("Configuration Change", OK) leaves
// the view as it is until the editor has closed, and the view is made anew
// after that.
TEST(FrameUPLNet, TheViewIsMadeAnewOnceItsEditorHasClosed)
{
    UplRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.OpenStatementView());
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Cell(1, 6) == "True"; }, 30s)) << rig.Cell(1, 6);
    const QPointer<CUPLStatementView> view = rig.View();
    bool closed = false, viewAliveWhenClosed = false;
    EditListRow<CDlgUPLEdit>(*view->TheList(), 1, [&](CDlgUPLEdit& dialog) {
        QObject::connect(&dialog, &QObject::destroyed, [&] {
            closed = true;
            viewAliveWhenClosed = !view.isNull();
        });
        const ConfigChangeAnsweredOk box;
        EmuHelloConfig hello = UplRig::Hello();
        hello.numIFBs = 48;
        rig.emu.SetHello(hello);
        ASSERT_TRUE(rig.PumpUntil([&] { return box.shown == 1 && CIntercom::Current().numIFBs == 48; }, 60s));
        rig.PumpFor(300ms);
        EXPECT_EQ(rig.frame->ActiveView(), view.data()) << "the view was replaced under its editor";
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(viewAliveWhenClosed) << "the view was deleted under its editor";
    EXPECT_TRUE(rig.PumpUntil([&] { return view.isNull() && rig.View() != nullptr; }, 10s))
        << "the view was not made anew";
    EXPECT_TRUE(rig.Online());
}
