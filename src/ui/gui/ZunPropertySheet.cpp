/*
 * Runs a set of pages either as a tabbed sheet with OK, Cancel and Apply or as a wizard with Back,
 * Next and Finish. Every page switch, by tab or by wizard button, ends in the tab widget's
 * currentChanged signal, which leads to LeavePageFor and then ActivatePage. Nothing is opened
 * before the first show: OnInitDialog sets m_open and activates the current page itself. OK and
 * Apply validate the active page and then run OnOK on all pages, while Cancel runs OnCancel on all
 * of them.
 */
#include "ui/gui/ZunPropertySheet.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/Help.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunPropertyPage.h"

CZunPropertySheet::CZunPropertySheet(uint16_t sheetId, const QString& caption, QWidget* parent, bool wizard)
    : QDialog(parent), m_sheetId(sheetId), m_wizard(wizard), m_tabs(new QTabWidget(this))
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    new WindowBodyDrag(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    if (m_wizard)
        m_tabs->tabBar()->hide();
    // Every tab shows its whole caption: no scroll arrows, no cut texts; the
    // sheet is at least as wide as its tabs in the font in use.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    layout->addLayout(row);
    // The two modes have different buttons, so Button returns null for an id of the other mode;
    // only Cancel exists in both.
    if (m_wizard) {
        row->addWidget(AddButton(kIdWizardBack, tr("< &Back")));
        row->addWidget(AddButton(kIdWizardNext, tr("&Next >")));
        row->addWidget(AddButton(kIdWizardFinish, tr("Finish")));
        row->addWidget(AddButton(kIdCancel, tr("Cancel")));
        connect(Button(kIdWizardBack), &QPushButton::clicked, this, &CZunPropertySheet::OnWizardBack);
        connect(Button(kIdWizardNext), &QPushButton::clicked, this, &CZunPropertySheet::OnWizardNext);
        connect(Button(kIdWizardFinish), &QPushButton::clicked, this, &CZunPropertySheet::OnWizardFinish);
        Button(kIdWizardNext)->setDefault(true);
    } else {
        row->addWidget(AddButton(kIdOk, tr("OK")));
        row->addWidget(AddButton(kIdCancel, tr("Cancel")));
        row->addWidget(AddButton(kIdApplyNow, tr("&Apply")));
        connect(Button(kIdOk), &QPushButton::clicked, this, &CZunPropertySheet::OnOK);
        connect(Button(kIdApplyNow), &QPushButton::clicked, this, &CZunPropertySheet::OnApplyNow);
        Button(kIdOk)->setDefault(true);
        Button(kIdApplyNow)->setEnabled(false);
    }
    connect(Button(kIdCancel), &QPushButton::clicked, this, &CZunPropertySheet::reject);
    // Adding the first tab already emits this signal, and m_open keeps that from opening a page
    // too early. m_returning mutes the switches LeavePageFor makes itself.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_open && !m_returning)
            LeavePageFor(index);
    });
}

QPushButton* CZunPropertySheet::AddButton(int id, const QString& text)
{
    auto* button = new QPushButton(text, this);
    SetControlId(button, id);
    m_buttons.push_back(button);
    return button;
}

QPushButton* CZunPropertySheet::Button(int id) const
{
    for (QPushButton* b : m_buttons)
        if (ControlIdOf(b) == id)
            return b;
    return nullptr;
}

QTabBar* CZunPropertySheet::TabBar() const { return m_tabs->tabBar(); }

void CZunPropertySheet::AddPage(CZunPropertyPage* page)
{
    if (!page)
        return;
    page->m_sheet = this;
    // Pages and tabs are added in step, so one index serves both. The page enters the list before
    // addTab, whose signal may look it up; addTab also gives the page a new Qt parent.
    m_pages.push_back(page);
    m_tabs->addTab(page, page->Title());
    UpdateButtons();
}

CZunPropertyPage* CZunPropertySheet::GetPage(int index) const
{
    // An index of -1, which the tab widget reports when it has no tabs, gives null like any other
    // index out of range.
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

CZunPropertyPage* CZunPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }
int CZunPropertySheet::GetActiveIndex() const { return m_tabs->currentIndex(); }

// True means that the index exists, not that the switch took place: the page being left can still
// refuse in LeavePageFor.
bool CZunPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return false;
    m_tabs->setCurrentIndex(index);
    return true;
}

int CZunPropertySheet::FindPage(uint16_t pageId) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[size_t(i)]->PageId() == pageId)
            return i;
    return -1;
}

PositionMemory& CZunPropertySheet::Positions()
{
    // Separate from the print dialog's memory; within it each sheet is told apart by m_sheetId.
    static PositionMemory memory;
    return memory;
}

bool CZunPropertySheet::GetRememberPositions() { return Positions().GetRememberPositions(); }
void CZunPropertySheet::SetRememberPositions(bool on) { Positions().SetRememberPositions(on); }
void CZunPropertySheet::ForgetAllPositions() { Positions().ForgetAllPositions(); }

intptr_t CZunPropertySheet::QuerySiblings(uintptr_t wParam, intptr_t lParam)
{
    // The page that asks is in this list too and gets its own question.
    for (CZunPropertyPage* page : m_pages)
        if (const intptr_t answer = page->OnQuerySiblings(wParam, lParam))
            return answer;
    return 0;
}

void CZunPropertySheet::PageChanged(CZunPropertyPage* page, bool changed)
{
    if (changed)
        m_changedPages.insert(page);
    else
        m_changedPages.remove(page);
    // A wizard has no Apply button. With two changed pages, clearing one leaves the button
    // enabled; it goes grey when the set is empty.
    if (QPushButton* apply = Button(kIdApplyNow))
        apply->setEnabled(!m_changedPages.isEmpty());
}

void CZunPropertySheet::ActivatePage(int index)
{
    CZunPropertyPage* page = GetPage(index);
    if (!page)
        return;
    // Initialising comes before OnSetActive, and the buttons are updated last so that CanGoBack
    // sees the state both have left behind.
    if (!page->IsInitialised())
        page->OnInitDialog();
    page->OnSetActive();
    UpdateButtons();
}

void CZunPropertySheet::LeavePageFor(int index)
{
    // The page left validates first, shown while it tells the user why it
    // refuses; one that refuses stays the active page.
    CZunPropertyPage* left = GetPage(m_activeIndex);
    // The tab widget has already switched when this runs. Going from page 0 to 2, it is put back
    // to 0 for the validation; a refusal ends there with m_activeIndex still 0, while consent
    // shows 2 again and opens it. A page that was never initialised has nothing to validate.
    if (left && m_activeIndex != index && left->IsInitialised()) {
        const auto showTab = [this](int tab) {
            m_returning = true;
            m_tabs->setCurrentIndex(tab);
            m_returning = false;
        };
        showTab(m_activeIndex);
        if (!left->OnKillActive())
            return;
        showTab(index);
    }
    m_activeIndex = index;
    ActivatePage(index);
}

void CZunPropertySheet::UpdateButtons()
{
    if (!m_wizard)
        return;
    const int index = GetActiveIndex();
    // With three pages, index 2 is the last, and Finish takes the place of Next. An empty wizard
    // also counts as being on its last page, since -1 >= -1.
    const bool last = index >= GetPageCount() - 1;
    const CZunPropertyPage* page = GetPage(index);
    Button(kIdWizardBack)->setEnabled(index > 0 && page && page->CanGoBack());
    Button(kIdWizardNext)->setVisible(!last);
    Button(kIdWizardFinish)->setVisible(last);
    (last ? Button(kIdWizardFinish) : Button(kIdWizardNext))->setDefault(true);
}

void CZunPropertySheet::OnInitDialog()
{
    m_open = true;
    // The signals sent before the sheet was open were ignored, so the current page has to be
    // activated by hand. On a later show it is activated again but not initialised again.
    m_activeIndex = GetActiveIndex();
    ActivatePage(m_activeIndex);
    m_hasRecord = PlaceOnOpen(*this, Positions(), m_sheetId);
}

bool CZunPropertySheet::ValidateActivePage()
{
    CZunPropertyPage* page = GetActivePage();
    // Only the active page needs checking: the other opened pages passed OnKillActive when they
    // were left. A sheet without pages counts as valid.
    return !page || page->OnKillActive();
}

void CZunPropertySheet::OnOK()
{
    if (!ValidateActivePage())
        return;
    for (CZunPropertyPage* page : m_pages)
        page->OnOK();
    // A modeless sheet stays open, as after Apply.
    if (isModal())
        done(kIdOk);
}

void CZunPropertySheet::OnApplyNow()
{
    if (!ValidateActivePage())
        return;
    // Apply is not disabled here directly: the base OnOK of an opened page ends in
    // SetModified(false), and PageChanged greys the button once no page is left in the set.
    for (CZunPropertyPage* page : m_pages)
        page->OnOK();
    // What was applied stays applied: Cancel now only closes the sheet.
    Button(kIdCancel)->setText(QString::fromStdString(StringText(UiStr::Close, "Close")));
}

// QDialog also calls this for Escape and for closing the window, so those undo unapplied edits
// just as the Cancel button does.
void CZunPropertySheet::reject()
{
    for (CZunPropertyPage* page : m_pages)
        page->OnCancel();
    // The result is 2, not QDialog::Rejected, which is 0; callers of DoModal compare with the kId
    // values.
    done(kIdCancel);
}

void CZunPropertySheet::OnWizardBack()
{
    CZunPropertyPage* page = GetActivePage();
    if (!page)
        return;
    const int target = page->OnWizardBack();
    if (target == -1)
        return;
    // From index 2, a target of 0 goes to index 1. An id that no page has becomes -1 in FindPage,
    // which SetActivePage turns down, so the wizard stays where it is.
    SetActivePage(target == 0 ? GetActiveIndex() - 1 : FindPage(uint16_t(target)));
}

void CZunPropertySheet::OnWizardNext()
{
    CZunPropertyPage* page = GetActivePage();
    if (!page)
        return;
    const int target = page->OnWizardNext();
    if (target == -1)
        return;
    // The switch still runs OnKillActive on the page being left, after its OnWizardNext has
    // answered.
    SetActivePage(target == 0 ? GetActiveIndex() + 1 : FindPage(uint16_t(target)));
}

void CZunPropertySheet::OnWizardFinish()
{
    CZunPropertyPage* page = GetActivePage();
    // OnOK is not run on this path, so the sheet itself stores nothing; the default page answer is
    // just its validation.
    if (page && !page->OnWizardFinish())
        return;
    done(kIdWizardFinish);
}

bool CZunPropertySheet::OnHelpRequest(const QWidget* control, const QPoint& point)
{
    uint32_t id = 0;
    CZunPropertyPage* active = GetActivePage();
    QTabBar* tabs = TabBar();
    // A control without an id falls through to the tab test and, not being a tab, ends as
    // unhandled.
    if (active && control && active->isAncestorOf(control) && ControlIdAt(control, active)) {
        id = DialogControlHelpId(active->HelpId(), ControlIdAt(control, active));
    } else if (control && (control == tabs || tabs->isAncestorOf(control))) {
        // The point is in sheet coordinates, while tabAt expects those of the tab bar. Beside the
        // last tab it gives -1, hence no page: help mode ends and the request counts as handled.
        const CZunPropertyPage* page = GetPage(tabs->tabAt(tabs->mapFrom(this, point)));
        if (!page) {
            SetContextHelpMode(false);
            return true;
        }
        id = TopicHelpId(page->HelpId());
    } else {
        return false;
    }
    ShowAppHelp(id, HelpCommand::Popup);
    SetContextHelpMode(false);
    return true;
}

bool CZunPropertySheet::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnterWhatsThisMode: SetContextHelpMode(true); break;
    case QEvent::LeaveWhatsThisMode: SetContextHelpMode(false); break;
    case QEvent::QueryWhatsThis:
        // Accepting tells Qt that help is available across the whole sheet, whatever lies under
        // the cursor.
        event->accept();
        return true;
    case QEvent::WhatsThis: {
        const QPoint point = static_cast<QHelpEvent*>(event)->pos();
        if (OnHelpRequest(childAt(point), point)) {
            event->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QDialog::event(event);
}

void CZunPropertySheet::showEvent(QShowEvent* event)
{
    // Restoring a minimised sheet is spontaneous and must not activate the page or place the sheet
    // again.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

void CZunPropertySheet::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        Positions().Close(m_sheetId, m_hasRecord, RectOf(*this));
    QDialog::hideEvent(event);
}

void CZunPropertySheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if ((event->modifiers() & Qt::ShiftModifier) || ContextHelpMode()) {
            // The control is the one with the focus, but the point is the mouse position, so on
            // the tab bar the tab under the mouse decides. An unhandled request goes on to QDialog
            // and does not open the page topic.
            if (OnHelpRequest(focusWidget(), mapFromGlobal(QCursor::pos())))
                return;
        } else if (const CZunPropertyPage* page = GetActivePage()) {
            ShowAppHelp(TopicHelpId(page->HelpId()), HelpCommand::Topic);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
