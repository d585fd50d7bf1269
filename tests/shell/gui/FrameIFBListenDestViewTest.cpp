// The IFB listen destinations view in the real frame in FILE mode: opened
// by its key, the default destination shown as the port itself, Set Listen
// Output and Reset on the selected ports as one undo entry with locked
// ports skipped, a chosen port the user may not use refused, and the
// captions of the chosen port's fields (here and in the programmed listen
// source view, built alike).

#include <gtest/gtest.h>

#include <QLabel>

#include "FakeRights.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "model/Port.h"
#include "resources/gui/IFBAutoTableView.h"
#include "resources/gui/PGMLstnSrcView.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"
#include "ui/gui/NumEdit.h"

using namespace ResourceListTest;

namespace {

constexpr int kCmdListenDest = 32932;
constexpr int kListenFramePorts = 12;

struct DestFrame : Frame {
    DestFrame()
        : Frame([](CIntercom& icom) {
              icom.SetPortCount(kListenFramePorts);
              icom.SetCapability(44, true); // the intercom has IFB listen destinations
          })
    {
    }
    CIFBAutoTableView* Open() { return Frame::Open<CIFBAutoTableView>(kCmdListenDest); }
    CPort& Port(int n) { return *doc.m_ports.Get(n); }
    void Select(CZunListCtrl& list, std::initializer_list<int> items)
    {
        list.ClearSelection();
        for (int item : items)
            list.selectionModel()->select(list.model()->index(list.FindRowByKey(item - 1), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void Choose(CIFBAutoTableView& view, const char* port)
    {
        Type(view.PortEdit(), QString::fromLatin1(port));
        QTest::keyClick(view.PortEdit(), Qt::Key_Return);
        Pump();
    }
};

} // namespace

TEST(FrameIFBListenDestView, SetAndResetGiveTheSelectedPortsTheirDestination)
{
    DestFrame f;
    FakeRights rights;
    rights.RestrictItem(0, 4); // port 4: locked row, and no port to choose
    f.Port(3).listenDestination = 7;
    f.Port(6).listenDestination = 0; // none: the port itself
    const uint16_t lockedBefore = f.Port(4).listenDestination;
    EXPECT_EQ(AcceleratorCommand("Ctrl+Shift+F4"), kCmdListenDest);
    f.frame->activateWindow();
    QTest::keyClick(f.frame.get(), Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
    Pump();
    EXPECT_EQ(f.frame->CurrentViewKind(), CIFBAutoTableView::kViewKind);
    auto* view = qobject_cast<CIFBAutoTableView*>(f.frame->ActiveView());
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"Listener", "Alpha", "Output", "Alpha"}));
    EXPECT_EQ(list.GetRowCount(), kListenFramePorts);
    // 0 is the port itself, shown as the default.
    EXPECT_EQ(ListCell(list, 2, 2), "002");
    EXPECT_EQ(ListMarkerAt(list, 2, 2), ListMarker::SortLast);
    EXPECT_EQ(ListCell(list, 3, 2), "007");
    EXPECT_EQ(ListMarkerAt(list, 3, 2), ListMarker::Negative);
    EXPECT_EQ(ListMarkerAt(list, 4, 0), ListMarker::Locked);

    // A port the user may not use is no choice.
    ScriptedPrompt prompt;
    f.Choose(*view, "9");
    f.Choose(*view, "4");
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(view->ChosenPort(), 9);

    const int undoBefore = f.frame->UndoCount();
    f.Select(list, {2, 4, 5});
    f.frame->OnCommand(CIFBAutoTableView::kSetOutput);
    Pump();
    EXPECT_EQ(f.Port(2).listenDestination, 9);
    EXPECT_EQ(f.Port(5).listenDestination, 9);
    EXPECT_EQ(f.Port(4).listenDestination, lockedBefore) << "locked: skipped";
    EXPECT_EQ(ListMarkerAt(list, 5, 0), ListMarker::Pending);
    EXPECT_EQ(ListCell(list, 5, 2), "009");

    // Reset of a port whose destination is 0 stores its own number, marked,
    // and the row still shows the default.
    f.Select(list, {6});
    f.frame->OnCommand(CIFBAutoTableView::kReset);
    Pump();
    EXPECT_EQ(f.Port(6).listenDestination, 6);
    EXPECT_TRUE(f.Port(6).listenDestinationChanged);
    EXPECT_EQ(ListMarkerAt(list, 6, 0), ListMarker::Pending);
    EXPECT_EQ(ListMarkerAt(list, 6, 2), ListMarker::SortLast);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 2);
    EXPECT_FALSE(SaveScreenshot(*f.frame, QStringLiteral("ifb-listen-destinations-view")).isEmpty());

    // Undo puts the set destinations back as one entry.
    f.frame->OnCommand(kCmdUndo);
    f.frame->OnCommand(kCmdUndo);
    Pump();
    // The undo column holds the default as the port's own number.
    EXPECT_EQ(f.Port(2).listenDestination, 2);
    EXPECT_FALSE(f.Port(2).listenDestinationChanged);
    EXPECT_EQ(ListCell(list, 2, 2), "002");
}

TEST(FrameIFBListenDestView, WithoutTheRightNothingChanges)
{
    DestFrame f;
    FakeRights rights;
    rights.Withhold("KP.IFB.Listen.Destination");
    CIFBAutoTableView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(ListMarkerAt(list, 1, 0), ListMarker::Locked);
    const int undoBefore = f.frame->UndoCount();
    f.Select(list, {1});
    f.frame->OnCommand(CIFBAutoTableView::kReset);
    Pump();
    EXPECT_FALSE(f.Port(1).listenDestinationChanged);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore);
}

TEST(FrameIFBListenDestView, ChosenPortFieldsStandUnderTheirCaptions)
{
    // Both per-port column views, opened by their keys: each caption stands
    // over its field, within the field's width, and clear of it.
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers; // with F4
        std::vector<std::string> captions; // over the number, then the pick list
        const char* screenshot;
    };
    const Case cases[] = {
        {"IFB listen destinations", Qt::ControlModifier | Qt::ShiftModifier, {"Port"}, "ifb-listen-destination-captions"},
        {"PGM listen sources", Qt::ControlModifier, {"Port", "Alpha"}, "pgm-listen-source-captions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceListTest::Frame f(PortTablesShape(kListenFramePorts));
        f.frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.frame.get(), Qt::Key_F4,
                        c.modifiers);
        Pump();
        auto* view = qobject_cast<CPortColumnView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        const std::vector<QWidget*> fields = {view->PortEdit(), view->PortCombo()};
        std::vector<std::string> shown;
        for (size_t i = 0; i < fields.size(); ++i) {
            const QRect field(fields[i]->mapTo(view, QPoint(0, 0)), fields[i]->size());
            for (QLabel* label : view->findChildren<QLabel*>()) {
                const QRect at(label->mapTo(view, QPoint(0, 0)), label->size());
                if (!label->isVisible() || label->text().isEmpty() || at.bottom() >= field.top() ||
                    field.top() - at.bottom() > at.height() || at.right() < field.left() || at.left() > field.right())
                    continue;
                shown.push_back(label->text().toStdString());
                EXPECT_GE(at.left(), field.left()) << label->text().toStdString();
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), at.width())
                    << label->text().toStdString() << " is cut";
            }
        }
        EXPECT_EQ(shown, c.captions);
        EXPECT_FALSE(SaveScreenshot(*f.frame, QString::fromLatin1(c.screenshot)).isEmpty());
    }
}
