#pragma once
// The right-click menus of the program. A menu object only decides which
// items exist, in which order, with which text, command id, check mark and
// greyed state; it is built as data and shown by the one QMenu adapter
// (ContextMenuWidget.h). A chosen item reaches its handler as an ordinary
// command through the frame's command route; the menu never executes one.

#include <cstdint>
#include <string>
#include <vector>

class CMEROeditDoc;

struct ContextMenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    std::string text;
    int id = 0; // 0: nothing to send (an information line or a greyed item)
    bool enabled = true;
    bool checked = false;
    std::vector<ContextMenuItem> children; // a popup's items
};

class CContextMenu {
public:
    virtual ~CContextMenu() = default;
    // Creates the menu and appends its items; the base has none.
    virtual void BuildMenu() {}

    // A menu whose popup was never created is not shown (the parent greys
    // the item that would open it).
    void CreatePopup() { m_created = true; }
    bool HasPopup() const { return m_created; }

    void AppendItem(const std::string& text, int id, bool checked = false);
    // Shown but not chosen: command id 0, greyed (a check mark stays).
    void AppendGreyed(const std::string& text, bool checked = false);
    // A line that names something; same look as a greyed item.
    void AppendInfoLine(const std::string& text) { AppendGreyed(text); }
    void AppendSeparator();
    // Appends sub's items as a popup (taken as they are now).
    void AppendPopup(const std::string& text, const CContextMenu& sub);
    void AppendGreyedPopup(const std::string& text);

    const std::vector<ContextMenuItem>& Items() const { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }

private:
    bool m_created = false;
    std::vector<ContextMenuItem> m_items;
};

// An empty menu whose items the menu that embeds it appends.
using CListNavMenu = CContextMenu;

// Disabled lines naming an item: "<label>:\t<alpha> [<matrix>:<kind>:<nnn>]"
// and, for the local matrix unless noDescription, "<description label>:\t
// <description>". Label ids are string numbers.
void AppendItemInfoLines(const CMEROeditDoc& doc, CContextMenu& menu, int labelId, int descriptionLabelId, int kind,
                         int number, int matrix, bool noDescription = false);
// The same with a label already in words.
void AppendItemInfoLinesText(const CMEROeditDoc& doc, CContextMenu& menu, const std::string& label,
                             int descriptionLabelId, int kind, int number, int matrix, bool noDescription = false);

// Flags of AppendNavigationItems: the kind names list rows (their own
// commands for ports and party lines); the current command leaves out
// every alpha view.
constexpr int kNavListRows = 0x10000;
constexpr int kNavNoAlphaViews = 0x20000;
// Appends the items that open the views of an item kind, leaving out the
// item whose command is currentCommand.
void AppendNavigationItems(int kind, int currentCommand, CContextMenu& menu);

// The menu of the form views where nothing more specific is under the
// mouse: undo, redo, copy, paste, back, forward, search and the palette.
class CDefaultMenu : public CContextMenu {
public:
    void BuildMenu() override;
};

// "&All" / "&None" / "&Invert": each only when its command is set.
class CMemberSelMenu : public CContextMenu {
public:
    void BuildMenu() override;
    int invertCommand = 0;
    int allCommand = 0;
    int noneCommand = 0;
};

// The scroll sub-menu of an item: "&Local", "&Trunk", "&Qorvix", each
// checked when its flag is clear; only "&Local" for the slotless family
// without capability 47.
void AppendScrollItems(CContextMenu& scrollMenu, bool localFlag, bool trunkFlag, bool programFlag);
// The item's scroll flags as the document holds them.
void AppendScrollItemsOf(const CMEROeditDoc& doc, CContextMenu& scrollMenu, int kind, int number);

// Finds an item by its text in a built menu (popups searched too); null
// when there is none. For the owners' tests and for the adapter's callers.
const ContextMenuItem* FindMenuItem(const std::vector<ContextMenuItem>& items, const std::string& text);
