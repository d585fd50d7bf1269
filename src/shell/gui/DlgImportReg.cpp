/*
 * Asks one question with three radio buttons and an OK button, and keeps the answer as an index
 * from 0 to 2. The constructor builds the controls, accept() turns the checked button into
 * m_choice, and the caller reads it with GetChoice() after the dialog has run.
 */
#include "shell/gui/DlgImportReg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgImportReg::CDlgImportReg(QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Import Intercoms and Users"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral(
        "This appears to be the first time you have run Qorvix V3 on this computer,\n"
        "and the installation of a previous version of Qorvix has been detected.\n\n"
        "Qorvix V3 can import the Intercom and User settings from previous installations.\n\n"
        "Please select an option:"), this);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    const char* const captions[] = {" Import Intercom and Users settings", " Import Intercom settings only",
                                    " Don't import any settings"};
    // Runs parallel to captions: position i supplies the caption, the control id and the group id,
    // and is also the value stored in m_choice. Reordering one array without the other would
    // change what an answer means.
    const int ids[] = {kIdAll, kIdIntercomsOnly, kIdNothing};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        SetControlId(m_radios[i], ids[i]);
        group->addButton(m_radios[i], i);
        layout->addWidget(m_radios[i]);
    }
    // The group is exclusive, so with one button checked from the start accept() finds exactly
    // one.
    m_radios[0]->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgImportReg::accept);
    layout->addWidget(buttons);
}

QRadioButton* CDlgImportReg::Choice(int index) const { return index >= 0 && index < 3 ? m_radios[index] : nullptr; }

void CDlgImportReg::accept()
{
    for (int i = 0; i < 3; ++i)
        if (m_radios[i]->isChecked())
            m_choice = i;
    CZunDialog::accept();
}
