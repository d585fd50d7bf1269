// The keypanel view inside the real main frame, offscreen: reached through
// the frame's view command, fed by a setup file read through the real file
// code, re-created in the 32-key form, typed into, searched and drawn.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../shell/gui/FrameFileScript.h"
#include "EventPump.h"
#include "FakeRights.h"
#include "../../shell/gui/FrameIds.h"
#include "KeyAssnMakers.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "KeyMenuClick.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "resources/IFB.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/Colors.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/MessageBoxEx.h"
#include "comm/MEROComm.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunStatic.h"

namespace {

// Goes to the frame's target with the port number as the first value and a heap-allocated KeyAssn,
// cast to an integer, as the second. The sending test keeps no pointer to it and does not delete
// it.
constexpr uint32_t kMsgShowSearchHit = 0x850F;
constexpr int kCapKeyLabels = 77;
constexpr int kCmdFontExtraLarge = 32905;

// The number is narrowed to 16 bits and the third field stays 0. A nonzero third field names
// another intercom, as in the gains test.
KeyAssn PartyLine(int n) { return KeyAssn{ItemKind::PartyLine, uint16_t(n), 0}; }

} // namespace

// Runs a real main frame over a fresh document, with the process-wide intercom description, view
// state and registry replaced for one test. Tests write keys with SetKey or PanelType, reach the
// view with OpenKeypanels or View, and then compare the document with what the edits show. Beeps
// and IFB warnings land in members instead of on the screen.
class KeypanelViewGui : public ::testing::Test {
protected:
    // m_description copies the current intercom here, before the body replaces it with a default
    // one. The destructor writes this copy back.
    KeypanelViewGui() : m_registry(m_settings.File("settings.reg")), m_description(CIntercom::Current())
    {
        // Installed before the intercom is loaded and the frame is built, so that settings come
        // from the registry in the temporary directory and not from one set earlier.
        SetProfileRegistry(&m_registry);
        CIntercom::Current() = CIntercom();
        CIntercom::Current().LoadFromRegistry();
        CIntercom::Current().RecalcSlotLayout();
        // The view state is shared by the whole process, so the search position or form left by an
        // earlier test would otherwise carry over into this one.
        KeypanelShared() = KeypanelViewShared();
        doc.CreateDocumentData(1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        // The tests run in file mode, without a link to an intercom. The cancel test goes online
        // just for the length of one command.
        frame->Mode().appMode = kAppModeFile;
        CurrentPreferences().alphas.AutoCheckDuplicateAlphas = false;
        frame->resize(1400, 700);
        frame->show();
        // This hook and the next one capture the fixture, so the destructor has to take them away
        // before the members go.
        SetBeepHook([this] { ++beeps; });
        // Takes the place of the warning's own window: the port is noted and the call returns at
        // once, so SelectPort does not stop in a modal box.
        SetIfbBusWarningRunner([this](QWidget*, int port) { warnedPorts.push_back(port); });
    }
    ~KeypanelViewGui() override
    {
        // Both hooks hold a pointer to this fixture and go first, so nothing that happens while
        // the frame closes can call into it.
        SetIfbBusWarningRunner(nullptr);
        SetBeepHook(nullptr);
        // The frame is destroyed by hand while the document, the test registry and the test's
        // intercom description are all still in place. The lines below then take away what it may
        // use while closing.
        frame.reset();
        SetProfileRegistry(nullptr);
        CIntercom::Current() = m_description;
        KeypanelShared() = KeypanelViewShared();
    }

    // The view once the frame has settled (a re-creation may be on its way).
    CKeypanelView* View()
    {
        // Waits until no view switch is deferred and the active view really is a keypanel view.
        // EXPECT is used because ASSERT cannot leave a function that returns a value; after a
        // timeout the result may be null, which callers check where it matters.
        EXPECT_TRUE(PumpEventsUntil([&] {
            return !frame->IsViewSwitchDeferred() && qobject_cast<CKeypanelView*>(frame->ActiveView());
        }));
        // One more round of events lets work posted by the new view run. The active view is then
        // asked for again, since that round could have replaced it.
        QApplication::processEvents();
        return qobject_cast<CKeypanelView*>(frame->ActiveView());
    }
    // Takes the same command path as the operator and returns the settled view. A pointer from an
    // earlier call may be stale once a switch has re-created the view.
    CKeypanelView* OpenKeypanels()
    {
        frame->OnCommand(kCmdKeypanels);
        return View();
    }
    // Puts the arguments into the document's own order. Ports count from 1, while page, key and
    // level count from 0. The 0 passed second makes this a plain write: the lamps test passes 1
    // there for a user edit, and that key alone gets the changed look.
    void SetKey(int port, bool talk, int page, int key, int level, const KeyAssn& assn)
    {
        doc.SetKeyAssignment(key, 0, assn, port, page, level, talk ? 1 : 0);
    }
    // A port shown by panel type with a main panel of type.
    void PanelType(int port, int type)
    {
        // Without this capability the view does not offer the panel type mode at all, so it is
        // switched on together with the type.
        CIntercom::Current().SetCapability(KpCapability::KeypanelTypeInfo, true);
        CKeypanelConfiguration& configuration = *doc.m_panelConfigurations.Get(port);
        // One entry per panel position, the main panel first. This clears the other three, so a
        // test that wants an expansion sets userType again after calling PanelType.
        configuration.userType = {uint8_t(type), 0, 0, 0};
        configuration.defaultView = 1;
    }

    // The order of the members matters: the registry takes its file path from m_settings, and the
    // frame points to doc. Members are built from top to bottom and destroyed in reverse.
    TempDir m_settings;
    Registry m_registry;
    CIntercom m_description;
    ScriptedPrompt prompt;
    TempDir dir;
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
    int beeps = 0;
    std::vector<int> warnedPorts;
};

TEST_F(KeypanelViewGui, AnOpenedSetupFileShowsPortOneThroughTheViewCommand)
{
    // A file with a programmed key on port 1, written and read back by the
    // frame's own file commands.
    SetKey(1, true, 0, 2, 0, PartyLine(5));
    // The same key also gets a listen assignment, so the check after reading shows that the two
    // sides are not mixed up.
    SetKey(1, false, 0, 2, 0, Port(9));
    doc.m_keypanels.Get(1)->SetRestrictBit(0, 1, 2, 1, 0);
    CIntercom::Current().SetCapability(kCapKeyLabels, true);
    doc.SetKeyLabelsEnabled(1, 0, 1);
    doc.SetPortKeyLabel(0, "STUDIO A", 1, 0, 0, 0);
    {
        // The script has to exist before the command, because the file dialog runs inside
        // SaveCommand and returns only once it has been answered. The block ends the script before
        // the next one is made.
        ModalScript script;
        script.Pick(dir.File("panel.mro"));
        frame->SaveCommand(false, true);
        ASSERT_TRUE(script.Done());
    }
    // Emptied in memory after saving, so the PL05 found after opening can only have come from the
    // file.
    SetKey(1, true, 0, 2, 0, KeyAssn::Empty());

    // The view is open on another port when the file is opened.
    EXPECT_TRUE(frame->IsCommandAvailable(kCmdKeypanels));
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr) << "the keypanel view replaces the placeholder";
    // Moves away from port 1, so that showing port 1 after the opening is a result and not just
    // the state from before.
    view->SelectPort(7);
    CurrentPreferences().general.ConfirmSaveFileName = false;
    prompt.Answer(AnswerOk);
    {
        ModalScript script;
        script.Pick(dir.File("panel.mro"));
        frame->OnFileOpen();
        ASSERT_TRUE(script.Done());
    }
    ASSERT_EQ(doc.GetPortKeyAssn(1, 1, 0, 2, 0), PartyLine(5));
    // Fetched again because opening a file may re-create the view, which would leave the old
    // pointer dangling.
    view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->CurrentViewKind(), 0);
    EXPECT_EQ(view->Form(), kForm16Key);
    EXPECT_EQ(view->ShownPort(), 1);
    EXPECT_EQ(view->ShownSetupPage(), 0);
    // The first argument of Edit is the band: 0 is listen, 1 the first shown talk level, 2 the
    // second and 3 the key labels. The second argument is the slot, from 0 to 15.
    EXPECT_EQ(view->Edit(1, 2)->text(), "PL05");
    EXPECT_EQ(view->Edit(0, 2)->text(), "N009");
    EXPECT_TRUE(view->RestrictBox(true, 2)->GetCheck());
    EXPECT_FALSE(view->RestrictBox(false, 2)->GetCheck());
    EXPECT_EQ(view->PageCombo()->itemText(0).toStdString(), "Page 1: Main");
    EXPECT_EQ(view->KeyNumber(15)->text(), "CWW") << "the last key is the call-waiting key";
    EXPECT_TRUE(view->Edit(1, 15)->isReadOnly());
    EXPECT_FALSE(view->Edit(1, 2)->isReadOnly());
    // Key labels: a label in dark blue, a key without one shows its
    // assignment in silver.
    ASSERT_TRUE(view->Edit(3, 0)->isVisible());
    EXPECT_EQ(view->Edit(3, 0)->text(), "STUDIO A");
    EXPECT_TRUE(view->Edit(3, 0)->IsDimStrong());
    EXPECT_EQ(view->Edit(3, 2)->text(), "PL05");
    EXPECT_TRUE(view->Edit(3, 2)->IsDimmed());
    EXPECT_FALSE(view->Edit(3, 2)->IsDimStrong());
    SaveScreenshot(*frame, QStringLiteral("keypanel-view-16-keys"));
}

TEST_F(KeypanelViewGui, FormFollowsThePanelTypeAndAPortAboveTheCountShowsPortOne)
{
    // The frame's context remembers a port and page for the view. Both are set before the view
    // opens, so opening has to deal with a port that does not exist.
    CContext* context = frame->Contexts().Of(0);
    ASSERT_NE(context, nullptr);
    context->item = 900; // beyond the 136 ports
    context->subIndex = 2;
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ShownPort(), 1);
    EXPECT_EQ(context->item, 1);
    EXPECT_EQ(view->ShownSetupPage(), 0) << "the remembered page is forgotten";

    // A panel with an upper row shown by panel type: the view is re-created
    // in the 32-key form.
    PanelType(6, 6);
    // Maps the main panel to page 0 and position 1 to page 1; the last two positions have no page.
    // The key set on page 1 must therefore appear in the upper row.
    doc.m_keypanels.Get(6)->pageMap = {0, 1, kNoSetupPage, kNoSetupPage};
    SetKey(6, true, 1, 0, 0, Port(3));
    // Needs the other form, so the frame replaces the view. The old pointer must not be used
    // afterwards, hence the call to View on the next line.
    view->SelectPort(6);
    view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Form(), kForm32Key);
    EXPECT_EQ(view->ShownPort(), 6);
    EXPECT_TRUE(KeypanelShared().layoutIs32Key);
    EXPECT_EQ(view->Edit(2, 0), nullptr) << "no second talk row in the 32-key form";
    // Numbering goes on from the sixteen keys of the lower row, so the first upper slot is 16 + 1
    // = 17.
    EXPECT_EQ(view->KeyNumber(0, true)->text(), "17");
    EXPECT_EQ(view->Edit(0, 0)->text(), "N003") << "the upper row edits position 1's page";
    SaveScreenshot(*frame, QStringLiteral("keypanel-view-32-keys"));

    // Back to a port without an upper row: the 16-key form again.
    view->SelectPort(7);
    view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Form(), kForm16Key);
}

TEST_F(KeypanelViewGui, AFullAlphaCommitsOnceWithUndoAndTheChangedLook)
{
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    view->SelectPort(12);
    CKeyAssnEdit* edit = view->Edit(1, 3);
    edit->setFocus();
    edit->selectAll();
    // No Enter is sent: the fourth character completes the alpha and that alone commits it. Lower
    // case is accepted as well.
    QTest::keyClicks(edit, "pl05");
    EXPECT_EQ(doc.GetPortKeyAssn(12, 1, 0, 3, 0), PartyLine(5));
    // One undo record shows that the full alpha was committed once and not again by some later
    // event.
    EXPECT_EQ(frame->UndoCount(), 1);
    // The document changes at once, but the look of the edit follows through the event loop, so it
    // is waited for.
    ASSERT_TRUE(PumpEventsUntil([&] { return edit->HasPendingChangeLook(); }));
    EXPECT_TRUE(view->Edit(2, 3)->isEnabled());
    EXPECT_FALSE(view->Edit(2, 3)->isReadOnly()) << "the second talk level follows a programmed first";

    frame->Undo();
    // Undo is waited for too, and the key must return to empty, which is what it held before the
    // typing.
    ASSERT_TRUE(PumpEventsUntil([&] { return doc.GetPortKeyAssn(12, 1, 0, 3, 0) == KeyAssn::Empty(); }));
}

TEST_F(KeypanelViewGui, ThePortListFollowsARenamedPortAndKeepsItsChoiceWhenNothingChanged)
{
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    view->SelectPort(12);
    CZunComboBoxEx* combo = view->PortCombo();
    const int rows = combo->count();
    // Rows are found by port number, because a port's place in the list need not match its number.
    const int index12 = combo->FindItemByValue(12);
    const int index5 = combo->FindItemByValue(5);
    ASSERT_GE(index5, 0);
    const QString before = combo->itemText(index5);

    // An update that changes nothing keeps the list and its choice.
    doc.UpdateAllViews(nullptr, 1, 0);
    // Row count, selection and text are all compared: a list that was rebuilt but lost its choice
    // would fail here.
    EXPECT_EQ(combo->count(), rows);
    EXPECT_EQ(combo->GetCurSel(), index12);
    EXPECT_EQ(combo->itemText(index5), before);

    // A renamed port shows its new name once the views are told, as the
    // alpha dialog tells them when it closes.
    doc.FindAlphaObject(0, 5, 0, 0)->SetText("ABCD", 4, 0, 1);
    doc.UpdateAllViews(nullptr, 1, 0);
    EXPECT_EQ(combo->count(), rows);
    // The row is looked up anew after the renaming, since a new name can move the port to another
    // place in a sorted list.
    EXPECT_TRUE(combo->itemText(combo->FindItemByValue(5)).contains(QStringLiteral("ABCD")))
        << combo->itemText(combo->FindItemByValue(5)).toStdString();
    EXPECT_NE(combo->itemText(combo->FindItemByValue(5)), before);
    // Compares the selected port and not the row index, so the check holds even if the rows have
    // moved.
    EXPECT_EQ(combo->GetItemValue(combo->GetCurSel()), 12);
}

TEST_F(KeypanelViewGui, AnIfbOutputPortWarnsOncePerVisit)
{
    // Being the output of IFB 2 is what makes port 12 an IFB bus. It is set before the view opens.
    doc.m_ifbs.Get(2)->outputPort = 12;
    CurrentPreferences().general.WarnOnEditIFBOutput = true;
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsIfbBus());
    view->SelectPort(12);
    EXPECT_TRUE(view->IsIfbBus());
    EXPECT_TRUE(view->StatusStrip()->flags[1]);
    EXPECT_EQ(warnedPorts, std::vector<int>{12});
    // Shows the same port again without leaving it, so no second warning may come.
    view->ShowPort();
    EXPECT_EQ(warnedPorts.size(), 1u) << "once for the port";
    view->SelectPort(13);
    EXPECT_FALSE(view->StatusStrip()->flags[1]);
    // Port 13 was shown in between, so this counts as a new visit and port 12 is recorded a second
    // time.
    view->SelectPort(12);
    EXPECT_EQ(warnedPorts, (std::vector<int>{12, 12}));

    // With the preference off, a further visit to port 12 adds nothing and the count stays at 2.
    CurrentPreferences().general.WarnOnEditIFBOutput = false;
    view->SelectPort(13);
    view->SelectPort(12);
    EXPECT_EQ(warnedPorts.size(), 2u);
}

TEST_F(KeypanelViewGui, LampsAndLooksSitOnTheirSlots)
{
    CKeypanel& keypanel = *doc.m_keypanels.Get(4);
    // Talk and listen lamps are lit on different slots, 5 and 7, so a lamp drawn on the wrong side
    // or slot shows up in the loop below.
    keypanel.talkKeyStates.SetAt(5, true);
    keypanel.listenKeyStates.SetAt(7, true);
    SetKey(4, true, 0, 5, 0, Port(2));
    // Arguments are key 6, the user edit mark, the assignment, port 4, page 0, level 0 and the
    // talk side. Key 5 was written by SetKey without that mark and must keep its normal look.
    doc.SetKeyAssignment(6, 1, Port(8), 4, 0, 0, 1); // a user edit: changed
    FakeRights rights;
    // Port 2 is what key 5 holds, so slot 5 must look restricted, while slot 6 with port 8 must
    // not. The right is taken away before the view opens and draws its rows.
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)), 2);
    CKeypanelView* view = OpenKeypanels();
    view->SelectPort(4);
    // Each check compares a look with "is this the slot", so it fails both when the look is
    // missing on its slot and when it appears on another.
    for (int s = 0; s < kKeySlots; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(!view->Lamp(true, s)->text().isEmpty(), s == 5);
        EXPECT_EQ(!view->Lamp(false, s)->text().isEmpty(), s == 7);
        EXPECT_EQ(view->Edit(1, s)->HasPendingChangeLook(), s == 6);
        EXPECT_EQ(view->Edit(1, s)->HasRestrictedLook(), s == 5) << "an assignment the user may not use";
        // The looks reach the palette when the row is drawn, not only at the next paint.
        EXPECT_EQ(ToColorRef(view->Edit(1, s)->palette().color(QPalette::Base)),
                  view->Edit(1, s)->CurrentColors().background);
    }
    // The letters stand on the first box of a row only, as a heading for it; the second box
    // carries no text.
    EXPECT_EQ(view->LatchBox(true, 0)->text(), "D");
    EXPECT_EQ(view->RestrictBox(true, 0)->text(), "R");
    EXPECT_TRUE(view->LatchBox(true, 1)->text().isEmpty());
}

TEST_F(KeypanelViewGui, TheTopStripIsMeasuredAgainWhenTheViewsFontGrows)
{
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    const int comboWidth = view->PortCombo()->width();
    const int editWidth = view->PortEdit()->width();
    QFont larger = view->font();
    larger.setPointSize(larger.pointSize() + 6);
    view->setFont(larger);
    // The layout is run by hand, since the widths compared below are set when the strip is
    // measured and not by setFont alone.
    view->RecalcLayout(0, 0, view->width(), view->height(), 0);
    EXPECT_GT(view->PortCombo()->width(), comboWidth);
    EXPECT_GT(view->PortEdit()->width(), editWidth);
}

TEST_F(KeypanelViewGui, ASearchHitEndsOnTheFoundKey)
{
    // Page and level count from 0 here, so page 1 and level 2 are the operator's page 2 and talk
    // level 3.
    SetKey(7, true, 1, 4, 2, Port(33)); // talk level 3 of page 2
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    // The assignment travels as a raw pointer to a new object. The port alone does not say which
    // key is meant: the view searches port 7 for this assignment.
    frame->Target().Send(kMsgShowSearchHit, 7, reinterpret_cast<intptr_t>(new KeyAssn(Port(33))));
    view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ShownPort(), 7);
    EXPECT_EQ(view->ShownSetupPage(), 1);
    // The shown talk level is the lower one of the pair in bands 1 and 2, counted from 0. A value
    // of 2 therefore puts level 3 in band 1, where the focus is expected.
    EXPECT_EQ(view->ShownTalkLevel(), 2) << "talk levels 3 and 4 are shown";
    EXPECT_FALSE(view->IsViewByPanelType());
    EXPECT_EQ(QApplication::focusWidget(), view->Edit(1, 4));
    EXPECT_EQ(beeps, 0);

    // Nothing else holds it: the view beeps and stays where it was.
    view->FindNextKeyAssn();
    EXPECT_EQ(beeps, 0) << "the walk comes back to the same key";
    // Port 34 is on no key. The position is cleared as well, so the walk starts from the beginning
    // and has to go through everything before it gives up with a beep.
    KeypanelShared().searchTarget = Port(34);
    KeypanelShared().searchPosition = {};
    view->FindNextKeyAssn();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(view->ShownSetupPage(), 1);
    EXPECT_EQ(view->ShownTalkLevel(), 2);
}

TEST_F(KeypanelViewGui, CtrlRAndCtrlDPressTheBoxesOfTheKey)
{
    CIntercom::Current().SetCapability(KpCapability::KeyLatchDisable, true);
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    // The second talk level shares the talk side's boxes.
    view->Edit(2, 9)->setFocus();
    // Restrict marks belong to a key's side, not to a level, so Ctrl+R in the second talk band
    // sets the same mark as in the first.
    QTest::keyClick(view->Edit(2, 9), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 9, 1));
    EXPECT_TRUE(view->RestrictBox(true, 9)->GetCheck());
    EXPECT_EQ(frame->UndoCount(), 1);
    // The shortcut must not move the focus to the box it presses, or the operator would lose his
    // place in the row.
    EXPECT_EQ(QApplication::focusWidget(), view->Edit(2, 9));
    QTest::keyClick(view->Edit(0, 9), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(doc.IsKeyLatchDisabled(1, 0, 9, 0));

    // Without latch disables the "D" boxes stay disabled and unchecked.
    CIntercom::Current().SetCapability(KpCapability::KeyLatchDisable, false);
    // The rows are read again because changing the capability tells the view nothing.
    view->RefreshKeyRows(false);
    EXPECT_FALSE(view->LatchBox(false, 9)->isEnabled());
    // The document was given a latch disable on this very key above. The box still has to read
    // unchecked, because the intercom no longer supports the feature.
    EXPECT_FALSE(view->LatchBox(false, 9)->GetCheck());
    QTest::keyClick(view->Edit(1, 3), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(doc.IsKeyLatchDisabled(1, 0, 3, 1));
}

TEST_F(KeypanelViewGui, PickedAssignmentsFillToTheFirstHiddenKeyAndRestrictedOnesAreRefused)
{
    PanelType(3, 17); // twelve keys: slots 13-16 are hidden
    SetKey(3, true, 0, 1, 0, PartyLine(5));
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    view->SelectPort(3);
    view = View();
    // Both conditions are needed for the fill below to mean anything: without hidden slots it
    // would run on to slot 15.
    ASSERT_TRUE(view->IsViewByPanelType());
    ASSERT_FALSE(view->Edit(1, 12)->isVisible());

    // A double click picks up the key's assignment and starts pick mode. Mode and held assignment
    // are static in CAssnEdit, so all the edits share them.
    QTest::mouseDClick(view->Edit(1, 1), Qt::LeftButton);
    ASSERT_TRUE(CAssnEdit::IsPickMode());
    EXPECT_EQ(CAssnEdit::HeldAssignment(), PartyLine(5));
    // Ctrl+Shift fills upward from the clicked slot 5 and stops at slot 11, the last one visible.
    // Slot 1 is the key the assignment was picked from.
    QTest::mouseClick(view->Edit(1, 5), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    for (int key = 0; key < kKeySlots; ++key) {
        SCOPED_TRACE(key);
        const bool filled = key == 1 || (key >= 5 && key <= 11);
        EXPECT_EQ(doc.GetPortKeyAssn(3, 1, 0, key, 0) == PartyLine(5), filled);
    }
    EXPECT_EQ(frame->UndoCount(), 1) << "one record for the whole fill";
    EXPECT_TRUE(CAssnEdit::IsPickMode()) << "pick mode survives a fill";

    // A held assignment the user may not use: a single click reports it,
    // a backward fill tells its refusals once and keeps no undo record.
    FakeRights rights;
    rights.RestrictItem(AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::PartyLine)), 5);
    QTest::mouseClick(view->Edit(1, 3), Qt::LeftButton);
    // A refused single click is reported in the frame's error display, while a refused fill asks
    // through a message box.
    EXPECT_EQ(frame->Errors().CurrentErrorKind(), 7);
    EXPECT_EQ(frame->Errors().GetCurrentErrorText(), "That assignment is restricted.");
    EXPECT_EQ(doc.GetPortKeyAssn(3, 1, 0, 3, 0), KeyAssn::Empty());
    prompt.Answer(1);
    // Ctrl+Alt fills backward, from slot 4 down to slot 0. Several keys are refused, yet just one
    // box may appear.
    QTest::mouseClick(view->Edit(1, 4), Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "One or more multiple drops was denied.");
    // Still the record of the earlier fill: a fill that changed nothing must not leave an empty
    // undo step.
    EXPECT_EQ(frame->UndoCount(), 1);

    // Escape ends pick mode; a click then picks nothing.
    QTest::keyClick(view->Edit(1, 4), Qt::Key_Escape);
    EXPECT_FALSE(CAssnEdit::IsPickMode());
}

TEST_F(KeypanelViewGui, TheGainsDisplayShowsLevelsWhereTheKeyHasOne)
{
    const KeyAssn dim{ItemKind::SpecialFunction, 7, 0};
    const KeyAssn listenFunction3{ItemKind::SpecialFunction, 3, 0};
    SetKey(1, false, 0, 0, 0, Port(9));          // a listen key to a port: the crosspoint 9 -> 1
    SetKey(1, true, 0, 2, 0, Port(5));           // a talk key whose listen key is DIM: no level
    SetKey(1, false, 0, 2, 0, dim);
    SetKey(1, true, 0, 3, 0, Port(5));           // ... and whose listen key is function 3: a level
    SetKey(1, false, 0, 3, 0, listenFunction3);
    SetKey(1, false, 0, 4, 0, KeyAssn{ItemKind::Port, 9, 2}); // another intercom's port: no level
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    // In the gains display an edit is editable when its key has a crosspoint level and read-only
    // when it has none. The checks below use this to tell the cases apart.
    view->SetGainsDisplay(true);
    EXPECT_FALSE(view->Edit(0, 0)->isReadOnly());
    EXPECT_NE(view->Edit(0, 0)->text(), "N009") << "the level's alpha replaces the assignment";
    EXPECT_TRUE(view->Edit(1, 2)->isReadOnly());
    EXPECT_FALSE(view->Edit(1, 3)->isReadOnly());
    EXPECT_TRUE(view->Edit(0, 4)->isReadOnly());

    // A key press in an edit ends the gains display.
    QTest::mouseClick(view->Edit(1, 5), Qt::LeftButton);
    // Waited for, since the click ends the display through the event loop. The edit then shows its
    // assignment again.
    ASSERT_TRUE(PumpEventsUntil([&] { return !view->IsGainsDisplayOn(); }));
    EXPECT_EQ(view->Edit(0, 0)->text(), "N009");
}

TEST_F(KeypanelViewGui, TurningAKeyOnWarnsOnOddPanelsUntilTheOperatorSaysNoMore)
{
    ASSERT_NE(frame->Comm(), nullptr);
    PanelType(1, 4); // a panel on which key states may not behave
    CurrentPreferences().general.WarnAboutKeyStateSet = true;
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    CKeyAssnEdit* edit = view->Edit(1, 2);
    edit->setFocus();
    // The command acts on the focused key, so it may not be sent before the focus has arrived.
    ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == edit; }));

    std::vector<QString> shown;
    // Builds a handler for one modal window. It returns false for a window that is not the message
    // box and otherwise notes the text, sets the check box as asked and presses OK. noMore is
    // copied, while shown is shared by both handlers.
    auto answer = [&](bool noMore) {
        return [&shown, noMore](QWidget* w) {
            auto* box = qobject_cast<CMessageBoxEx*>(w);
            if (!box)
                return false;
            shown.push_back(box->TextLabel()->text());
            if (box->CheckBox())
                box->CheckBox()->setChecked(noMore);
            box->Button(MsgBox::kIdOk)->click();
            return true;
        };
    };
    {
        ModalScript script;
        script.Then(answer(false));
        view->OnCommand(kCmdKeyOn);
        EXPECT_TRUE(script.Done());
    }
    // The request is marked as pending even though the warning came first: the box informs and
    // does not cancel the command.
    EXPECT_TRUE(frame->Comm()->IsControlPending(kKeyStateControlRequest));
    // The modal box took the window's activation, so both the window and the key must be made
    // active again before the next command.
    auto refocus = [&] {
        frame->activateWindow();
        edit->setFocus();
        return PumpEventsUntil([&] { return QApplication::focusWidget() == edit; });
    };
    ASSERT_TRUE(refocus());
    {
        ModalScript script;
        script.Then(answer(true));
        view->OnCommand(kCmdKeyOn);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_FALSE(CurrentPreferences().general.WarnAboutKeyStateSet);
    ASSERT_TRUE(refocus());
    // No script is waiting now. The count of two texts below shows that the operator's choice was
    // kept.
    view->OnCommand(kCmdKeyOn); // no box any more
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].toStdString(),
              "This command may not work as expected due to the physical design of this port's keypanel.");
}

TEST_F(KeypanelViewGui, CtrlShiftDReachesTheFocusedKeyThroughTheFrame)
{
    CIntercom::Current().SetCapability(KpCapability::KeyLatchDisable, true);
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    CKeyAssnEdit* edit = view->Edit(1, 6);
    edit->setFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == edit; }));
    QTest::keyClick(edit, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    // The shortcut goes by way of the frame and reaches the view later, so the document is polled
    // instead of being read at once.
    ASSERT_TRUE(PumpEventsUntil([&] { return doc.IsKeyLatchDisabled(1, 0, 6, 1) != 0; }));
    EXPECT_TRUE(view->LatchBox(true, 6)->GetCheck());
}

TEST_F(KeypanelViewGui, ATwentyKeyPanelPagesThroughItsKeys)
{
    PanelType(8, 17);
    // Written after PanelType, which sets the first entry and clears the rest.
    doc.m_panelConfigurations.Get(8)->userType = {17, 19, 1, 1}; // a 20-key expansion at position 1
    // A 20-key expansion needs two pages: keys 1 to 16 lie on page 1 and keys 17 to 20 on page 2
    // as keys 0 to 3. The twentieth is therefore key 3 of page 2.
    doc.m_keypanels.Get(8)->pageMap = {0, 1, 2, kNoSetupPage};
    SetKey(8, true, 1, 3, 0, Port(44));  // the expansion's fourth key
    SetKey(8, true, 2, 3, 0, Port(45));  // its twentieth, on the next position's page
    CKeypanelView* view = OpenKeypanels();
    view->SelectPort(8);
    view = View();
    ASSERT_EQ(view->PageCombo()->itemText(1).toStdString(), "Exp1: Page 2");
    view->SelectPageEntry(1);
    ASSERT_EQ(view->ShownPosition(), 1);
    // The two paging buttons are found by their object names; the first pages back and the second
    // forward.
    auto* prev = view->findChild<QPushButton*>(QStringLiteral("2262"));
    auto* next = view->findChild<QPushButton*>(QStringLiteral("2263"));
    ASSERT_TRUE(prev && next);
    EXPECT_FALSE(prev->isVisible());
    EXPECT_TRUE(next->isVisible());
    // Position 1 starts at key 17, so slot 15 is key 17 + 15 = 32. The button replaces that slot's
    // number and carries it, and the number label is hidden.
    EXPECT_EQ(next->text(), "32 >");
    EXPECT_FALSE(view->KeyNumber(15)->isVisible());
    EXPECT_EQ(view->Edit(1, 3)->text(), "N044");

    // Moves the window on by four keys. Slot 0 is then 17 + 4 = 21, the number on the back button,
    // and slot 15 is 36, the last key of the expansion.
    next->click();
    EXPECT_TRUE(prev->isVisible());
    EXPECT_FALSE(next->isVisible());
    EXPECT_EQ(prev->text(), "< 21");
    EXPECT_EQ(view->Edit(1, 15)->text(), "N045") << "the last slot is the twentieth key";
    EXPECT_EQ(view->KeyNumber(15)->text(), "36");
}

// ---------------------------------------------------------------------------
// Commands and navigation through the frame's keys

namespace {

// Sends a key to the focused widget, as the operator types it.
void Type(QWidget* fallback, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The fallback receives the key just when no widget has the focus, so a test normally types
    // where its focus is, whatever view it passes.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QTest::keyClick(target, key, modifiers);
}

// The window is activated first because a widget gets the focus only in an active window. The
// result tells whether it arrived, so callers wrap this in an assertion.
bool Focus(QWidget* widget)
{
    widget->activateWindow();
    widget->setFocus();
    return PumpEventsUntil([&] { return QApplication::focusWidget() == widget; });
}

} // namespace

TEST_F(KeypanelViewGui, TheKeyWindowStaysWhenAnotherPortIsShown)
{
    // Two ports the intercom reports with a twenty-key main panel, shown by
    // panel type.
    for (int port : {8, 9}) {
        PanelType(port, 19);
        // Twenty keys run over one page, so position 1 also needs a page for the last four.
        doc.m_keypanels.Get(port)->pageMap = {0, 1, kNoSetupPage, kNoSetupPage};
    }
    CKeypanelView* view = OpenKeypanels();
    view->SelectPort(8);
    view = View();
    auto* next = view->findChild<QPushButton*>(QStringLiteral("2263"));
    ASSERT_NE(next, nullptr);
    next->click();
    const auto shownKeys = [&] {
        // Reads slot 14 and not slot 15, whose number gives way to the forward button in the first
        // window. With an offset of 4 the result is 0 + 4 + 1 = 5 and 14 + 4 + 1 = 19. The view is
        // fetched on each call, since showing a port may re-create it.
        return View()->KeyNumber(0)->text().toStdString() + "-" + View()->KeyNumber(14)->text().toStdString();
    };
    ASSERT_EQ(shownKeys(), "5-19");

    // Chosen in the port list, and stepped to by Ctrl+Page Up: the window stays.
    view->SelectPort(9);
    EXPECT_EQ(shownKeys(), "5-19");
    Type(View(), Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(View()->ShownPort(), 8);
    EXPECT_EQ(shownKeys(), "5-19");

    // A port whose panel has sixteen keys shows them all.
    View()->SelectPort(10);
    EXPECT_EQ(shownKeys(), "1-15");
}

TEST_F(KeypanelViewGui, CtrlPageDownStepsPortsInTheOrderTheSortModeChoosesAndNeverWraps)
{
    const int ports = CIntercom::Current().numPorts;
    // Mode 3 puts number order on the plain keys and list order on the Shift keys; mode 1 does the
    // reverse.
    for (int sortMode : {3, 1}) {
        SCOPED_TRACE(sortMode);
        CurrentAlphaPreferences().AlphaSortMode = sortMode;
        CKeypanelView* view = OpenKeypanels();
        view->SelectPort(7);
        ASSERT_TRUE(Focus(view->Edit(1, 0)));
        // The other order is on the Shift keys.
        const bool numberFirst = sortMode == 3;
        // Taken from the list while port 7 is still selected, because the expected neighbour
        // depends on the current order of the list.
        const int listNext = view->PortCombo()->GetItemValue(view->PortCombo()->GetCurSel() + 1);
        Type(view, Qt::Key_PageDown, Qt::ControlModifier);
        view = View();
        EXPECT_EQ(view->ShownPort(), numberFirst ? 8 : listNext);
        view->SelectPort(7);
        Type(view, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
        view = View();
        EXPECT_EQ(view->ShownPort(), numberFirst ? listNext : 8);

        view->SelectPort(1);
        Type(view, Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(View()->ShownPort(), 1);
        View()->SelectPort(ports);
        // Picks whichever key steps by number in this mode. The highest port number is sure to be
        // the last one in number order, but not in the order of the list.
        Type(view, Qt::Key_PageDown, Qt::ControlModifier | (numberFirst ? Qt::NoModifier : Qt::ShiftModifier));
        EXPECT_EQ(View()->ShownPort(), ports) << "no wrap-around";
    }
}

TEST_F(KeypanelViewGui, APortNumberOutOfRangeIsRefusedAndTheShownPortComesBack)
{
    CKeypanelView* view = OpenKeypanels();
    view->SelectPort(5);
    QLineEdit* edit = view->PortEdit();
    ASSERT_NE(edit, nullptr);
    // One value below the range and one above it, so both ends of the check are covered.
    for (const char* typed : {"0", "9999"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Focus(edit));
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        std::vector<QString> shown;
        // Made before Return is pressed, because the refusal box is modal and has to find its
        // answer ready.
        ModalScript script;
        script.Then([&](QWidget* w) {
            auto* box = qobject_cast<CMessageBoxEx*>(w);
            if (!box)
                return false;
            shown.push_back(box->TextLabel()->text());
            box->Button(MsgBox::kIdOk)->click();
            return true;
        });
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(PumpEventsUntil([&] { return script.Done(); }));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], QString("Please enter an integer between 1 and %1.").arg(CIntercom::Current().numPorts));
        // A refused number must not stay in the field, which goes back to the port still shown.
        EXPECT_EQ(edit->text(), "5");
        EXPECT_EQ(View()->ShownPort(), 5);
    }
    // A good number shows its port; Escape brings back the shown one.
    ASSERT_TRUE(Focus(edit));
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(PumpEventsUntil([&] { return View()->ShownPort() == 12; }));
    view = View();
    edit = view->PortEdit();
    ASSERT_TRUE(Focus(edit));
    // Typed but not confirmed. Escape has to drop it and bring back 12, the port from the step
    // before.
    QTest::keyClicks(edit, "3");
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(PumpEventsUntil([&] { return edit->text() == "12"; }));
}

TEST_F(KeypanelViewGui, ShiftAndAltWidenABoxClickToARangeWithOneUndoEntry)
{
    CKeypanelView* view = OpenKeypanels();
    // Shift takes the clicked box and all those after it, here keys 4 to 15, and the whole range
    // is a single undo record.
    QTest::mouseClick(view->RestrictBox(true, 4), Qt::LeftButton, Qt::ShiftModifier);
    for (int key = 0; key < 16; ++key)
        EXPECT_EQ(doc.IsKeyRestricted(1, 0, key, 1) != 0, key >= 4) << key;
    EXPECT_EQ(frame->UndoCount(), 1);
    EXPECT_TRUE(view->RestrictBox(true, 15)->GetCheck());

    CIntercom::Current().SetCapability(KpCapability::KeyLatchDisable, true);
    view->RefreshKeyRows(false);
    // Alt goes the other way, from key 4 down to key 0, on the listen side this time.
    QTest::mouseClick(view->LatchBox(false, 4), Qt::LeftButton, Qt::AltModifier);
    for (int key = 0; key < 16; ++key)
        EXPECT_EQ(doc.IsKeyLatchDisabled(1, 0, key, 0) != 0, key <= 4) << key;
    EXPECT_EQ(frame->UndoCount(), 2);
    frame->OnCommand(57643); // undo
    // Key 0 is the far end of the Alt range, so its return shows that one undo takes back the
    // whole range. The earlier restrict range must stay.
    EXPECT_FALSE(doc.IsKeyLatchDisabled(1, 0, 0, 0));
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 10, 1));

    // A plain click is one slot.
    QTest::mouseClick(View()->RestrictBox(false, 2), Qt::LeftButton);
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 2, 0));
    EXPECT_FALSE(doc.IsKeyRestricted(1, 0, 3, 0));
}

TEST_F(KeypanelViewGui, CommittedAssignmentsClearHigherLevelsByTheLayoutsRules)
{
    CIntercom::Current().talkLevels = 4;
    CIntercom::Current().listenLevels = 2;
    struct Case {
        const char* name;
        bool talk;
        int band;        // edit band committed
        KeyAssn level0;  // held at level 1 before the commit
        KeyAssn level1;  // held at level 2
        bool autoLatch;
        bool clearsFromCommitted; // levels from the edit's on are empty afterwards
        bool latchDisabled;
    };
    const KeyAssn empty = KeyAssn::Empty();
    const Case cases[] = {
        {"first talk column emptied", true, 1, empty, Port(3), false, true, false},
        {"first talk column kept", true, 1, Port(2), Port(3), false, false, false},
        {"second talk column, level 2 empty", true, 2, Port(2), empty, false, true, false},
        {"listen level 1 empty", false, 0, empty, Port(3), false, true, false},
        {"IFB with auto latch disable", true, 1, KeyAssn{ItemKind::IFB, 2, 0}, Port(3), true, false, true},
        {"IFB without auto latch disable", true, 1, KeyAssn{ItemKind::IFB, 2, 0}, Port(3), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from new document data, so levels and latch marks of the case before
        // cannot influence it.
        doc.CreateDocumentData(1);
        CurrentPreferences().general.AutoLatchDisableIFBKeys = c.autoLatch;
        // Levels 2 and 3 get ports 11 and 12, so there is something to lose above the committed
        // level.
        for (int level = 0; level < 4; ++level)
            SetKey(1, c.talk, 0, 5, level, level == 0 ? c.level0 : level == 1 ? c.level1 : Port(9 + level));
        CKeypanelView* view = OpenKeypanels();
        view->RefreshKeyRows(true);
        CKeyAssnEdit* edit = view->Edit(c.band, 5);
        ASSERT_NE(edit, nullptr);
        // The commit message is sent straight to the view, without typing, so the levels can hold
        // states that typing would not leave behind.
        view->OnPrivateMessage(KeypanelMsg::AssignmentCommitted, 0, reinterpret_cast<intptr_t>(edit));
        const int last = c.talk ? 3 : 1;
        bool cleared = true;
        // Starts at the level the edit is bound to: 0 for the first talk column, 1 for the second.
        // In the third case level 1 is empty and levels 2 and 3 must go, while level 0 is not
        // looked at.
        for (int level = edit->level; level <= last; ++level)
            cleared = cleared && doc.GetPortKeyAssn(1, c.talk, 0, 5, level).IsEmpty();
        EXPECT_EQ(cleared, c.clearsFromCommitted);
        EXPECT_EQ(doc.IsKeyLatchDisabled(1, 0, 5, 1) != 0, c.latchDisabled);
    }
}

TEST_F(KeypanelViewGui, CancelWithAllPortsClearsEveryPortThroughTheFrame)
{
    CKeypanelView* view = OpenKeypanels();
    view->SelectPort(2);
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "all" : "this port");
        // Port 2 is shown and port 6 is not. Both get a changed restrict mark, so the box for all
        // items decides whether port 6 loses its own.
        for (int port : {2, 6})
            doc.SetKeyRestrict(port, 1, 0, 1, 3, all ? 0 : 1);
        ModalScript script;
        script.Then([all](QWidget* w) {
            auto* dialog = qobject_cast<CDlgConfirmUndoChanges*>(w);
            if (!dialog)
                return false;
            dialog->AllItemsBox()->setChecked(all);
            dialog->Button(CDlgConfirmUndoChanges::kIdContinue)->click();
            return true;
        });
        // The frame offers the command online, while the view has changes.
        frame->Mode().appMode = kAppModeOnline;
        frame->OnCommand(32875);
        frame->Mode().appMode = kAppModeFile;
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(doc.IsKeyRestrictChanged(2, 0, 3, 1));
        // Port 6 keeps its change when just the shown port is cancelled and loses it when all are.
        EXPECT_EQ(doc.IsKeyRestrictChanged(6, 0, 3, 1) != 0, !all);
    }
}

TEST_F(KeypanelViewGui, ArrowsMoveBetweenBandsAndShiftTheKeyWindowAtTheEnds)
{
    struct Case {
        int band, slot;
        Qt::Key key;
        int toBand, toSlot;
    };
    // Starting band and slot, the key, and where the focus must end. Up from band 0, Left from
    // slot 0 and Right from slot 15 stay where they are, because this panel has no further keys to
    // shift to.
    const Case cases[] = {
        {1, 5, Qt::Key_Up, 0, 5},    {0, 5, Qt::Key_Up, 0, 5},    {0, 5, Qt::Key_Down, 1, 5},
        {1, 5, Qt::Key_Down, 2, 5},  {2, 5, Qt::Key_Up, 1, 5},    {1, 5, Qt::Key_Left, 1, 4},
        {1, 5, Qt::Key_Right, 1, 6},
        {1, 0, Qt::Key_Left, 1, 0},  {1, 15, Qt::Key_Right, 1, 15},
    };
    CKeypanelView* view = OpenKeypanels();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.band << "/" << c.slot << " key " << c.key);
        ASSERT_TRUE(Focus(view->Edit(c.band, c.slot)));
        Type(view, c.key);
        CKeyAssnEdit* target = view->Edit(c.toBand, c.toSlot);
        EXPECT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == target; }));
    }

    // A 20-key panel by panel type: Right on the last slot shows keys 5-20
    // and lands on the fourth slot from the end.
    PanelType(8, 17);
    doc.m_panelConfigurations.Get(8)->userType = {17, 19, 1, 1};
    doc.m_keypanels.Get(8)->pageMap = {0, 1, 2, kNoSetupPage};
    view->SelectPort(8);
    view = View();
    view->SelectPageEntry(1);
    ASSERT_TRUE(Focus(view->Edit(1, 15)));
    Type(view, Qt::Key_Right);
    // Slot 15 held key 16. After the window moves by 4, key 17 is in slot 16 - 4 = 12, so the
    // focus still goes to the next key.
    EXPECT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == view->Edit(1, 12); }));
    EXPECT_EQ(view->KeyOffset(), 4);
    Type(view, Qt::Key_Right);
    ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == view->Edit(1, 13); }));
    ASSERT_TRUE(Focus(view->Edit(1, 0)));
    Type(view, Qt::Key_Left);
    // The same in reverse: slot 0 held key 5, and with the offset back at 0 key 4 is in slot 3.
    EXPECT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == view->Edit(1, 3); }));
    EXPECT_EQ(view->KeyOffset(), 0);
}

TEST_F(KeypanelViewGui, LevelKeysAndMenusFollowTheIntercomsLevels)
{
    CIntercom::Current().talkLevels = 2;
    CIntercom::Current().listenLevels = 2;
    CKeypanelView* view = OpenKeypanels();
    ASSERT_TRUE(Focus(view->Edit(1, 0)));
    // Would show levels 2 and 3, but the intercom has two talk levels, so the pair stays at 1 and
    // 2.
    Type(view, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(view->ShownTalkLevel(), 0) << "the pair 1 and 2 is the highest";
    Type(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view->ShownTalkLevel(), 0);
    Type(view, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->ShownListenLevel(), 1);
    using Items = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(view->TalkLevelMenu(), (Items{{"Talk Levels 1 and 2", 32918}}));
    EXPECT_EQ(view->ListenLevelMenu(), (Items{{"Listen Level 1", 32922}, {"Listen Level 2", 32923}}));

    CIntercom::Current().talkLevels = 4;
    // Level 4 cannot be the lower one of a pair, so the highest pair, 3 and 4, is shown. Band 1 is
    // then at level 2 and band 2 at level 3, counted from 0.
    Type(view, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(view->ShownTalkLevel(), 2);
    EXPECT_EQ(view->Edit(2, 0)->level, 3);
    Type(view, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(view->ShownTalkLevel(), 1);
    // Four levels give three overlapping pairs: 1 and 2, 2 and 3, 3 and 4.
    EXPECT_EQ(view->TalkLevelMenu().size(), 3u);

    // One talk level: level 1 alone, the second talk edit unbound.
    CIntercom::Current().talkLevels = 1;
    // The view still shows levels 2 and 3 from before, so the key has to take it back to the one
    // level left and unbind band 2.
    Type(view, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(view->ShownTalkLevel(), 0);
    EXPECT_TRUE(view->TalkLevelMenu().empty());
    EXPECT_EQ(view->Edit(2, 0)->setupPage, kNoSetupPage) << "no level 2 to bind";
    EXPECT_EQ(view->Edit(1, 0)->level, 0);
}

// A label longer than its key's edit shows its start whenever the edit is
// not focused, as every other field does: as the view shows it, once the
// operator typed a label and went on to the next key, and once he only
// passed through the key.
TEST_F(KeypanelViewGui, AnUnfocusedLongLabelShowsItsStart)
{
    CIntercom::Current().SetCapability(kCapKeyLabels, true);
    doc.SetKeyLabelsEnabled(1, 0, 1);
    doc.SetPortKeyLabel(0, "WWWWWWWW", 1, 0, 0, 0);
    ASSERT_NE(OpenKeypanels(), nullptr);
    // The key font grows faster than the keys: at the largest view font an
    // eight-character label is wider than its edit.
    QAction* extraLarge = frame->Action(kCmdFontExtraLarge);
    ASSERT_TRUE(extraLarge && extraLarge->isEnabled());
    extraLarge->trigger();
    CKeypanelView* view = View();
    ASSERT_NE(view, nullptr);
    CKeyAssnEdit* label = view->Edit(3, 0);
    ASSERT_TRUE(label->isVisible());
    // Makes sure that the text really does not fit. With a label that fits, the checks below would
    // say nothing.
    ASSERT_GT(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
        << "the label is longer than its edit";
    struct Case {
        const char* name;
        const char* typed; // null: the key is not visited
        const char* stored;
    };
    // The order counts: the last case types nothing and expects the label stored by the case
    // before it.
    const Case cases[] = {
        {"shown", nullptr, "WWWWWWWW"},
        {"typed, then the next key", "MMMMMMMM", "MMMMMMMM"},
        {"passed through", "", "MMMMMMMM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.typed) {
            label->setFocus();
            ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == label; }));
            QTest::keyClicks(label, c.typed);
            // Leaving with the arrow key is what stores the typed label and moves the focus to the
            // next key's label.
            QTest::keyClick(label, Qt::Key_Right);
            ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == view->Edit(3, 1); }));
        }
        std::string stored;
        ASSERT_TRUE(doc.GetPortKeyLabelText(1, stored, 0, 0));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(label->text().toStdString(), c.stored);
        // A cursor at position 0 makes a line edit scroll to the start of a text that is too long
        // for it.
        EXPECT_EQ(label->cursorPosition(), 0) << "the edit shows the end of its text";
    }
}

TEST_F(KeypanelViewGui, TheThirtyTwoKeyFormCyclesTalkListenAndLabelsWithCtrlT)
{
    CIntercom::Current().SetCapability(kCapKeyLabels, true);
    PanelType(1, 6);
    doc.m_keypanels.Get(1)->keyLabelsEnabled = 1;
    CKeypanelView* view = OpenKeypanels();
    ASSERT_EQ(view->Form(), kForm32Key);
    ASSERT_TRUE(Focus(view->Edit(1, 0)));
    EXPECT_TRUE(view->IsShowingTalkKeys());
    // The cycle is talk, listen, labels and talk again. Listen has no query of its own here: it is
    // the state in which neither talk keys nor labels are shown.
    Type(view, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(view->IsShowingTalkKeys());
    EXPECT_FALSE(view->IsShowingKeyLabels());
    Type(view, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(view->IsShowingKeyLabels());
    Type(view, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(view->IsShowingTalkKeys());
    EXPECT_FALSE(view->IsShowingKeyLabels());
    const auto menu = view->ListenLevelMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.back(), (std::pair<std::string, int>{"Key Labels", 32929}));
}

TEST_F(KeypanelViewGui, CtrlTabNeedsPanelTypesAndAsksBeforeChangingEveryPort)
{
    CIntercom::Current().SetCapability(KpCapability::KeypanelTypeInfo, false);
    CKeypanelView* view = OpenKeypanels();
    ASSERT_TRUE(Focus(view->Edit(1, 0)));
    Type(view, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(View()->IsViewByPanelType()) << "no panel type information";
    EXPECT_FALSE(frame->IsCommandAvailable(32914));

    CIntercom::Current().SetCapability(KpCapability::KeypanelTypeInfo, true);
    EXPECT_TRUE(frame->IsCommandAvailable(32914));
    EXPECT_EQ(View()->ViewModeMenuText(), "View by Panel Type\tCtrl+Tab");
    // This is the same switch as Ctrl+Tab and works for the shown port. The menu text names the
    // mode that would come next, so it changes with it.
    frame->OnCommand(32914);
    view = View();
    EXPECT_TRUE(view->IsViewByPanelType());
    EXPECT_EQ(view->ViewModeMenuText(), "View by Setup Page\tCtrl+Tab");
    // The bits count from 0, so bit 0 belongs to port 1.
    EXPECT_TRUE(doc.m_portViewByPanelType.GetAt(0));

    std::vector<QString> asked;
    // Answers No first and Yes second. Two texts in the list show that No left the question open
    // to be asked again.
    for (int answer : {MsgBox::kIdNo, MsgBox::kIdYes}) {
        ModalScript script;
        script.Then([&asked, answer](QWidget* w) {
            auto* box = qobject_cast<CMessageBoxEx*>(w);
            if (!box)
                return false;
            asked.push_back(box->TextLabel()->text());
            box->Button(answer)->click();
            return true;
        });
        frame->OnCommand(32917);
        EXPECT_TRUE(script.Done());
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Do you want to view all ports by Setup Page?");
    EXPECT_FALSE(View()->IsViewByPanelType());
    // Bit 40 belongs to port 41, which was not shown in this test, so the change has reached
    // further than the visible port.
    EXPECT_FALSE(doc.m_portViewByPanelType.GetAt(40));
    EXPECT_TRUE(doc.m_portViewModeSet.GetAt(40));
}

TEST_F(KeypanelViewGui, ARightClickOnAKeyShowsItsMenuAndItsItemsReachTheView)
{
    CKeypanelView* view = OpenKeypanels();
    ASSERT_NE(view, nullptr);
    CKeyAssnEdit* programmed = view->Edit(1, 3);
    // Written to the page and key the edit is bound to, then read back into the row, so the menu
    // is asked for a key that holds something.
    SetKey(1, true, programmed->setupPage, programmed->key, 0, Port(5));
    view->RefreshKeyRows(false);
    ASSERT_EQ(programmed->Assignment(), Port(5));

    // FILE mode: no key state item and no changes to clear.
    const ShownMenu common = {{"&Info", true},
                              {"&Latch Disable", true},
                              {"&Key Restrict", true},
                              {"Change &Assignment...", true}, // the view opens the chooser
                              {"Change &Volume...", true}};
    struct Case {
        CKeyAssnEdit* edit;
        ShownMenu tail;
    } cases[] = {
        {view->Edit(0, 2),
         {{"&Navigation", false}, {"&Changes", false}, {"S&earch", true}, {"S&earch/S&earch for this panel...", true}}},
        {programmed,
         {{"&Navigation", true},
          {"&Navigation/Go to &Keypanel", true},
          {"&Navigation/Go to Port &Alpha view", true},
          {"&Navigation/Go to Crosspoint &Volume view", true},
          {"&Changes", false},
          {"S&earch", true},
          {"S&earch/S&earch for this panel...", true},
          {"S&earch/Se&arch for panels with this key assignment...", true}}},
    };
    for (const Case& c : cases) {
        ShownMenu shown = RightClickKey(*c.edit, {}, c.edit == programmed ? "keypanel-key-menu" : QString());
        // The info lines are the menu data's own; here only that they come first.
        ShownMenu top;
        // Drops the entries below Info, whose texts depend on the key, and keeps the rest in
        // order. A match of rfind at position 0 means that the text starts with the prefix.
        for (const auto& item : shown)
            if (item.first.rfind("&Info/", 0) != 0)
                top.push_back(item);
        ShownMenu expected = common;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(top, expected) << (c.edit == programmed ? "programmed key" : "empty key");
        // The menu commands act on the focused key, so the right click has to move the focus
        // before the menu is used.
        EXPECT_EQ(frame->focusWidget(), c.edit) << "the clicked key takes the frame's focus";
    }

    // Key Restrict reaches the view through the frame and acts on the clicked key.
    RightClickKey(*programmed, "&Key Restrict");
    // The command reaches the view after the menu has closed; the undo record is the sign that it
    // was carried out.
    ASSERT_TRUE(PumpEventsUntil([&] { return frame->UndoCount() == 1; }));
    EXPECT_TRUE(doc.IsKeyRestricted(1, programmed->setupPage, programmed->key, 1));
    EXPECT_TRUE(view->RestrictBox(true, 3)->GetCheck());
    // The next menu shows the check mark.
    const ShownMenu again = RightClickKey(*programmed);
    // The check mark shows up as a suffix to the item's text, so the whole pair is searched for,
    // with the item still enabled.
    EXPECT_TRUE(std::find(again.begin(), again.end(), std::make_pair(std::string("&Key Restrict (checked)"), true)) != again.end());
}
