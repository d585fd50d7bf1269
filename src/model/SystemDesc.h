#pragma once
// An item's 24-character description.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "icom/IcomObject.h"
#include "platform/CodePage.h"

class CSystemDesc : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 24;
    static constexpr size_t kWidth = 24;

    CSystemDesc() = default;
    CSystemDesc(const CSystemDesc& other) = default;
    CSystemDesc& operator=(const CSystemDesc& source);

    CodePageText GetText() const { return CodePageText(text); }
    // Stores text padded to 24 characters when it differs; a longer text is
    // ignored. Never marks the object: the document's setters do.
    void SetText(std::string_view newText);
    void SetBlank();
    // What an item number beyond the count shows.
    void SetUnknown();
    bool IsEmpty() const;

    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

private:
    std::string text = std::string(kWidth, ' ');
};
