// The program's help through the real frame: F1 in views and dialogs, the
// Help menu, What's This? on a view's control, the help window while a
// modal dialog is open, the fallbacks of the other help ids, and the
// preferences and restrictions that keep help closed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWhatsThis>
#include <QWindow>

#include "FakeRights.h"
#include "GainFrameRig.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "ScriptedPrompt.h"
#include "comm/gui/DlgCommunications.h"
#include "shell/HelpTopics.h"
#include "shell/gui/AppHelp.h"
#include "shell/gui/HelpViewer.h"
#include "ui/gui/ZunFormView.h"

namespace {

constexpr int kCmdKeypanel = 32772;
constexpr int kCmdPartyLine = 32775;
constexpr int kCmdCommunications = 32796;
constexpr int kCmdHelpTopics = 57667;
constexpr int kCmdUsingHelp = 57668;
constexpr int kCmdWhatsThis = 57669;

// A frame in FILE mode with the application's help registered as the
// program's start-up registers it.
struct HelpFrame : FileFrame {
    HelpFrame() : FileFrame({3, 42, 83, 13, 22, 73, 75}) { help = std::make_unique<CAppHelp>([this] { return frame->ActiveView(); }); }
    ~HelpFrame()
    {
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        help.reset();
    }
    CZunFormView* View() const { return qobject_cast<CZunFormView*>(frame->ActiveView()); }
    CHelpViewer* Viewer() const { return help->Viewer(); }
    bool ViewerShows(const QString& topic) const { return Viewer() && Viewer()->isVisible() && Viewer()->CurrentTopic() == topic; }
    // F1 where the focus is, as the operator presses it.
    void PressF1(QWidget* target)
    {
        QWidget* focus = target->focusWidget() ? target->focusWidget() : target;
        QTest::keyClick(focus, Qt::Key_F1);
        Pump();
    }
    std::unique_ptr<CAppHelp> help;
};

QString TopicOf(const CZunFormView& view) { return QString::fromStdString(HelpTopicName(view.GetViewId())); }

// A click through the window system, so a window a modal dialog blocks
// does not get it.
void ClickInWindow(QWidget* widget, const QPoint& at)
{
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(widget->window(), at));
}

QTreeWidgetItem* ContentsEntry(QTreeWidget& tree, const QString& topic)
{
    for (QTreeWidgetItem* item : tree.findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (item->data(0, Qt::UserRole).toString() == topic)
            return item;
    return nullptr;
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
    QString title, afterClick;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgCommunications*>(window);
        ASSERT_NE(dialog, nullptr);
        f.PressF1(dialog);
        ASSERT_TRUE(f.ViewerShows(QString::number(CDlgCommunications::kTemplateId)));
        title = f.Viewer()->TopicTitle();
        QTreeWidget& tree = *f.Viewer()->ContentsTree();
        QTreeWidgetItem* entry = ContentsEntry(tree, QStringLiteral("using-help"));
        ASSERT_NE(entry, nullptr);
        ClickInWindow(tree.viewport(), tree.visualItemRect(entry).center());
        Pump();
        afterClick = f.Viewer()->CurrentTopic();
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
    QStringList groups;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        groups << tree.topLevelItem(i)->text(0);
    for (const char* menu : {"File", "Online", "View", "Edit", "Configure", "Alphas", "Status", "Options", "Authentication", "Help"})
        EXPECT_TRUE(groups.contains(menu)) << menu << " in " << groups.join(", ").toStdString();
    // A contents entry opens its topic.
    QTreeWidgetItem* entry = ContentsEntry(tree, QStringLiteral("131"));
    ASSERT_NE(entry, nullptr);
    ClickInWindow(tree.viewport(), tree.visualItemRect(entry).center());
    Pump();
    EXPECT_EQ(f.Viewer()->TopicTitle(), "Party Lines");

    f.frame->OnCommand(kCmdUsingHelp);
    Pump();
    EXPECT_TRUE(f.ViewerShows("using-help"));
    EXPECT_EQ(f.Viewer()->TopicTitle(), "Using Help");

    // F1 with the focus on the frame itself: the active view's topic.
    f.frame->menuBar()->setFocus();
    QTest::keyClick(f.frame->menuBar(), Qt::Key_F1);
    Pump();
    EXPECT_TRUE(f.ViewerShows(TopicOf(*f.View())));
}

TEST(FrameHelp, WhatsThisThenAClickOnAControlOfTheCrosspointTableShowsTheViewsPopup)
{
    HelpFrame f;
    f.frame->OnCommand(kCmdXpt);
    Pump();
    CZunFormView* view = f.View();
    ASSERT_NE(view, nullptr);
    QWidget* control = nullptr;
    for (QWidget* child : view->findChildren<QWidget*>())
        if (child->isVisible() && view->HelpHitTest(child->mapTo(view, child->rect().center())) != -1) {
            control = child;
            break;
        }
    ASSERT_NE(control, nullptr);

    f.frame->OnCommand(kCmdWhatsThis);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    ClickInWindow(control, control->rect().center());
    Pump();
    CHelpPopup* popup = f.help->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Text(), CHelpViewer::FirstParagraph(TopicOf(*view)));
    EXPECT_FALSE(popup->Text().isEmpty());
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    popup->close();
    Pump();

    // On the view's background: nothing.
    f.frame->OnCommand(kCmdWhatsThis);
    QPoint empty;
    bool found = false;
    for (int y = view->height() - 2; y > 0 && !found; y -= 4)
        for (int x = view->width() - 2; x > 0 && !found; x -= 4)
            if (!view->childAt(x, y)) {
                empty = {x, y};
                found = true;
            }
    ASSERT_TRUE(found);
    ClickInWindow(view, empty);
    Pump();
    EXPECT_EQ(f.help->Popup(), nullptr);
    EXPECT_FALSE(f.Viewer() && f.Viewer()->isVisible());
}
