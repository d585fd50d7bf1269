/*
 * Builds the context menu of one key edit. An adapter answers the menus' questions from the edit's
 * fields and from the keypanel that the document holds for the edit's port, so the menu classes
 * need not know the edit. CreateKeyEditMenu lets the info, navigation, search and changes menus
 * build themselves against that adapter, hands them to the key menu and turns the result into a
 * QMenu.
 */
#include "keypanel/gui/KeyEditMenu.h"

#include <algorithm>

#include "icom/ItemKind.h"
#include "keypanel/PageChoice.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/KeyMenus.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ListView.h"

namespace {

// What the key menus read of one key edit and the document behind it.
class KeyEditMenuOwner : public KeyMenuOwner {
public:
    // Keeps a reference only, so the edit must outlive the adapter.
    explicit KeyEditMenuOwner(const CKeyAssnEdit& edit) : m_edit(edit) {}

    const CMEROeditDoc& Document() const override { return m_edit.Document(); }
    KeyAssn Assignment() const override { return m_edit.Assignment(); }
    int Port() const override { return m_edit.port; }
    bool IsTalk() const override { return m_edit.talk != 0; }
    int Key() const override { return m_edit.key; }
    int SetupPage() const override { return m_edit.setupPage; }
    int Level() const override { return m_edit.level; }
    bool IsLabelMode() const override { return m_edit.labelMode; }
    bool IsLocked() const override { return m_edit.IsLocked(); }
    bool IsReadOnly() const override { return m_edit.isReadOnly(); }
    bool IsRestrictBitSet() const override
    {
        const CKeypanel* panel = Keypanel();
        // Both tests come before the bit is read: a port may have no keypanel, and an edit may be
        // bound to no page.
        return panel && HasPage() && panel->TestRestrictBit(m_edit.setupPage, m_edit.talk, m_edit.key);
    }
    bool IsLatchDisableBitSet() const override
    {
        const CKeypanel* panel = Keypanel();
        return panel && HasPage() && panel->TestLatchDisableBit(m_edit.setupPage, m_edit.talk, m_edit.key);
    }
    bool IsPageShown() const override
    {
        const CKeypanel* panel = Keypanel();
        return panel && HasPage() &&
               std::find(panel->pageMap.begin(), panel->pageMap.end(), m_edit.setupPage) != panel->pageMap.end();
    }
    bool IsKeyOn() const override
    {
        // A negative state bit means that the key has no on/off state to ask for.
        return m_edit.stateBit >= 0 && Document().IsKeypanelPanelBitSet(m_edit.stateBit, m_edit.port, m_edit.talk) != 0;
    }
    std::string LabelText() const override
    {
        std::string text;
        if (HasPage())
            Document().GetPortKeyLabelText(m_edit.port, text, m_edit.setupPage, m_edit.key);
        return text;
    }
    int ListenGainIndex() const override
    {
        const KeyAssn assignment = m_edit.Assignment();
        // Only a port or a party line with intercom number 0 has a gain index here; other
        // assignments give -1.
        if (assignment.intercom != 0)
            return -1;
        if (assignment.assnClass == ItemKind::Port)
            return Document().GetXptGain(m_edit.port, assignment.number);
        if (assignment.assnClass == ItemKind::PartyLine)
            return Document().GetPartyLineGain(m_edit.port, assignment.number);
        return -1;
    }
    std::string PageName(int page) const override
    {
        const CKeypanel* panel = Keypanel();
        return panel ? SetupPageName(panel->pageMap, page) : "----";
    }
    // The view answers for the port it shows, which is the edit's port.
    bool HasUnsentChanges() const override
    {
        return SendToWidget(m_edit.OwnerWindow(), ListViewMsg::kHasChanges, 0, 0) != 0;
    }

private:
    // A negative page and kNoPage both stand for an edit without a setup page.
    bool HasPage() const { return m_edit.setupPage >= 0 && m_edit.setupPage != CKeypanel::kNoPage; }
    const CKeypanel* Keypanel() const { return Document().m_keypanels.Get(m_edit.port); }

    const CKeyAssnEdit& m_edit;
};

} // namespace

QMenu* CreateKeyEditMenu(const CKeyAssnEdit& edit, QWidget* parent)
{
    // The adapter and the menus are locals of this call, so the returned QMenu must hold nothing
    // that points into them.
    const KeyEditMenuOwner owner(edit);
    // The sub-menus are built first; the key menu only appends them.
    CKeyInfoMenu info(owner);
    info.BuildMenu();
    CKeyNavMenu navigation(owner);
    navigation.BuildMenu();
    CKeySearchMenu search(owner);
    search.BuildMenu();
    CKeyChangesMenu changes;
    changes.BuildMenu();
    CKeyAssnMenu menu(owner, info, navigation, search, changes);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, parent);
}
