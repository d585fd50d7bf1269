/*
 * Decides which parts of a copied keypanel may be pasted and writes the chosen parts onto one
 * target port. PasteOptionLooks rates each option by capability and user right, and
 * ApplyOptionLooks clears the flags of those that are not normal. The functions after it keep
 * flags, keys and page targets in a PasteSpecialOptions consistent with each other.
 * DecodePasteSpecialSource unpacks the copied block into a PasteSpecialSource, and
 * PasteSpecialOntoPort copies from there field by field, guided by the flags. Page indices count
 * from 0, while page targets count from 1 and use 0 for no target.
 */
#include "keypanel/PasteSpecialRules.h"

#include <algorithm>
#include <string>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "model/KeyLabelSet.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/Port.h"
#include "model/SetupPage.h"
#include "resources/VoxSettings.h"

namespace {

constexpr int kCapPollDelay = 15;
constexpr int kCapDialoutRestrict = 14;
constexpr int kCapBHV = 19;
constexpr int kCapPrivacy = 28;
constexpr int kCapLatchDisables = 29;
constexpr int kCapTypeInfo = 39;
constexpr int kCapPanelScroll = 40;
constexpr int kCapIfbListenDest = 44;
constexpr int kCapTrunking = 47;
constexpr int kCapPageValues = 62;
constexpr int kCapKeyLabels = 77;
constexpr int kCapDoNotInterrupt = 82;
constexpr int kCapVox = 83;


// The position of a row is the option number, so moving a row gives an option another id, caption
// and group. The caption for key labels appears twice, once for the labels of single keys and once
// among the miscellaneous options.
const PasteOptionInfo kOptions[kPasteOptionCount] = {
    {1790, " IFB Priority", kGroupAdvanced},
    {993, " Trunk IFB Priority", kGroupAdvanced},
    {997, " Trunk Priority", kGroupAdvanced},
    {1055, " IFB Listen Dest", kGroupAdvanced},
    {1039, " Local", kGroupScroll},
    {1040, " Trunk", kGroupScroll},
    {1041, " Qorvix", kGroupScroll},
    {1048, " DMT-102", kGroupScroll},
    {1060, " Talk Key Latch Disables", kGroupKeys},
    {1100, " Listen Key Latch Disables", kGroupKeys},
    {1058, " Talk Key Restrictions", kGroupKeys},
    {1059, " Listen Key Restrictions", kGroupKeys},
    {1061, " Talk Key Assignments", kGroupKeys},
    {1062, " Listen Key Assignments", kGroupKeys},
    {2960, " Key Labels", kGroupKeys},
    {1043, " Enable Tone", kGroupMisc},
    {1776, " Keypanel Privacy", kGroupMisc},
    {1047, " BHV Dial-out Restrict", kGroupMisc},
    {1045, " Port is BHV", kGroupMisc},
    {2961, " Key Labels", kGroupMisc},
    {2964, " Do Not Interrupt", kGroupMisc},
    {1046, " Port is active device", kGroupMisc},
    {1044, " Panel Poll Delay", kGroupMisc},
    {1042, " Keypanel Type Info", kGroupMisc},
    {2967, " Vox Settings", kGroupMisc},
    {1353, " Setup Restrict", kGroupPages},
    {1049, " Setup Page Assignments", kGroupPages},
};

// A value set first to something else and then to the source's, so the
// field ends equal to the source and marked changed whatever it held.
template <typename T, typename F>
void Force(T& field, const T& value, F& changed, CIcomObject& object)
{
    // Nothing is compared, so pasting an equal value still counts as a change. Several fields may
    // share one changed mark, as the user type and the default view do.
    field = value;
    changed = 1;
    object.SetModified();
}

} // namespace

// A number out of range gives the nearest row instead of failing: -1 yields row 0.
const PasteOptionInfo& PasteOptionInfoOf(int option) { return kOptions[std::clamp(option, 0, kPasteOptionCount - 1)]; }

const char* PasteGroupCaption(int group)
{
    static const char* const kCaptions[kPasteGroupCount] = {"&Advanced", "Scroll &Enables", "&Inividual Key Settings",
                                                            "&Miscellaneous", "&Setup Pages"};
    // An unknown group gives an empty text rather than null, so the result can be used as a string
    // without a test.
    return group >= 0 && group < kPasteGroupCount ? kCaptions[group] : "";
}

// Relies on the key options having consecutive numbers; a new one has to be placed between these
// two to be treated as such.
bool IsKeyOption(int option) { return option >= kPasteTalkLatch && option <= kPasteKeyLabels; }

PasteSpecialOptions PasteSpecialOptions::Initial()
{
    PasteSpecialOptions o;
    o.set.fill(true);
    // The one option that starts switched off; SelectAllPasteOptions makes the same exception.
    o.set[kPasteIfbListenDest] = false;
    for (int p = 0; p < kPasteMaxPages; ++p) {
        o.pageFlag[size_t(p)] = true;
        // Each page goes onto itself at first: index 0 has target 1, index 1 has target 2.
        o.pageTarget[size_t(p)] = p + 1;
    }
    return o;
}

bool PasteSpecialOptions::AnyPageFlagged(int pageCount) const
{
    // Flags past the page count do not matter, so with 4 pages a flag at index 4 is not seen. The
    // smaller limit also keeps the index inside the array.
    for (int p = 0; p < std::min(pageCount, kPasteMaxPages); ++p)
        if (pageFlag[size_t(p)])
            return true;
    return false;
}

bool PasteSpecialOptions::AnyKeyOption() const
{
    // Every option belongs either to this side or to that of AnyPortOption, because both split the
    // numbers with IsKeyOption.
    for (int o = 0; o < kPasteOptionCount; ++o)
        if (IsKeyOption(o) && set[size_t(o)])
            return true;
    return false;
}

bool PasteSpecialOptions::AnyPortOption() const
{
    for (int o = 0; o < kPasteOptionCount; ++o)
        if (!IsKeyOption(o) && set[size_t(o)])
            return true;
    return false;
}

PasteSpecialOptions& RememberedPasteSpecial()
{
    // Created on the first call and then shared by all callers. The result is a reference, so
    // changes made through it are still there the next time.
    static PasteSpecialOptions options = PasteSpecialOptions::Initial();
    return options;
}

std::array<OptionLook, kPasteOptionCount> PasteOptionLooks(const CIntercom& icom, const PasteSpecialFacts& facts,
                                                           const UserRights& rights)
{
    std::array<OptionLook, kPasteOptionCount> looks{};
    // With rights switched off nothing is denied, and no option is locked.
    const auto denied = [&](const char* right) { return rights.IsEnabled() && !rights.IsRightHeld(right); };
    const auto has = [&](int cap) { return icom.HasCapability(cap); };
    // Unavailable wins over locked: a missing feature is not a matter of rights.
    const auto rule = [&](int option, OptionLook unavailable, bool isUnavailable, bool locked) {
        looks[size_t(option)] = isUnavailable ? unavailable : locked ? OptionLook::Locked : OptionLook::Normal;
    };
    // Trunk options vanish only where isVirn is set and the capability is missing. Elsewhere,
    // lacking trunking support leaves them visible but disabled.
    const bool trunkHidden = icom.isVirn != 0 && !has(kCapTrunking);
    const OptionLook trunkLook = trunkHidden ? OptionLook::Hidden : OptionLook::Disabled;
    const bool trunkOff = trunkHidden || !facts.trunkingSupport;
    rule(kPasteTrunkIfbPriority, trunkLook, trunkOff, denied("KP.Trunk.IFB.Priority"));
    rule(kPasteTrunkPriority, trunkLook, trunkOff, denied("KP.Trunk.Priority"));
    rule(kPasteTrunkScroll, trunkLook, trunkOff, denied("KP.Trunk.Scroll"));
    // This scroll option follows the same trunk conditions as the three options above.
    rule(kPasteProgramScroll, trunkLook, trunkOff, denied("KP.MEROedit.Scroll"));
    rule(kPasteLocalScroll, OptionLook::Normal, false, denied("KP.Local.Scroll"));
    rule(kPasteIfbPriority, OptionLook::Normal, false, denied("KP.IFB.Priority"));
    rule(kPasteTone, OptionLook::Normal, false, denied("KP.Tone.Enable"));
    rule(kPasteDoNotInterrupt, OptionLook::Disabled, !has(kCapDoNotInterrupt), denied("KP.Do.Not.Interrupt"));
    rule(kPasteLabelSwitch, OptionLook::Disabled, !has(kCapKeyLabels), denied("KP.Key.Labels"));
    // Either right is enough here: the option is locked only if both are denied. The restriction
    // and latch options below join their rights with || and so need both.
    rule(kPasteKeyLabels, OptionLook::Disabled, !has(kCapKeyLabels),
         denied("KP.Key.Labels") && denied("KP.Talk.Assigns"));
    rule(kPasteSetupRestrict, OptionLook::Normal, false, denied("KP.Setup.Restrict"));
    rule(kPastePageAssignments, OptionLook::Normal, false, denied("KP.Setup.Page.Map"));
    rule(kPastePanelScroll, OptionLook::Hidden, !has(kCapPanelScroll), denied("KP.DMT102.Scroll"));
    // Open to a user who holds just one of the two rights. PasteSpecialOntoPort therefore checks
    // each right again before it copies the field that belongs to it.
    rule(kPasteTypeInfo, OptionLook::Disabled, !has(kCapTypeInfo),
         denied("KP.Keypanel.Type") && denied("KP.Default.View"));
    rule(kPasteVox, OptionLook::Disabled, !has(kCapVox), denied("KP.Vox.Settings"));
    // Both the intercom's capability and the support reported in the facts are needed.
    rule(kPastePollDelay, OptionLook::Disabled, !has(kCapPollDelay) || !facts.pollDelaySupport,
         denied("KP.Poll.Delay"));
    // Without phone support the option is hidden; with it but without the capability, it is shown
    // disabled.
    rule(kPastePortIsBHV, facts.phoneSupport ? OptionLook::Disabled : OptionLook::Hidden,
         !facts.phoneSupport || !has(kCapBHV), denied("KP.Port.Is.BHV"));
    rule(kPastePrivacy, OptionLook::Disabled, !has(kCapPrivacy), denied("KP.Keypanel.Privacy"));
    rule(kPasteDialoutRestrict, OptionLook::Disabled, !has(kCapDialoutRestrict), denied("KP.BHV.Dialout.Restrict"));
    rule(kPasteIfbListenDest, OptionLook::Disabled, !has(kCapIfbListenDest), denied("KP.IFB.Listen.Destination"));
    rule(kPasteTalkAssns, OptionLook::Normal, false, denied("KP.Talk.Assigns"));
    rule(kPasteListenAssns, OptionLook::Normal, false, denied("KP.Listen.Assigns"));
    rule(kPasteTalkRestrict, OptionLook::Normal, false, denied("KP.Key.Restricts") || denied("KP.Talk.Assigns"));
    rule(kPasteListenRestrict, OptionLook::Normal, false,
         denied("KP.Key.Restricts") || denied("KP.Listen.Assigns"));
    rule(kPasteTalkLatch, OptionLook::Disabled, !has(kCapLatchDisables),
         denied("KP.Latch.Disables") || denied("KP.Talk.Assigns"));
    rule(kPasteListenLatch, OptionLook::Disabled, !has(kCapLatchDisables),
         denied("KP.Latch.Disables") || denied("KP.Listen.Assigns"));
    // Set directly, whatever the capabilities and rights are. ApplyOptionLooks clears the flag as
    // a result.
    looks[kPasteActiveDevice] = OptionLook::Hidden;
    return looks;
}

void ApplyOptionLooks(PasteSpecialOptions& options, const std::array<OptionLook, kPasteOptionCount>& looks)
{
    // Flags are only ever cleared here. An option whose look becomes normal again stays off until
    // something else sets it.
    for (int o = 0; o < kPasteOptionCount; ++o)
        if (looks[size_t(o)] != OptionLook::Normal)
            options.set[size_t(o)] = false;
}

void PresetPasteSpecial(PasteSpecialOptions& options, const KeyBlockInfo& block)
{
    // Without an active block the options keep what they held before.
    if (!block.active)
        return;
    // The two label options are passed over and keep their earlier values, since the block
    // information used below has no entry for them.
    for (int o = 0; o < kPasteOptionCount; ++o)
        if (o != kPasteKeyLabels && o != kPasteLabelSwitch)
            options.set[size_t(o)] = false;
    options.set[kPasteListenAssns] = block.listenAssignments;
    options.set[kPasteTalkAssns] = block.talkAssignments;
    // The block has one mark for latch disables and one for restrictions, and each serves the talk
    // and the listen option alike.
    options.set[kPasteTalkLatch] = options.set[kPasteListenLatch] = block.latchDisables;
    options.set[kPasteTalkRestrict] = options.set[kPasteListenRestrict] = block.restrictions;
    options.allPorts = false;
    options.allSetupPages = false;
    options.destinations.clear();
    const int first = std::clamp(block.firstKey, 0, kPasteKeys - 1);
    // The first key is the lower bound, so a last key that lies before it collapses the range to
    // the first key alone. The list below is thus never empty.
    const int last = std::clamp(block.lastKey, first, kPasteKeys - 1);
    // Counts both ends: keys 0 to kPasteKeys - 1 give exactly kPasteKeys.
    options.allKeys = last - first + 1 == kPasteKeys;
    options.keys.clear();
    for (int k = first; k <= last; ++k)
        options.keys.push_back(k);
    options.pageFlag.fill(false);
    options.pageTarget.fill(0);
    // The -1 stands for no second page and is dropped by the range test, as is any page number
    // outside the arrays.
    for (int page : {block.firstPage, block.twoPages ? block.secondPage : -1}) {
        if (page >= 0 && page < kPasteMaxPages) {
            options.pageFlag[size_t(page)] = true;
            options.pageTarget[size_t(page)] = page + 1;
        }
    }
}

void ApplyAllSetupPages(PasteSpecialOptions& options, const CIntercom& icom)
{
    // Only the switched-on state acts. Switching it off does not bring back the page choices that
    // were overwritten.
    if (!options.allSetupPages)
        return;
    // Replaces every page choice, including pages that had been sent to a different target.
    for (int p = 0; p < kPasteMaxPages; ++p) {
        options.pageFlag[size_t(p)] = true;
        options.pageTarget[size_t(p)] = p + 1;
    }
    for (int o : {kPasteTalkRestrict, kPasteListenRestrict, kPasteTalkAssns, kPasteListenAssns})
        options.set[size_t(o)] = true;
    // Labels and latch disables are set only where the intercom has them, unlike the four options
    // above, which need no capability.
    if (icom.HasCapability(kCapKeyLabels))
        options.set[kPasteKeyLabels] = true;
    if (icom.HasCapability(kCapLatchDisables))
        options.set[kPasteTalkLatch] = options.set[kPasteListenLatch] = true;
    options.allKeys = true;
}

void ChooseTargetPage(PasteSpecialOptions& options, int page, int target, int pageCount)
{
    if (page < 0 || page >= kPasteMaxPages)
        return;
    // A target above the page count becomes the last page, and one below 0 becomes no target.
    options.pageTarget[size_t(page)] = std::clamp(target, 0, pageCount);
    const int chosen = options.pageTarget[size_t(page)];
    for (int p = 0; p < std::min(pageCount, kPasteMaxPages); ++p) {
        const int t = options.pageTarget[size_t(p)];
        // Two pages may not share a target, and the latest choice wins. With targets 1, 2, 3,
        // sending the first page to 2 leaves 2, 0, 3 and removes the flag of the second page.
        const bool taken = p != page && chosen != 0 && t == chosen;
        // The flags are derived anew from the targets for all pages in range, so flag and target
        // agree afterwards.
        options.pageFlag[size_t(p)] = t != 0 && !taken;
        if (!options.pageFlag[size_t(p)])
            options.pageTarget[size_t(p)] = 0;
    }
}

void ApplyKeySettingsRule(PasteSpecialOptions& options, int pageCount)
{
    // Works in the opposite direction to ChooseTargetPage: here the flag leads, and a page without
    // one loses its target.
    for (int p = 0; p < kPasteMaxPages; ++p)
        if (!options.pageFlag[size_t(p)])
            options.pageTarget[size_t(p)] = 0;
    if (options.AnyPageFlagged(pageCount))
        return;
    // With no page flagged, key settings have nowhere to go. Clearing them leaves the port options
    // to decide whether a paste is possible.
    for (int o = 0; o < kPasteOptionCount; ++o)
        if (IsKeyOption(o))
            options.set[size_t(o)] = false;
    options.allKeys = false;
}

void SelectAllPasteOptions(PasteSpecialOptions& options, int)
{
    options.set.fill(true);
    options.set[kPasteIfbListenDest] = false;
    for (int p = 0; p < kPasteMaxPages; ++p) {
        options.pageFlag[size_t(p)] = true;
        options.pageTarget[size_t(p)] = p + 1;
    }
    // Sets the marks for all keys and all setup pages; the list of single keys is not filled here.
    options.allKeys = true;
    options.allSetupPages = true;
    // The choice of ports is not widened: this mark goes off and the chosen destinations stay as
    // they are.
    options.allPorts = false;
}

void ClearAllPasteOptions(PasteSpecialOptions& options)
{
    options.set.fill(false);
    options.pageFlag.fill(false);
    options.pageTarget.fill(0);
    options.allKeys = options.allPorts = options.allSetupPages = false;
}

bool IsPasteSpecialEnabled(const PasteSpecialOptions& options, int selectedDestinations, int selectedKeys,
                           int pageCount)
{
    if (selectedDestinations <= 0)
        return false;
    // Without a flagged page, keys play no part and one port option is enough.
    if (!options.AnyPageFlagged(pageCount))
        return options.AnyPortOption();
    // Once a page is flagged, a key option and at least one key are required. With a flagged page
    // and only the tone option set, the result is false; without the page it is true.
    return options.AnyKeyOption() && selectedKeys > 0;
}

// Holds four objects of its own, apart from those of the document, so decoding a block does not
// alter any real port.
PasteSpecialSource::PasteSpecialSource(int pageCount)
    : port(new CPort), keypanel(new CKeypanel(pageCount)), config(new CKeypanelConfiguration), vox(new CVoxSettings)
{
}

PasteSpecialSource::~PasteSpecialSource()
{
    // All four belong to the source, so a pointer taken from it must not be used after it is gone.
    delete port;
    delete keypanel;
    delete config;
    delete vox;
}

void DecodePasteSpecialSource(const KeypanelBlockLayout& layout, std::span<const uint8_t> block,
                              PasteSpecialSource& source, const CIntercom& icom)
{
    // Kept for PasteSpecialOntoPort, which accepts type information only from some formats.
    source.formatType = layout.type;
    // Not an edit of any port, so no right filters the source here (the
    // paste's setters do that per target); but it is validated, so an
    // assignment the user may not use arrives as the empty one.
    source.port->Decode(block.first(CPort::kRecordSize), 0, int(ItemKind::Port), 0, 0, 0, icom);
    // The keypanel record follows the port record directly, and its size depends on the layout.
    // The block has to cover every range the layout names, because first and subspan require that
    // of their caller.
    source.keypanel->Decode(block.subspan(CPort::kRecordSize, layout.keypanelSize), kKeypanelVariableForm,
                            int(ItemKind::Keypanel), 0, 1, 0, icom);
    // Offset 0 means the part is absent, which is unambiguous because the port record occupies the
    // start of the block. An absent part leaves its object as it was constructed. Labels and vox
    // settings work the same way.
    if (layout.configOffset)
        source.config->Decode(block.subspan(layout.configOffset, CKeypanelConfiguration::kRecordSize), 0,
                              int(ItemKind::KeypanelType), 0, 0, 0, icom);
    if (layout.labelOffset)
        source.keypanel->ReadKeyLabels(0, block.subspan(layout.labelOffset, layout.labelSize));
    if (layout.voxOffset)
        source.vox->Decode(block.subspan(layout.voxOffset, CVoxSettings::kBlockSize), 0, int(ItemKind::VoxSettings),
                           0, 0, 0, icom);
}

namespace {

void PasteKeys(CKeypanel& target, const CKeypanel& source, const PasteSpecialOptions& o, const CIntercom& icom)
{
    const auto& set = o.set;
    // The parts are matched by position, so their order here must follow the declaration of
    // KeyCopyParts; swapped flags would copy the wrong settings.
    const KeyCopyParts parts{set[kPasteTalkRestrict], set[kPasteListenRestrict], set[kPasteTalkLatch],
                             set[kPasteListenLatch],  set[kPasteTalkAssns],      set[kPasteListenAssns],
                             set[kPasteKeyLabels]};
    // Bounded by the intercom's pages, the size of the option arrays and the pages in the source,
    // whichever is smallest.
    const int pages = std::min({int(icom.pagesPerPort), kPasteMaxPages, source.GetPageCount()});
    for (int from = 0; from < pages; ++from) {
        // Converts the target from counting at 1 to an index. No target, 0, becomes -1 and is
        // skipped by the next test, as is a page that either side does not have.
        const int to = o.pageTarget[size_t(from)] - 1;
        if (!o.pageFlag[size_t(from)] || to < 0 || !target.GetSetupPage(to) || !source.GetSetupPage(from))
            continue;
        if (icom.HasCapability(kCapPageValues)) {
            const int value = source.GetPageOptions(from);
            // First passes a value that differs from the source's, then the real one. Whatever the
            // target held, at least one of the two calls brings a different value, and the
            // source's value comes last.
            target.SetPageOptions(to, value ? 0 : 1, 1);
            target.SetPageOptions(to, value, 1);
        }
        // Only this list decides which keys are copied; the mark for all keys is not consulted, so
        // the list must be filled beforehand. Each key goes to the same key number on the target
        // page.
        for (int k : o.keys)
            if (k >= 0 && k < CSetupPage::kKeys)
                CopyKeyParts(target, to, k, source, from, k, parts, icom);
    }
}

} // namespace

bool PasteSpecialOntoPort(CMEROeditDoc& doc, int portNumber, const PasteSpecialSource& source,
                          const PasteSpecialOptions& o, const CIntercom& icom, bool fileMode,
                          const UserRights& rights)
{
    CPort* port = doc.m_ports.Get(portNumber);
    CKeypanel* keypanel = doc.m_keypanels.Get(portNumber);
    CKeypanelConfiguration* config = doc.m_panelConfigurations.Get(portNumber);
    CVoxSettings* vox = doc.m_voxSettings.Get(portNumber);
    // All four objects are required and are tested before the first write, so a result of false
    // means that nothing was changed.
    if (!port || !keypanel || !config || !vox)
        return false;
    const CPort& sp = *source.port;
    const CKeypanel& sk = *source.keypanel;
    const auto& set = o.set;
    // The counterpart of denied in PasteOptionLooks: with rights switched off, every right counts
    // as held.
    const auto held = [&](const char* right) { return !rights.IsEnabled() || rights.IsRightHeld(right); };

    if (set[kPasteIfbListenDest])
        Force(port->listenDestination, sp.listenDestination, port->listenDestinationChanged, *port);
    if (set[kPasteIfbPriority])
        Force(port->ifbPriority, sp.ifbPriority, port->ifbPriorityChanged, *port);
    // The trunk priorities depend on the target's capability as well as on their flags.
    if (icom.HasCapability(kCapTrunking)) {
        if (set[kPasteTrunkIfbPriority])
            Force(port->trunkIfbPriority, sp.trunkIfbPriority, port->trunkIfbPriorityChanged, *port);
        if (set[kPasteTrunkPriority])
            Force(port->trunkPriority, sp.trunkPriority, port->trunkPriorityChanged, *port);
    }
    // Pairs each scroll option with its bit, because the four settings share one flags field.
    const std::pair<int, uint8_t> scrolls[] = {{kPasteLocalScroll, CScrollableIcomObject::kLocalScroll},
                                               {kPasteTrunkScroll, CScrollableIcomObject::kTrunkScroll},
                                               {kPasteProgramScroll, CScrollableIcomObject::kProgramScroll},
                                               {kPastePanelScroll, CScrollableIcomObject::kPanelScroll}};
    for (const auto& [option, bit] : scrolls) {
        if (!set[size_t(option)])
            continue;
        const bool on = (sp.scrollFlags & bit) != 0;
        // Changes one bit and keeps the others. For a bit worth 4, a target of 3 becomes 7 if the
        // source has it on, and 7 becomes 3 if it is off.
        port->scrollFlags = uint8_t(on ? port->scrollFlags | bit : port->scrollFlags & ~bit);
        // Collects the bits, so marks left by earlier edits survive, and the bit is marked even if
        // its value stayed the same.
        port->scrollChanged |= bit;
        port->SetModified();
    }
    // A source of a higher format type leaves the target's configuration alone, even with the
    // option set.
    if (set[kPasteTypeInfo] && source.formatType <= 1) {
        if (held("KP.Keypanel.Type")) {
            Force(config->userType, source.config->userType, config->typesChanged, *config);
            // The reported type is taken over in file mode only, by plain assignment and without a
            // changed mark of its own.
            if (fileMode)
                config->reportedType = source.config->reportedType;
        }
        if (held("KP.Default.View"))
            Force(config->defaultView, source.config->defaultView, config->typesChanged, *config);
    }
    if (set[kPasteVox]) {
        // One option covers three fields, each with its own changed mark.
        Force(vox->enabled, source.vox->enabled, vox->enabledChanged, *vox);
        Force(vox->threshold, source.vox->threshold, vox->thresholdChanged, *vox);
        Force(vox->holdTime, source.vox->holdTime, vox->holdTimeChanged, *vox);
    }
    if (set[kPasteTone])
        Force(keypanel->toneEnable, sk.toneEnable, keypanel->toneEnableChanged, *keypanel);
    if (set[kPasteDoNotInterrupt])
        Force(keypanel->doNotInterrupt, sk.doNotInterrupt, keypanel->doNotInterruptChanged, *keypanel);
    if (set[kPasteLabelSwitch]) {
        // The switch goes straight to the source's value: passing through
        // off would throw away the target's labels.
        if ((keypanel->keyLabelsEnabled != 0) != (sk.keyLabelsEnabled != 0))
            keypanel->EnableKeyLabels(sk.keyLabelsEnabled, 1);
        // Marked even if both sides already agreed and no switch took place, in line with what
        // Force does for the other fields.
        keypanel->keyLabelsChanged = 1;
        keypanel->SetModified();
    }
    if (set[kPastePollDelay])
        Force(keypanel->pollDelay, sk.pollDelay, keypanel->pollDelayChanged, *keypanel);
    if (set[kPastePortIsBHV])
        Force(keypanel->portIsBHV, sk.portIsBHV, keypanel->portIsBHVChanged, *keypanel);
    if (set[kPasteActiveDevice])
        Force(keypanel->portIsActiveDevice, sk.portIsActiveDevice, keypanel->portIsActiveDeviceChanged, *keypanel);
    if (set[kPasteDialoutRestrict])
        Force(keypanel->bhvDialoutRestrict, sk.bhvDialoutRestrict, keypanel->bhvDialoutRestrictChanged, *keypanel);
    if (set[kPastePrivacy])
        Force(keypanel->keypanelPrivacy, sk.keypanelPrivacy, keypanel->keypanelPrivacyChanged, *keypanel);
    if (set[kPasteSetupRestrict])
        Force(keypanel->setupRestrict, sk.setupRestrict, keypanel->setupRestrictChanged, *keypanel);
    if (set[kPastePageAssignments]) {
        // The map is copied position by position, and all positions share one changed mark.
        for (int pos = 0; pos < CKeypanel::kPanelPositions; ++pos) {
            const int page = sk.pageMap[size_t(pos)];
            // Takes over an empty position or a page the target has. With 4 pages, indices 0 to 3
            // are accepted, and a position that names any other page keeps the target's entry.
            if (page == CKeypanel::kNoPage || (page >= 0 && page < keypanel->GetPageCount()))
                Force(keypanel->pageMap[size_t(pos)], page, keypanel->pageMapChanged, *keypanel);
        }
    }
    // Without keys the page options are not copied either, since PasteKeys handles both. It comes
    // after the label switch, because switching labels off later would discard those just pasted.
    if (!o.keys.empty())
        PasteKeys(*keypanel, sk, o, icom);
    // Says that the port's objects were found, not that any option was set.
    return true;
}
