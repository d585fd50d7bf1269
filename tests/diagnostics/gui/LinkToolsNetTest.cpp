// The debug terminal, the message sniffer and the communication statistics
// in a session with the intercom emulator over a pseudo-terminal.

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QKeyEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QListView>
#include <QListWidget>
#include <QTest>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "../../shell/gui/FrameIds.h"
#include "../../shell/gui/FrameNetFixture.h"
#include "ScriptedPrompt.h"
#include "devices/LinkLossCount.h"
#include "TempDir.h"
#include "diagnostics/gui/DebugTermView.h"
#include "diagnostics/gui/LogView.h"
#include "diagnostics/gui/DlgIcomComm.h"
#include "diagnostics/gui/MsgSniff.h"
#include "gui/Screenshot.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The emulated master controller's terminal: it records what it gets and
// answers with the echo the test sets up.
struct TerminalRig : FrameNetRig {
    TerminalRig()
    {
        emu.SetHandler(217, [this](EmuSetupStore&, const EmuFrame& request) {
            std::lock_guard guard(lock);
            Bytes typed(request.data.begin() + (request.data.empty() ? 0 : 1), request.data.end());
            received.insert(received.end(), typed.begin(), typed.end());
            Bytes reply;
            if (echo)
                reply = typed;
            reply.insert(reply.end(), extra.begin(), extra.end());
            extra.clear();
            return EmuAnswer{reply};
        });
    }
    std::string Received()
    {
        std::lock_guard guard(lock);
        return std::string(received.begin(), received.end());
    }
    void SendExtra(const std::string& text)
    {
        std::lock_guard guard(lock);
        extra.assign(text.begin(), text.end());
    }
    // A key typed in the terminal, with the keyboard's repeat count.
    static void Type(QWidget* edit, Qt::Key key, const QString& text, int repeat = 1)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, repeat > 1, ushort(repeat));
        QApplication::sendEvent(edit, &press);
        QApplication::processEvents();
    }
    QString Shown() { return CDebugEdit::Instance() ? CDebugEdit::Instance()->toPlainText() : QString(); }

    std::mutex lock;
    Bytes received;
    Bytes extra;
    std::atomic<bool> echo{true};
};

TEST(DebugTerminalNet, TypedGoesOutAndShowsOnlyWhenEchoed)
{
    ScriptedPrompt prompt;
    TerminalRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    CIntercom::Current().SetCapability(66, true);
    CurrentPreferences().advanced.AllowDebugTerminal = true;
    rig.frame->OnCommand(32981);
    ASSERT_NE(qobject_cast<CDebugTermView*>(rig.frame->ActiveView()), nullptr);
    CDebugEdit* edit = CDebugEdit::Instance();
    ASSERT_NE(edit, nullptr);

    // Not echoed: sent, never shown.
    rig.echo = false;
    TerminalRig::Type(edit, Qt::Key_Q, QStringLiteral("q"));
    EXPECT_EQ(rig.Shown(), QString()) << "typing alone shows nothing";
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Received() == "q"; }));
    rig.echo = true;
    TerminalRig::Type(edit, Qt::Key_A, QStringLiteral("a"));
    TerminalRig::Type(edit, Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Shown() == QStringLiteral("a\t"); })) << rig.Shown().toStdString();
    EXPECT_EQ(rig.Received(), "qa\t");

    // The intercom's carriage returns are dropped, its line feeds kept, its
    // backspace removes the character before it.
    rig.SendExtra("\r\nline 2\r\nX\b");
    TerminalRig::Type(edit, Qt::Key_B, QStringLiteral("b"));
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Shown() == QStringLiteral("a\tb\nline 2\n"); }))
        << rig.Shown().toStdString();

    // A key held with a repeat count of 5 sends five characters; a count
    // beyond the queue's 50 sends 50.
    TerminalRig::Type(edit, Qt::Key_X, QStringLiteral("x"), 5);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Received() == "qa\tbxxxxx"; })) << rig.Received();
    rig.echo = false;
    TerminalRig::Type(edit, Qt::Key_Y, QStringLiteral("y"), 60);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Received().size() == 9 + 50; }));
    rig.PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.Received(), "qa\tbxxxxx" + std::string(50, 'y'));
    SaveScreenshot(*rig.frame, QStringLiteral("diagnostics_debug_terminal"));

    // Another view and back: the text is still there.
    const QString before = rig.Shown();
    rig.frame->OnViewCommand(32772);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(edit->Owner(), nullptr);
    EXPECT_EQ(edit->parentWidget(), rig.frame.get()) << "the main window keeps it meanwhile";
    rig.frame->OnCommand(32981);
    ASSERT_NE(qobject_cast<CDebugTermView*>(rig.frame->ActiveView()), nullptr);
    EXPECT_EQ(CDebugEdit::Instance(), edit);
    EXPECT_EQ(rig.Shown(), before);
    EXPECT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->parentWidget(), rig.frame->ActiveView());

    // Copy copies the edit's selection.
    edit->selectAll();
    ASSERT_TRUE(rig.frame->IsCommandAvailable(57634));
    rig.frame->OnCommand(57634);
    EXPECT_EQ(QApplication::clipboard()->text(), before);
}

// A link that never answers: "TX OK" grows and is green, "RX OK" stays 0
// and red, "Timeouts" grows and is red; "Clear" sets all eleven to 0.
TEST(LinkWatchNet, StatisticsAndSnifferOfAFailingLink)
{
    ScriptedPrompt prompt;
    FrameNetRig rig;
    ResetLinkLossCount();
    // The sniffer opened before the link shows zeros.
    rig.WriteLinkSettings();
    WriteProfileString(CurrentUserKey() + "\\startup", "WarnOnCapabilities", "N");
    rig.BuildFrame();
    rig.frame->OnCommand(32979);
    auto* sniffer = qobject_cast<CMsgSniff*>(rig.frame->MessageSniffer());
    ASSERT_NE(sniffer, nullptr);
    rig.PumpFor(std::chrono::milliseconds(150));
    EXPECT_EQ(sniffer->FromIntercom()->item(0)->text(), QStringLiteral("Type:0"));
    EXPECT_EQ(sniffer->ToIntercom()->item(5)->text(), QStringLiteral("Data#:0"));
    const auto lines = [](QListWidget* list) {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    };
    const QStringList emptyFrom = lines(sniffer->FromIntercom()), emptyTo = lines(sniffer->ToIntercom());
    ASSERT_TRUE(rig.frame->OpenLink());
    ASSERT_TRUE(rig.Online());

    // The sniffer shows the last exchange's headers. An idle link polls once
    // a second and a poll's reply header reads like the empty one, so the
    // link is kept busy reading every alpha and held between two exchanges
    // until the sniffer has shown a held pair; a pair that is a poll (the
    // reads were over) lets the link go on and asks for the reads again.
    CDEVICEComm& link = *rig.frame->Comm();
    const auto shown = [&] {
        return lines(sniffer->FromIntercom()) != emptyFrom && lines(sniffer->ToIntercom()) != emptyTo;
    };
    bool held = false;
    for (int attempt = 0; attempt < 20 && !held; ++attempt) {
        rig.frame->OnCommand(kCmdRefreshAlphas);
        rig.PumpFor(std::chrono::milliseconds(100));
        link.HoldExchanges();
        rig.PumpFor(std::chrono::milliseconds(400)); // the exchange under way ends, four sniffer periods
        held = shown();
        link.ReleaseExchanges();
    }
    ASSERT_TRUE(held) << lines(sniffer->FromIntercom()).join(u' ').toStdString();
    EXPECT_EQ(sniffer->FromIntercom()->count(), 6);
    EXPECT_TRUE(sniffer->FromIntercom()->item(5)->text().startsWith(QStringLiteral("Data#:")));

    AddLinkLoss();
    rig.emu.AddFault(EmuFault(EmuFaultKind::Drop).Count(2));
    rig.frame->OnCommand(32836);
    auto* statistics = qobject_cast<CDlgIcomComm*>(rig.frame->CommStatistics());
    ASSERT_NE(statistics, nullptr);
    CZunListCtrl& list = *statistics->List();
    const auto count = [&](int row) { return std::stoul(list.GetCellText(row, 1)); };
    const auto colour = [&](int row) { return int(list.GetCellMarker(row, 1)); };
    const unsigned long sentBefore = count(0);
    ASSERT_TRUE(rig.PumpUntil([&] { return count(2) > 0 && count(0) > sentBefore; }));
    EXPECT_EQ(list.GetCellText(2, 0), "Timeouts");
    EXPECT_EQ(colour(0), 1) << "TX OK green";
    EXPECT_EQ(colour(2), 2) << "Timeouts red";
    EXPECT_EQ(count(10), 1u);
    EXPECT_EQ(colour(10), 2) << "Disconnects red";
    SaveScreenshot(*statistics, QStringLiteral("diagnostics_comm_statistics"));

    rig.emu.ClearFaults();
    statistics->ClearButton()->click();
    for (int row = 0; row < 11; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(count(row), 0u);
        EXPECT_EQ(colour(row), row < 2 ? 2 : 1) << "TX OK and RX OK red at 0, the others green";
    }
    EXPECT_EQ(LinkLossCount(), 0u);
}

// The open log viewer follows the intercom's log lines as they arrive.
TEST(LogViewNet, FollowsTheIntercomLog)
{
    ScriptedPrompt prompt;
    TempDir logs;
    EmuHelloConfig hello;
    hello.statusFlags = kEmuHelloLogLines;
    FrameNetRig rig(hello);
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyMMdd")).toStdString();
    // Two lines, each sent until a hello acknowledges it.
    std::atomic<int> sent{0};
    std::atomic<bool> ready{false}; // the lines come once the viewer is open
    rig.emu.SetHandler(70, [&](EmuSetupStore&, const EmuFrame& request) {
        if (!request.data.empty() && (request.data[0] & 1))
            ++sent;
        Bytes reply(73, 0);
        if (sent < 2 && ready) {
            const std::string line = today + " 10111213 ABC DESK 01 02 003 MIKE 07 x" + std::to_string(sent.load());
            reply[0] = 1;
            std::copy(line.begin(), line.end(), reply.begin() + 1);
        }
        return EmuAnswer{reply};
    });
    WriteProfileString(CurrentUserKey() + "\\directories", "LogFilesDirectory", logs.Path());
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    rig.frame->OnCommand(32835);
    auto* view = qobject_cast<CLogView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    view->KindCombo()->setCurrentIndex(0);
    emit view->KindCombo()->activated(0);
    view->DatePicker()->setDate(QDate::currentDate());
    EXPECT_EQ(view->Mask(), LogMask::kIntercomDefault);
    EXPECT_EQ(view->List()->model()->rowCount(), 2) << "no lines yet";
    ready = true;
    ASSERT_TRUE(rig.PumpUntil([&] { return view->List()->model()->rowCount() == 2 && view->Cache().Opened(); }));
    EXPECT_EQ(view->List()->model()->index(0, 0).data().toString(),
              QStringLiteral("[10:11:12.13] [ABC-DESK] [01-02-003-MIKE] [07]"));
}

} // namespace
