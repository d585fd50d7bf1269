/*
 * Fills the base window with the search and replacement texts and starts the replace by itself
 * after a short delay, without Proceed. OnTimer changes the document first; offline it then goes
 * straight to Finish, while online it opens a session whose messages the base class handles.
 */
#include "comm/gui/DlgReplaceAssns.h"

#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "comm/MEROComm.h"
#include "comm/MEROSendAll.h"

CDlgReplaceAssns::CDlgReplaceAssns(ModifyAssnsHost& host, QWidget* parent)
    : CDlgModifyAssns(host, ModifyAssnsKind::Replace, parent)
{
    connect(&m_timer, &CWndTimer::Timer, this, &CDlgReplaceAssns::OnTimer);
}

void CDlgReplaceAssns::OnInitDialog()
{
    CDlgModifyAssns::OnInitDialog();
    setWindowTitle(tr("Replace Key Assignments"));
    m_assignmentsLabel->setText(tr("Search for:"));
    m_intercomLabel->setText(tr("Replace with:"));
    m_assignments->setText(QString::fromStdString(m_host.SearchText()));
    m_intercom->setText(QString::fromStdString(m_host.ReplacementText()));
    m_proceed->setEnabled(false);
    m_proceed->hide();
    m_timer.StartTimer(this, m_startMs);
}

void CDlgReplaceAssns::OnTimer(int timerId)
{
    // A tick from a timer that is no longer the active one is ignored.
    if (timerId != m_timer.ActiveTimerId())
        return;
    m_timer.StopTimer();
    ShowStatus(TransferText::kInProgress);
    m_bar.Clear();
    // The window is registered before the session begins, so that the first transfer messages
    // already reach it.
    m_host.SetOpenProgressDialog(this);
    m_pulled = m_host.PortCount();
    m_host.ReplaceInDocument(m_panelCount, m_assignmentCount);
    m_host.RefreshViews();
    if (!m_host.IsOnline()) {
        QThread::msleep(uint64_t(m_fileModeMs));
        Finish();
        return;
    }
    m_running = true;
    m_host.Link().BeginSession(std::make_unique<CMEROKeyAssnReplace>(m_host.TransferContext()));
}
