#pragma once
// Chooses the resource kind whose alphas (or descriptions) the other-alphas
// view shows.

#include <array>

#include "ui/gui/ZunDialog.h"

class CZunRadioButton;

class CDlgOtherAlphas : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 187;
    static constexpr int kFirstChoiceId = 1300;
    static constexpr int kChoiceCount = 12;

    explicit CDlgOtherAlphas(int currentKind, QWidget* parent = nullptr);

    // In: the kind the view shows now; out (OK): the chosen kind.
    int m_kind;

    // The choice button of a position (0..11); hidden ones are unused.
    CZunRadioButton* Choice(int index) const { return m_buttons.at(size_t(index)); }
    // The kind a shown button stands for, -1 for an unused one.
    int KindOfChoice(int index) const { return m_kinds.at(size_t(index)); }

    void accept() override;

protected:
    void OnInitDialog() override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    bool IsKindRestricted(int kind) const;

    std::array<CZunRadioButton*, kChoiceCount> m_buttons{};
    std::array<int, kChoiceCount> m_kinds{};
};
