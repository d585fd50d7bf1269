/*
 * Stores the arguments queued with the control slots, ignoring writes to slots out of range and
 * reading them as 0, and points each new request context at the current intercom.
 */
#include "comm/RequestContext.h"

#include "icom/Intercom.h"
#include "icom/SysConfig.h"

// Defined here because destroying the unique_ptr members needs the complete SystemConfiguration,
// which the header only declares.
ControlData::ControlData() = default;
ControlData::~ControlData() = default;

void ControlData::SetValue(int slot, uint32_t value)
{
    if (slot >= 0 && slot < kControlSlots)
        m_values[size_t(slot)] = value;
}

uint32_t ControlData::GetValue(int slot) const
{
    return slot >= 0 && slot < kControlSlots ? m_values[size_t(slot)] : 0;
}

void ControlData::SetSizeTestRecord(std::unique_ptr<SystemConfiguration> record)
{
    m_sizeTest = std::move(record);
}

void ControlData::SetKeyStateRecord(std::unique_ptr<KeyStateRecord> record)
{
    m_keyState = std::move(record);
}

void ControlData::Free(int slot)
{
    if (slot == kSizeTestSlot)
        m_sizeTest.reset();
    else if (slot == kKeyStateSlot)
        m_keyState.reset();
    SetValue(slot, 0);
}

RequestContext::RequestContext() : intercom(&CIntercom::Current()) {}
