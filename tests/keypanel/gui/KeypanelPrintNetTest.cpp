// Printing from the keypanel view ONLINE against the intercom emulator over
// a pseudo-terminal: the chosen ports' keys are read again under the
// progress window before the print dialog; cancelling that window drops
// every read still asked for, prints nothing and keeps no option.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <set>
#include <vector>

#include "../../shell/gui/FrameFileScript.h"
#include "../../shell/gui/FrameNetFixture.h"
#include "../../shell/gui/FrameIds.h"
#include "PdfReadBack.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "comm/MsgCatalogue.h"
#include "comm/RequestMgr.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/DlgPrintOptions.h"
#include "keypanel/gui/KeypanelView.h"
#include "shell/gui/DlgSaveAsOnlineProgress.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

// Runs the print command twice on one connected rig, with the same two ports chosen. In the first
// round the emulator delays its answers, so that the progress window can be cancelled while reads
// are pending; in the second the delay is gone and the command goes on to the print dialog. The
// request managers tell what is still pending, the emulator's record tells what was asked for, and
// the PDF file tells whether anything was printed. The faults must be in place before the first
// command and gone before the second.
constexpr int kCapKeyPages = 35;
constexpr int kSlotKeys = 11; // 11 + setup page with setup page reads

// Answers the options dialog: designation strips of two ports.
void ChooseStripsOf(CDlgPrintOptions& dialog, std::initializer_list<int> ports)
{
    dialog.StripsRadio()->click();
    CZunListCtrl* list = dialog.List();
    QItemSelection rows;
    for (int port : ports) {
        // The list's row keys count from 0, so port 5 is looked up under key 4.
        const int row = list->FindRowByKey(port - 1);
        rows.select(list->model()->index(row, 0), list->model()->index(row, 1));
    }
    list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dialog.OkButton()->click();
}

// The 0-based ports the emulator received key reads for.
std::set<int> KeyReadPorts(const IntercomEmulator& emu)
{
    std::set<int> ports;
    // Either message may carry the key reads, so both are searched. The port is the first two data
    // bytes, high byte first: 0 and 4 give port index 4, which is port 5. Shorter frames are
    // skipped because they hold no full port number.
    for (int code : {MsgCode::QueryKeyAssignments, MsgCode::QueryPageKeyAssignments})
        for (const EmuFrame& f : emu.ReceivedFrames(code))
            if (f.data.size() >= 2)
                ports.insert((f.data[0] << 8) | f.data[1]);
    return ports;
}

} // namespace

TEST(KeypanelPrintOnline, TheChosenPortsAreReadAgainAndCancelDropsTheReads)
{
    KeypanelShared() = KeypanelViewShared();
    FrameNetRig rig;
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Online());
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->Comm()->HasPendingUploadRequests(); }));
    rig.frame->show();
    rig.frame->OnCommand(kCmdKeypanels);
    CKeypanelView* view = nullptr;
    // The view is made by the deferred switch, so its pointer is fetched anew on each pass.
    // Waiting until the refresh is armed keeps the view's own first reads from being taken for
    // those of the print command.
    ASSERT_TRUE(rig.PumpUntil([&] {
        view = qobject_cast<CKeypanelView*>(rig.frame->ActiveView());
        return !rig.frame->IsViewSwitchDeferred() && view && view->IsRefreshArmed();
    }));
    CMEROComm* comm = rig.frame->Comm();
    const CIntercom& icom = CIntercom::Current();
    // The key read managers of the ports: one per setup page, or the one.
    std::vector<CRequestMgr*> keyReads;
    // With this capability each setup page has a manager of its own in consecutive slots, so four
    // pages use slots 11 to 14; otherwise slot 11 alone serves the reads.
    if (icom.HasCapability(kCapKeyPages))
        for (int p = 0; p < icom.pagesPerPort; ++p)
            keyReads.push_back(comm->GetManager(kSlotKeys + p));
    else
        keyReads.push_back(comm->GetManager(kSlotKeys));
    // Items are port indexes from 0, so the calls with 4 and 5 below ask about ports 5 and 6. A
    // read pending in any one manager is enough.
    const auto pendingFor = [&](uint32_t item) {
        for (CRequestMgr* m : keyReads)
            if (m && m->IsPending(item))
                return true;
        return false;
    };
    TempDir out;
    // This is the one printer the program prints with, so the output file set here is where the
    // command's printout goes.
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out.File("strips.pdf")));

    // The intercom answers the key reads slowly: cancel while they run.
    for (int code : {MsgCode::QueryKeyAssignments, MsgCode::QueryPageKeyAssignments})
        rig.emu.AddFault(EmuFault(EmuFaultKind::Delay, code).Count(1000).Delay(std::chrono::milliseconds(600)));
    bool progressSeen = false, pendingBeforeCancel = false;
    {
        ModalScript script;
        script.Accept<CDlgPrintOptions>([](CDlgPrintOptions& d) { ChooseStripsOf(d, {5, 6}); });
        script.Then([&](QWidget* w) {
            auto* progress = qobject_cast<CDlgSaveAsOnlineProgress*>(w);
            if (!progress)
                return false;
            progressSeen = true;
            // The state is taken before reject, because the cancel itself drops the reads and
            // would leave nothing to see.
            pendingBeforeCancel = pendingFor(4) || pendingFor(5);
            progress->reject();
            return true;
        });
        rig.frame->OnCommand(kCmdPrintReport);
        ASSERT_TRUE(rig.PumpUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    }
    ASSERT_TRUE(progressSeen);
    EXPECT_TRUE(pendingBeforeCancel) << "the reads were still asked for when cancelled";
    EXPECT_FALSE(pendingFor(4) || pendingFor(5)) << "cancel drops every read still asked for";
    EXPECT_FALSE(comm->IsUploadOrProgress());
    EXPECT_FALSE(view->PrintsStrips()) << "the options chosen are not kept";
    EXPECT_EQ(view->PrintPorts(), (std::vector<int>{5, 6})) << "the port list the dialog wrote stays";
    // The reader gives -1 pages when there is no PDF to read, so this also proves that the file
    // was not begun.
    EXPECT_EQ(ReadPdf(printer.outputFileName()).pages, -1) << "nothing printed";

    // Answered in time: the reads run to their end, then the print dialog.
    rig.emu.ClearFaults();
    // The view must have finished its own refresh before the record is cleared, or those late
    // reads could pass for the print command's.
    ASSERT_TRUE(rig.PumpUntil([&] { return view->IsRefreshArmed(); }));
    rig.emu.ClearReceived();
    bool printAsked = false;
    {
        ModalScript script;
        script.Accept<CDlgPrintOptions>([](CDlgPrintOptions& d) { ChooseStripsOf(d, {5, 6}); });
        script.Then([&](QWidget* w) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            if (!dialog)
                return false;
            printAsked = true;
            // Checked while the print dialog is opening, since after the printout it would no
            // longer show that the reads came first.
            EXPECT_FALSE(pendingFor(4) || pendingFor(5)) << "every read answered before the print dialog";
            dialog->accept();
            return true;
        });
        rig.frame->OnCommand(kCmdPrintReport);
        ASSERT_TRUE(rig.PumpUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    }
    EXPECT_TRUE(printAsked);
    const std::set<int> asked = KeyReadPorts(rig.emu);
    EXPECT_TRUE(asked.count(4) && asked.count(5)) << "ports 5 and 6 read again";
    EXPECT_TRUE(view->PrintsStrips());
    EXPECT_EQ(ReadPdf(printer.outputFileName()).pages, view->PrintPageCount());
    // The printer outlives this test, and a file name left in it would send a later printout into
    // the temporary folder.
    printer.setOutputFileName(QString());
}
