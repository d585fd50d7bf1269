#pragma once
// The program's edits colour their background and text by the state of the
// value they show (selected, read-only, VIEW or SERVER state, locked,
// changed, highlighted, marked, dimmed; ui/ControlRules.h EditColors), ask
// the owner to commit its pending edit when they take the focus, and keep
// the whole text selected after a click that gives them the focus.
//
// CZunEditState holds the state and its setters; CZunEdit is the
// single-line edit every typed field derives from; the multi-line scroll
// edit (ScrollEdit.h) shares the same state.

#include <string>

#include <QLineEdit>
#include <QPointer>

#include "ui/ControlRules.h"

class CZunEditState {
public:
    virtual ~CZunEditState() = default;

    virtual void* GetOwnerData() const { return m_ownerData; }
    virtual void SetOwnerData(void* data) { m_ownerData = data; }
    virtual bool IsMarked() const { return m_marked; }
    virtual bool GetMarkKind() const { return m_markPositive; }
    virtual bool IsHighlighted() const { return m_highlighted; }
    virtual bool IsSelected() const { return m_selected; }
    virtual bool IsLocked() const { return m_locked; }
    virtual bool IsChanged() const { return m_changed; }
    // Dim hooks of the key-assignment edits.
    virtual bool IsDimmed() const { return false; }
    virtual bool IsDimStrong() const { return false; }
    // Each setter answers whether the value changed (and then redraws).
    virtual bool SetMarked(bool on);
    // Changes nothing while the edit is not marked.
    virtual bool SetMarkKind(bool positive);
    virtual bool SetReadOnlyHighlight(bool on);
    virtual bool SetHighlighted(bool on);
    virtual bool SetSelected(bool on);
    virtual bool SetLocked(bool on);
    virtual bool SetChanged(bool on);
    bool IsReadOnlyHighlight() const { return m_readOnlyHighlight; }

    // The dialog or view that receives the edit's messages; without one the
    // window that holds the edit.
    void SetOwnerWindow(QWidget* owner) { m_owner = owner; }
    QWidget* OwnerWindow() const;

    // The colours the edit shows now.
    ColorPair CurrentColors() const;

    // While a hold lives, changes of look only note that the edit needs
    // redrawing; the last hold to end applies the colours once. A view that
    // sets several looks of an edit in a row builds the palette one time.
    class RedrawHold {
    public:
        explicit RedrawHold(CZunEditState& state) : m_state(state) { ++m_state.m_redrawHolds; }
        ~RedrawHold();
        RedrawHold(const RedrawHold&) = delete;
        RedrawHold& operator=(const RedrawHold&) = delete;

    private:
        CZunEditState& m_state;
    };

protected:
    explicit CZunEditState(QWidget* self) : m_self(self) {}
    virtual bool IsReadOnlyStyle() const = 0;
    // Applies the colours to the widget's palette when they differ.
    void ApplyColors();
    void Redraw();

    // Whole-text selection after a click that gave the focus.
    bool m_selectAllPending = false;
    bool m_selectionRecorded = false;
    int m_recordedStart = 0;
    int m_recordedEnd = 0;
    // The caret and selection the edit had when a menu took the focus: the
    // focus coming back from it finds them as they were.
    struct KeptPlace {
        bool kept = false;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    } m_keptForMenu;

private:
    QWidget* m_self;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_locked = false;
    bool m_changed = false;
    void* m_ownerData = nullptr;
    bool m_marked = false;
    bool m_markPositive = false;
    bool m_readOnlyHighlight = false;
    int m_redrawHolds = 0;
    bool m_redrawHeld = false;
    QPointer<QWidget> m_owner;
};

class CZunEdit : public QLineEdit, public CZunEditState {
    Q_OBJECT
public:
    explicit CZunEdit(QWidget* parent = nullptr, int controlId = 0);

    // The edit holds a stored text (platform/gui/ShownText.h): it takes only
    // the printable characters of the text code page, on every path.
    void SetCodePageText(bool on) { m_codePageText = on; }

protected:
    bool IsReadOnlyStyle() const override { return isReadOnly(); }
    // Whether taking the focus asks the owner to commit its pending edit.
    virtual bool CommitsOnFocus() const { return true; }
    // The control id sent with the field messages.
    int ControlId() const;
    // Posts a key press to the owner (Enter and Escape of the alpha edit).
    void PostKeyToOwner(const QKeyEvent& event);
    // Typed text, one character at a time, as the filters judge it; control
    // keys with Ctrl give their control characters.
    static std::u32string TypedChars(const QKeyEvent& event);
    // The rule the edit's typed characters follow. Text that arrives whole
    // (a paste by key or menu, a drop, an input method's commit) obeys it too.
    virtual bool TakesChar(char32_t c) const;
    // Whether the edit takes every character of the text; beeps when not.
    bool TakesWhole(const QString& text) const;
    // Inserts text that arrives whole when the edit takes every character of
    // it; otherwise beeps and leaves the text as it was. A locked or
    // read-only edit takes nothing.
    bool InsertWhole(const QString& text);
    // Pastes the clipboard through InsertWhole when the key is a paste key
    // (Ctrl+V, Shift+Insert); answers whether it was one.
    bool HandlePasteKey(QKeyEvent* event);

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Characters composed with a dead key, a compose sequence or an input
    // method arrive here, not as key presses.
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool m_codePageText = false;
};
