#pragma once
// A light file chooser: the plain open or save dialog without the picker's
// additions, and a folder browser.

#include <string>

#include <QString>

class QWidget;

class CFileDialogQP {
public:
    // filter in the "name|patterns||" form.
    CFileDialogQP(bool open, const QString& title, const QString& initialPath, const QString& filter,
                  QWidget* parent = nullptr);

    // 1 when a file was chosen, 2 when cancelled or failed.
    int DoModal();
    std::string GetPathName() const { return m_path; }

    // 1 when a folder was chosen, 2 when cancelled or failed. The browser
    // opens on initialFolder when one is given. browseFlags are kept for
    // callers; the browser offers folders only.
    int SelectFolder(const QString& title, const QString& initialFolder, unsigned browseFlags);
    std::string GetSelectedFolder() const { return m_folder; }

    // Tests answer the dialogs themselves (null: modally).
    using Runner = int (*)(class QFileDialog& dialog);
    static void SetRunnerForTest(Runner runner);

private:
    bool m_open;
    QString m_title;
    QString m_initialPath;
    QString m_filter;
    QWidget* m_parent;
    std::string m_path;
    std::string m_folder;
};
