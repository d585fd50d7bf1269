#pragma once
// The application's setup-file functions: each opens a file on disk, runs
// the scan, read or write pass over the document of the main frame, and
// reports what went wrong with the file's name. Results: 1 done, 2 file
// error (reported), 3 out of memory (reported), 5 not a setup file (not
// reported).

#include <string>

class CFileContents;
class CMEROeditDoc;
class QWidget;

class CMEROeditApp {
public:
    // doc: the main frame's document; parent: the window the progress
    // dialogs belong to.
    CMEROeditApp(CMEROeditDoc& doc, QWidget* parent) : m_doc(doc), m_parent(parent) {}

    // Scans the file into contents (built from a copy of the current
    // description).
    int OpenAndScanSetupFile(const std::string& path, CFileContents& contents);
    // mode 1 replaces the setup, 0 merges into it. contents: the file's
    // scan; null scans the file first.
    int OpenAndReadSetupFile(int mode, const std::string& path, CFileContents* contents);
    // Keeps the previous file as ".BAK" when the settings ask for it, then
    // writes the items that carry the write-selection mark.
    bool BackupAndWriteSetupFile(const std::string& path, bool clearChanges, bool partial);

private:
    CMEROeditDoc& m_doc;
    QWidget* m_parent;
};
