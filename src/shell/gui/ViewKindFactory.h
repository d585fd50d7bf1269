// The views the frame builds for its view kinds.
#pragma once

class QWidget;
class CMainFrame;

// Builds the view of a view kind, or null when the kind has no view yet
// (the frame then shows its placeholder). Each built view adds its kind here.
QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame);
