#pragma once
// The right-click menus of the list and item views. Each menu reads what it
// needs of its view through ContextMenuOwner, so a view built on CListView
// or CItemView gets its menu by answering these questions, and a test can
// answer them without a view.

#include <string>

#include "resources/gui/ContextMenu.h"

class CItemView;
class CListView;
class CMEROeditDoc;

// What a list or item view menu reads of the view it belongs to.
class ContextMenuOwner {
public:
    virtual ~ContextMenuOwner() = default;
    virtual const CMEROeditDoc& Document() const = 0;
    // The resource kind the view lists.
    virtual int ViewItemKind() const = 0;
    // Of the view's current list: selected rows, the current row's key
    // (item - 1; -1 for none) and a cell of that row.
    virtual int SelectedRowCount() const = 0;
    virtual int CurrentRowKey() const = 0;
    virtual std::string CurrentRowText(int column) const = 0;
    // The item an item view browses.
    virtual int BrowsedItem() const { return 1; }
    virtual bool ShowsInputAlphas() const { return false; }
    // The view's answer to "does the current item have unsent changes"
    // (its 0x8411).
    virtual bool HasUnsentChanges() const = 0;

    // Item views: the member under the selection (the item of the view's
    // place), whether it belongs to the browsed item's set (0: members or
    // talkers, 1: listeners), and how many items do.
    virtual int SelectedMember() const { return CurrentRowKey() + 1; }
    virtual bool IsSelectedMember(int set) const { (void)set; return false; }
    virtual int MemberCount(int set) const { (void)set; return 0; }
    // Views with two lists: whether the first is current.
    virtual bool CurrentListIsFirst() const { return true; }
    // A control of the view the menu quotes.
    enum class Control { GainEntry, Threshold, HoldTime, ChosenPort };
    virtual std::string ControlText(Control control) const { (void)control; return {}; }
    virtual int ControlPosition(Control control) const { (void)control; return 0; }
    // The value a per-port table view shows for the current row (the IFB
    // listen destination, the programmed listen source; 0 for none).
    virtual int CurrentRowValue() const { return 0; }
};

// The owner interface over a list view (its first list, its own 0x8411).
class ListViewMenuOwner : public ContextMenuOwner {
public:
    explicit ListViewMenuOwner(CListView& view) : m_view(view) {}
    const CMEROeditDoc& Document() const override;
    int ViewItemKind() const override;
    int SelectedRowCount() const override;
    int CurrentRowKey() const override;
    std::string CurrentRowText(int column) const override;
    bool ShowsInputAlphas() const override;
    bool HasUnsentChanges() const override;

private:
    CListView& m_view;
};

// A port's card position: "Panel ID:", and "Frame:" and "Slot:" unless the
// intercom is of the slotless family.
void AppendPortCardLines(CContextMenu& menu, int port);

// The owner interface over an item view: its browsed item and which of
// its lists is current; a view with controls the menu quotes adds those.
class ItemViewMenuOwner : public ListViewMenuOwner {
public:
    explicit ItemViewMenuOwner(CItemView& view);
    int BrowsedItem() const override;
    bool CurrentListIsFirst() const override;

private:
    CItemView& m_itemView;
};

// The shared members of the list view menus.
class CListViewMenu : public CContextMenu {
protected:
    explicit CListViewMenu(const ContextMenuOwner& owner) : m_owner(owner) {}
    // The current row's item, 1 without a current row.
    int ItemNumber() const;
    // "&Changes" with the clear-changes text when the view has unsent changes.
    void AppendChanges(int textId);
    // "Show Output Alphas" / "Show Input Alphas" when the intercom uses input alphas.
    void AppendInputAlphaToggle();
    // The menus of a resource with scroll flags, after their pop-ups are
    // filled (the navigation items too): info, scroll flags, navigation,
    // changes and the search item.
    void AppendResourcePopups(CContextMenu& info, CContextMenu& scroll, int changesTextId, int searchTextId);

    const ContextMenuOwner& m_owner;
    CListNavMenu navigationMenu;
    CContextMenu changesMenu;
    CContextMenu searchMenu;
};

// The IFB list: the IFB's ports and dim level, its scroll flags. With
// capability 44 too the navigation lists each view once.
class CIFBViewMenu : public CListViewMenu {
public:
    explicit CIFBViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu infoMenu, inputMenu, outputMenu, listenMenu, scrollMenu;
};

class CGPIOutputViewMenu : public CListViewMenu {
public:
    explicit CGPIOutputViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu infoMenu, inputMenu, outputMenu, scrollMenu;
};

class CISOViewMenu : public CListViewMenu {
public:
    explicit CISOViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu infoMenu, outputMenu, scrollMenu;
};

class CUPLResourceViewMenu : public CListViewMenu {
public:
    explicit CUPLResourceViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu infoMenu, scrollMenu;
};

class CGPIInputViewMenu : public CListViewMenu {
public:
    explicit CGPIInputViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu infoMenu;
};

class CUPLStatementViewMenu : public CListViewMenu {
public:
    explicit CUPLStatementViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu infoMenu;
};

// The alphas view: the port's card position for one selected port row,
// navigation without alpha views, the cancel item.
class CAlphaViewMenu : public CListViewMenu {
public:
    explicit CAlphaViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu infoMenu;
};

// The shared members of the item view menus.
class CItemViewMenu : public CContextMenu {
protected:
    explicit CItemViewMenu(const ContextMenuOwner& owner) : m_owner(owner) {}
    int Browsed() const { return m_owner.BrowsedItem(); }
    bool OneRow() const { return m_owner.SelectedRowCount() == 1; }
    bool SeveralRows() const { return m_owner.SelectedRowCount() >= 2; }
    // A separator and the selected member's lines (one row selected).
    void AppendSelectedLines(int labelId = 4221, int kind = 0);
    // A separator and "&Selection".
    void AppendSelection();
    // "&Navigation": kind / current, then the members' kind when given.
    void AppendNavigation(int kind, int current, int memberKind = -1);
    // "&Changes" when the view has unsent changes; greyedOutsideOnline: always
    // there, greyed unless ONLINE.
    void AppendChanges(int textId, bool greyedOutsideOnline = false);
    // "S&earch" items: the row's alpha (4228) and the browsed item's (4229).
    std::string RowSearchText(int column = 1) const;
    std::string BrowsedSearchText(int kind) const;
    void AppendSearch(bool always);
    // The search for the current row's port, when offered, in the search pop-up.
    void AppendPortSearch(bool offered);
    // "S&earch" of a membership view: the row's alpha with one row, then
    // the browsed item of the kind.
    void AppendMemberSearch(int kind);
    // Row search, and browsed-port search when the row names another port.
    void AppendCrosspointSearch();
    // The "&Info" popup, then a separator when rows are selected.
    void AppendInfoPopup();
    void AppendInputAlphaToggle();
    // The membership toggle of one row or the popup of several.
    void AppendMembership(int oneTextId, int severalTextId, CMemberSelMenu& popup, int set, int addCommand,
                          int removeCommand, int invertCommand);

    const ContextMenuOwner& m_owner;
    CContextMenu infoMenu;
    CMemberSelMenu selectionMenu;
    CListNavMenu navigationMenu;
    CContextMenu changesMenu;
    CContextMenu searchMenu;
};

class CSLViewMenu : public CItemViewMenu {
public:
    explicit CSLViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;

private:
    CMemberSelMenu membersMenu;
};

class CPLViewMenuSingle : public CItemViewMenu {
public:
    explicit CPLViewMenuSingle(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;

private:
    CMemberSelMenu talkersMenu, listenersMenu;
};

class CDIMViewMenu : public CItemViewMenu {
public:
    explicit CDIMViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;

private:
    CMemberSelMenu membersMenu;
};

class CIFBSLViewMenu : public CItemViewMenu {
public:
    explicit CIFBSLViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;

private:
    CMemberSelMenu membersMenu;
};

class CAsgnGroupViewMenu : public CItemViewMenu {
public:
    explicit CAsgnGroupViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;
};

class CIFBPriViewMenu : public CItemViewMenu {
public:
    explicit CIFBPriViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu priorityMenu;
};

class CIFBAutoTableViewMenu : public CItemViewMenu {
public:
    explicit CIFBAutoTableViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;
};

class CPGMLstnSrcViewMenu : public CItemViewMenu {
public:
    explicit CPGMLstnSrcViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;
};

// The crosspoint gains (kind 38) and party line gains (kind 39) of a port.
class CXPTVolumeViewMenu : public CItemViewMenu {
public:
    explicit CXPTVolumeViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;
};

class CPLVolumeViewMenu : public CItemViewMenu {
public:
    explicit CPLVolumeViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;
};

class CXPTTableViewMenu : public CItemViewMenu {
public:
    explicit CXPTTableViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;
};

class CTrimViewMenu : public CItemViewMenu {
public:
    explicit CTrimViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu inputGainMenu, outputGainMenu;
};

class CVoxViewMenu : public CItemViewMenu {
public:
    explicit CVoxViewMenu(const ContextMenuOwner& owner) : CItemViewMenu(owner) {}
    void BuildMenu() override;

private:
    CMemberSelMenu enableMenu;
    CContextMenu thresholdMenu, holdTimeMenu;
};

// The leading whole number of a control's text (blanks and a sign, then
// digits); 0 when there is none. A gain entry reading 0 offers no "Set".
int LeadingWholeNumber(const std::string& text);
