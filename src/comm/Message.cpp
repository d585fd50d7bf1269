/*
 * Copies messages between the link form and the builder form, and bounds access to their data
 * area.
 */
#include "comm/Message.h"

#include <algorithm>

void CMessage::CopyFrom(const CMEROMsg& source)
{
    code = source.code;
    number = source.number;
    nak = source.nak;
    ctrl = source.ctrl;
    auth = source.auth;
    data = source.data;
    length = source.length;
}

bool CMessage::SetData(std::span<const uint8_t> bytes)
{
    if (bytes.size() > kMaxMessageData)
        return false;
    std::copy(bytes.begin(), bytes.end(), data.begin());
    // Bytes past the new length keep their earlier values, so readers must go by length.
    length = uint32_t(bytes.size());
    return true;
}

std::span<const uint8_t> CMessage::Data() const
{
    // A copied length is unchecked: 2100 still yields 2000 bytes here.
    return {data.data(), std::min<size_t>(length, kMaxMessageData)};
}

void CMEROMsg::CopyFrom(const CMessage& source)
{
    code = source.code;
    number = source.number;
    nak = source.nak;
    ctrl = source.ctrl;
    auth = source.auth;
    data = source.data;
    length = source.length;
}
