#pragma once
// The release notes beside the program, opened with the desktop's program
// for the file. When the file is missing, or the desktop has no program
// that opens it, the operator is told where the file is (or should be).

#include <QString>

class QObject;

// Opens the release notes; owner keeps the opener while it runs.
void OpenReleaseNotes(QObject* owner);

// The folder the release notes are looked for in: the program's folder
// (tests point it at a folder of theirs; an empty folder restores it).
void SetReleaseNotesFolderForTest(const QString& folder);
