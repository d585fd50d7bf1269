#pragma once
// "Inter-panel Dim Tables": one DIM table at a time with its ports as
// members and the level they dim each other to. Every view browses the
// same table: the last one browsed in any of them.

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CDimTable;
class CZunComboBoxEx;
class CZunGroupBox;

class CDimView : public CItemView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 10;
    static constexpr uint32_t kFormId = 245;
    static constexpr int kRefreshTimerId = 12;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kLevelCombo = 1667;
    static constexpr int kDescription = 1741;

    CDimView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    CZunListCtrl* TheList() const { return List(); }
    CZunComboBoxEx* LevelCombo() const { return m_levelCombo; }
    QLabel* DescriptionLabel() const { return m_description; }
    // The table every DIM view browses (process-wide).
    static int& SharedBrowsedTable();

    void OnInitialUpdate() override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    CContext* GetViewContext() override { return CurrentContext(); }
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    bool IsMembershipLocked() override;
    int GetCancelChangesStringId(int which) override;
    void SetBrowsedItem(int item) override;
    void RequestBrowsedItem(int item) override;
    void AfterBrowseReload(void* hint) override;
    bool OnCommand(int commandId) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;

private:
    CDimTable* TableOf(int item) const;
    void FillLevelCombo();
    void ShowLevel();
    void OnLevelChosen();

    ResourceViewLink m_link;
    CZunGroupBox* m_levelGroup = nullptr;
    CZunComboBoxEx* m_levelCombo = nullptr;
    QLabel* m_description = nullptr;
    int m_shownLevel = -1;
};
