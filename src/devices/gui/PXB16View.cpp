/*
 * Joins two sources in one list: the unit setup held in the document, and descriptions fetched
 * from the units over a socket. Building a row's text looks the description up by address and
 * sends a query when the cache has no entry; the answer arrives later as a private message, is
 * stored in the cache and redraws the rows with that address, which then find it. The periodic
 * refresh asks again and blanks descriptions that have gone stale. The socket is opened in
 * OnInitialUpdate and closed in OnDestroy or the destructor.
 */
#include "devices/gui/PXB16View.h"

#include "comm/MEROComm.h"
#include "devices/PXB16.h"
#include "devices/gui/DlgPXB16Edit.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "platform/UserPrompt.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/Utilities.h"
#include "ui/gui/ListRowRedraw.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 5520;
constexpr int kStrCancelChanges = 5531;
constexpr int kStrCancelAll = 5532;
const StringEntry kPXB16Strings[] = {
    {kStrTitle, "PXB-16s"},
    {kStrCancelChanges,
     "Please confirm that you wish to cancel any changes to this PXB-16 that have not been sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL PXB-16s"},
};
const StringTableRegistration kPXB16StringsAtStartUp(kPXB16Strings);

// The resource type of the PXB-16 units in the rights tables.
constexpr int kResourceTypePXB16 = 9;
// An answer carries the request's type with the answer bit added, so OnDeviceReply can tell it
// from other traffic on the socket.
constexpr uint8_t kInfoAnswer = NetDeviceRequest::Query | NetDeviceRequest::kAnswerBit;

// Cell codes of the list.
constexpr char kCodeOn = '\x01';
constexpr char kCodeOff = '\x02';
constexpr char kCodePending = '\x04';
constexpr char kCodeLocked = '\x08';

} // namespace

CPXB16View::CPXB16View(CMEROeditDoc& doc, PXB16FrameServices services, QWidget* parent)
    : CListView(kFormId, doc, parent), m_services(std::move(services)), m_target(this)
{
    m_itemKind = ItemKind::PXB16;
    m_editsAllowed = true;
    m_titleStringId = kStrTitle;
    CZunListCtrl* list = List();
    list->SetColumnCount(kColumnCount);
    list->SetColumnFormat(kColumnUnit, 0x182, 0, QStringLiteral("PXB-16"));
    list->SetColumnFormat(kColumnEthernet, 0x0A, 0, QStringLiteral("Ethernet?"));
    list->SetColumnFormat(kColumnAddress, 0x02, 0, QStringLiteral("IP Address"));
    list->SetColumnFormat(kColumnDescription, 0x01, 0, QStringLiteral("Description"));
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
}

// Covers a view that is deleted without OnDestroy having run.
CPXB16View::~CPXB16View() { m_socket.Close(); }

void CPXB16View::OnDestroy()
{
    m_socket.Close();
    CListView::OnDestroy();
}

void CPXB16View::OnInitialUpdate()
{
    const UserRights& rights = CurrentRights();
    m_accessMask = 0;
    // Access kind n sets bit n: with kinds 0 and 2 allowed the mask is 1 | 4 = 5.
    for (int access = 0; access < 3; ++access)
        if (rights.IsResourceAccessAllowed(kResourceTypePXB16, access))
            m_accessMask |= 1 << access;
    // Closing first lets this run again on a view whose socket is already open, and picks up the
    // endpoints as they are now.
    m_socket.Close();
    m_socket.SetEndpoints(PXB16Endpoints());
    // Without the socket the view still shows the setup, only no descriptions.
    if (!m_socket.Open(&m_target, false))
        ShowMessage(kPXB16NoSocketText, PromptButtons::Ok, PromptIcon::Error);
    CListView::OnInitialUpdate();
    // Emptied before the rows load, so that a row with an address misses the cache and asks its
    // unit again.
    m_names.Clear();
    LoadItems();
}

uint32_t CPXB16View::UnitAddress(int item) const
{
    const CPXB16* unit = Document().m_pxb16s.Get(item);
    return unit ? unit->address : 0;
}

bool CPXB16View::GetRowText(int item, std::string& text)
{
    const CPXB16* unit = Document().m_pxb16s.Get(item);
    if (!unit)
        return false;
    // Cell codes go in front of the text they apply to and can add up: a restricted unit with
    // unsent changes starts with the locked code, then the pending one.
    if (PXB16UnitsRestricted())
        text += kCodeLocked;
    if (unit->IsModified(0))
        text += kCodePending;
    CSystemAlpha alpha;
    Document().GetItemAlpha(0, item, ItemKind::PXB16, 0, alpha);
    text += DisplayCodePageText(alpha.GetText(0, CSystemAlpha::kNumberTextSet));
    text += '\t';
    if (unit->ethernet) {
        text += kCodeOn;
        text += StringText(UiStr::Yes, "Yes");
    } else {
        text += kCodeOff;
        text += StringText(UiStr::No, "No");
    }
    text += '\t';
    text += IPAddressToString(unit->address);
    text += '\t';
    // A unit without an address cannot be asked; the cell gets a single space instead.
    if (unit->address == 0) {
        text += ' ';
        return true;
    }
    const std::string* name = m_names.Find(unit->address);
    // No entry means that no answer has been stored yet. An entry with an empty name counts as
    // known, so drawing it does not send another query; only the periodic refresh does.
    if (!name) {
        m_socket.SendQuery(unit->address);
        text += ' ';
    } else {
        // The cache holds the cleaned text: no tab or cell code can come in.
        text += name->empty() ? std::string(" ") : *name;
    }
    return true;
}

void CPXB16View::RequestItemRefresh(int item)
{
    // The unit's setup is requested over the intercom link and its description over the socket.
    // The two are independent: without a link the description is still queried below.
    if (CIntercom::Current().HasCapability(kCapabilityPXB16))
        if (CMEROComm* link = m_services.Link())
            link->QueuePXB16Unit(item);
    const uint32_t address = UnitAddress(item);
    if (address == 0)
        return;
    m_socket.SendQuery(address);
    // The query has only been sent at this point, so a stale description stays blank until the
    // answer comes in through OnDeviceReply.
    if (m_names.BlankIfStale(address, Now()))
        RedrawRowsOf(address);
}

void CPXB16View::RedrawRowsOf(uint32_t address)
{
    // Units that share an address share its description.
    RedrawItemsWhere(*this, [this, address](int item) { return UnitAddress(item) == address; });
}

void CPXB16View::OnDeviceReply()
{
    CNetDevice answer;
    // Address 0 is refused because it would match the rows of units that have no address.
    if (!m_socket.ReceiveReply(answer) || answer.m_byReplyType != kInfoAnswer || answer.m_nIpAddress == 0)
        return;
    m_names.Store(answer.m_nIpAddress, answer.m_strName, Now());
    RedrawRowsOf(answer.m_nIpAddress);
}

intptr_t CPXB16View::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != CNetDeviceSocket::kReplyWaitingMessage)
        return CListView::OnPrivateMessage(msg, wParam, lParam);
    // A nonzero upper half of lParam skips the read, but the message still counts as handled.
    if ((uint32_t(lParam) >> 16) == 0)
        OnDeviceReply();
    return 0;
}

void CPXB16View::OpenItemEditor(int item)
{
    // Done before the dialog is built, since the dialog gets the same services and can ask them
    // for the controllers just read.
    m_services.ReadControllers();
    CDlgPXB16Edit dialog(Document(), this, m_services, this);
    dialog.SetItem(ItemKind::PXB16, item);
    dialog.DoModal();
}

int CPXB16View::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelChanges : kStrCancelAll; }
