// The membership view base through a party-line view over the real
// document: membership commands with undo, restricted rows, browsing and its
// history, the number entry and the scroll-enable boxes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "ListViewTestSupport.h"
#include "Screenshot.h"
#include "model/DocViewSupport.h"
#include "model/PartyLine.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "ui/AcceleratorTable.h"
#include "ui/ControlMessages.h"
#include "ui/gui/ItemView.h"
#include "ui/gui/NumEdit.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using listtest::RecordingFrame;

// The fixture stores the start place under this kind and the history test reads it back from the
// same index of frame.contexts, so both have to use this constant.
constexpr int kPartyLineViewKind = 12;

// Party lines browsed at the top, the ports as candidate talkers below.
class PartyLineView : public CItemView {
public:
    explicit PartyLineView(CMEROeditDoc& doc) : CItemView(9100, doc)
    {
        // Kind 1 makes party lines the browsed items. The scroll-box test looks up the same kind
        // in the document and gets a CPartyLine.
        m_itemKind = 1;
        m_editsAllowed = true;
        List()->SetColumnCount(3);
        // The membership test depends on this column order: it reads the row marker from column 0
        // and the word "Yes" from column 2.
        List()->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("#"));
        List()->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Alpha"));
        List()->SetColumnFormat(2, ColumnFlag::Left, 0, QStringLiteral("Talker"));
        // Each caption is paired with the command its button stands for. The tests send these ids
        // through OnCommand instead of clicking the buttons.
        const struct {
            const char* text;
            int id;
        } buttons[] = {{"PL &Talker", ItemViewCmd::kMakeFirst},
                       {"PL Listene&r", ItemViewCmd::kMakeSecond},
                       {"NOT PL Tal&ker", ItemViewCmd::kRemoveFirst},
                       {"N&OT PL Listener", ItemViewCmd::kRemoveSecond}};
        // The view is the parent of each button, so Qt deletes the buttons together with it.
        for (const auto& b : buttons)
            AddActionButton(new QPushButton(QString::fromUtf8(b.text), this), b.id);
    }

    // Besides recording the call, this writes the item into the current context. That is how the
    // history test finds 2 in frame.contexts after the last page key.
    void SetBrowsedItem(int item) override
    {
        browsed.push_back(item);
        // Without a current context the item is only recorded.
        if (CContext* place = CurrentContext())
            place->item = item;
    }
    // Only records the number, so a test needs no reply from a device.
    void RequestBrowsedItem(int item) override { requested.push_back(item); }
    int GetCancelChangesStringId(int which) override { return which == 0 ? 4346 : 4349; }
    CContext* GetViewContext() override { return CurrentContext(); }

    CZunListCtrl* TheList() const { return List(); }
    std::vector<int> browsed, requested;
};

class ItemViewTest : public ::testing::Test {
protected:
    // Both globals are copied here, before the body overwrites the intercom and before a test
    // changes a preference.
    ItemViewTest() : m_savedIcom(CIntercom::Current()), m_savedPrefs(CurrentPreferences())
    {
        CIntercom& icom = CIntercom::Current();
        // A default object drops whatever an earlier test left in the global intercom.
        icom = CIntercom();
        // The counts have to stand before CreateDocumentData, which builds the document for them.
        // Ten ports give the list its ten rows, and six party lines give the number entry its
        // range of 1 to 6.
        icom.SetPortCount(10);
        icom.numPartyLines = 6;
        EXPECT_EQ(doc.CreateDocumentData(1), 1);
        frame.viewKind = kPartyLineViewKind;
        frame.contexts[kPartyLineViewKind].item = 1;
    }
    ~ItemViewTest() override
    {
        // Puts the globals back so that the next test does not inherit ten ports, six party lines
        // or a changed sort mode.
        CIntercom::Current() = m_savedIcom;
        CurrentPreferences() = m_savedPrefs;
    }

    // The view keeps working on the fixture's document, so the returned pointer must die before
    // the fixture. A local variable in the test body does.
    std::unique_ptr<PartyLineView> OpenView()
    {
        auto view = std::make_unique<PartyLineView>(doc);
        view->resize(760, 420);
        // The widget has to be shown, because isVisible() on a child is false while its parent is
        // hidden.
        view->show();
        view->OnInitialUpdate();
        return view;
    }
    // Takes item numbers, which start at 1, while row keys start at 0: item 3 is looked up as key
    // 2. Going through the key finds the row wherever the sort order has put it.
    static void SelectItems(CZunListCtrl& list, std::initializer_list<int> items)
    {
        // The Select flag below only adds rows, so an earlier selection would otherwise stay and
        // be acted on too.
        list.ClearSelection();
        for (int item : items) {
            const QModelIndex index = list.model()->index(list.FindRowByKey(item - 1), 0);
            list.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    bool IsTalker(int partyLine, int port) const { return doc.IsMember(partyLine, port, 1, 0) != 0; }
    // The rights' assign right of ports, under which a port is refused.
    static int PortAssignRight() { return AssignRightOfTable(ResourceTypeToRestrictionTable(0)); }
    // Setting the text alone browses nothing. The FieldEnter message is what makes the view read
    // the field, so both steps are needed in this order.
    void EnterNumber(PartyLineView& view, const char* text)
    {
        view.NumberEdit()->setText(QString::fromUtf8(text));
        view.OnPrivateMessage(CtlMsg::FieldEnter, ItemViewIds::kNumber, 0);
    }

    // Members are destroyed in reverse order, so the document goes before the prompt, the rights
    // and the frame declared above it.
    RecordingFrame frame;
    FakeRights rights;
    ScriptedPrompt prompt;
    CMEROeditDoc doc;

private:
    // Held by value: a reference would follow the global and have nothing to restore.
    CIntercom m_savedIcom;
    AppPreferences m_savedPrefs;
};

TEST_F(ItemViewTest, MembershipCommandsWithRestrictedRowsAndOneUndoEach)
{
    // Set before the view opens, so the first load already gives port 3 its restricted marker.
    rights.RestrictItem(PortAssignRight(), 3);
    auto view = OpenView();
    CZunListCtrl& list = *view->TheList();
    ASSERT_EQ(list.GetRowCount(), 10);
    EXPECT_EQ(list.Rows().CellRecord(list.FindRowByKey(2), 0).marker, ListMarker::Restricted);

    // Make skips the row the user may not assign.
    SelectItems(list, {2, 3, 4});
    // Of ports 2, 3 and 4 only 2 and 4 become talkers, and the two changes share one undo record.
    view->OnCommand(ItemViewCmd::kMakeFirst);
    EXPECT_TRUE(IsTalker(1, 2));
    EXPECT_FALSE(IsTalker(1, 3));
    EXPECT_TRUE(IsTalker(1, 4));
    EXPECT_EQ(frame.undo.size(), 1u);
    // Key 1 is port 2, so this checks that the row was redrawn as well as the document changed.
    EXPECT_NE(list.GetCellText(list.FindRowByKey(1), 2).find("Yes"), std::string::npos);

    // Invert clears members and makes the others, still skipping the refused row.
    SelectItems(list, {3, 4, 5});
    // Port 3 is refused, port 4 was a talker and is cleared, and port 5 was none and is made one.
    view->OnCommand(ItemViewCmd::kInvertFirst);
    EXPECT_FALSE(IsTalker(1, 3));
    EXPECT_FALSE(IsTalker(1, 4));
    EXPECT_TRUE(IsTalker(1, 5));
    EXPECT_EQ(frame.undo.size(), 2u);

    // Remove applies to a row whose item may not be assigned.
    doc.SetMemberBit(1, 1, 1, 3, 0);
    // Port 3 was made a talker directly in the document. The view would have refused it, and going
    // round the view leaves the undo count at 2.
    ASSERT_TRUE(IsTalker(1, 3));
    SelectItems(list, {3, 5});
    view->OnCommand(ItemViewCmd::kRemoveFirst);
    EXPECT_FALSE(IsTalker(1, 3));
    EXPECT_FALSE(IsTalker(1, 5));
    EXPECT_EQ(frame.undo.size(), 3u);

    // The undo record brings the party line back as it was before the remove.
    auto* record = dynamic_cast<CUndoObject*>(frame.undo.back().get());
    ASSERT_NE(record, nullptr);
    // Only the newest record is restored. Ports 3 and 5 return because they were talkers just
    // before the remove; the two older records are not touched.
    record->Restore(doc, nullptr, 0);
    EXPECT_TRUE(IsTalker(1, 3));
    EXPECT_TRUE(IsTalker(1, 5));

    // One list with its button column: the column stands one gap right of
    // the list, the selection buttons at its bottom.
    const QRect listBox = list.geometry();
    EXPECT_EQ(view->SelectAllButton()->x(), listBox.x() + listBox.width() + 16);
    EXPECT_TRUE(view->SelectAllButton()->isVisible());
    const QImage shot = view->grab().toImage();
    // Compares the middle of the list with a point inside the 16-pixel gap to its right. Equal
    // colours would mean that the list was not painted.
    EXPECT_NE(shot.pixelColor(listBox.center()), shot.pixelColor(QPoint(listBox.x() + listBox.width() + 8, 4)))
        << "the list is drawn";
    SaveScreenshot(*view, QStringLiteral("item-view-membership"));
}

namespace {

// The crosspoint arrangement: the view's own list first, a second member
// list beside it, a caption over both and no button column.
class TwoListView : public PartyLineView {
public:
    explicit TwoListView(CMEROeditDoc& doc) : PartyLineView(doc)
    {
        // Tells the base to lay out two lists, which also hides the button column, as the layout
        // test checks.
        m_memberLists = 2;
        // Owned by the view through Qt's parent link, so the class needs no destructor for it.
        m_second = new CZunListCtrl(this);
        m_second->SetColumnCount(2);
        m_second->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("#"));
        m_second->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Listener"));
        ConnectList(m_second, ListViewIds::kList2);
        SetCaption("Is &Talking To...");
    }
    // Index 1 is the view's own list.
    CZunListCtrl* GetListCtrl(int index) override { return index == 1 ? List() : m_second; }
    // The rows go to list 0; the own list is filled the same way here.
    void FillOwnList()
    {
        // The loading index selects the list that ReloadAll fills. It goes back to 0 afterwards so
        // that later loads reach the second list again.
        m_loadingList = 1;
        ReloadAll(true);
        m_loadingList = 0;
    }

private:
    CZunListCtrl* m_second;
};

} // namespace

TEST_F(ItemViewTest, TwoMemberListsUnderTheirCaptionAtMinimumWidthAndWider)
{
    struct Case {
        const char* name;
        int width;
        bool atMinimum;
    };
    // At 9 points two minimum lists and the pixel between them take 180 + 1 + 180 = 361 pixels
    // beside the group box. That does not fit into 420 but leaves room to share in 1100.
    for (const Case& c : {Case{"minimum", 420, true}, Case{"wide", 1100, false}}) {
        SCOPED_TRACE(c.name);
        TwoListView view(doc);
        // The minimum list width follows the font size, so a fixed size keeps the expected 20 * 9
        // the same on every machine.
        view.SetFontPointSize(9);
        view.resize(c.width, 440);
        view.show();
        view.OnInitialUpdate();
        view.FillOwnList();
        // Lets the pending layout events run before any geometry is read.
        QApplication::processEvents();

        CZunListCtrl* own = view.GetListCtrl(1);
        CZunListCtrl* second = view.GetListCtrl(0);
        QLabel* caption = view.CaptionLabel();
        QScrollBar* bar = view.HorizontalScrollBar();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), QStringLiteral("Is &Talking To..."));
        // With a buddy set, Qt sends the caption's mnemonic key to that widget, here the second
        // list.
        EXPECT_EQ(caption->buddy(), second);
        EXPECT_EQ(bar->isVisible(), c.atMinimum) << "a scroll bar only while the lists do not fit";
        // A hidden bar takes no room, so it must not be subtracted from the list height.
        const int barHeight = c.atMinimum ? bar->height() : 0;
        // The caption sits over the lists; the lists fill the height below
        // it, above the scroll bar.
        EXPECT_EQ(caption->geometry().bottom() + 1, own->y());
        EXPECT_EQ(own->y(), second->y());
        EXPECT_EQ(own->height(), 440 - caption->height() - 16 - barHeight);
        EXPECT_FALSE(view.SelectAllButton()->isVisible()) << "no button column beside two lists";

        const int minimum = 20 * 9;
        // QRect::right() is the last pixel inside the box, so one is added to get the first pixel
        // beyond it.
        const int frameRight = view.findChild<CZunGroupBox*>()->geometry().right() + 1;
        EXPECT_LT(own->x(), second->x()) << "the view's own list stands first";
        EXPECT_EQ(caption->x(), own->x());
        if (c.atMinimum) {
            // Too narrow to share out: the lists keep their minimum width,
            // one pixel apart; the view scrolls to the second list's right edge.
            EXPECT_EQ(own->width(), minimum);
            EXPECT_EQ(second->width(), minimum);
            EXPECT_EQ(own->x(), frameRight + 1);
            EXPECT_EQ(second->x(), own->x() + minimum + 1);
            const int extent = second->x() + minimum;
            // The bar covers just the overhang: with an extent of 480, for example, a view 420
            // wide would scroll by 60.
            EXPECT_EQ(bar->maximum(), extent - c.width);
            EXPECT_EQ(bar->geometry(), QRect(0, 440 - barHeight, c.width, barHeight));
            bar->setValue(bar->maximum());
            EXPECT_EQ(second->x() + second->width(), c.width) << "the second list is reached";
            // Both lists move left by the scroll value, so the first one is now shifted by the
            // whole overhang.
            EXPECT_EQ(own->x(), frameRight + 1 - bar->maximum());
            EXPECT_EQ(bar->geometry(), QRect(0, 440 - barHeight, c.width, barHeight)) << "the bar stays put";
            // A new layout keeps the scroll position.
            view.resize(c.width + 10, 440);
            QApplication::processEvents();
            // Ten more pixels of width shorten the overhang by ten. A view scrolled to the end
            // therefore still shows the second list ending at its right edge.
            EXPECT_EQ(second->x() + second->width(), c.width + 10);
        } else {
            // Wider: the lists share the width, 16 pixels apart and from the edge.
            EXPECT_GT(own->width(), minimum);
            EXPECT_EQ(own->width(), second->width());
            EXPECT_EQ(own->x(), frameRight + 16);
            EXPECT_EQ(second->x(), own->x() + own->width() + 16);
            // One pixel of tolerance, since an odd width cannot be split evenly between two lists.
            EXPECT_NEAR(second->x() + second->width(), c.width - 16, 1);
        }
        const QImage shot = view.grab().toImage();
        EXPECT_NE(shot.pixelColor(second->geometry().center()), shot.pixelColor(QPoint(2, 2))) << "the list is drawn";
        SaveScreenshot(view, QStringLiteral("item-view-two-lists-%1").arg(QString::fromUtf8(c.name)));
    }
}

TEST_F(ItemViewTest, NarrowViewScrollsToSelectAll)
{
    auto view = OpenView();
    view->SetFontPointSize(9);
    QPushButton* selectAll = view->SelectAllButton();
    QScrollBar* bar = view->HorizontalScrollBar();
    CZunListCtrl& list = *view->TheList();
    view->resize(1000, 420);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // Kept as the reference for both later checks: the height lost to the bar and the height
    // regained without it.
    const int wideListHeight = list.height();

    view->resize(300, 420);
    QApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    // Read while nothing is scrolled, so this is the true right edge of the content.
    const int extent = selectAll->geometry().right() + 1;
    EXPECT_GT(extent, 300);
    EXPECT_EQ(bar->maximum(), extent - 300);
    EXPECT_EQ(list.height(), wideListHeight - bar->height()) << "the list ends above the bar";
    EXPECT_LE(selectAll->geometry().bottom(), bar->y()) << "Select All is not under the bar";

    // Scrolled to the end: Select All ends at the view's right edge, every
    // button of the column can be clicked.
    bar->setValue(bar->maximum());
    EXPECT_EQ(selectAll->geometry().right() + 1, 300);
    // Cleared first, so that the full count below can only come from the click.
    view->TheList()->ClearSelection();
    QTest::mouseClick(selectAll, Qt::LeftButton);
    EXPECT_EQ(int(list.selectionModel()->selectedRows().size()), list.GetRowCount());
    const QImage shot = view->grab().toImage();
    EXPECT_NE(shot.pixelColor(selectAll->geometry().center()), shot.pixelColor(QPoint(2, 2)))
        << "the button is drawn where it stands";
    SaveScreenshot(*view, QStringLiteral("item-view-scrolled-to-select-all"));

    // Wide again: no bar, nothing scrolled.
    view->resize(1000, 420);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(list.height(), wideListHeight);
    // The button is back one 16-pixel gap from the list, so no scroll offset was left over from
    // the narrow layout.
    EXPECT_EQ(selectAll->x(), list.geometry().right() + 1 + 16);
}

TEST_F(ItemViewTest, RemoveActsWhenEveryRowIsRestrictedMakeAndInvertDoNot)
{
    // Ports 6 and 7 are both refused, and port 6 is already a talker. An invert that ignored the
    // right would swap the two, so both outcomes would show.
    rights.RestrictItem(PortAssignRight(), 6);
    rights.RestrictItem(PortAssignRight(), 7);
    doc.SetMemberBit(1, 1, 1, 6, 0);
    auto view = OpenView();
    CZunListCtrl& list = *view->TheList();

    SelectItems(list, {6, 7});
    view->OnCommand(ItemViewCmd::kMakeFirst);
    view->OnCommand(ItemViewCmd::kInvertFirst);
    EXPECT_TRUE(IsTalker(1, 6));
    EXPECT_FALSE(IsTalker(1, 7));
    // Commands that change no row must not leave an empty record on the undo stack.
    EXPECT_TRUE(frame.undo.empty());

    view->OnCommand(ItemViewCmd::kRemoveFirst);
    EXPECT_FALSE(IsTalker(1, 6));
    EXPECT_EQ(frame.undo.size(), 1u);
    EXPECT_TRUE(prompt.asked.empty()) << "silent";
}

TEST_F(ItemViewTest, NothingSelectedLockedOrViewStateChangesNothing)
{
    auto view = OpenView();
    CZunListCtrl& list = *view->TheList();
    // Opening a view may select a row, so the selection is emptied explicitly.
    list.ClearSelection();
    view->OnCommand(ItemViewCmd::kMakeFirst);
    EXPECT_TRUE(frame.undo.empty());

    // A browsed party line the user may not change locks the membership.
    rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(1)), 2);
    EnterNumber(*view, "2");
    ASSERT_EQ(view->BrowsedItem(), 2);
    EXPECT_TRUE(view->IsMembershipLocked());
    SelectItems(list, {1, 2});
    view->OnCommand(ItemViewCmd::kMakeFirst);
    view->OnCommand(ItemViewCmd::kRemoveFirst);
    EXPECT_FALSE(IsTalker(2, 1));
    EXPECT_TRUE(frame.undo.empty());
    // A locked list marks its rows differently from a row that is restricted on its own.
    EXPECT_EQ(list.Rows().CellRecord(0, 0).marker, ListMarker::Locked);
}

TEST_F(ItemViewTest, BrowseHistoryAndCtrlPageKeys)
{
    CurrentPreferences().alphas.AlphaSortMode = kAlphaSortByNumber;
    auto view = OpenView();
    ASSERT_EQ(view->BrowsedItem(), 1);
    // Drops any entries made while opening, so the counts in the steps start from 0.
    frame.history.clear();

    // The keys are the frame's: each becomes its command, which the view claims.
    struct Step {
        const char* name;
        const char* keys;
        int browsed;
        size_t history;
    };
    // The first step has nowhere to go and adds no history. The other three go from 1 to 2, to 3
    // and back to 2, adding one entry each.
    const Step steps[] = {
        {"prev on the first item", "Ctrl+PgUp", 1, 0},
        {"next", "Ctrl+PgDown", 2, 1},
        {"next", "Ctrl+PgDown", 3, 2},
        {"prev", "Ctrl+PgUp", 2, 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const int command = AcceleratorCommand(s.keys);
        ASSERT_TRUE(view->ClaimsCommand(command));
        view->OnCommand(command);
        EXPECT_EQ(view->BrowsedItem(), s.browsed);
        EXPECT_EQ(frame.history.size(), s.history);
        EXPECT_EQ(view->NumberEdit()->text(), QString::number(s.browsed));
    }
    // An entry holds the item that was left, not the one arrived at: the last step went from 3 to
    // 2.
    EXPECT_EQ(frame.history.back().item, 3) << "the place left behind";
    EXPECT_EQ(frame.contexts[kPartyLineViewKind].item, 2);

    // Typing a number browses with one history entry; the same number adds none.
    EnterNumber(*view, "6");
    EXPECT_EQ(view->BrowsedItem(), 6);
    EXPECT_EQ(frame.history.size(), 4u);
    EnterNumber(*view, "6");
    EXPECT_EQ(frame.history.size(), 4u);
    view->OnCommand(AcceleratorCommand("Ctrl+PgDown"));
    EXPECT_EQ(view->BrowsedItem(), 6) << "next on the last item";
    EXPECT_EQ(frame.history.size(), 4u);

    // With Shift the step follows the pick list's order instead.
    CZunComboBoxEx& combo = *view->BrowseCombo();
    ASSERT_EQ(combo.count(), 6);
    // Makes sure the pick list follows the typed number, since the Shift step starts from its
    // current entry.
    ASSERT_EQ(combo.GetItemValue(combo.GetCurSel()), 6);
    view->OnCommand(AcceleratorCommand("Ctrl+Shift+PgUp"));
    // Number 6 is the last of six entries, so one step back is index 4, whatever item stands
    // there.
    EXPECT_EQ(view->BrowsedItem(), combo.GetItemValue(combo.count() - 2));
    EXPECT_EQ(frame.history.size(), 5u);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(ItemViewTest, NumberOutOfRangeRestoresTheBrowsedValue)
{
    auto view = OpenView();
    // Starts from 4 rather than the opening value 1, so that a restored number cannot be mistaken
    // for a reset.
    EnterNumber(*view, "4");
    ASSERT_EQ(view->BrowsedItem(), 4);
    const size_t history = frame.history.size();
    // One past the last party line, one below the first, text that is no number, and nothing at
    // all. Each brings exactly one message.
    for (const char* text : {"7", "0", "abc", ""}) {
        SCOPED_TRACE(text);
        prompt.asked.clear();
        EnterNumber(*view, text);
        EXPECT_EQ(view->BrowsedItem(), 4);
        EXPECT_EQ(view->NumberEdit()->text(), QStringLiteral("4"));
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0].text, "Please enter an integer between 1 and 6.");
    }
    // A refused entry must not count as leaving the place.
    EXPECT_EQ(frame.history.size(), history);

    // Escape puts the browsed number back without a message.
    prompt.asked.clear();
    view->NumberEdit()->setText(QStringLiteral("5"));
    view->OnPrivateMessage(CtlMsg::FieldEscape, ItemViewIds::kNumber, 0);
    EXPECT_EQ(view->NumberEdit()->text(), QStringLiteral("4"));
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(ItemViewTest, ScrollBoxesToggleTheBrowsedItemsFlags)
{
    // Set before the view opens, so that the view is built with it; the fixture restores the
    // preference.
    CurrentPreferences().alphas.EnableTrunkingSupport = true;
    auto view = OpenView();
    CZunCheckBox& local = *view->ScrollBoxOf(ItemViewIds::kLocalBox);
    CResSpec spec;
    spec.kind = 1;
    spec.number = 1;
    auto* partyLine = dynamic_cast<CPartyLine*>(doc.FindItem(spec));
    ASSERT_NE(partyLine, nullptr);
    const bool wasSet = partyLine->scrollFlags & CScrollableIcomObject::kLocalScroll;
    // The box shows the opposite of the stored bit: a set flag gives an unchecked box.
    EXPECT_EQ(local.GetCheck(), wasSet ? 0 : 1);

    QTest::mouseClick(&local, Qt::LeftButton);
    EXPECT_EQ(bool(partyLine->scrollFlags & CScrollableIcomObject::kLocalScroll), !wasSet);
    // The changed bit is kept apart from the flag itself and marks the edit as pending.
    EXPECT_TRUE(partyLine->scrollChanged & CScrollableIcomObject::kLocalScroll);
    EXPECT_TRUE(local.IsModified());
    EXPECT_EQ(frame.undo.size(), 1u);
    EXPECT_TRUE(view->NumberEdit()->IsHighlighted()) << "the browsed item has pending edits";
    // The view answers 1 while the browsed item has pending edits.
    EXPECT_EQ(view->OnPrivateMessage(ListViewMsg::kHasChanges, 0, 0), 1);
}

} // namespace
