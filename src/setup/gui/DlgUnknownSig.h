#pragma once
// Tells the user, after a setup file was read, which parts of it were
// passed over: blocks this program does not know and kinds of data the
// current intercom cannot hold, with the header text of the program that
// wrote the file.

#include <string>
#include <vector>

#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class QListWidget;
class QPlainTextEdit;
struct SetupReadReport;

class CDlgUnknownSig : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 2450;

    CDlgUnknownSig(const CMEROeditDoc& doc, const SetupReadReport& report, QWidget* parent = nullptr);

    // Whether a read with this report has anything to tell.
    static bool HasSomethingToShow(const CMEROeditDoc& doc, const SetupReadReport& report);

    QString HeaderText() const;
    std::vector<std::string> Lines() const;

private:
    QPlainTextEdit* m_header;
    QListWidget* m_list;
};
