#pragma once
// Reads a PDF the program printed: its pages, the size of the first, and,
// where Qt's PDF module is there, the text of every page.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct PdfReadBack {
    int pages = -1;      // -1: the file could not be read
    QSizeF firstPageMm;  // width by height
    bool hasText = false; // the text below was read
    // Each page's text without blanks and line breaks: the PDF module may
    // split fixed-pitch text into single glyphs.
    QStringList pageText;

    // Whether page (0-based; -1 any) holds text, blanks aside.
    bool Holds(const QString& text, int page = -1) const;
};

PdfReadBack ReadPdf(const QString& path);

// Page (0-based) of the PDF drawn widthPx wide and saved beside the
// screenshots as name.png; the image, null without Qt's PDF module.
QImage SavePdfPage(const QString& path, int page, int widthPx, const QString& name);
