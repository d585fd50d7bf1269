// Whether Paste is possible follows what the clipboard holds, in the real
// frame, offscreen and active, without the updates that follow every key,
// a run of changes or a text field's menu asking the clipboard's owner
// anything: the test stands in for another program that puts data on the
// clipboard. A list's keys leave the clipboard to the frame's commands.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "../../shell/gui/FrameIds.h"
#include "../../shell/gui/ModalHelper.h"
#include "CountingMimeData.h"
#include "FrameMenu.h"
#include "KeyAssnMakers.h"
#include "KeypanelClipboardMime.h"
#include "KeypanelFrameFixture.h"
#include "ScopedRestore.h"
#include "diagnostics/gui/DebugTermView.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "model/Keypanel.h"
#include "resources/gui/PartyLineView.h"
#include "shell/AppMode.h"
#include "shell/ToolBarLayout.h"
#include "ui/gui/ListView.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ToolBarEx.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

QString PartyLineMime() { return ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Party Line")); }

} // namespace

class ClipboardCommandState : public KeypanelFrameGui {
protected:
    ~ClipboardCommandState() override { QGuiApplication::clipboard()->clear(); }
    QToolButton* PasteButton() const
    {
        CToolBarEx* bar = frame->ToolBar(kBarStandard);
        return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(bar->ActionOf(kCmdPaste))) : nullptr;
    }
    // Whether the tool bar's Paste comes to show the state as the events run,
    // no menu opened.
    bool PasteShows(bool enabled) const
    {
        QToolButton* button = PasteButton();
        return button && PumpEventsUntil([&] { return button->isEnabled() == enabled; }) &&
               frame->IsCommandAvailable(kCmdPaste) == enabled;
    }
    // Port 1's first key holds port 20, and the program's own Copy (Ctrl+C
    // in that key) puts port 1's keypanel on a clipboard that held nothing;
    // answers the keypanel block.
    QByteArray CopyPortOne(CKeypanelView& view)
    {
        const int page = view.Edit(1, 0)->setupPage;
        doc.SetKeyAssignment(0, 0, Port(20), 1, page, 0, 1);
        view.RefreshKeyRows(false);
        EXPECT_TRUE(Focus(view.Edit(1, 0)));
        QGuiApplication::clipboard()->clear();
        EXPECT_TRUE(PasteShows(false)) << "nothing on the clipboard";
        QTest::keyClick(view.Edit(1, 0), Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(PasteShows(true)) << "the program's copy of port 1";
        return QGuiApplication::clipboard()->mimeData()->data(KeypanelMimeOf(0));
    }
    // The keypanel view shows port 6 and Ctrl+V in a key pastes what the
    // clipboard holds: port 1's first key (port 20) lands on port 6's.
    void PasteOnPortSix(int page)
    {
        CKeypanelView* view = View();
        ASSERT_NE(view, nullptr);
        view->SelectPort(6);
        view = View();
        ASSERT_TRUE(Focus(view->Edit(1, 3)));
        ASSERT_TRUE(PasteShows(true));
        QTest::keyClick(view->Edit(1, 3), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(doc.GetPortKeyAssn(6, 1, page, 0, 0), Port(20));
    }
    // Types the line key by key, the events run after each key as they do
    // while the operator types.
    static void TypeLine(QWidget* target, const QString& line)
    {
        for (const QChar c : line) {
            QTest::keyClick(target, c.toLatin1());
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
        }
    }
};

TEST_F(ClipboardCommandState, TypingAsksTheClipboardNothing)
{
    CKeypanelView* keypanel = OpenActive();
    ASSERT_NE(keypanel, nullptr);
    auto questions = std::make_shared<int>(0);
    auto* data = new CountingMimeData(questions, false);
    data->setData(KeypanelMimeOf(0), QByteArray(16, '\0'));
    data->setData(PartyLineMime(), QByteArray(16, '\0'));
    QGuiApplication::clipboard()->setMimeData(data);

    struct Place {
        const char* name;
        std::function<QWidget*()> open;
        QString line;
    };
    const Place places[] = {
        {"a key of the keypanel view",
         [&]() -> QWidget* {
             frame->OnCommand(kCmdKeypanels);
             CKeypanelView* view = View();
             return view ? view->Edit(1, 3) : nullptr;
         },
         QStringLiteral("PL05")},
        {"the party line list",
         [&]() -> QWidget* {
             frame->OnCommand(kCmdPartyLines);
             EXPECT_TRUE(PumpEventsUntil([&] { return !frame->IsViewSwitchDeferred(); }));
             auto* view = qobject_cast<CPartyLineView*>(frame->ActiveView());
             if (!view)
                 return nullptr;
             view->TheList()->SelectOnly(0);
             return view->TheList();
         },
         QStringLiteral("pl 12 party")},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        QWidget* target = place.open();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(Focus(target));
        ASSERT_TRUE(PasteShows(true)) << "the block on the clipboard can be pasted here";
        const int asked = *questions;
        TypeLine(target, place.line);
        EXPECT_TRUE(PasteShows(true));
        EXPECT_EQ(*questions, asked) << "an update asked the clipboard";
    }
}

TEST_F(ClipboardCommandState, PasteFollowsWhatTheClipboardHolds)
{
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    const QByteArray block = CopyPortOne(*view);
    ASSERT_FALSE(block.isEmpty());

    auto questions = std::make_shared<int>(0);
    // Another program's copy of the block, its owner silent at first or not.
    const auto putBlock = [&](bool silentAtFirst) {
        auto* data = new CountingMimeData(questions, silentAtFirst);
        data->setData(KeypanelMimeOf(0), block);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    struct Case {
        const char* name;
        std::function<void()> put;
        bool pasteable;
    };
    const Case cases[] = {
        {"plain text", [] { QGuiApplication::clipboard()->setText(QStringLiteral("N002")); }, false},
        {"another program's key block", [&] { putBlock(false); }, true},
        {"a key block whose owner gave no answer", [&] { putBlock(true); }, false},
        {"nothing", [] { QGuiApplication::clipboard()->clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        EXPECT_TRUE(PasteShows(c.pasteable));
        // The next key changes nothing of it, until the clipboard changes.
        TypeLine(view->Edit(1, 5), QStringLiteral("PL"));
        EXPECT_TRUE(PasteShows(c.pasteable));
        QTest::keyClick(view->Edit(1, 5), Qt::Key_Escape);
    }

    // Another program's block is pasted as the program's own is: Paste
    // reads it from the clipboard.
    putBlock(false);
    PasteOnPortSix(page);
}

// Another program that takes and drops the clipboard over and over, its
// owner silent, costs one question in all, once its run has settled: none
// while it goes on, when each question could hold the window up to Qt's
// time-out. Until then the clipboard holds nothing of ours.
TEST_F(ClipboardCommandState, ARunOfChangesByAnotherProgramIsAskedAboutOnceAfterIt)
{
    ASSERT_NE(OpenActive(), nullptr);
    auto questions = std::make_shared<int>(0);
    constexpr int kChanges = 40;
    for (int change = 0; change < kChanges; ++change) {
        if (change % 2 == 0) {
            auto* data = new CountingMimeData(questions, true);
            data->setData(KeypanelMimeOf(0), QByteArray(16, '\0'));
            QGuiApplication::clipboard()->setMimeData(data);
        } else {
            QGuiApplication::clipboard()->clear();
        }
        // Each change comes as its own event, with the program's own
        // events between them.
        QApplication::processEvents();
    }
    // The run ends on a block whose owner answers.
    auto* data = new CountingMimeData(questions, false);
    data->setData(KeypanelMimeOf(0), QByteArray(16, '\0'));
    QGuiApplication::clipboard()->setMimeData(data);
    QApplication::processEvents();
    EXPECT_EQ(*questions, 0) << "asked while the changes went on";
    EXPECT_FALSE(frame->IsCommandAvailable(kCmdPaste));

    EXPECT_TRUE(PasteShows(true)) << "the block the run left";
    EXPECT_EQ(*questions, 1);
}

// A text field's menu takes Paste from what the program knows of the
// clipboard, as the Edit menu does: opening it asks the clipboard's owner
// nothing. Its Paste, which the operator chose, reads the clipboard.
TEST_F(ClipboardCommandState, ATextFieldsMenuAsksTheClipboardNothing)
{
    ASSERT_NE(OpenActive(), nullptr);
    const ScopedValue<bool> allowTerminal(CurrentPreferences().advanced.AllowDebugTerminal, true);
    auto questions = std::make_shared<int>(0);
    auto* data = new CountingMimeData(questions, false);
    data->setText(QStringLiteral("12"));
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(PumpEventsUntil([&] { return *questions > 0; })) << "the change was never asked about";
    ASSERT_EQ(*questions, 1);

    // Right-clicks the field as the operator does; answers its menu's Paste
    // once the menu is up, enabled or not, and the questions asked by then.
    const auto openMenu = [&](QWidget& field, QWidget& clicked, int& askedBy) -> QAction* {
        field.setFocus();
        // Through the window, as the window system delivers the click.
        QWidget* window = clicked.window();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          clicked.mapTo(window, QPoint(4, 4)));
        EXPECT_TRUE(PumpEventsUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        askedBy = *questions;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("&Paste")))
                return action;
        return nullptr;
    };
    struct Place {
        const char* name;
        // Opens the place and runs the act on its field while it is up.
        std::function<void(const std::function<void(QWidget& field, QWidget& clicked)>&)> within;
    };
    const Place places[] = {
        {"the keypanel's port field",
         [&](const auto& act) {
             OperatorPress(Qt::Key_F2);
             CKeypanelView* view = View();
             ASSERT_NE(view, nullptr);
             view->PortEdit()->clear();
             act(*view->PortEdit(), *view->PortEdit());
         }},
        {"the alpha field of the search dialog",
         [&](const auto& act) {
             const ModalWatchScope search(WhenModal([&](QWidget* window) {
                 auto* dialog = qobject_cast<CDlgKeyAssnSelect*>(window);
                 ASSERT_NE(dialog, nullptr);
                 // The field takes an alpha once a kind is chosen.
                 ASSERT_TRUE(dialog->SelectCategory(0, ItemKind::Port));
                 QLineEdit* field = dialog->AlphaEdit(0);
                 ASSERT_TRUE(field && field->isEnabled());
                 field->clear();
                 act(*field, *field);
                 dialog->reject();
             }));
             OperatorPress(Qt::Key_F, Qt::ControlModifier);
             EXPECT_TRUE(search.Watch().Acted());
         }},
        {"the debug terminal",
         [&](const auto& act) {
             CIntercom::Current().SetCapability(66, true);
             frame->Mode().appMode = kAppModeOnline;
             OperatorPress(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
             CDebugEdit* terminal = CDebugEdit::Instance();
             ASSERT_NE(terminal, nullptr);
             ASSERT_TRUE(PumpEventsUntil([&] { return terminal->isVisible(); }));
             terminal->clear();
             act(*terminal, *terminal->viewport());
             frame->Mode().appMode = kAppModeFile;
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        bool acted = false;
        place.within([&](QWidget& field, QWidget& clicked) {
            acted = true;
            const int before = *questions;
            int askedBy = -1;
            QAction* paste = openMenu(field, clicked, askedBy);
            ASSERT_NE(paste, nullptr);
            EXPECT_EQ(askedBy, before) << "the menu asked the clipboard";
            EXPECT_TRUE(paste->isEnabled()) << "the clipboard holds text";
            paste->trigger();
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
            const auto* line = qobject_cast<QLineEdit*>(&field);
            const auto* text = qobject_cast<QPlainTextEdit*>(&field);
            EXPECT_EQ(line ? line->text() : text ? text->toPlainText() : QString(), QStringLiteral("12"));
        });
        EXPECT_TRUE(acted);
    }
}

// A list adds no clipboard key of its own: Ctrl+C or Ctrl+X in a list whose
// view has Copy grey leaves the key block the program copied, and Paste in
// the keypanel still pastes it.
TEST_F(ClipboardCommandState, CopyKeysInAListWhoseCopyIsGreyLeaveTheClipboard)
{
    CKeypanelView* view = OpenActive();
    ASSERT_NE(view, nullptr);
    const int page = view->Edit(1, 0)->setupPage;
    const QByteArray block = CopyPortOne(*view);
    ASSERT_FALSE(block.isEmpty());

    QTest::keyClick(view->Edit(1, 0), Qt::Key_F2, Qt::ShiftModifier); // Port Alphas
    ASSERT_TRUE(PumpEventsUntil([&] { return !frame->IsViewSwitchDeferred() && qobject_cast<CListView*>(frame->ActiveView()); }));
    auto* alphas = qobject_cast<CListView*>(frame->ActiveView());
    CZunListCtrl* list = alphas->GetListCtrl(alphas->CurrentListIndex());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Focus(list));
    EXPECT_FALSE(frame->IsCommandAvailable(kCmdCopy));
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_X}) {
        QTest::keyClick(list, key, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(KeypanelMimeOf(0)), block);
        EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
    }

    QTest::keyClick(list, Qt::Key_F2); // back to the keypanel
    PasteOnPortSix(page);
}
