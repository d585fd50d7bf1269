#include "devices/gui/DlgIcomStatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "devices/LinkLossCount.h"
#include "devices/gui/DeviceIcons.h"
#include "platform/UserPrompt.h"

namespace {
const char* const kLostText =
    "Warning: Lost connection with the intercom.\n"
    "Qorvix will automatically try to reconnect in the background,\n"
    "or press 'Cancel' to enter file mode.";
const char* const kRestoredText =
    "Warning: Lost contact with the intercom,\n"
    "but the connection was automatically restored.";
} // namespace

CDlgIcomStatus::CDlgIcomStatus(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Connection Status"));
    m_iconStatic = new QLabel(this);
    m_iconStatic->setFixedSize(kIconSize, kIconSize);
    SetControlId(m_iconStatic, kIdIcon);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    SetControlId(m_text, kIdText);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    SetControlId(m_ok, AnswerOk);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(m_cancel, AnswerCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(m_iconStatic, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &CDlgIcomStatus::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgIcomStatus::reject);
    connect(&m_timer, &CWndTimer::Timer, this, &CDlgIcomStatus::OnTimerTick);
}

void CDlgIcomStatus::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // The state starts unset, so a first show always opens in the lost
    // state and counts that loss; a dialog shown again for the same loss
    // opens as the link is now.
    if (m_shownAgain != kStateUnset)
        ApplyState(m_shownAgain == kStateRestored, false);
    else
        SetConnected(false);
}

void CDlgIcomStatus::SetConnected(bool restored) { ApplyState(restored, true); }

void CDlgIcomStatus::ApplyState(bool restored, bool countLoss)
{
    const int state = restored ? kStateRestored : kStateLost;
    if (state == m_nState)
        return;
    m_nState = state;
    QPushButton* shown = restored ? m_ok : m_cancel;
    QPushButton* hidden = restored ? m_cancel : m_ok;
    if (restored) {
        // Every restoration starts the ten seconds anew.
        m_timer.StartTimer(this, m_restoredCloseMs);
        m_text->setText(QString::fromLatin1(kRestoredText));
        m_icon = kIconLinkRestored;
    } else {
        if (countLoss)
            AddLinkLoss();
        m_text->setText(QString::fromLatin1(kLostText));
        m_icon = kIconLinkLost;
    }
    m_iconStatic->setPixmap(DeviceIcon(m_icon, kIconSize));
    hidden->setDefault(false);
    hidden->hide();
    shown->show();
    shown->setDefault(true);
    shown->setFocus();
}

void CDlgIcomStatus::OnTimerTick(int timerId)
{
    if (timerId != m_timer.DefaultTimerId())
        return;
    // A tick after a new loss does nothing: the dialog never closes by
    // itself while the link stays down.
    m_timer.StopTimer();
    if (m_nState == kStateRestored)
        CZunDialog::accept();
}

void CDlgIcomStatus::accept()
{
    // OK in the lost state gives up like Cancel.
    if (m_nState == kStateRestored) {
        m_timer.StopTimer();
        CZunDialog::accept();
    } else {
        reject();
    }
}

void CDlgIcomStatus::reject()
{
    if (m_nState == kStateLost) {
        m_timer.StopTimer();
        CZunDialog::reject();
    }
}
