// The frame as an operator sees it around the views: its title names the
// view, the Fonts and Toolbars buttons open their menus, the pick-mode
// cursors follow the modifier keys over the client area only, the release
// notes say which file is missing, and the mode and type panes fit their
// texts in the font in use.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "FrameIds.h"
#include "GainFrameRig.h"
#include "ModalHelper.h"
#include "ScriptedPrompt.h"
#include "Screenshot.h"
#include "icom/Intercom.h"
#include "keypanel/gui/AssnEdit.h"
#include "model/MEROeditDoc.h"
#include "panels/gui/DMT102View.h"
#include "resources/gui/PartyLineView.h"
#include "shell/AppMode.h"
#include "shell/History.h"
#include "shell/gui/MainFrame.h"
#include "shell/gui/PickCursors.h"
#include "ui/UiStrings.h"
#include "ui/gui/ToolBarEx.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunStatusBar.h"

namespace {

constexpr int kCmdFonts = 33015;
constexpr int kCmdToolbars = 33018;
constexpr int kBarStandard = 32949;

class FrameAroundViews : public ::testing::Test {
protected:
    FrameAroundViews() : m_saved(CIntercom::Current())
    {
        CIntercom::Current() = CIntercom();
        CIntercom::Current().ResetCapabilities(1);
        doc.CreateDocumentData(1);
        frame.SetDocument(&doc);
        frame.resize(1000, 700);
        frame.show();
        QApplication::processEvents();
    }
    ~FrameAroundViews() override
    {
        CAssnEdit::EndPickMode();
        // A wait cursor a failed case left goes too.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        CIntercom::Current() = m_saved;
    }

    // The command ids of the menu a click on the button opened (none when
    // no menu opened).
    static std::vector<int> MenuOpenedBy(const std::function<void()>& open)
    {
        std::vector<int> ids;
        const ModalWatchScope watch(WhenPopup([&ids](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->data().toInt())
                    ids.push_back(action->data().toInt());
            menu->close();
        }));
        open();
        QApplication::processEvents();
        return ids;
    }

    // A double click on a key's assignment in the keypanel view picks it up.
    bool PickUpAKey()
    {
        frame.OpenView(kViewKindKeypanel, 0);
        QApplication::processEvents();
        for (CAssnEdit* edit : frame.ActiveView()->findChildren<CAssnEdit*>()) {
            if (!edit->isVisible() || !edit->isEnabled())
                continue;
            QTest::mouseDClick(edit, Qt::LeftButton);
            if (CAssnEdit::IsPickMode())
                break;
        }
        QApplication::processEvents();
        return CAssnEdit::IsPickMode();
    }
    // A key the operator presses (or lets go) over the view.
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers held)
    {
        QKeyEvent event(type, key, held);
        QApplication::sendEvent(frame.ActiveView(), &event);
    }
    static Qt::CursorShape TopShape()
    {
        const QCursor* top = QApplication::overrideCursor();
        return top ? top->shape() : Qt::ArrowCursor;
    }

    CMEROeditDoc doc;
    CMainFrame frame;

private:
    CIntercom m_saved;
};

TEST_F(FrameAroundViews, TitleNamesTheView)
{
    frame.OpenView(CPartyLineView::kViewKind, 0);
    ASSERT_EQ(frame.CurrentViewKind(), CPartyLineView::kViewKind);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Qorvix - [Untitled] - Party Lines"));

    // The DMT-102 view names itself like the other panel views.
    frame.OpenView(CDMT102View::kViewKind, 0);
    ASSERT_EQ(frame.CurrentViewKind(), CDMT102View::kViewKind);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Qorvix - [Untitled] - DMT-102s"));

    frame.OpenView(kViewKindKeypanel, 0);
    const auto* view = qobject_cast<CZunFormView*>(frame.ActiveView());
    ASSERT_NE(view, nullptr);
    const std::string title = StringText(view->GetTitleStringId());
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(frame.windowTitle().toStdString(), "Qorvix - [Untitled] - " + title);
}

// Every view the frame shows names itself in the title: its title string
// number has a text in the program's tables.
TEST(FrameTitles, EveryViewNamesItselfInTheTitle)
{
    FileFrame f({3, 42, 83, 13, 22, 73, 75});
    std::vector<std::string> untitled;
    int named = 0;
    for (int kind = 0; kind < kViewKindCount; ++kind) {
        if (IsViewlessKind(kind) || kind == kViewKindSplash)
            continue;
        f.frame->OpenView(kind, 0);
        Pump();
        const auto* view = qobject_cast<const CZunFormView*>(f.frame->ActiveView());
        if (f.frame->CurrentViewKind() != kind || !view)
            continue;
        const std::string title = StringText(view->GetTitleStringId());
        if (title.empty()) {
            untitled.push_back("view kind " + std::to_string(kind) + ": string " +
                               std::to_string(view->GetTitleStringId()));
            continue;
        }
        ++named;
        EXPECT_EQ(f.frame->windowTitle().toStdString(), "Qorvix - [Untitled] - " + title) << "view kind " << kind;
    }
    EXPECT_EQ(untitled, std::vector<std::string>{});
    EXPECT_GE(named + int(untitled.size()), 30) << "the walk reached the views";
}

TEST_F(FrameAroundViews, FontsAndToolbarsButtonsOpenTheirMenus)
{
    frame.UpdateCommands();
    CToolBarEx* bar = frame.ToolBar(kBarStandard);
    ASSERT_NE(bar, nullptr);
    struct Case {
        int command;
        int firstEntry;
    };
    for (const Case& c : {Case{kCmdFonts, 32905}, Case{kCmdToolbars, 32949}}) {
        SCOPED_TRACE(c.command);
        QAction* action = bar->ActionOf(c.command);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled()) << "the button is not greyed";
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        // A click on the button, as the operator does.
        const std::vector<int> clicked = MenuOpenedBy([&] { QTest::mouseClick(button, Qt::LeftButton); });
        ASSERT_FALSE(clicked.empty()) << "the click opened no menu";
        EXPECT_EQ(clicked.front(), c.firstEntry);
        // The command itself opens the same menu.
        EXPECT_EQ(MenuOpenedBy([&] { frame.OnCommand(c.command); }), clicked);
    }
}

TEST_F(FrameAroundViews, PickCursorsOverTheClientAreaOnly)
{
    // The three cursors are pictures of their own.
    const QPixmap one = PickCursor(1).pixmap(), two = PickCursor(2).pixmap(), three = PickCursor(3).pixmap();
    ASSERT_FALSE(one.isNull());
    EXPECT_NE(one.toImage(), two.toImage());
    EXPECT_NE(two.toImage(), three.toImage());

    ASSERT_TRUE(PickUpAKey());
    QCursor::setPos(frame.mapToGlobal(frame.rect().center()));

    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int key;
        int cursor;
    };
    // Each case presses its last key with the others held (the event of a
    // modifier key carries the state from before it, as on X11).
    const Case cases[] = {
        {"Ctrl+Shift", Qt::ControlModifier, Qt::Key_Shift, 3},
        {"Ctrl+Alt", Qt::ControlModifier, Qt::Key_Alt, 2},
        {"Ctrl alone", Qt::NoModifier, Qt::Key_Control, 1},
        {"a letter with nothing held", Qt::NoModifier, Qt::Key_A, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(frame.ActiveView(), &press);
        EXPECT_EQ(frame.ShownPickCursor(), c.cursor);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->pixmap().toImage(), PickCursor(c.cursor).pixmap().toImage());
    }

    // Over the menu bar the cursor is the menu's own.
    QMenuBar* menu = frame.menuBar();
    QKeyEvent ctrlShift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    QCursor::setPos(menu->mapToGlobal(menu->rect().center()));
    QApplication::sendEvent(frame.ActiveView(), &ctrlShift);
    EXPECT_EQ(frame.ShownPickCursor(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QCursor::setPos(frame.mapToGlobal(frame.rect().center()));
    QApplication::sendEvent(frame.ActiveView(), &ctrlShift);
    EXPECT_EQ(frame.ShownPickCursor(), 3);
    // Shift let go: Ctrl alone.
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(frame.ActiveView(), &shiftUp);
    EXPECT_EQ(frame.ShownPickCursor(), 1);

    // The pick mode ends: the cursor goes with it.
    CAssnEdit::EndPickMode();
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(frame.ActiveView(), &ctrlUp);
    EXPECT_EQ(frame.ShownPickCursor(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrameAroundViews, PickAndWaitCursorsLeaveEachOtherInPlace)
{
    ASSERT_TRUE(PickUpAKey());
    QCursor::setPos(frame.mapToGlobal(frame.rect().center()));
    Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    ASSERT_EQ(frame.ShownPickCursor(), 1);

    // A long operation shows its wait cursor, as the program's do, over the
    // pick cursor: Ctrl+Shift and the end of the pick mode leave it on top.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(TopShape(), Qt::WaitCursor);
    CAssnEdit::EndPickMode();
    Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TopShape(), Qt::WaitCursor);
    // The operation ends: its cursor goes, and with the next event the
    // pick cursor too, leaving nothing behind.
    QApplication::restoreOverrideCursor();
    Key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(frame.ShownPickCursor(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The other order: the wait cursor first, a key picked up during it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ASSERT_TRUE(PickUpAKey());
    Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(TopShape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    Key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(frame.ShownPickCursor(), 1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->pixmap().toImage(), PickCursor(1).pixmap().toImage());
    CAssnEdit::EndPickMode();
    Key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrameAroundViews, ReleaseNotesNameTheMissingFile)
{
    // The test programs have no release notes beside them.
    ScriptedPrompt prompt;
    frame.OnCommand(kCmdReleaseNotes);
    ASSERT_EQ(prompt.asked.size(), 1u);
    const std::string& text = prompt.asked[0].text;
    EXPECT_EQ(text.rfind("The release notes cannot be shown: this file is missing.\n\n", 0), 0u) << text;
    const std::string path = QCoreApplication::applicationDirPath().toStdString() + "/WHATSNEW.HTM";
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Warning);
}

TEST_F(FrameAroundViews, ModeAndTypePanesFitTheirTextsInTheFontInUse)
{
    CZunStatusBar& bar = frame.StatusBar();
    for (const int points : {9, 16}) {
        SCOPED_TRACE(points);
        QFont font = bar.font();
        font.setPointSize(points);
        bar.setFont(font);
        QApplication::processEvents();
        const QFontMetrics metrics(bar.font());
        for (const auto& [pane, texts] : {std::pair{kPaneMode, ModePaneTexts()},
                                          std::pair{kPaneIntercomType, IntercomTypePaneTexts()}}) {
            const int width = bar.GetItemRect(pane).width();
            for (const std::string& text : texts)
                EXPECT_GT(width, metrics.horizontalAdvance(QString::fromStdString(text))) << text;
        }
    }
    SaveScreenshot(frame, QStringLiteral("main-frame-large-status-font"));
}

} // namespace
