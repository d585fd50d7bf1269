#pragma once
// What the "Intercom Configuration" sheet does to the frame, the document
// and the link when it applies: the frame's side of ConfigSheetHooks.

#include <functional>
#include <optional>

#include "setup/ConfigSheetModel.h"

class CMainFrame;
class CMEROComm;
class QWidget;

// The control slot that holds the intercom's sizing parameters once answered.
constexpr int kSizingParametersSlot = 1;

ConfigSheetHooks MakeFrameConfigHooks(CMainFrame& frame);
// The sheet's size test: "Intercom Resizing Test Results" over the link's
// answer to the test the sheet handed over, modal on parent.
std::function<void()> MakeFrameSizeTest(CMainFrame& frame, QWidget* parent);
// The intercom's answer to the last size test or reconfiguration, once the
// link holds one.
std::optional<SizeTestResult> LastSizeTestResult(const CMEROComm* comm);
