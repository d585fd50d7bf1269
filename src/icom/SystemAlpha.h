#pragma once
// An item's alpha: the short name keypanels show, in 4, 6 and 8 characters,
// the same three again as aliases for trunked intercoms, and the item's
// number text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "icom/IcomObject.h"
#include "icom/Intercom.h"
#include "platform/CodePage.h"

// Cuts text to width characters, or pads it with spaces to width.
std::string FitToWidth(std::string_view text, int width);

class CSystemAlpha : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 45;

    // Bits of textChanged.
    static constexpr int kAlpha4Changed = 0x01;
    static constexpr int kAlpha6Changed = 0x02;
    static constexpr int kAlpha8Changed = 0x04;
    static constexpr int kAlias4Changed = 0x08;
    static constexpr int kAlias6Changed = 0x10;
    static constexpr int kAlias8Changed = 0x20;
    static constexpr int kAlphasChanged = 0x07;
    static constexpr int kAliasesChanged = 0x38;

    CSystemAlpha() = default;
    CSystemAlpha(const CSystemAlpha& other) = default;
    CSystemAlpha& operator=(const CSystemAlpha& source);

    // Alphas and aliases equal; the number text does not count.
    bool IsEqual(const CSystemAlpha& other) const;
    // The set of the number text: the item's number in three digits, so a
    // list sorted on it as text reads in order.
    static constexpr int kNumberTextSet = 2;

    // set 0 alphas, set 1 aliases (6 and 8 by size, 4 for any other size);
    // any other set (kNumberTextSet) the number text.
    CodePageText GetText(int size, int set) const;
    static bool CompareText(const CSystemAlpha& a, const CSystemAlpha& b, int set, int size);
    // Size 0 asks whether any text of the set changed.
    bool IsTextChanged(int size, int set) const;
    // Stores text cut or padded to size (0: the alpha size in use, 16 counts
    // as 8 but names no alpha or alias). With markChanged a real change is
    // marked on the text and the object.
    void SetText(std::string_view text, int size, int set, int markChanged,
                 const CIntercom& icom = CIntercom::Current());

    void ClearChanges() override;
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

private:
    std::string* Target(int size, int set, int& changeBit);

    std::string numberText = "000";
    std::string alpha4 = "N000";
    std::string alpha6 = "N00000";
    std::string alpha8 = "N0000000";
    std::string alias4 = "N000";
    std::string alias6 = "N00000";
    std::string alias8 = "N0000000";
    int textChanged = 0;
};
