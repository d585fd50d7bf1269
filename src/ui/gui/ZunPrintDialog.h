#pragma once
// The print dialog of the program: it opens where the print dialog was last
// closed in this run and can be dragged by its body. Every one of them offers
// printing to a file: on a machine without a printer that is the only way
// to print (to a PDF).

#include <QPrintDialog>

#include "ui/DlgMap.h"

// No caller names its print dialog, so all of them share one remembered place.
constexpr uint16_t kPrintDialogPositionId = 0;
// The last page a report's print dialog lets the operator ask for.
constexpr int kReportMaxPage = 0xFFFF;

class QPrinter;

// The printer every print and preview of the program uses; Print Setup
// chooses it, its paper and its properties for the rest of the run.
QPrinter& ProgramPrinter();

class CZunPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    explicit CZunPrintDialog(QPrinter* printer, QWidget* parent = nullptr,
                             uint16_t id = kPrintDialogPositionId);

    static bool GetRememberPositions();
    static void SetRememberPositions(bool on);
    static void ForgetAllPositions();
    static PositionMemory& Positions();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    uint16_t m_id;
    bool m_hasRecord = false;
};
