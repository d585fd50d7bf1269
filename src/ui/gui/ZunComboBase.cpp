/*
 * Turns the popup's opening and closing and the user's choice into an ordered set of signals, and
 * draws entries in one place. showPopup commits the owner's edit and emits dropDown; hidePopup
 * queues FinishCloseUp, so that a choice still on its way can call NoteChoice first. m_closing
 * marks that wait and m_chosen its result. The list's delegate and, by default, the closed field
 * draw through DrawItemContent.
 */
#include "ui/gui/ZunComboBase.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "platform/WindowMessages.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

namespace {

// Draws the list's entries through the combo, each one entry high.
class ComboItemDelegate : public QStyledItemDelegate {
public:
    explicit ComboItemDelegate(CZunComboBase* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        m_combo->DrawItemContent(*painter, option.rect, index.row(), selected);
        if (option.state & QStyle::State_HasFocus)
            m_combo->DrawFocus(*painter, option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_combo->EntryHeight());
        return size;
    }

private:
    CZunComboBase* m_combo;
};

} // namespace

// The probe gives the style's share: if the edit field measures 970 of the 1000, frame and arrow
// take 30, and with the inset of 2 on both sides and a widest text of 80 the answer is 114. An
// empty list counts as text of width 0.
int CZunComboBase::WidthForEntries() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
    // The style's frame and arrow around the field, measured on a wide probe.
    constexpr int kProbeWidth = 1000;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, kProbeWidth, height());
    const int field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    return kProbeWidth - field + 2 * kFieldInset + widest;
}

CZunComboBase::CZunComboBase(QWidget* parent, int controlId) : QComboBox(parent)
{
    SetControlId(this, controlId);
    setItemDelegate(new ComboItemDelegate(this));
    connect(this, &QComboBox::editTextChanged, this, [this] {
        CommitOwner();
        emit editUpdate(ControlId());
    });
}

int CZunComboBase::ControlId() const { return ControlIdOf(this); }

void CZunComboBase::CommitOwner() { SendToWidget(ControlParent(this), Msg::CommitEdit, 0, 0); }

void CZunComboBase::showPopup()
{
    CommitOwner();
    emit dropDown(ControlId());
    // Reopening before the queued FinishCloseUp has run clears the wait, and that call then
    // returns without a signal.
    m_closing = false;
    m_chosen = false;
    QComboBox::showPopup();
}

void CZunComboBase::hidePopup()
{
    // Read before the base call hides the list: Qt also calls hidePopup when no list is open, and
    // such a call must not report a close-up.
    const bool wasOpen = view()->isVisible();
    QComboBox::hidePopup();
    if (!wasOpen || m_closing)
        return;
    // A click in the list closes it before the choice is reported: the
    // close-up follows once the choice (if any) has been told.
    m_closing = true;
    QMetaObject::invokeMethod(this, &CZunComboBase::FinishCloseUp, Qt::QueuedConnection);
}

void CZunComboBase::FinishCloseUp()
{
    if (!m_closing)
        return;
    m_closing = false;
    // The choice is settled first, so slots for selEndCancel and closeUp already see the final
    // entry.
    SettleChoice();
    if (!m_chosen)
        emit selEndCancel(ControlId());
    emit closeUp(ControlId());
}

bool CZunComboBase::OpenOnArrowKey(QKeyEvent* event)
{
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    // Alt with an arrow is left to Qt's own handling.
    if (view()->isVisible() || !m_extendedUI || !arrow || (event->modifiers() & Qt::AltModifier))
        return false;
    showPopup();
    event->accept();
    return true;
}

void CZunComboBase::focusInEvent(QFocusEvent* event)
{
    if (CommitsOnFocusIn(*event))
        CommitOwner();
    QComboBox::focusInEvent(event);
}

void CZunComboBase::DrawFocus(QPainter& painter, const QRect& rect) const
{
    painter.save();
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void CZunComboBase::PaintClosedField()
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Without text and icon the style draws just the frame and arrow; DrawField then paints the
    // entry over the field.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const bool selected = hasFocus() && !view()->isVisible();
    DrawField(painter, field, selected);
    if (selected)
        DrawFocus(painter, field);
}
