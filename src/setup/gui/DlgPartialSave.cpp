/*
 * Lets the user pick items by moving rows between two lists, one for the unselected and one for
 * the selected items of the type on show. The lists do not keep the choice: moves and the advanced
 * selection change m_selection, and FillLists then rebuilds both lists from it. ShowType is the
 * path by which type and kind change, for OnInitDialog and for both combos. m_currentList
 * remembers which list the select commands act on, and m_filling mutes the selection handler
 * during a refill.
 */
#include "setup/gui/DlgPartialSave.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "icom/Intercom.h"
#include "setup/gui/DlgPartialSaveAdvanced.h"
#include "ui/ListModelCore.h"
#include "ui/ResourceKindTable.h"
#include "ui/gui/ResourceComboBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// Control ids of the lists and combos.
constexpr int kIdTypeCombo = 1701;
constexpr int kIdKindCombo = 1702;
constexpr int kIdAvailable = 1703;
constexpr int kIdSelected = 1704;

// When set, it stands in for DoModal in OnAdvancedSelect; null means the real modal dialog. It is
// shared by all dialogs of this class and stays set until replaced.
CDlgPartialSave::AdvancedRunner g_advancedRunner = nullptr;

CZunListCtrl* MakeList(QWidget* parent, int id)
{
    auto* list = new CZunListCtrl(parent);
    list->SetControlId(id);
    SetControlId(list, id);
    list->SetColumnCount(2);
    list->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("#"));
    list->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Alpha"));
    list->setMinimumSize(200, 260);
    return list;
}

} // namespace

void CDlgPartialSave::SetAdvancedRunnerForTest(AdvancedRunner runner) { g_advancedRunner = runner; }

// The selection is constructed from the document and the intercom that is current at this moment.
// The lists get their rows later, in OnInitDialog.
CDlgPartialSave::CDlgPartialSave(CMEROeditDoc& doc, PartialSaveRequests* requests, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc), m_requests(requests), m_selection(doc, CIntercom::Current())
{
    setWindowTitle(QStringLiteral("Partial Save"));
    auto* top = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Select Subset to Save"), this);
    auto* grid = new QGridLayout(frame);

    auto* typeLabel = new QLabel(QStringLiteral("Select Resource &Type"), frame);
    m_typeCombo = new CResourceComboBox(frame, kIdTypeCombo, ResourceComboMode::All);
    // The buddy gives the label's mnemonic a target: Alt+T moves the focus to the type combo.
    typeLabel->setBuddy(m_typeCombo);
    m_kindLabel = new QLabel(QStringLiteral("Select Type"), frame);
    m_kindCombo = new CResourceComboBox(frame, kIdKindCombo, ResourceComboMode::Alphas);
    m_kindLabel->setBuddy(m_kindCombo);
    auto* combos = new QHBoxLayout;
    combos->addWidget(typeLabel);
    combos->addWidget(m_typeCombo, 1);
    combos->addSpacing(12);
    combos->addWidget(m_kindLabel);
    combos->addWidget(m_kindCombo, 1);
    grid->addLayout(combos, 0, 0, 1, 3);

    auto* availableLabel = new QLabel(QStringLiteral("A&vailable"), frame);
    auto* selectedLabel = new QLabel(QStringLiteral("Se&lected"), frame);
    m_available = MakeList(frame, kIdAvailable);
    m_selected = MakeList(frame, kIdSelected);
    availableLabel->setBuddy(m_available);
    selectedLabel->setBuddy(m_selected);
    grid->addWidget(availableLabel, 1, 0);
    grid->addWidget(selectedLabel, 1, 2);
    grid->addWidget(m_available, 2, 0);
    grid->addWidget(m_selected, 2, 2);

    auto* middle = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add >>"), frame);
    auto* remove = new QPushButton(QStringLiteral("<< &Remove"), frame);
    auto* selectAll = new QPushButton(QStringLiteral("&Select All"), frame);
    auto* deselectAll = new QPushButton(QStringLiteral("&De-Select All"), frame);
    auto* invert = new QPushButton(QStringLiteral("&Invert"), frame);
    auto* advanced = new QPushButton(QStringLiteral("&Advanced Select..."), frame);
    middle->addStretch(1);
    for (QPushButton* b : {add, remove})
        middle->addWidget(b);
    middle->addSpacing(16);
    for (QPushButton* b : {selectAll, deselectAll, invert})
        middle->addWidget(b);
    middle->addSpacing(16);
    middle->addWidget(advanced);
    middle->addStretch(1);
    grid->addLayout(middle, 2, 1);
    top->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &CDlgPartialSave::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CDlgPartialSave::OnRemove);
    connect(selectAll, &QPushButton::clicked, this, &CDlgPartialSave::OnSelectAll);
    connect(deselectAll, &QPushButton::clicked, this, &CDlgPartialSave::OnDeselectAll);
    connect(invert, &QPushButton::clicked, this, &CDlgPartialSave::OnInvert);
    connect(advanced, &QPushButton::clicked, this, &CDlgPartialSave::OnAdvancedSelect);
    connect(ok, &QPushButton::clicked, this, &CDlgPartialSave::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CDlgPartialSave::reject);
    // QComboBox raises activated only for a choice by the user, so the combo changes that ShowType
    // makes do not lead back into it through these slots.
    connect(m_typeCombo, &QComboBox::activated, this, &CDlgPartialSave::OnTypeChosen);
    connect(m_kindCombo, &QComboBox::activated, this, &CDlgPartialSave::OnKindChosen);
    connect(m_available, &CZunListCtrl::rowActivated, this, &CDlgPartialSave::OnAdd);
    connect(m_selected, &CZunListCtrl::rowActivated, this, &CDlgPartialSave::OnRemove);
    for (CZunListCtrl* list : {m_available, m_selected}) {
        list->installEventFilter(this);
        // A list that takes the row selection leaves the other with none.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, list](const QItemSelection& selected) {
                    // An empty selected part means that rows were only deselected. Returning then
                    // also ends the chain: clearing the other list raises its own
                    // selectionChanged, which must not make that list the current one.
                    if (m_filling || selected.isEmpty())
                        return;
                    SetCurrentList(list == m_selected ? kListSelected : kListAvailable);
                    CZunListCtrl* other = list == m_selected ? m_available : m_selected;
                    if (!other->selectionModel()->selection().isEmpty())
                        other->ClearSelection();
                });
    }
}

CZunListCtrl* CDlgPartialSave::GetList(int selected) const { return selected ? m_selected : m_available; }

void CDlgPartialSave::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // Preselect comes before ShowType, which does the first fill of the lists from m_selection.
    m_selection.Preselect();
    m_typeCombo->clear();
    m_typeCombo->FillResourceTypes();
    ShowType(CPartialSaveSelection::kFirstType, 0);
    // The columns are sized after the first fill, when there are rows to measure.
    m_available->AutoSizeColumns();
    m_selected->AutoSizeColumns();
}

// Focus alone makes a list current, even with no row selected in it. Focus that moves on to a
// button changes nothing here, so Select All, De-Select All and Invert act on the list used last.
bool CDlgPartialSave::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_available)
            SetCurrentList(kListAvailable);
        else if (watched == m_selected)
            SetCurrentList(kListSelected);
    }
    return CZunDialog::eventFilter(watched, event);
}

void CDlgPartialSave::SetCurrentList(int list) { m_currentList = list; }

// Brings the combos, the selection and the lists to one type and kind. The order matters: the kind
// is settled against the kind combo before SetType receives it, and FillLists reads the rows of
// the type set last.
void CDlgPartialSave::ShowType(int type, int kind)
{
    // Only alphas and descriptions are divided by kind. For other types the kind combo is hidden
    // and the kind goes to SetType as it came.
    const bool pseudo = type == kResourceKindAlphas || type == kResourceKindDescriptions;
    if (pseudo) {
        const ResourceComboMode mode =
            type == kResourceKindAlphas ? ResourceComboMode::Alphas : ResourceComboMode::Descriptions;
        // The refill is skipped while the combo already offers the kinds of this mode. The count
        // test covers a combo that has the right mode but no entries yet, since it is constructed
        // with Alphas.
        if (m_kindCombo->Mode() != mode || m_kindCombo->count() == 0) {
            m_kindCombo->clear();
            m_kindCombo->SetMode(mode);
            m_kindCombo->FillResourceTypes();
        }
        // A kind the second list does not offer falls back on its first.
        if (m_kindCombo->count() > 0 && m_kindCombo->ItemValue(m_kindCombo->FindTypeIndex(kind)) != kind)
            kind = m_kindCombo->ItemValue(0);
        m_kindCombo->SelectType(kind);
    }
    m_kindLabel->setVisible(pseudo);
    m_kindCombo->setVisible(pseudo);
    m_typeCombo->SelectType(type);
    m_selection.SetType(type, kind);
    FillLists();
}

void CDlgPartialSave::OnTypeChosen()
{
    const int type = m_typeCombo->ItemValue(m_typeCombo->currentIndex());
    // The present kind is carried over to the new type, so a change between alphas and
    // descriptions keeps it where both offer it.
    ShowType(type, m_selection.Kind());
}

void CDlgPartialSave::OnKindChosen()
{
    ShowType(m_selection.Type(), m_kindCombo->ItemValue(m_kindCombo->currentIndex()));
}

void CDlgPartialSave::FillList(bool selected)
{
    CZunListCtrl* list = GetList(selected ? 1 : 0);
    // The scroll position is read before the rows go and put back last, when the list has its rows
    // again. If the list has become shorter, the scroll bar limits the value to its new range.
    const int top = list->verticalScrollBar()->value();
    // Deleting and inserting rows can change the selection. The flag keeps such changes from
    // switching the current list or clearing the other one.
    m_filling = true;
    list->BeginUpdate();
    list->DeleteAllRows();
    const int alphaSize = CIntercom::Current().GetAlphaSize();
    for (const PartialSaveRow& row : m_selection.Rows(selected, alphaSize)) {
        // One string holds both cells, divided by the tab, with a marker at the start of a cell. A
        // restricted and changed row has Restricted before its number and Pending before its
        // alpha; with only one of the two states, the marker stands before the number.
        std::string text;
        if (row.restricted)
            text += char(ListMarker::Restricted);
        else if (row.changed)
            text += char(ListMarker::Pending);
        // Alphas come from files and the intercom: no control character
        // may act as a cell break or marker.
        text += DisplayCodePageText(row.numberText);
        text += '\t';
        if (row.restricted && row.changed)
            text += char(ListMarker::Pending);
        text += DisplayCodePageText(row.alphaText);
        // The key identifies the item wherever the sort puts its row, so MoveRows reads keys and
        // not positions. An item with number 0 gets key 1.
        list->InsertRow(text, row.number + 1);
    }
    // Sorting before EndUpdate keeps the unsorted rows within the update bracket.
    list->Sort();
    list->EndUpdate();
    m_filling = false;
    list->verticalScrollBar()->setValue(top);
}

void CDlgPartialSave::FillLists()
{
    FillList(false);
    FillList(true);
    update();
}

void CDlgPartialSave::MoveRows(bool toSelected)
{
    // Rows move out of the list opposite the target: adding reads Available, removing reads
    // Selected.
    CZunListCtrl* source = GetList(toSelected ? 0 : 1);
    const std::vector<int> rows = source->GetSelectedItems(source->GetRowCount());
    if (rows.empty())
        return;
    // The keys are collected before FillLists, which deletes the rows they are read from.
    std::vector<int> numbers;
    for (int row : rows)
        numbers.push_back(source->GetRowKey(row));
    m_selection.SetSelected(numbers, toSelected);
    FillLists();
}

void CDlgPartialSave::OnAdd() { MoveRows(true); }

void CDlgPartialSave::OnRemove() { MoveRows(false); }

void CDlgPartialSave::OnSelectAll()
{
    // kListAvailable (0) and kListSelected (1) double as GetList's argument. Selecting the rows
    // also runs the selection handler, which clears the other list's selection.
    CZunListCtrl* list = GetList(m_currentList);
    list->selectAll();
}

void CDlgPartialSave::OnDeselectAll() { GetList(m_currentList)->ClearSelection(); }

void CDlgPartialSave::OnInvert() { GetList(m_currentList)->InvertSelection(); }

void CDlgPartialSave::OnAdvancedSelect()
{
    CDlgPartialSaveAdvanced dialog(this);
    const int result = g_advancedRunner ? g_advancedRunner(dialog) : dialog.DoModal();
    // Cancel, or any result other than Add and Remove, leaves the choice as it was.
    if (result != CDlgPartialSaveAdvanced::kResultAdd && result != CDlgPartialSaveAdvanced::kResultRemove)
        return;
    const int items = dialog.ItemsChoice();
    const int scope = dialog.ScopeChoice();
    // A group with no checked button answers -1, which must not reach the enum casts below.
    if (items < 0 || scope < 0)
        return;
    // The radio button ids are cast straight to the enums, so a change to either enum's values
    // needs the same change in the advanced dialog's tables.
    m_selection.ApplyAdvanced(PartialSaveItems(items), PartialSaveScope(scope),
                              result == CDlgPartialSaveAdvanced::kResultAdd);
    FillLists();
}

// Finish supplies the dialog's result. m_requests may be null and is passed on as it is.
void CDlgPartialSave::OnOK() { done(m_selection.Finish(m_requests)); }
