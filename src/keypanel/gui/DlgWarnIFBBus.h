#pragma once
// The warning the keypanel view gives when the port it opens is the output
// bus of an IFB: there may be no real keypanel behind such a port.

#include <string>

#include "ui/gui/ZunDialog.h"

class CIntercom;
class CMEROeditDoc;
class QLabel;

// The alpha size the keypanel dialogs name items with: the user's keypanel
// alpha size where the intercom offers several (a stored size above 8 is
// taken back to 4), else the intercom's own.
int KeypanelDialogAlphaSize(const CIntercom& icom);
// The port's three-digit number, between, and its alpha at that size without
// trailing blanks: how the keypanel dialogs name a port in their titles.
std::string KeypanelPortText(const CMEROeditDoc& doc, int port, const char* between);

class CDlgWarnIFBBus : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 262;
    CDlgWarnIFBBus(const CMEROeditDoc& doc, int port, QWidget* parent = nullptr);

    // "IFB Output Bus Warning:  Port Number 012   ALPHA".
    static std::string TitleFor(const CMEROeditDoc& doc, int port);
    QLabel* Text() const { return m_text; }

private:
    QLabel* m_text = nullptr;
};

// Shows the warning for the port over parent (the keypanel view), modally.
void RunIfbBusWarning(QWidget* parent, int port, const CMEROeditDoc& doc);
