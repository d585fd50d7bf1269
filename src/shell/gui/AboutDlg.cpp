/*
 * Builds the about box and the welcome dialog on a common base that has the OK button, the picture
 * and the watcher of held keys. The constructors lay out empty labels and file them by control id;
 * OnInitDialog fills them from the version information, so FieldText finds no text before that. A
 * right double-click on OK comes in through OnPrivateMessage, where the held keys and a counter
 * decide whether the picture changes. The resource library text is shared by the whole program and
 * is read when the about box is initialised.
 */
#include "shell/gui/AboutDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include "setup/VersionInfo.h"
#include "platform/Profile.h"
#include "shell/gui/Splash.h"
#include "ui/ControlMessages.h"
#include "ui/ControlRules.h"
#include "ui/gui/Dib.h"
#include "ui/gui/ZunButton.h"

namespace {
constexpr const char* kCaption = "About Qorvix";

// The text lives inside the function, so it is ready whenever it is first asked for. Until
// SetResourceLibraryText is called it reads "<internal>".
QString& LibraryText()
{
    static QString text = QStringLiteral("<internal>");
    return text;
}

// Plain text format makes the label show strings such as "<internal>" literally instead of
// guessing whether they are rich text. An id of 0 leaves the label without a control id.
QLabel* PlainLabel(const QString& text, QWidget* parent, int id = 0)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (id)
        SetControlId(label, id);
    return label;
}

struct VersionTexts {
    QString product, legal, special;
};
// When the version information can't be loaded, the three texts stay empty and the dialogs open
// with blank fields.
VersionTexts ReadVersion()
{
    CVersionInfo info;
    VersionTexts texts;
    if (info.Load()) {
        texts.product = QString::fromStdString(info.QueryString("ProductVersion"));
        texts.legal = QString::fromStdString(info.QueryString("LegalCopyright"));
        texts.special = QString::fromStdString(info.QueryString("SpecialBuild"));
    }
    return texts;
}
} // namespace

void SetResourceLibraryText(const QString& text) { LibraryText() = text; }
const QString& ResourceLibraryTextShown() { return LibraryText(); }

// The filter sits on the application, so keys are seen whichever widget has the focus. Keys
// pressed before this object exists are not known to it.
HeldKeys::HeldKeys(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

bool HeldKeys::AreHeld(std::initializer_list<int> keys) const
{
    for (int key : keys)
        if (!m_held.contains(key))
            return false;
    return true;
}

// Watches without consuming: returning false lets the event go on to its receiver. One press can
// pass here several times on its way up the parent widgets, which a set absorbs.
bool HeldKeys::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat can deliver releases while the key is still down, and these would drop a
        // held key from the set.
        if (!key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                m_held.insert(key->key());
            else
                m_held.remove(key->key());
        }
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        // A key let go while another application is active sends no release here and would
        // otherwise count as held from then on.
        m_held.clear();
    }
    return false;
}

CPictureSwapDialog::CPictureSwapDialog(uint16_t templateId, QWidget* parent)
    : CZunDialog(templateId, parent), m_ok(new CZunButton(QStringLiteral("OK"), this, 1)),
      m_picture(new QToolButton(this)), m_keys(new HeldKeys(this))
{
    setWindowTitle(QString::fromUtf8(kCaption));
    // OK also reports right double-clicks, for the swap.
    m_ok->SetMouseFlags(ButtonMouse::Standard | ButtonMouse::RightDoubleClick);
    m_ok->SetDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    SetControlId(m_picture, kIdPicture);
    m_picture->setAutoRaise(true);
    m_picture->setFocusPolicy(Qt::NoFocus);
    SetPicture(kPictureBitmap);
}

// A bitmap that can't be loaded leaves the old picture and m_bitmap untouched, so ShownBitmap
// keeps naming what is on screen.
void CPictureSwapDialog::SetPicture(int bitmapId)
{
    EnsureShellBitmaps();
    CDib dib;
    if (!dib.Load(bitmapId))
        return;
    m_bitmap = bitmapId;
    const QPixmap pixmap = QPixmap::fromImage(dib.Image());
    m_picture->setIcon(QIcon(pixmap));
    m_picture->setIconSize(pixmap.size());
    // Leaves 6 pixels over for the button's frame: a picture of 100 by 80 gives a button of 106 by
    // 86.
    m_picture->setFixedSize(pixmap.size() + QSize(6, 6));
    m_picture->update();
}

// The counter is told of each right double-click together with whether Z, U and N are all down at
// that moment, and the picture changes when it answers true. Other messages go to the base class.
intptr_t CPictureSwapDialog::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == CtlMsg::RightDoubleClick) {
        if (m_swap.OnRightDoubleClick(m_keys->AreHeld({Qt::Key_Z, Qt::Key_U, Qt::Key_N})))
            SetPicture(kSwappedBitmap);
        return 0;
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}

CAboutDlg::CAboutDlg(QWidget* parent) : CPictureSwapDialog(kTemplateId, parent)
{
    auto* grid = new QGridLayout;
    const char* const labels[] = {"Qorvix Version : ", "Build Date : ", "", "Feature Set : ",
                                  "Build Type : ", "System Locale : ", "Resource DLL : "};
    // The row number ties label and field together: row 3, "Feature Set : ", gets id 2894, which
    // OnInitDialog fills with "Standard". A label moved in the array needs its text moved there as
    // well.
    for (int i = 0; i < 7; ++i) {
        const int id = 2891 + i;
        grid->addWidget(PlainLabel(QString::fromUtf8(labels[i]), this), i, 0);
        QLabel* field = PlainLabel(QString(), this, id);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(field, i, 1);
        m_fields[id] = field;
    }
    auto* top = new QHBoxLayout;
    top->addWidget(m_picture, 0, Qt::AlignTop);
    top->addLayout(grid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
}

void CAboutDlg::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    const VersionTexts version = ReadVersion();
    QString legal = version.legal;
    // The usual legal prefix word and its blank are left out: the label says it.
    if (legal.left(10) == QStringLiteral("Copyright "))
        legal = legal.mid(10);
    const QLocale locale = QLocale::system();
    // A German system shows "German (de_DE)"; with no language name the field reads "Unknown"
    // alone.
    QString language = QLocale::languageToString(locale.language());
    language = language.isEmpty() ? QStringLiteral("Unknown")
                                  : language + QStringLiteral(" (%1)").arg(QLocale::system().name());
    // The ids must be those the constructor filed: for another id, operator[] would add a null
    // label and the call on it would crash.
    m_fields[2891]->setText(version.product);
    m_fields[2892]->setText(QString::fromStdString(CVersionInfo::BuildDate()));
    m_fields[2893]->setText(legal);
    m_fields[2894]->setText(QStringLiteral("Standard"));
    m_fields[2895]->setText(QStringLiteral("Release"));
    m_fields[2896]->setText(language);
    m_fields[2897]->setText(ResourceLibraryTextShown());
}

// Looks up with find, so an id without a field gives an empty string and adds nothing to the map.
QString CAboutDlg::FieldText(int controlId) const
{
    const auto it = m_fields.find(controlId);
    return it == m_fields.end() ? QString() : it->second->text();
}

CWelcomeDlg::CWelcomeDlg(QWidget* parent)
    : CPictureSwapDialog(kTemplateId, parent), m_dontShow(new QCheckBox(QStringLiteral(" &Don't show this screen again"), this))
{
    SetControlId(m_dontShow, kIdDontShowAgain);
    auto* texts = new QVBoxLayout;
    // The order of the ids is the order of the lines from top to bottom, not their numeric order.
    for (int id : {1709, 1708, 1772, 1773}) {
        QLabel* field = PlainLabel(QString(), this, id);
        field->setWordWrap(true);
        texts->addWidget(field);
        m_fields[id] = field;
    }
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_dontShow);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    layout->addLayout(bottom);
}

void CWelcomeDlg::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    const VersionTexts version = ReadVersion();
    m_fields[1709]->setText(QStringLiteral("Qorvix Version ") + version.product);
    m_fields[1708]->setText(QStringLiteral("Build Date:  ") + QString::fromStdString(CVersionInfo::BuildDate()));
    m_fields[1772]->setText(version.legal);
    m_fields[1773]->setText(version.special);
    // Hidden when empty, so that the line takes no room in the layout.
    m_fields[1773]->setVisible(!version.special.isEmpty());
}

QString CWelcomeDlg::FieldText(int controlId) const
{
    const auto it = m_fields.find(controlId);
    return it == m_fields.end() ? QString() : it->second->text();
}

void RunWelcomeDialog(QWidget* parent)
{
    CWelcomeDlg dialog(parent);
    dialog.DoModal();
    // The box is read however the dialog was closed, since the result of DoModal is not looked at.
    if (dialog.DontShowAgain()->isChecked())
        WriteProfileBool(CurrentUserKey() + "\\startup", "ShowWelcome", false);
}
