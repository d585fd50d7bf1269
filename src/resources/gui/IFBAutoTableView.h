#pragma once
// "IFB Listen Destinations": for every port, the output port its IFB
// listening goes to (the port itself by default). The operator picks an
// output port and sets it on the selected ports, or resets them.

#include <cstdint>
#include <string>

#include "resources/gui/PortColumnView.h"


class CIFBAutoTableView : public CPortColumnView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 28;
    static constexpr uint32_t kFormId = 323;
    static constexpr int kRefreshTimerId = 27;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kPortEdit = 2268;
    static constexpr int kPortCombo = 2269;
    static constexpr int kDescription = 1741;
    static constexpr int kSetOutput = 2265;
    static constexpr int kReset = 1551;

    CIFBAutoTableView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    bool IsRowRestricted(int item) override;
    bool IsItemModified(int item) override;
    void ReloadCurrentItem(bool all) override;
    int GetCancelChangesStringId(int which) override;
    bool ClaimsCommand(int commandId) const override;
    bool OnCommand(int commandId) override;

protected:
    // A port the user may not use is no destination to choose.
    bool IsChoiceRefused(int port) override;
    bool IsChoiceLocked() override;

private:
    // Sets value (0: each port itself) on the selected ports, last first,
    // as one undo entry.
    void SetListenDestination(int value);
};
