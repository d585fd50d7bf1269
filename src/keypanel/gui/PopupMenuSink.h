#pragma once
// The document's assignment choice menu over a Qt pop-up, shared by every
// key edit that lets the user choose among items sharing an alpha.

#include <memory>
#include <string_view>

#include <QMenu>

#include "model/DocViewSupport.h"

class PopupMenuSink : public MenuSink {
public:
    void CreatePopup() override { m_menu = std::make_unique<QMenu>(); }
    void AppendItem(int commandId, std::string_view text, bool grayed) override
    {
        QAction* action = m_menu->addAction(QString::fromUtf8(text.data(), int(text.size())));
        action->setData(commandId);
        action->setEnabled(!grayed);
    }
    void AppendSeparator() override { m_menu->addSeparator(); }
    int Track(int x, int y, const MenuRect&) override
    {
        const QAction* chosen = m_menu->exec(QPoint(x, y));
        return chosen ? chosen->data().toInt() : 0;
    }
    void Destroy() override { m_menu.reset(); }

private:
    std::unique_ptr<QMenu> m_menu;
};
