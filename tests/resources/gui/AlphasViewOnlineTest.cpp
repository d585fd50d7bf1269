// The alphas view ONLINE against the intercom emulator over UDP on
// 127.0.0.1: an alpha edited in the view's dialog and sent is held by the
// intercom; changed there and cancelled in the view, the intercom's value
// comes back with only that item read again, and the undo stack is kept;
// " &ALL" reads the whole kind again.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "../../shell/gui/FrameUdpRig.h"
#include "../../shell/gui/ModalHelper.h"
#include "ScriptedPrompt.h"
#include "icom/SystemAlpha.h"
#include "resources/gui/AlphasView.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kAlphaRead = 9;
constexpr int kAlphaWrite = 10;
constexpr int kPort = 5;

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

void CancelInView(FrameUdpRig& rig, bool all)
{
    WhenModal([all](QWidget* window) {
        auto* confirm = qobject_cast<CDlgConfirmUndoChanges*>(window);
        ASSERT_NE(confirm, nullptr);
        confirm->AllItemsBox()->setChecked(all);
        confirm->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
    });
    rig.frame->OnCommand(32875);
}

} // namespace

TEST(AlphasViewOnline, EditSendChangeInTheIntercomAndCancel)
{
    // Port 5's alpha as the intercom holds it once changed there: the port
    // alpha reads (matrix, kind << 12 | first - 1, size << 12 | count)
    // answer the last port and one 4-character text per port.
    std::atomic<bool> intercomChanged{false};
    FrameUdpRig rig;
    ScriptedPrompt prompt;
    rig.emu.SetHandler(kAlphaRead, [&intercomChanged](EmuSetupStore& store, const EmuFrame& request) {
        EmuAnswer answer = store.AnswerRead(request);
        const std::vector<uint8_t>& q = request.data;
        if (!intercomChanged || q.size() < 5 || q[0] != 0 || (q[1] >> 4) != 0 || (q[3] >> 4) != 0)
            return answer;
        const int first = (((q[1] & 0x0F) << 8) | q[2]) + 1;
        const int count = ((q[3] & 0x03) << 8) | q[4];
        if (first > kPort || first + count <= kPort)
            return answer;
        answer.data = {0x00, uint8_t(first + count - 1)};
        for (int g = first; g < first + count; ++g) {
            char text[8];
            std::snprintf(text, sizeof text, g == kPort ? "EMU%d" : "X%03d", g);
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
    list.setFocus();
    list.SelectOnly(list.FindRowByKey(4));
    list.FocusRowByKey(4);
    QApplication::processEvents();

    // Edit port 5's alpha in the dialog the row opens, then send it.
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<CDlgAlphaDescEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->ItemNumber(), 5);
        CAlphaEdit* field = dialog->FieldEdit(0);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "CAM5");
        dialog->DoneButton()->click();
    });
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.document.FindAlphaObject(0, 5, 0, 0)->GetText(4, 0) == "CAM5"; }));
    rig.frame->OnSendChanges();
    ASSERT_TRUE(Holds(rig.emu, "CAM5"));

    // The intercom's alpha changes; the operator's pending edit is cancelled.
    intercomChanged = true;
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<CDlgAlphaDescEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        CAlphaEdit* field = dialog->FieldEdit(0);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "LOC5");
        dialog->DoneButton()->click();
    });
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.document.FindAlphaObject(0, 5, 0, 0)->GetText(4, 0) == "LOC5"; }));
    const int undo = rig.frame->UndoCount();
    ASSERT_GE(undo, 1);
    ASSERT_TRUE(rig.Online());
    rig.emu.ClearReceived();
    CancelInView(rig, false);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.document.FindAlphaObject(0, 5, 0, 0)->GetText(4, 0) == "EMU5"; }))
        << "the intercom's value came back";
    EXPECT_EQ(rig.frame->UndoCount(), undo) << "the undo stack is kept";
    for (const auto& [first, last] : ReadsOfAlphas(rig.emu))
        EXPECT_TRUE(first <= kPort && kPort <= last) << first << "-" << last << ": only that item was read again";
    // The row shows it with the view's next refresh cycle.
    ASSERT_TRUE(rig.PumpUntil([&] { return list.GetCellText(list.FindRowByKey(4), 1) == "EMU5"; }));

    // " &ALL": every alpha of the kind is read again.
    ASSERT_TRUE(rig.Online());
    rig.emu.ClearReceived();
    CancelInView(rig, true);
    ASSERT_TRUE(rig.PumpUntil([&] {
        for (const auto& [first, last] : ReadsOfAlphas(rig.emu))
            if (last < kPort || first > kPort)
                return true;
        return false;
    })) << "ports away from port 5 were read too";
}
