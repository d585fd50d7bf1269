// The multi-page list view (pages, polled page, the firmware download
// checks) and the scroll-enable paste dialog.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ControlTestSupport.h"
#include "ListViewTestSupport.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "ui/Context.h"
#include "platform/Profile.h"
#include "ui/FirmwareGate.h"
#include "ui/gui/DlgPasteScroll.h"
#include "ui/gui/MultiListView.h"
#include "ui/gui/ZunCheckBox.h"

using namespace listtest;

namespace {

// The rows are found under keys 0 to 7, while the card table is indexed by slot number from 1.
constexpr int kRows = 8;

// Eight cards as rows.
class CardListView : public CMultiListView {
public:
    CardListView(CMEROeditDoc& doc, int viewKind) : CMultiListView(9100, doc, viewKind)
    {
        List()->SetColumnCount(2);
        List()->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("Slot"));
        List()->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Page"));
    }
    int GetItemCount() override { return kRows; }
    // The second column holds the page shown at the moment of reading, so a cell reveals whether
    // its row was read again after a page change. Item 3 on page 2 gives "3", a tab and "2".
    bool GetRowText(int item, std::string& text) override
    {
        text = std::to_string(item) + "\t" + std::to_string(ShownPage());
        return true;
    }
    void RequestItemRefresh(int item) override { requested.push_back(item); }
    CContext* GetViewContext() override { return &context; }
    CZunListCtrl* TheList() const { return List(); }
    CContext context;
    std::vector<int> requested;
};

// Takes row keys, not row positions, and replaces the earlier selection. Each key must exist in
// the list.
void SelectKeys(CZunListCtrl& list, std::initializer_list<int> keys)
{
    list.ClearSelection();
    for (int key : keys) {
        const QModelIndex index = list.model()->index(list.FindRowByKey(key), 0);
        list.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The current index ends on the last key given; NoUpdate keeps the rows already selected.
        list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

} // namespace

// The picker and the downloader are set on the class, not on one view, so they serve whichever
// view a test opens. A recorded pick request shows that the checks before the file choice were
// passed, and a recorded job shows that the download went all the way through.
class MultiListViewTest : public ListViewFixture {
protected:
    MultiListViewTest()
    {
        // One entry more than there are rows, so that slots 1 to 8 can be used directly as
        // indexes.
        doc.m_cardTable.resize(kRows + 1);
        // Answers with the prepared pick instead of opening a file dialog, so the download message
        // runs through without a user.
        CMultiListView::SetFirmwarePicker([this](const CMultiListView::FirmwarePickRequest& request, QWidget*) {
            pickRequests.push_back(request);
            return pickAnswer;
        });
        CMultiListView::SetFirmwareDownloader(
            [this](const CMultiListView::FirmwareDownloadJob& job, QWidget*) { jobs.push_back(job); });
    }
    ~MultiListViewTest() override
    {
        // Both functions captured this fixture and must be gone before it is.
        CMultiListView::SetFirmwarePicker(nullptr);
        CMultiListView::SetFirmwareDownloader(nullptr);
    }
    std::unique_ptr<CardListView> Open(int viewKind)
    {
        auto view = std::make_unique<CardListView>(doc, viewKind);
        view->resize(500, 300);
        view->show();
        view->OnInitialUpdate();
        return view;
    }

    std::vector<CMultiListView::FirmwarePickRequest> pickRequests;
    // Names a file and asks for no directory to be saved; a test changes it before sending the
    // download message.
    CMultiListView::FirmwarePick pickAnswer{true, "/fw/card.hex", "", false};
    std::vector<CMultiListView::FirmwareDownloadJob> jobs;
};

TEST_F(MultiListViewTest, PagesAndPolledPage)
{
    auto view = Open(2);
    EXPECT_TRUE(view->IsTwoPass());
    EXPECT_EQ(view->KindNameStringId(), 4409);
    // This view kind shows no page buttons, yet page 0 still counts as checked and pages can be
    // changed by call or by command.
    for (int page = 0; page < 4; ++page) {
        EXPECT_FALSE(view->PageButton(page)->isVisible());
        EXPECT_FALSE(view->PageButton(page)->isEnabled());
    }
    EXPECT_TRUE(view->PageButton(0)->isChecked());
    // An assertion, because back() on an empty vector is undefined.
    ASSERT_FALSE(frame.polledPages.empty());
    EXPECT_EQ(frame.polledPages.back(), 0);
    EXPECT_EQ(frame.statusPorts.back(), 2);

    // The first refresh tick ends the first pass.
    view->OnPrivateMessage(Msg::Refresh, 1025, 0);
    EXPECT_TRUE(view->IsFirstPassDone());

    // Attached after the first pass, so it counts only the reloads caused by page changes.
    QSignalSpy reloaded(view.get(), &CListView::rowsReloaded);
    view->ShowPage(0, 2);
    EXPECT_EQ(view->ShownPage(), 2);
    EXPECT_EQ(frame.polledPages.back(), 2);
    EXPECT_EQ(reloaded.count(), 1);
    // The cell text comes from ShownPage(), so "2" proves that the rows were read after the page
    // had changed.
    EXPECT_EQ(view->TheList()->GetCellText(0, 1), "2");

    const size_t polls = frame.polledPages.size();
    view->ShowPage(0, 2); // already shown: no reload
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(frame.polledPages.size(), polls);

    // Pages count from 0, so the fourth page's command polls page 3.
    EXPECT_TRUE(view->OnCommand(CMultiListView::kIdSubId4));
    EXPECT_EQ(frame.polledPages.back(), 3);
}

// The two key messages answer with a key only for a single selected row; none or several give 0.
// The view also reports no changes and cancels none.
TEST_F(MultiListViewTest, SelectionKeyAndNoEdits)
{
    auto view = Open(1);
    CZunListCtrl& list = *view->TheList();
    list.ClearSelection();
    EXPECT_EQ(view->OnPrivateMessage(0x8422, 0, 0), 0);
    SelectKeys(list, {3});
    // The key travels in the upper 16 bits: key 3 comes back as 3 * 65536 = 196608.
    EXPECT_EQ(view->OnPrivateMessage(0x8422, 0, 0), 3 << 16);
    EXPECT_EQ(view->OnPrivateMessage(0x8423, 0, 0), 3 << 16);
    SelectKeys(list, {3, 4});
    EXPECT_EQ(view->OnPrivateMessage(0x8422, 0, 0), 0);
    EXPECT_EQ(view->OnPrivateMessage(ListViewMsg::kCancelChanges, 0, 0), 0);
    EXPECT_EQ(view->OnPrivateMessage(ListViewMsg::kHasChanges, 0, 0), 0);
    EXPECT_TRUE(view->UpdateCommand(20064).enabled);
    EXPECT_EQ(view->CurrentListIndex(), 0);
    // Activating another list has no effect; the index stays 0.
    view->OnPrivateMessage(ListViewMsg::kActivateList, 1678, 0);
    EXPECT_EQ(view->CurrentListIndex(), 0);
}

TEST_F(MultiListViewTest, DownloadRefusedWithoutRight)
{
    auto view = Open(0);
    // A row is selected so that the refusal can't be put down to an empty selection.
    SelectKeys(*view->TheList(), {0});
    // First the rights are not loaded at all, then they are loaded with the feature withheld. Both
    // end in the same error, before a file is asked for.
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        rights.loaded = loaded;
        if (loaded)
            rights.WithholdFeature(kFeatureFirmwareDownload);
        // Emptied in each round so that the count of one belongs to this message alone.
        frame.errors.clear();
        view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
        ASSERT_EQ(frame.errors.size(), 1u);
        EXPECT_EQ(frame.errors.front(), std::make_pair(0, std::string("Firmware download is restricted.")));
        EXPECT_TRUE(pickRequests.empty());
    }
}

// In both states the message is dropped silently: neither the picker nor the prompt is reached.
TEST_F(MultiListViewTest, DownloadNothingInViewOrServerState)
{
    auto view = Open(0);
    SelectKeys(*view->TheList(), {0});
    controltest::SwitchableAppState state;
    state.view = true;
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    // Switched off before the server state goes on, so each state is shown to be enough by itself.
    state.view = false;
    state.server = true;
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    EXPECT_TRUE(pickRequests.empty());
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(MultiListViewTest, PortCardCodesByVariant)
{
    auto view = Open(2);
    SelectKeys(*view->TheList(), {1, 2});
    // The variant is the message's last argument and selects the card code: 0 gives 0, 1 gives 128
    // and 2 gives 129. Both selected rows go into one job.
    for (auto [variant, code] : {std::pair{0, 0}, {1, 128}, {2, 129}}) {
        SCOPED_TRACE(variant);
        jobs.clear();
        view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, variant);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs.front().cardCode, code);
        EXPECT_EQ(jobs.front().keys, (std::vector<int>{1, 2}));
        EXPECT_EQ(jobs.front().fileTitle, "card.hex");
        EXPECT_EQ(jobs.front().viewKind, 2);
    }
}

// The checks run in stages on one view, and prompt.asked grows throughout: one entry after the
// mixed types, two after No, three after Yes.
TEST_F(MultiListViewTest, SlotDownloadChecks)
{
    auto view = Open(1);
    CIntercom& icom = CIntercom::Current();
    CZunListCtrl& list = *view->TheList();

    // With isVirn set the message does nothing, although a row is selected.
    icom.isVirn = 1;
    SelectKeys(list, {0});
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    EXPECT_TRUE(pickRequests.empty());
    icom.isVirn = 0;

    // Key 0 is slot 1 and key 1 is slot 2, so the selection below mixes card types 4 and 5 and is
    // refused before the picker.
    doc.m_cardTable[1].cardType = 4; // slot 1
    doc.m_cardTable[2].cardType = 5; // slot 2
    SelectKeys(list, {0, 1});
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked.back().text, "You cannot download different types of cards at the same time!");
    EXPECT_EQ(prompt.asked.back().icon, PromptIcon::Error);
    EXPECT_TRUE(pickRequests.empty());

    // A bus expander slot without capability 46: asked first.
    icom.slotReserved[2] = 1; // slot 3
    // slotReserved is indexed like the row keys, from 0, unlike the card table: key 2 is entry 2
    // here but slot 3.
    SelectKeys(list, {2});
    prompt.Answer(AnswerNo);
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked.back().text, "KLA cards should not be downloaded!\r\nContinue anyway?");
    EXPECT_EQ(prompt.asked.back().buttons, PromptButtons::YesNo);
    EXPECT_TRUE(pickRequests.empty());
    // The same message now passes the question and reaches the downloader with card code 3.
    prompt.Answer(AnswerYes);
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().cardCode, 3);

    // With capability 46 there is no question.
    icom.capabilities.SetSize(101);
    // The size of 101 set above makes indexes 0 to 100 valid, which covers both 46 and 93.
    icom.capabilities.SetAt(46, true);
    icom.capabilities.SetAt(93, true);
    jobs.clear();
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    // Still three, so no new question was asked. With both capabilities set, the same slot gets
    // card code 7 instead of 3.
    EXPECT_EQ(prompt.asked.size(), 3u);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().cardCode, 7);
    icom.slotReserved[2] = 0;
}

TEST_F(MultiListViewTest, PickerFolderAndSavedDirectory)
{
    TempDir dir;
    AppPreferences& prefs = CurrentPreferences();
    // The preferences outlive this test, so the directory is kept and put back on the last line.
    const std::string savedDir = prefs.advanced.FirmwareFilesDirectory;
    prefs.advanced.FirmwareFilesDirectory = "/srv/firmware";
    auto view = Open(0);
    SelectKeys(*view->TheList(), {0});

    pickAnswer.directory = dir.Path();
    pickAnswer.saveDirectory = true;
    // The picker's answer asks to save the directory, but without the right that wish is ignored:
    // the offer is off and the preference keeps its old value.
    rights.WithholdFeature(kFeatureSaveFirmwareDir);
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    ASSERT_EQ(pickRequests.size(), 1u);
    EXPECT_EQ(pickRequests[0].startDirectory, "/srv/firmware");
    EXPECT_EQ(pickRequests[0].title, "Firmware Download");
    EXPECT_EQ(pickRequests[0].filter, "Firmware files (*.hex;*.mot;*.bib)|*.hex;*.mot;*.bib|All files (*.*)|*.*||");
    EXPECT_EQ(pickRequests[0].defaultExtension, "mro");
    EXPECT_FALSE(pickRequests[0].offerSaveDirectory);
    EXPECT_EQ(prefs.advanced.FirmwareFilesDirectory, "/srv/firmware");

    // A second rights object takes over from the fixture's, where the feature is still withheld.
    // Now the directory reaches both the preference and the stored profile.
    FakeRights everyFeature; // in force until the end of the test
    view->OnPrivateMessage(ListViewMsg::kFirmwareDownload, 0, 0);
    ASSERT_EQ(pickRequests.size(), 2u);
    EXPECT_TRUE(pickRequests[1].offerSaveDirectory);
    EXPECT_EQ(prefs.advanced.FirmwareFilesDirectory, dir.Path());
    EXPECT_EQ(ReadProfileString("directories", "FirmwareFilesDirectory", ""), dir.Path());
    // Both downloads ran; the right governs only the saving of the directory.
    EXPECT_EQ(jobs.size(), 2u);
    prefs.advanced.FirmwareFilesDirectory = savedDir;
}

class PasteScrollDialogTest : public ListViewFixture {};

TEST_F(PasteScrollDialogTest, RemembersChoicesForTheRun)
{
    CIntercom::Current().isVirn = 0;
    CurrentAlphaPreferences().EnableTrunkingSupport = true;
    {
        CDlgPasteScroll dialog(doc);
        // Nothing is remembered yet, so the current item decides the preselected row: item 4 is
        // key 3.
        dialog.SetCurrentItem(4);
        dialog.SetItemKind(0);
        WhenModalShown<CDlgPasteScroll>([](CDlgPasteScroll& d) {
            CZunListCtrl& list = *d.Destinations();
            EXPECT_EQ(list.GetRowCount(), 10);
            EXPECT_EQ(list.GetSelectedItems(20), std::vector<int>{list.FindRowByKey(3)});
            EXPECT_FALSE(d.PasteButton()->isEnabled()); // no flag ticked yet
            QTest::mouseClick(d.LocalBox(), Qt::LeftButton);
            QTest::mouseClick(d.ProgramBox(), Qt::LeftButton);
            EXPECT_TRUE(d.PasteButton()->isEnabled());
            // Replaces the preselected row; keys 1, 5 and 6 are the ones expected to be
            // remembered.
            SelectKeys(list, {1, 5, 6});
            SaveScreenshot(d, QStringLiteral("paste_scroll_dialog"));
            d.PasteButton()->click();
        });
        EXPECT_EQ(dialog.DoModal(), 1);
    }
    const PasteScrollChoice& choice = RememberedPasteScroll();
    EXPECT_TRUE(choice.pasteLocal);
    EXPECT_FALSE(choice.pasteTrunk);
    EXPECT_TRUE(choice.pasteProgram);
    EXPECT_FALSE(choice.allDestinations);
    EXPECT_EQ(choice.destinationKeys, (std::vector<int>{1, 5, 6}));

    // Opened again: the same flags and rows; then " All".
    {
        // The current item differs this time, yet the remembered rows win over it.
        CDlgPasteScroll dialog(doc);
        dialog.SetCurrentItem(2);
        dialog.SetItemKind(0);
        WhenModalShown<CDlgPasteScroll>([](CDlgPasteScroll& d) {
            CZunListCtrl& list = *d.Destinations();
            EXPECT_EQ(d.LocalBox()->GetCheck(), 1);
            EXPECT_EQ(d.TrunkBox()->GetCheck(), 0);
            EXPECT_EQ(d.ProgramBox()->GetCheck(), 1);
            std::vector<int> keys;
            // Row positions are turned into keys, because keys are what the choice remembers.
            for (int row : list.GetSelectedItems(20))
                keys.push_back(list.GetRowKey(row));
            EXPECT_EQ(keys, (std::vector<int>{1, 5, 6}));
            d.AllBox()->click();
            EXPECT_EQ(list.GetSelectedItems(20).size(), 10u);
            d.PasteButton()->click();
        });
        dialog.DoModal();
    }
    EXPECT_TRUE(RememberedPasteScroll().allDestinations);

    // With all-destinations remembered every row is selected, even after the count changed.
    CIntercom::Current().SetPortCount(12);
    // The document data is built again so that it holds the new number of ports.
    ASSERT_EQ(doc.CreateDocumentData(1), 1);
    {
        CDlgPasteScroll dialog(doc);
        dialog.SetItemKind(0);
        WhenModalShown<CDlgPasteScroll>([](CDlgPasteScroll& d) {
            // Twelve rows, two more than were selected when Paste was pressed: the flag decides,
            // not the stored keys.
            EXPECT_EQ(d.Destinations()->GetSelectedItems(20).size(), 12u);
            d.reject();
        });
        dialog.DoModal();
    }
    // This preference is shared, and the next test relies on trunking support being off.
    CurrentAlphaPreferences().EnableTrunkingSupport = false;
}

TEST_F(PasteScrollDialogTest, TrunkAndProgramFollowFamilyAndPreference)
{
    // Both flags start out set, so a cleared box can't be mistaken for the default.
    RememberedPasteScroll().pasteTrunk = true;
    RememberedPasteScroll().pasteProgram = true;
    CIntercom::Current().isVirn = 1; // without capability 47
    CDlgPasteScroll dialog(doc);
    dialog.SetItemKind(0);
    WhenModalShown<CDlgPasteScroll>([](CDlgPasteScroll& d) {
        EXPECT_FALSE(d.TrunkBox()->isVisible());
        EXPECT_FALSE(d.ProgramBox()->isVisible());
        EXPECT_EQ(d.TrunkBox()->GetCheck(), 0);
        d.reject();
    });
    dialog.DoModal();
    // Cleared although the dialog was rejected, so this does not depend on pressing Paste.
    EXPECT_FALSE(RememberedPasteScroll().pasteTrunk);

    // Without the local scroll right its box is locked and cleared.
    CIntercom::Current().isVirn = 0;
    // Remembered as ticked, so the 0 read below comes from the missing right.
    RememberedPasteScroll().pasteLocal = true;
    rights.Withhold("KP.Local.Scroll");
    CDlgPasteScroll again(doc);
    again.SetItemKind(0);
    WhenModalShown<CDlgPasteScroll>([](CDlgPasteScroll& d) {
        EXPECT_TRUE(d.LocalBox()->IsReadOnly());
        EXPECT_EQ(d.LocalBox()->GetCheck(), 0);
        EXPECT_TRUE(d.TrunkBox()->isVisible());
        // Two separate conditions: with isVirn at 0 the box is visible, while the trunking
        // preference decides whether it can be used.
        EXPECT_FALSE(d.TrunkBox()->isEnabled()); // trunking support is off
        d.reject();
    });
    again.DoModal();
}
