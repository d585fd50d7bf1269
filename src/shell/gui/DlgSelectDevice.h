#pragma once
// Chooses the device kind of the software versions view.

#include <array>

#include "ui/gui/ZunDialog.h"

class CZunRadioButton;

class CDlgSelectDevice : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 241;
    // Device kinds as the versions view takes them.
    enum DeviceKind { kMasterControllers = 0, kIoCards = 1, kKeypanels = 2, kPxb16Units = 9 };

    explicit CDlgSelectDevice(QWidget* parent = nullptr);

    // In: the kind to preselect; out (OK): the chosen kind.
    int m_deviceKind = 2;

    // The choice of a device kind (0, 1, 2 or 9), null for another number.
    CZunRadioButton* ChoiceOf(int deviceKind) const;

    void accept() override;

protected:
    void OnInitDialog() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    struct Entry {
        int deviceKind;
        int controlId;
        int command; // the versions command of the kind (its restriction)
        CZunRadioButton* button;
    };
    bool IsRestricted(const Entry& entry) const;

    std::array<Entry, 4> m_entries{};
};
