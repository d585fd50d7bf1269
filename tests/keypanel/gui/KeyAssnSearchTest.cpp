// The key assignment chooser and the "Search" window in the real frame in
// FILE mode: the search command (Ctrl+F) with its replace half, typing an
// alpha, the keypanel view's "Change Assignment...", the search window's
// results, Go to Panel, the replace of chosen ports and the window's place.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include "../../shell/gui/ModalHelper.h"
#include "../../ui/gui/ControlTestSupport.h"
#include "EventPump.h"
#include "FakeRights.h"
#include "../../shell/gui/FrameIds.h"
#include "KeyAssnMakers.h"
#include "comm/gui/DlgReplaceAssns.h"
#include "gui/Screenshot.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeyAssnSearchCtrl.h"
#include "keypanel/gui/KeypanelView.h"
#include "keypanel/gui/SearchEx.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunListCtrl.h"

// Drives the key assignment chooser, the search window and the replace transfer through a real
// main frame over a small document whose contents the expected port lists are read from. The
// fixture swaps process-wide state (profile registry, current intercom, preferences, chooser
// memories) for fresh values before it builds the document and then the frame, and takes the frame
// down before it puts the intercom and registry back. A modal window blocks the call that opens
// it, so tests arm a handler with WhenModal first, let it act on the dialog, and check a flag
// afterwards to prove that it ran.
class KeyAssnSearch : public ::testing::Test {
protected:
    KeyAssnSearch()
    {
        // Comes first so that the profile reads and writes of everything built below land in the
        // fixture's own registry.
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        // The 16 ports set here are the 16 items the choosers list under Ports later on; the count
        // is in place before the document and the frame are made.
        CIntercom::Current().SetPortCount(16);
        CurrentPreferences() = AppPreferences();
        KeypanelShared() = KeypanelViewShared();
        // The chooser remembers its last choice per slot, search half and replace half, across
        // dialogs. Without this reset a test would open with what the test before it had chosen.
        for (int slot = 0; slot < 2; ++slot)
            SearchChooserMemory(slot) = AssnSelectMemory();
        // EXPECT rather than ASSERT, since a gtest ASSERT returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        // Port 3 is on talk keys of ports 2, 5 and 9; port 4 on a listen key of port 7.
        for (int port : {2, 5, 9})
            doc.SetKeyAssignment(port % 4, 0, Port(3), port, 0, 0, 1);
        // The last argument is 0 for a listen key where the talk keys above pass 1. Port 7 is thus
        // found by a search for any assignment but not by one for port 3. The talk keys sit on key
        // port % 4: key 2 for port 2, key 1 for ports 5 and 9.
        doc.SetKeyAssignment(1, 0, Port(4), 7, 0, 0, 0);
        frame = std::make_unique<CMainFrame>();
        // The frame is handed a plain pointer, so doc has to outlive it.
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->show();
        controltest::Pump();
    }
    ~KeyAssnSearch() override
    {
        // The frame goes while the document, the test intercom and the registry are still in
        // place, because its windows work on all three.
        frame.reset();
        CIntercom::Current() = saved;
        SetProfileRegistry(nullptr);
    }

    // Runs a command whose chooser act answers.
    void RunChooser(int command, const std::function<void(CDlgKeyAssnSelect&)>& act)
    {
        // Without this flag a command that opens no chooser would pass, since none of the checks
        // inside act would have run.
        bool opened = false;
        // Armed before the command, because OnCommand does not return while the chooser is open.
        // The act has to end the dialog itself, with reject() or one of its buttons.
        WhenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<CDlgKeyAssnSelect*>(window);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            act(*dialog);
        });
        frame->OnCommand(command);
        controltest::Pump();
        EXPECT_TRUE(opened) << command;
    }

    // Rows are chosen by item number, not by position: the row is the place of the number in
    // ItemNumbers(). With all 16 ports listed port 12 is row 11, while in a list of only 2 and 5
    // port 5 is row 1.
    static void SelectItem(CDlgKeyAssnSelect& dialog, int slot, int number)
    {
        const std::vector<int> numbers = dialog.ItemNumbers(slot);
        const auto it = std::find(numbers.begin(), numbers.end(), number);
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the end iterator
        // from being turned into a row.
        ASSERT_NE(it, numbers.end()) << number;
        dialog.ItemList(slot)->SelectOnly(int(it - numbers.begin()));
    }

    CSearchEx& Window() { return *frame->SearchWindow(); }
    std::vector<int> ListedPorts()
    {
        // The ports come in row order, so comparing with a vector checks the order of the window's
        // list as well as its contents.
        std::vector<int> ports;
        for (int row = 0; row < Window().List()->GetRowCount(); ++row)
            ports.push_back(Window().PortOfRow(row));
        return ports;
    }

    Registry registry;
    // Filled by its initializer before the constructor body runs, so it holds the intercom from
    // before the fixture replaced it.
    CIntercom saved = CIntercom::Current();
    CMEROeditDoc doc;
    // Declared after doc, so that it would be destroyed before the document even without the reset
    // in the destructor.
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(KeyAssnSearch, CtrlFOpensTheSearchChooserWhoseReplaceHalfHidesAnyAssignment)
{
    EXPECT_EQ(frame->AcceleratorCommandOf(QKeySequence(QStringLiteral("Ctrl+F"))), kCmdSearch);
    ASSERT_NE(frame->SearchWindow(), nullptr);
    EXPECT_FALSE(Window().isVisible()) << "hidden until a search shows it";

    RunChooser(kCmdSearch, [&](CDlgKeyAssnSelect& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Search For Key Assignment");
        EXPECT_EQ(dialog.OkButton()->text(), "&Search");
        EXPECT_EQ(dialog.CategoryNames(0).back(), "Any Assignment");
        EXPECT_EQ(dialog.Assignment(0).assnClass, kAnyAssignmentKind) << "an empty search is any assignment";
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        // Any Assignment names no single item, so there is nothing to pick in the list although
        // the search itself is allowed.
        EXPECT_FALSE(dialog.ItemList(0)->isEnabled());
        ASSERT_TRUE(dialog.MoreButton()->isVisible());
        EXPECT_FALSE(dialog.ReplaceAllButton()->isVisible());

        // The button toggles: this click opens the replace half and the next one closes it again.
        // Opening it takes Any Assignment out of the search half, so the choice falls to the first
        // category, Ports.
        dialog.MoreButton()->click();
        EXPECT_EQ(dialog.MoreButton()->text(), "<< Less");
        EXPECT_TRUE(dialog.ReplaceAllButton()->isVisible());
        EXPECT_TRUE(dialog.ItemList(1)->isVisible());
        for (const std::string& name : dialog.CategoryNames(0))
            EXPECT_NE(name, "Any Assignment");
        EXPECT_EQ(dialog.Assignment(0).assnClass, ItemKind::Port) << "the first category is taken";

        // Searching the AC function leaves only the empty key to replace it with.
        ASSERT_TRUE(dialog.SelectCategory(0, ItemKind::SpecialFunction));
        SelectItem(dialog, 0, 2);
        ASSERT_TRUE(dialog.SelectCategory(1, ItemKind::SpecialFunction));
        // The replace list depends on what is searched for: with function 2 in the first slot only
        // function 1 is left in the second.
        EXPECT_EQ(dialog.ItemNumbers(1), std::vector<int>{1});
        EXPECT_TRUE(dialog.ReplaceAllButton()->isEnabled());
        ASSERT_TRUE(dialog.SelectCategory(0, ItemKind::Port));
        SelectItem(dialog, 0, 3);
        SaveScreenshot(dialog, "key_assignment_search_replace");

        dialog.MoreButton()->click();
        // Closing the replace half brings the category back, but port 3 stays chosen in the first
        // slot, as the memory check at the end shows.
        EXPECT_EQ(dialog.CategoryNames(0).back(), "Any Assignment");
        EXPECT_FALSE(dialog.ItemList(1)->isVisible());
        // Even a cancelled chooser writes its memory.
        dialog.reject();
    });
    // What was chosen is remembered for the next search.
    EXPECT_EQ(SearchChooserMemory(0).assignment, Port(3));
}

TEST_F(KeyAssnSearch, MoreNeedsTheRightAndFileModeOrTheIntercomsReplace)
{
    struct Case {
        bool right;
        int mode;
        bool cap76;
        bool shown;
    };
    // Each row changes what decides the button. The right is needed in any case: row two lacks it
    // and stays hidden although the capability is there. In FILE mode the capability does not
    // matter (row one), while online it decides between rows three and four.
    const Case cases[] = {
        {true, kAppModeFile, false, true},
        {false, kAppModeFile, true, false},
        {true, kAppModeOnline, false, false},
        {true, kAppModeOnline, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << c.mode << c.cap76);
        // Made anew for each row, so that the right withheld in row two is not still missing in
        // row four, which expects the button.
        FakeRights rights;
        if (!c.right)
            rights.Withhold("App.Search.And.Replace");
        frame->Mode().appMode = c.mode;
        CIntercom::Current().SetCapability(76, c.cap76);
        // Built after the mode, the rights and the capability are set, so that the dialog sees
        // this row's values from the start.
        CDlgKeyAssnSelect dialog(doc, AssnSelectMode::SearchReplace, nullptr, frame.get());
        dialog.show();
        EXPECT_EQ(dialog.MoreButton()->isVisible(), c.shown);
        dialog.reject();
    }
    frame->Mode().appMode = kAppModeFile;
}

TEST_F(KeyAssnSearch, ChooserModesListTheirCategoriesAndFunctions)
{
    struct Case {
        int mode;
        bool talk;
        std::vector<std::string> categories;
        std::vector<int> functions;
    };
    const std::vector<std::string> all = {"Ports",       "Party Lines", "IFBs", "Special Lists",
                                          "GPI Outputs", "ISOs",        "Special Functions"};
    // Compared as whole vectors, so the order of the categories counts too. All three rows are
    // talk keys and offer function 1 alone; the listen key is checked apart below.
    const Case cases[] = {
        {AssnSelectMode::PanelPorts, true, {"Ports", "Special Functions"}, {1}},
        {AssnSelectMode::PanelIfbs, true, {"IFBs", "Special Functions"}, {1}},
        {AssnSelectMode::KeypanelKey, true, all, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CDlgKeyAssnSelect dialog(doc, c.mode, nullptr, frame.get());
        dialog.SetKey(2, 0, c.talk, 0, 0);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Select Key Assignment");
        EXPECT_EQ(dialog.CategoryNames(0), c.categories);
        EXPECT_FALSE(dialog.MoreButton()->isVisible());
        ASSERT_TRUE(dialog.SelectCategory(0, ItemKind::SpecialFunction));
        EXPECT_EQ(dialog.ItemNumbers(0), c.functions);
        dialog.reject();
    }
    // A listen key never offers AC or DIM; the add mode offers no functions.
    CDlgKeyAssnSelect listen(doc, AssnSelectMode::KeypanelKey, nullptr, frame.get());
    // The third argument makes this a listen key; the rows above passed c.talk there.
    listen.SetKey(2, 0, false, 3, 0);
    listen.show();
    ASSERT_TRUE(listen.SelectCategory(0, ItemKind::SpecialFunction));
    const std::vector<int> offered = listen.ItemNumbers(0);
    for (int n : {2, 7, 9, 10})
        EXPECT_EQ(std::count(offered.begin(), offered.end(), n), 0) << n;
    listen.reject();
    CDlgKeyAssnSelect add(doc, AssnSelectMode::AddMembers, nullptr, frame.get());
    add.show();
    EXPECT_EQ(add.OkButton()->text(), "&Add");
    // SelectCategory answers false for a category that the dialog does not list, which is how the
    // missing functions show.
    EXPECT_FALSE(add.SelectCategory(0, ItemKind::SpecialFunction));
    add.reject();
}

TEST_F(KeyAssnSearch, TypingSelectsTheFirstMatchingAlphaWhateverTheCase)
{
    CDlgKeyAssnSelect dialog(doc, AssnSelectMode::KeypanelKey, nullptr, frame.get());
    dialog.show();
    ASSERT_TRUE(dialog.SelectCategory(0, ItemKind::PartyLine));
    QLineEdit* edit = dialog.AlphaEdit(0);
    edit->setFocus();
    // Cleared first, so that the letters typed are the whole text to match and are not added to an
    // alpha already shown.
    edit->clear();
    QTest::keyClicks(edit, "pl");
    CSystemAlpha first;
    doc.GetItemAlpha(0, 1, ItemKind::PartyLine, 0, first);
    const QString whole = QString::fromStdString(first.GetText(4, 0).RawBytes());
    ASSERT_TRUE(whole.startsWith(QStringLiteral("PL"))) << whole.toStdString();
    // Typed in lower case, the text takes the alpha's own spelling. Two letters were typed, so the
    // selection starts at index 2 and further typing would replace the completed part.
    EXPECT_EQ(edit->text(), whole);
    EXPECT_EQ(edit->selectedText(), whole.mid(2)) << "the part not typed is selected";
    EXPECT_EQ(dialog.Assignment(0), (KeyAssn{ItemKind::PartyLine, 1, 0}));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    SaveScreenshot(dialog, "key_assignment_select");

    // Backspace takes the choice away instead of completing the text again, so the slot has no
    // valid item and the OK button goes off with it.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(dialog.IsSlotValid(0));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(edit, "zz");
    EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "no party line is called PZZ";
    dialog.reject();
}

TEST_F(KeyAssnSearch, ARestrictedReplacementDisablesBothReplaceButtons)
{
    FakeRights rights;
    // This restricts port 5 as something to assign. It therefore counts in the replace slot, where
    // 5 turns both buttons off and 4 turns them on again, but not in the search slot.
    rights.RestrictItem(AssignRightOfTable(0), 5);
    CDlgKeyAssnSelect dialog(doc, AssnSelectMode::SearchReplace, nullptr, frame.get());
    dialog.show();
    dialog.MoreButton()->click();
    SelectItem(dialog, 0, 3);
    SelectItem(dialog, 1, 5);
    EXPECT_FALSE(dialog.SelectiveReplaceButton()->isEnabled());
    EXPECT_FALSE(dialog.ReplaceAllButton()->isEnabled());
    SelectItem(dialog, 1, 4);
    EXPECT_TRUE(dialog.SelectiveReplaceButton()->isEnabled());
    EXPECT_TRUE(dialog.ReplaceAllButton()->isEnabled());
    // Restricted assignments may still be searched for.
    SelectItem(dialog, 0, 5);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.reject();
}

TEST_F(KeyAssnSearch, ChangeAssignmentChoosesTheFocusedKeysAssignmentWithOneUndo)
{
    frame->OnCommand(kCmdKeypanels);
    // The frame may put off a view switch, so the test waits until none is pending and the
    // keypanel view is the active one. The cast below relies on that.
    ASSERT_TRUE(PumpEventsUntil([&] {
        return !frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(frame->ActiveView());
    }));
    auto* view = qobject_cast<CKeypanelView*>(frame->ActiveView());
    // Key presses go to the focused edit, and focus needs an active window.
    frame->activateWindow();
    CKeyAssnEdit* edit = view->Edit(1, 2);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    controltest::Pump();
    // Taken just before the change, so that the check at the end counts only the chooser's own
    // undo step.
    const int undos = frame->UndoCount();
    bool opened = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgKeyAssnSelect*>(window);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        ASSERT_TRUE(dialog->SelectCategory(0, ItemKind::Port));
        SelectItem(*dialog, 0, 11);
        dialog->OkButton()->click();
    });
    // Ctrl+Enter in the key edit asks its view for the chooser.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    controltest::Pump();
    ASSERT_TRUE(opened);
    // Read back at the edit's own page, key and level, on the talk side (the 1), so the check does
    // not depend on which key the edit stands for.
    EXPECT_EQ(doc.GetPortKeyAssn(view->ShownPort(), 1, edit->setupPage, edit->key, edit->level), Port(11));
    EXPECT_EQ(frame->UndoCount(), undos + 1);
    EXPECT_EQ(KeypanelChooserMemory(true).assignment, Port(11));
}

TEST_F(KeyAssnSearch, FileModeSearchListsPortsAtOnceAndGoesToThePanel)
{
    // The keypanel view's "search for panels with this port" reaches the window.
    Window().SetSearchItem(Port(3));
    controltest::Pump();
    EXPECT_TRUE(Window().isVisible());
    // With no intercom to wait for, the result is complete when SetSearchItem returns, so no
    // countdown is started.
    EXPECT_FALSE(Window().IsTimerRunning());
    EXPECT_EQ(Window().windowTitle(), "Search Status: Done");
    EXPECT_EQ(ListedPorts(), (std::vector<int>{2, 5, 9}));
    EXPECT_NE(Window().Value2()->text().indexOf(QStringLiteral(":PP:003]")), -1) << Window().Value2()->text().toStdString();
    EXPECT_TRUE(Window().GoToPanelButton()->isEnabled());
    EXPECT_FALSE(Window().ReplaceButton()->isVisible());
    SaveScreenshot(Window(), "key_assignment_search_window");

    // The empty assignment finds every port with any key set.
    Window().SetSearchItem(KeyAssn::Empty());
    EXPECT_EQ(Window().Value2()->text(), "Any Assignment");
    // Port 7 joins the list here: it holds port 4 on a listen key, which the search for port 3
    // passed over.
    EXPECT_EQ(ListedPorts(), (std::vector<int>{2, 5, 7, 9}));

    Window().SetSearchItem(Port(3));
    // Rows count from 0 and the list is 2, 5, 9, so row 1 is port 5, the panel waited for below.
    Window().List()->SelectOnly(1);
    Window().GoToPanelButton()->click();
    ASSERT_TRUE(PumpEventsUntil([&] {
        auto* view = qobject_cast<CKeypanelView*>(frame->ActiveView());
        return view && !frame->IsViewSwitchDeferred() && view->ShownPort() == 5;
    }));

    // Without the keypanel view's command nothing is shown but the report.
    FakeRights rights;
    // Set only after the first jump has worked, so the view already shows port 5 when the second
    // one is refused.
    rights.RestrictCommand(kCmdKeypanels);
    // Row 2 is port 9. If the jump were carried out, the view would leave port 5.
    Window().List()->SelectOnly(2);
    Window().GoToPanelButton()->click();
    EXPECT_EQ(frame->Errors().CurrentErrorKind(), kErrorKindCommandRestricted);
    EXPECT_EQ(qobject_cast<CKeypanelView*>(frame->ActiveView())->ShownPort(), 5);
}

TEST_F(KeyAssnSearch, SelectiveReplaceLeavesRestrictedPortsOutAndChangesTheDocument)
{
    RunChooser(kCmdSearch, [&](CDlgKeyAssnSelect& dialog) {
        dialog.MoreButton()->click();
        SelectItem(dialog, 0, 3);
        SelectItem(dialog, 1, 12);
        dialog.SelectiveReplaceButton()->click();
    });
    ASSERT_TRUE(Window().isVisible());
    // The selective replace leaves the window in mode 1, where it shows its Replace button; the
    // plain search did not show it.
    EXPECT_EQ(Window().Mode(), 1);
    EXPECT_EQ(ListedPorts(), (std::vector<int>{2, 5, 9}));
    EXPECT_TRUE(Window().ReplaceButton()->isVisible());
    Window().List()->SelectOnly(0);
    // The first row is selected in code, then Ctrl+click adds the others as a user would. The
    // click goes to the viewport because visualRect() answers in viewport coordinates.
    QTest::mouseClick(Window().List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      Window().List()->visualRect(Window().List()->model()->index(1, 0)).center());
    QTest::mouseClick(Window().List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      Window().List()->visualRect(Window().List()->model()->index(2, 0)).center());
    ASSERT_EQ(Window().List()->GetSelectedItems(3).size(), 3u);
    // Going to a panel needs one port, so with three selected the button is off, while Replace
    // works on all of them.
    EXPECT_FALSE(Window().GoToPanelButton()->isEnabled());
    EXPECT_TRUE(Window().ReplaceButton()->isEnabled());

    FakeRights rights;
    // Here port 5 is restricted as a panel to change, not as an assignment to put on a key. It can
    // still be selected, and is left out when the replace runs.
    rights.RestrictItem(0, 5);
    bool ran = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgReplaceAssns*>(window);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        // Short delays keep the transfer from slowing the test.
        dialog->SetDelays(1, 1);
        EXPECT_NE(dialog->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively), nullptr);
        // The Cancel button turns into OK when the transfer is over, which serves as the sign that
        // it may be closed.
        ASSERT_TRUE(PumpEventsUntil([&] { return dialog->CancelButton()->text() == "OK"; }));
        SaveScreenshot(*dialog, "key_assignment_replace_transfer");
        dialog->CancelButton()->click();
    });
    // Returns only after the handler above has closed the transfer dialog.
    Window().ReplaceButton()->click();
    controltest::Pump();
    ASSERT_TRUE(ran);
    // The set counts from 0, so port n is bit n - 1: bit 1 is port 2 and bit 4 is port 5.
    EXPECT_TRUE(frame->SearchControl().ReplaceTargets().GetAt(1));
    EXPECT_FALSE(frame->SearchControl().ReplaceTargets().GetAt(4)) << "port 5 is restricted";
    // Key 2 of port 2 and key 1 of port 9 now hold port 12, as 2 % 4 is 2 and 9 % 4 is 1. Key 1 of
    // port 5 keeps port 3.
    EXPECT_EQ(doc.GetPortKeyAssn(2, 1, 0, 2, 0), Port(12));
    EXPECT_EQ(doc.GetPortKeyAssn(9, 1, 0, 1, 0), Port(12));
    EXPECT_EQ(doc.GetPortKeyAssn(5, 1, 0, 1, 0), Port(3));
    EXPECT_TRUE(Window().isVisible()) << "shown again after the transfer";
}

TEST_F(KeyAssnSearch, TheWindowsPlaceIsKeptAndAnOffScreenPlaceIsTheLeftEdge)
{
    const std::string section = CurrentUserKey() + "\\Preferences";
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen->virtualGeometry().width();
    // One place left of the desktop and the first one past its right side: on a desktop 800 wide
    // that starts at 0, the last column is 799 and x = 800 is already outside.
    for (int x : {-5, width}) {
        SCOPED_TRACE(x);
        // Written again on each pass, since closing the window with Done stores its place over the
        // value tested before.
        WriteProfileInt(section, "Search-Dlg-X", x);
        WriteProfileInt(section, "Search-Dlg-Y", 40);
        Window().SetSearchItem(Port(3));
        // Only x is brought back to the edge; the stored y of 40 is good and is kept.
        EXPECT_EQ(Window().pos().x(), 0);
        EXPECT_EQ(Window().pos().y(), 40);
        Window().DoneButton()->click();
        EXPECT_FALSE(Window().isVisible());
    }
    Window().SetSearchItem(Port(3));
    // Moved after the search has shown the window, because showing it applies the stored place.
    Window().move(30, 50);
    Window().DoneButton()->click();
    // The default of -1 differs from the expected value, so a place that was never stored fails
    // the check.
    EXPECT_EQ(ReadProfileInt(section, "Search-Dlg-X", -1), 30);
    EXPECT_EQ(ReadProfileInt(section, "Search-Dlg-Y", -1), 50);
}

TEST_F(KeyAssnSearch, SuppressedDefaultAlphasHideItemsThatTypingStillFinds)
{
    CurrentAlphaPreferences().SuppressDefaultAlphas = true;
    {
        // Every port still has its default alpha: all of them are listed.
        CDlgKeyAssnSelect dialog(doc, AssnSelectMode::KeypanelKey, nullptr, frame.get());
        dialog.show();
        ASSERT_TRUE(dialog.SelectCategory(0, ItemKind::Port));
        // With nothing but default alphas, hiding them all would leave an empty list, so all 16
        // ports stay.
        EXPECT_EQ(dialog.ItemNumbers(0).size(), 16u);
        dialog.reject();
    }
    // Gives port 2 a text of its own in each of the three alpha sizes. It is then the one port
    // without a default alpha, and the others drop out of the list.
    for (int size : {4, 6, 8})
        doc.FindAlphaObject(ItemKind::Port, 2, 0, 0)->SetText("CAM2", size, 0, 0);
    CDlgKeyAssnSelect dialog(doc, AssnSelectMode::KeypanelKey, nullptr, frame.get());
    dialog.show();
    ASSERT_TRUE(dialog.SelectCategory(0, ItemKind::Port));
    EXPECT_EQ(dialog.ItemNumbers(0), std::vector<int>{2});
    CSystemAlpha deflt;
    // Builds the default text of port 5, an item the list now hides, to type it below.
    doc.MakeDefaultAlpha(0, ItemKind::Port, 0, 5, deflt);
    QLineEdit* edit = dialog.AlphaEdit(0);
    edit->setFocus();
    edit->clear();
    // Blanks at either end of the alpha are cut off, so that only its visible characters are
    // typed.
    QTest::keyClicks(edit, QString::fromStdString(deflt.GetText(4, 0).RawBytes()).trimmed());
    EXPECT_EQ(dialog.ItemNumbers(0), (std::vector<int>{2, 5})) << "the hidden item is added";
    EXPECT_EQ(dialog.Assignment(0), Port(5));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.reject();
    // The setting outlives the dialogs, so it is turned off again for the tests that follow.
    CurrentAlphaPreferences().SuppressDefaultAlphas = false;
}

TEST_F(KeyAssnSearch, ARememberedAssignmentOfAnIntercomThatIsGoneIsDropped)
{
    AssnSelectMemory memory;
    memory.assignment = KeyAssn{ItemKind::PartyLine, 4, 3};
    CDlgKeyAssnSelect dialog(doc, AssnSelectMode::KeypanelKey, nullptr, frame.get());
    dialog.RestoreState(memory, 0);
    dialog.show();
    EXPECT_EQ(dialog.Assignment(0), KeyAssn::Empty());
    EXPECT_FALSE(dialog.MatrixCombo(0)->isVisible()) << "no trunked intercoms: no matrix choice";
    dialog.reject();
}

namespace {
// Stands in for the assignment group view the add mode reports to.
class GroupViewStandIn : public CZunDialog {
public:
    GroupViewStandIn() : CZunDialog(1) {}
    // Records the message and answers as a group view would: 1 takes the assignment, 0 refuses it.
    // Other messages go on to the base class.
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg != CDlgKeyAssnSelect::kMsgAddAssignment)
            return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
        // lParam points to the sender's KeyAssn, which is copied here, so the pointer need not
        // stay valid after the call. It is recorded before the answer, so a refused assignment is
        // counted too.
        added.emplace_back(int(wParam), *reinterpret_cast<const KeyAssn*>(lParam));
        return refuse ? 0 : 1;
    }
    std::vector<std::pair<int, KeyAssn>> added;
    bool refuse = false;
};
} // namespace

TEST_F(KeyAssnSearch, AddSendsEachChosenItemAndStaysOpenUntilTheGroupRefuses)
{
    GroupViewStandIn group;
    CDlgKeyAssnSelect dialog(doc, AssnSelectMode::AddMembers, &group, frame.get());
    dialog.show();
    EXPECT_EQ(dialog.OkButton()->text(), "&Add");
    ASSERT_TRUE(dialog.SelectCategory(0, ItemKind::Port));
    CZunListCtrl* items = dialog.ItemList(0);
    // Rows 1 and 2 are ports 2 and 3. The second is added through the selection model, because
    // SelectOnly would drop the first.
    items->SelectOnly(1);
    items->selectionModel()->select(items->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog.OkButton()->click();
    // One message per item, in list order. The number sent with it is 1 while another item follows
    // and 0 for the last.
    EXPECT_EQ(group.added, (std::vector<std::pair<int, KeyAssn>>{{1, Port(2)}, {0, Port(3)}}));
    EXPECT_TRUE(dialog.isVisible()) << "open for more until Done";
    group.refuse = true;
    dialog.OkButton()->click();
    // Both ports are still selected, but the refusal of the first ends the round: two from before
    // plus one makes three, not four. The dialog then closes with result 1, the value of
    // QDialog::Accepted.
    EXPECT_EQ(group.added.size(), 3u);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);
}
