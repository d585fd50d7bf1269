#pragma once
// The base of the views that hold one value per port in a table of rows
// (programmed listen sources, IFB listen destinations, IFB priorities): an
// item view that browses nothing, whose rows are refreshed as list rows.
// The derived view's buttons change the selected rows, last first, as one
// undo entry of the whole column.

#include <cstdint>
#include <vector>

#include "model/Port.h"
#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CPortTableView : public CItemView {
    Q_OBJECT
public:
    CPortTableView(uint32_t formId, const char* right, int requestSlot, CMEROeditDoc& doc, ResourceViewLink link,
                   QWidget* parent = nullptr);

    CZunListCtrl* TheList() const { return List(); }

    void OnUpdate(int hint, int hintObject) override;
    using CItemView::OnUpdate;
    CContext* GetViewContext() override { return CurrentContext(); }
    void LoadItems() override;
    bool IsMembershipLocked() override { return !m_editsAllowed; }
    void RequestItemRefresh(int item) override;
    void SetBrowsedItem(int) override {}
    void RequestBrowsedItem(int) override {}
    // The hidden browse number is never the operator's entry: nothing to check.
    bool GetNumberFieldRange(int, int&, int&, int&) override { return false; }
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

protected:
    // The items of the selected rows, the last row first (at most 1024).
    std::vector<int> SelectedItemsLastFirst();
    // Records the one undo entry of the whole column.
    void PushColumnUndo();
    void RefreshRow(int item);
    // The port of a row; null beyond the intercom's ports.
    CPort* PortOf(int port) const;
    // Cancel: clears the change flag of the selected ports (every port with
    // all) and shows the rows again. The values stay until the intercom
    // sends its own.
    void ClearPortChanges(bool all, int32_t CPort::*changed);
    const ResourceViewLink& Link() const { return m_link; }

    const char* m_right;

private:
    ResourceViewLink m_link;
    int m_requestSlot;
};
