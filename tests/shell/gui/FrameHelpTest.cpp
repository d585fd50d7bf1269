// The program's help through the real frame: F1 in views and dialogs, the
// Help menu, What's This? on a view's control and on a tool bar button, the
// help window while a modal dialog is open (beside it, above it, closed
// with Escape), the lines of single controls and of messages that offer
// help, the fallbacks of the other help ids, the release notes, and the
// preferences and restrictions that keep help closed, and F1 in the file
// pickers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWhatsThis>
#include <QWindow>

#include "EventPump.h"
#include "FakeRights.h"
#include "FrameIds.h"
#include "FrameUdpRig.h"
#include "GainFrameRig.h"
#include "ListCells.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "comm/gui/DlgCommunications.h"
#include "comm/gui/DlgKeyLabelFailures.h"
#include "comm/gui/DlgModifyAssns.h"
#include "comm/gui/DlgSendProgress.h"
#include "comm/gui/ExclCtlRetry.h"
#include "devices/gui/DlgGPIOBrowse.h"
#include "devices/gui/DlgGPIOConfig.h"
#include "devices/gui/DlgIPConfig.h"
#include "devices/gui/DlgIcomStatus.h"
#include "devices/gui/DlgLUMOConfig.h"
#include "devices/gui/DlgLogConfig.h"
#include "devices/gui/DlgPXB16Edit.h"
#include "devices/gui/DlgSearchForIcom.h"
#include "devices/gui/DlgShortcut.h"
#include "devices/gui/DlgShowUsers.h"
#include "diagnostics/gui/DlgDownLoad.h"
#include "diagnostics/gui/DlgIcomComm.h"
#include "diagnostics/gui/DlgPortClearConfirm.h"
#include "diagnostics/gui/LUMOStatSheet.h"
#include "diagnostics/gui/MsgSniff.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Rights.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "keypanel/gui/DlgKeypanelConfig.h"
#include "keypanel/gui/DlgKeypanelOptions.h"
#include "keypanel/gui/DlgPasteSpecial.h"
#include "keypanel/gui/DlgPrintOptions.h"
#include "keypanel/gui/DlgVol.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "keypanel/gui/SearchEx.h"
#include "panels/gui/DlgDMTSetup.h"
#include "prefs/gui/DlgAddIcom.h"
#include "prefs/gui/DlgAddUser.h"
#include "prefs/gui/DlgAuthConfig.h"
#include "prefs/gui/DlgEditUser.h"
#include "prefs/gui/DlgPrefPass.h"
#include "prefs/gui/PreferencesSheet.h"
#include "icom/SystemAlpha.h"
#include "resources/gui/AlphasView.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "resources/gui/DlgDuplicateAlphas.h"
#include "resources/gui/DlgDIEdit.h"
#include "resources/gui/DlgIFBEdit.h"
#include "resources/gui/DlgISOEdit.h"
#include "resources/gui/DlgRYEdit.h"
#include "resources/gui/DlgUPLEdit.h"
#include "resources/gui/DlgXptInspectResults.h"
#include "resources/gui/PartyLineView.h"
#include "resources/gui/SpecialListView.h"
#include "resources/gui/UPLResourceView.h"
#include "setup/gui/ConfigSheet.h"
#include "setup/gui/DlgFileDescription.h"
#include "setup/gui/DlgFilePicker.h"
#include "setup/gui/DlgIcomSizeTest.h"
#include "setup/gui/DlgPartialSave.h"
#include "setup/gui/DlgPartialSaveAdvanced.h"
#include "setup/gui/DlgSNMPConfig.h"
#include "setup/gui/DlgUnknownSig.h"
#include "setup/gui/SizingWizard.h"
#include "shell/gui/AboutDlg.h"
#include "shell/gui/DlgFirstBirthday.h"
#include "shell/gui/DlgIcomSizeConfirm.h"
#include "shell/gui/DlgImportReg.h"
#include "shell/gui/DlgOtherAlphas.h"
#include "shell/gui/DlgPasteAlphas.h"
#include "shell/gui/DlgRestrictedList.h"
#include "shell/gui/DlgSaveAsConfirmOnline.h"
#include "shell/gui/DlgSelectDevice.h"
#include "shell/gui/DlgSelectItem.h"
#include "shell/gui/DlgSendAllList.h"
#include "shell/gui/DlgWarnCapabilities.h"
#include "shell/gui/DlgWarnIcomConfigChange.h"
#include "ui/gui/DlgPasteScroll.h"
#include "ui/gui/ItemView.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunStatusBar.h"
#include "shell/HelpTopics.h"
#include "shell/gui/AppHelp.h"
#include "shell/gui/HelpViewer.h"
#include "shell/gui/ReleaseNotes.h"
#include "ScopedRestore.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/MessageBoxPrompt.h"
#include "ui/gui/ToolBarEx.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/ZunFormView.h"

namespace {

// Command numbers these tests hand to the frame's OnCommand. The Party Line number 32775 also
// appears as text: the tool bar test looks up the help line named command-32775, so the two have
// to change together.
constexpr int kCmdKeypanel = 32772;
constexpr int kCmdPartyLine = 32775;
constexpr int kCmdUsingHelp = 57668;
// A view kind for OpenView, not a command number, so it must not be passed to OnCommand.
constexpr int kPortAlphasView = 12;

// A frame in FILE mode with the application's help registered as the
// program's start-up registers it.
struct HelpFrame : FileFrame {
    // The base FileFrame has already run when this body does, so the frame exists. The callback
    // reads the active view each time it is called, which lets the help follow the view across
    // commands instead of staying with the one shown at start.
    HelpFrame() : FileFrame({3, 42, 83, 13, 22, 73, 75}) { help = std::make_unique<CAppHelp>([this] { return frame->ActiveView(); }); }
    ~HelpFrame()
    {
        // What's This mode belongs to the whole application, not to this frame. A test that stops
        // at a failed ASSERT while in the mode would otherwise leave it on, and the first click of
        // the next test would be taken as a question.
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        // The help's callback goes through this object to the frame, so the help is destroyed
        // here, while the base part that holds the frame still exists.
        help.reset();
    }
    // Gives nullptr both when there is no active view and when it is not a form view, so the tests
    // check the result before they use it.
    CZunFormView* View() const { return qobject_cast<CZunFormView*>(frame->ActiveView()); }
    CHelpViewer* Viewer() const { return help->Viewer(); }
    // All three conditions matter. Before any topic was asked for there may be no help window at
    // all, and a help window that exists but is closed must not count as showing its topic. Topics
    // of views and dialogs are compared as decimal text, such as 131 for Party Lines.
    bool ViewerShows(const QString& topic) const { return Viewer() && Viewer()->isVisible() && Viewer()->CurrentTopic() == topic; }
    // F1 where the focus is, as the operator presses it.
    void PressF1(QWidget* target)
    {
        // focusWidget() is the child that holds or last got the focus within target, even while
        // its window is not the active one. Without such a child the key goes to target itself.
        // The key is delivered to the widget directly, so this does not test whether a window gets
        // the operator's keys; tests that need that send the key to the window or wait for it to
        // be active.
        QWidget* focus = target->focusWidget() ? target->focusWidget() : target;
        QTest::keyClick(focus, Qt::Key_F1);
        Pump();
    }
    std::unique_ptr<CAppHelp> help;
};

// Goes through the program's own naming of topics, so tests on views compare against the topic of
// the view that is actually open instead of a number written down here.
QString TopicOf(const CZunFormView& view) { return QString::fromStdString(HelpTopicName(view.GetViewId())); }

// A click through the window system, so a window a modal dialog blocks
// does not get it.
void ClickInWindow(QWidget* widget, const QPoint& at)
{
    // The handle is null until the window has been created natively. The ASSERT then records a
    // failure and leaves only this helper; the calling test runs on without a click having
    // happened. The point is converted from the widget's coordinates to those of its top-level
    // window, which is what a click on a QWindow expects.
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(widget->window(), at));
}

// Walks the whole tree, groups and nested entries alike, and returns the first entry whose stored
// topic matches. The topic sits in the user data of column 0, apart from the title shown, so a
// renamed title does not break the search. Returns nullptr when no entry carries the topic.
QTreeWidgetItem* ContentsEntry(QTreeWidget& tree, const QString& topic)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == topic)
            return *it;
    return nullptr;
}

// A click on an entry of the contents, as the operator scrolls to it.
void ClickContentsEntry(QTreeWidget& tree, QTreeWidgetItem* entry)
{
    // Callers pass the result of ContentsEntry straight in, so a missing topic ends up here as
    // nullptr and is reported as a failure before the pointer is used.
    ASSERT_NE(entry, nullptr);
    // The scrolling has to come first: visualItemRect gives the entry's place in the viewport as
    // it is at that moment, and an entry out of sight has no point there that a click could hit.
    tree.scrollToItem(entry);
    ClickInWindow(tree.viewport(), tree.visualItemRect(entry).center());
}

// The view's child with control id, or nullptr.
QWidget* ControlWithId(QWidget& view, int id)
{
    // Returns the first match and looks at hidden children too, unlike DialogControl further down,
    // which accepts visible ones only.
    for (QWidget* child : view.findChildren<QWidget*>())
        if (ControlIdOf(child) == id)
            return child;
    return nullptr;
}

// A point of the view on control: on a group box's own frame rather than
// a control it holds.
QPoint PointOn(QWidget& view, QWidget& control)
{
    const QRect area(control.mapTo(&view, QPoint()), control.size());
    // For a group box only a hit on the box itself counts, because a point on a control inside it
    // would ask about that control. For other controls a hit on an inner widget counts as well,
    // since a composite control may be covered by its own children.
    const bool group = qobject_cast<QGroupBox*>(&control) != nullptr;
    // Tries every second pixel from one pixel inside the edge, top row first, and takes the first
    // hit. Asking the view what lies at each point, instead of taking the control's centre, skips
    // spots where another widget covers the control.
    for (int y = area.top() + 1; y < area.bottom(); y += 2)
        for (int x = area.left() + 1; x < area.right(); x += 2) {
            QWidget* hit = view.childAt(x, y);
            if (hit == &control || (!group && hit && control.isAncestorOf(hit)))
                return {x, y};
        }
    // The test fails here, but the caller still gets the point (0, 0) and carries on with it, so
    // later failures in the same test may only follow from this one.
    ADD_FAILURE() << "no point on control " << ControlIdOf(&control);
    return {};
}

} // namespace

TEST(FrameHelp, F1InAViewOrADialogOpensItsOwnTopicAndTheWindowTakesInputBesideTheDialog)
{
    HelpFrame f;
    struct Case { int command; const char* title; } const views[] = {
        {kCmdKeypanel, "Keypanel Assignment"},
        {kCmdPartyLine, "Party Lines"},
    };
    for (const Case& c : views) {
        SCOPED_TRACE(c.title);
        // Each command replaces the active view, so the view is fetched again after the events
        // have run and its topic is worked out from that fresh pointer.
        f.frame->OnCommand(c.command);
        Pump();
        CZunFormView* view = f.View();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        f.PressF1(view);
        ASSERT_TRUE(f.ViewerShows(TopicOf(*view)));
        EXPECT_EQ(f.Viewer()->TopicTitle(), c.title);
        EXPECT_FALSE(f.Viewer()->Browser()->toPlainText().isEmpty());
    }

    // F1 in the Communications dialog; the help window answers a click
    // while the dialog stays open and modal.
    bool dialogStayedOpen = false;
    // The results are carried out of the callback in locals and checked after the command returns.
    // The afterClick text starts empty, so the check on it fails if the callback stops early.
    QString title, afterClick;
    // The callback has to be registered before the command is sent: the command runs the dialog
    // modally and returns only when something inside closes it, which is the reject() at the end
    // of the callback.
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgCommunications*>(window);
        ASSERT_NE(dialog, nullptr);
        f.PressF1(dialog);
        ASSERT_TRUE(f.ViewerShows(QString::number(CDlgCommunications::kTemplateId)));
        title = f.Viewer()->TopicTitle();
        QTreeWidget& tree = *f.Viewer()->ContentsTree();
        // The click goes through the window system on purpose. If the dialog blocked the help
        // window, the click would be dropped and the current topic would stay that of the dialog
        // instead of becoming using-help.
        ClickContentsEntry(tree, ContentsEntry(tree, QStringLiteral("using-help")));
        Pump();
        afterClick = f.Viewer()->CurrentTopic();
        // Read before anything is closed. Both halves are needed: the dialog must still be
        // visible, and it must still be the application's modal window, so that the click cannot
        // have worked by ending the modal state.
        dialogStayedOpen = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        f.Viewer()->close();
        dialog->reject();
    });
    f.frame->OnCommand(kCmdCommunications);
    EXPECT_EQ(title, "Communications");
    EXPECT_EQ(afterClick, "using-help") << "the help window is not blocked by the dialog";
    EXPECT_TRUE(dialogStayedOpen);
}

TEST(FrameHelp, TheHelpMenuOpensTheContentsAndUsingHelp)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdPartyLine);
    Pump();
    for (int id : {kCmdHelpTopics, kCmdUsingHelp, kCmdWhatsThis})
        EXPECT_TRUE(f.frame->IsCommandAvailable(id)) << id;
    f.frame->OnCommand(kCmdHelpTopics);
    Pump();
    ASSERT_TRUE(f.ViewerShows("contents"));
    // The contents are grouped as the menus are.
    QTreeWidget& tree = *f.Viewer()->ContentsTree();
    // Only the titles of the top level are collected. The check below asks that each expected
    // group is present; it does not fix their order and allows further groups.
    QStringList groups;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        groups << tree.topLevelItem(i)->text(0);
    for (const char* menu : {"File", "Online", "View", "Edit", "Configure", "Alphas", "Status", "Options", "Authentication", "Help"})
        EXPECT_TRUE(groups.contains(menu)) << menu << " in " << groups.join(", ").toStdString();
    // A contents entry opens its topic.
    ClickContentsEntry(tree, ContentsEntry(tree, QStringLiteral("131")));
    Pump();
    EXPECT_EQ(f.Viewer()->TopicTitle(), "Party Lines");

    f.frame->OnCommand(kCmdUsingHelp);
    Pump();
    EXPECT_TRUE(f.ViewerShows("using-help"));
    EXPECT_EQ(f.Viewer()->TopicTitle(), "Using Help");

    // F1 with the focus on the frame itself: the active view's topic.
    f.frame->menuBar()->setFocus();
    // The menu bar belongs to the frame and not to the view, so the key press does not start
    // inside the view. Help still has to end at the active view's topic, replacing the using-help
    // topic shown just before.
    QTest::keyClick(f.frame->menuBar(), Qt::Key_F1);
    Pump();
    EXPECT_TRUE(f.ViewerShows(TopicOf(*f.View())));
}

TEST(FrameHelp, WhatsThisThenAClickOnAControlOfTheCrosspointTableShowsItsLineOfTheViewsTopic)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdXpt);
    Pump();
    CZunFormView* view = f.View();
    ASSERT_NE(view, nullptr);
    // The "Is Talking To..." list: the line of the view's topic about it.
    QWidget* control = ControlWithId(*view, 1678);
    ASSERT_NE(control, nullptr);
    // Makes sure the chosen point has help at all; -1 is the answer for a place without it. A
    // failure here means the view does not know the control, while a failure further down means
    // the popup went wrong.
    ASSERT_NE(view->HelpHitTest(PointOn(*view, *control)), -1);

    f.frame->OnCommand(kCmdWhatsThis);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    ClickInWindow(view, PointOn(*view, *control));
    Pump();
    CHelpPopup* popup = f.help->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // The expected text is read from the same topic by the line name control-1678, which is the
    // prefix plus the control's number. Since both sides could be wrong in the same way, for
    // instance both empty, the next check also pins how the line begins.
    EXPECT_EQ(popup->Text(), CHelpViewer::Line(TopicOf(*view), QStringLiteral("control-1678")));
    EXPECT_TRUE(popup->Text().startsWith(QStringLiteral("Is Talking To..."))) << popup->Text().toStdString();
    // One click answers one question: the mode has to be over without the test leaving it.
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    popup->close();
    Pump();

    // On the view's background: nothing.
    f.frame->OnCommand(kCmdWhatsThis);
    QPoint empty;
    bool found = false;
    // Looks for a spot that no child covers, from the bottom right corner in steps of four pixels,
    // and stops at the first. The view has to leave some bare background at the size it has in
    // this test, or the ASSERT below fails.
    for (int y = view->height() - 2; y > 0 && !found; y -= 4)
        for (int x = view->width() - 2; x > 0 && !found; x -= 4)
            if (!view->childAt(x, y)) {
                empty = {x, y};
                found = true;
            }
    ASSERT_TRUE(found);
    ClickInWindow(view, empty);
    Pump();
    // The earlier popup was closed and its events were run before this second question, so a null
    // popup here means that the click opened none, not that an old one went away.
    EXPECT_EQ(f.help->Popup(), nullptr);
    EXPECT_FALSE(f.Viewer() && f.Viewer()->isVisible());
}

TEST(FrameHelp, WhatsThisOnAMembershipViewsControlsGivesTheirSharedHelpOrNone)
{
    HelpFrame f;
    // Stands in for the message boxes and keeps each one in its list asked, so the id box can be
    // read as text and nothing waits for an answer.
    ScriptedPrompt prompt;
    // The help id box names the id the view asked for; the help itself is not started.
    CurrentPreferences().startup.LaunchHelp = 0;
    // With LaunchHelp at 0 and PopupHelpID at 1, a request for help appears only as a recorded
    // message with the id. The cases below can therefore compare ids without opening a help
    // window.
    CurrentPreferences().startup.PopupHelpID = 1;
    // What's This, then a click on the control; the help id asked for, or
    // "none" when the control has no help.
    auto askedId = [&](QWidget& view, int control) -> std::string {
        QWidget* widget = ControlWithId(view, control);
        if (!widget)
            return "no control";
        // The point is found before the mode starts, so that a control without a usable point is
        // reported as such, apart from what the click does.
        const QPoint at = PointOn(view, *widget);
        // The length of the list is remembered because it grows over the cases. If it is the same
        // after the click, nothing was asked and the answer is "none"; without the comparison the
        // text of the case before would be read again.
        const size_t before = prompt.asked.size();
        f.frame->OnCommand(kCmdWhatsThis);
        EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
        ClickInWindow(&view, at);
        Pump();
        // A click on a place without help may leave the mode on, and the next case has to start
        // outside it.
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        if (prompt.asked.size() == before)
            return "none";
        const std::string text = prompt.asked.back().text;
        // Cuts the message after the id. The lead "Help ID: " is nine characters long, so the
        // search starts at index 9, the first character of the number, and finds the space behind
        // it: "Help ID: 60594 - Style: 1" becomes "Help ID: 60594".
        return text.substr(0, text.find(' ', 9));
    };
    struct Case { const char* name; int control; const char* id; };

    f.frame->OnCommand(kCmdSpecialLists);
    Pump();
    auto* list = qobject_cast<CSpecialListView*>(f.View());
    ASSERT_NE(list, nullptr);
    // The ids are hexadecimal, as the box prints them. For Select All, 60594 is 0x60000 plus
    // 0x594, and 0x594 is 1428, the same control that the fallback test below asks for as 0x60000
    // + 1428. The expected "none" entries are group boxes and frames, for which PointOn picks a
    // spot outside the controls they hold.
    const Case listCases[] = {
        {"Select All", ItemViewIds::kSelectAll, "Help ID: 60594"},
        {"Invert Selections", ItemViewIds::kInvertSelections, "Help ID: 60596"},
        {"the Local scroll box", ItemViewIds::kLocalBox, "Help ID: 605ba"},
        {"the Scroll Enable group", ItemViewIds::kScrollGroup, "none"},
        {"the browse frame", ItemViewIds::kBrowseFrame, "none"},
        {"the third relay edit", CSpecialListView::kFirstRelayEdit + 2, "Help ID: 80970583"},
        {"the fourth relay alpha", CSpecialListView::kFirstRelayCombo + 3, "Help ID: 80970587"},
        {"the browsed number", ItemViewIds::kNumber, "Help ID: 80970579"},
    };
    for (const Case& c : listCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(askedId(*list, c.control), c.id);
    }

    // Switched on before the party line view is opened, so the view is built with the capability
    // in force. The cases below click on the tallies group and the local tally box and need a
    // visible point on each.
    CIntercom::Current().SetCapability(kCapLocalTally, true);
    f.frame->OnCommand(kCmdPartyLine);
    Pump();
    auto* partyLine = qobject_cast<CPartyLineView*>(f.View());
    ASSERT_NE(partyLine, nullptr);
    const Case partyLineCases[] = {
        {"the Qorvix scroll box", ItemViewIds::kProgramBox, "Help ID: 605bc"},
        {"the tallies group", CPartyLineView::kTallyGroup, "none"},
        {"the local tally box", CPartyLineView::kLocalTallyBox, "Help ID: 808308a9"},
    };
    for (const Case& c : partyLineCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(askedId(*partyLine, c.control), c.id);
    }
}

TEST(FrameHelp, EveryViewKindAndEveryDialogOfTheMenusHasATopicOfItsOwn)
{
    HelpFrame f;
    // Every view kind the frame can show, as F1 in it opens its topic.
    std::set<uint32_t> viewIds;
    // The walk tries every number in the range. Kinds that give no form view, or a view with id 0,
    // are skipped, and kinds that share a view id count once because the ids are kept in a set. A
    // new view kind above 48 would need a higher limit to be covered.
    for (int kind = 0; kind <= 48; ++kind) {
        SCOPED_TRACE(kind);
        f.frame->SwitchView(0, kind);
        Pump();
        CZunFormView* view = f.View();
        if (!view || view->GetViewId() == 0)
            continue;
        viewIds.insert(view->GetViewId());
        view->setFocus();
        f.PressF1(view);
        // ViewerShows compares the exact topic, so a view without one of its own fails here when
        // help falls back to another. The message names the topic that came up instead.
        EXPECT_TRUE(f.ViewerShows(TopicOf(*view))) << "view id " << view->GetViewId() << " falls back to "
                                                   << (f.Viewer() ? f.Viewer()->CurrentTopic().toStdString() : "");
    }
    // Guards against a walk that proves nothing: skipped kinds raise no failure, so if switching
    // views stopped working the loop would pass with next to no views checked.
    EXPECT_GE(viewIds.size(), 30u) << "the walk reached the views";

    // Every dialog and property sheet a menu, a view's button or a context
    // menu opens: its F1 topic and its controls' popups are its own.
    const uint32_t dialogs[] = {
        CDlgPartialSave::kTemplateId, CDlgPartialSaveAdvanced::kTemplateId, CDlgFileDescription::kTemplateId,
        CDlgUnknownSig::kTemplateId, CDlgSaveAsConfirmOnline::kTemplateId, CDlgSelectItem::kTemplateId,
        292 /* the intercom list of the select dialog */, CDlgAddIcom::kTemplateId, CDlgAddUser::kTemplateId,
        CDlgImportReg::kTemplateId, CDlgShortcut::kTemplateId, CDlgPrintOptions::kTemplateId, CAboutDlg::kTemplateId,
        CWelcomeDlg::kTemplateId, CDlgCommunications::kTemplateId, CDlgSearchForIcom::kTemplateId,
        CDlgSendAllList::kTemplateId, CDlgSendProgress::kTemplateId, CDlgKeyLabelFailures::kTemplateId,
        CDlgModifyAssns::kTemplateId, CExclCtlRetry::kTemplateId, CDlgIcomStatus::kTemplateId,
        CDlgSelectDevice::kTemplateId, CDlgPasteSpecial::kTemplateId, CDlgPasteScroll::kTemplateId,
        CSearchEx::kTemplateId, CDlgKeyAssnSelect::kTemplateId, CDlgKeyAssnSelect::kChooseHelpId,
        CDlgPasteAlphas::kTemplateId,
        CDlgOtherAlphas::kTemplateId, 263, 295 /* the duplicate alphas list and its choice */,
        CDlgAlphaDescEdit::kTemplate, CDlgIFBEdit::kTemplateId, CDlgISOEdit::kTemplateId, CDlgDIEdit::kTemplateId,
        CDlgRYEdit::kTemplateId, CDlgUPLEdit::kTemplateId, CDlgUREdit::kTemplateId, CDlgPXB16Edit::kTemplateId,
        CDlgGPIOBrowse::kTemplateId, CDlgDMTSetup::kTemplateId, CKeypanelPropertySheet::kSheetId, CDlgVol::kTemplateId,
        CDlgVolumeResetConfirmation::kTemplateId, CDlgWarnIFBBus::kTemplateId, CDlgXptInspectResults::kTemplateId,
        256, 330 /* the gains choice, with and without trims */, CDlgKPPasswords::kTemplateId,
        CDlgKPScreenSaver::kTemplateId, CDlgDalvexPassword::kTemplateId, CPreferencesSheet::kSheetId,
        CDlgPrefPass::kTemplateId, CConfigurationSheet::kSheetId, CConfigurationWizard::kSheetId,
        CDlgIcomSizeTest::kTemplateId, CDlgIcomSizeConfirm::kTemplateId, CDlgWarnIcomConfigChange::kTemplateId,
        CDlgWarnCapabilities::kTemplateId, CDlgFirstBirthday::kTemplateId, CDlgIPConfig::kTemplateId,
        CDlgSNMPConfig::kTemplateId, CDlgGPIOConfig::kTemplateId, CDlgLogConfig::kTemplateId,
        CDlgLUMOConfig::kTemplateId, CLUMOStatSheet::kSheetId, CDlgIcomComm::kTemplateId, CMsgSniff::kTemplateId,
        CDlgDownLoad::kTemplateId, CDlgPortClearConfirm::kTemplateId, CDlgAuthConfig::kTemplateId,
        CDlgEditUser::kTemplateId, CDlgShowUsers::kTemplateId, CDlgRestrictedList::kTemplateId,
    };
    // Starts with the ids of the views, so a dialog that has the id of a view is reported as well
    // as two dialogs that share one. After the loop the set holds views and dialogs together for
    // the checks on the topics.
    std::set<uint32_t> seen(viewIds);
    for (uint32_t id : dialogs) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(seen.insert(id).second) << "two windows share a help id";
        // The dialogs are not opened. The help ids that F1 and a control would send are built from
        // the dialog's id and passed to the help directly, which lets one loop cover dialogs that
        // need very different set-ups.
        ShowAppHelp(TopicHelpId(id), HelpCommand::Topic);
        EXPECT_TRUE(f.ViewerShows(QString::number(id))) << "falls back to " << f.Viewer()->CurrentTopic().toStdString();
        // Control 1001 stands for a control that has no line of its own, so the popup has to fall
        // back to the first paragraph of the dialog's topic. A line named control-1001 added to
        // one of these topics would change the popup's text and break this check.
        ShowAppHelp(DialogControlHelpId(id, 1001), HelpCommand::Popup);
        ASSERT_NE(f.help->Popup(), nullptr);
        EXPECT_EQ(f.help->Popup()->Text(), CHelpViewer::FirstParagraph(QString::number(id)));
        // Closed in each round so that the popup found in the next one belongs to the next dialog.
        f.help->Popup()->close();
    }
    // Each topic says what needs ONLINE, and the contents reach it.
    for (uint32_t id : seen) {
        SCOPED_TRACE(id);
        f.Viewer()->ShowTopic(QString::number(id));
        EXPECT_TRUE(f.Viewer()->Browser()->toPlainText().contains("ONLINE"));
        // Taken before the contents are shown, because ShowContents puts another topic in the
        // window and the title would then be that of the contents page.
        const QString title = f.Viewer()->TopicTitle();
        f.Viewer()->ShowContents();
        QTreeWidgetItem* entry = ContentsEntry(*f.Viewer()->ContentsTree(), QString::number(id));
        // The ASSERT ends the whole test at the first topic missing from the contents, as the next
        // line reads the entry.
        ASSERT_NE(entry, nullptr) << "not in the contents";
        EXPECT_EQ(entry->text(0).toStdString(), title.toStdString()) << "the contents name the topic by its title";
    }
    Pump();
}

TEST(FrameHelp, TheOtherHelpIdsFallBackByFamily)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdPartyLine);
    Pump();
    CZunFormView* view = f.View();
    ASSERT_NE(view, nullptr);
    // Kept as text, because the expected topic in the table is this one for several families of
    // ids: print preview, the status bar and message boxes have no topic of their own and show
    // that of the active view.
    const QString viewTopic = TopicOf(*view);
    const QString viewFirst = CHelpViewer::FirstParagraph(viewTopic);
    // A popup shows the topic's line for the id where it has one (line),
    // else the topic's first paragraph.
    struct Case { const char* name; uint32_t id; HelpCommand command; QString topic; bool popup; const char* line = nullptr; } const cases[] = {
        {"print preview", TopicHelpId(kPrintPreviewHelpId), HelpCommand::Topic, viewTopic, false},
        {"a status pane", 0x10000 + 14, HelpCommand::Popup, viewTopic, true},
        {"the status bar outside its panes", 0x50000, HelpCommand::Popup, viewTopic, true},
        {"a message box of the view", 4567, HelpCommand::Topic, viewTopic, false},
        {"an item view's mapped control", 0x60000 + 1428, HelpCommand::Popup, viewTopic, true, "control-1428"},
        {"Error Information's message", 0x30000 + 3, HelpCommand::Popup, kMessagesTopic, true, "message-error-information"},
        {"the open file picker", TopicHelpId(kOpenFilePickerHelpId), HelpCommand::Topic, "file-commands", false},
        {"a control of the save file picker", DialogControlHelpId(kSaveFilePickerHelpId, 1), HelpCommand::Popup, "file-commands", true},
        {"a keyword search without a context", 0, HelpCommand::KeywordSearch, "contents", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowAppHelp(c.id, c.command);
        Pump();
        if (c.popup) {
            ASSERT_NE(f.help->Popup(), nullptr);
            // The line is null for the ids that are expected to fall back. Where a name is given,
            // the popup must show exactly that line; 0x60000 + 1428 for example has to give
            // control-1428 of the view's topic.
            EXPECT_EQ(f.help->Popup()->Text(), c.line ? CHelpViewer::Line(c.topic, QString::fromLatin1(c.line))
                                                      : CHelpViewer::FirstParagraph(c.topic));
            // The comparison above would also hold if the lookup and the popup were both empty, so
            // the text itself is checked too.
            EXPECT_FALSE(f.help->Popup()->Text().isEmpty());
            f.help->Popup()->close();
            Pump();
        } else {
            EXPECT_TRUE(f.ViewerShows(c.topic)) << f.Viewer()->CurrentTopic().toStdString();
        }
    }
    // A message box of a dialog: the dialog's topic. A tab of a property
    // sheet: the sheet's topic.
    QString boxTopic, tabTopic;
    WhenModal([&](QWidget* window) {
        // The same id 4567 gave the view's topic in the table above. Asked while a dialog is
        // modal, it has to give the dialog's topic, so the answer depends on what is open and not
        // on the id alone.
        ShowAppHelp(4567, HelpCommand::Topic);
        boxTopic = f.Viewer()->CurrentTopic();
        window->close();
    });
    f.frame->OnCommand(kCmdCommunications);
    EXPECT_EQ(boxTopic, QString::number(CDlgCommunications::kTemplateId));
    WhenModal([&](QWidget* window) {
        auto* sheet = qobject_cast<CZunPropertySheet*>(window);
        ASSERT_NE(sheet, nullptr);
        // The id sent is that of the first page, while the topic expected below is that of the
        // sheet: pages lead to the sheet that holds them.
        ShowAppHelp(TopicHelpId(sheet->GetPage(0)->HelpId()), HelpCommand::Topic);
        tabTopic = f.Viewer()->CurrentTopic();
        sheet->reject();
    });
    f.frame->OnCommand(32793); // Preferences
    EXPECT_EQ(tabTopic, QString::number(CPreferencesSheet::kSheetId));
}

TEST(FrameHelp, LaunchHelpOffOpensNothingAndTheIdBoxStillShows)
{
    HelpFrame f;
    ScriptedPrompt prompt;
    CurrentPreferences().startup.LaunchHelp = 0;
    CurrentPreferences().startup.PopupHelpID = 1;
    f.frame->OnCommand(kCmdPartyLine);
    Pump();
    CZunFormView* view = f.View();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    f.PressF1(view);
    f.frame->OnCommand(kCmdHelpTopics);
    Pump();
    // The help window was not merely hidden: it was not created, neither by F1 nor by Help Topics.
    EXPECT_EQ(f.Viewer(), nullptr);
    // Two requests were made and only one message is expected. An ASSERT is used because the next
    // line reads the first entry.
    ASSERT_EQ(prompt.asked.size(), 1u) << "the id box of the view's topic; Help Topics shows none";
    // The id is printed in base 16 without a prefix, so the view's help id has to be turned into
    // the same form before it is compared.
    EXPECT_EQ(prompt.asked[0].text, "Help ID: " + QString::number(TopicHelpId(view->GetViewId()), 16).toStdString() + " - Style: 1");
}

TEST(FrameHelp, RestrictedHelpDoesNothingAtAll)
{
    HelpFrame f;
    f.frame->UpdateModePanes();
    // Taken before the restriction, to show that the idle prompt is there to begin with. Otherwise
    // the empty pane at the end of the test would prove nothing.
    EXPECT_EQ(f.frame->StatusBar().GetPaneText(0), "For Help, press F1");
    ScriptedPrompt prompt;
    FakeRights rights;
    // The rights are changed once the frame is already running, so this also covers help that was
    // allowed at start and is refused later. PopupHelpID is on as well, which makes the missing id
    // box a result of the restriction and not of the preference.
    rights.RestrictCommand(kCmdHelpTopics);
    rights.WithholdFeature(FindFeature("Menus.All"));
    CurrentPreferences().startup.PopupHelpID = 1;
    f.frame->OnCommand(kCmdPartyLine);
    Pump();
    CZunFormView* view = f.View();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    f.PressF1(view);
    // Called directly and not through the menu command, so the request does not depend on the
    // frame refusing the command. The help itself has to respect the restriction.
    ShowAppHelp(0, HelpCommand::Contents);
    Pump();
    EXPECT_EQ(f.Viewer(), nullptr);
    EXPECT_TRUE(prompt.asked.empty()) << "not even the id box";
    EXPECT_FALSE(f.frame->IsCommandAvailable(kCmdHelpTopics));
    // The pane's text is worked out anew here; the change of rights alone is not expected to
    // update it.
    f.frame->UpdateModePanes();
    EXPECT_EQ(f.frame->StatusBar().GetPaneText(0), "") << "no idle prompt";
}

TEST(FrameHelp, ScreenshotOfTheKeypanelViewsTopic)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdKeypanel);
    Pump();
    CZunFormView* view = f.View();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    f.PressF1(view);
    ASSERT_TRUE(f.ViewerShows(TopicOf(*view)));
    CHelpViewer& viewer = *f.Viewer();
    EXPECT_EQ(viewer.windowTitle(), "Qorvix Help");
    EXPECT_EQ(viewer.TopicTitle(), "Keypanel Assignment");
    const QString text = viewer.Browser()->toPlainText();
    for (const char* part : {"Keypanel Assignment", "Editing", "Keys", "ONLINE", "F2"})
        EXPECT_TRUE(text.contains(part)) << part;
    QTreeWidgetItem* current = viewer.ContentsTree()->currentItem();
    ASSERT_NE(current, nullptr) << "the contents mark the topic shown";
    EXPECT_EQ(current->text(0), "Keypanel Assignment");
    // An entry at the top level has no parent and gives an empty string, so a topic outside its
    // group fails the comparison instead of reading through a null pointer.
    EXPECT_EQ(current->parent() ? current->parent()->text(0) : QString(), "Configure");
    const QImage shot = viewer.grab().toImage();
    // The image is measured in device pixels and the window in logical ones, so the two agree only
    // at a scale factor of 1.
    EXPECT_EQ(shot.size(), viewer.size());
    // The topic's text is drawn: the browser's area is not one plain colour.
    const QRect area(viewer.Browser()->mapTo(&viewer, QPoint(0, 0)), viewer.Browser()->size());
    std::set<QRgb> colours;
    // Samples every third pixel in both directions within the browser's area. An empty area gives
    // one colour, or two with a plain edge; drawn text brings in more, so more than two are
    // required without comparing against a stored picture.
    for (int y = area.top(); y < area.bottom(); y += 3)
        for (int x = area.left(); x < area.right(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
    SaveScreenshot(viewer, QStringLiteral("help-keypanel-topic"));
}

namespace {

constexpr int kCmdIFB = 32776;
constexpr int kBarNavigation = 32941;

// The dialog's control with that id.
QWidget* DialogControl(QWidget& dialog, int id)
{
    // Hidden controls are passed over, because the callers click the control or give it the focus,
    // and neither works on one that is not shown.
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (ControlIdOf(child) == id && child->isVisible())
            return child;
    return nullptr;
}

// Shift+F1 on a control of a dialog, as the operator presses it there; the
// popup's text, or "no popup".
QString ShiftF1Popup(HelpFrame& f, QWidget& control)
{
    control.setFocus();
    QTest::keyClick(&control, Qt::Key_F1, Qt::ShiftModifier);
    Pump();
    CHelpPopup* popup = f.help->Popup();
    // The answer is a text of its own instead of an empty string, so a failed comparison in the
    // test says plainly that no popup came up.
    if (!popup || !popup->isVisible())
        return QStringLiteral("no popup");
    const QString text = popup->Text();
    // The popup is closed again, and the events run, before returning. The next call has to start
    // with the focus free and without an old popup that could be taken for its own.
    QTest::keyClick(popup, Qt::Key_Escape);
    Pump();
    return text;
}

} // namespace

TEST(FrameHelp, TheHelpWindowOfADialogOpensBesideItStaysAboveItAndEscapeClosesIt)
{
    HelpFrame f;
    // An ASSERT inside the callback leaves only the callback. This flag is set after the last
    // check there, so the test can tell a complete run from one that stopped early or did not
    // start.
    bool checked = false;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgCommunications*>(window);
        ASSERT_NE(dialog, nullptr);
        f.PressF1(dialog);
        ASSERT_TRUE(f.ViewerShows(QString::number(CDlgCommunications::kTemplateId)));
        CHelpViewer& viewer = *f.Viewer();
        // Beside the dialog: none of its fields and buttons is covered.
        EXPECT_FALSE(viewer.frameGeometry().intersects(dialog->frameGeometry()))
            << "help " << viewer.frameGeometry().x() << "," << viewer.frameGeometry().y() << " "
            << viewer.frameGeometry().width() << "x" << viewer.frameGeometry().height() << " over the dialog "
            << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " "
            << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();
        // A click on the dialog: the help window stays shown, above it. The
        // window system keeps a window above another only when it is a
        // dialog-type window with that one as its transient parent.
        QWidget* field = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        ClickInWindow(field, field->rect().center());
        Pump();
        EXPECT_TRUE(viewer.isVisible());
        ASSERT_NE(viewer.windowHandle(), nullptr);
        EXPECT_EQ(viewer.windowHandle()->type(), Qt::Dialog) << "only dialog-type windows are kept above their owner";
        EXPECT_EQ(viewer.windowHandle()->transientParent(), dialog->windowHandle()) << "kept above the dialog";
        // Escape in the help window closes it; the dialog stays.
        QTest::keyClick(viewer.Browser(), Qt::Key_Escape);
        Pump();
        EXPECT_FALSE(viewer.isVisible());
        EXPECT_TRUE(dialog->isVisible());
        // The key was meant for the help window alone. If it had reached the dialog too, the
        // dialog would be closed and would no longer be the modal window.
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        checked = true;
        dialog->reject();
    });
    f.frame->OnCommand(kCmdCommunications);
    EXPECT_TRUE(checked);
}

namespace {

// A click through the window system on the first link of the topic shown
// that leads to topic, scrolled into sight first.
void ClickLink(QTextBrowser& browser, const QString& topic)
{
    // Goes through the document block by block and, within each block, through its runs of equally
    // formatted text. Links are found by their format, so the first link in reading order that
    // leads to the topic is taken, whatever its wording.
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The link target is reduced to its file name without folder and last suffix, so a
            // target like using-help.html matches the topic using-help.
            if (!fragment.charFormat().isAnchor() ||
                QFileInfo(fragment.charFormat().anchorHref()).completeBaseName() != topic)
                continue;
            QTextCursor at(browser.document());
            // The cursor is put in the middle of the link's text, not at its start, where a click
            // could fall just beside it. A link of ten characters at position 100, for example, is
            // clicked at 105.
            at.setPosition(fragment.position() + fragment.length() / 2);
            browser.setTextCursor(at);
            browser.ensureCursorVisible();
            // The rectangle is asked for after the scrolling, since it is relative to what the
            // viewport shows at that moment.
            ClickInWindow(browser.viewport(), browser.cursorRect(at).center());
            return;
        }
    ADD_FAILURE() << "no link to " << topic.toStdString();
}

} // namespace

// The help window belongs to the window that asked for it: the main window,
// then a dialog, then a later dialog. A dialog it does not explain leaves it
// alone; the dialog it explains leaves it usable (keys, links, contents)
// and, once closed, leaves it open above the main window.
TEST(FrameHelp, TheHelpWindowBelongsToTheWindowThatAskedAndOutlivesItsDialog)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdPartyLine);
    Pump();
    f.frame->activateWindow();
    // The window has to be the active one before help is asked for, as the test goes on to check
    // which window the help belongs to. The ASSERT stops here when the desktop does not activate
    // it, instead of letting every later check fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    QWindow* main = f.frame->windowHandle();
    ASSERT_NE(f.View(), nullptr);
    f.View()->setFocus();
    f.PressF1(f.View());
    ASSERT_TRUE(f.ViewerShows(TopicOf(*f.View())));
    // The help window and its handle are taken once and used to the end. The test therefore relies
    // on one help window being given new owners as dialogs come and go, not on a new window for
    // each.
    CHelpViewer& viewer = *f.Viewer();
    QWindow* own = viewer.windowHandle();
    EXPECT_EQ(own->type(), Qt::Dialog);
    EXPECT_EQ(own->transientParent(), main);
    // Also requires the window to be visible, so a help window that was hidden along with a dialog
    // does not pass merely because it has the right owner.
    const auto ownerIs = [&](QWindow* owner) { return viewer.isVisible() && own->transientParent() == owner; };

    // A dialog opened without F1 is not the help window's.
    bool keptOwner = false;
    {
        // Each watch lives in a block with the command that opens its dialog, so it is gone before
        // the next one is set up and cannot answer for a later dialog.
        const ModalWatchScope other(WhenModal([&](QWidget* window) {
            // Read while the dialog is running. After it closes, the owner could be right again
            // even if the dialog had taken the help window over for a while.
            keptOwner = ownerIs(main);
            static_cast<QDialog*>(window)->reject();
        }));
        f.frame->OnCommand(kCmdCommunications);
    }
    Pump();
    EXPECT_TRUE(keptOwner);
    EXPECT_TRUE(ownerIs(main)) << "shown as before once that dialog closed";

    // F1 in a dialog: the help window becomes its own and takes the
    // operator's keys and clicks while the dialog runs.
    QWindow* asked = nullptr;
    bool belonged = false, scrolled = false;
    QString afterLink;
    {
        const ModalWatchScope explained(WhenModal([&](QWidget* window) {
            f.PressF1(window);
            asked = window->windowHandle();
            belonged = ownerIs(asked);
            QTextBrowser& browser = *viewer.Browser();
            browser.setFocus();
            // The key goes to the window, not to the browser, so it only arrives at the text if
            // the window accepts input while the dialog is modal and passes it to the widget with
            // the focus.
            QTest::keyClick(own, Qt::Key_End);
            Pump();
            // Being at the maximum is not enough: a text that fits the window has a maximum of 0
            // and would pass without any scrolling. The value must therefore be above 0 too.
            scrolled = browser.verticalScrollBar()->value() > 0 &&
                       browser.verticalScrollBar()->value() == browser.verticalScrollBar()->maximum();
            ClickLink(browser, QStringLiteral("using-help"));
            Pump();
            afterLink = viewer.CurrentTopic();
            static_cast<QDialog*>(window)->reject();
        }));
        f.frame->OnCommand(kCmdCommunications);
    }
    EXPECT_TRUE(belonged);
    EXPECT_TRUE(scrolled) << "End in the help window scrolls its text";
    EXPECT_EQ(afterLink, "using-help") << "a link in the topic opens its topic";
    // Closed, the dialog leaves the help window open above the main window,
    // where it answers clicks.
    EXPECT_TRUE(PumpEventsUntil([&] { return ownerIs(main); }))
        << "owner " << (own->transientParent() ? own->transientParent()->title().toStdString() : "none");
    QTreeWidget& tree = *viewer.ContentsTree();
    ClickContentsEntry(tree, ContentsEntry(tree, QStringLiteral("131")));
    Pump();
    EXPECT_EQ(viewer.CurrentTopic(), "131");

    // F1 in a later dialog: the help window follows it.
    bool followed = false;
    {
        const ModalWatchScope later(WhenModal([&](QWidget* window) {
            f.PressF1(window);
            // Checks owner and topic together: the help window showed the Party Lines topic
            // before, so it has to change both to count as following the dialog.
            followed = ownerIs(window->windowHandle()) &&
                       f.ViewerShows(QString::number(CDlgCommunications::kTemplateId));
            static_cast<QDialog*>(window)->reject();
        }));
        f.frame->OnCommand(kCmdCommunications);
    }
    EXPECT_TRUE(followed);
    EXPECT_TRUE(PumpEventsUntil([&] { return ownerIs(main); }));
    viewer.close();
}

// F1 in a dialog opened from another dialog (the Duplicate Alphas warning
// of Edit Alpha / Description): the help window belongs to that dialog,
// which belongs to the one it was opened from, so the window system keeps
// each above the one below, and the help window above both; it opens
// beside the warning. Once the warning closes, the help window goes back
// to the dialog below.
TEST(FrameHelp, TheHelpWindowOfADialogOpenedFromADialogStaysAboveBoth)
{
    HelpFrame f;
    // Without this preference there would be no question about duplicates and so no second dialog
    // to ask for help in.
    CurrentPreferences().alphas.PromptOnCreateDuplicate = true;
    CSystemAlpha* taken = f.doc.FindAlphaObject(0, 1, 0, 0);
    ASSERT_NE(taken, nullptr);
    // The same text is stored in all three sizes, so that what is typed in the editor below is a
    // duplicate whichever of these sizes the field holds.
    for (int size : {4, 6, 8})
        taken->SetText("DUP1", size, 0, 0);
    f.frame->OpenView(kPortAlphasView, 0);
    Pump();
    auto* ports = qobject_cast<CAlphasView*>(f.frame->ActiveView());
    ASSERT_NE(ports, nullptr);
    f.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    // Filled in while the dialogs are open and checked once they are closed. The window pointers
    // may be stale by then, which is why they are only compared with each other and not followed.
    struct Seen {
        QWindow* editor = nullptr;
        QWindow* warning = nullptr;
        QWindow* warningOwner = nullptr;
        QWindow* helpOwner = nullptr;
        bool beside = false;
        std::string places; // the two windows' frames and the screen's work area
        QWindow* ownerAfterWarning = nullptr;
    } seen;
    EditListRow<CDlgAlphaDescEdit>(*ports->TheList(), 2, [&](CDlgAlphaDescEdit& editor) {
        seen.editor = editor.windowHandle();
        {
            // Set up before the text is stored, since the warning opens out of the click on Done
            // further down and that click does not come back until the warning is closed.
            const ModalWatchScope warning(WhenModal([&](QWidget* window) {
                auto* shown = qobject_cast<CDlgWarnDuplicateAlpha*>(window);
                ASSERT_NE(shown, nullptr);
                seen.warning = shown->windowHandle();
                seen.warningOwner = seen.warning->transientParent();
                f.PressF1(shown);
                ASSERT_TRUE(f.ViewerShows(QString::number(CDlgWarnDuplicateAlpha::kTemplate)));
                CHelpViewer& viewer = *f.Viewer();
                seen.helpOwner = viewer.windowHandle()->transientParent();
                seen.beside = !viewer.frameGeometry().intersects(shown->frameGeometry());
                const auto text = [](const QRect& r) {
                    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
                           "x" + std::to_string(r.height());
                };
                // Recorded only for the failure message: the windows are gone when the check is
                // made, and whether there was room beside the warning depends on the screen's work
                // area.
                seen.places = "help " + text(viewer.frameGeometry()) + ", warning " + text(shown->frameGeometry()) +
                              ", editor " + text(editor.frameGeometry()) + ", work area " +
                              text(shown->screen()->availableGeometry());
                shown->CancelButton()->click();
            }));
            CAlphaEdit* alpha = editor.FieldEdit(0);
            alpha->setFocus();
            // Selecting the old text first makes the typed text replace it. Typed into the old
            // text, DUP1 would be mixed with it and would not be a duplicate.
            alpha->selectAll();
            QTest::keyClicks(alpha, QStringLiteral("DUP1"));
            editor.DoneButton()->click();
            Pump();
        }
        ASSERT_NE(f.Viewer(), nullptr);
        CHelpViewer& viewer = *f.Viewer();
        // The warning has closed but the editor is still open, so this is the moment when the help
        // window has to fall back to the editor and not to the main window.
        EXPECT_TRUE(PumpEventsUntil(
            [&] { return viewer.isVisible() && viewer.windowHandle()->transientParent() == seen.editor; }));
        seen.ownerAfterWarning = viewer.windowHandle()->transientParent();
    });
    // Must come first. If the warning did not open, the pointers below are all null and some
    // comparisons could hold for that reason alone.
    ASSERT_NE(seen.warning, nullptr) << "storing a duplicate opens the warning";
    EXPECT_EQ(seen.warningOwner, seen.editor) << "the warning belongs to the dialog it was opened from";
    EXPECT_EQ(seen.helpOwner, seen.warning) << "the help window belongs to the warning";
    EXPECT_TRUE(seen.beside) << "beside the warning, covering none of it: " << seen.places;
    EXPECT_EQ(seen.ownerAfterWarning, seen.editor) << "back to the dialog below once the warning closed";
    if (f.Viewer())
        f.Viewer()->close();
}

TEST(FrameHelp, ShiftF1OnTwoControlsOfAnEditDialogGivesEachItsOwnLine)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdIFB);
    Pump();
    CZunFormView* view = f.View();
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<QTableView*>();
    ASSERT_NE(list, nullptr);
    QString input, next, noId;
    // Registered before the Return key is sent to the list further down; that key opens the edit
    // dialog, and the key press does not finish until the dialog is rejected.
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgIFBEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        QWidget* inputEdit = DialogControl(*dialog, EditDlgIds::kInputPort);
        QWidget* nextButton = DialogControl(*dialog, EditDlgIds::kNext);
        ASSERT_NE(inputEdit, nullptr);
        ASSERT_NE(nextButton, nullptr);
        input = ShiftF1Popup(f, *inputEdit);
        next = ShiftF1Popup(f, *nextButton);
        dialog->reject();
    });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    Pump();
    const QString topic = QString::number(CDlgIFBEdit::kTemplateId);
    // The numbers in the line names are those of the two controls: 1465 for the input field and
    // 1473 for the Next button. They are written out here, so they have to follow if the control
    // ids change.
    EXPECT_EQ(input, CHelpViewer::Line(topic, QStringLiteral("control-1465")));
    EXPECT_EQ(next, CHelpViewer::Line(topic, QStringLiteral("control-1473")));
    EXPECT_TRUE(input.startsWith(QStringLiteral("Input"))) << input.toStdString();
    EXPECT_TRUE(next.startsWith(QStringLiteral("Next"))) << next.toStdString();
    // Two controls without lines of their own would both show the topic's first paragraph.
    // Different texts rule that out.
    EXPECT_NE(input, next);
}

TEST(FrameHelp, WhatsThisOnAToolBarButtonGivesThatButtonsLineAndRunsNothing)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdKeypanel);
    Pump();
    // Kept to compare at the end: running the button's command would open the party line view and
    // change the active view.
    const QWidget* before = f.frame->ActiveView();
    CToolBarEx* bar = f.frame->ToolBar(kBarNavigation);
    ASSERT_NE(bar, nullptr);
    QAction* action = bar->ActionOf(kCmdPartyLine);
    ASSERT_NE(action, nullptr);
    // The action has no place on the screen, so the widget that the bar made for it is needed to
    // have something to click. It is null when the action has none, and it can be hidden, hence
    // the two checks.
    QWidget* button = bar->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());

    f.frame->OnCommand(kCmdWhatsThis);
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    ClickInWindow(button, button->rect().center());
    Pump();
    CHelpPopup* popup = f.help->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // Lines for tool bar buttons come from a topic shared by the tool bars, not from the view's
    // topic, and are named by the command's number with the prefix command-, where controls use
    // control-.
    EXPECT_EQ(popup->Text(), CHelpViewer::Line(QString::fromLatin1(kToolBarTopic), QStringLiteral("command-32775")));
    EXPECT_TRUE(popup->Text().startsWith(QStringLiteral("Party Line"))) << popup->Text().toStdString();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(f.frame->ActiveView(), before) << "the button's command did not run";
    popup->close();
    Pump();
}

TEST(FrameHelp, AfterAPopupClosedWithEscapeTheNextClickIsNotLost)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdPartyLine);
    Pump();
    CZunFormView* view = f.View();
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<QTableView*>();
    ASSERT_NE(list, nullptr);
    QWidget* selectAll = ControlWithId(*view, ItemViewIds::kSelectAll);
    QWidget* talker = ControlWithId(*view, 1496);
    ASSERT_NE(selectAll, nullptr);
    ASSERT_NE(talker, nullptr);

    // What's This? on the PL Talker button: its own line.
    f.frame->OnCommand(kCmdWhatsThis);
    ClickInWindow(view, PointOn(*view, *talker));
    Pump();
    CHelpPopup* popup = f.help->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Text(), CHelpViewer::Line(TopicOf(*view), QStringLiteral("control-1496")));
    EXPECT_TRUE(popup->Text().startsWith(QStringLiteral("PL Talker"))) << popup->Text().toStdString();
    // The popup is closed with a key and not with a click. A popup that still held on to the mouse
    // afterwards would swallow the click that follows.
    QTest::keyClick(popup, Qt::Key_Escape);
    Pump();
    EXPECT_EQ(f.help->Popup(), nullptr);

    // The very next click reaches its button.
    list->clearSelection();
    // Exactly one click is sent. The selection was cleared just before, so the rows selected
    // afterwards can only come from this click reaching Select All.
    ClickInWindow(view, PointOn(*view, *selectAll));
    Pump();
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), list->model()->rowCount())
        << "Select All took the click";
}

TEST(FrameHelp, FOneInAMessageThatSaysPressF1ShowsAPopupAboutThatMessage)
{
    HelpFrame f;
    MessageBoxPrompt boxes(f.frame.get());
    // Replaces the prompt by one that opens real message boxes, since F1 has to be pressed in an
    // actual window. The previous prompt is kept and put back after the command, because boxes
    // exists only within this test.
    UserPrompt* previous = SetCurrentPrompt(&boxes);
    QString said, popupText;
    // Starts as true, the wrong answer, so that the check at the end fails if the callback did not
    // get as far as looking.
    bool viewerShown = true;
    WhenModal([&](QWidget* window) {
        auto* box = qobject_cast<CMessageBoxEx*>(window);
        ASSERT_NE(box, nullptr);
        said = box->TextLabel()->text();
        f.PressF1(box);
        if (CHelpPopup* popup = f.help->Popup()) {
            popupText = popup->Text();
            popup->close();
        }
        viewerShown = f.Viewer() && f.Viewer()->isVisible();
        box->reject();
    });
    f.frame->OnCommand(kCmdIntercomConfiguration);
    Pump();
    SetCurrentPrompt(previous);
    EXPECT_TRUE(said.contains(QStringLiteral("press F1"))) << said.toStdString();
    // The line is named after the message, with the prefix message- and its number, in a topic
    // that the messages share.
    EXPECT_EQ(popupText, CHelpViewer::Line(QString::fromLatin1(kMessagesTopic), QStringLiteral("message-318")));
    EXPECT_TRUE(popupText.startsWith(QStringLiteral("Intercom Configuration changes"))) << popupText.toStdString();
    EXPECT_FALSE(viewerShown) << "a popup, not the contents";
}

TEST(FrameHelp, ReleaseNotesWithoutAProgramForThemSayWhereTheFileIs)
{
    HelpFrame f;
    TempDir notes;
    {
        std::ofstream file(notes.File("WHATSNEW.HTM"));
        file << "<html><body>notes</body></html>\n";
    }
    SetReleaseNotesFolderForTest(QString::fromStdString(notes.Path()));
    // The folder is a setting outside this test's objects, so it is set back to empty when the
    // test ends, also when a failed ASSERT ends it early.
    const AtScopeEnd notesBack([] { SetReleaseNotesFolderForTest(QString()); });
    TempDir bin;
    // The search path holds nothing but an empty folder. Whether an opener is found is then
    // decided by this test and not by the machine it runs on.
    const ScopedEnv path("PATH", bin.Path());
    ScriptedPrompt prompt;
    // Looks at the latest message only and asks for the full path of the file, not just its name,
    // because the operator has to be able to find it.
    const auto told = [&] {
        return !prompt.asked.empty() &&
               prompt.asked.back().text.find(notes.File("WHATSNEW.HTM")) != std::string::npos;
    };
    // A desktop opener that finds no program for the file, and a desktop
    // without any opener: the operator learns where the file is.
    const auto writeOpener = [&](int exitCode) {
        const std::string path = bin.File("xdg-open");
        // The stream is a temporary, so the script is written and closed at the end of this
        // statement, before it is made executable and run. The script names its shell by full path
        // and so works although the search path is replaced.
        std::ofstream(path) << "#!/bin/sh\nexit " << exitCode << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    // An exit code other than 0 tells the program that the opener did not show the file. It is
    // known only when the opener's process has ended, which is why the next check waits.
    writeOpener(3);
    f.frame->OnCommand(kCmdReleaseNotes);
    EXPECT_TRUE(PumpEventsUntil(told));
    ASSERT_EQ(prompt.asked.size(), 1u);
    // A reverse search that may start only at position 0 finds the text only at the very
    // beginning, so this tests how the message starts. The rest, with the path, is covered by
    // told.
    EXPECT_EQ(prompt.asked[0].text.rfind("The release notes cannot be shown: no program on this desktop opens this file.", 0),
              0u)
        << prompt.asked[0].text;
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);

    // The folder is empty again, so now no opener can be started at all. That is a different
    // failure from one that starts and gives up, and it must lead to a message as well.
    std::filesystem::remove(bin.File("xdg-open"));
    f.frame->OnCommand(kCmdReleaseNotes);
    Pump();
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_TRUE(told());

    // An opener that shows the file: nothing to say.
    writeOpener(0);
    f.frame->OnCommand(kCmdReleaseNotes);
    bool ended = false;
    // The processes are looked up right after the command, before events run again, so the signal
    // for the end of the opener cannot have been missed. If the opener were not a child of the
    // frame, nothing would be connected and the wait would fail.
    for (QProcess* opener : f.frame->findChildren<QProcess*>())
        QObject::connect(opener, &QProcess::finished, [&ended] { ended = true; });
    EXPECT_TRUE(PumpEventsUntil([&] { return ended; }));
    Pump();
    // Still the two messages from before. The count is read only after the opener has ended and
    // its events have run, since a late message would otherwise go unnoticed.
    EXPECT_EQ(prompt.asked.size(), 2u);
}

namespace {

constexpr int kCmdAuthConfiguration = 33030;
constexpr int kCapAuthentication = 86;

// What F1 in a file picker showed: the picker's title, the help window's
// topic and text (empty when it showed none), and whether the picker owns
// the help window.
struct PickerHelp {
    QString title;
    QString topic;
    QString text;
    bool owned = false;
};
// Meant to be called from a modal callback with the window that has just opened. It copies all it
// needs into the result before it closes the picker, because the help window's owner changes when
// the picker goes away. An empty topic means that F1 showed no help window.
PickerHelp PressF1InPicker(QWidget* window, const CAppHelp& help)
{
    PickerHelp seen;
    auto* picker = qobject_cast<CDlgFilePicker*>(window);
    if (!picker) {
        ADD_FAILURE() << "not a file picker: " << window->metaObject()->className();
        return seen;
    }
    seen.title = picker->windowTitle();
    // The operator's keys reach the picker once it is the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(picker));
    QTest::keyClick(picker->focusWidget() ? picker->focusWidget() : picker, Qt::Key_F1);
    Pump();
    if (CHelpViewer* viewer = help.Viewer(); viewer && viewer->isVisible()) {
        seen.topic = viewer->CurrentTopic();
        seen.text = viewer->Browser()->toPlainText();
        // Compared while both windows exist; only the answer is kept, not the handles.
        seen.owned = viewer->windowHandle()->transientParent() == picker->windowHandle();
    }
    picker->reject();
    return seen;
}

} // namespace

// F1 in the setup-file pickers of the File commands, opened with their
// keys, opens the topic on opening and saving files above the picker.
TEST(FrameHelp, FOneInTheSetupFilePickersOpensTheFileCommandsTopic)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdKeypanel);
    Pump();
    struct Case { const char* name; Qt::Key key; const char* title; } const cases[] = {
        {"Open (Ctrl+O)", Qt::Key_O, "Open"},
        {"Save As (Ctrl+A)", Qt::Key_A, "Save As"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickerHelp seen;
        {
            // Open first asks which intercom description to keep: the
            // operator keeps the current one.
            std::optional<ModalWatchScope> picker;
            // Open shows the size question first and Save As goes straight to the picker, so one
            // callback handles both. For Open, the second watch is set up before accept(), as
            // accepting leads to the picker. That watch is held outside the callback, so it is
            // still there when the callback has returned.
            const ModalWatchScope first(WhenModal([&](QWidget* window) {
                if (auto* size = qobject_cast<CDlgIcomSizeConfirm*>(window)) {
                    picker.emplace(WhenModal([&](QWidget* w) { seen = PressF1InPicker(w, *f.help); }));
                    size->accept();
                    return;
                }
                seen = PressF1InPicker(window, *f.help);
            }));
            // The operator is back in the main window, on a key of the
            // keypanel (where Ctrl+A is not the text's Select All).
            f.frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
            auto* keypanel = qobject_cast<CKeypanelView*>(f.frame->ActiveView());
            ASSERT_NE(keypanel, nullptr);
            QWidget* key = keypanel->Edit(1, 0);
            key->setFocus();
            // The shortcut depends on where the focus is, and the focus may arrive only after some
            // events, so the key is not sent until the keypanel's key has it.
            ASSERT_TRUE(PumpEventsUntil([&] { return QApplication::focusWidget() == key; }));
            QTest::keyClick(key, c.key, Qt::ControlModifier);
            Pump();
        }
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.topic, kFileCommandsTopic);
        EXPECT_TRUE(seen.owned) << "the help window stays above the picker";
    }
}

// F1 in the file pickers of Authentication Configuration's Load and Save,
// the dialog opened by its menu command ONLINE, opens the topic that
// describes them.
TEST(FrameHelp, FOneInTheAuthenticationConfigurationFilePickersOpensTheirTopic)
{
    FrameUdpRig rig(CapabilityHello());
    // The emulator's reply is set before the rig starts, so that the frame learns of the
    // authentication capability when it connects. The check below confirms that the command is
    // available before the test depends on it.
    rig.emu.SetReply(93, EmuCapabilityReply({1, kCapAuthentication}));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.frame->IsCommandAvailable(kCmdAuthConfiguration));
    // Declared after the rig and so destroyed before it, as the callback uses the rig's frame.
    const CAppHelp help([&] { return rig.frame->ActiveView(); });
    struct Case { const char* name; int button; const char* title; } const cases[] = {
        {"Load", CDlgAuthConfig::kLoadId, "Load Authentication Configuration"},
        {"Save", CDlgAuthConfig::kSaveId, "Save Authentication Configuration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickerHelp seen;
        {
            const ModalWatchScope watch(WhenModal([&](QWidget* window) {
                auto* dialog = qobject_cast<CDlgAuthConfig*>(window);
                ASSERT_NE(dialog, nullptr);
                QWidget* button = DialogControl(*dialog, c.button);
                ASSERT_NE(button, nullptr);
                {
                    // A second watch inside the first: the outer one answers the configuration
                    // dialog, this one the picker that the button opens on top of it. It has to be
                    // in place before the click, which opens the picker.
                    const ModalWatchScope picker(WhenModal([&](QWidget* w) { seen = PressF1InPicker(w, help); }));
                    ClickInWindow(button, button->rect().center());
                }
                // The command below returns only when the configuration dialog is closed, so it is
                // rejected once the picker has gone.
                dialog->reject();
            }));
            rig.frame->OnCommand(kCmdAuthConfiguration);
        }
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.topic, kFileCommandsTopic);
        EXPECT_TRUE(seen.owned);
        // Load and Save lead to the same topic, so the topic's name alone cannot tell them apart.
        // The text has to mention the title of each picker.
        EXPECT_TRUE(seen.text.contains(QString::fromLatin1(c.title))) << "the topic speaks of this picker";
    }
}
