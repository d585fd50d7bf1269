#pragma once
// The "DMT-102 Assignment Report": every panel's three modes with the
// 4-character alphas of their 64 keys.

#include "panels/gui/PanelReport.h"

class CMEROeditDoc;
class QPrinter;

// The report over the document's panels (the intercom's panel count).
PanelReportDesign DMT102ReportDesign(const CMEROeditDoc& doc);
void PrintDMT102Report(QPrinter& printer, const CMEROeditDoc& doc);
