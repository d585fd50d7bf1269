#pragma once
// Small views over the real document for tests that need a list view or a
// membership view in the frame: a list of one item kind (number and alpha
// per row) and a membership view that browses items of one kind over the
// ports. What reading an item asks of the link is the test's to say.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "icom/ItemSpec.h"
#include "icom/SystemAlpha.h"
#include "model/MEROeditDoc.h"
#include "ui/Context.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ItemView.h"
#include "ui/gui/ListView.h"
#include "ui/gui/ZunListCtrl.h"

// The rows of one item kind: number, 4-character alpha.
class KindListView : public CListView {
public:
    KindListView(CMEROeditDoc& doc, int kind, std::function<void(int)> request = {})
        : CListView(9200, doc), m_request(std::move(request))
    {
        m_itemKind = kind;
        m_editsAllowed = true;
        List()->SetColumnCount(2);
        List()->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("#"));
        List()->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Alpha"));
    }

    bool GetRowText(int item, std::string& text) override
    {
        CResSpec spec;
        spec.kind = m_itemKind;
        spec.number = item;
        if (!Document().FindItem(spec))
            return false;
        CSystemAlpha alpha;
        Document().GetItemAlpha(0, item, m_itemKind, 0, alpha);
        char number[16];
        std::snprintf(number, sizeof number, "%03d", item);
        text = std::string(number) + "\t" + alpha.GetText(4, 0).RawBytes();
        return true;
    }
    void RequestItemRefresh(int item) override
    {
        if (m_request)
            m_request(item);
    }
    // A view that reads all its items at once.
    bool UsesBulkLoad() override { return bool(requestAll); }
    void RequestAllItems() override
    {
        if (requestAll)
            requestAll();
    }
    void RefreshChangedRows() override
    {
        ++refreshes;
        if (onRefresh)
            onRefresh();
        CListView::RefreshChangedRows();
    }
    void OpenItemEditor(int item) override { edited.push_back(item); }
    int GetCancelChangesStringId(int which) override { return which == 0 ? 4346 : 4349; }
    int GetClipboardFormat(int index) override { return index == 0 ? format : 0; }
    size_t GetCopyDataSize(int index) override { return index == 0 ? recordSize : 0; }
    CContext* GetViewContext() override { return CurrentContext(); }
    CZunListCtrl* TheList() const { return List(); }
    using CListView::SetRefreshTimer;

    std::function<void()> requestAll; // set: the view loads in bulk
    int format = 0;
    size_t recordSize = 0;
    int refreshes = 0; // RefreshChangedRows calls
    std::function<void()> onRefresh; // runs at each of them, before the rows
    std::vector<int> edited;

private:
    std::function<void(int)> m_request;
};

// Items of one kind browsed at the top, the ports below; reading the
// browsed item is the test's request.
class KindMembershipView : public CItemView {
public:
    KindMembershipView(CMEROeditDoc& doc, int kind, std::function<void(int)> request = {})
        : CItemView(9300, doc), m_request(std::move(request))
    {
        m_itemKind = kind;
        m_editsAllowed = true;
        List()->SetColumnCount(3);
        List()->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("#"));
        List()->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Alpha"));
        List()->SetColumnFormat(2, ColumnFlag::Left, 0, QStringLiteral("Member"));
    }

    void SetBrowsedItem(int item) override
    {
        if (CContext* place = CurrentContext())
            place->item = item;
    }
    void RequestBrowsedItem(int item) override
    {
        requested.push_back(item);
        if (m_request)
            m_request(item);
    }
    int GetCancelChangesStringId(int which) override { return which == 0 ? 4346 : 4349; }
    CContext* GetViewContext() override { return CurrentContext(); }
    CZunListCtrl* TheList() const { return List(); }
    using CItemView::SetCaption;
    using CListView::SetRefreshTimer;

    std::vector<int> requested;

private:
    std::function<void(int)> m_request;
};
