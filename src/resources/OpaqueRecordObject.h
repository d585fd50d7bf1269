#pragma once
// A data object whose record the program keeps whole, as the bytes it read,
// until the object learns its fields: the document can hold it, files and
// clipboard blocks carry it unchanged, and an edit goes only as far as the
// user's rights clearly allow.
//
// Assignable resources start their record with the scroll byte; for them the
// byte is the object's scroll flags and follows the shared scroll rules.

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "model/IcomObject.h"
#include "prefs/Rights.h"

// A default record: the scroll byte, then zeros.
inline std::vector<uint8_t> ScrollThenZeros(uint8_t scrollFlags, size_t size)
{
    std::vector<uint8_t> r(size, 0);
    if (size > 0)
        r[0] = scrollFlags;
    return r;
}

template <class Base>
class COpaqueRecordObject : public Base {
    static_assert(std::is_base_of_v<CIcomObject, Base>);
    static constexpr bool kScrollable = std::is_base_of_v<CScrollableIcomObject, Base>;

public:
    void ClearChanges() override
    {
        if constexpr (kScrollable)
            this->scrollChanged = 0;
        Base::ClearChanges();
    }

    // asEdit 1: nothing on an item the user may not use (answer 0); the
    // scroll byte by the user's scroll rights; the rest of the record only
    // when the user holds every right that governs a part of it (the parts
    // cannot be told apart yet), and then the object is marked.
    int Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
               const CIntercom& icom) override
    {
        const size_t size = RecordSize(0, icom);
        if (record.size() < size)
            return kDecodeShortRecord;
        const UserRights& rights = CurrentRights();
        if (asEdit && number != 0 &&
            rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
            return 0;
        if constexpr (kScrollable) {
            if (size > 0)
                this->DecodeScrollByte(record[0], kind, number, asEdit);
        }
        if (asEdit && !BodyEditAllowed(rights))
            return 1;
        m_bytes.assign(record.begin(), record.begin() + std::ptrdiff_t(size));
        if (asEdit)
            this->SetModified();
        return 1;
    }

    bool Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom& icom) override
    {
        const size_t size = RecordSize(0, icom);
        if (out.size() < size)
            return false;
        Write(out.first(size));
        if (clearChanges)
            ClearChanges();
        return true;
    }

    size_t RecordSize(int, const CIntercom&) const override { return m_defaultSize; }

protected:
    // editRights: the rights of every part of the record after the scroll
    // byte, a list that lives as long as the program (a static array).
    COpaqueRecordObject(std::vector<uint8_t> defaults, std::span<const char* const> editRights)
        : m_defaultSize(defaults.size()), m_bytes(std::move(defaults)), m_editRights(editRights)
    {
        if constexpr (kScrollable) {
            if (!m_bytes.empty())
                this->scrollFlags = m_bytes[0];
        }
    }
    COpaqueRecordObject(const COpaqueRecordObject&) = default;
    COpaqueRecordObject& operator=(const COpaqueRecordObject&) = default;

private:
    bool BodyEditAllowed(const UserRights& rights) const
    {
        if (m_editRights.size() == 0)
            return false;
        return std::all_of(m_editRights.begin(), m_editRights.end(),
                           [&rights](const char* name) { return rights.IsRightHeld(name); });
    }

    // Every byte of out: the bytes held, zero where they end.
    void Write(std::span<uint8_t> out) const
    {
        std::fill(out.begin(), out.end(), uint8_t(0));
        std::copy_n(m_bytes.begin(), std::min(out.size(), m_bytes.size()), out.begin());
        if constexpr (kScrollable) {
            if (!out.empty())
                out[0] = this->scrollFlags;
        }
    }

    size_t m_defaultSize;
    std::vector<uint8_t> m_bytes;
    std::span<const char* const> m_editRights;
};
