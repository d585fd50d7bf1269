/*
 * Lets the user choose what a special paste copies: options, setup pages, keys and destination
 * ports. The choices live in the object Options() returns. A typical handler calls ReadControls,
 * runs the rules that adjust options and enable controls, then calls ShowValues. The rules go from
 * pages to key options to the key list to the Paste button, since each may change what the next
 * one tests. Selected keys and destinations stay in the two lists until accept copies them.
 * m_filling marks changes made by code, so they are not taken for the user's.
 */
#include "keypanel/gui/DlgPasteSpecial.h"

#include <climits>
#include <cstdio>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/gui/DlgWarnIFBBus.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "ui/ControlMessages.h"
#include "ui/ListModelCore.h"
#include "ui/UiStrings.h"
#include "ui/gui/ZunCheckBox.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCapKeyLabels = 77;
constexpr int kCapLatchDisables = 29;
constexpr int kIdPageBox = 1051;    // 1051-1054
constexpr int kIdPageTarget = 1791; // 1791-1794

QString Text(const char* text) { return QString::fromUtf8(text); }

} // namespace

CDlgPasteSpecial::CDlgPasteSpecial(CMEROeditDoc& doc, int sourcePort, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc), m_sourcePort(sourcePort)
{
    setWindowTitle(Text("Paste Special"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(middle);
    top->addLayout(right);

    std::array<QGroupBox*, kPasteGroupCount> groups{};
    std::array<QVBoxLayout*, kPasteGroupCount> groupLayouts{};
    // The groups exist before the first option box, since the boxes come in option order and each
    // is parented to the group its table entry names.
    for (int g = 0; g < kPasteGroupCount; ++g) {
        groups[size_t(g)] = new QGroupBox(Text(PasteGroupCaption(g)), this);
        groupLayouts[size_t(g)] = new QVBoxLayout(groups[size_t(g)]);
    }
    for (int o = 0; o < kPasteOptionCount; ++o) {
        const PasteOptionInfo& info = PasteOptionInfoOf(o);
        auto* box = new CZunCheckBox(Text(info.caption), groups[size_t(info.group)], info.controlId);
        SetControlId(box, info.controlId);
        box->SetTrackModified(false);
        groupLayouts[size_t(info.group)]->addWidget(box);
        // clicked comes from a click and not from setting the state in code, so ShowValues does
        // not run this handler. The lambda copies o, as the loop variable is gone by the time it
        // runs.
        connect(box, &QAbstractButton::clicked, this, [this, o] { OnOptionBox(o); });
        m_boxes[size_t(o)] = box;
    }
    left->addWidget(groups[kGroupAdvanced]);
    left->addWidget(groups[kGroupScroll]);
    left->addWidget(groups[kGroupKeys]);
    middle->addWidget(groups[kGroupMisc]);
    middle->addWidget(groups[kGroupPages]);

    // Setup pages: four rows at a time over the intercom's pages.
    m_pagesGroup = new QGroupBox(Text("Copy Setup Pages"), this);
    SetControlId(m_pagesGroup, 2277);
    auto* pages = new QGridLayout(m_pagesGroup);
    m_allPages = new QCheckBox(Text(" All Setup Pages"), m_pagesGroup);
    SetControlId(m_allPages, kIdAllPages);
    connect(m_allPages, &QCheckBox::clicked, this, &CDlgPasteSpecial::OnAllPages);
    pages->addWidget(m_allPages, 0, 0, 1, 2);
    for (int r = 0; r < kPageRows; ++r) {
        auto* box = new CZunCheckBox(QString(), m_pagesGroup, kIdPageBox + r);
        SetControlId(box, kIdPageBox + r);
        box->SetTrackModified(false);
        // The box has no caption yet, so room is reserved from a sample with a two-digit page;
        // otherwise the column could change width as MoveWindow rewrites the captions.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral(" Page 15 to ...")) + 2 * BoxSizeNow());
        auto* combo = new QComboBox(m_pagesGroup);
        SetControlId(combo, kIdPageTarget + r);
        pages->addWidget(box, r + 1, 0);
        pages->addWidget(combo, r + 1, 1);
        connect(box, &QAbstractButton::clicked, this, &CDlgPasteSpecial::OnPageBox);
        // activated is sent for the user's choice only, so filling the combo or setting its index
        // in code does not reach OnTargetChosen.
        connect(combo, &QComboBox::activated, this, [this, r] { OnTargetChosen(r); });
        m_pageBoxes[size_t(r)] = box;
        m_pageTargets[size_t(r)] = combo;
    }
    m_pageUp = new QToolButton(m_pagesGroup);
    m_pageUp->setArrowType(Qt::UpArrow);
    m_pageDown = new QToolButton(m_pagesGroup);
    m_pageDown->setArrowType(Qt::DownArrow);
    SetControlId(m_pageUp, kIdPageUp);
    SetControlId(m_pageDown, kIdPageDown);
    for (QToolButton* b : {m_pageUp, m_pageDown})
        b->setFixedSize(17, 19);
    pages->addWidget(m_pageUp, 1, 2, Qt::AlignTop | Qt::AlignRight);
    pages->addWidget(m_pageDown, kPageRows, 2, Qt::AlignBottom | Qt::AlignRight);
    connect(m_pageUp, &QToolButton::clicked, this, [this] { MoveWindow(-1); });
    connect(m_pageDown, &QToolButton::clicked, this, [this] { MoveWindow(1); });
    middle->addWidget(m_pagesGroup);

    auto* keysGroup = new QGroupBox(Text("&Keys"), this);
    auto* keysLayout = new QVBoxLayout(keysGroup);
    m_allKeys = new QCheckBox(Text(" All Keys"), keysGroup);
    SetControlId(m_allKeys, kIdAllKeys);
    connect(m_allKeys, &QCheckBox::clicked, this, &CDlgPasteSpecial::OnAllKeys);
    keysLayout->addWidget(m_allKeys);
    m_keys = new CZunListCtrl(keysGroup);
    m_keys->SetControlId(kIdKeys);
    SetControlId(m_keys, kIdKeys);
    m_keys->SetColumnCount(1);
    m_keys->SetColumnFormat(0, ColumnFlag::Numeric, 0, Text("#"));
    m_keys->setMinimumSize(90, 200);
    keysLayout->addWidget(m_keys);
    right->addWidget(keysGroup);

    auto* destinationGroup = new QGroupBox(Text("&Destination"), this);
    auto* destinationLayout = new QVBoxLayout(destinationGroup);
    m_allPorts = new QCheckBox(Text(" All Ports"), destinationGroup);
    SetControlId(m_allPorts, kIdAllPorts);
    connect(m_allPorts, &QCheckBox::clicked, this, &CDlgPasteSpecial::OnAllPorts);
    destinationLayout->addWidget(m_allPorts);
    m_destinations = new CZunListCtrl(destinationGroup);
    m_destinations->SetControlId(kIdDestinations);
    SetControlId(m_destinations, kIdDestinations);
    m_destinations->SetColumnCount(2);
    m_destinations->SetColumnFormat(0, ColumnFlag::Numeric, 0, Text("#"));
    m_destinations->SetColumnFormat(1, ColumnFlag::Left, 0,
                                    QString::fromStdString(StringText(UiStr::Alpha, "Alpha")));
    m_destinations->setMinimumSize(200, 200);
    destinationLayout->addWidget(m_destinations);
    top->addWidget(destinationGroup);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_paste = buttons->addButton(Text("Paste"), QDialogButtonBox::AcceptRole);
    SetControlId(m_paste, CommandId::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    SetControlId(cancel, CommandId::Cancel);
    m_selectAll = buttons->addButton(Text("Select All"), QDialogButtonBox::ActionRole);
    SetControlId(m_selectAll, kIdSelectAll);
    m_clearAll = buttons->addButton(Text("&Clear All"), QDialogButtonBox::ActionRole);
    SetControlId(m_clearAll, kIdClearAll);
    connect(m_paste, &QPushButton::clicked, this, &CDlgPasteSpecial::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgPasteSpecial::reject);
    connect(m_selectAll, &QPushButton::clicked, this, &CDlgPasteSpecial::OnSelectAll);
    connect(m_clearAll, &QPushButton::clicked, this, &CDlgPasteSpecial::OnClearAll);
    top->addWidget(buttons);

    // Unlike the signals above, selectionChanged also fires when code changes the selection, which
    // is why both handlers test m_filling.
    connect(m_keys->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgPasteSpecial::OnKeysChanged);
    connect(m_destinations->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgPasteSpecial::OnDestinationsChanged);
}

CDlgPasteSpecial::~CDlgPasteSpecial() = default;

int CDlgPasteSpecial::PageCount() const
{
    // The cap keeps page indexes within the range the page arrays of the options are walked over,
    // whatever the intercom reports.
    return std::min(int(CIntercom::Current().pagesPerPort), kPasteMaxPages);
}

// Fills the controls from the options and not the other way: ReadControls is not called here, and
// m_filling holds back the selection handlers until both lists are filled and selected.
void CDlgPasteSpecial::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    const CIntercom& icom = CIntercom::Current();
    PasteSpecialOptions& o = Options();
    m_filling = true;
    m_offset = 0;

    for (QComboBox* combo : m_pageTargets) {
        combo->clear();
        // Index 0 means no target, so a combo index equals the page number it names: index 3 is
        // Page 3. pageTarget stores this index, while the array itself is indexed by source page
        // from 0.
        combo->addItem(Text("none"));
        for (int p = 1; p <= PageCount(); ++p)
            combo->addItem(QStringLiteral("Page %1").arg(p));
    }
    const bool arrows = PageCount() > kPageRows;
    for (QToolButton* b : {m_pageUp, m_pageDown}) {
        b->setVisible(arrows);
        b->setEnabled(arrows);
    }
    ApplyAvailability();
    CaptionPageRows();

    m_keys->DeleteAllRows();
    m_keys->BeginUpdate();
    for (int k = 0; k < kPasteKeys; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d", k + 1);
        m_keys->InsertRow(text, k + 1);
    }
    m_keys->EndUpdate();

    m_destinations->DeleteAllRows();
    const int alphaSize = KeypanelDialogAlphaSize(icom);
    const UserRights& rights = CurrentRights();
    const int ports = icom.GetMaxCount(ItemKind::Port);
    m_destinations->BeginUpdate();
    for (int port = 1; port <= ports; ++port) {
        CSystemAlpha alpha;
        m_doc.GetItemAlpha(0, port, ItemKind::Port, 0, alpha);
        char number[16];
        std::snprintf(number, sizeof number, "%03u", unsigned(port));
        // The tab parts the two columns: port 7 gives "007", a tab and its alpha. A restricted
        // port still gets a row, with the marker character put first.
        std::string text;
        if (rights.IsItemRestrictedInTable(port, ResourceTypeToRestrictionTable(ItemKind::Port)))
            text += char(ListMarker::Locked);
        text += number;
        text += '\t';
        text += DisplayCodePageText(alpha.GetText(alphaSize, 0));
        m_destinations->InsertRow(text, port);
    }
    m_destinations->EndUpdate();

    if (o.allKeys)
        SelectEveryRow(m_keys, true);
    else
        SelectRows(m_keys, o.keys);
    // A remembered choice of two or more ports is restored; none or a single one gives way to
    // DestinationRule.
    if (o.allPorts || o.destinations.size() < 2)
        DestinationRule();
    else
        SelectRows(m_destinations, o.destinations);
    m_filling = false;

    // Availability is applied again after the setup pages step. The rules come last because they
    // read m_looks and the options as these two steps leave them.
    ApplyAllSetupPages(o, icom);
    ApplyAvailability();
    PageRowsRule();
    KeySettingsRule();
    KeysListRule();
    PasteButtonRule();
    ShowValues();
}

// Refreshes m_looks from the intercom, the preferences and the rights, then applies it to the
// options and boxes. A Locked box stays enabled but read-only, while a Disabled one is visible and
// greyed. This also sets the enabled state of the key option boxes, so KeySettingsRule has to run
// afterwards to narrow it again.
void CDlgPasteSpecial::ApplyAvailability()
{
    PasteSpecialFacts facts;
    const AppPreferences& prefs = CurrentPreferences();
    facts.trunkingSupport = prefs.alphas.EnableTrunkingSupport;
    facts.pollDelaySupport = prefs.advanced.EnablePollDelaySupport;
    facts.phoneSupport = prefs.advanced.EnablePhoneSupport;
    m_looks = PasteOptionLooks(CIntercom::Current(), facts, CurrentRights());
    ApplyOptionLooks(Options(), m_looks);
    for (int o = 0; o < kPasteOptionCount; ++o) {
        CZunCheckBox* box = m_boxes[size_t(o)];
        const OptionLook look = m_looks[size_t(o)];
        box->setVisible(look != OptionLook::Hidden);
        box->setEnabled(look == OptionLook::Normal || look == OptionLook::Locked);
        box->SetReadOnly(look == OptionLook::Locked);
    }
}

// Takes only the page rows now on screen: with m_offset 4, row 0 is page index 4, the fifth page.
// The other pages keep what the options hold, so this must run before m_offset changes. The list
// selections are not read here.
void CDlgPasteSpecial::ReadControls()
{
    if (m_filling)
        return;
    PasteSpecialOptions& o = Options();
    for (int i = 0; i < kPasteOptionCount; ++i)
        o.set[size_t(i)] = m_boxes[size_t(i)]->GetCheck() != 0;
    for (int r = 0; r < kPageRows; ++r) {
        const int page = m_offset + r;
        if (page >= PageCount())
            continue;
        o.pageFlag[size_t(page)] = m_pageBoxes[size_t(r)]->GetCheck() != 0;
        // currentIndex is -1 when the combo has nothing selected; that counts as no target.
        o.pageTarget[size_t(page)] = std::max(0, m_pageTargets[size_t(r)]->currentIndex());
    }
    o.allKeys = m_allKeys->isChecked();
    o.allPorts = m_allPorts->isChecked();
    o.allSetupPages = m_allPages->isChecked();
}

void CDlgPasteSpecial::ShowValues()
{
    const PasteSpecialOptions& o = Options();
    // The old value is put back at the end, so a call made while the dialog is already filling
    // does not end that state early.
    const bool filling = m_filling;
    m_filling = true;
    for (int i = 0; i < kPasteOptionCount; ++i)
        m_boxes[size_t(i)]->SetCheck(o.set[size_t(i)] ? 1 : 0);
    for (int r = 0; r < kPageRows; ++r) {
        const int page = m_offset + r;
        const bool exists = page < PageCount();
        m_pageBoxes[size_t(r)]->setVisible(exists);
        m_pageTargets[size_t(r)]->setVisible(exists);
        if (!exists)
            continue;
        m_pageBoxes[size_t(r)]->SetCheck(o.pageFlag[size_t(page)] ? 1 : 0);
        m_pageTargets[size_t(r)]->setCurrentIndex(o.pageTarget[size_t(page)]);
    }
    m_allKeys->setChecked(o.allKeys);
    m_allPorts->setChecked(o.allPorts);
    m_allPages->setChecked(o.allSetupPages);
    m_filling = filling;
}

void CDlgPasteSpecial::CaptionPageRows()
{
    for (int r = 0; r < kPageRows; ++r)
        m_pageBoxes[size_t(r)]->setText(QStringLiteral(" Page %1 to ...").arg(m_offset + r + 1));
}

// A page box is enabled only while its page is flagged, so a click on it can only clear the flag.
// The target then goes back to none and the box is disabled. Targets are reset for all pages, but
// only the rows on screen have controls to update.
void CDlgPasteSpecial::PageRowsRule()
{
    PasteSpecialOptions& o = Options();
    const bool all = o.allSetupPages;
    for (int p = 0; p < kPasteMaxPages; ++p)
        if (!o.pageFlag[size_t(p)])
            o.pageTarget[size_t(p)] = 0;
    for (int r = 0; r < kPageRows; ++r) {
        const int page = m_offset + r;
        if (page >= PageCount())
            continue;
        CZunCheckBox* box = m_pageBoxes[size_t(r)];
        const bool flagged = o.pageFlag[size_t(page)];
        // Moves the focus on before the box that holds it is disabled.
        if (!flagged && box->hasFocus())
            focusNextChild();
        box->setEnabled(flagged && !all);
        m_pageTargets[size_t(r)]->setEnabled(!all);
    }
}

// Key options are offered only while some page is flagged. One that is not offered is cleared as
// well as greyed, so KeysListRule does not count it. The loop passes over hidden options. It reads
// m_looks, which ApplyAvailability must have filled.
void CDlgPasteSpecial::KeySettingsRule()
{
    PasteSpecialOptions& o = Options();
    const CIntercom& icom = CIntercom::Current();
    const bool any = o.AnyPageFlagged(PageCount());
    ApplyKeySettingsRule(o, PageCount());
    for (int i = 0; i < kPasteOptionCount; ++i) {
        if (!IsKeyOption(i) || m_looks[size_t(i)] == OptionLook::Hidden)
            continue;
        // With a page flagged but no latch capability, for example, the talk and listen latch
        // options are greyed and cleared, while other key options stay offered unless their look
        // is Disabled.
        bool offered = any;
        if (i == kPasteTalkLatch || i == kPasteListenLatch)
            offered = offered && icom.HasCapability(kCapLatchDisables);
        if (i == kPasteKeyLabels)
            offered = offered && icom.HasCapability(kCapKeyLabels);
        if (m_looks[size_t(i)] == OptionLook::Disabled)
            offered = false;
        m_boxes[size_t(i)]->setEnabled(offered);
        if (!offered)
            o.set[size_t(i)] = false;
    }
}

// The key list matters only while a key option is on. Otherwise it is greyed and both its
// selection and the all keys flag are dropped; ShowValues then clears the tick.
void CDlgPasteSpecial::KeysListRule()
{
    PasteSpecialOptions& o = Options();
    const bool on = o.AnyKeyOption();
    m_allKeys->setEnabled(on);
    m_keys->setEnabled(on);
    if (!on) {
        o.allKeys = false;
        SelectEveryRow(m_keys, false);
    }
}

// Has to be called explicitly after code sets a selection, since SelectRows keeps the selection
// handlers silent.
void CDlgPasteSpecial::PasteButtonRule()
{
    m_paste->setEnabled(IsPasteSpecialEnabled(Options(), SelectedCount(m_destinations), SelectedCount(m_keys),
                                              PageCount()));
}

void CDlgPasteSpecial::DestinationRule()
{
    if (Options().allPorts)
        SelectEveryRow(m_destinations, true);
    else
        SelectRows(m_destinations, {m_sourcePort - 1});
    PasteButtonRule();
}

int CDlgPasteSpecial::SelectedCount(CZunListCtrl* list) const { return int(list->GetSelectedItems(INT_MAX).size()); }

// Replaces the selection with the rows of the given keys. Keys without a row are skipped, and an
// empty list just clears the selection. The rows are gathered first and selected in one step
// instead of one by one.
void CDlgPasteSpecial::SelectRows(CZunListCtrl* list, const std::vector<int>& keys)
{
    const bool filling = m_filling;
    m_filling = true;
    list->ClearSelection();
    QItemSelection selection;
    const int lastColumn = list->model()->columnCount() - 1;
    for (int key : keys) {
        const int row = list->FindRowByKey(key);
        if (row >= 0)
            selection.select(list->model()->index(row, 0), list->model()->index(row, lastColumn));
    }
    list->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!keys.empty()) {
        const int row = list->FindRowByKey(keys.front());
        if (row >= 0) {
            // NoUpdate moves the current cell to the first key without touching the selection just
            // made.
            list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::NoUpdate);
            list->scrollTo(list->model()->index(row, 0));
        }
    }
    m_filling = filling;
}

void CDlgPasteSpecial::SelectEveryRow(CZunListCtrl* list, bool on)
{
    std::vector<int> keys;
    if (on)
        for (int row = 0; row < list->GetRowCount(); ++row)
            keys.push_back(list->GetRowKey(row));
    SelectRows(list, keys);
}

void CDlgPasteSpecial::MoveWindow(int step)
{
    ReadControls();
    const int next = m_offset + step;
    // With 10 pages and four rows the last offset is 6, showing pages 7 to 10. With fewer pages
    // than rows the upper bound is negative and nothing moves.
    if (next < 0 || next > PageCount() - kPageRows)
        return;
    m_offset = next;
    ShowValues();
    CaptionPageRows();
    PageRowsRule();
    // Shown again because PageRowsRule may have set targets back to none.
    ShowValues();
}

void CDlgPasteSpecial::OnClearAll()
{
    ReadControls();
    ClearAllPasteOptions(Options());
    SelectEveryRow(m_keys, false);
    DestinationRule();
    PageRowsRule();
    KeySettingsRule();
    KeysListRule();
    PasteButtonRule();
    ShowValues();
    // The page rows follow " All Setup Pages", now clear.
    for (int r = 0; r < kPageRows; ++r)
        m_pageTargets[size_t(r)]->setEnabled(true);
}

void CDlgPasteSpecial::OnSelectAll()
{
    ReadControls();
    SelectAllPasteOptions(Options(), PageCount());
    ApplyAvailability();
    // Selected before the rules run, so KeysListRule can still drop the keys if no key option is
    // left on after the availability steps.
    SelectEveryRow(m_keys, true);
    DestinationRule();
    ApplyAllSetupPages(Options(), CIntercom::Current());
    ApplyAvailability();
    PageRowsRule();
    KeySettingsRule();
    KeysListRule();
    PasteButtonRule();
    ShowValues();
}

void CDlgPasteSpecial::OnAllKeys()
{
    ReadControls();
    SelectEveryRow(m_keys, Options().allKeys);
    PasteButtonRule();
    ShowValues();
}

void CDlgPasteSpecial::OnAllPorts()
{
    ReadControls();
    DestinationRule();
    ShowValues();
}

void CDlgPasteSpecial::OnAllPages()
{
    ReadControls();
    PasteSpecialOptions& o = Options();
    // Ticking the box applies the all pages settings. Clearing it does not bring back the earlier
    // choices; it only lets the rules open the page rows again.
    if (o.allSetupPages) {
        ApplyAllSetupPages(o, CIntercom::Current());
        ApplyAvailability();
    }
    PageRowsRule();
    KeySettingsRule();
    // The key list follows allKeys only on ticking. On clearing, the selected keys stay unless
    // KeysListRule drops them.
    if (o.allSetupPages)
        SelectEveryRow(m_keys, o.allKeys);
    KeysListRule();
    PasteButtonRule();
    ShowValues();
}

void CDlgPasteSpecial::OnKeysChanged()
{
    if (m_filling)
        return;
    ReadControls();
    // Set after ReadControls, which would otherwise overwrite it with the old tick. Deselecting
    // one key thus clears All Keys, and selecting the last missing one sets it.
    Options().allKeys = SelectedCount(m_keys) == m_keys->GetRowCount();
    PasteButtonRule();
    ShowValues();
}

void CDlgPasteSpecial::OnDestinationsChanged()
{
    if (m_filling)
        return;
    ReadControls();
    const int rows = m_destinations->GetRowCount();
    // Without the row test an empty list would count as fully selected, as 0 equals 0.
    Options().allPorts = rows > 0 && SelectedCount(m_destinations) == rows;
    PasteButtonRule();
    ShowValues();
}

void CDlgPasteSpecial::OnTargetChosen(int row)
{
    ReadControls();
    const int page = m_offset + row;
    // Runs before PageRowsRule, because that rule sets the target of a page without a flag back to
    // none.
    ChooseTargetPage(Options(), page, m_pageTargets[size_t(row)]->currentIndex(), PageCount());
    PageRowsRule();
    KeySettingsRule();
    KeysListRule();
    PasteButtonRule();
    ShowValues();
}

void CDlgPasteSpecial::OnPageBox()
{
    ReadControls();
    PageRowsRule();
    KeySettingsRule();
    KeysListRule();
    PasteButtonRule();
    ShowValues();
}

void CDlgPasteSpecial::OnOptionBox(int option)
{
    ReadControls();
    if (IsKeyOption(option))
        KeysListRule();
    PasteButtonRule();
    ShowValues();
}

// Stores the selections as row keys, not row positions, so OnInitDialog can find the rows again by
// key. Both vectors are emptied first, or entries from an earlier paste would remain. ReadControls
// then takes the ticks and the page rows on screen.
void CDlgPasteSpecial::accept()
{
    PasteSpecialOptions& o = Options();
    o.destinations.clear();
    for (int row : m_destinations->GetSelectedItems(kPasteMaxDestinations))
        o.destinations.push_back(m_destinations->GetRowKey(row));
    o.keys.clear();
    for (int row : m_keys->GetSelectedItems(kPasteKeys))
        o.keys.push_back(m_keys->GetRowKey(row));
    ReadControls();
    CZunDialog::accept();
}
