#pragma once
// The MFL-32 and RWS-32 setup page reports: for every panel of the family,
// its eight setup pages with the 4-character alphas of the 32 keys (set 1
// beside set 2, keys 9-16 above keys 1-8 as on the screen), the physical
// panels that show each page, and the panel's title.

#include "panels/PanelKeyRules.h"
#include "panels/gui/PanelReport.h"

class CMEROeditDoc;
class QPrinter;

// family: PanelFamily::MFL32 or PanelFamily::RWS32 (anything else prints the
// RWS-32 report). Pages outside the printer's page range are left out.
void PrintTwoRowPanelReport(QPrinter& printer, CMEROeditDoc& doc, PanelFamily family);
PanelReportDesign TwoRowPanelReportDesign(const CMEROeditDoc& doc, PanelFamily family);
