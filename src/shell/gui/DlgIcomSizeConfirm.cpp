/*
 * Asks which of two configurations to use and whether the current one becomes the default.
 * OnInitDialog loads the controls from m_choice and m_makeDefault, OnChoice keeps the tick box in
 * step with the radio buttons, and accept stores the result through TakeValues. A double-click on
 * a choice reaches the same accept by a detour: eventFilter posts a message to the dialog, and
 * OnPrivateMessage handles it.
 */
#include "shell/gui/DlgIcomSizeConfirm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/gui/WarningLayout.h"
#include "ui/ControlMessages.h"

CDlgIcomSizeConfirm::CDlgIcomSizeConfirm(QWidget* parent) : CZunDialog(kTemplateId, parent), m_self(this)
{
    setWindowTitle(QStringLiteral("Select Intercom Configuration"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("The current intercom configuration is different than the default "
                                           "configuration.  Before opening a file, or creating a new file you "
                                           "must select which configuration to use:"),
                            this);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    layout->addLayout(WarningTextRow(this, text));

    // Both buttons share the dialog as parent, which makes Qt treat them as one exclusive group;
    // no button group is needed.
    m_useDefault = new QRadioButton(QStringLiteral(" Use &Default Configuration"), this);
    m_useCurrent = new QRadioButton(QStringLiteral(" Use &Current Configuration"), this);
    m_makeDefaultBox = new QCheckBox(QStringLiteral(" &Make the current configuration the new system default"), this);
    SetControlId(m_useDefault, kUseDefaultId);
    SetControlId(m_useCurrent, kUseCurrentId);
    SetControlId(m_makeDefaultBox, kMakeDefaultId);
    layout->addWidget(m_useDefault);
    layout->addWidget(m_useCurrent);
    auto* indent = new QHBoxLayout;
    indent->addSpacing(20);
    indent->addWidget(m_makeDefaultBox);
    layout->addLayout(indent);
    // Keeps its room while hidden, so the dialog does not jump.
    QSizePolicy keep = m_makeDefaultBox->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_makeDefaultBox->setSizePolicy(keep);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgIcomSizeConfirm::accept);
    layout->addWidget(buttons);

    // Changing the choice toggles both buttons, so OnChoice can run twice for one click; it only
    // derives state from m_useCurrent, so repeating it does no harm.
    connect(m_useDefault, &QRadioButton::toggled, this, &CDlgIcomSizeConfirm::OnChoice);
    connect(m_useCurrent, &QRadioButton::toggled, this, &CDlgIcomSizeConfirm::OnChoice);
    m_useDefault->installEventFilter(this);
    m_useCurrent->installEventFilter(this);
}

// Any m_choice other than kUseDefault selects the current configuration.
void CDlgIcomSizeConfirm::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    (m_choice == kUseDefault ? m_useDefault : m_useCurrent)->setChecked(true);
    m_makeDefaultBox->setChecked(m_makeDefault);
    // Called directly because setChecked emits no toggled signal when the button already has that
    // state.
    OnChoice();
}

// Hiding the box does not clear its tick: switching to the default configuration and back shows it
// as it was.
void CDlgIcomSizeConfirm::OnChoice()
{
    // Only a kept configuration can become the default.
    const bool current = m_useCurrent->isChecked();
    m_makeDefaultBox->setEnabled(current);
    m_makeDefaultBox->setVisible(current);
}

void CDlgIcomSizeConfirm::TakeValues()
{
    m_choice = m_useDefault->isChecked() ? kUseDefault : kUseCurrent;
    // Read whichever choice is taken, so m_makeDefault has to be judged together with m_choice.
    m_makeDefault = m_makeDefaultBox->isChecked();
}

void CDlgIcomSizeConfirm::accept()
{
    TakeValues();
    CZunDialog::accept();
}

bool CDlgIcomSizeConfirm::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on a choice takes it and closes as OK does; posted like
    // the program's own buttons report it.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_useDefault || watched == m_useCurrent)) {
        static_cast<QRadioButton*>(watched)->setChecked(true);
        // Posting lets the mouse event finish before the dialog closes.
        m_self.Post(CtlMsg::LeftDoubleClick, 0, 0);
        return true;
    }
    return CZunDialog::eventFilter(watched, event);
}

intptr_t CDlgIcomSizeConfirm::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == CtlMsg::LeftDoubleClick) {
        // The dialog may have closed while the message was waiting; accept must not run again
        // then.
        if (isVisible())
            accept();
        return 0;
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}
