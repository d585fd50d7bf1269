#pragma once
// The alphas view: one row per item of one kind with its alphas, aliases
// and description; a double click or Enter opens the alpha dialog, whose
// Next and Prev walk the rows. One view class serves every kind with
// alphas or descriptions; the kind is the item of the view's place.

#include <cstdint>
#include <functional>
#include <vector>

#include "resources/AlphaDisplay.h"
#include "ui/gui/ListView.h"

// What the view asks of the link: every alpha and description of a kind,
// or those of one item. Empty functions ask nothing (FILE mode, tests).
struct AlphaReads {
    std::function<void(int kind)> allOfKind;
    std::function<void(int kind, int item)> item;
};

class CAlphasView : public CListView {
    Q_OBJECT
public:
    static constexpr int kRefreshTimerId = 20;
    static constexpr int kRefreshPeriodMs = 10000;

    // viewKind: 12 (port alphas) or 13 (other alphas); its place names the kind.
    CAlphasView(CMEROeditDoc& doc, int viewKind, AlphaReads reads, QWidget* parent = nullptr);

    int ListedKind() const { return m_kind; }
    const std::vector<uint32_t>& ColumnRoles() const { return m_columnRoles; }
    CZunListCtrl* TheList() const { return List(); }

    // ---- CListView ----
    void OnInitialUpdate() override;
    CContext* GetViewContext() override;
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    bool UsesBulkLoad() override { return true; }
    void RequestAllItems() override;
    bool IsItemLocked(int item) override;
    void ClearItemChanged(int item) override;
    void OpenItemEditor(int item) override;
    int GetCancelChangesStringId(int which) override;
    void RequestItemRefresh(int item) override;
    // The kind in the place differs from the one listed: the frame builds a
    // new view (also during an undo restore).
    bool HasItemChanged() const override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Whether the item has a change not yet sent (its alphas in use, its description).
    bool IsItemChanged(int item) const;

private:
    void SetFirstColumnTitle();
    intptr_t CancelChanges();

    int m_viewKindOfPlace;
    int m_kind = 0;
    AlphaReads m_reads;
    AlphaDisplay m_display;
    bool m_hasAlphas = false;
    bool m_hasDescription = false;
    bool m_showInput = false;
    bool m_showLookup = false;
    bool m_showAlias = false;
    std::vector<uint32_t> m_columnRoles;
};
