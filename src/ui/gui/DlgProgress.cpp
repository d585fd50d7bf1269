/*
 * Opening the dialog queues the changed cards and counts them in m_sent. Each ProgressStep message
 * then raises m_confirmed and moves the bar, while the timer handler compares the two counters and
 * accepts the dialog once they meet. Title and message must be set before the dialog opens,
 * because they are copied into the window only in OnInitDialog.
 */
#include "ui/gui/DlgProgress.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"

namespace {
int g_tickMs = 0;
} // namespace

void CDlgProgress::SetTickPeriod(int ms) { g_tickMs = ms; }

CDlgProgress::CDlgProgress(NetCardSender& sender, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_sender(sender)
{
    auto* layout = new QVBoxLayout(this);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    SetControlId(m_messageLabel, kMessageId);
    m_placeholder = new QLabel(QStringLiteral("Progress Bar Place Holder"), this);
    m_placeholder->setFixedHeight(22);
    // The hidden label keeps its 22-pixel row in the layout. Without this the Cancel row would
    // move up under the bar, which is drawn at the label's old position.
    QSizePolicy keep = m_placeholder->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_placeholder->setSizePolicy(keep);
    SetControlId(m_placeholder, kPlaceholderId);
    m_cancel = new QPushButton(QString::fromStdString(StringText(UiStr::Cancel, "&Cancel")), this);
    SetControlId(m_cancel, AnswerCancel);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgProgress::reject);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_placeholder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    connect(&m_timer, &CWndTimer::Timer, this, &CDlgProgress::OnTick);
}

void CDlgProgress::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    setWindowTitle(m_title);
    m_messageLabel->setText(m_message);
    FitShownTexts();

    // The bar takes the placeholder's place once the dialog has its size.
    const SystemColors system = CurrentSystemColors();
    const QRect place = m_placeholder->geometry();
    m_placeholder->hide();
    m_bar.Create(place.top(), system.highlight, this, place.left(), place.width(), place.height(), system.window);
    m_bar.Clear();

    m_confirmed = 0;
    m_sent = 0;
    // Slots are 1-based and QueueCard takes one less, so slot 5 is queued as card 4. A card counts
    // as sent even when it can't be queued: with three changed slots and a closed link the
    // counters stay at 0 of 3.
    for (const int slot : m_sender.ChangedCardSlots()) {
        if (m_sender.CanQueue())
            m_sender.QueueCard(slot - 1);
        ++m_sent;
    }
    m_timer.StartTimer(this, g_tickMs > 0 ? g_tickMs : kTickMs);
}

intptr_t CDlgProgress::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != Msg::ProgressStep)
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    ++m_confirmed;
    m_bar.SetPos(uint64_t(m_confirmed), uint64_t(std::max(m_sent, 0)));
    return 0;
}

void CDlgProgress::OnTick()
{
    // With no changed cards this is 0 >= 0, so the first tick closes the dialog.
    if (m_confirmed >= m_sent) {
        m_timer.StopTimer();
        accept();
    }
}
