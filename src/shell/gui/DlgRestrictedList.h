#pragma once
// The items of a setup file that were not loaded because the user may not
// edit them. An empty list closes the dialog at once with Cancel.

#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunListCtrl;
class QCheckBox;

class CDlgRestrictedList : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 454;
    static constexpr int kListId = 1678;
    static constexpr int kDetailsId = 1747;

    explicit CDlgRestrictedList(CMEROeditDoc& doc, QWidget* parent = nullptr);

    CZunListCtrl* List() const { return m_list; }
    QCheckBox* DetailsBox() const { return m_details; }

    // The hook the file read dialog calls after a merge: runs the dialog
    // over the document named with SetDocument (nothing without one).
    static void ShowForCurrentDocument(QWidget* parent);
    static CMEROeditDoc* SetDocument(CMEROeditDoc* doc);

protected:
    void OnInitDialog() override;

private:
    int FillList();

    CMEROeditDoc& m_doc;
    CZunListCtrl* m_list = nullptr;
    QCheckBox* m_details = nullptr;
};
