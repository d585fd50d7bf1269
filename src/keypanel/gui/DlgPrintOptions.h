#pragma once
// "Keypanel Print Options": which keypanels the keypanel view prints and
// how, the assignment report or designation strips of chosen size and
// content. The chosen ports go to the view's port list on OK.

#include <vector>

#include "ui/gui/ZunDialog.h"

class CMEROeditDoc;
class CZunListCtrl;
class QCheckBox;
class QPushButton;
class QRadioButton;

// The choices the dialog starts from and ends with.
struct PrintOptionChoices {
    int outputSize = 1;   // designation strips: 0 compressed, 1 normal, 2 expanded
    int stripContent = 0; // 0 talk assignments, 1 listen assignments, 2 key labels
    bool strips = false;  // designation strips rather than the assignment report
    bool all = false;     // every keypanel
};

class CDlgPrintOptions : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 264;
    static constexpr int kIdList = 1800;
    static constexpr int kIdReport = 1797;
    static constexpr int kIdStrips = 1804;
    static constexpr int kIdAll = 1801;
    static constexpr int kIdCompressed = 1802;
    static constexpr int kIdExpanded = 994;
    static constexpr int kIdListen = 998;
    static constexpr int kIdLabels = 2960;
    // The view prints at most this many ports.
    static constexpr int kMaxPorts = 1024;

    // currentPort 1-based; portsOut receives the chosen 1-based ports on OK.
    CDlgPrintOptions(CMEROeditDoc& doc, const PrintOptionChoices& choices, int currentPort, bool labelsAllowed,
                     std::vector<int>* portsOut, QWidget* parent = nullptr);

    const PrintOptionChoices& Choices() const { return m_choices; }

    CZunListCtrl* List() const { return m_list; }
    QRadioButton* ReportRadio() const { return m_report; }
    QRadioButton* StripsRadio() const { return m_strips; }
    QCheckBox* AllBox() const { return m_all; }
    QCheckBox* CompressedBox() const { return m_compressed; }
    QCheckBox* ExpandedBox() const { return m_expanded; }
    QCheckBox* ListenBox() const { return m_listen; }
    QCheckBox* LabelsBox() const { return m_labels; }
    QPushButton* OkButton() const { return m_ok; }

    // OK: the selected rows' ports go to the view's list.
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void FillList();
    void OnReportType();
    void OnAllBox();
    void OnSelectionChanged();
    void SelectOnlyCurrentPort();

    CMEROeditDoc& m_doc;
    PrintOptionChoices m_choices;
    int m_currentPort;
    bool m_labelsAllowed;
    std::vector<int>* m_portsOut;
    bool m_filling = false;

    CZunListCtrl* m_list = nullptr;
    QRadioButton* m_report = nullptr;
    QRadioButton* m_strips = nullptr;
    QCheckBox* m_all = nullptr;
    QCheckBox* m_compressed = nullptr;
    QCheckBox* m_expanded = nullptr;
    QCheckBox* m_listen = nullptr;
    QCheckBox* m_labels = nullptr;
    QPushButton* m_ok = nullptr;
};
