/*
 * Drives the status sheet: a timer polls the shown card and the replies are stored for the pages
 * to show. SendPoll takes the page and clear masks from the active page and sends them to the
 * card; a reply-waiting message then leads to StoreReplies, which writes the replies that still
 * fit into the card's status record and redraws the active page. The sheet holds the card slot and
 * channel for all pages. The timer is stopped before the receiver whenever the sheet closes.
 */
#include "diagnostics/gui/LUMOStatSheet.h"

#include <QPushButton>

#include "diagnostics/LUMOProtocol.h"
#include "diagnostics/gui/LUMOStatPages.h"
#include "model/MEROeditDoc.h"
#include "platform/WindowMessages.h"
#include "ui/UiStrings.h"

namespace {
// Shared by all sheets; 0 stands for the default. The port is read at each poll, the period only
// when the timer starts, so a new period does not reach a sheet already polling.
uint16_t g_cardPort = 0;
int g_pollMs = 0;
} // namespace

// ---------------------------------------------------------------------------
// CLUMOPropertyPage

CLUMOPropertyPage::CLUMOPropertyPage(uint16_t pageId, const QString& title, CLUMOStatSheet& sheet)
    : CZunPropertyPage(pageId, title), m_statSheet(sheet)
{
}

// Hands a clear request out once. Channel 2 gives 1 << 2 = 4; with no channel the request is
// dropped and the mask is 0.
unsigned CLUMOPropertyPage::GetClearMask()
{
    if (!m_clearRequested)
        return 0;
    m_clearRequested = false;
    const int channel = m_statSheet.Channel();
    return channel >= 0 ? 1u << channel : 0;
}

void CLUMOPropertyPage::RequestClear() { m_clearRequested = true; }

// Redraws on every switch of tab, because StoreReplies updates only the page that is active when
// replies come in.
bool CLUMOPropertyPage::OnSetActive()
{
    CZunPropertyPage::OnSetActive();
    UpdateDisplay(false);
    return true;
}

// ---------------------------------------------------------------------------
// CLUMOStatSheet

void CLUMOStatSheet::SetCardPort(uint16_t port) { g_cardPort = port; }
void CLUMOStatSheet::SetPollPeriod(int ms) { g_pollMs = ms; }

CLUMOStatSheet::CLUMOStatSheet(CMEROeditDoc& doc, int cardSlotIndex, int channelNumber, QWidget* parent)
    : CZunPropertySheet(kSheetId, QStringLiteral("LUMO Connection Status"), parent), m_doc(doc)
{
    // The index counts from 0 and slots from 1, so index 0 becomes slot 1. If that slot holds no
    // such card, m_cardSlot stays 0 until the card page picks the first listed one.
    if (cardSlotIndex >= 0 && doc.IsLUMOSlot(cardSlotIndex + 1))
        m_cardSlot = cardSlotIndex + 1;
    m_channel = LUMOSheetChannel(channelNumber);
    AddPage(new CLUMOCardPage(*this));
    AddPage(new CLUMOConnectPage(*this));
    AddPage(new CLUMOVOIPPage(*this));
    AddPage(new CLUMONetworkPage(*this));
    AddPage(new CLUMOErrorPage(*this));
    AddPage(new CLUMOSerialPage(*this));
    // No Apply; OK clears the shown statistics and leaves the sheet open.
    Button(kIdApplyNow)->hide();
    setMinimumWidth(560); // all six tabs in view
    // Cuts the sheet's own handling of the OK click, which would otherwise run beside OnClear. It
    // must come before the connect below, since it removes every link from this signal to the
    // sheet.
    disconnect(Button(kIdOk), &QPushButton::clicked, this, nullptr);
    connect(Button(kIdOk), &QPushButton::clicked, this, &CLUMOStatSheet::OnClear);
    connect(&m_pollTimer, &CWndTimer::Timer, this, &CLUMOStatSheet::SendPoll);
}

// Covers a sheet that is destroyed without done() having run.
CLUMOStatSheet::~CLUMOStatSheet()
{
    m_pollTimer.StopTimer();
    m_receiver.Stop();
}

void CLUMOStatSheet::OnInitDialog()
{
    CZunPropertySheet::OnInitDialog();
    // The captions, the socket and the timer are set up once, even if this is called again.
    if (m_started)
        return;
    m_started = true;
    Button(kIdOk)->setText(QStringLiteral("&") + QString::fromStdString(StringText(kStrClear, "Clear")));
    Button(kIdCancel)->setText(QStringLiteral("&") + QString::fromStdString(StringText(kStrDone, "Do&ne")));
    // Without a socket nothing is polled and the pages stay as they are.
    if (m_receiver.Open())
        m_pollTimer.StartTimer(this, g_pollMs > 0 ? g_pollMs : kPollMs);
}

void CLUMOStatSheet::done(int result)
{
    // The receiver is joined before the sheet goes: nothing of it outlives
    // the window its posts go to.
    m_pollTimer.StopTimer();
    m_receiver.Stop();
    CZunPropertySheet::done(result);
}

void CLUMOStatSheet::SetSheetCard(int slot)
{
    if (slot >= 0 && slot != m_cardSlot)
        m_cardSlot = slot;
}

void CLUMOStatSheet::SetSheetChannel(int channel)
{
    if (channel >= 0 && channel != m_channel)
        m_channel = channel;
}

// Gives nullptr when no page is active or the page is of another class, so callers check it.
CLUMOPropertyPage* CLUMOStatSheet::ActiveStatPage() const
{
    return qobject_cast<CLUMOPropertyPage*>(GetActivePage());
}

void CLUMOStatSheet::OnClear()
{
    // The flag is kept by the page, so it goes out with the next poll made while that page is
    // active.
    if (CLUMOPropertyPage* page = ActiveStatPage())
        page->RequestClear();
}

void CLUMOStatSheet::SendPoll()
{
    CLUMOPropertyPage* page = ActiveStatPage();
    if (!page || !m_receiver.IsOpen())
        return;
    const uint32_t address = m_doc.GetLUMOCardAddress1(m_cardSlot);
    if (address == 0)
        return;
    // Both calls change the page's state, so they come after the checks for a socket and an
    // address: a tick that cannot send does not use up the first poll or a clear request.
    const unsigned pages = page->GetRequestPages();
    const unsigned clear = page->GetClearMask();
    if (pages == 0)
        return;
    // Set before sending, as the answer may arrive as soon as the request is out.
    m_receiver.Expect(address, m_channel);
    const auto poll = BuildLUMOPoll(m_channel, uint16_t(pages), uint16_t(clear));
    m_receiver.SendTo(address, g_cardPort ? g_cardPort : kLUMOManagementPort, poll);
}

void CLUMOStatSheet::StoreReplies()
{
    bool stored = false;
    for (const LUMOQueuedReply& reply : m_receiver.TakeReplies()) {
        // The card or channel shown may have changed since the reply was
        // queued; and the card's records may be gone (a card-types reply
        // drops them), so they are looked up for every reply.
        if (reply.from == 0 || reply.from != m_doc.GetLUMOCardAddress1(m_cardSlot) ||
            CheckLUMOReply(reply.bytes, m_channel) < 0)
            continue;
        LUMOCardStatus* status = m_doc.GetLUMOCardStatus(m_cardSlot, 1);
        if (!status)
            continue;
        // Taken per reply and released at the end of each pass, so that UpdateDisplay below can
        // lock the record itself.
        std::lock_guard guard(status->lock);
        StoreLUMOReply(*status, reply.bytes, m_clearPending);
        stored = true;
    }
    // One redraw serves the whole batch, and none is made if every reply was skipped.
    if (CLUMOPropertyPage* page = ActiveStatPage(); page && stored)
        page->UpdateDisplay(false);
}

intptr_t CLUMOStatSheet::OnPrivateMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == Msg::LUMOPoll)
        SendPoll();
    else if (msg == Msg::LUMOReplyWaiting)
        StoreReplies();
    return 0;
}

bool CLUMOStatSheet::event(QEvent* event)
{
    // Private messages are tried first; what Dispatch does not take goes on to the base class.
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
    return CZunPropertySheet::event(event);
}
