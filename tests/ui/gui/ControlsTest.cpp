/*
 * Drives the custom controls with synthetic mouse and key events and checks the messages their
 * owners log, the colours and images they show and the values they keep. A test usually builds an
 * owner, creates the control as its child, acts on it, pumps the event queue and reads the log.
 * Some tests change process-wide settings, such as timer periods, the screen width or the current
 * intercom, and reset them before they end. The last part lays the control kinds out in four
 * states and saves a picture of them.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "../../shell/gui/ModalHelper.h"
#include "ControlTestSupport.h"
#include "Screenshot.h"
#include "platform/WindowMessages.h"
#include "icom/Intercom.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/DateTimeEdit.h"
#include "ui/gui/Dib.h"
#include "ui/gui/DlgProgress.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/Progress.h"
#include "ui/gui/ResourceComboBox.h"
#include "ui/gui/ScrollEdit.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunEdit.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunIPAddressCtrl.h"
#include "ui/gui/ZunODButton.h"
#include "ui/gui/ZunPropertySheet.h"
#include "ui/gui/ZunRadioButton.h"
#include "ui/gui/ZunSpinner.h"
#include "ui/gui/ZunStatic.h"

using namespace controltest;

namespace {

// Delivers the event directly to w before returning, even if the point lies outside it, which the
// drag-out checks need. The first button is the one that changed and the second set holds those
// still down: a drag move passes NoButton with LeftButton, a release passes LeftButton with
// NoButton.
void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// The point is relative to the widget. Messages that the control posts in reply are still queued
// on return, so callers pump before they read the log.
void Click(QWidget* w, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonPress, button, button, at, mods);
    Mouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, at, mods);
}

// Follows Qt's own sequence, in which the second press arrives as a double-click event: press,
// release, double-click, release.
void DoubleClick(QWidget* w, Qt::MouseButton button, QPoint at)
{
    Click(w, button, at);
    Mouse(w, QEvent::MouseButtonDblClick, button, button, at);
    Mouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, at);
}

// Counts beeps while alive.
void Activate(QWidget& w)
{
    w.show();
    w.activateWindow();
    // Focus events need an active window. A failed ASSERT leaves just this helper, and the calling
    // test goes on with the failure recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

// ---------------------------------------------------------------- buttons

TEST(ZunButtonFlags, ClickMessagesByFlags)
{
    struct Case {
        const char* name;
        uint32_t flags;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        uint32_t posted; // 0: nothing
        bool standardClick;
    };
    const Case cases[] = {
        {"default flags: a plain push button", ButtonMouse::Default, Qt::LeftButton, {}, 0, true},
        {"handled but untracked: nothing", ButtonMouse::LeftHandled, Qt::LeftButton, {}, 0, false},
        {"left tracked", ButtonMouse::LeftHandled | ButtonMouse::LeftTracked, Qt::LeftButton, Qt::ShiftModifier,
         CtlMsg::LeftClick, false},
        {"right tracked", ButtonMouse::RightHandled | ButtonMouse::RightTracked | ButtonMouse::Standard,
         Qt::RightButton, {}, CtlMsg::RightClick, false},
        {"right as left", ButtonMouse::RightAsLeft | ButtonMouse::LeftHandled | ButtonMouse::LeftTracked,
         Qt::RightButton, {}, CtlMsg::LeftClick, false},
        {"right as left, standard", ButtonMouse::RightAsLeft | ButtonMouse::Standard, Qt::RightButton, {}, 0, true},
        {"middle tracked", ButtonMouse::MiddleHandled | ButtonMouse::MiddleTracked, Qt::MiddleButton, {},
         CtlMsg::MiddleClick, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row so that the count of stamp cancels starts at 0.
        SwitchableAppState state;
        RecordingWindow owner;
        // The owner is the Qt parent and deletes the button at the end of the pass.
        auto* button = new CZunButton(QStringLiteral("Go"), &owner, 1200);
        button->setGeometry(10, 10, 80, 30);
        button->SetMouseFlags(c.flags);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        Click(button, c.button, QPoint(5, 6), c.mods);
        Pump();
        if (c.posted) {
            ASSERT_EQ(owner.log.messages.size(), 1u);
            const Received& r = owner.log.messages[0];
            EXPECT_EQ(r.msg, c.posted);
            // The message's first parameter carries the modifier keys held during the click;
            // without Shift it is 0.
            EXPECT_EQ(r.wParam, (c.mods & Qt::ShiftModifier) ? MouseKey::Shift : 0u);
            // The second parameter packs the click point in screen coordinates, so the local point
            // (5, 6) has to be mapped before comparing.
            const QPoint screen = button->mapToGlobal(QPoint(5, 6));
            EXPECT_EQ(PointX(r.lParam), screen.x());
            EXPECT_EQ(PointY(r.lParam), screen.y());
        } else {
            EXPECT_TRUE(owner.log.messages.empty());
        }
        // The table has no row with both a posted message and a standard click: a tracked button
        // reports to the owner instead of emitting clicked.
        EXPECT_EQ(clicked.count(), c.standardClick ? 1 : 0);
        // The conditional applies to the whole condition before it. One cancel is expected when
        // the click counts as a left one, so the two "right as left" rows expect 1, while the
        // plain right and the middle rows expect 0.
        EXPECT_EQ(state.stampCancels, c.button == Qt::LeftButton || c.flags & ButtonMouse::RightAsLeft ? 1 : 0);
    }
}

TEST(ZunButtonFlags, DoubleClicksTrackingAndKeys)
{
    RecordingWindow owner;
    auto* button = new CZunButton(QStringLiteral("Go"), &owner, 1200);
    button->setGeometry(10, 10, 80, 30);

    // Default flags: a left double-click is reported.
    DoubleClick(button, Qt::LeftButton, QPoint(4, 4));
    Pump();
    // The first half of the double-click was an ordinary click, yet no LeftClick is posted,
    // because the default flags do not track the left button.
    EXPECT_EQ(owner.log.Count(CtlMsg::LeftDoubleClick), 1);
    EXPECT_EQ(owner.log.Count(CtlMsg::LeftClick), 0);
    owner.log.Clear();

    // Released outside: no click; back inside before the release: pushed and clicked.
    button->SetMouseFlags(ButtonMouse::LeftHandled | ButtonMouse::LeftTracked);
    // The button is 80 wide, so x 200 is outside it and x 4 or 6 inside. The button stays up while
    // the pointer is outside, and the place of the release decides whether a click counts.
    Mouse(button, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(4, 4));
    EXPECT_TRUE(button->isDown());
    Mouse(button, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(200, 4));
    EXPECT_FALSE(button->isDown());
    Mouse(button, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(200, 4));
    Pump();
    EXPECT_TRUE(owner.log.messages.empty());
    Mouse(button, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(4, 4));
    Mouse(button, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(200, 4));
    Mouse(button, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(6, 6));
    EXPECT_TRUE(button->isDown());
    Mouse(button, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(6, 6));
    Pump();
    EXPECT_EQ(owner.log.Count(CtlMsg::LeftClick), 1);
    EXPECT_FALSE(button->isDown());
    owner.log.Clear();

    // Space: a left click, or a right click with Shift when the right button is handled.
    QTest::keyRelease(button, Qt::Key_Space);
    button->SetMouseFlags(ButtonMouse::RightHandled);
    // RightHandled alone is enough here: the key posts a RightClick although RightTracked is not
    // set.
    QTest::keyRelease(button, Qt::Key_Space, Qt::ShiftModifier);
    Pump();
    ASSERT_EQ(owner.log.messages.size(), 2u);
    EXPECT_EQ(owner.log.messages[0].msg, CtlMsg::LeftClick);
    EXPECT_EQ(owner.log.messages[0].wParam, 0u);
    EXPECT_EQ(owner.log.messages[1].msg, CtlMsg::RightClick);
    // A key has no mouse position, so the message reports the point (2, 2) inside the button.
    EXPECT_EQ(PointX(owner.log.messages[1].lParam), button->mapToGlobal(QPoint(2, 2)).x());
}

TEST(ZunButtonFlags, FocusCommitsTheOwnersEdit)
{
    RecordingWindow owner;
    auto* edit = new QLineEdit(&owner);
    auto* button = new CZunButton(QStringLiteral("Go"), &owner, 1200);
    button->move(0, 40);
    Activate(owner);
    edit->setFocus();
    // Activating the window and moving the focus may already have asked for a commit, so the log
    // starts afresh right before the step under test.
    owner.log.Clear();
    button->setFocus();
    Pump();
    EXPECT_EQ(owner.log.Count(Msg::CommitEdit), 1);
    EXPECT_FALSE(button->autoDefault());
}

TEST(ZunODButtonTest, PicturesAndMessages)
{
    RecordingWindow owner;
    auto* small = new CZunODButton(&owner, 1300);
    small->resize(36, 40);
    // Picture 0 leaves the choice to the button's size: 36 by 40 gets the small picture, 40 by 40
    // the default one. It is set again after the resize so that the choice is made for the new
    // size.
    small->SetBitmap(0);
    EXPECT_EQ(small->BitmapId(), kPictureSmall);
    EXPECT_EQ(small->PictureSize(), QSize(24, 17));
    small->resize(40, 40);
    small->SetBitmap(0);
    EXPECT_EQ(small->BitmapId(), kPictureDefault);
    EXPECT_EQ(small->PictureSize(), QSize(31, 28));

    Click(small, Qt::LeftButton, QPoint(3, 3));
    Pump();
    ASSERT_EQ(owner.log.messages.size(), 2u);
    // Both messages carry the button's own address and repeat the message number as the last
    // parameter, so an owner can tell which button sent them.
    EXPECT_EQ(owner.log.messages[0], (Received{CtlMsg::PictureDown, reinterpret_cast<uintptr_t>(small), CtlMsg::PictureDown}));
    EXPECT_EQ(owner.log.messages[1], (Received{CtlMsg::PictureUp, reinterpret_cast<uintptr_t>(small), CtlMsg::PictureUp}));

    small->SetLatched(true);
    DoubleClick(small, Qt::LeftButton, QPoint(3, 3));
    // Read without pumping: the latch is released while the double-click is being handled, not by
    // a posted message.
    EXPECT_FALSE(small->IsLatched());
}

TEST(ZunSpinnerTest, AutoRepeatWhileHeld)
{
    // Short periods keep the test quick, and the wide gap between 80 and 10 lets the first wait be
    // told from the later ones.
    CZunSpinner::SetRepeatPeriods(80, 10);
    RecordingWindow owner;
    auto* spinner = new CZunSpinner(&owner, 1400);
    spinner->setGeometry(10, 10, 30, 60);
    spinner->FitToArrows();
    // The control shrinks to 19 by 37, keeps its left edge and is centred on its old height: 10 +
    // 60 / 2 - 19 puts the top at 21.
    EXPECT_EQ(spinner->geometry(), QRect(10, 10 + 30 - 19, 19, 37));

    std::vector<qint64> at;
    QElapsedTimer clock;
    QObject::connect(spinner, &CZunSpinner::command, [&](int id) {
        EXPECT_EQ(id, 1400);
        // Records the time of each command; the first entry is the press itself, so at[1] is the
        // first repeat.
        at.push_back(clock.elapsed());
    });
    clock.start();
    // With a height of 37, y 30 lies in the lower half, hence the upper arrow is not active.
    Mouse(spinner, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 30));
    EXPECT_EQ(at.size(), 1u) << "one command at the press";
    EXPECT_FALSE(spinner->IsUpperActive());
    EXPECT_EQ(spinner->RepeatPeriodMs(), 80) << "the long period until the first repeat";
    // Runs the event loop until the first repeat has come; the timer cannot fire without it.
    QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 2, 10000);
    EXPECT_EQ(spinner->RepeatPeriodMs(), 10) << "the short period from the first repeat on";
    QTest::qWait(300);
    Mouse(spinner, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 30));
    const size_t held = at.size();
    // Four commands are the press, the first repeat and at least two short repeats, which leaves a
    // slow machine plenty of room in the 300 ms.
    ASSERT_GE(held, 4u) << "the first repeat after the long period, then short ones";
    // 70 instead of 80 leaves room for a timer that fires a little early.
    EXPECT_GE(at[1], 70);
    // Ten short periods, long enough for a timer that was still running to show.
    QTest::qWait(100);
    EXPECT_EQ(at.size(), held) << "nothing after the release";
    EXPECT_FALSE(spinner->IsRepeating());

    // The arrow keys press the matching half.
    QTest::keyPress(spinner, Qt::Key_Up);
    Pump();
    EXPECT_TRUE(spinner->IsUpperActive());
    EXPECT_TRUE(spinner->IsRepeating());
    QTest::keyRelease(spinner, Qt::Key_Up);
    Pump();
    EXPECT_FALSE(spinner->IsRepeating());
    // Replaces the test's short periods, which are static and would otherwise carry over to later
    // spinners.
    CZunSpinner::SetRepeatPeriods(0, 0);
}

// ---------------------------------------------------------------- edits

TEST(ZunEditTest, ColourPrecedenceAndSetters)
{
    SwitchableAppState state;
    RecordingWindow owner;
    auto* edit = new CZunEdit(&owner, 1500);
    const SystemColors system = CurrentSystemColors();
    // Reading the palette without painting first would give the colours of the previous state.
    auto background = [&] {
        edit->grab(); // paints, which applies the colours
        return ToColorRef(edit->palette().color(QPalette::Base));
    };
    EXPECT_EQ(background(), system.window);
    EXPECT_TRUE(edit->SetHighlighted(true));
    // The setters return whether the value changed, so setting the same value again gives false.
    EXPECT_FALSE(edit->SetHighlighted(true));
    EXPECT_EQ(background(), StateColor::Highlighted);
    // Earlier states are left on as new ones are added, so each check also proves precedence. From
    // weakest to strongest: highlighted, changed, locked, VIEW, read-only with its flag, selected.
    EXPECT_TRUE(edit->SetChanged(true));
    EXPECT_EQ(background(), StateColor::Changed);
    EXPECT_TRUE(edit->SetLocked(true));
    EXPECT_EQ(background(), StateColor::Locked);
    state.view = true;
    EXPECT_EQ(background(), StateColor::ViewState) << "VIEW beats locked and changed";
    edit->setReadOnly(true);
    EXPECT_EQ(background(), StateColor::ViewState) << "read-only shows only with its highlight flag";
    EXPECT_TRUE(edit->SetReadOnlyHighlight(true));
    EXPECT_EQ(background(), system.buttonFace);
    EXPECT_TRUE(edit->SetSelected(true));
    EXPECT_EQ(background(), system.highlight);
    EXPECT_EQ(ToColorRef(edit->palette().color(QPalette::Text)), StateText::SelectedHighlighted);

    // Marks colour the text on the state backgrounds; a mark kind needs a mark.
    CZunEdit marked;
    // Refused, and the kind stays false, as long as the edit carries no mark.
    EXPECT_FALSE(marked.SetMarkKind(true));
    EXPECT_FALSE(marked.GetMarkKind());
    EXPECT_TRUE(marked.SetMarked(true));
    EXPECT_EQ(marked.CurrentColors().text, StateText::NegativeMark);
    EXPECT_TRUE(marked.SetMarkKind(true));
    // The background is the VIEW colour because state.view is still on from the checks above.
    EXPECT_EQ(marked.CurrentColors(), (ColorPair{StateText::PositiveMark, StateColor::ViewState}));
}

TEST(ZunEditTest, FocusCommitsAndClickSelectsAll)
{
    RecordingWindow owner;
    auto* other = new QLineEdit(&owner);
    auto* edit = new CZunEdit(&owner, 1500);
    edit->setGeometry(0, 40, 200, 24);
    edit->setText(QStringLiteral("Studio 1"));
    Activate(owner);
    other->setFocus();
    owner.log.Clear();

    // A click that gives the focus: committed first, and the whole text stays selected.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(30, 12));
    // Read without pumping, so a commit that was merely posted would not be counted yet. The owner
    // has to store the old field before the new one is edited.
    EXPECT_EQ(owner.log.Count(Msg::CommitEdit), 1) << "sent, not posted";
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Studio 1"));

    // A drag after taking the focus keeps the dragged part.
    other->setFocus();
    edit->setFocus();
    const int charWidth = edit->fontMetrics().horizontalAdvance(QLatin1Char('S'));
    // The edit already has the focus at this press, so the rule that selects the whole text on a
    // focusing click must not apply.
    Mouse(edit, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(4, 12));
    Mouse(edit, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(4 + charWidth, 12));
    // Pointer positions are built from the width of one character, so the drag covers about three
    // characters in whatever font is in use.
    Mouse(edit, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(4 + 3 * charWidth, 12));
    Mouse(edit, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(4 + 3 * charWidth, 12));
    EXPECT_FALSE(edit->selectedText().isEmpty());
    EXPECT_NE(edit->selectedText(), QStringLiteral("Studio 1"));
}

TEST(ZunEditTest, AlphaCharacters)
{
    BeepCounter beeps;
    RecordingWindow owner;
    auto* edit = new CAlphaEdit(&owner, 1501);
    // The bar is tried once by key code and once as text; both attempts are refused with a beep,
    // which makes two.
    QTest::keyClick(edit, Qt::Key_Bar, Qt::NoModifier);
    QTest::keyClicks(edit, QStringLiteral("|"));
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(beeps.beeps, 2);
    QTest::keyClicks(edit, QStringLiteral("A_z"));
    EXPECT_EQ(edit->text(), QStringLiteral("A_z"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("A_"));
    // The edit remembers that its last key was a Backspace.
    EXPECT_TRUE(edit->LastKeyWasBackspace());
    // Lifting the restriction lets the same character through that was refused above.
    edit->SetRestricted(false);
    QTest::keyClicks(edit, QStringLiteral("|"));
    EXPECT_EQ(edit->text(), QStringLiteral("A_|"));

    // Enter and Escape go to the owner as key presses.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    Pump();
    // RecordingWindow is a plain window, so the two keys appear in its key log in the order typed.
    EXPECT_EQ(owner.log.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Escape}));

    // A locked alpha takes nothing, Backspace included.
    edit->SetLocked(true);
    QTest::keyClicks(edit, QStringLiteral("B"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("A_|"));
}

TEST(ZunEditTest, NumberModesAndMessages)
{
    BeepCounter beeps;
    RecordingDialog owner;
    auto* edit = new CNumEdit(&owner, 1502);
    // With this mode a typed "a" replaces the whole field, here "12", by "ANY". The word is left
    // selected, so the next character typed would replace it.
    edit->Modes().anyShortcut = true;
    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_EQ(owner.log.Count(Msg::CommitEdit), 2) << "a commit before each typed character";
    QTest::keyClicks(edit, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QStringLiteral("ANY"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ANY"));

    edit->clear();
    // Assigning a fresh set of modes clears the ANY shortcut, which would otherwise stay on for
    // the next checks.
    edit->Modes() = NumEditModes{};
    edit->Modes().dialling = true;
    edit->Modes().dottedDecimal = true;
    QTest::keyClicks(edit, QStringLiteral("1.#"));
    // With both modes on, dialling wins: "#" is accepted and the dot refused, although dotted
    // decimal would suggest otherwise. The one beep is for the dot.
    EXPECT_EQ(edit->text(), QStringLiteral("1#"));
    EXPECT_EQ(beeps.beeps, 1);

    // Enter and Escape commit and revert the field through the owner.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    Pump();
    ASSERT_NE(owner.log.Last(CtlMsg::FieldEnter), nullptr);
    // The message names the field by its control id, so one owner can serve several edits.
    EXPECT_EQ(owner.log.Last(CtlMsg::FieldEnter)->wParam, 1502u);
    ASSERT_NE(owner.log.Last(CtlMsg::FieldEscape), nullptr);
    EXPECT_EQ(owner.log.Last(CtlMsg::FieldEscape)->wParam, 1502u);
    EXPECT_TRUE(owner.log.keys.empty()) << "the dialog never sees them";

    // Locked: no typing, no Delete, no paste; the cursor still moves.
    edit->SetLocked(true);
    // A known starting point for the last check, where Right has to move the cursor from 0 to 1.
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("9"));
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("1#"));
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST(ZunEditTest, LockedNumberStillMovesOnWithTab)
{
    RecordingDialog owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* edit = new CNumEdit(&owner, 1502);
    auto* next = new QLineEdit(&owner);
    layout->addWidget(edit);
    layout->addWidget(next);
    Activate(owner);
    edit->setFocus();
    // A locked edit swallows typing, but it must let Tab through or the keyboard focus could not
    // leave the field.
    edit->SetLocked(true);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
}

TEST(ZunEditTest, DateAndTimeCharacters)
{
    BeepCounter beeps;
    RecordingDialog owner;
    // The last argument selects the character set: true makes a date field that takes "/" and
    // refuses ":", false a time field that does the opposite.
    auto* date = new CDateTimeEdit(&owner, 1503, true);
    QTest::keyClicks(date, QStringLiteral("24/05:31"));
    EXPECT_EQ(date->text(), QStringLiteral("24/0531"));
    auto* time = new CDateTimeEdit(&owner, 1504, false);
    QTest::keyClicks(time, QStringLiteral("12/30:00"));
    EXPECT_EQ(time->text(), QStringLiteral("1230:00"));
    // One beep from each field for its one refused character.
    EXPECT_EQ(beeps.beeps, 2);
    // The keypad's Enter counts as well as Return.
    QTest::keyClick(time, Qt::Key_Enter);
    Pump();
    ASSERT_NE(owner.log.Last(CtlMsg::FieldEnter), nullptr);
    EXPECT_EQ(owner.log.Last(CtlMsg::FieldEnter)->wParam, 1504u);
}

TEST(ZunEditTest, ScrollEditRequests)
{
    RecordingWindow owner;
    auto* other = new QLineEdit(&owner);
    auto* edit = new CScrollEdit(&owner, 1710);
    edit->setGeometry(0, 30, 300, 120);
    // Three lines fit into the 120 pixels, so the arrow keys below act on the cursor's line and
    // not on a scrolled view.
    edit->setPlainText(QStringLiteral("0000 00 01\n0010 10 11\n0020 20 21"));
    Activate(owner);
    other->setFocus();
    owner.log.Clear();
    edit->setFocus();
    Pump();
    EXPECT_EQ(owner.log.Count(Msg::CommitEdit), 0) << "the scroll edit asks no commit";

    // textCursor returns a copy, so a moved cursor takes effect only through setTextCursor.
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(0);
    edit->setTextCursor(cursor);
    QTest::keyClick(edit, Qt::Key_Down); // line 0 of 3: moves, no request
    QTest::keyClick(edit, Qt::Key_Down);
    Pump();
    EXPECT_EQ(owner.log.Count(CtlMsg::ScrollLineDown), 0);
    QTest::keyClick(edit, Qt::Key_Down); // the last line
    QTest::keyClick(edit, Qt::Key_PageUp);
    QTest::keyClick(edit, Qt::Key_PageDown);
    Pump();
    EXPECT_EQ(owner.log.Count(CtlMsg::ScrollLineDown), 1);
    EXPECT_EQ(owner.log.Count(CtlMsg::ScrollPageUp), 1);
    EXPECT_EQ(owner.log.Count(CtlMsg::ScrollPageDown), 1);
    EXPECT_EQ(owner.log.Last(CtlMsg::ScrollPageDown)->wParam, 1710u);
    // After both page keys the cursor is on the last line, where it was before them.
    EXPECT_EQ(edit->textCursor().blockNumber(), 2);
    cursor.setPosition(0);
    edit->setTextCursor(cursor);
    // The mirror image of the Down case: on the first line Up cannot move, so it asks the owner
    // instead.
    QTest::keyClick(edit, Qt::Key_Up);
    Pump();
    EXPECT_EQ(owner.log.Count(CtlMsg::ScrollLineUp), 1);
}

TEST(ZunStaticTest, StateColours)
{
    SwitchableAppState state;
    CZunStatic label(QStringLiteral("<b>not rich</b>"));
    // Plain text format keeps the tags as literal characters, so a name that contains markup is
    // shown as typed.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.CurrentColors().text, StateText::StaticDefault);
    label.SetForeColor(RgbRef(0, 0, 0));
    EXPECT_TRUE(label.SetViewTint(true));
    EXPECT_TRUE(label.SetLocked(true));
    EXPECT_EQ(label.CurrentColors().background, StateColor::Locked);
    // SERVER state gives the same background as VIEW and beats the locked colour, while the text
    // keeps the black set above.
    state.server = true;
    EXPECT_EQ(label.CurrentColors(), (ColorPair{RgbRef(0, 0, 0), StateColor::ViewState}));
}

TEST(ZunIPAddressTest, FieldsAndColours)
{
    SwitchableAppState state;
    CZunIPAddressCtrl ip;
    EXPECT_TRUE(ip.IsBlank());
    ip.SetAddress(0xC0A80A01);
    uint32_t address = 0;
    // The return value is the number of filled fields, not a success flag; the address comes back
    // through the argument.
    EXPECT_EQ(ip.GetAddress(address), 4);
    EXPECT_EQ(address, 0xC0A80A01u);
    // Field 3 is the lowest byte. Blanking it leaves three filled fields, and the blank counts as
    // zero in the address, so its last byte goes from 01 to 00.
    ip.Field(3)->clear();
    EXPECT_EQ(ip.GetAddress(address), 3);
    EXPECT_EQ(address, 0xC0A80A00u);
    EXPECT_TRUE(ip.SetChanged(true));
    EXPECT_EQ(ip.CurrentColors().background, StateColor::Changed);
    state.view = true;
    EXPECT_EQ(ip.CurrentColors().background, StateColor::ViewState);
    // Disabled comes before the changed and VIEW colours, which are both still set here.
    ip.setEnabled(false);
    EXPECT_EQ(ip.CurrentColors(), (ColorPair{CurrentSystemColors().buttonShadow, CurrentSystemColors().buttonFace}));
}

// ---------------------------------------------------------------- combo boxes

TEST(ZunComboBoxTest, EnterAndEscapeByOwner)
{
    // In a property page: the page commits or reverts the field; the sheet's
    // default button is not pressed.
    CZunPropertySheet sheet(5000, QStringLiteral("Sheet"));
    auto* page = new RecordingPage;
    auto* pageLayout = new QVBoxLayout(page);
    // The combo's direct parent is this frame, so the combo has to look past it to find the page
    // that should get the message.
    auto* frame = new QWidget(page); // a layout frame in between
    auto* frameLayout = new QVBoxLayout(frame);
    auto* combo = new CZunComboBox(frame, 1600);
    frameLayout->addWidget(combo);
    pageLayout->addWidget(frame);
    sheet.AddPage(page);
    combo->AddItem(QStringLiteral("One"), 1);
    QSignalSpy finished(&sheet, &QDialog::finished);
    QTest::keyClick(combo, Qt::Key_Return);
    QTest::keyClick(combo, Qt::Key_Escape);
    Pump();
    EXPECT_EQ(page->log.Count(CtlMsg::FieldEnter), 1);
    EXPECT_EQ(page->log.Last(CtlMsg::FieldEnter)->wParam, 1600u);
    EXPECT_EQ(page->log.Count(CtlMsg::FieldEscape), 1);
    // Had the key reached the sheet's default button, the sheet would have finished.
    EXPECT_EQ(finished.count(), 0);

    // In a dialog: OK and Cancel.
    RecordingDialog dialog;
    auto* inDialog = new CZunComboBox(&dialog, 1601);
    // Opens without blocking, so the test itself can press the keys; the key closes the dialog
    // before keyClick returns, and no pumping is needed.
    dialog.open();
    QTest::keyClick(inDialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), int(CommandId::Ok));
    EXPECT_FALSE(dialog.isVisible());
    // Return has closed the dialog, so it must be opened again for the Escape case.
    dialog.open();
    QTest::keyClick(inDialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), int(CommandId::Cancel));

    // In a view: nothing.
    RecordingWindow view;
    auto* inView = new CZunComboBox(&view, 1602);
    QTest::keyClick(inView, Qt::Key_Return);
    Pump();
    EXPECT_TRUE(view.log.messages.empty());
}

TEST(ZunComboBoxTest, ItemsAndColours)
{
    CZunComboBox combo;
    combo.AddItem(QStringLiteral("A"), 0x105);
    combo.AddItem(QStringLiteral("B"), 7);
    EXPECT_EQ(combo.FindItemByData(7), 1);
    // An unknown value gives 0, the same as a hit on the first entry, so a caller cannot tell the
    // two apart by the index.
    EXPECT_EQ(combo.FindItemByData(99), 0);
    // Compares the low byte only: 0x205 and 0x105 share 05, so the first entry matches.
    EXPECT_EQ(combo.FindItemByLowByte(0x205), 0);
    EXPECT_TRUE(combo.SetOwnerFlag(3));
    EXPECT_FALSE(combo.SetOwnerFlag(3));
    EXPECT_EQ(combo.GetPickOrder(), 1);
}

TEST(ResourceComboBoxTest, FillsByModeAndSelects)
{
    CIntercom& icom = CIntercom::Current();
    // CIntercom::Current() is shared, so the whole object is copied here and written back at the
    // end.
    const CIntercom saved = icom;
    for (int bit = 0; bit < kCapabilityCount; ++bit)
        icom.SetCapability(bit, false);
    // The list depends on the capabilities. Clearing them all and then setting just this one makes
    // it the same whatever ran before.
    icom.SetCapability(13, true);
    CResourceComboBox all(nullptr, 1700, ResourceComboMode::All);
    all.FillResourceTypes();
    EXPECT_EQ(all.itemText(0), QStringLiteral("Keypanels"));
    EXPECT_NE(all.findText(QStringLiteral("Descriptions")), -1);
    EXPECT_EQ(all.findText(QStringLiteral("Party Line Gains")), -1);
    all.SelectType(kResourceKindAlphas);
    EXPECT_EQ(all.currentText(), QStringLiteral("Alphas"));
    all.SelectType(38); // not listed: the first item
    EXPECT_EQ(all.currentIndex(), 0);

    CResourceComboBox descriptions(nullptr, 1701, ResourceComboMode::Descriptions);
    descriptions.FillResourceTypes();
    EXPECT_NE(descriptions.FindTypeIndex(33), 0);
    // The checks above are EXPECTs, which do not leave the test, so a failed one still gets here
    // and the shared intercom is restored.
    icom = saved;
}

// Prepares a list of five entries with the values 1 to 5 at the indexes 0 to 4. "Locked" at index
// 3 is restricted and "Echo" at index 4 is chosen, so a refused pick has an entry to fall back to.
class ListCombo : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout = new QVBoxLayout(&owner);
        combo = new CZunComboBoxEx;
        layout->addWidget(combo);
        combo->SubclassDlgItem(1800, nullptr, &owner);
        // The count is read before the entry is added, so the first one gets the value 1.
        // ResetContent drops these entries in the tests that fill the list themselves.
        for (const char* t : {"x-ray", "ABC", "abd", "Locked", "Echo"})
            combo->AddItem(combo->count() + 1, QString::fromLatin1(t));
        combo->SetItemGrayed(3, true);
        combo->SetCurSel(4);
    }
    void TearDown() override { CZunComboBoxEx::SetTypeAheadPeriod(0); }
    // Owns the layout and the combo as Qt children, so the two pointers below need no delete.
    RecordingDialog owner;
    QVBoxLayout* layout = nullptr;
    CZunComboBoxEx* combo = nullptr;
};

TEST_F(ListCombo, RestrictedPickIsRevertedAndSignalled)
{
    Activate(owner);
    QSignalSpy ok(combo, &CZunComboBoxEx::selEndOk);
    QSignalSpy cancel(combo, &CZunComboBoxEx::selEndCancel);
    QSignalSpy closeUp(combo, &CZunComboBoxEx::closeUp);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    // The rectangle is taken once the popup is open and laid out, and it is relative to the
    // viewport, which is why the click goes to the viewport and not to the view.
    const QRect row = view->visualRect(view->model()->index(3, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    Pump();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(combo->currentIndex(), 4) << "the previous entry stays chosen";
    // A refused pick ends as a cancel even though the user clicked an entry, and closeUp comes
    // once either way.
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(ok.count(), 0);
    EXPECT_EQ(closeUp.count(), 1);

    // A good entry is taken.
    combo->showPopup();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    Pump();
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->LastGoodSelection(), 1);
    EXPECT_EQ(ok.count(), 1);
    // Index 1 carries the value 2, since the values start at 1.
    EXPECT_EQ(combo->GetItemValue(combo->currentIndex()), 2);
}

TEST_F(ListCombo, TypeAheadResetsAfterItsPeriod)
{
    // The keys of one search must follow each other within 60 ms, and each 200 ms wait below is
    // long enough to end it.
    CZunComboBoxEx::SetTypeAheadPeriod(60);
    Activate(owner);
    combo->setFocus();
    // The first key goes to the closed combo and opens the list; from then on the list's view
    // takes the keys.
    QTest::keyClicks(combo->view()->isVisible() ? static_cast<QWidget*>(combo->view()) : combo, QStringLiteral("a"));
    ASSERT_TRUE(combo->view()->isVisible()) << "typing opens the list";
    QTest::keyClicks(combo->view(), QStringLiteral("b"));
    EXPECT_EQ(combo->SearchText(), QStringLiteral("ab"));
    EXPECT_EQ(combo->currentIndex(), 1) << "\"ABC\" comes before \"abd\"";
    // "abd" no longer fits "ABC", so the choice moves on from index 1 to index 2.
    QTest::keyClicks(combo->view(), QStringLiteral("d"));
    EXPECT_EQ(combo->currentIndex(), 2);
    QTest::keyClick(combo->view(), Qt::Key_Backspace);
    EXPECT_EQ(combo->SearchText(), QStringLiteral("ab"));

    QTest::qWait(200);
    EXPECT_TRUE(combo->SearchText().isEmpty());
    QTest::keyClicks(combo->view(), QStringLiteral("x"));
    EXPECT_EQ(combo->SearchText(), QStringLiteral("x")) << "a new search, not \"abx\"";
    EXPECT_EQ(combo->currentIndex(), 0);

    // Typing onto a restricted entry shows it, but closing returns to the last good one.
    QTest::qWait(200);
    QTest::keyClicks(combo->view(), QStringLiteral("lo"));
    // While the list is open a restricted entry can be the current one; only closing it takes the
    // choice back to "x-ray" at index 0.
    EXPECT_EQ(combo->currentIndex(), 3);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    Pump();
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(ListCombo, DeferredFillAndPendingEntries)
{
    combo->ResetContent();
    combo->BeginDeferredFill(4);
    // Index -1 appends, and the returned 0 is where the entry landed.
    EXPECT_EQ(combo->InsertItem(-1, 0, QStringLiteral("Port 2")), 0);
    combo->SetItemValue(0, 2);
    // Goes in front, which pushes "Port 2" to index 1. Its value 2 has to move along with it, as
    // GetItemValue(1) checks below.
    EXPECT_EQ(combo->InsertItem(0, 0, QStringLiteral("Port 1")), 0);
    combo->SetItemValue(0, 1);
    combo->SetItemValue(2, 99); // index = count: nothing
    // A pending entry is known to the combo but not yet listed, so the count stays at 2 until a
    // search by value asks for it.
    combo->AddPendingItem(7, QStringLiteral("Port 7"));
    EXPECT_EQ(combo->count(), 2);
    // This search puts the pending entry at the end of the list and returns its new index; the
    // count check after it sees the change from 2 to 3.
    EXPECT_EQ(combo->FindItemByValue(7), 2);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->FindItemByValue(7), 2) << "found in the list the second time";
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Port 7"));
    EXPECT_EQ(combo->GetItemValue(1), 2);
    EXPECT_EQ(combo->currentIndex(), -1) << "no entry chosen by the fill";

    // Mark-all with a restricted entry draws it restricted; in VIEW state a
    // marked entry gets the VIEW tint, not yellow.
    combo->SetMarkAll(true);
    combo->SetItemGrayed(0, true);
    QImage image(40, 10, QImage::Format_RGB32);
    {
        // The painter must end before the pixels are read and before a second painter opens on the
        // same image, hence the inner blocks.
        QPainter p(&image);
        combo->DrawItemContent(p, QRect(0, 0, 40, 10), 0, false);
    }
    // Pixel (1, 1) is close to the corner, where the background shows and not the text.
    EXPECT_EQ(ToColorRef(QColor(image.pixel(1, 1))), StateColor::Locked);
    // Created only now so that the first drawing above happens without VIEW state.
    SwitchableAppState state;
    state.view = true;
    {
        QPainter p(&image);
        // Entry 1 is marked through mark-all but not restricted, which leaves the VIEW tint as the
        // deciding colour.
        combo->DrawItemContent(p, QRect(0, 0, 40, 10), 1, false);
    }
    EXPECT_EQ(ToColorRef(QColor(image.pixel(1, 1))), StateColor::ViewState);
}

TEST_F(ListCombo, ListsADirectoryInReverseOrder)
{
    QTemporaryDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.log"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Drops the fixture's entries so that the indexes below count the file names alone. The filter
    // leaves out c.log, and the rest is listed in descending order.
    combo->ResetContent();
    EXPECT_EQ(combo->Dir(dir.path(), QStringLiteral("*.txt")), 0);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("b.txt"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("a.txt"));
}

// ---------------------------------------------------------------- check boxes and radio buttons

TEST(ZunCheckBoxTest, RefusesChangesInViewAndServerState)
{
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "SERVER" : "VIEW");
        // A new object per pass starts with both flags off, so just the state named in the trace
        // is on.
        SwitchableAppState state;
        RecordingWindow owner;
        auto* box = new CZunCheckBox(QStringLiteral("Latch"), &owner, 1900);
        box->setGeometry(0, 0, 120, 20);
        (server ? state.server : state.view) = true;
        Click(box, Qt::LeftButton, QPoint(5, 10));
        // The keyboard way in must be refused as well as the mouse.
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->GetCheck(), 0);
        EXPECT_FALSE(box->IsModified());
        EXPECT_EQ(box->BoxImage(), 9);
        // The refusal concerns the user only: code can still set the check in these states. The
        // image number goes from 9 to 10 with it.
        box->SetCheck(1);
        EXPECT_EQ(box->BoxImage(), 10);
        Pump();
        // The owner hears of a press even though the check did not change. The mouse click and the
        // Space press together give one report and one stamp cancel.
        EXPECT_EQ(owner.log.Count(CtlMsg::CheckBoxPress), 1);
        EXPECT_EQ(state.stampCancels, 1);
    }
}

TEST(ZunCheckBoxTest, ToggleModifiedAndReadOnly)
{
    SwitchableAppState state;
    RecordingWindow owner;
    auto* box = new CZunCheckBox(QStringLiteral("Latch"), &owner, 1900);
    box->setGeometry(0, 0, 120, 20);
    QSignalSpy clicked(box, &QAbstractButton::clicked);
    Click(box, Qt::LeftButton, QPoint(5, 10));
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_TRUE(box->IsModified());
    // Image 6 is the checked box in its modified look; the same checked box shows 8 once it is
    // read-only.
    EXPECT_EQ(box->BoxImage(), 6);
    EXPECT_EQ(clicked.count(), 1);
    // A release without a press on the box is ignored.
    Mouse(box, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 10));
    EXPECT_EQ(box->GetCheck(), 1);

    // Read-only: no change and the owner never hears a click.
    EXPECT_TRUE(box->SetReadOnly(true));
    Click(box, Qt::LeftButton, QPoint(5, 10));
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(box->BoxImage(), 8);

    // Without tracking the box never reports modified.
    CZunCheckBox untracked;
    untracked.SetTrackModified(false);
    // Returns false because nothing changed: with tracking off the flag cannot be turned on, by
    // code or by a click.
    EXPECT_FALSE(untracked.SetModified(true));
    untracked.resize(100, 20);
    Click(&untracked, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(untracked.GetCheck(), 1);
    EXPECT_FALSE(untracked.IsModified());

    // Highlighted and modified together.
    CZunCheckBox highlighted;
    highlighted.SetModified(true);
    highlighted.SetHighlighted(true);
    highlighted.SetCheck(1);
    EXPECT_EQ(highlighted.BoxImage(), 13);
}

TEST(ZunCheckBoxTest, BoxStripsByScreenWidth)
{
    // Overrides the screen width so that the choice of the strip does not depend on the machine
    // that runs the test.
    SetControlScreenWidth(1280);
    CZunCheckBox box(QStringLiteral("X"));
    box.resize(60, 14);
    box.SetCheck(1);
    const QImage shown = box.grab().toImage();
    // The image for the checked state begins at x 14 in the strip, which is why the comparison
    // below adds 14 to x there but not in the grabbed box.
    const QImage strip = ControlBitmap(kBoxStripSmall).toImage();
    // A box 14 pixels high on a wide screen: the 13-pixel images at y 0.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(shown.pixel(x, y), strip.pixel(14 + x, y)) << x << "," << y;
    SetControlScreenWidth(0);
}

TEST(ZunRadioButtonTest, KeepsOneOfItsGroupChecked)
{
    SwitchableAppState state;
    RecordingWindow owner;
    auto* a = new CZunRadioButton(QStringLiteral("A"), &owner, 2001);
    auto* b = new CZunRadioButton(QStringLiteral("B"), &owner, 2002);
    auto* c = new CZunRadioButton(QStringLiteral("C"), &owner, 2003);
    // Radio buttons are grouped by their order among the owner's children, and a child of another
    // kind ends the group. The label is what keeps "Other" apart from A, B and C.
    new QLabel(QStringLiteral("ends the group"), &owner);
    auto* other = new CZunRadioButton(QStringLiteral("Other"), &owner, 2004);
    for (auto* r : {a, b, c, other})
        r->resize(100, 20);
    a->SetCheck(1);
    other->SetCheck(1);
    b->SetCheck(1);
    // The sum proves that exactly one of the three is checked, which a look at b alone would not.
    EXPECT_EQ(a->GetCheck() + b->GetCheck() + c->GetCheck(), 1);
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(other->GetCheck(), 1) << "another group";

    // The only checked button cannot be unchecked.
    b->SetCheck(0);
    EXPECT_EQ(b->GetCheck(), 1);
    Click(b, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(b->GetCheck(), 1);

    Click(c, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(c->GetCheck(), 1);
    EXPECT_EQ(b->GetCheck(), 0);

    // VIEW state and read-only refuse the change.
    state.view = true;
    Click(a, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(a->GetCheck(), 0);
    // The same image numbers as for a check box in VIEW state: 9 unchecked, 10 checked.
    EXPECT_EQ(a->BoxImage(), 9);
    EXPECT_EQ(c->BoxImage(), 10);
    // Switched off so that the next refusal can come from the read-only flag alone.
    state.view = false;
    a->SetReadOnly(true);
    QSignalSpy clicked(a, &QAbstractButton::clicked);
    Click(a, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(clicked.count(), 0);

    // A double-click is reported unless read-only.
    DoubleClick(b, Qt::LeftButton, QPoint(3, 3));
    DoubleClick(a, Qt::LeftButton, QPoint(3, 3));
    Pump();
    EXPECT_EQ(owner.log.Count(CtlMsg::LeftDoubleClick), 1);
}

TEST(ZunRadioButtonTest, CheckOnFocusButNotInViewState)
{
    SwitchableAppState state;
    RecordingWindow owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* a = new CZunRadioButton(QStringLiteral("A"), &owner);
    auto* b = new CZunRadioButton(QStringLiteral("B"), &owner);
    layout->addWidget(a);
    layout->addWidget(b);
    a->SetCheck(1);
    b->checkOnFocus = true;
    // The window must be active, or setFocus would bring no focus event and the check on focus
    // could not happen.
    Activate(owner);
    state.view = true;
    b->setFocus();
    EXPECT_EQ(b->GetCheck(), 0);
    // Takes the focus away from b so that the next setFocus is a new focus change; on a widget
    // that already has the focus it would do nothing.
    a->setFocus();
    state.view = false;
    b->setFocus();
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(a->GetCheck(), 0);
}

// ---------------------------------------------------------------- icon grid

TEST(ZunBitmapMatrixTest, IconSizeAndRefreshTables)
{
    RecordingWindow owner;
    auto* settings = new CZBMSettings(&owner, 2200);
    settings->setGeometry(10, 10, 150, 24);
    // Call it after the geometry is set, because the size decides the strip and the cells: 150
    // pixels hold six cells of 25.
    settings->SetupGrid();
    EXPECT_EQ(settings->Grid().StripId(), kSettingsStrip16);
    EXPECT_EQ(settings->Grid().CellWidth(), 25);
    EXPECT_EQ(settings->geometry(), QRect(10, 10, 150, 23)) << "top-left kept, one pixel less high";
    settings->flags[1] = true; // tone
    settings->flags[7] = true; // active device
    // Writing to the flags alone changes no cell; the refresh turns them into icons.
    settings->RefreshCells();
    // Flags 1 and 7 fill the first two cells with icons 1 and 5, so an icon number is not simply
    // the flag's index. The third cell stays 0.
    EXPECT_EQ(settings->Cell(0, 0), 1);
    EXPECT_EQ(settings->Cell(0, 1), 5);
    EXPECT_EQ(settings->Cell(0, 2), 0);

    // The icons drawn are the strip's.
    const QImage shown = settings->grab().toImage();
    const QImage strip = settings->Strip().toImage();
    // Gives the pixel position of the second cell. Icon 5 begins at 5 * 16 = 80 in the strip, and
    // only opaque pixels are compared, since the others let the background through.
    const auto at = settings->Grid().CellPlacement(0, 1, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(strip.pixel(5 * 16 + x, y)) == 255) {
                ASSERT_EQ(shown.pixel(at.x + x, at.y + y), strip.pixel(5 * 16 + x, y));
            }

    auto* column = new CZBMSettings2(&owner);
    column->setGeometry(0, 0, 30, 180);
    column->SetupGrid();
    EXPECT_EQ(column->Grid().StripId(), kSettingsStrip24);
    // The 24-pixel icons are centred in the 30-pixel column: (30 - 24) / 2 = 3.
    EXPECT_EQ(column->Grid().XOffset(), 3);
    EXPECT_EQ(column->Grid().YOffset(), 0);

    auto* status = new CZBMStatus(&owner, 2202);
    status->setGeometry(0, 0, 100, 60);
    status->SetupGrid();
    // These cells are filled by the setup itself, before any flag is set.
    EXPECT_EQ(status->Cell(1, 0), 1);
    EXPECT_EQ(status->Cell(2, 0), 2);
    EXPECT_EQ(status->Cell(1, 3), 5);
    status->flags[2] = true;
    status->RefreshCells();
    EXPECT_EQ(status->Cell(0, 0), 8);
    EXPECT_EQ(status->Cell(0, 1), 0);
    // From here on the refresh leaves the cells alone. Flag 0 is set below to give it something it
    // could have drawn.
    status->SetAutomatic(false);
    status->SetCell(0, 0, 4);
    status->flags[0] = true;
    status->RefreshCells();
    EXPECT_EQ(status->Cell(0, 0), 4) << "an owner-set matrix keeps its cells";

    auto* single = new CZBMSingle(&owner);
    single->resize(20, 20);
    single->SetupGrid(4, false);
    EXPECT_EQ(single->onIcon, 4);
    EXPECT_EQ(single->Grid().StripId(), kStatusStrip16);
    // Setup with false only remembers icon 4 in onIcon; the cell itself holds 0.
    EXPECT_EQ(single->Cell(0, 0), 0);
}

// ---------------------------------------------------------------- progress

TEST(ProgressTest, SetPosRules)
{
    QWidget parent;
    parent.resize(300, 100);
    CProgress bar;
    bar.SetPos(1, 2); // not created: nothing
    EXPECT_EQ(bar.Percent(), 0);
    ASSERT_TRUE(bar.Create(10, RgbRef(0, 0, 255), &parent, 10, 202, 24, RgbRef(255, 255, 255)));
    // A bar has one window at a time, so a second Create is refused and the first window stays.
    EXPECT_FALSE(bar.Create(10, 0, &parent, 10, 202, 24, 0));
    ASSERT_NE(bar.Window(), nullptr);
    EXPECT_EQ(bar.Window()->parentWidget(), &parent);
    // A total of 0 is ignored, so there is no division by zero and the bar stays at 0.
    bar.SetPos(3, 0);
    EXPECT_EQ(bar.Percent(), 0);
    bar.SetPos(1, 4);
    EXPECT_EQ(bar.Percent(), 25);
    EXPECT_EQ(bar.PercentText(), QStringLiteral("25%"));
    // The usable width is 202 less one pixel of border on either side, so 25 percent of 200 fills
    // 50.
    EXPECT_EQ(bar.FilledWidth(), 50);
    bar.SetPos(1, 8);
    EXPECT_EQ(bar.Percent(), 25) << "never back";
    // 20 of 8 would be 250 percent and is held at 100.
    bar.SetPos(20, 8);
    EXPECT_EQ(bar.Percent(), 100);
    bar.SetPos(4, 8);
    EXPECT_EQ(bar.Percent(), 100);
    EXPECT_TRUE(bar.IsTextShown());
    // Going back needs a Clear first; without it the 12 percent below would be ignored.
    bar.Clear();
    bar.SetPos(1, 8);
    // 1 of 8 is 12.5 percent, and the fraction is cut off.
    EXPECT_EQ(bar.Percent(), 12);

    // The percentage is drawn in inverse colours over both parts.
    bar.SetPos(1, 2);
    const QImage image = bar.Window()->grab().toImage();
    // At 50 percent the filled part ends near x 100, so x 5 shows the bar colour and x 180 the
    // background. Both points keep clear of the centred text.
    EXPECT_EQ(QColor(image.pixel(5, 3)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(180, 3)), QColor(255, 255, 255));

    // Lower than a text line: no text.
    bar.Window()->resize(202, bar.Window()->fontMetrics().height() - 2);
    EXPECT_FALSE(bar.IsTextShown());

    // A window whose parent went first: the bar lets it go and ignores SetPos.
    CProgress orphan;
    {
        QWidget shortLived;
        // The window is a child of shortLived and is deleted with it at the end of the block, so
        // the bar must notice this and not keep a stale pointer.
        orphan.Create(0, 0, &shortLived, 0, 100, 20, 0);
    }
    EXPECT_EQ(orphan.Window(), nullptr);
    EXPECT_FALSE(orphan.IsCreated());
    orphan.SetPos(1, 2);
    EXPECT_EQ(orphan.Percent(), 0);
}

namespace {
// Plays the sending side for the progress dialog: changed is what the dialog is offered, queued is
// what it handed over, and linkOpen decides whether it may queue at all.
class FakeCards : public NetCardSender {
public:
    std::vector<int> ChangedCardSlots() const override { return changed; }
    bool CanQueue() const override { return linkOpen; }
    void QueueCard(int card) override { queued.push_back(card); }
    std::vector<int> changed;
    bool linkOpen = true;
    std::vector<int> queued;
};
} // namespace

TEST(DlgProgressTest, ClosesOnItsTickOnceEveryCardIsConfirmed)
{
    CDlgProgress::SetTickPeriod(30);
    FakeCards cards;
    cards.changed = {3, 5};
    CDlgProgress dialog(cards);
    dialog.SetTitle(QStringLiteral("Sending LUMO Changes"));
    dialog.SetMessage(QStringLiteral("Please wait while the changes to the LUMO card configurations are sent to the intercom..."));
    // Has to be scheduled before DoModal, which blocks until the dialog closes. 100 ms covers
    // several ticks of 30 ms, so the cards have been handed over by then.
    ActAfter(100, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible()) << "waits for the confirmations";
        // Slots count from 1 and cards from 0: slots 3 and 5 are queued as cards 2 and 4.
        EXPECT_EQ(cards.queued, (std::vector<int>{2, 4}));
        EXPECT_EQ(dialog.SentCount(), 2);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sending LUMO Changes"));
        // Each step message confirms one card. After the second, the confirmed count reaches the
        // sent count, and the next tick closes the dialog with Ok.
        PostToWidget(&dialog, Msg::ProgressStep, 0, 0);
        PostToWidget(&dialog, Msg::ProgressStep, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(), int(CommandId::Ok));
    EXPECT_EQ(dialog.ConfirmedCount(), 2);
    EXPECT_EQ(dialog.Bar().Percent(), 100);

    // Nothing changed: closes at its first tick.
    FakeCards none;
    CDlgProgress empty(none);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(empty.DoModal(), int(CommandId::Ok));

    // A closed link queues nothing and waits for Cancel.
    FakeCards closed;
    closed.changed = {1};
    closed.linkOpen = false;
    CDlgProgress waiting(closed);
    // With no confirmation to come, DoModal would not return on its own; the reject stands for the
    // user's Cancel.
    ActAfter(150, &waiting, [&] { waiting.reject(); });
    EXPECT_EQ(waiting.DoModal(), int(CommandId::Cancel));
    EXPECT_TRUE(closed.queued.empty());
    // The card is counted as sent although nothing was queued, which is why the dialog goes on
    // waiting for a confirmation.
    EXPECT_EQ(waiting.SentCount(), 1);
    CDlgProgress::SetTickPeriod(0);
}

TEST(DibTest, LoadPaletteAndDraw)
{
    CDib dib;
    QImage target(40, 40, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        QPainter p(&target);
        // Draw reports that there is no picture and must leave the target as it was, which the
        // pixel check after the block confirms.
        EXPECT_FALSE(dib.Draw(p)) << "nothing loaded";
    }
    EXPECT_EQ(target.pixel(5, 5), QColor(Qt::white).rgb());
    // An unknown picture id makes Load return false.
    EXPECT_FALSE(dib.Load(9999));
    ASSERT_TRUE(dib.Load(kPictureDefault));
    EXPECT_EQ(dib.Size(), QSize(31, 28));
    EXPECT_GT(dib.BitsPerPixel(), 8);
    EXPECT_EQ(dib.Palette().size(), size_t(CDib::kHalftoneEntries)) << "a true-colour picture gets the halftone palette";
    {
        QPainter p(&target);
        EXPECT_TRUE(dib.Draw(p));
    }
    // The centre of the 31 by 28 picture, chosen so that the drawing is sure to have covered it.
    EXPECT_NE(target.pixel(15, 14), QColor(Qt::white).rgb());

    // A palette picture keeps its own colours.
    QTemporaryDir dir;
    QImage indexed(4, 4, QImage::Format_Indexed8);
    // Two colours only, so the palette size checked below cannot be mistaken for the halftone
    // palette of the picture loaded before.
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    indexed.fill(1);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(indexed.save(path));
    ASSERT_TRUE(dib.LoadFile(path));
    std::array<uint32_t, 256> table{};
    // Returns the number of entries written; the array has room for the 256 an 8-bit picture can
    // have.
    EXPECT_EQ(dib.GetColorTable(table), 2);
    // Red is in the highest byte: 200, 100 and 50 are C8, 64 and 32.
    EXPECT_EQ(table[1], 0xC86432u);
    EXPECT_EQ(dib.Palette().size(), 2u);
}

// ---------------------------------------------------------------- the look of it all

namespace {

// One row per control kind, one column per state: normal, changed,
// read-only, VIEW.
class ShowcaseDialog : public CZunDialog {
public:
    ShowcaseDialog() : CZunDialog(990)
    {
        setWindowTitle(QStringLiteral("Controls"));
        auto* grid = new QGridLayout(this);
        grid->setHorizontalSpacing(14);
        const char* heads[] = {"Normal", "Changed", "Read-only", "VIEW state"};
        for (int c = 0; c < 4; ++c) {
            auto* head = new QLabel(QString::fromLatin1(heads[c]), this);
            QFont f = head->font();
            f.setBold(true);
            head->setFont(f);
            grid->addWidget(head, 0, c + 1);
        }
        // The order must match the order of the add calls in BuildColumn; nothing but the row
        // number ties a label to its control.
        const char* rows[] = {"Button",      "Picture button", "Spinner",   "Edit",       "Alpha",
                              "Number",      "Date",           "Scroll edit", "Static",   "IP address",
                              "Combo box",   "List combo",     "Check box", "Radio button", "Settings icons",
                              "Status icons", "Progress"};
        for (int r = 0; r < int(std::size(rows)); ++r)
            grid->addWidget(new QLabel(QString::fromLatin1(rows[r]), this), r + 1, 0);
        for (int c = 0; c < 4; ++c)
            BuildColumn(grid, c);
    }

    // The layout knows only the holder widgets, so the bar objects are kept here for as long as
    // the dialog lives.
    std::vector<std::unique_ptr<CProgress>> bars;
    // The number says which class to cast back to: 0 for CZBMSettings, 1 for CZBMStatus.
    std::vector<std::pair<QWidget*, int>> deferred; // matrices set up once laid out

private:
    // State 3 sets neither flag and so builds the same controls as state 0; its VIEW look comes
    // from the application state when the test grabs the dialog.
    void BuildColumn(QGridLayout* grid, int state)
    {
        const bool changed = state == 1;
        const bool readOnly = state == 2;
        int row = 1;
        // Puts each control in the next row. The column is one higher than the state because the
        // labels take column 0.
        auto add = [&](QWidget* w) { grid->addWidget(w, row++, state + 1, Qt::AlignLeft | Qt::AlignVCenter); };

        add(new CZunButton(QStringLiteral("Apply"), this));
        auto* od = new CZunODButton(this, 0, kPictureDefault);
        od->setFixedSize(40, 36);
        od->SetLatched(changed);
        add(od);
        auto* spinner = new CZunSpinner(this);
        spinner->setFixedSize(19, 37);
        // The spinner has no read-only mode here, so it is disabled in that column, as are the
        // address and the two combos.
        spinner->setEnabled(!readOnly);
        add(spinner);

        auto* edit = new CZunEdit(this);
        edit->setText(QStringLiteral("Studio A"));
        auto* alpha = new CAlphaEdit(this);
        alpha->setText(QStringLiteral("STDA"));
        auto* num = new CNumEdit(this);
        num->setText(QStringLiteral("128"));
        auto* date = new CDateTimeEdit(this);
        date->setText(QStringLiteral("24/05/31"));
        // The casts give the list one common element type; the base class has the setters that the
        // loop needs.
        for (CZunEdit* e : {edit, static_cast<CZunEdit*>(alpha), static_cast<CZunEdit*>(num),
                            static_cast<CZunEdit*>(date)}) {
            e->setFixedWidth(120);
            e->SetChanged(changed);
            e->setReadOnly(readOnly);
            // Read-only alone does not change the colour of an edit; this flag makes it visible.
            e->SetReadOnlyHighlight(readOnly);
            add(e);
        }
        auto* scroll = new CScrollEdit(this);
        scroll->setPlainText(QStringLiteral("0000  4D 45 52 4F\n0004  00 01 02 03"));
        scroll->setFixedSize(140, 46);
        scroll->SetChanged(changed);
        scroll->setReadOnly(readOnly);
        scroll->SetReadOnlyHighlight(readOnly);
        add(scroll);

        auto* label = new CZunStatic(QStringLiteral("Port 12"), this);
        label->SetForeColor(RgbRef(0, 0, 0));
        label->SetBackgroundMode(true);
        label->SetViewTint(true);
        label->SetHighlighted(changed);
        label->SetLocked(readOnly);
        label->setFixedWidth(120);
        add(label);

        auto* ip = new CZunIPAddressCtrl(this);
        ip->SetAddress(0xC0A80A15);
        ip->SetChanged(changed);
        ip->setEnabled(!readOnly);
        add(ip);

        auto* combo = new CZunComboBox(this);
        combo->AddItem(QStringLiteral("9600 baud"), 1);
        combo->AddItem(QStringLiteral("38400 baud"), 2);
        combo->setCurrentIndex(1);
        combo->setFixedWidth(130);
        combo->SetColorFlags(changed ? ComboColor::Highlight : 0);
        combo->setEnabled(!readOnly);
        add(combo);

        auto* list = new CZunComboBoxEx(this);
        list->AddItem(1, QStringLiteral("IFB 1"));
        list->AddItem(2, QStringLiteral("IFB 2"), changed ? EntryFlag::Marked : 0);
        list->SetCurSel(1);
        list->setFixedWidth(130);
        list->setEnabled(!readOnly);
        add(list);

        auto* check = new CZunCheckBox(QStringLiteral("Latch disable"), this);
        check->SetCheck(1);
        check->SetModified(changed);
        check->SetReadOnly(readOnly);
        add(check);
        // The pair needs a parent of its own to fit into one grid cell, and it also keeps each
        // column's buttons in a group of their own.
        auto* radioBox = new QWidget(this);
        auto* radios = new QHBoxLayout(radioBox);
        radios->setContentsMargins(0, 0, 0, 0);
        auto* on = new CZunRadioButton(QStringLiteral("Local"), radioBox);
        auto* off = new CZunRadioButton(QStringLiteral("Trunk"), radioBox);
        radios->addWidget(on);
        radios->addWidget(off);
        on->SetCheck(1);
        on->SetReadOnly(readOnly);
        off->SetReadOnly(readOnly);
        add(radioBox);

        auto* settings = new CZBMSettings(this);
        settings->setFixedSize(150, 24);
        settings->flags = {false, true, true, false, false, true, changed, false, false, true};
        // Queued with its kind for the test, which calls SetupGrid once the dialog has been shown.
        deferred.push_back({settings, 0});
        add(settings);
        auto* status = new CZBMStatus(this);
        status->setFixedSize(100, 60);
        status->flags = {true, changed, true, false};
        deferred.push_back({status, 1});
        add(status);

        auto* holder = new QWidget(this);
        holder->setFixedSize(150, 22);
        auto bar = std::make_unique<CProgress>();
        const SystemColors system = CurrentSystemColors();
        bar->Create(0, system.highlight, holder, 0, 150, 22, system.window);
        // The columns show 1 to 4 fifths: 20, 40, 60 and 80 percent.
        bar->SetPos(uint64_t(state + 1), 5);
        bars.push_back(std::move(bar));
        add(holder);
    }
};

} // namespace

TEST(ControlsShowcase, NormalChangedReadOnlyAndView)
{
    SwitchableAppState state;
    ShowcaseDialog dialog;
    dialog.show();
    // Lets the layout give the matrices their final places before SetupGrid reads their sizes.
    QApplication::processEvents();
    for (auto& [w, kind] : dialog.deferred) {
        if (kind == 0) {
            auto* s = static_cast<CZBMSettings*>(w);
            s->SetupGrid();
            s->RefreshCells();
        } else {
            auto* s = static_cast<CZBMStatus*>(w);
            s->SetupGrid();
            s->RefreshCells();
            // Set by hand after the refresh, which fills cells from the flags, so that these two
            // icons appear in the picture too.
            s->SetCell(1, 1, 11 + 3);
            s->SetCell(2, 2, 27 + 10);
        }
    }
    QApplication::processEvents();

    // The VIEW column is drawn with the application in VIEW state.
    auto* grid = static_cast<QGridLayout*>(dialog.layout());
    // Column 4 is state 3. The rectangle runs from its heading down to its last row.
    const QRect viewColumn = grid->cellRect(0, 4).united(grid->cellRect(grid->rowCount() - 1, 4));
    // The dialog is grabbed twice, once in each application state. The application state affects
    // all columns at once, so the VIEW column has to be cut from the second picture.
    const QImage normal = dialog.grab().toImage();
    state.view = true;
    dialog.update();
    const QImage view = dialog.grab().toImage();
    QImage composite = normal;
    {
        QPainter p(&composite);
        const qreal dpr = normal.devicePixelRatio();
        // The cell rectangle is in logical pixels and the image in device pixels, so the left edge
        // is scaled. The strip starts 4 pixels further left and reaches the right border: a column
        // at 600 in an image 1000 wide gives x 596 and width 404.
        const QRect src(QPoint(int(viewColumn.left() * dpr) - 4, 0),
                        QSize(composite.width() - int(viewColumn.left() * dpr) + 4, composite.height()));
        // Source and target position are the same, so the VIEW column lands exactly over its
        // normal version.
        p.drawImage(src.topLeft(), view, src);
    }
    QLabel shot;
    shot.setPixmap(QPixmap::fromImage(composite));
    shot.resize(composite.size());
    const QString path = SaveScreenshot(shot, QStringLiteral("controls_states"));
    EXPECT_TRUE(QFile::exists(path));
}
