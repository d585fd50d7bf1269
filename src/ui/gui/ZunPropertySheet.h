#pragma once
// The base of every property sheet and wizard. It opens where a sheet of its
// id was last closed in this run, can be dragged by its body (empty parts of
// its pages included), gives popup help per page control and per tab, and
// applies all opened pages together on OK and Apply.

#include <cstdint>
#include <vector>

#include <QDialog>
#include <QSet>

#include "ui/DlgMap.h"

class CZunPropertyPage;
class QPushButton;
class QTabBar;
class QTabWidget;

class CZunPropertySheet : public QDialog {
    Q_OBJECT
public:
    // Command ids of the sheet's buttons; DoModal answers OK, Cancel or Finish.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdApplyNow = 12321;
    static constexpr int kIdWizardBack = 12323;
    static constexpr int kIdWizardNext = 12324;
    static constexpr int kIdWizardFinish = 12325;

    // sheetId is the string number of the caption and the sheet's key in the
    // position map; a wizard shows Back, Next and Finish instead of tabs.
    CZunPropertySheet(uint16_t sheetId, const QString& caption, QWidget* parent = nullptr,
                      bool wizard = false);

    // The sheet takes the page over.
    void AddPage(CZunPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CZunPropertyPage* GetPage(int index) const;
    CZunPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    bool SetActivePage(int index);
    int FindPage(uint16_t pageId) const;

    int DoModal() { return exec(); }
    bool IsWizard() const { return m_wizard; }
    uint16_t SheetId() const { return m_sheetId; }
    QPushButton* Button(int id) const;
    QTabBar* TabBar() const;

    static bool GetRememberPositions();
    static void SetRememberPositions(bool on);
    static void ForgetAllPositions();
    static PositionMemory& Positions();

    // Asks every page in order until one answers nonzero; answers that.
    intptr_t QuerySiblings(uintptr_t wParam, intptr_t lParam);
    // A page reports unapplied changes (Apply is offered while any page has them).
    void PageChanged(CZunPropertyPage* page, bool changed);

    // Help under the help cursor or Shift+F1 for control at point (sheet
    // coordinates): true when handled.
    virtual bool OnHelpRequest(const QWidget* control, const QPoint& point);

    void reject() override;

protected:
    virtual void OnInitDialog();
    void OnOK();
    void OnApplyNow();
    void OnWizardBack();
    void OnWizardNext();
    void OnWizardFinish();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ActivatePage(int index);
    void LeavePageFor(int index);
    void UpdateButtons();
    bool ValidateActivePage();
    QPushButton* AddButton(int id, const QString& text);

    uint16_t m_sheetId;
    bool m_wizard;
    bool m_open = false; // the sheet has been shown; pages are opened from then on
    bool m_hasRecord = false;
    int m_activeIndex = -1;    // the page the user is on, until another one is reached
    bool m_returning = false;  // going back to a page that refused to be left
    QTabWidget* m_tabs;
    std::vector<CZunPropertyPage*> m_pages;
    std::vector<QPushButton*> m_buttons;
    QSet<CZunPropertyPage*> m_changedPages;
};
