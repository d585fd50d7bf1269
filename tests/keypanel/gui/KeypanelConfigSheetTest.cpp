// The keypanel configuration sheet of the keypanel view, inside the real main
// frame offscreen: opened by the view's Edit... command through the frame,
// the Setup page's panel type chain and page map, the Advanced page's checks
// and option gating, the Vox page's steps and question, and OK as one undo
// entry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <source_location>
#include <string>

#include "../../shell/gui/FrameFileScript.h"
#include "../../shell/gui/ModalHelper.h"
#include "../../shell/gui/WindowShownWatch.h"
#include "FakeRights.h"
#include "../../shell/gui/FrameIds.h"
#include "KeypanelDialogFixture.h"
#include "gui/Screenshot.h"
#include "icom/ItemKind.h"
#include "keypanel/KeySlotRules.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/Port.h"
#include "resources/VoxSettings.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunRadioButton.h"
#include "ui/gui/ZunSpinner.h"
#include "ui/gui/ZunStatic.h"

namespace {

// Capability numbers of the intercom. The tests set them before they open the frame, so the frame
// and each sheet made later see them.
constexpr int kCapAutoTable = 44;
constexpr int kCapLeaveListenActive = 62;
constexpr int kCapVox = 83;

// Answers the next message box with button, keeping its text; after runs
// once the box is gone and the code that showed it has gone on.
ModalScript::Step AnswerBox(QString& text, int button, std::function<void()> after = {},
                            std::source_location where = std::source_location::current())
{
    // The step returns false for a window that is not a message box, which tells the script that
    // this was not its window. The text is held by reference, so the caller's string must outlive
    // the script.
    return [&text, button, after, where](QWidget* w) {
        auto* box = qobject_cast<CMessageBoxEx*>(w);
        if (!box)
            return false;
        // The text is read before the click, because the click ends the box and its label may go
        // with it.
        text = box->TextLabel()->text();
        if (after)
            QObject::connect(box, &QObject::destroyed, qApp, [after, where] { ActAfter(0, qApp, after, where); });
        box->Button(button)->click();
        return true;
    };
}

ModalScript::Step OnSheet(std::function<void(CKeypanelPropertySheet&)> act)
{
    // act runs while the sheet is open. Either act or a later step has to close the sheet, because
    // RunSheet waits until no modal window is left.
    return [act](QWidget* w) {
        auto* sheet = qobject_cast<CKeypanelPropertySheet*>(w);
        if (!sheet)
            return false;
        act(*sheet);
        return true;
    };
}

// Moves to another tab later, from the sheet's own loop, as a click would.
void LeaveFor(CKeypanelPropertySheet& sheet, int tab)
{
    // Leaving a page can bring up a message box that runs its own loop. Called directly, it would
    // hold up the script step that asked for it; posted, it lets that step return first, and the
    // next step can answer the box.
    ActAfter(0, &sheet, [&sheet, tab] { sheet.TabBar()->setCurrentIndex(tab); });
}

} // namespace

class KeypanelConfigGui : public KeypanelDialogFixture {
protected:
    // Runs the Edit... command of the view on port and the script on the
    // windows that come up.
    void RunSheet(int port, ModalScript& script)
    {
        // The view is fetched again after SelectPort, and its port is checked before the command
        // is sent, so the sheet cannot open for another port unnoticed.
        CKeypanelView* view = OpenKeypanels();
        ASSERT_NE(view, nullptr);
        view->SelectPort(port);
        view = OpenKeypanels();
        ASSERT_EQ(view->ShownPort(), port);
        frame->OnCommand(kCmdEditConfiguration);
        // The wait ends only when each step has found its window and the last modal window has
        // closed. A step that never matches, or a sheet left open, fails here.
        ASSERT_TRUE(PumpEventsUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    }
};

// One visit to the sheet gives the first expansion a panel, toggles a leave-listen-active row,
// tries to leave with a page used twice, repairs the map and presses OK. All of it must come back
// as one undo entry.
TEST_F(KeypanelConfigGui, SetupPageRefillsTheTypeChainGivesFreePagesAndRefusesABadMap)
{
    CIntercom::Current().SetCapability(KpCapability::KeypanelTypeInfo, true);
    CIntercom::Current().SetCapability(kCapLeaveListenActive, true);
    OpenFrame();
    CKeypanelConfiguration& configuration = *doc.m_panelConfigurations.Get(3);
    configuration.userType = {17, 1, 1, 1}; // NQ-12 with no expansions
    // Clears the marks left by the line above, so that typesChanged can be set only by the sheet.
    configuration.ClearChanges();
    const int undoBefore = frame->UndoCount();
    // Filled inside the first script step and compared after the sheet has closed, so both
    // variables must live outside the lambda.
    int chosenExpansion = 0;
    QString warning;

    ModalScript script;
    script.Then(OnSheet([&](CKeypanelPropertySheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "Keypanel / Port Configuration");
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        CKPSetupPage& setup = *sheet.SetupPage();
        EXPECT_EQ(Shown(*setup.TypeCombo(0)), 17);
        EXPECT_EQ(Shown(*setup.TypeCombo(1)), 1);
        EXPECT_FALSE(setup.PageCombo(1)->isEnabled()) << "no panel, no page";
        EXPECT_EQ(setup.PageCombo(1)->currentText(), "No Setup Page");
        EXPECT_TRUE(setup.UserTypesButton()->GetCheck());
        EXPECT_FALSE(setup.CopyButton()->isVisible());

        // Expansion 1 takes a panel: it gets the first page no panel uses.
        for (int i = 0; i < setup.TypeCombo(1)->count() && !chosenExpansion; ++i)
            if (int code = setup.TypeCombo(1)->GetItemValue(i); code != 1 && code != 108)
                chosenExpansion = code;
        // The loop takes the first type offered other than codes 1 and 108, so the test does not
        // depend on which panels the list holds. Zero means that it found none.
        ASSERT_NE(chosenExpansion, 0);
        Pick(*setup.TypeCombo(1), chosenExpansion);
        // The main panel has page 0, so the first page in no use is 1.
        EXPECT_EQ(setup.SetupPages()[1], 1);
        EXPECT_TRUE(setup.PageCombo(1)->isEnabled());
        SaveScreenshot(sheet, QStringLiteral("keypanel-config-setup"));

        // A leave-listen-active row toggled by a click turns and stays marked.
        CLLAList& lla = *setup.LeaveListenActiveList();
        ASSERT_TRUE(lla.isVisibleTo(&setup));
        ASSERT_GT(lla.count(), 2);
        // Rows count from 0 and their texts from 1, so row 2 is Setup Page 3. The same index is
        // used for GetPageOptions after OK.
        EXPECT_EQ(lla.item(2)->text(), "Setup Page 3");
        QTest::mouseClick(lla.viewport(), Qt::LeftButton, {}, lla.visualItemRect(lla.item(2)).center());
        EXPECT_TRUE(lla.IsChecked(2));
        EXPECT_TRUE(lla.IsMarked(2));
        // The neighbouring row was not clicked and shows that the mark goes to one row only.
        EXPECT_FALSE(lla.IsMarked(1));

        // Two panels on one page: leaving the page is refused.
        Pick(*setup.PageCombo(0), 1);
        // The main panel now sits on page 1 with the expansion. The tab change is posted, and the
        // box it brings up is handled by the next step.
        LeaveFor(sheet, 1);
    }));
    // Once the box is gone the sheet is the active modal window again. The main panel goes back to
    // page 0 while the expansion keeps page 1, so each page has one panel and OK is accepted.
    script.Then(AnswerBox(warning, MsgBox::kIdOk, [&] {
        auto* sheet = qobject_cast<CKeypanelPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetActiveIndex(), 0) << "the Setup page stays";
        Pick(*sheet->SetupPage()->PageCombo(0), 0);
        sheet->Button(CZunPropertySheet::kIdOk)->click();
    }));
    RunSheet(3, script);
    EXPECT_EQ(warning, "Invalid configuration: Each page must map to a unique physical panel\n"
                       "and the main panel must have a setup page assigned.");
    EXPECT_EQ(configuration.userType[1], chosenExpansion);
    EXPECT_TRUE(configuration.typesChanged);
    EXPECT_EQ(doc.m_keypanels.Get(3)->pageMap[1], 1);
    EXPECT_TRUE(doc.m_keypanels.Get(3)->pageMapChanged);
    EXPECT_EQ(doc.m_keypanels.Get(3)->GetPageOptions(2), 1);
    ASSERT_EQ(frame->UndoCount(), undoBefore + 1) << "one undo list for the sheet";
    // The refused move to the Advanced page must not count as a visit, so the page remembered is
    // still the first.
    EXPECT_EQ(CKPConfigPage::LastPageIndex(), 0);

    // Undo takes the whole sheet back.
    frame->Undo();
    // Both objects are looked up in the document again after the undo. Type 1 is no panel, and 15
    // is the map entry of a panel without a setup page.
    EXPECT_EQ(doc.m_panelConfigurations.Get(3)->userType[1], 1);
    EXPECT_EQ(doc.m_keypanels.Get(3)->pageMap[1], 15);
}

// Follows the first expansion as the main panel changes: its type has to be one that is offered
// after the new main panel, and its setup page comes and goes with it.
TEST_F(KeypanelConfigGui, ChangingTheMainPanelRefillsTheExpansionsWithFallbacks)
{
    CIntercom::Current().SetCapability(KpCapability::KeypanelTypeInfo, true);
    OpenFrame();
    CKeypanelConfiguration& configuration = *doc.m_panelConfigurations.Get(2);
    // User types of all zero mean that nothing has been set by hand, so the sheet starts from the
    // reported chain on the next line.
    configuration.userType = {0, 0, 0, 0};
    configuration.reportedType = {4, 1, 1, 1};
    ModalScript script;
    script.Then(OnSheet([&](CKeypanelPropertySheet& sheet) {
        CKPSetupPage& setup = *sheet.SetupPage();
        // No user types but reported ones: the reported chain, not changeable.
        EXPECT_TRUE(setup.ReportedTypesButton()->GetCheck());
        EXPECT_FALSE(setup.TypeCombo(0)->isEnabled());
        EXPECT_EQ(Shown(*setup.TypeCombo(0)), 4);
        // Set by User shows the user's (unknown) types, now changeable.
        QTest::mouseClick(setup.UserTypesButton(), Qt::LeftButton);
        EXPECT_TRUE(setup.TypeCombo(0)->isEnabled());
        // A main panel after which no None is offered: the expansion falls
        // back to the first type offered.
        Pick(*setup.TypeCombo(0), 6);
        EXPECT_EQ(Shown(*setup.TypeCombo(1)), 7);
        EXPECT_NE(setup.SetupPages()[1], 15) << "the new expansion gets a page";
        // And back to one after which None is offered.
        Pick(*setup.TypeCombo(0), 17);
        EXPECT_EQ(Shown(*setup.TypeCombo(1)), 1);
        EXPECT_EQ(setup.SetupPages()[1], 15);
        // The user chain is now 17 with no expansions and the reported one starts with 4. Copying
        // makes them equal, so the button has nothing left to offer and hides.
        EXPECT_TRUE(setup.CopyButton()->isVisible()) << "user and reported types differ";
        QTest::mouseClick(setup.CopyButton(), Qt::LeftButton);
        EXPECT_FALSE(setup.CopyButton()->isVisible());
        sheet.Button(CZunPropertySheet::kIdOk)->click();
    }));
    RunSheet(2, script);
    // Neither 6 nor 17, picked on the way, may be left: OK stores the chain as it stood after the
    // copy.
    EXPECT_EQ(configuration.userType, (std::array<uint8_t, 4>{4, 1, 1, 1})) << "the reported chain copied";
}

// A chain of refusals on one open sheet: three listen ports, then a priority, and at last values
// that are accepted. Each refused input is typed by tryNext and answered by a script step, which
// calls tryNext again.
TEST_F(KeypanelConfigGui, AdvancedPageRefusesBadListenPortsAndPrioritiesAndStoresTheOwnPort)
{
    CIntercom::Current().SetCapability(kCapAutoTable, true);
    OpenFrame();
    FakeRights rights;
    rights.RestrictItem(0, 40);
    // Checks that the restriction is in force. Without it, port 40 would not be refused for its
    // rights and the script would wait for a box that does not come.
    ASSERT_FALSE(CurrentRights().IsItemOfTypeAllowed(40, ItemKind::Port));
    CPort& port = *doc.m_ports.Get(5);
    // 0 means no listen destination; the page then shows the port's own number, 5.
    port.listenDestination = 0;
    // LastPageIndex returns a reference, and setting it makes the sheet open on the Advanced page.
    CKPConfigPage::LastPageIndex() = 1;
    const int ports = CIntercom::Current().numPorts;

    ModalScript script;
    // One number below the range, one just past the last port, and one that is in the rights table
    // as restricted.
    const std::vector<std::string> refusedInputs = {"0", std::to_string(ports + 1), "40"};
    // Counts the refused inputs typed so far. From 0 to 2 the next port is typed, at 3 the
    // priority, and at 4 the good value with OK.
    size_t next = 0;
    QString answer;
    // Set by the first script step before it calls tryNext. It stays valid because each refusal
    // leaves the same sheet open.
    CKeypanelPropertySheet* shown = nullptr;
    // Types the next refused number, then a priority above its limit, then
    // a good one and OK; each refusal is looked at once it is answered.
    std::function<void()> tryNext = [&] {
        CKeypanelPropertySheet& sheet = *shown;
        CKPAdvancedPage& page = *sheet.AdvancedPage();
        // On the first call nothing has been refused yet, so there is no answer to look at.
        if (next > 0) {
            EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the page stays";
        }
        // With next at 1, 2 or 3 the last box was about a port number. At 4 it was about the
        // priority, which the last branch checks.
        if (next > 0 && next <= refusedInputs.size()) {
            EXPECT_EQ(answer, "That is not a valid port number, please try again.");
            EXPECT_EQ(page.ListenPortEdit()->text(), "5") << "the destination comes back";
        }
        if (next < refusedInputs.size()) {
            page.ListenPortEdit()->setText(QString::fromStdString(refusedInputs[next++]));
        } else if (next == refusedInputs.size()) {
            ++next;
            page.PriorityEdit(0)->setText(QStringLiteral("4"));
        } else {
            EXPECT_EQ(answer, "Please enter an integer between 1 and 3.");
            page.PriorityEdit(0)->setText(QStringLiteral("2"));
            // In Qt, setText does not send textEdited, so the signal is sent by hand to make this
            // count as typing by the operator.
            emit page.PriorityEdit(0)->textEdited(QStringLiteral("2"));
            sheet.Button(CZunPropertySheet::kIdOk)->click();
            return;
        }
        // Reached after each refused input but not after the good one, which returns above.
        // Leaving the page is what makes it check its fields.
        LeaveFor(sheet, 0);
    };
    script.Then(OnSheet([&](CKeypanelPropertySheet& sheet) {
        shown = &sheet;
        EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the sheet opens where the last one ended";
        EXPECT_EQ(sheet.AdvancedPage()->ListenPortEdit()->text(), "5") << "no destination shows the port itself";
        SaveScreenshot(sheet, QStringLiteral("keypanel-config-advanced"));
        tryNext();
    }));
    // Four boxes in all: three for the ports and one for the priority, so the loop runs once more
    // than there are refused ports.
    for (size_t i = 0; i <= refusedInputs.size(); ++i)
        script.Then(AnswerBox(answer, MsgBox::kIdOk, tryNext));
    RunSheet(5, script);
    EXPECT_EQ(port.ifbPriority, 2);
    EXPECT_TRUE(port.ifbPriorityChanged);
    // The operator never chose a destination, but the page showed 5 in place of 0, and OK stores
    // what was shown.
    EXPECT_EQ(port.listenDestination, 5) << "the shown own port is stored with the change";
    EXPECT_TRUE(port.listenDestinationChanged);
}

// Each priority outside the intercom's limits (IFB 1-3, trunk IFB 1-3, trunk
// 0-10) keeps the operator on the page, in that field, and stores nothing;
// the limits themselves are taken.
TEST_F(KeypanelConfigGui, AdvancedPagePrioritiesOutsideTheirLimitsAreRefused)
{
    // edit is the index of the priority field: 0 for IFB, 1 for trunk IFB, 2 for trunk.
    struct Case {
        int edit;
        const char* typed;
        const char* message; // empty: taken
    };
    const Case cases[] = {
        {0, "0", "Please enter an integer between 1 and 3."},  {0, "4", "Please enter an integer between 1 and 3."},
        {1, "0", "Please enter an integer between 1 and 3."},  {1, "9", "Please enter an integer between 1 and 3."},
        {2, "11", "Please enter an integer between 0 and 10."}, {2, "", "Please enter an integer between 0 and 10."},
        {0, "3", ""}, {1, "1", ""}, {2, "0", ""}, {2, "10", ""},
    };
    OpenFrame();
    CurrentPreferences().alphas.EnableTrunkingSupport = true;
    CPort& port = *doc.m_ports.Get(4);
    // The start values lie within the limits and differ from the last accepted inputs, so each of
    // the three fields must end up marked as changed.
    port.ifbPriority = 2;
    port.trunkIfbPriority = 2;
    port.trunkPriority = 5;
    // This sheet is made directly and shown without a modal loop of its own, so the test itself
    // goes from row to row on one sheet and presses OK only once.
    CKeypanelPropertySheet sheet(doc, 4, frame.get());
    sheet.SetActivePage(1);
    sheet.show();
    CKPAdvancedPage& page = *sheet.AdvancedPage();
    ASSERT_TRUE(page.IsInitialised());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("priority ") + std::to_string(c.edit) + " typed '" + c.typed + "'");
        CNumEdit* edit = page.PriorityEdit(c.edit);
        edit->setFocus();
        edit->setText(QString::fromLatin1(c.typed));
        // setText alone does not send textEdited, so the page would not learn that the operator
        // had typed.
        emit edit->textEdited(edit->text());
        QString shown;
        bool asked = false;
        // Answers a message box of this row only: the watch ends with the row.
        WindowShownWatch watch([&] {
            auto* box = qobject_cast<CMessageBoxEx*>(QApplication::activeModalWidget());
            if (!box || asked)
                return;
            asked = true;
            shown = box->TextLabel()->text();
            box->Button(MsgBox::kIdOk)->click();
        });
        sheet.TabBar()->setCurrentIndex(0);
        QApplication::processEvents();
        // An empty message marks an input that is within the limits: no box may come and the sheet
        // must have moved to the first tab.
        if (*c.message) {
            ASSERT_TRUE(asked);
            EXPECT_EQ(shown, QString::fromLatin1(c.message));
            EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the page stays";
            EXPECT_EQ(sheet.focusWidget(), edit) << "the field keeps the focus";
            // Put a good value back before the next row.
            edit->setText(QString::number(c.edit == 2 ? 5 : 2));
        } else {
            EXPECT_FALSE(asked);
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            // An accepted row has left the page, so it is brought back for the next row. A refused
            // row never left it.
            sheet.TabBar()->setCurrentIndex(1);
            QApplication::processEvents();
        }
        // Whatever was refused, nothing reached the document.
        EXPECT_EQ(port.ifbPriorityChanged || port.trunkIfbPriorityChanged || port.trunkPriorityChanged, false);
    }
    sheet.Button(CZunPropertySheet::kIdOk)->click();
    // Accepted inputs stay in the sheet from row to row and the last one of each field counts: 3
    // and 1, and for the trunk 10, which replaced the 0 before it. OK is the first thing that
    // writes them to the document.
    EXPECT_EQ(port.ifbPriority, 3);
    EXPECT_EQ(port.trunkIfbPriority, 1);
    EXPECT_EQ(port.trunkPriority, 10);
    EXPECT_TRUE(port.ifbPriorityChanged && port.trunkIfbPriorityChanged && port.trunkPriorityChanged);
}

// Which options the Advanced page offers, by capability and preference.
TEST_F(KeypanelConfigGui, AdvancedOptionsFollowCapabilitiesAndPreferences)
{
    // The first five flags set up the intercom and the preferences and the last three are expected
    // results. pollSupport is both: it also tells whether the poll delay field is enabled.
    struct Case {
        const char* name;
        bool bhvQuery, phoneSupport, virn, trunkInspect, pollSupport;
        bool bhvEnabled, bhvVisible, trunkVisible;
    };
    // The BHV box is enabled only with the query, and hidden when the query is there but phone
    // support is off. The trunk priority disappears only on a VIRN intercom without trunk inspect.
    const Case cases[] = {
        {"no BHV query", false, true, false, false, true, false, true, true},
        {"BHV query, phones off", true, false, false, false, true, false, false, true},
        {"BHV query, phones on", true, true, false, false, true, true, true, true},
        {"VIRN without trunk inspect", false, false, true, false, false, false, true, false},
        {"VIRN with trunk inspect", false, false, true, true, false, false, true, true},
    };
    OpenFrame();
    CKeypanel& keypanel = *doc.m_keypanels.Get(1);
    keypanel.pollDelay = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntercom& icom = CIntercom::Current();
        icom.SetCapability(19, c.bhvQuery);
        icom.SetCapability(47, c.trunkInspect);
        icom.SetCapability(15, true);
        icom.isVirn = c.virn ? 1 : 0;
        CurrentPreferences().advanced.EnablePhoneSupport = c.phoneSupport;
        CurrentPreferences().advanced.EnablePollDelaySupport = c.pollSupport;
        // Capabilities and preferences are set before the sheet is built, and each row builds its
        // own, so no option state carries over.
        CKeypanelPropertySheet sheet(doc, 1, frame.get());
        sheet.SetActivePage(1);
        sheet.show();
        CKPAdvancedPage& page = *sheet.AdvancedPage();
        ASSERT_TRUE(page.IsInitialised());
        CZunCheckBox* bhv = page.OptionBox(CKPAdvancedPage::Bhv);
        EXPECT_EQ(bhv->isEnabled(), c.bhvEnabled);
        EXPECT_EQ(bhv->isVisibleTo(&page), c.bhvVisible);
        EXPECT_FALSE(page.OptionBox(CKPAdvancedPage::ActiveDevice)->isVisibleTo(&page));
        EXPECT_EQ(page.PriorityEdit(2)->isVisibleTo(&page), c.trunkVisible);
        EXPECT_EQ(page.PollDelayEdit()->isEnabled(), c.pollSupport);
        // A change elsewhere on the page, then OK: the poll delay stays.
        QTest::mouseClick(page.OptionBox(CKPAdvancedPage::Tone), Qt::LeftButton);
        sheet.Button(CZunPropertySheet::kIdOk)->click();
        // The value must survive OK both when the field is enabled and when it is not, and must
        // not be marked as changed.
        EXPECT_EQ(keypanel.pollDelay, 120);
        EXPECT_FALSE(keypanel.pollDelayChanged);
        // Takes back the click on Tone and the change marks, so each row starts from the same
        // keypanel.
        keypanel.toneEnable = 0;
        keypanel.ClearChanges();
    }
}

// Covers the stops of the two step controls first, on sheets that are thrown away, and then the
// question asked when VOX is enabled for a port that does not support it.
TEST_F(KeypanelConfigGui, VoxStepsClampAndTheQuestionComesOnlyOnline)
{
    CIntercom::Current().SetCapability(kCapVox, true);
    OpenFrame();
    CVoxSettings& vox = *doc.m_voxSettings.Get(4);
    struct Case {
        int start, steps;
        const char* threshold;
    };
    // From the start value, steps of the threshold's up-down control.
    const Case cases[] = {{4, -3, "-126.0 dB"}, {195, 0, "-30.0 dB"}, {254, 5, " +0.0 dB"}};
    // The texts fit half a decibel per unit with 0 dB at 255: 195 is 60 units lower and reads
    // -30.0 dB. Three steps down from 4 would reach 1, or -127.0 dB, but the stop is at 3, -126.0
    // dB. Five steps up from 254 would pass 255, the largest value a byte holds, so they must stop
    // there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        vox.threshold = uint8_t(c.start);
        CKeypanelPropertySheet sheet(doc, 4, frame.get());
        ASSERT_NE(sheet.VoxPage(), nullptr);
        sheet.SetActivePage(2);
        sheet.show();
        CKPVoxPage& page = *sheet.VoxPage();
        for (int i = 0; i < std::abs(c.steps); ++i)
            page.StepThreshold(c.steps > 0 ? 1 : -1);
        EXPECT_EQ(page.ThresholdText()->text(), c.threshold);
        sheet.reject();
    }
    // The hold time stops at 0.2 s and 12.5 s.
    vox.holdTime = 3;
    {
        CKeypanelPropertySheet sheet(doc, 4, frame.get());
        sheet.SetActivePage(2);
        sheet.show();
        CKPVoxPage& page = *sheet.VoxPage();
        // In tenths of a second, 3 is 0.3 s. The first step reaches the lower stop at 0.2 s and
        // the second must leave it there.
        page.StepHoldTime(-1);
        page.StepHoldTime(-1);
        EXPECT_EQ(page.HoldTimeText()->text(), "0.2 s");
        // From 0.2 s to 12.5 s is 123 tenths, so 130 steps run past the upper stop.
        for (int i = 0; i < 130; ++i)
            page.StepHoldTime(1);
        EXPECT_EQ(page.HoldTimeText()->text(), "12.5 s");
        sheet.reject();
    }

    // Enabling VOX on a port whose card lacks it: FILE mode stores at once;
    // ONLINE asks first, and No keeps the operator on the page.
    for (int mode : {kAppModeFile, kAppModeOnline}) {
        SCOPED_TRACE(mode);
        frame->Mode().appMode = mode;
        // The round before has enabled VOX and marked it, so both are reset for the next mode.
        vox.enabled = 0;
        vox.ClearChanges();
        // A new string for each mode. In FILE mode it must still be empty at the end, which shows
        // that no question came up.
        QString asked;
        ModalScript script;
        script.Then(OnSheet([&](CKeypanelPropertySheet& sheet) {
            EXPECT_EQ(sheet.GetActiveIndex(), 2);
            CKPVoxPage& page = *sheet.VoxPage();
            QTest::mouseClick(page.EnableBox(), Qt::LeftButton);
            if (mode == kAppModeFile) {
                sheet.Button(CZunPropertySheet::kIdOk)->click();
                return;
            }
            SaveScreenshot(sheet, QStringLiteral("keypanel-config-vox"));
            QPushButton* ok = sheet.Button(CZunPropertySheet::kIdOk);
            // OK brings up the question in a loop of its own. The click is posted so that this
            // step can return and the next one can answer the box.
            ActAfter(0, ok, [ok] { ok->click(); });
        }));
        if (mode == kAppModeOnline) {
            // After No the same sheet must be active again with nothing stored. OK is then pressed
            // once more, which asks a second time, and the step below answers Yes.
            script.Then(AnswerBox(asked, MsgBox::kIdNo, [&] {
                auto* sheet = qobject_cast<CKeypanelPropertySheet*>(QApplication::activeModalWidget());
                ASSERT_NE(sheet, nullptr) << "No keeps the sheet open";
                EXPECT_EQ(vox.enabled, 0);
                sheet->Button(CZunPropertySheet::kIdOk)->click();
            }));
            script.Then(AnswerBox(asked, MsgBox::kIdYes));
        }
        // Index 2 is the Vox page, so the sheet opens on it without a tab change.
        CKPConfigPage::LastPageIndex() = 2;
        RunSheet(4, script);
        if (mode == kAppModeOnline)
            EXPECT_EQ(asked, "Vox is not supported on port 4\n\nSave changes anyway?");
        else
            EXPECT_TRUE(asked.isEmpty());
        // Both modes end alike: with the change stored at once in FILE mode, and after Yes in
        // ONLINE mode.
        EXPECT_EQ(vox.enabled, 1);
        EXPECT_TRUE(vox.enabledChanged);
    }
    frame->Mode().appMode = kAppModeFile;
}

// The Vox page shows its values in the normal text colour, at first display
// and after a step; a label's starting red means off or bad here.
TEST_F(KeypanelConfigGui, VoxValuesShowInTheNormalTextColour)
{
    CIntercom::Current().SetCapability(kCapVox, true);
    OpenFrame();
    const QString normal = QApplication::palette().color(QPalette::Active, QPalette::WindowText).name();
    // If the normal colour were red itself, the comparisons below could not tell the two apart.
    ASSERT_NE(normal, QColor(Qt::red).name());
    // Reads the text colour of the palette's active group as a name, the same way as normal above,
    // so the two compare as strings and differences print readably.
    const auto colourOf = [](const CZunStatic* label) {
        return label->palette().color(QPalette::Active, QPalette::WindowText).name();
    };
    ModalScript script;
    script.Then(OnSheet([&](CKeypanelPropertySheet& sheet) {
        ASSERT_EQ(sheet.GetActiveIndex(), 2);
        CKPVoxPage& page = *sheet.VoxPage();
        EXPECT_EQ(colourOf(page.ThresholdText()), normal);
        EXPECT_EQ(colourOf(page.HoldTimeText()), normal);
        // The press is near the top edge of the control and makes one step. The colour is read
        // again because a step rewrites the label.
        QTest::mousePress(page.ThresholdSpin(), Qt::LeftButton, {}, QPoint(5, 3));
        QTest::mouseRelease(page.ThresholdSpin(), Qt::LeftButton, {}, QPoint(5, 3));
        EXPECT_EQ(colourOf(page.ThresholdText()), normal) << "a step changes the background only";
        // The step was made only to look at the label, so it is discarded.
        sheet.reject();
    }));
    CKPConfigPage::LastPageIndex() = 2;
    RunSheet(4, script);
}

// Four groups of the Setup page lock separately: types, page map, setup restriction and default
// view. A restricted port locks them all, while a withheld right locks only the groups it covers.
TEST_F(KeypanelConfigGui, ARestrictedPortShowsTheSetupGroupsLocked)
{
    CIntercom::Current().SetCapability(KpCapability::KeypanelTypeInfo, true);
    OpenFrame();
    FakeRights rights;
    // set prepares the rights of the row; the four flags tell which groups must then be locked.
    struct Case {
        const char* name;
        std::function<void(FakeRights&)> set;
        bool types, pages, restrict, view;
    };
    const Case cases[] = {
        {"restricted port", [](FakeRights& r) { r.RestrictItem(0, 6); }, true, true, true, true},
        {"no type right", [](FakeRights& r) { r.Withhold("KP.Keypanel.Type"); }, true, false, false, false},
        {"no page map right", [](FakeRights& r) { r.Withhold("KP.Setup.Page.Map"); }, false, true, false, false},
        {"no restrict or view right",
         [](FakeRights& r) {
             r.Withhold("KP.Setup.Restrict");
             r.Withhold("KP.Default.View");
         },
         false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same object is reset in place, so the rights withheld by one row do not add up in
        // the next.
        rights = FakeRights();
        c.set(rights);
        // Built after the rights are set, so the page is filled under them. One control of each
        // group stands for the whole group below.
        CKeypanelPropertySheet sheet(doc, 6, frame.get());
        sheet.SetActivePage(0);
        sheet.show();
        CKPSetupPage& setup = *sheet.SetupPage();
        EXPECT_EQ(setup.TypeCombo(0)->IsLockedAll(), c.types);
        EXPECT_EQ(setup.PageCombo(0)->IsLockedAll(), c.pages);
        EXPECT_EQ(setup.SetupRestrictBox()->IsReadOnly(), c.restrict);
        EXPECT_EQ(setup.ByTypeButton()->IsReadOnly(), c.view);
        sheet.reject();
    }
}

// A box's changed mark shows the document's bit: a box clicked and clicked
// back changes nothing, and after Apply it is the plain box (image 0 or 1)
// again; clicked once and applied it keeps the changed mark (5 or 6).
TEST_F(KeypanelConfigGui, ABoxsChangedMarkFollowsTheDocumentAfterApply)
{
    CIntercom::Current().SetCapability(kCapVox, true);
    OpenFrame();
    // The box is found by a function and not held as a pointer, because the sheet it belongs to
    // exists only once RunSheet has opened it.
    struct Case {
        const char* name;
        int page;
        CZunCheckBox* (*box)(CKeypanelPropertySheet&);
    };
    const Case cases[] = {
        {"Setup Restrict", 0, [](CKeypanelPropertySheet& s) { return s.SetupPage()->SetupRestrictBox(); }},
        {"Tone", 1, [](CKeypanelPropertySheet& s) { return s.AdvancedPage()->OptionBox(CKPAdvancedPage::Tone); }},
        {"Vox Enable", 2, [](CKeypanelPropertySheet& s) { return s.VoxPage()->EnableBox(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -1 means not read yet. Both are filled inside the script and checked after the sheet has
        // closed, and a value never read fails the second check.
        int afterBackAndForth = -1, afterOneClick = -1;
        ModalScript script;
        script.Then(OnSheet([&](CKeypanelPropertySheet& sheet) {
            CZunCheckBox* box = c.box(sheet);
            QPushButton* apply = sheet.Button(CZunPropertySheet::kIdApplyNow);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::mouseClick(box, Qt::LeftButton);
            // Apply writes the changes and leaves the sheet open, so the box can be read and
            // clicked again. After two clicks the value equals the document's, and no change may
            // remain.
            apply->click();
            afterBackAndForth = box->BoxImage();
            QTest::mouseClick(box, Qt::LeftButton);
            apply->click();
            afterOneClick = box->BoxImage();
            // What Apply stored stays in the document; this only closes the sheet so that RunSheet
            // can end.
            sheet.reject();
        }));
        CKPConfigPage::LastPageIndex() = c.page;
        RunSheet(5, script);
        EXPECT_LE(afterBackAndForth, 1);
        EXPECT_TRUE(afterOneClick == 5 || afterOneClick == 6) << afterOneClick;
    }
}
