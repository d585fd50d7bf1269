/*
 * Edits an IPv4 address as four short number fields in one frame. A typed key passes through
 * eventFilter first, which beeps at characters that are not digits and turns a dot or space into a
 * step to the next field. The changed text then reaches the textEdited handler, which caps the
 * value and steps on when three digits are in. SetAddress and GetAddress convert between the
 * fields and one 32-bit number. The state flags in m_look are set through Store, and ApplyColors
 * turns them into the palette.
 */
#include "ui/gui/ZunIPAddressCtrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "ui/AppState.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"

CZunIPAddressCtrl::CZunIPAddressCtrl(QWidget* parent, int controlId) : QFrame(parent)
{
    SetControlId(this, controlId);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    const int digitWidth = fontMetrics().horizontalAdvance(QStringLiteral("000")) + 6;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setTextFormat(Qt::PlainText);
            layout->addWidget(dot);
        }
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(digitWidth);
        field->installEventFilter(this);
        // textEdited comes from the user's editing and not from setText, so the correction here
        // does not call the handler again, and SetAddress sends no addressEdited. Typing 300 gives
        // 255, which is three characters long, so the focus moves on.
        connect(field, &QLineEdit::textEdited, this, [this, i, field](const QString& text) {
            if (text.toInt() > 255)
                field->setText(QStringLiteral("255"));
            // A full field moves on to the next one.
            if (field->text().size() == 3 && i + 1 < m_fields.size()) {
                m_fields[i + 1]->setFocus();
                m_fields[i + 1]->selectAll();
            }
            emit addressEdited();
        });
        m_fields[i] = field;
        layout->addWidget(field);
    }
    layout->addStretch(1);
    ApplyColors();
}

int CZunIPAddressCtrl::FieldIndex(const QObject* watched) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == watched)
            return int(i);
    return -1;
}

bool CZunIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    const int index = FieldIndex(watched);
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Returning false hands the key to the field: shortcuts with Ctrl, keys without text such as
    // the arrows, and Backspace.
    if ((key->modifiers() & Qt::ControlModifier) || text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false;
    const QChar c = text.at(0);
    // The separator is swallowed in either case. After "10" it moves on; a second dot does
    // nothing, because the next field is still empty.
    if (c == QLatin1Char('.') || c == QLatin1Char(' ')) {
        if (index + 1 < int(m_fields.size()) && !m_fields[size_t(index)]->text().isEmpty()) {
            m_fields[size_t(index + 1)]->setFocus();
            m_fields[size_t(index + 1)]->selectAll();
        }
        return true;
    }
    // isDigit also accepts digits of other scripts, hence the ASCII limit.
    if (!c.isDigit() || c.unicode() > 0x7F) {
        ControlBeep();
        return true;
    }
    return false;
}

void CZunIPAddressCtrl::SetAddress(uint32_t address)
{
    // The shifts run 24, 16, 8, 0, so 0xC0A80001 fills in 192, 168, 0 and 1.
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

int CZunIPAddressCtrl::GetAddress(uint32_t& address) const
{
    address = 0;
    int filled = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const QString text = m_fields[i]->text();
        if (text.isEmpty())
            continue;
        ++filled;
        // Fields 10, blank, blank, 5 give 0x0A000005 and a return value of 2.
        address |= uint32_t(std::min(text.toInt(), 255) & 0xFF) << (24 - 8 * i);
    }
    return filled;
}

void CZunIPAddressCtrl::ClearAddress()
{
    for (QLineEdit* field : m_fields)
        field->clear();
}

bool CZunIPAddressCtrl::IsBlank() const
{
    for (const QLineEdit* field : m_fields)
        if (!field->text().isEmpty())
            return false;
    return true;
}

bool CZunIPAddressCtrl::Store(bool& field, bool value)
{
    // The result tells whether the flag changed; an equal value costs no recolouring.
    if (field == value)
        return false;
    field = value;
    ApplyColors();
    return true;
}

bool CZunIPAddressCtrl::SetHighlighted(bool on) { return Store(m_look.highlighted, on); }
bool CZunIPAddressCtrl::SetSelected(bool on) { return Store(m_look.selected, on); }
bool CZunIPAddressCtrl::SetLocked(bool on) { return Store(m_look.locked, on); }
bool CZunIPAddressCtrl::SetChanged(bool on) { return Store(m_look.changed, on); }

ColorPair CZunIPAddressCtrl::CurrentColors() const
{
    // Works on a copy: the enabled and view states are read afresh at each call and are not kept
    // in m_look.
    AddressLook look = m_look;
    look.disabled = !isEnabled();
    look.viewState = IsViewOrServerState();
    return AddressColors(look, CurrentSystemColors());
}

void CZunIPAddressCtrl::ApplyColors()
{
    const ColorPair c = CurrentColors();
    const QColor text = ToQColor(c.text);
    const QColor back = ToQColor(c.background);
    QPalette pal = palette();
    // paintEvent calls this too, so a palette that already fits is left alone instead of being set
    // again during a paint.
    if (pal.color(QPalette::Active, QPalette::Base) == back && pal.color(QPalette::Active, QPalette::Text) == text &&
        pal.color(QPalette::Disabled, QPalette::Base) == back)
        return;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, back);
        pal.setColor(group, QPalette::Window, back);
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::WindowText, text);
    }
    setPalette(pal);
}

void CZunIPAddressCtrl::paintEvent(QPaintEvent* event)
{
    // No setter here reports a change of the view state, so each paint checks the colours.
    ApplyColors();
    QFrame::paintEvent(event);
}

void CZunIPAddressCtrl::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        ApplyColors();
}
