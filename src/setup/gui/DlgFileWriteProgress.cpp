/*
 * Carries the arguments of one setup file write through a modal dialog: Run builds it on the stack
 * and blocks in DoModal, and RunPass hands the stored arguments to BackupAndWriteSetupFile.
 */
#include "setup/gui/DlgFileWriteProgress.h"

#include "model/MEROeditDoc.h"

// The path is copied, but the document is held by reference and must outlive the dialog.
CDlgFileWriteProgress::CDlgFileWriteProgress(const std::string& path, int partialFlag, CMEROeditDoc& doc,
                                             int writeFlag, bool keepBackup, QWidget* parent)
    : CDlgFileProgress(kTemplateId, "Writing setup file...", "Writing ", parent),
      m_path(path),
      m_partialFlag(partialFlag),
      m_doc(doc),
      m_writeFlag(writeFlag),
      m_keepBackup(keepBackup)
{
}

int CDlgFileWriteProgress::Run(const std::string& path, int partialFlag, CMEROeditDoc& doc, int writeFlag,
                               bool keepBackup, QWidget* parent)
{
    CDlgFileWriteProgress dialog(path, partialFlag, doc, writeFlag, keepBackup, parent);
    dialog.DoModal();
    return dialog.Result();
}

int CDlgFileWriteProgress::RunPass()
{
    return BackupAndWriteSetupFile(m_path, m_writeFlag, m_partialFlag, m_doc, m_keepBackup, this);
}
