/*
 * Shows one party line at a time: a row per port with its talk and listen membership and its
 * run-time state, and beside the list a description and two tally boxes. m_browsedItem ties these
 * together, since rows, tallies and description are all read for the party line it names, and
 * AfterBrowseReload brings the description and boxes into line with it. A click on a box passes
 * through OnCommand to ToggleTally, which changes the document's record and marks it. The
 * intercom's capabilities decide which boxes appear and which items are requested.
 */
#include "resources/gui/PartyLineView.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>

#include "comm/MEROComm.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "model/PartyLine.h"
#include "resources/gui/ContextMenuWidget.h"
#include "resources/gui/MemberViewParts.h"
#include "resources/gui/ViewMenus.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/UiStrings.h"
#include "ui/gui/ControlRoom.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunGroupBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kStrTitle = 4452;
constexpr int kStrCancelChanges = 5674;
constexpr int kStrCancelAll = 5675;
const StringEntry kPartyLineViewStrings[] = {
    {kStrTitle, "Party Lines"},
    {kStrCancelChanges, "Please confirm that you wish to cancel any changes to this party line that have not been "
                        "sent to the intercom."},
    {kStrCancelAll, "Cancel changes to &ALL Party Lines"},
};
const StringTableRegistration kPartyLineViewStringsAtStartUp(kPartyLineViewStrings);

// Capabilities: party line keys reported (dynamic members), local tallies,
// trunk tallies, and the VIRN family's trunk and program lists.
constexpr int kCapDynamicMembers = 16;
constexpr int kCapLocalTally = 17;
constexpr int kCapTrunkTally = 41;
constexpr int kCapTrunkScroll = 47;
// Request manager slots of a party line: its record (code 17, or 143 with
// extended resource messages), local tallies (114), trunk tallies (188),
// scroll flags (resource functions of kind 1, code 23) and the members
// joined at run time (113 or 165).
constexpr int kRecordSlot = 75;
constexpr int kLocalTallySlot = 76;
constexpr int kTrunkTallySlot = 77;
constexpr int kScrollSlot = 171;
constexpr int kDynamicSlot = 233;

// The tab leads the cell here because the text is added to a row that the base class has already
// begun.
void AppendYesNo(std::string& text, bool yes)
{
    text += '\t';
    text += char(yes ? ListMarker::Positive : ListMarker::Negative);
    text += yes ? StringText(UiStr::Yes, "Yes") : StringText(UiStr::No, "No");
}

} // namespace

CPartyLineView::CPartyLineView(CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent)
    : CItemView(kViewId, doc, parent), m_link(std::move(link))
{
    DeselectAllButton()->setText(tr("&De-select All")); // this form's mnemonic is D
    m_itemKind = ItemKind::PartyLine;
    m_memberKind = ItemKind::Port;
    m_titleStringId = kStrTitle;
    m_alphaSize = CIntercom::Current().GetAlphaSize();
    SetRefreshTimer(kRefreshTimerId, kRefreshPeriodMs);
    List()->SetControlId(ListViewIds::kList);
    List()->SetColumnCount(5);
    List()->SetColumnFormat(0, 386, 0, QStringLiteral("Port"));
    List()->SetColumnFormat(1, 2, 0, QStringLiteral("Alpha"));
    List()->SetColumnFormat(2, 10, 0, QStringLiteral("P-T"));
    List()->SetColumnFormat(3, 10, 0, QStringLiteral("P-L"));
    List()->SetColumnFormat(4, 10, 0, QStringLiteral("Key?"));

    m_description = NewDescriptionLabel(this, kDescription);
    // The boxes are the view's own children: the trunk box may show while
    // the group (which belongs to the local tallies) is hidden.
    m_tallyGroup = new CZunGroupBox(tr("Party Line Tallies"), this, kTallyGroup);
    m_localTally = new CZunCheckBox(tr(" Local"), this, kLocalTallyBox);
    m_trunkTally = new CZunCheckBox(tr(" Trunk"), this, kTrunkTallyBox);
    for (CZunCheckBox* box : {m_localTally, m_trunkTally}) {
        box->SetTrackModified(true);
        const int id = ControlIdOf(box);
        // The id is captured by value, as the loop variable is gone when the click comes. Qt emits
        // clicked for the user's action and not when code sets the check state, so refreshing the
        // boxes from the document doesn't start another toggle.
        connect(box, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    AddActionButton(new QPushButton(tr("PL &Talker"), this), ItemViewCmd::kMakeFirst);
    AddActionButton(new QPushButton(tr("PL Listene&r"), this), ItemViewCmd::kMakeSecond);
    AddActionButton(new QPushButton(tr("NOT PL Tal&ker"), this), ItemViewCmd::kRemoveFirst);
    AddActionButton(new QPushButton(tr("N&OT PL Listener"), this), ItemViewCmd::kRemoveSecond);
}

void CPartyLineView::OnInitialUpdate()
{
    m_editsAllowed = CurrentRights().IsRightHeld("PL.Membership");
    if (CContext* place = CurrentContext())
        m_browsedItem = std::max(place->item, 1);
    const CIntercom& icom = CIntercom::Current();
    const bool local = icom.HasCapability(kCapLocalTally);
    m_localTally->setEnabled(local);
    m_localTally->setVisible(local);
    m_tallyGroup->setEnabled(local);
    m_tallyGroup->setVisible(local);
    // The trunk box needs capability 41, and on a VIRN intercom 47 as well: with 41 alone a VIRN
    // intercom still hides it.
    if (!icom.HasCapability(kCapTrunkTally) || (icom.isVirn && !icom.HasCapability(kCapTrunkScroll))) {
        m_trunkTally->setEnabled(false);
        m_trunkTally->setVisible(false);
    }
    CItemView::OnInitialUpdate();
    // Called directly so that the description and boxes match the first party line; the argument
    // is ignored.
    AfterBrowseReload(nullptr);
}

// Beyond the intercom's count the result is null. RefreshTallyBoxes then leaves the check marks
// alone, and ToggleTally changes nothing.
CPartyLine* CPartyLineView::BrowsedPartyLine() const
{
    return m_browsedItem <= CIntercom::Current().numPartyLines ? Document().m_partyLines.Get(m_browsedItem) : nullptr;
}

bool CPartyLineView::GetRowText(int item, std::string& text)
{
    // The base text covers the Port, Alpha and P-T columns. The cells added below fill P-L and
    // Key?, so their order must follow the column formats set in the constructor.
    if (!CItemView::GetRowText(item, text))
        return false;
    CMEROeditDoc& doc = Document();
    AppendYesNo(text, doc.IsMember(m_browsedItem, item, m_itemKind, 1) != 0);
    text += '\t';
    // Who has joined by key is shown only online and with capability 16; in other cases the cell
    // is a plain dash.
    if (CIntercom::Current().HasCapability(kCapDynamicMembers) && Frame().AppMode() == kAppModeOnline) {
        // Rows count from 1 and these arrays from 0: port 1 is at index 0.
        const bool talks = doc.m_dynamicPLMembers1.GetAt(item - 1);
        const bool listens = doc.m_dynamicPLMembers2.GetAt(item - 1);
        if (talks && listens)
            text += "Both";
        else if (talks)
            text += "Talk";
        else if (listens)
            text += "Listen";
        else
            text += std::string(1, char(ListMarker::SortLast)) + "-";
    } else {
        text += '-';
    }
    return true;
}

void CPartyLineView::SetBrowsedItem(int item)
{
    // The context keeps the browsed item, and OnInitialUpdate reads it back from there.
    if (CContext* place = CurrentContext())
        place->item = item;
}

void CPartyLineView::RequestBrowsedItem(int item)
{
    CMEROComm* comm = m_link.Comm();
    // Nothing can be requested without a connection object, before its request managers are built,
    // or for item 0.
    if (!comm || !comm->AreManagersBuilt() || item < 1)
        return;
    const CIntercom& icom = CIntercom::Current();
    const uint32_t item0 = uint32_t(item - 1);
    // The run-time members and both tallies are requested only where the intercom has the
    // capability; the record and the scroll flags are requested regardless.
    if (icom.HasCapability(kCapDynamicMembers)) {
        comm->RequestItem(item0, kDynamicSlot);
        comm->WakeThread();
    }
    comm->RequestItem(item0, kRecordSlot);
    comm->WakeThread();
    if (icom.HasCapability(kCapLocalTally)) {
        comm->RequestItem(item0, kLocalTallySlot);
        comm->WakeThread();
    }
    if (icom.HasCapability(kCapTrunkTally)) {
        comm->RequestItem(item0, kTrunkTallySlot);
        comm->WakeThread();
    }
    comm->RequestItem(item0, kScrollSlot);
}

void CPartyLineView::AfterBrowseReload(void*)
{
    ShowItemDescription(*m_description, Document(), m_itemKind, m_browsedItem);
    RefreshTallyBoxes();
}

void CPartyLineView::RefreshTallyBoxes()
{
    const CIntercom& icom = CIntercom::Current();
    const UserRights& rights = CurrentRights();
    const CPartyLine* line = BrowsedPartyLine();
    // Without the capability or a record, the box keeps the check mark it had.
    if (icom.HasCapability(kCapLocalTally) && line) {
        m_localTally->SetCheck(line->localTally ? 1 : 0);
        m_localTally->SetModified(line->localTallyChanged != 0);
    }
    // On a VIRN intercom without capability 47 this step is skipped, so the box stays disabled as
    // OnInitialUpdate left it. Elsewhere it follows both the trunking preference and capability
    // 41.
    if (!(icom.isVirn && !icom.HasCapability(kCapTrunkScroll)))
        m_trunkTally->setEnabled(CurrentAlphaPreferences().EnableTrunkingSupport && icom.HasCapability(kCapTrunkTally));
    if (icom.HasCapability(kCapTrunkTally) && line) {
        m_trunkTally->SetCheck(line->trunkTally ? 1 : 0);
        m_trunkTally->SetModified(line->trunkTallyChanged != 0);
    }
    // Read-only is kept apart from disabled: ToggleTally asks for it before it changes a record.
    m_localTally->SetReadOnly(!rights.IsRightHeld("PL.Local.Tally") || m_browsedRestricted);
    m_trunkTally->SetReadOnly(!rights.IsRightHeld("PL.Trunk.Tally") || m_browsedRestricted);
}

void CPartyLineView::ToggleTally(bool local)
{
    CPartyLine* line = BrowsedPartyLine();
    CZunCheckBox* box = local ? m_localTally : m_trunkTally;
    // The click has already flipped the box on screen, so a refusal must also refresh it to show
    // the record's value again.
    if (IsViewOrServerState() || !line || box->IsReadOnly()) {
        RefreshTallyBoxes();
        return;
    }
    // Pushed before the flag is written, while the record still holds its old value.
    PushUndo(m_itemKind, m_browsedItem);
    int32_t& flag = local ? line->localTally : line->trunkTally;
    // The box already shows the state the user wants, so it is read and not inverted: a flag of 0
    // with the box now checked gives 1, and the changed mark is set. If the two agree already, the
    // record stays unmarked.
    const int32_t wanted = box->GetCheck() ? 1 : 0;
    if (flag != wanted) {
        flag = wanted;
        (local ? line->localTallyChanged : line->trunkTallyChanged) = 1;
        line->SetModified();
    }
    RefreshTallyBoxes();
    RefreshNumberHighlight();
    RefreshBrowseCombo();
}

bool CPartyLineView::ClaimsCommand(int commandId) const
{
    return commandId == kLocalTallyBox || commandId == kTrunkTallyBox || CItemView::ClaimsCommand(commandId);
}

bool CPartyLineView::OnCommand(int commandId)
{
    if (commandId == kLocalTallyBox || commandId == kTrunkTallyBox) {
        ToggleTally(commandId == kLocalTallyBox);
        return true;
    }
    return CItemView::OnCommand(commandId);
}

int CPartyLineView::GetCancelChangesStringId(int which) { return which == 0 ? kStrCancelChanges : kStrCancelAll; }

// Index 0 is the one format offered. Other indexes give 0 here and in GetCopyDataSize, whose size
// for index 0 is a single record.
int CPartyLineView::GetClipboardFormat(int formatIndex)
{
    return formatIndex == 0 ? RegisterClipboardFormats().IdOf("Intercom Party Line") : 0;
}

size_t CPartyLineView::GetCopyDataSize(int formatIndex) { return formatIndex == 0 ? CPartyLine::kRecordSize : 0; }

QMenu* CPartyLineView::CreateContextMenu()
{
    ItemViewMenuOwner owner(*this);
    CPLViewMenuSingle menu(owner);
    menu.BuildMenu();
    return CreateContextMenuWidget(menu, this);
}

int CPartyLineView::BrowseColumnWidth() const
{
    // The column must fit the widest of the description, the group title and the boxes. The 16
    // added to a box matches the inset of 8 on each side in RecalcLayout.
    int width = std::max(DescriptionWidth(*m_description), GroupTitleWidth(*m_tallyGroup));
    for (CZunCheckBox* box : {m_localTally, m_trunkTally})
        width = std::max(width, box->sizeHint().width() + 16);
    return width;
}

int CPartyLineView::RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state)
{
    // The base class goes first, as the browse frame's geometry is read below; when it answers 0
    // nothing is placed.
    if (!CItemView::RecalcLayout(previousWidth, previousHeight, width, height, state))
        return 0;
    // Under the browse frame: the description, then the tally boxes in
    // their group.
    const QRect frame = BrowseFrame()->geometry();
    const int left = frame.left();
    int y = PlaceUnder(*m_description, left, frame.bottom() + 8, frame.width());
    const int boxHeight = m_localTally->sizeHint().height();
    int boxY = y + GroupContentTop(*m_tallyGroup);
    for (CZunCheckBox* box : {m_localTally, m_trunkTally}) {
        // A hidden box takes up no room, so the trunk box moves up when the local one is absent.
        // isHidden tells of an explicit hide, whereas isVisible would also be false while the view
        // itself isn't on screen yet.
        if (box->isHidden())
            continue;
        box->setGeometry(left + 8, boxY, frame.width() - 16, boxHeight);
        boxY += boxHeight + 2;
    }
    // The group's height follows the boxes placed: with y at 80, a first box at 100 and boxes 20
    // high, two boxes bring boxY to 144 and the group is 70 high.
    m_tallyGroup->setGeometry(left, y, frame.width(), boxY - y + 6);
    // The boxes are siblings of the group, so it goes to the back of the stacking order, where it
    // can't cover them.
    m_tallyGroup->lower();
    return 1;
}
