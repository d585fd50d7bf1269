/*
 * Tells the operator that the program will reconfigure itself, and offers one box beside the OK
 * button. Nothing is copied when the dialog closes: MakeDefault() asks the check box itself, so
 * the caller must read it while the dialog object still exists.
 */
#include "shell/gui/DlgWarnIcomConfigChange.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/gui/WarningLayout.h"

namespace {
constexpr const char* kCaption = "Configuration Change";
constexpr const char* kText =
    "The connected intercom has been resized,\nor a different intercom has been connected.\n\nThe application "
    "will now reconfigure itself.\nAny unsent changes to the previous intercom will be lost.";
constexpr const char* kMakeDefault = " &Make the current size the new system default";
constexpr int kIdOk = 1;
} // namespace

CDlgWarnIcomConfigChange::CDlgWarnIcomConfigChange(QWidget* parent)
    : CZunDialog(kTemplateId, parent),
      m_text(new QLabel(QString::fromUtf8(kText), this)),
      m_makeDefault(new QCheckBox(QString::fromUtf8(kMakeDefault), this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QString::fromUtf8(kCaption));
    m_text->setTextFormat(Qt::PlainText);
    // Ticked beforehand, so pressing OK without touching the box makes MakeDefault() answer true.
    m_makeDefault->setChecked(true);
    SetControlId(m_makeDefault, kIdMakeDefault);
    SetControlId(m_ok, kIdOk);
    m_ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(WarningTextRow(this, m_text));
    layout->addWidget(m_makeDefault);
    layout->addLayout(CentredButtonRow(m_ok));

    connect(m_ok, &QPushButton::clicked, this, &CDlgWarnIcomConfigChange::accept);
}

// This gives the box's present state and does not tell whether the dialog was closed with OK.
bool CDlgWarnIcomConfigChange::MakeDefault() const { return m_makeDefault->isChecked(); }
