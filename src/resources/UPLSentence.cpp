/*
 * Turns UPL statements into text, either full English sentences or short cells.
 * GetUPLStatementSentence builds the sentence by running input A, the operator, input B and the
 * output through the FormatUPL functions, which append to the caller's string and also serve cells
 * one at a time. The input and output formatters work out a sign, write it as a cell code if
 * asked, then hand over to a switch on the type. Stored item numbers count from zero and are shown
 * one higher, while item names and gain texts come from the caller's UPLTextSource. Type names are
 * looked up by string number.
 */
#include "resources/UPLSentence.h"

#include <cctype>
#include <ctime>
#include <iterator>

#include "icom/ItemKind.h"
#include "platform/TextFormat.h"
#include "ui/UiStrings.h"
#include "icom/Intercom.h"

namespace {

// String numbers of the type names.
namespace Str {
constexpr int InputStatement = 4650;
constexpr int InputGPIInput = 4651;
constexpr int InputGPIOutput = 4652;
constexpr int InputLocalGPIInput = 4653;
constexpr int InputLocalGPIOutput = 4654;
constexpr int InputTalkKey = 4655;
constexpr int InputListenKey = 4656;
constexpr int InputResource = 4657;
constexpr int InputCrosspoint = 4658;
constexpr int InputTalking = 4659;
constexpr int InputOutputListening = 4660;
constexpr int InputHeadsetTransfer = 4661;
constexpr int InputCurrentDate = 4662;
constexpr int InputCurrentTime = 4663;
constexpr int InputIFBInterrupted = 4664;
constexpr int InputTargetDate = 4665;
constexpr int InputTargetTime = 4666;
constexpr int InputCounter = 4667;
constexpr int InputTargetValue = 4668;
constexpr int InputVoxAudio = 5377;
constexpr int InputAnyTalkKey = 5381;
} // namespace Str

// Each number used in kInputNames and kOutputNames needs an entry here, because Name searches this
// table alone and answers an empty text for a number it lacks.
const StringEntry kStrings[] = {
    {Str::InputStatement, "UPL Statement"},
    {Str::InputGPIInput, "GPI Input"},
    {Str::InputGPIOutput, "GPI Output"},
    {Str::InputLocalGPIInput, "GPI Input (Local)"},
    {Str::InputLocalGPIOutput, "GPI Output (Local)"},
    {Str::InputTalkKey, "Talk Key"},
    {Str::InputListenKey, "Listen Key"},
    {Str::InputResource, "UPL Resource"},
    {Str::InputCrosspoint, "Crosspoint"},
    {Str::InputTalking, "Input Talking"},
    {Str::InputOutputListening, "Output Listening"},
    {Str::InputHeadsetTransfer, "Headset Transfer"},
    {Str::InputCurrentDate, "Current Date"},
    {Str::InputCurrentTime, "Current Time"},
    {Str::InputIFBInterrupted, "IFB Interrupted"},
    {Str::InputTargetDate, "Target Date"},
    {Str::InputTargetTime, "Target Time"},
    {Str::InputCounter, "Counter"},
    {Str::InputTargetValue, "Target Value"},
    {Str::InputVoxAudio, "Vox Audio"},
    {Str::InputAnyTalkKey, "Any talk key"},
    {4669, "Close Crosspoint"},
    {4670, "Inhibit Crosspoint"},
    {4671, "Assert GPI Output"},
    {4672, "Inhibit GPI Output"},
    {4673, "Assert GPI Output (Local)"},
    {4674, "Inhibit GPI Output (Local)"},
    {4675, "Force Talk Key Closure"},
    {4676, "Force Talk Key Open"},
    {4677, "Dim Crosspoint Volume"},
    {4678, "Load File"},
    {4679, "Force Listen Key Closure"},
    {4680, "Force Listen Key Open"},
    {4681, "Clear Counter"},
    {4682, "Inhibit Output"},
    {4683, "Inform Command Line Protocol"},
    {4066, "Set Headset Transfer State"},
    {4684, "Set Talk Key LED State"},
    {4685, "Set Listen Key LED State"},
    {4371, "Set IFB Program Input"},
    {5480, "Start Paging System Macro"},
    {5481, "Stop Paging System Macro"},
};
// Stays below kStrings, since objects of one source file are initialized in the order they are
// defined and this one takes the table.
const StringTableRegistration kStringsAtStartUp(kStrings);

// String numbers of the input types 1..18; date, time and counter have a
// second name for input B.
constexpr int kInputNames[UPLInputType::Last + 1] = {
    0, Str::InputStatement, Str::InputGPIInput, Str::InputLocalGPIInput, Str::InputGPIOutput,
    Str::InputLocalGPIOutput, Str::InputTalkKey, Str::InputListenKey, Str::InputResource, Str::InputCrosspoint,
    Str::InputTalking, Str::InputOutputListening, Str::InputHeadsetTransfer, Str::InputCurrentDate,
    Str::InputCurrentTime, Str::InputIFBInterrupted, Str::InputCounter, Str::InputVoxAudio, Str::InputAnyTalkKey,
};

// String numbers of the output types 1..21.
constexpr int kOutputNames[UPLOutputType::Last + 1] = {
    0, 4669, 4670, 4671, 4672, 4673, 4674, 4675, 4676, 4677, 4678, 4679,
    4680, 4681, 4682, 4683, 4066, 4684, 4685, 4371, 5480, 5481,
};

// One state in both forms: the long text for sentences, the short one for cells.
struct StateText {
    const char* longText;
    const char* shortText;
};

// The position is the stored state value, so the order is part of the data format: 0 is local
// control, 2 solid red, 10 slow green wink. Inserting an entry in the middle would rename the
// states of existing statements.
const StateText kLEDStates[] = {
    {"Local control", "LOCAL"},   {"Off", "OFF"},
    {"Solid red", "RED"},         {"Solid green", "GREEN"},
    {"Solid amber", "AMBER"},     {"Slow red flash", "SRF"},
    {"Slow green flash", "SGF"},  {"Fast red flash", "FRF"},
    {"Fast green flash", "FGF"},  {"Slow red wink", "SRW"},
    {"Slow green wink", "SGW"},
};

// Also indexed by the stored value, here 0 to 4. The long texts are whole commands because
// OutputSentence follows them directly with " for port #...".
const StateText kHeadsetStates[] = {
    {"Turn headset transfer off", "OFF"}, {"Turn headset transfer on", "ON"},
    {"Force headset transfer off", "FOFF"}, {"Force headset transfer on", "FON"},
    {"Release headset transfer", "LOCAL"},
};

// Has static storage because LEDState and HeadsetState return references, which must outlive the
// call.
const StateText kUnknownState = {"Unknown state", "?"};

std::string Name(int id)
{
    // Both name arrays hold 0 in their unused first slot, and no entry here has that number, so a
    // slot without a name gives an empty text instead of a wrong one.
    for (const StringEntry& e : kStrings)
        if (e.id == id)
            return StringText(id, e.text);
    return std::string();
}

// The number shown for a stored word: one higher than stored.
std::string Shown(uint16_t word) { return std::to_string(uint32_t(word) + 1); }

std::string Trimmed(const std::string& text)
{
    // For " N003 " the first non-blank is at 1 and the last at 4, so four characters from position
    // 1 are kept. Only spaces and tabs count as blanks.
    const size_t first = text.find_first_not_of(" \t");
    // A text of blanks alone has to leave here, as substr throws when its start lies past the end.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text)
{
    // The cast matters: tolower is undefined for negative values other than EOF, which a plain
    // char holding a UTF-8 byte can be.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The alpha of the item a stored word names.
std::string AlphaOf(const UPLTextSource& source, int kind, uint16_t word, bool inputAlpha = false)
{
    // Calling an empty std::function throws, so a caller that supplies no names gets empty
    // parentheses in the sentence instead.
    if (!source.itemAlpha)
        return std::string();
    // The word is widened before the one is added, so 65535 asks for item 65536 and does not wrap
    // to 0.
    return Trimmed(source.itemAlpha(kind, int(word) + 1, inputAlpha, source.alphaWidth));
}

std::string FormatTime(std::time_t value, const char* pattern)
{
    std::tm t{};
    char text[32] = {};
    // An empty answer covers both a time that can't be converted and a text that doesn't fit the
    // buffer. The result is in the local time zone of the machine that runs the program, not in
    // UTC.
    if (!localtime_r(&value, &t) || std::strftime(text, sizeof text, pattern, &t) == 0)
        return std::string();
    return text;
}

std::string TargetDateText(const UPLInput& input)
{
    // A value of 0 is taken as no usable target date. The empty text then makes InputSentence and
    // InputCell fall back to a general name for the field.
    const std::time_t value = UPLTargetDate(input);
    return value ? FormatTime(value, "%y/%m/%d") : std::string();
}

std::string TargetTimeText(const UPLInput& input)
{
    // Follows the same rule as the date: 0 gives an empty text, and the callers put a general name
    // in its place.
    const std::time_t value = UPLTargetTime(input);
    return value ? FormatTime(value, "%H:%M:%S") : std::string();
}

const StateText& LEDState(int value)
{
    // Stored words can't be negative, but GetLEDStateText passes on whatever int its caller has,
    // so both ends are checked. With eleven entries, 11 is the first value that reads "Unknown
    // state".
    if (value < 0 || value >= int(std::size(kLEDStates)))
        return kUnknownState;
    return kLEDStates[value];
}

const StateText& HeadsetState(int value)
{
    // Five states exist, so 5 and above, like negative values, give the unknown entry and never
    // index past the table.
    if (value < 0 || value >= int(std::size(kHeadsetStates)))
        return kUnknownState;
    return kHeadsetStates[value];
}

std::string InputSentence(const UPLInput& in, bool inverted, const UPLTextSource& src)
{
    using namespace UPLInputType;
    const uint16_t w0 = in.Word(0);
    const uint16_t w1 = in.Word(1);
    // Brings its own blanks, which is why the patterns below have none around that placeholder. A
    // stored word of 4 with invert set gives "GPI input #5 is not asserted"; without invert a
    // single blank remains between "is" and "asserted".
    const char* isNot = inverted ? " not " : " ";
    switch (in.type) {
    // Inverting swaps the final word here and adds no "not", so an inverted condition reads "is
    // false".
    case Statement:
        return FormatText("the result of UPL statement #%1 is %2", {Shown(w0), inverted ? "false" : "true"});
    case GPIInput: return FormatText("GPI input #%1 is%2asserted", {Shown(w0), isNot});
    case LocalGPIInput:
        // Local GPI takes two numbers: the first word is the port, which also supplies the name,
        // and the second is the line on that port.
        return FormatText("port #%1 (%2) local GPI input #%3 is%4asserted",
                          {Shown(w0), AlphaOf(src, ItemKind::Port, w0), Shown(w1), isNot});
    case GPIOutput:
        return FormatText("GPI output #%1 (%2) is%3asserted",
                          {Shown(w0), AlphaOf(src, ItemKind::GPIOutput, w0), isNot});
    case LocalGPIOutput:
        return FormatText("port #%1 (%2) local GPI output #%3 is%4asserted",
                          {Shown(w0), AlphaOf(src, ItemKind::Port, w0), Shown(w1), isNot});
    case TalkKey:
        return FormatText("port #%1 (%2) talk key #%3 is %4",
                          {Shown(w0), AlphaOf(src, ItemKind::Port, w0), Shown(w1), inverted ? "off" : "on"});
    case ListenKey:
        return FormatText("port #%1 (%2) listen key #%3 is %4",
                          {Shown(w0), AlphaOf(src, ItemKind::Port, w0), Shown(w1), inverted ? "off" : "on"});
    case Resource:
        return FormatText("UPL resource #%1 (%2) is%3asserted",
                          {Shown(w0), AlphaOf(src, ItemKind::UPLResource, w0), isNot});
    case Crosspoint:
        // The two ends are named differently: the source asks for the port's input alpha, the
        // destination for its ordinary one. Swapping the flag would show the wrong label where a
        // port has two names.
        return FormatText("the crosspoint from input #%1 (%2) to output #%3 (%4) is %5",
                          {Shown(w0), AlphaOf(src, ItemKind::Port, w0, true), Shown(w1),
                           AlphaOf(src, ItemKind::Port, w1), inverted ? "open" : "closed"});
    case InputTalking:
        // The opposite of "any crosspoint is closed" is "no crosspoints are closed", so the
        // subject and the verb have to change together.
        return FormatText("%1 from input #%2 (%3) %4 closed",
                          {inverted ? "no crosspoints" : "any crosspoint", Shown(w0),
                           AlphaOf(src, ItemKind::Port, w0, true), inverted ? "are" : "is"});
    case OutputListening:
        return FormatText("%1 to output #%2 (%3) %4 closed",
                          {inverted ? "no crosspoints" : "any crosspoint", Shown(w0),
                           AlphaOf(src, ItemKind::Port, w0), inverted ? "are" : "is"});
    case HeadsetTransfer:
        return FormatText("port #%1 (%2) headset transfer function is%3asserted",
                          {Shown(w0), AlphaOf(src, ItemKind::Port, w0), isNot});
    case Date: {
        // As input A the type stands for the running clock and its words are not looked at; as
        // input B it holds the target to compare with.
        if (!in.isSecond)
            return "the current date";
        // An unset target still gives a noun phrase, so the sentence reads "the current date
        // equals the target date".
        const std::string date = TargetDateText(in);
        return date.empty() ? "the target date" : date;
    }
    case Time: {
        if (!in.isSecond)
            return "the current time";
        const std::string time = TargetTimeText(in);
        return time.empty() ? "the target time" : time;
    }
    case IFBInterrupted:
        return FormatText("IFB #%1 (%2) is%3being interrupted", {Shown(w0), AlphaOf(src, ItemKind::IFB, w0), isNot});
    case Counter:
        // As input A the word is a counter's number and is shown one higher. As input B the value
        // is the amount compared against and is shown exactly as stored, so 10 stays "10".
        if (!in.isSecond)
            return FormatText("UPL Statement Counter #%1", {Shown(w0)});
        return std::to_string(in.Value());
    case VoxAudio:
        return FormatText("audio from input #%1 (%2) is%3detected",
                          {Shown(w0), AlphaOf(src, ItemKind::Port, w0, true), isNot});
    case AnyTalkKey:
        return FormatText("port #%1 (%2) has %3 talk keys on",
                          {Shown(w0), AlphaOf(src, ItemKind::Port, w0), inverted ? "no" : "any"});
    // Reached for no type and for numbers beyond the known ones; the sentence then simply gets no
    // text for this input.
    default: return std::string();
    }
}

std::string InputCell(const UPLInput& in, bool inverted)
{
    using namespace UPLInputType;
    const uint16_t w0 = in.Word(0);
    const uint16_t w1 = in.Word(1);
    // Only conditions carry this sign. The date, time and counter cells leave it out, in line with
    // the 0 that FormatUPLInput answers for them.
    const char* sign = inverted ? "-" : "+";
    switch (in.type) {
    case Statement: return FormatText("%1UPL:%2", {sign, Shown(w0)});
    case GPIInput: return FormatText("%1GPI:%2", {sign, Shown(w0)});
    case LocalGPIInput: return FormatText("%1Port:%2 GPI:%3", {sign, Shown(w0), Shown(w1)});
    case GPIOutput: return FormatText("%1GPO:%2", {sign, Shown(w0)});
    case LocalGPIOutput: return FormatText("%1Port:%2 GPO:%3", {sign, Shown(w0), Shown(w1)});
    case TalkKey: return FormatText("%1Port:%2 Talk:%3", {sign, Shown(w0), Shown(w1)});
    case ListenKey: return FormatText("%1Port:%2 Lstn:%3", {sign, Shown(w0), Shown(w1)});
    case Resource: return FormatText("%1UR:%2", {sign, Shown(w0)});
    case Crosspoint: return FormatText("%1XPT [%2:%3]", {sign, Shown(w0), Shown(w1)});
    case InputTalking: return FormatText("%1XPT [%2:ANY]", {sign, Shown(w0)});
    case OutputListening: return FormatText("%1XPT [ANY:%2]", {sign, Shown(w0)});
    case HeadsetTransfer: return FormatText("%1Port:%2 Headset", {sign, Shown(w0)});
    case Date: {
        // Unlike the signed cells, the date and time cells use the names from the string table,
        // both for input A and for an input B with no target set.
        if (!in.isSecond)
            return Name(Str::InputCurrentDate);
        const std::string date = TargetDateText(in);
        return date.empty() ? Name(Str::InputTargetDate) : date;
    }
    case Time: {
        if (!in.isSecond)
            return Name(Str::InputCurrentTime);
        const std::string time = TargetTimeText(in);
        return time.empty() ? Name(Str::InputTargetTime) : time;
    }
    case IFBInterrupted: return FormatText("%1IFB:%2", {sign, Shown(w0)});
    case Counter:
        if (!in.isSecond)
            return FormatText("CNT:%1", {Shown(w0)});
        return std::to_string(in.Value());
    case VoxAudio: return FormatText("%1VOX:%2", {sign, Shown(w0)});
    case AnyTalkKey: return FormatText("%1Port:%2 Talk:ANY", {sign, Shown(w0)});
    // The braces make a string of two characters, the cell code and a dash. With parentheses the
    // code would be taken as a count and give six dashes. The sign is 0 for these types, so
    // FormatUPLInput puts no second code in front.
    default: return std::string{UPLCellCode::Empty, '-'};
    }
}

std::string OutputSentence(const UPLOutput& o, const UPLTextSource& src)
{
    using namespace UPLOutputType;
    const uint16_t w0 = o.Word(0);
    const uint16_t w1 = o.Word(1);
    const uint16_t w2 = o.Word(2);
    // Both helpers hold the source by reference, which is sound because they are used only within
    // this call. The second asks for the input alpha and serves words that name a signal source.
    auto port = [&src](uint16_t word) { return AlphaOf(src, ItemKind::Port, word); };
    auto inputPort = [&src](uint16_t word) { return AlphaOf(src, ItemKind::Port, word, true); };
    switch (o.type) {
    case CloseCrosspoint:
        return FormatText("close the crosspoint from input #%1 (%2) to output #%3 (%4)",
                          {Shown(w0), inputPort(w0), Shown(w1), port(w1)});
    case InhibitCrosspoint:
        return FormatText("inhibit the crosspoint from input #%1 (%2) to output #%3 (%4)",
                          {Shown(w0), inputPort(w0), Shown(w1), port(w1)});
    case AssertGPIOutput:
        return FormatText("assert GPI output #%1 (%2)", {Shown(w0), AlphaOf(src, ItemKind::GPIOutput, w0)});
    case InhibitGPIOutput:
        return FormatText("inhibit GPI output #%1 (%2)", {Shown(w0), AlphaOf(src, ItemKind::GPIOutput, w0)});
    case AssertLocalGPIOutput:
        return FormatText("assert port #%1 (%2) local GPI output #%3", {Shown(w0), port(w0), Shown(w1)});
    case InhibitLocalGPIOutput:
        return FormatText("inhibit port #%1 (%2) local GPI output #%3", {Shown(w0), port(w0), Shown(w1)});
    case ForceTalkKeyClosure:
        return FormatText("turn port #%1 (%2) talk key #%3 on", {Shown(w0), port(w0), Shown(w1)});
    case ForceTalkKeyOpen:
        return FormatText("turn port #%1 (%2) talk key #%3 off", {Shown(w0), port(w0), Shown(w1)});
    case DimCrosspointVolume:
        // The third word is a gain index and not an item number, so it goes to gainAlpha
        // unchanged. Without that function the amount is left blank.
        return FormatText("adjust the crosspoint volume from input #%1 (%2) to output #%3 (%4) by %5",
                          {Shown(w0), inputPort(w0), Shown(w1), port(w1),
                           src.gainAlpha ? src.gainAlpha(w2) : std::string()});
    case LoadFile:
        return FormatText("load file '%1' from disk and send it to the intercom", {o.FileName()});
    case ForceListenKeyClosure:
        return FormatText("turn port #%1 (%2) listen key #%3 on", {Shown(w0), port(w0), Shown(w1)});
    case ForceListenKeyOpen:
        return FormatText("turn port #%1 (%2) listen key #%3 off", {Shown(w0), port(w0), Shown(w1)});
    case ClearCounter:
        // The special value is compared with the raw word, before Shown adds one; otherwise "ALL"
        // would appear as an ordinary counter number.
        if (w0 == kUPLAllOrNone)
            return "clear ALL UPL statement counters";
        return FormatText("clear UPL statement counter #%1", {Shown(w0)});
    case InhibitOutput: return FormatText("inhibit all crosspoints to output #%1 (%2)", {Shown(w0), port(w0)});
    case InformCommandLineProtocol: return "inform command line protocol";
    case SetHeadsetTransferState:
        // The state comes first in the sentence although it is the second word: port word 2 with
        // state 1 gives "turn headset transfer on for port #3 (...)". Lowercase is needed because
        // the text lands in mid-sentence.
        return FormatText("%1 for port #%2 (%3)", {Lower(HeadsetState(w1).longText), Shown(w0), port(w0)});
    case SetTalkKeyLEDState:
        return FormatText("set port #%1 (%2) talk key #%3 LED state to %4",
                          {Shown(w0), port(w0), Shown(w1), Lower(LEDState(w2).longText)});
    case SetListenKeyLEDState:
        // This one has always kept the state's capital letter.
        return FormatText("set port #%1 (%2) listen key #%3 LED state to %4",
                          {Shown(w0), port(w0), Shown(w1), LEDState(w2).longText});
    case SetIFBProgramInput:
        // The same special value that means all counters in ClearCounter means no port here, and
        // it sits in the second word. It has to be caught before the port lookup below, which
        // would ask for an item that was not meant.
        if (w1 == kUPLAllOrNone)
            return FormatText("set IFB #%1 (%2) program input to NONE", {Shown(w0), AlphaOf(src, ItemKind::IFB, w0)});
        return FormatText("set IFB #%1 (%2) program input to port #%3 (%4)",
                          {Shown(w0), AlphaOf(src, ItemKind::IFB, w0), Shown(w1), inputPort(w1)});
    case StartPagingSystemMacro: return FormatText("start paging system macro #%1", {Shown(w0)});
    case StopPagingSystemMacro: return FormatText("stop paging system macro #%1", {Shown(w0)});
    // Keeps the sentence complete when no output is chosen, as in "While GPI input #1 is asserted,
    // do nothing."
    default: return "do nothing";
    }
}

std::string OutputCell(const UPLOutput& o, const UPLTextSource& src)
{
    using namespace UPLOutputType;
    const uint16_t w0 = o.Word(0);
    const uint16_t w1 = o.Word(1);
    const uint16_t w2 = o.Word(2);
    switch (o.type) {
    case CloseCrosspoint: return FormatText("+XPT [%1:%2]", {Shown(w0), Shown(w1)});
    case InhibitCrosspoint: return FormatText("-XPT [%1:%2]", {Shown(w0), Shown(w1)});
    case AssertGPIOutput: return FormatText("+GPO:%1", {Shown(w0)});
    case InhibitGPIOutput: return FormatText("-GPO:%1", {Shown(w0)});
    case AssertLocalGPIOutput: return FormatText("+Port:%1 GPO:%2", {Shown(w0), Shown(w1)});
    case InhibitLocalGPIOutput: return FormatText("-Port:%1 GPO:%2", {Shown(w0), Shown(w1)});
    case ForceTalkKeyClosure: return FormatText("+Port:%1 Talk:%2", {Shown(w0), Shown(w1)});
    case ForceTalkKeyOpen: return FormatText("-Port:%1 Talk:%2", {Shown(w0), Shown(w1)});
    case DimCrosspointVolume:
        // Dimming is neither asserting nor inhibiting, so this cell has no sign and OutputSign
        // answers 0 for it.
        return FormatText("XPT[%1:%2], %3", {Shown(w0), Shown(w1), src.gainAlpha ? src.gainAlpha(w2) : std::string()});
    case LoadFile: return FormatText("FILE:%1", {o.FileName()});
    case ForceListenKeyClosure: return FormatText("+Port:%1 Lstn:%2", {Shown(w0), Shown(w1)});
    case ForceListenKeyOpen: return FormatText("-Port:%1 Lstn:%2", {Shown(w0), Shown(w1)});
    case ClearCounter:
        // Needs the same early test as in OutputSentence, so that cell and sentence agree on the
        // special value.
        if (w0 == kUPLAllOrNone)
            return "CNT:ALL = 0";
        return FormatText("CNT:%1 = 0", {Shown(w0)});
    case InhibitOutput: return FormatText("-OUT [%1]", {Shown(w0)});
    case InformCommandLineProtocol: return "Tell CLP";
    case SetHeadsetTransferState: return FormatText("Port:%1 Hdst:%2", {Shown(w0), HeadsetState(w1).shortText});
    case SetTalkKeyLEDState:
        return FormatText("Port:%1 Talk:%2 LED:%3", {Shown(w0), Shown(w1), LEDState(w2).shortText});
    case SetListenKeyLEDState:
        return FormatText("Port:%1 Lstn:%2 LED:%3", {Shown(w0), Shown(w1), LEDState(w2).shortText});
    case SetIFBProgramInput:
        if (w1 == kUPLAllOrNone)
            return FormatText("IFB:%1 Port:NONE", {Shown(w0)});
        return FormatText("IFB:%1 Port:%2", {Shown(w0), Shown(w1)});
    case StartPagingSystemMacro: return FormatText("+PSM:%1", {Shown(w0)});
    case StopPagingSystemMacro: return FormatText("-PSM:%1", {Shown(w0)});
    // Supplies its own cell code, again through the two-character brace form; OutputSign gives 0
    // for unknown types, so none is added before it.
    default: return std::string{UPLCellCode::Empty, '-'};
    }
}

int OutputSign(uint8_t type)
{
    using namespace UPLOutputType;
    // Has to agree with the plus and minus signs written in OutputCell, because the cell code and
    // the visible sign stand side by side. A type added to one switch with a sign needs its place
    // in the other.
    switch (type) {
    case CloseCrosspoint:
    case AssertGPIOutput:
    case AssertLocalGPIOutput:
    case ForceTalkKeyClosure:
    case ForceListenKeyClosure:
    case StartPagingSystemMacro: return 1;
    case InhibitCrosspoint:
    case InhibitGPIOutput:
    case InhibitLocalGPIOutput:
    case ForceTalkKeyOpen:
    case ForceListenKeyOpen:
    case InhibitOutput:
    case StopPagingSystemMacro: return -1;
    default: return 0;
    }
}

void AppendCode(std::string& out, int sign)
{
    // A sign of 0 adds nothing, which leaves unsigned texts plain and lets the empty cells bring
    // their own code.
    if (sign > 0)
        out += UPLCellCode::On;
    else if (sign < 0)
        out += UPLCellCode::Off;
}

} // namespace

int FormatUPLInput(const UPLInput& input, std::string& out, bool withCodes, bool sentenceForm, bool inverted,
                   const UPLTextSource& source)
{
    using namespace UPLInputType;
    // For a talk key with words 2 and 1, inverted, in cell form with codes, the sign is -1 and the
    // text becomes the Off code followed by "-Port:3 Talk:2".
    int sign = inverted ? -1 : 1;
    // These types state no condition, so the invert flag is overruled and the answer is 0 even
    // when it is set.
    if (input.type == None || input.type == Date || input.type == Time || input.type == Counter ||
        input.type > Last)
        sign = 0;
    if (withCodes)
        AppendCode(out, sign);
    // Appends and never clears, so that GetUPLStatementSentence can build on what it has already
    // written.
    out += sentenceForm ? InputSentence(input, inverted, source) : InputCell(input, inverted);
    return sign;
}

int FormatUPLOperator(uint8_t logic, bool sentenceForm, bool withCodes, std::string& out)
{
    // Indexed by the operator number, and in the same order as the cell signs below. The blanks
    // around each text are needed, as the sentence joins its parts without adding any.
    static const char* const kComparisonSentence[] = {
        " equals ", " does not equal ", " is less than ", " is greater than or equal to ", " is greater than ",
        " is less than or equal to ",
    };
    static const char* const kComparisonCell[] = {"=", "!=", "<", ">=", ">", "<="};
    static const char* const kLogicSentence[] = {"", " and ", " or ", " xor "};
    static const char* const kLogicCell[] = {"", "AND", "OR", "XOR"};

    const std::string emptyCell = withCodes ? std::string{UPLCellCode::Empty, '-'} : std::string();
    // This bit decides how the rest of the byte is read, so it is tested first. Logic byte 0x23 is
    // comparison 3: " is greater than or equal to " in a sentence, ">=" in a cell.
    if (logic & UPLLogic::ComparisonMode) {
        const int op = logic & UPLLogic::ComparisonMask;
        // The mask lets 6 and 7 through, which would run past the six entries. They show as a dash
        // in a cell and add nothing to a sentence.
        if (op > UPLLogic::LastComparison) {
            if (!sentenceForm)
                out += withCodes ? emptyCell : std::string("-");
            return 0;
        }
        out += sentenceForm ? kComparisonSentence[op] : kComparisonCell[op];
        return 1;
    }
    const int op = logic & UPLLogic::OperatorMask;
    // Having no operator is a valid state, so the answer is 1, unlike the undefined comparisons
    // above. In cell form without codes nothing at all is appended.
    if (op == UPLLogic::None) {
        if (!sentenceForm)
            out += emptyCell; // the list's empty entry, a dim "-" in a cell
        return 1;
    }
    out += sentenceForm ? kLogicSentence[op] : kLogicCell[op];
    return 1;
}

int FormatUPLOutput(const UPLOutput& output, std::string& out, bool withCodes, bool sentenceForm,
                    const UPLTextSource& source)
{
    // The sign depends on the type alone; the words of the output play no part, so a LED state of
    // "Off" still answers 0.
    const int sign = OutputSign(output.type);
    if (withCodes)
        AppendCode(out, sign);
    out += sentenceForm ? OutputSentence(output, source) : OutputCell(output, source);
    return sign;
}

void GetUPLStatementSentence(const CUPLStatement& statement, std::string& out, const UPLTextSource& source)
{
    out.clear();
    const UPLInput& a = statement.inputs[0];
    const UPLInput& b = statement.inputs[1];
    // Without input A the operator, input B and the output are not looked at, whatever they hold.
    if (a.type == UPLInputType::None) {
        out = "<undefined>";
        return;
    }
    out = statement.IsEventAction() ? "If " : "While ";
    // The invert bits are read in logic mode only; in a comparison both inputs are worded as not
    // inverted.
    const bool logicMode = !statement.IsComparison();
    const bool invertA = logicMode && (statement.logic & UPLLogic::InvertA);
    const bool invertB = logicMode && (statement.logic & UPLLogic::InvertB);
    // Exclusive or can't be worded by one joining word, so it bypasses FormatUPLOperator. The
    // result has the shape "While either, GPI input #1 is asserted, or GPI input #2 is asserted,
    // but not both, ...".
    if (logicMode && (statement.logic & UPLLogic::OperatorMask) == UPLLogic::Xor) {
        out += "either, ";
        FormatUPLInput(a, out, false, true, invertA, source);
        out += ",";
        out += " or ";
        FormatUPLInput(b, out, false, true, invertB, source);
        out += ", but not both";
    } else {
        FormatUPLInput(a, out, false, true, invertA, source);
        // Collected in its own string because its being empty is the test for input B. The return
        // value can't serve for that, as it is also 1 when there is no operator.
        std::string op;
        FormatUPLOperator(statement.logic, true, false, op);
        // No operator means input A alone, and a comparison that names no
        // operator joins nothing: input B is never run on after input A.
        if (!op.empty()) {
            out += op;
            FormatUPLInput(b, out, false, true, invertB, source);
        }
    }
    out += ", ";
    FormatUPLOutput(statement.output, out, false, true, source);
    out += ".";
}

bool GetUPLInputTypeName(int type, bool isSecond, std::string& out, const CIntercom& icom)
{
    out.clear();
    // The name and the answer are independent: a known type gets its name even if this intercom
    // does not offer it, so a caller must use the answer to decide on availability. A number out
    // of range leaves the text empty.
    if (type > 0 && type <= UPLInputType::Last) {
        int id = kInputNames[type];
        if (isSecond && type == UPLInputType::Date)
            id = Str::InputTargetDate;
        else if (isSecond && type == UPLInputType::Time)
            id = Str::InputTargetTime;
        else if (isSecond && type == UPLInputType::Counter)
            id = Str::InputTargetValue;
        out = Name(id);
    }
    return IsUPLInputTypeOffered(type, icom);
}

bool GetUPLOutputTypeName(int type, std::string& out, const CIntercom& icom)
{
    out.clear();
    // The range check protects the array index; slot 0 stands for no output and has no name.
    if (type > 0 && type <= UPLOutputType::Last)
        out = Name(kOutputNames[type]);
    return IsUPLOutputTypeOffered(type, icom);
}

UPLField GetUPLInputFieldLabel(int type, bool isSecond, int field) { return UPLInputField(type, isSecond, field); }

UPLField GetUPLOutputFieldLabel(int type, int field) { return UPLOutputField(type, field); }

void GetLEDStateText(int value, std::string& out, bool longText)
{
    // Never fails: a value out of range gives "Unknown state" or "?", so a caller filling a list
    // has to know where the states end.
    const StateText& s = LEDState(value);
    out = longText ? s.longText : s.shortText;
}

void GetHeadsetStateText(int value, std::string& out, bool longText)
{
    // Returns the long text with its capital letter, since lowering it is left to OutputSentence.
    const StateText& s = HeadsetState(value);
    out = longText ? s.longText : s.shortText;
}

