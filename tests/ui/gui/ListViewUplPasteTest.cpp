// A paste into a list of UPL statements: a statement that now drives the
// same output as another marks both and warns the frame once per paste; a
// paste that resolves the pair clears both marks.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ListViewTestSupport.h"
#include "RecordingDocShell.h"
#include "icom/Capabilities.h"
#include "icom/ItemKind.h"
#include "platform/WindowMessages.h"
#include "resources/UPLStatement.h"

namespace {

using namespace listtest;

constexpr int kUplFormat = 8;

// The statements as rows: number and whether the statement drives another's
// output.
class UplStatementList : public CListView {
public:
    explicit UplStatementList(CMEROeditDoc& doc) : CListView(9001, doc)
    {
        m_itemKind = ItemKind::UPLStatement;
        m_editsAllowed = true;
        m_titleStringId = kPortTitleString;
        List()->SetColumnCount(2);
        List()->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("#"));
        List()->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Enabled"));
    }

    bool GetRowText(int item, std::string& text) override
    {
        char number[16];
        std::snprintf(number, sizeof number, "%03d\t", item);
        text = std::string(number) + (Document().IsUPLStatementBitSet(item) ? "ERROR" : "Yes");
        return true;
    }
    void OpenItemEditor(int) override {}
    int GetCancelChangesStringId(int which) override { return which == 0 ? 4121 : 4122; }
    void RequestItemRefresh(int) override {}
    int GetClipboardFormat(int index) override { return index == 0 ? kUplFormat : 0; }
    size_t GetCopyDataSize(int index) override { return index == 0 ? CUPLStatement::kRecordSize : 0; }
    CContext* GetViewContext() override { return &context; }
    CZunListCtrl* TheList() const { return List(); }

    CContext context;
};

} // namespace

class ListViewUplPaste : public ListViewFixture {
protected:
    ListViewUplPaste()
    {
        CIntercom::Current().SetCapability(Capability::UserProgrammableLogic, true);
        EXPECT_EQ(doc.CreateDocumentData(1), 1);
        doc.SetShell(&shell);
    }
    ~ListViewUplPaste() override { doc.SetShell(nullptr); }

    CUPLStatement& Statement(int n) { return *doc.m_uplStatements.Get(n); }
    std::vector<int> Marked() const { return MarkedUplStatements(doc); }
    size_t Warnings() const { return shell.UplWarnings(); }
    std::unique_ptr<UplStatementList> OpenList()
    {
        auto view = std::make_unique<UplStatementList>(doc);
        view->resize(480, 360);
        view->show();
        view->OnInitialUpdate();
        return view;
    }
    static void PutOnClipboard(const CUPLStatement& statement)
    {
        std::array<uint8_t, CUPLStatement::kRecordSize> record{};
        CUPLStatement copy = statement;
        copy.Encode(record, 0, 0, CIntercom::Current());
        auto* mime = new QMimeData;
        mime->setData(ClipboardFormatMimeType(kUplFormat),
                      QByteArray(reinterpret_cast<const char*>(record.data()), int(record.size())));
        QGuiApplication::clipboard()->setMimeData(mime);
    }

    RecordingDocShell shell;
};

TEST_F(ListViewUplPaste, EachConflictingPasteWarnsOnceAndMarksBoth)
{
    CUPLStatement& second = Statement(2);
    second.SetOutputType(UPLOutputType::AssertGPIOutput);
    second.SetOutputWord(0, 6);
    auto view = OpenList();
    CZunListCtrl& list = *view->TheList();

    // Statement 2 copied onto statement 5: both drive GPI output 7.
    FocusRowOf(list, 2);
    ASSERT_EQ(view->OnPrivateMessage(Msg::Copy, 1, 0), 1);
    FocusRowOf(list, 5);
    ASSERT_EQ(view->OnPrivateMessage(Msg::Paste, 1, 0), 1);
    EXPECT_EQ(Marked(), (std::vector<int>{2, 5}));
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_EQ(frame.undo.size(), 1u);

    // Every paste is a batch of its own: onto statement 9 warns again.
    FocusRowOf(list, 9);
    ASSERT_EQ(view->OnPrivateMessage(Msg::Paste, 1, 0), 1);
    EXPECT_EQ(Marked(), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(Warnings(), 2u);

    // A disabled statement pasted onto 5 and 9 leaves 2 alone: all clear,
    // no warning, and the last paste's arming waits for the next conflict.
    CUPLStatement disabled = second;
    disabled.enabled = 0;
    PutOnClipboard(disabled);
    for (int row : {5, 9}) {
        FocusRowOf(list, row);
        ASSERT_EQ(view->OnPrivateMessage(Msg::Paste, 1, 0), 1);
    }
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(Warnings(), 2u);
    EXPECT_TRUE(doc.IsUPLDuplicateWarningArmed());
}
