#pragma once
// Saves a widget's picture into the test output folder for a human look.

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// The picture's path in the test output folder.
inline QString ScreenshotPath(const QString& name)
{
    QString dir = qEnvironmentVariable("MEROEDIT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

inline QString SaveScreenshot(QWidget& widget, const QString& name)
{
    const QString path = ScreenshotPath(name);
    widget.grab().save(path);
    return path;
}

// A picture drawn on an image (a printed page rendered for a look).
inline QString SaveScreenshot(const QImage& image, const QString& name)
{
    const QString path = ScreenshotPath(name);
    image.save(path);
    return path;
}
