/*
 * Runs the window side of one modify transfer, driven by the private messages that arrive during
 * it: each session step answers the link and updates the status line or the bar. Once m_stopped is
 * set by a failure, a user abort or a missing result, the later session steps do nothing, but
 * Finish still brings the window to a state in which it can be closed. m_running tells reject
 * whether to abort the session or to close the window.
 */
#include "comm/gui/DlgModifyAssns.h"

#include <chrono>
#include <climits>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/MEROComm.h"
#include "platform/WindowMessages.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/WaitPump.h"

namespace {
QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    // Plain text format keeps Qt from reading markup into names or assignment texts that contain
    // characters such as "<".
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

CDlgModifyAssns::CDlgModifyAssns(ModifyAssnsHost& host, ModifyAssnsKind kind, QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_host(host),
      m_kind(kind),
      m_group(new QGroupBox(tr(" Operation Status"), this)),
      m_status(PlainLabel(tr("Idle..."), m_group)),
      m_results(PlainLabel(tr("Operation Results and Progress Bar"), m_group)),
      m_assignmentsLabel(PlainLabel(tr("Assignments:"), this)),
      m_intercomLabel(PlainLabel(tr("Intercom:"), this)),
      m_assignments(PlainLabel(QString(), this)),
      m_intercom(PlainLabel(QString(), this)),
      m_proceed(new QPushButton(tr("&Proceed"), this)),
      m_cancel(new QPushButton(QString::fromStdString(TransferStatusText(TransferText::kCancel)), this))
{
    setWindowTitle(tr("Clear/Replace Key Assignments"));
    SetControlId(m_proceed, kIdProceed);
    SetControlId(m_cancel, kIdCancel);
    SetControlId(m_group, kIdGroup);
    SetControlId(m_status, kIdStatus);
    SetControlId(m_results, kIdResults);
    SetControlId(m_assignmentsLabel, kIdAssignmentsLabel);
    SetControlId(m_intercomLabel, kIdIntercomLabel);
    SetControlId(m_assignments, kIdAssignments);
    SetControlId(m_intercom, kIdIntercom);
    m_results->setFixedHeight(22);
    m_results->setWordWrap(true);
    // The hidden results label keeps its space in the layout, because the bar is drawn over
    // exactly that rectangle.
    QSizePolicy keep = m_results->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_results->setSizePolicy(keep);

    auto* layout = new QVBoxLayout(this);
    auto* values = new QGridLayout;
    values->addWidget(m_assignmentsLabel, 0, 0);
    values->addWidget(m_assignments, 0, 1);
    values->addWidget(m_intercomLabel, 1, 0);
    values->addWidget(m_intercom, 1, 1);
    values->setColumnStretch(1, 1);
    layout->addLayout(values);
    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_status);
    groupLayout->addWidget(m_results);
    layout->addWidget(m_group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_proceed);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    connect(m_cancel, &QPushButton::clicked, this, &CDlgModifyAssns::reject);
}

void CDlgModifyAssns::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // The layout has to be settled before the geometry of m_results is read below, or the bar
    // would be placed from a stale rectangle.
    layout()->activate();
    // The bar lies over the results text until the result replaces it.
    const SystemColors system = CurrentSystemColors();
    const QRect place = m_results->geometry();
    m_results->hide();
    m_bar.Create(place.top(), system.highlight, m_group, place.left(), place.width(), place.height(),
                 system.window);
    m_bar.Clear();
    m_stopped = false;
}

void CDlgModifyAssns::ShowStatus(int textId)
{
    m_status->setText(QString::fromStdString(TransferStatusText(textId)));
}

// Qt stacks override cursors, so each set needs exactly one restore; the flag makes this method
// harmless when no wait cursor is on.
void CDlgModifyAssns::EndWaitCursor()
{
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}

intptr_t CDlgModifyAssns::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    CMEROComm& link = m_host.Link();
    switch (msg) {
    case Msg::BulkNeedMessages:
        if (!m_stopped) {
            // The number pulled here becomes the total against which BulkMessageTaken measures the
            // bar.
            m_pulled = link.PullSessionMessages(INT_MAX);
            ShowStatus(TransferText::kInitializing);
        }
        return 0;
    case Msg::BulkContinue:
        if (!m_stopped) {
            link.ContinueSession();
            ShowStatus(TransferText::kInProgress);
        }
        return 0;
    // wParam is taken as the number of messages still waiting: with 40 pulled and 30 left the bar
    // stands at 10 of 40. The clamp keeps a larger wParam from turning into a huge unsigned
    // position.
    case Msg::BulkMessageTaken:
        if (!m_stopped && m_pulled > 0)
            m_bar.SetPos(uint64_t(std::max<intptr_t>(0, m_pulled - intptr_t(wParam))), uint64_t(m_pulled));
        return 0;
    case Msg::BulkAllSent:
        if (!m_stopped) {
            link.AcknowledgeSession();
            // With Cancel disabled, reject ignores Escape and Close too, so the session cannot be
            // aborted between here and Finish.
            m_cancel->setEnabled(false);
            if (!m_waitCursor) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                m_waitCursor = true;
            }
            ShowStatus(TransferText::kFinishing);
        }
        return 0;
    case Msg::BulkDone:
        Finish();
        return 0;
    // A failure ends the session and makes the window closable without going through Finish, so no
    // result is requested and the bar stays in view. A nonzero lParam is the id of the reason's
    // text.
    case Msg::BulkFailed:
        m_stopped = true;
        link.EndSession();
        m_running = false;
        m_cancel->setEnabled(true);
        m_cancel->setText(QString::fromStdString(TransferStatusText(TransferText::kCancel)));
        m_cancel->setFocus();
        EndWaitCursor();
        ShowStatus(lParam != 0 ? int(lParam) : TransferText::kReasonUnknown);
        return 0;
    // A total of 0 shows a full bar instead of passing on an empty range. Otherwise the position
    // is moved up by a 200th of the total: 100 of 1000 is shown as 105.
    case Msg::ProgressCount:
        if (lParam == 0)
            m_bar.SetPos(1, 1);
        else
            m_bar.SetPos(uint64_t(wParam) + uint64_t(lParam) / 200, uint64_t(lParam));
        return 0;
    default:
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    }
}

// Reached from BulkDone and, when the host is offline, straight from CDlgReplaceAssns. The
// intercom is asked for its result only when online and not stopped; the code after that runs in
// both cases and leaves Cancel enabled and m_running false.
void CDlgModifyAssns::Finish()
{
    CMEROComm& link = m_host.Link();
    if (!m_stopped && m_host.IsOnline()) {
        // Ask the intercom what it changed; the reply is handled while we pump.
        link.ClearAnswered(kModifyResultSlot);
        // The answered flag is cleared before the request goes out, so that an earlier reply in
        // this slot cannot end the wait at once.
        link.SetControlRequest(kModifyResultSlot, 0, true);
        QElapsedTimer waited;
        waited.start();
        while (!link.IsAnswered(kModifyResultSlot)) {
            // Losing the connection or passing m_resultWaitMs counts as stopped, which bounds the
            // loop when no reply comes.
            if (!m_host.IsOnline() || waited.elapsed() > m_resultWaitMs) {
                m_stopped = true;
                break;
            }
            PumpWaitSlice();
        }
        if (link.IsAnswered(kModifyResultSlot))
            link.ClearAnswered(kModifyResultSlot);
    }
    if (m_bar.Window())
        m_bar.Window()->hide();
    if (!m_stopped) {
        ShowStatus(TransferText::kCompleted);
        if (m_host.IsOnline()) {
            link.ProcessReceived(0, kAllPairs);
            const auto result = link.GetModifyResult();
            // The intercom's figures are added to the counts, not assigned, because a replace may
            // already have counted changes in the document.
            m_assignmentCount += result[0];
            m_panelCount += result[1];
        }
        m_cancel->setText(QString::fromStdString(TransferStatusText(TransferText::kOk)));
    }
    // A result that never came still ends the transfer: the user must be
    // able to close the window (Cancel was disabled while it finished).
    m_cancel->setEnabled(true);
    m_cancel->setFocus();
    EndWaitCursor();
    m_results->setText(
        QString::fromStdString(ModifyAssnsResultText(m_kind, m_stopped, m_assignmentCount, m_panelCount)));
    m_results->show();
    m_running = false;
}

// The first Cancel in a running online transfer only ends the session and leaves the window open.
// Closing needs m_running to be false, which BulkFailed or Finish brings about, or the host to be
// offline.
void CDlgModifyAssns::reject()
{
    if (!m_cancel->isEnabled())
        return; // the transfer is finishing; the wait cursor stays
    if (!m_running || !m_host.IsOnline()) {
        // The host must drop its pointer before the window closes, or it would go on routing
        // messages here.
        m_host.SetOpenProgressDialog(nullptr);
        EndWaitCursor();
        CZunDialog::reject();
        return;
    }
    m_stopped = true;
    m_host.Link().EndSession();
    m_bar.Clear();
    ShowStatus(TransferText::kAbortedByUser);
}
