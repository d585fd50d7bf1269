#pragma once
// The keypanel menu passwords and the DALVEX system password. Setup files
// carry them as the intercom stores them; nothing else may show them: they
// are never written to logs or debug output, and these classes offer no way
// to print them.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "icom/IcomObject.h"

// A password of Width characters, zero padded, whose record adds two zero
// bytes. Edits need the named right.
template <size_t Width>
class CPasswordObject : public CIcomObject {
public:
    static constexpr size_t kWidth = Width;
    static constexpr size_t kRecordSize = Width + 2;

    // The characters up to the first zero.
    std::string_view GetPassword() const;
    // Stores text cut to Width characters and zero filled when that differs
    // from the stored password; with markChanged the object is then marked.
    void SetPassword(std::string_view text, int markChanged);

    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

protected:
    explicit CPasswordObject(const char* editRight) : m_editRight(editRight) {}
    CPasswordObject(const CPasswordObject&) = default;
    CPasswordObject& operator=(const CPasswordObject& source);

private:
    std::array<char, Width + 1> m_text{}; // always ends in a zero
    const char* m_editRight;
};

// A keypanel menu password (items 1 and 2: menu access and service menu).
class CKPPassword : public CPasswordObject<32> {
public:
    CKPPassword() : CPasswordObject("KP.Menu.Passwords") {}
    CKPPassword(const CKPPassword&) = default;
    CKPPassword& operator=(const CKPPassword&) = default;
};

// The front panel configuration password of a DALVEX intercom.
class CDalvexPassword : public CPasswordObject<20> {
public:
    CDalvexPassword() : CPasswordObject("Icom.Passwords") {}
    CDalvexPassword(const CDalvexPassword&) = default;
    CDalvexPassword& operator=(const CDalvexPassword&) = default;
};

extern template class CPasswordObject<32>;
extern template class CPasswordObject<20>;
