/*
 * Holds one keypanel's settings and converts them to and from the keypanel record. Assignments,
 * restrictions and latch bits live in the setup pages, to which most calls are forwarded; the page
 * map, options and labels belong to the keypanel itself. A change flag per setting and the
 * object's modified mark record what is pending, and ClearChanges takes them back after a
 * successful Encode. Labels travel separately: ReadKeyLabels has to follow Decode, because Decode
 * clears old labels when loading and sets keyLabelsEnabled, without which ReadKeyLabels keeps
 * nothing.
 */
#include "model/Keypanel.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "platform/UserPrompt.h"
#include "icom/Rights.h"

int KeyLabelLimitWarningEnabled = 0;

namespace {

// Message 5340: a label beyond the intercom's labels per port.
constexpr const char* kKeyLabelLimitText =
    "This keypanel already has as many key labels as are allowed by the current intercom configuration.  "
    "If you send these changes to the intercom, one or more of the key labels to be added to this panel will "
    "NOT be added.";

// Has to be exactly kLabelLength spaces, since SetKeyLabel compares it with the padded label.
constexpr const char* kBlankLabel = "        ";

// The option byte of the record tail: bit n, the right that governs it, the
// field and its change flag.
struct OptionBit {
    const char* right;
    int CKeypanel::*value;
    int CKeypanel::*changed;
};
// The position in this table is the bit number in the record. Decode and Encode both index it, so
// reordering entries would change the meaning of stored records.
const OptionBit kOptionBits[8] = {
    {"KP.Do.Not.Interrupt", &CKeypanel::doNotInterrupt, &CKeypanel::doNotInterruptChanged},
    {"KP.Setup.Restrict", &CKeypanel::setupRestrict, &CKeypanel::setupRestrictChanged},
    {"KP.Tone.Enable", &CKeypanel::toneEnable, &CKeypanel::toneEnableChanged},
    {"KP.BHV.Dialout.Restrict", &CKeypanel::bhvDialoutRestrict, &CKeypanel::bhvDialoutRestrictChanged},
    {"KP.Keypanel.Privacy", &CKeypanel::keypanelPrivacy, &CKeypanel::keypanelPrivacyChanged},
    {"KP.Key.Labels", &CKeypanel::keyLabelsEnabled, &CKeypanel::keyLabelsChanged},
    {"KP.Port.Is.BHV", &CKeypanel::portIsBHV, &CKeypanel::portIsBHVChanged},
    {"KP.Port.Is.Active.Device", &CKeypanel::portIsActiveDevice, &CKeypanel::portIsActiveDeviceChanged},
};

} // namespace

CKeypanel::CKeypanel(int pageCount) : setupPages(size_t(std::max(pageCount, 0))) {}

// The pages are created first because the assignment copies only as many as both sides have;
// starting from none would copy no page.
CKeypanel::CKeypanel(const CKeypanel& other) : CKeypanel(other.GetPageCount()) { *this = other; }

CKeypanel& CKeypanel::operator=(const CKeypanel& source)
{
    if (&source == this)
        return *this;
    // talkKeyStates and listenKeyStates are not part of the copy; the target keeps its own.
    AssignState(source);
    // Copies are made between keypanels of one description, so both have as
    // many pages; should they not, only the pages both have are copied.
    const size_t pages = std::min(setupPages.size(), source.setupPages.size());
    for (size_t i = 0; i < pages; ++i)
        setupPages[i] = source.setupPages[i];
    pageMap = source.pageMap;
    labels = source.labels;
    doNotInterrupt = source.doNotInterrupt;
    setupRestrict = source.setupRestrict;
    toneEnable = source.toneEnable;
    bhvDialoutRestrict = source.bhvDialoutRestrict;
    keypanelPrivacy = source.keypanelPrivacy;
    keyLabelsEnabled = source.keyLabelsEnabled;
    portIsBHV = source.portIsBHV;
    portIsActiveDevice = source.portIsActiveDevice;
    pollDelay = source.pollDelay;
    busySignalMode = source.busySignalMode;
    cwwMode = source.cwwMode;
    doNotInterruptChanged = source.doNotInterruptChanged;
    pageMapChanged = source.pageMapChanged;
    setupRestrictChanged = source.setupRestrictChanged;
    toneEnableChanged = source.toneEnableChanged;
    bhvDialoutRestrictChanged = source.bhvDialoutRestrictChanged;
    keypanelPrivacyChanged = source.keypanelPrivacyChanged;
    pollDelayChanged = source.pollDelayChanged;
    busySignalModeChanged = source.busySignalModeChanged;
    cwwModeChanged = source.cwwModeChanged;
    portIsBHVChanged = source.portIsBHVChanged;
    portIsActiveDeviceChanged = source.portIsActiveDeviceChanged;
    keyLabelsChanged = source.keyLabelsChanged;
    keepLabelChanges = source.keepLabelChanges;
    return *this;
}

CSetupPage* CKeypanel::GetSetupPage(int page)
{
    // The sign is tested before the cast, as a negative page would become a huge size_t. The
    // methods that take a page number rely on the null answer to refuse an unknown one.
    return page >= 0 && size_t(page) < setupPages.size() ? &setupPages[size_t(page)] : nullptr;
}

const CSetupPage* CKeypanel::GetSetupPage(int page) const
{
    return page >= 0 && size_t(page) < setupPages.size() ? &setupPages[size_t(page)] : nullptr;
}

KeyAssn CKeypanel::GetKeyAssn(int key, int level, int page, int talk) const
{
    const CSetupPage* p = GetSetupPage(page);
    return p ? p->GetKeyAssn(key, level, talk) : KeyAssn::Empty();
}

// False means the page does not exist or did not take the assignment; the keypanel is then not
// marked, whatever notify says.
bool CKeypanel::SetKeyAssn(int page, int talk, int notify, const KeyAssn& assignment, int key, int level,
                           const CIntercom& icom)
{
    CSetupPage* p = GetSetupPage(page);
    if (!p || !p->SetKeyAssn(assignment, key, level, talk, notify, icom))
        return false;
    if (notify)
        SetModified();
    return true;
}

bool CKeypanel::TestRestrictBit(int page, int talk, int key) const
{
    const CSetupPage* p = GetSetupPage(page);
    return p && p->TestRestrictBit(key, talk);
}

bool CKeypanel::TestLatchDisableBit(int page, int talk, int key) const
{
    const CSetupPage* p = GetSetupPage(page);
    return p && p->TestLatchDisableBit(key, talk);
}

bool CKeypanel::IsRestrictChanged(int page, int talk, int key) const
{
    const CSetupPage* p = GetSetupPage(page);
    return p && p->IsRestrictChanged(key, talk);
}

bool CKeypanel::IsLatchDisableChanged(int page, int talk, int key) const
{
    const CSetupPage* p = GetSetupPage(page);
    return p && p->IsLatchDisableChanged(key, talk);
}

bool CKeypanel::SetRestrictBit(int page, int value, int key, int talk, int notify)
{
    CSetupPage* p = GetSetupPage(page);
    if (!p || !p->SetRestrictBit(key, notify, talk, value))
        return false;
    SetModified();
    return true;
}

bool CKeypanel::SetLatchDisableBit(int page, int value, int key, int talk, int notify)
{
    CSetupPage* p = GetSetupPage(page);
    if (!p || !p->SetLatchDisableBit(key, notify, talk, value))
        return false;
    SetModified();
    return true;
}

bool CKeypanel::HasRestrictChanges() const
{
    return std::any_of(setupPages.begin(), setupPages.end(), [](const CSetupPage& p) {
        return p.talkRestrictChanged.FindNextSet(0) >= 0 || p.listenRestrictChanged.FindNextSet(0) >= 0;
    });
}

bool CKeypanel::HasLatchDisableChanges() const
{
    return std::any_of(setupPages.begin(), setupPages.end(), [](const CSetupPage& p) {
        return p.talkLatchChanged.FindNextSet(0) >= 0 || p.listenLatchChanged.FindNextSet(0) >= 0;
    });
}

bool CKeypanel::TestKeyLevelBit(int level, int page, int key, int talk) const
{
    const CSetupPage* p = GetSetupPage(page);
    return p && p->TestKeyLevelBit(level, key, talk);
}

int CKeypanel::GetPageOptions(int page) const
{
    const CSetupPage* p = GetSetupPage(page);
    return p ? p->leaveListenActive : 0;
}

void CKeypanel::SetPageOptions(int page, int value, int notify)
{
    CSetupPage* p = GetSetupPage(page);
    if (!p || p->leaveListenActive == value)
        return;
    p->leaveListenActive = value;
    if (notify) {
        p->leaveListenActiveChanged = 1;
        SetModified();
    }
}

bool CKeypanel::TestKeyState(int key, int talk) const
{
    return (talk ? talkKeyStates : listenKeyStates).GetAt(key);
}

void CKeypanel::SetKeyState(int key, int talk, int value) { (talk ? talkKeyStates : listenKeyStates).SetAt(key, value); }

bool CKeypanel::Contains(const KeyAssn& assignment) const
{
    return std::any_of(setupPages.begin(), setupPages.end(),
                       [&](const CSetupPage& p) { return p.Contains(assignment); });
}

// Sums the replacements of all pages and marks the keypanel only when there was at least one, so a
// search without a match leaves it unmodified.
int CKeypanel::ReplaceAssignment(const KeyAssn& find, const KeyAssn& replacement, bool fileMode)
{
    int count = 0;
    for (CSetupPage& p : setupPages)
        count += p.ReplaceAssignment(find, replacement, fileMode);
    if (count)
        SetModified();
    return count;
}

void CKeypanel::EnableKeyLabels(int enable, int notify)
{
    const int value = enable ? 1 : 0;
    // Compares on and off rather than numbers, so enabling an enabled keypanel is no change and
    // sets no mark.
    if ((keyLabelsEnabled != 0) == (value != 0))
        return;
    keyLabelsEnabled = value;
    if (notify) {
        keyLabelsChanged = 1;
        SetModified();
    }
    // Switching off discards the labels for good, and with them the per-page marks, which would
    // otherwise point to labels that are gone. The change itself is carried by keyLabelsChanged.
    if (!value) {
        labels.RemoveAll();
        for (CSetupPage& p : setupPages)
            p.labelChanged.SetAll(false);
    }
}

// Labels can still be stored while the enable is off, because Decode changes the enable alone on
// an edit; they are hidden here until it is on again.
bool CKeypanel::GetKeyLabel(int page, int key, std::string& label) const
{
    return keyLabelsEnabled && labels.GetLabel(page, key, label);
}

bool CKeypanel::TestSetupPageBit(int page, int key) const
{
    const CSetupPage* p = GetSetupPage(page);
    return p && p->IsLabelChanged(key);
}

// Stores, replaces or, for a blank text, removes a label. True means the stored labels changed; an
// unknown page, the same text again, a blank for a key without a label and a cancelled warning all
// answer false and mark nothing.
bool CKeypanel::SetKeyLabel(std::string_view label, int page, int key, int notify, int warn, const CIntercom& icom)
{
    // A label is marked on its page, so only the keypanel's pages take one.
    CSetupPage* p = GetSetupPage(page);
    if (!p)
        return false;
    std::string fitted(label.substr(0, CKeyLabelSet::kLabelLength));
    fitted.resize(CKeyLabelSet::kLabelLength, ' ');

    // Removal comes before the limit test, since it can only lower the count. An empty text is
    // padded to eight spaces and so also removes.
    if (fitted == kBlankLabel) {
        if (!labels.RemoveLabel(page, key))
            return false;
        if (notify) {
            p->MarkLabelChanged(key);
            SetModified();
        }
        return true;
    }
    // Only a label on a key that has none raises the count. With a limit of 16 and 16 labels
    // stored, changing one of them passes without a question, while a seventeenth asks first.
    // Cancel leaves everything as it was.
    if (warn && labels.GetCount() >= icom.keyLabelsPerPort && !labels.HasLabel(page, key)) {
        if (ShowMessage(kKeyLabelLimitText, PromptButtons::OkCancel, PromptIcon::Warning) != AnswerOk)
            return false;
        KeyLabelLimitWarningEnabled = 0;
    }
    if (!labels.SetLabel(fitted, page, key))
        return false;
    if (notify) {
        keyLabelsChanged = 1;
        p->MarkLabelChanged(key);
        SetModified();
    }
    return true;
}

int CKeypanel::ReadKeyLabels(int notify, std::span<const uint8_t> record)
{
    // Read adds to what a set already holds, so the record goes into an empty one: a short record
    // then leaves the present labels untouched, and a good one replaces them as a whole.
    CKeyLabelSet fresh;
    const int consumed = fresh.Read(record);
    if (consumed < 0)
        return consumed;
    // Labels of a keypanel without labels are not kept; a merge (notify) by a
    // user who may neither edit labels nor assign talk keys is not taken.
    const UserRights& rights = CurrentRights();
    // Labels that are not taken still answer the bytes consumed, so the caller can step over the
    // record. The answer therefore does not tell whether the labels were stored.
    if (!keyLabelsEnabled ||
        (notify && rights.IsEnabled() && !rights.IsRightHeld("KP.Key.Labels") &&
         !rights.IsRightHeld("KP.Talk.Assigns")))
        return consumed;
    labels = std::move(fresh);
    if (notify) {
        // Every label is a pending change, so the keypanel has one too.
        for (CSetupPage& p : setupPages)
            p.labelChanged.SetAll(true);
        SetModified();
    }
    return consumed;
}

size_t CKeypanel::WriteKeyLabels(std::span<uint8_t> out, int port, int clearChanges, const CIntercom& icom)
{
    const size_t written = labels.Write(port, out, icom);
    // An output that is too small writes 0 bytes and keeps the marks. A keypanel without labels
    // still writes its header, so that counts as written and clears them.
    if (written && clearChanges)
        for (CSetupPage& p : setupPages)
            p.labelChanged.SetAll(false);
    return written;
}

// Clears the pending marks after a transfer. keepLabelChanges holds the label marks back for one
// call only: the pages are asked first, while it is still set, and then it is reset. If a page
// reports a remaining change, or keyLabelsChanged is kept, the keypanel stays modified and the
// next call can clear the rest.
void CKeypanel::ClearChanges()
{
    bool remain = false;
    for (CSetupPage& p : setupPages)
        if (p.ClearChanges(keepLabelChanges))
            remain = true;
    if (keepLabelChanges) {
        keepLabelChanges = 0;
        if (keyLabelsChanged)
            remain = true;
    } else {
        keyLabelsChanged = 0;
    }
    doNotInterruptChanged = 0;
    pageMapChanged = 0;
    setupRestrictChanged = 0;
    toneEnableChanged = 0;
    bhvDialoutRestrictChanged = 0;
    keypanelPrivacyChanged = 0;
    pollDelayChanged = 0;
    busySignalModeChanged = 0;
    cwwModeChanged = 0;
    portIsBHVChanged = 0;
    portIsActiveDeviceChanged = 0;
    if (!remain)
        ClearModified();
}

size_t CKeypanel::RecordSize(int form, const CIntercom& icom) const
{
    if (form == kKeypanelFixedForm)
        return kFixedRecordSize;
    // The variable form follows the keypanel's own page count and the intercom's panels. Encode
    // writes exactly this many bytes, so a field added there has to be counted here as well.
    return kHeaderSize + setupPages.size() * CSetupPage::RecordSize(kSetupPageVariableForm, icom) +
           2 * size_t(icom.panelsPerPort) + kTailSize;
}

// Reads a keypanel record, either as a load or, with asEdit, as a user's edit under the rights. It
// answers 1 when the record was read, 0 when the item is restricted for the user and
// kDecodeShortRecord when bytes are missing; in the last two cases nothing has changed. An edit
// that lacks a single right still answers 1 and leaves just that setting alone.
int CKeypanel::Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
                      const CIntercom& icom)
{
    // The writer's geometry; a header is checked against the bytes given
    // before anything is read by it.
    int pages = 4, panels = kPanelPositions, talk = 2, listen = 1, keys = 16;
    size_t start = 0;
    if (form == kKeypanelFixedForm) {
        if (record.size() < kFixedRecordSize)
            return kDecodeShortRecord;
    } else {
        if (record.size() < kHeaderSize)
            return kDecodeShortRecord;
        pages = record[0];
        panels = record[1];
        talk = record[2];
        listen = record[3];
        keys = record[4];
        start = kHeaderSize;
        // The length follows from the counts in the record, not from the current intercom, because
        // the record may come from another configuration. Each page map entry takes two bytes.
        const size_t need = kHeaderSize + size_t(pages) * CSetupPage::PageRecordSize(keys, talk, listen) +
                            2 * size_t(panels) + kTailSize;
        if (record.size() < need)
            return kDecodeShortRecord;
    }

    const UserRights& rights = CurrentRights();
    // Item number 0 skips the restriction table.
    if (asEdit && number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;

    // Labels travel in their own record, which follows the setup's own
    // keypanel record. A pasted keypanel is a user edit: it must not drop the
    // target's labels behind the user's back.
    if (!asEdit)
        labels.RemoveAll();

    ByteReader in(record);
    in.skip(start);
    const size_t pageSize = CSetupPage::PageRecordSize(keys, talk, listen);
    for (int i = 0; i < pages; ++i) {
        // Every page of the record is taken from the reader, even one the keypanel lacks, or the
        // page map would be read from the wrong place. If the record has fewer pages than the
        // keypanel, the remaining ones stay as they are.
        const std::span<const uint8_t> page = in.view(pageSize);
        if (size_t(i) < setupPages.size())
            setupPages[size_t(i)].Decode(page, option != 0, asEdit, keys, talk, listen, icom);
    }
    if (asEdit && (!rights.IsEnabled() || (rights.IsLoaded() && (rights.IsRightHeld("KP.Talk.Assigns") ||
                                                                  rights.IsRightHeld("KP.Listen.Assigns")))))
        SetModified();

    const bool mapAllowed = !asEdit || rights.IsRightHeld("KP.Setup.Page.Map");
    // The loop also runs when the user may not change the map, because its entries have to be
    // consumed before the tail can be read.
    for (int n = 0; n < panels; ++n) {
        int m = in.u16be();
        // Pages count from 0, so with four pages per port 3 is kept and 4 becomes kNoPage.
        if (m != kNoPage && m >= icom.pagesPerPort)
            m = kNoPage;
        // The map has four positions; further entries are read over.
        if (n >= kPanelPositions || !mapAllowed)
            continue;
        pageMap[size_t(n)] = m;
        if (asEdit) {
            pageMapChanged = 1;
            SetModified();
        }
    }
    // If the expansions show pages 0 and 1, the main panel gets page 2. Only positions that this
    // record carried count as expansions, so older map entries beyond them do not block a page.
    // When the expansions show every page of the intercom, no choice is left and kNoPage stays.
    if (pageMap[0] == kNoPage) {
        // The main panel always shows a page: the first one no expansion shows.
        const int used = std::min(panels, kPanelPositions);
        auto shownByExpansion = [&](int page) {
            for (int n = 1; n < used; ++n)
                if (pageMap[size_t(n)] == page)
                    return true;
            return false;
        };
        for (int page = 0; page < icom.pagesPerPort; ++page) {
            if (!shownByExpansion(page)) {
                pageMap[0] = page;
                break;
            }
        }
    }

    // The tail is read completely before the rights are asked, so a refused setting cannot shift
    // the ones after it.
    const uint16_t delay = in.u16be();
    const uint8_t busy = in.u8();
    const uint8_t cww = in.u8();
    const uint8_t options = in.u8();
    auto allowed = [&](const char* right) { return !asEdit || rights.IsRightHeld(right); };
    // An edit marks each setting it may write, even when the value is the same as before; a load
    // marks none.
    auto mark = [&](int& changed) {
        if (asEdit) {
            changed = 1;
            SetModified();
        }
    };
    if (allowed("KP.Poll.Delay")) {
        pollDelay = delay;
        mark(pollDelayChanged);
    }
    if (allowed("KP.Busy.Signal.Mode")) {
        busySignalMode = busy;
        mark(busySignalModeChanged);
    }
    if (allowed("KP.CWW.Mode")) {
        cwwMode = cww;
        mark(cwwModeChanged);
    }
    // Storing the label enable here leaves the labels as they are.
    for (int bit = 0; bit < 8; ++bit) {
        const OptionBit& o = kOptionBits[bit];
        if (!allowed(o.right))
            continue;
        this->*o.value = (options >> bit) & 1;
        mark(this->*o.changed);
    }
    return 1;
}

// Writes the record that Decode reads, in the same order. Labels are not in it; WriteKeyLabels
// puts them out. On false the change marks are still there, so the changes remain pending.
bool CKeypanel::Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom)
{
    const size_t size = RecordSize(form, icom);
    if (out.size() < size)
        return false;
    const bool fixed = form == kKeypanelFixedForm;
    const int pageCount = GetPageCount();
    // Tested before the first byte goes out, since a count of 256 would be cut to 0 and the reader
    // would take the pages for the page map.
    if (!fixed && (pageCount > 255 || icom.panelsPerPort > 255 || icom.talkLevels > 255 ||
                   icom.listenLevels > 255 || icom.keysPerPage > 255))
        return false; // the header holds one byte each

    ByteWriter w(out.first(size));
    int pagesOut = 4, panelsOut = kPanelPositions, pageForm = kSetupPageFixedForm;
    if (!fixed) {
        w.u8(uint8_t(pageCount));
        w.u8(uint8_t(icom.panelsPerPort));
        w.u8(uint8_t(icom.talkLevels));
        w.u8(uint8_t(icom.listenLevels));
        w.u8(uint8_t(icom.keysPerPage));
        pagesOut = pageCount;
        panelsOut = icom.panelsPerPort;
        pageForm = kSetupPageVariableForm;
    }
    // The fixed form always carries four pages; a keypanel with fewer fills
    // the rest with empty ones.
    static const CSetupPage kEmptyPage;
    // In the fixed form a keypanel with more than four pages sends its first four only.
    for (int i = 0; i < pagesOut; ++i)
        (i < pageCount ? setupPages[size_t(i)] : kEmptyPage).EncodeTo(w, pageForm, icom);
    // An intercom may have more panels than the map has positions; the surplus entries go out as
    // kNoPage, and Decode reads over them.
    for (int n = 0; n < panelsOut; ++n)
        w.u16be(uint16_t(n < kPanelPositions ? pageMap[size_t(n)] : kNoPage));

    w.u16be(pollDelay);
    w.u8(busySignalMode);
    w.u8(cwwMode);
    uint8_t options = 0;
    // Any value other than 0 sets the bit: with just toneEnable (bit 2) and portIsBHV (bit 6) on,
    // the byte is 0x44.
    for (int bit = 0; bit < 8; ++bit)
        if (this->*kOptionBits[bit].value)
            options |= uint8_t(1 << bit);
    w.u8(options);
    w.zeros(3);
    // The writer is tested before the marks are cleared, as a failed record must not make the
    // changes look sent.
    if (!w.ok())
        return false;
    // The pages' marks are cleared here, through ClearChanges, so that label
    // marks the intercom did not take survive when they are to be kept.
    if (clearChanges)
        ClearChanges();
    return true;
}
