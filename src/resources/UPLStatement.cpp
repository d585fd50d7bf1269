/*
 * Converts a logic statement between its 64-byte record and editable fields, and holds the tables
 * that say which data fields each input and output type uses. Decode fills the fields from a
 * record and Encode writes them back in the same order; in between, the setters change single
 * values, raise the matching change flag and mark the object modified. The output table also
 * steers behaviour: SetOutputType uses it to drop data the new type has no field for, and
 * SameOutputAs to pick the words it compares. Date and time targets stay raw bytes in an input and
 * become time values only when they are read.
 */
#include "resources/UPLStatement.h"

#include <algorithm>

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"

namespace {

// Capability bits that decide which input and output types an intercom runs.
constexpr int kCapLocalLogic = 30;
constexpr int kCapUPLCounters = 38;
constexpr int kCapUPLOutputInhibit = 54;
constexpr int kCapUPLKeypanelControl = 56; // headset transfer and key LEDs, command line protocol
constexpr int kCapUPLProgramIFBInput = 60;
constexpr int kCapVox = 83;
constexpr int kCapUPLAnyTalkKey = 85;
constexpr int kCapUPLPagingMacros = 92;

constexpr const char* kDefineLogicRight = "UPL.Definition";

// Valid target date and time bytes: years 1970..2037 counted from 1900.
constexpr int kFirstYear = 70;
constexpr int kLastYear = 137;
// Time targets are days' times; they are carried as that time on this day.
constexpr int kTimeBaseYear = 101; // 2001
constexpr char kCommentPad = ' ';

// Builds a field with shown set. A default UPLField{} has it false, which is how the tables below
// say that a type lacks the field.
constexpr UPLField Field(const char* label, int choiceKind, bool inputAlpha = false)
{
    return UPLField{true, label, choiceKind, inputAlpha};
}

// Counts in words, not bytes: index 1 covers bytes 2 and 3. A word that would run past the data
// reads as 0, so of 13 output bytes word 6 is refused, as it would need bytes 12 and 13.
uint16_t WordOf(std::span<const uint8_t> data, int index)
{
    const size_t at = size_t(index) * 2;
    // The sign test is needed beside the size test: for index -1 the unsigned sum at + 2 wraps
    // round to 0 and would pass as in range.
    if (index < 0 || at + 2 > data.size())
        return 0;
    // High byte first: bytes 01 2C give 300.
    return uint16_t(data[at] << 8 | data[at + 1]);
}

} // namespace

// ---- Type tables ----

UPLField UPLInputField(int type, bool isSecond, int field)
{
    using namespace UPLInputType;
    // Only types that name a pair of items have a second field. A talk key, for instance, is a
    // port in word 0 and a key in word 1.
    if (field == 1) {
        switch (type) {
        case LocalGPIInput: return Field("GPI Input #", ItemKind::Kind53);
        case LocalGPIOutput: return Field("GPI Output #", ItemKind::Kind53);
        case TalkKey:
        case ListenKey: return Field("Key #", ItemKind::PanelKeys);
        case Crosspoint: return Field("Output #", ItemKind::Port);
        default: return {};
        }
    }
    if (field != 0)
        return {};
    switch (type) {
    case Statement: return Field("Statement #", ItemKind::UPLStatement);
    case GPIInput: return Field("GPI Input #", ItemKind::GPIInput);
    case LocalGPIInput:
    case LocalGPIOutput:
    case TalkKey:
    case ListenKey:
    case HeadsetTransfer:
    case AnyTalkKey: return Field("Port #", ItemKind::Port);
    case GPIOutput: return Field("GPI Output #", ItemKind::GPIOutput);
    case Resource: return Field("UPL Resource #", ItemKind::UPLResource);
    case Crosspoint:
    case InputTalking:
    case VoxAudio: return Field("Input #", ItemKind::Port, true);
    case OutputListening: return Field("Output #", ItemKind::Port);
    // As the first input, a date or time stands for the current one, so there is nothing to enter
    // and no field is shown.
    case Date: return isSecond ? Field("Date", UPLChoice::Date) : UPLField{};
    case Time: return isSecond ? Field("Time", UPLChoice::Time) : UPLField{};
    case IFBInterrupted: return Field("IFB #", ItemKind::IFB);
    case Counter: return isSecond ? Field("Value", UPLChoice::Value) : Field("Counter #", ItemKind::UPLStatement);
    default: return {};
    }
}

// The shown flag decides more than display: SetOutputType zeroes each word whose field is not
// shown, and SameOutputAs passes over it. A field added or removed here can therefore change what
// is stored and which statements count as driving the same output.
UPLField UPLOutputField(int type, int field)
{
    using namespace UPLOutputType;
    switch (field) {
    case 0:
        switch (type) {
        case CloseCrosspoint:
        case InhibitCrosspoint:
        case DimCrosspointVolume: return Field("Input #", ItemKind::Port, true);
        case AssertGPIOutput:
        case InhibitGPIOutput: return Field("GPI Output #", ItemKind::GPIOutput);
        case AssertLocalGPIOutput:
        case InhibitLocalGPIOutput:
        case ForceTalkKeyClosure:
        case ForceTalkKeyOpen:
        case ForceListenKeyClosure:
        case ForceListenKeyOpen:
        case SetHeadsetTransferState:
        case SetTalkKeyLEDState:
        case SetListenKeyLEDState: return Field("Port #", ItemKind::Port);
        case LoadFile: return Field("File Name", UPLChoice::FileName);
        case ClearCounter: return Field("Counter #", ItemKind::UPLStatement);
        case InhibitOutput: return Field("Output #", ItemKind::Port);
        case SetIFBProgramInput: return Field("IFB #", ItemKind::IFB);
        case StartPagingSystemMacro:
        case StopPagingSystemMacro: return Field("Macro #", ItemKind::Kind73);
        default: return {};
        }
    case 1:
        switch (type) {
        case CloseCrosspoint:
        case InhibitCrosspoint:
        case DimCrosspointVolume: return Field("Output #", ItemKind::Port);
        case AssertLocalGPIOutput:
        case InhibitLocalGPIOutput: return Field("GPI Output #", ItemKind::Kind53);
        case ForceTalkKeyClosure:
        case ForceTalkKeyOpen:
        case ForceListenKeyClosure:
        case ForceListenKeyOpen:
        case SetTalkKeyLEDState:
        case SetListenKeyLEDState: return Field("Key #", ItemKind::PanelKeys);
        case SetHeadsetTransferState: return Field("Headset State", UPLChoice::HeadsetState);
        case SetIFBProgramInput: return Field("Input Port #", ItemKind::Port, true);
        default: return {};
        }
    case 2:
        switch (type) {
        case DimCrosspointVolume: return Field("Dim Amount", UPLChoice::DimLevel);
        case SetTalkKeyLEDState:
        case SetListenKeyLEDState: return Field("LED State", UPLChoice::LEDState);
        default: return {};
        }
    default: return {};
    }
}

// A type is offered unconditionally, when the intercom has at least one item of the kind it names,
// or when a capability bit is set. A new type needs its own case, since unknown ones answer false.
bool IsUPLInputTypeOffered(int type, const CIntercom& icom)
{
    using namespace UPLInputType;
    switch (type) {
    case None:
    case Statement:
    case TalkKey:
    case ListenKey:
    case Crosspoint:
    case InputTalking:
    case OutputListening:
    case Date:
    case Time: return true;
    case GPIInput: return icom.GetMaxCount(ItemKind::GPIInput) > 0;
    case LocalGPIInput:
    case LocalGPIOutput:
    case HeadsetTransfer: return icom.HasCapability(kCapLocalLogic);
    case GPIOutput: return icom.GetMaxCount(ItemKind::GPIOutput) > 0;
    case Resource: return icom.GetMaxCount(ItemKind::UPLResource) > 0;
    case IFBInterrupted: return icom.GetMaxCount(ItemKind::IFB) > 0;
    case Counter: return icom.HasCapability(kCapUPLCounters);
    case VoxAudio: return icom.HasCapability(kCapVox);
    case AnyTalkKey: return icom.HasCapability(kCapUPLAnyTalkKey);
    default: return false;
    }
}

// Works like the input version. A new action that carries data also needs its fields in
// UPLOutputField, or SetOutputType will zero its words.
bool IsUPLOutputTypeOffered(int type, const CIntercom& icom)
{
    using namespace UPLOutputType;
    switch (type) {
    case None:
    case CloseCrosspoint:
    case InhibitCrosspoint:
    case ForceTalkKeyClosure:
    case ForceTalkKeyOpen:
    case DimCrosspointVolume:
    case LoadFile:
    case ForceListenKeyClosure:
    case ForceListenKeyOpen: return true;
    case AssertGPIOutput:
    case InhibitGPIOutput: return icom.GetMaxCount(ItemKind::GPIOutput) > 0;
    case AssertLocalGPIOutput:
    case InhibitLocalGPIOutput: return icom.HasCapability(kCapLocalLogic);
    case ClearCounter: return icom.HasCapability(kCapUPLCounters);
    case InhibitOutput: return icom.HasCapability(kCapUPLOutputInhibit);
    case InformCommandLineProtocol:
    case SetHeadsetTransferState:
    case SetTalkKeyLEDState:
    case SetListenKeyLEDState: return icom.HasCapability(kCapUPLKeypanelControl);
    case SetIFBProgramInput: return icom.HasCapability(kCapUPLProgramIFBInput);
    case StartPagingSystemMacro:
    case StopPagingSystemMacro: return icom.HasCapability(kCapUPLPagingMacros);
    default: return false;
    }
}

// ---- Inputs and outputs ----

uint16_t UPLInput::Word(int index) const { return WordOf(data, index); }

// Each byte is widened to 32 bits before the shift; as a plain int, a first byte of 0x80 or more
// would be shifted into the sign bit. Bytes 00 01 00 02 give 65538, the same order in which
// SetTargetValue stores its halves.
uint32_t UPLInput::Value() const
{
    return uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | uint32_t(data[3]);
}

std::time_t UPLTargetDate(const UPLInput& input)
{
    // The bytes are the year since 1900, the month from 1 and the day: 124, 2, 29 is 29 February
    // 2024. The fourth byte is not read.
    const std::array<uint8_t, 4>& d = input.data;
    if (d[0] < kFirstYear || d[0] > kLastYear || d[1] < 1 || d[1] > 12 || d[2] < 1 || d[2] > 31)
        return 0;
    std::tm t{};
    t.tm_year = d[0];
    t.tm_mon = d[1] - 1;
    t.tm_mday = d[2];
    // Lets mktime find out whether summer time applies on that day; a fixed 0 would put midnight
    // an hour off in summer.
    t.tm_isdst = -1;
    const std::time_t local = std::mktime(&t);
    // A day the month does not have (30 February) names no date; mktime
    // would have moved it into the next month.
    if (local == std::time_t(-1) || t.tm_mday != d[2] || t.tm_mon != d[1] - 1)
        return 0;
    return local;
}

std::time_t UPLTargetTime(const UPLInput& input)
{
    const std::array<uint8_t, 4>& d = input.data;
    // Hour, minute and second, where zero is valid in each, unlike the month and day of a date.
    if (d[0] > 23 || d[1] > 59 || d[2] > 59)
        return 0;
    std::tm t{};
    // With the day fixed in 2001, even midnight (bytes 0, 0, 0) gives a large time value and
    // cannot be mistaken for the 0 that means no target.
    t.tm_year = kTimeBaseYear;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_hour = d[0];
    t.tm_min = d[1];
    t.tm_sec = d[2];
    t.tm_isdst = -1;
    const std::time_t local = std::mktime(&t);
    return local == std::time_t(-1) ? 0 : local;
}

// The 13 data bytes would hold six whole words, but only three belong to an action; words 3 to 5
// answer 0 instead of bytes of a file name.
uint16_t UPLOutput::Word(int index) const { return index <= 2 ? WordOf(data, index) : 0; }

std::string UPLOutput::FileName() const
{
    size_t length = 0;
    // The length test must come first, as it stops the scan at the end of the array when no zero
    // byte is found.
    while (length < data.size() && data[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(data.data()), length);
}

// ---- The statement ----

CUPLStatement::CUPLStatement() : comment(kCommentSize, kCommentPad) { inputs[1].isSecond = 1; }

// Copies member by member, so a field added to the class must be added here too, while the
// defaulted copy constructor picks it up by itself.
CUPLStatement& CUPLStatement::operator=(const CUPLStatement& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    enabled = source.enabled;
    inputs = source.inputs;
    output = source.output;
    outputChanged = source.outputChanged;
    logic = source.logic;
    invertAChanged = source.invertAChanged;
    invertBChanged = source.invertBChanged;
    comment = source.comment;
    enabledChanged = source.enabledChanged;
    commentChanged = source.commentChanged;
    return *this;
}

// Drops the modified mark together with every flag that Decode and the setters raise, so that the
// object and its fields agree on whether something is pending.
void CUPLStatement::ClearChanges()
{
    ClearModified();
    inputs[0].changed = inputs[1].changed = 0;
    outputChanged = invertAChanged = invertBChanged = enabledChanged = commentChanged = 0;
}

// Answers kDecodeShortRecord for a short record, 0 for a refused edit and 1 when the record is
// taken. The tests come before the first store, so a failed call leaves the fields as they were.
// Without asEdit no rights are asked, and change flags that were already set stay set.
int CUPLStatement::Decode(std::span<const uint8_t> record, int, int, int number, int, int asEdit, const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    if (asEdit) {
        const UserRights& rights = CurrentRights();
        // Number 0 skips the restriction table, but the edit still needs the right to define logic
        // below.
        if (number != 0 &&
            rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(ItemKind::UPLStatement)))
            return 0;
        if (!rights.IsRightHeld(kDefineLogicRight))
            return 0;
    }
    // The order of the reads is the record layout: enable byte at 0, input A at 1, input B at 6,
    // logic at 11, output type at 12, its data at 13, reserved bytes at 26 and the comment at 32,
    // which ends at 64. Encode must write in the same order.
    ByteReader in(record.first(kRecordSize));
    // Kept as the byte that came in, not reduced to 0 or 1, so Encode writes the same value back.
    enabled = in.u8();
    // The record does not carry isSecond, so the loop leaves it alone; the constructor sets it on
    // inputs[1].
    for (UPLInput& input : inputs) {
        input.type = in.u8();
        in.bytes(input.data.data(), input.data.size());
    }
    logic = in.u8();
    output.type = in.u8();
    in.bytes(output.data.data(), output.data.size());
    in.skip(kReservedSize);
    comment = in.text(kCommentSize);
    // An edit marks each field as changed, even one whose new value equals the old.
    if (asEdit) {
        inputs[0].changed = inputs[1].changed = 1;
        outputChanged = invertAChanged = invertBChanged = enabledChanged = commentChanged = 1;
        SetModified();
    }
    return 1;
}

bool CUPLStatement::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u8(uint8_t(enabled));
    for (const UPLInput& input : inputs) {
        w.u8(input.type);
        w.bytes(input.data);
    }
    w.u8(logic);
    w.u8(output.type);
    w.bytes(output.data);
    // These zeros also bring the comment to offset 32, where Decode expects it.
    w.zeros(kReservedSize);
    w.text(comment, kCommentSize, kCommentPad);
    // Reached only once the record is written; when out is too small the call has already
    // returned, and the pending changes are kept.
    if (clearChanges)
        ClearChanges();
    return true;
}

uint16_t CUPLStatement::GetOutputWord(int index) const { return output.Word(index); }

bool CUPLStatement::IsDateOrTimeInput(int index) const
{
    if (index < 0 || index > 1)
        return false;
    return inputs[size_t(index)].type == UPLInputType::Date || inputs[size_t(index)].type == UPLInputType::Time;
}

// SameOutputAs has no case for the types listed here, so they do not count as duplicates. A type
// added to this list should stay out of the cases there.
bool CUPLStatement::IsEventAction() const
{
    using namespace UPLOutputType;
    switch (output.type) {
    case ForceTalkKeyClosure:
    case ForceTalkKeyOpen:
    case LoadFile:
    case ForceListenKeyClosure:
    case ForceListenKeyOpen:
    case ClearCounter:
    case SetHeadsetTransferState:
    case SetTalkKeyLEDState:
    case SetListenKeyLEDState:
    case StartPagingSystemMacro:
    case StopPagingSystemMacro: return true;
    default: return false;
    }
}

// Looks at the enable flag of the other statement but not at its own, so the answer can differ
// when the two are swapped and one is disabled.
bool CUPLStatement::SameOutputAs(const CUPLStatement* other) const
{
    using namespace UPLOutputType;
    if (!other || other->output.type == None || !other->IsEnabled())
        return false;
    const uint8_t mine = output.type;
    const uint8_t theirs = other->output.type;
    // The output port is word 1 of an inhibited crosspoint but word 0 of an inhibited output: with
    // stored numbers, crosspoint 4 to 9 meets output 9.
    if (mine != theirs) {
        // Inhibiting one crosspoint into an output and inhibiting the whole
        // output fight over that output.
        if (mine == InhibitCrosspoint && theirs == InhibitOutput)
            return GetOutputWord(1) == other->GetOutputWord(0);
        if (mine == InhibitOutput && theirs == InhibitCrosspoint)
            return GetOutputWord(0) == other->GetOutputWord(1);
        return false;
    }
    switch (mine) {
    // Only the IFB is compared. Two statements that give the same IFB different program inputs
    // still fight over it, so word 1 must not take part.
    case SetIFBProgramInput: return GetOutputWord(0) == other->GetOutputWord(0);
    case CloseCrosspoint:
    case InhibitCrosspoint:
    case AssertGPIOutput:
    case InhibitGPIOutput:
    case AssertLocalGPIOutput:
    case InhibitLocalGPIOutput:
    case DimCrosspointVolume:
    case InhibitOutput:
        // The item words decide; the dim amount takes no part.
        for (int word = 0; word < 2; ++word) {
            // A word without a shown field is passed over: two AssertGPIOutput statements are
            // settled by word 0 alone, while crosspoints must match in both words.
            const UPLField field = UPLOutputField(mine, word);
            if (field.shown && field.choiceKind >= 0 && GetOutputWord(word) != other->GetOutputWord(word))
                return false;
        }
        return true;
    default:
        // Event actions happen once and may be repeated by any number of
        // statements; the command line protocol may be told by many.
        return false;
    }
}

// ---- Setters ----

bool CUPLStatement::StoreInputBytes(int input, const std::array<uint8_t, 4>& bytes)
{
    // SetInputWord, SetDate and SetTime all end here. They have checked the input index already,
    // and it is not checked again.
    UPLInput& in = inputs[size_t(input)];
    if (in.data == bytes)
        return false;
    in.data = bytes;
    in.changed = 1;
    SetModified();
    return true;
}

// The data bytes are kept, and from now on they are read in the sense of the new type.
bool CUPLStatement::SetInputType(int input, uint8_t type)
{
    if (input < 0 || input > 1 || inputs[size_t(input)].type == type)
        return false;
    inputs[size_t(input)].type = type;
    inputs[size_t(input)].changed = 1;
    SetModified();
    return true;
}

bool CUPLStatement::SetInputWord(int input, int word, uint16_t number)
{
    if (input < 0 || input > 1 || word < 0 || word > 1)
        return false;
    // The word is changed in a copy, so that StoreInputBytes can still compare the result with
    // what is stored and answer false for an equal value.
    std::array<uint8_t, 4> bytes = inputs[size_t(input)].data;
    bytes[size_t(word) * 2] = uint8_t(number >> 8);
    bytes[size_t(word) * 2 + 1] = uint8_t(number);
    return StoreInputBytes(input, bytes);
}

bool CUPLStatement::SetTargetValue(uint32_t value)
{
    // Both halves are stored before the answers are joined; with the calls written inside the ||
    // the low half would be skipped whenever the high one changed. A value of 70000 becomes the
    // words 1 and 4464.
    const bool high = SetInputWord(1, 0, uint16_t(value >> 16));
    const bool low = SetInputWord(1, 1, uint16_t(value));
    return high || low;
}

// Checks neither the word's range nor whether the value differs; SetOutputType and SetOutputWord
// do so before they call it.
void CUPLStatement::SetOutputWordBytes(int word, uint16_t number)
{
    output.data[size_t(word) * 2] = uint8_t(number >> 8);
    output.data[size_t(word) * 2 + 1] = uint8_t(number);
    outputChanged = 1;
    SetModified();
}

// Words that the new type does show are kept: going from DimCrosspointVolume to InhibitCrosspoint
// keeps input and output and zeroes the dim amount.
bool CUPLStatement::SetOutputType(uint8_t type)
{
    if (output.type == type)
        return false;
    output.type = type;
    outputChanged = 1;
    SetModified();
    // Data the new action has no field for must not travel with it.
    for (int word = 0; word < 3; ++word)
        if (!UPLOutputField(type, word).shown && GetOutputWord(word) != 0)
            SetOutputWordBytes(word, 0);
    return true;
}

bool CUPLStatement::SetOutputWord(int word, uint16_t number)
{
    // The range test cannot be left to the comparison: GetOutputWord answers 0 for a bad index, so
    // a nonzero number would go on to the unchecked write.
    if (word < 0 || word > 2 || GetOutputWord(word) == number)
        return false;
    SetOutputWordBytes(word, number);
    return true;
}

bool CUPLStatement::SetDate(int input, std::time_t value)
{
    if (input < 0 || input > 1 || !inputs[size_t(input)].isSecond)
        return false;
    std::tm t{};
    if (!localtime_r(&value, &t) || t.tm_year < kFirstYear || t.tm_year > kLastYear)
        return false;
    // The month is stored from 1, while tm_mon counts from 0; UPLTargetDate takes the 1 off again.
    // The time of day is dropped, so a second call for another hour of the same day answers false.
    return StoreInputBytes(input, {uint8_t(t.tm_year), uint8_t(t.tm_mon + 1), uint8_t(t.tm_mday), 0});
}

bool CUPLStatement::SetTime(int input, std::time_t value)
{
    if (input < 0 || input > 1 || !inputs[size_t(input)].isSecond)
        return false;
    std::tm t{};
    // The year needs no test, as only the time of day is kept. The limit of 59 seconds below
    // matters because UPLTargetTime reads a 60 as no target.
    if (!localtime_r(&value, &t))
        return false;
    // A leap second is shown as the last second of its minute.
    return StoreInputBytes(input, {uint8_t(t.tm_hour), uint8_t(t.tm_min), uint8_t(std::min(t.tm_sec, 59)), 0});
}

// True says only that the input can hold a target; value is still 0 when the bytes name no date.
// The input's type is not looked at.
bool CUPLStatement::GetDate(int input, std::time_t& value) const
{
    if (input < 0 || input > 1 || !inputs[size_t(input)].isSecond)
        return false;
    value = UPLTargetDate(inputs[size_t(input)]);
    return true;
}

// The value lies on 1 January 2001 whatever day was passed to SetTime, so only its time of day has
// a meaning.
bool CUPLStatement::GetTime(int input, std::time_t& value) const
{
    if (input < 0 || input > 1 || !inputs[size_t(input)].isSecond)
        return false;
    value = UPLTargetTime(inputs[size_t(input)]);
    return true;
}
