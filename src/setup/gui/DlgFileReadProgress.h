#pragma once
// Reads a setup file (open or merge) inside a modal progress dialog, then
// tells the user what could not be read and, after a merge, which items
// were left out because the user may not change them.

#include "setup/gui/DlgFileProgress.h"

class CDlgUnknownSig;
class CFileContents;
class CMEROeditDoc;

class CDlgFileReadProgress : public CDlgFileProgress {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 2451;

    // openFlag nonzero: the file replaces the setup; zero: it is merged.
    CDlgFileReadProgress(const std::string& path, int openFlag, CMEROeditDoc& doc, const CFileContents& contents,
                         QWidget* parent = nullptr);

    // Runs the dialog modally; answers the pass's result (1, 2, 3 or 5).
    static int Run(const std::string& path, int openFlag, CMEROeditDoc& doc, const CFileContents& contents,
                   QWidget* parent = nullptr);

    int OpenFlag() const { return m_openFlag; }
    int MergeFlag() const { return m_openFlag ? 0 : 1; }
    bool PartialFlag() const { return m_report.header.partial; }
    const SetupReadReport& Report() const { return m_report; }

    // The restricted-items list the application shows after a merge.
    using RestrictedListDialog = void (*)(QWidget* parent);
    static RestrictedListDialog SetRestrictedListDialog(RestrictedListDialog dialog);
    // How the unknown-contents dialog is run (tests answer it themselves;
    // null: modally).
    using UnknownSigRunner = int (*)(CDlgUnknownSig& dialog);
    static void SetUnknownSigRunner(UnknownSigRunner runner);

    // What the read could not load: the unknown contents, and after a
    // merge the items the user may not change, none in SERVER mode.
    void ShowReadLists(const SetupReadReport& report) override;

protected:
    int RunPass() override;

private:
    std::string m_path;
    int m_openFlag;
    CMEROeditDoc& m_doc;
    const CFileContents& m_contents;
    SetupReadReport m_report;
};
