#pragma once
// "IFB Priorities": for every port, its IFB priority, set on the selected
// ports with a column of priority buttons that follows the intercom's
// range (highest at the top).

#include <array>
#include <cstdint>
#include <string>

#include "resources/gui/PortTableView.h"

class CZunGroupBox;
class QLabel;
class QPushButton;

class CIFBPrioritiesView : public CPortTableView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 3;
    static constexpr uint32_t kFormId = 166;
    static constexpr int kRefreshTimerId = 4;
    static constexpr int kRefreshPeriodMs = 5000;
    // Buttons 1402 + i set the value max - 8 + i; 1410 is the highest.
    static constexpr int kFirstButton = 1402;
    static constexpr int kLastButton = 1410;
    static constexpr int kButtons = kLastButton - kFirstButton + 1;
    static constexpr int kLowestLabel = 1812;
    static constexpr int kNoAccessLabel = 1813;

    CIFBPrioritiesView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(int hint, int hintObject) override;
    using CPortTableView::OnUpdate;
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    bool IsItemModified(int item) override;
    void LoadItems() override;
    void ReloadCurrentItem(bool all) override;
    int GetCancelChangesStringId(int which) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;

    QPushButton* PriorityButton(int id) const { return m_buttons[size_t(id - kFirstButton)]; }
    QLabel* LowestLabel() const { return m_lowest; }
    QLabel* NoAccessLabel() const { return m_noAccess; }

private:
    // Takes the intercom's range when it differs from the shown one.
    void UpdatePriorityRange();
    void LayOutButtons();
    // Stores value (clamped into the range) in the selected, unlocked
    // ports, last first, as one undo entry.
    void SetPriority(int value);

    CZunGroupBox* m_group = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_highest = nullptr;
    QLabel* m_lowest = nullptr;
    QLabel* m_noAccess = nullptr;
    std::array<QPushButton*, kButtons> m_buttons{};
    int m_shownMax = -1;
    int m_shownMin = -1;
};
