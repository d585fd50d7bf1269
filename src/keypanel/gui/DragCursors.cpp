#include "keypanel/gui/DragCursors.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>

namespace {

constexpr int kCursorSize = 32;

enum Mark { kPlain = 0, kPlus = 1, kInsert = 2, kScroll = 4 };

int MarksOf(int id)
{
    switch (id) {
    case 361: return kInsert | kPlus;  // insert, copying
    case 362: return kInsert;          // insert, moving
    case 363: return kPlain;           // move
    case 364: return kPlus;            // copy
    case 365: return kScroll;          // key edit: move while scrolling
    case 367: return kScroll | kPlus;  // key edit: copy while scrolling
    case 370: return kInsert | kPlus | kScroll;
    case 371: return kInsert | kScroll;
    default: return -1;
    }
}

QPixmap Draw(int marks)
{
    QPixmap pixmap(kCursorSize, kCursorSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The arrow, its tip at the top left (the hot spot).
    const QPolygon arrow({QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 17), QPoint(9, 16), QPoint(6, 10),
                          QPoint(11, 10)});
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    // The dragged key: a small dotted box below the arrow.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(8, 18, 14, 9);
    p.setPen(Qt::black);
    if (marks & kPlus) {
        p.setBrush(Qt::white);
        p.drawRect(21, 21, 9, 9);
        p.drawLine(23, 25, 28, 25);
        p.drawLine(25, 23, 25, 28);
    }
    if (marks & kInsert) {
        // An insertion mark: a bar with a notch at each end.
        p.fillRect(14, 15, 2, 15, Qt::black);
        p.drawLine(12, 15, 17, 15);
        p.drawLine(12, 29, 17, 29);
    }
    if (marks & kScroll) {
        // Two small arrows, up and down, at the right.
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({QPoint(26, 2), QPoint(23, 6), QPoint(29, 6)}));
        p.drawPolygon(QPolygon({QPoint(26, 16), QPoint(23, 12), QPoint(29, 12)}));
    }
    return pixmap;
}

} // namespace

QPixmap DragCursorPicture(int id)
{
    static QHash<int, QPixmap> cache;
    const auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;
    const int marks = MarksOf(id);
    QPixmap pixmap = marks < 0 ? QPixmap() : Draw(marks);
    cache.insert(id, pixmap);
    return pixmap;
}
