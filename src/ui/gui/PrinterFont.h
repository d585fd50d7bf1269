#pragma once
// The fixed-pitch fonts of the printed reports, whose character cells are
// given by height and width: the face's own proportions stretched to them.

#include <QFont>

class QPaintDevice;
class QString;

// A fixed-pitch font heightPx high whose average character is widthPx wide,
// measured on device.
QFont PrinterFont(const QString& face, double heightPx, double widthPx, bool bold, QPaintDevice* device);
