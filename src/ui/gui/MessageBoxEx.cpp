/*
 * Builds and runs three kinds of modal question box. The general box turns its flags into a plan
 * once, in the constructor, and from then on layout, closing rules and answers are read from that
 * plan. Its buttons end in done(), whose value exec() hands back to the caller. The other two are
 * template dialogs that lay out their controls in the constructor but fill in texts and state in
 * OnInitDialog, so their setters must be called before that runs. The retry box also owns a timer
 * that can end it without the user.
 */
#include "ui/gui/MessageBoxEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/TextFormat.h"
#include "ui/Help.h"
#include "ui/UiStrings.h"

namespace {

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// Dialog units: a quarter of the font's average character width across,
// an eighth of its height down.
struct DialogUnits {
    // The division comes last and truncates: with an average character width of 7, X(6) is 42 / 4
    // = 10 pixels. Dividing first would lose far more on small fonts.
    explicit DialogUnits(const QFontMetrics& fm) : baseX(fm.averageCharWidth()), baseY(fm.height()) {}
    int X(int units) const { return units * baseX / 4; }
    int Y(int units) const { return units * baseY / 8; }
    int baseX;
    int baseY;
};

QStyle::StandardPixmap IconPixmap(MsgBox::Icon icon)
{
    // None shares the information picture only to give the function a result; the constructor
    // doesn't ask for a picture when the plan has no icon.
    switch (icon) {
    case MsgBox::Icon::Error: return QStyle::SP_MessageBoxCritical;
    case MsgBox::Icon::Question: return QStyle::SP_MessageBoxQuestion;
    case MsgBox::Icon::Warning: return QStyle::SP_MessageBoxWarning;
    case MsgBox::Icon::Information:
    case MsgBox::Icon::None: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

QLabel* IconLabel(QWidget* parent, QStyle::StandardPixmap which)
{
    const int size = parent->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, parent);
    auto* label = new QLabel(parent);
    label->setPixmap(parent->style()->standardIcon(which, nullptr, parent).pixmap(size, size));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* PlainLabel(QWidget* parent, const QString& text = {})
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(text);
    return label;
}

} // namespace

CMessageBoxEx::CMessageBoxEx(QWidget* owner, const QString& text, const QString& caption, uint32_t flags,
                             uint32_t helpContext)
    : QDialog(owner), m_plan(MsgBox::PlanFor(flags)), m_helpContext(helpContext)
{
    // Must come before the font metrics are taken below: margins, gaps, button sizes and the
    // measured text all follow from this font.
    setFont(QApplication::font("QMessageBox"));
    setWindowTitle(caption);
    // Without a Cancel button a box that is not OK-only cannot be closed.
    Qt::WindowFlags windowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_plan.escapeAnswer)
        windowFlags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    setWindowFlags(windowFlags);

    const QFontMetrics fm(font());
    const DialogUnits du(fm);
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(du.X(6), du.Y(6), du.X(6), du.Y(6));
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(du.X(9));
    // The text wraps at about half the screen. On a screen 1920 wide that is 960 + 100 = 1060
    // pixels, or, beside an icon 32 wide, 960 - 32 + 94 = 1022.
    int wrapWidth = screenWidth / 2 + 100;
    if (m_plan.icon != MsgBox::Icon::None) {
        QLabel* icon = IconLabel(this, IconPixmap(m_plan.icon));
        SetControlId(icon, MsgBox::kIdIcon);
        top->addWidget(icon, 0, Qt::AlignTop);
        wrapWidth = screenWidth / 2 - icon->sizeHint().width() + 94;
    }
    m_text = PlainLabel(this, text);
    SetControlId(m_text, MsgBox::kIdText);
    // Measures the wrapped text in a rectangle so tall that height sets no limit, and at least 50
    // wide so that a tiny screen can't give a zero or negative width. The label is then fixed to
    // the result, with one line of height kept even for an empty text.
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, std::max(wrapWidth, 50), 1 << 20), Qt::TextWordWrap | Qt::TextExpandTabs, text);
    m_text->setFixedSize(textRect.width() + 2, std::max(textRect.height(), fm.height()));
    top->addWidget(m_text, 1, Qt::AlignTop);
    layout->addLayout(top);
    layout->addSpacing(du.Y(9));

    auto* row = new QHBoxLayout;
    row->setSpacing(du.X(4));
    row->addStretch(1);
    for (size_t i = 0; i < m_plan.buttons.size(); ++i) {
        const int id = m_plan.buttons[i];
        auto* button = new QPushButton(Qs(MsgBox::ButtonCaption(id, m_plan.builtInCaptions)), this);
        SetControlId(button, id);
        button->setMinimumSize(du.X(40), du.Y(12));
        button->setAutoDefault(true);
        row->addWidget(button);
        m_buttons[id] = button;
        // The id is captured by value because the loop moves on. m_check is read through this at
        // the click, not here: the check box is created only after the buttons, so at this point
        // it is still null.
        connect(button, &QPushButton::clicked, this, [this, id] {
            // Help leaves the box open; every other button ends it with an answer.
            if (id == MsgBox::kIdHelp) {
                ShowHelp();
                return;
            }
            done(MsgBox::ButtonAnswer(m_plan, id, m_check && m_check->isChecked()));
        });
        if (i == m_plan.defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
    }
    row->addStretch(1);
    layout->addLayout(row);

    if (m_plan.check != MsgBox::Check::None) {
        layout->addSpacing(du.Y(8));
        m_check = new QCheckBox(Qs(MsgBox::CheckCaption(m_plan.check, m_plan.builtInCaptions)), this);
        SetControlId(m_check, MsgBox::kIdCheckBox);
        m_check->setChecked(m_plan.checkedAtStart);
        layout->addWidget(m_check, 0, Qt::AlignLeft);
    }
    // Holds the window at the size the layout asks for, so the user can't resize it away from the
    // measured text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* CMessageBoxEx::Button(int id) const
{
    // Uses find, since indexing the map would insert a null entry for an unknown id and isn't
    // possible in a const method.
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CMessageBoxEx::ShowHelp()
{
    // A context of 0 means no topic was given, so help opens at the keyword search.
    if (m_helpContext)
        ShowAppHelp(m_helpContext, HelpCommand::Topic);
    else
        ShowAppHelp(0, HelpCommand::KeywordSearch);
}

// QDialog routes both the Escape key and closing the window here. The base method is not called,
// so with an escapeAnswer of 0 the box simply stays open. The answer bypasses ButtonAnswer, so the
// check box is not consulted on this path.
void CMessageBoxEx::reject()
{
    // Escape and Close: Cancel where there is one, OK on an OK-only box,
    // otherwise the user must choose.
    if (m_plan.escapeAnswer)
        done(m_plan.escapeAnswer);
}

void CMessageBoxEx::keyPressEvent(QKeyEvent* event)
{
    // Help keys work even in a box without a Help button. All other keys must reach QDialog, which
    // handles Enter and Escape.
    if (event->key() == Qt::Key_F1 || event->key() == Qt::Key_Help) {
        ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

int ShowMessageBoxCaptioned(QWidget* owner, const QString& text, const QString& caption, uint32_t flags,
                            uint32_t helpContext)
{
    CMessageBoxEx box(owner, text, caption, flags, helpContext);
    // The sound has to come first, as exec() returns only once the box is answered.
    if (box.Plan().sound)
        QApplication::beep();
    return box.exec();
}

int ShowMessageBoxEx(QWidget* owner, const QString& text, uint32_t flags, uint32_t helpContext)
{
    return ShowMessageBoxCaptioned(owner, text, Qs(MsgBox::BoxTitle()), flags, helpContext);
}

int ShowMessageBoxEx(QWidget* owner, std::string_view text, uint32_t flags, uint32_t helpContext)
{
    // The length is passed along because a string_view need not end in a null character.
    return ShowMessageBoxEx(owner, QString::fromUtf8(text.data(), qsizetype(text.size())), flags, helpContext);
}

CTimedARIDlg::CTimedARIDlg(QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_message(PlainLabel(this)),
      m_countdown(PlainLabel(this)),
      m_abort(new QPushButton(tr("&Abort"), this)),
      m_ignore(new QPushButton(tr("&Ignore"), this)),
      m_retry(new QPushButton(tr("&Retry"), this))
{
    setWindowTitle(tr("Error!"));
    SetControlId(m_message, kIdMessage);
    SetControlId(m_countdown, kIdCountdown);
    SetControlId(m_abort, kIdAbort);
    SetControlId(m_ignore, kIdIgnore);
    SetControlId(m_retry, kIdRetry);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(IconLabel(this, QStyle::SP_MessageBoxCritical), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(PlainLabel(this, tr("An error occurred that could affect the outcome of this operation:")));
    texts->addWidget(m_message);
    texts->addWidget(m_countdown);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_abort);
    row->addWidget(m_ignore);
    row->addWidget(m_retry);
    row->addStretch(1);
    layout->addLayout(row);

    connect(m_abort, &QPushButton::clicked, this, [this] { done(kIdAbort); });
    // Ignore goes through reject() rather than straight to done(), so the button, Escape and Close
    // share the one test of m_allowIgnore.
    connect(m_ignore, &QPushButton::clicked, this, &CTimedARIDlg::reject);
    connect(m_retry, &QPushButton::clicked, this, [this] { done(kIdRetry); });
    connect(&m_timer, &CWndTimer::Timer, this, &CTimedARIDlg::OnTimer);
}

void CTimedARIDlg::SetMessage(const QString& text) { m_message->setText(text); }

QPushButton* CTimedARIDlg::Button(int id) const
{
    switch (id) {
    case kIdAbort: return m_abort;
    case kIdIgnore: return m_ignore;
    case kIdRetry: return m_retry;
    default: return nullptr;
    }
}

// Restarts the count at its full length and applies the tick length and the ignore permission set
// so far. A tick length set later doesn't reach the timer started here. The countdown is shown at
// once, so the user sees 10 before the first tick.
void CTimedARIDlg::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_remaining = kCountdownSeconds;
    m_timer.StartTimer(this, m_tickMs, m_tickMs, 0, false);
    ShowCountdown();
    m_ignore->setEnabled(m_allowIgnore);
}

void CTimedARIDlg::ShowCountdown()
{
    m_countdown->setText(
        Qs(FormatText(StringText(UiStr::RetryCountdown), {std::to_string(m_remaining)})));
}

void CTimedARIDlg::OnTimer(int timerId)
{
    // A tick that doesn't belong to the running timer must not shorten the countdown.
    if (timerId != m_timer.ActiveTimerId())
        return;
    // Starting from 10, nine ticks show 9 down to 1 and the tenth reaches 0 and answers Retry, so
    // 0 is never displayed.
    if (--m_remaining <= 0) {
        done(kIdRetry);
        return;
    }
    ShowCountdown();
}

void CTimedARIDlg::reject()
{
    // Ignore, Escape and Close go on past the error only where that is allowed.
    if (m_allowIgnore)
        done(kIdIgnore);
}

// Buttons, Escape and the expired countdown all end here, which makes it the one place to stop the
// timer. Left running, it could tick on after the dialog was answered and call done() again.
void CTimedARIDlg::done(int result)
{
    m_timer.StopTimer();
    CZunDialog::done(result);
}

// The question label starts empty and both string numbers start as StringNotKnown; OnInitDialog
// looks up the real texts.
CDlgConfirmUndoChanges::CDlgConfirmUndoChanges(QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_messageId(UiStr::StringNotKnown),
      m_checkCaptionId(UiStr::StringNotKnown),
      m_message(PlainLabel(this)),
      m_allBox(new QCheckBox(tr(" &ALL"), this)),
      m_continue(new QPushButton(tr("C&ontinue"), this)),
      m_cancel(new QPushButton(tr("&Cancel"), this))
{
    setWindowTitle(tr("Confirmation - Cancel Changes"));
    setMinimumWidth(TitleBarWidth(*this));
    SetControlId(m_message, kIdMessage);
    SetControlId(m_allBox, kIdAllItems);
    SetControlId(m_continue, kIdContinue);
    SetControlId(m_cancel, kIdCancel);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(IconLabel(this, QStyle::SP_MessageBoxWarning), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_message);
    texts->addWidget(m_allBox);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_continue);
    row->addWidget(m_cancel);
    row->addStretch(1);
    layout->addLayout(row);
    m_continue->setDefault(true);

    connect(m_continue, &QPushButton::clicked, this, &CDlgConfirmUndoChanges::OnContinue);
    // Cancel doesn't pass through OnContinue, so a tick made before cancelling never reaches
    // m_allItems.
    connect(m_cancel, &QPushButton::clicked, this, &CDlgConfirmUndoChanges::reject);
}

QPushButton* CDlgConfirmUndoChanges::Button(int id) const
{
    return id == kIdContinue ? m_continue : id == kIdCancel ? m_cancel : nullptr;
}

void CDlgConfirmUndoChanges::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_message->setText(Qs(StringText(m_messageId)));
    m_allBox->setText(QStringLiteral(" ") + Qs(StringText(m_checkCaptionId)));
    // Shows the stored choice, so a dialog object initialised again after Continue starts with the
    // previous tick.
    m_allBox->setChecked(m_allItems);
}

void CDlgConfirmUndoChanges::OnContinue()
{
    // Stored before done() ends the dialog, so that AllItems() is already right when the caller
    // gets control back.
    m_allItems = m_allBox->isChecked();
    done(kIdContinue);
}
