#include "ui/gui/ZunDialog.h"

#include <algorithm>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "platform/UserPrompt.h"
#include "ui/Help.h"

namespace {
const char kControlIdProperty[] = "meroControlId";

// The free area (without panels and docks) of the screen the window is on.
QRect AvailableScreenArea(const QWidget& window)
{
    const QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves the window, its frame included, into that area where it reaches
// past an edge.
void KeepOnScreen(QWidget& window)
{
    const QRect area = AvailableScreenArea(window);
    if (!area.isValid())
        return;
    const QRect frame = window.frameGeometry();
    // The right and bottom edges first, then the left and top ones, so a
    // window larger than the area shows its top left corner.
    const auto shift = [](int low, int high, int areaLow, int areaHigh) {
        int by = 0;
        if (high > areaHigh)
            by = areaHigh - high;
        if (low + by < areaLow)
            by = areaLow - low;
        return by;
    };
    const QPoint by(shift(frame.left(), frame.right(), area.left(), area.right()),
                    shift(frame.top(), frame.bottom(), area.top(), area.bottom()));
    if (!by.isNull())
        window.move(window.pos() + by);
}
} // namespace

void SetControlId(QWidget* widget, int id)
{
    if (widget)
        widget->setProperty(kControlIdProperty, id);
}

int ControlIdOf(const QWidget* widget)
{
    return widget ? widget->property(kControlIdProperty).toInt() : 0;
}

int ControlIdAt(const QWidget* widget, const QWidget* top)
{
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        if (const int id = ControlIdOf(w))
            return id;
        if (w->isWindow())
            break;
    }
    return 0;
}

bool IsAcceptedFontPointSize(int size) { return size == 0 || (size >= 9 && size <= 14); }

CDlgInfo RectOf(const QWidget& window)
{
    const QRect g = window.geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

bool PlaceOnOpen(QWidget& window, PositionMemory& memory, uint16_t id, bool* centred)
{
    bool hasRecord = false;
    if (centred)
        *centred = false;
    if (const auto rect = memory.Open(id, RectOf(window), hasRecord)) {
        window.setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        return hasRecord;
    }
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->geometry();
    else if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    if (centred)
        *centred = true;
    return hasRecord;
}

int TitleBarWidth(const QWidget& window)
{
    // A title bar draws its text bold, beside the window's icon and its
    // minimize, maximize and close buttons. Each of those is a square as
    // high as the bar, and the bar is about two lines of its text high (the
    // text's line with the padding above and below it), which leaves the
    // gaps between them and the frame's edges room too.
    constexpr int kTitleBarPieces = 4; // the icon and three buttons
    constexpr int kTitleBarLines = 2;  // the bar's height in lines of its text
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(window.windowTitle()) + kTitleBarPieces * kTitleBarLines * metrics.height();
}

WindowBodyDrag::WindowBodyDrag(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool WindowBodyDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_following = false;
        m_pressAt = e->globalPosition().toPoint();
        m_offset = m_pressAt - m_window->pos();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint at = e->globalPosition().toPoint();
        if (!m_following) {
            if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
                return true;
            // The window system moves the window where it offers that (on
            // Wayland a client cannot place its own windows); elsewhere the
            // window follows the mouse itself.
            if (QWindow* handle = m_window->windowHandle(); handle && handle->startSystemMove()) {
                m_pressed = false;
                return true;
            }
            m_following = true;
        }
        m_window->move(at - m_offset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_pressed || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_pressed = false;
        m_following = false;
        return true;
    default: return false;
    }
}

CZunDialog::CZunDialog(uint16_t templateId, QWidget* parent)
    : QDialog(parent), m_templateId(templateId), m_ownPointSize(font().pointSize())
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    new WindowBodyDrag(this);
}

void CZunDialog::SetFontPointSize(int size)
{
    if (IsAcceptedFontPointSize(size))
        m_fontPointSize = uint16_t(size);
}

PositionMemory& CZunDialog::Positions()
{
    static PositionMemory memory;
    return memory;
}

bool CZunDialog::GetRememberPositions() { return Positions().GetRememberPositions(); }
void CZunDialog::SetRememberPositions(bool on) { Positions().SetRememberPositions(on); }
void CZunDialog::ForgetAllPositions() { Positions().ForgetAllPositions(); }

intptr_t CZunDialog::OnPrivateMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

void CZunDialog::accept() { done(AnswerOk); }
void CZunDialog::reject() { done(AnswerCancel); }

void CZunDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // The chosen size replaces the dialog's own for this showing only.
        QFont f = font();
        const int size = m_fontPointSize ? m_fontPointSize : m_ownPointSize;
        if (size > 0 && f.pointSize() != size) {
            f.setPointSize(size);
            setFont(f);
        }
    }
    QDialog::setVisible(visible);
}

void CZunDialog::OnInitDialog() { m_hasRecord = PlaceOnOpen(*this, Positions(), m_templateId, &m_centred); }

void CZunDialog::FitShownTexts()
{
    QLayout* box = layout();
    if (!box)
        return;
    // The dialog was sized, or placed at its remembered rectangle, before
    // OnInitDialog set its texts: a word-wrapped message set then would be
    // cut to the lines an empty label needs.
    box->activate();
    // The box grows as far as the screen's free area allows, its frame
    // included.
    QSize room = maximumSize();
    if (const QRect area = AvailableScreenArea(*this); area.isValid())
        room = room.boundedTo(area.size() - (frameGeometry().size() - size()));
    const QSize hint = sizeHint();
    QSize fitted = size();
    const auto grow = [](int now, int wanted, int most) { return std::max(now, std::min(wanted, most)); };
    if (hint.width() > m_hintBeforeInit.width())
        fitted.setWidth(grow(fitted.width(), hint.width(), room.width()));
    if (hint.height() > m_hintBeforeInit.height())
        fitted.setHeight(grow(fitted.height(), hint.height(), room.height()));
    // The title is one of the texts the box shows: a title bar elides it in
    // the middle, which cuts a port number or a name out of it.
    fitted.setWidth(grow(fitted.width(), TitleBarWidth(*this), room.width()));
    if (box->hasHeightForWidth())
        fitted.setHeight(grow(fitted.height(), box->totalMinimumHeightForWidth(fitted.width()), room.height()));
    fitted = fitted.boundedTo(maximumSize());
    if (fitted == size())
        return;
    const QPoint centre = geometry().center();
    resize(fitted);
    if (m_centred)
        move(centre - QPoint(fitted.width() / 2, fitted.height() / 2));
    // Grown at its remembered place near the screen's right or bottom edge,
    // or centred on an owner near one, it is moved back onto the screen.
    KeepOnScreen(*this);
}

void CZunDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        m_hintBeforeInit = sizeHint();
        OnInitDialog();
        FitShownTexts();
    }
    QDialog::showEvent(event);
}

void CZunDialog::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        Positions().Close(m_templateId, m_hasRecord, RectOf(*this));
    QDialog::hideEvent(event);
}

bool CZunDialog::OnHelp(const QWidget* control)
{
    const int id = ControlIdAt(control, this);
    if (!id)
        return false;
    ShowAppHelp(DialogControlHelpId(m_templateId, id), HelpCommand::Popup);
    SetContextHelpMode(false);
    return true;
}

bool CZunDialog::event(QEvent* event)
{
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
    switch (event->type()) {
    case QEvent::EnterWhatsThisMode: SetContextHelpMode(true); break;
    case QEvent::LeaveWhatsThisMode: SetContextHelpMode(false); break;
    case QEvent::QueryWhatsThis:
        if (ControlIdAt(childAt(static_cast<QHelpEvent*>(event)->pos()), this)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::WhatsThis:
        // The help cursor clicked a control: its popup help.
        if (OnHelp(childAt(static_cast<QHelpEvent*>(event)->pos()))) {
            event->accept();
            return true;
        }
        break;
    default: break;
    }
    return QDialog::event(event);
}

void CZunDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if ((event->modifiers() & Qt::ShiftModifier) || ContextHelpMode()) {
            if (OnHelp(focusWidget()))
                return;
        } else {
            ShowAppHelp(TopicHelpId(HelpTopicId()), HelpCommand::Topic);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
