/*
 * Walks the document's modified items and turns them into write messages for the intercom, stage
 * by stage. GetNextMessage asks NextDescriptor for the next piece of work and has it built;
 * NextDescriptor passes over stages whose needs are not met and lets WalkStage pick a grouping
 * helper. Such a helper searches from the cursor, fills the descriptor, notes the covered items in
 * m_covered and moves the cursor on; when it answers false the stage is over. The cursors are
 * members shared by the stages, so EndStage puts them back in between. Two small senders at the
 * end give one message each.
 */
#include "comm/MEROSendAll.h"

#include <algorithm>

#include "comm/Message.h"
#include "comm/WriteKeyMessages.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"

namespace {

// Marks an unused capability field. NextDescriptor skips the test for it, so a stage written as {}
// needs no capability.
constexpr int kNone = -1;

// What a stage needs of the intercom: up to two capability bits.
struct StageNeeds {
    int capability = kNone;
    int alsoCapability = kNone;
};

// Indexed by stage, beside CMEROSendAll::kStageCodes.
constexpr std::array<StageNeeds, CMEROSendAll::kStageCount> kStageNeeds = {{
    {}, {}, {}, {}, {}, {17}, {}, {}, {}, {},                  // 0..9
    {}, {}, {}, {}, {77}, {77}, {}, {}, {29}, {},              // 10..19
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {13},                  // 20..29
    {19}, {82}, {19}, {14}, {28}, {15}, {18}, {18}, {18, 40}, {21}, // 30..39
    {44}, {44}, {}, {39}, {39}, {50}, {55}, {84}, {62}, {74},  // 40..49
    {74}, {74}, {74}, {94}, {94}, {94}, {94}, {83}, {83}, {83}, // 50..59
    {99}, {100}, {}, {53}, {53}, {53}, {61}, {}, {}, {41},     // 60..69
}};

// The stage of the poll delays also needs the user's preference.
constexpr int kPollDelayStage = 35;
// The VIRN family keeps alias alphas, trunk priorities and trunk tallies only
// with this capability.
constexpr int kCapVirnTrunking = 47;
// Without it a keypanel is sent whole (code 28); with it, page by page (180).
constexpr int kCapSetupPages = 35;
// Several alpha sizes on keypanels: each alpha kind is walked per size.
constexpr int kCapMultipleAlphaSizes = 57;
// The intercom takes a size selector in the alpha range word.
constexpr int kCapAlphaSizeCodes = 53;

// Alpha stages: the kinds in walk order. Kinds 8 and 12 hold no alphas; they
// are part of the order and simply find nothing.
constexpr int kAlphaKinds[] = {0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 10, 11};
// These count leading entries of kAlphaKinds. The shorter walk of 11 stops just before kinds 10
// and 11, so those two must stay last in the list.
constexpr int kAlphaKindsWithPortSets = 13;
constexpr int kAlphaKindsWithoutPortSets = 11;
// Most alphas in one range message. The count shares a word with the size selector, so this must
// stay below kAlphaSizeCodeUnit.
constexpr int kAlphaRun = 24;
// The size selector sits above the count in the alpha range word.
constexpr int kAlphaSizeCodeUnit = 4096;
constexpr int kAliasStageSizes[] = {4, 6, 8, 16}; // stages 63 to 66

constexpr int kScrollKinds[] = {0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14};
constexpr int kScrollRun = 32;

constexpr int kDescKinds[] = {0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 32, 33, 55, 59};
constexpr int kDescRun = 10;

// DMT-102 units walked by the key and setup-page stages.
constexpr int kDMTPasses = 3;
constexpr int kDMTKeysPerUnit = 64;
constexpr int kLabelPasses = 2;

// Crosspoint gains (rows of inputs) and party line gains.
constexpr int kGainPassCrosspoints = 1;
constexpr int kGainPassPartyLines = 2;

// The screen saver message: texts per item and their width.
constexpr int kScreenSaverTexts = 2;
constexpr int kScreenSaverWidth = 40;

// Panel family stage layouts.
enum PanelGrouping { kPanelEach, kPanelRun10, kPanelToEnd, kPanelRun60 };

// The kinds whose pending test depends on the message code; the others are
// asked by their modified state.
bool KindTakesCode(int kind)
{
    switch (kind) {
    case ItemKind::Port:
    case ItemKind::Keypanel:
    case ItemKind::KeypanelType:
    case ItemKind::KeypanelScreenSaver:
    case ItemKind::KeypanelPasswords:
    case ItemKind::DalvexPasswords:
    case ItemKind::DMT102:
    case ItemKind::RWS32:
    case ItemKind::MFL32:
    case ItemKind::VoxSettings:
    case ItemKind::PXB16:
    case ItemKind::PGMListenSources:
        return true;
    default:
        return false;
    }
}

} // namespace

// The position in this table is the stage number. The rows of kStageNeeds, the cases of WalkStage,
// kPollDelayStage, the VIRN limit and the offset 63 of the alias stages all count by it, so a
// stage put in the middle means changing them together.
const std::array<int, CMEROSendAll::kStageCount> CMEROSendAll::kStageCodes = {
    28,  10,  6,   8,   18,  115, 14,  227, 20,  58,  12,  16,  24,  22,  241, 243, 60,  26,
    175, 49,  225, 66,  75,  90,  77,  30,  32,  73,  95,  79,  121, 245, 124, 110, 173, 112,
    43,  45,  187, 128, 191, 193, 130, 183, 185, 204, 208, 256, 211, 232, 234, 236, 238, 265,
    267, 269, 271, 247, 249, 251, 277, 279, 51,  280, 281, 282, 283, 53,  55,  189,
};

CMEROSendAll::CMEROSendAll(const WriteContext& context) : m_context(context)
{
    if (!m_context.intercom)
        m_context.intercom = &CIntercom::Current();
    // The builder reports a refusal for a missing right through this pointer. It points into this
    // object, so a member-wise copy of the sender would still write to the flag of the one it was
    // copied from.
    m_context.refusedForRight = &m_refusedForRight;
}

// Puts the walk back to the first stage with the same cursor values EndStage sets. It also drops
// the list of refused items, which EndStage keeps, so that list has to be read before the next
// walk starts.
void CMEROSendAll::Reset()
{
    m_refusedForRights.clear();
    m_stage = 0;
    m_item = 1;
    m_kind = 0;
    m_column = 1;
    m_gainPass = 1;
    m_panelPass = 0;
    m_page = 0;
    m_alphaSize = 4;
    m_rwsFlag = 1;
    m_mflFlag = 1;
    m_labelPass = 0;
}

// The limit cuts off the tail of the stage tables, so the stages a VIRN intercom lacks without the
// capability have to stand together at the end.
int CMEROSendAll::StageLimit() const
{
    return Icom().isVirn && !Icom().HasCapability(kCapVirnTrunking) ? kVirnStageCount : kStageCount;
}

// Restores each cursor, whichever ones the finished stage used. WholeTable and OneMessage leave
// m_item at 0 as their sent mark; carried over, it would make the next such stage end without
// sending. The panel flags end at -1 and need their 1 back in the same way.
void CMEROSendAll::EndStage()
{
    ++m_stage;
    m_item = 1;
    m_kind = 0;
    m_column = 1;
    m_gainPass = 1;
    m_panelPass = 0;
    m_page = 0;
    m_alphaSize = 4;
    m_rwsFlag = 1;
    m_mflFlag = 1;
    m_labelPass = 0;
}

// Loops until a descriptor yields a message or the stages run out. The cursor has already moved
// past a descriptor when it is built, so one that cannot be built is passed over and does not come
// up again or stop the walk.
bool CMEROSendAll::GetNextMessage(CMessage& message)
{
    CMsgDescriptor descriptor;
    while (NextDescriptor(descriptor)) {
        CMEROMsg built;
        // Cleared before each build, since the flag would otherwise still hold the previous
        // refusal and the wrong items would be listed.
        m_refusedForRight = false;
        const bool builtOne = BuildMessageFromDescriptor(descriptor, built, m_context);
        // Tested apart from the build result: a descriptor that fails for another reason is
        // skipped without entering the list, while a refused one leaves its kind, first item and
        // count there.
        if (m_refusedForRight)
            m_refusedForRights.push_back(m_covered);
        if (builtOne) {
            message.CopyFrom(built);
            message.number = 0;
            return true;
        }
        descriptor.Reset();
    }
    return false;
}

bool CMEROSendAll::NextDescriptor(CMsgDescriptor& descriptor)
{
    // Without a document there is nothing to search, and the stage is left where it stands.
    if (!m_context.document)
        return false;
    const int limit = StageLimit();
    while (m_stage < limit) {
        const StageNeeds& needs = kStageNeeds[size_t(m_stage)];
        bool available = (needs.capability == kNone || Icom().HasCapability(needs.capability)) &&
                         (needs.alsoCapability == kNone || Icom().HasCapability(needs.alsoCapability));
        if (m_stage == kPollDelayStage)
            available = available && CurrentPreferences().advanced.EnablePollDelaySupport;
        // A stage is asked again on each call until its helper finds nothing more; then the loop
        // moves on within the same call, so empty stages cost the caller nothing.
        if (available && WalkStage(descriptor))
            return true;
        EndStage();
    }
    m_stage = std::max(m_stage, limit);
    return false;
}

// ---------------------------------------------------------------- grouping

int CMEROSendAll::Find(int kind, int queryCode) const
{
    // A negative answer means nothing is left from the cursor on. Keypanel is walked by many
    // stages and its search gets the code of the stage; PartyLine is not listed in KindTakesCode
    // and is searched with 0 whatever the code.
    return m_context.document->FindNextModifiedItem(m_item, kind, KindTakesCode(kind) ? queryCode : 0);
}

// One message per modified item. With items 3 and 7 modified the first call sends 3 and sets the
// cursor to 4, the second sends 7, and the third finds nothing.
bool CMEROSendAll::Each(CMsgDescriptor& d, int code, int kind, int queryCode, int p2, int p3, int p4)
{
    const int n = Find(kind, queryCode);
    if (n < 0)
        return false;
    d = CMsgDescriptor(code, n, p2, p3, p4);
    m_covered = {kind, n, 1};
    m_item = n + 1;
    return true;
}

bool CMEROSendAll::Run(CMsgDescriptor& d, int code, int kind, int queryCode, int limit, int count)
{
    return RunWithTail(d, code, kind, queryCode, limit, count, 0, 0);
}

// One message for a block that starts at the next modified item; unmodified items inside the block
// travel along. With limit 32 and count 40, a change at 5 sends 32 items, 5 to 36, and moves the
// cursor to 37. A change at 38 then sends min(32, 40 - 38 + 1) = 3 items, 38 to 40.
bool CMEROSendAll::RunWithTail(CMsgDescriptor& d, int code, int kind, int queryCode, int limit, int count, int p3,
                               int p4)
{
    const int n = Find(kind, queryCode);
    // An item number beyond the count ends the walk as well; the block size below would otherwise
    // come out as zero or negative.
    if (n < 0 || n > count)
        return false;
    const int items = std::min(limit, count - n + 1);
    d = CMsgDescriptor(code, n, items, p3, p4);
    m_covered = {kind, n, items};
    m_item = n + items;
    return true;
}

// A single modified item is enough to send the table from item 1 to count, once per pass. The
// caller has to set m_item back to 1 before the table can go again, as DMTPasses does between its
// passes.
bool CMEROSendAll::WholeTable(CMsgDescriptor& d, int code, int kind, int queryCode, int count, int p3)
{
    // Item 0 marks the table as sent.
    if (m_item == 0)
        return false;
    m_item = 1;
    if (Find(kind, queryCode) < 0)
        return false;
    d = CMsgDescriptor(code, 1, count, p3);
    m_covered = {kind, 1, count};
    m_item = 0;
    return true;
}

// Sends one message from the first modified item through last. The descriptor carries the distance
// to last and m_covered the number of items: with last 3 and item 2 modified they are 1 and 2, for
// items 2 and 3.
bool CMEROSendAll::OneMessage(CMsgDescriptor& d, int code, int kind, int queryCode, int last, int p3, int p4)
{
    if (m_item == 0)
        return false;
    const int n = Find(kind, queryCode);
    if (n < 0)
        return false;
    d = CMsgDescriptor(code, n, last - n, p3, p4);
    m_covered = {kind, n, last - n + 1};
    m_item = 0;
    return true;
}

// One table of every port's flags does not fit one message on a large
// intercom with many pages per port; there the changed ports go in runs that
// do, from the first changed port on.
bool CMEROSendAll::LeaveListenActive(CMsgDescriptor& d)
{
    const int code = kStageCodes[size_t(m_stage)];
    const int count = Icom().GetMaxCount(ItemKind::Keypanel);
    // The limit depends on the intercom, so it is asked for on each call. As long as it does not
    // change during the walk, one stage keeps to one of the two forms; they use m_item
    // differently.
    const int perMessage = LeaveListenActivePortsPerMessage(Icom());
    if (perMessage >= count)
        return WholeTable(d, code, ItemKind::Keypanel, code, count);
    return Run(d, code, ItemKind::Keypanel, code, perMessage, count);
}

// ---------------------------------------------------------------- multi-kind stages

bool CMEROSendAll::Alphas(CMsgDescriptor& d, int code, bool withPortSets, int fixedSize)
{
    const int kinds = withPortSets ? kAlphaKindsWithPortSets : kAlphaKindsWithoutPortSets;
    const bool multiple = Icom().HasCapability(kCapMultipleAlphaSizes);
    const int inUse = Icom().GetAlphaSize();
    // A fixedSize of 0 means that the stage is not tied to one size.
    if (fixedSize != 0 && fixedSize == inUse)
        return false; // the alphas of the size in use went with code 51 already
    while (m_kind < kinds) {
        const int kind = kAlphaKinds[m_kind];
        const int n = m_context.document->FindNextModifiedAlpha(m_item, kind);
        const int count = Icom().GetMaxCount(kind);
        if (n >= 0 && n <= count) {
            int size = inUse;
            if (fixedSize != 0)
                size = fixedSize;
            else if (code == 10 && multiple)
                size = m_alphaSize;
            int sizeCode = 0;
            // The selector is 2 for size 6, 3 for size 8 and 1 for other sizes. A run of 24 alphas
            // at size 8 becomes 24 + 3 * 4096 = 12312. Without the capability the selector stays 0
            // and the word is the plain count.
            if (Icom().HasCapability(kCapAlphaSizeCodes))
                sizeCode = size == 6 ? 2 : size == 8 ? 3 : 1;
            const int items = std::min(kAlphaRun, count - n + 1);
            d = CMsgDescriptor(code, 0, kind, n, items + sizeCode * kAlphaSizeCodeUnit);
            m_covered = {kind, n, items};
            m_item = n + items;
            return true;
        }
        // This walk of the kind is done: the next size, or the next kind.
        m_item = 1;
        // With several sizes the same kind is walked at 4, 6 and 8 before m_kind moves on; the
        // code 10 stage puts that size in its selector. The item cursor has to be back at 1 for
        // each of these walks.
        if (multiple && m_alphaSize < 8) {
            m_alphaSize += 2;
            continue;
        }
        ++m_kind;
        m_alphaSize = 4;
    }
    return false;
}

bool CMEROSendAll::Descriptions(CMsgDescriptor& d)
{
    constexpr int kinds = int(std::size(kDescKinds));
    while (m_kind < kinds) {
        const int kind = kDescKinds[m_kind];
        const int n = m_context.document->FindNextModifiedDesc(m_item, kind);
        const int count = Icom().GetMaxCount(kind);
        // A kind without modified descriptions, or with a number beyond its count, falls through
        // to the next kind. With count 25 and a change at 18 the run is min(10, 8) = 8 items.
        if (n >= 0 && n <= count) {
            const int items = std::min(kDescRun, count - n + 1);
            d = CMsgDescriptor(79, 0, kind, n, items);
            m_covered = {kind, n, items};
            m_item = n + items;
            return true;
        }
        m_item = 1;
        ++m_kind;
    }
    return false;
}

bool CMEROSendAll::ScrollFlags(CMsgDescriptor& d)
{
    constexpr int kinds = int(std::size(kScrollKinds));
    while (m_kind < kinds) {
        const int kind = kScrollKinds[m_kind];
        // This search takes the kind first and then the item, the reverse of the alpha and
        // description searches. Both are plain integers, so a swap would compile.
        const int n = m_context.document->FindNextScrollFlagChange(kind, m_item);
        const int count = Icom().GetMaxCount(kind);
        if (n >= 0 && n <= count) {
            const int items = std::min(kScrollRun, count - n + 1);
            d = CMsgDescriptor(24, kind, n, items);
            m_covered = {kind, n, items};
            m_item = n + items;
            return true;
        }
        m_item = 1;
        ++m_kind;
    }
    return false;
}

// The page is the outer loop and counts from 0, the port the inner one and counts from 1: the
// ports changed on page 0 go first, then those of page 1. The messages use code 180, not the code
// 28 the stage table holds for this stage.
bool CMEROSendAll::SetupPages(CMsgDescriptor& d)
{
    while (m_page < Icom().pagesPerPort) {
        const int port = m_context.document->FindNextModifiedSetupPage(m_item, m_page);
        if (port >= 0) {
            d = CMsgDescriptor(180, port, m_page);
            m_covered = {ItemKind::Keypanel, port, 1};
            m_item = port + 1;
            return true;
        }
        m_item = 1;
        ++m_page;
    }
    return false;
}

// Three nested cursors: pass, page, port. The search is not told the pass, so both passes look for
// the same changes, and a port whose labels stay marked is sent once with pass 0 and once with
// pass 1.
bool CMEROSendAll::KeyLabels(CMsgDescriptor& d)
{
    while (m_labelPass < kLabelPasses) {
        while (m_page < Icom().pagesPerPort) {
            const int port = m_context.document->FindNextKeyLabelChange(m_item, m_page);
            if (port >= 0) {
                d = CMsgDescriptor(243, port, m_page, m_labelPass);
                m_covered = {ItemKind::Keypanel, port, 1};
                m_item = port + 1;
                return true;
            }
            m_item = 1;
            ++m_page;
        }
        m_page = 0;
        ++m_labelPass;
    }
    return false;
}

// Sends each modified row in slices of columns, first the crosspoint rows and then the party line
// rows. If a message held 40 columns, a row of 100 would go as 1 to 40, 41 to 80 and 81 to 100.
// The row has to stay marked as modified until its last slice is out, because each call searches
// for it again while m_column keeps the place.
bool CMEROSendAll::Gains(CMsgDescriptor& d)
{
    while (m_gainPass <= kGainPassPartyLines) {
        const bool crosspoints = m_gainPass == kGainPassCrosspoints;
        const int kind = crosspoints ? ItemKind::CrosspointGains : ItemKind::PartyLineGains;
        const int columns = crosspoints ? Icom().numPorts : Icom().numPartyLines;
        const int row = m_context.document->FindNextModifiedItem(m_item, kind, 0);
        // The test on columns skips a pass that has none, such as party lines on an intercom
        // without them; a modified row would otherwise go out as a slice of 0 columns.
        if (row < 0 || columns <= 0) {
            ++m_gainPass;
            m_item = 1;
            m_column = 1;
            continue;
        }
        const int chunk = std::min(kGainColumnsPerMessage, columns - m_column + 1);
        d = CMsgDescriptor(95, row, m_gainPass, m_column, chunk);
        // Recorded for each slice, so a row refused for a missing right can appear in the refused
        // list more than once.
        m_covered = {kind, row, 1};
        // The row stays the cursor until its last column has gone.
        m_item = row;
        m_column += chunk;
        if (m_column > columns) {
            m_item = row + 1;
            m_column = 1;
        }
        return true;
    }
    return false;
}

// Code 30 names an output and carries its changed inputs, while the
// document keeps each map by input: the walk goes through the outputs that
// have a changed crosspoint, whichever input's map holds the change.
bool CMEROSendAll::OutputCrosspoints(CMsgDescriptor& d, int code)
{
    const int output = m_context.document->FindNextXptChangedOutput(m_item);
    if (output < 0)
        return false;
    d = CMsgDescriptor(code, output, 1, Icom().numPorts);
    // The changes sit in the maps of every input: a refused message keeps
    // them all.
    m_covered = {ItemKind::ForcesInhibitsOfOutput, output, 1};
    m_item = output + 1;
    return true;
}

// Repeats the walk for passes 0, 1 and 2. With units 1 and 4 modified, code 43 gives six messages,
// both units in each pass, while code 45 gives three, one table per pass.
bool CMEROSendAll::DMTPasses(CMsgDescriptor& d, bool wholeTable)
{
    const int count = Icom().GetMaxCount(ItemKind::DMT102);
    while (m_panelPass < kDMTPasses) {
        const bool found = wholeTable
                               ? WholeTable(d, 45, ItemKind::DMT102, 45, count, m_panelPass)
                               : Each(d, 43, ItemKind::DMT102, 43, m_panelPass, 0, kDMTKeysPerUnit);
        if (found)
            return true;
        // WholeTable leaves 0 here, and without this line the second and third pass would send
        // nothing.
        m_item = 1;
        ++m_panelPass;
    }
    return false;
}

// flag is the caller's own cursor, m_rwsFlag or m_mflFlag, and counts down: the items are walked
// with 1, then with 0, and at -1 the stage is over.
bool CMEROSendAll::PanelPasses(CMsgDescriptor& d, int& flag, int code, int kind, int grouping)
{
    const int count = Icom().GetMaxCount(kind);
    while (flag >= 0) {
        bool found = false;
        switch (grouping) {
        // The flag sits in a different place here: a single item carries it right after the item
        // number, the runs below after the item count.
        case kPanelEach: found = Each(d, code, kind, code, flag, 0, 8); break;
        case kPanelRun10: found = RunWithTail(d, code, kind, code, 10, count, flag, 8); break;
        // With the limit equal to the count the block reaches the last item: of 8 panels with a
        // change at 3, items 3 to 8 go in one message.
        case kPanelToEnd: found = RunWithTail(d, code, kind, code, count, count, flag, 8); break;
        default: found = RunWithTail(d, code, kind, code, 60, count, flag, 4); break;
        }
        if (found)
            return true;
        m_item = 1;
        --flag;
    }
    return false;
}

// ---------------------------------------------------------------- stages

bool CMEROSendAll::WalkStage(CMsgDescriptor& d)
{
    using namespace ItemKind;
    const CIntercom& icom = Icom();
    // Most stages use the code twice, for the message and for the pending test of the search.
    const int code = kStageCodes[size_t(m_stage)];
    const int ports = icom.numPorts;
    const int keypanels = icom.GetMaxCount(Keypanel);
    switch (m_stage) {
    case 0:
        // With the capability, changed pages travel one by one; without it, the keypanel is sent
        // whole and the page cursor is not used.
        if (icom.HasCapability(kCapSetupPages))
            return SetupPages(d);
        return Each(d, 28, Keypanel, 28, 0, 4);
    case 1: return Alphas(d, 10, true, 0);
    case 2: return WholeTable(d, code, Port, code, icom.GetMaxCount(Port));
    case 3: return Each(d, code, Keypanel, code, 1);
    case 4: return Each(d, code, PartyLine, code, 1, ports);
    case 5: return WholeTable(d, code, PartyLine, code, icom.GetMaxCount(PartyLine));
    case 6: return Run(d, code, IFB, code, 32, icom.GetMaxCount(IFB));
    case 7: return Each(d, code, IFBSpecialList, code, 1, icom.numIFBs);
    case 8: return Each(d, code, SpecialList, code, 1, ports);
    case 9: return Each(d, code, SpecialListFunction, code, 1, icom.numSLFunctions);
    case 10: return Run(d, code, GPIOutput, code, 32, icom.GetMaxCount(GPIOutput));
    case 11: return Run(d, code, ISO, code, 64, icom.GetMaxCount(ISO));
    case 12: return ScrollFlags(d);
    case 13:
    case 14:
    case 19:
    case 30:
    case 31:
    case 32:
    case 33:
    // Limit and count are equal, so one message covers the first modified keypanel through the
    // last. Of 48 keypanels with a change at 10, it holds 39.
    case 34: return Run(d, code, Keypanel, code, keypanels, keypanels);
    case 15: return KeyLabels(d);
    case 16: return WholeTable(d, code, ISO, code, icom.GetMaxCount(ISO));
    case 17:
    case 18: return Each(d, code, Keypanel, code, 1);
    case 20: return Each(d, code, AssignmentGroup, code);
    case 21: return Run(d, code, GPIInput, code, 32, icom.GetMaxCount(GPIInput));
    case 22: return Each(d, code, InterPanelDim, code, 1, ports);
    case 23:
    case 24: return Each(d, code, InterPanelDim, code);
    case 25: return OutputCrosspoints(d, code);
    case 26: return Each(d, code, ForcesInhibitsOfOutput, code, 1, ports);
    case 27: return Run(d, code, InputOutputGains, code, 64, icom.GetMaxCount(InputOutputGains));
    case 28: return Gains(d);
    case 29: return Descriptions(d);
    case 35: return Run(d, code, Keypanel, code, 64, keypanels);
    case 36: return DMTPasses(d, false);
    case 37: return DMTPasses(d, true);
    case 38: return WholeTable(d, code, DMT102, code, icom.GetMaxCount(DMT102));
    case 39:
    case 40: return Run(d, code, IFB, code, 32, icom.GetMaxCount(IFB));
    case 41: return Run(d, code, Port, code, 32, icom.GetMaxCount(Port));
    case 42: return Run(d, code, UPLStatement, code, 3, icom.GetMaxCount(UPLStatement));
    case 43: return Each(d, code, KeypanelType, code, 1);
    case 44: {
        const int types = icom.GetMaxCount(KeypanelType);
        return Run(d, code, KeypanelType, code, types, types);
    }
    // If item 1 is modified, the message spans items 1 and 2; if just item 2 is, it starts there
    // with a distance of 0.
    case 45: return OneMessage(d, code, KeypanelScreenSaver, code, 2, kScreenSaverTexts, kScreenSaverWidth);
    case 46: return OneMessage(d, code, KeypanelPasswords, code, 3);
    case 47: return OneMessage(d, code, DalvexPasswords, code, 2);
    case 48: return LeaveListenActive(d);
    case 49: return PanelPasses(d, m_rwsFlag, code, RWS32, kPanelEach);
    case 50: return PanelPasses(d, m_rwsFlag, code, RWS32, kPanelRun10);
    case 51: return PanelPasses(d, m_rwsFlag, code, RWS32, kPanelToEnd);
    case 52: return PanelPasses(d, m_rwsFlag, code, RWS32, kPanelRun60);
    case 53: return PanelPasses(d, m_mflFlag, code, MFL32, kPanelEach);
    case 54: return PanelPasses(d, m_mflFlag, code, MFL32, kPanelRun10);
    case 55: return PanelPasses(d, m_mflFlag, code, MFL32, kPanelToEnd);
    case 56: return PanelPasses(d, m_mflFlag, code, MFL32, kPanelRun60);
    // Bounded by the number of ports, while the next two stages cover the whole count of the kind
    // in runs of 64.
    case 57: return Run(d, code, VoxSettings, code, ports, ports);
    case 58:
    case 59: return Run(d, code, VoxSettings, code, 64, icom.GetMaxCount(VoxSettings));
    case 60: return WholeTable(d, code, PXB16, code, icom.GetMaxCount(PXB16));
    case 61: return Run(d, code, PGMListenSources, code, 32, icom.GetMaxCount(PGMListenSources));
    // Sends the alphas of the size in use. The four stages after it rely on this, since Alphas
    // skips the one whose fixed size equals that size.
    case 62: return Alphas(d, 51, false, 0);
    case 63:
    case 64:
    case 65:
    case 66: return Alphas(d, code, false, kAliasStageSizes[m_stage - 63]);
    case 67: return WholeTable(d, code, Port, code, icom.GetMaxCount(Port));
    case 68: return WholeTable(d, code, Port, code, icom.GetMaxCount(Port));
    case 69: return WholeTable(d, code, PartyLine, code, icom.GetMaxCount(PartyLine));
    default: return false;
    }
}

// ---------------------------------------------------------------- clear and replace

CMEROKeyAssnClr::CMEROKeyAssnClr(int inaccessibleOnly, int port, const WriteContext& context)
    : m_context(context), m_inaccessibleOnly(inaccessibleOnly), m_port(port)
{
}

// Gives its message on the first call. The counter moves before the build, so a clear that cannot
// be built is not tried again on the next call.
bool CMEROKeyAssnClr::GetNextMessage(CMessage& message)
{
    if (m_counter++ != 0)
        return false;
    CMEROMsg built;
    if (!BuildClearKeyAssignments(CMsgDescriptor(200, m_inaccessibleOnly, m_port), built, m_context))
        return false;
    message.CopyFrom(built);
    message.number = 0;
    return true;
}

CMEROKeyAssnReplace::CMEROKeyAssnReplace(const WriteContext& context) : m_context(context)
{
    if (!m_context.intercom)
        m_context.intercom = &CIntercom::Current();
}

bool CMEROKeyAssnReplace::GetNextMessage(CMessage& message)
{
    if (!m_pending)
        return false;
    // Cleared before the build, so a refused replace ends the transfer too and is not offered
    // again.
    m_pending = false;
    CMEROMsg built;
    if (!BuildReplaceKeyAssignments(CMsgDescriptor(239, 0), built, m_context))
        return false;
    message.CopyFrom(built);
    message.number = 0;
    return true;
}
