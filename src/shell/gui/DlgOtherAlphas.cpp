/*
 * Offers one radio button for each resource kind that the current intercom has and supports. The
 * constructor creates all buttons hidden and disabled; OnInitDialog then fills them from the
 * front, so a button's position is not its position in kChoices. m_buttons and m_kinds share an
 * index, and accept() uses it to turn the checked button back into a kind.
 */
#include "shell/gui/DlgOtherAlphas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "ui/Colors.h"
#include "ui/ControlMessages.h"
#include "ui/gui/Colors.h"
#include "ui/gui/ZunRadioButton.h"

namespace {
// The kinds offered, in order, with the capability each needs (-1: none).
struct OtherAlphasChoice {
    int kind;
    const char* caption;
    int capability;
};
constexpr OtherAlphasChoice kChoices[CDlgOtherAlphas::kChoiceCount] = {
    {1, "Party Line Alphas", -1},
    {2, "IFB Alphas", -1},
    {14, "IFB Special List Alphas", 75},
    {3, "Special List Alphas", -1},
    {4, "GPI Output Alphas", -1},
    {5, "ISO Alphas", -1},
    {9, "UPL Resource Alphas", 22},
    {13, "Assignment Group Alphas", 73},
    {33, "GPI Input Descriptions", 13},
    {32, "Inter Panel Dim Descriptions", 13},
    {55, "RWS and DMT Descriptions", 89},
    {59, "I/O Card Descriptions", 90},
};

// Only colours the button. It stays enabled and can be checked; the refusal itself happens in
// accept(). Qt paints the Window colour behind a child widget only when auto fill is on.
void DrawRestricted(QWidget* button)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Window, ToQColor(StateColor::Locked));
    button->setPalette(palette);
    button->setAutoFillBackground(true);
}
} // namespace

CDlgOtherAlphas::CDlgOtherAlphas(int currentKind, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_kind(currentKind)
{
    setWindowTitle(QStringLiteral("Other Alphas"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kChoiceCount; ++i) {
        auto* button = new CZunRadioButton(QString(), this, kFirstChoiceId + i);
        SetControlId(button, kFirstChoiceId + i);
        button->hide();
        button->setEnabled(false);
        m_buttons[size_t(i)] = button;
        // Marks the button as unused. The array starts out zeroed, and accept() would take 0 for a
        // real kind.
        m_kinds[size_t(i)] = -1;
        // Fills column by column, six buttons each: i = 7 lands in row 1, column 1.
        grid->addWidget(button, i % 6, i / 6);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, 2);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgOtherAlphas::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgOtherAlphas::reject);
}

bool CDlgOtherAlphas::IsKindRestricted(int kind) const { return CurrentRights().IsViewCommandRestrictedForType(kind); }

void CDlgOtherAlphas::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    const CIntercom& icom = CIntercom::Current();
    size_t used = 0;
    for (const OtherAlphasChoice& choice : kChoices) {
        // A skipped kind takes no button, so the shown ones stay contiguous: if the second table
        // entry drops out, the third gets button 1.
        if (icom.GetMaxCount(choice.kind) == 0 || (choice.capability >= 0 && !icom.HasCapability(choice.capability)))
            continue;
        CZunRadioButton* button = m_buttons[used];
        button->setText(QString::fromLatin1(choice.caption));
        button->show();
        button->setEnabled(true);
        m_kinds[used] = choice.kind;
        if (IsKindRestricted(choice.kind))
            DrawRestricted(button);
        ++used;
    }
    if (used == 0)
        return;
    // A kind that is not among those offered falls back to the first button.
    size_t current = 0;
    for (size_t i = 0; i < used; ++i)
        if (m_kinds[i] == m_kind)
            current = i;
    m_buttons[current]->SetCheck(1);
    m_buttons[current]->setFocus();
}

void CDlgOtherAlphas::accept()
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_kinds[i] < 0 || !m_buttons[i]->GetCheck())
            continue;
        // A kind whose alpha view the user may not open cannot be chosen.
        if (IsKindRestricted(m_kinds[i]))
            return;
        // Written only once a permitted choice is found, so after Cancel the member still holds
        // the kind passed in.
        m_kind = m_kinds[i];
        CZunDialog::accept();
        return;
    }
}

intptr_t CDlgOtherAlphas::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // A double click checked its button first: it acts as OK.
    if (msg == CtlMsg::LeftDoubleClick) {
        // Takes the same path as the OK button, so a restricted kind is refused here as well.
        accept();
        return 0;
    }
    return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
}
