#include "comm/Comm.h"

#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

CComm::CComm(MessageTarget* owner) : m_owner(owner) {}

CComm::~CComm() = default;

int CComm::Read(uint8_t* buffer, size_t& count)
{
    const int result = ReadImpl(buffer, count);
    // A read time-out is the idle case and would only make the lamp flicker.
    if (m_owner && result != LINK_TIMEOUT)
        m_owner->Post(Msg::LinkLamps, result >= 0 ? kLampReadOk : kLampReadFailed, result);
    return result;
}

int CComm::Write(const uint8_t* buffer, size_t length)
{
    const int result = WriteImpl(buffer, length);
    if (m_owner)
        m_owner->Post(Msg::LinkLamps, result >= 0 ? kLampWriteOk : kLampWriteFailed, result);
    return result;
}

int CComm::ReadImpl(uint8_t*, size_t& count)
{
    count = 0;
    return LINK_NOT_SUPPORTED;
}

int CComm::WriteImpl(const uint8_t*, size_t)
{
    return LINK_NOT_SUPPORTED;
}

void CComm::SetParams(int first, int terminator)
{
    m_firstParam = first;
    m_terminator = terminator;
}
