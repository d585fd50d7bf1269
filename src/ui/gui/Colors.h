#pragma once
// The one place where the program's 0x00BBGGRR colours become Qt colours
// and back, and where the system colours of the list rules come from the
// palette.

#include <QColor>
#include <QPalette>

#include "ui/Colors.h"

inline QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

inline ColorRef ToColorRef(const QColor& c) { return RgbRef(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

inline SystemColors SystemColorsOf(const QPalette& palette)
{
    SystemColors s;
    s.window = ToColorRef(palette.color(QPalette::Active, QPalette::Base));
    s.windowText = ToColorRef(palette.color(QPalette::Active, QPalette::Text));
    s.highlight = ToColorRef(palette.color(QPalette::Active, QPalette::Highlight));
    s.highlightText = ToColorRef(palette.color(QPalette::Active, QPalette::HighlightedText));
    s.buttonFace = ToColorRef(palette.color(QPalette::Active, QPalette::Button));
    s.buttonShadow = ToColorRef(palette.color(QPalette::Active, QPalette::Dark));
    return s;
}
