/*
 * Offers four setup pages as radio buttons and holds the choice as an index from 0 to 3. The
 * constructor makes the buttons, OnInitDialog checks and focuses the current one, and accept reads
 * the checked one back for SelectedPage; cancelling leaves the index as it was.
 */
#include "panels/gui/DlgDMTSetup.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/gui/ZunRadioButton.h"

// An index outside 0 to 3, such as 4, becomes 0, because it later subscripts m_radios.
CDlgDMTSetup::CDlgDMTSetup(int selectedPage, bool readOnly, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_selected(selectedPage >= 0 && selectedPage < 4 ? selectedPage : 0),
      m_readOnly(readOnly)
{
    setWindowTitle(QStringLiteral("Select Active Setup Page"));
    auto* layout = new QVBoxLayout(this);
    for (int page = 0; page < 4; ++page) {
        // Page 0 reads "Setup Page 1" and has id 1895; page 3 has id 1898.
        m_radios[size_t(page)] =
            new CZunRadioButton(QStringLiteral(" Setup Page &%1").arg(page + 1), this, kFirstRadioId + page);
        layout->addWidget(m_radios[size_t(page)]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgDMTSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgDMTSetup::reject);
    layout->addWidget(buttons);
}

void CDlgDMTSetup::OnInitDialog()
{
    for (CZunRadioButton* radio : m_radios)
        radio->SetReadOnly(m_readOnly);
    CZunDialog::OnInitDialog();
    m_radios[size_t(m_selected)]->SetCheck(1);
    m_radios[size_t(m_selected)]->setFocus();
}

void CDlgDMTSetup::accept()
{
    for (int page = 0; page < 4; ++page)
        if (m_radios[size_t(page)]->GetCheck())
            m_selected = page;
    CZunDialog::accept();
}
