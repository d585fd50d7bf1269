#pragma once
// An IFB: joins a default input port to an output port and dims the output
// to a level of the crosspoint gain table; it may also name a listen source
// and a tone override input. Its 14-byte record is the same in setup files,
// IFB messages and clipboard blocks.

#include <cstdint>
#include <span>

#include "icom/IcomObject.h"

class CIFB : public CScrollableIcomObject {
public:
    static constexpr size_t kRecordSize = 14;

    // A new IFB scrolls nowhere, has no ports and is dimmed to mute: the
    // default form takes the mute index of the program's gain table, the
    // document passes it.
    CIFB();
    explicit CIFB(uint16_t muteIndex);
    CIFB(const CIFB& other) = default;
    // Scroll flags, the six values and their change flags, modified state.
    CIFB& operator=(const CIFB& source) = default;

    void ClearChanges() override;
    // option is the validate flag of a paste: an output port the user may
    // not use is then left as it was.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    uint8_t dimAux = 0;         // travels with the dim level under the same right; nothing here edits it
    uint16_t dimLevel = 0;      // crosspoint gain index
    uint16_t inputPort = 0;     // ports: 0 for none
    uint16_t listenSourcePort = 0;
    uint16_t outputPort = 0;
    uint16_t tonePort = 0;
    int32_t dimAuxChanged = 0;
    int32_t dimLevelChanged = 0;
    int32_t inputChanged = 0;
    int32_t listenSourceChanged = 0;
    int32_t outputChanged = 0;
    int32_t toneChanged = 0;
};
