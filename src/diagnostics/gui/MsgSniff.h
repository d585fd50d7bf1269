#pragma once
// "Message Sniffer": the header of the last message sent to the intercom and
// of the last good reply, ten times a second. It reads what the link's worker
// recorded and never changes the link; without a link it keeps what it shows.


#include "diagnostics/LinkWatch.h"
#include "ui/gui/WndTimer.h"
#include "ui/gui/ZunDialog.h"

class CDEVICEComm;
class QListWidget;

class CMsgSniff : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 452;
    static constexpr int kToIntercomId = 2430;
    static constexpr int kFromIntercomId = 2431;
    static constexpr int kPeriodMs = 100;

    // link: the link driver, which outlives the window (the frame owns both).
    CMsgSniff(CDEVICEComm* link, QWidget* parent);
    ~CMsgSniff() override;

    QListWidget* ToIntercom() const { return m_toIntercom; }
    QListWidget* FromIntercom() const { return m_fromIntercom; }
    // One tick: copy the pair of headers and list them.
    void OnTimer();

protected:
    void OnInitDialog() override;

private:
    CDEVICEComm* m_link;
    CWndTimer m_timer;
    SniffedHeader m_sent;
    SniffedHeader m_received;
    QListWidget* m_toIntercom = nullptr;
    QListWidget* m_fromIntercom = nullptr;
};
