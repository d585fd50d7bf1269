#pragma once
// The two text lines that every keypanel of the intercom shows while idle.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "icom/IcomObject.h"

class CKPScreenSaver : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 84;
    // The form with every character as a 16-bit value.
    static constexpr size_t kWideRecordSize = 164;
    static constexpr int kLines = 2;
    static constexpr size_t kLineWidth = 40;

    CKPScreenSaver();
    CKPScreenSaver(const CKPScreenSaver&) = default;
    // Both lines, both changed flags and the modified state.
    CKPScreenSaver& operator=(const CKPScreenSaver& source);

    // Line 0 or 1, always 40 characters; "" for any other line.
    std::string GetText(int line) const;
    // Nothing when the text equals the line; otherwise the line takes the
    // text up to its first zero or 40 characters and blanks for the rest.
    // With markChanged the line's changed flag and the object are marked.
    void SetText(std::string_view text, int line, int markChanged);
    bool IsLineChanged(int line) const { return line >= 0 && line < kLines && lineChanged[size_t(line)]; }

    void ClearChanges() override;
    // As an edit (needs "KP.Screen.Saver") both lines are marked changed.
    // Counts beyond 2 lines or 40 characters are taken as 2 and 40.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    // form kWideRecordSize writes the 164-byte form, any other the 84-byte one.
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int form, const CIntercom&) const override
    {
        return size_t(form) == kWideRecordSize ? kWideRecordSize : kRecordSize;
    }

private:
    std::array<std::string, kLines> lines;
    std::array<int32_t, kLines> lineChanged{};
};
