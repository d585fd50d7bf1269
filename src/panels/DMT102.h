#pragma once
// A DMT-102 panel: three modes ("Input/Output Gains", "RWS", "PLV"), each
// with an enable flag, an active setup page and four setup pages of 16 keys.
// Keys hold 1-based port numbers (modes 0 and 2) or IFB numbers (mode 1);
// 0xFFFF is no assignment, and so is a 0 read from a record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"

class ByteWriter;

// One setup page: 16 keys with their change marks.
class CDMTSetupPage {
public:
    static constexpr int kKeys = 16;
    // Bytes of a page in the record: 16 keys low byte first, 2 zero bytes.
    static constexpr size_t kRecordSize = 34;
    static constexpr uint32_t kNoKey = 0xFFFF;

    CDMTSetupPage();

    // Reads the page's piece of the record. A key of 0 names nothing, like
    // 0xFFFF, but is kept as 0 so that a re-save writes back what the record
    // held. As an edit (keyTable: the restriction table of what the keys
    // hold) a key naming an item the user may not use stays as it was; every
    // other key is taken and marked changed, equal or not.
    void DecodeKeys(std::span<const uint8_t> piece, int asEdit, int keyTable);
    void EncodeKeys(ByteWriter& out) const;

    std::array<uint32_t, kKeys> keys;
    CBitArray keyChanged; // a pending user change per key
};

class CDMT102 : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 416;
    static constexpr int kModes = 3;
    static constexpr int kPagesPerMode = 4;
    static constexpr int kKeysPerPage = CDMTSetupPage::kKeys;
    static constexpr uint32_t kNoKey = CDMTSetupPage::kNoKey;

    CDMT102();
    CDMT102(const CDMT102&) = default;
    // Takes over the source's modified state, then every field and mark.
    CDMT102& operator=(const CDMT102& source);

    // Setup page p of mode m; null outside 0..2 and 0..3.
    CDMTSetupPage* Page(int mode, int page);
    const CDMTSetupPage* Page(int mode, int page) const;

    bool IsKeyChanged(int page, int mode, int key) const;
    bool IsModeEnabled(int mode) const { return modeEnabled.GetAt(mode); }
    bool IsModeEnableChanged(int mode) const { return modeEnabledChanged.GetAt(mode); }
    // Sets or clears the enable bit when it differs; userEdit also marks the
    // mode's enable bit and the panel. Answers whether the bit changed.
    bool SetModeEnabled(int mode, int on, int userEdit);

    void ClearChanges() override;
    // The record: shown mode (written, never read), then per mode its active
    // setup page and four pages of keys, then the mode-disabled bits and three
    // zero bytes. Keys above the count of what they hold become no
    // assignment; an active page above 3 leaves the mode's page as it was. As
    // an edit each part is taken only under its mode's right and marked.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    // The mode the view shows; the view sets it without marking anything.
    uint32_t shownMode = 1;
    std::array<uint32_t, kModes> setupPage{};
    CBitArray modeEnabled;
    std::array<CDMTSetupPage, kModes * kPagesPerMode> pages; // mode m, page p at 4m + p
    std::array<uint32_t, kModes> setupPageChanged{};
    CBitArray modeEnabledChanged;
};
