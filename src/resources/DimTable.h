#pragma once
// An inter-panel DIM table: a set of ports, an 8-character name and the
// level (a crosspoint gain index) to which they dim each other. Its 142-byte
// record is the same in setup files and clipboard blocks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"

class CDimTable : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 142;
    static constexpr int kMaxMembers = 1024;
    static constexpr size_t kNameWidth = 8;
    static constexpr uint16_t kNewTableLevel = 12;

    // No members, a name of 8 blanks (the document gives each table its own)
    // and the level a new table starts with.
    CDimTable();
    CDimTable(const CDimTable& other) = default;
    // Modified state, members, name, level and every change mark.
    CDimTable& operator=(const CDimTable& source) = default;

    // port from 1. Nothing happens when the membership already is as asked;
    // with notify a real change is pending and marks the table.
    void SetMember(int port, int on, int notify);
    bool IsMember(int port) const { return members.GetAt(port - 1); }
    bool IsMemberChanged(int port) const { return changedMembers.GetAt(port - 1); }
    // A text of more than 8 characters is refused; a shorter one is padded
    // with blanks. Marks nothing: the document decides what is an edit.
    void SetName(std::string_view text);

    void ClearChanges() override;
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    CBitArray members; // port p in bit p - 1
    std::string name;  // always 8 characters
    uint16_t level = kNewTableLevel;
    CBitArray changedMembers;
    int32_t levelChanged = 0;
    int32_t nameChanged = 0;
};
