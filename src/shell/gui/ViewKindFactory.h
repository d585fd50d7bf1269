// The views the frame builds for its view kinds.
#pragma once

class QWidget;
class CMainFrame;

// Builds the view of a view kind, or null when nothing can show it now (no
// document, or a kind without a view): the frame then changes nothing.
QWidget* CreateViewOfKind(int viewKind, CMainFrame& frame);
