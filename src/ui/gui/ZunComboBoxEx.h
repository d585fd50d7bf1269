#pragma once
// The program's item picker: a combo whose entries carry an int value (the
// item number), a text and state flags (marked, restricted, unavailable).
// It draws the entries in the state colours, refuses the choice of a
// restricted or unavailable entry (the previous choice stays and the owner
// hears a cancelled choice), finds entries by typed prefix for three
// seconds, and serves long item lists in a deferred mode (ui/ComboEntryStore).
//
// Owners follow the choice through selEndOk / selEndCancel, not through the
// plain index signals, which also see a refused entry for a moment.

#include "ui/ComboEntryStore.h"
#include "ui/gui/ZunComboBase.h"
#include "ui/gui/WndTimer.h"

class CZunEdit;
class ComboEntryModel;

class CZunComboBoxEx : public CZunComboBase {
    Q_OBJECT
public:
    static constexpr int kEditControlId = 1001;
    static constexpr int kTypeAheadMs = 3000;
    // A shorter type-ahead period for tests; 0 restores the program's.
    static void SetTypeAheadPeriod(int ms);

    explicit CZunComboBoxEx(QWidget* parent = nullptr, int controlId = 0);
    ~CZunComboBoxEx() override;

    // Takes the control into the owner's window: entries as high as the
    // reference (made as high as the combo), or one text line without one;
    // Up and Down open the list; an editable combo's edit reports to parent.
    bool SubclassDlgItem(int controlId, QWidget* heightReference, QWidget* parent);

    virtual int AddItem(int value, const QString& text, int flags = 0);
    virtual int InsertItem(int index, int value, const QString& text, int flags = 0);
    virtual int AddPendingItem(int value, const QString& text, int flags = 0);
    virtual void ResetContent();
    virtual int AddString(const QString& text) { return AddItem(count(), text, 0); }
    virtual int InsertString(int index, const QString& text) { return InsertItem(index, index, text, 0); }
    virtual int GetItemValue(int index) const { return m_store.GetItemValue(index); }
    virtual int GetValueAt(int index) const { return GetItemValue(index); }
    virtual void SetItemValue(int index, int value) { m_store.SetItemValue(index, value); }
    virtual void SetValueAt(int index, int value) { SetItemValue(index, value); }
    // -1 takes back the last good choice; otherwise the entry becomes the
    // choice and the last good one.
    virtual void SetCurSel(int index);
    int GetCurSel() const { return currentIndex(); }

    void DrawItemContent(QPainter& painter, const QRect& rect, int index, bool selected) const override;
    virtual void DrawItemText(QPainter& painter, const QRect& rect, const QString& text) const;

    void BeginDeferredFill(int capacity) { m_store.BeginDeferredFill(capacity); }
    void SortByText(int first, int last) { m_store.SortByText(first, last); }
    int FindItemByValue(int value) { return m_store.FindItemByValue(value); }
    bool HoldsEntries(const std::vector<std::pair<int, std::string>>& entries) const
    {
        return m_store.HoldsEntries(entries);
    }
    void SetItemMark(int index, bool on);
    void SetItemGrayed(int index, bool on);
    bool IsItemRestricted(int index) const;
    bool IsItemUnavailable(int index) const;
    int FindFirstSelectable() { return m_store.FindFirstSelectable(); }
    // Lists the files of directory matching pattern at the top, in reverse
    // listing order, value 0; answers 0.
    int Dir(const QString& directory, const QString& pattern);

    bool IsLockedAll() const { return m_lockedAll; }
    void SetLockedAll(bool on);
    bool IsMarkAll() const { return m_markAll; }
    void SetMarkAll(bool on);
    bool IsValidateSelection() const { return m_validate; }
    void SetValidateSelection(bool on) { m_validate = on; }
    int LastGoodSelection() const { return m_lastGood; }
    int EntryHeight() const override;
    const QString& SearchText() const { return m_search; }
    const CComboEntryStore& Store() const { return m_store; }
    CZunEdit* EmbeddedEdit() const { return m_edit; }

protected:
    // A list closed on a refused entry returns to the last good choice.
    void SettleChoice() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsSelectable(int index) const { return !IsItemRestricted(index) && !IsItemUnavailable(index); }
    void OnActivated(int index);
    // Type-ahead; answers whether the key was taken.
    bool TypeAheadKey(QKeyEvent* event);
    void RestartSearchTimer();
    void ShowChoice(int index);

    CComboEntryStore m_store;
    ComboEntryModel* m_model;
    CZunEdit* m_edit = nullptr;
    bool m_lockedAll = false;
    bool m_markAll = false;
    bool m_validate = true;
    int m_lastGood = -1;
    QString m_search;
    CWndTimer m_searchTimer;
    int m_entryHeight = 0; // 0: the font's text height
};
