/*
 * Takes one firmware file and a set of targets, loads the file into m_image and drives its
 * delivery, with progress and outcome on the status group. SetFile and SetTargets must run before
 * OnInitDialog, which turns the targets into the bits of m_targets and enables the start button.
 * OnBeginDownload loads and checks the image, then picks one of three transfers by target type and
 * card type. Reports come back through OnPrivateMessage or the FirmwareUdpHost calls into
 * OnStatus, OnProgress and OnLinkStep. The flags m_bLoading, m_bRunning and m_linkSession decide
 * whether a start is accepted and what Cancel does.
 */
#include "diagnostics/gui/DlgDownLoad.h"

#include <cerrno>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/DEVICEComm.h"
#include "comm/MERODownload.h"
#include "comm/TransferResultTexts.h"
#include "devices/FirmwareStatus.h"
#include "icom/Intercom.h"
#include "model/DocNaming.h"
#include "model/FirmwareTargets.h"
#include "model/MEROeditDoc.h"
#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "shell/FileCommands.h"
#include "ui/TextList.h"
#include "ui/gui/ControlOwner.h"

namespace {
// The dialog's own texts.
constexpr const char* kTextTitle = "Download Device Firmware";
constexpr const char* kTextIdle = "Idle...";
constexpr const char* kTextStatusGroup = " Download Status";
constexpr const char* kTextBegin = "Begin &Download";
constexpr const char* kTextCancel = "&Cancel";
constexpr const char* kTextAbort = "&Abort";
constexpr const char* kTextOk = "OK";
constexpr const char* kTextLoading = "Loading Image...";
constexpr const char* kTextOpenFailed = "Could not open firmware file:\n%1";
constexpr const char* kTextReadFailed = "Could not read firmware file:\n%1";
constexpr const char* kTextMaster = "Master Controller";
constexpr const char* kTextIOCard = "I/O Card";
constexpr const char* kTextKeypanel = "Keypanel";
constexpr const char* kTextSubId = "Sub-ID %1";
constexpr const char* kTextPXB16 = "PXB-16";
constexpr const char* kTextSending = "Sending";
constexpr const char* kTextDownloading = "Downloading image...";
constexpr const char* kTextDone = "Done";
constexpr const char* kTextLinkAborted = "Aborted by user.";
constexpr const char* kTextMayHaveReset = "OK (intercom may have reset)";
constexpr const char* kTextLostLink = "FAILED: lost communication with the intercom";
constexpr const char* kTextCommOrRam = "FAILED:  comm error, or not enough MC RAM";
constexpr const char* kTextSuccess =
    "Qorvix has successfully completed sending the firmware.\nHowever, it may still be being delivered to the "
    "target device(s).\n\nPlease use the Software Version screens to verify the success of the download\nbefore "
    "removing or re-powering the target device(s).";
// The link's result for a reply that never came; after the last phase it is
// the intercom restarting with its new firmware.
constexpr intptr_t kResultTimeout = -6;
// Comes as the result of BulkFailed; the detail beside it is then a status number that
// TransferStatusText puts into words.
constexpr intptr_t kResultRefused = -7;
// The failure detail that names a comm error or a short controller memory.
constexpr intptr_t kDetailCommOrRam = 1;
// Messages pulled from the transfer for each request of the link.
constexpr int kPullBatch = 2;

// OnBeginDownload asks this after it has ruled out the PXB-16 target type; a card type that fails
// here goes over the intercom link.
bool IsTcpCardType(int type)
{
    return type == CCodeImage::kCardLUMO || type == CCodeImage::kCardLUMO1 || type == CCodeImage::kCardLUMOIO;
}

// A status text as a plain label shows it: the mnemonic mark of "Do&ne" is
// not drawn.
QString PlainLabel(const std::string& text)
{
    QString s = QString::fromStdString(text);
    // Doubled marks are parked as a control character first, or the removal below would take them
    // too: "Do&ne" becomes "Done", while "A && B" becomes "A & B".
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

// Qt stacks override cursors, so each one set needs exactly one restore; the destructor gives it
// on every way out of the scope, and copying is barred because a copy would restore twice.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace

// One set for the whole program, handed out by reference: a change made through it is seen by the
// next transfer, which reads its port, tick and device endpoints when it starts.
FirmwareEndpoints& FirmwareDownloadEndpoints()
{
    static FirmwareEndpoints endpoints; // window thread only
    return endpoints;
}

CDlgDownLoad::CDlgDownLoad(FirmwareDownloadHost& host, QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_host(host),
      m_btnCancel(new QPushButton(QString::fromLatin1(kTextCancel), this)),
      m_grpStatus(new QGroupBox(QString::fromLatin1(kTextStatusGroup), this)),
      m_txtStatus(new QLabel(QString::fromLatin1(kTextIdle), m_grpStatus)),
      m_txtBarPlace(new QLabel(m_grpStatus)),
      m_btnDownload(new QPushButton(QString::fromLatin1(kTextBegin), this)),
      m_txtType(new QLabel(this)),
      m_txtFileName(new QLabel(this)),
      m_txtTargets(new QLabel(this)),
      m_udp(*this, FirmwareDownloadEndpoints().devices)
{
    // These labels can show text from outside, such as a file name; without the fixed format
    // QLabel would guess and could draw a name with tags in it as rich text.
    for (QLabel* label : {m_txtStatus, m_txtType, m_txtFileName, m_txtTargets})
        label->setTextFormat(Qt::PlainText);
    SetControlId(m_btnCancel, kIdCancel);
    SetControlId(m_grpStatus, kIdStatusGroup);
    SetControlId(m_txtStatus, kIdStatus);
    SetControlId(m_txtBarPlace, kIdBarPlace);
    SetControlId(m_btnDownload, kIdDownload);
    SetControlId(m_txtType, kIdTypeText);
    SetControlId(m_txtFileName, kIdFileName);
    SetControlId(m_txtTargets, kIdTargets);
    m_txtBarPlace->setFixedHeight(20);
    QSizePolicy keep = m_txtBarPlace->sizePolicy();
    // OnInitDialog hides this label and puts the bar at its place. The layout must keep the room,
    // or the group would shrink under the bar.
    keep.setRetainSizeWhenHidden(true);
    m_txtBarPlace->setSizePolicy(keep);

    auto* info = new QGridLayout;
    info->addWidget(new QLabel(QStringLiteral("Type:"), this), 0, 0);
    info->addWidget(m_txtType, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("File:"), this), 1, 0);
    info->addWidget(m_txtFileName, 1, 1);
    info->addWidget(new QLabel(QStringLiteral("Targets:"), this), 2, 0);
    info->addWidget(m_txtTargets, 2, 1);
    info->setColumnStretch(1, 1);
    auto* status = new QVBoxLayout(m_grpStatus);
    status->addWidget(m_txtStatus);
    status->addWidget(m_txtBarPlace);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnDownload);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(info);
    layout->addWidget(m_grpStatus);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    m_btnDownload->setDefault(true);

    connect(m_btnDownload, &QPushButton::clicked, this, &CDlgDownLoad::OnBeginDownload);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDlgDownLoad::OnCancel);
    connect(&m_timer, &CWndTimer::Timer, this, [this](int) { m_udp.OnTick(); });
}

CDlgDownLoad::~CDlgDownLoad()
{
    // The worker only posts, so it ends at once when told to stop.
    m_tcp.RequestStop();
    // The worker uses m_image and posts to m_self, so it has to be over before the members are
    // destroyed.
    m_tcp.Join();
    m_timer.StopTimer();
    m_udp.Socket().Close();
    ReleaseProgressWindow();
}

// Also asks OnInitDialog for the target list. Without that request m_bTargetsListed stays false
// and the download button stays disabled.
void CDlgDownLoad::SetFile(const std::string& path, const std::string& fileName)
{
    m_strPath = path;
    m_strFileName = fileName;
    m_bFileChosen = true;
    m_bListTargets = true;
}

// Targets are zero-based device numbers. A list beyond kMaxTargets is cut, not refused: of 1500
// entries the first 1024 are kept.
void CDlgDownLoad::SetTargets(int targetType, int cardType, int subId, const std::vector<int>& targets)
{
    m_nTargetType = targetType;
    m_nCardType = cardType;
    m_nSubId = subId;
    m_anTargets.assign(targets.begin(), targets.begin() + std::min<long>(long(targets.size()), kMaxTargets));
}

void CDlgDownLoad::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    setWindowTitle(QString::fromLatin1(kTextTitle));
    // Sets the captions and the Cancel button; the targets are not listed yet, so the download
    // button comes out disabled here and RefreshInfo enables it below.
    ResetButtons();
    if (m_bListTargets)
        BuildTargetText();
    RefreshInfo();
    FitShownTexts();
    // The bar takes the placeholder's place once the dialog has its size: a
    // long file name widens the dialog.
    const SystemColors system = CurrentSystemColors();
    // Read after the texts are fitted and before the label is hidden. The rectangle is relative to
    // m_grpStatus, the label's parent, so the bar must have the same parent.
    const QRect place = m_txtBarPlace->geometry();
    m_txtBarPlace->hide();
    m_progress.Create(place.top(), system.highlight, m_grpStatus, place.left(), place.width(), place.height(),
                      system.window);
    m_progress.Clear();
}

// Fills two things from m_anTargets: the bit set that the transfers read, sized to the number of
// devices of this type, and the short text for the operator. The order of the list does not
// matter, and a repeated target just sets its bit again.
void CDlgDownLoad::BuildTargetText()
{
    const CIntercom& icom = CIntercom::Current();
    m_targets.SetSize(icom.GetCountOf(m_nTargetType));
    CTextList list;
    list.SetSize(m_targets.GetSize());
    list.SetLineWidth(kTargetTextWidth, false);
    for (int t : m_anTargets) {
        // A target beyond the description's devices is not offered to any transfer.
        m_targets.SetAt(t, true);
        list.SetBit(t, true, false);
    }
    std::string text;
    list.GetText(text, true);
    std::string first;
    // A text of up to 25 characters is shown whole; a longer one is replaced by its first line and
    // "...". Just the display is shortened, the bits keep all the targets.
    if (int(text.size()) > kTargetTextWidth && list.GetLine(0, first))
        text = first + "...";
    m_strTargets = text;
    m_bTargetsListed = true;
}

void CDlgDownLoad::RefreshInfo()
{
    if (m_bFileChosen && m_bTargetsListed) {
        m_btnDownload->setEnabled(true);
    } else {
        m_btnDownload->setEnabled(false);
        m_btnCancel->setFocus();
    }
    // A card type other than 0 names I/O cards and keypanels more exactly and wins over the
    // sub-ID. The sub-ID is stored from zero and shown from one: a keypanel with card type 0 and
    // sub-ID 2 reads "Keypanel (Sub-ID 3)", with sub-ID 0 plain "Keypanel".
    switch (m_nTargetType) {
    case kTargetMaster: m_strTypeText = kTextMaster; break;
    case kTargetIOCard: m_strTypeText = m_nCardType != 0 ? GetCardTypeName(m_nCardType, 0) : kTextIOCard; break;
    case kTargetKeypanel:
        if (m_nCardType != 0) {
            m_strTypeText = GetCardTypeName(m_nCardType, 0);
        } else {
            m_strTypeText = kTextKeypanel;
            if (m_nSubId != 0)
                m_strTypeText += " (" + FormatText(kTextSubId, {std::to_string(m_nSubId + 1)}) + ")";
        }
        break;
    case kTargetPXB16: m_strTypeText = kTextPXB16; break;
    default: m_strTypeText.clear(); break;
    }
    if (m_nCardType != 0)
        m_image.SetCardType(m_nCardType);
    m_image.SetDeviceKind(m_nTargetType);
    m_txtType->setText(QString::fromStdString(m_strTypeText));
    m_txtFileName->setText(QString::fromStdString(m_strFileName));
    m_txtTargets->setText(QString::fromStdString(m_strTargets));
}

std::string CDlgDownLoad::TypeText() const { return m_strTypeText; }
std::string CDlgDownLoad::TargetsText() const { return m_strTargets; }

void CDlgDownLoad::ShowStatus(const std::string& text) { m_txtStatus->setText(PlainLabel(text)); }

void CDlgDownLoad::SetCancelText(const char* text)
{
    m_btnCancel->setText(QString::fromLatin1(text));
    // Draws the new caption at once instead of at the next paint event, since OnBeginDownload goes
    // straight on to open and load the file.
    m_btnCancel->repaint();
}

// Returns to the state before a start. m_bCancelShown goes back to true here and is false from the
// start of a download, which TransferEnded uses to tell whether the buttons still need resetting.
void CDlgDownLoad::ResetButtons()
{
    SetCancelText(kTextCancel);
    m_bCancelShown = true;
    m_btnCancel->setEnabled(true);
    m_btnDownload->setEnabled(m_bFileChosen && m_bTargetsListed);
}

void CDlgDownLoad::OnBeginDownload()
{
    // The load runs the event loop, so this method could be entered again before it returns.
    // m_linkSession covers the time after the link took the transfer but before its first step
    // sets m_bRunning.
    if (m_bRunning || m_bLoading || m_linkSession)
        return;
    SetCancelText(kTextAbort);
    m_bCancelShown = false;
    m_btnDownload->setEnabled(false);
    m_btnCancel->setFocus();
    m_progress.Clear();
    ShowStatus(kTextLoading);

    CFirmwareFile file;
    if (!file.Open(m_strPath)) {
        // Taken before any other call can overwrite errno.
        const int error = errno;
        ReportFileError(m_strPath, FileErrorCauseFromErrno(error), kTextOpenFailed);
        ShowStatus(kTextIdle);
        ResetButtons();
        return;
    }
    // While this is set, OnCancel just raises m_bAbort and returns. Closing the dialog then would
    // pull it away from under this method, which is still on the stack.
    m_bLoading = true;
    m_bAbort = 0;
    // Each load starts from an empty image: a failed or aborted one leaves
    // nothing the next would build on.
    m_image = CCodeImage();
    // The new image has lost the card type and device kind that RefreshInfo gave the old one, so
    // they are set again before the load.
    if (m_nCardType != 0)
        m_image.SetCardType(m_nCardType);
    m_image.SetDeviceKind(m_nTargetType);
    m_image.SetVirnFamily(CIntercom::Current().isVirn != 0);
    // The operator's Cancel must reach OnCancel while the file loads.
    m_image.SetMessagePump([] { QApplication::processEvents(); });
    {
        WaitCursor wait;
        m_image.Load(file, &m_self, &m_bAbort);
    }
    // The pump is for the load alone; after this the image cannot re-enter the event loop while a
    // transfer works with it.
    m_image.SetMessagePump({});
    m_bLoading = false;
    if (const int error = file.ReadError()) {
        // Whatever the image made of the part it read, the file failed.
        m_bAbort = 0;
        ReportFileError(m_strPath, FileErrorCauseFromErrno(error), kTextReadFailed);
        m_progress.Clear();
        ShowStatus(kTextIdle);
        ResetButtons();
        return;
    }
    // Tested before the image's own error, so an operator who cancelled gets no message about a
    // half-loaded image. The flag is cleared so that the next attempt does not start out aborted.
    if (m_bAbort) {
        m_bAbort = 0;
        m_progress.Clear();
        ShowStatus(kTextIdle);
        ResetButtons();
        return;
    }
    // A positive error ends the attempt, a negative one is shown as a warning and the transfer
    // goes on, and zero says nothing.
    if (m_image.GetError() > 0) {
        ShowMessage(m_image.GetMessageText(), PromptButtons::Ok, PromptIcon::Error);
        ShowStatus(kTextIdle);
        ResetButtons();
        return;
    }
    if (m_image.GetError() < 0)
        ShowMessage(m_image.GetMessageText(), PromptButtons::Ok, PromptIcon::Warning);
    m_bFailed = false;
    // Turned on again by BulkAllSent; until then a reply timeout on the link counts as a failure.
    m_bIntercomMayReset = false;
    m_progress.Clear();
    m_image.m_nCursor = 0;
    if (m_nTargetType == kTargetPXB16)
        StartUdpTransfer();
    else if (IsTcpCardType(m_nCardType))
        StartTcpTransfer();
    else
        StartLinkTransfer();
}

void CDlgDownLoad::StartUdpTransfer()
{
    // Set before Start, because the transfer reports through OnStatus and TransferEnded, which
    // clear it; setting it afterwards could undo the end of a transfer that stopped at once.
    m_bRunning = true;
    CMEROeditDoc* doc = m_host.Document();
    std::vector<UdpFirmwareTarget> targets;
    for (int t = 0; t < m_targets.GetSize(); ++t)
        if (m_targets.GetAt(t))
            targets.push_back({t + 1, doc ? doc->GetPXB16Address(t + 1) : 0});
    m_udp.Socket().SetEndpoints(FirmwareDownloadEndpoints().devices);
    m_udp.Start(m_image, std::move(targets), &m_self);
}

void CDlgDownLoad::StartTcpTransfer()
{
    CMEROeditDoc* doc = m_host.Document();
    const CIntercom& icom = CIntercom::Current();
    TcpFirmwareJob job;
    // Every address is read here, on the window thread: replies change and
    // delete the card records while the worker runs.
    if (doc)
        job.targets = ResolveFirmwareTcpTargets(*doc, icom, m_nCardType, m_targets);
    job.signature = FirmwareTcpSignature(m_nCardType, icom);
    CodePageText matrix;
    if (doc)
        doc->FormatMatrixAlpha(0, matrix, 4, 0);
    // The card gets the name's bytes as they are stored.
    const std::string& alpha = matrix.RawBytes();
    // Copies as many bytes as both sides have: a longer name is cut to the job's field, and after
    // a shorter one the rest of the field stays as the job was created.
    for (size_t i = 0; i < job.alpha.size() && i < alpha.size(); ++i)
        job.alpha[i] = uint8_t(alpha[i]);
    job.port = FirmwareDownloadEndpoints().tcpPort;
    m_bRunning = true;
    // On a refused start the dialog does not wait for kWorkerEnded, so the running flag and the
    // buttons are put back here.
    if (!m_tcp.Start(m_image, std::move(job), &m_self)) {
        m_bRunning = false;
        OnStatus(0, FirmwareStatus::kNoSocket);
        ResetButtons();
    }
}

// Hands the transfer to the link and returns. m_bRunning stays false until the link's first step;
// m_linkSession marks the time between.
void CDlgDownLoad::StartLinkTransfer()
{
    CDEVICEComm* link = m_host.Link();
    m_nSessionTotal = 0;
    m_nSessionSent = 0;
    if (link) {
        // The number of messages the transfer will take, for the bar.
        CMERODownload count(m_nTargetType, m_nSubId, &m_image, &m_targets);
        count.Reset();
        CMessage message;
        while (count.GetNextMessage(message))
            ++m_nSessionTotal;
        m_image.m_nCursor = 0;
    }
    // Set before the session begins, so that its first step already has a window to go to; a
    // refused session gives it back below.
    m_host.SetProgressWindow(this);
    m_progressWindowSet = true;
    if (!link || !link->BeginSession(std::make_unique<CMERODownload>(m_nTargetType, m_nSubId, &m_image, &m_targets))) {
        // Not online and idle: no step will ever come.
        ReleaseProgressWindow();
        m_bFailed = true;
        ShowStatus(kTextLostLink);
        ResetButtons();
        return;
    }
    m_linkSession = true;
    m_linkFailed = false;
}

void CDlgDownLoad::ReleaseProgressWindow()
{
    // The flag makes a repeated call do nothing, so the frame's progress window is cleared just
    // once for each time this dialog set it.
    if (m_progressWindowSet) {
        m_host.SetProgressWindow(nullptr);
        m_progressWindowSet = false;
    }
}

// Handles the button in all its captions. The cases run from load to network transfer to link
// session, and each of them returns with the dialog still open; when none applies the dialog
// closes. After a transfer the "OK" caption therefore leads here too and closes with Rejected.
void CDlgDownLoad::OnCancel()
{
    if (m_bLoading) {
        m_bAbort = 1;
        return;
    }
    // A network transfer stops before the dialog may close, whatever the
    // link does: the worker and the socket use the image.
    if (m_bRunning && m_nTargetType == kTargetPXB16) {
        // Besides stopping the transfer, the raised flag keeps a late kComplete from reaching
        // FinishSuccess.
        m_bAbort = 1;
        m_udp.Cancel();
        return;
    }
    // m_bRunning is also true during a link transfer; the idle test lets that case pass on to the
    // link part below. For TCP the dialog stays open until kWorkerEnded has come.
    if (m_bRunning && !m_tcp.IsIdle()) {
        m_bAbort = 1;
        m_tcp.RequestStop();
        return;
    }
    if (m_linkSession) {
        m_bAbort = 1;
        CDEVICEComm* link = m_host.Link();
        if (link)
            link->EndSession();
        // Cancelled before exclusive control was asked for (or the link has
        // given up): no end will be reported, so the dialog says so now.
        const int state = link ? link->GetState() : kStateNotConnected;
        if (state < kStateAwaitControl || state > kStateAwaitRelease) {
            m_linkSession = false;
            m_bRunning = false;
            ShowStatus(kTextLinkAborted);
            SetCancelText(kTextOk);
            m_btnCancel->setEnabled(true);
            m_btnDownload->setEnabled(true);
        }
        return;
    }
    ReleaseProgressWindow();
    done(QDialog::Rejected);
}

// BulkAllSent disables Cancel, so from then on Escape has no effect either. OnCancel closes with
// done() and not with reject(), which would lead back here.
void CDlgDownLoad::reject()
{
    // Escape and the Close box are the Cancel button, while it is enabled.
    if (m_btnCancel->isEnabled())
        OnCancel();
}

intptr_t CDlgDownLoad::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case FirmwareStatus::kMsgProgress:
        OnProgress(wParam, lParam);
        return 0;
    case FirmwareStatus::kMsgStatus:
        OnStatus(int(wParam), uint32_t(lParam));
        return 0;
    case CNetDeviceSocket::kReplyWaitingMessage:
        m_udp.OnDatagram();
        return 0;
    default:
        break;
    }
    // Relies on the link's step messages being numbered in one run from BulkNeedMessages to
    // BulkAllSent; a new step has to lie inside it to reach OnLinkStep.
    if (msg >= Msg::BulkNeedMessages && msg <= Msg::BulkAllSent) {
        OnLinkStep(msg, wParam, lParam);
        return 0;
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}

void CDlgDownLoad::OnProgress(uintptr_t position, intptr_t total)
{
    // The total is tested first, so 0 of 0 fills the bar; a position of 0 with a real total
    // empties it.
    if (total == 0)
        m_progress.SetPos(100, 100);
    else if (position == 0)
        m_progress.Clear();
    else
        m_progress.SetPos(uint64_t(position) + uint64_t(total) / 200, uint64_t(total));
}

void CDlgDownLoad::OnStatus(int target, uint32_t code)
{
    switch (code) {
    // Sets no text of its own, so the last status the worker reported stays readable after the
    // thread is joined.
    case FirmwareStatus::kWorkerEnded:
        m_tcp.Join();
        TransferEnded();
        return;
    case FirmwareStatus::kAborted:
        m_progress.SetPos(100, 100);
        break;
    default:
        break;
    }
    ShowStatus(FirmwareStatusText(code, target));
    // Other codes change just the text. A transfer that stops at a failure gets its buttons back
    // through TransferEnded.
    if (code != FirmwareStatus::kComplete && code != FirmwareStatus::kAborted)
        return;
    m_btnCancel->setEnabled(true);
    SetCancelText(kTextOk);
    m_bRunning = false;
    m_btnDownload->setEnabled(true);
    // Comes last because it shows a message and closes the dialog; flags and buttons have to be
    // settled by then.
    if (code == FirmwareStatus::kComplete && !m_bAbort && !m_bFailed)
        FinishSuccess();
}

void CDlgDownLoad::TransferEnded()
{
    // A transfer that stopped at a failure leaves its text on the status
    // line; the operator may close or start again.
    m_bRunning = false;
    // The caption still reads "Abort" when neither kComplete nor kAborted has dealt with the
    // buttons. If one has, it reads "OK" and must stay so.
    if (!m_bCancelShown && m_btnCancel->text() == QString::fromLatin1(kTextAbort))
        ResetButtons();
}

void CDlgDownLoad::StartTicks() { m_timer.StartTimer(this, FirmwareDownloadEndpoints().tickMs); }

void CDlgDownLoad::StopTicks() { m_timer.StopTimer(); }

void CDlgDownLoad::FinishSuccess()
{
    ShowMessage(kTextSuccess, PromptButtons::Ok, PromptIcon::Information);
    ReleaseProgressWindow();
    // Accepted is returned on this path alone; every close through OnCancel gives Rejected.
    done(QDialog::Accepted);
}

void CDlgDownLoad::OnLinkStep(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    CDEVICEComm* link = m_host.Link();
    // Drops steps that arrive after the session is over, such as those following a cancel that
    // OnCancel has already reported.
    if (!link || !m_linkSession)
        return;
    switch (msg) {
    case Msg::BulkNeedMessages:
        // After a failure or a cancel nothing more is pulled, so the link gets no new messages
        // from the image.
        if (!m_bFailed && !m_bAbort) {
            // The intercom opened the download and the link asks for the
            // first messages: the transfer is under way.
            if (!m_bRunning) {
                ShowStatus(kTextSending);
                m_bRunning = true;
            }
            link->PullSessionMessages(kPullBatch);
            if (link->GetState() != kStateSending)
                link->ContinueSession();
        }
        break;
    case Msg::BulkContinue:
        if (!m_bFailed) {
            ShowStatus(kTextSending);
            link->ContinueSession();
            m_bRunning = true;
        }
        break;
    case Msg::BulkFailed: {
        // The result travels in an unsigned parameter; the cast back to signed is needed for the
        // comparison with -6 and -7.
        const intptr_t result = intptr_t(wParam);
        m_bRunning = false;
        m_linkFailed = true;
        if (result == kResultRefused) {
            m_bFailed = true;
            ShowStatus(TransferStatusText(int(lParam)));
            link->EndSession();
            m_btnDownload->setEnabled(true);
            m_btnCancel->setEnabled(true);
            SetCancelText(kTextOk);
        } else if (result == kResultTimeout && m_bIntercomMayReset) {
            ShowStatus(kTextMayHaveReset);
            m_btnCancel->setEnabled(true);
            SetCancelText(kTextOk);
        } else {
            ShowStatus(lParam == kDetailCommOrRam ? kTextCommOrRam : kTextLostLink);
            m_bFailed = true;
            link->EndSession();
            m_btnCancel->setEnabled(true);
            SetCancelText(kTextCancel);
            m_btnDownload->setEnabled(true);
        }
        // The link releases exclusive control after a failure; its end is
        // reported once more, so the session stays until then.
        m_linkSession = link->GetState() >= kStateTransferBegun;
        break;
    }
    case Msg::BulkMessageTaken:
        if (!m_bFailed) {
            ShowStatus(kTextDownloading);
            ++m_nSessionSent;
            // The count of sent messages is held at the total from the trial run, so further
            // reports leave the bar full.
            m_progress.SetPos(uint64_t(std::min(m_nSessionSent, m_nSessionTotal)), uint64_t(m_nSessionTotal));
        }
        break;
    case Msg::BulkDone:
        // Cleared before anything else, also after a failure, so that the next press of Cancel
        // closes the dialog.
        m_linkSession = false;
        // The release after a reported failure: its text stays.
        if (m_linkFailed)
            break;
        m_progress.SetPos(100, 100);
        if (!m_bFailed)
            ShowStatus(m_bAbort ? kTextLinkAborted : kTextDone);
        m_btnCancel->setEnabled(true);
        SetCancelText(kTextOk);
        m_bRunning = false;
        m_bIntercomMayReset = false;
        m_btnDownload->setEnabled(true);
        m_btnCancel->setFocus();
        if (!m_bAbort && !m_bFailed)
            FinishSuccess();
        break;
    case Msg::BulkAllSent:
        if (!m_bFailed) {
            // With everything handed over there is nothing left to abort; BulkDone or BulkFailed
            // enables the button again.
            m_btnCancel->setEnabled(false);
            ShowStatus(kTextDownloading);
            // Set before the acknowledgement, so that a missing reply to it is already judged as a
            // possible restart.
            m_bIntercomMayReset = true;
            link->AcknowledgeSession();
        }
        break;
    default:
        break;
    }
}
