/*
 * Shows Qt's own file dialog to choose a file or a folder and keeps the answer for the getters.
 * Both calls build a fresh dialog and pass it through Run, where a test's runner can take the
 * place of exec.
 */
#include "setup/gui/FileDialogQP.h"

#include <QFileDialog>

#include "setup/SetupFilePicker.h"

namespace {

CFileDialogQP::Runner g_runner = nullptr;

int Run(QFileDialog& dialog) { return g_runner ? g_runner(dialog) : dialog.exec(); }

} // namespace

void CFileDialogQP::SetRunnerForTest(Runner runner) { g_runner = runner; }

CFileDialogQP::CFileDialogQP(bool open, const QString& title, const QString& initialPath, const QString& filter,
                             QWidget* parent)
    : m_open(open), m_title(title), m_initialPath(initialPath), m_filter(filter), m_parent(parent)
{
}

int CFileDialogQP::DoModal()
{
    QFileDialog dialog(m_parent, m_title);
    // Set before the other properties, as Qt asks for this option.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList filters;
    for (const std::string& line : PickerNameFilters(m_filter.toStdString()))
        filters << QString::fromStdString(line);
    // With no usable filter the dialog keeps Qt's default.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_initialPath.isEmpty())
        dialog.selectFile(m_initialPath);
    // An accepted dialog without a selection counts as cancelled. The path of an earlier choice
    // then stays in place, so callers must look at the result before GetPathName.
    if (Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 2;
    m_path = dialog.selectedFiles().front().toStdString();
    return 1;
}

int CFileDialogQP::SelectFolder(const QString& title, const QString& initialFolder, unsigned)
{
    QFileDialog dialog(m_parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    // Works only together with the Directory mode set above.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    if (Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 2;
    m_folder = dialog.selectedFiles().front().toStdString();
    return 1;
}
