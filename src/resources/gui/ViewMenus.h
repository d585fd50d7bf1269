#pragma once
// The right-click menus of the list and item views. Each menu reads what it
// needs of its view through ContextMenuOwner, so a view built on CListView
// or CItemView gets its menu by answering these questions, and a test can
// answer them without a view.

#include <string>

#include "resources/gui/ContextMenu.h"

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

    const ContextMenuOwner& m_owner;
    CListNavMenu navigationMenu;
    CContextMenu changesMenu;
    CContextMenu searchMenu;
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
