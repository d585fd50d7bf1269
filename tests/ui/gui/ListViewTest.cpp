// The list-view base over a port list of the real document: refresh of
// marked rows, clipboard and paste special, scroll flags, related views,
// cancel changes and the printed report.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "ControlTestSupport.h"
#include "ListViewTestSupport.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "platform/WindowMessages.h"
#include "ui/ControlMessages.h"
#include "ui/gui/DlgPasteScroll.h"
#include "KindListViews.h"
#include "icom/ItemKind.h"
#include "resources/IFB.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunCheckBox.h"

using namespace listtest;

namespace {

// Changes a port's local scroll flag behind the view's back, as a reply would.
void SetLocal(CMEROeditDoc& doc, int port, bool on)
{
    CResSpec spec;
    spec.kind = 0;
    spec.number = port;
    // The last argument is 0 here. The cancel test passes 1 instead when it needs a pending change
    // that can be cancelled.
    doc.SetLocalScrollFlag(spec, on ? 1 : 0, 0);
}

// The report page as a picture, beside the widget screenshots.
QString SaveScreenshotImage(const QImage& image, const QString& name)
{
    // The variable chooses the folder. Without it the pictures go to "screenshots" under the
    // working directory.
    QString dir = qEnvironmentVariable("MEROEDIT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/screenshots");
    // Creates missing parent folders too and does no harm if the folder exists.
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // An empty string reports a failed save, which the caller checks for.
    return image.save(path) ? path : QString();
}

} // namespace

class ListViewTest : public ListViewFixture {};

TEST_F(ListViewTest, RefreshRebuildsOnlyMarkedRows)
{
    auto view = OpenView();
    CZunListCtrl& list = *view->TheList();
    ASSERT_EQ(list.GetRowCount(), 10);
    // The spies are attached after the view has loaded, so the first fill is not counted.
    QSignalSpy refreshed(view.get(), &CListView::rowRefreshed);
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);

    // Inverts the current flag, so row 5 really differs from what the list shows.
    SetLocal(doc, 5, !doc.IsScrollFlagSet(Port(5), 1));
    // Message 1028 only marks the row of port 5. The rebuild comes with the 1025 tick two lines
    // below, which handles all marked rows together.
    view->OnPrivateMessage(Msg::Refresh, 1028, 5);
    view->OnPrivateMessage(Msg::Refresh, 1028, 11); // past the count: ignored
    view->OnPrivateMessage(Msg::Refresh, 1025, 0);
    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_EQ(refreshed.at(0).at(0).toInt(), 5);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the port number 5, while the list looks rows up by the zero-based key 4.
    const int row5 = list.FindRowByKey(4);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), row5);
    EXPECT_EQ(list.GetCellText(row5, 2), "LC");

    // Every row marked (lParam 0), then one tick rebuilds all of them.
    refreshed.clear();
    view->OnPrivateMessage(Msg::Refresh, 1028, 0);
    view->OnPrivateMessage(Msg::Refresh, 1025, 0);
    EXPECT_EQ(refreshed.count(), 10);

    // Outside ONLINE mode the tick waits for the refresh timer.
    refreshed.clear();
    frame.mode = kAppModeFile;
    // Cleared by hand, so that the check below proves the tick itself set it.
    view->SetRefreshPending(false);
    view->OnPrivateMessage(Msg::Refresh, 1028, 3);
    view->OnPrivateMessage(Msg::Refresh, 1025, 0);
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_TRUE(view->IsRefreshPending());
    // Index 2 is port 3. Its mark has to survive, or the row would be missed when the timer comes.
    EXPECT_TRUE(view->ChangedRows().GetAt(2));
}

TEST_F(ListViewTest, ChangedRowsSortOnlyWithinTheFirstEightSeconds)
{
    CListView::Clock::time_point now = CListView::Clock::now();
    // The lambda captures now by reference, so adding to the variable moves the view's clock
    // without any waiting.
    CListView::SetClockForTests([&] { return now; });
    struct Case {
        const char* name;
        int item;
        int elapsedMs;
        bool sorts;
    };
    // The two times lie one millisecond either side of the eight-second limit. Each case takes its
    // own port, because port 3 keeps its new text in the document during the second case.
    const Case cases[] = {{"within the window", 3, 7999, true}, {"after it", 4, 8001, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case opens a new sort window at the current fake time.
        auto view = OpenView();
        CZunListCtrl& list = *view->TheList();
        list.ClickHeader(1, false); // by alpha
        const int before = list.FindRowByKey(c.item - 1);
        // Goes straight into the document, so the view learns of it only through the refresh
        // messages. "ZZZZ" belongs at the end when sorted by alpha.
        doc.FindAlphaObject(0, c.item, 0, 0)->SetText("ZZZZ", 4, 0, 0);
        now += std::chrono::milliseconds(c.elapsedMs);
        view->OnPrivateMessage(Msg::Refresh, 1028, c.item);
        view->OnPrivateMessage(Msg::Refresh, 1025, 0);
        EXPECT_EQ(list.GetCellText(list.FindRowByKey(c.item - 1), 1), "ZZZZ");
        const int after = list.FindRowByKey(c.item - 1);
        // A sorted row ends at the last index, 9 of ten rows. After the window it gets its new
        // text but stays where it was.
        EXPECT_EQ(after, c.sorts ? list.GetRowCount() - 1 : before) << "sorted to the end, or left in place";
        EXPECT_FALSE(view->InFirstSortWindow()) << "one sort closes the window";
    }
    // The clock is shared by all views and refers to the local variable now, so it must be removed
    // before this function returns.
    CListView::SetClockForTests({});
}

TEST_F(ListViewTest, CountChangeRebuildsEveryRow)
{
    auto view = OpenView();
    QSignalSpy reloaded(view.get(), &CListView::rowsReloaded);
    CIntercom::Current().SetPortCount(12);
    // The document is rebuilt for twelve ports while the view still shows ten rows.
    ASSERT_EQ(doc.CreateDocumentData(1), 1);
    // Only port 2 is marked, yet the differing count makes the view reload every row.
    view->OnPrivateMessage(Msg::Refresh, 1028, 2);
    ASSERT_GE(reloaded.count(), 1);
    EXPECT_TRUE(reloaded.last().at(0).toBool());
    EXPECT_EQ(view->TheList()->GetRowCount(), 12);
}

TEST_F(ListViewTest, ReopenRestoresRememberedRowIncludingLast)
{
    // A row in the middle, the last of ten, and one past the end, which falls back to the first
    // row.
    for (int remembered : {4, 10, 11}) {
        SCOPED_TRACE(remembered);
        frame.contexts[frame.viewKind].item2 = remembered;
        auto view = OpenView();
        // The remembered item starts at 1 and the key at 0: 4 gives key 3, 10 gives key 9, and 11
        // gives key 0.
        const int expectedKey = remembered <= 10 ? remembered - 1 : 0;
        EXPECT_EQ(view->TheList()->GetCurrentRowKey(), expectedKey);
        // The place is written back as well, so a stale 11 is replaced by 1.
        EXPECT_EQ(frame.contexts[frame.viewKind].item2, expectedKey + 1);
    }
}

TEST_F(ListViewTest, LoadRequestsEveryItemOnce)
{
    // The frame keeps its mark that the items were requested, so the second load finds nothing
    // left to ask for and the count stays at 10.
    frame.keepRequestedMark = true;
    auto view = OpenView();
    EXPECT_EQ(view->requested.size(), 10u);
    view->LoadItems();
    EXPECT_EQ(view->requested.size(), 10u);
}

TEST_F(ListViewTest, CopyAndPasteOneItemWithOneUndo)
{
    auto view = OpenView();
    CZunListCtrl& list = *view->TheList();
    // The source is on and the target off, so a successful paste has to show in port 7.
    SetLocal(doc, 3, true);
    SetLocal(doc, 7, false);
    FocusRowOf(list, 3);
    ASSERT_EQ(view->OnPrivateMessage(Msg::Copy, 1, 0), 1);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat(ClipboardFormatMimeType(kPortFormat)));

    FocusRowOf(list, 7);
    ASSERT_EQ(view->OnPrivateMessage(Msg::Paste, 1, 0), 1);
    EXPECT_TRUE(doc.IsScrollFlagSet(Port(7), 1));
    // The paste counts as an edit by the user: besides the value, the port gets its changed mark.
    EXPECT_TRUE(doc.IsScrollFlagChanged(Port(7), 1));
    ASSERT_EQ(frame.undo.size(), 1u);
    auto* record = dynamic_cast<CUndoObject*>(frame.undo.front().get());
    ASSERT_NE(record, nullptr);
    // The record belongs to the port pasted into, not the one copied from.
    EXPECT_EQ(record->Spec()->number, 7);
}

TEST_F(ListViewTest, PasteRefusesShortOrForeignData)
{
    auto view = OpenView();
    FocusRowOf(*view->TheList(), 7);
    SetLocal(doc, 7, false);
    const std::vector<uint8_t> before(CPort::kRecordSize);
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Both are shorter than one port record; the second lacks a single byte, which tests the exact
    // limit.
    const Case cases[] = {
        {"three bytes", QByteArray("\x01\x02\x03", 3)},
        {"one byte short", QByteArray(int(CPort::kRecordSize) - 1, '\x01')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* mime = new QMimeData;
        mime->setData(ClipboardFormatMimeType(kPortFormat), c.data);
        // The clipboard takes ownership of the mime data, so each round needs a new object and
        // deletes none.
        QGuiApplication::clipboard()->setMimeData(mime);
        view->OnPrivateMessage(Msg::Paste, 1, 0);
        EXPECT_TRUE(frame.undo.empty());
        EXPECT_FALSE(doc.IsScrollFlagSet(Port(7), 1));
        EXPECT_FALSE(PortObject(7).IsModified(0));
    }
    // A restricted target takes nothing and records no undo.
    rights.RestrictItem(PortEditRight(), 7);
    auto* mime = new QMimeData;
    // One byte longer than a record, so the refusal cannot come from short data and must come from
    // the missing right.
    mime->setData(ClipboardFormatMimeType(kPortFormat), QByteArray(int(CPort::kRecordSize) + 1, '\x01'));
    QGuiApplication::clipboard()->setMimeData(mime);
    view->OnPrivateMessage(Msg::Paste, 1, 0);
    EXPECT_TRUE(frame.undo.empty());
}

TEST_F(ListViewTest, PastedRecordCarriesNoPortTheUserMayNotUse)
{
    CIntercom::Current().numIFBs = 8;
    ASSERT_EQ(doc.CreateDocumentData(1), 1);
    // The view and the mime type below must use the same number, or the paste would not find the
    // data.
    constexpr int kIfbFormat = 9;
    KindListView view(doc, ItemKind::IFB);
    view.format = kIfbFormat;
    view.recordSize = CIFB::kRecordSize;
    view.resize(640, 420);
    view.show();
    view.OnInitialUpdate();
    FocusRowOf(*view.TheList(), 2);

    // An IFB record whose input is port 4 and output port 6; the user may
    // not use port 6.
    rights.RestrictItem(listtest::PortEditRight(), 6);
    CIFB source;
    source.inputPort = 4;
    source.outputPort = 6;
    std::vector<uint8_t> record(CIFB::kRecordSize);
    ASSERT_TRUE(source.Encode(record, 0, 0, CIntercom::Current()));
    auto* mime = new QMimeData;
    mime->setData(ClipboardFormatMimeType(kIfbFormat),
                  QByteArray(reinterpret_cast<const char*>(record.data()), qsizetype(record.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
    // The old output is read rather than assumed, so the check holds whatever the document starts
    // with.
    const uint16_t outputBefore = doc.m_ifbs.Get(2)->outputPort;
    // The paste still reports success when one of its fields is held back.
    ASSERT_EQ(view.OnPrivateMessage(Msg::Paste, 1, 0), 1);
    EXPECT_EQ(doc.m_ifbs.Get(2)->inputPort, 4);
    EXPECT_EQ(doc.m_ifbs.Get(2)->outputPort, outputBefore) << "the restricted output is not pasted";
    EXPECT_EQ(frame.undo.size(), 1u);
}

TEST_F(ListViewTest, PasteSpecialSetsChosenFlagsInOneUndoGroup)
{
    CIntercom::Current().isVirn = 0;
    auto view = OpenView();
    CZunListCtrl& list = *view->TheList();
    SetLocal(doc, 1, true);
    for (int port = 2; port <= 5; ++port)
        SetLocal(doc, port, false);
    FocusRowOf(list, 1);
    ASSERT_EQ(view->OnPrivateMessage(Msg::Copy, 1, 0), 1);

    RememberedPasteScroll().pasteLocal = true;
    // The dialog opens with these remembered choices. They are row keys, one less than the port
    // numbers.
    RememberedPasteScroll().destinationKeys = {1, 2, 3, 4}; // ports 2 to 5
    rights.RestrictItem(PortEditRight(), 4);                              // port 4 may not be changed
    // The callback has to be registered first, because the message below opens a modal dialog and
    // does not return until it is closed.
    WhenModalShown<CDlgPasteScroll>([](CDlgPasteScroll& dialog) {
        EXPECT_TRUE(dialog.PasteButton()->isEnabled());
        dialog.PasteButton()->click();
    });
    ASSERT_EQ(view->OnPrivateMessage(Msg::PasteSpecial, 1, 0), 1);

    for (int port : {2, 3, 5}) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(doc.IsScrollFlagSet(Port(port), 1));
        EXPECT_TRUE(doc.IsScrollFlagChanged(Port(port), 1));
    }
    EXPECT_FALSE(doc.IsScrollFlagSet(Port(4), 1));
    ASSERT_EQ(frame.undo.size(), 1u);
    auto* group = dynamic_cast<CUndoObList*>(frame.undo.front().get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->description, "Undo Paste Special");
    // Four targets were chosen and port 4 is refused, so the single group holds three records.
    EXPECT_EQ(group->GetCount(), 3u);

    // Cancel pastes nothing.
    frame.undo.clear();
    WhenModalShown<CDlgPasteScroll>([](CDlgPasteScroll& dialog) { dialog.reject(); });
    view->OnPrivateMessage(Msg::PasteSpecial, 1, 0);
    EXPECT_TRUE(frame.undo.empty());
}

TEST_F(ListViewTest, PasteSpecialNotInViewState)
{
    auto view = OpenView();
    controltest::SwitchableAppState state;
    // The same view is asked in both states, so the answer must follow the current state and not
    // the one it was opened in.
    state.view = true;
    EXPECT_FALSE(view->CanPasteSpecial(0));
    state.view = false;
    EXPECT_TRUE(view->CanPasteSpecial(0));
}

TEST_F(ListViewTest, ScrollToggleNeedsStateAndRight)
{
    auto view = OpenView();
    FocusRowOf(*view->TheList(), 6);
    SetLocal(doc, 6, false);
    controltest::SwitchableAppState state;
    struct Case {
        const char* name;
        bool viewState;
        bool withholdRight;
        bool toggles;
    };
    // The allowed case comes last and leaves the flag on, which the marker check after the loop
    // relies on.
    const Case cases[] = {
        {"VIEW state", true, false, false},
        {"without the right", false, true, false},
        {"allowed", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.view = c.viewState;
        if (c.withholdRight)
            rights.Withhold("KP.Local.Scroll");
        else
            rights.Grant("KP.Local.Scroll");
        const CListView::CommandState enabled = view->UpdateCommand(ListViewCmd::kScrollLocal);
        // The view decides about this command even when it disables it; decided and enabled are
        // separate answers.
        EXPECT_TRUE(enabled.decided);
        EXPECT_EQ(enabled.enabled, c.toggles);
        frame.undo.clear();
        const bool before = doc.IsScrollFlagSet(Port(6), 1);
        // Sent even when the command is disabled, since the handler has to refuse by itself and
        // not rely on a greyed menu.
        view->OnCommand(ListViewCmd::kScrollLocal);
        EXPECT_EQ(doc.IsScrollFlagSet(Port(6), 1) != before, c.toggles);
        EXPECT_EQ(frame.undo.size(), c.toggles ? 1u : 0u);
    }
    // Key 5 is port 6, and column 2 shows its scroll flags.
    const int row = view->TheList()->FindRowByKey(5);
    EXPECT_EQ(view->TheList()->Rows().CellRecord(row, 2).marker, ListMarker::Positive);
}

TEST_F(ListViewTest, RelatedViewJumps)
{
    auto view = OpenView();
    FocusRowOf(*view->TheList(), 5);
    struct Case {
        int command;
        bool switches;
        int viewKind, item;
    };
    // Each row gives the command, whether it switches the current view or opens another, and the
    // view kind and item handed to the frame.
    const Case cases[] = {
        {20027, true, 0, 5}, {20028, false, 24, 39}, {20029, false, 23, 38}, {20030, true, 16, 5}, {20031, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        frame.history.clear();
        frame.switches.clear();
        frame.opens.clear();
        frame.commands.clear();
        view->OnCommand(c.command);
        ASSERT_EQ(frame.history.size(), 1u);
        // The place left behind is stored with port 5 as its remembered row, so going back can
        // find it again.
        EXPECT_EQ(frame.history.front().item2, 5);
        const auto& jumps = c.switches ? frame.switches : frame.opens;
        ASSERT_EQ(jumps.size(), 1u);
        EXPECT_EQ(jumps.front(), (RecordingFrame::Jump{c.viewKind, c.item}));
        if (!c.switches) {
            // An opened view gets the port through its context, because the item passed with the
            // jump differs from it.
            EXPECT_EQ(frame.contexts[c.viewKind].item, 5);
        }
        EXPECT_EQ(frame.commands, std::vector<int>{ListViewCmd::kRefresh});
    }
    // With two rows selected nothing happens.
    view->TheList()->InvertSelection();
    frame.history.clear();
    view->OnCommand(20028);
    EXPECT_TRUE(frame.history.empty());

    rights.RestrictCommand(32867);
    // The same restriction blocks 20028 and leaves 20027 enabled, so the right is looked up for
    // each target.
    EXPECT_FALSE(view->UpdateCommand(20028).enabled);
    EXPECT_TRUE(view->UpdateCommand(20027).enabled);
}

TEST_F(ListViewTest, SearchHandsTheSelectedPort)
{
    auto view = OpenView();
    FocusRowOf(*view->TheList(), 8);
    view->OnCommand(ListViewCmd::kSearch);
    ASSERT_EQ(frame.searches.size(), 1u);
    EXPECT_EQ(frame.searches.front().assnClass, 0);
    EXPECT_EQ(frame.searches.front().number, 8);
}

TEST_F(ListViewTest, CancelChangesCurrentOrAll)
{
    auto view = OpenView();
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "current");
        // Flips the current value with a last argument of 1, which leaves ports 2 and 6 with a
        // pending change.
        for (int port : {2, 6})
            doc.SetLocalScrollFlag(Port(port), doc.IsScrollFlagSet(Port(port), 1) ? 0 : 1, 1);
        FocusRowOf(*view->TheList(), 2);
        EXPECT_EQ(view->OnPrivateMessage(ListViewMsg::kHasChanges, 0, 0), 1);
        // Emptied here, so that the list holds only the requests caused by the cancel.
        view->requested.clear();
        WhenModalShown<CDlgConfirmUndoChanges>([all](CDlgConfirmUndoChanges& dialog) {
            dialog.AllItemsBox()->setChecked(all);
            dialog.Button(CDlgConfirmUndoChanges::kIdContinue)->click();
        });
        EXPECT_NE(view->OnPrivateMessage(ListViewMsg::kCancelChanges, 0, 0), 0);
        EXPECT_FALSE(doc.IsScrollFlagChanged(Port(2), 1));
        // Port 2 has the focus and is cleared both times. Port 6 keeps its change unless the box
        // for all items is checked.
        EXPECT_EQ(doc.IsScrollFlagChanged(Port(6), 1) != 0, !all);
        // The refresh after the cancel requests everything again once more.
        if (all) {
            EXPECT_GE(view->requested.size(), 10u);
        } else {
            ASSERT_FALSE(view->requested.empty());
            // The cancelled port is asked for first, to fetch its present state again.
            EXPECT_EQ(view->requested.front(), 2);
        }
        // The answer concerns the focused port: it is 0 even in the first round, where port 6
        // still has a change.
        EXPECT_EQ(view->OnPrivateMessage(ListViewMsg::kHasChanges, 0, 0), 0);
        // Removes what the first round left on port 6, so the second starts clean.
        doc.ClearAllChanges();
    }
    // Cancel on the dialog changes nothing.
    doc.SetLocalScrollFlag(Port(2), 1, 1);
    WhenModalShown<CDlgConfirmUndoChanges>([](CDlgConfirmUndoChanges& dialog) { dialog.reject(); });
    // The 0 tells the caller that nothing was cancelled, in contrast to the nonzero answer above.
    EXPECT_EQ(view->OnPrivateMessage(ListViewMsg::kCancelChanges, 0, 0), 0);
    EXPECT_TRUE(doc.IsScrollFlagChanged(Port(2), 1));
}

TEST_F(ListViewTest, CancelWithoutRowTellsTheUser)
{
    auto view = OpenView();
    // With no rows left there is no current item to reload, which is the case that brings the
    // message.
    view->TheList()->DeleteAllRows();
    view->ReloadCurrentItem(false);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked.front().text, "You have not selected a list box iterm.  No action has been taken.");
}

TEST_F(ListViewTest, DoubleClickWithoutSelectionEditsFirstItem)
{
    auto view = OpenView();
    // Clearing the selection model drops the current index as well as the selection, so no row is
    // left to take the item from.
    view->TheList()->selectionModel()->clear();
    // Emitted directly in place of a double click, which would need a row under the mouse.
    emit view->TheList()->rowActivated();
    QCoreApplication::processEvents(); // the list's notifications are posted
    EXPECT_EQ(view->edited, std::vector<int>{1});
    EXPECT_FALSE(view->IsBusy());
}

TEST_F(ListViewTest, ShowInputAlphasPerViewKind)
{
    auto view = OpenView();
    EXPECT_FALSE(view->ShowsInputAlphas());
    view->OnCommand(ListViewCmd::kShowInputAlphas);
    EXPECT_TRUE(view->ShowsInputAlphas());
    // A second view of the same kind starts with the choice made in the first, so it outlives the
    // view and is kept by kind.
    auto again = OpenView();
    EXPECT_TRUE(again->ShowsInputAlphas());
    frame.viewKind = 10;
    auto other = OpenView();
    EXPECT_FALSE(other->ShowsInputAlphas());
    frame.viewKind = 9;
    // The second toggle turns the choice off again, so that it does not carry over into later
    // tests.
    view->OnCommand(ListViewCmd::kShowInputAlphas);
}

class ListReportTest : public ListViewFixture {
protected:
    // 120 ports fill exactly three pages of 40 rows.
    ListReportTest() : ListViewFixture(120) {}

    // A PDF printer whose page holds exactly rows body lines.
    static void SizePageFor(PortListView& view, QPrinter& printer, int rows)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(96);
        // Full page mode and zero margins make the usable height depend on the paper size alone.
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setPageSize(QPageSize(QSizeF(210, 600), QPageSize::Millimeter));
        // Rendering a page is what computes the layout, so it has to run before ReportLayout is
        // read.
        view.RenderReportPage(printer, 1);
        const ListReportLayout probe = view.ReportLayout();
        // Start a little below the height the probe's line heights ask for.
        const double pixelsPerMm = probe.dpiY / 25.4;
        // Takes the surplus rows off the tall probe page and converts the rest to millimetres. At
        // 96 dpi, 600 mm is about 2267 pixels; 90 surplus rows of 16 pixels leave 827, which gives
        // 218 mm, so the search would start at 208.
        const int estimate = int((probe.deviceHeight - (probe.rowsPerPage - rows) * probe.bodyLineHeight) / pixelsPerMm);
        // One millimetre is about 3.8 pixels at 96 dpi, less than a text line, so the search
        // cannot jump over the wanted row count. The floor of 20 keeps the paper size positive.
        for (int mm = std::max(estimate - 10, 20); mm < 600; ++mm) {
            printer.setPageSize(QPageSize(QSizeF(210, mm), QPageSize::Millimeter));
            view.RenderReportPage(printer, 1);
            if (view.ReportLayout().rowsPerPage == rows)
                return;
        }
        // Records a failure without stopping the test, so the checks after the call still run and
        // may fail as well.
        ADD_FAILURE() << "no page height gives " << rows << " rows (line " << probe.bodyLineHeight << ")";
    }
    static int PdfPageCount(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset
        // the search.
        const QString text = QString::fromLatin1(file.readAll());
        // A PDF also has page tree nodes of type "/Pages". Refusing an "s" after "/Page" leaves
        // them out, so only real pages are counted.
        return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }
};

TEST_F(ListReportTest, PrintsPagesOfRows)
{
    TempDir dir;
    auto view = OpenView();
    ASSERT_EQ(view->TheList()->GetRowCount(), 120);
    // Ports without their local scroll flag print "--".
    for (int port = 1; port <= 120; port += 3)
        SetLocal(doc, port, true);
    // SetLocal changed the document without telling the view, so the rows are read again before
    // printing.
    view->RefreshRows(0, 0, 119);

    QPrinter printer(QPrinter::ScreenResolution);
    SizePageFor(*view, printer, 40);
    const QString path = QString::fromStdString(dir.Path() + "/ports.pdf");
    // Set only after the page size has been found, so the probing does not go to this file.
    printer.setOutputFileName(path);
    EXPECT_EQ(view->PrintReport(printer), 3);
    EXPECT_EQ(view->ReportLayout().pageCount, 3);
    // The end row is exclusive: the third page runs from row 80 up to 120 and is full.
    EXPECT_EQ(view->ReportLayout().EndRowOfPage(3) - view->ReportLayout().FirstRowOfPage(3), 40);
    EXPECT_EQ(PdfPageCount(path), 3);

    const QImage page = view->RenderReportPage(printer, 1);
    const QString shot = SaveScreenshotImage(page, QStringLiteral("list_report_page1"));
    EXPECT_FALSE(shot.isEmpty());
}

TEST_F(ListReportTest, EmptyViewPrintsOnePage)
{
    TempDir dir;
    auto view = OpenView();
    view->TheList()->DeleteAllRows();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = QString::fromStdString(dir.Path() + "/empty.pdf");
    printer.setOutputFileName(path);
    // A list without rows still prints one page instead of an empty document.
    EXPECT_EQ(view->PrintReport(printer), 1);
    EXPECT_EQ(PdfPageCount(path), 1);
}

TEST_F(ListReportTest, Screenshot)
{
    auto view = OpenView();
    CZunListCtrl& list = *view->TheList();
    ASSERT_EQ(list.GetRowCount(), 120);
    EXPECT_EQ(list.GetCellText(0, 0), "001");
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Alpha"));
    // The first row is selected and drawn in the selection colours.
    EXPECT_TRUE(list.IsRowSelected(0));
    const QImage shot = view->grab().toImage();
    // visualRect is relative to the list's viewport, while the picture covers the whole view, so
    // the rectangle has to be moved over.
    const QRect first = list.visualRect(list.model()->index(0, 1)).translated(list.viewport()->mapTo(view.get(), QPoint()));
    const QRect second = list.visualRect(list.model()->index(1, 1)).translated(list.viewport()->mapTo(view.get(), QPoint()));
    // Samples the same spot near the left edge of both rows. Only the selected first row has the
    // selection background there.
    EXPECT_NE(shot.pixelColor(first.left() + 2, first.center().y()), shot.pixelColor(second.left() + 2, second.center().y()));
    SaveScreenshot(*view, QStringLiteral("list_view_ports"));
}
