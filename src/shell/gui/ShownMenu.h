#pragma once
// The menu bar the frame shows, as the restrictions walk and grey it. The
// frame builds a new bar whenever its menu is rebuilt, so the walk always
// starts at the bar shown at that moment.

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "ui/MenuTable.h"

class QAction;
class QWidget;

class CShownMenu : public MenuAccess {
public:
    // root: the bar (or menu) to walk; asked again at every walk.
    explicit CShownMenu(std::function<QWidget*()> root);

    int GetItemCount() const override;
    MenuItem::Kind GetItemKind(int pos) const override;
    int GetItemId(int pos) const override;
    std::string GetItemText(int pos) const override;
    MenuAccess* GetSubMenu(int pos) override;
    void EnableItem(int pos, bool enabled) override;

private:
    QAction* ActionAt(int pos) const;

    std::function<QWidget*()> m_root;
    // The entries of the last walk's menu; refreshed when the count is asked.
    mutable std::vector<QPointer<QAction>> m_actions;
    mutable std::vector<std::unique_ptr<CShownMenu>> m_subMenus;
};
