/*
 * Lists the versions of one kind of hardware, fed from three sources: texts that arrive over the
 * link, answers of PXB-16 units on a socket of the view's own, and answers of LUMO devices through
 * a receiver. RequestAllItems, RequestShownItem and PollLumoVersions send the questions;
 * OnPrivateMessage takes the direct replies, which are stored and redraw the rows they concern;
 * GetRowText then picks the source by kind and mode. Link and LUMO texts share the document's
 * m_versionTexts under keys of different kinds. Socket and receiver open in OnInitialUpdate,
 * before the base class starts, and close in OnDestroy or the destructor.
 */
#include "diagnostics/gui/VersionView.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "comm/MEROComm.h"
#include "devices/PXB16.h"
#include "diagnostics/LUMOVersion.h"
#include "model/MEROeditDoc.h"
#include "icom/Intercom.h"
#include "platform/UserPrompt.h"
#include "platform/WindowMessages.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/DiagViewMenus.h"
#include "ui/ListViewStrings.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ListRowRedraw.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitleControllers = 4052;
constexpr int kStrTitleCards = 4051;
constexpr int kStrTitleKeypanels = 4050;
constexpr int kStrTitlePXB16 = 5521;
constexpr int kStrTitleBusExpanders = 4860;
constexpr int kStrTitleOther = 4859;
const StringEntry kVersionStrings[] = {
    {kStrTitleControllers, "Master Controller Version Information"},
    {kStrTitleCards, "I/O Card Version Information"},
    {kStrTitleKeypanels, "Keypanel Version Information"},
    {kStrTitlePXB16, "PXB-16 Version Information"},
    {kStrTitleBusExpanders, "Bus Expander Version Information"},
    {kStrTitleOther, "Version Information"},
};
const StringTableRegistration kVersionStringsAtStartUp(kVersionStrings);
constexpr const char* kNoSocketText = "Could not open broadcast socket! Try again later.";
// A cell with no version to show.
constexpr const char* kNotAvailable = "\x06n/a";
// The first column of the bus expander kind, which the multi-list base
// names no heading for.
constexpr const char* kBusExpanderHeading = "KLB";
constexpr uint8_t kMachineOk = 0x80;
constexpr const char* kLumoBoxText = " Show LUMO versions";
constexpr const char* kTextViewKeypanelVersions = "View keypanel versions\tCtrl+Tab";
constexpr const char* kTextViewLumoVersions = "View LUMO-1 versions\tCtrl+Tab";
constexpr uint8_t kVersionAnswer = NetDeviceRequest::Version | NetDeviceRequest::kAnswerBit;

struct KindInfo {
    int titleId;
    int itemKind;
    const char* secondHeading; // nullptr: one address column
};

KindInfo InfoOf(int statusKind)
{
    switch (statusKind) {
    case 0: return {kStrTitleControllers, 58, nullptr};
    case 1: return {kStrTitleCards, 59, nullptr};
    case 2: return {kStrTitleKeypanels, 0, "Alpha"};
    case 9: return {kStrTitlePXB16, 75, "IP Address"};
    case 11: return {kStrTitleBusExpanders, 54, nullptr};
    default: return {kStrTitleOther, -1, nullptr};
    }
}

} // namespace

// Shared by all version views and set again by each new one. While it is true, RequestAllItems
// covers the whole list; that pass or a single item request clears it, and later passes ask only
// for the rows on screen.
bool CVersionView::s_firstRefresh = true;

CVersionView::CVersionView(CMEROeditDoc& doc, int statusKind, std::function<CMEROComm*()> link,
                           NetDeviceEndpoints endpoints, QWidget* parent)
    : CMultiListView(kFormId, doc, statusKind, parent), m_link(std::move(link)), m_endpoints(endpoints), m_target(this)
{
    s_firstRefresh = true;
    const KindInfo info = InfoOf(statusKind);
    m_titleStringId = info.titleId;
    m_itemKind = info.itemKind;
    m_hasSecondColumn = info.secondHeading != nullptr;
    CZunListCtrl* list = List();
    list->SetColumnCount(m_hasSecondColumn ? 3 : 2);
    const std::string first = statusKind == 11 ? std::string(kBusExpanderHeading) : StringText(MultiListKindNameId(statusKind), "");
    list->SetColumnFormat(0, 2, 0, QString::fromStdString(first));
    if (m_hasSecondColumn)
        list->SetColumnFormat(1, 0, 0, QString::fromLatin1(info.secondHeading));
    list->SetColumnFormat(m_hasSecondColumn ? 2 : 1, 0, 0, QStringLiteral("Version"));
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    m_lumoBox = new QCheckBox(QString::fromLatin1(kLumoBoxText), this);
    SetControlId(m_lumoBox, kIdOption);
    m_lumoBox->hide();
    // clicked, not toggled: ToggleLumoVersions sets the box itself, and setChecked() emits toggled
    // but not clicked, so the switch cannot set itself off again.
    connect(m_lumoBox, &QCheckBox::clicked, this, [this] { ToggleLumoVersions(); });
}

CVersionView::~CVersionView()
{
    // The same steps as in OnDestroy, for a view deleted without it. The receiver goes while
    // m_target, which it was built on, still exists.
    RemoveMenuItems();
    m_lumo.reset();
    m_socket.Close();
}

void CVersionView::OnDestroy()
{
    RemoveMenuItems();
    m_lumo.reset();
    m_socket.Close();
    CMultiListView::OnDestroy();
}

uint16_t& CVersionView::LumoPort()
{
    static uint16_t port = kLUMOManagementPort; // window thread only
    return port;
}

bool CVersionView::OffersLumoVersions() const
{
    return m_viewKind == 2 && CIntercom::Current().HasCapability(kCapLUMOCards);
}

// Names the version set the command would switch to, not the one on show.
std::string CVersionView::LumoMenuText() const
{
    return m_showLumoVersions ? kTextViewKeypanelVersions : kTextViewLumoVersions;
}

// Goes from item to port to slot and returns 0 where no LUMO device belongs. Items and slots count
// from 1, ports and portSlot from 0: item 9 is port 8, and a portSlot of 1 there means slot 2.
uint32_t CVersionView::LumoDeviceAddress(int item) const
{
    const CIntercom& icom = CIntercom::Current();
    const int port = item - 1;
    if (port < 0 || port >= kMaxPorts || port >= icom.numPorts)
        return 0;
    const int slot = icom.portSlot[size_t(port)] + 1;
    const CMEROeditDoc& doc = Document();
    return doc.IsLUMOSlot(slot) ? doc.GetLUMOChannelAddress(slot, icom.ChannelOfPort(port)) : 0;
}

void CVersionView::ToggleLumoVersions()
{
    if (!OffersLumoVersions())
        return;
    m_showLumoVersions = !m_showLumoVersions;
    // Gives each device its full number of polls again. All rows are then redrawn because
    // GetRowText now reads another source, and the box is set to match in case the menu was used.
    m_unansweredPolls.fill(0);
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RedrawItemsWhere(*this, [](int) { return true; });
        QApplication::restoreOverrideCursor();
    }
    m_lumoBox->setChecked(m_showLumoVersions);
    if (m_showLumoVersions)
        PollLumoVersions();
}

void CVersionView::LoadItems()
{
    if (!m_showLumoVersions) {
        CMultiListView::LoadItems();
        return;
    }
    // The devices are asked directly, not through the link: the view asks
    // again at its next refresh tick. The first pass asks nothing.
    if (s_firstRefresh)
        s_firstRefresh = false;
    else
        PollLumoVersions();
    SetRefreshPending(true);
}

// Counts one more unanswered poll per item, then asks again. The count stops at kPollsBeforeBlank,
// so it cannot wrap and the text is erased once: with a limit of 3 it goes 1, 2, 3, and the erase
// comes just before the third request. An answer sets it back to 0.
void CVersionView::PollLumoVersions()
{
    CMEROeditDoc& doc = Document();
    const int count = std::min(GetItemCount(), int(m_unansweredPolls.size()));
    for (int item = 1; item <= count; ++item) {
        uint8_t& polls = m_unansweredPolls[size_t(item - 1)];
        if (polls < kPollsBeforeBlank && ++polls == kPollsBeforeBlank) {
            // A device that stopped answering loses its version.
            if (doc.m_versionTexts.erase((kLumoKeyKind << 16) | uint32_t(item)) != 0)
                RedrawItemsWhere(*this, [item](int n) { return n == item; });
        }
        const uint32_t address = LumoDeviceAddress(item);
        if (address != 0 && m_lumo)
            m_lumo->SendTo(address, LumoPort(), BuildLUMOVersionRequest(item));
    }
}

void CVersionView::OnLumoReplies()
{
    if (!m_lumo)
        return;
    CMEROeditDoc& doc = Document();
    for (const LUMOQueuedReply& queued : m_lumo->TakeReplies()) {
        // Each item is asked of its own device: a reply from any other host
        // is dropped.
        LUMOVersionReply reply;
        if (!ParseLUMOVersionReply(queued.bytes, queued.from, reply) || queued.from != LumoDeviceAddress(reply.item))
            continue;
        // Reset before the text comparison, so an unchanged version still counts as an answer.
        m_unansweredPolls[size_t(reply.item - 1)] = 0;
        // The key holds the kind in the upper 16 bits and the item in the lower: kind 2, item 5
        // gives 0x00020005. The separate LUMO kind keeps these texts apart from the link's for the
        // same port.
        std::string& stored = doc.m_versionTexts[(kLumoKeyKind << 16) | uint32_t(reply.item)];
        if (stored == reply.text)
            continue;
        stored = reply.text;
        const int item = reply.item;
        if (m_showLumoVersions)
            RedrawItemsWhere(*this, [item](int n) { return n == item; });
    }
}

int CVersionView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    // isHidden() reports only an explicit hide, so the box is placed even before the window itself
    // is on screen. The lower limit of 0 keeps its top inside a very low view: height 20 with a
    // box 17 high would give -5.
    if (m_lumoBox && !m_lumoBox->isHidden()) {
        const QSize size = m_lumoBox->sizeHint();
        m_lumoBox->setGeometry(16, std::max(height - size.height() - 8, 0), size.width(), size.height());
    }
    return CMultiListView::RecalcLayout(previousWidth, previousHeight, width, height, state);
}

bool CVersionView::ClaimsCommand(int commandId) const
{
    if (commandId == kCmdLumoVersions)
        return OffersLumoVersions();
    return CMultiListView::ClaimsCommand(commandId);
}

bool CVersionView::OnCommand(int commandId)
{
    if (commandId == kCmdLumoVersions && OffersLumoVersions()) {
        ToggleLumoVersions();
        return true;
    }
    return CMultiListView::OnCommand(commandId);
}

CListView::CommandState CVersionView::UpdateCommand(int commandId)
{
    if (commandId == kCmdLumoVersions)
        return CommandState{true, OffersLumoVersions()};
    return CMultiListView::UpdateCommand(commandId);
}

void CVersionView::AddViewMenuItems()
{
    // Added when the view opens and again when the frame rebuilds its menus.
    if (!OffersLumoVersions() || m_menuItem)
        return;
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (!frame || !frame->menuBar())
        return;
    const QList<QAction*> menus = frame->menuBar()->actions();
    if (menus.size() <= kLumoMenuIndex || !menus[kLumoMenuIndex]->menu())
        return;
    QMenu* menu = menus[kLumoMenuIndex]->menu();
    m_menuSeparator = menu->addSeparator();
    m_menuItem = menu->addAction(QString::fromLatin1(LumoMenuText().c_str()));
    m_menuItem->setData(kCmdLumoVersions);
    connect(m_menuItem, &QAction::triggered, this, [this] { PostCommand(window(), kCmdLumoVersions); });
    // m_menuItem is the context object, so this connection ends with the item although the menu
    // lives on. The text is renewed here because the mode may have changed since the menu was last
    // open.
    connect(menu, &QMenu::aboutToShow, m_menuItem, [this] {
        if (m_menuItem)
            m_menuItem->setText(QString::fromLatin1(LumoMenuText().c_str()));
    });
}

void CVersionView::RemoveMenuItems()
{
    // Deleting an action also takes it out of its menu. The guarded pointers turn null, so a
    // second call from the destructor does nothing and AddViewMenuItems can add the items again.
    delete m_menuItem.data();
    delete m_menuSeparator.data();
}

void CVersionView::OnInitialUpdate()
{
    // Versions left by an earlier view must not show as current ones. Socket and receiver are
    // opened below before the base class starts, because GetRowText sends its PXB-16 query only
    // through an open socket.
    Document().m_versionTexts.clear();
    if (!m_socket.IsOpen()) {
        m_socket.SetEndpoints(m_endpoints);
        // Without the socket the link's versions still show; PXB-16 ones stay n/a.
        if (!m_socket.Open(&m_target, false)) {
            ShowMessage(kNoSocketText, PromptButtons::Ok, PromptIcon::Error);
            m_socket.Close();
        }
    }
    if (!m_lumo) {
        // One receiver per view; without it LUMO-1 versions stay n/a.
        m_lumo = std::make_unique<CLUMOStatusReceiver>(m_target);
        // Lets through only datagrams that parse as a version reply. It captures nothing of the
        // view; OnLumoReplies parses again and checks the sender against the item's device.
        m_lumo->SetFilter([](uint32_t sender, std::span<const uint8_t> datagram) {
            LUMOVersionReply reply;
            return ParseLUMOVersionReply(datagram, sender, reply);
        });
        if (!m_lumo->Open())
            m_lumo.reset();
    }
    m_lumoBox->setVisible(OffersLumoVersions());
    RecalcLayout(width(), height(), width(), height(), 0);
    AddViewMenuItems();
    m_pxb16Versions.Clear();
    CMultiListView::OnInitialUpdate();
    LoadItems();
}

int CVersionView::GetItemCount()
{
    const CIntercom& icom = CIntercom::Current();
    if (m_viewKind == 0 && icom.HasCapability(kCapFramesAsControllers))
        return icom.FrameCount();
    return CMultiListView::GetItemCount();
}

uint32_t CVersionView::UnitAddress(int item) const
{
    const CPXB16* unit = Document().m_pxb16s.Get(item);
    return unit ? unit->address : 0;
}

bool CVersionView::GetRowText(int item, std::string& text)
{
    if (item < 1 || item > GetItemCount())
        return false;
    CMEROeditDoc& doc = Document();
    doc.FormatItemAddress(item, m_viewKind, text, 1, m_hasSecondColumn ? 1 : 0);
    if (m_viewKind == 9) {
        const uint32_t address = UnitAddress(item);
        const std::string* version = address ? m_pxb16Versions.Find(address) : nullptr;
        // A unit with no entry yet is asked whenever its row is drawn, and the reply redraws the
        // row. An entry that exists but is empty shows n/a without a query from here;
        // RequestShownItem repeats the question.
        if (address && !version && m_socket.IsOpen())
            m_socket.SendVersionQuery(address);
        text += version && !version->empty() ? *version : std::string(kNotAvailable);
        return true;
    }
    if (m_showLumoVersions) {
        const auto found = doc.m_versionTexts.find((kLumoKeyKind << 16) | uint32_t(item));
        text += found == doc.m_versionTexts.end() ? std::string(kNotAvailable) : found->second;
        return true;
    }
    bool ok = false;
    // The live status is indexed by the item itself, counted from 1, so entry 0 is not read here.
    // The lock is held just for the status byte.
    if (doc.m_liveStatus && item < doc.m_liveStatusCount) {
        LiveStatusEntry& entry = doc.m_liveStatus[item];
        std::lock_guard guard(entry.lock);
        ok = (entry.status & kMachineOk) != 0;
    }
    std::string version;
    if (ok) {
        const auto found = doc.m_versionTexts.find((uint32_t(m_viewKind) << 16) | uint32_t(item));
        // Only the part before the first NUL is shown; without one find() gives npos and substr()
        // takes the whole text.
        if (found != doc.m_versionTexts.end())
            version = found->second.substr(0, found->second.find('\0'));
    }
    text += version.empty() ? std::string(kNotAvailable) : NetDeviceDisplayText(version);
    return true;
}

// The link's item requests count from 0, so item 5 is asked as 4, while IsLUMOSlot and
// QueueNetCardRecord take the item as it is, counted from 1.
void CVersionView::RequestItemRefresh(int item)
{
    CMEROComm* link = Link();
    if (link && link->AreManagersBuilt()) {
        link->RequestItem(uint32_t(item - 1), kSlotStatus);
        link->RequestItem(uint32_t(item - 1), kSlotVersion);
        if (m_viewKind == 1 && CIntercom::Current().HasCapability(kCapCardTypes)) {
            link->RequestItem(uint32_t(item - 1), kSlotCardTypes);
            if (Document().IsLUMOSlot(item))
                link->QueueNetCardRecord(item);
        }
    }
    s_firstRefresh = false;
}

void CVersionView::RequestAllItems()
{
    CMEROComm* link = Link();
    const int count = GetItemCount();
    if (s_firstRefresh) {
        s_firstRefresh = false;
        if (!link || !link->AreManagersBuilt())
            return;
        link->RequestItemsUpTo(uint32_t(count), kSlotStatus);
        link->RequestItemsUpTo(uint32_t(count), kSlotVersion);
        if (m_viewKind == 1 && CIntercom::Current().HasCapability(kCapCardTypes))
            link->RequestItemsUpTo(uint32_t(count), kSlotCardTypes);
        return;
    }
    // Only the rows on screen, from the top row.
    CZunListCtrl* list = List();
    if (!list)
        return;
    const int rows = list->GetRowCount();
    const int top = list->TopRow();
    // With top 20, 10 rows per page and 25 rows in the list, last is 25 and rows 20 to 24 are
    // asked. The item is the row key plus 1; one outside 1 to count is skipped.
    const int last = std::min(top + list->RowsPerPage(), rows);
    for (int row = top; row < last; ++row) {
        const int item = list->GetRowKey(row) + 1;
        if (item >= 1 && item <= count)
            RequestShownItem(item);
    }
}

void CVersionView::RequestShownItem(int item)
{
    CMEROComm* link = Link();
    const CIntercom& icom = CIntercom::Current();
    if (link && link->AreManagersBuilt()) {
        link->RequestItem(uint32_t(item - 1), kSlotStatus);
        link->RequestItem(uint32_t(item - 1), kSlotVersion);
        if (m_viewKind == 1 && icom.HasCapability(kCapCardTypes)) {
            link->QueueCode214(item);
            if (Document().IsLUMOSlot(item))
                link->QueueNetCardRecord(item);
        }
    }
    // Only the PXB-16 kind goes on. Its units are also asked straight over the socket, which works
    // without a link as long as the address is known.
    if (m_viewKind != 9 || !icom.HasCapability(kCapPXB16))
        return;
    if (link && link->AreManagersBuilt())
        link->QueuePXB16Unit(item);
    const uint32_t address = UnitAddress(item);
    if (address == 0 || !m_socket.IsOpen())
        return;
    m_socket.SendVersionQuery(address);
    if (m_pxb16Versions.BlankIfStale(address, Now()))
        RedrawRowsOf(address);
}

void CVersionView::RedrawRowsOf(uint32_t address)
{
    RedrawItemsWhere(*this, [this, address](int item) { return UnitAddress(item) == address; });
}

// Reads one reply per message. Address 0 is refused because UnitAddress gives 0 for a missing
// unit, and RedrawRowsOf would match all such rows.
void CVersionView::OnDeviceReply()
{
    CNetDevice answer;
    if (!m_socket.ReceiveReply(answer) || answer.m_byReplyType != kVersionAnswer || answer.m_nIpAddress == 0)
        return;
    m_pxb16Versions.Store(answer.m_nIpAddress, answer.m_strText, Now());
    RedrawRowsOf(answer.m_nIpAddress);
}

QMenu* CVersionView::CreateContextMenu()
{
    bool detailTicked = false;
    for (auto* box : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (ControlIdOf(box) == kIdOption)
            detailTicked = box->isChecked();
    MultiListMenuOwner owner(*this, TheList(), ViewKind(), detailTicked);
    CVersionViewMenu menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

intptr_t CVersionView::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == Msg::LUMOReplyWaiting) {
        OnLumoReplies();
        return 0;
    }
    if (msg != CNetDeviceSocket::kReplyWaitingMessage)
        return CMultiListView::OnPrivateMessage(msg, wParam, lParam);
    // A nonzero upper half of lParam means no reply is read: 0x00010001 has 1 there and is passed
    // over. The message counts as handled either way.
    if ((uint32_t(lParam) >> 16) == 0)
        OnDeviceReply();
    return 0;
}
