/*
 * Shows the entries of m_store in a combo that can refuse some of them and finds entries as the
 * user types. ComboEntryModel passes the store's changes on to Qt, while the draw methods read the
 * store directly. Keys reach TypeAheadKey from keyPressEvent or, through eventFilter, from the
 * open list. m_lastGood holds the choice to return to; OnActivated and SettleChoice fall back on
 * it when m_validate is set and an entry is not selectable.
 */
#include "ui/gui/ZunComboBoxEx.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>

#include "ui/AppState.h"
#include "ui/ControlRules.h"
#include "ui/gui/ControlOwner.h"
#include "ui/gui/ZunDialog.h"
#include "ui/gui/ZunEdit.h"

// The list's view of the entry store: rows are list positions; nothing but
// the store holds the texts.
class ComboEntryModel : public QAbstractListModel, public ComboEntryListener {
public:
    ComboEntryModel(CComboEntryStore& store, QObject* parent) : QAbstractListModel(parent), m_store(&store)
    {
        m_store->SetListener(this);
    }
    ~ComboEntryModel() override { Detach(); }
    // The combo goes before its children: the model lets go of the store.
    void Detach()
    {
        // Runs twice for a combo's model: from the combo's destructor and again from the model's
        // own. The second call finds no store and stops.
        if (!m_store)
            return;
        beginResetModel();
        m_store->SetListener(nullptr);
        m_store = nullptr;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return (parent.isValid() || !m_store) ? 0 : m_store->Count();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_store || !index.isValid() || index.row() >= m_store->Count())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QString::fromStdString(m_store->Text(index.row()));
        if (role == Qt::UserRole)
            return m_store->GetItemValue(index.row());
        return {};
    }

    // Qt has to hear of new rows before and after they appear, so the store must call BeforeInsert
    // ahead of its change and AfterInsert once Count() includes the entry.
    void BeforeInsert(int index) override { beginInsertRows({}, index, index); }
    void AfterInsert() override { endInsertRows(); }
    void BeforeReset() override { beginResetModel(); }
    void AfterReset() override { endResetModel(); }
    void EntriesChanged(int first, int last) override { emit dataChanged(this->index(first), this->index(last)); }

private:
    CComboEntryStore* m_store;
};

namespace {

// Shared by every CZunComboBoxEx; 0 or less means kTypeAheadMs is used.
int g_typeAheadMs = 0;

} // namespace

void CZunComboBoxEx::SetTypeAheadPeriod(int ms) { g_typeAheadMs = ms; }

CZunComboBoxEx::CZunComboBoxEx(QWidget* parent, int controlId)
    : CZunComboBase(parent, controlId), m_model(new ComboEntryModel(m_store, this))
{
    // No entry is chosen until the owner chooses one.
    setPlaceholderText(QStringLiteral(" "));
    setModel(m_model);
    // While the list is open its view gets the key events, so type-ahead needs this filter there.
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &CZunComboBoxEx::OnActivated);
    connect(&m_searchTimer, &CWndTimer::Timer, this, [this] { m_search.clear(); });
}

CZunComboBoxEx::~CZunComboBoxEx()
{
    m_searchTimer.StopTimer();
    m_model->Detach();
}

bool CZunComboBoxEx::SubclassDlgItem(int controlId, QWidget* heightReference, QWidget* parent)
{
    if (parent && parent != parentWidget())
        setParent(parent);
    SetControlId(this, controlId);
    // The reference's height is read before it is changed: its old height becomes the entry
    // height, then it is fixed at the combo's own hint.
    m_entryHeight = heightReference ? heightReference->height() : 0;
    if (heightReference)
        heightReference->setFixedHeight(sizeHint().height());
    SetExtendedUI(true);
    if (isEditable() && !m_edit) {
        m_edit = new CZunEdit(this, kEditControlId);
        m_edit->SetOwnerWindow(parent ? parent : ControlParent(this));
        setLineEdit(m_edit);
    }
    return true;
}

int CZunComboBoxEx::EntryHeight() const { return m_entryHeight > 0 ? m_entryHeight : fontMetrics().height(); }

int CZunComboBoxEx::AddItem(int value, const QString& text, int flags)
{
    return m_store.AddItem(value, text.toStdString(), flags);
}

int CZunComboBoxEx::InsertItem(int index, int value, const QString& text, int flags)
{
    return m_store.InsertItem(index, value, text.toStdString(), flags);
}

int CZunComboBoxEx::AddPendingItem(int value, const QString& text, int flags)
{
    return m_store.AddPendingItem(value, text.toStdString(), flags);
}

void CZunComboBoxEx::ResetContent()
{
    m_store.ResetContent();
    m_lastGood = -1;
}

void CZunComboBoxEx::SetCurSel(int index)
{
    // -1 does not clear the choice but brings back the last good one. After SetCurSel(3) and a
    // refused entry 5 shown by typing, SetCurSel(-1) shows 3; after ResetContent it leaves nothing
    // chosen.
    if (index == -1) {
        setCurrentIndex(m_lastGood);
        return;
    }
    m_lastGood = index;
    setCurrentIndex(index);
}

void CZunComboBoxEx::SetItemMark(int index, bool on)
{
    if (index >= 0)
        m_store.SetFlags(index, EntryFlag::Marked, on);
}

void CZunComboBoxEx::SetItemGrayed(int index, bool on)
{
    if (index >= 0)
        m_store.SetFlags(index, EntryFlag::Restricted, on);
}

bool CZunComboBoxEx::IsItemRestricted(int index) const
{
    if (index < 0)
        return false;
    // The lock covers the entries without touching their flags, so unlocking brings back the
    // restrictions set one by one.
    return m_lockedAll || (m_store.Flags(index) & EntryFlag::Restricted);
}

bool CZunComboBoxEx::IsItemUnavailable(int index) const
{
    return index >= 0 && (m_store.Flags(index) & EntryFlag::Unavailable);
}

void CZunComboBoxEx::SetLockedAll(bool on)
{
    m_lockedAll = on;
    update();
}

void CZunComboBoxEx::SetMarkAll(bool on)
{
    m_markAll = on;
    update();
}

int CZunComboBoxEx::Dir(const QString& directory, const QString& pattern)
{
    const QStringList names = QDir(directory).entryList({pattern}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        InsertItem(0, 0, name, 0);
    return 0;
}

void CZunComboBoxEx::OnActivated(int index)
{
    // When the list is closing this marks the choice as told, so FinishCloseUp does not add a
    // second selEndCancel to the one a refused entry emits below.
    NoteChoice();
    if (m_validate && !IsSelectable(index)) {
        // A refused entry: the previous choice stays and the choice counts
        // as cancelled.
        SetCurSel(m_lastGood);
        emit selEndCancel(ControlId());
        return;
    }
    if (m_validate)
        SetCurSel(index);
    emit selEndOk(ControlId());
}

void CZunComboBoxEx::SettleChoice()
{
    if (m_validate) {
        const int current = currentIndex();
        SetCurSel(IsSelectable(current) ? current : m_lastGood);
    }
}

void CZunComboBoxEx::RestartSearchTimer()
{
    m_searchTimer.StartTimer(this, g_typeAheadMs > 0 ? g_typeAheadMs : kTypeAheadMs, -1, 0, true);
}

void CZunComboBoxEx::ShowChoice(int index)
{
    // A typed-to entry that may not be chosen is shown, but the last good
    // choice stays what it was: closing the list returns to it.
    if (IsSelectable(index))
        SetCurSel(index);
    else
        setCurrentIndex(index);
    if (view()->isVisible())
        view()->setCurrentIndex(m_model->index(index));
}

// Answers true when the key is used up. Letters typed before the timer runs out add up: "b" then
// "e" searches for "be", while an "e" after the pause starts a new search.
bool CZunComboBoxEx::TypeAheadKey(QKeyEvent* event)
{
    const bool open = view()->isVisible();
    // In a closed editable combo the letters belong to the edit.
    if (isEditable() && !open)
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
        // Backspace shortens the search text and keeps the entry shown; nothing is searched until
        // the next letter.
        m_search.chop(1);
        RestartSearchTimer();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier) && event->key() == Qt::Key_Tab);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // These keys end the search and still go on to their normal handling.
        m_search.clear();
        return false;
    default: break;
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (text.at(0).unicode() < 32)
        return true; // control characters are swallowed
    // showPopup emits dropDown, so entries that a slot adds at that point are in the store before
    // the search.
    if (!open)
        showPopup();
    m_search += text;
    const int found = m_store.FindByPrefix(m_search.toStdString());
    // With no match the entry shown stays, and so does the text typed: after "bx" fails, "bxa" is
    // searched next unless Backspace or the timer intervenes.
    if (found >= 0)
        ShowChoice(found);
    RestartSearchTimer();
    return true;
}

bool CZunComboBoxEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress && TypeAheadKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void CZunComboBoxEx::keyPressEvent(QKeyEvent* event)
{
    // Type-ahead goes first: for Up and Down it clears the search text and answers false, which
    // lets OpenOnArrowKey open the list.
    if (TypeAheadKey(event)) {
        event->accept();
        return;
    }
    if (OpenOnArrowKey(event))
        return;
    QComboBox::keyPressEvent(event);
}

void CZunComboBoxEx::DrawItemContent(QPainter& painter, const QRect& rect, int index, bool selected) const
{
    EntryLook look;
    look.disabled = !isEnabled();
    look.restricted = IsItemRestricted(index);
    look.unavailable = IsItemUnavailable(index);
    // The index test comes first because a field without a choice draws with index -1, which is no
    // entry of the store.
    look.marked = index >= 0 && (m_markAll || (m_store.Flags(index) & EntryFlag::Marked));
    look.selected = selected;
    look.viewState = IsViewOrServerState();
    const ColorPair c = ComboEntryColors(look, CurrentSystemColors());
    painter.fillRect(rect, ToQColor(c.background));
    painter.save();
    painter.setPen(ToQColor(c.text));
    DrawItemText(painter, rect, index >= 0 ? QString::fromStdString(m_store.Text(index)) : QString());
    painter.restore();
}

void CZunComboBoxEx::DrawItemText(QPainter& painter, const QRect& rect, const QString& text) const
{
    painter.setFont(font());
    painter.drawText(rect.adjusted(kFieldInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void CZunComboBoxEx::paintEvent(QPaintEvent* event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    PaintClosedField();
}
