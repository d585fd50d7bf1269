// The whole-setup duplicate alpha check on a setup seeded with duplicates:
// what it finds and counts, Cancel part-way, and an entry edited from the
// result list marked changed.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "AlphaFrameRig.h"
#include "Screenshot.h"
#include "../../shell/gui/ModalHelper.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "resources/gui/DlgDuplicateAlphas.h"
#include "ui/ListModelCore.h"
#include "ui/gui/AlphaEdit.h"
#include "ui/gui/ZunButton.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// Runs the duplicate alpha check over a seeded setup in two ways: through the frame's command, and
// directly with RunCheck. The seeding gives every port and party line its own alpha first, then
// overwrites six of them, so that the duplicates are known. The first test nests modal callbacks,
// each registered before the call that opens its window: command, check, result list, alpha
// editor. The second uses the step and result hooks to cancel, and to prove that no list appears.
void Seed(AlphaFrameRig& rig)
{
    for (int n = 1; n <= 16; ++n)
        rig.SetAlpha(0, n, 0, "P" + std::to_string(100 + n));
    for (int n = 1; n <= 8; ++n)
        rig.SetAlpha(1, n, 0, "L" + std::to_string(100 + n));
    rig.SetAlpha(0, 3, 0, "DUP1");
    rig.SetAlpha(0, 9, 0, "DUP1");
    rig.SetAlpha(1, 2, 0, "DUP1"); // a party line with a port's alpha
    rig.SetAlpha(0, 5, 0, "TWO2");
    rig.SetAlpha(0, 6, 0, "TWO2");
    rig.SetAlpha(0, 7, 0, "two2"); // letter case differs: no duplicate
}

} // namespace

TEST(DuplicateCheck, FindsCountsAndEditsEntries)
{
    AlphaFrameRig rig(16);
    Seed(rig);
    std::vector<uint32_t> keys;
    std::string progress;
    std::string title;
    uint8_t marker = 0;
    WhenModal([&](QWidget* window) {
        auto* check = qobject_cast<CDlgDuplicateAlphaCheck*>(window);
        ASSERT_NE(check, nullptr);
        // The pointer check is copied into the hook because it is a local of the surrounding
        // callback; the captured references name locals of the test body, which outlive OnCommand.
        check->SetResultHook([&, check](CDlgWarnDuplicateAlpha& list) {
            progress = check->MessageLabel()->text().toStdString();
            WhenModal([&](QWidget* shown) {
                auto* result = qobject_cast<CDlgWarnDuplicateAlpha*>(shown);
                ASSERT_NE(result, nullptr);
                title = result->windowTitle().toStdString();
                for (const DuplicateAlphaEntry& entry : result->entries)
                    keys.push_back(entry.key);
                EXPECT_FALSE(result->CancelButton()->isVisible());
                EXPECT_FALSE(result->NewEntryList()->isVisible());
                SaveScreenshot(*result, QStringLiteral("duplicate-alphas-found"));
                // Edit the second entry (port 9) to a free alpha.
                CZunListCtrl& rows = *result->EntryList();
                // Row keys here are positions in the result counted from 0, so key 1 is the second
                // entry, not port 1.
                rows.SelectOnly(rows.FindRowByKey(1));
                rows.FocusRowByKey(1);
                WhenModal([](QWidget* editor) {
                    auto* dialog = qobject_cast<CDlgAlphaDescEdit*>(editor);
                    ASSERT_NE(dialog, nullptr);
                    dialog->FieldEdit(0)->setText(QStringLiteral("FREE"));
                    // QLineEdit::setText does not emit textEdited, which Qt keeps for typing by
                    // the user, so the signal is sent by hand.
                    emit dialog->FieldEdit(0)->textEdited(QStringLiteral("FREE"));
                    dialog->DoneButton()->click();
                });
                result->OnEditEntry();
                // Read before Save is clicked, while the edit is still pending in the open list.
                marker = rows.GetCellMarker(rows.FindRowByKey(1), 0);
                result->SaveButton()->click();
            });
            list.DoModal();
        });
    });
    rig.frame->OnCommand(32903);
    // Ports 3 and 9 and party line 2 share "DUP1", ports 5 and 6 "TWO2".
    const auto key = [](int kind, int n) { return (uint32_t(n) << 16) | uint32_t(kind); };
    // Entries come grouped by alpha, and within a group ports precede party lines: key(1, 2) is
    // 0x20001, yet it follows port 9's 0x90000.
    EXPECT_EQ(keys, (std::vector<uint32_t>{key(0, 3), key(0, 9), key(1, 2), key(0, 5), key(0, 6)}));
    EXPECT_EQ(title, "Duplicate Alphas Found");
    // Three entries of "DUP1" and two of "TWO2" make 5; port 7's "two2" is not counted.
    EXPECT_NE(progress.find("found so far: 5"), std::string::npos) << progress;
    EXPECT_EQ(marker, ListMarker::Pending);
    EXPECT_EQ(rig.Alpha(0, 9, 0, 4), "FREE");
}

TEST(DuplicateCheck, CancelPartWayStopsAndShowsNothing)
{
    AlphaFrameRig rig(16);
    Seed(rig);
    CDlgDuplicateAlphaCheck check(rig.doc);
    int lastStep = 0;
    bool listShown = false;
    check.SetStepHook([&](int step, int total) {
        lastStep = step;
        EXPECT_GT(total, step - 1);
        if (step == 40)
            check.RequestCancel();
    });
    check.SetResultHook([&](CDlgWarnDuplicateAlpha&) { listShown = true; });
    EXPECT_EQ(check.RunCheck(), 2);
    // The hook saw no step after 40, so the cancel request took effect before step 41.
    EXPECT_EQ(lastStep, 40);
    EXPECT_FALSE(listShown);

    // No duplicates: nothing to show, the check ends with OK.
    AlphaFrameRig clean(4);
    for (int n = 1; n <= 4; ++n)
        clean.SetAlpha(0, n, 0, "C" + std::to_string(n));
    CDlgDuplicateAlphaCheck none(clean.doc);
    none.SetResultHook([&](CDlgWarnDuplicateAlpha&) { listShown = true; });
    EXPECT_EQ(none.RunCheck(), 1);
    EXPECT_FALSE(listShown);
}
