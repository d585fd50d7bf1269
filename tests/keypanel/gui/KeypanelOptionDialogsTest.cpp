// The keypanel password and screen saver dialogs in the real frame in FILE
// mode: opened by their commands, typed into, stored on OK as one undo step,
// read-only without their rights, and pictured.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include "../../shell/gui/ModalHelper.h"
#include "../../ui/gui/ControlTestSupport.h"
#include "EventPump.h"
#include "FakeRights.h"
#include "EditInputPaths.h"
#include "../../shell/gui/FrameIds.h"
#include "KeypanelOptionDriver.h"
#include "gui/Screenshot.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "keypanel/gui/DlgKeypanelOptions.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "keypanel/gui/KeypanelView.h"
#include "resources/IFB.h"
#include "model/KPPassword.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "resources/KPScreenSaver.h"
#include "shell/CommandTable.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunEdit.h"

namespace {

// Each test seeds the document, runs a frame command and answers the dialog it opens from a
// callback, then checks the document and the undo count once the command has returned. The fixture
// puts a fresh intercom, default preferences and its own registry into the program's globals
// before it makes the frame, and takes the intercom and registry out again after the frame is
// gone. Dialog handling is shared with the online tests through the kp_option functions. The bus
// warning test selects ports in the keypanel view instead, with its own watch for the modal
// window.
constexpr int kCmdScreenSaver = kCmdKeypanelScreenSaver;
constexpr int kCmdMenuPasswords = kCmdKeypanelMenuPassword;

// Null when nothing is found or the item is of another class. The fixture's accessors dereference
// the result at once, so they need a document that already has the item.
template <class T>
T* Object(const CMEROeditDoc& doc, int kind, int number)
{
    CResSpec spec;
    spec.kind = kind;
    spec.number = number;
    return dynamic_cast<T*>(doc.FindItem(spec));
}

std::string TrimmedRight(std::string text)
{
    // For "AB  " the last non-blank is at 1, so the erase starts at 2. An all-blank text gives
    // npos, and npos + 1 wraps to 0, which empties it.
    return text.erase(text.find_last_not_of(' ') + 1);
}

} // namespace

// The members are declared in the order they must come to life: saved copies the global intercom
// before the constructor's body replaces it, and the frame, which points to doc, is made last.
class KeypanelOptionDialogs : public ::testing::Test {
protected:
    KeypanelOptionDialogs()
    {
        SetProfileRegistry(&registry);
        CIntercom::Current() = CIntercom();
        CIntercom& icom = CIntercom::Current();
        // The ports selected further down, 1, 3 and 12, have to lie within this count.
        icom.SetPortCount(16);
        // These are the screen saver, menu password and Dalvex password capabilities, in that
        // order; the online tests name the same numbers.
        for (int bit : {50, 55, 84})
            icom.SetCapability(bit, true);
        CurrentPreferences() = AppPreferences();
        // The ASSERT macros cannot be used in a constructor, so a failed creation is recorded and
        // the setup goes on.
        EXPECT_EQ(doc.CreateDocumentData(0), 1);
        frame = std::make_unique<CMainFrame>();
        frame->SetDocument(&doc);
        frame->Mode().appMode = kAppModeFile;
        frame->show();
        controltest::Pump();
    }
    ~KeypanelOptionDialogs() override
    {
        // The frame goes first, while the document, the intercom and the registry it was made with
        // are still in place. Left to the member destructors it would outlive the two resets
        // below.
        frame.reset();
        CIntercom::Current() = saved;
        // The registry member dies right after this body, so the global pointer to it must be
        // cleared here.
        SetProfileRegistry(nullptr);
    }

    // Item 1 belongs to edit 0 and item 2 to edit 1. The item is looked up on each call, so a
    // check after OK or Undo sees what the document holds then.
    CKPPassword& Password(int item) { return *Object<CKPPassword>(doc, ItemKind::KeypanelPasswords, item); }
    CDalvexPassword& Dalvex() { return *Object<CDalvexPassword>(doc, ItemKind::DalvexPasswords, 1); }
    CKPScreenSaver& Saver() { return *Object<CKPScreenSaver>(doc, ItemKind::KeypanelScreenSaver, 1); }

    // Runs the command; act gets the dialog while it is open and answers it.
    void Run(int command, std::function<void(CDlgKeypanelOption&)> act)
    {
        const bool opened = kp_option::Run(*frame, command, act);
        // Events left over from closing the dialog are handled before the test looks at the
        // document.
        controltest::Pump();
        EXPECT_TRUE(opened) << command;
    }

    // Selects the whole text first, so the keys replace what the edit held.
    static void Type(CDlgKeypanelOption& dialog, int edit, const QString& keys) { kp_option::Type(dialog, edit, keys); }
    static void Clear(CDlgKeypanelOption& dialog, int edit) { kp_option::Clear(dialog, edit); }
    // Clicks the first push button found among the dialog's children, so OK has to come first
    // there.
    static void Ok(CDlgKeypanelOption& dialog) { kp_option::Ok(dialog); }

    Registry registry;
    CIntercom saved = CIntercom::Current();
    CMEROeditDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(KeypanelOptionDialogs, PasswordsTakeDigitsOnlyAndStoreZeroPaddedAsOneUndo)
{
    Password(2).SetPassword("4711", 0);
    Run(kCmdMenuPasswords, [&](CDlgKeypanelOption& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Keypanel Passwords");
        ASSERT_EQ(dialog.EditCount(), 2);
        EXPECT_EQ(dialog.Edit(1)->text(), "4711");
        // Filling the edit with the stored password does not count as a change.
        EXPECT_FALSE(dialog.Edit(1)->IsChanged());
        Type(dialog, 0, "12a3x4");
        EXPECT_EQ(dialog.Edit(0)->text(), "1234") << "letters are refused";
        EXPECT_TRUE(dialog.Edit(0)->IsChanged());
        // Of 40 digits typed the edit keeps 32, the width of the password in the intercom.
        Type(dialog, 1, QString(40, QLatin1Char('9')));
        EXPECT_EQ(dialog.Edit(1)->text().size(), 32);
        SaveScreenshot(dialog, "keypanel_passwords");
        Clear(dialog, 1);
        Ok(dialog);
    });
    EXPECT_EQ(Password(1).GetPassword(), "1234");
    EXPECT_TRUE(Password(1).IsModified(0));
    // A cleared password is 32 zero characters.
    EXPECT_EQ(Password(2).GetPassword(), "");
    EXPECT_TRUE(Password(2).IsModified(0));
    // Two items were changed, but one OK makes one step, so the single Undo below must bring back
    // both.
    EXPECT_EQ(frame->UndoCount(), 1);
    EXPECT_EQ(frame->UndoPrompt(false).find("Keypanel Passwords") != std::string::npos, true)
        << frame->UndoPrompt(false);

    frame->Undo();
    EXPECT_EQ(Password(1).GetPassword(), "");
    EXPECT_EQ(Password(2).GetPassword(), "4711");
}

TEST_F(KeypanelOptionDialogs, DalvexPasswordTakesLettersAndCancelKeepsAll)
{
    Run(kCmdDalvexPassword, [&](CDlgKeypanelOption& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Dalvex Passwords");
        Type(dialog, 0, "Ab12-cD");
        // The hyphen is dropped, while digits and both letter cases stay as typed.
        EXPECT_EQ(dialog.Edit(0)->text(), "Ab12cD");
        dialog.reject();
    });
    EXPECT_EQ(Dalvex().GetPassword(), "");
    EXPECT_EQ(frame->UndoCount(), 0);

    Run(kCmdDalvexPassword, [&](CDlgKeypanelOption& dialog) {
        Type(dialog, 0, "Ab12cD");
        Ok(dialog);
    });
    EXPECT_EQ(Dalvex().GetPassword(), "Ab12cD");
}

// The password edits keep Enter and Escape for themselves; the dialogs take
// them as OK and Cancel.
TEST_F(KeypanelOptionDialogs, EnterIsOkAndEscapeIsCancelInThePasswordDialogs)
{
    struct Case {
        const char* name;
        int command;
        Qt::Key key;
        bool stored;
    };
    const Case cases[] = {
        {"Keypanel Passwords, Enter", kCmdMenuPasswords, Qt::Key_Return, true},
        {"Keypanel Passwords, Escape", kCmdMenuPasswords, Qt::Key_Escape, false},
        {"Dalvex Passwords, keypad Enter", kCmdDalvexPassword, Qt::Key_Enter, true},
        {"Dalvex Passwords, Escape", kCmdDalvexPassword, Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both passwords are emptied whichever command the case runs, so nothing stored by the
        // case before can pass for this one's result.
        Password(1).SetPassword("", 0);
        Dalvex().SetPassword("", 0);
        // The frame is shared by the cases and its undo steps add up, here 1, 1, 2, 2, so each
        // case compares with its own starting count.
        const int undos = frame->UndoCount();
        Run(c.command, [&](CDlgKeypanelOption& dialog) {
            Type(dialog, 0, "246");
            // The key goes to the edit and not to the dialog, since the edit is where it could get
            // stuck.
            QTest::keyClick(dialog.Edit(0), c.key);
            // If the key does not close the dialog within five seconds, the failure is noted and
            // the dialog rejected, so the command returns and the next case can run.
            if (!PumpEventsUntil([&] { return !dialog.isVisible(); }, std::chrono::seconds(5))) {
                ADD_FAILURE() << "the dialog is still open";
                dialog.reject();
            }
        });
        const std::string stored(c.command == kCmdMenuPasswords ? Password(1).GetPassword() : Dalvex().GetPassword());
        EXPECT_EQ(stored, c.stored ? "246" : "");
        EXPECT_EQ(frame->UndoCount(), undos + (c.stored ? 1 : 0));
    }
}

TEST_F(KeypanelOptionDialogs, ScreenSaverLinesArePaddedAndOkWithoutChangeIsOneUndo)
{
    Saver().SetText("HELLO", 1, 0);
    Run(kCmdScreenSaver, [&](CDlgKeypanelOption& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Keypanel Screen Saver");
        // The document keeps the line padded with blanks; the edit shows it without them.
        EXPECT_EQ(dialog.Edit(0)->text().toStdString(), TrimmedRight(Saver().GetText(0)));
        EXPECT_EQ(dialog.Edit(1)->text(), "HELLO");
        Ok(dialog);
    });
    // OK adds an undo step even when nothing was typed, yet neither line is marked as changed.
    EXPECT_EQ(frame->UndoCount(), 1);
    EXPECT_FALSE(Saver().IsLineChanged(0));
    EXPECT_FALSE(Saver().IsLineChanged(1));

    Run(kCmdScreenSaver, [&](CDlgKeypanelOption& dialog) {
        Type(dialog, 0, "Studio {1} ~ on air!");
        SaveScreenshot(dialog, "keypanel_screen_saver");
        Ok(dialog);
    });
    // The typed text has 20 characters, so 20 blanks fill the line to its 40.
    EXPECT_EQ(Saver().GetText(0), std::string("Studio {1} ~ on air!") + std::string(20, ' '));
    EXPECT_TRUE(Saver().IsLineChanged(0));
    EXPECT_FALSE(Saver().IsLineChanged(1));
    EXPECT_EQ(frame->UndoCount(), 2);
}

// Every way text reaches the dialogs' fields, through the dialogs the
// commands open: the screen saver line takes "\u00e9" and stores it as the
// one byte 0xE9 of the text code page, and shows it back on the next
// opening; a password refuses letters whole and keeps what it held.
TEST_F(KeypanelOptionDialogs, EveryInputPathStoresWhatTheFieldTakes)
{
    using edit_paths::Path;
    for (Path path : edit_paths::AllPaths()) {
        SCOPED_TRACE(edit_paths::Name(path));
        Saver().SetText("AB", 0, 0);
        Password(1).SetPassword("12", 0);
        Run(kCmdScreenSaver, [&](CDlgKeypanelOption& dialog) {
            // Focus alone, without the selection Type makes, so the input is added to "AB" instead
            // of replacing it.
            dialog.Edit(0)->setFocus();
            edit_paths::Enter(*dialog.Edit(0), path, QStringLiteral("\u00e9"));
            controltest::Pump();
            EXPECT_EQ(dialog.Edit(0)->text(), QStringLiteral("AB\u00e9"));
            Ok(dialog);
        });
        // One byte follows "AB"; in UTF-8 the letter would take two, 0xC3 0xA9.
        EXPECT_EQ(TrimmedRight(Saver().GetText(0)), "AB\xE9");
        Run(kCmdScreenSaver, [&](CDlgKeypanelOption& dialog) {
            EXPECT_EQ(dialog.Edit(0)->text(), QStringLiteral("AB\u00e9"));
            dialog.reject();
        });

        Run(kCmdMenuPasswords, [&](CDlgKeypanelOption& dialog) {
            dialog.Edit(0)->setFocus();
            edit_paths::Enter(*dialog.Edit(0), path, QStringLiteral("ab"));
            controltest::Pump();
            EXPECT_EQ(dialog.Edit(0)->text(), QStringLiteral("12"));
            // Digits by the same path are taken, which shows that the letters were refused and the
            // path itself does deliver text.
            edit_paths::Enter(*dialog.Edit(0), path, QStringLiteral("34"));
            controltest::Pump();
            Ok(dialog);
        });
        EXPECT_EQ(Password(1).GetPassword(), "1234");
    }
}

TEST_F(KeypanelOptionDialogs, EditsAreReadOnlyWithoutTheirRight)
{
    struct Case {
        int command;
        const char* right;
    };
    for (const Case& c : {Case{kCmdMenuPasswords, "KP.Menu.Passwords"}, Case{kCmdDalvexPassword, "Icom.Passwords"},
                          Case{kCmdScreenSaver, "KP.Screen.Saver"}}) {
        SCOPED_TRACE(c.right);
        FakeRights rights;
        rights.Withhold(c.right);
        Run(c.command, [&](CDlgKeypanelOption& dialog) {
            for (int i = 0; i < dialog.EditCount(); ++i)
                EXPECT_TRUE(dialog.Edit(i)->isReadOnly());
            dialog.reject();
        });
        // The same right is given back and the dialog opened anew, so the read-only state above is
        // tied to this right and not to the command.
        rights.Grant(c.right);
        Run(c.command, [&](CDlgKeypanelOption& dialog) {
            EXPECT_FALSE(dialog.Edit(0)->isReadOnly());
            dialog.reject();
        });
    }
}

TEST_F(KeypanelOptionDialogs, AnIfbOutputPortOpensTheBusWarning)
{
    struct Case {
        int port;
        int alphaSize;
        const char* alpha;
        const char* title;
    };
    const Case cases[] = {
        {12, 8, "ALPHA", "IFB Output Bus Warning:  Port Number 012   ALPHA"},
        {1, 4, "N001", "IFB Output Bus Warning:  Port Number 001   N001"},
    };
    // The fixture has reset the preferences, so the warning is switched on explicitly.
    CurrentPreferences().general.WarnOnEditIFBOutput = true;
    frame->OnCommand(kCmdKeypanels);
    controltest::Pump();
    // A port of another panel kind may bring another view: the one shown.
    const auto selectPort = [this](int port) {
        auto* view = qobject_cast<CKeypanelView*>(frame->ActiveView());
        ASSERT_NE(view, nullptr);
        view->SelectPort(port);
        controltest::Pump();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The same IFB is moved to each case's port, so port 12 is no longer its output when port
        // 1 is tested.
        doc.m_ifbs.Get(2)->outputPort = uint16_t(c.port);
        CIntercom::Current().alphaSize = uint8_t(c.alphaSize);
        doc.FindAlphaObject(ItemKind::Port, c.port, 0, 0)->SetText(c.alpha, c.alphaSize, 0, 0);

        // Title and text are copied out while the box is open, because they are checked after it
        // has closed.
        QString title;
        QString text;
        // The watch must stand before the port is selected: the warning opens during that call and
        // is answered from here.
        const ModalWatchScope watch(WhenModal([&](QWidget* window) {
            auto* dialog = qobject_cast<CDlgWarnIFBBus*>(window);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            text = dialog->Text()->text();
            // The port number and its name are at the title's end: a box
            // narrower than its title bar needs shows them elided away. A
            // title bar draws the title bold beside the window's icon and
            // three buttons, each a square two lines of that text high.
            QFont bold = dialog->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            // Icon and three buttons make four squares, each two text lines wide: with a line
            // height of 16 that is 4 * 2 * 16 = 128 pixels beside the title.
            const int needed = metrics.horizontalAdvance(title) + 4 * 2 * metrics.height();
            EXPECT_GE(dialog->width(), needed) << "the title is cut";
            EXPECT_GE(dialog->width(), TitleBarWidth(*dialog));
            SaveScreenshot(*dialog, c.port == 1 ? "keypanel_ifb_bus_warning_4" : "keypanel_ifb_bus_warning");
            dialog->findChild<QPushButton*>()->click();
        }));
        selectPort(c.port);
        EXPECT_TRUE(watch.Watch().Acted()) << "no warning";
        EXPECT_EQ(title.toStdString(), c.title);
        EXPECT_TRUE(text.startsWith("This port is configured as an IFB output bus for at least one IFB."));
        // Away from the port, so the next one opens the warning again.
        selectPort(3);
    }
}
