/*
 * Lets menu code walk a live Qt menu by position. GetItemCount takes a snapshot of the actions and
 * the other methods index into it, so the count must be asked before any item. Entries are guarded
 * pointers: an action deleted after the snapshot reads as null.
 */
#include "shell/gui/ShownMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

CShownMenu::CShownMenu(std::function<QWidget*()> root) : m_root(std::move(root)) {}

int CShownMenu::GetItemCount() const
{
    // Every walk of a menu starts with its count: the bar may be a new one.
    m_actions.clear();
    // Destroys the walkers GetSubMenu gave out, so their pointers must not be kept across a new
    // count.
    m_subMenus.clear();
    if (QWidget* widget = m_root ? m_root() : nullptr)
        for (QAction* action : widget->actions())
            m_actions.emplace_back(action);
    return int(m_actions.size());
}

QAction* CShownMenu::ActionAt(int pos) const
{
    return pos >= 0 && size_t(pos) < m_actions.size() ? m_actions[size_t(pos)].data() : nullptr;
}

MenuItem::Kind CShownMenu::GetItemKind(int pos) const
{
    const QAction* action = ActionAt(pos);
    // A position out of range or a deleted action also reads as a separator.
    if (!action || action->isSeparator())
        return MenuItem::Kind::Separator;
    return action->menu() ? MenuItem::Kind::SubMenu : MenuItem::Kind::Command;
}

int CShownMenu::GetItemId(int pos) const
{
    const QAction* action = ActionAt(pos);
    return action && !action->menu() ? action->data().toInt() : 0;
}

std::string CShownMenu::GetItemText(int pos) const
{
    const QAction* action = ActionAt(pos);
    return action ? action->text().toStdString() : std::string();
}

MenuAccess* CShownMenu::GetSubMenu(int pos)
{
    QAction* action = ActionAt(pos);
    if (!action || !action->menu())
        return nullptr;
    // Guarded, so a submenu deleted later counts as empty.
    QPointer<QMenu> menu = action->menu();
    m_subMenus.push_back(std::make_unique<CShownMenu>([menu] { return static_cast<QWidget*>(menu.data()); }));
    return m_subMenus.back().get();
}

void CShownMenu::EnableItem(int pos, bool enabled)
{
    QAction* action = ActionAt(pos);
    if (!action)
        return;
    if (QMenu* menu = action->menu())
        menu->setEnabled(enabled);
    action->setEnabled(enabled);
}
