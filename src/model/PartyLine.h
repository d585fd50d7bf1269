#pragma once
// A party line: ports that talk and listen together, locally and over
// trunks, with its tally options.

#include <cstdint>
#include <span>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"

class CPartyLine : public CScrollableIcomObject {
public:
    static constexpr size_t kRecordSize = 261;
    static constexpr int kMaxMembers = 1024;

    CPartyLine();
    CPartyLine(const CPartyLine& other) = default;
    CPartyLine& operator=(const CPartyLine& source);

    // member is 1-based; local picks the local or the trunk set. With notify
    // a real change marks the member and the party line.
    void SetMember(int member, int local, int on, int notify);
    bool IsMember(int member, int local) const;
    bool IsMemberChanged(int member) const;

    void ClearChanges() override;
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    CBitArray localMembers;  // member n in bit n - 1
    CBitArray trunkMembers;
    CBitArray memberChanged; // a pending change in either set
    int32_t localTally = 0;
    int32_t localTallyChanged = 0;
    int32_t trunkTally = 0;
    int32_t trunkTallyChanged = 0;
};
