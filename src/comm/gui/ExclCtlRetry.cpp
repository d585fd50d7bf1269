/*
 * Shows a countdown next to Retry and Abort and reports the choice as the dialog's result code.
 * The buttons, the expired countdown and reject all leave through done, which is where the timer
 * is stopped.
 */
#include "comm/gui/ExclCtlRetry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/TransferResultTexts.h"
#include "platform/TextFormat.h"

CExclCtlRetry::CExclCtlRetry(QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_explanation(new QLabel(this)),
      m_countdown(new QLabel(tr("Trying..."), this)),
      m_retry(new QPushButton(tr("&Retry"), this)),
      m_abort(new QPushButton(tr("&Abort"), this))
{
    setWindowTitle(tr("Exclusive Control Denied"));
    m_explanation->setTextFormat(Qt::PlainText);
    m_countdown->setTextFormat(Qt::PlainText);
    m_explanation->setText(tr("The intercom did not grant exclusive control for this operation."));
    SetControlId(m_explanation, kIdExplanation);
    SetControlId(m_countdown, kIdCountdown);
    SetControlId(m_retry, kIdRetry);
    SetControlId(m_abort, kIdAbort);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_explanation);
    layout->addWidget(m_countdown);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_retry);
    row->addWidget(m_abort);
    layout->addLayout(row);
    m_retry->setDefault(true);

    connect(m_retry, &QPushButton::clicked, this, [this] { done(kIdRetry); });
    connect(m_abort, &QPushButton::clicked, this, [this] { done(kIdAbort); });
    connect(&m_timer, &CWndTimer::Timer, this, &CExclCtlRetry::OnTimer);
}

void CExclCtlRetry::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // The count is reset at each opening, so a dialog shown again starts from the full time.
    m_remaining = kCountdownSeconds;
    m_timer.StartTimer(this, m_tickMs, m_tickMs, 0, false);
    ShowCountdown(TransferText::kRetryCountdownFirst);
}

void CExclCtlRetry::ShowCountdown(int textId)
{
    m_countdown->setText(QString::fromStdString(
        FormatText(TransferStatusText(textId), {std::to_string(m_remaining)})));
}

void CExclCtlRetry::OnTimer(int timerId)
{
    if (timerId != m_timer.ActiveTimerId())
        return;
    // Starting from 10, the first nine ticks show 9 down to 1 and the tenth reaches 0 and retries
    // without showing it.
    if (--m_remaining <= 0) {
        done(kIdRetry);
        return;
    }
    ShowCountdown(TransferText::kRetryCountdown);
}

void CExclCtlRetry::reject()
{
    // Escape and Close abandon the transfer, as Abort does.
    done(kIdAbort);
}

// Stopping the timer before the base class closes the dialog keeps a late tick from ending it a
// second time with kIdRetry.
void CExclCtlRetry::done(int result)
{
    m_timer.StopTimer();
    CZunDialog::done(result);
}
