#pragma once
// Saves a widget's picture into the test output folder for a human look.

#include <QDir>
#include <QString>
#include <QWidget>

inline QString SaveScreenshot(QWidget& widget, const QString& name)
{
    QString dir = qEnvironmentVariable("MEROEDIT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    widget.grab().save(path);
    return path;
}
