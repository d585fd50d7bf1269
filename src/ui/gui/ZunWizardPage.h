#pragma once
// The base of the wizard pages: a page can be told which page its Back
// button returns to. Until it is told, Back stays on the page.

#include "ui/gui/ZunPropertyPage.h"

class CZunWizardPage : public CZunPropertyPage {
    Q_OBJECT
public:
    // Back target values beside a page id.
    static constexpr int kBackToPrevious = 0;
    static constexpr int kBackStays = -1;

    CZunWizardPage(uint16_t pageId, const QString& title, QWidget* parent = nullptr);

    int OnWizardBack() override { return m_backTarget; }
    // wParam names the page to be told, lParam its back target; the named
    // page answers 1 and the question stops there.
    intptr_t OnQuerySiblings(uintptr_t wParam, intptr_t lParam) override;

    int GetBackTarget() const { return m_backTarget; }
    // Tells another page of the sheet where its Back button returns.
    bool TellBackTarget(uint16_t pageId, int target);

private:
    int m_backTarget = kBackStays;
};
