// The frame's command route (active view, frame, application), its keys and
// the small commands it carries out itself.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "FakeRights.h"
#include "ModalHelper.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/History.h"
#include "shell/ToolBarLayout.h"
#include "shell/gui/MainFrame.h"
#include "ui/AcceleratorTable.h"
#include "ui/Context.h"
#include "ui/ListViewFrame.h"
#include "ui/MenuTable.h"
#include "ui/gui/ListView.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

constexpr int kCmdRefresh = 32873;
constexpr int kCmdSortFocused = 32947;
constexpr int kCmdViewByPanelType = 32914; // Ctrl+Tab: each view its own meaning
constexpr int kViewOnlyCommand = 40001;     // a command only the view knows

// A form view that records what the frame routes to it.
class RecordingView : public CZunFormView {
public:
    // The edits and the layout are children of the view and are destroyed with it, so main and
    // second stay valid just as long as the view does.
    explicit RecordingView(QWidget* parent = nullptr) : CZunFormView(9200, parent)
    {
        auto* layout = new QVBoxLayout(this);
        main = new QLineEdit(this);
        second = new QLineEdit(this);
        main->setObjectName(QStringLiteral("main"));
        second->setObjectName(QStringLiteral("second"));
        layout->addWidget(main);
        layout->addWidget(second);
        setFocusPolicy(Qt::StrongFocus);
    }
    void FocusMainControl() override { main->setFocus(); }
    void FocusSecondaryControl() override { second->setFocus(); }
    CContext* GetViewContext() override { return &context; }
    void SelectResource(int item) override { selected.push_back(item); }
    // Adds the test's ids to those the base class claims; the base's own claims cannot be switched
    // off from here.
    bool ClaimsCommand(int id) const override { return claims.count(id) || CZunFormView::ClaimsCommand(id); }
    // Gives a state of its own just for ids in decide. For others the default state goes back, and
    // the routing cases below expect the frame's rule to settle the command then.
    CommandState UpdateCommand(int id) override
    {
        if (const auto it = decide.find(id); it != decide.end())
            return {true, it->second};
        return {};
    }
    // Reports every id as carried out, so a command that the frame routes here stops here. What
    // keeps a command away is claims and decide, which the frame has to consult first.
    bool OnCommand(int id) override
    {
        ran.push_back(id);
        return true;
    }
    // Records the message before the base class handles it, so messages keeps the order of
    // arrival. The comparison adds 0 or 1: message 0x8414 counts as a copy when wParam is 1, and
    // with another wParam it is recorded but not counted.
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        messages.push_back(msg);
        copies += msg == 0x8414 && wParam == 1;
        return CZunFormView::OnPrivateMessage(msg, wParam, lParam);
    }
    int GetClipboardFormat(int index) override { return index == 0 ? copyFormat : 0; }
    // Stores key and modifiers combined in one int, so Ctrl+T and a plain T are different entries.
    // The base class still gets the event, which keeps the view's normal key handling.
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.push_back(event->keyCombination().toCombined());
        CZunFormView::keyPressEvent(event);
    }

    QLineEdit* main;
    QLineEdit* second;
    CContext context;
    int copyFormat = 0; // nonzero: the view has something to copy
    int copies = 0;     // copies performed
    // Ids the view says it carries out, on top of the base class's.
    std::set<int> claims;
    // The view's own verdict by id. An absent id is not the same as false: absent leaves the
    // decision to the frame, false refuses the command.
    std::map<int, bool> decide;
    std::vector<int> ran, selected, keys;
    std::vector<uint32_t> messages;
};

// A list view whose item-change test and carried selection the test sets.
class CarryListView : public CListView {
public:
    explicit CarryListView(CMEROeditDoc& doc) : CListView(9100, doc) {}
    bool GetRowText(int, std::string& text) override
    {
        text = "row";
        return true;
    }
    void OpenItemEditor(int) override {}
    int GetCancelChangesStringId(int) override { return 0; }
    void RequestItemRefresh(int) override {}
    CContext* GetViewContext() override { return &context; }
    bool HasItemChanged() const override { return itemChanged; }
    // Derives the answer from the list index, so a test can tell which list was asked: list 3
    // gives 103, which the carry test looks for in the newly opened view.
    int GetSelectedResource(int listIndex, const CContext& place) override
    {
        askedFor = place.viewKind;
        return listIndex + 100;
    }
    CContext context;
    bool itemChanged = false;
    int askedFor = -1;
};

} // namespace

// Keeps the hint numbers the document sends out. The tests mostly look at how many there are: one
// hint after a command means the frame's own Refresh ran, none means it did not.
class RoutingHintRecorder : public DocumentObserver {
public:
    void OnUpdate(DocumentObserver*, int hint, int) override { hints.push_back(hint); }
    std::vector<int> hints;
};

// A frame on an empty document in FILE mode, with its own settings tree and a fresh global
// intercom. The global state is borrowed: the constructor saves and replaces it, the destructor
// puts it back, so one test's settings do not leak into the next.
class FrameRouting : public ::testing::Test {
protected:
    // The copy of the global intercom is taken in the initializer list, before the body overwrites
    // it. The registry comes first, then the document, then the frame that is given both. The hint
    // recorder is attached last, so nothing sent during the set-up is counted. CreateDocumentData
    // is checked with EXPECT because a fatal ASSERT cannot be used in a constructor.
    FrameRouting() : m_savedIcom(CIntercom::Current())
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->Mode().view = false;
        doc.AddObserver(&hints);
    }
    // Undoes the set-up in reverse. The frame is reset by hand because members are destroyed after
    // this body has run: left to that, it would be torn down with the registry already detached
    // and the old intercom back in place.
    ~FrameRouting() override
    {
        doc.RemoveObserver(&hints);
        frame.reset();
        CIntercom::Current() = m_savedIcom;
        SetProfileRegistry(nullptr);
    }
    // The frame on screen and active, as keys need it.
    void ShowActive()
    {
        // Waits until the window is really active, since Qt reports no focus widget while none of
        // the program's windows is, and Press and the focus checks depend on it.
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    // Makes a recording view the active one and returns a plain pointer for looking at it. The
    // frame may replace the view when it opens another, so a pointer taken before such a switch
    // must not be used after it.
    RecordingView* UseRecordingView()
    {
        auto* view = new RecordingView;
        frame->SetActiveViewForTests(view);
        return view;
    }
    // A key on the focused widget, as the operator types it.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Falls back to the frame when nothing has the focus, so the key still enters through the
        // frame's window. Events are then processed, so that work the key posted is done before
        // the caller checks.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }

    Registry registry;
    ScriptedPrompt prompt;
    CIntercom m_savedIcom;
    CMEROeditDoc doc;
    RoutingHintRecorder hints;
    std::unique_ptr<CMainFrame> frame;
};

namespace {

// The Next and Prev messages among what the view received.
std::vector<uint32_t> PageMessages(const RecordingView& view)
{
    // Drops everything else the view was sent, so the tests can compare the page moves exactly.
    // 0x840D is Next and 0x840C is Prev.
    std::vector<uint32_t> pages;
    for (uint32_t msg : view.messages)
        if (msg == 0x840C || msg == 0x840D)
            pages.push_back(msg);
    return pages;
}

// Walks the menu depth first and visits commands at every level. Items of another kind carry
// nothing to run and are passed over.
void ForEachMenuCommand(const MenuItem& menu, const std::function<void(int)>& visit)
{
    for (const MenuItem& item : menu.items) {
        if (item.kind == MenuItem::Kind::Command)
            visit(item.id);
        else if (item.kind == MenuItem::Kind::SubMenu)
            ForEachMenuCommand(item, visit);
    }
}

} // namespace

TEST_F(FrameRouting, EveryCommandTheOperatorReachesHasAHandler)
{
    // A list view is active: it carries the print commands.
    auto* list = new CarryListView(doc);
    frame->SetActiveViewForTests(list);
    // The menu always drops these; the navigation bars take their buttons off.
    std::set<int> neverOffered = {32809};
    // These ids are skipped in the check below, even where a tool bar's table or a key still names
    // them.
    neverOffered.insert(UnofferedNavigationCommands().begin(), UnofferedNavigationCommands().end());
    // Every command the operator can reach: the menus, the four tool bars
    // and the keys.
    std::set<int> reachable;
    ForEachMenuCommand(MainMenuTable(), [&](int id) { reachable.insert(id); });
    // A 0 in a bar's button list stands for no command and is left out. The set also merges
    // commands that sit on several bars, in the menu and on a key, so each is checked once.
    for (int bar : {kBarStandard, kBarStandard2, kBarNavigation, kBarNavigation2})
        for (int id : ToolBarResourceButtons(bar))
            if (id != 0)
                reachable.insert(id);
    for (const Accelerator& key : AcceleratorTable())
        reachable.insert(key.commandId);
    // Collects the ids without failing yet: a command that is unhandled with a list view active
    // may belong to another view, and the loop at the end strikes those off.
    std::set<int> unhandled;
    for (int id : reachable) {
        SCOPED_TRACE(id);
        if (neverOffered.count(id))
            continue;
        if (!frame->IsCommandHandled(id))
            unhandled.insert(id);
    }
    // The SNMP, Ethernet and logging dialogs, the diagnostic windows,
    // Configure Gains and the key assignment palette are built and carried
    // out by the frame.
    for (int id : {33051, 32984, 33066, 32848, 32981, 32979, 32836, 32835, 32881, 32944})
        EXPECT_TRUE(frame->IsCommandHandled(id)) << id;
    EXPECT_EQ(frame->IsCommandHandled(57607), true);
    list->OnDestroy();
    frame->SetActiveViewForTests(new RecordingView);
    EXPECT_TRUE(frame->IsCommandHandled(57607)) << "every form view prints";
    frame->RefreshCurrentView(); // the empty first view again
    EXPECT_FALSE(frame->IsCommandHandled(57607)) << "the empty first view prints nothing";

    // The keys of a view (the keypanel views' levels, the page moves) are
    // carried out by the views that claim them: each has one of the
    // program's views that does.
    for (int kind = 0; kind < kViewKindCount && !unhandled.empty(); ++kind) {
        if (IsViewlessKind(kind))
            continue;
        frame->OpenView(kind, 0);
        // A command is struck off as soon as one view kind makes the frame handle it; it need not
        // be handled in all of them.
        std::erase_if(unhandled, [&](int id) { return frame->IsCommandHandled(id); });
    }
    // Comparing with an empty set, instead of testing for emptiness, makes a failure print the ids
    // that nobody handles.
    EXPECT_EQ(unhandled, std::set<int>{});
}

TEST_F(FrameRouting, TheActiveViewIsOfferedACommandFirstAndItsRulesApply)
{
    RecordingView* view = UseRecordingView();
    struct Case {
        const char* name;
        int command;
        int mode;
        std::set<int> claims;
        std::map<int, bool> decide;
        bool reachesView;
        int refreshHints; // hints the frame's own Refresh sent
    };
    // Each row gives the mode, what the view claims and decides, and the outcome. In "the view's
    // own rule wins" the view claims Refresh but decides false: although ONLINE would allow it,
    // the view does not run it and the frame does not step in, so there are 0 hints. Without that
    // decision, the row above expects the view to run it.
    const Case cases[] = {
        {"the frame's Refresh in ONLINE", kCmdRefresh, kAppModeOnline, {}, {}, false, 1},
        {"the frame's Refresh outside ONLINE", kCmdRefresh, kAppModeFile, {}, {}, false, 0},
        {"a view's Refresh takes the frame's rule", kCmdRefresh, kAppModeFile, {kCmdRefresh}, {}, false, 0},
        {"a view's Refresh in ONLINE", kCmdRefresh, kAppModeOnline, {kCmdRefresh}, {}, true, 0},
        {"the view's own rule wins", kCmdRefresh, kAppModeOnline, {kCmdRefresh}, {{kCmdRefresh, false}}, false, 0},
        {"a command only the view knows", kViewOnlyCommand, kAppModeFile, {kViewOnlyCommand}, {}, true, 0},
        {"a command nobody carries out", kViewOnlyCommand, kAppModeFile, {}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->Mode().appMode = c.mode;
        // Both tables are replaced whole, and the records cleared, so nothing of one row is
        // carried into the next.
        view->claims = c.claims;
        view->decide = c.decide;
        view->ran.clear();
        hints.hints.clear();
        frame->OnCommand(c.command);
        // Equality with a one-element list also fails when the view gets the command twice, or
        // gets another one besides.
        EXPECT_EQ(view->ran == std::vector<int>{c.command}, c.reachesView);
        EXPECT_EQ(int(hints.hints.size()), c.refreshHints);
        // Whether a command is shown as available must agree with what happened when it was sent:
        // it is available exactly when the view or the frame carried it out.
        EXPECT_EQ(frame->IsCommandAvailable(c.command), c.reachesView || c.refreshHints > 0);
    }
}

TEST_F(FrameRouting, SmallCommandsOfTheFrame)
{
    ShowActive();
    RecordingView* view = UseRecordingView();

    frame->OnCommand(1473);
    frame->OnCommand(1474);
    EXPECT_EQ(PageMessages(*view), (std::vector<uint32_t>{0x840D, 0x840C})) << "Next, then Prev";

    frame->OnCommand(32874);
    EXPECT_EQ(QApplication::focusWidget(), view->main);
    frame->OnCommand(33065);
    EXPECT_EQ(QApplication::focusWidget(), view->second);

    // Ctrl+R and Ctrl+Alt+A work on the focused list control.
    auto* list = new CZunListCtrl(view);
    // The recording view claims nothing in this test, so the sort command is not taken by the view
    // and can act on the list that has the focus.
    view->layout()->addWidget(list);
    list->SetColumnCount(1);
    list->SetColumnFormat(0, 0, 0, QStringLiteral("Name"));
    list->InsertRow("b", 1);
    list->InsertRow("c", 2);
    list->InsertRow("a", 3);
    list->show();
    list->ClickHeader(0, false); // sorted by name: a, b, c
    // The two numbers of a row differ. GetRowKey is expected to follow the order of insertion from
    // 0: b is 0, c is 1, a is 2, so "a" on top gives 2. SetRowTextByKey below takes the number
    // given to InsertRow, so 3 is that same row "a", which becomes "z".
    ASSERT_EQ(list->GetRowKey(0), 2);
    list->SetRowTextByKey(3, "z"); // a row out of order
    list->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), list);
    frame->OnCommand(kCmdSortFocused);
    EXPECT_EQ(list->GetRowKey(0), 0) << "sorted again: b, c, z";
    // Narrows the column first, so that any fitting to the texts shows as growth.
    list->horizontalHeader()->resizeSection(0, 4);
    frame->OnCommand(32948);
    EXPECT_GT(list->horizontalHeader()->sectionSize(0), 4) << "the column fits its texts";
}

TEST_F(FrameRouting, PrintSetupEditsTheProgramsPrinter)
{
    bool shown = false;
    QPrinter* printer = nullptr;
    // The handler has to be set up before the command is sent: Print Setup is modal, and OnCommand
    // does not return until the handler has rejected the dialog.
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CZunPrintDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print Setup"));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange)) << "nothing is printed here";
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK")) << "it prints nothing";
        SaveScreenshot(*dialog, QStringLiteral("print-setup"));
        // Recorded so that the test also fails when no dialog comes up at all, in which case none
        // of the checks in the handler would run.
        shown = true;
        printer = dialog->printer();
        dialog->reject();
    });
    frame->OnCommand(57606);
    EXPECT_TRUE(shown);
    // Compares addresses: the dialog must work on the program's one printer object, not on a copy
    // whose settings would be lost.
    EXPECT_EQ(printer, &ProgramPrinter()) << "prints and previews use the printer it sets up";

    frame->Mode().server = true;
    EXPECT_FALSE(frame->IsCommandAvailable(57606)) << "not in SERVER mode";
}

TEST_F(FrameRouting, HistoryPromptsNameThePlaces)
{
    EXPECT_EQ(frame->HistoryPrompt(false), "Nothing to go back to");
    EXPECT_EQ(frame->HistoryPrompt(true), "Nothing to go forward to");
    frame->OpenView(13, ItemKind::PartyLine);
    frame->Contexts().Of(13)->item2 = 4;
    frame->OpenView(18, 12);
    EXPECT_EQ(frame->HistoryPrompt(false), "Go back to Party Line #4 Alpha");
    frame->OnCommand(32877);
    // Going back from kind 18 to kind 13 turns the place just left into the one to go forward to.
    EXPECT_EQ(frame->HistoryPrompt(true), "Go forward to Crosspoint Controller Status");
    // The status tip is brought up to date together with the command states, so it is read after
    // this call.
    frame->UpdateCommands();
    ASSERT_NE(frame->Action(32878), nullptr);
    EXPECT_EQ(frame->Action(32878)->statusTip(), QStringLiteral("Go forward to Crosspoint Controller Status"));
}

TEST_F(FrameRouting, SelectionCarryAndTheDeferredSwitch)
{
    // The frame may destroy a view when it replaces it. The guarded pointers turn null then, so
    // the test can check that the newest view is alive before looking into it.
    std::vector<QPointer<RecordingView>> built;
    frame->SetViewFactory([&built](int kind, QWidget* parent) -> QWidget* {
        if (kind != 1)
            return nullptr;
        auto* view = new RecordingView(parent);
        built.push_back(view);
        return view;
    });
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        // Starts each round from the splash view, so that opening kind 1 is a real switch.
        // SwitchView takes the item first and the kind second, the other way round from OpenView.
        frame->SwitchView(0, kViewKindSplash);
        auto* list = new CarryListView(doc);
        frame->SetActiveViewForTests(list);
        CurrentListViewFrame().CarrySelection(true, 3); // the list's menu is open on list 3
        if (deferred)
            frame->DeferViewSwitch();
        frame->OpenView(1, 0);
        ASSERT_FALSE(built.empty());
        ASSERT_TRUE(built.back());
        if (!deferred) {
            // The selection comes from the list view being left: it answers 100 plus the list
            // index, so list 3 gives 103.
            EXPECT_EQ(built.back()->selected, std::vector<int>{103});
            EXPECT_FALSE(frame->IsSelectionCarryPending());
            continue;
        }
        // With the switch deferred, the new view exists but has not been given the selection. The
        // carry must stay pending, or it would be lost when the view is built again.
        EXPECT_TRUE(built.back()->selected.empty());
        EXPECT_TRUE(frame->IsSelectionCarryPending()) << "the carry waits";
        EXPECT_FALSE(built.back()->updatesEnabled()) << "the deferred view is not painted";
        // The keypanel view lets go: the current view is built again.
        frame->OnPrivateMessage(0x8417, 0, 0);
        EXPECT_FALSE(frame->IsViewSwitchDeferred());
        // The factory adds each view it builds to the end, so back() is now the view on show after
        // the deferral, which has to be painted again.
        EXPECT_TRUE(built.back()->updatesEnabled());
        EXPECT_FALSE(frame->IsSelectionCarryPending());
    }
}

TEST_F(FrameRouting, TheCarryEndsAfterWhatTheListsMenuPosted)
{
    // The services a list view uses lead to this same frame, so what is done through them shows in
    // the frame's own pending state.
    ListViewFrame& services = CurrentListViewFrame();
    services.CarrySelection(true, 2);
    services.PostCommand(1473); // chosen from the menu
    // Ending the carry takes effect behind the command posted just before. If it ended at once,
    // the command chosen from the menu would run with no selection to take along.
    services.CarrySelection(false, 0);
    EXPECT_TRUE(frame->IsSelectionCarryPending()) << "the menu's command runs first";
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsSelectionCarryPending());
}

TEST_F(FrameRouting, UndoRebuildsAListViewThatShowsAnotherKind)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        // Item first, kind second: this shows kind 13, the kind expected again after the undo.
        frame->SwitchView(ItemKind::PartyLine, 13);
        frame->PushUndo(1, ItemKind::PartyLine, 1);
        auto* list = new CarryListView(doc);
        // Stands for a list that no longer shows what it was built for; this flag is the one
        // difference between the two rounds.
        list->itemChanged = changed;
        frame->SetActiveViewForTests(list);
        QPointer<QWidget> shown = list;
        frame->Undo();
        // Qt holds back deferred deletes until control returns to an event loop, which does not
        // happen inside this test. Without sending them here, the replaced view would still exist
        // and the check below would see no difference.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the replaced view goes
        EXPECT_EQ(shown.isNull(), changed) << "only a view showing another kind is rebuilt";
        EXPECT_EQ(frame->CurrentViewKind(), 13);
    }
}

TEST_F(FrameRouting, KeysReachTheirCommandsThroughTheRoute)
{
    ShowActive();
    RecordingView* view = UseRecordingView();
    view->claims = {kCmdSortFocused, kCmdViewByPanelType};
    view->setFocus();
    frame->Mode().appMode = kAppModeOnline;
    frame->OpenView(18, 12); // something to go back from
    // Opening kind 18 put the program's own view in place of the first recording view, so a second
    // one is needed with the same claims and the focus.
    view = UseRecordingView();
    view->claims = {kCmdSortFocused, kCmdViewByPanelType};
    view->setFocus();
    QApplication::processEvents();

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<uint32_t> messages; // what the view received
        std::vector<int> ran;           // commands the view carried out
        int hints;                      // document hints (Refresh)
    };
    // The frame is ONLINE, which Refresh needs to send its one hint. Every row checks all three
    // records, so a key that does its own job and also sets off another command fails.
    const Case cases[] = {
        {"Ctrl+Space refreshes", Qt::Key_Space, Qt::ControlModifier, {}, {}, 1},
        {"Page Down is Next", Qt::Key_PageDown, Qt::NoModifier, {0x840D}, {}, 0},
        {"Page Up is Prev", Qt::Key_PageUp, Qt::NoModifier, {0x840C}, {}, 0},
        {"Ctrl+R goes to the view that claims it", Qt::Key_R, Qt::ControlModifier, {}, {kCmdSortFocused}, 0},
        {"Ctrl+Tab means what the view makes of it", Qt::Key_Tab, Qt::ControlModifier, {}, {kCmdViewByPanelType}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->messages.clear();
        view->ran.clear();
        hints.hints.clear();
        Press(c.key, c.modifiers);
        EXPECT_EQ(PageMessages(*view), c.messages);
        EXPECT_EQ(view->ran, c.ran);
        EXPECT_EQ(int(hints.hints.size()), c.hints);
    }

    // Ctrl+Home focuses the view's main control; Shift+Home there stays in
    // the edit (it selects), it is not the focus command.
    Press(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), view->main);
    view->main->setText(QStringLiteral("abc"));
    // The cursor goes to the end so that Shift+Home has all three characters to select; from the
    // start it would select nothing.
    view->main->setCursorPosition(3);
    Press(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view->main);
    EXPECT_EQ(view->main->selectedText(), QStringLiteral("abc"));

    // Ctrl+C in the view's list is the frame's Copy, done by the view.
    auto* list = new CZunListCtrl(view);
    view->layout()->addWidget(list);
    list->SetColumnCount(1);
    list->AddRow("row");
    list->show();
    list->setFocus();
    // Any format other than 0 will do: it tells the frame there is something to copy. The focus is
    // on the list, so the test also covers the key being taken from a child of the view.
    view->copyFormat = 7;
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(view->copies, 1);

    // Ctrl+Left goes back to the status view.
    Press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(frame->CurrentViewKind(), 18);
}

TEST_F(FrameRouting, ARestrictedOrUnhandledCommandsKeyDoesNothing)
{
    ShowActive();
    RecordingView* view = UseRecordingView();
    view->setFocus();
    frame->Mode().appMode = kAppModeOnline;
    FakeRights rights;
    rights.RestrictCommand(kCmdRefresh);
    // Rebuilds the menu after the restriction is set, so the frame works with the reduced rights
    // before the key is pressed.
    frame->RebuildMenu();
    Press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(hints.hints.empty()) << "Refresh is restricted";
    // A key whose command nobody carries out reaches the focused view as a key.
    view->keys.clear();
    Press(Qt::Key_T, Qt::ControlModifier);
    // Counts the one combination instead of comparing the whole record, because keyClick also
    // sends the press of the Ctrl key itself.
    EXPECT_EQ(std::count(view->keys.begin(), view->keys.end(), (Qt::ControlModifier | Qt::Key_T).toCombined()), 1);

    // Takes over from the restricted rights while it is in scope. The menu is not rebuilt this
    // time: the key is expected to work again without it.
    FakeRights open; // every command allowed
    Press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(hints.hints.size(), 1u) << "the same key works once Refresh is allowed";
}

TEST_F(FrameRouting, TheLockKeyAsksForThePreferencesPassword)
{
    ShowActive();
    bool asked = false;
    // Set up before the key is pressed, because the password dialog is modal and holds up Press
    // until it is closed. Rejecting it stands for an operator who gives no password, so the
    // preferences must stay locked.
    WhenModal([&asked](QWidget* window) {
        asked = true;
        qobject_cast<QDialog*>(window)->reject();
    });
    Press(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(frame->IsPreferencesUnlocked());
}

TEST_F(FrameRouting, UndoAndRedoKeysFollowTheirStacks)
{
    ShowActive();
    EXPECT_FALSE(frame->IsCommandAvailable(57643)) << "nothing to undo";
    // The counts of undo and redo go from 1 and 0 to 0 and 1 with Ctrl+Z, back to 1 and 0 with
    // Ctrl+Shift+Z, and to 0 and 1 again with Alt+Backspace, the second undo key.
    frame->PushUndo(1, ItemKind::PartyLine, 1);
    EXPECT_TRUE(frame->IsCommandAvailable(57643));
    EXPECT_FALSE(frame->IsCommandAvailable(57644));
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(frame->UndoCount(), 0);
    EXPECT_EQ(frame->RedoCount(), 1);
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame->UndoCount(), 1);
    Press(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(frame->UndoCount(), 0);
    // One entry is left to redo at this point, so the count staying at 1 shows that the mode held
    // the key back and not an empty stack.
    frame->Mode().view = true;
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame->RedoCount(), 1) << "nothing is redone in VIEW mode";
}
