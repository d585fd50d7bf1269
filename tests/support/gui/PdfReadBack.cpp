/*
 * Reads a printed PDF back so that tests can check its page count, paper size and text, and
 * renders a page to a picture on request. With Qt's PDF module the document is parsed; otherwise
 * ReadPdf scans the raw bytes for page objects and hasText stays false, so Holds finds nothing.
 */
#include "PdfReadBack.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#ifdef MERO_HAVE_QT_PDF
#include <QPdfDocument>
#include <QPdfSelection>
#endif

namespace {

// A point is 1/72 inch, so an A4 width of 595 points comes to about 209.9 mm.
constexpr double kMmPerPoint = 25.4 / 72;

QString WithoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

PdfReadBack ReadPdf(const QString& path)
{
    PdfReadBack result;
#ifdef MERO_HAVE_QT_PDF
    QPdfDocument document;
    // A failed load leaves pages at -1, which tells an unreadable file from a document without
    // pages.
    if (document.load(path) != QPdfDocument::Error::None)
        return result;
    result.pages = document.pageCount();
    if (result.pages > 0)
        result.firstPageMm = document.pagePointSize(0) * kMmPerPoint;
    result.hasText = true;
    for (int page = 0; page < result.pages; ++page)
        result.pageText << WithoutBlanks(document.getAllText(page).text());
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QString text = QString::fromLatin1(file.readAll());
    // The [^s] keeps the /Pages nodes of the page tree out of the count.
    result.pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)")).match(text);
    if (box.hasMatch())
        result.firstPageMm = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble()) * kMmPerPoint;
#endif
    return result;
}

bool PdfReadBack::Holds(const QString& text, int page) const
{
    const QString needle = WithoutBlanks(text);
    if (page >= 0)
        return page < pageText.size() && pageText[page].contains(needle);
    for (const QString& t : pageText)
        if (t.contains(needle))
            return true;
    return false;
}

QImage SavePdfPage(const QString& path, int page, int widthPx, const QString& name)
{
#ifdef MERO_HAVE_QT_PDF
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || page >= document.pageCount())
        return {};
    const QSizeF points = document.pagePointSize(page);
    // Keeps the page's proportions: 595 by 842 points at 1190 pixels wide gives 1684 pixels high.
    const QSize size(widthPx, int(widthPx * points.height() / points.width()));
    QImage image = document.render(page, size);
    QString dir = qEnvironmentVariable("MEROEDIT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    // Rendered pages are transparent where nothing is printed: put them on paper.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        // The block ends the painter before paper is saved and returned.
        QPainter painter(&paper);
        painter.drawImage(0, 0, image);
    }
    paper.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    return paper;
#else
    (void)path, (void)page, (void)widthPx, (void)name;
    return {};
#endif
}
