// The GPI outputs view and its edit dialog in the real frame in FILE mode:
// opened by its command and key, its columns per intercom family, the
// rights that lock it, and the dialog's "ANY" input and its question about
// a GPI output with only one port set.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "EventPump.h"
#include "FakeRights.h"
#include "FrameIds.h"
#include "FramePump.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "resources/Relay.h"
#include "resources/gui/DlgRYEdit.h"
#include "resources/gui/RelayView.h"
#include "shell/gui/MainFrame.h"
#include "ui/AcceleratorTable.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kOutputFramePorts = 16;
constexpr char kCodeOn = '\x01';
constexpr char kCodeOff = '\x02';
constexpr char kCodeDim = '\x06';
constexpr char kCodeLocked = '\x08';

// A frame in FILE mode on a small intercom of the family asked for.
struct GpoFrame {
    explicit GpoFrame(bool virn = false)
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        CIntercom& icom = CIntercom::Current();
        icom.SetPortCount(kOutputFramePorts);
        icom.numGPIOutputs = 8;
        icom.isVirn = virn ? 1 : 0;
        CurrentPreferences() = AppPreferences();
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->resize(1000, 500);
        frame->show();
        Pump();
    }
    ~GpoFrame()
    {
        frame.reset();
        CurrentPreferences() = AppPreferences();
        CIntercom::Current() = saved;
        SetProfileRegistry(nullptr);
    }
    CRelayView* Open()
    {
        frame->OnCommand(kCmdGPIOutputs);
        Pump();
        return qobject_cast<CRelayView*>(frame->ActiveView());
    }
    CRelay& Relay(int n) { return *doc.m_gpiOutputs.Get(n); }

    Registry registry;
    CIntercom saved = CIntercom::Current();
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

struct Cells {
    CZunListCtrl& list;
    int Row(int item) const { return list.FindRowByKey(item - 1); }
    std::string Text(int item, int column) const { return list.GetCellText(Row(item), column); }
    uint8_t Marker(int item, int column) const { return list.GetCellMarker(Row(item), column); }
};

// Opens the editor on item's row with Enter and runs act inside it.
void EditRow(GpoFrame& f, CRelayView& view, int item, const std::function<void(CDlgRYEdit&)>& act)
{
    CZunListCtrl& list = *view.TheList();
    const int row = list.FindRowByKey(item - 1);
    ASSERT_GE(row, 0);
    list.setCurrentIndex(list.model()->index(row, 0));
    list.setFocus();
    bool acted = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgRYEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        acted = true;
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(PumpEventsUntil([&] { return acted; }, std::chrono::seconds(30)));
    Pump();
    (void)f;
}

} // namespace

TEST(FrameGPIOutputView, KeyOpensTheViewWithTheFamilysColumns)
{
    EXPECT_EQ(AcceleratorCommand("F6"), kCmdGPIOutputs);
    struct Case {
        bool virn;
        int capability47;
        int columns;
        const char* localCell; // a GPI output with scroll bit 1 set
    } const cases[] = {{false, 0, 10, "LC"}, {true, 0, 8, "No"}, {true, 1, 10, "LC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        GpoFrame f(c.virn);
        CIntercom::Current().SetCapability(47, c.capability47 != 0);
        f.Relay(1).scrollFlags = 0x06; // in the local list only
        f.Relay(2).scrollFlags = 0x01;
        f.frame->activateWindow();
        QTest::keyClick(f.frame.get(), Qt::Key_F6);
        Pump();
        auto* view = qobject_cast<CRelayView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(f.frame->CurrentViewKind(), CRelayView::kViewKind);
        EXPECT_EQ(view->TheList()->GetColumnCount(), c.columns);
        Cells cells{*view->TheList()};
        EXPECT_EQ(cells.Text(2, 2), c.localCell);
        EXPECT_EQ(cells.Text(1, 2), c.columns == 8 ? "Yes" : "LC");
        EXPECT_EQ(cells.Marker(2, 2), kCodeOff);
        EXPECT_EQ(cells.Marker(1, 2), kCodeOn);
    }
}

TEST(FrameGPIOutputView, RowsShowAnyInputAndNoStatusOffline)
{
    GpoFrame f;
    CIntercom::Current().SetCapability(11, true);
    f.Relay(1).input = CRelay::kAnyPort;
    f.Relay(1).output = 3;
    f.doc.m_gpiOutputStates.SetSize(8);
    f.doc.m_gpiOutputStates.SetAt(0, true);
    CRelayView* view = f.Open();
    ASSERT_NE(view, nullptr);
    Cells cells{*view->TheList()};
    EXPECT_EQ(cells.Text(1, 5), "ANY");
    EXPECT_EQ(cells.Text(1, 6), "");
    EXPECT_EQ(cells.Text(1, 7), "003");
    EXPECT_EQ(cells.Text(2, 5), "") << "no port has a blank number text";
    EXPECT_EQ(cells.Marker(2, 5), kCodeDim);
    // The state the intercom reported is no news outside ONLINE.
    EXPECT_EQ(cells.Text(1, 9), "-");
    EXPECT_EQ(cells.Marker(1, 9), kCodeDim);
    // The right-click menu is the GPI output menu of the current row.
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->actions().size(), 4);
    const QString shot = SaveScreenshot(*f.frame, QStringLiteral("gpi-outputs-view"));
    EXPECT_FALSE(shot.isEmpty());
}

TEST(FrameGPIOutputView, WithoutPortOrScrollRightsTheViewIsLocked)
{
    GpoFrame f;
    FakeRights rights;
    const int table = ResourceTypeToRestrictionTable(ItemKind::GPIOutput);
    for (int access = 0; access < 3; ++access)
        if (const char* name = AccessRightName(table, access))
            rights.Withhold(name);
    rights.Withhold("RY.Input");
    {
        CRelayView* view = f.Open();
        ASSERT_NE(view, nullptr);
        // One of the two port rights is enough.
        EXPECT_TRUE(view->AreEditsAllowed());
        EXPECT_NE(Cells{*view->TheList()}.Marker(1, 0), kCodeLocked);
    }
    rights.Withhold("RY.Output");
    f.frame->OnCommand(32772); // away and back: the view reads the rights when it opens
    Pump();
    CRelayView* view = f.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->AreEditsAllowed());
    EXPECT_EQ(Cells{*view->TheList()}.Marker(1, 0), kCodeLocked);
}

TEST(FrameGPIOutputView, DialogShowsAnyAndAsksAboutAMissingPort)
{
    GpoFrame f;
    f.Relay(1).input = CRelay::kAnyPort;
    f.Relay(2).output = 5;
    CRelayView* view = f.Open();
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;
    const int undoBefore = f.frame->UndoCount();

    struct Case {
        int item;
        int focusedOnNo; // the edit of the missing port
    } const cases[] = {{1, 1480}, {2, 1465}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        prompt.asked.clear();
        EditRow(f, *view, c.item, [&](CDlgRYEdit& dialog) {
            if (c.item == 1) {
                EXPECT_EQ(dialog.InputPortEdit()->text(), QStringLiteral("ANY"));
            }
            // A change makes Done save: a new output port, or a scroll box
            // ticked off and on again.
            if (c.item == 2) {
                dialog.OutputPortEdit()->setText(QStringLiteral("6"));
            } else {
                CZunCheckBox* local = dialog.ScrollCheck(1466);
                QTest::mouseClick(local, Qt::LeftButton);
                QTest::mouseClick(local, Qt::LeftButton);
            }
            prompt.Answer(AnswerNo);
            QTest::mouseClick(dialog.DoneButton(), Qt::LeftButton);
            Pump();
            ASSERT_EQ(prompt.asked.size(), 1u);
            EXPECT_EQ(prompt.asked[0].text,
                      "The information for this GPI output is incomplete.  Do you still want to save this data?");
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(QApplication::focusWidget(),
                      c.focusedOnNo == 1480 ? static_cast<QWidget*>(dialog.OutputPortEdit())
                                            : static_cast<QWidget*>(dialog.InputPortEdit()));
            if (c.item == 2) {
                const QString shot = SaveScreenshot(dialog, QStringLiteral("gpi-output-dialog"));
                EXPECT_FALSE(shot.isEmpty());
            }
            prompt.Answer(AnswerYes);
            QTest::mouseClick(dialog.DoneButton(), Qt::LeftButton);
            Pump();
            EXPECT_FALSE(dialog.isVisible());
        });
    }
    // Yes saved both as entered, each with its own undo entry.
    EXPECT_EQ(f.Relay(1).input, CRelay::kAnyPort);
    EXPECT_EQ(f.Relay(2).output, 6u);
    EXPECT_TRUE(f.Relay(2).outputChanged);
    EXPECT_EQ(f.frame->UndoCount(), undoBefore + 2);
}
