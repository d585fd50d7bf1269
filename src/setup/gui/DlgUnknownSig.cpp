/*
 * Fills a modal-style report once, in the constructor, from a document and the report of a read.
 * HasSomethingToShow tests the same two inputs without building a window, and the two getters read
 * the text back out of the widgets.
 */
#include "setup/gui/DlgUnknownSig.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/MEROeditDoc.h"
#include "setup/SetupFileFormat.h"
#include "setup/SetupFileIO.h"

namespace {

// The plain format is set because a QLabel guesses by default and would render text that looks
// like markup. The text is taken as Latin-1.
QLabel* PlainLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CDlgUnknownSig::CDlgUnknownSig(const CMEROeditDoc& doc, const SetupReadReport& report, QWidget* parent)
    : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Unknown File Contents"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel("The file contains data for which the current intercom is not capable,\n"
                                 "or that cannot be read by this version of the application.",
                                 this));
    layout->addWidget(PlainLabel("The file was created by:", this));
    m_header = new QPlainTextEdit(this);
    m_header->setReadOnly(true);
    // The header is the writing program's text: shown as it is, line breaks
    // kept, every other control character replaced.
    m_header->setPlainText(QString::fromStdString(DisplayTextFromFile(report.header.text, true)));
    // Room for four lines and 12 pixels more: a line spacing of 15 gives 72. A longer header
    // scrolls.
    m_header->setFixedHeight(m_header->fontMetrics().lineSpacing() * 4 + 12);
    layout->addWidget(m_header);
    layout->addWidget(PlainLabel("The file sections that were ignored, or could not be read, are:", this));
    m_list = new QListWidget(this);
    // One row for each line, in the order they were built.
    for (const std::string& line : BuildUnknownContentsLines(doc, report))
        m_list->addItem(QString::fromStdString(line));
    layout->addWidget(m_list);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CDlgUnknownSig::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

bool CDlgUnknownSig::HasSomethingToShow(const CMEROeditDoc& doc, const SetupReadReport& report)
{
    // Either cause is enough. The search starts at bit 0 and a negative answer means no bit is
    // set, so the test is >= 0: a first hit at bit 0 counts too.
    return report.dataSkipped || doc.m_missingCapabilities.FindNextSet(0) >= 0;
}

QString CDlgUnknownSig::HeaderText() const { return m_header->toPlainText(); }

std::vector<std::string> CDlgUnknownSig::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines.push_back(m_list->item(i)->text().toStdString());
    return lines;
}
