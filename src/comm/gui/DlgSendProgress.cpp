#include "comm/gui/DlgSendProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/DEVICEComm.h"
#include "comm/TransferResultTexts.h"
#include "platform/WindowMessages.h"
#include "ui/gui/ControlOwner.h"

namespace {
// A status text as a plain label shows it: the mnemonic mark of a button
// text ("Do&ne") is not drawn.
QString StatusLabelText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

bool IsTransferMessage(uint32_t msg)
{
    return msg >= Msg::BulkNeedMessages && msg <= Msg::BulkAllSent;
}
} // namespace

CDlgSendProgress::CDlgSendProgress(CDEVICEComm& link, const WriteContext& context, QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_link(link),
      m_progress(link, context),
      m_status(new QLabel(this)),
      m_message(new QLabel(this)),
      m_placeholder(new QLabel(this)),
      m_ok(new QPushButton(QString::fromStdString(TransferStatusText(TransferText::kOk)), this)),
      m_cancel(new QPushButton(QString::fromStdString(TransferStatusText(TransferText::kCancel)), this))
{
    m_status->setTextFormat(Qt::PlainText);
    m_message->setTextFormat(Qt::PlainText);
    // The text brings its own line breaks.
    m_message->setText(QString::fromStdString(TransferStatusText(TransferText::kSendProgressMessage)));
    SetControlId(m_status, kIdStatus);
    SetControlId(m_message, kIdMessage);
    SetControlId(m_placeholder, kIdPlaceholder);
    SetControlId(m_ok, kIdOk);
    SetControlId(m_cancel, kIdCancel);
    m_placeholder->setFixedHeight(22);
    QSizePolicy keep = m_placeholder->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_placeholder->setSizePolicy(keep);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_status);
    layout->addWidget(m_placeholder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_ok, &QPushButton::clicked, this, &CDlgSendProgress::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgSendProgress::OnCancel);
}

void CDlgSendProgress::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(m_caption.empty() ? TransferStatusText(TransferText::kSendProgressCaption)
                                                            : m_caption));
    m_ok->hide();
    m_ok->setEnabled(false);
    m_cancel->show();
    m_cancel->setEnabled(true);
    ShowStatus(TransferText::kInitializing);
    FitShownTexts();

    // The bar takes the placeholder's place once the dialog has its size: a
    // long caption (a served file's name) widens the dialog.
    const SystemColors system = CurrentSystemColors();
    const QRect place = m_placeholder->geometry();
    m_placeholder->hide();
    m_bar.Create(place.top(), system.highlight, this, place.left(), place.width(), place.height(), system.window);
    m_bar.Clear();

    if (!m_progress.Start()) {
        // The link is not online and idle, so no transfer will report back:
        // say so rather than wait for ever.
        ShowStatus(TransferText::kReasonUnknown);
        ShowOk();
    }
}

void CDlgSendProgress::SetCaptionAndText(const std::string& caption, const std::string& text)
{
    m_caption = caption;
    m_message->setText(QString::fromStdString(text));
}

void CDlgSendProgress::ShowStatus(int textId)
{
    m_status->setText(StatusLabelText(TransferStatusText(textId)));
}

void CDlgSendProgress::ShowOk()
{
    m_ok->show();
    m_ok->setEnabled(true);
    m_ok->setFocus();
    m_cancel->hide();
    m_cancel->setEnabled(false);
}

intptr_t CDlgSendProgress::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!IsTransferMessage(msg))
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    const bool wasCancelled = m_progress.IsCancelled();
    m_progress.OnTransferMessage(msg, wParam, lParam);
    switch (msg) {
    case Msg::BulkContinue:
    case Msg::BulkMessageTaken:
        if (!wasCancelled) {
            ShowStatus(m_progress.StatusText());
            m_bar.SetPos(uint64_t(m_progress.Sent()), uint64_t(m_progress.Total()));
        }
        break;
    case Msg::BulkAllSent:
        if (!wasCancelled) {
            m_cancel->hide();
            m_cancel->setEnabled(false);
            ShowStatus(m_progress.StatusText());
        }
        break;
    case Msg::BulkDone:
        m_bar.SetPos(1, 1);
        m_ok->show();
        m_ok->setEnabled(true);
        if (m_progress.Succeeded()) {
            ShowStatus(m_progress.StatusText());
            accept();
        } else if (m_progress.SomeNotSent()) {
            // The operator must see that some edits are still pending.
            ShowStatus(m_progress.StatusText());
            ShowOk();
        }
        break;
    case Msg::BulkFailed:
        ShowStatus(m_progress.StatusText());
        ShowOk();
        break;
    default:
        break;
    }
    return 0;
}

void CDlgSendProgress::OnCancel()
{
    m_progress.Cancel();
    ShowStatus(TransferText::kAborting);
    m_cancel->hide();
    m_cancel->setEnabled(false);
    // A transfer cancelled before it asked for exclusive control (or one
    // the link already gave up) has nothing to release, so no completion
    // will follow: the user gets OK at once instead of a window that never
    // ends.
    const int state = m_link.GetState();
    if (state < kStateAwaitControl || state > kStateAwaitRelease) {
        ShowStatus(TransferText::kAbortedByUser);
        ShowOk();
    }
}

void CDlgSendProgress::reject()
{
    // Escape and the Close box act as the buttons that are shown: Cancel
    // while the transfer runs, OK once it is over, nothing in between.
    if (m_cancel->isVisible() && m_cancel->isEnabled())
        OnCancel();
    else if (m_ok->isVisible() && m_ok->isEnabled())
        accept();
}
