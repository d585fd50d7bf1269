#pragma once
// "IFBs": one row per IFB with its dim level, scroll flags, input and output
// ports, listen source and tone override ports where the intercom and the
// preferences have them, and the output port's gain. A double click or Enter
// opens the IFB dialog, whose Next and Prev walk the rows.

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ListView.h"

class CIFB;

class CIFBView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 2;
    static constexpr uint32_t kFormId = 160;
    static constexpr int kRefreshTimerId = 7;
    static constexpr int kRefreshPeriodMs = 5000;

    CIFBView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    CZunListCtrl* TheList() const { return List(); }
    // Whether the three-box scroll form is replaced by one "LC" column.
    bool HasSingleScrollColumn() const { return m_singleScroll; }

    // ---- CListView ----
    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    using CListView::OnUpdate;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    CContext* GetViewContext() override { return CurrentContext(); }
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    bool IsRowRestricted(int item) override;
    bool IsItemLocked(int item) override;
    void ClearItemChanged(int item) override;
    void OpenItemEditor(int item) override;
    int GetCancelChangesStringId(int which) override;
    void RequestItemRefresh(int item) override;

private:
    CIFB* IFBOf(int item) const;

    ResourceViewLink m_link;
    bool m_singleScroll = false;
    bool m_hasDim = false;
    bool m_hasListen = false;
    bool m_hasTone = false;
};
