#pragma once
// One statement of the intercom's user programmable logic: if (or while) a
// condition on input A, optionally joined with input B by a logic or
// comparison operator, holds, the intercom performs one output action.
// Numbers of ports, keys and resources are kept one lower than they are
// shown, as the intercom keeps them.

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "icom/IcomObject.h"

// Input condition types (0 none).
namespace UPLInputType {
enum : uint8_t {
    None = 0,
    Statement = 1,
    GPIInput = 2,
    LocalGPIInput = 3,
    GPIOutput = 4,
    LocalGPIOutput = 5,
    TalkKey = 6,
    ListenKey = 7,
    Resource = 8,
    Crosspoint = 9,
    InputTalking = 10,
    OutputListening = 11,
    HeadsetTransfer = 12,
    Date = 13,    // input A: the current date; input B: the target date
    Time = 14,    // input A: the current time; input B: the target time
    IFBInterrupted = 15,
    Counter = 16, // input A: a statement's counter; input B: the target value
    VoxAudio = 17,
    AnyTalkKey = 18,
    Last = 18,
};
}

// Output action types (0 none).
namespace UPLOutputType {
enum : uint8_t {
    None = 0,
    CloseCrosspoint = 1,
    InhibitCrosspoint = 2,
    AssertGPIOutput = 3,
    InhibitGPIOutput = 4,
    AssertLocalGPIOutput = 5,
    InhibitLocalGPIOutput = 6,
    ForceTalkKeyClosure = 7,
    ForceTalkKeyOpen = 8,
    DimCrosspointVolume = 9,
    LoadFile = 10,
    ForceListenKeyClosure = 11,
    ForceListenKeyOpen = 12,
    ClearCounter = 13,
    InhibitOutput = 14,
    InformCommandLineProtocol = 15,
    SetHeadsetTransferState = 16,
    SetTalkKeyLEDState = 17,
    SetListenKeyLEDState = 18,
    SetIFBProgramInput = 19,
    StartPagingSystemMacro = 20,
    StopPagingSystemMacro = 21,
    Last = 21,
};
}

// The logic byte of a statement.
namespace UPLLogic {
constexpr uint8_t ComparisonMode = 0x20; // input A is compared with input B
constexpr uint8_t ComparisonMask = 0x07; // comparison operator, comparison mode
constexpr uint8_t OperatorMask = 0x03;   // logic operator, logic mode
constexpr uint8_t InvertA = 0x04;        // logic mode only
constexpr uint8_t InvertB = 0x08;        // logic mode only
// Logic operators.
constexpr uint8_t None = 0; // input A alone
constexpr uint8_t And = 1;
constexpr uint8_t Or = 2;
constexpr uint8_t Xor = 3;
// Comparison operators; 6 and 7 name none.
constexpr uint8_t Equal = 0;
constexpr uint8_t NotEqual = 1;
constexpr uint8_t Less = 2;
constexpr uint8_t GreaterOrEqual = 3;
constexpr uint8_t Greater = 4;
constexpr uint8_t LessOrEqual = 5;
constexpr uint8_t LastComparison = 5;
} // namespace UPLLogic

// The word that stands for "ALL" counters (Clear Counter) and for "NONE"
// (the program input of Set IFB Program Input).
constexpr uint16_t kUPLAllOrNone = 0xFFFF;

// Choice kinds of data fields that offer no item list.
namespace UPLChoice {
constexpr int FileName = -1;
constexpr int Date = -2;
constexpr int Time = -3;
constexpr int Value = -4;
// Lists that are no item kinds: the crosspoint dim levels (a gain type) and
// the keypanel state lists.
constexpr int DimLevel = 37;
constexpr int HeadsetState = 49;
constexpr int LEDState = 50;
} // namespace UPLChoice

// One data field of an input or output type: whether the type has it, its
// label, the item kind (or choice kind above) its number names, and whether a
// port in it is named by its input alpha.
struct UPLField {
    bool shown = false;
    const char* label = "";
    int choiceKind = 0;
    bool inputAlpha = false;
};

class CIntercom;

// Field 0..1 of an input type (the first or the second input); field 0..2
// of an output type. Unknown types and fields are not shown.
UPLField UPLInputField(int type, bool isSecond, int field);
UPLField UPLOutputField(int type, int field);
// Whether the intercom offers the type at all (its capabilities and counts).
bool IsUPLInputTypeOffered(int type, const CIntercom& icom);
bool IsUPLOutputTypeOffered(int type, const CIntercom& icom);

// One input condition of a statement.
struct UPLInput {
    uint8_t type = UPLInputType::None;
    // Two big-endian words, or date or time bytes, or one 32-bit value.
    std::array<uint8_t, 4> data{};
    int32_t isSecond = 0; // input B: date, time and counter name the target
    int32_t changed = 0;  // type or data has a pending change

    uint16_t Word(int index) const;
    // The four data bytes as one big-endian value (a counter's target).
    uint32_t Value() const;
};

// The target carried in the data bytes of an input B: local midnight of the
// date, or the time of day on 1 January 2001; 0 when the bytes name no real
// date or time, which every reader takes as "no target set".
std::time_t UPLTargetDate(const UPLInput& input);
std::time_t UPLTargetTime(const UPLInput& input);

// The output action of a statement.
struct UPLOutput {
    static constexpr size_t kDataSize = 13;
    static constexpr size_t kFileNameSize = 12;

    uint8_t type = UPLOutputType::None;
    // Three big-endian words, or a Load File name of up to 12 characters
    // ended by a zero inside the 13 bytes.
    std::array<uint8_t, kDataSize> data{};

    uint16_t Word(int index) const;
    // The Load File name: the bytes up to the first zero, never beyond the
    // 13 data bytes.
    std::string FileName() const;
};

class CUPLStatement : public CIcomObject {
public:
    static constexpr size_t kRecordSize = 64;
    static constexpr size_t kCommentSize = 32;
    static constexpr size_t kReservedOffset = 26;
    static constexpr size_t kReservedSize = 6;

    CUPLStatement();
    CUPLStatement(const CUPLStatement& other) = default;
    // Values, change flags and the modified state.
    CUPLStatement& operator=(const CUPLStatement& source);

    void ClearChanges() override;
    // asEdit 1: refused (answer 0, nothing changes) on a statement the user
    // may not use or without the right to define logic; otherwise every field
    // is taken and marked. Reserved bytes are ignored. The duplicate-output
    // marks are not touched here: whoever decodes a batch of statements has
    // the document mark them once the batch is in (UpdateUPLDuplicateMarks).
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    // Reserved bytes are always written as zero.
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    bool IsEnabled() const { return enabled != 0; }
    bool IsComparison() const { return (logic & UPLLogic::ComparisonMode) != 0; }
    // Word 0..2 of the output data; 0 for any other index.
    uint16_t GetOutputWord(int index) const;
    // Input 0 or 1 is a date or time condition.
    bool IsDateOrTimeInput(int index) const;
    // Output actions that happen once when the condition becomes true ("If
    // ..."), as opposed to those that last while it holds ("While ...").
    bool IsEventAction() const;
    // Whether the other statement drives the same output as this one, so the
    // two would fight over it.
    bool SameOutputAs(const CUPLStatement* other) const;

    // Setters of the editor. Each does nothing (false) when the value is
    // already stored or the index is out of range; a change stores it, sets
    // the field's change flag, marks the statement and answers true.
    bool SetInputType(int input, uint8_t type);
    bool SetInputWord(int input, int word, uint16_t number);
    // Input B's 32-bit target value: high half in word 0, low half in word 1.
    bool SetTargetValue(uint32_t value);
    // Also zeroes each output word the new type has no field for.
    bool SetOutputType(uint8_t type);
    bool SetOutputWord(int word, uint16_t number);
    // Target date or time of an input whose isSecond is set, from a time value
    // in local time. A date outside 1970..2037 is refused.
    bool SetDate(int input, std::time_t value);
    bool SetTime(int input, std::time_t value);
    // The target of an input whose isSecond is set (false otherwise), as
    // UPLTargetDate and UPLTargetTime read it.
    bool GetDate(int input, std::time_t& value) const;
    bool GetTime(int input, std::time_t& value) const;

    int32_t enabled = 1; // only the low byte travels
    std::array<UPLInput, 2> inputs{};
    UPLOutput output;
    int32_t outputChanged = 0;
    uint8_t logic = 0;
    int32_t invertAChanged = 0;
    int32_t invertBChanged = 0;
    std::string comment; // exactly kCommentSize characters, space padded
    int32_t enabledChanged = 0;
    int32_t commentChanged = 0;

private:
    bool StoreInputBytes(int input, const std::array<uint8_t, 4>& bytes);
    void SetOutputWordBytes(int word, uint16_t number);
};
