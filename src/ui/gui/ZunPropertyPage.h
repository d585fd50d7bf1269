#pragma once
// The base of every property page. Each page moves its values between its
// controls and the settings it edits through LoadPageValues and
// StorePageValues, and OK, Apply and Cancel touch only the pages the user
// actually opened.

#include <cstdint>

#include <QString>
#include <QWidget>

class CZunPropertySheet;

class CZunPropertyPage : public QWidget {
    Q_OBJECT
public:
    CZunPropertyPage(uint16_t pageId, const QString& title, QWidget* parent = nullptr);

    // Fills the page's fields and controls from the settings; with reload the
    // page may first read the settings afresh from their store.
    virtual void LoadPageValues(bool reload) = 0;
    // Writes the page's fields back to the settings.
    virtual void StorePageValues(bool apply) = 0;

    // The first time the user opens the page.
    virtual void OnInitDialog();
    // Moves values between controls and fields; false when a value is not
    // acceptable (the page tells the user itself).
    virtual bool DoDataExchange(bool saveAndValidate);
    virtual bool OnSetActive();
    // Validation before the page is left, and before OK and Apply.
    virtual bool OnKillActive();
    // OK and Apply run this on every page; only an opened page stores.
    virtual void OnOK();
    // Cancel runs this on every page; only an opened page reloads.
    virtual void OnCancel();
    // Wizard buttons: the page id to go to, 0 for the neighbouring page,
    // -1 to stay.
    virtual int OnWizardBack();
    // Whether Back is offered on this page (a page that no other page led
    // to has nowhere to go back to).
    virtual bool CanGoBack() const { return true; }
    virtual int OnWizardNext();
    virtual bool OnWizardFinish();
    // A question a page asks its siblings through the sheet; nonzero stops it.
    virtual intptr_t OnQuerySiblings(uintptr_t wParam, intptr_t lParam);

    // Tells the sheet the page has (or no longer has) unapplied changes.
    void SetModified(bool changed = true);

    uint16_t PageId() const { return m_pageId; }
    uint16_t HelpId() const { return m_pageId; }
    bool IsInitialised() const { return m_initialised; }
    QString Title() const { return m_title; }
    CZunPropertySheet* Sheet() const { return m_sheet; }

private:
    friend class CZunPropertySheet;

    uint16_t m_pageId;
    QString m_title;
    bool m_initialised = false;
    CZunPropertySheet* m_sheet = nullptr;
};
