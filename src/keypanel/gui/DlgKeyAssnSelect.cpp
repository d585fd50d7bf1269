/*
 * Runs a modal dialog for picking a key assignment, or a search item with an optional replacement,
 * by intercom, category and item. Two like halves, slot 0 and slot 1, each tie a stored assignment
 * to their widgets. Control runs downwards: a new intercom refills the categories, a category
 * refills the items, and the item chosen is written back to the slot and settles which buttons are
 * enabled. State has to be restored and the key set before the dialog opens, since the lists are
 * built when it initialises. Results leave through the return code, the caller's view or the
 * search objects, depending on the mode.
 */
#include "keypanel/gui/DlgKeyAssnSelect.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdio>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/SystemAlpha.h"
#include "keypanel/gui/KeyAssnSearchCtrl.h"
#include "keypanel/gui/SearchEx.h"
#include "model/DocViewSupport.h"
#include "model/Matrix.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "ui/ListModelCore.h"
#include "ui/ListViewFrame.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr int kCapMultipleAlphaSizes = 57;
constexpr int kCapListenOnlyFunction = 44;
constexpr int kCapPanelPartyLines = 78;
constexpr int kCapSearchAndReplace = 76;

QString Str(int id) { return QString::fromStdString(AssnSelectString(id)); }

// Only these kinds are compared with their default alpha in FillItems. Items of other kinds are
// listed even while default alphas are suppressed.
bool IsAlphaKind(int kind) { return (kind >= 0 && kind <= 6) || kind == 9 || kind == 13 || kind == 14; }

// The matrix chooser of the document filled into a plain combo box.
class ComboSink : public MatrixComboSink {
public:
    explicit ComboSink(QComboBox& combo) : m_combo(combo) {}
    void SetRedraw(bool) override {}
    void ResetContent() override { m_combo.clear(); }
    int GetCount() const override { return m_combo.count(); }
    std::string GetText(int index) const override { return m_combo.itemText(index).toStdString(); }
    // The data is stored as a uint32_t variant, and FillMatrixCombo looks entries up with the same
    // type.
    int InsertEntry(int index, std::string_view text, int, uint32_t data) override
    {
        // A negative index or one past the end means append, and the position really used is
        // returned. With 3 entries, -1 and 7 both give 3, while 1 stays 1.
        const int at = index < 0 || index > m_combo.count() ? m_combo.count() : index;
        m_combo.insertItem(at, QString::fromUtf8(text.data(), int(text.size())), QVariant::fromValue(data));
        return at;
    }
    // No sorting happens here: the -1 makes InsertEntry append, so entries keep the order in which
    // the document supplies them.
    int AddSorted(std::string_view text, uint32_t data) override { return InsertEntry(-1, text, -1, data); }

private:
    QComboBox& m_combo;
};

} // namespace

CDlgKeyAssnSelect::CDlgKeyAssnSelect(CMEROeditDoc& doc, int mode, QWidget* callerView, QWidget* parent)
    : CZunDialog(kTemplateId, parent), m_doc(doc), m_mode(mode), m_callerView(callerView),
      m_alphaLength(CIntercom::Current().GetAlphaSize()), m_ok(new QPushButton(this)),
      m_cancel(new QPushButton(tr("Cancel"), this)), m_more(new QPushButton(this)),
      m_selectiveReplace(new QPushButton(tr("Selective &Replace"), this)),
      m_replaceAll(new QPushButton(tr("Replace &All"), this))
{
    SetControlId(m_ok, kIdOk);
    SetControlId(m_cancel, kIdCancel);
    SetControlId(m_more, kIdMore);
    SetControlId(m_selectiveReplace, kIdSelectiveReplace);
    SetControlId(m_replaceAll, kIdReplaceAll);
    for (int slot = 0; slot < 2; ++slot)
        BuildSlot(slot);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_ok, m_cancel, m_more, m_selectiveReplace, m_replaceAll}) {
        // Qt makes push buttons in a dialog auto-default, so one with the focus would take over
        // the Enter key. Turning that off keeps Enter on m_ok.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    m_ok->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    // Ties the dialog to its size hint, so it grows and shrinks as DoLayout shows or hides the
    // replace half.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_ui[0].panel);
    layout->addWidget(m_ui[1].panel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &CDlgKeyAssnSelect::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgKeyAssnSelect::reject);
    connect(m_more, &QPushButton::clicked, this, &CDlgKeyAssnSelect::OnMore);
    connect(m_selectiveReplace, &QPushButton::clicked, this, &CDlgKeyAssnSelect::OnSelectiveReplace);
    connect(m_replaceAll, &QPushButton::clicked, this, &CDlgKeyAssnSelect::OnReplaceAll);
    // Activating a row acts as the OK button only while the replace half is hidden. With it shown,
    // the row is just one part of a pair and must not end the dialog.
    connect(m_ui[0].items, &CZunListCtrl::rowActivated, this, [this] {
        if (!m_replaceShown)
            accept();
    });
}

// Builds one half of the dialog. Both halves share the same handlers, and the slot number captured
// by each lambda tells them which half to work on.
void CDlgKeyAssnSelect::BuildSlot(int slot)
{
    SlotUi& ui = m_ui[size_t(slot)];
    ui.panel = new QWidget(this);
    ui.label = new QLabel(ui.panel);
    ui.label->setTextFormat(Qt::PlainText);
    SetControlId(ui.label, slot == 0 ? kIdSearchLabel : kIdReplaceLabel);
    ui.matrix = new QComboBox(ui.panel);
    SetControlId(ui.matrix, kIdMatrix[slot]);
    ui.categories = new CZunListCtrl(ui.panel);
    ui.categories->SetControlId(kIdCategories[slot]);
    SetControlId(ui.categories, kIdCategories[slot]);
    ui.categories->SetSingleSelection(true);
    ui.categories->SetColumnCount(1);
    ui.categories->SetColumnFormat(0, ColumnFlag::Left, 0, Str(AssnSelStr::TypeHeading));
    ui.alpha = new QLineEdit(ui.panel);
    SetControlId(ui.alpha, kIdAlpha[slot]);
    // The filter sees a key press before the line edit does, so the backspace flag is already set
    // when textEdited arrives.
    ui.alpha->installEventFilter(this);
    ui.items = new CZunListCtrl(ui.panel);
    ui.items->SetControlId(kIdItems[slot]);
    SetControlId(ui.items, kIdItems[slot]);
    // Several rows can be selected only in the first half when adding members, where accept()
    // sends them one after the other.
    ui.items->SetSingleSelection(!(slot == 0 && m_mode == AssnSelectMode::AddMembers));
    ui.items->SetColumnCount(2);
    ui.items->SetColumnFormat(0, ColumnFlag::Left, 0, QStringLiteral("#"));
    ui.items->SetColumnFormat(1, ColumnFlag::Left, 0, Str(AssnSelStr::AlphaHeading));
    ui.categories->setMinimumSize(130, 220);
    ui.items->setMinimumSize(170, 220);

    auto* grid = new QGridLayout(ui.panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(ui.label, 0, 0, 1, 2);
    grid->addWidget(ui.matrix, 1, 0, 1, 2);
    grid->addWidget(ui.categories, 2, 0, 2, 1);
    grid->addWidget(ui.alpha, 2, 1);
    grid->addWidget(ui.items, 3, 1);

    connect(ui.categories->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, slot] { OnCategorySelected(slot); });
    connect(ui.items->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, slot] { OnItemSelected(slot); });
    // textEdited is emitted for user edits and not for setText, so showing the alpha of a selected
    // row does not start a type-ahead search.
    connect(ui.alpha, &QLineEdit::textEdited, this, [this, slot] { OnAlphaEdited(slot); });
    // activated reports a choice by the user and not setCurrentIndex, so the fallback in
    // OnMatrixChosen does not call itself again.
    connect(ui.matrix, &QComboBox::activated, this, [this, slot] { OnMatrixChosen(slot); });
}

// Takes over a remembered choice before the dialog opens. If its class no longer has items on its
// intercom the assignment is dropped, but the last numbers per category are kept. The "any" kind
// is exempt because it has no items to count.
void CDlgKeyAssnSelect::RestoreState(const AssnSelectMemory& memory, int slot)
{
    Slot& s = m_slots[size_t(slot)];
    s.assignment = memory.assignment;
    s.lastNumbers = memory.lastNumbers;
    const int kind = s.assignment.assnClass;
    if (kind != kAnyAssignmentKind && m_doc.GetItemCount(AssignableClassOf(kind), s.assignment.intercom) == 0)
        s.assignment = KeyAssn::Empty();
}

// Overrides the remembered assignment, so it must come after RestoreState. An empty assignment
// leaves the remembered one in place.
void CDlgKeyAssnSelect::SetInitialAssn(const KeyAssn& assn)
{
    if (!assn.IsEmpty())
        m_slots[0].assignment = assn;
}

void CDlgKeyAssnSelect::SaveState(int slot, AssnSelectMemory& memory) const
{
    memory.assignment = m_slots[size_t(slot)].assignment;
    memory.lastNumbers = m_slots[size_t(slot)].lastNumbers;
}

// Runs the whole sequence for one key: restore, preset, show, save. The state is saved on cancel
// too, so the next call opens where the user last browsed, while the caller gets nullopt and
// leaves the key alone.
std::optional<KeyAssn> CDlgKeyAssnSelect::ChooseForKey(AssnSelectMemory& memory, const KeyAssn& current)
{
    RestoreState(memory, 0);
    SetInitialAssn(current);
    const int result = DoModal();
    SaveState(0, memory);
    if (result != AnswerOk)
        return std::nullopt;
    KeyAssn chosen = Assignment(0);
    // The dialog can work with kinds that exist only as list categories. A key is given the
    // assignable class behind them.
    chosen.assnClass = uint16_t(AssignableClassOf(chosen.assnClass));
    return chosen;
}

// Only stores the values. FillItems and ItemText read them while building the lists, so a call
// made after the dialog is open has no effect until the next refill.
void CDlgKeyAssnSelect::SetKey(int port, int setupPage, bool talk, int key, int level)
{
    m_port = port;
    m_setupPage = setupPage;
    m_talk = talk;
    m_key = key;
    m_level = level;
}

void CDlgKeyAssnSelect::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    if (m_mode != AssnSelectMode::SearchReplace)
        SetHelpTopicId(kChooseHelpId);
    m_cancel->setText(m_mode == AssnSelectMode::AddMembers ? Str(AssnSelStr::Done) : tr("Cancel"));
    const CIntercom& icom = CIntercom::Current();
    bool anyTrunked = false;
    for (int m = 1; m <= icom.maxMatrices && !anyTrunked; ++m)
        anyTrunked = m_doc.IsMatrixDefined(m) != 0;
    // The intercom chooser needs the preference, at least one defined matrix and a negative mode.
    // Otherwise its combo box is hidden and the slot keeps the intercom it came with.
    const bool matrices = CurrentAlphaPreferences().EnableTrunkingSupport && anyTrunked && m_mode < 0;
    for (int slot = 0; slot < 2; ++slot) {
        Slot& s = m_slots[size_t(slot)];
        SlotUi& ui = m_ui[size_t(slot)];
        const int m = s.assignment.intercom;
        // A remembered assignment may name an intercom that is not defined in this document. It
        // falls back to port 1 on intercom 0, and the last numbers are reset because they belonged
        // to the lost intercom. The range is tested first, so IsMatrixDefined is asked only about
        // numbers up to maxMatrices.
        if (m != 0 && (m > icom.maxMatrices || !m_doc.IsMatrixDefined(m))) {
            s.assignment = KeyAssn{ItemKind::Port, 1, 0};
            s.lastNumbers.fill(1);
        }
        ui.alpha->setMaxLength(icom.GetAlphaSize());
        ui.usesMatrix = matrices;
        if (matrices) {
            FillMatrixCombo(slot);
        } else {
            ui.matrix->clear();
            ui.matrix->setEnabled(false);
            ui.matrix->hide();
        }
        // Must follow FillMatrixCombo, which may change the slot's intercom and with it the
        // categories on offer.
        FillCategoryList(slot);
    }
    DoLayout();
}

void CDlgKeyAssnSelect::FillMatrixCombo(int slot)
{
    SlotUi& ui = m_ui[size_t(slot)];
    const QSignalBlocker quiet(ui.matrix);
    ComboSink sink(*ui.matrix);
    m_doc.FillMatrixComboEx(sink, m_alphaLength);
    ui.matrix->setEnabled(true);
    ui.matrix->show();
    // Entries carry the intercom number plus one: intercom 0 is stored as 1 and intercom 3 as 4.
    // Every read of the data therefore subtracts one again.
    int index = ui.matrix->findData(QVariant::fromValue(uint32_t(m_slots[size_t(slot)].assignment.intercom + 1)));
    // If the slot's intercom is not among the entries, the first entry is shown and the slot is
    // moved to its intercom, so display and state agree.
    if (index < 0) {
        index = 0;
        if (ui.matrix->count() > 0)
            m_slots[size_t(slot)].assignment.intercom = uint8_t(ui.matrix->itemData(0).toUInt() - 1);
    }
    ui.matrix->setCurrentIndex(index);
}

// Choosing the current intercom again returns early. A real change refills everything below it but
// keeps the item number, which FillItemList selects again if the new intercom lists it.
void CDlgKeyAssnSelect::OnMatrixChosen(int slot)
{
    SlotUi& ui = m_ui[size_t(slot)];
    Slot& s = m_slots[size_t(slot)];
    const int index = ui.matrix->currentIndex();
    if (index < 0)
        return;
    const int matrix = int(ui.matrix->itemData(index).toUInt()) - 1;
    if (matrix == s.assignment.intercom)
        return;
    // Has to be stored before the refill, because FillCategoryList reads the intercom from the
    // slot.
    s.assignment.intercom = uint8_t(matrix);
    FillCategoryList(slot);
    if (ui.categoryRows.empty() && ui.matrix->count() > 0) {
        // Nothing to assign on that intercom: back to the first entry.
        ui.matrix->setCurrentIndex(0);
        s.assignment.intercom = uint8_t(ui.matrix->itemData(0).toUInt() - 1);
        FillCategoryList(slot);
    }
}

// Gives the index in kAssnCategories, which is also the index into lastNumbers, or -1 for a kind
// without a category. Callers must test for -1 before indexing.
int CDlgKeyAssnSelect::CategoryOf(int kind) const
{
    for (int row = 0; row < kAssnCategoryCount; ++row)
        if (kAssnCategories[size_t(row)].kind == kind)
            return row;
    return -1;
}

// The selected row is asked first because it still knows a kind that AssignableClassOf has
// replaced in the stored assignment. The stored class serves only while no category is selected.
int CDlgKeyAssnSelect::SlotKind(int slot) const
{
    const SlotUi& ui = m_ui[size_t(slot)];
    const int row = ui.categories->GetSingleSelection();
    if (row >= 0 && size_t(row) < ui.categoryRows.size())
        return kAssnCategories[size_t(ui.categoryRows[size_t(row)])].kind;
    return m_slots[size_t(slot)].assignment.assnClass;
}

// Rebuilds the categories and then the items. The current category stays selected if it is still
// offered; otherwise the first one takes over.
void CDlgKeyAssnSelect::FillCategoryList(int slot)
{
    SlotUi& ui = m_ui[size_t(slot)];
    Slot& s = m_slots[size_t(slot)];
    CategoryOffer offer;
    offer.mode = m_mode;
    offer.slot = slot;
    offer.replaceShown = m_replaceShown;
    offer.matrix = s.assignment.intercom;
    offer.phoneSupport = CurrentPreferences().advanced.EnablePhoneSupport;
    for (int port = 1; port <= CIntercom::Current().numPorts && !offer.anyPhone; ++port)
        offer.anyPhone = m_doc.IsPortPhone(port) != 0;

    // Clearing and adding rows can change the selection. The flag makes the selection handlers
    // return until rows and lookup vectors match again.
    m_filling = true;
    ui.categories->DeleteAllRows();
    ui.categoryRows.clear();
    for (int row = 0; row < kAssnCategoryCount; ++row) {
        if (!IsCategoryOffered(row, offer, m_doc))
            continue;
        ui.categories->AddRow(AssnSelectString(kAssnCategories[size_t(row)].nameId));
        // Maps a list row back to the category table. If table rows 0, 2 and 5 are offered, list
        // row 1 stands for table row 2.
        ui.categoryRows.push_back(row);
    }
    ui.categories->AutoSizeColumns();
    // An empty search assignment is shown as the "any" category; HandedBack turns it into an empty
    // one again for the receiver.
    if (m_mode == AssnSelectMode::SearchReplace && s.assignment.IsEmpty())
        s.assignment.assnClass = uint16_t(kAnyAssignmentKind);
    int selected = -1;
    for (size_t i = 0; i < ui.categoryRows.size() && selected < 0; ++i)
        if (kAssnCategories[size_t(ui.categoryRows[i])].kind == s.assignment.assnClass)
            selected = int(i);
    m_filling = false;
    if (selected >= 0) {
        {
            // The category has not changed, so its handler is kept quiet and the items are filled
            // directly. The slot's number is thus not replaced by the last number of the category.
            const QSignalBlocker quiet(ui.categories->selectionModel());
            ui.categories->SelectOnly(selected);
        }
        FillItemList(slot);
    } else if (!ui.categoryRows.empty()) {
        ui.categories->SelectOnly(0); // taken as a category change
        if (ui.categories->GetSingleSelection() != 0)
            OnCategorySelected(slot);
    } else {
        FillItemList(slot);
    }
}

// Switches the slot to the selected category and brings back the number last used there, then
// lists its items.
void CDlgKeyAssnSelect::OnCategorySelected(int slot)
{
    if (m_filling)
        return;
    SlotUi& ui = m_ui[size_t(slot)];
    Slot& s = m_slots[size_t(slot)];
    const int row = ui.categories->GetSingleSelection();
    if (row < 0 || size_t(row) >= ui.categoryRows.size())
        return;
    const int category = ui.categoryRows[size_t(row)];
    const int kind = kAssnCategories[size_t(category)].kind;
    // Selecting the same category again normally keeps the number. The phone category goes through
    // here each time, whatever class is stored, so that its own last number is applied.
    if (kind != s.assignment.assnClass || kind == kPhoneKind) {
        s.assignment.assnClass = uint16_t(kind == kAnyAssignmentKind ? kind : AssignableClassOf(kind));
        s.assignment.number = uint16_t(s.lastNumbers[size_t(category)]);
    }
    FillItemList(slot);
}

// Gives the alpha as shown in the list and typed into the edit field, so both compare the same
// text.
std::string CDlgKeyAssnSelect::ItemText(int slot, int kind, int number) const
{
    const CIntercom& icom = CIntercom::Current();
    const int matrix = m_slots[size_t(slot)].assignment.intercom;
    const int alphaKind = AssignableClassOf(kind);
    // Variant 1 is asked for only when the item is a port on intercom 0 and the key is not a talk
    // key.
    const int variant = alphaKind == ItemKind::Port && matrix == 0 && !m_talk ? 1 : 0;
    CSystemAlpha alpha;
    m_doc.GetItemAlpha(matrix, number, alphaKind, variant, alpha);
    // In panel modes, an intercom without the multiple-size capability gets the four-character
    // form when its alpha size is not 4. With a size of 8 the call is GetText(4, 1) instead of
    // GetText(m_alphaLength, 0).
    const bool panelMode = m_mode >= AssnSelectMode::PanelPorts;
    // Alphas come from the intercom and files: a control character would
    // split the row's cells or read as a cell mark.
    if (panelMode && !icom.HasCapability(kCapMultipleAlphaSizes) && icom.GetAlphaSize() != 4)
        return DisplayCodePageText(alpha.GetText(4, 1));
    return DisplayCodePageText(alpha.GetText(m_alphaLength, 0));
}

// The "any" kind names no item, so there is nothing the rights could restrict.
bool CDlgKeyAssnSelect::IsRestricted(const KeyAssn& assn) const
{
    if (assn.assnClass == kAnyAssignmentKind)
        return false;
    return CurrentRights().IsAssignmentRestricted(assn, false);
}

// Builds a two-column row with a tab between the cells: port 7 becomes "007", a tab and its alpha.
// Three digits are a minimum width, so 1234 is printed in full.
std::string CDlgKeyAssnSelect::ItemRowText(const KeyAssn& assn, const std::string& alpha) const
{
    char number[16];
    std::snprintf(number, sizeof number, "%03u", unsigned(assn.number));
    std::string row;
    // The list draws a row that begins with the mark as restricted.
    if (IsRestricted(assn))
        row += kRestrictedMark;
    return row + number + '\t' + alpha;
}

void CDlgKeyAssnSelect::FillItemList(int slot)
{
    SlotUi& ui = m_ui[size_t(slot)];
    Slot& s = m_slots[size_t(slot)];
    const int kind = SlotKind(slot);
    const bool any = kind == kAnyAssignmentKind;
    ui.items->setEnabled(!any);
    ui.alpha->setEnabled(!any);
    const bool suppress = CurrentAlphaPreferences().SuppressDefaultAlphas;
    // A second pass without suppression runs only if the first came out empty because of hidden
    // default alphas. The user then sees the defaults rather than a blank list.
    if (!FillItems(slot, suppress) && suppress)
        FillItems(slot, false);
    if (any) {
        s.settingText = true;
        ui.alpha->clear();
        s.settingText = false;
        // "Any" is a complete choice without an item, so the slot counts as valid although both
        // the list and the edit field are disabled.
        s.valid = true;
    } else if (ui.itemNumbers.empty()) {
        s.valid = false;
    } else {
        // Falls back to the first row if the stored number is not listed. With items 2, 5 and 9,
        // number 5 selects row 1, while number 4 selects row 0 and SelectItemRow then changes the
        // assignment to 2.
        int row = 0;
        for (size_t i = 0; i < ui.itemNumbers.size(); ++i)
            if (ui.itemNumbers[i] == s.assignment.number)
                row = int(i);
        SelectItemRow(slot, row);
    }
    UpdateButtons();
}

// Fills the list and its two parallel vectors, which must stay in step row by row. Returns false
// only if nothing is listed and at least one item was hidden for its default alpha.
bool CDlgKeyAssnSelect::FillItems(int slot, bool suppressDefaults)
{
    SlotUi& ui = m_ui[size_t(slot)];
    const Slot& s = m_slots[size_t(slot)];
    const int kind = SlotKind(slot);
    const int matrix = s.assignment.intercom;
    m_filling = true;
    ui.items->DeleteAllRows();
    ui.itemNumbers.clear();
    ui.itemAlphas.clear();
    // There is nothing to list for "any", nor a replacement to offer while the search half is on
    // "any". Returning true prevents a pointless second pass.
    if (kind == kAnyAssignmentKind || (slot == 1 && SlotKind(0) == kAnyAssignmentKind)) {
        m_filling = false;
        return true;
    }
    const CIntercom& icom = CIntercom::Current();
    const int alphaKind = AssignableClassOf(kind);
    const CMatrix* trunk = matrix != 0 ? m_doc.GetMatrix(matrix) : nullptr;
    SpecialFunctionOffer sf;
    sf.mode = m_mode;
    sf.slot = slot;
    // The special functions offered for replacement depend on the searched item, which is why
    // OnItemSelected refills slot 1 when slot 0 changes.
    sf.slot0 = HandedBack(0);
    sf.talk = m_talk;
    sf.level = m_level;
    sf.key = m_key;
    sf.cap44 = icom.HasCapability(kCapListenOnlyFunction);
    sf.cap78 = icom.HasCapability(kCapPanelPartyLines);
    // A level 1 key needs to know whether level 0 of the same key holds a port. Without a port set
    // through SetKey, the lookup is left out.
    if (m_level == 1 && m_port > 0)
        sf.levelZeroTalkIsPort = m_doc.GetPortKeyAssn(m_port, 1, m_setupPage, m_key, 0).assnClass == ItemKind::Port;
    bool suppressed = false;
    ui.items->BeginUpdate();
    const int count = m_doc.GetItemCount(alphaKind, matrix);
    for (int n = 1; n <= count; ++n) {
        if (kind == ItemKind::SpecialFunction && !IsSpecialFunctionOffered(n, sf))
            continue;
        if (kind == kPhoneKind && !m_doc.IsPortPhone(n))
            continue;
        // On another intercom only items with an alpha in its matrix are listed. If GetMatrix gave
        // no matrix, the list stays empty.
        if (matrix != 0 && (!trunk || !trunk->GetAlpha(alphaKind, n)))
            continue;
        // Suppression applies to intercom 0 alone. An item whose alpha equals the generated
        // default is skipped but noted, so the caller can tell "all hidden" from "none exist".
        if (suppressDefaults && matrix == 0 && IsAlphaKind(alphaKind)) {
            CSystemAlpha alpha, deflt;
            m_doc.GetItemAlpha(0, n, alphaKind, 0, alpha);
            m_doc.MakeDefaultAlpha(0, alphaKind, 0, n, deflt);
            if (alpha.IsEqual(deflt)) {
                suppressed = true;
                continue;
            }
        }
        const std::string alpha = ItemText(slot, kind, n);
        ui.items->AddRow(ItemRowText(KeyAssn{uint16_t(alphaKind), uint16_t(n), uint8_t(matrix)}, alpha));
        ui.itemNumbers.push_back(n);
        ui.itemAlphas.push_back(alpha);
    }
    ui.items->EndUpdate();
    ui.items->AutoSizeColumns();
    m_filling = false;
    return !ui.itemNumbers.empty() || !suppressed;
}

// Blocks the signal and calls the handler directly, so the slot is updated exactly once even if
// the row was selected already.
void CDlgKeyAssnSelect::SelectItemRow(int slot, int row)
{
    SlotUi& ui = m_ui[size_t(slot)];
    {
        const QSignalBlocker quiet(ui.items->selectionModel());
        ui.items->SelectOnly(row);
    }
    ui.items->scrollTo(ui.items->model()->index(row, 0));
    OnItemSelected(slot);
}

void CDlgKeyAssnSelect::OnItemSelected(int slot)
{
    if (m_filling)
        return;
    SlotUi& ui = m_ui[size_t(slot)];
    Slot& s = m_slots[size_t(slot)];
    // Only the first selected row drives the slot and the edit field, also when several members
    // are selected.
    const std::vector<int> rows = ui.items->GetSelectedItems(1);
    if (rows.empty() || size_t(rows.front()) >= ui.itemNumbers.size())
        return;
    const size_t row = size_t(rows.front());
    s.assignment.number = uint16_t(ui.itemNumbers[row]);
    const int category = CategoryOf(SlotKind(slot));
    if (category >= 0)
        s.lastNumbers[size_t(category)] = ui.itemNumbers[row];
    s.settingText = true;
    ui.alpha->setText(QString::fromStdString(ui.itemAlphas[row]));
    s.settingText = false;
    s.valid = true;
    UpdateButtons();
    // What the replace half offers depends on what is searched: only the
    // empty key replaces the AC or DIM function, and any other search gets
    // the whole offer back.
    if (slot == 0 && m_replaceShown && SlotKind(1) == ItemKind::SpecialFunction)
        FillItemList(1);
}

// Remembers whether the latest key pressed in an alpha field was Backspace. The event is passed
// on, so the field still handles the key itself.
bool CDlgKeyAssnSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        for (SlotUi& ui : m_ui)
            if (watched == ui.alpha)
                ui.backspace = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace;
    return CZunDialog::eventFilter(watched, event);
}

// Type-ahead: finds the item matching the typed text, selects it and completes the text. Without a
// match the slot becomes invalid, which disables the buttons that depend on it.
void CDlgKeyAssnSelect::OnAlphaEdited(int slot)
{
    SlotUi& ui = m_ui[size_t(slot)];
    Slot& s = m_slots[size_t(slot)];
    if (s.settingText)
        return;
    // Completing after Backspace would put the deleted characters straight back. The shortened
    // text stays as it is, and the slot is invalid until more is typed or a row is selected.
    if (ui.backspace) {
        s.valid = false;
        UpdateButtons();
        return;
    }
    const std::string typed = ui.alpha->text().toStdString();
    const int kind = SlotKind(slot);
    int row = FindTypeAheadRow(ui.itemAlphas, typed);
    if (row < 0 && s.assignment.intercom == 0 && CurrentAlphaPreferences().SuppressDefaultAlphas &&
        kind != kAnyAssignmentKind) {
        // An item hidden for its default alpha is found by that alpha.
        const int alphaKind = AssignableClassOf(kind);
        const int count = m_doc.GetItemCount(alphaKind, 0);
        for (int n = 1; n <= count && row < 0; ++n) {
            CSystemAlpha deflt;
            m_doc.MakeDefaultAlpha(0, alphaKind, 0, n, deflt);
            std::string text = DisplayCodePageText(deflt.GetText(m_alphaLength, 0));
            // Trailing blanks would make the length comparison below fail for a short alpha.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            // The list has one element, so a match is row 0. Equal length is required as well: a
            // hidden item appears only once its whole default alpha is typed, so three characters
            // of a four-character alpha are not enough.
            if (FindTypeAheadRow({text}, typed) != 0 || text.size() != typed.size())
                continue;
            // The item is appended at the end, out of number order, so the rows already there keep
            // their positions in the vectors.
            ui.items->AddRow(ItemRowText(KeyAssn{uint16_t(alphaKind), uint16_t(n), 0}, text));
            ui.itemNumbers.push_back(n);
            ui.itemAlphas.push_back(text);
            row = int(ui.itemNumbers.size()) - 1;
        }
    }
    if (row < 0) {
        s.valid = false;
        UpdateButtons();
        return;
    }
    // Must be read before OnItemSelected, whose setText moves the cursor to the end.
    const int cursor = ui.alpha->cursorPosition();
    {
        const QSignalBlocker quiet(ui.items->selectionModel());
        ui.items->SelectOnly(row);
    }
    ui.items->scrollTo(ui.items->model()->index(row, 0));
    OnItemSelected(slot);
    // The part not typed stays selected, so typing goes on over it.
    const int whole = int(ui.alpha->text().size());
    // The negative length selects backwards and leaves the cursor after the typed part. If "CA" is
    // completed to "CAM1", this is setSelection(4, -2): "M1" is selected and the cursor stays at
    // 2.
    if (whole > cursor)
        ui.alpha->setSelection(whole, cursor - whole);
    else
        ui.alpha->setCursorPosition(cursor);
}

// Converts a slot to the form given to the outside: "any" becomes the empty assignment, and other
// kinds become their assignable class.
KeyAssn CDlgKeyAssnSelect::HandedBack(int slot) const
{
    KeyAssn assn = m_slots[size_t(slot)].assignment;
    if (assn.assnClass == kAnyAssignmentKind)
        return KeyAssn::Empty();
    assn.assnClass = uint16_t(AssignableClassOf(assn.assnClass));
    return assn;
}

void CDlgKeyAssnSelect::UpdateButtons()
{
    const bool search = m_mode == AssnSelectMode::SearchReplace;
    // A restricted item may be searched for, but not assigned to a key or added as a member.
    m_ok->setEnabled(m_slots[0].valid && (search || !IsRestricted(HandedBack(0))));
    // Replacing needs a valid item in both halves, a definite search item and a replacement the
    // user's rights allow. A restricted search item does not block it.
    const bool replace = m_replaceShown && m_slots[0].valid && m_slots[1].valid &&
                         m_slots[0].assignment.assnClass != kAnyAssignmentKind && !IsRestricted(HandedBack(1));
    m_selectiveReplace->setEnabled(replace);
    m_replaceAll->setEnabled(replace);
}

void CDlgKeyAssnSelect::DoLayout()
{
    const bool search = m_mode == AssnSelectMode::SearchReplace;
    if (search) {
        setWindowTitle(Str(AssnSelStr::SearchTitle));
        m_ok->setText(Str(AssnSelStr::SearchButton));
        m_ui[0].label->setText(Str(AssnSelStr::SearchFor));
        m_ui[1].label->setText(Str(AssnSelStr::ReplaceWith));
        m_more->setText(Str(m_replaceShown ? AssnSelStr::Less : AssnSelStr::More));
        // The replace half can be opened only with the right held, and then only in file mode or
        // on an intercom with the search and replace capability.
        const bool allowed = CurrentRights().IsRightHeld("App.Search.And.Replace") &&
                             (CurrentListViewFrame().AppMode() == kAppModeFile ||
                              CIntercom::Current().HasCapability(kCapSearchAndReplace));
        m_more->setVisible(allowed);
        m_more->setEnabled(allowed);
    } else {
        setWindowTitle(Str(AssnSelStr::SelectTitle));
        m_ok->setText(Str(m_mode == AssnSelectMode::AddMembers ? AssnSelStr::AddButton : AssnSelStr::SelectButton));
        m_ui[0].label->setText(Str(AssnSelStr::SelectLabel));
        m_ui[1].label->clear();
        m_more->hide();
        m_more->setEnabled(false);
    }
    const bool shown = search && m_replaceShown;
    m_ui[1].panel->setVisible(shown);
    // The second combo box follows its panel, but stays hidden where OnInitDialog decided against
    // intercom choosers.
    m_ui[1].matrix->setVisible(shown && m_ui[1].usesMatrix);
    for (QPushButton* button : {m_selectiveReplace, m_replaceAll})
        button->setVisible(shown);
    UpdateButtons();
    adjustSize();
}

std::vector<std::string> CDlgKeyAssnSelect::CategoryNames(int slot) const
{
    std::vector<std::string> names;
    for (int row : m_ui[size_t(slot)].categoryRows)
        names.push_back(AssnSelectString(kAssnCategories[size_t(row)].nameId));
    return names;
}

std::vector<int> CDlgKeyAssnSelect::ItemNumbers(int slot) const { return m_ui[size_t(slot)].itemNumbers; }

// The selection signal is left active, so OnCategorySelected runs as it does for a user's choice.
// Returns false and changes nothing if the kind is not on offer.
bool CDlgKeyAssnSelect::SelectCategory(int slot, int kind)
{
    const SlotUi& ui = m_ui[size_t(slot)];
    for (size_t i = 0; i < ui.categoryRows.size(); ++i)
        if (kAssnCategories[size_t(ui.categoryRows[i])].kind == kind) {
            ui.categories->SelectOnly(int(i));
            return true;
        }
    return false;
}

// Ends the dialog in the way the mode asks for. The check at the top is needed because row
// activation arrives here without passing through the button.
void CDlgKeyAssnSelect::accept()
{
    if (!m_slots[0].valid || !m_ok->isEnabled())
        return;
    if (m_mode == AssnSelectMode::AddMembers) {
        const SlotUi& ui = m_ui[0];
        bool first = true;
        for (int row : ui.items->GetSelectedItems(int(ui.itemNumbers.size()))) {
            if (row < 0 || size_t(row) >= ui.itemNumbers.size())
                continue;
            // Written into the slot so that HandedBack can convert it. After the loop the slot
            // holds the last number sent, which SaveState then remembers.
            m_slots[0].assignment.number = uint16_t(ui.itemNumbers[size_t(row)]);
            KeyAssn assn = HandedBack(0);
            // The third argument is 1 for the first row of a batch and 0 after it. The receiver
            // gets the address of a local variable, so it must copy the assignment to keep it.
            const intptr_t answer =
                m_callerView ? SendToWidget(m_callerView, kMsgAddAssignment, first ? 1 : 0,
                                            reinterpret_cast<intptr_t>(&assn))
                             : 0;
            first = false;
            // An answer of 0, or no caller view at all, stops the batch and closes the dialog.
            // Otherwise it stays open so that more members can be added.
            if (answer == 0) {
                done(AnswerOk);
                return;
            }
        }
        return;
    }
    // The item goes to the search window, and the dialog closes as cancelled so that a caller
    // waiting for AnswerOk does not take it as a chosen assignment.
    if (m_mode == AssnSelectMode::SearchReplace) {
        if (m_searchWindow)
            m_searchWindow->SetSearchItem(HandedBack(0));
        done(AnswerCancel);
        return;
    }
    done(AnswerOk);
}

void CDlgKeyAssnSelect::OnMore()
{
    m_replaceShown = !m_replaceShown;
    // The first half is refilled as well, because its offer depends on m_replaceShown. It must
    // come before the second half, whose items depend on what the first half holds.
    FillCategoryList(0);
    if (m_replaceShown)
        FillCategoryList(1);
    DoLayout();
}

// Hands the pair to the search window, search item first, and closes with the cancel result
// because no assignment was chosen for a key.
void CDlgKeyAssnSelect::OnSelectiveReplace()
{
    if (!m_selectiveReplace->isEnabled())
        return;
    if (m_searchWindow)
        m_searchWindow->SetReplaceItems(HandedBack(0), HandedBack(1));
    done(AnswerCancel);
}

// Sets the criteria for all ports and closes with a result of its own; no key is changed in this
// method.
void CDlgKeyAssnSelect::OnReplaceAll()
{
    if (!m_replaceAll->isEnabled())
        return;
    if (m_search) {
        const int ports = CIntercom::Current().numPorts;
        CBitArray all(ports);
        all.SetAll(true);
        // The replacement comes first here and the search item second, the reverse of
        // SetReplaceItems. Both have the same type, so the compiler would not notice a swap.
        m_search->SetReplaceCriteria(HandedBack(1), HandedBack(0), all);
    }
    done(kResultReplaceAll);
}
