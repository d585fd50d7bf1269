#pragma once
// "Edit GPI Output": the input port (a port or "ANY") and the output port of
// one GPI output with its scroll flags; Next and Prev walk the GPI outputs
// view's rows. A GPI output with only one of its ports set is saved only
// when the operator confirms it.

#include <cstdint>

#include "ui/gui/EditDialog.h"

class CRelay;
class QLabel;

class CDlgRYEdit : public CEditDialog {
    Q_OBJECT
public:
    // Its own id: the IFB view's form is 160, and the help topics and
    // the remembered dialog positions are keyed by these ids.
    static constexpr uint16_t kTemplateId = 168;
    static constexpr int kScrollGroup = 1780;
    // What is missing: an output for a set input, or the other way round.
    enum Completeness { kComplete = 0, kInputMissing = 1, kOutputMissing = 2 };

    CDlgRYEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent = nullptr);

    static Completeness CheckComplete(int input, int output);
    void LoadItem() override;
    int ApplyChanges() override;

protected:
    void OnInitDialog() override;

private:
    void ApplyRights();
    CRelay* Relay() const;

    QLabel* m_number = nullptr;
    QLabel* m_alpha = nullptr;
    QLabel* m_description = nullptr;
};
