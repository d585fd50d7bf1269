// The list views' number columns show the item's three-digit number text,
// so a list sorted on such a column as text reads in order: Party Lines'
// "Port" after F3, F2, F3 and after a font command, and every other such
// column once its heading is clicked.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QHeaderView>
#include <QTest>

#include "FrameIds.h"
#include "GainFrameRig.h"
#include "resources/Relay.h"
#include "resources/gui/PartyLineView.h"
#include "resources/gui/RelayView.h"
#include "resources/gui/VolumeView.h"
#include "resources/gui/VoxView.h"
#include "resources/gui/XptTableView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCmdLarge = 32906;
constexpr int kPartyLines = 12;

// A column's texts from the top row down, as the list shows them.
std::vector<std::string> ShownColumn(const CZunListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list.GetRowCount(); ++row)
        texts.push_back(list.GetCellText(row, column));
    return texts;
}

std::vector<std::string> Numbers(int from, int to)
{
    std::vector<std::string> out;
    char text[8];
    for (int n = from; n <= to; ++n) {
        std::snprintf(text, sizeof text, "%03d", n);
        out.emplace_back(text);
    }
    return out;
}

// A click on a column's heading, as the operator sorts the list.
void ClickHeading(CZunListCtrl& list, int column)
{
    QHeaderView* header = list.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Pump();
}

} // namespace

TEST(FrameNumberColumns, PartyLinesPortReadsInOrderWhenTheViewComesBack)
{
    FileFrame f({}, kPartyLines);
    f.frame->activateWindow();
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F2, Qt::Key_F3}) {
        QTest::keyClick(f.frame.get(), key);
        Pump();
    }
    auto* view = qobject_cast<CPartyLineView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ShownColumn(*view->TheList(), 0), Numbers(1, kPorts));

    // A font command shows the view anew, sorted the same way.
    f.frame->OnCommand(kCmdLarge);
    Pump();
    view = qobject_cast<CPartyLineView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ShownColumn(*view->TheList(), 0), Numbers(1, kPorts));
}

TEST(FrameNumberColumns, EveryNumberColumnSortsInOrder)
{
    FileFrame f({3, 42, 83}, kPartyLines);
    // GPI outputs 1-12 take ports 12 down to 1 as input and 1 up to 12 as
    // output; the others keep none.
    for (int n = 1; n <= 12; ++n) {
        CRelay* relay = f.doc.m_gpiOutputs.Get(n);
        ASSERT_NE(relay, nullptr);
        relay->input = uint32_t(13 - n);
        relay->output = uint32_t(n);
    }
    struct Case {
        const char* name;
        int command;
        std::function<CZunListCtrl*(QWidget*)> list;
        int column;
        std::vector<std::string> sorted; // the column's first cells once sorted
    };
    const Case cases[] = {
        {"Crosspoint Gains: Port", kCmdXptGains, [](QWidget* v) { return qobject_cast<CVolumeView*>(v)->TheList(); },
         0, Numbers(1, kPorts)},
        {"Party Line Gains: Party Line", kCmdPLGains,
         [](QWidget* v) { return qobject_cast<CVolumeView*>(v)->TheList(); }, 0, Numbers(1, kPartyLines)},
        {"Vox Settings: Port", kCmdVox, [](QWidget* v) { return qobject_cast<CVoxView*>(v)->TheList(); }, 0,
         Numbers(1, kPorts)},
        {"Crosspoint Status: Port", kCmdXpt,
         [](QWidget* v) { return qobject_cast<CXptTableView*>(v)->ListeningList(); }, 0, Numbers(1, kPorts)},
        {"GPI Outputs: Input", kCmdGPIOutputs, [](QWidget* v) { return qobject_cast<CRelayView*>(v)->TheList(); }, 5,
         Numbers(1, 12)},
        {"GPI Outputs: Output", kCmdGPIOutputs, [](QWidget* v) { return qobject_cast<CRelayView*>(v)->TheList(); },
         7, Numbers(1, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.frame->OnCommand(c.command);
        Pump();
        CZunListCtrl* list = c.list(f.frame->ActiveView());
        ASSERT_NE(list, nullptr);
        ClickHeading(*list, c.column);
        std::vector<std::string> shown = ShownColumn(*list, c.column);
        ASSERT_GE(shown.size(), c.sorted.size());
        shown.resize(c.sorted.size());
        EXPECT_EQ(shown, c.sorted);
    }
}
