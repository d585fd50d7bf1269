#pragma once
// A stand-in frame window for the link windows' tests: it owns the link
// driver's message target, hands waiting pairs to the driver (0x8507 and
// every slice of a wait that pumps messages) and routes the transfer
// messages to the open progress window, as the frame does. Helpers write the connection settings and pump the event loop.

#include <chrono>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include "EventPump.h"
#include "comm/MEROComm.h"
#include "platform/WindowMessages.h"
#include "platform/gui/WidgetMessageTarget.h"
#include "platform/Profile.h"
#include "ui/gui/WaitPump.h"

class TestFrame : public QWidget, public PrivateMessageReceiver {
public:
    explicit TestFrame(CMEROComm& link) : link(link), target(this) {}

    intptr_t OnPrivateMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == Msg::ReplyWaiting) {
            link.ProcessReceived(0, kAllPairs);
            return 0;
        }
        if (msg >= Msg::BulkNeedMessages && msg <= Msg::BulkAllSent) {
            intptr_t result = 0;
            if (progress)
                result = progress->OnPrivateMessage(msg, wParam, lParam);
            if (onTransfer)
                onTransfer(msg);
            return result;
        }
        if (msg == Msg::LinkRefused && lParam == 1)
            link.AnswerOwnerWindow(0);
        return 0;
    }

    CMEROComm& link;
    WidgetMessageTarget target;
    WaitSliceWork sliceWork{[this] {
        if (link.ReceivedCount() > 0)
            link.ProcessReceived(0, kAllPairs);
    }};
    PrivateMessageReceiver* progress = nullptr; // the open progress window
    std::function<void(uint32_t)> onTransfer;   // after the window had the message

protected:
    bool event(QEvent* e) override
    {
        if (WidgetMessageTarget::Dispatch(e, *this))
            return true;
        return QWidget::event(e);
    }
};

// Runs the event loop until pred holds; false on time-out.
inline bool PumpUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    return PumpEventsUntil(pred, timeout);
}

inline void WriteConnection(const std::string& type, const std::string& port, const std::string& baud = "38400",
                            const std::string& net = "", const std::string& partner = "",
                            const std::string& toPartner = "N")
{
    const std::string section = IntercomSection("qorvix");
    WriteProfileString(section, "ConnectionType", type);
    WriteProfileString(section, "ComPort", port);
    WriteProfileString(section, "BaudRate", baud);
    WriteProfileString(section, "NetAddress", net);
    WriteProfileString(section, "PartnerAddress", partner);
    WriteProfileString(section, "ConnectToPartner", toPartner);
}

inline std::string ConnectionValue(const char* name)
{
    return ReadProfileString(IntercomSection("qorvix"), name, "?");
}

// Short periods so that polls cost little; the links keep their read time-outs.
inline CommTimings QuickTimings()
{
    CommTimings t;
    t.period = std::chrono::milliseconds(200);
    t.afterFinishStatus = std::chrono::milliseconds(1);
    return t;
}
