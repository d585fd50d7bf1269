/*
 * Shows the progress of an upload from the intercom and closes itself when it ends. It does no
 * transfer and no polling: each Msg::ProgressCount message makes OnPrivateMessage check the link,
 * then the application mode, and only then move the bar. The result is OK for a finished upload
 * and Cancel if the program has left online mode or the user gives up.
 */
#include "shell/gui/DlgSaveAsOnlineProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/UserPrompt.h"
#include "comm/MEROComm.h"
#include "platform/WindowMessages.h"
#include "shell/AppMode.h"
#include "ui/gui/ControlOwner.h"

// The link is kept by reference and must outlive the dialog. The mode function may be empty, in
// which case the program counts as online.
CDlgSaveAsOnlineProgress::CDlgSaveAsOnlineProgress(CMEROComm& link, std::function<int()> appMode, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_link(link), m_appMode(std::move(appMode))
{
    setWindowTitle(QStringLiteral("Upload "));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("The intercom data is being uploaded from the intercom.\nThis may take up "
                                            "to several minutes, please be patient."),
                             this);
    layout->addWidget(intro);
    m_placeholder = new QLabel(QStringLiteral("Uploading"), this);
    m_placeholder->setMinimumHeight(22);
    QSizePolicy keep = m_placeholder->sizePolicy();
    // Keeps the label's space in the layout once it is hidden, so the bar drawn there does not end
    // up under the Cancel button.
    keep.setRetainSizeWhenHidden(true);
    m_placeholder->setSizePolicy(keep);
    SetControlId(m_placeholder, kUploadingStaticId);
    layout->addWidget(m_placeholder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, 2);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    connect(cancel, &QPushButton::clicked, this, &CDlgSaveAsOnlineProgress::reject);
}

void CDlgSaveAsOnlineProgress::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_link.CountPendingMessages();
    // Forces the layout to run now; before that the label's geometry read below would not be its
    // final place.
    layout()->activate();
    // The bar takes the static's place, empty.
    const SystemColors system = CurrentSystemColors();
    const QRect place = m_placeholder->geometry();
    m_placeholder->hide();
    m_bar.Create(place.top(), system.highlight, this, place.left(), place.width(), place.height(), system.window);
    m_bar.Clear();
}

intptr_t CDlgSaveAsOnlineProgress::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != Msg::ProgressCount)
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    // The link clears its save-upload mark once every answer is in.
    if (!m_link.IsUploadOrProgress()) {
        // Tested before the mode, so an upload that is already complete gives OK even if the mode
        // has changed since.
        done(AnswerOk);
        return 0;
    }
    if ((m_appMode ? m_appMode() : kAppModeOnline) != kAppModeOnline) {
        done(AnswerCancel);
        return 0;
    }
    const uint64_t done = uint64_t(wParam);
    // A negative total becomes 0; cast directly it would turn into a huge unsigned number.
    const uint64_t total = lParam > 0 ? uint64_t(lParam) : 0;
    // A little ahead, so that the bar never shows empty while messages remain.
    m_bar.SetPos(done + total / 200, total);
    return 0;
}
