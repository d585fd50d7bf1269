#include "setup/gui/DlgFileProgress.h"

#include <chrono>

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "setup/FileSigTable.h"
#include "ui/ControlMessages.h"
#include "ui/gui/ControlOwner.h"

namespace {

constexpr const char* kInitializingText = "Initializing...";

} // namespace

CDlgFileProgress::CDlgFileProgress(uint16_t templateId, const char* title, const char* verb, QWidget* parent)
    : CZunDialog(templateId, parent), m_verb(verb), m_self(this)
{
    setWindowTitle(QString::fromLatin1(title));
    // A pass cannot be stopped half-way: no close button.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(QString::fromLatin1(kInitializingText), this);
    // Block names come from the file.
    m_text->setTextFormat(Qt::PlainText);
    SetControlId(m_text, kTextId);
    m_placeholder = new QLabel(QStringLiteral("Progress"), this);
    m_placeholder->setFixedHeight(22);
    QSizePolicy keep = m_placeholder->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_placeholder->setSizePolicy(keep);
    SetControlId(m_placeholder, kPlaceholderId);
    layout->addWidget(m_text);
    layout->addWidget(m_placeholder);
    setMinimumWidth(360);
}

void CDlgFileProgress::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    layout()->activate();
    const SystemColors system = CurrentSystemColors();
    const QRect place = m_placeholder->geometry();
    m_placeholder->hide();
    m_bar.Create(place.top(), system.highlight, this, place.left(), place.width(), place.height(), system.window);
    m_bar.Clear();
    m_self.Post(CtlMsg::Command, kRunPassCommand, 0);
}

intptr_t CDlgFileProgress::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != CtlMsg::Command || wParam != kRunPassCommand)
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    m_result = RunPass();
    done(m_result);
    return 1;
}

void CDlgFileProgress::ShowProgress(long long position, long long total)
{
    if (position != -1) {
        if (position >= 0 && total > 0)
            m_bar.SetPos(uint64_t(position + total / 200), uint64_t(total));
    } else {
        const char* name = total < 0 || total >= CFileSigTable::kEntryCount
                               ? CFileSigTable::kUnknownDataTypeText
                               : CFileSigTable::Global().NameAt(int(total));
        m_text->setText(QString::fromLatin1(m_verb) + QString::fromStdString(DisplayTextFromFile(name)) +
                        QStringLiteral("..."));
    }
    Pump();
}

void CDlgFileProgress::SetText(const std::string& text)
{
    m_text->setText(QString::fromStdString(DisplayTextFromFile(text)));
    Pump();
}

QString CDlgFileProgress::Text() const { return m_text->text(); }

// The pass reports every block and every step of a large one; painting the
// window for each report cost more than a fast read itself. The window is
// brought up to date at once on the first report, then at most once a
// screen refresh: what an operator can see is the same.
void CDlgFileProgress::Pump()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_pumped && now - m_lastPump < kPumpInterval)
        return;
    m_pumped = true;
    m_lastPump = now;
    QCoreApplication::processEvents();
}
