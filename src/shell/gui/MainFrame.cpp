#include "shell/gui/MainFrame.h"

#include <QLabel>
#include <QStatusBar>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), m_target(this)
{
    setWindowTitle(QStringLiteral("MEROedit"));
    setCentralWidget(new QWidget(this));
    statusBar()->showMessage(tr("Ready"));
    resize(1024, 720);
}

intptr_t CMainFrame::OnPrivateMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

bool CMainFrame::event(QEvent* event)
{
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
    return QMainWindow::event(event);
}
