#pragma once
// "Communications Statistics": the link's ten counters and the count of link
// losses, once a second, with "Clear" to start them again from 0.

#include <QTimer>

#include "ui/gui/ZunDialog.h"

class CDEVICEComm;
class CZunListCtrl;
class QPushButton;

class CDlgIcomComm : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 230;
    static constexpr int kListId = 1678;
    static constexpr int kClearId = 1551;
    static constexpr int kTimerId = 2;
    static constexpr int kPeriodMs = 1000;

    // link: the link driver, which outlives the window (the frame owns both).
    CDlgIcomComm(CDEVICEComm* link, QWidget* parent);
    ~CDlgIcomComm() override;

    CZunListCtrl* List() const { return m_list; }
    QPushButton* ClearButton() const { return m_clear; }
    void FillStatistics();
    void OnClear();

protected:
    void OnInitDialog() override;
    void done(int result) override;

private:
    CDEVICEComm* m_link;
    CZunListCtrl* m_list = nullptr;
    QPushButton* m_clear = nullptr;
    QTimer m_timer;
    bool m_firstFill = true;
    bool m_initialised = false;
};
