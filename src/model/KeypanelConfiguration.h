#pragma once
// The chain of panel types of one port: the main panel and up to three
// expansions, as the user set them and as the intercom reports them.

#include <array>
#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CKeypanelConfiguration : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 16;
    static constexpr int kPositions = 4;

    // Whether the program is in ONLINE mode: there the reported types are the
    // intercom's own and neither a file nor a copy may overwrite them. The
    // shell installs the answer of its application mode; until it does, the
    // program counts as not online.
    using OnlineModeQuery = bool (*)();
    static OnlineModeQuery SetOnlineModeQuery(OnlineModeQuery query);
    static bool IsOnlineMode();

    CKeypanelConfiguration() = default;
    CKeypanelConfiguration(const CKeypanelConfiguration& other);
    CKeypanelConfiguration& operator=(const CKeypanelConfiguration& source);

    // packed holds the four type codes, position 0 in the lowest byte.
    void SetPanelTypes(uint32_t packed, int notify);
    void SetReportedPanelTypes(uint32_t packed);

    void ClearChanges() override;
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    std::array<uint8_t, kPositions> userType{};     // chosen by the user
    std::array<uint8_t, kPositions> reportedType{}; // reported by the intercom
    int defaultView = 0;
    int typesChanged = 0; // userType has a pending change
    int changed = 0;      // the decoder stored something as a user edit
};
