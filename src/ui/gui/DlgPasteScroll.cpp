/*
 * Lets the operator choose scroll flags and destination items for a paste. The remembered choice
 * from RememberedPasteScroll is the working state, not a copy: OnInitDialog trims it to what the
 * intercom, preferences and rights permit, and each handler reads the controls into it, updates
 * the Paste button from it and shows it again. Changes therefore stay in it even when the dialog
 * is cancelled. The m_filling flag keeps selections made by the code from being taken for the
 * operator's.
 */
#include "ui/gui/DlgPasteScroll.h"

#include <climits>
#include <cstdio>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "icom/SystemAlpha.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "ui/ControlMessages.h"
#include "ui/ListModelCore.h"
#include "ui/PasteScrollChoice.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// The capability without which a VIRN intercom has no trunk or program scroll lists.
constexpr int kCapTrunkScroll = 47;
// Access modes of the three scroll flags.
constexpr int kAccessLocal = 0;
constexpr int kAccessTrunk = 1;
constexpr int kAccessProgram = 2;

} // namespace

CDlgPasteScroll::CDlgPasteScroll(CMEROeditDoc& doc, QWidget* parent) : CZunDialog(kTemplateId, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Paste Special"));
    auto* layout = new QVBoxLayout(this);

    auto* scrollGroup = new QGroupBox(QStringLiteral("Scroll &Enables"), this);
    auto* scrollLayout = new QHBoxLayout(scrollGroup);
    m_local = new CZunCheckBox(QStringLiteral(" Local"), scrollGroup, kIdLocal);
    m_trunk = new CZunCheckBox(QStringLiteral(" Trunk"), scrollGroup, kIdTrunk);
    m_program = new CZunCheckBox(QStringLiteral(" Qorvix"), scrollGroup, kIdProgram);
    for (CZunCheckBox* box : {m_local, m_trunk, m_program}) {
        SetControlId(box, box == m_local ? kIdLocal : box == m_trunk ? kIdTrunk : kIdProgram);
        box->SetTrackModified(false);
        scrollLayout->addWidget(box);
        connect(box, &QAbstractButton::clicked, this, &CDlgPasteScroll::OnScrollBoxClicked);
    }
    layout->addWidget(scrollGroup);

    auto* destinationGroup = new QGroupBox(QStringLiteral("&Destination"), this);
    auto* destinationLayout = new QVBoxLayout(destinationGroup);
    m_all = new QCheckBox(QStringLiteral(" All"), destinationGroup);
    SetControlId(m_all, kIdAll);
    connect(m_all, &QCheckBox::clicked, this, &CDlgPasteScroll::OnAllClicked);
    destinationLayout->addWidget(m_all);
    m_list = new CZunListCtrl(destinationGroup);
    m_list->SetControlId(kIdDestinations);
    SetControlId(m_list, kIdDestinations);
    m_list->SetColumnCount(2);
    m_list->SetColumnFormat(0, ColumnFlag::Numeric, 0, QStringLiteral("#"));
    m_list->SetColumnFormat(1, ColumnFlag::Left, 0, QString::fromStdString(StringText(UiStr::Alpha, "Alpha")));
    m_list->setMinimumSize(260, 240);
    destinationLayout->addWidget(m_list);
    layout->addWidget(destinationGroup);

    auto* buttons = new QDialogButtonBox(this);
    m_paste = buttons->addButton(QStringLiteral("Paste"), QDialogButtonBox::AcceptRole);
    SetControlId(m_paste, CommandId::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    SetControlId(cancel, CommandId::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPasteScroll::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPasteScroll::reject);
    layout->addWidget(buttons);

    // This binds to the selection model the list has now. Qt makes a new one when a view is given
    // another model, and the connection would then have to be made again.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgPasteScroll::OnSelectionChanged);
}

// Members go in the reverse order of their making: the list, the buttons,
// then the check boxes; Qt's child list does the same for the widgets.
CDlgPasteScroll::~CDlgPasteScroll() = default;

void CDlgPasteScroll::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    PasteScrollChoice& choice = RememberedPasteScroll();
    // Filling and selecting rows raises selectionChanged while the check boxes don't show the
    // remembered choice yet. Without the flag, OnSelectionChanged would read those boxes and
    // overwrite the choice.
    m_filling = true;

    // The destinations: every item of the kind, restricted ones locked.
    m_list->DeleteAllRows();
    // Without a kind (a negative m_itemKind) the count is 0 and the list stays empty. Items are
    // numbered from 1.
    const int count = m_itemKind >= 0 ? CIntercom::Current().GetMaxCount(m_itemKind) : 0;
    const int alphaSize = CIntercom::Current().GetAlphaSize();
    const UserRights& rights = CurrentRights();
    m_list->BeginUpdate();
    for (int item = 1; item <= count; ++item) {
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(0, item, m_itemKind, 0, alpha);
        char number[16];
        std::snprintf(number, sizeof number, "%03u", unsigned(item));
        std::string text;
        // The marker must come before the number. A restricted item 7 gives the marker, "007", a
        // tab and the alpha; the tab parts the two columns.
        if (!rights.IsItemOfTypeAllowed(item, m_itemKind))
            text += char(ListMarker::Locked);
        text += number;
        text += '\t';
        text += DisplayCodePageText(alpha.GetText(alphaSize, 0));
        // The item number is the row's key, by which SelectKeys finds rows and accept names the
        // destinations.
        m_list->InsertRow(text, item);
    }
    m_list->EndUpdate();
    SelectKeys(InitialPasteSelection(choice, m_currentItem, count));

    const CIntercom& icom = CIntercom::Current();
    // Both boxes return to shown and enabled first, so a limit from an earlier initialisation
    // doesn't linger.
    m_trunk->setVisible(true);
    m_program->setVisible(true);
    m_trunk->setEnabled(true);
    m_program->setEnabled(true);
    // The flags are cleared as well as the boxes disabled, because UpdatePaste judges the
    // remembered choice and would otherwise count a flag the operator can't untick.
    if (icom.isVirn && !icom.HasCapability(kCapTrunkScroll)) {
        choice.pasteTrunk = false;
        choice.pasteProgram = false;
        for (CZunCheckBox* box : {m_trunk, m_program}) {
            box->setEnabled(false);
            box->setVisible(false);
        }
    } else if (!CurrentAlphaPreferences().EnableTrunkingSupport) {
        choice.pasteTrunk = false;
        choice.pasteProgram = false;
        m_trunk->setEnabled(false);
        m_program->setEnabled(false);
    }
    // The reference reaches into the remembered choice, so clearing a flag below changes the
    // choice itself.
    struct Flag {
        bool& remembered;
        CZunCheckBox* box;
        int access;
    };
    const Flag flags[] = {{choice.pasteLocal, m_local, kAccessLocal},
                          {choice.pasteTrunk, m_trunk, kAccessTrunk},
                          {choice.pasteProgram, m_program, kAccessProgram}};
    // Rights only take away: a refused flag is cleared and its box made read-only, while an
    // allowed one keeps its value from above.
    for (const Flag& flag : flags) {
        const bool allowed = rights.IsResourceAccessAllowed(m_itemKind, flag.access);
        if (!allowed)
            flag.remembered = false;
        flag.box->SetReadOnly(!allowed);
    }
    m_filling = false;
    ShowValues();
    UpdatePaste();
}

void CDlgPasteScroll::ReadControls()
{
    PasteScrollChoice& choice = RememberedPasteScroll();
    choice.pasteLocal = m_local->GetCheck() != 0;
    choice.pasteTrunk = m_trunk->GetCheck() != 0;
    choice.pasteProgram = m_program->GetCheck() != 0;
    choice.allDestinations = m_all->isChecked();
}

// Qt emits clicked for a click but not for setChecked, so updating the All box here doesn't run
// OnAllClicked again.
void CDlgPasteScroll::ShowValues()
{
    const PasteScrollChoice& choice = RememberedPasteScroll();
    m_local->SetCheck(choice.pasteLocal ? 1 : 0);
    m_trunk->SetCheck(choice.pasteTrunk ? 1 : 0);
    m_program->SetCheck(choice.pasteProgram ? 1 : 0);
    m_all->setChecked(choice.allDestinations);
}

void CDlgPasteScroll::UpdatePaste()
{
    // One selected row is enough to ask for here; OnSelectionChanged needs them all.
    const int selected = int(m_list->GetSelectedItems(1).size());
    m_paste->setEnabled(IsPasteScrollEnabled(selected, RememberedPasteScroll()));
}

void CDlgPasteScroll::SelectKeys(const std::vector<int>& keys)
{
    // The former value is put back at the end instead of false, because OnInitDialog calls this
    // while its own filling is still going on.
    const bool filling = m_filling;
    m_filling = true;
    m_list->ClearSelection();
    QItemSelection selection;
    // The rows are gathered into one selection and applied together. Keys without a row are
    // skipped.
    for (int key : keys) {
        const int row = m_list->FindRowByKey(key);
        if (row >= 0)
            selection.select(m_list->model()->index(row, 0), m_list->model()->index(row, 1));
    }
    m_list->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!keys.empty()) {
        const int row = m_list->FindRowByKey(keys.front());
        if (row >= 0) {
            // NoUpdate moves the current row to the first key without disturbing the selection
            // just made.
            m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0), QItemSelectionModel::NoUpdate);
            m_list->scrollTo(m_list->model()->index(row, 0));
        }
    }
    m_filling = filling;
}

void CDlgPasteScroll::SelectAllOrCurrent(bool all)
{
    std::vector<int> keys;
    if (all) {
        for (int row = 0; row < m_list->GetRowCount(); ++row)
            keys.push_back(m_list->GetRowKey(row));
    } else {
        keys.push_back(m_currentItem - 1);
    }
    SelectKeys(keys);
}

void CDlgPasteScroll::OnAllClicked()
{
    // The box has already toggled when clicked arrives, so this reads its new state. SelectKeys
    // silences OnSelectionChanged, hence the explicit UpdatePaste below.
    ReadControls();
    SelectAllOrCurrent(RememberedPasteScroll().allDestinations);
    UpdatePaste();
    ShowValues();
}

void CDlgPasteScroll::OnSelectionChanged()
{
    if (m_filling)
        return;
    ReadControls();
    const int rows = m_list->GetRowCount();
    // This must follow ReadControls, which has just stored the old state of the All box. With 8
    // rows, 8 selected tick All and 7 untick it; the test for rows keeps an empty list from
    // counting as all selected.
    RememberedPasteScroll().allDestinations =
        rows > 0 && int(m_list->GetSelectedItems(INT_MAX).size()) == rows;
    UpdatePaste();
    ShowValues();
}

void CDlgPasteScroll::OnScrollBoxClicked()
{
    ReadControls();
    UpdatePaste();
    ShowValues();
}

void CDlgPasteScroll::accept()
{
    ReadControls();
    std::vector<int> keys;
    // Rows are turned into keys, since a row's position isn't its item number. The destinations
    // are stored before the base class closes the dialog, so the choice is complete once it ends.
    for (int row : m_list->GetSelectedItems(kMaxPasteDestinations))
        keys.push_back(m_list->GetRowKey(row));
    StorePasteDestinations(RememberedPasteScroll(), keys);
    CZunDialog::accept();
}
