/*
 * Presents the gain types as radio buttons according to a plan that PlanVolumeTypeChoice works out
 * from the environment and the preset. OnInitDialog applies the plan to the buttons, and accept()
 * checks the checked button against the same plan before storing it in m_choice. A double click
 * takes two steps: the event filter notes the button, then the message handler checks it and calls
 * accept().
 */
#include "shell/gui/DlgSelectVolumeType.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ControlMessages.h"
#include "ui/gui/ZunRadioButton.h"

// The base class needs the template number before m_plan exists, so the plan is computed twice
// from the same arguments.
CDlgSelectVolumeType::CDlgSelectVolumeType(const VolumeTypeEnv& env, int preset, QWidget* parent)
    : CZunDialog(uint16_t(PlanVolumeTypeChoice(env, preset).templateId), parent),
      m_plan(PlanVolumeTypeChoice(env, preset))
{
    setWindowTitle(tr("Select Gain Type"));
    setMinimumWidth(TitleBarWidth(*this));
    const QString texts[kGainTypeCount] = {tr(" &Crosspoint Gains"), tr(" &Party Line Gains"),
                                           tr(" &Input / Output Gains")};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < kGainTypeCount; ++i) {
        auto* button = new CZunRadioButton(texts[i], this, kChoiceIds[i]);
        button->checkOnFocus = true;
        m_buttons[size_t(i)] = button;
        // The filter sees the mouse event before the button does, so m_doubleClicked is set by the
        // time the button's message arrives.
        button->installEventFilter(this);
        layout->addWidget(button);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    row->addWidget(m_ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, &CDlgSelectVolumeType::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgSelectVolumeType::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    for (int i = 0; i < kGainTypeCount; ++i) {
        const VolumeTypeChoice& choice = m_plan.choices[size_t(i)];
        CZunRadioButton* button = m_buttons[size_t(i)];
        button->setVisible(choice.shown);
        button->setEnabled(choice.enabled);
        button->SetReadOnly(choice.readOnly);
    }
    // A negative index means the plan preselects nothing.
    if (m_plan.checked >= 0) {
        m_buttons[size_t(m_plan.checked)]->SetCheck(1);
        m_buttons[size_t(m_plan.checked)]->setFocus();
    }
}

int CDlgSelectVolumeType::CheckedChoice() const
{
    // isHidden() reports only an explicit hide, so this also works before the dialog is on screen,
    // where isVisible() would be false for each button.
    for (int i = 0; i < kGainTypeCount; ++i)
        if (!m_buttons[size_t(i)]->isHidden() && m_buttons[size_t(i)]->GetCheck())
            return i;
    return -1;
}

void CDlgSelectVolumeType::accept()
{
    const int checked = CheckedChoice();
    // A restricted choice is not opened; the dialog stays as it is.
    if (!IsVolumeTypeAcceptable(m_plan, checked))
        return;
    m_choice = checked;
    CZunDialog::accept();
}

bool CDlgSelectVolumeType::eventFilter(QObject* watched, QEvent* event)
{
    // The choice a double click lands on is the one its message takes.
    if (event->type() == QEvent::MouseButtonDblClick)
        for (CZunRadioButton* button : m_buttons)
            if (button == watched)
                m_doubleClicked = button;
    return CZunDialog::eventFilter(watched, event);
}

intptr_t CDlgSelectVolumeType::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // A double click on a choice the user may open takes it at once (a
    // read-only choice sends none): the choice under the click is the one.
    if (msg == CtlMsg::LeftDoubleClick) {
        // With no noted button, accept() goes by whichever choice is already checked.
        if (m_doubleClicked && !m_doubleClicked->IsReadOnly())
            m_doubleClicked->SetCheck(1);
        // Cleared so that a later message cannot reuse an old click.
        m_doubleClicked = nullptr;
        accept();
        return 0;
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}
