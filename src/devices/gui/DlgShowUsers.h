#pragma once
// "Connected Users": the users logged in on the intercom and the session
// each one uses, redrawn from the program's online user list every two
// seconds. The list itself is kept fresh by the frame's user poll.

#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class QTreeWidget;

class CDlgShowUsers : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 506;
    static constexpr int kIdList = 1678;
    static constexpr int kRefreshMs = 2000;
    static constexpr int kMarkColumnWidth = 20;
    static constexpr int kIconSize = 16;

    explicit CDlgShowUsers(QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    // Tests shorten the redraw period.
    void SetRefreshMs(int ms) { m_refreshMs = ms; }
    // Rebuilds the rows; the selected row number stays selected.
    void FillList();

protected:
    void OnInitDialog() override;

private:
    QTreeWidget* m_list;
    CWndTimer m_timer;
    int m_refreshMs = kRefreshMs;
};
