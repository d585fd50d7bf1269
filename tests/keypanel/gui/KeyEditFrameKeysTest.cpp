// The frame's edit keys typed in a key edit of the keypanel view, and the
// selected key block taken by Copy and Cut whichever way the operator
// reaches them (the menu bar by mouse or by keys, the tool bar, the keys),
// in the real frame, offscreen and active.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimerEvent>
#include <QToolButton>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../../shell/gui/ModalHelper.h"
#include "../../shell/gui/FrameIds.h"
#include "../../shell/gui/FrameUdpRig.h"
#include "FrameMenu.h"
#include "KeyAssnMakers.h"
#include "KeypanelClipboardMime.h"
#include "KeypanelFrameFixture.h"
#include "RubberBand.h"
#include "comm/MsgCatalogue.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/ItemKind.h"
#include "keypanel/KeySlotRules.h"
#include "keypanel/KeypanelClipboard.h"
#include "keypanel/gui/AssnEdit.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "setup/gui/DlgFilePicker.h"
#include "shell/ClipboardFormats.h"
#include "shell/ToolBarLayout.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ToolBarEx.h"

namespace {

bool HoldsKeypanel()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(KeypanelMimeOf(0));
}

} // namespace

class KeyEditFrameKeys : public KeypanelFrameGui {
protected:
    KeyAssn Talk(int port, int page, int key) const { return doc.GetPortKeyAssn(port, 1, page, key, 0); }
    // Every assignment of the port's keypanel, page by page, key by key,
    // talk levels then listen levels.
    std::vector<KeyAssn> Keys(int port) const
    {
        const CIntercom& icom = CIntercom::Current();
        std::vector<KeyAssn> keys;
        for (int page = 0; page < icom.pagesPerPort; ++page)
            for (int key = 0; key < 16; ++key) {
                for (int level = 0; level < icom.talkLevels; ++level)
                    keys.push_back(doc.GetPortKeyAssn(port, 1, page, key, level));
                for (int level = 0; level < icom.listenLevels; ++level)
                    keys.push_back(doc.GetPortKeyAssn(port, 0, page, key, level));
            }
        return keys;
    }
    // The place of a key's level in Keys.
    static size_t At(int page, int key, bool talk, int level)
    {
        const CIntercom& icom = CIntercom::Current();
        const size_t perKey = size_t(icom.talkLevels + icom.listenLevels);
        return (size_t(page) * 16 + size_t(key)) * perKey + size_t(talk ? level : icom.talkLevels + level);
    }
    // Port 1's keys as they are, with the given keys of the page emptied on
    // every level: what a cut of them leaves.
    std::vector<KeyAssn> KeysWithoutBlock(int page, std::initializer_list<int> block) const
    {
        const CIntercom& icom = CIntercom::Current();
        std::vector<KeyAssn> keys = Keys(1);
        for (int key : block) {
            for (int level = 0; level < icom.talkLevels; ++level)
                keys[At(page, key, true, level)] = KeyAssn::Empty();
            for (int level = 0; level < icom.listenLevels; ++level)
                keys[At(page, key, false, level)] = KeyAssn::Empty();
        }
        return keys;
    }
    QAction* EditTitle() const
    {
        const QList<QAction*> menus = frame->menuBar()->actions();
        return menus.size() > kEditMenu ? menus[kEditMenu] : nullptr;
    }
    QMenu* EditMenu() const { return EditTitle() ? EditTitle()->menu() : nullptr; }
    QAction* EditMenuItem(int command) const
    {
        for (QAction* action : EditMenu()->actions())
            if (action->data().toInt() == command)
                return action;
        return nullptr;
    }
    // The frame's menu bar by mouse: a click on the Edit title, then on the item.
    void ChooseFromEditMenuByMouse(int command)
    {
        QMenuBar* bar = frame->menuBar();
        ASSERT_NE(EditTitle(), nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(EditTitle()).center());
        QMenu* menu = EditMenu();
        ASSERT_TRUE(PumpEventsUntil([&] { return menu->isVisible(); }));
        QAction* item = EditMenuItem(command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        ASSERT_TRUE(PumpEventsUntil([&] { return !menu->isVisible(); }));
        QApplication::processEvents();
    }
    // The menu bar by keys: Alt with the Edit menu's letter, then the item's letter.
    void ChooseFromEditMenuByLetters(int command)
    {
        ASSERT_NE(EditTitle(), nullptr);
        OperatorPress(MenuMnemonic(EditTitle()->text()), Qt::AltModifier);
        QMenu* menu = EditMenu();
        ASSERT_TRUE(PumpEventsUntil([&] { return menu->isVisible(); }));
        QAction* item = EditMenuItem(command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        OperatorPress(MenuMnemonic(item->text()));
        ASSERT_TRUE(PumpEventsUntil([&] { return !menu->isVisible(); }));
        QApplication::processEvents();
    }
    // The menu bar by keys: Alt alone, Right to the Edit menu, Down into it
    // and to the item, Enter.
    void ChooseFromEditMenuByArrows(int command)
    {
        QMenuBar* bar = frame->menuBar();
        ASSERT_NE(EditTitle(), nullptr);
        PressAltAlone();
        ASSERT_EQ(QApplication::focusWidget(), bar) << "Alt alone gives the menu bar the keys";
        for (qsizetype i = 0; i < bar->actions().size() && bar->activeAction() != EditTitle(); ++i)
            OperatorPress(Qt::Key_Right);
        ASSERT_EQ(bar->activeAction(), EditTitle());
        OperatorPress(Qt::Key_Down);
        QMenu* menu = EditMenu();
        ASSERT_TRUE(PumpEventsUntil([&] { return menu->isVisible(); }));
        QAction* item = EditMenuItem(command);
        ASSERT_NE(item, nullptr);
        for (qsizetype i = 0; i < menu->actions().size() && menu->activeAction() != item; ++i)
            OperatorPress(Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item) << "only enabled items are reached by the arrows";
        OperatorPress(Qt::Key_Return);
        ASSERT_TRUE(PumpEventsUntil([&] { return !menu->isVisible(); }));
        QApplication::processEvents();
    }
    // The command's button on the Standard bar.
    QToolButton* ToolBarButton(int command) const
    {
        CToolBarEx* bar = frame->ToolBar(kBarStandard);
        if (!bar || !bar->isVisible())
            return nullptr;
        return qobject_cast<QToolButton*>(bar->widgetForAction(bar->ActionOf(command)));
    }
    // Whether the button comes to show the state, as the events run and no
    // menu is opened.
    static bool Shows(QToolButton* button, bool enabled)
    {
        return PumpEventsUntil([&] { return button->isEnabled() == enabled; });
    }
    // Clicks the command's button on the Standard bar once it is enabled.
    void ClickToolBarButton(int command)
    {
        QToolButton* button = ToolBarButton(command);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(Shows(button, true)) << "the button follows its command";
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(KeyEditFrameKeys, TheFramesKeysInAKeyEditRunTheFramesCommands)
{
    SetAlpha(ItemKind::Port, 9, "AB"); // two characters: a half-typed entry that resolves
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    doc.SetKeyAssignment(0, 0, Port(20), 1, page, 0, 1);
    view->RefreshKeyRows(false);

    // Text on the clipboard is no keypanel: the frame has no paste, and the
    // key edit pastes no text of its own, by Ctrl+V or by Shift+Insert.
    const QString empty = view->Edit(1, 3)->text();
    QGuiApplication::clipboard()->setText(QStringLiteral("N002"));
    ASSERT_TRUE(Focus(view->Edit(1, 3)));
    EXPECT_FALSE(frame->IsCommandAvailable(kCmdPaste));
    OperatorPress(Qt::Key_V, Qt::ControlModifier);
    OperatorPress(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(view->Edit(1, 3)->text(), empty);
    EXPECT_FALSE(view->Edit(1, 3)->IsTypingPending());
    OperatorPress(Qt::Key_Tab);
    EXPECT_EQ(Talk(1, page, 3), KeyAssn::Empty());
    EXPECT_EQ(view->Edit(1, 3)->text(), empty);

    // Ctrl+C copies the port's keypanel.
    ASSERT_TRUE(Focus(view->Edit(1, 0)));
    OperatorPress(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(HoldsKeypanel());
    EXPECT_EQ(view->Edit(1, 0)->text(), "N020");

    // Ctrl+X without a block cuts nothing, not even the edit's text.
    ASSERT_FALSE(frame->IsCommandAvailable(kCmdCut));
    OperatorPress(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(view->Edit(1, 0)->text(), "N020");
    EXPECT_EQ(Talk(1, page, 0), Port(20));

    // On port 6 a half-typed entry is committed, then the panel is pasted.
    view->SelectPort(6);
    view = View();
    ASSERT_TRUE(Focus(view->Edit(1, 3)));
    QTest::keyClicks(view->Edit(1, 3), "AB");
    ASSERT_TRUE(view->Edit(1, 3)->IsTypingPending());
    const int undoBefore = frame->UndoCount();
    OperatorPress(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(frame->UndoCount(), undoBefore + 2) << "the typed entry, then the paste";
    EXPECT_EQ(Talk(6, page, 0), Port(20));
    EXPECT_EQ(Talk(6, page, 3), KeyAssn::Empty()) << "port 1's empty key pasted over the entry";
    view = View();
    EXPECT_EQ(view->Edit(1, 0)->text(), "N020");
    EXPECT_EQ(view->Edit(1, 3)->text(), empty);

    // Ctrl+Z undoes the paste and leaves the committed entry; Ctrl+Shift+Z redoes it.
    ASSERT_TRUE(Focus(view->Edit(1, 3)));
    OperatorPress(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Talk(6, page, 3), Port(9));
    EXPECT_EQ(Talk(6, page, 0), KeyAssn::Empty());
    EXPECT_EQ(View()->Edit(1, 3)->text(), "AB");
    ASSERT_TRUE(Focus(View()->Edit(1, 3)));
    OperatorPress(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Talk(6, page, 0), Port(20));
    EXPECT_EQ(Talk(6, page, 3), KeyAssn::Empty());

    // A half-typed entry that names nothing is refused, and so is the paste.
    doc.SetKeyAssignment(0, 1, Port(21), 6, page, 0, 1); // the key has a change: an edit of the operator's
    View()->RefreshKeyRows(false);
    ASSERT_TRUE(Focus(View()->Edit(1, 5)));
    QTest::keyClicks(View()->Edit(1, 5), "QQ");
    const size_t asked = prompt.asked.size();
    OperatorPress(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(prompt.asked.size(), asked + 1) << "the entry's own message";
    EXPECT_EQ(Talk(6, page, 0), Port(21)) << "nothing pasted";

    // Ctrl+A is Save As.
    QString picker;
    const ModalWatchScope watch(WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgFilePicker*>(window);
        ASSERT_NE(dialog, nullptr);
        picker = dialog->windowTitle();
        dialog->reject();
    }));
    ASSERT_TRUE(Focus(View()->Edit(1, 0)));
    OperatorPress(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(picker.contains(QStringLiteral("Save"))) << picker.toStdString();
}

// Text that reaches a key by any road (here an input method's commit) is
// typed text, resolved when the focus leaves: the key then shows what it
// holds. In VIEW state nothing typed is taken.
TEST_F(KeyEditFrameKeys, TextFromAnInputMethodIsTypingAndTheKeyShowsWhatItHolds)
{
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    doc.SetKeyAssignment(3, 0, Port(20), 1, page, 0, 1);
    view->RefreshKeyRows(false);
    for (const bool viewState : {true, false}) {
        SCOPED_TRACE(viewState ? "VIEW state" : "FILE mode");
        frame->Mode().view = viewState;
        ASSERT_TRUE(Focus(view->Edit(1, 3)));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("N021"));
        QApplication::sendEvent(view->Edit(1, 3), &commit);
        OperatorPress(Qt::Key_Tab);
        EXPECT_EQ(Talk(1, page, 3), viewState ? Port(20) : Port(21));
        EXPECT_EQ(view->Edit(1, 3)->text(), viewState ? "N020" : "N021");
    }
    frame->Mode().view = false;
}

TEST_F(KeyEditFrameKeys, ABlockIsWhatCopyAndCutTakeByMenuToolBarAndKeys)
{
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    const int talkLevels = CIntercom::Current().talkLevels;
    const int listenLevels = CIntercom::Current().listenLevels;
    struct Route {
        const char* name;
        std::function<void(int command)> run;
    };
    const Route routes[] = {
        {"Edit menu by mouse", [&](int command) { ChooseFromEditMenuByMouse(command); }},
        {"Edit menu by its letters", [&](int command) { ChooseFromEditMenuByLetters(command); }},
        {"menu bar by Alt and the arrows", [&](int command) { ChooseFromEditMenuByArrows(command); }},
        {"tool bar", [&](int command) { ClickToolBarButton(command); }},
        {"keys", [&](int command) {
             OperatorPress(command == kCmdCopy ? Qt::Key_C : command == kCmdCut ? Qt::Key_X : Qt::Key_V,
                           Qt::ControlModifier);
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // Stored as edits: the last route's edits are pending, and a value
        // from the intercom would not overwrite them.
        for (int key = 0; key < 16; ++key) {
            doc.SetKeyAssignment(key, 1, Port(40 + key), 1, page, 0, 1);
            doc.SetKeyAssignment(key, 1, Port(70 + key), 1, page, 0, 0);
        }
        ASSERT_EQ(Talk(1, page, 8), Port(48));
        view->RefreshKeyRows(false);
        QGuiApplication::clipboard()->clear();
        // A key has the focus, as when the view opened, while the band is drawn.
        ASSERT_TRUE(Focus(view->Edit(1, 0)));

        // Keys 5-6 by rubber band, copied; key 14 clicked; pasted there.
        DragRubberBand(*view, Between(*view, *view->Edit(1, 3), *view->Edit(1, 4)),
                       Between(*view, *view->Edit(1, 5), *view->Edit(1, 6)));
        ASSERT_TRUE(view->KeyBlock().active);
        ASSERT_EQ(view->KeyBlock().firstKey, 4);
        ASSERT_EQ(view->KeyBlock().lastKey, 5);
        ASSERT_EQ(QApplication::focusWidget(), view->Edit(1, 0)) << "the band leaves the key its focus";
        route.run(kCmdCopy);
        ASSERT_TRUE(HoldsKeypanel());
        QTest::mouseClick(view->Edit(1, 13), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), view->Edit(1, 13));
        std::vector<KeyAssn> expected = Keys(1);
        for (int k = 0; k < 2; ++k) {
            for (int level = 0; level < talkLevels; ++level)
                expected[At(page, 13 + k, true, level)] = expected[At(page, 4 + k, true, level)];
            for (int level = 0; level < listenLevels; ++level)
                expected[At(page, 13 + k, false, level)] = expected[At(page, 4 + k, false, level)];
        }
        route.run(kCmdPaste);
        EXPECT_EQ(Talk(1, page, 13), Port(44));
        EXPECT_EQ(Talk(1, page, 14), Port(45));
        EXPECT_EQ(Keys(1), expected) << "keys 14 and 15 took keys 5 and 6, nothing else changed";

        // Keys 9-10 by rubber band, cut: exactly they are emptied.
        view = View();
        DragRubberBand(*view, Between(*view, *view->Edit(1, 7), *view->Edit(1, 8)),
                       Between(*view, *view->Edit(1, 9), *view->Edit(1, 10)));
        ASSERT_TRUE(view->CanCut());
        expected = KeysWithoutBlock(page, {8, 9});
        route.run(kCmdCut);
        EXPECT_EQ(Talk(1, page, 8), KeyAssn::Empty());
        EXPECT_EQ(Keys(1), expected) << "the block's keys emptied, nothing else";
        ASSERT_TRUE(HoldsKeypanel());
        view = View();
    }
}

// Opening a menu is no leaving of the key: a half-typed entry waits through
// a menu opened and closed again, by keys or by mouse, unresolved and
// without a word, and the typing goes on where it was.
TEST_F(KeyEditFrameKeys, AHalfTypedKeyWaitsThroughAMenuOpenedAndClosed)
{
    ScriptedPrompt prompt;
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    doc.SetKeyAssignment(3, 0, Port(20), 1, page, 0, 1);
    view->RefreshKeyRows(false);
    CKeyAssnEdit* key = view->Edit(1, 3);
    struct Route {
        const char* name;
        std::function<void()> openAndClose;
    };
    const Route routes[] = {
        {"Alt+E, then Escape twice",
         [&] {
             OperatorPress(MenuMnemonic(EditTitle()->text()), Qt::AltModifier);
             ASSERT_TRUE(PumpEventsUntil([&] { return EditMenu()->isVisible(); }));
             OperatorPress(Qt::Key_Escape);
             OperatorPress(Qt::Key_Escape);
         }},
        {"Alt alone, then Alt again",
         [&] {
             PressAltAlone();
             ASSERT_EQ(QApplication::focusWidget(), frame->menuBar());
             PressAltAlone();
         }},
        {"a click on the Edit title, then another",
         [&] {
             QMenuBar* bar = frame->menuBar();
             const QPoint title = bar->actionGeometry(EditTitle()).center();
             QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
             ASSERT_TRUE(PumpEventsUntil([&] { return EditMenu()->isVisible(); }));
             QTest::mouseClick(EditMenu(), Qt::LeftButton, Qt::NoModifier,
                               EditMenu()->mapFromGlobal(bar->mapToGlobal(title)));
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        ASSERT_TRUE(Focus(key));
        QTest::keyClicks(key, QStringLiteral("PL"));
        ASSERT_TRUE(key->IsTypingPending());
        route.openAndClose();
        ASSERT_TRUE(PumpEventsUntil([&] { return !EditMenu()->isVisible() && QApplication::focusWidget() == key; }));
        EXPECT_TRUE(key->IsTypingPending()) << "the typed text is still being typed";
        EXPECT_EQ(key->text(), "PL");
        EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
        EXPECT_EQ(Talk(1, page, 3), Port(20));
        EXPECT_FALSE(key->hasSelectedText()) << "the typing goes on where it was";
        QTest::keyClicks(key, QStringLiteral("05"));
        EXPECT_EQ(key->text(), "PL05") << "the rest of the entry completes it";
        EXPECT_FALSE(key->IsTypingPending());
        EXPECT_NE(Talk(1, page, 3), Port(20));
        doc.SetKeyAssignment(3, 1, Port(20), 1, page, 0, 1);
        view->RefreshKeyRows(false);
        prompt.asked.clear();
    }
}

// A half-typed key that gave the keys to the menu bar (by keys or by
// mouse) and is left from there with a click on another key is resolved as
// a direct click resolves it: an entry that names something is committed,
// one that names nothing gets its warning, and the key shows what it holds
// and keeps the focus.
TEST_F(KeyEditFrameKeys, AHalfTypedKeyLeftFromTheMenuBarIsResolvedAsADirectLeave)
{
    SetAlpha(ItemKind::Port, 9, "AB");
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    struct Route {
        const char* name;
        std::function<void()> toMenuBar; // nothing for the direct click
    };
    const Route routes[] = {
        {"a direct click", nullptr},
        {"Alt alone", [&] { PressAltAlone(); }},
        {"Alt+E, then Escape",
         [&] {
             OperatorPress(MenuMnemonic(EditTitle()->text()), Qt::AltModifier);
             ASSERT_TRUE(PumpEventsUntil([&] { return EditMenu()->isVisible(); }));
             OperatorPress(Qt::Key_Escape);
         }},
        {"a click on the Edit title, then Escape",
         [&] {
             QMenuBar* bar = frame->menuBar();
             QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(EditTitle()).center());
             ASSERT_TRUE(PumpEventsUntil([&] { return EditMenu()->isVisible(); }));
             OperatorPress(Qt::Key_Escape);
         }},
    };
    struct Entry {
        const char* typed;
        bool names; // names an item: committed
    };
    const Entry entries[] = {{"ZZ", false}, {"AB", true}};
    std::string directWarning;
    for (const Route& route : routes)
        for (const Entry& entry : entries) {
            SCOPED_TRACE(std::string(route.name) + ", " + entry.typed);
            doc.SetKeyAssignment(4, 1, Port(20), 1, page, 0, 1);
            view->RefreshKeyRows(false);
            CKeyAssnEdit* key5 = view->Edit(1, 4);
            CKeyAssnEdit* key9 = view->Edit(1, 8);
            ASSERT_TRUE(Focus(key5));
            QTest::keyClicks(key5, QString::fromLatin1(entry.typed));
            ASSERT_TRUE(key5->IsTypingPending());
            if (route.toMenuBar) {
                route.toMenuBar();
                ASSERT_TRUE(PumpEventsUntil([&] { return !EditMenu()->isVisible(); }));
                ASSERT_EQ(QApplication::focusWidget(), frame->menuBar()) << "the menu bar has the keys";
                EXPECT_TRUE(key5->IsTypingPending()) << "the menu bar spares the entry";
            }
            prompt.asked.clear();
            QTest::mouseClick(key9, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(key5->IsTypingPending());
            if (entry.names) {
                EXPECT_TRUE(prompt.asked.empty()) << prompt.asked.front().text;
                EXPECT_EQ(Talk(1, page, 4), Port(9)) << "committed";
                EXPECT_EQ(key5->text(), "AB");
                EXPECT_EQ(QApplication::focusWidget(), key9);
            } else {
                ASSERT_EQ(prompt.asked.size(), 1u) << "the entry's own warning";
                if (directWarning.empty())
                    directWarning = prompt.asked.front().text;
                EXPECT_EQ(prompt.asked.front().text, directWarning);
                EXPECT_EQ(Talk(1, page, 4), Port(20));
                EXPECT_EQ(key5->text(), "N020") << "the key shows what it holds";
                EXPECT_EQ(QApplication::focusWidget(), key5) << "the refused entry keeps the focus";
            }
        }
}

// The tool bar's buttons follow what their commands depend on as it
// changes, with no menu opened and no command run in between.
TEST_F(KeyEditFrameKeys, TheToolBarFollowsTheBlockAndTheFocusWithoutAMenu)
{
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    for (int key = 0; key < 16; ++key)
        doc.SetKeyAssignment(key, 0, Port(40 + key), 1, page, 0, 1);
    view->RefreshKeyRows(false);
    QToolButton* cut = ToolBarButton(kCmdCut);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(Focus(view->Edit(1, 0)));
    ASSERT_TRUE(Shows(cut, false)) << "no block: nothing to cut";

    // Keys 9-10 by rubber band: Cut wakes, and a click cuts exactly them.
    DragRubberBand(*view, Between(*view, *view->Edit(1, 7), *view->Edit(1, 8)),
                   Between(*view, *view->Edit(1, 9), *view->Edit(1, 10)));
    ASSERT_TRUE(view->KeyBlock().active);
    ASSERT_TRUE(Shows(cut, true)) << "the block is there to cut";
    const std::vector<KeyAssn> expected = KeysWithoutBlock(page, {8, 9});
    QTest::mouseClick(cut, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Keys(1), expected) << "the block's keys emptied, nothing else";
    EXPECT_TRUE(HoldsKeypanel());

    // Another key taking the focus ends the block: Cut greys at once.
    view = View();
    DragRubberBand(*view, Between(*view, *view->Edit(1, 3), *view->Edit(1, 4)),
                   Between(*view, *view->Edit(1, 5), *view->Edit(1, 6)));
    ASSERT_TRUE(Shows(cut, true));
    ASSERT_TRUE(Focus(view->Edit(1, 12)));
    EXPECT_FALSE(view->KeyBlock().active);
    EXPECT_TRUE(Shows(cut, false)) << "the block ended with the focus move";
}

// ONLINE, a key is dragged; while the drag runs, the intercom's report makes
// the view re-create itself, and the key edit the drag started from goes.
TEST(KeyEditFrameKeysOnline, ADragWhoseViewIsRecreatedInsideItEndsWithoutItsSource)
{
    // The form and alpha length the views share start and end as a new program's.
    struct SharedScope {
        SharedScope() { KeypanelShared() = KeypanelViewShared(); }
        ~SharedScope() { KeypanelShared() = KeypanelViewShared(); }
    } shared;
    FrameUdpRig rig(CapabilityHello());
    rig.emu.SetReply(93, EmuCapabilityReply({KpCapability::KeypanelTypeInfo}));
    ScriptedPrompt prompt;
    ASSERT_TRUE(rig.Start());
    RegisterClipboardFormats(); // as start-up does
    rig.frame->show();
    rig.frame->activateWindow();
    const auto shown = [&] { return qobject_cast<CKeypanelView*>(rig.frame->ActiveView()); };
    rig.frame->OnCommand(kCmdKeypanels);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsViewSwitchDeferred() && shown(); }));
    CKeypanelView* view = shown();
    ASSERT_EQ(view->ShownPort(), 1);
    ASSERT_EQ(view->Form(), kForm16Key);

    // The operator's key, not sent yet.
    const KeyAssn pl07{ItemKind::PartyLine, 7, 0};
    QPointer<CKeyAssnEdit> source = view->Edit(1, 2);
    const int page = source->setupPage;
    source->setFocus();
    source->selectAll();
    QTest::keyClicks(source, "PL07");
    QTest::keyClick(source, Qt::Key_Return);
    ASSERT_EQ(rig.document.GetPortKeyAssn(1, 1, page, 2, 0), pl07);

    // While the drag runs, the intercom reports port 1 as a main panel with
    // an upper row, shown by panel type; the view's refresh brings that, and
    // the view is re-created in the other form, its key edits with it.
    QPointer<CKeypanelView> old = view;
    bool sourceWhileDragging = false;
    struct LoopScope {
        AssnDragLoop previous;
        ~LoopScope() { SetAssnDragLoop(std::move(previous)); }
    } scope{SetAssnDragLoop([&](QDrag& drag, Qt::DropActions) {
        const QPointer<QDrag> held(&drag);
        sourceWhileDragging = CAssnEdit::DraggingEdit() == source;
        // A read names its ports as the first one less one and their count.
        const auto portsOf = [](const EmuFrame& request) {
            const auto& d = request.data;
            return d.size() < 4 ? std::pair{0, 0} : std::pair{d[0] << 8 | d[1], d[2] << 8 | d[3]};
        };
        rig.emu.SetHandler(int(MsgCode::QueryKeypanelTypeReported), [portsOf](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto [first, count] = portsOf(request);
            for (int port = first + 1; port <= first + count; ++port)
                answer.data.insert(answer.data.end(), {uint8_t(port == 1 ? 6 : 0), 0, 0, 0});
            return answer;
        });
        rig.emu.SetHandler(int(MsgCode::QueryDefaultView), [portsOf](EmuSetupStore&, const EmuFrame& request) {
            EmuAnswer answer;
            const auto [first, count] = portsOf(request);
            answer.data.assign(size_t(count + 7) / 8, 0);
            if (first == 0 && count > 0)
                answer.data[0] = 0x01; // port 1 by panel type
            return answer;
        });
        // The view's timer goes on ticking until its full read has brought
        // the report.
        EXPECT_TRUE(rig.PumpUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the drag's loop does
            if (old && old->IsRefreshArmed()) {
                QTimerEvent tick(old->RefreshTimerId());
                QCoreApplication::sendEvent(old, &tick);
            }
            return !old;
        }));
        EXPECT_FALSE(held.isNull()) << "the drag the loop runs outlives the view it started in";
        EXPECT_EQ(CAssnEdit::DraggingEdit(), nullptr) << "no source left to ask";
        return Qt::MoveAction;
    })};
    const QPoint press = source->rect().center();
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, press);
    const QPoint away = press + QPoint(QApplication::startDragDistance() + 5, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(away), source->mapToGlobal(QPointF(away)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(source, &move);
    QTest::mouseRelease(rig.frame.get(), Qt::LeftButton);
    EXPECT_TRUE(sourceWhileDragging);
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(CAssnEdit::DraggingEdit(), nullptr);
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.frame->IsViewSwitchDeferred() && shown(); }));
    EXPECT_EQ(shown()->Form(), kForm32Key);
    EXPECT_EQ(int(rig.document.m_panelConfigurations.Get(1)->reportedType[0]), 6) << "as the intercom reported";
    EXPECT_EQ(rig.document.GetPortKeyAssn(1, 1, page, 2, 0), pl07) << "a source that went empties nothing";
}
