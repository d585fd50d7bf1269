#pragma once
// "IFB Special Lists": one IFB special list at a time with every IFB as a
// member row, its scroll flags and its description.

#include <cstdint>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class QLabel;

class CIFBSLView : public CItemView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 36;
    static constexpr uint32_t kFormId = 159;
    static constexpr int kRefreshTimerId = 32;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kDescription = 1741;

    CIFBSLView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    CZunListCtrl* TheList() const { return List(); }
    QLabel* DescriptionLabel() const { return m_description; }

    void OnInitialUpdate() override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    CContext* GetViewContext() override { return CurrentContext(); }
    QMenu* CreateContextMenu() override;
    // One row per IFB (the base lists ports).
    int GetItemCount() override;
    int GetCancelChangesStringId(int which) override;
    void SetBrowsedItem(int item) override;
    void RequestBrowsedItem(int item) override;
    void AfterBrowseReload(void* hint) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;

private:
    ResourceViewLink m_link;
    QLabel* m_description = nullptr;
};
