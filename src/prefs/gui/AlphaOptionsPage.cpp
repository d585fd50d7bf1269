/*
 * Edits the alpha preferences: check boxes go through the base class bindings, while the sort and
 * size combo boxes have their own records of value and change flag. A choice travels from the list
 * into its record in OnChosen and reaches the preferences only in StoreOwnValues. Loading skips a
 * record with a pending choice, and storing clears the flags so that the next load follows the
 * preferences again.
 */
#include "prefs/gui/AlphaOptionsPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "prefs/PreferencePageRules.h"
#include "icom/Preferences.h"
#include "ui/AppState.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "ui/gui/ZunDialog.h"

namespace {
constexpr int kIdShowAllSizes = 2810;
constexpr int kIdLimitAlphaSet = 2815;
// These are item values and not list positions: order 3 is the first entry and order 1 the second,
// so lookups go by value.
constexpr int kSortByNumber = 3;
constexpr int kSortByAlpha = 1;
} // namespace

CAlphaOptionsPage::CAlphaOptionsPage(const PreferencesSheetContext& context, QWidget* parent)
    : CPreferencePage(PrefPage::Alphas, context, parent)
{
    AlphaPreferences& a = CurrentPreferences().alphas;
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_sort.combo = new CZunComboBoxEx(this, kIdSortCombo);
    SetControlId(m_sort.combo, kIdSortCombo);
    m_sort.combo->AddItem(kSortByNumber, tr("by number (ascending )"));
    m_sort.combo->AddItem(kSortByAlpha, tr("by alpha  (ascending )"));
    auto* sortLabel = new QLabel(tr("&Sort alphas:"), this);
    sortLabel->setBuddy(m_sort.combo);
    grid->addWidget(sortLabel, 0, 0);
    grid->addWidget(m_sort.combo, 0, 1);
    m_size.combo = new CZunComboBoxEx(this, kIdSizeCombo);
    SetControlId(m_size.combo, kIdSizeCombo);
    m_size.combo->AddItem(4, tr("4-characters"));
    m_size.combo->AddItem(6, tr("6-characters"));
    m_size.combo->AddItem(8, tr("8-characters"));
    auto* sizeLabel = new QLabel(tr("P&referred alpha size:"), this);
    sizeLabel->setBuddy(m_size.combo);
    grid->addWidget(sizeLabel, 1, 0);
    grid->addWidget(m_size.combo, 1, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    AddCheck(layout, 2809, tr(" Allow alpha &edit from any view (CTRL+F12)"), &a.AllowAlphaEditFromAllViews);
    AddCheck(layout, kIdShowAllSizes, tr(" Show &all sizes on alpha views"), &a.ShowAllSizes);
    AddCheck(layout, 2812, tr(" Automatically &check for duplicate alphas after opening a file"),
             &a.AutoCheckDuplicateAlphas);
    AddCheck(layout, 2813, tr(" Prompt before auto-checking when file is opened"), &a.PromptBeforeAutoCheck);
    AddCheck(layout, 3022, tr(" Prompt when duplicate alpha is created"), &a.PromptOnCreateDuplicate);
    AddCheck(layout, kIdLimitAlphaSet, tr(" &Limit alpha character set to the NQ-12 character set"), &a.LimitAlphaSet);
    AddCheck(layout, 2819, tr("Su&ppress default alphas from pick lists"), &a.SuppressDefaultAlphas);
    layout->addStretch(1);

    // The lambdas copy the pointer b, not the loop's reference to it; it points to a member of the
    // page and stays valid as long as the page does.
    for (ComboBinding* b : {&m_sort, &m_size}) {
        connect(b->combo, &CZunComboBoxEx::selEndOk, this, [this, b] { OnChosen(*b); });
        // On cancel the list returns to the value held in the record, which browsing did not
        // touch.
        connect(b->combo, &CZunComboBoxEx::selEndCancel, this, [this, b] { Select(*b); });
    }
}

void CAlphaOptionsPage::OnInitDialog()
{
    CPreferencePage::OnInitDialog();
    // Done after the base class has set up the page, so this has the last word on the box.
    if (ShowAllSizesAvailability(Icom()).hidden) {
        CheckBox(kIdShowAllSizes)->hide();
        CheckBox(kIdShowAllSizes)->setEnabled(false);
    }
}

void CAlphaOptionsPage::ReadGroups() { CurrentPreferences().LoadAlphaPreferences(); }
void CAlphaOptionsPage::WriteGroups() { CurrentPreferences().SaveAlphaPreferences(); }

void CAlphaOptionsPage::LockOwnControls()
{
    m_sort.combo->SetLockedAll(true);
    m_size.combo->SetLockedAll(true);
}

void CAlphaOptionsPage::LoadOwnValues()
{
    const AlphaPreferences& a = CurrentPreferences().alphas;
    // A choice not yet stored survives a reload: with 4 in the preferences and 8 just chosen, the
    // record keeps 8.
    if (!m_sort.modified)
        m_sort.value = a.AlphaSortMode;
    if (!m_size.modified)
        m_size.value = PreferredAlphaSizeShown(a.PreferredAlphaSize);
}

void CAlphaOptionsPage::ApplyCapabilityRules()
{
    const ShowAllSizesState allSizes = ShowAllSizesAvailability(Icom());
    CheckBinding* sizes = Binding(kIdShowAllSizes);
    sizes->hidden = allSizes.hidden;
    // A box that is shown but disabled keeps its value, so the user still sees the setting; only a
    // hidden one is cleared.
    if (!allSizes.enabled) {
        sizes->available = false;
        if (allSizes.hidden)
            sizes->value = false;
    }
    // Never offered; its value passes through unchanged.
    Binding(kIdLimitAlphaSet)->hidden = true;
    // Only noted here; ShowOwnValues passes it on to the widget.
    m_size.enabled = IsPreferredAlphaSizeAvailable(Icom());
}

void CAlphaOptionsPage::ShowOwnValues()
{
    Select(m_sort);
    Select(m_size);
    m_size.combo->setEnabled(m_size.enabled);
}

void CAlphaOptionsPage::Select(ComboBinding& binding)
{
    const int index = binding.combo->FindItemByValue(binding.value);
    // A value the list does not offer, such as sort order 2, leaves the selection as it is.
    if (index >= 0)
        binding.combo->SetCurSel(index);
}

void CAlphaOptionsPage::OnChosen(ComboBinding& binding)
{
    // In view or server state a choice is undone by selecting the recorded value again, and the
    // page is not marked as changed.
    if (IsViewOrServerState()) {
        Select(binding);
        return;
    }
    const int index = binding.combo->GetCurSel();
    if (index < 0)
        return;
    const int chosen = binding.combo->GetItemValue(index);
    // Picking the entry that is already in force must not mark the page as changed.
    if (chosen == binding.value)
        return;
    binding.value = chosen;
    binding.modified = true;
    MarkChanged();
}

void CAlphaOptionsPage::StoreOwnValues()
{
    AlphaPreferences& a = CurrentPreferences().alphas;
    // A stored order the list does not offer stays as it is until one is chosen.
    if (m_sort.combo->FindItemByValue(m_sort.value) >= 0)
        a.AlphaSortMode = m_sort.value;
    // Counterpart of PreferredAlphaSizeShown in LoadOwnValues: the shown size and the stored size
    // may differ, so each direction needs its own conversion.
    a.PreferredAlphaSize = PreferredAlphaSizeStored(m_size.value);
    m_sort.modified = false;
    m_size.modified = false;
}
