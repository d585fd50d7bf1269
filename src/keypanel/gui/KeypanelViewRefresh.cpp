// The keypanel view's online refresh: what it asks the intercom for when a
// port is shown, on every timer tick once the last batch was answered, and
// how the answer (0x8401 with 1025) re-arms the next one.

#include <QTimerEvent>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "comm/MEROComm.h"
#include "comm/ReplyDispatcher.h"
#include "comm/RequestContext.h"
#include "icom/Intercom.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "platform/WindowMessages.h"
#include "ui/ListRowBook.h"
#include "ui/ListViewFrame.h"

namespace {

// Request slots of the link driver the view reads a port through.
namespace ReadSlot {
constexpr int kPageMap = 0;
constexpr int kPortRecord = 1;
constexpr int kKeysFixed = 11; // 11 + page with setup page reads
constexpr int kScrollAndPriorities = 26;
constexpr int kPortOptions = 27;
constexpr int kKeyLabelCount = 28;
constexpr int kPortAlphaA = 49;
constexpr int kPortAlphaB = 50;
constexpr int kKeyRestricts = 51;
constexpr int kKeyLatches = 52;
constexpr int kDoNotInterrupt = 53;
constexpr int kPrivacy = 54;
constexpr int kLatchDisables = 55;
constexpr int kKeyDims = 56;
constexpr int kPollDelay = 57;
constexpr int kKeyStates = 58;
constexpr int kTypeA = 59;
constexpr int kTypeB = 60;
constexpr int kTypeC = 61;
constexpr int kAutoTable = 62;
constexpr int kVoxEnable = 64;
constexpr int kVoxThreshold = 65;
constexpr int kVoxHold = 66;
constexpr int kIfbRecords = 86;
constexpr int kTrims = 154;
constexpr int kXptGains = 155;
constexpr int kPartyLineGains = 156;
constexpr int kPortResources = 170;
constexpr int kDimTables = 229;
constexpr int kKeyStateQuery = 230;
constexpr int kKeyLatchStates = 234;
constexpr int kLocalLogicB = 236;
constexpr int kLocalLogicA = 237;
constexpr int kVoxActivity = 238;
constexpr int kPortStatus = 245;
} // namespace ReadSlot

// Capabilities that decide which of them the intercom answers.
namespace Cap {
constexpr int kVolumes = 3;
constexpr int kKeyStateQuery = 8;
constexpr int kKeyLatchState = 19;
constexpr int kKeyPrivacy = 28;
constexpr int kLatchDisable = 29;
constexpr int kPollDelay = 15;
constexpr int kKeyStates = 14;
constexpr int kLocalLogic = 30;
constexpr int kKeyPages = 35;
constexpr int kKeypanelTypes = 39;
constexpr int kAutoTable = 44;
constexpr int kAltAlphasOnVirn = 47;
constexpr int kDimWithList = 62;
constexpr int kKeyLabels = 77;
constexpr int kDoNotInterrupt = 82;
constexpr int kVox = 83;
} // namespace Cap

// The status context the port status requests carry for this view.
constexpr int kKeypanelStatusKind = 2;
// Panel positions whose keys the key state query covers.
constexpr int kKeyStatePositions = 4;
// The refresh code that ends a full read of the intercom.
constexpr uintptr_t kRefreshCodeFullEnded = 9;

} // namespace

// The flag belongs to the program, not to this view. OnRefreshTick raises it when the countdown
// runs out and clears it once the full request is made.
bool CKeypanelView::IsFullRefreshDue() const { return ProgramReplyFlags().fullRefreshDue; }

// Asks for everything the view shows of the present port, leaving out what the intercom's
// capabilities say it does not answer. OnRefreshTick uses it when a full refresh is due and
// RequestPanelRefresh otherwise. Unlike that one, it does not wait for an earlier batch.
void CKeypanelView::RequestPanelData()
{
    CMEROComm* comm = m_host->Link();
    if (comm && comm->AreManagersBuilt()) {
        const CIntercom& icom = CIntercom::Current();
        // Ports count from 1 and request items from 0, so m_port must be at least 1; a 0 would
        // wrap round to the largest unsigned number.
        const uint32_t item = uint32_t(m_port - 1);
        // At most 15 pages, because the page slots run from 11 and the 15th is slot 25, the last
        // before kScrollAndPriorities at 26.
        const int pages = std::clamp<int>(icom.pagesPerPort, 0, 15);
        const auto ask = [&](std::initializer_list<int> slotList) {
            for (int slot : slotList)
                comm->RequestItem(item, slot);
        };

        // exchange reads and clears the flag in one step, so the page maps of all ports are asked
        // for once each time it is raised.
        if (ProgramReplyFlags().allPortsRefreshDue.exchange(false))
            comm->RequestItemsUpTo(icom.numPorts, ReadSlot::kPageMap);
        ask({ReadSlot::kScrollAndPriorities});
        // Marked with the rest; the wakes around it send it.
        if (CRequestMgr* m = comm->GetManager(ReadSlot::kPortResources); m && item < m->GetCount())
            m->MarkItem(item);
        // With setup page reads each page has its own slot, so 4 pages use slots 11 to 14. Without
        // them slot 11 is the only one asked.
        if (icom.HasCapability(Cap::kKeyPages))
            for (int p = 0; p < pages; ++p)
                ask({ReadSlot::kKeysFixed + p});
        else
            ask({ReadSlot::kKeysFixed});
        ask({ReadSlot::kKeyDims, ReadSlot::kPageMap, ReadSlot::kPortRecord, ReadSlot::kPortOptions});
        if (icom.HasCapability(Cap::kKeyLabels)) {
            ask({ReadSlot::kKeyLabelCount});
            if (m_port <= icom.numPorts && m_doc.IsKeyLabelEnabled(m_port))
                for (int p = 0; p < pages; ++p)
                    comm->QueueKeyLabelPage(p, m_port);
        }
        if (!icom.isVirn || icom.HasCapability(Cap::kAltAlphasOnVirn))
            ask({ReadSlot::kPortAlphaA, ReadSlot::kPortAlphaB});
        // The device kind and matrix are kept in the link and not passed with the request, so they
        // have to be set before the port status is asked for.
        comm->SetStatusDeviceKind(kKeypanelStatusKind);
        comm->WithContext([](RequestContext& context) { context.statusMatrix = 0; });
        ask({ReadSlot::kPortStatus, ReadSlot::kTrims});
        if (icom.HasCapability(Cap::kVox))
            ask({ReadSlot::kVoxEnable, ReadSlot::kVoxThreshold, ReadSlot::kVoxHold, ReadSlot::kVoxActivity});
        if (icom.HasCapability(Cap::kKeyLatchState))
            ask({ReadSlot::kKeyLatches, ReadSlot::kKeyRestricts, ReadSlot::kKeyLatchStates});
        if (icom.HasCapability(Cap::kLocalLogic))
            ask({ReadSlot::kLocalLogicA, ReadSlot::kLocalLogicB});
        if (icom.HasCapability(Cap::kKeyPrivacy))
            ask({ReadSlot::kPrivacy});
        if (icom.HasCapability(Cap::kLatchDisable))
            ask({ReadSlot::kLatchDisables});
        if (icom.HasCapability(Cap::kKeyStates))
            ask({ReadSlot::kKeyStates});
        if (icom.HasCapability(Cap::kDoNotInterrupt))
            ask({ReadSlot::kDoNotInterrupt});
        if (icom.HasCapability(Cap::kKeyStateQuery) && m_position < kKeyStatePositions)
            ask({ReadSlot::kKeyStateQuery});
        if (icom.HasCapability(Cap::kVolumes)) {
            ask({ReadSlot::kXptGains});
            if (icom.numPartyLines > 0)
                ask({ReadSlot::kPartyLineGains});
        }
        if (icom.HasCapability(Cap::kPollDelay))
            ask({ReadSlot::kPollDelay});
        if (icom.HasCapability(Cap::kKeypanelTypes))
            ask({ReadSlot::kTypeA, ReadSlot::kTypeB, ReadSlot::kTypeC});
        // This asks for a range up to the port rather than for one item. max keeps a negative port
        // from turning into a huge unsigned count.
        if (icom.HasCapability(Cap::kDimWithList))
            comm->RequestItemsUpTo(uint32_t(std::max(m_port, 0)), ReadSlot::kDimTables);
        // Every IFB, the last first: the listen destinations and outputs the
        // port's keys name may be any of them.
        if (CRequestMgr* m = comm->GetManager(ReadSlot::kIfbRecords))
            for (uint32_t i = m->GetCount(); i > 0; --i)
                comm->RequestItem(i - 1, ReadSlot::kIfbRecords);
        if (icom.HasCapability(Cap::kAutoTable))
            ask({ReadSlot::kAutoTable});
    }
    // The tick is posted even without a link. With one, the thread is woken after the requests are
    // in place, and the reload mark then keeps RequestPanelRefresh from adding another batch while
    // it is set.
    m_host->PostImmediateTick();
    if (comm) {
        comm->WakeThread();
        comm->SetReloadWanted();
    }
}

// The small batch between two full reads: the keys and labels of the setup page on show, and the
// states that change while the panel is in use. Names, options and gains are left to
// RequestPanelData.
void CKeypanelView::RequestPanelRefresh()
{
    CMEROComm* comm = m_host->Link();
    // One batch at a time, and none while a transfer, a save or a re-read
    // before printing holds the link.
    if (comm && (comm->IsReloadWanted() || comm->IsUploadOrProgress()))
        return;
    if (comm && comm->AreManagersBuilt()) {
        const CIntercom& icom = CIntercom::Current();
        const uint32_t item = uint32_t(m_port - 1);
        comm->SetStatusDeviceKind(kKeypanelStatusKind);
        comm->WithContext([](RequestContext& context) { context.statusMatrix = 0; });
        // A negative page means none is on show. Keys are then asked for only if the intercom has
        // no setup page reads, since slot 11 needs no page number; with them, page 2 is slot 13.
        if (m_setupPage >= 0) {
            comm->RequestItem(item, icom.HasCapability(Cap::kKeyPages) ? ReadSlot::kKeysFixed + m_setupPage
                                                                       : ReadSlot::kKeysFixed);
            if (icom.HasCapability(Cap::kKeyLabels) && m_doc.IsKeyLabelEnabled(m_port))
                comm->QueueKeyLabelPage(m_setupPage, m_port);
        } else if (!icom.HasCapability(Cap::kKeyPages)) {
            comm->RequestItem(item, ReadSlot::kKeysFixed);
        }
        comm->RequestItem(item, ReadSlot::kPortStatus);
        comm->RequestItem(item, ReadSlot::kTrims);
        if (icom.HasCapability(Cap::kKeyStateQuery) && m_position < kKeyStatePositions)
            comm->QueueCode103(m_port);
        if (icom.HasCapability(Cap::kLocalLogic)) {
            comm->RequestItem(item, ReadSlot::kLocalLogicA);
            comm->RequestItem(item, ReadSlot::kLocalLogicB);
        }
        if (icom.HasCapability(Cap::kKeyLatchState))
            comm->RequestItem(item, ReadSlot::kKeyLatchStates);
        comm->RequestItem(item, ReadSlot::kPageMap);
    }
    m_host->PostImmediateTick();
    if (comm) {
        comm->WakeThread();
        comm->SetReloadWanted();
    }
}

// Runs on the timer. A request goes out only when the last one was answered: asking disarms the
// view, and OnRefreshNotification arms it again.
void CKeypanelView::OnRefreshTick()
{
    int& countdown = KeypanelShared().fullRefreshCountdown;
    // Counted before the tests below, so time spent waiting for an answer counts as well. If the
    // countdown ends meanwhile, the flag stays up and the next armed tick makes the full request.
    if (--countdown <= 0) {
        countdown = kKeypanelFullRefreshTicks;
        ProgramReplyFlags().fullRefreshDue = true;
    }
    if (!m_initialized || !m_refreshArmed)
        return;
    // Disarmed before asking, so a tick that arrives before the answer adds nothing.
    m_refreshArmed = false;
    if (ProgramReplyFlags().fullRefreshDue) {
        RequestPanelData();
        ProgramReplyFlags().fullRefreshDue = false;
    } else {
        RequestPanelRefresh();
    }
}

void CKeypanelView::OnRefreshNotification(uintptr_t code)
{
    // Only the active view acts on the answer; another one is neither filled nor armed by it.
    if (!CurrentListViewFrame().IsActiveView(this))
        return;
    if (code == kRefreshCodeFullEnded) {
        // In print preview the port list and the shown port are left as they are. The arming below
        // still happens there, so the refresh goes on.
        if (!CZunFormView::InPrintPreview())
            FillPortCombo();
    } else if (code == kRefreshCodeTick) {
        // The last batch is answered: the timer may ask for the next one.
        m_refreshArmed = true;
        if (!CZunFormView::InPrintPreview())
            ShowPort();
    }
}
