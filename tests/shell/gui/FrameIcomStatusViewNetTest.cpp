// The remote intercom status view ONLINE over a pseudo-terminal against the
// intercom emulator: the frame's command opens it, its rows come from the
// intercom's trunked status reply and the document's names, its "Clear"
// follows the chosen operation and selection, and the clear dialog opens
// for the intercom the operation names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "FakeRights.h"
#include "FrameNetFixture.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "comm/gui/DlgClearAssns.h"
#include "diagnostics/gui/IcomStatusView.h"
#include "emulator/EmuSeededSetup.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCmdRemoteIntercoms = 32913;
constexpr int kCodeTrunkedIntercoms = 199;

// The clear transfer's host as the frame gives it: the link, the mode and
// the intercom names.
struct IcomRig : FrameNetRig {
    IcomRig() : FrameNetRig(Hello())
    {
        emu.SetReply(93, EmuCapabilityReply({0, 48, 57}));
        // Matrix 0 (this intercom) and matrix 3 report OK.
        emu.SetReply(kCodeTrunkedIntercoms, {0x09, 0x00, 0x00});
    }
    static EmuHelloConfig Hello()
    {
        EmuHelloConfig hello;
        hello.statusFlags = kEmuHelloCapabilities;
        return hello;
    }
    bool Connect()
    {
        if (!Start() || !Online())
            return false;
        frame->resize(1000, 500);
        frame->show();
        return true;
    }
    CIcomStatusView* Open()
    {
        frame->OnCommand(kCmdRemoteIntercoms);
        QApplication::processEvents();
        return qobject_cast<CIcomStatusView*>(frame->ActiveView());
    }
    void Name(int matrix, const char* text)
    {
        document.m_definedMatrices.SetAt(matrix, true);
        if (CSystemAlpha* alpha = document.FindAlphaObject(ItemKind::MTX, matrix + 1, 0, 0))
            alpha->SetText(text, 0, 0, 0);
    }
    static std::string Cell(CZunListCtrl& list, int key, int column)
    {
        const int row = list.FindRowByKey(key);
        return row < 0 ? std::string("<no row>") : list.GetCellText(row, column);
    }
    static void Focus(CIcomStatusView& view, int key)
    {
        CZunListCtrl& list = *view.TheList();
        list.SelectOnly(list.FindRowByKey(key));
        list.FocusRowByKey(key);
        view.AnnounceSelection();
    }
    // Clicks "Clear" and answers what the clear dialog's "Intercom:" showed.
    std::string ClearShows(CIcomStatusView& view)
    {
        std::string shown = "<no dialog>";
        const ModalWatchScope watch(WhenModal([&shown](QWidget* window) {
            auto* dialog = qobject_cast<CDlgClearAssns*>(window);
            ASSERT_NE(dialog, nullptr);
            for (auto* label : dialog->findChildren<QLabel*>())
                if (ControlIdOf(label) == CDlgModifyAssns::kIdIntercom)
                    shown = label->text().toStdString();
            dialog->reject();
        }));
        view.ClearButton()->click();
        return shown;
    }
};

} // namespace

TEST(FrameIcomStatusView, RowsNamesAndTheClearRule)
{
    IcomRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.Name(1, "A&B");
    CIcomStatusView* view = rig.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    EXPECT_EQ(list.GetRowCount(), 20);
    ASSERT_TRUE(rig.PumpUntil([&] { return IcomRig::Cell(list, 2, 1) == "OK"; }, 20s)) << IcomRig::Cell(list, 2, 1);
    EXPECT_EQ(IcomRig::Cell(list, 0, 0), "A&B");
    EXPECT_EQ(IcomRig::Cell(list, 0, 1), "-");
    EXPECT_EQ(IcomRig::Cell(list, 1, 0), "-") << "an unnamed intercom";

    // The selected name's "&" is doubled in the radio captions only.
    IcomRig::Focus(*view, 0);
    EXPECT_EQ(view->Operation(0)->text().toStdString(),
              " in the selected intercom (A&&B), if the intercom status is not OK");
    EXPECT_EQ(view->Operation(2)->text().toStdString(),
              " in the selected intercom (A&&B), which are now scroll restricted ");
    EXPECT_EQ(view->Text()->text().toStdString(),
              "Clear all assignments on panels in this intercom (LOCL),\r\n that refer to resources...");

    struct Case {
        int key;
        int operation;
        bool enabled;
    };
    const Case cases[] = {
        {2, 0, false}, // a working intercom has nothing to clear
        {2, 1, true},  {2, 2, true}, {0, 0, true}, {1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " operation " << c.operation);
        IcomRig::Focus(*view, c.key);
        view->Operation(c.operation)->click();
        EXPECT_EQ(view->ClearButton()->isEnabled(), c.enabled);
    }
    SaveScreenshot(*rig.frame, QStringLiteral("icom-status-view"));
}

TEST(FrameIcomStatusView, ClearOpensTheDialogForTheChosenIntercoms)
{
    IcomRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.Name(2, "WEST");
    CIcomStatusView* view = rig.Open();
    ASSERT_NE(view, nullptr);
    // The frame's own host of the clear transfer names the intercom.
    view->Operation(3)->click();
    EXPECT_EQ(rig.ClearShows(*view), "ALL");
    IcomRig::Focus(*view, 1);
    view->Operation(0)->click();
    EXPECT_EQ(rig.ClearShows(*view), "WEST") << "intercom 2 under \"Intercom:\"";

    // Without the right only its message.
    CBitArray silenced;
    silenced.SetSize(16);
    silenced.SetAt(1, true);
    rig.frame->Errors().LoadSuppressedSet(silenced);
    FakeRights rights;
    rights.Withhold("Clear.Trunk.Assigns");
    EXPECT_EQ(rig.ClearShows(*view), "<no dialog>");
    EXPECT_EQ(rig.frame->Errors().GetCurrentErrorText(), "Clear trunk assigns is restricted.");
}

TEST(FrameIcomStatusView, StatusKeepsFollowingTheIntercom)
{
    IcomRig rig;
    ASSERT_TRUE(rig.Connect());
    CIcomStatusView* view = rig.Open();
    ASSERT_NE(view, nullptr);
    CZunListCtrl& list = *view->TheList();
    ASSERT_TRUE(rig.PumpUntil([&] { return IcomRig::Cell(list, 2, 1) == "OK"; }, 20s));
    EXPECT_EQ(IcomRig::Cell(list, 1, 1), "-");
    // Intercom 2 comes up: each status answer asks again, so the row
    // follows with no document change.
    rig.emu.SetReply(kCodeTrunkedIntercoms, {0x0D, 0x00, 0x00});
    ASSERT_TRUE(rig.PumpUntil([&] { return IcomRig::Cell(list, 1, 1) == "OK"; }, 30s)) << IcomRig::Cell(list, 1, 1);
    EXPECT_EQ(IcomRig::Cell(list, 2, 1), "OK");
}

TEST(FrameIcomStatusView, NoRemoteIntercomsGiveAnEmptyList)
{
    IcomRig rig;
    ASSERT_TRUE(rig.Connect());
    CIntercom::Current().maxMatrices = 0;
    CIcomStatusView* view = rig.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->TheList()->GetRowCount(), 0);
}
