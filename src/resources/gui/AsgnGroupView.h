#pragma once
// "Assignment Groups": one assignment group at a time with its members as
// rows (alpha, intercom, type, number and whether the intercom holds it).
// Members are added through the key assignment chooser or by dropping a
// dragged key assignment on the list, and removed from the selection. Every
// view browses the same group: the last one browsed in any of them.

#include <cstdint>
#include <functional>
#include <string>

#include "icom/KeyAssn.h"
#include "resources/gui/ResourceViewLink.h"
#include "ui/gui/ItemView.h"

class CAsgnGroup;
class QLabel;
class QMimeData;

// Opens the chooser that adds members: it sends the view 0x842A once for
// each chosen assignment until the view answers 0. The frame binds it.
using AsgnMemberChooser = std::function<void(QWidget* view)>;

class CAsgnGroupView : public CItemView {
    Q_OBJECT
public:
    static constexpr int kViewKind = 35;
    static constexpr uint32_t kFormId = 487;
    static constexpr int kRefreshTimerId = 33;
    static constexpr int kRefreshPeriodMs = 5000;
    static constexpr int kDescription = 1741;
    // wParam 1 records an undo entry first; lParam points to the KeyAssn.
    // Answers 0 when the sender must stop (group full, no assignment).
    static constexpr uint32_t kMsgAddMember = 0x842A;
    // The string shown when a group is full.
    static constexpr int kStrGroupFull = 5237;

    CAsgnGroupView(CMEROeditDoc& doc, ResourceViewLink link, AsgnMemberChooser chooser, QWidget* parent = nullptr);

    CZunListCtrl* TheList() const { return List(); }
    QLabel* DescriptionLabel() const { return m_description; }
    // The group every assignment group view browses (process-wide).
    static int& SharedBrowsedGroup();

    // Drag and drop of a key assignment ("Intercom Drag-Drop"), point in
    // the view's coordinates: the drop action the view takes, and the drop
    // itself (true when a member was taken).
    Qt::DropAction DragOverAction(const QMimeData* mime, const QPoint& point);
    bool DropAssignment(const QMimeData* mime, const QPoint& point);

    void OnInitialUpdate() override;
    int GetClipboardFormat(int formatIndex) override;
    size_t GetCopyDataSize(int formatIndex) override;
    CContext* GetViewContext() override { return CurrentContext(); }
    QMenu* CreateContextMenu() override;
    bool GetRowText(int item, std::string& text) override;
    int GetItemCount() override;
    bool IsRowRestricted(int item) override;
    bool ProcessItem(int item) override;
    bool IsItemLocked(int) override { return false; }
    int GetItemType(int item) override;
    int GetSelectedResource(int listIndex, const CContext& place) override;
    void AnnounceSelection() override;
    int GetCancelChangesStringId(int which) override;
    void SetBrowsedItem(int item) override;
    void RequestBrowsedItem(int item) override;
    int ApplyToSelection(int operation, int set) override;
    void AfterBrowseReload(void* hint) override;
    bool OnCommand(int commandId) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CAsgnGroup* BrowsedGroup() const;
    // The member of a row (1-based), or null.
    const KeyAssn* MemberOf(int item) const;
    intptr_t AddMember(bool recordUndo, const KeyAssn* assignment);
    void RemoveSelected();
    // The list, pick list and number edit after the members changed.
    void ShowMembersChanged();
    // The dragged assignment when the block may be dropped here at all.
    bool DraggedAssignment(const QMimeData* mime, const QPoint& point, KeyAssn& out) const;

    ResourceViewLink m_link;
    AsgnMemberChooser m_chooser;
    QLabel* m_description = nullptr;
};
