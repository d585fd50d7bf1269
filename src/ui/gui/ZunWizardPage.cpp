/*
 * Passes a Back target from one wizard page to another through their sheet; a page takes only a
 * question that carries its own id.
 */
#include "ui/gui/ZunWizardPage.h"

#include "ui/gui/ZunPropertySheet.h"

CZunWizardPage::CZunWizardPage(uint16_t pageId, const QString& title, QWidget* parent)
    : CZunPropertyPage(pageId, title, parent)
{
}

intptr_t CZunWizardPage::OnQuerySiblings(uintptr_t wParam, intptr_t lParam)
{
    if (wParam != PageId())
        return 0;
    m_backTarget = int(lParam);
    return 1;
}

bool CZunWizardPage::TellBackTarget(uint16_t pageId, int target)
{
    // False without a sheet, or when no page took the target.
    return Sheet() && Sheet()->QuerySiblings(pageId, target) != 0;
}
