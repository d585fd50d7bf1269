/*
 * Keeps a description at a fixed width, padded with spaces, so that it can be copied to and from a
 * record without a length. SetText, SetBlank and SetUnknown change the text alone, while Decode as
 * an edit also checks the user's rights and marks the object.
 */
#include "model/SystemDesc.h"

#include <utility>

#include "platform/ByteIO.h"
#include "icom/Rights.h"

CSystemDesc& CSystemDesc::operator=(const CSystemDesc& source)
{
    AssignState(source);
    text = source.text;
    return *this;
}

void CSystemDesc::SetText(std::string_view newText)
{
    // The limit counts bytes; exactly 24 still fits.
    if (newText.size() > kWidth)
        return;
    std::string padded(newText);
    // Padding before the comparison makes "AB" equal to a stored "AB" with 22 spaces.
    padded.resize(kWidth, ' ');
    if (padded != text)
        text = std::move(padded);
}

void CSystemDesc::SetBlank() { text.assign(kWidth, ' '); }

void CSystemDesc::SetUnknown() { text.assign(kWidth, '?'); }

// A text of question marks from SetUnknown is not empty.
bool CSystemDesc::IsEmpty() const { return text.find_last_not_of(' ') == std::string::npos; }

int CSystemDesc::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                        const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    if (asEdit) {
        const int table = ResourceTypeToRestrictionTable(kind);
        const UserRights& rights = CurrentRights();
        // Number 0 names no single item to look up, so only the table's edit right decides.
        if (number != 0 && rights.IsItemRestrictedInTable(number, table))
            return 0;
        if (!rights.IsDescriptionEditAllowed(table))
            return 0;
        // Reached only once both checks have passed; a refused edit returns 0 with text and mark
        // unchanged.
        SetModified();
    }
    text.assign(reinterpret_cast<const char*>(record.data()), kRecordSize);
    return 1;
}

bool CSystemDesc::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.text(text, kWidth);
    if (clearChanges)
        ClearChanges();
    return true;
}
