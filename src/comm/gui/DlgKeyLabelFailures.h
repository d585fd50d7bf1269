#pragma once
// "Send All Problems": the key labels that could not be sent, one line each,
// shown after a send of all changes.

#include <string>
#include <vector>

#include "ui/gui/ZunDialog.h"

class CZunListCtrl;

class CDlgKeyLabelFailures : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 495;
    static constexpr int kIdList = 1678;

    CDlgKeyLabelFailures(std::vector<std::string> problems, QWidget* parent = nullptr);

    CZunListCtrl* List() const { return m_list; }

    // The document's report of its unsent key labels: the dialog, modal,
    // over the active window.
    static void ShowReport(const std::vector<std::string>& problems);

protected:
    void OnInitDialog() override;

private:
    std::vector<std::string> m_problems;
    CZunListCtrl* m_list;
};
