/*
 * Tests the dialog and form view base classes on live Qt widgets, with small fakes in place of the
 * application around them. Dialogs are opened, moved and closed to see where they reappear, how
 * they answer messages and keys, and which help ids they ask for. The fake view gets edit messages
 * through a message target, works against the application's real clipboard, and records what the
 * base class calls on it. Remembered places, the help service, the state source and the clipboard
 * are shared by the whole process, so fixtures and fakes reset or restore what they touch. The
 * tests need a QApplication and a primary screen.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "../../shell/gui/ModalHelper.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "ui/AppState.h"
#include "ui/Context.h"
#include "ui/Help.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

// Takes the help service's place while it lives and puts the previous one back when destroyed.
// Several of these must therefore end in reverse order of creation, or a dead one would be
// reinstalled. Requests are kept in call order, so tests can check both the count and the latest
// entry.
class RecordingHelp : public HelpService {
public:
    RecordingHelp() { m_previous = SetHelpService(this); }
    ~RecordingHelp() override { SetHelpService(m_previous); }
    void ShowHelp(uint32_t id, HelpCommand command) override { shown.push_back({id, command}); }
    void SetFrameHelpId(uint32_t id) override { frameIds.push_back(id); }
    struct Shown {
        uint32_t id;
        HelpCommand command;
    };
    std::vector<Shown> shown;
    std::vector<uint32_t> frameIds;

private:
    HelpService* m_previous = nullptr;
};

// Installed and restored in the same way as RecordingHelp. The two flags are public so that a test
// can switch state between two messages to the same view.
class FakeAppState : public AppStateSource {
public:
    FakeAppState() { m_previous = SetAppStateSource(this); }
    ~FakeAppState() override { SetAppStateSource(m_previous); }
    bool IsViewState() const override { return view; }
    bool IsServerState() const override { return server; }
    void CancelAssignmentStamp() override { ++stampCancels; }
    bool view = false;
    bool server = false;
    int stampCancels = 0;

private:
    AppStateSource* m_previous = nullptr;
};

// A dialog with one button and one edit, a fixed size and a private message.
class TestDialog : public CZunDialog {
public:
    explicit TestDialog(uint16_t id) : CZunDialog(id)
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("Go"), this);
        SetControlId(edit, 1001);
        SetControlId(button, 1002);
        layout->addWidget(edit);
        // The stretch keeps the middle of the 300 by 200 body free of controls, where the drag
        // test presses at (150, 100).
        layout->addStretch(1);
        layout->addWidget(button);
        setFixedSize(300, 200);
    }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t) override
    {
        // Doubling shows that wParam came in and the answer went back out: 21 must return as 42.
        // Other messages answer 0.
        return msg == Msg::CommitEdit ? intptr_t(wParam) * 2 : 0;
    }
    QLineEdit* edit;
    QPushButton* button;
};

// A dialog that sets its title as it opens, as the dialogs whose title
// names an item do.
class TitledDialog : public CZunDialog {
public:
    TitledDialog(uint16_t id, const QString& title) : CZunDialog(id), m_title(title)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Text"), this));
    }

protected:
    void OnInitDialog() override
    {
        // The title is set after the base's own initialisation, so a width fitted to the title
        // during that call would be fitted to the old one.
        CZunDialog::OnInitDialog();
        setWindowTitle(m_title);
    }

private:
    QString m_title;
};

// Delivers the event synchronously and straight to target, without a hit test, so the caller
// decides which widget gets it. The global point is worked out from where target stands at the
// time of the call. The buttons argument is what is held after the event, hence none for a
// release.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    const QPoint global = target->mapToGlobal(local);
    QMouseEvent e(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Drags window by a press at local point of target, moving by delta.
void Drag(QWidget* target, const QPoint& local, const QPoint& delta)
{
    SendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton);
    SendMouse(target, QEvent::MouseMove, local + delta, Qt::LeftButton);
    // If the move has already shifted the window, this same local point now maps to a global point
    // one more delta away. The expected positions hold only if the release itself moves nothing.
    SendMouse(target, QEvent::MouseButtonRelease, local + delta, Qt::NoButton);
}

class DialogPositions : public ::testing::Test {
protected:
    // Both settings are static and outlast any dialog. TearDown runs the same reset, so neither a
    // recorded place nor a switch left off reaches a later test.
    void SetUp() override
    {
        CZunDialog::ForgetAllPositions();
        CZunDialog::SetRememberPositions(true);
    }
    void TearDown() override { SetUp(); }
    static QPoint ScreenCentre() { return QGuiApplication::primaryScreen()->availableGeometry().center(); }
    // Opens a dialog of id, optionally moves it to moveTo, closes it; answers where it opened.
    static QRect OpenAndClose(uint16_t id, std::optional<QPoint> moveTo = std::nullopt)
    {
        TestDialog dialog(id);
        dialog.open();
        // Read before the optional move, so the answer is where the dialog chose to open. The
        // dialog is destroyed on return; only the static record can carry its place to the next
        // call.
        const QRect opened = dialog.frameGeometry();
        if (moveTo)
            dialog.move(*moveTo);
        dialog.done(AnswerOk);
        return opened;
    }
};

TEST_F(DialogPositions, RememberedPerIdForTheRun)
{
    const QRect first = OpenAndClose(900, QPoint(40, 50));
    // Rounding in the centre of a rectangle can cost a pixel in each direction, hence a tolerance
    // of 2 for the sum of both.
    EXPECT_LE((first.center() - ScreenCentre()).manhattanLength(), 2) << "first showing is centred";
    EXPECT_EQ(OpenAndClose(900).topLeft(), QPoint(40, 50)) << "reopened where it was closed";
    EXPECT_LE((OpenAndClose(901).center() - ScreenCentre()).manhattanLength(), 2) << "another id is centred";

    // Two dialogs of one id share one record: the one closed last wins.
    {
        TestDialog a(902), b(902);
        a.open();
        b.open();
        a.move(10, 10);
        b.move(70, 80);
        a.done(AnswerOk);
        b.done(AnswerOk);
    }
    EXPECT_EQ(OpenAndClose(902).topLeft(), QPoint(70, 80));

    CZunDialog::ForgetAllPositions();
    EXPECT_LE((OpenAndClose(900).center() - ScreenCentre()).manhattanLength(), 2);

    OpenAndClose(903, QPoint(5, 6));
    CZunDialog::SetRememberPositions(false);
    // Closing at (100, 100) with the switch off gives the last check something to catch: had it
    // been recorded, it would replace (5, 6).
    EXPECT_LE((OpenAndClose(903, QPoint(100, 100)).center() - ScreenCentre()).manhattanLength(), 2)
        << "with the switch off it opens centred";
    CZunDialog::SetRememberPositions(true);
    EXPECT_EQ(OpenAndClose(903).topLeft(), QPoint(5, 6)) << "and nothing was recorded meanwhile";
}

// Closed at the screen's right edge and opened again with a longer title,
// the dialog grows for its title and is moved back onto the screen whole.
TEST_F(DialogPositions, WidenedAtItsRememberedPlaceItStaysOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    int firstWidth = 0;
    {
        TitledDialog dialog(906, QStringLiteral("Port 1"));
        dialog.open();
        firstWidth = dialog.width();
        // QRect's right() is the last column inside, so one is added before taking off the width.
        // On an area of columns 0 to 799, a frame 200 wide goes to x 600 and ends at 799.
        dialog.move(area.right() + 1 - dialog.frameGeometry().width(), area.top() + 40);
        ASSERT_TRUE(area.contains(dialog.frameGeometry()));
        dialog.done(AnswerOk);
    }
    // The same id picks up the place recorded above, where a wider frame would overrun the right
    // edge.
    TitledDialog dialog(906, QStringLiteral("IFB Output Bus Warning:  Port Number 001   N001"));
    dialog.open();
    EXPECT_GT(dialog.width(), firstWidth) << "the dialog did not grow for its title";
    EXPECT_GE(dialog.width(), TitleBarWidth(dialog));
    EXPECT_TRUE(area.contains(dialog.frameGeometry()))
        << "at (" << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << ") "
        << dialog.frameGeometry().width() << " wide, beyond the screen's " << area.right() + 1;
    // With the right edge held, the extra width has to go to the left: a frame grown from 200 to
    // 300 would move from x 600 to 500.
    EXPECT_EQ(dialog.frameGeometry().right(), area.right()) << "it stays at the edge it was closed at";
    EXPECT_EQ(dialog.frameGeometry().top(), area.top() + 40);
    dialog.done(AnswerOk);
}

TEST_F(DialogPositions, PrintDialogRemembersItsPlace)
{
    // The fixture resets through CZunDialog, so this class's own call is made here and again at
    // the end.
    CZunPrintDialog::ForgetAllPositions();
    QPrinter printer;
    {
        CZunPrintDialog dialog(&printer);
        dialog.open();
        dialog.move(33, 44);
        // A rejected dialog must record its place as well, not just an accepted one.
        dialog.done(QDialog::Rejected);
    }
    CZunPrintDialog dialog(&printer);
    dialog.open();
    EXPECT_EQ(dialog.pos(), QPoint(33, 44));
    // Dragging by an empty part of the body moves it too.
    Drag(&dialog, QPoint(2, 2), QPoint(15, 25));
    // The remembered (33, 44) plus the drag of (15, 25).
    EXPECT_EQ(dialog.pos(), QPoint(48, 69));
    dialog.done(QDialog::Rejected);
    CZunPrintDialog::ForgetAllPositions();
}

TEST_F(DialogPositions, DraggedByItsBodyNotByItsControls)
{
    TestDialog dialog(904);
    dialog.open();
    dialog.move(100, 100);
    Drag(&dialog, QPoint(150, 100), QPoint(30, -20));
    // From (100, 100) by (30, -20).
    EXPECT_EQ(dialog.pos(), QPoint(130, 80));
    Drag(dialog.button, QPoint(5, 5), QPoint(30, 30));
    EXPECT_EQ(dialog.pos(), QPoint(130, 80)) << "a press on a button is the button's";
    // A click, even one whose mouse shook a little, moves nothing, and the
    // mouse moved after it takes no window along.
    Drag(&dialog, QPoint(150, 100), QPoint(1, -1));
    // No button is held and the point is 40 pixels from the press in both directions, far beyond a
    // shaken click. A drag still active after the release would show here.
    SendMouse(&dialog, QEvent::MouseMove, QPoint(190, 140), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(130, 80)) << "a click is no move";
    dialog.done(AnswerCancel);
}

TEST(ZunDialog, FontSizeResultsMessagesAndHelp)
{
    TestDialog dialog(905);
    // Taken before any size is set, to compare with after the reset to 0.
    const int own = dialog.font().pointSize();
    for (int refused : {8, 15, -1, 100}) {
        // Each pass starts again from 12, so a size wrongly accepted in one pass cannot affect the
        // next.
        dialog.SetFontPointSize(12);
        dialog.SetFontPointSize(refused);
        EXPECT_EQ(dialog.GetFontPointSize(), 12) << refused;
    }
    dialog.open();
    EXPECT_EQ(dialog.font().pointSize(), 12);
    dialog.done(AnswerOk);
    EXPECT_EQ(dialog.result(), AnswerOk);
    // Unlike the refused sizes, 0 is accepted and drops the chosen size; the font is checked once
    // the dialog has been opened again.
    dialog.SetFontPointSize(0);
    dialog.open();
    EXPECT_EQ(dialog.font().pointSize(), own) << "0 gives the dialog its own size back";

    WidgetMessageTarget target(&dialog);
    EXPECT_EQ(target.Send(Msg::CommitEdit, 21, 0), 42);

    RecordingHelp help;
    // The event goes to the button, not the dialog, so the request must find its way from a
    // control to the dialog's help.
    QHelpEvent onButton(QEvent::WhatsThis, QPoint(3, 3), dialog.button->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(dialog.button, &onButton);
    ASSERT_EQ(help.shown.size(), 1u);
    // The dialog id with 0x4000 set fills the high half and the control id the low half: 905 is
    // 0x389, 1002 is 0x3EA, giving 0x438903EA.
    EXPECT_EQ(help.shown[0].id, ((905u | 0x4000u) << 16) | 1002u);
    EXPECT_EQ(help.shown[0].command, HelpCommand::Popup);

    dialog.edit->setFocus();
    // The key is sent to the dialog itself, so the 1001 expected below can come only from the
    // control holding the focus.
    QTest::keyClick(&dialog, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_EQ(help.shown.size(), 2u);
    EXPECT_EQ(help.shown[1].id, ((905u | 0x4000u) << 16) | 1001u);
    QTest::keyClick(&dialog, Qt::Key_F1);
    ASSERT_EQ(help.shown.size(), 3u);
    // Plain F1 asks for the dialog's topic whatever has the focus: 0x389 with 0x20000 set is
    // 0x20389.
    EXPECT_EQ(help.shown[2].id, 905u | 0x20000u);
    EXPECT_EQ(help.shown[2].command, HelpCommand::Topic);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), AnswerCancel);
}

constexpr int kFormatA = 0xC101;
constexpr int kFormatB = 0xC102;

// A view offering two formats; sizes, copy results and paste permissions are set per test.
class FakeView : public CZunFormView {
public:
    FakeView() : CZunFormView(239)
    {
        label = new QLabel(QStringLiteral("Name"), this);
        // The layout test expects no help for a control with this id.
        SetControlId(label, 0xFFFF);
        edit = new QLineEdit(this);
        SetControlId(edit, 1020);
        // Placed by hand, without a layout, so that the help test can aim at the centre of each
        // control and at the bare area beside them.
        label->setGeometry(0, 0, 50, 20);
        edit->setGeometry(60, 0, 80, 20);
    }
    bool CanCut() override { return canCut; }
    bool CanPasteSpecial(int index) override { return index == 1 && canPasteSpecial; }
    void DeleteSelectionAfterCut() override { ++deletes; }
    bool PasteSpecial(int index) override
    {
        pastedSpecial.push_back(index);
        return true;
    }
    bool PasteFromClipboard(int index, std::span<const uint8_t> data) override
    {
        // The span does not own its bytes, so they are copied to be compared after the call.
        pasted.push_back({index, std::vector<uint8_t>(data.begin(), data.end())});
        return true;
    }
    int CopyToBuffer(int index, std::span<uint8_t> buffer) override
    {
        // A failure answers 0 and leaves the buffer untouched, even though GetCopyDataSize
        // announced bytes for this index.
        if (!copyOk[size_t(index)])
            return 0;
        // The bytes tell the formats apart: index 0 gives 0x10, 0x11 and so on, index 1 gives
        // 0x20, 0x21.
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = uint8_t(0x10 * (index + 1) + i);
        return 1;
    }
    int GetClipboardFormat(int index) override
    {
        // 0 means there is no format at this index. The sizes and copyOk arrays have two entries
        // and are read unchecked, so higher indexes must not reach them.
        return index == 0 ? kFormatA : index == 1 ? kFormatB : 0;
    }
    size_t GetCopyDataSize(int index) override { return sizes[size_t(index)]; }
    int RecalcLayout(int pw, int ph, int w, int h, int state) override
    {
        layouts.push_back({pw, ph, w, h, state});
        // A different state on each call lets a test see that the answer is handed back in the
        // next call.
        return state + 1;
    }
    void OnUpdate(int hint, int hintObject) override { updates.push_back({hint, hintObject}); }
    void FocusMainControl() override {}
    CContext* GetViewContext() override { return &context; }

    bool canCut = true;
    bool canPasteSpecial = false;
    // Bytes offered by each format; 0 stands for nothing selected.
    std::array<size_t, 2> sizes{0, 0};
    std::array<bool, 2> copyOk{true, true};
    int deletes = 0;
    std::vector<int> pastedSpecial;
    std::vector<std::pair<int, std::vector<uint8_t>>> pasted;
    // One entry per call: previous width and height, new width and height, state.
    std::vector<std::array<int, 5>> layouts;
    std::vector<std::pair<int, int>> updates;
    CContext context;
    QLabel* label;
    QLineEdit* edit;
};

class FormViewClipboard : public ::testing::Test {
protected:
    // Overwrites what an earlier test left behind, and lets a test notice whether a copy touched
    // the clipboard at all.
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("sentinel")); }
    // A wParam of 0 asks whether the command is available; 1 carries it out.
    intptr_t Send(uint32_t msg, uintptr_t wParam) { return target.Send(msg, wParam, 0); }
    static bool ClipboardHas(int format)
    {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        return mime && mime->hasFormat(ClipboardFormatMimeType(format));
    }
    static QByteArray ClipboardData(int format)
    {
        // Call this only after ClipboardHas has answered true, since the mime pointer is not
        // checked here.
        return QGuiApplication::clipboard()->mimeData()->data(ClipboardFormatMimeType(format));
    }

    // The order matters: the state source is installed before the view exists and removed after
    // it, and the target is built last because it points to the view.
    FakeAppState state;
    FakeView view;
    WidgetMessageTarget target{&view};
};

TEST_F(FormViewClipboard, CopyWithNothingSelectedIsOfferedButPutsNothing)
{
    EXPECT_EQ(Send(Msg::Copy, 0), 1) << "the copy query only asks whether the view has formats";
    EXPECT_EQ(Send(Msg::Copy, 1), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
}

TEST_F(FormViewClipboard, CopyPutsEachFormatWithData)
{
    view.sizes = {3, 0};
    EXPECT_EQ(Send(Msg::Copy, 1), 1);
    ASSERT_TRUE(ClipboardHas(kFormatA));
    EXPECT_FALSE(ClipboardHas(kFormatB));
    // The length is given because QByteArray would otherwise stop at the zero byte and hold three
    // bytes, not four.
    EXPECT_EQ(ClipboardData(kFormatA), QByteArray("\x10\x11\x12\x00", 4)) << "the data and one zero byte";

    // A format whose copy fails is left out; when all fail the answer is 0
    // and the clipboard holds nothing of the view's.
    view.sizes = {2, 2};
    view.copyOk = {false, true};
    EXPECT_EQ(Send(Msg::Copy, 1), 1);
    EXPECT_FALSE(ClipboardHas(kFormatA));
    EXPECT_TRUE(ClipboardHas(kFormatB));
    view.copyOk = {false, false};
    EXPECT_EQ(Send(Msg::Copy, 1), 0);
    // Format B was there from the copy before, so a copy whose formats all fail does clear the
    // clipboard. A copy with nothing selected leaves it alone, as the sentinel test shows.
    EXPECT_FALSE(ClipboardHas(kFormatB));
}

TEST_F(FormViewClipboard, CutDeletesOnlyAfterASuccessfulCopy)
{
    view.canCut = false;
    EXPECT_EQ(Send(Msg::Cut, 0), 0);
    view.canCut = true;
    EXPECT_EQ(Send(Msg::Cut, 0), 1);

    view.sizes = {4, 0};
    // Format A has data but fails, and format B would succeed but has none, so neither can be put.
    view.copyOk = {false, true};
    EXPECT_EQ(Send(Msg::Cut, 1), 0);
    EXPECT_EQ(view.deletes, 0) << "nothing reached the clipboard, so nothing may be deleted";
    EXPECT_TRUE(view.updates.empty());

    view.sizes = {0, 0};
    EXPECT_EQ(Send(Msg::Cut, 1), 0);
    EXPECT_EQ(view.deletes, 0) << "an empty copy is no copy either";

    view.copyOk = {true, true};
    view.sizes = {4, 0};
    EXPECT_EQ(Send(Msg::Cut, 1), 1);
    EXPECT_EQ(view.deletes, 1);
    // A cut sends the view one update with this pair, and so does a paste; the refused cuts above
    // sent none.
    EXPECT_EQ(view.updates, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_TRUE(ClipboardHas(kFormatA));
}

TEST_F(FormViewClipboard, PasteOnlyWhatTheClipboardHoldsAndNeverInViewOrServerState)
{
    EXPECT_EQ(Send(Msg::Paste, 0), 0) << "nothing of the view's on the clipboard";
    EXPECT_EQ(Send(Msg::Paste, 1), 0);

    // Only the second format has data, so the paste must skip index 0 and arrive with index 1.
    view.sizes = {0, 2};
    ASSERT_EQ(Send(Msg::Copy, 1), 1);
    struct Case {
        const char* name;
        bool view, server;
        intptr_t answer;
    };
    const Case cases[] = {
        {"editing", false, false, 1},
        {"VIEW state", true, false, 0},
        {"SERVER state", false, true, 0},
        {"both", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.view = c.view;
        state.server = c.server;
        EXPECT_EQ(Send(Msg::Paste, 0), c.answer);
        EXPECT_EQ(Send(Msg::Paste, 1), c.answer);
    }
    // Of the four cases only the first pastes, and its query must not paste either, which leaves
    // one entry.
    ASSERT_EQ(view.pasted.size(), 1u);
    EXPECT_EQ(view.pasted[0].first, 1);
    // The two bytes copied and the zero byte that the copy added.
    EXPECT_EQ(view.pasted[0].second, (std::vector<uint8_t>{0x20, 0x21, 0x00}));
    EXPECT_EQ(view.updates, (std::vector<std::pair<int, int>>{{1, 2}}));

    // The last case left both states on, which would refuse the paste special for another reason.
    state.view = state.server = false;
    EXPECT_EQ(Send(Msg::PasteSpecial, 0), 0) << "the view offers no paste special";
    view.canPasteSpecial = true;
    EXPECT_EQ(Send(Msg::PasteSpecial, 0), 1);
    EXPECT_EQ(Send(Msg::PasteSpecial, 1), 1);
    // The view allows index 1 alone, so the base has to look past index 0; the query before it
    // must not have pasted.
    EXPECT_EQ(view.pastedSpecial, std::vector<int>{1});
}

TEST(ZunFormView, LayoutHelpAndPrinting)
{
    FakeAppState state;
    RecordingHelp help;
    QWidget frame;
    frame.resize(640, 480);
    FakeView view; // after the frame: the view leaves its parent before the frame goes
    view.SetFontPointSize(13);
    // 16 is refused, so the 13 set before it must survive into the created view.
    view.SetFontPointSize(16);
    ASSERT_TRUE(view.Create(&frame, QRect(0, 0, 400, 300), true));
    EXPECT_EQ(view.font().pointSize(), 13);
    frame.show();
    view.OnInitialUpdate();
    EXPECT_EQ(help.frameIds, std::vector<uint32_t>{239});

    // Drops the layouts made while the view was created and shown, so that only the two resizes
    // count.
    view.layouts.clear();
    view.resize(500, 350);
    view.resize(520, 360);
    ASSERT_EQ(view.layouts.size(), 2u);
    EXPECT_EQ(view.layouts[0][0], 400);
    // The second call gets the first one's new size as its previous size, and the state is one
    // higher because RecalcLayout answered state + 1.
    EXPECT_EQ(view.layouts[1], (std::array<int, 5>{500, 350, 520, 360, view.layouts[0][4] + 1}))
        << "previous size and layout state are carried";

    // 239 is 0xEF, so the id is 0x80EF03FC. It does not fit a positive 32-bit signed value, so the
    // wider type keeps it apart from the -1 that means no help.
    EXPECT_EQ(view.HelpHitTest(view.edit->geometry().center()), int64_t((239u | 0x8000u) << 16 | 1020u));
    EXPECT_EQ(view.HelpHitTest(view.label->geometry().center()), -1) << "static texts have no help";
    EXPECT_EQ(view.HelpHitTest(QPoint(300, 200)), -1) << "the view's own area";

    view.ShowContextMenu(&view, 10, 10);
    EXPECT_EQ(state.stampCancels, 1) << "a right click ends the assignment stamp mode";

    state.server = true;
    EXPECT_FALSE(view.FilePrint());
    EXPECT_FALSE(view.FilePrintPreview());
    // A refused preview must not have switched the frame's help id, so the single entry from the
    // initial update remains.
    EXPECT_EQ(help.frameIds.size(), 1u);

    state.server = false;
    bool layoutStopped = false;
    // Set up beforehand, because FilePrintPreview returns only once the preview has closed; the
    // reject at the end of the callback is what lets it return.
    WhenModal([&](QWidget* window) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(window);
        ASSERT_NE(preview, nullptr);
        view.layouts.clear();
        // A resize that would normally cause a layout; the list emptied just before must stay
        // empty while the preview is up.
        view.resize(300, 200);
        layoutStopped = CZunFormView::InPrintPreview() && view.layouts.empty();
        preview->reject();
    });
    // Cleared first, so that finding it set afterwards shows the preview raised it.
    view.SetRefreshPending(false);
    EXPECT_TRUE(view.FilePrintPreview());
    EXPECT_TRUE(layoutStopped) << "views do not lay themselves out under a print preview";
    EXPECT_FALSE(CZunFormView::InPrintPreview());
    EXPECT_TRUE(view.IsRefreshPending());
    ASSERT_FALSE(view.layouts.empty());
    // Entry 2 is the new width, so the resize made during the preview was put off and not lost.
    EXPECT_EQ(view.layouts.back()[2], 300) << "the layout runs once the preview ends";
    // The frame takes the preview's help id while it is open and gets the view's own back
    // afterwards.
    EXPECT_EQ(help.frameIds, (std::vector<uint32_t>{239, kPrintPreviewHelpId, 239}));
    // The view is a local variable, so the frame must not own it as a child when the frame is
    // destroyed.
    view.setParent(nullptr);
}

} // namespace
