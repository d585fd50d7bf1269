/*
 * Supplies the read pass for the progress dialog of the base class. Run opens the dialog, whose
 * posted command calls RunPass; the reader gets the dialog itself as its progress receiver, and
 * the result closes the window. The document and contents are held by reference and must outlive
 * the dialog.
 */
#include "setup/gui/DlgFileReadProgress.h"

#include <utility>

#include "model/MEROeditDoc.h"
#include "setup/FileContents.h"
#include "setup/gui/DlgUnknownSig.h"
#include "ui/AppState.h"

namespace {

// Both hooks are shared by all dialogs of the program. Without the first no restricted list
// appears; without the second the unknown-contents dialog runs modally.
CDlgFileReadProgress::RestrictedListDialog g_restrictedList = nullptr;
CDlgFileReadProgress::UnknownSigRunner g_unknownSigRunner = nullptr;

} // namespace

// Hands back the previous hook so that the caller can restore it.
CDlgFileReadProgress::RestrictedListDialog CDlgFileReadProgress::SetRestrictedListDialog(RestrictedListDialog dialog)
{
    return std::exchange(g_restrictedList, dialog);
}

void CDlgFileReadProgress::SetUnknownSigRunner(UnknownSigRunner runner) { g_unknownSigRunner = runner; }

CDlgFileReadProgress::CDlgFileReadProgress(const std::string& path, int openFlag, CMEROeditDoc& doc,
                                           const CFileContents& contents, QWidget* parent)
    : CDlgFileProgress(kTemplateId, "Reading setup file...", "Reading ", parent),
      m_path(path),
      m_openFlag(openFlag),
      m_doc(doc),
      m_contents(contents)
{
}

int CDlgFileReadProgress::Run(const std::string& path, int openFlag, CMEROeditDoc& doc,
                              const CFileContents& contents, QWidget* parent)
{
    CDlgFileReadProgress dialog(path, openFlag, doc, contents, parent);
    dialog.DoModal();
    return dialog.Result();
}

int CDlgFileReadProgress::RunPass()
{
    // Starts from an empty report, so nothing from an earlier pass remains in it.
    m_report = SetupReadReport();
    return ReadSetupFileWithProgress(m_path, m_openFlag, m_doc, m_contents, this, &m_report);
}

void CDlgFileReadProgress::ShowReadLists(const SetupReadReport& report)
{
    // Serving files to the intercom, nobody is there to read the lists.
    if (IsServerState())
        return;
    if (CDlgUnknownSig::HasSomethingToShow(m_doc, report)) {
        CDlgUnknownSig dialog(m_doc, report, this);
        if (g_unknownSigRunner)
            g_unknownSigRunner(dialog);
        else
            dialog.DoModal();
    }
    // Only for a merge: an openFlag of 0 gives a MergeFlag of 1, any other value gives 0.
    if (MergeFlag() && g_restrictedList)
        g_restrictedList(this);
}
