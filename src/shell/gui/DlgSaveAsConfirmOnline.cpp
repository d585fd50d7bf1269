/*
 * Asks whether to stay online or switch to the saved file after an online save, and can also
 * answer itself without the user. The caller sets m_skip and m_choice before the run, since
 * OnInitDialog reads both, and reads m_choice back after OK. Cancel leaves m_choice as it was set.
 */
#include "shell/gui/DlgSaveAsConfirmOnline.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/UserPrompt.h"
#include "ui/gui/ZunRadioButton.h"

namespace {
// The text ends in a blank, as the program has it.
constexpr const char* kIntroText =
    "The application is currently in ONLINE mode.  Saving all intercom data to a file may take a considerable "
    "amount of time, depending on the size of the intercom. ";
} // namespace

CDlgSaveAsConfirmOnline::CDlgSaveAsConfirmOnline(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Confirmation - ONLINE Save As"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QString::fromLatin1(kIntroText), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* group = new QGroupBox(QStringLiteral("What do you wish to do once the file is saved?"), this);
    auto* choices = new QVBoxLayout(group);
    m_stay = new CZunRadioButton(QStringLiteral("Stay ONLINE"), group, kStayOnlineId);
    m_enterFile = new CZunRadioButton(QStringLiteral("Enter FILE mode, editing the file just saved"), group,
                                      kEnterFileModeId);
    SetControlId(m_stay, kStayOnlineId);
    SetControlId(m_enterFile, kEnterFileModeId);
    choices->addWidget(m_stay);
    choices->addWidget(m_enterFile);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cont = new QPushButton(QStringLiteral("C&ontinue"), this);
    SetControlId(cont, 1);
    cont->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, 2);
    buttons->addWidget(cont);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cont, &QPushButton::clicked, this, &CDlgSaveAsConfirmOnline::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSaveAsConfirmOnline::reject);
}

// In the normal case the button for m_choice is checked beforehand, and any value other than
// kEnterFileMode selects Stay ONLINE. With m_skip set, m_choice is overwritten and no button is
// checked.
void CDlgSaveAsConfirmOnline::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    if (m_skip) {
        m_choice = kStayOnline;
        // Waits for the event loop, so the close comes after initialization has finished.
        QTimer::singleShot(0, this, [this] { done(AnswerOk); });
        return;
    }
    (m_choice == kEnterFileMode ? m_enterFile : m_stay)->SetCheck(1);
}

void CDlgSaveAsConfirmOnline::accept()
{
    // With m_skip the buttons were never set up, so the choice made in OnInitDialog must stand.
    if (!m_skip)
        m_choice = m_enterFile->GetCheck() ? kEnterFileMode : kStayOnline;
    CZunDialog::accept();
}
