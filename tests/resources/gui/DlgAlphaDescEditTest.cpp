// "Edit Alpha / Description" opened as the program opens it (the frame's
// command 32884, a row of the alphas view): its fields by configuration,
// typing carried to the other fields, what a store writes and records for
// undo, the duplicate warning on store, locked fields, Next, and a mnemonic
// of its own for each control.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AlphaFrameRig.h"
#include "FakeRights.h"
#include "Mnemonics.h"
#include "Screenshot.h"
#include "../../shell/gui/ModalHelper.h"
#include "model/DocDuplicates.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "resources/gui/DlgDuplicateAlphas.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunListCtrl.h"
#include "../../shell/gui/FrameIds.h"

namespace {


// Set-up handed to the rig for an intercom whose ports have input and lookup alphas besides the
// output alpha. The number of fields also depends on the preferences: with aliases on but a single
// size shown, such a port has four fields.
void Richest(CIntercom& icom)
{
    for (int bit : {31, 33, 53, 57})
        icom.SetCapability(bit, true);
    // Added to the options already set, so the rest of the configuration stays as the rig made it.
    icom.options |= IntercomOption::UseInputAlphas | IntercomOption::UseLookupAlphas;
    icom.SetMaxCount(4, 13);
}

// Together with Richest this gives a port its ten fields: output alpha, input alpha and alias in
// three sizes each, plus one lookup name.
void AllPreferences()
{
    CurrentPreferences().alphas.ShowAllSizes = true;
    CurrentPreferences().alphas.EnableTrunkingSupport = true;
}

// Runs the frame's "edit this item's alpha" on item of the alphas view of
// kind, acting on the dialog while it is open.
void EditFromFrame(AlphaFrameRig& rig, int kind, int item, std::function<void(CDlgAlphaDescEdit&)> act)
{
    ASSERT_NE(rig.Open(kind), nullptr);
    // The command edits the item noted in the context of the current view. Ports have a context of
    // their own under 12 and the other kinds share 13. The item counts from 1, the same number the
    // dialog reports as ItemNumber.
    rig.frame->Contexts().Of(kind == 0 ? 12 : 13)->item2 = item;
    // The expectations inside act run only if the dialog opens. Without this flag a command that
    // opened nothing would let the test pass.
    bool opened = false;
    // Must be set up before the command is sent, since the dialog is modal and is worked on while
    // the command is still running.
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgAlphaDescEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        act(*dialog);
        // A successful store closes the dialog by itself. If act left it open it is cancelled
        // here, so that the modal dialog ends and the command can return.
        if (dialog->isVisible())
            dialog->CancelButton()->click();
    });
    rig.frame->OnCommand(kCmdEditAlpha);
    EXPECT_TRUE(opened);
}

// Replaces the text by key presses instead of setText, so the field's own key handling, length
// limit and carrying to other fields take part as they do for an operator. The text is selected
// and deleted first, leaving the new one to be typed into an empty field.
void Retype(CAlphaEdit* edit, const char* text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

std::vector<std::string> FieldTexts(CDlgAlphaDescEdit& dialog)
{
    std::vector<std::string> texts;
    // Stops at the used count because the dialog also has field objects that it keeps hidden.
    for (int i = 0; i < dialog.UsedFieldCount(); ++i)
        texts.push_back(dialog.FieldEdit(i)->text().toStdString());
    return texts;
}

} // namespace

TEST(DlgAlphaDescEdit, TenFieldsForTheRichestPortOneForAPlainItem)
{
    AlphaFrameRig rig(16, Richest);
    AllPreferences();
    EditFromFrame(rig, 0, 3, [](CDlgAlphaDescEdit& dialog) {
        // An ASSERT, because the loop below reads ten captions and fields by index.
        ASSERT_EQ(dialog.UsedFieldCount(), 10);
        std::vector<std::string> captions;
        for (int i = 0; i < 10; ++i) {
            captions.push_back(dialog.FieldCaption(i)->text().toStdString());
            EXPECT_TRUE(dialog.FieldEdit(i)->isVisible());
        }
        EXPECT_EQ(captions, (std::vector<std::string>{"Output Alpha (4):", "Output Alpha (6):", "Output Alpha (8):",
                                                      "Input Alpha (4):", "Input Alpha (6):", "Input Alpha (8):",
                                                      "&Lookup Name:", "Alias (&4):", "Alias (&6):", "Alias (&8):"}));
        // Fields are numbered in the order of the captions above: 2 is the output alpha of size 8,
        // and 6 the lookup name, which has one size of 4.
        EXPECT_EQ(dialog.FieldEdit(2)->maxLength(), 8);
        EXPECT_EQ(dialog.FieldEdit(6)->maxLength(), 4);
        EXPECT_EQ(dialog.DescriptionEdit()->maxLength(), 24);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Edit Alpha / Description");
        EXPECT_EQ(dialog.ItemNumber(), 3);
        SaveScreenshot(dialog, QStringLiteral("alpha-dialog-ten-fields"));
    });
    // Trunking support stays on, yet the item of kind 13 shows a single field, so this kind gets
    // no alias.
    CurrentPreferences().alphas.ShowAllSizes = false;
    EditFromFrame(rig, 13, 2, [](CDlgAlphaDescEdit& dialog) {
        ASSERT_EQ(dialog.UsedFieldCount(), 1);
        EXPECT_EQ(dialog.FieldCaption(0)->text().toStdString(), "&Alpha:");
        // An unused field still exists and can be asked for; it is only hidden.
        EXPECT_FALSE(dialog.FieldEdit(1)->isVisible());
        SaveScreenshot(dialog, QStringLiteral("alpha-dialog-one-field"));
    });
}

// Alt with a letter reaches one control of the dialog, whichever fields the
// intercom and the preferences show; the description is reached by one too.
TEST(DlgAlphaDescEdit, NoTwoControlsShareAMnemonic)
{
    struct Case {
        const char* name;
        bool richest;
        bool allSizes;
        bool aliases;
        int kind;
        int fields;
    };
    const Case cases[] = {
        {"a plain item's alpha", false, false, false, 13, 1},
        {"a party line's alpha and alias", false, false, true, 1, 2},
        {"a port's output, input and lookup alphas and alias", true, false, true, 0, 4},
        {"a port's ten fields", true, true, true, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty function means no extra set-up. Each case has its own rig, because the
        // configuration of the intercom is part of what is tested.
        AlphaFrameRig rig(16, c.richest ? Richest : std::function<void(CIntercom&)>());
        CurrentPreferences().alphas.ShowAllSizes = c.allSizes;
        CurrentPreferences().alphas.EnableTrunkingSupport = c.aliases;
        EditFromFrame(rig, c.kind, 1, [&c](CDlgAlphaDescEdit& dialog) {
            EXPECT_EQ(dialog.UsedFieldCount(), c.fields);
            // Compared with an empty list instead of testing for emptiness, so a failure prints
            // the letters that are shared.
            EXPECT_EQ(SharedMnemonics(ShownMnemonicTexts(dialog)), std::vector<std::string>());
            const auto captions = dialog.findChildren<QLabel*>();
            // A label's mnemonic moves the focus to its buddy, so the caption that serves the
            // description is found by that link and not by its wording.
            const auto caption = std::find_if(captions.begin(), captions.end(), [&dialog](QLabel* label) {
                return label->buddy() == dialog.DescriptionEdit();
            });
            ASSERT_NE(caption, captions.end());
            EXPECT_FALSE(MnemonicOf((*caption)->text()).isNull()) << (*caption)->text().toStdString();
        });
    }
}

TEST(DlgAlphaDescEdit, TypingCarriesToTheFieldsThatHeldTheSameText)
{
    AlphaFrameRig rig(16, Richest);
    AllPreferences();
    // These lines give the output alpha, the alias and the input alpha the same text and the
    // lookup name another one. Nine of the ten fields therefore start alike, and the lookup name
    // shows that a different text is left alone.
    rig.SetAlpha(0, 1, 0, "CAM1");
    rig.SetAlpha(0, 1, 0, "CAM1", 1);
    rig.SetAlpha(0, 1, 1, "CAM1");
    rig.SetAlpha(0, 1, 2, "LOOK");
    EditFromFrame(rig, 0, 1, [](CDlgAlphaDescEdit& dialog) {
        ASSERT_EQ(dialog.UsedFieldCount(), 10);
        Retype(dialog.FieldEdit(0), "CAM2");
        EXPECT_EQ(FieldTexts(dialog), (std::vector<std::string>{"CAM2", "CAM2", "CAM2", "CAM2", "CAM2", "CAM2", "LOOK",
                                                           "CAM2", "CAM2", "CAM2"}));
        // Typing in the first field, of size 4, reached all sizes. Typing in a field of size 8
        // reaches only the other fields of size 8, numbers 5 and 9, while those of size 4 and 6
        // keep CAM2.
        Retype(dialog.FieldEdit(2), "WIDE8");
        EXPECT_EQ(FieldTexts(dialog), (std::vector<std::string>{"CAM2", "CAM2", "WIDE8", "CAM2", "CAM2", "WIDE8", "LOOK",
                                                           "CAM2", "CAM2", "WIDE8"}));
        // A field that was filled by carrying counts as changed just like the one typed in.
        EXPECT_TRUE(dialog.FieldEdit(9)->IsChanged());
        EXPECT_FALSE(dialog.FieldEdit(6)->IsChanged());
    });
}

TEST(DlgAlphaDescEdit, StoreRules)
{
    AlphaFrameRig rig(16);
    rig.SetAlpha(0, 2, 0, "OLD2");
    rig.SetAlpha(0, 2, 1, "IN02");

    // Only the description typed: no alpha written, one undo entry.
    int undo = rig.frame->UndoCount();
    EditFromFrame(rig, 0, 2, [](CDlgAlphaDescEdit& dialog) {
        Retype(dialog.DescriptionEdit(), "Front of house");
        dialog.DoneButton()->click();
    });
    EXPECT_EQ(rig.frame->UndoCount(), undo + 1);
    EXPECT_FALSE(rig.doc.FindAlphaObject(0, 2, 0, 0)->IsModified(0));
    // Stored descriptions are filled with blanks to 24 characters: 14 typed and 10 blanks.
    EXPECT_EQ(rig.doc.FindDescObject(2, 0)->GetText(), "Front of house          ");
    EXPECT_TRUE(rig.doc.FindDescObject(2, 0)->IsModified(0));

    // Input alphas not in use: the port's input alpha takes the output texts, unmarked.
    undo = rig.frame->UndoCount();
    EditFromFrame(rig, 0, 2, [](CDlgAlphaDescEdit& dialog) {
        ASSERT_EQ(dialog.UsedFieldCount(), 1);
        Retype(dialog.FieldEdit(0), "NEW2");
        dialog.DoneButton()->click();
    });
    EXPECT_EQ(rig.frame->UndoCount(), undo + 1) << "one undo group for the alphas";
    EXPECT_EQ(rig.Alpha(0, 2, 0, 4), "NEW2");
    // Both alphas now read NEW2, but only the output alpha is marked as changed. The input alpha
    // merely follows it.
    EXPECT_TRUE(rig.doc.FindAlphaObject(0, 2, 0, 0)->IsTextChanged(4, 0));
    EXPECT_EQ(rig.Alpha(0, 2, 1, 4), "NEW2");
    EXPECT_FALSE(rig.doc.FindAlphaObject(0, 2, 0, 1)->IsTextChanged(4, 0));

    // An alpha holding a control character shows it as stored and keeps its
    // bytes when only the description is typed.
    rig.SetAlpha(0, 5, 0, std::string("A\tB"));
    EditFromFrame(rig, 0, 5, [](CDlgAlphaDescEdit& dialog) {
        EXPECT_EQ(dialog.FieldEdit(0)->text().toStdString(), "A\tB");
        Retype(dialog.DescriptionEdit(), "Tabbed");
        dialog.DoneButton()->click();
    });
    // Alphas are stored at full width, so three characters gain one blank at size 4, and the tab
    // between the letters is kept.
    EXPECT_EQ(rig.Alpha(0, 5, 0, 4), "A\tB ");
}

TEST(DlgAlphaDescEdit, DuplicateOnStoreCancelReloadsSaveStores)
{
    AlphaFrameRig rig(16);
    CurrentPreferences().alphas.PromptOnCreateDuplicate = true;
    rig.SetAlpha(0, 1, 0, "ONE ");
    rig.SetAlpha(0, 2, 0, "TWIN");
    // The warning opens on top of the dialog, so a second modal callback is set up inside the
    // first. It has to be in place before Done is clicked, because the store opens the warning
    // during that click.
    EditFromFrame(rig, 0, 1, [&](CDlgAlphaDescEdit& dialog) {
        std::string message;
        int rows = -1;
        WhenModal([&](QWidget* window) {
            auto* warning = qobject_cast<CDlgWarnDuplicateAlpha*>(window);
            ASSERT_NE(warning, nullptr);
            message = warning->MessageLabel()->text().toStdString();
            rows = warning->EntryList()->GetRowCount();
            SaveScreenshot(*warning, QStringLiteral("duplicate-alpha-warning"));
            warning->CancelButton()->click();
        });
        Retype(dialog.FieldEdit(0), "TWIN");
        dialog.DoneButton()->click();
        EXPECT_EQ(message.rfind(kTextDuplicateAlphaMessage, 0), 0u);
        EXPECT_NE(message.find(kTextPressF1), std::string::npos);
        // Item 2 is the only other holder of TWIN, so the warning lists one entry.
        EXPECT_EQ(rows, 1);
        EXPECT_TRUE(dialog.isVisible()) << "Cancel at the warning keeps the dialog open";
        // The stored text is "ONE " with a blank at the end, which the field leaves out when it
        // shows the alpha.
        EXPECT_EQ(dialog.FieldEdit(0)->text().toStdString(), "ONE") << "the item was loaded again";
        EXPECT_FALSE(dialog.HasStored());

        WhenModal([](QWidget* window) {
            auto* warning = qobject_cast<CDlgWarnDuplicateAlpha*>(window);
            ASSERT_NE(warning, nullptr);
            warning->SaveButton()->click();
        });
        // Typed again because the cancelled store put the old text back. This time Save at the
        // warning accepts the duplicate.
        Retype(dialog.FieldEdit(0), "TWIN");
        dialog.DoneButton()->click();
        EXPECT_TRUE(dialog.HasStored());
    });
    EXPECT_EQ(rig.Alpha(0, 1, 0, 4), "TWIN");
}

TEST(DlgAlphaDescEdit, FieldsLockedWithoutTheRight)
{
    FakeRights rights;
    // The right is withheld before the dialog opens, and the object lives until the end of the
    // test. The right covers the alpha fields only, so the description can still be edited.
    rights.Withhold("KP.Alphas");
    AlphaFrameRig rig(8);
    rig.SetAlpha(0, 1, 0, "KEEP");
    EditFromFrame(rig, 0, 1, [](CDlgAlphaDescEdit& dialog) {
        EXPECT_TRUE(dialog.FieldEdit(0)->IsLocked());
        EXPECT_FALSE(dialog.DescriptionEdit()->IsLocked());
        dialog.FieldEdit(0)->setFocus();
        // The key is really sent to the locked field, so the check covers typing and not just the
        // reported state.
        QTest::keyClicks(dialog.FieldEdit(0), "X");
        EXPECT_EQ(dialog.FieldEdit(0)->text().toStdString(), "KEEP");
    });
}

TEST(DlgAlphaDescEdit, NextAndPrevWalkTheViewsRows)
{
    AlphaFrameRig rig(8);
    CAlphasView* view = rig.Open(1);
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    list.setFocus();
    // Row key 2 is item 3, since keys count from 0 and items from 1. Two steps forward and one
    // back then give 3, 4, 5, 4.
    list.SelectOnly(list.FindRowByKey(2));
    list.FocusRowByKey(2);
    std::vector<int> items;
    WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgAlphaDescEdit*>(window);
        ASSERT_NE(dialog, nullptr);
        items.push_back(dialog->ItemNumber());
        dialog->NextButton()->click();
        items.push_back(dialog->ItemNumber());
        dialog->NextButton()->click();
        items.push_back(dialog->ItemNumber());
        dialog->PrevButton()->click();
        items.push_back(dialog->ItemNumber());
        dialog->CancelButton()->click();
    });
    // Return on the focused row opens the dialog here, unlike the tests that send the frame's
    // command.
    QTest::keyClick(&list, Qt::Key_Return);
    // Allows for a dialog that opens only when the event loop runs, and stops as soon as the
    // callback has recorded its items.
    for (int i = 0; i < 4 && items.empty(); ++i)
        QApplication::processEvents();
    EXPECT_EQ(items, (std::vector<int>{3, 4, 5, 4}));
}

TEST(DlgAlphaDescEdit, NotFromOtherViewsWhenThePreferenceIsOff)
{
    AlphaFrameRig rig(8);
    CurrentPreferences().alphas.AllowAlphaEditFromAllViews = false;
    ASSERT_NE(rig.Open(1), nullptr);
    // A valid item is set, so that the preference is the reason nothing opens and not a missing
    // item.
    rig.frame->Contexts().Of(13)->item2 = 2;
    // Expected never to act. Should a dialog open after all, it is closed at once, so the test
    // fails instead of waiting for an operator.
    const ModalWatchScope watch(WhenModal([](QWidget* window) { window->close(); }));
    rig.frame->OnCommand(kCmdEditAlpha);
    // Gives a dialog opened from the event loop time to appear before the test concludes that none
    // did.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(watch.Watch().Acted());
}
