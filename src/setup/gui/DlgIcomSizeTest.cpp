/*
 * Shows six memory figures and a status line that CSizeTestModel produces, polling two callbacks
 * for the answer. OnInitDialog opens the model and may start the timer; OnTick asks the callbacks
 * again, passes what they gave to the model and stops the timer once Tick returns false. Both end
 * in ShowTexts, so the labels only mirror the model's texts.
 */
#include "setup/gui/DlgIcomSizeTest.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CDlgIcomSizeTest::CDlgIcomSizeTest(Source source, QWidget* parent, int tickMs)
    : CZunDialog(kTemplateId, parent), m_source(std::move(source)), m_timer(new QTimer(this))
{
    setWindowTitle(tr("Intercom Resizing Test Results"));
    auto* layout = new QVBoxLayout(this);
    const char* groups[] = {"Operating Memory (RAM)", "Configuration Memory (FLASH)"};
    const char* rows[] = {"Amount Required:", "Amount Available:", "Percent Usage:"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(tr(groups[g]), this);
        auto* form = new QFormLayout(box);
        for (int r = 0; r < 3; ++r) {
            auto* value = new QLabel(box);
            value->setTextFormat(Qt::PlainText);
            value->setMinimumWidth(120);
            // Box 1 (FLASH), row 2 (usage) lands in slot 1 * 3 + 2 = 5; ShowTexts and FieldText
            // rely on this order.
            m_fields[g * 3 + r] = value;
            form->addRow(tr(rows[r]), value);
        }
        layout->addWidget(box);
    }
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    m_timer->setInterval(tickMs);
    connect(m_timer, &QTimer::timeout, this, &CDlgIcomSizeTest::OnTick);
    ShowTexts();
}

void CDlgIcomSizeTest::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // Either callback may be empty: testing the std::function first avoids the
    // std::bad_function_call that calling an empty one throws. The result is fetched only once
    // answered() is true.
    const bool answered = m_source.answered && m_source.answered();
    std::optional<SizeTestResult> result;
    if (answered && m_source.result)
        result = m_source.result();
    if (answered ? m_model.Open(result) : m_model.Open(std::nullopt))
        m_timer->start();
    ShowTexts();
}

void CDlgIcomSizeTest::OnTick()
{
    const bool answered = m_source.answered && m_source.answered();
    std::optional<SizeTestResult> result;
    if (answered && m_source.result)
        result = m_source.result();
    if (!m_model.Tick(answered, result))
        m_timer->stop();
    ShowTexts();
}

void CDlgIcomSizeTest::ShowTexts()
{
    const SizeTestTexts& t = m_model.Texts();
    const std::string* values[] = {&t.ramRequired, &t.ramAvailable, &t.ramUsage,
                                   &t.flashRequired, &t.flashAvailable, &t.flashUsage};
    for (int i = 0; i < 6; ++i)
        m_fields[i]->setText(QString::fromStdString(*values[i]));
    m_status->setText(QString::fromStdString(t.status));
}

QString CDlgIcomSizeTest::StatusText() const { return m_status->text(); }
QString CDlgIcomSizeTest::FieldText(int index) const
{
    // An index outside 0..5 gives a null QString instead of reading past the array.
    return index >= 0 && index < 6 ? m_fields[index]->text() : QString();
}
