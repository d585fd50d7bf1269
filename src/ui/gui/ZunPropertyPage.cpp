/*
 * Default behaviour of a property page, driven by the sheet that holds it. Opening fills the
 * controls once, and until then OnOK and OnCancel do nothing.
 */
#include "ui/gui/ZunPropertyPage.h"

#include "ui/gui/ZunPropertySheet.h"

CZunPropertyPage::CZunPropertyPage(uint16_t pageId, const QString& title, QWidget* parent)
    : QWidget(parent), m_pageId(pageId), m_title(title)
{
}

void CZunPropertyPage::OnInitDialog()
{
    DoDataExchange(false);
    // Set only here, so an override must call this base method or the page never stores.
    m_initialised = true;
}

bool CZunPropertyPage::DoDataExchange(bool) { return true; }
bool CZunPropertyPage::OnSetActive() { return true; }
bool CZunPropertyPage::OnKillActive() { return DoDataExchange(true); }

void CZunPropertyPage::OnOK()
{
    if (!m_initialised)
        return;
    DoDataExchange(true);
    StorePageValues(true);
    // Reloading shows what was really stored; SetModified comes last to clear changes marked
    // meanwhile.
    LoadPageValues(true);
    SetModified(false);
}

void CZunPropertyPage::OnCancel()
{
    if (!m_initialised)
        return;
    LoadPageValues(false);
    SetModified(false);
}

int CZunPropertyPage::OnWizardBack() { return 0; }
int CZunPropertyPage::OnWizardNext() { return 0; }
bool CZunPropertyPage::OnWizardFinish() { return OnKillActive(); }
intptr_t CZunPropertyPage::OnQuerySiblings(uintptr_t, intptr_t) { return 0; }

void CZunPropertyPage::SetModified(bool changed)
{
    if (m_sheet)
        m_sheet->PageChanged(this, changed);
}
