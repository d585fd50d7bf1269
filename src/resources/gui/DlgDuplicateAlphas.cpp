/*
 * Shows lists of items with duplicate alphas and searches a whole setup for them. The list dialog
 * has two uses: as a warning before an alpha is stored, with the new alpha in a one-row list on
 * top, and as an editable result list whose entries open the alpha dialog. The search runs in the
 * progress dialog's own thread and handles pending events at each comparison, so a cancel request
 * is a flag that the loop picks up. Its hits are collected as one entry per item, found by a key
 * that packs number and kind, and the same key tells the list dialog what to edit.
 */
#include "resources/gui/DlgDuplicateAlphas.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "icom/Intercom.h"
#include "icom/SystemAlpha.h"
#include "model/MEROeditDoc.h"
#include "platform/BitArray.h"
#include "platform/TextFormat.h"
#include "resources/ResourceStrings.h"
#include "resources/gui/DlgAlphaDescEdit.h"
#include "ui/AppState.h"
#include "ui/ListModelCore.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

// These serve both as control ids and as dialog results. RunCheck returns 1 when it finds no
// duplicates, 2 when cancelled and 6 after the duplicates were listed.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
// The order matters: RunCheck compares a kind with itself and the kinds after it in this array, so
// a pair of kinds is visited from one side only.
constexpr int kAlphaKinds[] = {0, 1, 2, 3, 4, 5, 6, 9, 13, 14};
constexpr int kStrProgress = 4609;
constexpr int kStrFoundTitle = 4858;
constexpr const char* kFoundMessage =
    "The following duplicate alphas have been found.\n\nSelect an entry and press ENTER, or double click\nit to edit "
    "the alphas for the selected entry.\n\nPress F1 for Help.";

// Kind 0 is checked in three variants, the other kinds in one. Both the step count and the loops
// of RunCheck rely on this.
int VariantsOf(int kind) { return kind == 0 ? 3 : 1; }

QString Text(int id) { return QString::fromStdString(ResourceText(id)); }

// The list of the alpha being checked holds one row: its height is its
// headings, that row and the horizontal scroll bar its alpha columns may
// need, at the font the box is shown in.
void FitOneRowList(CZunListCtrl& list)
{
    list.setFixedHeight(2 * list.frameWidth() + list.horizontalHeader()->sizeHint().height() +
                        list.verticalHeader()->defaultSectionSize() + list.horizontalScrollBar()->sizeHint().height());
}

} // namespace

// ---------------------------------------------------------------- "Duplicate Alphas"

CDlgWarnDuplicateAlpha::CDlgWarnDuplicateAlpha(CMEROeditDoc* doc, QWidget* parent)
    : CZunDialog(kTemplate, parent), m_doc(doc), m_display(AlphaDisplay::Current())
{
    setWindowTitle(tr("Duplicate Alphas"));
    auto* layout = new QVBoxLayout(this);
    // Default text, used when the caller leaves message empty. OnInitDialog replaces it otherwise.
    m_message = new QLabel(QString::fromStdString(std::string(kTextDuplicateAlphaMessage) + "\n\n" + kTextPressF1), this);
    m_message->setTextFormat(Qt::PlainText);
    SetControlId(m_message, 1986);
    layout->addWidget(m_message);
    m_newList = new CZunListCtrl(this);
    m_newList->SetControlId(1679);
    layout->addWidget(m_newList);
    m_list = new CZunListCtrl(this);
    m_list->SetControlId(1678);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(tr("&Save Alpha"), this);
    m_cancel = new QPushButton(tr("&Cancel"), this);
    SetControlId(m_save, kIdOk);
    SetControlId(m_cancel, kIdCancel);
    m_save->setDefault(true);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, [this] { done(kIdOk); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
    // Queued, so the edit dialog opens from the event loop after the list has finished handling
    // the activation, and not inside the list's own event handler.
    connect(m_list, &CZunListCtrl::rowActivated, this, &CDlgWarnDuplicateAlpha::OnEditEntry, Qt::QueuedConnection);
    resize(720, 360);
}

// Builds the columns from the alpha display options. The two lists get the same columns and differ
// only in the flags of the first one, so their lines read alike. With every option off there are 4
// columns: two fixed, one alpha and the closing one. With input alphas, all sizes, aliases and all
// alias sizes on but no lookup names there are 2 + 6 + 3 = 11.
void CDlgWarnDuplicateAlpha::SetColumns(CZunListCtrl& list, bool first)
{
    struct Column {
        int titleId;
        uint32_t flags;
    };
    std::vector<Column> columns = {{4292, first ? 130u : 2u}, {4293, 1026u}};
    constexpr uint32_t kAlphaFlags = 10;
    if (m_display.inputAlphas && m_display.allSizes) {
        for (int id : {5114, 5115, 5116, 5110, 5111, 5112})
            columns.push_back({id, kAlphaFlags});
    } else if (m_display.inputAlphas) {
        columns.insert(columns.end(), {{4618, kAlphaFlags}, {4617, kAlphaFlags}});
    } else if (m_display.allSizes) {
        for (int id : {5104, 5105, 5106})
            columns.push_back({id, kAlphaFlags});
    } else {
        columns.push_back({4422, kAlphaFlags});
    }
    if (m_display.lookupNames)
        columns.push_back({4619, kAlphaFlags});
    if (m_display.aliases && m_display.allAliasSizes) {
        for (int id : {4294, 4295, 4296})
            columns.push_back({id, kAlphaFlags});
    } else if (m_display.aliases) {
        columns.push_back({5108, kAlphaFlags});
    }
    // Depends on the alias size option alone, so this column also appears when aliases are
    // switched off.
    if (!m_display.allAliasSizes)
        columns.push_back({4423, ColumnFlag::Left});
    list.SetColumnCount(int(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        list.SetColumnFormat(int(i), columns[i].flags, 0, Text(columns[i].titleId));
}

// Reads the fields the caller has filled in, so title, message, entries and the other settings
// must be set before DoModal. Columns are set up first, then rows, then the stored layouts are
// applied to the finished columns.
void CDlgWarnDuplicateAlpha::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    SetColumns(*m_list, true);
    SetColumns(*m_newList, false);
    // Growing the vector keeps marks already set and gives new entries false, so the loop below
    // can index it by entry.
    editedEntries.resize(entries.size(), false);
    m_list->DeleteAllRows();
    for (size_t i = 0; i < entries.size(); ++i) {
        // An edited entry starts with the pending marker, which is put in front of the line and
        // not stored in it.
        const std::string row = (editedEntries[i] ? std::string(1, char(ListMarker::Pending)) : std::string()) +
                                entries[i].line;
        m_list->InsertRow(row, int(i) + 1);
    }
    if (!title.empty())
        setWindowTitle(QString::fromStdString(title));
    if (!message.empty())
        m_message->setText(QString::fromStdString(message));
    m_newList->DeleteAllRows();
    // RunCheck has no new alpha to show and sets no such line, so the upper list disappears there.
    if (newEntryLine.empty()) {
        m_newList->setVisible(false);
        m_newList->setEnabled(false);
    } else {
        m_newList->InsertRow(newEntryLine, 1);
        FitOneRowList(*m_newList);
    }
    m_list->LoadDialogLayout(kListLayout);
    m_newList->LoadDialogLayout(kNewEntryLayout);
    // In the editable list there is nothing to save or refuse. One button is left, with its first
    // letter as the shortcut.
    if (entriesEditable) {
        m_cancel->setEnabled(false);
        m_cancel->setVisible(false);
        m_save->setText(QStringLiteral("&") + QString::fromStdString(ResourceText(4695)));
    }
    if (m_list->GetRowCount() > 0)
        m_list->SelectOnly(0);
}

void CDlgWarnDuplicateAlpha::OnEditEntry()
{
    // The warning shown by DuplicateAlphaWarningDialog has no document, so its entries cannot be
    // opened whatever entriesEditable says.
    if (IsViewOrServerState() || !entriesEditable || !m_doc)
        return;
    const int row = m_list->GetCurrentItem();
    if (row < 0)
        return;
    const size_t index = size_t(m_list->GetRowKey(row));
    if (index >= entries.size())
        return;
    // Takes apart the key AddEntry has built: the low 16 bits are the kind, the high 16 bits the
    // number. 0x00050002 gives kind 2, number 5.
    const uint32_t key = entries[index].key;
    const int kind = int(key & 0xFFFF);
    const int number = int(key >> 16);
    // No owner view is passed, so there are no view rows to walk from this dialog.
    CDlgAlphaDescEdit dialog(*m_doc, nullptr, this);
    dialog.SetItem(kind, number);
    dialog.DoModal();
    // Asks whether something was stored and ignores how the dialog was closed, since it may have
    // stored before it was cancelled.
    if (!dialog.HasStored())
        return;
    editedEntries.resize(entries.size(), false);
    editedEntries[index] = true;
    // The alpha may have changed, so the line is built anew. It is formatted with flags 0 here,
    // while AddEntry passes the duplicate flags of the entry. The number comes before the kind in
    // this call, unlike in AddEntry.
    m_doc->FormatItemLine(number, kind, entries[index].line, 0);
    m_list->SetRowTextByKey(int(index) + 1, std::string(1, char(ListMarker::Pending)) + entries[index].line);
    m_list->SelectOnly(m_list->FindRowByKey(int(index)));
}

void CDlgWarnDuplicateAlpha::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With the focus in the list, Enter edits the entry. Passed on to the dialog, it would press
    // the default button and close the list.
    if (enter && entriesEditable && m_list->hasFocus()) {
        OnEditEntry();
        event->accept();
        return;
    }
    CZunDialog::keyPressEvent(event);
}

// The buttons end the dialog through here too, so column layouts are saved whichever of them is
// used.
void CDlgWarnDuplicateAlpha::done(int result)
{
    m_list->SaveDialogLayout(kListLayout);
    m_newList->SaveDialogLayout(kNewEntryLayout);
    CZunDialog::done(result);
}

// Shows the warning for one new alpha and returns the dialog's result, 1 for Save Alpha or 2 for
// Cancel. The caller stores or drops the alpha accordingly, as nothing is stored here.
int DuplicateAlphaWarningDialog::Show(const std::string& firstLine, const std::vector<DuplicateAlphaEntry>& entries,
                                      const std::string& message)
{
    // The warning belongs to the dialog that stores the alpha, so the window
    // system keeps it above that dialog and a help window asked for from it
    // above both.
    QWidget* owner = QApplication::activeModalWidget();
    CDlgWarnDuplicateAlpha dialog(nullptr, owner ? owner : QApplication::activeWindow());
    dialog.newEntryLine = firstLine;
    dialog.entries = entries;
    dialog.message = message;
    return dialog.DoModal();
}

// ---------------------------------------------------------------- the whole-setup check

CDlgDuplicateAlphaCheck::CDlgDuplicateAlphaCheck(CMEROeditDoc& doc, QWidget* parent)
    : CZunDialog(kTemplate, parent), m_doc(doc)
{
    setWindowTitle(tr("Checking for duplicate alphas..."));
    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    SetControlId(m_message, 2816);
    layout->addWidget(m_message);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    SetControlId(cancel, kIdCancel);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Leads to the override of reject below, which asks the running check to stop and leaves the
    // dialog open for the moment.
    connect(cancel, &QPushButton::clicked, this, &CDlgDuplicateAlphaCheck::reject);
}

void CDlgDuplicateAlphaCheck::OnInitDialog()
{
    CZunDialog::OnInitDialog();
    m_bar->setValue(0);
    // The check starts once the dialog shows, so its progress can be seen.
    QTimer::singleShot(0, this, [this] {
        // RunCheck processes events while it works, so the flag keeps a second run from starting
        // inside the first. Its result closes the dialog.
        if (!m_running)
            done(RunCheck());
    });
}

// Does not close the dialog, because RunCheck may be on the call stack and still use it. The loop
// sees the flag at its next step and returns, and the done call in OnInitDialog then closes the
// dialog.
void CDlgDuplicateAlphaCheck::reject() { m_cancelRequested = true; }

intptr_t CDlgDuplicateAlphaCheck::OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != kMsgProgress)
        return CZunDialog::OnPrivateMessage(msg, wParam, lParam);
    // The message has two forms. A wParam of -1 updates the text with the number of entries in
    // lParam. Otherwise wParam is the step and lParam the total.
    if (intptr_t(wParam) == -1) {
        m_message->setText(QString::fromStdString(FormatText(ResourceText(kStrProgress), {std::to_string(lParam)})));
    } else if (lParam > 0) {
        m_bar->setRange(0, int(lParam));
        // The bar runs half a percent ahead but not past its end: step 10 of 1000 shows 10 + 5 =
        // 15, and step 998 shows 1000. A total of 0 is left out above, since it gives no range.
        m_bar->setValue(int(std::min<intptr_t>(intptr_t(wParam) + lParam / 200, lParam)));
    }
    return 0;
}

// Adds an item to the result or merges further flags into its entry, so an item found in several
// comparisons is listed once.
void CDlgDuplicateAlphaCheck::AddEntry(int kind, int number, uint16_t flags)
{
    // Number in the high 16 bits, kind in the low 16: kind 2, number 5 becomes 0x00050002.
    // OnEditEntry relies on this layout.
    const uint32_t key = (uint32_t(number) << 16) | uint32_t(kind);
    auto it = m_entryOfKey.find(key);
    if (it == m_entryOfKey.end()) {
        DuplicateAlphaEntry entry;
        entry.key = key;
        entry.flags = flags;
        m_doc.FormatItemLine(number, kind, entry.line, entry.flags);
        // The map holds positions, which stay valid when the vector grows, where pointers would
        // not. The size before the push is the position the new entry gets.
        m_entryOfKey.emplace(key, m_entries.size());
        m_entries.push_back(std::move(entry));
        OnPrivateMessage(kMsgProgress, uintptr_t(-1), intptr_t(m_entries.size()));
        return;
    }
    DuplicateAlphaEntry& entry = m_entries[it->second];
    entry.flags |= flags;
    // The line depends on the flags, so it is formatted again after they are merged.
    m_doc.FormatItemLine(number, kind, entry.line, entry.flags);
}

// Compares the alphas of every kind in kAlphaKinds with their own and the later kinds, in two
// passes: the first counts the steps for the progress bar, the second searches. The loop bounds of
// both must stay in line, or the bar no longer fits the work.
int CDlgDuplicateAlphaCheck::RunCheck()
{
    m_running = true;
    m_cancelRequested = false;
    m_entries.clear();
    m_entryOfKey.clear();
    const CIntercom& icom = CIntercom::Current();
    // The work: every (source text, target kind, target variant) step.
    m_total = 0;
    const size_t kinds = std::size(kAlphaKinds);
    for (size_t k = 0; k < kinds; ++k) {
        const int kind = kAlphaKinds[k];
        for (int variant = 0; variant < VariantsOf(kind); ++variant) {
            int perSource = 0;
            // Steps for one item. Kind 0 comes first, with 3 variants and 9 kinds behind it, so
            // its variants need 3 + 9 = 12, 2 + 9 = 11 and 1 + 9 = 10 steps. The last kind needs
            // 1.
            for (size_t m = k; m < kinds; ++m)
                perSource += m == k ? VariantsOf(kind) - variant : VariantsOf(kAlphaKinds[m]);
            // Counts every possible number. The search skips numbers without an alpha object and
            // their steps, so the total is an upper limit.
            m_total += perSource * icom.GetMaxCount(kind);
        }
    }
    OnPrivateMessage(kMsgProgress, uintptr_t(-1), 0);

    int step = 0;
    for (size_t k = 0; k < kinds; ++k) {
        const int kind = kAlphaKinds[k];
        const int count = icom.GetMaxCount(kind);
        for (int variant = 0; variant < VariantsOf(kind); ++variant) {
            for (int number = 1; number <= count; ++number) {
                const CSystemAlpha* source = m_doc.FindAlphaObject(kind, number, 0, variant);
                if (!source)
                    continue;
                for (size_t m = k; m < kinds; ++m) {
                    const int target = kAlphaKinds[m];
                    // Within the source's own kind, earlier variants have already been compared
                    // from their side.
                    for (int tv = m == k ? variant : 0; tv < VariantsOf(target); ++tv) {
                        ++step;
                        if (m_stepHook)
                            m_stepHook(step, m_total);
                        // Lets the window repaint and a click on Cancel arrive. Without it the
                        // cancel flag could not change during the loop.
                        QApplication::processEvents();
                        if (m_cancelRequested) {
                            m_running = false;
                            return kIdCancel;
                        }
                        OnPrivateMessage(kMsgProgress, uintptr_t(step), m_total);
                        // Within the same kind and variant the search starts at the source's
                        // number, as lower numbers had their turn as source. For any other target
                        // no pair has been visited yet, so it starts at 1.
                        const int start = (m == k && tv == variant) ? number : 1;
                        uint16_t accumulated = 0;
                        CBitArray found(icom.GetMaxCount(target));
                        std::vector<uint16_t> flags;
                        if (!m_doc.FindDuplicateAlphas(*source, kind, number, variant, accumulated, target, tv, &found,
                                                       &flags, start))
                            continue;
                        // A hit lists both sides: the source with the flags gathered over its
                        // matches, and each match with its own flags.
                        AddEntry(kind, number, accumulated);
                        // Bits count from 0 and item numbers from 1, so set bits 6 and 8 add items
                        // 7 and 9. A match without a flags element gets 0.
                        for (int bit = found.FindNextSet(0); bit >= 0; bit = found.FindNextSet(bit + 1))
                            AddEntry(target, bit + 1, size_t(bit) < flags.size() ? flags[size_t(bit)] : 0);
                    }
                }
            }
        }
    }
    m_running = false;
    if (m_entries.empty())
        return kIdOk;
    CDlgWarnDuplicateAlpha list(&m_doc, this);
    list.title = ResourceText(kStrFoundTitle);
    list.message = kFoundMessage;
    // The list works on a copy, so edits made there leave the entries collected here unchanged.
    list.entries = m_entries;
    list.entriesEditable = true;
    // A hook takes the place of the modal display and gets the fully prepared list.
    if (m_resultHook)
        m_resultHook(list);
    else
        list.DoModal();
    // How the list was closed does not matter. This result says that duplicates were found.
    return kIdYes;
}
