#pragma once
// The menus of single keys and assignments: the five menus of a keypanel
// key, the key assignment palette's menu and the key menus of the DMT,
// RWS-32 and MFL-32 panel views. Each reads its owner control through a
// small interface, which the keypanel view's, the palette's and the panel
// views' controls answer.

#include <string>

#include "icom/KeyAssn.h"
#include "resources/gui/ContextMenu.h"

class CMEROeditDoc;

// What the keypanel key menus read of the key's edit control.
class KeyMenuOwner {
public:
    virtual ~KeyMenuOwner() = default;
    virtual const CMEROeditDoc& Document() const = 0;
    virtual KeyAssn Assignment() const = 0;
    virtual int Port() const = 0;
    virtual bool IsTalk() const = 0;
    virtual int Key() const = 0;       // on its setup page
    virtual int SetupPage() const = 0; // 0 to 14; 15 none
    virtual int Level() const = 0;     // talk level, 0-based
    virtual bool IsLabelMode() const = 0;
    virtual bool IsLocked() const = 0;
    virtual bool IsReadOnly() const = 0;
    // The key's bits on its setup page and its state, as the document holds them.
    virtual bool IsRestrictBitSet() const = 0;
    virtual bool IsLatchDisableBitSet() const = 0;
    // Whether its setup page is one of the four the panel shows, and the key is on.
    virtual bool IsPageShown() const = 0;
    virtual bool IsKeyOn() const = 0;
    // A key label edit's text; empty: none.
    virtual std::string LabelText() const { return {}; }
    // The gain index a local port or party line assignment is heard at; -1 none.
    virtual int ListenGainIndex() const { return -1; }
    // The name of a setup page from 4 on, as the page choice names it.
    virtual std::string PageName(int page) const { (void)page; return "----"; }
    // The port, its keypanel or (capability 39) its configuration has unsent changes.
    virtual bool HasUnsentChanges() const = 0;
};

class CKeyNavMenu : public CContextMenu {
public:
    explicit CKeyNavMenu(const KeyMenuOwner& owner) : m_owner(owner) {}
    void BuildMenu() override;

private:
    const KeyMenuOwner& m_owner;
};

class CKeySearchMenu : public CContextMenu {
public:
    explicit CKeySearchMenu(const KeyMenuOwner& owner) : m_owner(owner) {}
    void BuildMenu() override;

private:
    const KeyMenuOwner& m_owner;
};

class CKeyChangesMenu : public CContextMenu {
public:
    void BuildMenu() override;
};

class CKeyInfoMenu : public CContextMenu {
public:
    explicit CKeyInfoMenu(const KeyMenuOwner& owner) : m_owner(owner) {}
    void BuildMenu() override;

private:
    const KeyMenuOwner& m_owner;
};

// The keypanel key's menu over the four sub-menus its owner built first.
class CKeyAssnMenu : public CContextMenu {
public:
    CKeyAssnMenu(const KeyMenuOwner& owner, const CKeyInfoMenu& info, const CKeyNavMenu& navigation,
                 const CKeySearchMenu& search, const CKeyChangesMenu& changes)
        : m_owner(owner), m_info(info), m_navigation(navigation), m_search(search), m_changes(changes)
    {
    }
    void BuildMenu() override;

private:
    const KeyMenuOwner& m_owner;
    const CKeyInfoMenu& m_info;
    const CKeyNavMenu& m_navigation;
    const CKeySearchMenu& m_search;
    const CKeyChangesMenu& m_changes;
};

// What the palette's menu reads of the palette.
struct PaletteMenuState {
    bool sortsByAlpha = false;
    bool showsInputAlphas = false;
    int fontPointSize = 9;
};

class CAssnInfoMenu : public CContextMenu {
public:
    CAssnInfoMenu(const CMEROeditDoc& doc, const KeyAssn& assignment, const PaletteMenuState& palette, bool showInfo)
        : m_doc(doc), m_assignment(assignment), m_palette(palette), m_showInfo(showInfo)
    {
    }
    void BuildMenu() override;

private:
    const CMEROeditDoc& m_doc;
    KeyAssn m_assignment;
    PaletteMenuState m_palette;
    bool m_showInfo;
    CContextMenu infoMenu, fontMenu;
};

// What the panel families' key menus read of the key's edit control.
class PanelKeyMenuOwner {
public:
    virtual ~PanelKeyMenuOwner() = default;
    virtual const CMEROeditDoc& Document() const = 0;
    virtual KeyAssn Assignment() const = 0;
    virtual int Panel() const = 0;
    virtual bool IsLocked() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual bool IsKeyRestricted() const { return false; }
    // The view's answer to "does the current panel have unsent changes".
    virtual bool HasUnsentChanges() const = 0;
};

class CPanelKeyMenu : public CContextMenu {
public:
    void BuildMenu() override;

protected:
    struct Family {
        int assignmentLabelId;
        int clearChangesId;
        bool keyRestrict;
        int restrictionTable;
        const char* assignRight;   // a denied flag right
        const char* restrictRight; // a feature right
    };
    CPanelKeyMenu(const PanelKeyMenuOwner& owner, const Family& family) : m_owner(owner), m_family(family) {}

private:
    const PanelKeyMenuOwner& m_owner;
    Family m_family;
    CContextMenu infoMenu, changesMenu, searchMenu;
    CListNavMenu navigationMenu;
};

class CDMT102ViewMenu : public CPanelKeyMenu {
public:
    explicit CDMT102ViewMenu(const PanelKeyMenuOwner& owner);
};
class CRWS32ViewMenu : public CPanelKeyMenu {
public:
    explicit CRWS32ViewMenu(const PanelKeyMenuOwner& owner);
};
class CMFL32ViewMenu : public CPanelKeyMenu {
public:
    explicit CMFL32ViewMenu(const PanelKeyMenuOwner& owner);
};
