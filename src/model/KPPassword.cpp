/*
 * Keeps a fixed-width password and moves it between the object and its record. SetPassword and
 * Decode both fill m_text, whose extra last character stays zero so that GetPassword finds an end
 * even at full width.
 */
#include "model/KPPassword.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "icom/Rights.h"

template <size_t Width>
CPasswordObject<Width>& CPasswordObject<Width>::operator=(const CPasswordObject& source)
{
    if (&source == this)
        return *this;
    // The target keeps its own m_editRight; only the state and the characters are copied.
    AssignState(source);
    m_text = source.m_text;
    return *this;
}

template <size_t Width>
std::string_view CPasswordObject<Width>::GetPassword() const
{
    return std::string_view(m_text.data());
}

template <size_t Width>
void CPasswordObject<Width>::SetPassword(std::string_view text, int markChanged)
{
    // A zero ends the text: what follows it would hide behind the padding.
    text = text.substr(0, text.find('\0'));
    std::array<char, Width + 1> fitted{};
    std::copy_n(text.begin(), std::min(text.size(), Width), fitted.begin());
    if (fitted == m_text)
        return;
    m_text = fitted;
    if (markChanged)
        SetModified();
}

template <size_t Width>
int CPasswordObject<Width>::Decode(std::span<const uint8_t> record, int, int, int, int, int asEdit,
                                   const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    // Without the right an edit answers 0 and the stored password stays; with it the object is
    // marked even if the record holds the same text.
    if (asEdit) {
        if (!CurrentRights().IsRightHeld(m_editRight))
            return 0;
        SetModified();
    }
    std::copy_n(record.begin(), Width, m_text.begin());
    m_text[Width] = 0;
    return 1;
}

template <size_t Width>
bool CPasswordObject<Width>::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.bytes(reinterpret_cast<const uint8_t*>(m_text.data()), Width);
    w.zeros(2);
    if (clearChanges)
        ClearChanges();
    return true;
}

// The members are defined in this source file, so a further width needs its own instantiation here
// to link.
template class CPasswordObject<32>;
template class CPasswordObject<20>;
