/*
 * Sends command ids to a main frame and checks where each ends up: another view kind, a prompt, an
 * error kind, a dialog or a message to the active view. The current intercom and the preferences
 * are shared state that the tests change freely, so the fixture saves what it can and puts it back
 * after each test. A test sets counts, capabilities, rights and mode first and then issues the
 * command. Dialogs are handled by callbacks armed beforehand, since the command does not return
 * while its dialog is open.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "FakeRights.h"
#include "Screenshot.h"
#include "ModalHelper.h"
#include "ScriptedPrompt.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "platform/Registry.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "shell/gui/DlgPasteAlphas.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunFormView.h"

namespace {

// A view that records the frame's edit messages and answers their query
// form from a set.
class EditTestView : public QWidget, public PrivateMessageReceiver {
public:
    struct Received {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    // Private messages are tried first and end here when Dispatch takes them; the rest gets the
    // normal widget handling.
    bool event(QEvent* e) override
    {
        if (WidgetMessageTarget::Dispatch(e, *this))
            return true;
        return QWidget::event(e);
    }
    // Records every message, queries and commits included. A wParam of 0 asks whether an edit is
    // possible and gets 1 if the message is in `can`; a request to perform it, with wParam 1, gets
    // 0.
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        received.push_back({msg, wParam, lParam});
        return wParam == 0 && can.count(msg) ? 1 : 0;
    }
    // Performed requests (wParam 1) in order, queries left out.
    std::vector<uint32_t> Performed() const
    {
        std::vector<uint32_t> out;
        // The range covers the four edit messages, so others such as 0x8407 for the firmware
        // download stay out of the list.
        for (const Received& r : received)
            if (r.msg >= 0x8413 && r.msg <= 0x8416 && r.wParam == 1)
                out.push_back(r.msg);
        return out;
    }
    std::set<uint32_t> can;
    std::vector<Received> received;
};

} // namespace

class FrameCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProfileRegistry(&registry);
        // Whole copies are kept, so a test may change any count, capability or advanced option
        // without undoing it. TearDown also runs after a failed ASSERT, which makes the restore
        // reliable.
        m_savedIcom = CIntercom::Current();
        m_savedAdvanced = CurrentPreferences().advanced;
    }
    void TearDown() override
    {
        CIntercom::Current() = m_savedIcom;
        CurrentPreferences().advanced = m_savedAdvanced;
        SetProfileRegistry(nullptr);
    }
    // Writes all three fields, so a call that leaves out view and server also clears what an
    // earlier call had set.
    static void SetMode(CMainFrame& frame, int mode, bool view = false, bool server = false)
    {
        frame.Mode().appMode = mode;
        frame.Mode().view = view;
        frame.Mode().server = server;
    }

    Registry registry;
    // Collects questions for the whole test. Counts of `asked` are therefore cumulative unless the
    // test clears the list.
    ScriptedPrompt prompt;

private:
    CIntercom m_savedIcom;
    AdvancedPreferences m_savedAdvanced;
};

TEST_F(FrameCommands, ZeroCountBoxesAndOnlineOnlyViews)
{
    CIntercom& icom = CIntercom::Current();
    // One count at zero and one above it, to see a view command refused and another one carried
    // out.
    icom.numPartyLines = 0;
    icom.numGPIInputs = 2;
    CMEROeditDoc doc;
    ASSERT_EQ(doc.CreateDocumentData(0), 1);
    CMainFrame frame;
    frame.SetDocument(&doc);
    const int start = frame.CurrentViewKind();

    frame.OnViewCommand(32775); // Party Line with none
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "There are no party lines specified in this intercom");
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(frame.CurrentViewKind(), start);

    // The count is still zero, but this command refuses silently: the number of questions stays at
    // 1.
    frame.OnViewCommand(32797); // party line alphas: nothing at all
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(frame.CurrentViewKind(), start);

    frame.OnViewCommand(32870); // GPI input alphas
    EXPECT_EQ(frame.CurrentViewKind(), 13);

    struct Case {
        int id;
        int mode;
        int viewKind; // -1: unchanged
    };
    // The same three commands in both halves. GoingOnline is refused just as FILE mode is, so only
    // a completed ONLINE state opens these views.
    const Case cases[] = {
        {32783, kAppModeFile, -1},   {32886, kAppModeFile, -1},   {32912, kAppModeGoingOnline, -1},
        {32783, kAppModeOnline, 18}, {32886, kAppModeOnline, 19}, {32912, kAppModeOnline, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " in mode " << c.mode);
        SetMode(frame, c.mode);
        // Puts the frame at view kind 0 before each row, so "unchanged" can be checked as 0
        // whatever the row before opened.
        frame.OnViewCommand(32772); // back to the keypanel view
        frame.OnViewCommand(c.id);
        EXPECT_EQ(frame.CurrentViewKind(), c.viewKind < 0 ? 0 : c.viewKind);
    }
    EXPECT_EQ(frame.LastVersionDeviceKind(), 1);
    EXPECT_EQ(prompt.asked.size(), 1u);

    // The views built last take their commands from the rules like the rest: each
    // is enabled with its capability and opens its own view, no placeholder.
    struct Built {
        int id;
        int capability;
        int viewKind;
    };
    for (const Built& b : {Built{32990, 73, 35}, Built{33005, 74, 37}, Built{33006, 94, 39}}) {
        SCOPED_TRACE(b.id);
        // `icom` refers to the shared current intercom, so the new frame below sees the
        // capability. It stays set for the later rounds, until TearDown.
        icom.SetCapability(b.capability, true);
        CMEROeditDoc doc;
        ASSERT_EQ(doc.CreateDocumentData(0), 1);
        CMainFrame built;
        built.SetDocument(&doc);
        // The enabled state of an action is only as fresh as the last update, so it is refreshed
        // after the capability was set.
        built.UpdateCommands();
        ASSERT_NE(built.Action(b.id), nullptr);
        EXPECT_TRUE(built.Action(b.id)->isEnabled());
        built.OnViewCommand(b.id);
        EXPECT_EQ(built.CurrentViewKind(), b.viewKind);
        EXPECT_NE(qobject_cast<CZunFormView*>(built.ActiveView()), nullptr); // a placeholder is no form view
    }
}

TEST_F(FrameCommands, RestrictedDiagnosticsReportTheirKinds)
{
    CMEROeditDoc doc;
    ASSERT_EQ(doc.CreateDocumentData(0), 1);
    CMainFrame frame;
    frame.SetDocument(&doc);
    // The option and the capability are both granted up front, so that only the mode, the rights
    // and the withheld feature decide the rows below.
    CurrentPreferences().advanced.AllowDebugTerminal = true;
    CIntercom::Current().SetCapability(66, true);
    struct Case {
        const char* name;
        int id;
        int mode;
        int withheld; // feature withheld, -1 none
        bool loaded;
        int errorKind;  // -1: none reported
        int viewKind;   // -1: unchanged
    };
    // Memory in FILE mode reports nothing even with its feature withheld, while comm statistics
    // reports kind 5 in that same mode. Rights that are not loaded count as refused: kinds 6 and 5
    // appear with no feature withheld.
    const Case cases[] = {
        {"memory in FILE mode", 32848, kAppModeFile, 165, true, -1, -1},
        {"memory refused", 32848, kAppModeOnline, 165, true, 6, -1},
        {"memory allowed", 32848, kAppModeOnline, -1, true, -1, 20},
        {"memory, rights not loaded", 32848, kAppModeOnline, -1, false, 6, -1},
        {"terminal refused", 32981, kAppModeOnline, 174, true, 12, -1},
        {"terminal allowed", 32981, kAppModeOnline, -1, true, -1, 34},
        {"comm statistics refused", 32836, kAppModeFile, 166, true, 5, -1},
        {"comm statistics, rights not loaded", 32836, kAppModeFile, -1, false, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so a feature withheld in one row is not still withheld in the
        // next.
        FakeRights caseRights;
        caseRights.loaded = c.loaded;
        if (c.withheld >= 0)
            caseRights.WithholdFeature(c.withheld);
        SetMode(frame, c.mode);
        frame.OnViewCommand(32772);
        // A kind left by the row before, such as 6, would otherwise be mistaken for the result of
        // this one.
        frame.Errors().ShowErrorInformation([](const std::string&, bool) { return false; }); // clears the kind
        frame.OnRestrictedDiagnostic(c.id);
        EXPECT_EQ(frame.Errors().CurrentErrorKind(), c.errorKind);
        EXPECT_EQ(frame.CurrentViewKind(), c.viewKind < 0 ? 0 : c.viewKind);
    }
}

TEST_F(FrameCommands, EditCommandsGoToTheActiveView)
{
    CMainFrame frame;
    auto* view = new EditTestView;
    frame.SetActiveViewForTests(view);
    // Paste special, 0x8416, is left out on purpose. The commands map to messages as 57634 to
    // 0x8414, 57635 to 0x8413, 57637 to 0x8415 and 57639 to 0x8416.
    view->can = {0x8414, 0x8413, 0x8415};

    frame.UpdateCommands();
    EXPECT_TRUE(frame.Action(57634)->isEnabled()) << "copy: the view said yes";
    EXPECT_TRUE(frame.Action(57635)->isEnabled());
    EXPECT_TRUE(frame.Action(57637)->isEnabled());
    EXPECT_FALSE(frame.Action(57639)->isEnabled()) << "paste special: the view said no";

    struct Case {
        const char* name;
        bool view, server;
        std::vector<uint32_t> performed;
    };
    const Case cases[] = {
        {"normal", false, false, {0x8414, 0x8413, 0x8415}},
        {"VIEW: copy only", true, false, {0x8414}},
        {"SERVER: copy only", false, true, {0x8414}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMode(frame, kAppModeFile, c.view, c.server);
        view->received.clear();
        // All four commands go through OnCommand, which drops the ones that are not available. In
        // the normal row 57639 is missing because the view said no; in VIEW and SERVER state only
        // the copy is left.
        for (int id : {57634, 57635, 57637, 57639})
            frame.OnCommand(id);
        EXPECT_EQ(view->Performed(), c.performed);
    }

    // Paste commits the pending edit first; copy does not.
    SetMode(frame, kAppModeFile);
    QApplication::processEvents(); // the commits the pastes above posted
    view->received.clear();
    frame.OnEditCommand(57634);
    // Commits are posted, not sent, so the queue has to run before they can be counted.
    QApplication::processEvents();
    EXPECT_EQ(std::count_if(view->received.begin(), view->received.end(),
                            [](const auto& r) { return r.msg == kMsgCommitEdit; }),
              0);
    // Called directly, the handler does not go by the view's answer: 0x8416 is performed here
    // although the view still refuses it through OnCommand.
    frame.OnEditCommand(57639);
    QApplication::processEvents();
    EXPECT_EQ(std::count_if(view->received.begin(), view->received.end(),
                            [](const auto& r) { return r.msg == kMsgCommitEdit; }),
              1);
    EXPECT_EQ(view->Performed().back(), 0x8416u);
}

TEST_F(FrameCommands, FirmwareDownloadGoesToTheView)
{
    CMainFrame frame;
    auto* view = new EditTestView;
    frame.SetActiveViewForTests(view);
    // The option and both capabilities are set, so the mode is the only thing that changes between
    // the two rounds of commands.
    CurrentPreferences().advanced.AllowFirmwareDownload = true;
    CIntercom::Current().SetCapability(0, true);
    CIntercom::Current().SetCapability(63, true);
    SetMode(frame, kAppModeOnline);
    for (int id : {20064, 20067, 20068})
        frame.OnCommand(id);
    // In FILE mode the command must not reach the view. If it did, the collected arguments would
    // end in a second 1.
    SetMode(frame, kAppModeFile);
    frame.OnCommand(20067);
    std::vector<intptr_t> args;
    // The view also records other messages, so only 0x8407 counts. Its lParam tells the three
    // commands apart: 20064 gives 0, 20067 gives 1 and 20068 gives 2.
    for (const auto& r : view->received)
        if (r.msg == 0x8407)
            args.push_back(r.lParam);
    EXPECT_EQ(args, (std::vector<intptr_t>{0, 1, 2}));
}

TEST_F(FrameCommands, FontStepsStopAtTheEndsOfTheLadder)
{
    CMainFrame frame;
    frame.OnCommand(32905); // Extra Large
    ASSERT_EQ(frame.ViewFontSize(), 14);
    // With false the call only asks whether a step is possible. With true, as below, it also takes
    // the step, here from 14 down to 12.
    EXPECT_FALSE(frame.CanGrowFont(false));
    frame.OnCommand(32852);
    EXPECT_EQ(frame.ViewFontSize(), 14);
    EXPECT_TRUE(frame.CanShrinkFont(true));
    EXPECT_EQ(frame.ViewFontSize(), 12);
    frame.OnCommand(32908); // Small
    ASSERT_EQ(frame.ViewFontSize(), 9);
    // The steps end at 9, although a stored size of 8 is accepted when a frame starts.
    EXPECT_FALSE(frame.CanShrinkFont(false));
    frame.OnCommand(32853);
    EXPECT_EQ(frame.ViewFontSize(), 9);
    frame.OnCommand(32852);
    EXPECT_EQ(frame.ViewFontSize(), 10);
}

TEST_F(FrameCommands, KeypanelOptionWaitEndsAfterFourSeconds)
{
    CMainFrame frame;
    using namespace std::chrono;
    steady_clock::time_point now{};
    int reads = 0;
    // Each look at the clock moves it on by 250 ms, so sixteen looks make four seconds and the
    // time-out is reached without waiting in real time. The reads are counted to show later
    // whether a wait began at all.
    frame.SetWaitClock([&] {
        ++reads;
        return now += milliseconds(250);
    });

    SetMode(frame, kAppModeOnline);
    EXPECT_FALSE(frame.WaitForKeypanelOption(32936));
    EXPECT_FALSE(frame.IsWaitingForReply());
    // The limit itself does not end the wait. The clock must have gone past four seconds, which in
    // steps of 250 ms means at least 4.25.
    EXPECT_GT(now - steady_clock::time_point{}, seconds(4));
    EXPECT_FALSE(frame.InPumpingWait());

    // The reply handling clears the flag while the wait pumps.
    now = {};
    {
        const ModalWatchScope reply(ActAfter(0, &frame, [&frame] { frame.ClearWaitingForReply(); }));
        EXPECT_TRUE(frame.WaitForKeypanelOption(32940));
        EXPECT_TRUE(reply.Watch().Acted()) << "the wait pumped no events";
    }
    // Ending before the limit shows that the cleared flag stopped the wait and not the time-out.
    EXPECT_LT(now - steady_clock::time_point{}, seconds(4));

    SetMode(frame, kAppModeFile);
    reads = 0;
    EXPECT_TRUE(frame.WaitForKeypanelOption(33028)) << "outside ONLINE the dialog opens at once";
    EXPECT_EQ(reads, 0);
    SetMode(frame, kAppModeOnline, false, true);
    // Gives false like a time-out does, but without a single look at the clock, so no wait was
    // started.
    EXPECT_FALSE(frame.WaitForKeypanelOption(33028)) << "nothing in SERVER mode";
    EXPECT_EQ(reads, 0);
}

TEST_F(FrameCommands, FactoryCommandChecks)
{
    FakeRights rights;
    CMEROeditDoc doc;
    CMainFrame frame;
    frame.SetDocument(&doc);
    CurrentPreferences().advanced.AllowFirstBirthday = true;

    // Restricted: the error kind 3 report, except in VIEW or SERVER state.
    rights.WithholdFeature(23);
    // In VIEW state the command ends before the rights are looked at, so the withheld feature 23
    // leaves no error kind.
    SetMode(frame, kAppModeOnline, true, false);
    frame.OnFactoryCommand();
    EXPECT_EQ(frame.Errors().CurrentErrorKind(), -1);
    SetMode(frame, kAppModeOnline);
    frame.OnFactoryCommand();
    EXPECT_EQ(frame.Errors().CurrentErrorKind(), 3);
    FakeRights allowed;

    // Allowed but in FILE mode: nothing asked.
    SetMode(frame, kAppModeFile);
    frame.OnFactoryCommand();
    EXPECT_TRUE(prompt.asked.empty());

    // The entries come from the settings, compared with letter case.
    const std::string key = std::string(kProfileRoot) + "\\installInfo";
    registry.SetString(key, "FactoryPhrase", "Start Over");
    struct Case {
        bool ok, confirmed;
        const char* entry;
        bool sent;
    };
    // Each row that must not send breaks one condition: letter case, the confirmation, OK, or an
    // empty entry. The last one shows that the shipped phrase no longer counts once the profile
    // holds its own.
    const Case cases[] = {
        {true, true, "Start Over", true},   {true, true, "start over", false}, {true, false, "Start Over", false},
        {false, true, "Start Over", false}, {true, true, "", false},
        {true, true, kShippedFactoryPhrase, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(frame.FinishFactoryCommand(c.ok, c.confirmed, c.entry), c.sent);
    }
    registry.DeleteValue(key, "FactoryPhrase");
    // With the value deleted the shipped phrase counts again, so the setting is looked up at each
    // call and not remembered.
    EXPECT_TRUE(frame.FinishFactoryCommand(true, true, kShippedFactoryPhrase));
}

TEST_F(FrameCommands, AdvancedAlphaCopyThroughTheFrame)
{
    CIntercom::Current().numPartyLines = 3;
    CMEROeditDoc doc;
    ASSERT_EQ(doc.CreateDocumentData(1), 1);
    CMainFrame frame;
    frame.SetDocument(&doc);
    CSystemAlpha* alpha = doc.FindAlphaObject(ItemKind::PartyLine, 2, 0, 0);
    ASSERT_NE(alpha, nullptr);
    alpha->SetText("ABCDEFGH", 8, 0, 0);

    AlphaCopyRequest request;
    request.kind = ItemKind::PartyLine;
    request.items = {2};
    request.sourceField = 3; // 8 characters
    request.destField = 10;  // 4-character aliases
    // Eight characters into four do not fit, which raises the question. After No the alias must
    // stay as it was.
    prompt.Answer(AnswerNo);
    frame.RunAdvancedAlphaCopy(request);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, kAlphaLongerText);
    EXPECT_NE(alpha->GetText(4, 1), "ABCD");

    prompt.Answer(AnswerYes);
    frame.RunAdvancedAlphaCopy(request);
    // After Yes the text is cut to the width of the alias: "ABCDEFGH" becomes "ABCD". The copy
    // also marks the alias as changed.
    EXPECT_EQ(alpha->GetText(4, 1), "ABCD");
    EXPECT_TRUE(alpha->IsTextChanged(4, 1));
    frame.SetDocument(nullptr);
}

TEST_F(FrameCommands, IntercomConfigurationWarnings)
{
    CMainFrame frame;
    SetMode(frame, kAppModeFile);
    prompt.Answer(AnswerCancel);
    frame.OnIntercomConfiguration();
    ASSERT_EQ(prompt.asked.size(), 1u);
    // rfind with position 0 can only match at the start, so this checks how the text begins and
    // leaves the rest open.
    EXPECT_EQ(prompt.asked[0].text.rfind("WARNING! Changing these settings may cause a mismatch", 0), 0u);
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::OkCancel);
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);

    // ONLINE with resizing not allowed: the sheet opens without a warning.
    prompt.asked.clear();
    SetMode(frame, kAppModeOnline);
    CurrentPreferences().advanced.AllowOnlineResizing = false;
    bool opened = false;
    WhenModal([&opened](QWidget* window) {
        opened = true;
        // The command returns only when the sheet is closed, so the callback has to close it.
        window->close();
    });
    frame.OnIntercomConfiguration();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompt.asked.empty());

    // With resizing allowed the ONLINE warning comes first.
    CurrentPreferences().advanced.AllowOnlineResizing = true;
    prompt.Answer(AnswerCancel);
    frame.OnIntercomConfiguration();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text.rfind("WARNING! Changing these settings will ERASE", 0), 0u);
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Error);
}

TEST_F(FrameCommands, AdvancedCopyUtilityRunsTheChoiceDialog)
{
    CIntercom::Current().numPartyLines = 3;
    CMEROeditDoc doc;
    ASSERT_EQ(doc.CreateDocumentData(1), 1);
    CMainFrame frame;
    frame.SetDocument(&doc);
    // Aliases to copy into (the frame has loaded the preferences by now).
    AlphaPreferences& prefs = CurrentAlphaPreferences();
    // The fixture saves only the advanced preferences, so this test keeps its own copy of the
    // alpha preferences.
    const AlphaPreferences saved = prefs;
    prefs.ShowAllSizes = false;
    prefs.EnableTrunkingSupport = true;
    const int size = CIntercom::Current().GetAlphaSize();
    doc.FindAlphaObject(0, 1, 0, 0)->SetText("CAM1", size, 0, 1);

    // OK on the dialog's first choices: every port's alpha into its alias.
    bool shown = false;
    AlphaCopyRequest chosen;
    WhenModal([&](QWidget* window) {
        shown = true;
        SaveScreenshot(*window, QStringLiteral("frame-advanced-copy"));
        auto* dialog = dynamic_cast<CDlgPasteAlphas*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        dialog->accept();
        // If the dialog refuses OK it stays open and the command would not return. Rejecting it
        // turns a hang into a reported failure.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog refused OK";
            dialog->reject();
        }
        // Copied out now, because the dialog belongs to the command and cannot be relied on after
        // it returns.
        chosen.kind = dialog->m_kind;
        chosen.items = dialog->m_selection;
        chosen.destField = dialog->m_destField;
        chosen.sourceField = dialog->m_sourceField;
    });
    // Queued before the command, since any question comes up while it is still running.
    prompt.Answer(AnswerYes);
    prompt.Answer(AnswerYes);
    frame.OnAdvancedAlphaCopy();
    // Restored before the ASSERTs below, which may leave the test early.
    prefs = saved;
    ASSERT_TRUE(shown);
    EXPECT_EQ(chosen.kind, 0);
    EXPECT_EQ(chosen.sourceField, 0);
    EXPECT_EQ(chosen.destField, 9);
    ASSERT_FALSE(chosen.items.empty());
    // Turns the field number chosen in the dialog into the size, set and variant under which the
    // alias is stored.
    const auto dest = AlphaFieldOf(chosen.destField, size);
    ASSERT_TRUE(dest);
    const CSystemAlpha* alias = doc.FindAlphaObject(0, 1, 0, dest->variant);
    ASSERT_NE(alias, nullptr);
    // The expected text is fitted to the width of the destination field, so the check holds for
    // whatever size that field has.
    EXPECT_EQ(alias->GetText(dest->size, dest->set), FitToWidth("CAM1", dest->size));
    frame.SetDocument(nullptr);
}
