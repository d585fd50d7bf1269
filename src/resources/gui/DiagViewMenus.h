#pragma once
// The right-click menus of the diagnostic views: card and port status,
// software versions, bus expander links and trunk inspection. Like the
// resource view menus they are built as data from what the owner view
// answers, so a view only has to answer DiagMenuOwner and a test can answer
// it without a view.

#include <vector>

#include "icom/KeyAssn.h"
#include "resources/gui/ViewMenus.h"

// What the status, version and link menus read of their multi-page view.
class DiagMenuOwner : public ContextMenuOwner {
public:
    // The page shown: 1 lists card slots (row key = card slot - 1), 2 lists
    // ports (row key = port index); the others list what the view says.
    virtual int CurrentPage() const = 0;
    // The keys of the selected rows of the page's list, in list order.
    virtual std::vector<int> SelectedRowKeys() const = 0;
    // The view's box 1958 ("Sho&w Enhanced Status" / "Show LUMO versions").
    virtual bool IsDetailBoxTicked() const = 0;

    int SelectedRowCount() const override { return int(SelectedRowKeys().size()); }
    int ViewItemKind() const override { return 0; }
    std::string CurrentRowText(int column) const override
    {
        (void)column;
        return {};
    }
    bool HasUnsentChanges() const override { return false; }
};

class CZunListCtrl;

// The owner a multi-page diagnostic view hands its menu: its list's current
// and selected rows, the page it shows and the state of its box 1958, read
// when the menu opens.
class MultiListMenuOwner : public DiagMenuOwner {
public:
    MultiListMenuOwner(CListView& view, CZunListCtrl* list, int page, bool detailTicked)
        : m_list(view), m_rows(list), m_page(page), m_detailTicked(detailTicked)
    {
    }
    const CMEROeditDoc& Document() const override { return m_list.Document(); }
    int CurrentRowKey() const override { return m_list.CurrentRowKey(); }
    int CurrentPage() const override { return m_page; }
    std::vector<int> SelectedRowKeys() const override;
    bool IsDetailBoxTicked() const override { return m_detailTicked; }

private:
    ListViewMenuOwner m_list;
    CZunListCtrl* m_rows;
    int m_page;
    bool m_detailTicked;
};

// Commands the diagnostic menus send.
namespace DiagMenuCmd {
constexpr int kClearErrors = 1113;
constexpr int kRemoveTrunkPort = 1114;
constexpr int kDownloadFirmware = 20064;
constexpr int kDownloadLUMO1 = 20067;
constexpr int kDownloadLUMOIO = 20068;
constexpr int kLUMOConfiguration = 32937;
constexpr int kLUMOConnectionStatus = 32980;
constexpr int kTrunkPortXptView = 20062;
constexpr int kTrunkPortKeypanel = 20063;
} // namespace DiagMenuCmd

// What the selected port rows' LUMO channels are set to: all LUMO-1, all
// LUMO-IO, or neither (a row off a LUMO card, mixed settings, no row).
enum class LUMOChannelKind { None, LUMO1, LUMOIO };
LUMOChannelKind TestLUMOChannels(const CMEROeditDoc& doc, const std::vector<int>& ports);

// The shared part of the status and version menus.
class CDiagListMenu : public CListViewMenu {
protected:
    explicit CDiagListMenu(const DiagMenuOwner& owner) : CListViewMenu(owner), m_diag(owner) {}
    // Panel ID, frame and slot of the current port row, then "&Info".
    void AppendPortInfo();
    // "&Download firmware..." unless page 1 of a LUMO-card intercom has a
    // selected row whose card is not a LUMO card.
    void AppendFirmwareDownload();
    // "Download LUMO-1..." or "Download LUMO-IO..." (the latter when allowIO).
    void AppendLUMODownload(LUMOChannelKind kind, bool allowIO);
    // One selected row on page 1 whose card slot holds a LUMO card ...
    bool IsOneLUMOCardRow() const;
    // ... gets the two LUMO card dialogs.
    void AppendLUMOCardItems();
    // Appends a group's commands, set off by a separator when both have items.
    void AppendGroup(const CContextMenu& group);
    bool OneSelected() const { return m_diag.SelectedRowCount() == 1; }

    const DiagMenuOwner& m_diag;
};

class CStatusViewMenu : public CDiagListMenu {
public:
    explicit CStatusViewMenu(const DiagMenuOwner& owner) : CDiagListMenu(owner) {}
    void BuildMenu() override;
};

class CVersionViewMenu : public CDiagListMenu {
public:
    explicit CVersionViewMenu(const DiagMenuOwner& owner) : CDiagListMenu(owner) {}
    void BuildMenu() override;
};

// The bus expander link view: only the firmware download; empty when
// downloads are not allowed, and then the view shows no menu at all (its
// CreateContextMenu answers null rather than an empty QMenu).
class CKLBViewMenu : public CListViewMenu {
public:
    explicit CKLBViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;
};

// The trunk inspection view's port list: the port's lines and the two
// views of that port.
class CTrunkInspectViewMenu : public CListViewMenu {
public:
    explicit CTrunkInspectViewMenu(const ContextMenuOwner& owner) : CListViewMenu(owner) {}
    void BuildMenu() override;

private:
    CContextMenu infoMenu;
};

// One trunk port box of the trunk inspection view: the assignment it holds
// and the keypanel and crosspoint views of it (sent to the view, which
// remembers the assignment).
class CTrunkPortMenu : public CContextMenu {
public:
    explicit CTrunkPortMenu(const CMEROeditDoc& doc) : m_doc(doc) {}
    void BuildMenu() override;

    KeyAssn assignment{6, 1, 0};

private:
    const CMEROeditDoc& m_doc;
    CContextMenu infoMenu;
};
