// The keypanel view's mouse work on its background: the rubber band that
// selects a block of key slots, and the status bar item while the mouse
// moves over the view. Child controls take their own mouse events, so these
// handlers see presses on the background only. The view does not scroll:
// view coordinates are client coordinates.

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include "keypanel/gui/KeyAssnEdit.h"
#include "keypanel/gui/KeypanelView.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ZunCheckBox.h"

namespace {

// The rectangle of a shown control of the view, in view coordinates.
bool Touches(const QWidget* control, const QWidget& view, const QRect& area)
{
    if (!control || !control->isVisible())
        return false;
    return QRect(control->mapTo(&view, QPoint(0, 0)), control->size()).intersects(area);
}

} // namespace

void CKeypanelView::mousePressEvent(QMouseEvent* event)
{
    CZunFormView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_dragPoint = event->position().toPoint();
    CAssnEdit::EndPickMode();
    SetGainsDisplay(false);
    ClearBlockSelection();
    // The press grabs the mouse until the button comes up.
    m_mouseDown = true;
}

void CKeypanelView::mouseMoveEvent(QMouseEvent* event)
{
    ShowStatusItemUnderMouse();
    const QPoint p = event->position().toPoint();
    if (m_mouseDown) {
        if (!StartsRubberBand(p.x() - m_dragPoint.x(), p.y() - m_dragPoint.y()))
            return; // a shaking hand is not a drag
        m_rubberBandActive = true;
        m_dragStart = m_dragPoint;
    }
    if (m_rubberBandActive) {
        const QRect area = QRect(m_dragStart, p).normalized();
        if (!m_rubberBand)
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
        if (m_mouseDown) {
            m_mouseDown = false;
        } else {
            SelectBlockUnder(area);
        }
        m_rubberBand->setGeometry(area);
        m_rubberBand->show();
    }
    m_dragPoint = p;
    CZunFormView::mouseMoveEvent(event);
}

void CKeypanelView::mouseReleaseEvent(QMouseEvent* event)
{
    CZunFormView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_dragPoint = event->position().toPoint();
    EndRubberBand();
}

void CKeypanelView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu takes the mouse: a drag under way ends first.
    EndRubberBand();
    CZunFormView::contextMenuEvent(event);
}

void CKeypanelView::EndRubberBand()
{
    if (m_rubberBandActive && m_rubberBand)
        m_rubberBand->hide();
    m_mouseDown = false;
    m_rubberBandActive = false;
}

void CKeypanelView::ClearBlockSelection()
{
    EndRubberBand();
    // A block a paste left selected goes too: it has no highlight, but Cut
    // and Copy would still take its keys on whatever port is shown next.
    m_keyBlock.active = false;
    if (!m_block.active)
        return;
    m_block.active = false;
    for (int slot = 0; slot < kKeySlots; ++slot)
        SetSlotBlockLook(slot, false, false);
    m_blockBands = {};
}

void CKeypanelView::SelectBlockUnder(const QRect& area)
{
    std::array<SlotBlockHit, kKeySlots> hits{};
    const bool normal = m_form != kForm32Key;
    for (int s = 0; s < kKeySlots; ++s) {
        const Slot& slot = m_slots[size_t(s)];
        SlotBlockHit& hit = hits[size_t(s)];
        if (slot.listenEdit && slot.listenEdit->isVisible()) {
            hit.listen = Touches(slot.listenLatch, *this, area) || Touches(slot.listenRestrict, *this, area) ||
                         Touches(slot.listenEdit, *this, area);
            hit.listenPage = slot.listenEdit->setupPage;
        }
        if (slot.talkEdit && slot.talkEdit->isVisible()) {
            hit.talk = Touches(slot.talkLatch, *this, area) || Touches(slot.talkRestrict, *this, area) ||
                       Touches(slot.talkEdit, *this, area);
            hit.talkPage = slot.talkEdit->setupPage;
        }
        if (normal)
            hit.talk = hit.talk || Touches(slot.talkEdit2, *this, area) || Touches(slot.labelEdit, *this, area);
    }
    std::array<SlotBlockBands, kKeySlots> bands{};
    m_block = SelectKeyBlock(hits, !normal, bands);
    m_keyBlock = KeyBlockInfo::FromSelection(m_block);
    bool changed = false;
    for (int s = 0; s < kKeySlots; ++s) {
        const SlotBlockBands& now = bands[size_t(s)];
        const SlotBlockBands& before = m_blockBands[size_t(s)];
        if (now.listen != before.listen || now.talk != before.talk) {
            SetSlotBlockLook(s, now.listen, now.talk);
            changed = true;
        }
    }
    m_blockBands = bands;
    if (changed)
        repaint();
}

void CKeypanelView::SetSlotBlockLook(int s, bool listenSide, bool talkSide)
{
    const Slot& slot = m_slots[size_t(s)];
    for (CZunCheckBox* box : {slot.listenLatch, slot.listenRestrict})
        if (box)
            box->SetHighlighted(listenSide);
    if (slot.listenEdit)
        slot.listenEdit->SetSelected(listenSide);
    for (CZunCheckBox* box : {slot.talkLatch, slot.talkRestrict})
        if (box)
            box->SetHighlighted(talkSide);
    for (CKeyAssnEdit* edit : {slot.talkEdit, slot.talkEdit2, slot.labelEdit})
        if (edit)
            edit->SetSelected(talkSide);
}

void CKeypanelView::ShowStatusItemUnderMouse()
{
    const CKeyAssnEdit* edit = FocusedKeyEdit();
    if (edit && !edit->labelMode)
        CurrentListViewFrame().ShowItemStatus(edit->Assignment());
    else
        CurrentListViewFrame().ShowItemStatus(KeyAssn::NoItem());
}
