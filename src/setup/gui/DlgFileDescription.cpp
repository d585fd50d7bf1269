/*
 * Shows the contents of a scanned file as a three-column table, with a warning line under it when
 * the model calls for one. The constructor does all the work: it fills the table and settles the
 * warning. DoModal only decides from that result and the preview flag whether the window opens at
 * all.
 */
#include "setup/gui/DlgFileDescription.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/TextFormat.h"
#include "setup/FileContents.h"
#include "setup/FileDescriptionModel.h"

CDlgFileDescription::CDlgFileDescription(const CFileContents& contents, const QString& path, bool checkSize,
                                         bool preview, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_preview(preview)
{
    setWindowTitle(tr("File Description"));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    // The path is shown as it stands; by default a QLabel guesses the format, and a name holding
    // something like <b> could be taken for markup.
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setText(QString::fromStdString(FormatText("File Description - %1", {path.toStdString()})));
    layout->addWidget(m_heading);

    m_list = new QTableWidget(0, 3, this);
    m_list->setHorizontalHeaderLabels({tr("Resource Type"), tr("Maximum"), tr("Details")});
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Override cursors stack, so each exit from the fill must reach the matching restore below.
    // Updates are off meanwhile to spare a repaint per cell.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->setUpdatesEnabled(false);
    const auto rows = CFileDescriptionModel::BuildRows(contents);
    // The rows must exist before setItem, which does not add any. The table then owns the items.
    m_list->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        m_list->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(rows[size_t(i)].type)));
        m_list->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(rows[size_t(i)].maximum)));
        m_list->setItem(i, 2, new QTableWidgetItem(QString::fromStdString(rows[size_t(i)].details)));
    }
    // Measures the cells, so it has to come after the fill.
    m_list->resizeColumnsToContents();
    m_list->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    layout->addWidget(m_list, 1);

    auto* warningRow = new QHBoxLayout;
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    m_warning = new QLabel(QString::fromLatin1(CFileDescriptionModel::kWarning), this);
    m_warning->setWordWrap(true);
    warningRow->addWidget(m_icon);
    warningRow->addWidget(m_warning, 1);
    layout->addLayout(warningRow);
    // Judged once, against the current intercom, and kept because DoModal needs the same answer
    // later.
    m_warningShown = CFileDescriptionModel::ShowsWarning(contents, CIntercom::Current(), checkSize);
    // Without a warning the list takes its place.
    m_icon->setVisible(m_warningShown);
    m_warning->setVisible(m_warningShown);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
}

int CDlgFileDescription::DoModal()
{
    // exec() would normally set the result; as it is skipped here, the result is set by hand so
    // that result() agrees with the value returned.
    if (CFileDescriptionModel::ClosesAtOnce(m_preview, m_warningShown)) {
        setResult(QDialog::Accepted);
        return QDialog::Accepted;
    }
    return exec();
}

QString CDlgFileDescription::Heading() const { return m_heading->text(); }
