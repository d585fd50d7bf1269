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

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Rights.h"
#include "keypanel/KeyDragData.h"
#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "shell/ClipboardFormats.h"
#include "ui/ListViewFrame.h"
#include "ui/UndoObject.h"
#include "ui/gui/ZunFormView.h"

namespace {

constexpr uint32_t kEffectCopy = 1;
constexpr uint32_t kEffectMove = 2;
// The high bit marks a drop on another key of the same talk level, which
// then brings the source key's higher levels along.
constexpr uint32_t kEffectSameLevel = 0x80000000u;
constexpr const char* kBlankLabel = "        ";

bool Holds(const char* right)
{
    const UserRights& rights = CurrentRights();
    return !rights.IsEnabled() || rights.IsRightHeld(right);
}

// The drag block of the data, when it is ours and of this profile.
bool ReadDragBlock(const QMimeData& mime, KeyDragData& out)
{
    const QString type = ClipboardFormatMimeType(RegisterClipboardFormats().IdOf("Intercom Drag-Drop"));
    if (!mime.hasFormat(type))
        return false;
    const QByteArray bytes = mime.data(type);
    const std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    if (!DecodeKeyDragData(block, out) || out.signature != CurrentIntercomKey())
        return false;
    // A label drag carries the label; any other a valid assignment.
    return out.isLabel || out.assignment.IsEmpty() || out.assignment.IsValid(CIntercom::Current());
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
    if (!target || bool(data.isLabel) != target->labelMode || IsPortRestricted())
        return 0;
    const bool allowed = target->labelMode ? Holds("KP.Key.Labels") || Holds("KP.Talk.Assigns")
                         : target->talk    ? Holds("KP.Talk.Assigns")
                                           : Holds("KP.Listen.Assigns");
    if (!allowed)
        return 0;
    // Drops that shift the neighbouring keys aside are not offered.
    if (modifiers & (Qt::ShiftModifier | Qt::AltModifier))
        return 0;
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
    if (!target || !ReadDragBlock(mime, data) || !(effect & (kEffectCopy | kEffectMove)))
        return false;
    CItemSpec spec;
    spec.kind = ItemKind::Keypanel;
    spec.number = m_port;
    auto undo = std::make_unique<CUndoObject>(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame());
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

void CKeypanelView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CKeypanelView::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropEffect = DragOverEffect(*event->mimeData(), event->source(), event->position().toPoint(),
                                  event->modifiers());
    if (m_dropEffect == 0) {
        event->ignore();
        return;
    }
    event->setDropAction((m_dropEffect & kEffectCopy) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void CKeypanelView::dropEvent(QDropEvent* event)
{
    if (DropData(*event->mimeData(), event->source(), event->position().toPoint(), m_dropEffect)) {
        event->setDropAction((m_dropEffect & kEffectCopy) ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
