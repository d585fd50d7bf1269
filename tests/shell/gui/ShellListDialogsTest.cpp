// The shell's small dialogs: the send and restricted-items lists, the other
// alphas and device choices, the ONLINE save confirmation and upload
// progress, the copy-alphas dialog and the factory reset prompt.

#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "FakeRights.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "comm/MEROComm.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "resources/IFB.h"
#include "icom/Intercom.h"
#include "shell/AppMode.h"
#include "shell/gui/DlgFirstBirthday.h"
#include "shell/gui/DlgOtherAlphas.h"
#include "shell/gui/DlgPasteAlphas.h"
#include "shell/gui/DlgRestrictedList.h"
#include "shell/gui/DlgSaveAsConfirmOnline.h"
#include "shell/gui/DlgSaveAsOnlineProgress.h"
#include "shell/gui/DlgSelectDevice.h"
#include "shell/gui/DlgSendAllList.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunRadioButton.h"

// Runs the shell's list and choice dialogs against the one global intercom. It is set back to a
// default one before and after each test, because tests change its counts, capabilities and VIRN
// flag. The slot layout is worked out before the document data is created. The default intercom
// gives the 96 party lines and 64 IFBs that the expected rows count on.
class ShellListDialogs : public ::testing::Test {
protected:
    ShellListDialogs()
    {
        CIntercom::Current() = CIntercom();
        CIntercom::Current().RecalcSlotLayout();
        doc.CreateDocumentData(1);
    }
    ~ShellListDialogs() override { CIntercom::Current() = CIntercom(); }

    // Joins the first two columns of each row with a bar so that a row can be compared as one
    // string. Marker 0 adds nothing, as in "Party Line Alpha|1-3, 5"; marker 1 puts the character
    // \x01 before the second column's text.
    std::vector<std::string> Rows(const CZunListCtrl& list) const
    {
        std::vector<std::string> rows;
        for (int r = 0; r < list.GetRowCount(); ++r)
        {
            // A marker shows as its character code in front of the text.
            const uint8_t marker = list.GetCellMarker(r, 1);
            rows.push_back(list.GetCellText(r, 0) + "|" + (marker ? std::string(1, char(marker)) : "") +
                           list.GetCellText(r, 1));
        }
        return rows;
    }

    CMEROeditDoc doc;
};

namespace {

bool Contains(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}
} // namespace

TEST_F(ShellListDialogs, SendListShowsChangedItemsAsRangesAndDetails)
{
    // Leaves a gap at 4, so the row must join 1 to 3 into a range and keep 5 apart.
    for (int n : {1, 2, 3, 5})
        doc.m_partyLineAlphas.Get(n)->SetModified();
    for (int n = 1; n <= CIntercom::Current().numIFBs; ++n)
        doc.m_ifbAlphas.Get(n)->SetModified();
    doc.m_ifbAlphas.Get(7)->SetText("AB\tC", 4, 0, 0);
    CDlgSendAllList dialog(doc);
    WhenModal([&](QWidget*) {
        const auto rows = Rows(*dialog.List());
        EXPECT_TRUE(Contains(rows, "Party Line Alpha|1-3, 5")) << rows.size();
        // The literal is split because a hex escape takes in every hex digit that follows:
        // "\x01ALL" would be read as the character 0x1A and then "LL".
        EXPECT_TRUE(Contains(rows, "IFB Alpha|\x01" "ALL (1-64)"));
        SaveScreenshot(dialog, QStringLiteral("send_all_list"));
        dialog.DetailsBox()->setChecked(true);
        EXPECT_EQ(dialog.List()->GetColumnCount(), 3);
        // With details on, each item has its own row instead of a range: four party lines and 64
        // IFBs make 68.
        EXPECT_EQ(dialog.List()->GetRowCount(), 4 + 64);
        SaveScreenshot(dialog, QStringLiteral("send_all_list_details"));
        dialog.reject();
    });
    // The act rejects the dialog, which DoModal answers with 2; an accepted one gives 1.
    EXPECT_EQ(dialog.DoModal(), 2);

    CDlgSendAllList confirmed(doc);
    confirmed.m_autoConfirm = true;
    // No watch is armed for this one, so automatic confirmation has to end the run by itself.
    EXPECT_EQ(confirmed.DoModal(), 1);
}

TEST_F(ShellListDialogs, RestrictedListClosesItselfWhenEmpty)
{
    // No rights in force: nothing is restricted.
    CDlgRestrictedList empty(doc);
    // Nothing is armed to answer this dialog: it has to end its own run, with the same result as a
    // rejected one.
    EXPECT_EQ(empty.DoModal(), 2);

    FakeRights rights;
    rights.Withhold("PL.Alphas");
    doc.m_ifbs.Get(4)->SetFlags(kStatusRestricted | kStatusArchived, 1);
    doc.m_ifbs.Get(9)->SetFlags(kStatusRestricted, 1); // not from the file
    CDlgRestrictedList dialog(doc);
    WhenModal([&](QWidget*) {
        const auto rows = Rows(*dialog.List());
        EXPECT_TRUE(Contains(rows, "Party Line Alpha|\x01" "ALL (1-96)"));
        // Contains compares whole rows, so this also shows that IFB 9 is left out; with it the row
        // would read differently. IFB 9 is restricted but lacks the archived flag that IFB 4 has.
        EXPECT_TRUE(Contains(rows, "IFB|4"));
        SaveScreenshot(dialog, QStringLiteral("restricted_list"));
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
}

// Sets the GPI output count to zero and gives the intercom eight IFB special lists, so kind 4 must
// be missing and kind 14 offered once. A choice with a negative kind is an unused slot, and its
// button must be hidden.
TEST_F(ShellListDialogs, OtherAlphasOffersOnlyKindsWithItems)
{
    CIntercom& icom = CIntercom::Current();
    icom.numGPIOutputs = 0;
    icom.SetCapability(75, true);
    icom.numIFBSpecialLists = 8;
    CDlgOtherAlphas dialog(14);
    // Shown before the loop, since a child of a hidden window reports itself as not visible and
    // the check for hidden buttons would prove nothing.
    dialog.show();
    std::vector<int> kinds;
    for (int i = 0; i < CDlgOtherAlphas::kChoiceCount; ++i)
        if (dialog.KindOfChoice(i) >= 0)
            kinds.push_back(dialog.KindOfChoice(i));
        else
            EXPECT_FALSE(dialog.Choice(i)->isVisible()) << i;
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 4), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 14), 1);
    EXPECT_EQ(kinds.front(), 1);
    SaveScreenshot(dialog, QStringLiteral("other_alphas"));
    // The current kind is checked; OK answers it.
    dialog.accept();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.m_kind, 14);
}

TEST_F(ShellListDialogs, SelectDeviceChoices)
{
    CIntercom& icom = CIntercom::Current();
    icom.SetCapability(99, true);
    struct Case {
        const char* name;
        int kind;
        bool virn;
        bool ioShown;
    };
    const Case cases[] = {
        {"PXB-16s preselected", CDlgSelectDevice::kPxb16Units, false, true},
        {"keypanels by default", CDlgSelectDevice::kKeypanels, false, true},
        {"VIRN has no I/O cards", CDlgSelectDevice::kMasterControllers, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        icom.isVirn = c.virn;
        CDlgSelectDevice dialog;
        // Set after construction and before show, so the choice is checked from the field's value
        // at the time the dialog is shown.
        dialog.m_deviceKind = c.kind;
        dialog.show();
        EXPECT_EQ(dialog.ChoiceOf(c.kind)->GetCheck(), 1);
        EXPECT_EQ(dialog.ChoiceOf(CDlgSelectDevice::kIoCards)->isVisible(), c.ioShown);
        if (c.kind == CDlgSelectDevice::kPxb16Units)
            SaveScreenshot(dialog, QStringLiteral("select_device"));
        dialog.accept();
        EXPECT_EQ(dialog.m_deviceKind, c.kind);
    }
    // The last case leaves the intercom as a VIRN; the part below needs an ordinary one again.
    icom.isVirn = 0;
    // A restricted choice cannot be confirmed.
    FakeRights rights;
    rights.RestrictCommand(33074);
    CDlgSelectDevice dialog;
    dialog.m_deviceKind = CDlgSelectDevice::kPxb16Units;
    dialog.show();
    // The same kind was accepted in the first case above, so the restricted command is what keeps
    // the dialog open here. Reject still closes it.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    dialog.reject();
}

TEST_F(ShellListDialogs, SaveAsConfirmation)
{
    CDlgSaveAsConfirmOnline skipped;
    skipped.m_skip = true;
    // Preset to 1 so that the check can tell a choice reset to 0 from one left alone. No watch is
    // armed: a skipped dialog must not wait for an answer.
    skipped.m_choice = 1;
    EXPECT_EQ(skipped.DoModal(), 1);
    EXPECT_EQ(skipped.m_choice, 0);

    CDlgSaveAsConfirmOnline asked;
    WhenModal([&](QWidget*) {
        for (auto* b : asked.findChildren<CZunRadioButton*>())
            if (ControlIdOf(b) == CDlgSaveAsConfirmOnline::kEnterFileModeId)
                b->SetCheck(1);
        EXPECT_EQ(asked.windowTitle(), QStringLiteral("Confirmation - ONLINE Save As"));
        SaveScreenshot(asked, QStringLiteral("save_as_confirm_online"));
        asked.accept();
    });
    EXPECT_EQ(asked.DoModal(), 1);
    EXPECT_EQ(asked.m_choice, 1);
}

TEST_F(ShellListDialogs, UploadProgressEndsByTheLinkAndTheMode)
{
    struct Case {
        const char* name;
        bool uploadRunning;
        int mode;
        int result; // 0: still open
    };
    const Case cases[] = {
        {"counts move the bar", true, kAppModeOnline, 0},
        {"the link cleared its mark", false, kAppModeOnline, 1},
        {"left ONLINE", true, kAppModeFile, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMEROComm link;
        int mode = kAppModeOnline;
        // The dialog asks for the mode through this callable, so a change the act makes to the
        // local is seen at the next question.
        CDlgSaveAsOnlineProgress dialog(link, [&] { return mode; });
        int result = -1;
        WhenModal([&](QWidget*) {
            link.SetProgress(c.uploadRunning);
            mode = c.mode;
            // Sent after the link's mark and the mode are set, so the dialog judges both as they
            // now stand. 50 of 200 moves the bar to 25 percent.
            dialog.OnPrivateMessage(Msg::ProgressCount, 50, 200);
            if (c.result == 0) {
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(dialog.Bar().Percent(), 25);
                SaveScreenshot(dialog, QStringLiteral("save_as_online_progress"));
                dialog.reject();
            }
        });
        result = dialog.DoModal();
        // In the open case the act rejects the dialog, so 0 in the table becomes 2. When ONLINE is
        // left the result is also 2, but there the act closes nothing and the dialog must end
        // itself.
        EXPECT_EQ(result, c.result == 0 ? 2 : c.result);
    }
}

TEST_F(ShellListDialogs, PasteAlphasDefaultsAndOkRule)
{
    AlphaPreferences& prefs = CurrentAlphaPreferences();
    // The alpha preferences are shared by the program, so a copy is kept and put back at the end.
    // The checks in between are EXPECTs, which do not leave the test early.
    const AlphaPreferences saved = prefs;
    prefs.ShowAllSizes = false;
    prefs.EnableTrunkingSupport = true;
    CDlgPasteAlphas dialog(doc, 1, 3);
    dialog.show();
    EXPECT_EQ(dialog.m_sourceField, 0);
    EXPECT_EQ(dialog.m_destField, 9);
    EXPECT_EQ(dialog.List()->GetRowCount(), 96);
    // Although the dialog was opened on item 3, all 96 rows start out selected.
    EXPECT_EQ(dialog.m_selection.size(), 96u);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    SaveScreenshot(dialog, QStringLiteral("paste_alphas"));
    // All cleared: only the first item's row.
    dialog.AllBox()->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand.
    dialog.OnAllClicked();
    EXPECT_EQ(dialog.m_selection, std::vector<int>{3});
    // Source and destination alike: no OK.
    dialog.DestCombo()->SetCurSel(dialog.DestCombo()->FindItemByValue(0));
    dialog.OnFieldChanged();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.reject();
    prefs = saved;
}

TEST_F(ShellListDialogs, PasteAlphasDropsRestrictedRows)
{
    FakeRights rights;
    for (int n = 1; n <= 96; ++n)
        rights.RestrictItem(1, n); // every party line
    // Rights are in place before the dialog is made. All 96 rows would otherwise start selected,
    // as in the test above; with every one restricted nothing is left to paste and OK is off.
    CDlgPasteAlphas dialog(doc, 1, 1);
    dialog.show();
    EXPECT_TRUE(dialog.m_selection.empty());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.reject();
}

TEST_F(ShellListDialogs, FirstBirthdayCollectsBothValues)
{
    CDlgFirstBirthday dialog;
    WhenModal([&](QWidget*) {
        EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        dialog.SureBox()->setChecked(true);
        dialog.PasswordEdit()->setText(QStringLiteral("factory"));
        SaveScreenshot(dialog, QStringLiteral("first_birthday"));
        dialog.accept();
    });
    // The box and the password are set while the dialog runs; the fields checked below must hold
    // both after it was accepted.
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(dialog.m_confirmed);
    EXPECT_EQ(dialog.m_entry, "factory");
}
