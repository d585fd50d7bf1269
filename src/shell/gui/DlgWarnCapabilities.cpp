/*
 * Asks whether the application defaults should follow the intercom, through two exclusive choice
 * buttons, a box to stop the question and OK. Both choices report to OnChoice, which shows the box
 * only while Yes is checked. OK and a double-click on a choice both end in accept(), which copies
 * the widgets' state into plain members before the dialog closes. Choice() and DontShowAgain()
 * read those members, so they hold their defaults until accept() has run.
 */
#include "shell/gui/DlgWarnCapabilities.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/gui/WarningLayout.h"
#include "ui/gui/ZunButton.h"

namespace {
constexpr const char* kCaption = "Configuration Conflict";
constexpr const char* kText =
    "This application and the connected intercom are configured differently.  Please indicate if you would like "
    "to change the application defaults to match the intercom.";
constexpr const char* kYes = " &Yes, change the application defaults";
constexpr const char* kNo = " &No, do not change application defaults";
constexpr const char* kDontShow = " &Don't show this message again";
constexpr int kIdOk = 1;
// A left double-click on one of the owner-drawn choices.
constexpr uint32_t kMsgChoiceDoubleClick = 0x8432;
} // namespace

CDlgWarnCapabilities::CDlgWarnCapabilities(QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_text(new QLabel(QString::fromUtf8(kText), this)),
      m_yes(new CZunButton(QString::fromUtf8(kYes), this, kIdYes)),
      m_no(new CZunButton(QString::fromUtf8(kNo), this, kIdNo)),
      m_dontShow(new QCheckBox(QString::fromUtf8(kDontShow), this)),
      m_ok(new QPushButton(QStringLiteral("&OK"), this))
{
    setWindowTitle(QString::fromUtf8(kCaption));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    for (CZunButton* choice : {m_yes, m_no}) {
        choice->setCheckable(true);
        choice->setAutoExclusive(true);
        connect(choice, &QAbstractButton::toggled, this, &CDlgWarnCapabilities::OnChoice);
    }
    // Checked after the connections are made, so toggled fires here and OnChoice sets the first
    // visibility of the box.
    m_yes->setChecked(true);
    SetControlId(m_dontShow, kIdDontShow);
    SetControlId(m_ok, kIdOk);
    m_ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(WarningTextRow(this, m_text));
    layout->addWidget(m_yes);
    layout->addWidget(m_no);
    layout->addWidget(m_dontShow);
    layout->addLayout(CentredButtonRow(m_ok));
    setMinimumWidth(440);

    connect(m_ok, &QPushButton::clicked, this, &CDlgWarnCapabilities::accept);
}

void CDlgWarnCapabilities::OnChoice()
{
    // "Don't show" only makes sense with the choice that changes the defaults.
    m_dontShow->setVisible(m_yes->isChecked());
}

intptr_t CDlgWarnCapabilities::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // The parameters are not looked at: whichever choice is checked at that moment becomes the
    // answer, just as with OK.
    if (msg == kMsgChoiceDoubleClick) {
        accept();
        return 0;
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}

void CDlgWarnCapabilities::accept()
{
    // No is the one tested, so the answer is kChoiceYes unless No is checked.
    m_choice = m_no->isChecked() ? kChoiceNo : kChoiceYes;
    m_dontShowValue = m_dontShow->isChecked();
    CZunDialog::accept();
}
