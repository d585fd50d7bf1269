#pragma once
// The base of the views that hold one value per row of a per-port table
// (programmed listen sources, IFB listen destinations): an item view that
// browses nothing, with a chosen port (number edit, pick list and its
// description) that the derived view's buttons give to the selected rows.
// A change of the table is one undo entry of the whole column.

#include <cstdint>
#include <vector>

#include "resources/gui/PortTableView.h"

class CNumEdit;
class CZunComboBoxEx;
class CZunGroupBox;
class QLabel;

class CPortColumnView : public CPortTableView {
    Q_OBJECT
public:
    // The controls of the chosen port's group and the view's request slot.
    struct Setup {
        uint32_t formId;
        const char* groupTitle;
        const char* portCaption;  // over the number edit
        const char* alphaCaption; // over the pick list; null for none
        int editId;
        int comboId;
        int descriptionId;
        const char* right; // the feature that allows the view's edits
        int requestSlot;
    };

    CPortColumnView(const Setup& setup, CMEROeditDoc& doc, ResourceViewLink link, QWidget* parent = nullptr);

    CNumEdit* PortEdit() const { return m_portEdit; }
    CZunComboBoxEx* PortCombo() const { return m_portCombo; }
    QLabel* PortCaption() const { return m_portCaption; }
    QLabel* AlphaCaption() const { return m_alphaCaption; }
    int ChosenPort() const { return m_chosenPort; }

    bool GetNumberFieldRange(int controlId, int& min, int& max, int& value) override;
    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    int RecalcLayout(int previousWidth, int previousHeight, int width, int height, int state) override;
    int BrowseColumnWidth() const override;

protected:
    // Called by the derived view's initial update after the base's: the
    // edit right, the pick list, the chosen port.
    void SetUpChosenPort();
    // The initial update of a per-port column view: its four columns (the
    // row's port and alpha, the value's port and alpha), the edit right,
    // the base's update, the chosen port and the rows.
    void InitialUpdateWithColumns(const QString& rowTitle, int rowFormat, const QString& valueTitle, int valueFormat);
    // A port that may not be chosen although it is in range.
    virtual bool IsChoiceRefused(int) { return false; }
    // The pick list is drawn locked.
    virtual bool IsChoiceLocked();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnPortTyped();
    void OnComboChosen();
    void ShowChosenPort();

    int m_editId;
    CZunGroupBox* m_group = nullptr;
    CNumEdit* m_portEdit = nullptr;
    CZunComboBoxEx* m_portCombo = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_portCaption = nullptr;
    QLabel* m_alphaCaption = nullptr;
    int m_chosenPort = 1;
    bool m_validating = false;
};
