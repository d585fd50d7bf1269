#pragma once
// "PGM Listen Sources": one row per programmed listen input (the first for
// no input, then one per port) with the port heard from it. The operator
// picks a source port and gives it, none or "no change" to the selected
// rows.

#include <cstdint>
#include <string>

#include "resources/gui/PortColumnView.h"

class CPgmLstnSrc;

class CPGMLstnSrcView : public CPortColumnView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 41;
    static constexpr uint32_t kFormId = 519;
    static constexpr int kRefreshTimerId = 27;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kPortEdit = 3001;
    static constexpr int kPortCombo = 2470;
    static constexpr int kDescription = 2891;
    static constexpr int kSetSource = 3042;
    static constexpr int kNone = 3040;
    static constexpr int kNoChange = 3041;
    // The value "No &Change" gives.
    static constexpr uint16_t kNoChangeValue = 0xFFFF;

    CPGMLstnSrcView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    int GetItemCount() override;
    bool IsItemModified(int item) override;
    void ReloadCurrentItem(bool all) override;
    int GetCancelChangesStringId(int which) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;

private:
    CPgmLstnSrc* EntryOf(int item) const;
    // Gives value to the selected rows, last first, as one undo entry.
    void GiveSelected(uint16_t value);
    void AppendPortCells(int port, std::string& text) const;
};
