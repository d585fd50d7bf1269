/*
 * Sets up the shared assignment dialog for a clearing run and starts the transfer session that
 * does the work. OnInitDialog fills in the texts, and a click on the proceed button reaches
 * OnProceed, which hands a clearing job to the link.
 */
#include "comm/gui/DlgClearAssns.h"

#include <memory>

#include <QLabel>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "comm/MEROSendAll.h"

CDlgClearAssns::CDlgClearAssns(ModifyAssnsHost& host, int intercom, bool inaccessibleOnly, QWidget* parent)
    : CDlgModifyAssns(host, ModifyAssnsKind::Clear, parent), m_target(intercom), m_inaccessibleOnly(inaccessibleOnly)
{
    connect(m_proceed, &QPushButton::clicked, this, &CDlgClearAssns::OnProceed);
}

void CDlgClearAssns::OnInitDialog()
{
    CDlgModifyAssns::OnInitDialog();
    setWindowTitle(tr("Clear Key Assignments"));
    m_assignmentsLabel->setText(tr("Assignments:"));
    m_intercomLabel->setText(tr("Intercom:"));
    if (m_target >= 0)
        m_intercom->setText(QString::fromStdString(m_host.IntercomName(m_target)));
    else
        m_intercom->setText(m_inaccessibleOnly ? tr("ALL") : tr("ALL (with status not OK)"));
    m_assignments->setText(m_inaccessibleOnly ? tr("Inaccessible") : tr("ALL"));
}

void CDlgClearAssns::OnProceed()
{
    // Disabled first, so that a second click cannot begin another session; the focus moves to
    // Cancel, which stays usable.
    m_proceed->setEnabled(false);
    m_cancel->setFocus();
    ShowStatus(TransferText::kInitializing);
    m_bar.Clear();
    m_running = true;
    // The job receives the inaccessible-only choice as 1 or 0 and the target unchanged, -1
    // included.
    m_host.Link().BeginSession(
        std::make_unique<CMEROKeyAssnClr>(m_inaccessibleOnly ? 1 : 0, m_target, m_host.TransferContext()));
    m_host.SetOpenProgressDialog(this);
}
