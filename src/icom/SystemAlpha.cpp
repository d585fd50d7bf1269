#include "icom/SystemAlpha.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/ByteIO.h"
#include "icom/Rights.h"

std::string FitToWidth(std::string_view text, int width)
{
    const size_t w = width > 0 ? size_t(width) : 0;
    std::string out(text.substr(0, w));
    out.resize(w, ' ');
    return out;
}

namespace {

// Whether stored equals FitToWidth(text, width), without building the latter.
bool FitsAs(const std::string& stored, std::string_view text, int width)
{
    const size_t w = width > 0 ? size_t(width) : 0;
    if (stored.size() != w)
        return false;
    const size_t kept = std::min(text.size(), w);
    if (std::string_view(stored).substr(0, kept) != text.substr(0, kept))
        return false;
    return std::all_of(stored.begin() + std::ptrdiff_t(kept), stored.end(), [](char c) { return c == ' '; });
}

} // namespace

CSystemAlpha& CSystemAlpha::operator=(const CSystemAlpha& source)
{
    AssignState(source);
    numberText = source.numberText;
    alpha4 = source.alpha4;
    alpha6 = source.alpha6;
    alpha8 = source.alpha8;
    alias4 = source.alias4;
    alias6 = source.alias6;
    alias8 = source.alias8;
    textChanged = source.textChanged;
    return *this;
}

bool CSystemAlpha::IsEqual(const CSystemAlpha& other) const
{
    return alpha4 == other.alpha4 && alpha6 == other.alpha6 && alpha8 == other.alpha8 &&
           alias4 == other.alias4 && alias6 == other.alias6 && alias8 == other.alias8;
}

CodePageText CSystemAlpha::GetText(int size, int set) const
{
    switch (set) {
    case 0:
        return CodePageText(size == 6 ? alpha6 : size == 8 ? alpha8 : alpha4);
    case 1:
        return CodePageText(size == 6 ? alias6 : size == 8 ? alias8 : alias4);
    default:
        return CodePageText(numberText);
    }
}

bool CSystemAlpha::CompareText(const CSystemAlpha& a, const CSystemAlpha& b, int set, int size)
{
    return a.GetText(size, set) == b.GetText(size, set);
}

bool CSystemAlpha::IsTextChanged(int size, int set) const
{
    int bits = 0;
    switch (size) {
    case 0: bits = kAlphasChanged; break;
    case 4: bits = kAlpha4Changed; break;
    case 6: bits = kAlpha6Changed; break;
    case 8: bits = kAlpha8Changed; break;
    default: return false;
    }
    // The alias bits sit three places above the alpha bits.
    if (set != 0)
        bits <<= 3;
    return (textChanged & bits) != 0;
}

std::string* CSystemAlpha::Target(int size, int set, int& changeBit)
{
    changeBit = 0;
    if (set != 0 && set != 1)
        return &numberText;
    switch (size) {
    case 4: changeBit = kAlpha4Changed; break;
    case 6: changeBit = kAlpha6Changed; break;
    case 8: changeBit = kAlpha8Changed; break;
    default: return nullptr;
    }
    if (set == 1)
        changeBit <<= 3;
    if (set == 0)
        return size == 4 ? &alpha4 : size == 6 ? &alpha6 : &alpha8;
    return size == 4 ? &alias4 : size == 6 ? &alias6 : &alias8;
}

void CSystemAlpha::SetText(std::string_view text, int size, int set, int markChanged, const CIntercom& icom)
{
    if (size == 0)
        size = icom.GetAlphaSize();
    // Size 16 counts as 8 characters, but only the number text takes it:
    // alphas and aliases have no text of that size.
    const int width = size == 16 ? 8 : size;
    int changeBit = 0;
    std::string* target = Target(size, set, changeBit);
    // Compared and stored in place: a new document sets thousands of texts.
    if (!target || FitsAs(*target, text, width))
        return;
    const size_t w = width > 0 ? size_t(width) : 0;
    target->assign(text.substr(0, w));
    target->resize(w, ' ');
    if (markChanged) {
        textChanged |= changeBit;
        SetModified();
    }
}

void CSystemAlpha::ClearChanges()
{
    ClearModified();
    textChanged = 0;
}

int CSystemAlpha::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                         const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;

    // Port input and lookup alphas belong to the port: its item set and its
    // alias right decide. Only the alpha right stays with the alpha set, so
    // that input alphas have a right of their own.
    const int portKind = (kind == 10 || kind == 11) ? 0 : kind;
    const int itemTable = ResourceTypeToRestrictionTable(portKind);
    const UserRights& rights = CurrentRights();
    if (asEdit && number != 0 && rights.IsItemRestrictedInTable(number, itemTable))
        return 0;

    ByteReader in(record);
    numberText = in.text(3);
    std::string a4 = in.text(4), a6 = in.text(6), a8 = in.text(8);
    std::string s4 = in.text(4), s6 = in.text(6), s8 = in.text(8);

    if (!asEdit || rights.IsAlphaEditAllowed(ResourceTypeToRestrictionTable(kind))) {
        alpha4 = std::move(a4);
        alpha6 = std::move(a6);
        alpha8 = std::move(a8);
        if (asEdit) {
            textChanged |= kAlphasChanged;
            SetModified();
        }
    }
    if (asEdit && !rights.IsAliasEditAllowed(itemTable))
        return 0;
    alias4 = std::move(s4);
    alias6 = std::move(s6);
    alias8 = std::move(s8);
    if (asEdit) {
        textChanged |= kAliasesChanged;
        SetModified();
    }
    return 1;
}

bool CSystemAlpha::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    // A number text set at the alpha size in use may be longer; the record
    // keeps its first three characters.
    w.text(numberText, 3);
    w.text(alpha4, 4);
    w.text(alpha6, 6);
    w.text(alpha8, 8);
    w.text(alias4, 4);
    w.text(alias6, 6);
    w.text(alias8, 8);
    w.zeros(6);
    if (clearChanges) {
        textChanged &= ~0x3F;
        if (textChanged == 0)
            ClearModified();
    }
    return true;
}
