/*
 * Adds item values, owner-chosen colours and dialog keys to the shared combo. A user's choice
 * arrives by QComboBox::activated, is noted for the close-up and then goes to OnSelEndOk, which
 * emits selEndOk. keyPressEvent sends Enter and Escape on a closed list to the property page or
 * dialog that holds the combo. List entries and the enabled closed field share DrawItemContent,
 * which fills the background and leaves the text to DrawItemText.
 */
#include "ui/gui/ZunComboBox.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>

#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPropertyPage.h"

CZunComboBox::CZunComboBox(QWidget* parent, int controlId) : CZunComboBase(parent, controlId)
{
    m_pickOrder = CurrentPreferences().alphas.AlphaSortMode;
    // activated follows a user's choice, not setCurrentIndex, so the owner's own selections raise
    // no selEndOk. NoteChoice comes first to keep FinishCloseUp from reporting a cancel.
    connect(this, &QComboBox::activated, this, [this](int index) {
        NoteChoice();
        OnSelEndOk(index);
    });
}

int CZunComboBox::AddItem(const QString& text, int value)
{
    addItem(text, value);
    return count() - 1;
}

int CZunComboBox::ItemValue(int index) const { return itemData(index).toInt(); }

// An answer of 0 can mean that the first item matched, that nothing matched or that the combo is
// empty; a caller that must tell these apart has to check ItemValue(0) and count().
int CZunComboBox::FindItemByData(int value) const
{
    for (int i = 0; i < count(); ++i)
        if (ItemValue(i) == value)
            return i;
    return 0;
}

// A search for 0x0203 finds an item of value 0x0103, since both end in 03.
int CZunComboBox::FindItemByLowByte(int value) const
{
    for (int i = 0; i < count(); ++i)
        if ((ItemValue(i) & 0xFF) == (value & 0xFF))
            return i;
    return 0;
}

bool CZunComboBox::SetOwnerFlag(int value)
{
    if (m_ownerFlag == value)
        return false;
    m_ownerFlag = value;
    return true;
}

void CZunComboBox::SetColorFlags(int flags)
{
    m_colorFlags = flags;
    update();
    // The popup list is a widget of its own, which the combo's update() does not repaint.
    view()->viewport()->update();
}

void CZunComboBox::OnSelEndOk(int) { emit selEndOk(ControlId()); }

void CZunComboBox::keyPressEvent(QKeyEvent* event)
{
    QWidget* parent = ControlParent(this);
    const bool open = view()->isVisible();
    // An open list keeps Qt's own key handling, so that Enter and Escape act on the list and not
    // on the dialog around it.
    if (!parent || open) {
        QComboBox::keyPressEvent(event);
        return;
    }
    const bool page = qobject_cast<CZunPropertyPage*>(parent) != nullptr;
    auto* dialog = page ? nullptr : qobject_cast<QDialog*>(parent);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (page)
            PostToWidget(parent, CtlMsg::FieldEnter, uintptr_t(ControlId()), 0);
        else if (dialog)
            dialog->accept();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (page)
            PostToWidget(parent, CtlMsg::FieldEscape, uintptr_t(ControlId()), 0);
        else if (dialog)
            dialog->reject();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (OpenOnArrowKey(event))
            return;
        break;
    default: break;
    }
    QComboBox::keyPressEvent(event);
}

void CZunComboBox::DrawItemContent(QPainter& painter, const QRect& rect, int index, bool selected) const
{
    const SystemColors system = CurrentSystemColors();
    ColorPair c = ComboItemColors(m_colorFlags & ComboColor::Highlight, selected, system);
    if (!selected && IsViewOrServerState())
        c.background = ComboFieldColors(true, system).background;
    painter.fillRect(rect, ToQColor(c.background));
    painter.save();
    painter.setPen(ToQColor(c.text));
    DrawItemText(painter, rect, index >= 0 ? itemText(index) : QString(), selected);
    painter.restore();
}

void CZunComboBox::DrawItemText(QPainter& painter, const QRect& rect, const QString& text, bool selected) const
{
    // These colour flags alter the text but not the fill, which DrawItemContent has already drawn
    // from the Highlight flag and the selection. The pen and font set here last until the caller's
    // restore().
    if (m_colorFlags & (ComboColor::Green | ComboColor::Red | ComboColor::Purple))
        painter.setPen(ToQColor(ComboItemColors(m_colorFlags, selected, CurrentSystemColors()).text));
    painter.setFont(font());
    painter.drawText(rect.adjusted(kFieldInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void CZunComboBox::paintEvent(QPaintEvent*)
{
    const bool view = IsViewOrServerState();
    if (isEditable()) {
        // The edit shows the text; it takes the VIEW tint.
        if (QLineEdit* edit = lineEdit()) {
            QPalette pal = edit->palette();
            const QColor base = ToQColor(ComboFieldColors(view, CurrentSystemColors()).background);
            // setPalette makes the edit repaint, so it is called just when the tint really
            // changes, not on every paint.
            if (pal.color(QPalette::Base) != base) {
                pal.setColor(QPalette::Base, base);
                edit->setPalette(pal);
            }
        }
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        return;
    }
    PaintClosedField();
}

void CZunComboBox::DrawField(QPainter& painter, const QRect& field, bool selected) const
{
    if (isEnabled())
        DrawItemContent(painter, field, currentIndex(), selected);
    else
        painter.drawText(field.adjusted(kFieldInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
}
