#pragma once
// What the program's two combos share: the notifications to the owner (each
// with the control id), the owner's pending edit committed when the combo
// takes the focus, opens its list or its text changes, the close-up that
// waits for the choice a click in the list may still report, Up and Down
// opening a closed list in the extended UI, and the closed field drawn as
// the list draws its entries.

#include <QComboBox>

class CZunComboBase : public QComboBox {
    Q_OBJECT
public:
    // Up and Down on a closed list open it.
    void SetExtendedUI(bool on) { m_extendedUI = on; }
    bool IsExtendedUI() const { return m_extendedUI; }
    // The height of one entry of the list.
    virtual int EntryHeight() const { return fontMetrics().height(); }
    // The width at which the closed field shows the widest entry whole, at
    // the combo's font.
    int WidthForEntries() const;
    // The entry's text is drawn this far in from the field's left end.
    static constexpr int kFieldInset = 2;

    void showPopup() override;
    void hidePopup() override;

    // Item drawing, by the list and by the closed field.
    virtual void DrawFocus(QPainter& painter, const QRect& rect) const;
    virtual void DrawItemContent(QPainter& painter, const QRect& rect, int index, bool selected) const = 0;

signals:
    void selEndOk(int controlId);
    void selEndCancel(int controlId);
    void dropDown(int controlId);
    void closeUp(int controlId);
    void editUpdate(int controlId);

protected:
    CZunComboBase(QWidget* parent, int controlId);

    int ControlId() const;
    void CommitOwner();
    // Called first by every choice from the list: a choice that follows the
    // list's closing stops the close-up reporting a cancelled choice.
    void NoteChoice()
    {
        if (m_closing)
            m_chosen = true;
    }
    // The list has closed and any choice has been told; the last step before
    // the close-up is reported.
    virtual void SettleChoice() {}
    // Answers whether the key opened a closed list of the extended UI.
    bool OpenOnArrowKey(QKeyEvent* event);
    // The closed field of a combo without an edit: the style's frame and
    // arrow, the current entry and the focus mark.
    void PaintClosedField();
    virtual void DrawField(QPainter& painter, const QRect& field, bool selected) const
    {
        DrawItemContent(painter, field, currentIndex(), selected);
    }

    void focusInEvent(QFocusEvent* event) override;

private:
    void FinishCloseUp();

    bool m_extendedUI = false;
    bool m_closing = false; // the popup closed; the choice may still follow
    bool m_chosen = false;
};
