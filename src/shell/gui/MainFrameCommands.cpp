// The frame's command table: view and dialog commands, the edit commands
// routed to the active view and the remaining small commands.

#include "shell/gui/MainFrame.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "model/MEROeditDoc.h"
#include "platform/HelpingPrompt.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "prefs/gui/PreferencesSheet.h"
#include "icom/Intercom.h"
#include "setup/gui/ConfigSheet.h"
#include "shell/gui/DlgFirstBirthday.h"
#include "shell/gui/DlgOtherAlphas.h"
#include "shell/gui/DlgPasteAlphas.h"
#include "shell/gui/DlgSelectDevice.h"
#include "shell/gui/FrameConfigHooks.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

constexpr int kCmdIntercomConfiguration = 32826;
constexpr int kCmdPreferences = 32793;
constexpr int kCmdOtherAlphas = 25;
constexpr int kCmdAdvancedAlphaCopy = 32909;
constexpr int kCmdDisplayVersions = 32849;
constexpr int kCmdGrow = 32852;
constexpr int kCmdFontsDropDown = 33015;
constexpr int kCmdToolbarsDropDown = 33018;
constexpr int kCmdShrink = 32853;
// Private message from the keypanel view: re-create the current view.
constexpr uint32_t kMsgRecreateView = 0x8417;
constexpr int kCmdRefresh = 32873;
constexpr int kCmdNext = 1473;
constexpr int kCmdPrev = 1474;
constexpr int kCmdFocusMain = 32874;
constexpr int kCmdFocusSecondary = 33065;
constexpr int kCmdSortFocusedList = 32947;
constexpr int kCmdFitFocusedList = 32948;
constexpr int kCmdPrintSetup = 57606;
constexpr int kCmdPreferencesLock = 33040;
// Sent to the active view for Next and Prev (as its page keys post them).
constexpr uint32_t kMsgNextPage = 0x840D;
constexpr uint32_t kMsgPrevPage = 0x840C;
constexpr int kHintRefresh = 1;
constexpr int kViewKindAlphas = 13;
constexpr int kViewKindVersions = 19;
constexpr int kViewKindMemory = 20;
constexpr int kViewKindDebugTerminal = 34;
// How long a pumping wait sleeps between two passes over the events.

constexpr const char* kConfigFileWarning =
    "WARNING! Changing these settings may cause a mismatch between Qorvix and the settings in the intercom.\r\n\r\n"
    "Normally, we recommend that you change the settings for the intercom first (in ONLINE mode), then accept those "
    "settings as the defaults for Qorvix.\r\n\r\nFor further information, press F1.";
// The help of the two warnings (F1 in them explains what they warn of).
constexpr uint32_t kConfigFileWarningHelp = 318;
constexpr uint32_t kConfigOnlineWarningHelp = 315;
// Appended to the file warning when the document has pending changes, hence the leading blank
// line. The online warning carries its own save advice and never gets this text.
constexpr const char* kConfigSaveFirst = "\r\n\r\nPress CANCEL and save your intercom setup to disk before proceeding!";
constexpr const char* kConfigOnlineWarning =
    "WARNING! Changing these settings will ERASE the online intercom setup and reset the intercom system! You must "
    "then restore your setup from disk.\r\n\r\nFor further information, press F1.\r\n\r\nPress CANCEL and save the "
    "online intercom setup to disk before proceeding! ";

// Today's date by the local clock, as FinishFactoryCommand needs it. The fields follow the C
// convention: tm_year counts from 1900 and tm_mon from 0, so March 2024 reads as 124 and 2.
std::tm LocalDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    localtime_r(&now, &date);
    return date;
}

} // namespace

// Fills the table that maps command ids to handlers. Handlers capture the frame's pointer, and
// those shared by several ids also capture the id by value, because the loop variable is gone by
// the time a command runs.
void CMainFrame::RegisterCommandTable()
{
    RegisterViewCommands();
    RegisterGainCommands();
    RegisterKeypanelOptionCommands();
    for (int id : {kCmdMemoryView, kCmdDebugTerminal, kCmdCommDiagnostics, kCmdMessageTrace})
        SetCommandHandler(id, [this, id] { OnRestrictedDiagnostic(id); });
    for (int id : {57634, 57635, 57637, 57639})
        SetCommandHandler(id, [this, id] { OnEditCommand(id); });
    for (int id : {20064, 20067, 20068})
        SetCommandHandler(id, [this, id] { OnFirmwareDownload(id); });
    // Pressing a whole drop-down button opens its menu without running its
    // command; the command itself opens the same menu.
    for (int id : {kCmdFontsDropDown, kCmdToolbarsDropDown})
        SetCommandHandler(id, [this, id] { OpenToolBarDropDown(id); });
    // The same two methods answer whether a step is possible and carry it out. The command passes
    // true to apply the step and ignores the result.
    SetCommandHandler(kCmdGrow, [this] { CanGrowFont(true); });
    SetCommandHandler(kCmdShrink, [this] { CanShrinkFont(true); });
    SetCommandHandler(kCmdIntercomConfiguration, [this] { OnIntercomConfiguration(); });
    SetCommandHandler(kCmdPreferences, [this] { OnPreferences(); });
    SetCommandHandler(kCmdOtherAlphas, [this] { OnOtherAlphas(); });
    SetCommandHandler(kCmdAdvancedAlphaCopy, [this] { OnAdvancedAlphaCopy(); });
    SetCommandHandler(kCmdDisplayVersions, [this] { OnDisplayVersions(); });
    SetCommandHandler(kCmdFactory, [this] { OnFactoryCommand(); });
    SetCommandHandler(kCmdRefresh, [this] { OnRefresh(); });
    SetCommandHandler(kCmdNext, [this] { OnNextPrev(true); });
    SetCommandHandler(kCmdPrev, [this] { OnNextPrev(false); });
    SetCommandHandler(kCmdFocusMain, [this] { OnFocusControl(false); });
    SetCommandHandler(kCmdFocusSecondary, [this] { OnFocusControl(true); });
    for (int id : {kCmdSortFocusedList, kCmdFitFocusedList})
        SetCommandHandler(id, [this, id] { OnFocusedListCommand(id); });
    // The lock has no menu entry and no rule: its key opens it, and the
    // password it asks for decides.
    SetCommandHandler(kCmdPreferencesLock, [this] { OnTogglePreferencesLock(); });
    // The application's own command, after the view and the frame.
    m_appCommandHandlers[kCmdPrintSetup] = [this] { OnPrintSetup(); };
    // The deferral flag is dropped before the refresh, so the view is re-created with the flag
    // already clear. The 0 is the message's reply.
    SetMessageHandler(kMsgRecreateView, [this](uintptr_t, intptr_t) -> intptr_t {
        m_viewSwitchDeferred = false;
        RefreshCurrentView();
        return 0;
    });
}

void CMainFrame::RegisterViewCommands()
{
    for (const ViewCommand& command : ViewCommands()) {
        // The id is copied out of the row so that the handler holds a plain number and no
        // reference into the table. OnViewCommand looks the row up again when the command runs.
        const int id = command.id;
        SetCommandHandler(id, [this, id] { OnViewCommand(id); });
    }
}

// Collects the program mode and the current intercom's abilities, lets DecideViewCommand judge
// them, then acts on the outcome: a message, nothing, or a view to open. The decision itself
// touches no frame state, so new conditions belong there and new inputs belong in the environment.
void CMainFrame::OnViewCommand(int commandId)
{
    const ViewCommand* command = FindViewCommand(commandId);
    if (!command)
        return;
    ViewCommandEnv env;
    env.appMode = m_mode.appMode;
    // Both lambdas ask the current intercom at the time of the call, so the decision pays only for
    // the capabilities and counts it looks at.
    env.hasCapability = [](int bit) { return CIntercom::Current().HasCapability(bit); };
    env.count = [](int kind) { return int(CIntercom::Current().GetMaxCount(kind)); };
    const ViewCommandOutcome outcome = DecideViewCommand(*command, env);
    // A message takes precedence over opening: once it is shown, the outcome's open flag is not
    // looked at.
    if (outcome.info) {
        ShowMessage(outcome.info, PromptButtons::Ok, PromptIcon::Information);
        return;
    }
    if (!outcome.open)
        return;
    // Kept before the view opens, so that the device dialog of OnDisplayVersions later starts from
    // the kind chosen through this command.
    if (outcome.rememberDeviceKind)
        m_versionDeviceKind = outcome.item;
    OpenView(outcome.viewKind, outcome.item);
}

// Serves the four diagnostic commands. Mode, capability, preference and user rights are gathered
// into one environment and DecideDiagnostic picks between silence, an error report and showing the
// diagnostic.
void CMainFrame::OnRestrictedDiagnostic(int commandId)
{
    const UserRights& rights = CurrentRights();
    DiagnosticEnv env;
    env.online = m_mode.appMode == kAppModeOnline;
    env.debugTerminalCapability = CIntercom::Current().HasCapability(66);
    env.allowDebugTerminal = CurrentPreferences().advanced.AllowDebugTerminal;
    env.restrictionsInForce = rights.IsEnabled();
    env.restrictionsLoaded = rights.IsLoaded();
    // Captures the rights by reference, which is valid only because the environment lives no
    // longer than this call. Do not store it.
    env.featureAllowed = [&rights](int feature) { return rights.IsFeatureAllowed(feature); };
    env.unlocked = IsPreferencesUnlocked();
    const DiagnosticOutcome outcome = DecideDiagnostic(commandId, env);
    switch (outcome.action) {
    case DiagnosticOutcome::Action::Nothing:
        return;
    case DiagnosticOutcome::Action::Report:
        ReportError(outcome.errorKind, outcome.text);
        return;
    case DiagnosticOutcome::Action::Show:
        // Memory and the debug terminal are views inside the frame. The two remaining commands
        // share the link watch window, which is told by the command id which one was asked for.
        if (commandId == kCmdMemoryView)
            OpenView(kViewKindMemory, 0);
        else if (commandId == kCmdDebugTerminal)
            OpenView(kViewKindDebugTerminal, 0);
        else
            ShowLinkWatchWindow(commandId);
        return;
    }
}

// Asks the active view whether it can do the edit now, using the same message as OnEditCommand but
// with kEditQuery, so nothing is changed. A reply other than 0 means yes; an unknown command or a
// missing view means no. The view and server modes are not considered here.
bool CMainFrame::CanViewEdit(int commandId) const
{
    const EditCommand* command = FindEditCommand(commandId);
    if (!command || !m_view)
        return false;
    return SendToWidget(m_view, command->message, kEditQuery, 0) != 0;
}

// Performs an edit command by sending its message to the active view. The mode is checked first,
// so a command barred in view or server mode does not even run the preamble.
void CMainFrame::OnEditCommand(int commandId)
{
    const EditCommand* command = FindEditCommand(commandId);
    if (!command || !IsEditAllowedInState(*command, m_mode.view, m_mode.server))
        return;
    // The preamble has to come before the message, so that the view edits the state it leaves. The
    // view pointer is tested only afterwards.
    if (command->commitFirst)
        CommandPreamble();
    if (m_view)
        SendToWidget(m_view, command->message, kEditPerform, 0);
}

void CMainFrame::OnFirmwareDownload(int commandId)
{
    const CIntercom& icom = CIntercom::Current();
    FirmwareEnv env;
    env.online = m_mode.appMode == kAppModeOnline;
    env.capability0 = icom.HasCapability(0);
    env.capability63 = icom.HasCapability(63);
    env.allowFirmwareDownload = CurrentPreferences().advanced.AllowFirmwareDownload;
    env.keypanelViewActive = m_viewKind == kViewKindKeypanel;
    // An empty optional means the command is not allowed in this state. The argument is tested
    // through the optional and not by its value, so an argument of 0 would still be sent.
    if (const std::optional<intptr_t> argument = FirmwareDownloadArgument(commandId, env); argument && m_view)
        SendToWidget(m_view, kMsgStartFirmwareDownload, 0, *argument);
}

// Tells whether the view's font can grow one step and, with apply, takes the step and redraws.
// With apply false it is a pure query, fit for enabling the command. A negative view kind, which
// no view has, is counted as kind 0, so the font size lookup never gets a negative index.
bool CMainFrame::CanGrowFont(bool apply)
{
    const bool step = StepViewFontSize(m_fontSizes, m_viewKind >= 0 ? m_viewKind : 0, true, m_sameFontForAll, apply);
    if (step && apply)
        RefreshCurrentView();
    return step;
}

bool CMainFrame::CanShrinkFont(bool apply)
{
    const bool step = StepViewFontSize(m_fontSizes, m_viewKind >= 0 ? m_viewKind : 0, false, m_sameFontForAll, apply);
    if (step && apply)
        RefreshCurrentView();
    return step;
}

// Warns according to the mode, runs the configuration sheet, and after OK renames the setup and
// refreshes the title and panes. Cancelling a warning ends the command before anything is cleared
// or built.
void CMainFrame::OnIntercomConfiguration()
{
    CommandPreamble();
    const bool online = m_mode.appMode == kAppModeOnline;
    if (!online) {
        std::string text = kConfigFileWarning;
        if (m_document && m_document->HasPendingChanges())
            text += kConfigSaveFirst;
        if (ShowMessageWithHelp(text, kConfigFileWarningHelp, PromptButtons::OkCancel, PromptIcon::Warning) != AnswerOk)
            return;
    } else if (CurrentPreferences().advanced.AllowOnlineResizing) {
        if (ShowMessageWithHelp(kConfigOnlineWarning, kConfigOnlineWarningHelp, PromptButtons::OkCancel,
                                PromptIcon::Error) != AnswerOk)
            return;
    }
    // Test and Apply start from the sizing the intercom reports to this
    // opening's request, never from an answer left by an earlier one (of
    // another connection or intercom).
    if (m_comm)
        m_comm->ClearAnswered(kSizingParametersSlot);
    CConfigurationSheet sheet(CIntercom::Current(), ConfigSheetEnv::FromProgram(m_mode.appMode),
                              MakeFrameConfigHooks(*this), this);
    // Set after construction because the size test needs the address of the sheet it reports to,
    // and before DoModal, which is when the user can start it.
    sheet.runSizeTest = MakeFrameSizeTest(*this, &sheet);
    if (sheet.DoModal() != CZunPropertySheet::kIdOk)
        return;
    // The setup no longer matches any file: it is a new, unnamed one, named
    // "ONLINE" while online.
    ForgetFileName();
    if (m_mode.appMode == kAppModeOnline)
        SetDocumentName(LinkText::kDocumentOnline);
    UpdateFrameTitle();
    // The family pane names the description's family, which Apply may
    // have changed.
    UpdateModePanes();
}

void CMainFrame::OnPreferences()
{
    CommandPreamble();
    // The lock state is passed as a function, so the sheet can ask again while it is open instead
    // of relying on the state at opening.
    CPreferencesSheet sheet(this, [this] { return IsPreferencesUnlocked(); }, Comm());
    // Apply and OK show the new preferences in the current view at once.
    connect(&sheet, &CPreferencesSheet::preferencesApplied, this, &CMainFrame::RefreshCurrentView);
    sheet.DoModal();
    // Runs however the sheet was closed, because Apply may have changed preferences before a
    // Cancel.
    RebuildMenu();
}

void CMainFrame::OnAdvancedAlphaCopy()
{
    if (!m_document)
        return;
    CommandPreamble();
    const CContext* context = m_contexts.Of(m_viewKind);
    // Starts from the current view's kind and item. Without a context the dialog gets kind 0 and
    // item 1; a context with item 0 keeps its kind but also starts at item 1.
    CDlgPasteAlphas dialog(*m_document, context ? context->kind : 0, context && context->item > 0 ? context->item : 1,
                           this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    AlphaCopyRequest request;
    request.kind = dialog.m_kind;
    request.items = dialog.m_selection;
    request.destField = dialog.m_destField;
    request.sourceField = dialog.m_sourceField;
    RunAdvancedAlphaCopy(request);
}

// Lets the user pick an item kind and opens the alphas view on it. The choice is remembered even
// if the intercom has no items of that kind; in that case the dialog will start from it next time
// but no view is opened now.
void CMainFrame::OnOtherAlphas()
{
    CommandPreamble();
    CDlgOtherAlphas dialog(m_otherAlphasKind, this);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    m_otherAlphasKind = dialog.m_kind;
    if (CIntercom::Current().GetMaxCount(m_otherAlphasKind) != 0)
        OpenView(kViewKindAlphas, m_otherAlphasKind);
}

void CMainFrame::OnDisplayVersions()
{
    CommandPreamble();
    // The preamble has already run by this point, so offline the command still does that much
    // before it ends.
    if (m_mode.appMode != kAppModeOnline)
        return;
    CDlgSelectDevice dialog(this);
    dialog.m_deviceKind = m_versionDeviceKind;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    m_versionDeviceKind = dialog.m_deviceKind;
    OpenView(kViewKindVersions, m_versionDeviceKind);
}

// Runs a copy request without any dialog, so it checks the document for itself. The copy works on
// the document directly; the views are told afterwards.
void CMainFrame::RunAdvancedAlphaCopy(const AlphaCopyRequest& request)
{
    if (!m_document)
        return;
    AlphaCopyResult result = RunAlphaCopy(*m_document, request, CIntercom::Current(), m_contexts.Of(m_viewKind));
    if (!result.ran)
        return;
    // The undo record is moved into the frame's history and must not be used from the result after
    // this. A copy that ran without a record still updates the views.
    if (result.undo)
        PushUndoRecord(std::move(result.undo));
    m_document->UpdateAllViews(nullptr, 1, 0);
}

// Fetches the option's data before its dialog opens and tells whether the dialog may open. Server
// mode refuses, offline allows at once because there is nothing to wait for, and online waits for
// a reply for at most kKeypanelOptionWait.
bool CMainFrame::WaitForKeypanelOption(int commandId)
{
    if (m_mode.server)
        return false;
    if (m_mode.appMode != kAppModeOnline)
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Raised before the request goes out. If it were raised afterwards, a quick reply could clear
    // it too early and the wait would run to its limit.
    m_waitingForReply = true;
    if (CMEROComm* comm = Comm(); comm && comm->AreManagersBuilt()) {
        if (CRequestMgr* manager = comm->GetManager(KeypanelOptionManagerSlot(commandId))) {
            // Everything the manager covers is marked for request first, then the thread is woken,
            // so it finds the marks when it looks for work.
            manager->MarkAll();
            comm->WakeThread();
        }
    }
    {
        // The inner scope ends the pumping guard before the cursor is restored and the flag is
        // read.
        PumpingWait wait(*this);
        PumpUntilCleared([this] { return m_waitingForReply; }, PumpWaitSlice, m_waitClock, kKeypanelOptionWait);
    }
    QApplication::restoreOverrideCursor();
    // Data that did not arrive in time: the dialog stays closed, silently.
    return !std::exchange(m_waitingForReply, false);
}

// Decides from mode, rights and preference whether the dialog may run, asks about pending changes,
// then hands the dialog's result to FinishFactoryCommand, where the entry is checked.
void CMainFrame::OnFactoryCommand()
{
    const FactoryStep step = DecideFactoryCommand(m_mode.view || m_mode.server,
                                                  IsAppFeatureAllowed(kFeatureAppFirstBirthday),
                                                  m_mode.appMode == kAppModeOnline,
                                                  CurrentPreferences().advanced.AllowFirstBirthday);
    // Only this refusal is reported. Any other step than Run ends the command without a word.
    if (step == FactoryStep::ReportRestricted) {
        ReportError(kFirstBirthdayRestrictedKind, kFirstBirthdayRestrictedText);
        return;
    }
    if (step != FactoryStep::Run)
        return;
    CommandPreamble();
    if (m_document && m_document->HasPendingChanges() &&
        ShowMessage(kFactoryPendingChangesText, PromptButtons::OkCancel, PromptIcon::Warning) != AnswerOk)
        return;
    CDlgFirstBirthday dialog(this);
    const bool ok = dialog.DoModal() == QDialog::Accepted;
    FinishFactoryCommand(ok, dialog.m_confirmed, dialog.m_entry);
}

// The part after the dialog, callable without one. True means the entry was accepted, whether or
// not there was a link to carry the request.
bool CMainFrame::FinishFactoryCommand(bool ok, bool confirmed, const std::string& entry)
{
    // The tests run left to right, so the date is read and the entries are computed only for a
    // confirmed dialog. They come from the local date at this moment, not from when the dialog
    // opened.
    if (!ok || !confirmed || !IsFactoryEntryAccepted(entry, CurrentFactoryEntries(LocalDateNow())))
        return false;
    if (CMEROComm* comm = Comm())
        comm->SetControlRequest(kFactoryControlRequest, 0, true);
    return true;
}

// Qt's main window takes ownership of the widget here, so the caller must not delete it. The view
// kind is left as it was, and code that goes by the kind will not see the change.
void CMainFrame::SetActiveViewForTests(QWidget* view)
{
    setCentralWidget(view);
    m_view = view;
}

void CMainFrame::OnRefresh()
{
    if (m_document)
        m_document->UpdateAllViews(nullptr, kHintRefresh, 0);
}

void CMainFrame::OnNextPrev(bool next)
{
    if (m_view)
        SendToWidget(m_view, next ? kMsgNextPage : kMsgPrevPage, 0, 0);
}

// Moves the keyboard focus between the two controls a form view names. A view that is not a form
// view ignores the command.
void CMainFrame::OnFocusControl(bool secondary)
{
    CZunFormView* view = ActiveFormView();
    if (!view)
        return;
    if (secondary)
        view->FocusSecondaryControl();
    else
        view->FocusMainControl();
}

void CMainFrame::OnFocusedListCommand(int commandId)
{
    // The list is found by keyboard focus and not through the active view, so the command reaches
    // whichever list the user is in. The cast accepts a null focus widget and returns null.
    auto* list = qobject_cast<CZunListCtrl*>(QApplication::focusWidget());
    if (!list)
        return;
    if (commandId == kCmdSortFocusedList)
        list->Sort();
    else
        list->AutoSizeColumns();
}

void CMainFrame::OnPrintSetup()
{
    // The printer, its paper and its properties for the prints to come;
    // nothing is printed here.
    CZunPrintDialog dialog(&ProgramPrinter(), this);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // No page range to choose; printing to a file stays offered, as in
    // every print dialog of the program.
    dialog.setOptions(dialog.options() & QAbstractPrintDialog::PrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    // Relabels the accept button, if the dialog has a standard button box with one; otherwise the
    // dialog keeps its own labels.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    dialog.exec();
}

// Builds the status text for one direction from the head of that history list, the place the
// command would go to. A place captioned "Panel 3" gives "Go back to Panel 3"; an empty list gives
// the fixed "Nothing to go" text.
std::string CMainFrame::HistoryPrompt(bool forward) const
{
    NavigationHistory& history = const_cast<NavigationHistory&>(m_history);
    const CContext* newest = (forward ? history.Forward() : history.Back()).GetHead();
    if (!newest)
        return forward ? "Nothing to go forward to" : "Nothing to go back to";
    const std::string caption = newest->GetCaption([](int kind) { return GetItemKindName(0, kind); });
    return (forward ? "Go forward to " : "Go back to ") + caption;
}

// Writes both prompts into the status tips of the two history actions. The tips are fixed strings,
// so this has to be called again after the history changes. An action that does not exist is
// skipped.
void CMainFrame::UpdateHistoryPrompts()
{
    if (QAction* back = Action(32877))
        back->setStatusTip(QString::fromStdString(HistoryPrompt(false)));
    if (QAction* forward = Action(32878))
        forward->setStatusTip(QString::fromStdString(HistoryPrompt(true)));
}
