#pragma once
// "User Programmable Logic Resources": one row per UPL resource with its
// alpha and scroll flags; Enter opens "Edit UPL Resource" (CDlgUREdit),
// whose Next and Prev walk the rows.

#include <cstdint>
#include <string>

#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/EditDialog.h"
#include "ui/gui/ListView.h"

class QLabel;

class CUPLResourceView : public CListView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 27;
    static constexpr uint32_t kFormId = 279;
    static constexpr int kRefreshTimerId = 26;
    static constexpr int kRefreshPeriodMs = 5000;

    CUPLResourceView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    CContext* GetViewContext() override { return CurrentContext(); }
    bool GetRowText(int item, std::string& text) override;
    void RequestItemRefresh(int item) override;
    void OpenItemEditor(int item) override;
    int GetCancelChangesStringId(int which) override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    QMenu* CreateContextMenu() override;
    bool IsItemLocked(int item) override;

    // The VIRN family without its trunk lists shows one "LC" column.
    bool HasSingleScrollColumn() const { return m_singleScrollColumn; }
    CZunListCtrl* TheList() const { return List(); }

private:
    ResourceViewLink m_link;
    bool m_singleScrollColumn = false;
};

// "Edit UPL Resource": a UPL resource's number, alpha and description and
// its scroll flags.
class CDlgUREdit : public CEditDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 280;
    static constexpr int kGroup = 1783;
    static constexpr int kScrollGroup = 1780;

    CDlgUREdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent = nullptr);
    void LoadItem() override;
    int ApplyChanges() override;
    QLabel* DescriptionStatic() const { return m_description; }

protected:
    void OnInitDialog() override;

private:
    QLabel* m_number = nullptr;
    QLabel* m_alpha = nullptr;
    QLabel* m_description = nullptr;
};
