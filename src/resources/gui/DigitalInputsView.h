#pragma once
// "GPI Inputs": one row per GPI input with the keypanel port, key and key
// type it acts as, and, online, whether the intercom reports it active.
// Editing a row opens "Edit GPI Input".

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ListView.h"

class CDigitalInput;

class CDigitalInputsView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 9;
    static constexpr uint32_t kViewId = 172;
    static constexpr int kRefreshTimerId = 11;
    static constexpr int kRefreshPeriodMs = 2000;

    CDigitalInputsView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    CZunListCtrl* TheList() const { return List(); }

    void OnInitialUpdate() override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    CContext* GetViewContext() override { return CurrentContext(); }
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    bool IsRowRestricted(int item) override;
    void OpenItemEditor(int item) override;
    int GetCancelChangesStringId(int which) override;
    void RequestItemRefresh(int item) override;

private:
    CDigitalInput* InputOf(int item) const;

    ResourceViewLink m_link;
};
