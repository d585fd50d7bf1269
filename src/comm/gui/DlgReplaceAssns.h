#pragma once
// Replaces one key assignment by another on the chosen pages of every port:
// in the document at once, and in the intercom when ONLINE.

#include "comm/gui/DlgModifyAssns.h"
#include "ui/gui/WndTimer.h"

class CDlgReplaceAssns : public CDlgModifyAssns {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 1000;
    // How long a FILE-mode replace shows its progress before the result.
    static constexpr int kFileModeWaitMs = 1000;

    explicit CDlgReplaceAssns(ModifyAssnsHost& host, QWidget* parent = nullptr);

    // Tests shorten the start delay and the FILE-mode wait.
    void SetDelays(int startMs, int fileModeMs)
    {
        m_startMs = startMs;
        m_fileModeMs = fileModeMs;
    }

protected:
    void OnInitDialog() override;

private:
    void OnTimer(int timerId);

    CWndTimer m_timer;
    int m_startMs = kStartDelayMs;
    int m_fileModeMs = kFileModeWaitMs;
};
