#pragma once
// "GPI Outputs": one row per GPI output with its scroll flags, its input and
// output ports and, online, whether the intercom has it switched on. Editing
// a row opens "Edit GPI Output".

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ListView.h"

class CRelayView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 5;
    static constexpr uint32_t kViewId = 161;
    static constexpr int kRefreshTimerId = 10;
    static constexpr int kRefreshPeriodMs = 2000;

    CRelayView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    bool GetRowText(int item, std::string& text) override;
    void RequestItemRefresh(int item) override;
    void OpenItemEditor(int item) override;
    int GetCancelChangesStringId(int which) override;
    QMenu* CreateContextMenu() override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;

    // Whether the three scroll flags share one "LC" column (the VIRN family
    // without alternative alphas has only the local list).
    bool HasSingleScrollColumn() const { return m_singleScrollColumn; }
    CZunListCtrl* TheList() const { return List(); }

private:
    void SetUpColumns();

    ResourceViewLink m_link;
    bool m_singleScrollColumn = false;
};
