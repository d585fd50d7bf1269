/*
 * Builds and runs the modal warning for a port that is an IFB output bus, and the text that names
 * a port in dialog titles. RunIfbBusWarning keeps the dialog on the stack while it runs; the
 * constructor takes its title from TitleFor, which joins the fixed wording to KeypanelPortText.
 * That function reads the alpha from the document and asks for it at the size
 * KeypanelDialogAlphaSize gives for the current intercom. The document is only read, but choosing
 * the size can correct the user's alpha preference.
 */
#include "keypanel/gui/DlgWarnIFBBus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeySlotRules.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"

namespace {

constexpr const char* kTitle = "IFB Output Bus Warning:  Port Number"; // string 4065
constexpr const char* kText = "This port is configured as an IFB output bus for at least one IFB.  "
                              "There may not be a physical keypanel associated with this port.";
constexpr int kLargestAlphaSize = 8;
constexpr int kFallbackAlphaSize = 4;

} // namespace

int KeypanelDialogAlphaSize(const CIntercom& icom)
{
    if (!icom.HasCapability(KpCapability::KeypanelAlphaSizes))
        return icom.GetAlphaSize();
    AlphaPreferences& prefs = CurrentAlphaPreferences();
    // The reference reaches the preferences themselves, so the correction outlasts this call: a
    // stored 12 becomes 4 for later readers too, while 8 is kept.
    if (prefs.PreferredAlphaSize > kLargestAlphaSize)
        prefs.PreferredAlphaSize = kFallbackAlphaSize;
    return prefs.PreferredAlphaSize;
}

std::string KeypanelPortText(const CMEROeditDoc& doc, int port, const char* between)
{
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, port, ItemKind::Port, 0, alpha);
    char number[8];
    std::snprintf(number, sizeof number, "%03d", port);
    std::string name = DisplayCodePageText(alpha.GetText(KeypanelDialogAlphaSize(CIntercom::Current()), 0));
    // For an alpha of blanks only the search gives npos, and npos + 1 wraps to 0, so the whole
    // name is erased and the text ends after the separator.
    name.erase(name.find_last_not_of(' ') + 1);
    return std::string(number) + between + name;
}

std::string CDlgWarnIFBBus::TitleFor(const CMEROeditDoc& doc, int port)
{
    return std::string(kTitle) + " " + KeypanelPortText(doc, port, "   ");
}

CDlgWarnIFBBus::CDlgWarnIFBBus(const CMEROeditDoc& doc, int port, QWidget* parent) : CZunDialog(kTemplateId, parent)
{
    setWindowTitle(QString::fromStdString(TitleFor(doc, port)));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    m_text = new QLabel(QString::fromLatin1(kText), this);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 24);
    row->addWidget(icon);
    row->addWidget(m_text, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgWarnIFBBus::accept);
}

void RunIfbBusWarning(QWidget* parent, int port, const CMEROeditDoc& doc)
{
    CDlgWarnIFBBus dialog(doc, port, parent);
    dialog.DoModal();
}
