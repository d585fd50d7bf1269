#pragma once
// The program's combo box for dialogs and property pages. Enter and Escape
// on a closed list commit or revert a property page's field (0x8405,
// 0x8406) or press OK or Cancel of a dialog; the combo tints itself in VIEW
// and SERVER state and draws its items in the colours the owner chose
// (ui/ControlRules.h ComboColor). Every item carries an int value.
//
// Notifications to the owner are the signals of the base, each with the
// control id: the end of a choice (accepted or cancelled), the list opening
// and closing and the edit text changing.

#include "ui/gui/ZunComboBase.h"

class CZunComboBox : public CZunComboBase {
    Q_OBJECT
public:
    explicit CZunComboBox(QWidget* parent = nullptr, int controlId = 0);

    // Adds an item with its value; answers its index.
    int AddItem(const QString& text, int value);
    int ItemValue(int index) const;

    // Index of the first item with that value, or 0 when none has it.
    virtual int FindItemByData(int value) const;
    virtual int FindItemByValue(int value) const { return FindItemByData(value); }
    virtual int FindItemByKey(int value) const { return FindItemByData(value); }
    // The same search on the low byte of the value.
    virtual int FindItemByLowByte(int value) const;
    virtual int GetOwnerFlag() const { return m_ownerFlag; }
    // Answers whether the value changed.
    virtual bool SetOwnerFlag(int value);
    // The user's pick-list order (1 by alpha, 3 by number ...).
    virtual int GetPickOrder() const { return m_pickOrder; }
    virtual void SetPickOrder(int order) { m_pickOrder = order; }

    int ColorFlags() const { return m_colorFlags; }
    void SetColorFlags(int flags);

    void DrawItemContent(QPainter& painter, const QRect& rect, int index, bool selected) const override;
    virtual void DrawItemText(QPainter& painter, const QRect& rect, const QString& text, bool selected) const;

protected:
    // A choice in the list or by the arrow keys ended: the owner hears of it.
    virtual void OnSelEndOk(int index);
    // A disabled combo shows its text plainly.
    void DrawField(QPainter& painter, const QRect& field, bool selected) const override;

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_ownerFlag = 0;
    int m_pickOrder = 1;
    int m_colorFlags = 0;
};
