// Dragged keys and labels dropped on the keypanel view. Drag data comes
// from any program that offers our format: its signature must be this
// profile's, its block exactly its size, and its assignment a valid one
// before any key edit is asked to take it.

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Rights.h"
#include "keypanel/InsertDropRules.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "keypanel/KeypanelStrings.h"
#include "shell/ClipboardFormats.h"
#include "ui/AppState.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ZunFormView.h"

namespace {

constexpr uint32_t kEffectCopy = 1;
constexpr uint32_t kEffectMove = 2;
// The high bit marks a drop on another key of the same talk level, which
// then brings the source key's higher levels along.
constexpr uint32_t kEffectSameLevel = 0x80000000u;
constexpr uint32_t kEffectLink = 4;
// On an insert drop the high bit makes it a copy (Ctrl held).
constexpr uint32_t kEffectInsertCopy = 0x80000000u;
constexpr const char* kBlankLabel = "        ";

// The action Qt carries back to the drag's source. An insert drop has moved
// or copied every key itself, so it goes back as the link action and the
// source edit never empties itself over the key the insert shifted there.
Qt::DropAction DropActionOf(uint32_t effect)
{
    if (effect & kEffectLink)
        return Qt::LinkAction;
    return (effect & kEffectCopy) ? Qt::CopyAction : Qt::MoveAction;
}

// One key of the shown port whole: every level, its four bits, its label.
struct WholeKey {
    std::vector<KeyAssn> talk, listen;
    bool talkRestrict = false, talkLatch = false, listenRestrict = false, listenLatch = false;
    std::string label; // blank: none
};

WholeKey ReadKey(const CMEROeditDoc& doc, int port, int page, int key)
{
    const CIntercom& icom = CIntercom::Current();
    WholeKey k;
    for (int level = 0; level < icom.talkLevels; ++level)
        k.talk.push_back(doc.GetPortKeyAssn(port, 1, page, key, level));
    for (int level = 0; level < icom.listenLevels; ++level)
        k.listen.push_back(doc.GetPortKeyAssn(port, 0, page, key, level));
    k.talkRestrict = doc.IsKeyRestricted(port, page, key, 1);
    k.talkLatch = doc.IsKeyLatchDisabled(port, page, key, 1);
    k.listenRestrict = doc.IsKeyRestricted(port, page, key, 0);
    k.listenLatch = doc.IsKeyLatchDisabled(port, page, key, 0);
    if (!doc.GetPortKeyLabelText(port, k.label, page, key))
        k.label = kBlankLabel;
    return k;
}

bool Holds(const char* right)
{
    const UserRights& rights = CurrentRights();
    return !rights.IsEnabled() || rights.IsRightHeld(right);
}

// Writes a whole key as user edits. The document's setters check no rights,
// so the assignments of a side are written only with that side's assign
// right and the label only with the label or talk-assign right (and only
// while the port has labels); the four bits go along as they are.
void WriteKey(CMEROeditDoc& doc, int port, int page, int key, const WholeKey& k)
{
    if (Holds("KP.Talk.Assigns"))
        for (size_t level = 0; level < k.talk.size(); ++level)
            doc.SetKeyAssignment(key, 1, k.talk[level], port, page, int(level), 1);
    if (Holds("KP.Listen.Assigns"))
        for (size_t level = 0; level < k.listen.size(); ++level)
            doc.SetKeyAssignment(key, 1, k.listen[level], port, page, int(level), 0);
    doc.SetKeyRestrict(port, 1, page, 1, key, k.talkRestrict);
    doc.SetKeyLatchDisable(port, 1, page, 1, key, k.talkLatch);
    doc.SetKeyRestrict(port, 0, page, 1, key, k.listenRestrict);
    doc.SetKeyLatchDisable(port, 0, page, 1, key, k.listenLatch);
    if (doc.IsKeyLabelEnabled(port) && (Holds("KP.Key.Labels") || Holds("KP.Talk.Assigns")))
        doc.SetPortKeyLabel(1, k.label, port, 0, page, key);
}

WholeKey EmptyKey()
{
    const CIntercom& icom = CIntercom::Current();
    WholeKey k;
    k.talk.assign(size_t(icom.talkLevels), KeyAssn::Empty());
    k.listen.assign(size_t(icom.listenLevels), KeyAssn::Empty());
    k.label = kBlankLabel;
    return k;
}

// A key an insert may end on: no label, nothing on its first talk level,
// and nothing or a special function on its first listen level.
bool IsFreeKey(const WholeKey& k)
{
    return k.label == kBlankLabel && (k.talk.empty() || k.talk[0].IsEmpty()) &&
           (k.listen.empty() || k.listen[0].IsEmpty() || k.listen[0].assnClass == ItemKind::SpecialFunction);
}

// The drag block of the data, when it is ours and of this profile.
bool ReadDragBlock(const QMimeData& mime, KeyDragData& out)
{
    const QString type = ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Drag-Drop"));
    if (!mime.hasFormat(type))
        return false;
    const QByteArray bytes = mime.data(type);
    const std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    return ReadProfileDragBlock(block, out);
}

bool IsTalkKey(const CKeyAssnEdit& edit) { return edit.talk && !edit.labelMode; }

} // namespace

const CKeyAssnEdit* CKeypanelView::OwnKeyEdit(const QObject* object) const
{
    const auto* edit = qobject_cast<const CKeyAssnEdit*>(object);
    return edit && edit->parentWidget() == this ? edit : nullptr;
}

void CKeypanelView::CompleteDragBlock(const CKeyAssnEdit* edit, std::array<uint8_t, kKeyDragDataSize>* block) const
{
    KeyDragData data;
    if (!edit || !block || !DecodeKeyDragData(*block, data))
        return;
    const CIntercom& icom = CIntercom::Current();
    const int page = edit->setupPage, key = edit->key;
    data.wholeKey = 1;
    for (int level = 0; level < std::min<int>(icom.talkLevels, KeyDragData::kTalkLevels); ++level)
        data.talkLevels[size_t(level)] = m_doc.GetPortKeyAssn(m_port, 1, page, key, level);
    for (int level = 0; level < std::min<int>(icom.listenLevels, KeyDragData::kListenLevels); ++level)
        data.listenLevels[size_t(level)] = m_doc.GetPortKeyAssn(m_port, 0, page, key, level);
    data.talkRestrict = m_doc.IsKeyRestricted(m_port, page, key, 1) ? 1 : 0;
    data.talkLatchDisable = m_doc.IsKeyLatchDisabled(m_port, page, key, 1) ? 1 : 0;
    data.listenRestrict = m_doc.IsKeyRestricted(m_port, page, key, 0) ? 1 : 0;
    data.listenLatchDisable = m_doc.IsKeyLatchDisabled(m_port, page, key, 0) ? 1 : 0;
    data.keyIndex = uint32_t(key);
    data.setupPage = uint32_t(page);
    data.label.clear();
    if (m_doc.IsKeyLabelEnabled(m_port) && m_doc.GetPortKeyLabelText(m_port, data.label, page, key))
        data.label.resize(std::min(data.label.size(), KeyDragData::kLabelLength));
    else
        data.label.clear();
    *block = EncodeKeyDragData(data);
}

uint32_t CKeypanelView::DragOverEffect(const QMimeData& mime, const QObject* source, const QPoint& point,
                                       Qt::KeyboardModifiers modifiers) const
{
    KeyDragData data;
    if (!ReadDragBlock(mime, data))
        return 0;
    const CKeyAssnEdit* target = KeyEditFromPoint(point);
    if (!target || bool(data.isLabel) != target->labelMode || IsViewOrServerState() || IsPortRestricted())
        return 0;
    const bool allowed = target->labelMode ? Holds("KP.Key.Labels") || Holds("KP.Talk.Assigns")
                         : target->talk    ? Holds("KP.Talk.Assigns")
                                           : Holds("KP.Listen.Assigns");
    if (!allowed)
        return 0;
    // Shift inserts to the right, Alt to the left, shifting the row's keys
    // aside; Ctrl makes either a copy. The second talk row and the labels
    // take no insert.
    if (modifiers & (Qt::ShiftModifier | Qt::AltModifier)) {
        const int band = FindKeyColumn(target);
        if (band == 2 || band == 3)
            return 0;
        const uint32_t insert = (modifiers & Qt::ControlModifier) ? kEffectInsertCopy : 0;
        return ((modifiers & Qt::ShiftModifier) ? kEffectLink | kEffectMove : kEffectLink | kEffectCopy) | insert;
    }
    const uint32_t plain = (modifiers & Qt::ControlModifier) ? kEffectCopy : kEffectMove;
    const CKeyAssnEdit* from = OwnKeyEdit(source);
    if (from && IsTalkKey(*from) && IsTalkKey(*target)) {
        const bool sameKey = from->setupPage == target->setupPage && from->key == target->key;
        if (sameKey && target->level > from->level)
            return 0;
        if (!sameKey && target->level == from->level && target->level != CIntercom::Current().talkLevels - 1)
            return kEffectSameLevel | plain;
    }
    return plain;
}

bool CKeypanelView::DropData(const QMimeData& mime, const QObject* source, const QPoint& point, uint32_t effect)
{
    KeyDragData data;
    CKeyAssnEdit* target = KeyEditFromPoint(point);
    if (!target || !ReadDragBlock(mime, data) || !(effect & (kEffectCopy | kEffectMove)) || IsViewOrServerState() ||
        IsPortRestricted())
        return false;
    CItemSpec spec;
    spec.kind = ItemKind::Keypanel;
    spec.number = m_port;
    auto undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
    if (effect & kEffectLink) {
        if (!InsertDrop(target, data, OwnKeyEdit(source), effect))
            return false;
        CurrentListViewFrame().PushUndoRecord(std::move(undo));
        RefreshKeyRows(false);
        ShowPortChangedMark();
        return true;
    }
    if (target->labelMode) {
        std::string label = data.label.empty() ? kBlankLabel : data.label;
        m_doc.SetPortKeyLabel(1, label, m_port, 0, target->setupPage, target->key);
    } else if (!target->ApplyAssignment(data.assignment)) {
        return false;
    }
    const CKeyAssnEdit* from = OwnKeyEdit(source);
    if (from && IsTalkKey(*from) && IsTalkKey(*target) && from->level == target->level) {
        // The key's higher levels go with it; from the first level its label too.
        const CIntercom& icom = CIntercom::Current();
        for (int level = from->level + 1; level < icom.talkLevels; ++level)
            m_doc.SetKeyAssignment(target->key, 1, m_doc.GetPortKeyAssn(m_port, 1, from->setupPage, from->key, level),
                                   m_port, target->setupPage, level, 1);
        if (from->level == 0 && m_doc.IsKeyLabelEnabled(m_port)) {
            std::string label;
            if (!m_doc.GetPortKeyLabelText(m_port, label, from->setupPage, from->key))
                label = kBlankLabel;
            m_doc.SetPortKeyLabel(1, label, m_port, 0, target->setupPage, target->key);
        }
    }
    // A key moved onto itself keeps what it holds when its drag ends.
    target->dropReceived = true;
    CurrentListViewFrame().PushUndoRecord(std::move(undo));
    RefreshKeyRows(false);
    ShowPortChangedMark();
    return true;
}

bool CKeypanelView::InsertDrop(CKeyAssnEdit* target, const KeyDragData& data, const CKeyAssnEdit* from,
                               uint32_t effect)
{
    // The target must take the assignment; the test leaves no change.
    CItemSpec spec;
    spec.kind = ItemKind::Keypanel;
    spec.number = m_port;
    const CUndoObject before(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
    if (!target->ApplyAssignment(data.assignment))
        return false;
    before.Restore(m_doc, nullptr, 0);

    const int band = FindKeyColumn(target);
    int position = -1, firstVisible = -1;
    for (int s = 0; s < kKeySlots; ++s) {
        const CKeyAssnEdit* edit = Edit(band, s);
        if (edit == target)
            position = s;
        if (firstVisible < 0 && edit && !edit->isHidden())
            firstVisible = s;
    }
    if (band < 0 || position < 0)
        return false;
    const bool right = (effect & kEffectMove) != 0;
    const bool move = (effect & kEffectInsertCopy) == 0;
    const int step = right ? 1 : -1;
    // The target itself is always in the range.
    const int rangeEnd = InsertRangeEnd(m_viewByPanelType, right, m_keyCount, m_keyOffset, std::max(firstVisible, 0));
    const int end = right ? std::max(rangeEnd, position + 1) : std::min(rangeEnd, position - 1);
    // The key at a position: the row's edit (none when it takes no key),
    // or past the row the keys that follow on the neighbouring pages.
    const auto keyAt = [&](int s) -> std::optional<PageKey> {
        const bool inRow = s >= 0 && s < kKeySlots;
        const CKeyAssnEdit* edit = Edit(band, inRow ? s : (s < 0 ? 0 : kKeySlots - 1));
        if (!edit || edit->setupPage == CKeypanel::kNoPage)
            return std::nullopt;
        if (!inRow)
            return StepKey({edit->setupPage, edit->key}, s < 0 ? s : s - (kKeySlots - 1),
                           CIntercom::Current().pagesPerPort);
        if (!edit->isEnabled() || edit->isHidden() || edit->isReadOnly())
            return std::nullopt;
        return PageKey{edit->setupPage, edit->key};
    };
    // The source key counts only when the drag began on this view's row and
    // names a page and key (a foreign insert move acts as a copy).
    const bool sourceHere = move && from && data.wholeKey && data.keyIndex < uint32_t(kKeySlots);
    bool sourceReached = false;
    bool full = true;
    int stop = end;
    for (int s = position; s != end; s += step) {
        const std::optional<PageKey> at = keyAt(s);
        if (!at) {
            stop = s;
            break;
        }
        const WholeKey key = ReadKey(m_doc, m_port, at->page, at->key);
        for (const KeyAssn& assn : key.talk)
            if (!assn.IsEmpty() && CurrentRights().IsAssignmentRestricted(assn, false)) {
                CurrentPrompt().Ask(KeypanelString(KpStr::InsertRestricted), KeypanelString(KpStr::ErrorCaption),
                                    PromptButtons::Ok, PromptIcon::Warning);
                return false;
            }
        if (sourceHere && at->page == int(data.setupPage) && at->key == int(data.keyIndex)) {
            WriteKey(m_doc, m_port, at->page, at->key, EmptyKey());
            sourceReached = true;
            full = false;
            stop = s;
            break;
        }
        if (IsFreeKey(key)) {
            full = false;
            stop = s;
            break;
        }
    }
    if (full) {
        if (CurrentPrompt().Ask(KeypanelString(right ? KpStr::ShiftRightLoses : KpStr::ShiftLeftLoses),
                                KeypanelString(KpStr::WarningCaption), PromptButtons::YesNo,
                                PromptIcon::Warning) != AnswerYes)
            return false;
        stop -= step;
    }
    for (int s = stop; s != position; s -= step) {
        const std::optional<PageKey> to = keyAt(s), next = keyAt(s - step);
        if (to && next)
            WriteKey(m_doc, m_port, to->page, to->key, ReadKey(m_doc, m_port, next->page, next->key));
    }
    if (sourceHere && !sourceReached)
        WriteKey(m_doc, m_port, int(data.setupPage), int(data.keyIndex), EmptyKey());
    WriteKey(m_doc, m_port, target->setupPage, target->key, EmptyKey());
    target->ApplyAssignment(data.assignment);
    if (data.wholeKey) {
        WholeKey k = EmptyKey();
        for (size_t level = 0; level < k.talk.size() && level < data.talkLevels.size(); ++level)
            k.talk[level] = data.talkLevels[level];
        for (size_t level = 0; level < k.listen.size() && level < data.listenLevels.size(); ++level)
            k.listen[level] = data.listenLevels[level];
        k.talkRestrict = data.talkRestrict, k.talkLatch = data.talkLatchDisable;
        k.listenRestrict = data.listenRestrict, k.listenLatch = data.listenLatchDisable;
        if (!data.label.empty())
            k.label = data.label;
        WriteKey(m_doc, m_port, target->setupPage, target->key, k);
    }
    return true;
}

void CKeypanelView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CKeypanelView::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropEffect = DragOverEffect(*event->mimeData(), CAssnEdit::DraggingEdit(), event->position().toPoint(),
                                  event->modifiers());
    if (m_dropEffect == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(DropActionOf(m_dropEffect));
    event->accept();
    // The source shows the cursor of the effect offered (an insert's too).
    if (CAssnEdit* source = CAssnEdit::DraggingEdit())
        source->GiveFeedback(m_dropEffect & (kEffectCopy | kEffectMove | kEffectLink));
}

void CKeypanelView::dropEvent(QDropEvent* event)
{
    if (DropData(*event->mimeData(), CAssnEdit::DraggingEdit(), event->position().toPoint(), m_dropEffect)) {
        event->setDropAction(DropActionOf(m_dropEffect));
        event->accept();
    } else {
        event->ignore();
    }
}
