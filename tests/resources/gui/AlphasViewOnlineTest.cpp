// The alphas view ONLINE against the intercom emulator over UDP on
// 127.0.0.1: an alpha edited in the view's dialog and sent is held by the
// intercom; changed there and cancelled in the view, the intercom's value
// comes back with only that item read again, and the undo stack is kept;
// " &ALL" clears the changes of every item and reads each of them again.
// The view's own period reads every item again too: a cancel's reads are
// told apart from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "../../shell/gui/FrameUdpRig.h"
#include "../../shell/gui/ModalHelper.h"
#include "ScriptedPrompt.h"
#include "icom/SystemAlpha.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "resources/gui/AlphasView.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "ui/ListRowBook.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunListCtrl.h"
#include "../../shell/gui/FrameIds.h"

namespace {

constexpr int kAlphaRead = 9;
constexpr int kAlphaWrite = 10;
constexpr int kPort = 5;
// The ports the " &ALL" cancel finds changed; kPort is among them.
const std::vector<int> kChangedPorts = {3, 5, 7};

std::string AlphaOf(FrameUdpRig& rig, int port)
{
    const CSystemAlpha* alpha = rig.document.FindAlphaObject(0, port, 0, 0);
    return alpha ? alpha->GetText(4, 0).RawBytes() : std::string();
}

bool IsPending(FrameUdpRig& rig, int port)
{
    const CSystemAlpha* alpha = rig.document.FindAlphaObject(0, port, 0, 0);
    return alpha && alpha->IsModified(0);
}

bool Holds(const IntercomEmulator& emu, const std::string& text)
{
    for (const auto& w : emu.AppliedWrites())
        if (w.code == kAlphaWrite && std::search(w.data.begin(), w.data.end(), text.begin(), text.end()) != w.data.end())
            return true;
    return false;
}

// The first and last port of each port alpha read.
std::vector<std::pair<int, int>> ReadsOfAlphas(const IntercomEmulator& emu)
{
    std::vector<std::pair<int, int>> reads;
    for (const EmuFrame& frame : emu.ReceivedFrames(kAlphaRead)) {
        const std::vector<uint8_t>& q = frame.data;
        if (q.size() >= 5 && q[0] == 0 && (q[1] >> 4) == 0) {
            const int first = (((q[1] & 0x0F) << 8) | q[2]) + 1;
            reads.push_back({first, first + (((q[3] & 0x03) << 8) | q[4]) - 1});
        }
    }
    return reads;
}

// The port alpha reads of one command, told apart from the view's period:
// the view reads every item again on a tick once the link has reported that
// its requests went out (0x8401 with 1025). While this is held, the report
// is kept from the view, so every read is the command's; when it ends the
// view has the report it missed and its period goes on.
class PeriodHeld : public QObject {
public:
    PeriodHeld(FrameUdpRig& rig, CListView& view) : m_rig(rig), m_view(&view) {}
    ~PeriodHeld() override
    {
        if (!m_view)
            return;
        m_view->removeEventFilter(this);
        if (m_heldReport)
            WidgetMessageTarget(m_view).Post(0x8401, kRefreshCodeTick, 0);
    }
    // Waits until what was asked before has gone out and been reported.
    bool Start()
    {
        if (!m_rig.PumpUntil([&] { return !m_rig.frame->AreItemsRequested(); }))
            return false;
        // The report travels through the frame to the view.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        m_view->SetRefreshPending(false);
        m_rig.emu.ClearReceived();
        m_view->installEventFilter(this);
        return true;
    }
    std::vector<std::pair<int, int>> Reads() const { return ReadsOfAlphas(m_rig.emu); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != PrivateMessageEvent::EventType())
            return false;
        const auto* message = static_cast<PrivateMessageEvent*>(event);
        if (message->msg != 0x8401 || message->wParam != kRefreshCodeTick)
            return false;
        m_heldReport = true;
        return true;
    }

private:
    FrameUdpRig& m_rig;
    QPointer<CListView> m_view;
    bool m_heldReport = false;
};

// Runs the frame's cancel command on the current row; all ticks " &ALL".
// False when the confirmation did not open.
bool CancelInView(FrameUdpRig& rig, bool all)
{
    if (!rig.frame->IsCommandAvailable(kCmdCancelChanges))
        return false;
    const ModalWatchScope watch(WhenModal([all](QWidget* window) {
        auto* confirm = qobject_cast<CDlgConfirmUndoChanges*>(window);
        ASSERT_NE(confirm, nullptr);
        confirm->AllItemsBox()->setChecked(all);
        confirm->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
    }));
    rig.frame->OnCommand(kCmdCancelChanges);
    return watch.Watch().Acted();
}

// Opens the row of port in the view's dialog, as Enter does, and types text
// as its alpha.
void EditPort(FrameUdpRig& rig, CZunListCtrl& list, int port, const char* text)
{
    list.setFocus();
    list.SelectOnly(list.FindRowByKey(port - 1));
    list.FocusRowByKey(port - 1);
    QApplication::processEvents();
    const ModalWatchScope watch(WhenModal([port, text](QWidget* window) {
        auto* dialog = qobject_cast<CDlgAlphaDescEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->ItemNumber(), port);
        CAlphaEdit* field = dialog->FieldEdit(0);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        dialog->DoneButton()->click();
    }));
    // The list passes Enter on once the key has been handled.
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(rig.PumpUntil([&] { return watch.Watch().Acted(); })) << "port " << port << "'s dialog opened";
    ASSERT_TRUE(rig.PumpUntil([&] { return AlphaOf(rig, port) == text; })) << port;
}

} // namespace

TEST(AlphasViewOnline, EditSendChangeInTheIntercomAndCancel)
{
    // The intercom's port alphas once changed there: the port alpha reads
    // (matrix, kind << 12 | first - 1, size << 12 | count) answer the last
    // port and one 4-character text per port; the changed ports answer the
    // prefix of the change with their number.
    std::atomic<const char*> intercomPrefix{nullptr};
    FrameUdpRig rig;
    ScriptedPrompt prompt;
    rig.emu.SetHandler(kAlphaRead, [&intercomPrefix](EmuSetupStore& store, const EmuFrame& request) {
        EmuAnswer answer = store.AnswerRead(request);
        const std::vector<uint8_t>& q = request.data;
        const char* prefix = intercomPrefix;
        if (!prefix || q.size() < 5 || q[0] != 0 || (q[1] >> 4) != 0 || (q[3] >> 4) != 0)
            return answer;
        const int first = (((q[1] & 0x0F) << 8) | q[2]) + 1;
        const int count = ((q[3] & 0x03) << 8) | q[4];
        if (first > kChangedPorts.back() || first + count <= kChangedPorts.front())
            return answer;
        answer.data = {0x00, uint8_t(first + count - 1)};
        for (int g = first; g < first + count; ++g) {
            char text[8];
            const bool changed = std::find(kChangedPorts.begin(), kChangedPorts.end(), g) != kChangedPorts.end();
            std::snprintf(text, sizeof text, "%.3s%d", changed ? prefix : "X00", g % 10);
            answer.data.insert(answer.data.end(), text, text + 4);
        }
        return answer;
    });
    ASSERT_TRUE(rig.Start());
    CurrentPreferences().general.PreviewChangesOnSend = false;
    rig.frame->show(); // a shown view keeps its refresh timer

    rig.frame->OpenView(12, 0);
    auto* view = qobject_cast<CAlphasView*>(rig.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();

    // Edit port 5's alpha in the dialog the row opens, then send it.
    EditPort(rig, list, kPort, "CAM5");
    rig.frame->OnSendChanges();
    ASSERT_TRUE(Holds(rig.emu, "CAM5"));

    // The intercom's alpha changes; the operator's pending edit is cancelled.
    intercomPrefix = "EMU";
    EditPort(rig, list, kPort, "LOC5");
    const int undo = rig.frame->UndoCount();
    ASSERT_GE(undo, 1);
    ASSERT_TRUE(rig.Online());
    {
        PeriodHeld cancelled(rig, *view);
        ASSERT_TRUE(cancelled.Start());
        ASSERT_TRUE(CancelInView(rig, false));
        ASSERT_TRUE(rig.PumpUntil([&] { return AlphaOf(rig, kPort) == "EMU5"; })) << "the intercom's value came back";
        EXPECT_EQ(rig.frame->UndoCount(), undo) << "the undo stack is kept";
        const auto reads = cancelled.Reads();
        EXPECT_FALSE(reads.empty());
        // The intercom answers a run of items from the one asked for; a read
        // of the whole kind starts at its first.
        for (const auto& [first, last] : reads)
            EXPECT_TRUE(first == kPort && kPort <= last) << first << "-" << last << ": only that item was read again";
    }
    // The row shows it with the view's next refresh cycle.
    ASSERT_TRUE(rig.PumpUntil([&] { return list.GetCellText(list.FindRowByKey(kPort - 1), 1) == "EMU5"; }));
    EXPECT_FALSE(rig.frame->IsCommandAvailable(kCmdCancelChanges)) << "nothing is pending on the row";

    // " &ALL": pending edits on several ports, the current row's among them;
    // every item is cleared and read again, and the undo stack is kept.
    intercomPrefix = "ICM";
    for (int port : kChangedPorts)
        EditPort(rig, list, port, (std::string("LC") + char('0' + port) + "X").c_str());
    ASSERT_TRUE(rig.Online());
    const int undoAll = rig.frame->UndoCount();
    ASSERT_GT(undoAll, undo);
    {
        PeriodHeld cancelled(rig, *view);
        ASSERT_TRUE(cancelled.Start());
        ASSERT_TRUE(CancelInView(rig, true)) << "the confirmation opened from the last edited row";
        for (int port : kChangedPorts) {
            SCOPED_TRACE(port);
            EXPECT_FALSE(IsPending(rig, port)) << "the change is cleared at once";
        }
        ASSERT_TRUE(rig.PumpUntil([&] {
            return std::all_of(kChangedPorts.begin(), kChangedPorts.end(), [&](int port) {
                return AlphaOf(rig, port) == "ICM" + std::to_string(port);
            });
        })) << "every changed port holds the intercom's value again";
        EXPECT_EQ(rig.frame->UndoCount(), undoAll) << "the undo stack is kept";
        // Every port of the kind was read, not only the changed ones.
        const int ports = list.GetRowCount();
        const auto everyPortRead = [&] {
            std::vector<bool> read(ports + 1, false);
            for (const auto& [first, last] : cancelled.Reads())
                for (int port = std::max(first, 1); port <= std::min(last, ports); ++port)
                    read[port] = true;
            return std::all_of(read.begin() + 1, read.end(), [](bool r) { return r; });
        };
        EXPECT_TRUE(rig.PumpUntil(everyPortRead))
            << "every item was read again: " << ::testing::PrintToString(cancelled.Reads()) << " of " << ports;
    }
    // Every row shows its value again once the reads are in.
    ASSERT_TRUE(rig.PumpUntil([&] {
        for (int port : kChangedPorts)
            if (list.GetCellText(list.FindRowByKey(port - 1), 1) != "ICM" + std::to_string(port))
                return false;
        return true;
    }));
}
