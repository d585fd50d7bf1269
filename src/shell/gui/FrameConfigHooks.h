#pragma once
// What the "Intercom Configuration" sheet does to the frame, the document
// and the link when it applies: the frame's side of ConfigSheetHooks.

#include "setup/ConfigSheetModel.h"

class CMainFrame;

ConfigSheetHooks MakeFrameConfigHooks(CMainFrame& frame);
