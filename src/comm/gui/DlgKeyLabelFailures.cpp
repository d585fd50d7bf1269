/*
 * Shows the problems of a transfer as a one-column list in a modal dialog. ShowReport is the entry
 * point: it builds the dialog from the lines, and OnInitDialog fills the list when the dialog
 * opens.
 */
#include "comm/gui/DlgKeyLabelFailures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/TransferResultTexts.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ZunListCtrl.h"

// Returns only after the user has closed the dialog, which is why it can live on the stack. The
// lines are copied, so the caller's vector stays as it was.
void CDlgKeyLabelFailures::ShowReport(const std::vector<std::string>& problems)
{
    CDlgKeyLabelFailures dialog(problems, QApplication::activeWindow());
    dialog.DoModal();
}

CDlgKeyLabelFailures::CDlgKeyLabelFailures(std::vector<std::string> problems, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_problems(std::move(problems)), m_list(new CZunListCtrl(this))
{
    setWindowTitle(tr("Send All Problems"));
    m_list->SetControlId(kIdList);
    SetControlId(m_list, kIdList);
    m_list->SetColumnCount(1);
    m_list->SetColumnFormat(0, ColumnFlag::Left, 0,
                            QString::fromStdString(TransferStatusText(TransferText::kProblemsHeading)));
    m_list->setMinimumSize(380, 220);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(tr("OK"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &CDlgKeyLabelFailures::accept);
}

void CDlgKeyLabelFailures::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Emptied first, so that running the initialization again would not double the rows.
    m_list->DeleteAllRows();
    for (const auto& line : m_problems)
        m_list->AddRow(line);
    // Qt stacks override cursors, so each set needs its own restore.
    QApplication::restoreOverrideCursor();
}
