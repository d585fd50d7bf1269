// The crosspoint, gain, trim and VOX views in the real frame in FILE mode:
// opened by their commands and keys, edited through their buttons and the
// frame's edit commands, with the user's rights and the undo they record,
// printed and pictured.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "EventPump.h"
#include "FakeRights.h"
#include "FrameIds.h"
#include "GainFrameRig.h"
#include "ListCells.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/XptGainTable.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/gui/ClipboardWatch.h"
#include "resources/XptFIMap.h"
#include "resources/gui/DlgXptInspectResults.h"
#include "resources/gui/TrimView.h"
#include "resources/gui/VolumeView.h"
#include "resources/gui/VoxView.h"
#include "resources/gui/XptTableView.h"
#include "shell/ClipboardFormats.h"
#include "shell/gui/DlgSelectVolumeType.h"
#include "shell/gui/MainFrame.h"
#include "ui/AcceleratorTable.h"
#include "ui/Context.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunRadioButton.h"
#include "ui/gui/ZunSpinner.h"

namespace {

constexpr int kCmdConfigureGains = 32881;

// Puts a block on the clipboard in the program's form (data, one zero byte),
// as another program does: the operator pastes once the program has learned
// what the clipboard holds, when it stopped changing.
void PutOnClipboard(int format, const std::vector<uint8_t>& block)
{
    auto* mime = new QMimeData;
    QByteArray bytes(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    bytes.append('\0');
    const QString type = ClipboardFormatMimeType(format);
    mime->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_TRUE(PumpEventsUntil([&type] { return ClipboardWatch::Instance().Holds(type); }));
}

} // namespace

TEST(FrameGainViews, CommandsAndKeysOpenTheBuiltViews)
{
    FileFrame f;
    EXPECT_EQ(AcceleratorCommand("F11"), kCmdXpt);
    EXPECT_EQ(AcceleratorCommand("Ctrl+F11"), kCmdVox);
    struct Case {
        int command;
        int viewKind;
        const char* title;
    };
    const Case cases[] = {
        {kCmdXpt, 16, "Crosspoint Status"},   {kCmdTrims, 21, "Input/Output Gains"},
        {kCmdXptGains, 23, "Crosspoint Gains"}, {kCmdPLGains, 24, "Party Line Gains"},
        {kCmdVox, 38, "Vox Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_TRUE(f.frame->IsCommandAvailable(c.command));
        f.frame->OnCommand(c.command);
        Pump();
        EXPECT_EQ(f.frame->CurrentViewKind(), c.viewKind);
        auto* view = qobject_cast<CZunFormView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(StringText(view->GetTitleStringId()), c.title);
    }
    // The keys go through the same route.
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F11);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), 16);
}

TEST(FrameGainViews, ForceInhibitReleaseFollowTheListsOrientation)
{
    FileFrame f;
    FakeRights rights;
    rights.RestrictItem(0, 4); // port 4: its rows in list 1 are locked
    f.Place(16).item = 7;
    auto* view = f.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->BrowsedItem(), 7);
    CZunListCtrl& talking = *view->TalkingList();
    CZunListCtrl& listening = *view->ListeningList();
    EXPECT_EQ(talking.GetRowCount(), kPorts);
    EXPECT_EQ(listening.GetRowCount(), kPorts);
    EXPECT_EQ(ListCell(talking, 3, 2), "-") << "nothing is known closed in FILE mode";

    // List 1: port 7 talks to port 3.
    view->ActivateList1678();
    SelectPorts(talking, {3, 4});
    const int undoBefore = f.frame->UndoCount();
    view->Button(CXptTableView::kForce)->click();
    EXPECT_TRUE(f.doc.IsXptForced(3, 7));
    EXPECT_FALSE(f.doc.IsXptForced(4, 7)) << "the locked row is skipped";
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    EXPECT_EQ(ListCell(talking, 3, 3), "F");
    EXPECT_EQ(ListMarkerAt(talking, 3, 0), 4) << "pending";
    EXPECT_EQ(ListMarkerAt(talking, 4, 0), 8) << "locked";

    // List 0: port 7 listens to port 3.
    view->ActivateList1679();
    SelectPorts(listening, {3});
    view->Button(CXptTableView::kInhibit)->click();
    EXPECT_TRUE(f.doc.IsXptInhibited(7, 3));
    EXPECT_FALSE(f.doc.IsXptInhibited(3, 7));
    EXPECT_EQ(ListCell(listening, 3, 3), "I");

    // The browsed port's own crosspoint shows in both lists.
    SelectPorts(listening, {7});
    view->Button(CXptTableView::kForce)->click();
    EXPECT_EQ(ListCell(talking, 7, 3), "F");
    SelectPorts(listening, {7});
    view->Button(CXptTableView::kRelease)->click();
    EXPECT_EQ(ListCell(talking, 7, 3), "-");

    // A selection of locked rows only changes nothing and records nothing.
    view->ActivateList1678();
    SelectPorts(talking, {4});
    const int undoLocked = f.frame->UndoCount();
    view->Button(CXptTableView::kForce)->click();
    EXPECT_EQ(f.frame->UndoCount(), undoLocked);

    // Undo puts the forces back as they were.
    view->ActivateList1678();
    f.frame->Undo();
    Pump();

    // The frame asks whether there is anything to cancel: always.
    EXPECT_EQ(SendToWidget(view, ListViewMsg::kHasChanges, 0, 0), 1);

    SaveScreenshot(*f.frame, QStringLiteral("xpt-table-view"));
}

TEST(FrameGainViews, XptPasteRecordsBothHalvesUnderOneUndo)
{
    FileFrame f;
    FakeRights rights;
    f.Place(16).item = 7;
    auto* view = f.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(view, nullptr);
    // The block: port 7 forces output 2 (first half), input 5 inhibits into
    // port 7 (second half).
    std::vector<uint8_t> block(CXptTableView::kCopySize, 0);
    block[0] = 0x02;                      // element 2 forced
    block[260 + 128] = 0x10;              // element 5 inhibited
    const int format = RegisterClipboardFormats().IdOf("Intercom Force/Inhibit Map");

    // Without the right: nothing changes, but the undo entry is recorded.
    rights.Withhold("Port.XPT.Force.Inhibit");
    PutOnClipboard(format, block);
    const int undoBefore = f.frame->UndoCount();
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_FALSE(f.doc.IsXptForced(2, 7));
    EXPECT_FALSE(f.doc.IsXptInhibited(7, 5));
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);

    // A user barred from the browsed port changes neither half.
    rights.Grant("Port.XPT.Force.Inhibit");
    rights.RestrictItem(0, 7);
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_FALSE(f.doc.IsXptForced(2, 7));
    EXPECT_FALSE(f.doc.IsXptInhibited(7, 5)) << "the second half ends at the barred port";

    FakeRights all;
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_TRUE(f.doc.IsXptForced(2, 7));
    EXPECT_TRUE(f.doc.IsXptInhibited(7, 5));
    EXPECT_EQ(f.frame->UndoPrompt(false).find("Undo Paste") != std::string::npos, true) << f.frame->UndoPrompt(false);

    // Copy gives the same two halves back.
    f.frame->OnCommand(57634);
    const QByteArray copied = QGuiApplication::clipboard()->mimeData()->data(ClipboardFormatMimeType(format));
    ASSERT_GE(copied.size(), 520);
    EXPECT_EQ(uint8_t(copied[0]) & 0x02, 0x02);
    EXPECT_EQ(uint8_t(copied[260 + 128]) & 0x10, 0x10);

    // One undo takes both halves back.
    f.frame->Undo();
    Pump();
    EXPECT_FALSE(f.doc.IsXptForced(2, 7));
    EXPECT_FALSE(f.doc.IsXptInhibited(7, 5));
}

TEST(FrameGainViews, XptCancelClearsTheBrowsedPortsMarks)
{
    FileFrame f;
    f.Place(16).item = 7;
    auto* view = f.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(view, nullptr);
    f.doc.GetXptMapOfInput(7)->SetForced(3, 1);  // 7 -> 3
    f.doc.GetXptMapOfInput(5)->SetForced(7, 1);  // 5 -> 7
    f.doc.GetXptMapOfInput(5)->SetForced(9, 1);  // 5 -> 9, not about port 7
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<CDlgConfirmUndoChanges*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->MessageLabel()->text().contains("force/inhibit data"));
        dialog->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
    });
    EXPECT_EQ(SendToWidget(view, ListViewMsg::kCancelChanges, 0, 0), 1);
    EXPECT_FALSE(f.doc.IsXptChanged(3, 7));
    EXPECT_FALSE(f.doc.IsXptChanged(7, 5));
    EXPECT_TRUE(f.doc.IsXptChanged(9, 5));
    EXPECT_TRUE(f.doc.IsXptForced(3, 7)) << "the marks go, the settings stay until the intercom reports";
}

TEST(FrameGainViews, XptTablePrintsBothListsOnOnePage)
{
    FileFrame f;
    f.Place(16).item = 2;
    auto* view = f.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(view, nullptr);
    f.doc.GetXptMapOfInput(2)->SetForced(5, 1);
    view->OnUpdate(1, 0);
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File("xpt.pdf")));
    printer.setPageOrientation(QPageLayout::Landscape);
    EXPECT_EQ(view->PrintReport(printer), 1);
    QFile pdf(QString::fromStdString(dir.File("xpt.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_GT(pdf.size(), 1000);
    QPrinter screen(QPrinter::ScreenResolution);
    screen.setPageOrientation(QPageLayout::Landscape);
    const QImage page = view->RenderReportPage(screen, 1);
    const QString dirName = qEnvironmentVariable("MEROEDIT_SCREENSHOT_DIR", QDir::currentPath() + "/screenshots");
    QDir().mkpath(dirName);
    EXPECT_TRUE(page.save(dirName + "/xpt-table-print.png"));
    // Ink on both halves of the page: the second list stands right of the first.
    auto inkIn = [&page](int x0, int x1) {
        for (int y = page.height() / 4; y < page.height() / 2; ++y)
            for (int x = x0; x < x1; ++x)
                if (page.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(page.width() / 10, page.width() / 3));
    EXPECT_TRUE(inkIn(page.width() / 3 + 10, page.width() * 2 / 3));
}

TEST(FrameGainViews, ConfigureGainsChoosesTheView)
{
    struct Case {
        const char* name;
        bool cap3;
        int partyLines;
        bool showTrims;
        int restrict;   // a command restricted for the user, 0 for none
        int pick;       // the choice clicked, -1: none (OK on the preset)
        bool dialog;    // the choice is asked
        int viewKind;   // the view shown after
    };
    const Case cases[] = {
        {"no capability", false, 8, false, 0, -1, false, 17},
        {"no party lines", true, 0, false, 0, -1, false, 23},
        {"party lines", true, 8, false, 0, 1, true, 24},
        {"trims offered", true, 8, true, 0, 2, true, 21},
        {"restricted choice refused", true, 8, false, kCmdPLGains, 1, true, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFrame f(c.cap3 ? std::initializer_list<int>{3} : std::initializer_list<int>{}, c.partyLines);
        FakeRights rights;
        if (c.restrict)
            rights.RestrictCommand(c.restrict);
        CurrentPreferences().advanced.ShowTrimsOnVolumeSelect = c.showTrims;
        f.frame->SwitchView(0, 17);
        bool asked = false;
        int templateId = 0;
        bool trimsVisible = false;
        bool titleWhole = false;
        if (c.dialog)
            WhenModal([&](QWidget* window) {
                auto* dialog = qobject_cast<CDlgSelectVolumeType*>(window);
                ASSERT_NE(dialog, nullptr);
                asked = true;
                templateId = dialog->TemplateId();
                trimsVisible = !dialog->ChoiceButton(2)->isHidden();
                // Wide enough for the title bar to show "Select Gain Type".
                titleWhole = dialog->width() >= TitleBarWidth(*dialog);
                if (c.pick >= 0)
                    dialog->ChoiceButton(c.pick)->SetCheck(1);
                dialog->OkButton()->click();
                if (dialog->isVisible()) // OK refused: the dialog stays
                    dialog->reject();
            });
        f.frame->OnCommand(kCmdConfigureGains);
        Pump();
        EXPECT_EQ(asked, c.dialog);
        if (c.dialog) {
            EXPECT_EQ(templateId, c.showTrims ? 330 : 256);
            EXPECT_EQ(trimsVisible, c.showTrims);
            EXPECT_TRUE(titleWhole);
        }
        EXPECT_EQ(f.frame->CurrentViewKind(), c.viewKind);
    }

    // The last choice is preselected.
    FileFrame f;
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<CDlgSelectVolumeType*>(window);
        dialog->ChoiceButton(1)->SetCheck(1);
        dialog->OkButton()->click();
    });
    f.frame->OnCommand(kCmdConfigureGains);
    Pump();
    EXPECT_EQ(f.frame->LastGainTypeChoice(), 1);
    int preset = -1;
    WhenModal([&preset](QWidget* window) {
        auto* dialog = qobject_cast<CDlgSelectVolumeType*>(window);
        for (int i = 0; i < 3; ++i)
            if (dialog->ChoiceButton(i)->GetCheck())
                preset = i;
        dialog->reject();
    });
    f.frame->OnCommand(kCmdConfigureGains);
    Pump();
    EXPECT_EQ(preset, 1);

    // A double click on a choice takes it at once.
    WhenModal([](QWidget* window) {
        auto* dialog = qobject_cast<CDlgSelectVolumeType*>(window);
        QWidget* choice = dialog->ChoiceButton(0);
        const QPointF at(4, 4);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, choice->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(choice, &click);
        Pump();
        if (dialog->isVisible())
            dialog->reject();
    });
    f.frame->OnCommand(kCmdConfigureGains);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), 23);
    EXPECT_EQ(f.frame->LastGainTypeChoice(), 0);
}

TEST(FrameGainViews, PortGainViews)
{
    FileFrame f;
    FakeRights rights;
    f.Place(23).item = 2;
    auto* view = f.Open<CPortVolView>(kCmdXptGains);
    ASSERT_NE(view, nullptr);
    const int unity = CXptGainTable::Current().unityIndex;
    ASSERT_NE(unity, CXptGainTable::kNoIndex);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(list.GetRowCount(), kPorts);

    // Colours around unity: a lower index is louder.
    f.doc.SetXptGain(2, unity - 1, 5, 1);
    f.doc.SetXptGain(2, unity + 1, 6, 1);
    view->OnUpdate(1, 0);
    EXPECT_EQ(ListMarkerAt(list, 5, 2), 1);
    EXPECT_EQ(ListMarkerAt(list, 6, 2), 2);
    EXPECT_EQ(ListMarkerAt(list, 7, 2), 0);

    // The spinner ends hold: the loudest stays loudest, the last index stays.
    const CIntercom& icom = CIntercom::Current();
    f.doc.SetXptGain(2, icom.minCrosspointLevel, 8, 1);
    f.doc.SetXptGain(2, icom.maxCrosspointLevel, 9, 1);
    view->OnUpdate(1, 0);
    SelectPorts(list, {8});
    QTest::mousePress(view->Spinner(CVolumeView::kSpinner1), Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseRelease(view->Spinner(CVolumeView::kSpinner1), Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(f.doc.GetXptGain(2, 8), icom.minCrosspointLevel);
    SelectPorts(list, {9});
    const int h = view->Spinner(CVolumeView::kSpinner1)->height();
    QTest::mousePress(view->Spinner(CVolumeView::kSpinner1), Qt::LeftButton, {}, QPoint(5, h - 3));
    QTest::mouseRelease(view->Spinner(CVolumeView::kSpinner1), Qt::LeftButton, {}, QPoint(5, h - 3));
    EXPECT_EQ(f.doc.GetXptGain(2, 9), icom.maxCrosspointLevel);
    SelectPorts(list, {7});
    QTest::mousePress(view->Spinner(CVolumeView::kSpinner1), Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseRelease(view->Spinner(CVolumeView::kSpinner1), Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(f.doc.GetXptGain(2, 7), unity - 1) << "the upper half is louder";

    // The filter is shared with the party line view.
    QTest::mouseClick(view->NonUnityBox(), Qt::LeftButton, {}, QPoint(4, 4));
    Pump();
    EXPECT_LT(list.GetRowCount(), kPorts);
    EXPECT_LT(list.FindRowByKey(10 - 1), 0) << "a unity row is hidden";
    SaveScreenshot(*f.frame, QStringLiteral("xpt-gains-view"));
    f.Place(24).item = 2;
    auto* pl = f.Open<CPortVolView>(kCmdPLGains);
    ASSERT_NE(pl, nullptr);
    EXPECT_TRUE(pl->ShowsNonUnityOnly());
    EXPECT_EQ(pl->TheList()->GetColumnHeading(0), "PL");
    EXPECT_EQ(pl->TheList()->GetRowCount(), 0) << "every party line gain is at unity";
    QTest::mouseClick(pl->NonUnityBox(), Qt::LeftButton, {}, QPoint(4, 4));
    Pump();
    EXPECT_EQ(pl->TheList()->GetRowCount(), 8);

    // The item-change test: the view shows another kind than its place.
    struct Case {
        int placeKind;
        bool changed;
    };
    for (const Case& c : {Case{39, false}, Case{38, true}}) {
        f.Place(24).kind = c.placeKind;
        EXPECT_EQ(pl->HasItemChanged(), c.changed) << c.placeKind;
    }
    f.Place(24).kind = 39;

    // Reset over locked rows: a barred browsed port locks every row.
    view = f.Open<CPortVolView>(kCmdXptGains);
    ASSERT_NE(view, nullptr);
    rights.RestrictItem(0, 2);
    SelectPorts(*view->TheList(), {5, 6});
    const int undoBefore = f.frame->UndoCount();
    view->Button(CVolumeView::kResetFirst)->click();
    EXPECT_EQ(f.frame->UndoCount(), undoBefore);
    EXPECT_EQ(f.doc.GetXptGain(2, 5), unity - 1);
}

TEST(FrameGainViews, TrimTextsAndRealTimeBox)
{
    FileFrame f({3, 42});
    ScriptedPrompt prompt;
    for (int port : {1, 2, 3})
        f.doc.SetTrimIn(port, 192, 0, 0);
    f.doc.SetTrimIn(1, 200, 0, 0);
    f.doc.SetTrimIn(2, 180, 0, 0);
    auto* view = f.Open<CTrimView>(kCmdTrims);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(ListCell(list, 1, 2), " +4.0 dB");
    EXPECT_EQ(ListMarkerAt(list, 1, 2), 1);
    EXPECT_EQ(ListCell(list, 2, 2), " -6.0 dB");
    EXPECT_EQ(ListMarkerAt(list, 2, 2), 2);
    EXPECT_EQ(ListCell(list, 3, 2), " +0.0 dB");
    // FILE mode: the box is there but cannot be used.
    EXPECT_FALSE(view->RealTimeBox()->isHidden());
    EXPECT_FALSE(view->RealTimeBox()->isEnabled());

    // Set from the combo entry +2.0 dB: unity + 4, pending, one undo entry.
    const int index = view->LevelCombo()->FindItemByData(196);
    view->LevelCombo()->setCurrentIndex(index);
    EXPECT_EQ(view->LevelCombo()->currentText(), " +2.0 dB");
    SelectPorts(list, {3});
    const int undoBefore = f.frame->UndoCount();
    view->Button(CVolumeView::kSetFirst)->click();
    EXPECT_EQ(f.doc.GetTrimIn(3), 196);
    EXPECT_TRUE(f.doc.IsTrimModified(3));
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 1);
    // The upper spinner half at "MaxTrim" holds.
    f.doc.SetTrimOut(4, CIntercom::Current().maxTrim, 0, 0);
    view->OnUpdate(1, 0);
    SelectPorts(list, {4});
    QTest::mousePress(view->Spinner(CVolumeView::kSpinner2), Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseRelease(view->Spinner(CVolumeView::kSpinner2), Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(f.doc.GetTrimOut(4), CIntercom::Current().maxTrim);
    SaveScreenshot(*f.frame, QStringLiteral("trim-view"));

    // Reset over a selection with a locked row: the other rows are reset,
    // under one undo entry.
    {
        FakeRights rights;
        rights.RestrictItem(0, 1);
        view->OnUpdate(1, 0);
        SelectPorts(list, {1, 2});
        const int undoReset = f.frame->UndoCount();
        view->Button(CVolumeView::kResetFirst)->click();
        EXPECT_EQ(f.doc.GetTrimIn(1), 200);
        EXPECT_EQ(f.doc.GetTrimIn(2), 192);
        EXPECT_EQ(f.frame->UndoCount(), undoReset + 1);
        EXPECT_EQ(ListMarkerAt(list, 1, 0), 8);
    }

    // Turning real-time changes on with changes pending asks once: Cancel
    // turns it off again, No keeps the changes, Yes drops them.
    struct Case {
        int answer;
        bool realTime;
        bool pendingAfter;
    };
    for (const Case& c : {Case{AnswerCancel, false, true}, Case{AnswerNo, true, true}, Case{AnswerYes, true, false}}) {
        SCOPED_TRACE(c.answer);
        CTrimView::RealTimeFlag() = false;
        view->RealTimeBox()->SetCheck(1);
        prompt.asked.clear();
        prompt.Answer(c.answer);
        f.frame->OnCommand(CTrimView::kRealTime);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_NE(prompt.asked[0].text.find("Do you wish to abort these changes?"), std::string::npos);
        EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::YesNoCancel);
        EXPECT_EQ(CTrimView::RealTimeFlag(), c.realTime);
        EXPECT_EQ(view->RealTimeBox()->GetCheck() != 0, c.realTime);
        EXPECT_EQ(f.doc.IsTrimModified(3) != 0, c.pendingAfter);
    }
    CTrimView::RealTimeFlag() = false;
}

// The gain and trim views show their long negative levels whole at each
// font size the View menu offers, chosen one after the other as the
// operator does: each choice shows the view again with the widths the last
// size left.
TEST(FrameGainViews, LevelsShowWholeAtEveryFontSize)
{
    struct Case {
        const char* name;
        int command;
        int place; // the view kind whose place names the browsed port, or -1
    };
    const Case cases[] = {
        {"crosspoint gains", kCmdXptGains, 23},
        {"party line gains", kCmdPLGains, 24},
        {"trims", kCmdTrims, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFrame f;
        CurrentPreferences().advanced.ShowAbsoluteTrims = false;
        const CIntercom& icom = CIntercom::Current();
        const int quietest = icom.maxCrosspointLevel - 1; // the last level above Mute
        for (int port = 1; port <= 3; ++port) {
            f.doc.SetXptGain(2, quietest, port, 1); // into output 2
            f.doc.SetPartyLineGain(2, quietest, port, 1); // party lines 1 to 3
            f.doc.SetTrimIn(port, icom.unityInputTrim - 145, 0, 0);  // -72.5 dB
            f.doc.SetTrimOut(port, icom.unityOutputTrim - 145, 0, 0); // -72.5 dB
        }
        if (c.place >= 0)
            f.Place(c.place).item = 2;
        f.frame->OnCommand(c.command);
        Pump();
        for (const MenuFontSize& size : kMenuFontSizes) {
            SCOPED_TRACE(size.points);
            CZunListCtrl* list = ListAtMenuFontSize<CVolumeView>(*f.frame, size);
            ASSERT_NE(list, nullptr);
            ASSERT_GT(list->GetRowCount(), 0);
            EXPECT_EQ(CellsCutShort(*list), "");
        }
    }
}

TEST(FrameGainViews, TrimUnitiesFollowTheAbsolutePreference)
{
    struct Case {
        bool absolute;
        int unityIn;
        int raw;
        const char* text;
    };
    const Case cases[] = {{true, 196, 200, " +4.0 dB"}, {false, 196, 196, " +0.0 dB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.absolute);
        FileFrame f({3});
        CIntercom::Current().unityInputTrim = uint8_t(c.unityIn);
        CurrentPreferences().advanced.ShowAbsoluteTrims = c.absolute;
        f.doc.SetTrimIn(1, c.raw, 0, 0);
        auto* view = f.Open<CTrimView>(kCmdTrims);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(ListCell(*view->TheList(), 1, 2), c.text);
        EXPECT_EQ(view->FirstUnity(), c.absolute ? 192 : c.unityIn);
        // Without capability 42 the box is gone and real-time is off.
        EXPECT_TRUE(view->RealTimeBox()->isHidden());
        EXPECT_FALSE(CTrimView::RealTimeFlag());
        // The combo counts from the family's unity either way.
        EXPECT_EQ(view->LevelCombo()->ItemValue(view->LevelCombo()->currentIndex()), 192);
    }
}

TEST(FrameGainViews, VoxTextsAndClamps)
{
    FileFrame f({3, 83});
    auto* view = f.Open<CVoxView>(kCmdVox);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(list.GetColumnCount(), 7);
    EXPECT_EQ(ListCell(list, 1, 4), "-30.0 dB");
    EXPECT_EQ(ListCell(list, 1, 5), "0.5 s");
    EXPECT_EQ(ListCell(list, 1, 2), "-") << "supported only known ONLINE";
    EXPECT_EQ(view->ValueText(CVoxView::kThresholdText)->text(), "-30.0 dB");

    // The slider cannot choose a hold time under 0.2 s.
    view->Slider(CVoxView::kHoldSlider)->setValue(1);
    EXPECT_EQ(view->Slider(CVoxView::kHoldSlider)->value(), 2);
    view->Slider(CVoxView::kHoldSlider)->setValue(125);
    EXPECT_EQ(view->ValueText(CVoxView::kHoldText)->text(), "12.5 s");

    // Set the hold time of port 1 to 12.5 s, then the spinner's upper half holds.
    SelectPorts(list, {1});
    view->Button(CVoxView::kHoldSet)->click();
    EXPECT_EQ(f.doc.GetVoxHoldTime(1), 125);
    EXPECT_EQ(ListCell(list, 1, 5), "12.5 s");
    QTest::mousePress(view->Spinner(CVoxView::kHoldSpinner), Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseRelease(view->Spinner(CVoxView::kHoldSpinner), Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(f.doc.GetVoxHoldTime(1), 125);
    // The threshold's lower half at 3 holds.
    view->Slider(CVoxView::kThresholdSlider)->setValue(3);
    view->Button(CVoxView::kThresholdSet)->click();
    const int h = view->Spinner(CVoxView::kThresholdSpinner)->height();
    QTest::mousePress(view->Spinner(CVoxView::kThresholdSpinner), Qt::LeftButton, {}, QPoint(5, h - 3));
    QTest::mouseRelease(view->Spinner(CVoxView::kThresholdSpinner), Qt::LeftButton, {}, QPoint(5, h - 3));
    EXPECT_EQ(f.doc.GetVoxThreshold(1), 3);
    EXPECT_TRUE(f.doc.IsVoxModified(1));

    // Enable, and the "Show Enabled Only" filter.
    SelectPorts(list, {2});
    view->Button(CVoxView::kEnable)->click();
    EXPECT_EQ(f.doc.GetVoxEnabled(2), 1);
    EXPECT_EQ(ListCell(list, 2, 3), "Yes");
    // A port whose VOX the intercom's logic enables stays listed with only
    // the enabled ones shown.
    f.doc.m_voxActivity1.SetAt(3 - 1, true);
    QTest::mouseClick(view->EnabledOnlyBox(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(CVoxView::EnabledOnlyFlag());
    EXPECT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(ListCell(list, 3, 3), "UPL");
    EXPECT_EQ(ListCell(list, 2, 3), "Yes");
    SaveScreenshot(*f.frame, QStringLiteral("vox-view"));
    QTest::mouseClick(view->EnabledOnlyBox(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(CVoxView::EnabledOnlyFlag());
}

TEST(FrameGainViews, DemoInspectionOfAForcedCrosspoint)
{
    FileFrame f;
    CurrentPreferences().advanced.AllowXptInspectInFileMode = true;
    CDlgXptInspectResults::SetManualTicksForTests(true);
    CDlgXptInspectResults::SetRandomForTests([] { return 0; });
    f.doc.GetXptMapOfInput(7)->SetForced(3, 1);
    f.Place(16).item = 7;
    auto* view = f.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->Button(CXptTableView::kInspect)->isHidden());
    view->ActivateList1678();
    SelectPorts(*view->TalkingList(), {3});
    std::vector<std::string> rows;
    QString details;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgXptInspectResults*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->Tick();
        details = dialog->DetailsText();
        for (int row = 0; row < dialog->List()->GetRowCount(); ++row)
            rows.push_back(dialog->List()->GetCellText(row, 0) + "|" + dialog->List()->GetCellText(row, 1));
        dialog->reject();
    });
    view->Button(CXptTableView::kInspect)->click();
    CDlgXptInspectResults::SetManualTicksForTests(false);
    CDlgXptInspectResults::SetRandomForTests({});
    EXPECT_EQ(details, "Crosspoint Details: Input 7 - Output 3 [DEMO]");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Crosspoint Status:|CLOSED");
    EXPECT_EQ(rows.back(), "Crosspoint is forced|");
}
