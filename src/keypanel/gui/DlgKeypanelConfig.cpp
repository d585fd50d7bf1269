// The keypanel configuration sheet, the pages' shared behaviour and the
// Setup page.

#include "keypanel/gui/DlgKeypanelConfig.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/Rights.h"
#include "keypanel/KeypanelConfigStrings.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "model/PanelTypeTable.h"
#include "platform/TextFormat.h"
#include "ui/AppState.h"
#include "ui/ControlMessages.h"
#include "ui/ListViewFrame.h"
#include "ui/MessageBoxRules.h"
#include "ui/UndoObject.h"
#include "ui/gui/Colors.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/MessageBoxEx.h"
#include "ui/gui/ZunBitmapMatrix.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunRadioButton.h"

namespace {

using namespace KeypanelSetupRules;

// Numbers asked of the intercom through Has. They gate the panel type controls, the
// leave-listen-active list and the Vox page, in that order.
constexpr int kCapKeypanelTypes = 39;
constexpr int kCapLeaveListenActive = 62;
constexpr int kCapVox = 83;
// Posted to the sheet's owner at the end of StoreWithUndo.
constexpr uint32_t kMsgReloadItem = 0x8409;
constexpr int kIdHelp = 9;
// Status cell icons of the settings strip.
constexpr int kIconSetupRestrict = 6;
// Width and height given to the setup restrict status cell.
constexpr int kCellSize = 20;
// Background of a leave-listen-active row with a change (0x00BBGGRR).
constexpr ColorRef kChangedRowColor = 0xA0FFFF;

// Asks the current intercom afresh on each call, so nothing here holds a remembered answer.
bool Has(int capability) { return CIntercom::Current().HasCapability(capability); }
QString Text(int id) { return QString::fromLatin1(KeypanelConfigString(id)); }

} // namespace

// ---------------------------------------------------------------------------
// The pages' shared behaviour

CKPConfigPage::CKPConfigPage(uint16_t pageId, int captionString, int pageIndex, CMEROeditDoc& doc, int port)
    : CZunPropertyPage(pageId, Text(captionString)), m_doc(doc), m_port(port), m_pageIndex(pageIndex)
{
}

// Returns a reference to one function-local value, so it outlives each sheet and is shared by all
// pages. OnSetActive writes it and the next sheet's constructor reads it.
int& CKPConfigPage::LastPageIndex()
{
    static int index = 0;
    return index;
}

bool CKPConfigPage::OnSetActive()
{
    // Coming back to a page refreshes it from the document. On the Setup page the type, page map,
    // restrict and default view values are re-read only while m_dirty is false, so pending edits
    // of those survive a change of tab.
    LoadPageValues(false);
    LastPageIndex() = m_pageIndex;
    return true;
}

bool CKPConfigPage::OnKillActive()
{
    // The flag makes DoDataExchange(true) run its checks. Click handlers make the same call
    // without it, so a half-finished edit does not raise a message box; it is checked here, when
    // the page is left.
    m_validating = true;
    const bool ok = DoDataExchange(true);
    m_validating = false;
    return ok;
}

void CKPConfigPage::OnCancel()
{
    m_cancelling = true;
    // A page that was never initialised has no filled controls to reset. For the others m_dirty
    // has to be cleared before the load, because LoadPageValues keeps the edited values as long as
    // it is set.
    if (IsInitialised()) {
        m_dirty = false;
        LoadPageValues(false);
    }
    SetModified(false);
}

intptr_t CKPConfigPage::OnPrivateMessage(uint32_t msg, uintptr_t, intptr_t)
{
    // Enter in one of the page's edits is OK for the sheet.
    if (msg == CtlMsg::FieldEnter) {
        // The click is queued rather than made directly, so the edit that sent the message
        // finishes its own event before OK starts to store and close the sheet.
        if (CZunPropertySheet* sheet = Sheet())
            if (QPushButton* ok = sheet->Button(CZunPropertySheet::kIdOk))
                QMetaObject::invokeMethod(ok, &QPushButton::click, Qt::QueuedConnection);
        return 1;
    }
    return 0;
}

bool CKPConfigPage::event(QEvent* event)
{
    // Private messages get the first look at each event; one that is handled here does not reach
    // the base class.
    if (WidgetMessageTarget::Dispatch(event, *this))
        return true;
    return CZunPropertyPage::event(event);
}

// Sets two separate states: SetModified informs the base class, while m_dirty keeps a reload from
// overwriting the edits and lets StorePageValues write them.
void CKPConfigPage::MarkDirty()
{
    SetModified(true);
    m_dirty = true;
}

void CKPConfigPage::AddUndo(int kind)
{
    // The list is lent only while StoreWithUndo runs, so at other times this does nothing.
    if (!m_undo)
        return;
    CItemSpec spec;
    spec.kind = kind;
    spec.number = m_port;
    // The record is built from the document at this moment. Callers therefore add it before they
    // write the new values of the item.
    m_undo->AddTail(std::make_unique<CUndoObject>(m_doc, spec, nullptr, CurrentListViewFrame().GetUndoFrame()));
}

bool CKPConfigPage::IsPortRestricted() const
{
    // Restrictions are kept in tables per resource type, so the port number is looked up in the
    // table that belongs to ports.
    return CurrentRights().IsItemRestrictedInTable(m_port, ResourceTypeToRestrictionTable(ItemKind::Port));
}

bool CKPConfigPage::IsLockedBy(const char* right) const
{
    return IsPortRestricted() || !CurrentRights().IsRightHeld(right);
}

// ---------------------------------------------------------------------------
// The leave-listen-active list

CLLAList::CLLAList(QWidget* parent) : QListWidget(parent)
{
    // Rows cannot be selected, but the list still takes the keyboard focus by Tab or click.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
}

// A row outside the list gives no item and counts as unchecked.
bool CLLAList::IsChecked(int row) const { return item(row) && item(row)->checkState() == Qt::Checked; }

void CLLAList::SetChecked(int row, bool on)
{
    // A missing row is ignored. Setting a check from code does not emit rowToggled; only a mouse
    // press does, so filling the list does not start the click handling.
    if (QListWidgetItem* it = item(row))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void CLLAList::SetMarked(int row, bool on)
{
    if (QListWidgetItem* it = item(row)) {
        // The mark is stored as item data beside the colour, so IsMarked does not have to compare
        // brushes. An empty brush gives the row its normal background again.
        it->setData(Qt::UserRole, on);
        it->setBackground(on ? QBrush(ToQColor(kChangedRowColor)) : QBrush());
    }
}

bool CLLAList::IsMarked(int row) const { return item(row) && item(row)->data(Qt::UserRole).toBool(); }

void CLLAList::mousePressEvent(QMouseEvent* event)
{
    // A click toggles the row's check; the selection never moves.
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press anywhere on a row counts, not just on its check box; a press below the last row
    // changes nothing. The signal follows the change, so receivers already read the new state.
    if (index.isValid()) {
        SetChecked(index.row(), !IsChecked(index.row()));
        emit rowToggled(index.row());
    }
    event->accept();
}

// ---------------------------------------------------------------------------
// The Setup page

CKPSetupPage::CKPSetupPage(CMEROeditDoc& doc, int port)
    : CKPConfigPage(kTemplateId, KpCfgStr::SetupCaption, 0, doc, port)
{
    auto* layout = new QGridLayout(this);
    auto* panels = new QGroupBox(this);
    auto* grid = new QGridLayout(panels);
    const char* captions[] = {"&Main Panel", "Expansion Panel &1", "Expansion Panel &2", "Expansion Panel &3"};
    const int labelIds[] = {1555, 1554, 1553, 1552};
    // Control ids run upwards with the position: position 2 gets type combo 1384 + 2 = 1386 and
    // page combo 2218 + 2 = 2220. The label ids run downwards and so come from a table.
    for (int p = 0; p < kPositions; ++p) {
        auto* label = new QLabel(QString::fromLatin1(captions[p]), panels);
        SetControlId(label, labelIds[p]);
        auto* type = new CZunComboBoxEx(panels, kIdType0 + p);
        auto* page = new CZunComboBoxEx(panels, kIdPage0 + p);
        type->SetExtendedUI(true);
        page->SetExtendedUI(true);
        label->setBuddy(type);
        grid->addWidget(label, p, 0);
        grid->addWidget(type, p, 1);
        grid->addWidget(page, p, 2);
        m_typeCombos[size_t(p)] = type;
        m_pageCombos[size_t(p)] = page;
        connect(type, &CZunComboBoxEx::selEndOk, this, [this, p] { OnTypeSelected(p); });
        // Leaving the list without a choice may have moved the combo's selection, so the type
        // still held in m_shownTypes is selected again.
        connect(type, &CZunComboBoxEx::selEndCancel, this, [this, p] {
            m_typeCombos[size_t(p)]->SetCurSel(m_typeCombos[size_t(p)]->FindItemByValue(m_shownTypes[size_t(p)]));
            ShowSetupPages();
        });
        connect(page, &CZunComboBoxEx::selEndOk, this, [this, p] { OnSetupPageSelected(p); });
        connect(page, &CZunComboBoxEx::selEndCancel, this, [this] { ShowSetupPages(); });
    }
    layout->addWidget(panels, 0, 0, 1, 2);

    auto* shownTypes = new QGroupBox(this);
    auto* shownRow = new QHBoxLayout(shownTypes);
    m_userShown = new CZunRadioButton(QStringLiteral(" Set by User"), shownTypes, kIdUserTypes);
    m_reportedShown = new CZunRadioButton(QStringLiteral(" Reported by Intercom"), shownTypes, kIdReportedTypes);
    m_copy = new QPushButton(QStringLiteral("<<"), shownTypes);
    SetControlId(m_copy, kIdCopy);
    // Stays hidden until FillTypeCombos finds a reported chain that differs from the user's.
    m_copy->hide();
    shownRow->addWidget(m_userShown);
    shownRow->addWidget(m_reportedShown);
    shownRow->addWidget(m_copy);
    layout->addWidget(shownTypes, 1, 0, 1, 2);

    auto* view = new QGroupBox(QStringLiteral("Default View"), this);
    auto* viewColumn = new QVBoxLayout(view);
    m_byType = new CZunRadioButton(QStringLiteral(" by Panel Type"), view, kIdByType);
    m_byPage = new CZunRadioButton(QStringLiteral(" by Setup Page"), view, kIdByPage);
    viewColumn->addWidget(m_byType);
    viewColumn->addWidget(m_byPage);
    auto* restrictRow = new QHBoxLayout;
    m_restrictCell = new CZBMSingle(view, kIdRestrictCell);
    m_restrictCell->resize(kCellSize, kCellSize);
    m_restrictCell->SetupGrid(kIconSetupRestrict, true);
    m_restrict = new CZunCheckBox(QStringLiteral(" Setup Restrict"), view, kIdSetupRestrict);
    restrictRow->addWidget(m_restrictCell);
    restrictRow->addWidget(m_restrict);
    restrictRow->addStretch(1);
    viewColumn->addLayout(restrictRow);
    layout->addWidget(view, 2, 0);

    m_llaGroup = new QGroupBox(QStringLiteral("Leave Listen Active"), this);
    SetControlId(m_llaGroup, kIdLLAGroup);
    auto* llaColumn = new QVBoxLayout(m_llaGroup);
    m_lla = new CLLAList(m_llaGroup);
    SetControlId(m_lla, kIdLLAList);
    llaColumn->addWidget(m_lla);
    layout->addWidget(m_llaGroup, 2, 1);
    layout->setRowStretch(3, 1);

    // These buttons are connected by clicked, which Qt emits for a user's click and not for
    // setChecked. Values put into the controls by code must not come back as edits.
    connect(m_byType, &QAbstractButton::clicked, this, [this] { OnDefaultView(); });
    connect(m_byPage, &QAbstractButton::clicked, this, [this] { OnDefaultView(); });
    connect(m_userShown, &QAbstractButton::clicked, this, [this] { OnShowTypes(false); });
    connect(m_reportedShown, &QAbstractButton::clicked, this, [this] { OnShowTypes(true); });
    connect(m_copy, &QPushButton::clicked, this, [this] { OnCopyReportedTypes(); });
    connect(m_restrict, &QAbstractButton::clicked, this, [this] { OnSetupRestrict(); });
    connect(m_lla, &CLLAList::rowToggled, this, [this] { UpdateListMarks(); });
}

// Tells whether the program's state permits edits at all. The rights of the user are a separate
// matter, applied as locks in OnInitDialog.
bool CKPSetupPage::Editable() const { return !IsViewOrServerState(); }

void CKPSetupPage::OnInitDialog()
{
    const CIntercom& icom = CIntercom::Current();
    const bool lla = Has(kCapLeaveListenActive);
    m_lla->setVisible(lla);
    m_llaGroup->setVisible(lla);
    // Starts at 1 because the main panel is not offered the choice of having no setup page.
    for (int p = 1; p < kPositions; ++p)
        m_pageCombos[size_t(p)]->AddItem(kNoPage, Text(KpCfgStr::NoSetupPage));
    // Values count from 0 and captions from 1: the entry with value 0 shows number 1. Each page
    // also gets a row in the leave-listen-active list, so row number and page number are the same.
    for (int i = 0; i < icom.pagesPerPort; ++i) {
        const QString text = QString::fromStdString(FormatText(KeypanelConfigString(KpCfgStr::SetupPageN),
                                                               {std::to_string(i + 1)}));
        for (CZunComboBoxEx* combo : m_pageCombos)
            combo->AddItem(i, text);
        auto* row = new QListWidgetItem(text, m_lla);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    // Has to follow the filling above: the load selects page entries by value and walks the list's
    // rows, and neither exists before.
    LoadPageValues(false);
    // A lock is set apart from enabling: FillTypeCombos and EnableSetupPageCombos go on switching
    // the combos on and off, and the selection handlers ask IsLockedAll before they accept a
    // choice.
    const bool typesLocked = IsLockedBy("KP.Keypanel.Type");
    const bool pagesLocked = IsLockedBy("KP.Setup.Page.Map");
    for (int p = 0; p < kPositions; ++p) {
        m_typeCombos[size_t(p)]->SetLockedAll(typesLocked);
        m_pageCombos[size_t(p)]->SetLockedAll(pagesLocked);
    }
    m_restrict->SetReadOnly(IsLockedBy("KP.Setup.Restrict"));
    const bool viewLocked = IsLockedBy("KP.Default.View");
    m_byType->SetReadOnly(viewLocked);
    m_byPage->SetReadOnly(viewLocked);
    CZunPropertyPage::OnInitDialog();
}

// Goes from the document to the members, then from the members to the controls. Without a keypanel
// for the port the page is left as it stands.
void CKPSetupPage::LoadPageValues(bool)
{
    const CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    const CKeypanelConfiguration* configuration = m_doc.m_panelConfigurations.Get(m_port);
    if (!keypanel)
        return;
    if (!m_dirty) {
        m_setupRestrict = keypanel->setupRestrict != 0;
        m_restrict->SetModified(keypanel->setupRestrictChanged != 0);
        int option = 0;
        if (Has(kCapKeypanelTypes) && configuration) {
            m_userTypes = configuration->userType;
            m_reportedTypes = configuration->reportedType;
            option = configuration->defaultView;
        } else {
            // With no type support or no configuration both chains are empty, and option stays 0.
            m_userTypes = m_reportedTypes = TypeChain{};
        }
        m_pages = keypanel->pageMap;
        // The document and the page count in opposite senses: a stored defaultView of 1 means by
        // panel type, which is 0 here. A stored 0, or no configuration, gives 1, by setup page.
        m_defaultView = option ? 0 : 1;
        // Opens on the reported types only when the user has set no main panel type and the
        // intercom has reported one. User 0 with reported 5 gives 1; user 3 with reported 5 gives
        // 0.
        m_showType = m_userTypes[0] == 0 && m_reportedTypes[0] != 0 ? 1 : 0;
    }
    if (Has(kCapLeaveListenActive)) {
        for (int i = 0; i < m_lla->count(); ++i)
            m_lla->SetChecked(i, keypanel->GetPageOptions(i) != 0);
        UpdateListMarks();
    }
    m_shownTypes = m_showType == 1 ? m_reportedTypes : m_userTypes;
    // Comes before UpdateControls because filling may settle other types and hand out setup pages,
    // which UpdateControls then shows.
    FillTypeCombos();
    UpdateControls();
}

// Takes the controls from the members, so edits still in the controls must be read into the
// members first.
void CKPSetupPage::UpdateControls()
{
    DoDataExchange(false);
    m_restrictCell->SetCell(0, 0, m_setupRestrict ? m_restrictCell->onIcon : m_restrictCell->offIcon);
    m_restrictCell->update();
}

void CKPSetupPage::UpdateListMarks()
{
    const CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    if (!keypanel)
        return;
    for (int i = 0; i < m_lla->count(); ++i) {
        const CSetupPage* page = keypanel->GetSetupPage(i);
        // A row is marked for either of two reasons: the document already holds a pending change
        // for the page, or the check differs from the document's value.
        const bool pending = page && page->leaveListenActiveChanged;
        const bool differs = m_lla->IsChecked(i) != (m_doc.GetSetupPageOptions(m_port, i) != 0);
        if (pending || differs)
            m_lla->SetMarked(i, true);
    }
}

void CKPSetupPage::FillTypeCombos()
{
    // Rebuilding the combos may move their selections; the flag makes OnTypeSelected ignore that.
    m_filling = true;
    const bool reported = m_showType == 1;
    // The whole chain is worked out at once and gives each position its list of possible rows and
    // the type to select, which need not be the type asked for.
    const auto chain = FillTypeChain(m_shownTypes, reported, CIntercom::Current());
    for (int p = 0; p < kPositions; ++p) {
        CZunComboBoxEx& combo = *m_typeCombos[size_t(p)];
        const ChainPosition& at = chain[size_t(p)];
        combo.ResetContent();
        for (int row : at.rows)
            if (const PanelTypeRow* r = GetPanelTypeRow(row))
                combo.AddItem(r->code, QString::fromLatin1(r->name));
        combo.SetCurSel(combo.FindItemByValue(at.chosenType));
        // With a single entry there is nothing to choose, so the combo is disabled further down.
        m_typeComboFillEnabled[size_t(p)] = combo.count() > 1;
        // The chain settled on another type than the one held, so the page follows it. If that
        // puts a real panel where no setup page was assigned, the panel gets the first free one,
        // but only when edits are allowed.
        if (at.chosenType != m_shownTypes[size_t(p)]) {
            m_shownTypes[size_t(p)] = uint8_t(at.chosenType);
            if (Editable() && at.chosenType != kTypeUnknown && !IsNoPanelType(at.chosenType) &&
                m_pages[size_t(p)] == kNoPage) {
                MarkDirty();
                m_pages[size_t(p)] = FirstFreeSetupPage(m_pages, CIntercom::Current().pagesPerPort);
            }
        }
    }
    // Works from m_shownTypes, so it must wait until the loop has settled every position.
    EnableSetupPageCombos();
    // The settled chain is kept as the user's only in the user view; in the reported view this
    // would overwrite the user's types with the intercom's.
    if (m_showType == 0)
        m_userTypes = m_shownTypes;
    // Each chain is packed into one number, so a single comparison covers all positions. Copying
    // is offered when both chains hold something and differ; with no user types at all the button
    // stays hidden.
    const uint32_t user = PackTypes(m_userTypes), reportedTypes = PackTypes(m_reportedTypes);
    const bool copy = user != 0 && reportedTypes != 0 && user != reportedTypes && Has(kCapKeypanelTypes);
    m_copy->setVisible(copy);
    m_copy->setEnabled(copy);
    for (int p = 0; p < kPositions; ++p)
        m_typeCombos[size_t(p)]->setEnabled(m_showType == 0 && Has(kCapKeypanelTypes) &&
                                            m_typeComboFillEnabled[size_t(p)]);
    m_filling = false;
}

void CKPSetupPage::EnableSetupPageCombos()
{
    // The main panel loses its page choice only as a trunk port. The other positions lose it when
    // they have no panel, and an editable page then also drops the setup page assigned there.
    m_pageCombos[0]->setEnabled(m_shownTypes[0] != kTypeTrunkPort);
    for (int p = 1; p < kPositions; ++p) {
        const bool noPanel = IsNoPanelType(m_shownTypes[size_t(p)]);
        m_pageCombos[size_t(p)]->setEnabled(!noPanel);
        if (noPanel && Editable()) {
            m_pages[size_t(p)] = kNoPage;
            MarkDirty();
        }
    }
    ShowSetupPages();
}

void CKPSetupPage::ShowSetupPages()
{
    // Entries are found by value, since the combos after the first were given an extra entry for
    // no page and row numbers need not match page numbers.
    for (int p = 0; p < kPositions; ++p)
        m_pageCombos[size_t(p)]->SetCurSel(m_pageCombos[size_t(p)]->FindItemByValue(m_pages[size_t(p)]));
}

void CKPSetupPage::OnTypeSelected(int panel)
{
    if (m_filling)
        return;
    CZunComboBoxEx& combo = *m_typeCombos[size_t(panel)];
    const int index = combo.GetCurSel();
    // A choice that is not permitted falls to the else branch, which selects the held type again.
    if (Editable() && Has(kCapKeypanelTypes) && !combo.IsLockedAll() && index >= 0) {
        const int chosen = combo.GetItemValue(index);
        if (chosen != m_shownTypes[size_t(panel)]) {
            m_shownTypes[size_t(panel)] = uint8_t(chosen);
            // The type combos are enabled only in the user view, so the shown chain is the user's
            // chain here.
            m_userTypes = m_shownTypes;
            MarkDirty();
            // FillTypeCombos hands out a page only where the chain changes the held type. The new
            // type is already held at this point, so its page has to be assigned here. If the
            // choice was no panel, EnableSetupPageCombos takes the page away again.
            if (m_pages[size_t(panel)] == kNoPage)
                m_pages[size_t(panel)] = FirstFreeSetupPage(m_pages, CIntercom::Current().pagesPerPort);
            FillTypeCombos();
        }
    } else {
        combo.SetCurSel(combo.FindItemByValue(m_shownTypes[size_t(panel)]));
    }
    ShowSetupPages();
}

void CKPSetupPage::OnSetupPageSelected(int panel)
{
    // The choice is taken without checking the map as a whole, so the user can exchange two pages
    // one after the other; OnKillActive checks the result. A refused choice is undone by the
    // closing ShowSetupPages.
    CZunComboBoxEx& combo = *m_pageCombos[size_t(panel)];
    const int index = combo.GetCurSel();
    if (Editable() && !combo.IsLockedAll() && index >= 0) {
        const int chosen = combo.GetItemValue(index);
        if (chosen != m_pages[size_t(panel)]) {
            m_pages[size_t(panel)] = chosen;
            MarkDirty();
            EnableSetupPageCombos();
        }
    }
    ShowSetupPages();
}

void CKPSetupPage::OnDefaultView()
{
    // A permitted click is read into the members. Otherwise the exchange runs the other way and
    // sets the buttons back to the held values.
    if (Editable() && Has(kCapKeypanelTypes)) {
        DoDataExchange(true);
        MarkDirty();
    } else {
        DoDataExchange(false);
    }
}

void CKPSetupPage::OnShowTypes(bool reported)
{
    if (!Has(kCapKeypanelTypes)) {
        DoDataExchange(false);
        return;
    }
    // Editable is not asked, so both chains can be looked at even when nothing may be changed.
    m_showType = reported ? 1 : 0;
    m_shownTypes = reported ? m_reportedTypes : m_userTypes;
    FillTypeCombos();
}

void CKPSetupPage::OnCopyReportedTypes()
{
    if (!Editable() || !Has(kCapKeypanelTypes))
        return;
    m_userTypes = m_reportedTypes;
    m_shownTypes = m_userTypes;
    // Must be 0 before FillTypeCombos runs, which otherwise treats the chain as reported and keeps
    // the type combos disabled.
    m_showType = 0;
    MarkDirty();
    UpdateControls();
    FillTypeCombos();
}

void CKPSetupPage::OnSetupRestrict()
{
    if (!Editable())
        return;
    // Reads the click into m_setupRestrict before UpdateControls writes the members back to the
    // controls; in the other order the click would be lost.
    DoDataExchange(true);
    MarkDirty();
    UpdateControls();
}

// With false the members go to the controls, with true the controls go to the members. The page
// map check runs only on behalf of OnKillActive.
bool CKPSetupPage::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_restrict->SetCheck(m_setupRestrict ? 1 : 0);
        (m_defaultView == 0 ? m_byType : m_byPage)->SetCheck(1);
        (m_showType == 1 ? m_reportedShown : m_userShown)->SetCheck(1);
        ShowSetupPages();
        return true;
    }
    m_setupRestrict = m_restrict->GetCheck() != 0;
    m_defaultView = m_byType->GetCheck() ? 0 : 1;
    m_showType = m_reportedShown->GetCheck() ? 1 : 0;
    if (!m_validating)
        return true;
    // The map is built from what the combos show, and a combo without a selection counts as no
    // setup page. An invalid map is reported and false returned, which OnKillActive passes on.
    PageMap pages{};
    for (int p = 0; p < kPositions; ++p) {
        const int index = m_pageCombos[size_t(p)]->GetCurSel();
        pages[size_t(p)] = index < 0 ? kNoPage : m_pageCombos[size_t(p)]->GetItemValue(index);
    }
    if (!IsPageMapValid(pages)) {
        ShowMessageBoxEx(this, std::string_view(KeypanelConfigString(KpCfgStr::InvalidPageMap)),
                         MsgBox::kOk | MsgBox::kIconWarning);
        return false;
    }
    return true;
}

void CKPSetupPage::StorePageValues(bool)
{
    if (IsViewOrServerState())
        return;
    CKeypanel* keypanel = m_doc.m_keypanels.Get(m_port);
    CKeypanelConfiguration* configuration = m_doc.m_panelConfigurations.Get(m_port);
    if (!keypanel)
        return;
    const bool lla = Has(kCapLeaveListenActive);
    // Clicks in the list only update its marks and do not set m_dirty, so changed checks are found
    // here by comparing them with the keypanel.
    if (lla)
        for (int i = 0; i < m_lla->count(); ++i)
            if (m_lla->IsChecked(i) != (keypanel->GetPageOptions(i) != 0))
                m_dirty = true;
    if (m_dirty && m_undo) {
        // The undo records come first, while the document still holds the old values. The type
        // record is added only when the types can be written below.
        const bool types = Has(kCapKeypanelTypes) && configuration;
        if (types)
            AddUndo(ItemKind::KeypanelType);
        AddUndo(ItemKind::Keypanel);
        for (int p = 0; p < kPositions; ++p) {
            const int page = m_pages[size_t(p)];
            // Only a changed entry is written, and only if the keypanel has that page or the entry
            // means no page: with 4 pages, 0 to 3 pass and 6 is left out.
            if (page != keypanel->pageMap[size_t(p)] && (page < keypanel->GetPageCount() || page == kNoPage)) {
                keypanel->pageMap[size_t(p)] = page;
                keypanel->pageMapChanged = 1;
                keypanel->SetModified();
            }
        }
        if (m_setupRestrict != (keypanel->setupRestrict != 0)) {
            keypanel->setupRestrict = m_setupRestrict ? 1 : 0;
            keypanel->setupRestrictChanged = 1;
            keypanel->SetModified();
        }
        if (types) {
            configuration->SetPanelTypes(PackTypes(m_userTypes), 1);
            // Turns the page's sense back into the document's: 0, by panel type, is stored as 1.
            // The change flags are set only when the value differs.
            const int byType = m_defaultView == 0 ? 1 : 0;
            if (configuration->defaultView != byType) {
                configuration->defaultView = byType;
                configuration->typesChanged = 1;
                configuration->SetModified();
            }
        }
        if (lla)
            for (int i = 0; i < m_lla->count(); ++i)
                keypanel->SetPageOptions(i, m_lla->IsChecked(i) ? 1 : 0, 1);
    }
    m_dirty = false;
}

// ---------------------------------------------------------------------------
// The sheet

CKeypanelPropertySheet::CKeypanelPropertySheet(CMEROeditDoc& doc, int port, QWidget* parent)
    : CZunPropertySheet(kSheetId, Text(KpCfgStr::SheetCaption), parent), m_doc(doc), m_owner(parent),
      m_setup(new CKPSetupPage(doc, port)), m_advanced(new CKPAdvancedPage(doc, port))
{
    // The order matters: a page's place in the sheet is the index that LastPageIndex remembers,
    // with Setup as 0.
    AddPage(m_setup);
    AddPage(m_advanced);
    if (Has(kCapVox)) {
        m_vox = new CKPVoxPage(doc, port);
        AddPage(m_vox);
    }
    // A run that ended on the Vox page starts the next sheet without one on Setup.
    const int start = CKPConfigPage::LastPageIndex();
    SetActivePage(start < GetPageCount() ? start : 0);
    // OK and Apply lend the pages one undo list.
    QPushButton* ok = Button(kIdOk);
    QPushButton* apply = Button(kIdApplyNow);
    // Removes the sheet's own handling of both buttons. If it stayed connected, a click would also
    // store the pages outside StoreWithUndo, with no undo list lent.
    disconnect(ok, &QPushButton::clicked, this, nullptr);
    disconnect(apply, &QPushButton::clicked, this, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { StoreWithUndo(true); });
    connect(apply, &QPushButton::clicked, this, [this] { StoreWithUndo(false); });
}

void CKeypanelPropertySheet::OnInitDialog()
{
    CZunPropertySheet::OnInitDialog();
    Button(kIdCancel)->setText(Text(KpCfgStr::Cancel));
    // The ampersand makes the first letter of the caption its keyboard shortcut.
    Button(kIdApplyNow)->setText(QStringLiteral("&") + Text(KpCfgStr::Apply));
    // The Help button is the one looked up with a check, as the sheet may have none.
    if (QPushButton* help = Button(kIdHelp))
        help->setText(Text(KpCfgStr::Help));
}

void CKeypanelPropertySheet::StoreWithUndo(bool close)
{
    // The list belongs to this function, and the pages get a bare pointer to it for the length of
    // the call.
    auto list = std::make_unique<CUndoObList>();
    std::vector<CKPConfigPage*> pages = {m_setup, m_advanced};
    if (m_vox)
        pages.push_back(m_vox);
    for (CKPConfigPage* page : pages)
        page->SetUndoList(list.get());
    // Either call makes the pages store their values, and they add their records to the lent list.
    // The sheet lives on the stack of RunKeypanelConfigSheet, so its pages can still be reached
    // after OnOK has closed it.
    if (close)
        OnOK();
    else
        OnApplyNow();
    // Taken back before the list is handed on or destroyed, so no page keeps a pointer to it.
    for (CKPConfigPage* page : pages)
        page->SetUndoList(nullptr);
    // Stays empty when no page had anything to store, and then no undo entry is made. The first
    // record names the whole entry, so its description is read before the list is moved away.
    if (!list->IsEmpty()) {
        std::string first;
        list->Records().front()->GetDescription(m_doc, first);
        list->description = KeypanelConfigString(KpCfgStr::UndoChangesMadeTo) + first;
        CurrentListViewFrame().PushUndoRecord(std::move(list));
    }
    // Posted, so the owner handles it after this call has returned, and sent even if nothing was
    // stored.
    PostToWidget(m_owner, kMsgReloadItem, 0, 0);
}

void RunKeypanelConfigSheet(CMEROeditDoc& doc, int port, QWidget* view)
{
    // The view serves both as the parent of the sheet and as the receiver of its reload message.
    // DoModal returns when the sheet is closed, so a local object is enough.
    CKeypanelPropertySheet sheet(doc, port, view);
    sheet.DoModal();
}
