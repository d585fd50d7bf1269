/*
 * Collects what an alpha copy needs, namely kind, source field, destination field and item
 * numbers, and copies nothing itself. The constructor picks starting fields from the alpha size
 * settings, and OnInitDialog fills the combos and then the item list. A new kind runs both fills
 * again, because the fields offered and the items depend on it. Changes to the selection or to a
 * combo end in UpdateOkButton, whose result accept() relies on. The public result members are kept
 * up to date while the dialog runs, so they count only after OK.
 */
#include "shell/gui/DlgPasteAlphas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunListCtrl.h"

namespace {
// Capabilities and option bits that decide the fields offered.
constexpr int kCapNoAlphaSizeConfiguration = 53;
constexpr int kCapNoKeypanelMultipleAlphaSizes = 57;
constexpr int kCapInputAlphas = 31;
constexpr int kCapLookupAlphas = 33;
constexpr uint16_t kOptionInputAlphas = 0x20;
constexpr uint16_t kOptionLookupAlphas = 0x01;
constexpr const char* kInputAlphaRight = "KP.Input.Alphas";

// The kinds offered, in order.
constexpr int kTypes[] = {0, 1, 2, 3, 4, 5, 9, 13, 14};

bool g_allState = true;

// Gives the offset of a sized field from its base code: 4 gives 1, 6 gives 2, 8 gives 3, and any
// other size counts as 4. Aliases of size 8 are thus kAliases + 3 = 12.
int SizeIndexOf(int size) { return size == 6 ? 2 : size == 8 ? 3 : 1; }

// Adds the field to both combos under the same code, which lets UpdateOkButton compare source and
// destination directly.
void AddField(CZunComboBoxEx& source, CZunComboBoxEx& dest, int code, const char* text)
{
    source.AddItem(code, QString::fromLatin1(text));
    dest.AddItem(code, QString::fromLatin1(text));
}

// Selects the entry with the given code. The value is a reference: when the code is not offered,
// the code of the first entry is written back, so the member and the combo agree. With an empty
// combo the value stays as it was.
void SelectValue(CZunComboBoxEx& combo, int& value)
{
    int index = combo.FindItemByValue(value);
    // A stored code the combo does not offer: its first entry.
    if (index < 0 && combo.count() > 0)
        index = 0;
    combo.SetCurSel(index);
    if (index >= 0)
        value = combo.GetItemValue(index);
}
} // namespace

bool CDlgPasteAlphas::AllState() { return g_allState; }
void CDlgPasteAlphas::SetAllState(bool on) { g_allState = on; }

CDlgPasteAlphas::CDlgPasteAlphas(CMEROeditDoc& doc, int kind, int item, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_kind(kind), m_destField(kAliases), m_sourceField(kAlphas), m_doc(doc),
      m_firstItem(item < 1 ? 1 : item)
{
    const CIntercom& icom = CIntercom::Current();
    AlphaPreferences& prefs = CurrentAlphaPreferences();
    m_sizes = prefs.ShowAllSizes && icom.HasCapability(kCapNoAlphaSizeConfiguration);
    m_multiSize = m_sizes && icom.HasCapability(kCapNoKeypanelMultipleAlphaSizes);
    if (m_sizes) {
        int size = icom.GetAlphaSize();
        if (m_multiSize) {
            // A preferred size outside 0..8 is replaced by 4 and saved at once. Other odd values
            // inside the range are kept and treated as 4 by SizeIndexOf.
            if (prefs.PreferredAlphaSize >= 9 || prefs.PreferredAlphaSize < 0) {
                prefs.PreferredAlphaSize = 4;
                CurrentPreferences().SaveAlphaPreferences();
            }
            size = prefs.PreferredAlphaSize;
        }
        // With size 6, for example, the destination starts at 9 + 2 = 11. The source starts at 2
        // if the keypanels show several sizes, otherwise at the single unsized alphas field, 0.
        m_destField = kAliases + SizeIndexOf(size);
        m_sourceField = m_multiSize ? SizeIndexOf(size) : kAlphas;
    }

    setWindowTitle(QStringLiteral("Copy Alphas"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_type = new CZunComboBoxEx(this, kTypeId);
    m_source = new CZunComboBoxEx(this, kSourceId);
    m_dest = new CZunComboBoxEx(this, kDestId);
    const std::pair<const char*, CZunComboBoxEx*> rows[] = {
        {"Type:", m_type}, {"Source:", m_source}, {"Destination:", m_dest}};
    int r = 0;
    for (const auto& [label, combo] : rows) {
        SetControlId(combo, combo == m_type ? kTypeId : combo == m_source ? kSourceId : kDestId);
        auto* text = new QLabel(QString::fromLatin1(label), this);
        text->setBuddy(combo);
        grid->addWidget(text, r, 0);
        grid->addWidget(combo, r, 1);
        ++r;
    }
    layout->addLayout(grid);
    m_all = new QCheckBox(QStringLiteral(" All"), this);
    SetControlId(m_all, kAllId);
    layout->addWidget(m_all);
    m_list = new CZunListCtrl(this);
    m_list->SetControlId(kListId);
    SetControlId(m_list, kListId);
    m_list->SetColumnCount(2);
    m_list->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("Item"));
    m_list->SetColumnFormat(1, ColumnFlag::Left, 0, QStringLiteral("Alpha"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setMinimumSize(300, 240);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(m_ok, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, 2);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CDlgPasteAlphas::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgPasteAlphas::reject);
    // Uses clicked, not toggled: OnListSelectionChanged sets the box from code, and toggled would
    // then run OnAllClicked and change the selection again.
    connect(m_all, &QCheckBox::clicked, this, &CDlgPasteAlphas::OnAllClicked);
    connect(m_type, &CZunComboBoxEx::selEndOk, this, &CDlgPasteAlphas::OnTypeChanged);
    connect(m_source, &CZunComboBoxEx::selEndOk, this, &CDlgPasteAlphas::OnFieldChanged);
    connect(m_dest, &CZunComboBoxEx::selEndOk, this, &CDlgPasteAlphas::OnFieldChanged);
    // A cancelled drop-down shows the stored choice again.
    connect(m_type, &CZunComboBoxEx::selEndCancel, this, [this] { SelectValue(*m_type, m_kind); });
    connect(m_source, &CZunComboBoxEx::selEndCancel, this, [this] { SelectValue(*m_source, m_sourceField); });
    connect(m_dest, &CZunComboBoxEx::selEndCancel, this, [this] { SelectValue(*m_dest, m_destField); });
    // Bound to the selection model the list has at this moment. Qt gives a view a new one when its
    // model is replaced, and this connection would not follow.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgPasteAlphas::OnListSelectionChanged);
}

void CDlgPasteAlphas::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    // Must come before FillItemList, since it may move m_kind to another kind when the intercom
    // has none of the one passed in.
    FillCombos();
    FillItemList();
    UpdateComboStates();
    m_all->setChecked(g_allState);
    UpdateOkButton();
}

// Needs the capability, the option bit and kind 0 together. The answer follows m_kind, so it can
// change with each choice in the type combo.
bool CDlgPasteAlphas::InputAlphasExist() const
{
    const CIntercom& icom = CIntercom::Current();
    return icom.HasCapability(kCapInputAlphas) && (icom.options & kOptionInputAlphas) && m_kind == 0;
}

void CDlgPasteAlphas::FillCombos()
{
    const CIntercom& icom = CIntercom::Current();
    m_type->ResetContent();
    for (int kind : kTypes)
        if (icom.GetMaxCount(kind) > 0)
            m_type->AddItem(kind, QString::fromStdString(GetItemKindName(0, kind)));
    // Settles m_kind before the field combos are built, because the input and lookup fields below
    // are offered for kind 0 only.
    SelectValue(*m_type, m_kind);

    m_source->ResetContent();
    m_dest->ResetContent();
    // Added to the source alone, and first, so it is also the fallback when a stored source field
    // is no longer offered.
    m_source->AddItem(kDefaultAlphas, QStringLiteral("Default Alphas"));
    const bool input = InputAlphasExist();
    if (m_multiSize) {
        static const char* const alphas[] = {"Alphas (4 character)", "Alphas (6 character)", "Alphas (8 character)"};
        static const char* const outputs[] = {"Output Alphas (4 character)", "Output Alphas (6 character)",
                                              "Output Alphas (8 character)"};
        static const char* const inputs[] = {"Input Alphas (4 character)", "Input Alphas (6 character)",
                                             "Input Alphas (8 character)"};
        for (int i = 0; i < 3; ++i)
            AddField(*m_source, *m_dest, kAlphas + 1 + i, input ? outputs[i] : alphas[i]);
        if (input)
            for (int i = 0; i < 3; ++i)
                AddField(*m_source, *m_dest, kInputAlphas + 1 + i, inputs[i]);
    } else {
        AddField(*m_source, *m_dest, kAlphas, input ? "Output Alphas" : "Alphas");
        if (input)
            AddField(*m_source, *m_dest, kInputAlphas, "Input Alphas");
    }
    if (icom.HasCapability(kCapLookupAlphas) && (icom.options & kOptionLookupAlphas) && m_kind == 0)
        AddField(*m_source, *m_dest, kLookupAlphas, "Lookup Alphas");
    if (CurrentAlphaPreferences().EnableTrunkingSupport) {
        // Depends on m_sizes, not m_multiSize: sized aliases can stand next to a single unsized
        // alphas field. This matches the constructor, which gives the destination a sized alias
        // code whenever m_sizes is set.
        if (m_sizes) {
            AddField(*m_source, *m_dest, kAliases + 1, "Aliases (4 character)");
            AddField(*m_source, *m_dest, kAliases + 2, "Aliases (6 character)");
            AddField(*m_source, *m_dest, kAliases + 3, "Aliases (8 character)");
        } else {
            AddField(*m_source, *m_dest, kAliases, "Aliases");
        }
    }
    // Fields survive a change of kind if they are still offered. With lookup alphas (8) as the
    // source, going from kind 0 to kind 1 drops that entry and the source becomes -1, the default
    // alphas.
    SelectValue(*m_source, m_sourceField);
    SelectValue(*m_dest, m_destField);
    UpdateComboStates();
}

// Tells whether the user may write a field of the current kind. Codes 4..7 need the input alpha
// right, 9..12 the alias right for the kind's table, and the rest, lookup alphas (8) included, the
// alpha right for that table. The source has no such test, as it is only read.
bool CDlgPasteAlphas::IsDestAllowed(int code) const
{
    const UserRights& rights = CurrentRights();
    const int table = ResourceTypeToRestrictionTable(m_kind);
    if (code >= kInputAlphas && code <= kInputAlphas + 3)
        return rights.IsRightHeld(kInputAlphaRight);
    if (code >= kAliases && code <= kAliases + 3)
        return rights.IsAliasEditAllowed(table);
    return rights.IsAlphaEditAllowed(table);
}

void CDlgPasteAlphas::UpdateComboStates()
{
    const UserRights& rights = CurrentRights();
    for (int i = 0; i < m_type->count(); ++i) {
        const int kind = m_type->GetItemValue(i);
        const int table = ResourceTypeToRestrictionTable(kind);
        // A kind stays available if at least one of its fields may be edited; which one is then
        // decided per destination entry below.
        bool allowed = rights.IsAliasEditAllowed(table) || rights.IsAlphaEditAllowed(table);
        // Repeats the input alpha test for the kind of this row, since InputAlphasExist looks only
        // at m_kind.
        if (kind == 0 && CIntercom::Current().HasCapability(kCapInputAlphas) &&
            (CIntercom::Current().options & kOptionInputAlphas))
            allowed = allowed || rights.IsRightHeld(kInputAlphaRight);
        m_type->SetItemGrayed(i, !allowed);
    }
    for (int i = 0; i < m_dest->count(); ++i)
        m_dest->SetItemGrayed(i, !IsDestAllowed(m_dest->GetItemValue(i)));
    UpdateOkButton();
}

void CDlgPasteAlphas::FillItemList()
{
    // Keeps OnListSelectionChanged from running on a half-filled list while rows are deleted,
    // added and selected. It is called once, explicitly, when the list is complete.
    m_inSelectionChange = true;
    m_list->BeginUpdate();
    m_list->DeleteAllRows();
    const int count = CIntercom::Current().GetMaxCount(m_kind);
    const int size = CIntercom::Current().GetAlphaSize();
    for (int n = 1; n <= count; ++n) {
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(0, n, m_kind, 0, alpha);
        const std::string text = DisplayCodePageText(alpha.GetText(size, 0));
        m_list->InsertRow(std::to_string(n) + '\t' + text, n);
    }
    m_list->EndUpdate();
    m_list->selectAll();
    m_inSelectionChange = false;
    OnListSelectionChanged();
    UpdateOkButton();
}

// Rebuilds m_selection from the selected rows and takes the selection off rows whose item the user
// has no right to. The flag is set meanwhile, because each deselection raises the same signal
// again.
void CDlgPasteAlphas::OnListSelectionChanged()
{
    if (m_inSelectionChange)
        return;
    m_inSelectionChange = true;
    const UserRights& rights = CurrentRights();
    const int rows = m_list->GetRowCount();
    std::vector<int> chosen;
    for (int row = 0; row < rows; ++row) {
        if (!m_list->IsRowSelected(row))
            continue;
        const int number = m_list->GetRowKey(row) + 1;
        if (!rights.IsItemOfTypeAllowed(number, m_kind)) {
            m_list->selectionModel()->select(m_list->model()->index(row, 0),
                                             QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            continue;
        }
        chosen.push_back(number);
    }
    // Compared before the cut to kMaxSelection: with 2000 rows all selected and allowed, All stays
    // checked although only the first 1024 numbers are kept. A single refused item is enough to
    // clear it.
    g_allState = rows > 0 && int(chosen.size()) == rows;
    m_all->setChecked(g_allState);
    if (chosen.size() > kMaxSelection)
        chosen.resize(kMaxSelection);
    m_selection = std::move(chosen);
    m_inSelectionChange = false;
    UpdateOkButton();
}

void CDlgPasteAlphas::OnAllClicked()
{
    g_allState = m_all->isChecked();
    m_inSelectionChange = true;
    if (g_allState) {
        m_list->selectAll();
    } else {
        m_list->ClearSelection();
        m_list->SelectOnly(m_list->FindRowByKey(m_firstItem - 1));
    }
    m_inSelectionChange = false;
    // Applies the rights to the new selection. If it has to drop an item, the All box the user has
    // just checked is cleared again.
    OnListSelectionChanged();
}

void CDlgPasteAlphas::OnTypeChanged()
{
    const int index = m_type->GetCurSel();
    if (index < 0)
        return;
    m_kind = m_type->GetItemValue(index);
    // Combos first, as the order in OnInitDialog; the list is then refilled with everything
    // selected, so a selection made for the previous kind is gone.
    FillCombos();
    FillItemList();
    UpdateOkButton();
}

void CDlgPasteAlphas::OnFieldChanged()
{
    if (m_source->GetCurSel() >= 0)
        m_sourceField = m_source->GetItemValue(m_source->GetCurSel());
    if (m_dest->GetCurSel() >= 0)
        m_destField = m_dest->GetItemValue(m_dest->GetCurSel());
    UpdateOkButton();
}

// OK needs at least one item, two different fields, and a destination and kind that are not
// restricted. Source 0 with destination 0, for example, disables it, as the copy would change
// nothing.
void CDlgPasteAlphas::UpdateOkButton()
{
    const bool ok = !m_selection.empty() && m_sourceField != m_destField &&
                    !m_dest->IsItemRestricted(m_dest->GetCurSel()) && !m_type->IsItemRestricted(m_type->GetCurSel());
    m_ok->setEnabled(ok);
    m_ok->setDefault(ok);
}

void CDlgPasteAlphas::accept()
{
    // Brings m_selection and the OK state up to date first. The test below then also covers calls
    // to accept() that do not come from a click on the button.
    OnListSelectionChanged();
    if (!m_ok->isEnabled())
        return;
    CZunDialog::accept();
}
