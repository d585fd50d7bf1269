#pragma once
// Reading the intercom is driven by what is still wanted. A request manager
// is the set of items of one kind of request that still have to be asked
// for: views, dialogs and reply handlers mark items, the worker asks the
// manager for its next request, and the manager turns its lowest pending
// items into one message descriptor and clears what that request covers.
// Marking an item twice costs nothing; neighbouring marks collapse into one
// request of a range.
//
// Items are 0-based inside a manager; descriptors carry them 1-based.
//
// Threads: every public operation takes the manager's own lock (a
// std::mutex, not re-entrant). The counting runs hold it for their whole run
// and serve through the lock-free inner path, so that a mark another thread
// makes meanwhile waits and is never lost when a snapshot is put back. A
// caller holding the link driver's state lock may take a manager's lock,
// never the other way round. Managers that read the document (machine
// versions, bus expander status, live trims, live VOX, device memory) do so
// inside GetNextRequest: the worker calls it with DocumentRebuildLock()
// held shared, the window thread (counting runs) needs no lock for it.

#include <cstdint>
#include <mutex>

#include "comm/MsgDescriptor.h"
#include "platform/BitArray.h"

class CIntercom;
struct RequestContext;

class CRequestMgr {
public:
    explicit CRequestMgr(uint32_t count);
    virtual ~CRequestMgr() = default;
    CRequestMgr(const CRequestMgr&) = delete;
    CRequestMgr& operator=(const CRequestMgr&) = delete;

    // The next request, clearing the items it covers; false when there is
    // nothing to ask.
    bool GetNextRequest(CMsgDescriptor& descriptor);
    // How many messages the manager still wants to send.
    int MessagesStillNeeded();
    // Marks every item, counts the messages a full read takes, and leaves
    // every item pending.
    int CountByDraining();
    // Counts the messages the items now pending take; changes nothing.
    int CountBySnapshot();

    void MarkItem(uint32_t item);
    // Marks items 0 .. min(n, count) - 1.
    void MarkFirst(uint32_t n);
    void MarkAll();
    void ClearItem(uint32_t item);
    // Clears n items from first on, bounded by the count.
    void ClearRange(uint32_t n, uint32_t first);
    void ClearAll();
    bool IsPending(uint32_t item) const;

    uint32_t GetCount() const { return m_count; }
    uint32_t GetPendingCount() const;
    // Lowest pending item; the count when nothing is pending.
    uint32_t GetLowMark() const;
    // Highest pending item; the count while nothing is pending, and, as
    // marks only raise it, it stays at the count until the last pending
    // item is cleared.
    uint32_t GetHighMark() const;

protected:
    // The per-class work, called with m_lock held; must not lock it again.
    virtual bool NextRequestLocked(CMsgDescriptor& descriptor) = 0;
    virtual int MessagesStillNeededLocked() = 0;

    // The marking operations without taking the lock (m_lock held).
    void MarkItemLocked(uint32_t item);
    void MarkAllLocked();
    void ClearItemLocked(uint32_t item);
    void ClearRangeLocked(uint32_t n, uint32_t first);
    void ClearAllLocked();
    int CountByDrainingLocked();
    int CountBySnapshotLocked();

    bool AnyPending() const { return m_pending != 0; }
    // Items from first towards the end, at most k (a chunk of 0 counts as
    // 1, so that a request always covers something).
    uint32_t RunFrom(uint32_t first, uint32_t k) const;
    // The requests a chunked read from the low mark to the end takes.
    int ChunksToEnd(uint32_t chunk) const;

    const uint32_t m_count;

    mutable std::mutex m_lock; // guards m_low, m_high, m_pending, m_bits
    uint32_t m_low;
    uint32_t m_high;
    uint32_t m_pending = 0;
    CBitArray m_bits;

private:
    void RecomputeMarks(uint32_t firstCleared, uint32_t lastCleared);
};

// A bank of the link's control slots: one mark per slot, served round robin
// so that one busy slot cannot starve the others.
class CQueryRequestMgr : public CRequestMgr {
public:
    CQueryRequestMgr();
    uint32_t GetCursor() const;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }

private:
    uint32_t m_cursor = 0; // guarded by m_lock
};

// The alpha change counters of one alpha set over all matrices.
class CMDRNA_AlphaCounterReq : public CRequestMgr {
public:
    CMDRNA_AlphaCounterReq(uint32_t count, int alphaSet) : CRequestMgr(count), m_alphaSet(alphaSet) {}

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return AnyPending() ? 1 : 0; }

private:
    const int m_alphaSet;
};

// A manager whose requests carry one message code.
class CMERODataRequest : public CRequestMgr {
public:
    CMERODataRequest(uint32_t count, int code) : CRequestMgr(count), m_code(code) {}
    int GetCode() const { return m_code; }

protected:
    const int m_code;
};

// Alphas (up to 24 per request) or descriptions (up to 10) of one item kind.
class CMDRAlpha : public CMERODataRequest {
public:
    CMDRAlpha(uint32_t count, int code, int itemKind, int sizeSelector, const CIntercom& icom)
        : CMERODataRequest(count, code), m_itemKind(itemKind), m_sizeSelector(sizeSelector), m_icom(icom)
    {
    }
    int GetItemKind() const { return m_itemKind; }
    int GetSizeSelector() const { return m_sizeSelector; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    // A full read of the kind: marks every item and leaves it pending.
    int MessagesStillNeededLocked() override { return CountByDrainingLocked(); }

private:
    const int m_itemKind;
    const int m_sizeSelector; // alpha set 1..3, 0 for descriptions and single-size intercoms
    const CIntercom& m_icom;
};

// One item per request.
class CMDRNA_SingleItem : public CMERODataRequest {
public:
    using CMERODataRequest::CMERODataRequest;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }
};

// Every item in one request.
class CMDRNA_AllItems : public CMERODataRequest {
public:
    using CMERODataRequest::CMERODataRequest;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return AnyPending() ? 1 : 0; }
};

// The key assignments of one setup page of a port.
class CMDRNA_KeyAssn : public CMERODataRequest {
public:
    CMDRNA_KeyAssn(uint32_t count, int code, int pageIndex, const CIntercom& icom)
        : CMERODataRequest(count, code), m_pageIndex(pageIndex), m_icom(icom)
    {
    }
    int GetPageIndex() const { return m_pageIndex; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }

private:
    const int m_pageIndex;
    const CIntercom& m_icom;
};

// The key labels of one setup page of a port.
class CMDRNA_KeyLabel : public CMERODataRequest {
public:
    CMDRNA_KeyLabel(uint32_t count, int code, int pageIndex, const CIntercom& icom)
        : CMERODataRequest(count, code), m_pageIndex(pageIndex), m_icom(icom)
    {
    }
    int GetPageIndex() const { return m_pageIndex; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }

private:
    const int m_pageIndex;
    const CIntercom& m_icom;
};

// Keypanel data: one port alone, or a chunk of ports from the lowest pending.
class CMDRNA_KpReq : public CMERODataRequest {
public:
    CMDRNA_KpReq(uint32_t count, int code, uint32_t chunk) : CMERODataRequest(count, code), m_chunk(chunk) {}
    uint32_t GetChunk() const { return m_chunk; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return ChunksToEnd(m_chunk); }

private:
    const uint32_t m_chunk;
};

// The crosspoints of one port.
class CMDRNA_XptReq : public CMERODataRequest {
public:
    using CMERODataRequest::CMERODataRequest;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }
};

// One item with a fixed member count.
class CMDRNA_OneItem : public CMERODataRequest {
public:
    CMDRNA_OneItem(uint32_t count, int code, int fixed) : CMERODataRequest(count, code), m_fixed(fixed) {}
    int GetFixed() const { return m_fixed; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }

private:
    const int m_fixed;
};

// A chunk of items from the lowest pending, with two fixed parameters.
class CMDRNA_ItemRange : public CMERODataRequest {
public:
    CMDRNA_ItemRange(uint32_t count, int code, uint32_t chunk, int third, int fourth)
        : CMERODataRequest(count, code), m_chunk(chunk), m_third(third), m_fourth(fourth)
    {
    }
    uint32_t GetChunk() const { return m_chunk; }
    int GetThird() const { return m_third; }
    int GetFourth() const { return m_fourth; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return ChunksToEnd(m_chunk); }

private:
    const uint32_t m_chunk;
    const int m_third;
    const int m_fourth;
};

// The scroll flags of one resource kind, 32 items per request.
class CMDRNA_FUNCRESReq : public CMERODataRequest {
public:
    static constexpr uint32_t kChunk = 32;
    CMDRNA_FUNCRESReq(uint32_t count, int code, int itemKind) : CMERODataRequest(count, code), m_itemKind(itemKind) {}
    int GetItemKind() const { return m_itemKind; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return ChunksToEnd(kChunk); }

private:
    const int m_itemKind;
};

// One item with a fixed second and fourth parameter (gains, panel keys).
class CMDRNA_VolReq : public CMERODataRequest {
public:
    CMDRNA_VolReq(uint32_t count, int code, int second, int fourth)
        : CMERODataRequest(count, code), m_second(second), m_fourth(fourth)
    {
    }
    int GetSecond() const { return m_second; }
    int GetFourth() const { return m_fourth; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }

private:
    const int m_second;
    const int m_fourth;
};

// DMT-102 setup pages of one mode: the whole set per request, one request
// per pending item.
class CMDRNA_DMTSetupReq : public CMERODataRequest {
public:
    CMDRNA_DMTSetupReq(uint32_t count, int code, int third) : CMERODataRequest(count, code), m_third(third) {}
    int GetThird() const { return m_third; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }

private:
    const int m_third;
};

// A kind that is never asked for on its own: marks are dropped.
class CMDRNA_Misc : public CMERODataRequest {
public:
    using CMERODataRequest::CMERODataRequest;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return 0; }
};

// Managers that read the link driver's status and memory fields or the
// document through the request context.
class CMDRNA_ParamReq : public CMERODataRequest {
public:
    CMDRNA_ParamReq(uint32_t count, int code, const RequestContext& context)
        : CMERODataRequest(count, code), m_context(context)
    {
    }

protected:
    // (status matrix << 12) | item, the addressing of the status requests.
    int32_t MatrixItem(uint32_t item1) const;

    const RequestContext& m_context;
};

// Port status clears of one clear type: every pending port in one message
// that carries the set of ports.
class CMDRNA_KpClrReq : public CMDRNA_ParamReq {
public:
    CMDRNA_KpClrReq(uint32_t count, int code, const RequestContext& context, int clearType, int slot)
        : CMDRNA_ParamReq(count, code, context), m_clearType(clearType), m_slot(slot)
    {
    }
    int GetClearType() const { return m_clearType; }
    int GetSlot() const { return m_slot; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return AnyPending() ? 1 : 0; }

private:
    const int m_clearType;
    const int m_slot;
};

// Port parameters of one parameter type: every port in one message.
class CMDRNA_KpParamReq : public CMDRNA_ParamReq {
public:
    CMDRNA_KpParamReq(uint32_t count, int code, const RequestContext& context, int paramType)
        : CMDRNA_ParamReq(count, code, context), m_paramType(paramType)
    {
    }
    int GetParamType() const { return m_paramType; }

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return AnyPending() ? 1 : 0; }

private:
    const int m_paramType;
};

// A memory dump of a device as the memory view set it up.
class CMDRNA_DevMemReq : public CMDRNA_ParamReq {
public:
    using CMDRNA_ParamReq::CMDRNA_ParamReq;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return AnyPending() ? 1 : 0; }
};

// The trims of a port while the user drags them, read from the document.
class CMDRNA_RealTimeTrimReq : public CMDRNA_ParamReq {
public:
    using CMDRNA_ParamReq::CMDRNA_ParamReq;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }
};

// The VOX settings of a port while the user drags them, from the document.
class CMDRNA_RealTimeVoxReq : public CMDRNA_ParamReq {
public:
    using CMDRNA_ParamReq::CMDRNA_ParamReq;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }
};

// Machine versions, one device per request, only of devices whose live
// status says they are there.
class CMDRNA_MachVerReq : public CMDRNA_ParamReq {
public:
    using CMDRNA_ParamReq::CMDRNA_ParamReq;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }
};

// Bus expander status, one card slot per request, like the machine versions.
class CMDRNA_KLReq : public CMDRNA_ParamReq {
public:
    using CMDRNA_ParamReq::CMDRNA_ParamReq;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return int(m_pending); }
};

// Managers that also read the intercom description.
class CMDRNA_ParamIcomReq : public CMDRNA_ParamReq {
public:
    using CMDRNA_ParamReq::CMDRNA_ParamReq;

protected:
    const CIntercom& Icom() const;
    // The devices of the status device kind that the communication status
    // requests cover.
    uint32_t CommStatusLimit() const;
};

// Machine status of every device of the status device kind.
class CMDRNA_MachStatReq : public CMDRNA_ParamIcomReq {
public:
    using CMDRNA_ParamIcomReq::CMDRNA_ParamIcomReq;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return AnyPending() ? 1 : 0; }
};

// Communication status, up to 200 devices per request.
class CMDRNA_CommStatReq : public CMDRNA_ParamIcomReq {
public:
    static constexpr uint32_t kChunk = 200;
    using CMDRNA_ParamIcomReq::CMDRNA_ParamIcomReq;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return ChunksToEnd(kChunk); }
};

// Communication error clear of every device of the status device kind.
class CMDRNA_CommClrReq : public CMDRNA_ParamIcomReq {
public:
    using CMDRNA_ParamIcomReq::CMDRNA_ParamIcomReq;

protected:
    bool NextRequestLocked(CMsgDescriptor& descriptor) override;
    int MessagesStillNeededLocked() override { return AnyPending() ? 1 : 0; }
};
