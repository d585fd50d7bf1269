#pragma once
// "ISOs": one row per ISO with its "ISO Self?" option, its scroll flags and
// its output port. Editing a row opens "Edit ISO".

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ListView.h"

class CISO;

class CISOView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 7;
    static constexpr uint32_t kViewId = 173;
    static constexpr int kRefreshTimerId = 8;
    static constexpr int kRefreshPeriodMs = 5000;

    CISOView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    CZunListCtrl* TheList() const { return List(); }
    // Whether the three scroll columns are one "LC" column.
    bool HasSingleScrollColumn() const { return m_singleScroll; }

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
    CISO* ISOOf(int item) const;

    ResourceViewLink m_link;
    bool m_singleScroll = false;
};
