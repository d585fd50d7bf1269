#pragma once
// The watches a test has armed for a window still to come, or for a later
// turn of the event loop. A watch still armed when its test ends fails that
// test at the line that armed it, and is ended there: its act refers to the
// test's locals, which are gone, and it would act on a window of a later
// test.

#include <source_location>
#include <vector>

#include <QObject>

void NoteArmedWatch(QObject* watch, const std::source_location& where);
// The watch acted or was disarmed; nothing happens when it was not noted.
void ForgetArmedWatch(QObject* watch);
// Deletes every watch still armed and tells where each was armed.
std::vector<std::source_location> EndArmedWatches();
