// The FILE side of the frame: New, Open, Save, Save As, Partial Save and
// Merge / Load File, the open and write drivers and the reset to an empty
// FILE-mode setup.

#include "shell/gui/MainFrame.h"

#include <QApplication>
#include <QCursor>

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "comm/MEROComm.h"
#include "model/DocumentLock.h"
#include "icom/IcomObject.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "setup/FileContents.h"
#include "icom/Intercom.h"
#include "setup/PartialSave.h"
#include "setup/gui/DlgFileDescription.h"
#include "setup/gui/DlgPartialSave.h"
#include "shell/FileCommands.h"
#include "platform/Profile.h"
#include "shell/gui/DlgIcomSizeConfirm.h"
#include "shell/gui/DlgSaveAsConfirmOnline.h"
#include "shell/gui/DlgSaveAsOnlineProgress.h"
#include "shell/gui/MEROeditApp.h"
#include "ui/ControlMessages.h"

namespace {

constexpr int kCmdSave = 32821;
constexpr int kCmdSaveAs = 32823;
constexpr int kCmdPartialSave = 32827;
constexpr int kCmdMerge = 32888;
constexpr int kCmdLoadFile = 32900;
constexpr int kCmdMergeOrLoad = 32901;
// The views drop what they hold and reload after a file replaced the setup.
constexpr int kHintSetupReplaced = 2;
// Item status operations of the write-selection marking.
constexpr int kMarkSetWhereSet = 0;
constexpr int kMarkClearWhereClear = 3;

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

class LinkControlRequests : public ControlRequestSink {
public:
    explicit LinkControlRequests(CMEROComm& link) : m_link(link) {}
    void ClearControlRequest(int slot) override { m_link.SetControlRequest(slot, 0, false); }

private:
    CMEROComm& m_link;
};

// The partial-save choice reads the chosen items from the intercom.
class LinkPartialSaveRequests : public PartialSaveRequests {
public:
    explicit LinkPartialSaveRequests(CMEROComm& link) : m_link(link) {}
    void RequestItemsOfKind(int kind, int resourceType, bool mark, int item) override
    {
        m_link.RequestItemsOfKind(kind, resourceType, mark, item);
    }
    void ResetProgressCounters() override { m_link.ResetProgressCounters(); }
    void CountPendingMessages() override { m_link.CountPendingMessages(); }

private:
    CMEROComm& m_link;
};

// Loads the whole current description from the intercom profile; the link
// worker reads the description only under the rebuild lock.
void ReloadCurrentDescription()
{
    std::unique_lock<std::shared_mutex> rebuild(DocumentRebuildLock());
    CIntercom::Current().LoadFromRegistry();
}

void RestoreCurrentDescription(const CIntercom& saved)
{
    std::unique_lock<std::shared_mutex> rebuild(DocumentRebuildLock());
    CIntercom::Current() = saved;
}

} // namespace

void CMainFrame::RegisterFileHandlers()
{
    SetCommandHandler(kCmdFileNew, [this] { OnFileNew(); });
    SetCommandHandler(kCmdFileOpen, [this] { OnFileOpen(); });
    SetCommandHandler(kCmdSave, [this] { SaveCommand(false, false); });
    SetCommandHandler(kCmdSaveAs, [this] { SaveCommand(false, true); });
    SetCommandHandler(kCmdPartialSave, [this] { SaveCommand(true, false); });
    for (int id : {kCmdMerge, kCmdLoadFile, kCmdMergeOrLoad})
        SetCommandHandler(id, [this] { OnMergeOrLoad(); });
}

void CMainFrame::ConfirmIntercomConfiguration(bool wholeDescription, bool& resetDescription)
{
    if (CIntercom::Current().MatchesProfileDefault(wholeDescription))
        return;
    CDlgIcomSizeConfirm dialog(this);
    dialog.DoModal();
    if (dialog.m_choice != CDlgIcomSizeConfirm::kUseCurrent)
        resetDescription = true;
    else if (dialog.m_makeDefault) {
        // With its gains: the check compares them, so a default stored
        // without them would be asked about again at every New and Open.
        ProfileBatch oneWrite;
        CIntercom::Current().SaveToRegistry();
        CIntercom::Current().SaveGains();
    }
}

void CMainFrame::CancelSaveUpload()
{
    if (CMEROComm* link = FileLink()) {
        link->SetAllRequests(false);
        link->SetProgress(false);
    }
}

bool CMainFrame::ResetToFileMode(bool checkConfiguration, bool resetDescription, int createFlag, bool closeLink)
{
    ClearUndo();
    m_history.ClearHistory();
    if (checkConfiguration)
        ConfirmIntercomConfiguration(true, resetDescription);

    m_mode.appMode = kAppModeFile;
    EndServerModeOutOfOnline(false);
    UpdateModePanes();

    if (CMEROComm* link = FileLink()) {
        LinkControlRequests requests(*link);
        ClearFileModeControlRequests(requests);
        link->SetLoginQueued(false);
        // No configuration check is waited for in FILE mode.
        link->SetStartup(false);
        link->ResetRequests();
        if (closeLink)
            link->Close();
    }

    bool reset = false;
    if (resetDescription) {
        ReloadCurrentDescription();
        reset = true;
    }
    if (m_document)
        m_document->CreateDocumentData(createFlag);

    ForgetFileName();
    UpdateCommands();
    return reset;
}

void CMainFrame::ForgetFileName()
{
    m_fileNamed = false;
    m_filePath = kUntitledName;
    SetDocumentName(kUntitledName);
}

bool CMainFrame::OpenSetupFile(int how)
{
    if (!m_document)
        return false;
    CMEROeditApp app(*m_document, this);
    for (;;) {
        std::string path;
        bool preview = false;
        if (!RunFilePicker(true, path, preview))
            return false;

        CFileContents contents(CIntercom::Current());
        // The scan and the read let events through; from the scan to the end
        // of the read, closing the frame and the commands that would replace
        // the document wait (a close asked meanwhile is asked afterwards).
        std::optional<PumpingWait> pumping(std::in_place, *this);
        int result;
        {
            const WaitCursor wait;
            result = app.OpenAndScanSetupFile(path, contents);
        }
        if (result == kSetupFileNoMemory)
            return false;
        if (result == kSetupFileNotSetupFile)
            ShowMessage(FormatText(kNotSetupFileText, {DisplayTextFromFile(path)}), PromptButtons::Ok,
                        PromptIcon::Warning);
        if (result != kSetupFileDone)
            continue; // reported: the picker comes back
        CDlgFileDescription description(contents, QString::fromStdString(path), how == 0, preview, this);
        if (description.DoModal() != QDialog::Accepted)
            continue;

        // Kept so that a failed read leaves everything as it was.
        const CIntercom savedDescription = CIntercom::Current();
        const AppModeState savedMode = m_mode;
        CMEROComm* link = FileLink();
        if (how == 1 && m_mode.appMode == kAppModeOnline) {
            if (link)
                link->ResetRequests();
            m_mode.appMode = kAppModeFile;
            UpdateModePanes();
        }
        {
            const WaitCursor wait;
            if (how == 0)
                m_document->MarkAllItemsByFlags(kMarkClearWhereClear, kStatusArchived, kStatusModified);
            result = app.OpenAndReadSetupFile(how, path, &contents);
        }
        pumping.reset();

        if (result == kSetupFileDone) {
            ClearUndo();
            RefreshPalette();
            if (how == 1) {
                m_history.ClearHistory();
                m_filePath = path;
                m_fileNamed = true;
                SetDocumentName(FileTitleOf(path));
            }
        } else {
            if (m_mode.appMode != savedMode.appMode || m_mode.server != savedMode.server) {
                m_mode = savedMode;
                UpdateModePanes();
            }
            RestoreCurrentDescription(savedDescription);
        }

        if (m_mode.appMode == kAppModeOnline && link) {
            // The document was not touched by a failed read, so its pending
            // edits stay; the intercom is read again around them.
            if (link->CreateRequestManagers()) {
                ClearRefreshFlags();
                RestartPolling();
            } else if (result != kSetupFileDone) {
                RestartPolling();
            }
        }
        UpdateCommands();
        return result == kSetupFileDone;
    }
}

void CMainFrame::WriteSetupFile(bool saveAs, bool partial, bool beganOnline)
{
    if (!m_document)
        return;
    const std::string previousPath = m_filePath;
    const bool previousNamed = m_fileNamed;
    bool clearChanges = true;
    bool newName = false;
    bool enteredFileMode = false;
    std::string path;

    bool pick = true;
    if (!saveAs && m_fileNamed && m_mode.appMode == kAppModeFile) {
        if (!CurrentPreferences().general.ConfirmSaveFileName) {
            pick = false;
        } else {
            switch (ShowMessage(FormatText(kConfirmSaveNameText, {m_filePath}), PromptButtons::YesNoCancel,
                                PromptIcon::Question)) {
            case AnswerYes:
                pick = false;
                break;
            case AnswerNo:
                m_pickerTitle = kTitleSaveAs;
                break;
            default:
                return;
            }
        }
        if (!pick)
            path = m_filePath;
    }

    if (pick) {
        bool preview = false;
        if (!RunFilePicker(false, path, preview)) {
            CancelSaveUpload();
            return;
        }
        // ONLINE was left while the picker was up: the setup the save was
        // for went with it, and a change of mode ends the save as it ends
        // its upload.
        if (beganOnline && m_mode.appMode != kAppModeOnline) {
            CancelSaveUpload();
            return;
        }
        if (m_mode.appMode == kAppModeFile) {
            m_filePath = path;
            m_fileNamed = true;
            newName = true;
        }
    }

    if (pick && m_mode.appMode == kAppModeOnline) {
        // The whole setup is read from the intercom before it is written.
        CDlgSaveAsConfirmOnline confirm(this);
        confirm.m_skip = !CurrentPreferences().general.PromptFileModeOnSave;
        CMEROComm* link = FileLink();
        if (confirm.DoModal() != QDialog::Accepted || !link) {
            CancelSaveUpload();
            return;
        }
        link->Resume();
        int uploaded;
        {
            CDlgSaveAsOnlineProgress progress(*link, [this] { return m_mode.appMode; }, this);
            SetProgressWindow(&progress);
            const PumpingWait pumping(*this);
            uploaded = progress.DoModal();
            SetProgressWindow(nullptr);
        }
        if (uploaded != QDialog::Accepted || m_mode.appMode != kAppModeOnline) {
            CancelSaveUpload();
            return;
        }
        if (confirm.m_choice == CDlgSaveAsConfirmOnline::kEnterFileMode) {
            m_filePath = path;
            m_fileNamed = true;
            newName = true;
            m_mode.appMode = kAppModeFile;
            enteredFileMode = true;
            UpdateModePanes();
            link->ResetRequests();
        } else {
            // Still ONLINE: the edits remain to be sent to the intercom.
            clearChanges = false;
        }
    }

    if (partial) {
        m_document->SetFlagsOnAllItems(0, kStatusArchived);
        m_document->MarkAllItemsByFlags(kMarkSetWhereSet, kStatusArchived, kStatusSelected);
    } else {
        m_document->SetFlagsOnAllItems(1, kStatusArchived);
    }
    bool written;
    {
        const WaitCursor wait;
        const PumpingWait pumping(*this);
        written = CMEROeditApp(*m_document, this).BackupAndWriteSetupFile(path, clearChanges, partial);
    }
    // Undo and Redo go only once the file is in place, as the change marks
    // do: a save that failed leaves every unsaved edit to be taken back.
    if (written) {
        ClearUndo();
    } else {
        m_filePath = previousPath;
        m_fileNamed = previousNamed;
        // The setup read from the intercom stays, in FILE mode, with every
        // change still pending (the write clears none unless the file is in
        // place); the title says what is edited now, no longer ONLINE.
        if (enteredFileMode)
            SetDocumentName(m_fileNamed ? FileTitleOf(m_filePath) : kUntitledName);
    }
    if (!partial)
        m_document->SetFlagsOnAllItems(0, kStatusArchived);
    if (written && newName)
        SetDocumentName(FileTitleOf(m_filePath));
    UpdateCommands();
}

void CMainFrame::SaveCommand(bool partial, bool saveAs)
{
    CommandPreamble();
    if (!m_document)
        return;
    if (!partial && m_document->m_partialFile) {
        switch (ShowMessage(kPartialFileSaveText, PromptButtons::YesNoCancel, PromptIcon::Question)) {
        case AnswerYes:
            partial = true;
            saveAs = false;
            break;
        case AnswerNo:
            saveAs = true;
            break;
        default:
            return;
        }
    }

    CMEROComm* link = FileLink();
    if (link)
        link->Suspend();
    const bool online = m_mode.appMode == kAppModeOnline;
    bool go = true;
    if (partial) {
        std::optional<LinkPartialSaveRequests> requests;
        if (online && link)
            requests.emplace(*link);
        CDlgPartialSave dialog(*m_document, requests ? &*requests : nullptr, this);
        go = dialog.DoModal() == QDialog::Accepted;
    } else if (online && link) {
        // Only an ONLINE save uploads: a flag left set in FILE mode would
        // keep the next connection's full upload from starting.
        link->SetAllRequests(true);
        link->SetProgress(true);
        link->ResetProgressCounters();
    }
    if (go) {
        m_pickerTitle = SavePickerTitle(m_mode.appMode, partial, saveAs);
        WriteSetupFile(saveAs, partial, online);
    }
    if (link)
        link->Resume();
}

namespace {
// Questions that put changes at stake default to Cancel.
bool AskFileCommandQuestion(const std::string& question, bool changesAtStake)
{
    if (changesAtStake)
        return ConfirmLosingChanges(question);
    return ShowMessage(question, PromptButtons::OkCancel, PromptIcon::Warning) == AnswerOk;
}
} // namespace

void CMainFrame::OnFileNew()
{
    CommandPreamble();
    const bool pending = m_document && m_document->HasPendingChanges();
    if (const auto question = FileCommandQuestion(FileCommand::New, m_mode.appMode, pending))
        if (!AskFileCommandQuestion(*question, pending))
            return;
    if (ResetToFileMode(true, false, 0, false))
        RebuildMenu();
}

void CMainFrame::OnFileOpen()
{
    CommandPreamble();
    const bool pending = m_document && m_document->HasPendingChanges();
    if (const auto question = FileCommandQuestion(FileCommand::Open, m_mode.appMode, pending))
        if (!AskFileCommandQuestion(*question, pending))
            return;
    bool reset = false;
    ConfirmIntercomConfiguration(false, reset);
    if (reset) {
        ReloadCurrentDescription();
        RebuildMenu();
    }
    m_pickerTitle = kTitleOpen;
    if (OpenSetupFile(1)) {
        RebuildMenu();
        if (m_document)
            m_document->UpdateAllViews(nullptr, kHintSetupReplaced, 0);
        OfferDuplicateAlphaCheck();
    }
}

void CMainFrame::OnMergeOrLoad()
{
    CommandPreamble();
    const char* title = MergePickerTitle(m_mode.appMode);
    if (!title)
        return;
    const bool pending = m_document && m_document->HasPendingChanges();
    if (const auto question = FileCommandQuestion(FileCommand::Merge, m_mode.appMode, pending))
        if (ShowMessage(*question, PromptButtons::OkCancel, PromptIcon::Warning) != AnswerOk)
            return;
    m_pickerTitle = title;
    // A merged or loaded file leaves its items as pending changes. A return
    // to FILE mode kept during the read drops them once the command is
    // over: nothing is asked about a setup that is going.
    if (OpenSetupFile(0) && !m_fileModeKept)
        OfferDuplicateAlphaCheck();
}

void CMainFrame::OfferDuplicateAlphaCheck()
{
    const AlphaPreferences& alphas = CurrentPreferences().alphas;
    if (::IsCommandRestricted(kCmdCheckDuplicateAlphas) || !alphas.AutoCheckDuplicateAlphas)
        return;
    if (alphas.PromptBeforeAutoCheck &&
        ShowMessage(kCheckDuplicateAlphasText, PromptButtons::YesNo, PromptIcon::Question) != AnswerYes)
        return;
    m_target.Post(CtlMsg::Command, kCmdCheckDuplicateAlphas, 0);
}
