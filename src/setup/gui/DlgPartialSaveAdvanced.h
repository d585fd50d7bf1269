#pragma once
// Adds whole classes of items to, or removes them from, the choice of a
// partial save: all, changed, restricted or archived items (or their
// opposites), of the current resource type or of every type.

#include "setup/PartialSave.h"
#include "ui/gui/ZunDialog.h"

class QButtonGroup;
class QPushButton;

class CDlgPartialSaveAdvanced : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 2437;
    // The dialog's results besides Cancel.
    static constexpr int kResultAdd = 22;
    static constexpr int kResultRemove = 2438;

    explicit CDlgPartialSaveAdvanced(QWidget* parent = nullptr);

    // The chosen radio button of each group, -1 for none.
    int ItemsChoice() const;
    int ScopeChoice() const;
    void SetChoices(int items, int scope);

    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }

protected:
    void OnInitDialog() override;

private:
    // Add or Remove end the dialog with their result only when both groups
    // have a choice; otherwise as Cancel.
    void EndWith(int result);

    QButtonGroup* m_items;
    QButtonGroup* m_scope;
    QPushButton* m_add;
    QPushButton* m_remove;
};
