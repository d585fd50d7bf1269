#pragma once
// The list of changed items shown before they are sent to the intercom
// (Send Changes, Send File, a served file request). Send answers IDOK.

#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunListCtrl;
class QCheckBox;
class QHBoxLayout;

class ItemRangeFilter;

// Fills a list of either dialog: one row of ranges per kind, or with the
// Details box ticked one row per item; answers the number of rows.
int FillItemRangeListCtrl(CZunListCtrl& list, bool details, const CMEROeditDoc& doc, const ItemRangeFilter& filter);
// The body of either dialog: the intro text, the list and a button row
// that begins with the Details box; the dialog adds its own buttons.
struct ItemRangeDialogParts {
    CZunListCtrl* list;
    QCheckBox* details;
    QHBoxLayout* buttons;
};
ItemRangeDialogParts BuildItemRangeDialog(QWidget* dialog, const char* introText);

class CDlgSendAllList : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 194;
    static constexpr int kListId = 1678;
    static constexpr int kDetailsId = 1747;

    explicit CDlgSendAllList(CMEROeditDoc& doc, QWidget* parent = nullptr);

    // Close with OK at once (the caller has no need to ask).
    bool m_autoConfirm = false;

    CZunListCtrl* List() const { return m_list; }
    QCheckBox* DetailsBox() const { return m_details; }

protected:
    void OnInitDialog() override;

private:
    void FillList();

    CMEROeditDoc& m_doc;
    CZunListCtrl* m_list = nullptr;
    QCheckBox* m_details = nullptr;
};
