#pragma once
// A dotted IPv4 address field of four number fields in the state colours
// (disabled, selected, VIEW or SERVER state, locked, changed, highlighted).

#include <array>
#include <cstdint>

#include <QFrame>

#include "ui/ControlRules.h"

class QLineEdit;

class CZunIPAddressCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CZunIPAddressCtrl(QWidget* parent = nullptr, int controlId = 0);

    // The address in host order (first field in the high byte).
    void SetAddress(uint32_t address);
    // The number of fields that are not blank; blank fields count as 0.
    int GetAddress(uint32_t& address) const;
    void ClearAddress();
    bool IsBlank() const;
    QLineEdit* Field(int index) const { return m_fields[size_t(index & 3)]; }

    virtual bool IsHighlighted() const { return m_look.highlighted; }
    virtual bool IsSelected() const { return m_look.selected; }
    virtual bool IsLocked() const { return m_look.locked; }
    virtual bool IsChanged() const { return m_look.changed; }
    virtual bool SetHighlighted(bool on);
    virtual bool SetSelected(bool on);
    virtual bool SetLocked(bool on);
    virtual bool SetChanged(bool on);
    ColorPair CurrentColors() const;

signals:
    // A field's text changed by typing.
    void addressEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Store(bool& field, bool value);
    void ApplyColors();
    int FieldIndex(const QObject* watched) const;

    std::array<QLineEdit*, 4> m_fields{};
    AddressLook m_look;
};
