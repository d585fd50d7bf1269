/*
 * Decides what each key slot of the keypanel view stands for on a port and how its edits behave.
 * BindKeySlots ties the slots' edits to a setup page, key, side, level and state bit, first by the
 * usual layout and then by panel type. The range from PanelKeyRangeOf goes into ShownBands, and
 * the shown bands together with the bindings go into BoundSides. The read-only and lamp rules take
 * that bound flag from their caller. A state bit is 16 * position + key, or -1 for an edit with no
 * lamp and no number.
 */
#include "keypanel/KeySlotRules.h"

#include <algorithm>
#include <initializer_list>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeypanelStrings.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/PanelTypeTable.h"

namespace {

bool OneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Types whose keys of the 32-key form stand on positions 0 and 1 (a main
// panel with an upper row, or such an upper row); the others use 2 and 3.
bool BindsFirstTwoPositions(int type)
{
    return OneOf(type, {6, 7, 31, 32, 35, 36, 39, 41, 43, 64, 68, 69, 72, 73, 76, 77, 80, 81, 84, 85, 88, 89, 92,
                        93, 96, 97});
}

const PanelTypeRow& RowOf(int type)
{
    // A type the table does not know is read as the table's first row.
    const PanelTypeRow* row = GetPanelTypeRow(std::max(FindPanelTypeIndex(type), 0));
    return *row;
}

int PageOf(const KeySlotView& view, int position)
{
    return view.pageMap[size_t(position)];
}

// Gives the slot's edits one key: listen and talk at their shown levels, the
// second talk edit one talk level higher, the label edit the key's label.
void BindKey(SlotBinding& slot, const KeySlotView& view, int page, int key, int stateBit)
{
    slot.listen = {page, key, 0, view.listenLevel, stateBit, false};
    slot.talk = {page, key, 1, view.talkLevel, stateBit, false};
    // The second talk edit stays unbound when no higher level exists: with 4 talk levels, a shown
    // level of 3 has nothing after it.
    if (view.talkLevel + 1 < view.talkLevels)
        slot.talk2 = {page, key, 1, view.talkLevel + 1, stateBit, false};
    else
        slot.talk2 = KeyEditBinding{};
    slot.label = {page, key, 1, 0, stateBit, true};
}

void Unbind(SlotBinding& slot) { slot.listen = slot.talk = slot.talk2 = slot.label = KeyEditBinding{}; }

// The 16-key form by panel type: panels whose keys do not simply follow
// their own page's keys 0-15.
void BindByPanelType(SlotBinding& slot, int s, const KeySlotView& view)
{
    const int t = view.panelType;
    const int position = view.position;
    // The usual bit already identifies slot and position together, which the single-slot cases
    // below rely on.
    const int usualBit = s + 16 * position;
    const int k = s + view.keyOffset;
    switch (t) {
    case 18:
        // Twelve slots per position run on across the pages. Position 1 shows keys 0 to 11 and
        // position 2 keys 4 to 15. Position 3 shows keys 8 to 15 in slots 0 to 7, then in slots 8
        // to 11 keys 12 to 15 of position 0's page with bits 12 to 15.
        if (position == 0) {
            Unbind(slot);
        } else if (s >= 12) {
            // Slots 12 to 15 can still be edited, but the bit of -1 leaves them without lamp or
            // number.
            BindKey(slot, view, view.setupPage, s, -1);
        } else if (position == 1) {
            BindKey(slot, view, view.setupPage, s, s + 16);
        } else if (position == 2) {
            BindKey(slot, view, view.setupPage, s + 4, s + 36);
        } else if (s < 8) {
            BindKey(slot, view, view.setupPage, s + 8, s + 56);
        } else {
            BindKey(slot, view, PageOf(view, 0), s + 4, s + 4);
        }
        return;
    case 19:
        if (position != 1)
            Unbind(slot);
        else if (k < 16)
            BindKey(slot, view, view.setupPage, k, k + 16);
        else
            BindKey(slot, view, PageOf(view, 2), s - 12, s + 20);
        return;
    case 20:
        // Keys 4 to 15 of the current page come first, then position 3's page from key 0: k = 12
        // gives key 0 with bit 48.
        if (position != 2)
            Unbind(slot);
        else if (k < 12)
            BindKey(slot, view, view.setupPage, k + 4, k + 36);
        else
            BindKey(slot, view, PageOf(view, 3), k - 12, k + 36);
        return;
    case 25:
    case 26:
    case 27:
    case 57:
        // Bit 4 means slot 4 at position 0. That slot stands for key 15; the others keep the usual
        // binding made before this call.
        if (usualBit == 4)
            BindKey(slot, view, view.setupPage, 15, 15);
        return;
    case 49:
    case 52:
        // The same exchange as above, but here slot 12 at position 0 stands for key 15.
        if (usualBit == 12)
            BindKey(slot, view, view.setupPage, 15, 15);
        return;
    case 28:
        // Slots 0 to 7 stand for keys 8 to 15: at position 1, slot 0 becomes key 8 with bit 24.
        if (s < 8)
            BindKey(slot, view, view.setupPage, s + 8, s + 8 + 16 * position);
        return;
    case 29:
        // One row of keys that each talk and listen: the listen band edits
        // the talk side at the first level.
        slot.listen = {view.setupPage, s, 1, 0, usualBit, false};
        // The label binding is left as it was; ShownBands hides both the talk and the label band
        // of this type when viewing by panel type.
        slot.talk = slot.talk2 = KeyEditBinding{};
        return;
    default:
        return;
    }
}

KeyEditBinding CompactBinding(const KeySlotView& view, int page, int key, int stateBit)
{
    // Labels take precedence over talk, and talk over listen, when more than one switch is set.
    if (view.compactShowsLabels)
        return {page, key, 1, 0, stateBit, true};
    if (view.compactShowsTalk)
        return {page, key, 1, view.talkLevel, stateBit, false};
    return {page, key, 0, view.listenLevel, stateBit, false};
}

// Numbers count from 1, so 0 is free to mean that the edit has no number.
int NumberOf(const KeyEditBinding& edit) { return edit.IsBound() && edit.stateBit >= 0 ? edit.stateBit + 1 : 0; }

} // namespace

bool IsPortViewedByPanelType(const CMEROeditDoc& doc, int port, const CIntercom& icom)
{
    if (!icom.HasCapability(KpCapability::KeypanelTypeInfo))
        return false;
    // A view mode set for the port wins over the panel configuration's default. Ports count from 1
    // and these arrays from 0, hence the subtraction.
    if (doc.m_portViewModeSet.GetAt(port - 1))
        return doc.m_portViewByPanelType.GetAt(port - 1);
    // A port without a configuration is not viewed by panel type.
    const CKeypanelConfiguration* configuration = doc.m_panelConfigurations.Get(port);
    return configuration && configuration->defaultView != 0;
}

bool IsUpperRowMainPanelType(int panelType)
{
    return OneOf(panelType, {6, 31, 35, 39, 41, 43, 64, 68, 72, 76, 80, 84, 88, 92, 96});
}

int ChooseKeypanelForm(bool viewByPanelType, int mainPanelType)
{
    return viewByPanelType && IsUpperRowMainPanelType(mainPanelType) ? kForm32Key : kForm16Key;
}

int ChooseShownAlphaLength(int panelType, const CIntercom& icom)
{
    if (icom.HasCapability(KpCapability::KeypanelAlphaSizes))
        return GetPanelTypeAlphaLength(panelType, icom);
    return icom.GetAlphaSize();
}

std::array<SlotBinding, kKeySlots> BindKeySlots(const KeySlotView& view)
{
    std::array<SlotBinding, kKeySlots> slots{};
    for (int s = 0; s < kKeySlots; ++s) {
        SlotBinding& slot = slots[size_t(s)];
        if (view.form == kForm32Key) {
            const bool firstTwo = BindsFirstTwoPositions(view.panelType);
            // The lower position fills the talk band and the next one the listen band, whatever
            // side is edited. Slot 3 of a type using positions 0 and 1 gets bits 3 and 19, so
            // numbers 4 and 20; with positions 2 and 3 they are 36 and 52.
            const int lower = firstTwo ? 0 : 2;
            slot.talk = CompactBinding(view, PageOf(view, lower), s, s + 16 * lower);
            slot.listen = CompactBinding(view, PageOf(view, lower + 1), s, s + 16 * (lower + 1));
            slot.keyNumber = slot.talk.stateBit + 1;
            slot.upperKeyNumber = slot.listen.stateBit + 1;
            slot.numberEnabled = slot.talk.IsBound();
            continue;
        }
        // The usual binding has to come first, because BindByPanelType leaves alone the slots and
        // types it has no rule for.
        BindKey(slot, view, view.setupPage, s, s + 16 * view.position);
        if (view.viewByPanelType)
            BindByPanelType(slot, s, view);
        // Either side may be unbound, as talk is for type 29, so the larger number is taken. With
        // neither, the slot shows its plain place but the number is disabled.
        const int number = std::max(NumberOf(slot.talk), NumberOf(slot.listen));
        slot.numberEnabled = number > 0;
        slot.keyNumber = number > 0 ? number : s + 1 + view.keyOffset;
    }
    return slots;
}

PanelKeyRange PanelKeyRangeOf(int panelType, bool viewByPanelType, int keyOffset)
{
    const PanelTypeRow& row = RowOf(panelType);
    PanelKeyRange range;
    range.keyCount = row.keys;
    // Paging applies only when viewing by type a panel with more keys than slots. Assuming 16
    // slots and 40 keys, offset 16 wants both buttons, while offset 32 leaves 8 keys and wants
    // only the previous one.
    if (viewByPanelType && row.keys > kKeySlots) {
        range.keyOffset = keyOffset;
        range.prevWanted = keyOffset != 0;
        range.nextWanted = row.keys - keyOffset > kKeySlots;
    }
    if (row.flags & kPanelFirstKey) {
        // The table's first key counts from 1, and the range is zero-based with both ends
        // included: first key 5 with 4 keys gives 4 to 7.
        range.first = row.firstKey - 1;
        range.last = row.firstKey + row.keys - 2;
    } else {
        range.first = 0;
        range.last = row.keys - 1;
    }
    return range;
}

SlotBands ShownBands(int slot, const PanelKeyRange& range, bool viewByPanelType, int panelType, bool labelsEnabled,
                     int form)
{
    // The range limits the slots only when viewing by panel type; otherwise every slot is shown.
    const bool inRange = !viewByPanelType || (slot >= range.first && slot <= range.last);
    SlotBands bands;
    bands.listen = inRange;
    bands.talk = inRange && !(viewByPanelType && panelType == 29);
    bands.label = inRange && labelsEnabled && form == kForm16Key && !(viewByPanelType && panelType == 29);
    return bands;
}

SlotBands BoundSides(int slot, const SlotBands& shown, const SlotBinding& binding, bool viewByPanelType,
                     int panelType, int keyCount)
{
    SlotBands bound;
    bound.listen = shown.listen && binding.listen.IsBound();
    bound.talk = shown.talk && binding.talk.IsBound();
    bound.label = shown.label && binding.label.IsBound();
    // Panels whose two halves are separate panels bind only their own half.
    const bool cutOff = viewByPanelType && ((InRange(panelType, 76, 87) && slot >= keyCount / 2) ||
                                            (InRange(panelType, 88, 99) && slot < keyCount / 2));
    // Only listen and talk are cut off; a label on the other half stays bound. With 16 keys, type
    // 80 loses slots 8 and up, type 90 slots 0 to 7.
    if (cutOff)
        bound.listen = bound.talk = false;
    return bound;
}

std::string PrevKeysText(const std::string& numberText) { return "< " + numberText; }

std::string NextKeysText(const std::string& numberText) { return numberText + " >"; }

bool IsReservedKey(int slot, int last, int panelType, bool talkSide, bool viewByPanelType, int position,
                   int numCWWs)
{
    const int c = numCWWs;
    // The candidates are the last c slots of the range: with last 15 and c 2, slots 14 and 15. The
    // type rules below can only narrow this, and a count of zero or one above last reserves
    // nothing.
    if (c <= 0 || c > last || slot <= last - c)
        return false;
    const int t = panelType;
    if (viewByPanelType) {
        if (OneOf(t, {4, 5, 8, 17, 23, 24, 30, 33, 37, 56}))
            return false;
        if (OneOf(t, {6, 31, 35, 39, 41, 43}))
            return talkSide || slot == last;
        if (OneOf(t, {10, 12, 13, 15, 25, 26, 27, 28, 29, 49, 50, 57}))
            return slot == last;
        return slot == last && position == 0;
    }
    // Without the panel type view these types reserve every candidate, while the rest keep to one
    // slot.
    if (OneOf(t, {6, 39}))
        return true;
    if (t == 7)
        return slot == last;
    if (OneOf(t, {32, 36, 42, 44, 65, 69, 73, 77, 81, 85, 89, 93, 97}))
        return slot == kKeySlots - 1;
    return slot == kKeySlots - 1 && position == 0;
}

int ReservedKeyNameId(int panelType, bool headset)
{
    // The order of the tests matters only if a type is added to both lists; the first match names
    // the key.
    if (OneOf(panelType, {7, 32, 36, 40, 42, 44}))
        return headset ? KpStr::HeadsetKey : KpStr::SpeakerKey;
    if (OneOf(panelType, {29, 65, 67, 69, 71, 73, 75, 77, 81, 85, 89, 93, 97}))
        return KpStr::ModeKey;
    return KpStr::CwwKey;
}

int UpperReservedKeyNameId(int panelType, bool headset)
{
    if (InRange(panelType, 64, 99))
        return KpStr::ModeKey;
    return headset ? KpStr::HeadsetKey : KpStr::SpeakerKey;
}

bool IsKeyEditReadOnly(bool reserved, bool bound, int panelType, bool viewByPanelType, int shownLevel,
                       const KeyAssn& oneLevelLower)
{
    if (reserved || !bound || panelType == kTrunkPortPanelType)
        return true;
    if (viewByPanelType && InRange(panelType, 45, 48))
        return true;
    // Levels fill from the bottom: level 2 cannot be edited while level 1 is empty, which keeps
    // gaps out of a key's levels.
    return shownLevel > 0 && oneLevelLower.IsEmpty();
}

bool IsSecondTalkEditReadOnly(bool reserved, bool bound, int panelType, bool viewByPanelType,
                              const KeyAssn& firstTalkShown)
{
    // Unlike the rule for the first edit, this one takes the assignment shown beside it, not the
    // one below a shown level.
    if (reserved || !bound || panelType == kTrunkPortPanelType)
        return true;
    if (viewByPanelType && InRange(panelType, 45, 48))
        return true;
    // Nothing follows an empty key or an all-call on the first column.
    return firstTalkShown.IsEmpty() ||
           (firstTalkShown.assnClass == ItemKind::SpecialFunction && firstTalkShown.number == 2);
}

bool IsCompactKeyEditReadOnly(bool reserved, bool bound, int panelType, bool showsLabels, int shownLevel,
                              const KeyAssn& oneLevelLower)
{
    if (reserved || !bound || panelType == kTrunkPortPanelType)
        return true;
    // A label belongs to the key and not to a level, so an empty lower level does not block it.
    if (showsLabels)
        return false;
    return shownLevel > 0 && oneLevelLower.IsEmpty();
}

bool IsListenLampLit(const CMEROeditDoc& doc, int port, const KeyEditBinding& listenEdit, bool bound, int panelType,
                     bool viewByPanelType)
{
    // An edit can be bound and still have no lamp, such as slots 12 to 15 of type 18, so the bit
    // is checked too.
    if (!bound || listenEdit.stateBit < 0)
        return false;
    // Type 29 puts a talk side binding in its listen band, so its lamp set has to be forced to 0
    // instead of taken from the binding.
    const int set = viewByPanelType && panelType == 29 ? 0 : listenEdit.talk;
    return doc.IsKeypanelPanelBitSet(listenEdit.stateBit, port, set) != 0;
}

bool IsTalkLampLit(const CMEROeditDoc& doc, int port, const KeyEditBinding& talkEdit, bool bound)
{
    return bound && talkEdit.stateBit >= 0 && doc.IsKeypanelPanelBitSet(talkEdit.stateBit, port, talkEdit.talk) != 0;
}

bool IsKeyNumberMarked(const CMEROeditDoc& doc, int port, int setupPage, int key, int panelType,
                       bool viewByPanelType, int alphaSize)
{
    if (!viewByPanelType)
        return false;
    const KeyAssn listen = doc.GetPortKeyAssn(port, 0, setupPage, key, 0);
    const KeyAssn talk = doc.GetPortKeyAssn(port, 1, setupPage, key, 0);
    // On this type the mark shows that the key listens to something other than its talk
    // assignment.
    if (panelType == 29)
        return !listen.IsEmpty() && listen != talk;
    // The other marked types need a special function on the first listen level.
    if (!InRange(panelType, 64, 99) || listen.assnClass != ItemKind::SpecialFunction)
        return false;
    if (listen.IsEmpty() && talk.IsEmpty())
        return false;
    if (talk.assnClass == ItemKind::IFB) {
        // An IFB whose second talk level names the program feed.
        const KeyAssn second = doc.GetPortKeyAssn(port, 1, setupPage, key, 1);
        CSystemAlpha alpha;
        doc.GetItemAlpha(second.intercom, second.number, second.assnClass, 0, alpha);
        // The name is fitted to the alpha size before comparing, because the item's text is also
        // requested at that size. An IFB key followed by this name stays unmarked.
        if (alpha.GetText(alphaSize, 0) == FitToWidth("@PGM", alphaSize))
            return false;
    }
    return true;
}

bool KeyStateChangeMayMisbehave(int panelType)
{
    // The answer depends on the panel type alone, not on the port or the way it is viewed.
    return OneOf(panelType, {3, 4, 5, 10, 11, 12, 13, 14, 29});
}
