#pragma once
// Drives the keypanel password and screen saver dialogs as an operator
// would: the frame's command opens one, keys go into its edits, OK closes it.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <functional>

#include "../../shell/gui/ModalHelper.h"
#include "keypanel/gui/DlgKeypanelOptions.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunEdit.h"

namespace kp_option {

// Runs the frame's command; act gets the dialog once it is open and answers
// it. False when no dialog opened.
inline bool Run(CMainFrame& frame, int command, const std::function<void(CDlgKeypanelOption&)>& act)
{
    bool opened = false;
    const ModalWatchScope watch(WhenModal([&](QWidget* window) {
        auto* dialog = qobject_cast<CDlgKeypanelOption*>(window);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        act(*dialog);
    }));
    frame.OnCommand(command);
    return opened;
}

inline void Type(CDlgKeypanelOption& dialog, int edit, const QString& keys)
{
    dialog.Edit(edit)->setFocus();
    dialog.Edit(edit)->selectAll();
    QTest::keyClicks(dialog.Edit(edit), keys);
}

inline void Clear(CDlgKeypanelOption& dialog, int edit)
{
    dialog.Edit(edit)->setFocus();
    dialog.Edit(edit)->selectAll();
    QTest::keyClick(dialog.Edit(edit), Qt::Key_Backspace);
}

inline void Ok(CDlgKeypanelOption& dialog)
{
    dialog.findChildren<QPushButton*>()[0]->click();
}

} // namespace kp_option
