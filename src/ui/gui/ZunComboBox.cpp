#include "ui/gui/ZunComboBox.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPropertyPage.h"

namespace {

// Draws the list's items through the combo, one text line high.
class ComboItemDelegate : public QStyledItemDelegate {
public:
    explicit ComboItemDelegate(CZunComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}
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
        size.setHeight(m_combo->fontMetrics().height());
        return size;
    }

private:
    CZunComboBox* m_combo;
};

} // namespace

CZunComboBox::CZunComboBox(QWidget* parent, int controlId) : QComboBox(parent)
{
    SetControlId(this, controlId);
    m_pickOrder = CurrentPreferences().alphas.AlphaSortMode;
    setItemDelegate(new ComboItemDelegate(this));
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_closing)
            m_chosen = true;
        OnSelEndOk(index);
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        CommitOwner();
        emit editUpdate(ControlId());
    });
}

int CZunComboBox::ControlId() const { return ControlIdOf(this); }

void CZunComboBox::CommitOwner() { SendToWidget(ControlParent(this), Msg::CommitEdit, 0, 0); }

int CZunComboBox::AddItem(const QString& text, int value)
{
    addItem(text, value);
    return count() - 1;
}

int CZunComboBox::ItemValue(int index) const { return itemData(index).toInt(); }

int CZunComboBox::FindItemByData(int value) const
{
    for (int i = 0; i < count(); ++i)
        if (ItemValue(i) == value)
            return i;
    return 0;
}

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
    view()->viewport()->update();
}

void CZunComboBox::OnSelEndOk(int) { emit selEndOk(ControlId()); }

void CZunComboBox::showPopup()
{
    CommitOwner();
    emit dropDown(ControlId());
    m_closing = false;
    m_chosen = false;
    QComboBox::showPopup();
}

void CZunComboBox::hidePopup()
{
    const bool wasOpen = view()->isVisible();
    QComboBox::hidePopup();
    if (!wasOpen || m_closing)
        return;
    // A click in the list closes it before the choice is reported: the
    // close-up follows once the choice (if any) has been told.
    m_closing = true;
    QMetaObject::invokeMethod(this, &CZunComboBox::FinishCloseUp, Qt::QueuedConnection);
}

void CZunComboBox::FinishCloseUp()
{
    if (!m_closing)
        return;
    m_closing = false;
    if (!m_chosen)
        emit selEndCancel(ControlId());
    emit closeUp(ControlId());
}

void CZunComboBox::keyPressEvent(QKeyEvent* event)
{
    QWidget* parent = ControlParent(this);
    const bool open = view()->isVisible();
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
        if (m_extendedUI && !(event->modifiers() & Qt::AltModifier)) {
            showPopup();
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QComboBox::keyPressEvent(event);
}

void CZunComboBox::focusInEvent(QFocusEvent* event)
{
    CommitOwner();
    QComboBox::focusInEvent(event);
}

void CZunComboBox::DrawFocus(QPainter& painter, const QRect& rect) const
{
    painter.save();
    QPen pen(palette().color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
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
    if (m_colorFlags & (ComboColor::Green | ComboColor::Red | ComboColor::Purple))
        painter.setPen(ToQColor(ComboItemColors(m_colorFlags, selected, CurrentSystemColors()).text));
    painter.setFont(font());
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void CZunComboBox::paintEvent(QPaintEvent*)
{
    const bool view = IsViewOrServerState();
    if (isEditable()) {
        // The edit shows the text; it takes the VIEW tint.
        if (QLineEdit* edit = lineEdit()) {
            QPalette pal = edit->palette();
            const QColor base = ToQColor(ComboFieldColors(view, CurrentSystemColors()).background);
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
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const bool selected = hasFocus() && !this->view()->isVisible();
    if (isEnabled())
        DrawItemContent(painter, field, currentIndex(), selected);
    else
        painter.drawText(field.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
    if (selected)
        DrawFocus(painter, field);
}
