// The IFB list and its dialog in the real frame in FILE mode: opened by
// their command and key, rows and markers for a plain and a rich intercom,
// the dialog's refusals and questions, its Tab order, and copy and paste of
// one IFB.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "FakeRights.h"
#include "FrameIds.h"
#include "FramePump.h"
#include "ListCells.h"
#include "ModalHelper.h"
#include "ResourceListFrame.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/XptGainTable.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "resources/IFB.h"
#include "resources/gui/DlgIFBEdit.h"
#include "resources/gui/IFBView.h"
#include "shell/gui/MainFrame.h"
#include "ui/AcceleratorTable.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"

using namespace ResourceListTest;

namespace {

constexpr int kCmdConfigureIFBs = 33026;
constexpr int kIFBFramePorts = 20;
constexpr int kIFBFrameIFBs = 8;

// A frame in FILE mode on a small intercom with its own settings.
struct IFBFrame {
    explicit IFBFrame(std::initializer_list<int> capabilities = {}, bool tone = false)
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        CIntercom& icom = CIntercom::Current();
        icom.SetPortCount(kIFBFramePorts);
        icom.numIFBs = kIFBFrameIFBs;
        for (int bit : capabilities)
            icom.SetCapability(bit, true);
        CurrentPreferences() = AppPreferences();
        CXptGainTable::Current().LoadGainTableFromRegistry();
        icom.maxCrosspointLevel = 27; // the default table: +6 dB (0) to Mute (27)
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->resize(1100, 620);
        frame->show();
        Pump();
        CurrentPreferences().advanced.EnableIFBToneSupport = tone;
    }
    ~IFBFrame()
    {
        frame.reset();
        QGuiApplication::clipboard()->clear();
        CurrentPreferences() = AppPreferences();
        CIntercom::Current() = saved;
        CXptGainTable::Current() = savedTable;
        SetProfileRegistry(nullptr);
    }
    CIFBView* Open()
    {
        frame->OnCommand(kCmdIFBs);
        Pump();
        return qobject_cast<CIFBView*>(frame->ActiveView());
    }
    CIFB& IFB(int n) { return *doc.m_ifbs.Get(n); }

    Registry registry;
    CIntercom saved = CIntercom::Current();
    CXptGainTable savedTable = CXptGainTable::Current();
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

// Opens the dialog on item through the view's Enter and runs act in it.
void InIFBDialog(IFBFrame& f, CIFBView& view, int item, std::function<void(CDlgIFBEdit&)> act)
{
    SelectItem(*view.TheList(), item);
    bool ran = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgIFBEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        act(*dialog);
        ran = true;
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::keyClick(view.TheList(), Qt::Key_Return);
    Pump();
    EXPECT_TRUE(ran);
    (void)f;
}

} // namespace

TEST(FrameIFBView, CommandAndKeyOpenTheListWithItsColumns)
{
    struct Case {
        std::initializer_list<int> capabilities;
        bool tone;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {{}, false, {"IFB", "Alpha", "DIM", "LC", "TK", "QV", "Input", "Alpha", "Output", "Alpha", "Gain"}},
        {{21, 44},
         true,
         {"IFB", "Alpha", "DIM", "LC", "TK", "QV", "Input", "Alpha", "Output", "Alpha", "Listen", "Alpha", "Tone", "Alpha",
          "Gain"}},
    };
    for (const Case& c : cases) {
        IFBFrame f(c.capabilities, c.tone);
        EXPECT_EQ(AcceleratorCommand("F4"), kCmdIFBs);
        EXPECT_TRUE(f.frame->IsCommandAvailable(kCmdIFBs));
        f.frame->activateWindow();
        QTest::keyClick(f.frame.get(), Qt::Key_F4);
        Pump();
        EXPECT_EQ(f.frame->CurrentViewKind(), CIFBView::kViewKind);
        auto* view = qobject_cast<CIFBView*>(f.frame->ActiveView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(StringText(view->GetTitleStringId()), "IFBs");
        EXPECT_EQ(Titles(*view->TheList()), c.titles);
        EXPECT_EQ(view->TheList()->GetRowCount(), kIFBFrameIFBs);
    }
    // The tool bar's "Configure IFBs" opens the same list.
    IFBFrame f;
    EXPECT_TRUE(f.frame->IsCommandAvailable(kCmdConfigureIFBs));
    f.frame->OnCommand(kCmdConfigureIFBs);
    Pump();
    EXPECT_NE(qobject_cast<CIFBView*>(f.frame->ActiveView()), nullptr);
}

TEST(FrameIFBView, RowsShowPortsLevelsGainAndMarkers)
{
    IFBFrame f({21, 44});
    FakeRights rights;
    rights.RestrictItem(2, 3);  // IFB 3 locked
    rights.RestrictItem(0, 7);  // port 7: IFB 4 outputs to it
    f.IFB(2).inputPort = 5;
    f.IFB(2).outputPort = 6;
    f.IFB(2).dimLevel = 20;
    f.IFB(2).scrollFlags = 2;
    f.IFB(4).outputPort = 7;
    f.IFB(5).inputPort = 1;
    f.IFB(5).SetModified();
    f.doc.SetTrimOut(6, CIntercom::Current().unityOutputTrim + 4, 0, 0);
    CurrentPreferences().advanced.ShowAbsoluteTrims = false;
    CIFBView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();

    // A new IFB: dimmed to mute, scrolls nowhere, no ports, no gain.
    EXPECT_EQ(ListMarkerAt(list, 1, 2), ListMarker::Negative);
    EXPECT_EQ(ListCell(list, 1, 2), "Mute");
    for (int column : {3, 4, 5})
        EXPECT_EQ(ListMarkerAt(list, 1, column), ListMarker::Negative) << column;
    EXPECT_EQ(ListMarkerAt(list, 1, 6), ListMarker::SortLast);
    EXPECT_EQ(ListCell(list, 1, 12), "-");
    EXPECT_EQ(ListMarkerAt(list, 1, 12), ListMarker::SortLast);

    EXPECT_EQ(ListMarkerAt(list, 2, 2), ListMarker::Positive);
    EXPECT_EQ(ListMarkerAt(list, 2, 3), ListMarker::Positive);
    EXPECT_EQ(ListMarkerAt(list, 2, 4), ListMarker::Negative);
    EXPECT_EQ(ListCell(list, 2, 6), "005");
    EXPECT_EQ(ListCell(list, 2, 8), "006");
    EXPECT_EQ(ListCell(list, 2, 12), " +2.0 dB");
    EXPECT_EQ(ListMarkerAt(list, 2, 12), ListMarker::Positive);

    EXPECT_EQ(ListMarkerAt(list, 3, 0), ListMarker::Locked);
    EXPECT_EQ(ListMarkerAt(list, 4, 0), ListMarker::Restricted);
    EXPECT_EQ(ListMarkerAt(list, 5, 0), ListMarker::Pending);
    EXPECT_EQ(ListCell(list, 4, 12), " +0.0 dB");
    EXPECT_EQ(ListMarkerAt(list, 4, 12), 0);
}

// The Gain column holds a long negative gain whole, and the DIM column its
// level, at each font size the View menu offers, chosen one after the other
// as the operator does: each choice shows the view again with the widths
// the last size left.
TEST(FrameIFBView, GainAndDimShowWholeAtEveryFontSize)
{
    IFBFrame f({21});
    CurrentPreferences().advanced.ShowAbsoluteTrims = false;
    f.IFB(3).outputPort = 9;
    f.IFB(3).dimLevel = 26;
    f.doc.SetTrimOut(9, CIntercom::Current().unityOutputTrim - 145, 0, 0); // -72.5 dB
    ASSERT_NE(f.Open(), nullptr);
    for (const MenuFontSize& size : kMenuFontSizes) {
        SCOPED_TRACE(size.points);
        CZunListCtrl* shown = ListAtMenuFontSize<CIFBView>(*f.frame, size);
        ASSERT_NE(shown, nullptr);
        CZunListCtrl& list = *shown;
        const std::vector<std::string> titles = Titles(list);
        const auto gain = int(std::find(titles.begin(), titles.end(), "Gain") - titles.begin());
        ASSERT_LT(gain, int(titles.size()));
        ASSERT_EQ(ListCell(list, 3, gain), "-72.5 dB");
        ASSERT_EQ(ListMarkerAt(list, 3, gain), ListMarker::Negative);
        // The marker is drawn as the cell's colour: the text has the room
        // inside the cell's padding on both sides.
        EXPECT_GE(list.GetColumnWidth(gain) - 2 * CZunListCtrl::kCellPadding,
                  CZunListCtrl::TextWidth(list.font(), QStringLiteral("-72.5 dB")));
        EXPECT_EQ(CellsCutShort(list), "");
    }
}

TEST(FrameIFBView, DialogRefusesBadNumbersAndAsksWhenIncomplete)
{
    IFBFrame f({21, 44}, true);
    CIFBView* view = f.Open();
    ASSERT_NE(view, nullptr);
    ScriptedPrompt prompt;

    // Bad input, listen and tone numbers: refused, restored, refocused.
    InIFBDialog(f, *view, 1, [&](CDlgIFBEdit& d) {
        for (QLineEdit* edit : std::initializer_list<QLineEdit*>{d.InputPortEdit(), d.ListenEdit(), d.ToneEdit()}) {
            prompt.asked.clear();
            Type(edit, QStringLiteral("21"));
            d.OutputPortEdit()->setFocus(Qt::TabFocusReason);
            Pump();
            ASSERT_EQ(prompt.asked.size(), 1u) << edit->objectName().toStdString();
            EXPECT_EQ(prompt.asked[0].text, "That is not a valid input number, please try again.");
            EXPECT_EQ(edit->text(), QStringLiteral("0"));
            EXPECT_TRUE(edit->hasFocus());
        }
    });
    EXPECT_FALSE(f.IFB(1).IsModified(0));

    // Input without output: No keeps the dialog on the output number, Yes stores.
    prompt.asked.clear();
    InIFBDialog(f, *view, 2, [&](CDlgIFBEdit& d) {
        Type(d.InputPortEdit(), QStringLiteral("12"));
        d.DoneButton()->setFocus(Qt::TabFocusReason);
        Pump();
        prompt.Answer(AnswerNo);
        QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
        Pump();
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text,
                  "The information for this IFB is incomplete.  Do you still want to save this data?");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.OutputPortEdit()->hasFocus());
        EXPECT_EQ(f.IFB(2).inputPort, 0);
        prompt.Answer(AnswerYes);
        QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
        Pump();
    });
    EXPECT_EQ(f.IFB(2).inputPort, 12);
    EXPECT_TRUE(f.IFB(2).inputChanged);
    EXPECT_EQ(ListMarkerAt(*view->TheList(), 2, 0), ListMarker::Pending);
}

TEST(FrameIFBView, DialogShowsGainOfTheOutputAndKeepsAnUnofferedDimLevel)
{
    IFBFrame f({21});
    CurrentPreferences().advanced.ShowAbsoluteTrims = false;
    f.doc.SetTrimOut(3, CIntercom::Current().unityOutputTrim - 3, 0, 0);
    const int unity = CXptGainTable::Current().unityIndex;
    f.IFB(1).dimLevel = uint16_t(unity); // at unity: the list does not offer it
    CIFBView* view = f.Open();
    ASSERT_NE(view, nullptr);
    InIFBDialog(f, *view, 1, [&](CDlgIFBEdit& d) {
        EXPECT_EQ(d.GainEdit()->text(), QString());
        EXPECT_EQ(d.DimList()->GetCurSel(), -1);
        EXPECT_EQ(d.DimList()->GetItemValue(0), unity + 1);
        EXPECT_GE(d.DimList()->FindItemByValue(CXptGainTable::Current().muteIndex), 0);
        Type(d.OutputPortEdit(), QStringLiteral("3"));
        d.InputPortEdit()->setFocus(Qt::TabFocusReason);
        Pump();
        EXPECT_EQ(d.GainEdit()->text(), QStringLiteral(" -1.5 dB"));
        SaveScreenshot(d, QStringLiteral("ifb-dialog"));
        QTest::mouseClick(d.DoneButton(), Qt::LeftButton);
        Pump();
    });
    EXPECT_EQ(f.IFB(1).outputPort, 3);
    EXPECT_EQ(f.IFB(1).dimLevel, unity);
    EXPECT_FALSE(f.IFB(1).dimLevelChanged);
}

TEST(FrameIFBView, CopyAndPasteOneIFBIsOneUndoEntry)
{
    IFBFrame f;
    f.IFB(1).inputPort = 4;
    f.IFB(1).outputPort = 9;
    CIFBView* view = f.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    SelectItem(list, 1);
    f.frame->OnCommand(kCmdCopy);
    SelectItem(list, 6);
    f.frame->OnCommand(kCmdPaste);
    Pump();
    EXPECT_EQ(f.IFB(6).inputPort, 4);
    EXPECT_EQ(f.IFB(6).outputPort, 9);
    EXPECT_EQ(ListMarkerAt(list, 6, 0), ListMarker::Pending);
    EXPECT_EQ(ListCell(list, 6, 8), "009");
    f.frame->OnCommand(kCmdUndo);
    Pump();
    EXPECT_EQ(f.IFB(6).inputPort, 0);
    EXPECT_EQ(f.IFB(6).outputPort, 0);
    SaveScreenshot(*f.frame, QStringLiteral("ifb-view"));
}

TEST(FrameIFBView, TabWalksTheDialogAsItShowsItsFields)
{
    // Every field the intercom and the preferences give, so Tab has all of
    // them to reach: the scroll boxes, then each group's number and pick
    // list, the dim level, the listen source and tone groups (the gain is
    // read-only), then the navigation buttons. Shift+Tab walks back.
    IFBFrame f({21, 44}, true);
    CurrentPreferences().alphas.EnableTrunkingSupport = true;
    CIFBView* view = f.Open();
    ASSERT_NE(view, nullptr);
    const std::vector<int> order = {EditDlgIds::kInputPort,  EditDlgIds::kInputList,   EditDlgIds::kOutputPort,
                                    EditDlgIds::kOutputList, CDlgIFBEdit::kIdDim,      CDlgIFBEdit::kIdListen,
                                    CDlgIFBEdit::kIdListenList, CDlgIFBEdit::kIdTone,  CDlgIFBEdit::kIdToneList,
                                    EditDlgIds::kPrev,       EditDlgIds::kNext,        EditDlgIds::kDone,
                                    EditDlgIds::kCancel,     EditDlgIds::kLocalBox,    EditDlgIds::kTrunkBox,
                                    EditDlgIds::kProgramBox};
    InIFBDialog(f, *view, 1, [&](CDlgIFBEdit&) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(ControlIdOf(QApplication::focusWidget()), order.front()) << "the dialog opens on its first field";
        for (bool back : {false, true}) {
            SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
            std::vector<int> walked;
            for (size_t step = 0; step < order.size(); ++step) {
                QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
                Pump();
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                walked.push_back(ControlIdOf(QApplication::focusWidget()));
            }
            // Round the whole order back to the first field.
            std::vector<int> expected(order.begin() + 1, order.end());
            expected.push_back(order.front());
            if (back)
                expected.assign(order.rbegin(), order.rend());
            EXPECT_EQ(walked, expected);
        }
    });
}
