#include "setup/gui/DlgFileProgress.h"

#include <utility>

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
    // A pass cannot be stopped half-way: no close button. Without the
    // customize hint the window manager is told to offer every button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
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
    ShowReported();
    done(m_result);
    return 1;
}

void CDlgFileProgress::reject() {}

void CDlgFileProgress::setVisible(bool visible)
{
    if (visible && !isVisible())
        m_pump.Drain();
    CZunDialog::setVisible(visible);
}

// position -1: total names the block; else the bar's place.
void CDlgFileProgress::ShowProgress(long long position, long long total)
{
    if (position != -1) {
        if (position >= 0 && total > 0) {
            m_barPosition = uint64_t(position + total / 200);
            m_barTotal = uint64_t(total);
            m_barReported = true;
        }
    } else {
        m_blockPosition = total;
        m_textReported = Reported::BlockName;
    }
    Pump();
}

void CDlgFileProgress::SetText(const std::string& text)
{
    m_reportedText = text;
    m_textReported = Reported::Text;
    Pump();
}

void CDlgFileProgress::ShowHeld() { ShowReported(); }

void CDlgFileProgress::ShowReported()
{
    if (std::exchange(m_barReported, false))
        m_bar.SetPos(m_barPosition, m_barTotal);
    switch (std::exchange(m_textReported, Reported::Nothing)) {
    case Reported::Nothing:
        break;
    case Reported::BlockName: {
        const char* name = m_blockPosition < 0 || m_blockPosition >= CFileSigTable::kEntryCount
                               ? CFileSigTable::kUnknownDataTypeText
                               : CFileSigTable::Global().NameAt(int(m_blockPosition));
        m_text->setText(QString::fromLatin1(m_verb) + QString::fromStdString(DisplayTextFromFile(name)) +
                        QStringLiteral("..."));
        break;
    }
    case Reported::Text:
        m_text->setText(QString::fromStdString(DisplayTextFromFile(m_reportedText)));
        break;
    }
}

QString CDlgFileProgress::Text()
{
    ShowReported();
    return m_text->text();
}

CProgress& CDlgFileProgress::Bar()
{
    ShowReported();
    return m_bar;
}

QString CDlgFileProgress::ShownText() const { return m_text->text(); }

int CDlgFileProgress::ShownPercent() const { return m_bar.Percent(); }

// The pass reports every block and every step of a large one; painting the
// window for each report cost more than a fast read itself, and a file of
// many small blocks reports millions. What the pass reported is put on the
// window, and the window brought up to date, at once on the first report,
// then at most once a screen refresh: what an operator can see is the same.
void CDlgFileProgress::Pump()
{
    if (!m_pump.Due())
        return;
    ShowReported();
    m_pump.Run();
}
