#pragma once
// The 266 kinds of request the link asks the intercom for, each in a fixed
// manager slot, and the factory that fills the slots from the intercom
// description once the intercom's configuration is known. Everybody else
// reaches a manager only by its slot number. Also the program's constant
// tables around the slots: the capability gates of bulk marking, the two
// scheduling orders and the message code of each control slot.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "comm/RequestMgr.h"
#include "icom/Intercom.h"

struct RequestContext;

constexpr int kManagerSlots = 266;
// A gate that always allows the slot.
constexpr int kGateAlways = 101;

// The message code of a control slot 0..38; 0 for a slot that carries no
// request (and outside the bank).
int ControlSlotCode(int slot);

// The capability gate of a manager slot for bulk marking: kGateAlways, or
// the capability bit the slot needs. VIRN intercoms use the second table.
int SlotGate(int slot, bool virn);

// Scheduling orders: the data requests by priority, then the alpha and
// description lists in the background. Together they name every slot once.
std::span<const int> PriorityList();
std::span<const int> BackgroundList();

class CRequestMgrTable {
public:
    // The context gives the description the managers are sized from and the
    // fields the status managers read; it must outlive the table.
    explicit CRequestMgrTable(RequestContext& context);
    ~CRequestMgrTable();
    CRequestMgrTable(const CRequestMgrTable&) = delete;
    CRequestMgrTable& operator=(const CRequestMgrTable&) = delete;

    // Window thread. Builds every manager from the context's intercom
    // description, unless they are built already for a description the same
    // as it (then the managers and their marks stay and the answer is false).
    // Takes DocumentRebuildLock() exclusively, so the worker cannot be
    // choosing a request meanwhile, then linkStateLock, which guards this
    // table; the caller holds neither (nor any other link lock). The link
    // driver clears its progress flag when this answers true.
    bool CreateRequestManagers(std::mutex& linkStateLock);
    // Deletes every manager; the caller holds the link state lock.
    void DeleteRequestManagers();

    // The manager of a slot; null for an empty slot or a slot outside
    // 0..265. The caller holds the link state lock.
    CRequestMgr* GetManager(int slot) const;
    bool AreManagersBuilt() const { return m_built; }
    // The description the managers were built from.
    const CIntercom& GetLiveDescription() const { return m_live; }

private:
    void CreateManagers();

    RequestContext& m_context;
    // Guarded by the link state lock (and replaced only under the rebuild lock).
    std::array<std::unique_ptr<CRequestMgr>, kManagerSlots> m_slots;
    CIntercom m_live;
    bool m_built = false;
};
