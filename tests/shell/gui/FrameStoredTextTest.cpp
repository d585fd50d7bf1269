// Stored texts holding bytes 0x80 to 0xFF, read from a real setup file and
// met on the real screens: every place shows the characters of the text
// code page (a control byte in an alpha as "?", so it cannot split a row), editors opened and left without a change save the file byte
// for byte, a UPL statement edited in another field keeps its comment, and
// what the operator types or composes is stored one byte a character or
// refused as the field's rules say.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "FakeRights.h"
#include "FileBytes.h"
#include "FrameFileScript.h"
#include "FrameIds.h"
#include "GainFrameRig.h"
#include "ListCells.h"
#include "ModalHelper.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/SystemDesc.h"
#include "resources/Relay.h"
#include "resources/UPLStatement.h"
#include "resources/gui/AlphasView.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "resources/gui/DlgDuplicateAlphas.h"
#include "resources/gui/DlgUPLEdit.h"
#include "resources/gui/RelayView.h"
#include "resources/gui/UPLResourceView.h"
#include "resources/gui/UPLStatementView.h"
#include "resources/gui/XptTableView.h"
#include "setup/gui/DlgPartialSave.h"
#include "shell/gui/DlgIcomSizeConfirm.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunEdit.h"
#include "ui/gui/ZunStatusBar.h"

namespace {

constexpr int kCmdDuplicateCheck = 32903;
constexpr int kCmdPartialSave = 32827;
constexpr int kViewXpt = 16;
constexpr int kPortAlphas = 12;
constexpr int kOtherAlphas = 13;

// The bytes as a file holds them, and the characters they stand for.
const std::string kPortBytes = "Caf\xE9 desk \xE9";
const QString kPortShown = QStringLiteral("Caf\u00e9 desk \u00e9");
const std::string kLineBytes = "\x80\x8A\x9C\xA9\xBF\xC0\xDF\xFF";
const QString kLineShown = QStringLiteral("\u20ac\u0160\u0153\u00a9\u00bf\u00c0\u00df\u00ff");
const std::string kResourceBytes = "R\xE9sum\xE9 \x80";
const QString kResourceShown = QStringLiteral("R\u00e9sum\u00e9 \u20ac");
const std::string kCommentBytes = "\xDC" "ber Caf\xE9 \x80\xFF";
const QString kCommentShown = QStringLiteral("\u00dcber Caf\u00e9 \u20ac\u00ff");
// Alphas of GPI output 1 and of its input and output ports, each with a
// control byte.
const std::string kInputPortAlpha = "\x80\t\xE9\xFF";
const QString kInputPortShown = QStringLiteral("\u20ac?\u00e9\u00ff");
const std::string kOutputPortAlpha = "\x8A\x01\xDF\xA9";
const QString kOutputPortShown = QStringLiteral("\u0160?\u00df\u00a9");
const std::string kRelayAlpha = "R\xE9\x7F\x9C";
const QString kRelayShown = QStringLiteral("R\u00e9?\u0153");

std::string Padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

QString Shown(const std::string& utf8) { return QString::fromStdString(utf8).trimmed(); }

struct BeepCounter {
    BeepCounter() { SetBeepHook([this] { ++beeps; }); }
    ~BeepCounter() { SetBeepHook(nullptr); }
    int beeps = 0;
};

// The texts of the menu a right click on the list shows, every level.
std::vector<QString> MenuTexts(CZunListCtrl& list)
{
    std::vector<QString> texts;
    std::function<void(QMenu&)> collect = [&](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            texts.push_back(action->text());
            if (action->menu())
                collect(*action->menu());
        }
    };
    const ModalWatchScope menu(WhenPopup([&](QWidget* window) {
        auto* popup = qobject_cast<QMenu*>(window);
        ASSERT_NE(popup, nullptr);
        collect(*popup);
        popup->close();
    }));
    emit list.contextMenuRequested(list.mapToGlobal(QPoint(20, 20)));
    Pump();
    EXPECT_TRUE(menu.Watch().Acted()) << "no menu shown";
    return texts;
}

bool AnyStartsWith(const std::vector<QString>& texts, const QString& start)
{
    for (const QString& text : texts)
        if (text.startsWith(start))
            return true;
    return false;
}

// Types one character as a keyboard layout sends it.
void TypeChar(QWidget* edit, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &release);
}

// Commits text as an input method does after a dead key or a composition.
void Compose(QWidget* edit, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

} // namespace

// A frame in FILE mode whose setup was saved to a real file with the stored
// texts above and opened again from it, as the operator opens a file.
class FrameStoredText : public ::testing::Test {
protected:
    FrameStoredText() : f({3, 42, 83, kCapDescriptions, kCapUPL})
    {
        CurrentPreferences().alphas.AutoCheckDuplicateAlphas = false;
        SetDescription(0, 1, kPortBytes);
        SetDescription(0, 2, kPortBytes);
        SetDescription(1, 1, kLineBytes);
        SetDescription(9, 1, kResourceBytes);
        SetAlpha(0, 1, "DUP1");
        SetAlpha(1, 1, "DUP1");
        CUPLStatement& s = *f.doc.m_uplStatements.Get(1);
        s.inputs[0].type = UPLInputType::Statement;
        s.output.type = UPLOutputType::CloseCrosspoint;
        s.SetOutputWord(0, 1);
        s.SetOutputWord(1, 2);
        s.enabled = 1;
        s.comment = Padded(kCommentBytes, CUPLStatement::kCommentSize);
        s.ClearChanges();
        // GPI output 1 switches port 4 from port 3; statement 3 asserts it
        // while port 3's first talk key is on.
        SetAlpha(0, 3, kInputPortAlpha);
        SetAlpha(0, 4, kOutputPortAlpha);
        SetAlpha(4, 1, kRelayAlpha);
        CRelay& relay = *f.doc.m_gpiOutputs.Get(1);
        relay.input = 3;
        relay.output = 4;
        relay.ClearChanges();
        CUPLStatement& named = *f.doc.m_uplStatements.Get(3);
        named.inputs[0].type = UPLInputType::TalkKey;
        named.SetInputWord(0, 0, 2);
        named.output.type = UPLOutputType::AssertGPIOutput;
        named.enabled = 1;
        named.ClearChanges();

        path = dir.File("stored-text.mro");
        ModalScript save;
        save.Pick(path);
        f.frame->SaveCommand(false, true);
        EXPECT_TRUE(save.Done());
        saved = FileBytes(path);

        // Blank in memory, then the file opened as the operator opens it.
        SetDescription(0, 1, "");
        SetDescription(1, 1, "");
        for (const int port : {3, 4})
            SetAlpha(0, port, "");
        SetAlpha(4, 1, "");
        f.doc.m_uplStatements.Get(1)->comment = std::string(CUPLStatement::kCommentSize, ' ');
        prompt.Answer(AnswerOk);
        // The rig's intercom is not the profile's: keep it, as the file was
        // written for it, and leave the profile as it was.
        ModalScript open;
        open.Accept<CDlgIcomSizeConfirm>([](CDlgIcomSizeConfirm& d) {
                d.UseCurrentButton()->setChecked(true);
                d.MakeDefaultBox()->setChecked(false);
            })
            .Pick(path);
        f.frame->OnFileOpen();
        EXPECT_TRUE(open.Done());
        EXPECT_EQ(f.doc.FindDescObject(1, 0)->GetText(), Padded(kPortBytes, CSystemDesc::kWidth));
        EXPECT_EQ(Comment(1), Padded(kCommentBytes, CUPLStatement::kCommentSize));
    }

    void SetDescription(int kind, int number, const std::string& text)
    {
        CSystemDesc* description = f.doc.FindDescObject(number, kind);
        ASSERT_NE(description, nullptr);
        description->SetText(Padded(text, CSystemDesc::kWidth));
    }
    void SetAlpha(int kind, int number, const std::string& text)
    {
        CSystemAlpha* alpha = f.doc.FindAlphaObject(kind, number, 0, 0);
        ASSERT_NE(alpha, nullptr);
        for (int size : {4, 6, 8})
            alpha->SetText(text, size, 0, 0);
    }
    std::string Comment(int number) { return f.doc.m_uplStatements.Get(number)->comment; }

    CAlphasView* OpenAlphas(int kind)
    {
        f.frame->OpenView(kind == 0 ? kPortAlphas : kOtherAlphas, kind);
        Pump();
        return qobject_cast<CAlphasView*>(f.frame->ActiveView());
    }
    QString PaneZero() { return f.frame->StatusBar().GetPaneText(0).trimmed(); }

    FileFrame f;
    ScriptedPrompt prompt;
    TempDir dir;
    std::string path;
    std::vector<uint8_t> saved;
};

TEST_F(FrameStoredText, EveryPlaceShowsTheCodePageCharacters)
{
    // The statement view's comment column, its menu's "Comment:" line and
    // the status prompt of its row.
    auto* statements = f.Open<CUPLStatementView>(kCmdStatements);
    ASSERT_NE(statements, nullptr);
    CZunListCtrl& rows = *statements->TheList();
    EXPECT_EQ(Shown(ListCell(rows, 1, 7)), kCommentShown);
    rows.SelectOnly(rows.FindRowByKey(0));
    rows.FocusRowByKey(0);
    Pump();
    EXPECT_EQ(PaneZero(), kCommentShown) << "status pane 0";
    EXPECT_TRUE(AnyStartsWith(MenuTexts(rows), QStringLiteral("Comment:\t") + kCommentShown));
    EditListRow<CDlgUPLEdit>(rows, 1, [&](CDlgUPLEdit& dialog) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(CDlgUPLEdit::kComment))->text(), kCommentShown);
    });

    // "Edit UPL Resource".
    auto* resources = f.Open<CUPLResourceView>(kCmdResources);
    ASSERT_NE(resources, nullptr);
    EditListRow<CDlgUREdit>(*resources->TheList(), 1, [&](CDlgUREdit& dialog) {
        EXPECT_EQ(dialog.DescriptionStatic()->text().trimmed(), kResourceShown);
    });

    // The crosspoint table's description line.
    f.Place(kViewXpt).item = 1;
    auto* xpt = f.Open<CXptTableView>(kCmdXpt);
    ASSERT_NE(xpt, nullptr);
    EXPECT_EQ(xpt->DescriptionLabel()->text().trimmed(), kPortShown);

    // The alphas views, and status pane 0 for the row chosen there.
    CAlphasView* ports = OpenAlphas(0);
    ASSERT_NE(ports, nullptr);
    CZunListCtrl& portRows = *ports->TheList();
    portRows.SelectOnly(portRows.FindRowByKey(0));
    portRows.FocusRowByKey(0);
    Pump();
    EXPECT_EQ(PaneZero(), kPortShown) << "status pane 0";
    CAlphasView* lines = OpenAlphas(1);
    ASSERT_NE(lines, nullptr);
    bool lineShown = false;
    for (int column = 0; column < lines->TheList()->GetColumnCount(); ++column)
        lineShown = lineShown || Shown(ListCell(*lines->TheList(), 1, column)) == kLineShown;
    EXPECT_TRUE(lineShown) << "the party line's description";

    // The duplicate alphas list of the whole-setup check.
    std::vector<QString> found;
    const ModalWatchScope check(WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgDuplicateAlphaCheck*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->SetResultHook([&](CDlgWarnDuplicateAlpha& list) {
            WhenModal([&](QWidget* shown) {
                auto* result = qobject_cast<CDlgWarnDuplicateAlpha*>(shown);
                ASSERT_NE(result, nullptr);
                CZunListCtrl& entries = *result->EntryList();
                for (int row = 0; row < entries.GetRowCount(); ++row)
                    found.push_back(Shown(entries.GetCellText(row, entries.GetColumnCount() - 1)));
                result->SaveButton()->click();
            });
            list.DoModal();
        });
    }));
    f.frame->OnCommand(kCmdDuplicateCheck);
    Pump();
    EXPECT_EQ(found, (std::vector<QString>{kPortShown, kLineShown}));
}

// A GPI output's port alphas and the names in a UPL statement's sentence
// are stored alphas like any other: shown through the code page, a control
// byte as "?", the row's cells where they belong.
TEST_F(FrameStoredText, GPIOutputAndStatementRowsShowTheirAlphasCharacters)
{
    auto* outputs = f.Open<CRelayView>(kCmdGPIOutputs);
    ASSERT_NE(outputs, nullptr);
    const CZunListCtrl& relays = *outputs->TheList();
    ASSERT_EQ(relays.GetColumnCount(), 10);
    // Its alpha, input port and alpha, output port and alpha, and status.
    QStringList row;
    for (const int column : {1, 5, 6, 7, 8, 9})
        row << Shown(ListCell(relays, 1, column));
    const QStringList expected = {kRelayShown,      QStringLiteral("003"), kInputPortShown, QStringLiteral("004"),
                                  kOutputPortShown, QStringLiteral("-")};
    EXPECT_EQ(row.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());

    auto* statements = f.Open<CUPLStatementView>(kCmdStatements);
    ASSERT_NE(statements, nullptr);
    EditListRow<CDlgUPLEdit>(*statements->TheList(), 3, [&](CDlgUPLEdit& dialog) {
        const QString sentence = qobject_cast<QLineEdit*>(dialog.Control(CDlgUPLEdit::kSentence))->text();
        EXPECT_TRUE(sentence.contains(QStringLiteral("port #3 (") + kInputPortShown + QStringLiteral(") talk key #1")))
            << sentence.toStdString();
        EXPECT_TRUE(sentence.contains(QStringLiteral("GPI output #1 (") + kRelayShown + QStringLiteral(")")))
            << sentence.toStdString();
    });
}

// The partial save's lists name each port by its alpha, which was read as
// Latin-1 there: 0x80 to 0x9F showed as replacement characters.
TEST_F(FrameStoredText, ThePartialSaveListsShowPortAlphasCharacters)
{
    std::string listed = "<no row 003>";
    const ModalWatchScope partial(WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgPartialSave*>(window);
        ASSERT_NE(dialog, nullptr);
        for (const int selected : {0, 1}) {
            const CZunListCtrl& rows = *dialog->GetList(selected);
            for (int row = 0; row < rows.GetRowCount(); ++row)
                if (rows.GetCellText(row, 0) == "003")
                    listed = Shown(rows.GetCellText(row, 1)).toStdString();
        }
        dialog->reject();
    }));
    f.frame->OnCommand(kCmdPartialSave);
    Pump();
    EXPECT_TRUE(partial.Watch().Acted());
    EXPECT_EQ(listed, kInputPortShown.toStdString());
}

TEST_F(FrameStoredText, TheDuplicateWarningShowsTheRowBeingStored)
{
    CurrentPreferences().alphas.PromptOnCreateDuplicate = true;
    CAlphasView* ports = OpenAlphas(0);
    ASSERT_NE(ports, nullptr);
    QString newRow;
    std::vector<QString> conflicting;
    EditListRow<CDlgAlphaDescEdit>(*ports->TheList(), 2, [&](CDlgAlphaDescEdit& dialog) {
        const ModalWatchScope warning(WhenModal([&](QWidget* window) {
            auto* shown = qobject_cast<CDlgWarnDuplicateAlpha*>(window);
            ASSERT_NE(shown, nullptr);
            CZunListCtrl& fresh = *shown->NewEntryList();
            ASSERT_EQ(fresh.GetRowCount(), 1);
            newRow = Shown(fresh.GetCellText(0, fresh.GetColumnCount() - 1));
            CZunListCtrl& entries = *shown->EntryList();
            for (int row = 0; row < entries.GetRowCount(); ++row)
                conflicting.push_back(Shown(entries.GetCellText(row, entries.GetColumnCount() - 1)));
            shown->CancelButton()->click();
        }));
        CAlphaEdit* alpha = dialog.FieldEdit(0);
        alpha->setFocus();
        alpha->selectAll();
        QTest::keyClicks(alpha, QStringLiteral("DUP1"));
        dialog.DoneButton()->click();
        Pump();
    });
    EXPECT_EQ(newRow, kPortShown) << "the row of the alpha being stored";
    EXPECT_EQ(conflicting, (std::vector<QString>{kPortShown, kLineShown}));
}

TEST_F(FrameStoredText, EditorsLeftWithoutAChangeSaveTheFileByteForByte)
{
    auto* statements = f.Open<CUPLStatementView>(kCmdStatements);
    ASSERT_NE(statements, nullptr);
    EditListRow<CDlgUPLEdit>(*statements->TheList(), 1, [](CDlgUPLEdit& dialog) {
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
    });
    auto* resources = f.Open<CUPLResourceView>(kCmdResources);
    ASSERT_NE(resources, nullptr);
    EditListRow<CDlgUREdit>(*resources->TheList(), 1, [](CDlgUREdit& dialog) { dialog.DoneButton()->click(); });
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        CAlphasView* view = OpenAlphas(kind);
        ASSERT_NE(view, nullptr);
        EditListRow<CDlgAlphaDescEdit>(*view->TheList(), 1, [&](CDlgAlphaDescEdit& dialog) {
            EXPECT_EQ(dialog.DescriptionEdit()->text(), kind == 0 ? kPortShown : kLineShown);
            dialog.DoneButton()->click();
        });
    }
    EXPECT_FALSE(f.doc.HasPendingChanges());

    const std::string again = dir.File("again.mro");
    ModalScript saveAs;
    saveAs.Pick(again);
    f.frame->SaveCommand(false, true);
    EXPECT_TRUE(saveAs.Done());
    EXPECT_EQ(FileBytes(again), saved);
}

TEST_F(FrameStoredText, AStatementChangedElsewhereKeepsItsComment)
{
    auto* statements = f.Open<CUPLStatementView>(kCmdStatements);
    ASSERT_NE(statements, nullptr);
    EditListRow<CDlgUPLEdit>(*statements->TheList(), 1, [](CDlgUPLEdit& dialog) {
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kEnabled), Qt::LeftButton);
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
    });
    const CUPLStatement& s = *f.doc.m_uplStatements.Get(1);
    EXPECT_EQ(s.enabled, 0);
    EXPECT_TRUE(s.IsModified(0)) << "the statement is sent";
    EXPECT_EQ(s.comment, Padded(kCommentBytes, CUPLStatement::kCommentSize));
    EXPECT_EQ(s.commentChanged, 0);
    EXPECT_EQ(Shown(ListCell(*statements->TheList(), 1, 7)), kCommentShown);
}

// What is typed goes in one byte a character: "\u00fc" is 0xFC, 32 of them
// fill the comment, and a character the code page has no byte for is
// refused, typed or composed, as a paste would be.
TEST_F(FrameStoredText, TypedCommentIsStoredOneByteACharacter)
{
    auto* statements = f.Open<CUPLStatementView>(kCmdStatements);
    ASSERT_NE(statements, nullptr);
    BeepCounter beeps;
    EditListRow<CDlgUPLEdit>(*statements->TheList(), 2, [](CDlgUPLEdit& dialog) {
        QWidget* comment = dialog.Control(CDlgUPLEdit::kComment);
        comment->setFocus();
        TypeChar(comment, QChar(0x00fc));
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
    });
    EXPECT_EQ(Comment(2), Padded("\xFC", CUPLStatement::kCommentSize));
    EXPECT_EQ(beeps.beeps, 0);

    EditListRow<CDlgUPLEdit>(*statements->TheList(), 2, [](CDlgUPLEdit& dialog) {
        auto* comment = qobject_cast<QLineEdit*>(dialog.Control(CDlgUPLEdit::kComment));
        comment->setFocus();
        comment->selectAll();
        for (int i = 0; i < 40; ++i)
            TypeChar(comment, QChar(0x00fc));
        EXPECT_EQ(comment->text().size(), 32);
        TypeChar(comment, QChar(0x0416)); // Cyrillic Zhe: no byte for it
        Compose(comment, QStringLiteral("\u0416"));
        EXPECT_EQ(comment->text(), QString(32, QChar(0x00fc)));
        QTest::mouseClick(dialog.Control(CDlgUPLEdit::kDone), Qt::LeftButton);
    });
    EXPECT_EQ(Comment(2), std::string(CUPLStatement::kCommentSize, '\xFC'));
    EXPECT_EQ(beeps.beeps, 2) << "the typed and the composed refusal each beep";
}

// A composed "\u00ea" is refused by an alpha field as typing it is; a field
// the operator may not change takes no composition at all.
TEST_F(FrameStoredText, ComposedCharactersObeyTheFieldsRulesAndLocks)
{
    CAlphasView* ports = OpenAlphas(0);
    ASSERT_NE(ports, nullptr);
    BeepCounter beeps;
    EditListRow<CDlgAlphaDescEdit>(*ports->TheList(), 1, [](CDlgAlphaDescEdit& dialog) {
        CAlphaEdit* alpha = dialog.FieldEdit(0);
        alpha->setFocus();
        alpha->selectAll();
        const QString before = alpha->text();
        Compose(alpha, QStringLiteral("\u00ea"));
        EXPECT_EQ(alpha->text(), before);
        Compose(alpha, QStringLiteral("E"));
        EXPECT_EQ(alpha->text(), QStringLiteral("E"));
        Compose(dialog.DescriptionEdit(), QStringLiteral("\u00ea"));
        EXPECT_EQ(dialog.DescriptionEdit()->text(), kPortShown + QStringLiteral("\u00ea"));
    });
    EXPECT_EQ(beeps.beeps, 1);

    // Without the right to change descriptions the description is locked.
    FakeRights rights;
    rights.Withhold(DescriptionRightName(ResourceTypeToRestrictionTable(0)));
    EditListRow<CDlgAlphaDescEdit>(*ports->TheList(), 1, [](CDlgAlphaDescEdit& dialog) {
        CAlphaEdit* description = dialog.DescriptionEdit();
        ASSERT_TRUE(description->IsLocked());
        EXPECT_FALSE(dialog.FieldEdit(0)->IsLocked());
        description->setFocus();
        Compose(description, QStringLiteral("E"));
        EXPECT_EQ(description->text(), kPortShown);
        dialog.DoneButton()->click();
    });
    EXPECT_FALSE(f.doc.HasPendingChanges());
}
