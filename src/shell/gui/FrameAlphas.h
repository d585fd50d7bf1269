#pragma once
// The alphas views the frame builds for view kinds 12 (port alphas) and 13
// (the alphas and descriptions of the kind its place names).

class QWidget;
class CMainFrame;

QWidget* CreateAlphasView(CMainFrame& frame, int viewKind);
