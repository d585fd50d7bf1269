#pragma once
// Writes the document to a setup file inside a modal progress dialog.

#include "setup/gui/DlgFileProgress.h"

class CMEROeditDoc;

class CDlgFileWriteProgress : public CDlgFileProgress {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 2452;

    // partialFlag marks the file partial; writeFlag clears the written
    // items' changes; keepBackup keeps the previous file as "<name>.BAK".
    CDlgFileWriteProgress(const std::string& path, int partialFlag, CMEROeditDoc& doc, int writeFlag,
                          bool keepBackup, QWidget* parent = nullptr);

    // Runs the dialog modally; answers the pass's result (1, 2 or 3; 0 when
    // the user chose not to save after a failed backup).
    static int Run(const std::string& path, int partialFlag, CMEROeditDoc& doc, int writeFlag, bool keepBackup,
                   QWidget* parent = nullptr);

    int PartialFlag() const { return m_partialFlag; }
    int WriteFlag() const { return m_writeFlag; }

protected:
    int RunPass() override;

private:
    std::string m_path;
    int m_partialFlag;
    CMEROeditDoc& m_doc;
    int m_writeFlag;
    bool m_keepBackup;
};
