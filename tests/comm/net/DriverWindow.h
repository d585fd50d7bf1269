#pragma once
// Plays the frame window and the transfer progress dialog for the link
// driver in end-to-end tests: hands waiting pairs to the driver when it
// announces them (0x8507), feeds and acknowledges a running transfer, and
// answers the worker's questions. Only posted messages drive it: taking
// pairs at other times wakes the worker so often that polls never fall due.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>

#include "RecordingMessageTarget.h"
#include "comm/MEROComm.h"
#include "comm/SendAll.h"
#include "platform/WindowMessages.h"
#include "platform/Profile.h"

class DriverWindow {
public:
    explicit DriverWindow(CMEROComm& driver) : m_driver(driver) {}

    MessageTarget* Target() { return &target; }

    // Runs the window thread's part until pred holds; false on time-out.
    bool PumpUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const auto posted = target.Messages();
            for (; m_seen < posted.size(); ++m_seen) {
                const auto& m = posted[m_seen];
                switch (m.msg) {
                case Msg::ReplyWaiting:
                    m_driver.ProcessReceived(0, kAllPairs);
                    break;
                case Msg::BulkNeedMessages:
                    m_driver.PullSessionMessages(2);
                    m_driver.ContinueSession();
                    break;
                case Msg::BulkAllSent:
                    m_driver.AcknowledgeSession();
                    break;
                case Msg::LinkRefused:
                    if (m.lParam == 1) // a refused request: the frame's question
                        m_driver.AnswerOwnerWindow(questionAnswer);
                    break;
                default:
                    break;
                }
            }
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    bool PumpUntilState(int state, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return PumpUntil([&] { return m_driver.GetState() == state; }, timeout);
    }

    // Posted messages of msg (any wParam/lParam when not given).
    size_t Count(uint32_t msg, std::optional<uintptr_t> wParam = {}, std::optional<intptr_t> lParam = {}) const
    {
        size_t n = 0;
        for (const auto& m : target.Messages())
            if (m.msg == msg && (!wParam || m.wParam == *wParam) && (!lParam || m.lParam == *lParam))
                ++n;
        return n;
    }
    bool Posted(uint32_t msg, std::optional<uintptr_t> wParam = {}, std::optional<intptr_t> lParam = {}) const
    {
        return Count(msg, wParam, lParam) > 0;
    }

    RecordingMessageTarget target;
    intptr_t questionAnswer = 0;

private:
    CMEROComm& m_driver;
    size_t m_seen = 0;
};

// The connection settings of the current intercom profile.
inline void WriteLinkSettings(const std::string& type, const std::string& port, const std::string& net,
                              const std::string& partner = "", const std::string& connectToPartner = "N")
{
    const std::string section = IntercomSection("qorvix");
    WriteProfileString(section, "ConnectionType", type);
    WriteProfileString(section, "ComPort", port);
    WriteProfileString(section, "BaudRate", "38400");
    WriteProfileString(section, "NetAddress", net);
    WriteProfileString(section, "PartnerAddress", partner);
    WriteProfileString(section, "ConnectToPartner", connectToPartner);
}

inline std::string LinkSetting(const char* name)
{
    return ReadProfileString(IntercomSection("qorvix"), name, "?");
}

// An IPv4 address in network byte order.
inline uint32_t Ip(const char* dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

// Short periods so that polls and waits cost little; the links keep their
// own read time-outs.
inline CommTimings ShortLinkTimings()
{
    CommTimings t;
    t.period = std::chrono::milliseconds(200);
    t.afterFinishStatus = std::chrono::milliseconds(1);
    return t;
}

inline CMessage HandMade(int code, std::vector<uint8_t> data)
{
    CMessage m;
    m.code = code;
    m.SetData(data);
    return m;
}

// A transfer of ready messages.
class HandMadeTransfer : public CSendAll {
public:
    explicit HandMadeTransfer(std::vector<CMessage> messages) : m_messages(std::move(messages)) {}
    void Reset() override { m_next = 0; }
    bool GetNextMessage(CMessage& message) override
    {
        if (m_next >= m_messages.size())
            return false;
        message = m_messages[m_next++];
        return true;
    }

private:
    std::vector<CMessage> m_messages;
    size_t m_next = 0;
};
