#pragma once
// The cursors an assignment drag shows, drawn by the program: an arrow over
// the dragged key, with a plus for a copy, an insertion mark for an insert
// (the link effect) and a pair of small arrows while the target scrolls.

#include <QPixmap>

// The picture of a drop feedback cursor (361 to 371); a null picture for
// any other id (the system's own cursor).
QPixmap DragCursorPicture(int id);
