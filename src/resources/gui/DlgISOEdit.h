#pragma once
// "Edit ISO": the ISO's output port, its "ISO Self?" option and its scroll
// boxes. Next and Prev walk the ISO list's rows; each applied ISO is one
// undo entry.

#include "ui/gui/EditDialog.h"

class CISO;
class CZunCheckBox;

class CDlgISOEdit : public CEditDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 225;
    static constexpr int kIdScrollGroup = 1780;

    CDlgISOEdit(CMEROeditDoc& doc, CListView* owner, QWidget* parent = nullptr);

    CZunCheckBox* SelfBox() const { return m_self; }

    void LoadItem() override;
    int ApplyChanges() override;
    // The controls the user may not change are drawn locked.
    void AfterNavigate() override;

protected:
    void OnInitDialog() override;

private:
    CISO* TheISO() const;

    QLabel* m_number = nullptr;
    QLabel* m_alpha = nullptr;
    CZunCheckBox* m_self = nullptr;
};
