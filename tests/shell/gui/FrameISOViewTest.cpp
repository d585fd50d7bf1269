// The ISO list and its dialog in the real frame in FILE mode: opened by its
// key, columns per intercom family, rows and markers, the dialog's scroll
// boxes and "ISO Self?" option, and copy and paste of one ISO.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMenu>

#include "FakeRights.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "resources/ISO.h"
#include "resources/gui/DlgISOEdit.h"
#include "resources/gui/ISOView.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"

using namespace ResourceListTest;

namespace {

constexpr int kCmdISOs = 32779;
constexpr int kISOs = 8;
constexpr int kLocalBox = 1466, kTrunkBox = 1467, kProgramBox = 1468;

// The base constructor gets a callback that shapes the intercom. It captures the two flags by
// value, so it needs no member of IsoFrame, none of which could be used before the base is built.
struct IsoFrame : Frame {
    explicit IsoFrame(bool virn = false, bool capability47 = false)
        : Frame([=](CIntercom& icom) {
              icom.SetPortCount(16);
              icom.numISOs = kISOs;
              icom.isVirn = virn ? 1 : 0;
              icom.SetCapability(47, capability47);
          })
    {
    }
    CISOView* Open() { return Frame::Open<CISOView>(kCmdISOs); }
    // Gives the document's own ISO, so a test can set it up before Open and read it back after an
    // edit. The pointer from Get is not checked: n must be an ISO that exists, 1 to kISOs here.
    CISO& ISO(int n) { return *doc.m_isos.Get(n); }
};

void EditISO(CISOView& view, int item, const std::function<void(CDlgISOEdit&)>& act)
{
    InDialog<CDlgISOEdit>(*view.TheList(), item, act);
}

} // namespace

TEST(FrameISOView, KeyOpensTheListWithTheFamilysColumns)
{
    EXPECT_EQ(AcceleratorCommand("F7"), kCmdISOs);
    struct Case {
        // A virn intercom without capability 47 has no TK and QV columns, which moves Output Port
        // from column 6 to column 4. LC stays at column 3 in each case, so the cell checks below
        // can use one index.
        bool virn, capability47;
        std::vector<std::string> titles;
        const char* localOff; // an ISO kept out of the local list
    } const cases[] = {
        {false, false, {"ISO", "Alpha", "Self?", "LC", "TK", "QV", "Output Port", "Output Port Alpha"}, "LC"},
        {true, false, {"ISO", "Alpha", "Self?", "LC", "Output Port", "Output Port Alpha"}, "No"},
        {true, true, {"ISO", "Alpha", "Self?", "LC", "TK", "QV", "Output Port", "Output Port Alpha"}, "LC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles.size());
        IsoFrame f(c.virn, c.capability47);
        // The flag works in reverse: bit 0 set keeps the ISO off the local list, so 0x01 is marked
        // Negative and 0x00 Positive.
        f.ISO(2).scrollFlags = 0x01;
        f.ISO(3).scrollFlags = 0x00;
        f.frame->activateWindow();
        QTest::keyClick(f.frame.get(), Qt::Key_F7);
        Pump();
        EXPECT_EQ(f.frame->CurrentViewKind(), CISOView::kViewKind);
        auto* view = qobject_cast<CISOView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        CZunListCtrl& list = *view->TheList();
        EXPECT_EQ(Titles(list), c.titles);
        EXPECT_EQ(list.GetRowCount(), kISOs);
        EXPECT_EQ(ListCell(list, 2, 3), c.localOff);
        EXPECT_EQ(ListMarkerAt(list, 2, 3), ListMarker::Negative);
        EXPECT_EQ(ListMarkerAt(list, 3, 3), ListMarker::Positive);
    }
}

TEST(FrameISOView, RowsShowTheOptionPortAndMarkers)
{
    IsoFrame f;
    FakeRights rights;
    // The first argument picks the restriction table and the second the item in it. ISOs have
    // their own table; table 0 holds the ports.
    rights.RestrictItem(ResourceTypeToRestrictionTable(ItemKind::ISO), 5); // ISO 5 locked
    rights.RestrictItem(0, 9);                                             // port 9 restricted
    f.ISO(1).isoSelf = 0x80; // any non-zero option byte is on
    f.ISO(2).outputPort = 4;
    // ISO 3 is not restricted itself. It outputs to port 9, and that alone must mark its row
    // Restricted, where ISO 5, restricted directly, shows Locked.
    f.ISO(3).outputPort = 9;
    f.ISO(4).SetModified();
    CISOView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();

    EXPECT_EQ(ListCell(list, 1, 2), "Yes");
    EXPECT_EQ(ListMarkerAt(list, 1, 2), ListMarker::Positive);
    EXPECT_EQ(ListCell(list, 2, 2), "No");
    EXPECT_EQ(ListMarkerAt(list, 2, 2), ListMarker::Negative);
    // ISO 1 was given no output port, so both its port number and port alpha cells carry the
    // marker that sorts them last.
    EXPECT_EQ(ListMarkerAt(list, 1, 6), ListMarker::SortLast);
    EXPECT_EQ(ListMarkerAt(list, 1, 7), ListMarker::SortLast);
    EXPECT_EQ(ListCell(list, 2, 6), "004");
    EXPECT_EQ(ListMarkerAt(list, 3, 0), ListMarker::Restricted);
    EXPECT_EQ(ListMarkerAt(list, 4, 0), ListMarker::Pending);
    EXPECT_EQ(ListMarkerAt(list, 5, 0), ListMarker::Locked);
    // The caller owns the menu. Declared after the frame, it is deleted before the frame and its
    // view go.
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    EXPECT_NE(menu, nullptr);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("iso-view")).isEmpty());
}

TEST(FrameISOView, DialogScrollBoxesFollowTheFamilyAndTrunkingSupport)
{
    struct Case {
        // Trunking support only enables or greys the trunk and program boxes. On a virn intercom
        // they are hidden and disabled even with trunking on, and the local box, the one left,
        // reads "Enabled".
        bool virn, trunking;
        bool trunkShown, trunkEnabled;
        const char* localText;
    } const cases[] = {
        {false, true, true, true, " &Local"},
        {false, false, true, false, " &Local"},
        {true, true, false, false, " Enabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localText);
        IsoFrame f(c.virn);
        CurrentPreferences().alphas.EnableTrunkingSupport = c.trunking;
        CISOView* view = f.Open();
        ASSERT_NE(view, nullptr);
        // The checks run while the dialog is open, because isVisible is true only for a widget
        // whose window is shown.
        EditISO(*view, 1, [&](CDlgISOEdit& d) {
            EXPECT_EQ(d.ScrollCheck(kLocalBox)->text().toStdString(), c.localText);
            for (int id : {kTrunkBox, kProgramBox}) {
                EXPECT_EQ(d.ScrollCheck(id)->isVisible(), c.trunkShown) << id;
                EXPECT_EQ(d.ScrollCheck(id)->isEnabled(), c.trunkEnabled) << id;
            }
        });
    }
}

TEST(FrameISOView, DialogStoresPortAndOptionAsOneUndoEntry)
{
    IsoFrame f;
    f.ISO(1).isoSelf = 0x80;
    f.ISO(2).isoSelf = 0x80;
    CISOView* view = f.Open();
    ASSERT_NE(view, nullptr);
    // Undo entries are counted from here, so entries already present do not matter.
    const int undoBefore = f.frame->UndoCount();

    // A new port keeps the option byte as it was.
    EditISO(*view, 1, [&](CDlgISOEdit& d) {
        EXPECT_EQ(d.SelfBox()->GetCheck(), 1);
        Type(d.OutputPortEdit(), QStringLiteral("7"));
        // Focus leaves the port field before Done is clicked. Setting the focus does not toggle
        // the box, so the option stays untouched.
        d.SelfBox()->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
    });
    EXPECT_EQ(f.ISO(1).outputPort, 7);
    EXPECT_TRUE(f.ISO(1).outputPortChanged);
    // The box shows only on or off, so storing its check value would turn 0x80 into 1. The byte
    // must stay whole and unflagged when just the port was edited.
    EXPECT_EQ(f.ISO(1).isoSelf, 0x80);
    EXPECT_FALSE(f.ISO(1).isoSelfChanged);

    // The option off, and a local scroll box off.
    EditISO(*view, 2, [&](CDlgISOEdit& d) {
        QTest::mouseClick(d.SelfBox(), Qt::LeftButton);
        QTest::mouseClick(d.ScrollCheck(kLocalBox), Qt::LeftButton);
        EXPECT_FALSE(SaveScreenshot(d, QStringLiteral("iso-dialog")).isEmpty());
        QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
    });
    EXPECT_EQ(f.ISO(2).isoSelf, 0);
    EXPECT_TRUE(f.ISO(2).isoSelfChanged);
    // The expected bit is the opposite of a new ISO's, so the check holds whatever the default is:
    // a default of 1 must become 0 after one click.
    EXPECT_EQ(f.ISO(2).scrollFlags & 1, (CISO().scrollFlags & 1) ^ 1);
    // Two dialogs make two entries, though the second changed both the option and a scroll flag.
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 2);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(ListCell(list, 2, 2), "No");
    EXPECT_EQ(ListMarkerAt(list, 2, 0), ListMarker::Pending);

    // Copy ISO 1 onto ISO 6: one more undo entry, undone as one.
    SelectItem(list, 1);
    f.frame->OnCommand(kCmdCopy);
    SelectItem(list, 6);
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_EQ(f.ISO(6).outputPort, 7);
    // Paste carries the raw option byte, 0x80, not just "on".
    EXPECT_EQ(f.ISO(6).isoSelf, 0x80);
    EXPECT_EQ(ListCell(list, 6, 6), "007");
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 3);
    f.frame->OnCommand(kCmdUndo);
    Pump();
    // A single Undo must take back both the port and the option.
    EXPECT_EQ(f.ISO(6).outputPort, 0);
    EXPECT_EQ(f.ISO(6).isoSelf, 0);
}

TEST(FrameISOView, HeadingsFitInASmallFrame)
{
    // The columns are fitted when the view opens and keep their widths when
    // it comes back: no heading is cut, however small the frame.
    IsoFrame f;
    // The frame is made small before the view first opens, since that is when the columns are
    // fitted.
    f.frame->resize(480, 320);
    Pump();
    const auto headingsFit = [](CZunListCtrl& list) {
        const QHeaderView& header = *list.horizontalHeader();
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            const QString text = list.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // Compares the bare text width in the header's own font with the section's width.
            // EXPECT rather than ASSERT lets one run report each heading that is cut.
            EXPECT_LE(QFontMetrics(header.font()).horizontalAdvance(text), header.sectionSize(c)) << text.toStdString();
        }
    };
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F7);
    Pump();
    auto* view = qobject_cast<CISOView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    headingsFit(*view->TheList());
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("iso-view-small-frame")).isEmpty());

    QTest::keyClick(f.frame.get(), Qt::Key_F3); // the party lines, then back
    Pump();
    // Proves that F3 really left the ISO view, so the next F7 is a return to it. The old pointer
    // is only compared here, then looked up again before use.
    ASSERT_NE(f.frame->ActiveView(), view);
    // The frame shrinks further while another view is active, from 480 to 400 wide, so the
    // returning list must not squeeze its columns to the new size.
    f.frame->resize(400, 300);
    QTest::keyClick(f.frame.get(), Qt::Key_F7);
    Pump();
    view = qobject_cast<CISOView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    headingsFit(*view->TheList());
}
