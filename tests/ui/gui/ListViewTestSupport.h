/*
 * Supplies what the list-view tests share: a frame that takes the current one's place and keeps
 * the views' requests in vectors, a concrete list whose rows come from the document, and a fixture
 * that sets both up around fresh document data. A test opens the view, moves the focus by item
 * number, sends the view messages and then reads the vectors. The current frame, the current
 * intercom and the remembered paste choice are process-wide, so the fixture sets them before the
 * test body runs. The former frame and intercom come back when the fixture is destroyed.
 */
#pragma once
// A port list over the real document for the list-view tests, and a frame
// that records what the views ask of it.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "../../shell/gui/ModalHelper.h"
#include "FakeRights.h"
#include "ScriptedPrompt.h"
#include "icom/IcomObject.h"
#include "icom/ItemSpec.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "icom/SystemAlpha.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "ui/Context.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/PasteScrollChoice.h"
#include "ui/UiStrings.h"
#include "ui/UndoObject.h"
#include "ui/gui/ListView.h"
#include "ui/gui/ZunListCtrl.h"

namespace listtest {

class RecordingFrame : public ListViewFrame {
public:
    // The returned frame is kept for the destructor, so recording frames that overlap must be
    // destroyed in reverse order of construction.
    RecordingFrame() { m_previous = SetListViewFrame(this); }
    ~RecordingFrame() override { SetListViewFrame(m_previous); }

    int AppMode() const override { return mode; }
    int CurrentViewKind() const override { return viewKind; }
    // operator[] creates a default context for a kind asked for the first time, so the pointer is
    // never null. Map nodes don't move, so it stays valid when other kinds are added.
    CContext* ViewContext(int kind) override { return &contexts[kind]; }
    bool AreItemsRequested() const override { return itemsRequested; }
    // Stores keepRequestedMark instead of true: by default the mark stays false and the view's
    // next query again finds nothing requested.
    void SetItemsRequested() override { itemsRequested = keepRequestedMark; }
    void PushUndoRecord(std::unique_ptr<CUndoEntry> record) override { undo.push_back(std::move(record)); }
    void PushHistory(const CContext& place) override { history.push_back(place); }
    // The parameters come in the opposite order to OpenView's; both are stored as {viewKind,
    // item}, so the two vectors read alike.
    void SwitchView(int item, int kind) override { switches.push_back({kind, item}); }
    void OpenView(int kind, int item) override { opens.push_back({kind, item}); }
    void PostCommand(int command) override { commands.push_back(command); }
    void ShowItemStatus(const KeyAssn& assn) override { status.push_back(assn); }
    void SetSearchItem(const KeyAssn& assn) override { searches.push_back(assn); }
    void ReportError(int kind, const std::string& text) override { errors.push_back({kind, text}); }
    void SetStatusPort(int kind) override { statusPorts.push_back(kind); }
    void SetPolledPage(int page) override { polledPages.push_back(page); }

    struct Jump {
        int viewKind, item;
        bool operator==(const Jump&) const = default;
    };
    int mode = kAppModeOnline;
    int viewKind = 9;
    bool itemsRequested = false;
    bool keepRequestedMark = false; // the frame clears the mark at each view switch
    std::map<int, CContext> contexts;
    std::vector<std::unique_ptr<CUndoEntry>> undo;
    std::vector<CContext> history;
    std::vector<Jump> switches, opens;
    std::vector<int> commands;
    std::vector<KeyAssn> status, searches;
    std::vector<std::pair<int, std::string>> errors;
    std::vector<int> statusPorts, polledPages;

private:
    ListViewFrame* m_previous = nullptr;
};

// The right under which port items are restricted.
inline int PortEditRight() { return EditRightOfTable(ResourceTypeToRestrictionTable(0)); }

// Clipboard format of the test's port records.
constexpr int kPortFormat = 7;
// The string of the port list's title.
constexpr int kPortTitleString = 59999;

// The ports as rows: number, alpha, local scroll flag.
class PortListView : public CListView {
public:
    explicit PortListView(CMEROeditDoc& doc) : CListView(9000, doc)
    {
        // The statics register the title once per process, however many views are built, and keep
        // the entry alive after the constructor returns.
        static const StringEntry kTitle[] = {{kPortTitleString, "Port List"}};
        static bool registered = false;
        if (!registered) {
            RegisterStringTable(kTitle);
            registered = true;
        }
        m_itemKind = 0;
        m_editsAllowed = true;
        m_titleStringId = kPortTitleString;
        List()->SetColumnCount(3);
        List()->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("#"));
        List()->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Alpha"));
        List()->SetColumnFormat(2, ColumnFlag::ScrollFlags, 0, QStringLiteral("Local"));
    }

    bool GetRowText(int item, std::string& text) override
    {
        CResSpec spec;
        spec.kind = 0;
        spec.number = item;
        // A number without an item in the document yields no row, and text is left untouched.
        if (!Document().FindItem(spec))
            return false;
        CSystemAlpha alpha;
        Document().GetItemAlpha(0, item, 0, 0, alpha);
        char number[16];
        std::snprintf(number, sizeof number, "%03d", item);
        // Tabs separate the three columns. Port 7 gives "007", its alpha, then one marker
        // character followed by "LC".
        text = std::string(number) + "\t" + alpha.GetText(4, 0).RawBytes() + "\t";
        text += char(Document().IsScrollFlagSet(spec, CScrollableIcomObject::kLocalScroll) ? ListMarker::Positive
                                                                                          : ListMarker::Negative);
        text += "LC";
        return true;
    }
    void OpenItemEditor(int item) override { edited.push_back(item); }
    int GetCancelChangesStringId(int which) override { return which == 0 ? 4346 : 4349; }
    void RequestItemRefresh(int item) override { requested.push_back(item); }
    // Only index 0 has a format and a record size; another index answers 0 to both.
    int GetClipboardFormat(int index) override { return index == 0 ? kPortFormat : 0; }
    size_t GetCopyDataSize(int index) override { return index == 0 ? CPort::kRecordSize : 0; }

    // This context belongs to the view and is separate from the ones the frame hands out by kind.
    CContext* GetViewContext() override { return &context; }
    CZunListCtrl* TheList() const { return List(); }
    CContext context;
    std::vector<int> edited;
    std::vector<int> requested;
};

// The program-wide description is put back after each test.
class ListViewFixture : public ::testing::Test {
protected:
    // The intercom is copied in the initializer list, before the body overwrites it. The port
    // count is set before CreateDocumentData so that the data is built for that many ports.
    explicit ListViewFixture(int ports = 10) : m_savedIcom(CIntercom::Current())
    {
        CIntercom& icom = CIntercom::Current();
        icom = CIntercom();
        icom.SetPortCount(uint16_t(ports));
        EXPECT_EQ(doc.CreateDocumentData(1), 1);
        RememberedPasteScroll() = PasteScrollChoice();
    }
    ~ListViewFixture() override { CIntercom::Current() = m_savedIcom; }

    static CResSpec Port(int n)
    {
        CResSpec spec;
        spec.kind = 0;
        spec.number = n;
        return spec;
    }
    // The cast result is dereferenced unchecked, so n must be a port the document holds.
    CPort& PortObject(int n) { return *dynamic_cast<CPort*>(doc.FindItem(Port(n))); }

    // Builds and shows the view as the frame does after a switch.
    std::unique_ptr<PortListView> OpenView()
    {
        // The view refers to doc, so the caller must let go of it before the fixture ends.
        auto view = std::make_unique<PortListView>(doc);
        view->resize(640, 420);
        view->show();
        view->OnInitialUpdate();
        return view;
    }
    static void FocusRowOf(CZunListCtrl& list, int item)
    {
        // Row keys count from 0 and items from 1: item 5 is found under key 4.
        const int row = list.FindRowByKey(item - 1);
        list.SelectOnly(row);
        // NoUpdate moves the current index without touching the selection just made.
        list.selectionModel()->setCurrentIndex(list.model()->index(row, 0), QItemSelectionModel::NoUpdate);
        emit list.selectionTouched(); // as a click does
        QCoreApplication::processEvents(); // the notification is posted
    }

    // Declared ahead of doc, so these three are in place before the document is constructed and
    // outlive it.
    RecordingFrame frame;
    FakeRights rights;
    ScriptedPrompt prompt;
    CMEROeditDoc doc;

private:
    CIntercom m_savedIcom;
};

// Runs action on the modal dialog of type T once it is shown; another modal
// window fails the test and is closed.
template <class T, class Action>
ModalWatch WhenModalShown(Action action, std::source_location where = std::source_location::current())
{
    // The default argument is evaluated at the call, so where holds the test's own line.
    return WhenModal(
        [action](QWidget* window) {
            auto* dialog = qobject_cast<T*>(window);
            ASSERT_NE(dialog, nullptr) << "another modal window opened";
            action(*dialog);
        },
        where);
}

} // namespace listtest
