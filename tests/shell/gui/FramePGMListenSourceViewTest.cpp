// The programmed listen source view in the real frame in FILE mode: opened
// by its key, one row per input plus the first for none, the source port
// chosen by number, and Set Listen Source, None and No Change given to the
// selected rows as one undo entry.

#include <gtest/gtest.h>

#include <QPushButton>

#include "FakeRights.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "model/PgmLstnSrc.h"
#include "resources/gui/PGMLstnSrcView.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"

using namespace ResourceListTest;

namespace {

constexpr int kCmdPgmSources = 32931;
constexpr int kSourceFramePorts = 32;

struct PgmFrame : Frame {
    // The intercom is set up through the function given to the base: 32 ports make 33 rows, the
    // first of them standing for none.
    PgmFrame()
        : Frame([](CIntercom& icom) {
              icom.SetPortCount(kSourceFramePorts);
              icom.SetCapability(100, true); // the intercom keeps programmed listen sources
          })
    {
    }
    CPGMLstnSrcView* Open() { return Frame::Open<CPGMLstnSrcView>(kCmdPgmSources); }
    // Entries count from 1 and run one ahead of the ports: entry 1 is none, entry 2 is port 1,
    // entry 33 is port 32.
    CPgmLstnSrc& Entry(int n) { return *doc.m_pgmListenSources.Get(n); }
    // Items are numbered like the entries, while the list's row keys start at 0, so item 4 is
    // looked up under key 3. The old selection is cleared once, then the rows add up.
    void Select(CZunListCtrl& list, std::initializer_list<int> items)
    {
        list.ClearSelection();
        for (int item : items)
            list.selectionModel()->select(list.model()->index(list.FindRowByKey(item - 1), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void Choose(CPGMLstnSrcView& view, const char* port)
    {
        Type(view.PortEdit(), QString::fromLatin1(port));
        QTest::keyClick(view.PortEdit(), Qt::Key_Return);
        Pump();
    }
};

} // namespace

TEST(FramePGMListenSourceView, KeyOpensOneRowPerInputAndTheButtonsGiveTheirValues)
{
    PgmFrame f;
    // Written straight into the entry, so it holds none without being marked as changed; the None
    // command given to it later relies on that.
    f.Entry(3).source = 0;
    EXPECT_EQ(AcceleratorCommand("Ctrl+F4"), kCmdPgmSources);
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F4, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), CPGMLstnSrcView::kViewKind);
    auto* view = qobject_cast<CPGMLstnSrcView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"Input", "Alpha", "Listen", "Alpha"}));
    EXPECT_EQ(list.GetRowCount(), kSourceFramePorts + 1);
    EXPECT_EQ(ListCell(list, 1, 0), "- none -");
    EXPECT_EQ(ListCell(list, 1, 1), "-");
    EXPECT_EQ(ListCell(list, 2, 0), "001");
    // A new entry holds "no change"; entry 3 holds none.
    EXPECT_EQ(ListCell(list, 2, 2), "-");
    EXPECT_EQ(ListMarkerAt(list, 2, 2), ListMarker::SortLast);
    EXPECT_EQ(ListCell(list, 3, 2), "- none -");

    f.Choose(*view, "5");
    EXPECT_EQ(view->ChosenPort(), 5);
    EXPECT_EQ(view->PortCombo()->GetItemValue(view->PortCombo()->GetCurSel()), 5);
    const int undoBefore = f.frame->UndoCount();
    // The cases build on each other. The first gives entries 2 and 4 port 5, and the third takes
    // entry 4 from 5 back to 0xFFFF. That is the value it started with, yet it still counts as
    // changed and shows as pending.
    struct Case {
        int command;
        std::initializer_list<int> items;
        uint16_t value;
        const char* cell;
        uint8_t marker;
    } const cases[] = {
        {CPGMLstnSrcView::kSetSource, {2, 4}, 5, "005", 0},
        {CPGMLstnSrcView::kNone, {5}, 0, "- none -", 0},
        {CPGMLstnSrcView::kNoChange, {4}, 0xFFFF, "-", ListMarker::SortLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        f.Select(list, c.items);
        f.frame->OnCommand(c.command);
        Pump();
        for (int item : c.items) {
            EXPECT_EQ(f.Entry(item).source, c.value) << item;
            EXPECT_TRUE(f.Entry(item).sourceChanged) << item;
            EXPECT_EQ(ListCell(list, item, 2), c.cell) << item;
            // Column 2 carries the marker of the value, SortLast for no change, while column 0
            // carries the pending mark of the row.
            EXPECT_EQ(ListMarkerAt(list, item, 2), c.marker) << item;
            EXPECT_EQ(ListMarkerAt(list, item, 0), ListMarker::Pending) << item;
        }
    }
    // Three commands make three entries, although the first one changed two rows.
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 3);

    // A row's own value marks nothing; the command is still one undo entry.
    f.Select(list, {3});
    f.frame->OnCommand(CPGMLstnSrcView::kNone);
    Pump();
    EXPECT_FALSE(f.Entry(3).sourceChanged);
    EXPECT_EQ(ListMarkerAt(list, 3, 0), 0);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 4);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("pgm-listen-sources-view")).isEmpty());

    // Undoing the four commands puts every row back.
    for (int i = 0; i < 4; ++i)
        f.frame->OnCommand(kCmdUndo);
    Pump();
    // Undo runs backwards, so entry 2, changed by the first command, is restored by the fourth
    // undo. The None that changed nothing used up the first.
    EXPECT_EQ(f.Entry(2).source, 0xFFFF);
    EXPECT_EQ(f.Entry(5).source, 0xFFFF);
}

TEST(FramePGMListenSourceView, SourcePortOutsideThePortsIsRefused)
{
    PgmFrame f;
    CPGMLstnSrcView* view = f.Open();
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;
    // A valid port first, so that there is a choice to fall back to when the next ones are
    // refused.
    f.Choose(*view, "7");
    // The nearest numbers outside the valid range of 1 to 32.
    for (const char* typed : {"0", "33"}) {
        SCOPED_TRACE(typed);
        prompt.asked.clear();
        f.Choose(*view, typed);
        ASSERT_EQ(prompt.asked.size(), 1u);
        // The message has to name the highest port, 32.
        EXPECT_NE(prompt.asked[0].text.find("32"), std::string::npos) << prompt.asked[0].text;
        EXPECT_EQ(view->ChosenPort(), 7);
        EXPECT_EQ(view->PortEdit()->text(), QStringLiteral("7"));
    }
}

TEST(FramePGMListenSourceView, WithoutTheRightEveryRowIsLocked)
{
    PgmFrame f;
    FakeRights rights;
    // Withheld before the view opens, so the rows are already locked when first checked.
    rights.Withhold("KP.PGM.Listen.Source");
    CPGMLstnSrcView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(ListMarkerAt(list, 2, 0), ListMarker::Locked);
    const int undoBefore = f.frame->UndoCount();
    f.Select(list, {2});
    // The command goes directly to the frame, not through a button, and must still leave the entry
    // at no change and add no undo entry.
    f.frame->OnCommand(CPGMLstnSrcView::kNone);
    Pump();
    EXPECT_EQ(f.Entry(2).source, 0xFFFF);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore);
}
