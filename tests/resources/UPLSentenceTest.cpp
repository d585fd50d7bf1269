// How UPL statements read: the sentence of the editor, the compact cells of
// the statement list, and the names of types, operators and states.

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "icom/ItemKind.h"
#include "resources/UPLSentence.h"
#include "resources/UPLStatement.h"
#include "icom/Intercom.h"

namespace {

// Alphas as a document would hold them: padded to the width, with the input
// alphas of ports apart from their normal alphas.
UPLTextSource Source()
{
    // Builds a fresh source on each call, so a test may change its copy without affecting the
    // others.
    UPLTextSource source;
    source.alphaWidth = 6;
    source.itemAlpha = [](int kind, int number, bool inputAlpha, int width) {
        // The key is item kind, number as shown to the user (from one) and whether the input alpha
        // is wanted. Port 8 has just an input alpha and port 3 just a normal one, so asking for
        // the wrong kind yields "?" and fails the comparison.
        static const std::map<std::tuple<int, int, bool>, std::string> alphas = {
            {{ItemKind::Port, 3, false}, "CAM3"},      {{ItemKind::Port, 4, true}, "MIC4in"},
            {{ItemKind::Port, 4, false}, "MIC4"},      {{ItemKind::Port, 7, false}, "STUDIO"},
            {{ItemKind::Port, 8, true}, "VTR8in"},     {{ItemKind::GPIOutput, 6, false}, "LAMP"},
            {{ItemKind::UPLResource, 2, false}, "FLAG2"}, {{ItemKind::IFB, 5, false}, "IFB5"},
            {{ItemKind::Port, 9, false}, "%1%2"},
        };
        auto it = alphas.find({kind, number, inputAlpha});
        std::string text = it != alphas.end() ? it->second : "?";
        // Brings the text to exactly the requested width: "CAM3" becomes "CAM3" plus two blanks at
        // width 6, and with the two leading blanks added below the formatter has to trim both
        // ends.
        text.resize(size_t(width), ' ');
        return "  " + text; // blanks on both sides, as stored texts may have
    };
    // A single index has a real text. If a formatter passed the wrong word as the dim amount, the
    // question marks would show up in the sentence.
    source.gainAlpha = [](int index) { return index == 40 ? std::string("-10.0 dB") : std::string("????????"); };
    return source;
}

// Builds an input from two 16-bit words, stored high byte first. A counter's target value spans
// both words, while dates and times use the single bytes, which is why some tests overwrite data
// afterwards.
UPLInput Input(uint8_t type, uint16_t w0 = 0, uint16_t w1 = 0, bool isSecond = false)
{
    UPLInput in;
    in.type = type;
    in.data = {uint8_t(w0 >> 8), uint8_t(w0), uint8_t(w1 >> 8), uint8_t(w1)};
    in.isSecond = isSecond;
    return in;
}

// Same byte order as for inputs, with a third word for the types that need one, such as the dim
// amount or an LED state. The bytes after the sixth keep their default.
UPLOutput Output(uint8_t type, uint16_t w0 = 0, uint16_t w1 = 0, uint16_t w2 = 0)
{
    UPLOutput out;
    out.type = type;
    out.data[0] = uint8_t(w0 >> 8), out.data[1] = uint8_t(w0);
    out.data[2] = uint8_t(w1 >> 8), out.data[3] = uint8_t(w1);
    out.data[4] = uint8_t(w2 >> 8), out.data[5] = uint8_t(w2);
    return out;
}

std::string Sentence(const CUPLStatement& s)
{
    // The text starts out filled on purpose: the sentence function must replace what it is given,
    // unlike the cell formatters, which append.
    std::string text = "left over";
    GetUPLStatementSentence(s, text, Source());
    return text;
}

// The worked statement: input A talk key port 3 key 2, AND, input B GPI
// input 5 inverted, output close crosspoint input 4 to output 7.
CUPLStatement Worked()
{
    // Numbers are stored from zero and shown from one, so the words 2 and 1 read as port #3, key
    // #2. The cases below start from this statement and change just what they are about.
    CUPLStatement s;
    s.inputs[0] = Input(UPLInputType::TalkKey, 2, 1);
    s.inputs[1] = Input(UPLInputType::GPIInput, 4, 0, true);
    s.logic = UPLLogic::And | UPLLogic::InvertB;
    s.output = Output(UPLOutputType::CloseCrosspoint, 3, 6);
    return s;
}

// Code bytes that precede a cell's text when codes are asked for: On goes with answer 1, Off with
// answer -1, and Empty marks a cell that has nothing to show.
const std::string kOn(1, UPLCellCode::On);
const std::string kOff(1, UPLCellCode::Off);
const std::string kEmpty(1, UPLCellCode::Empty);

} // namespace

TEST(UPLSentence, WorkedStatementAndItsCells)
{
    const CUPLStatement s = Worked();
    EXPECT_EQ(Sentence(s), "While port #3 (CAM3) talk key #2 is on and GPI input #5 is not asserted, close the "
                           "crosspoint from input #4 (MIC4in) to output #7 (STUDIO).");

    // The list's cells, as the statement view builds them.
    struct Cell {
        const char* name;
        std::function<int(std::string&)> format;
        // The sign of the text: 1 for a positive condition or action, -1 for an inverted or
        // inhibiting one, 0 where there is no such state. Operators differ: they answer 1 when the
        // operator is known and 0 when it is not.
        int answer;
        std::string text;
    };
    const UPLTextSource src = Source();
    // Mind the order of the flags. Inputs take codes, sentence form, inverted; outputs take codes,
    // sentence form; operators take sentence form first and codes second. Swapping two of them
    // still compiles, since all are bool.
    const Cell cells[] = {
        {"input A", [&](std::string& t) { return FormatUPLInput(s.inputs[0], t, true, false, false, src); }, 1,
         kOn + "+Port:3 Talk:2"},
        {"operator", [&](std::string& t) { return FormatUPLOperator(s.logic, false, true, t); }, 1, "AND"},
        {"input B", [&](std::string& t) { return FormatUPLInput(s.inputs[1], t, true, false, true, src); }, -1,
         kOff + "-GPI:5"},
        {"output", [&](std::string& t) { return FormatUPLOutput(s.output, t, true, false, src); }, 1,
         kOn + "+XPT [4:7]"},
        {"input A without codes",
         [&](std::string& t) { return FormatUPLInput(s.inputs[0], t, false, false, false, src); }, 1,
         "+Port:3 Talk:2"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.name);
        std::string text = "[";
        EXPECT_EQ(c.format(text), c.answer);
        EXPECT_EQ(text, "[" + c.text) << "texts are appended";
    }
}

TEST(UPLSentence, Statements)
{
    using namespace UPLInputType;
    struct Case {
        const char* name;
        // Edits a fresh copy of the worked statement, so a row lists just its differences and no
        // row depends on the one before.
        std::function<void(CUPLStatement&)> change;
        // The opening word follows the output type: closing a crosspoint or having no output gives
        // "While", forcing a talk key or starting a paging macro gives "If".
        std::string sentence;
    };
    // The tail shared by the rows that keep the worked output. It begins with the comma because
    // the condition part ends without one.
    const std::string output = ", close the crosspoint from input #4 (MIC4in) to output #7 (STUDIO).";
    const Case cases[] = {
        {"no input A, whatever the output", [](CUPLStatement& s) { s.inputs[0].type = None; }, "<undefined>"},
        {"XOR in the either-or form",
         [](CUPLStatement& s) {
             // Word 0 is statement #1 and word 1 below is resource #2. XOR does not use its
             // operator text here: "either" moves in front of the first condition and "but not
             // both" follows the second.
             s.inputs[0] = Input(Statement, 0);
             s.inputs[1] = Input(Resource, 1, 0, true);
             s.logic = UPLLogic::Xor;
             // Replaces the crosspoint output, so this row cannot use the shared tail and also
             // shows the other opening word.
             s.output = Output(UPLOutputType::ForceTalkKeyClosure, 2, 0);
         },
         "If either, the result of UPL statement #1 is true, or UPL resource #2 (FLAG2) is asserted, but not "
         "both, turn port #3 (CAM3) talk key #1 on."},
        {"XOR with both inverted",
         [](CUPLStatement& s) {
             // Input B stays the inverted GPI input. Two inversions cancel out in an XOR, but the
             // sentence must not simplify them: each condition is worded in its own negated form.
             s.inputs[0] = Input(Statement, 0);
             s.logic = UPLLogic::Xor | UPLLogic::InvertA | UPLLogic::InvertB;
         },
         "While either, the result of UPL statement #1 is false, or GPI input #5 is not asserted, but not both" +
             output},
        {"OR, A inverted", [](CUPLStatement& s) { s.logic = UPLLogic::Or | UPLLogic::InvertA; },
         "While port #3 (CAM3) talk key #2 is off or GPI input #5 is asserted" + output},
        {"no operator: input A alone", [](CUPLStatement& s) { s.logic = UPLLogic::None; },
         "While port #3 (CAM3) talk key #2 is on" + output},
        {"no operator and no input B", [](CUPLStatement& s) {
             // Both ways of having no second condition must read alike: with the operator gone,
             // input B is left out whether or not it still has a type.
             s.logic = UPLLogic::None;
             s.inputs[1].type = None;
         },
         "While port #3 (CAM3) talk key #2 is on" + output},
        {"a comparison naming no operator (6)",
         [](CUPLStatement& s) {
             s.inputs[0] = Input(Counter, 2);
             s.inputs[1] = Input(Counter, 0, 100, true);
             // 0x20 | 6 = 0x26 lies past the last comparison, 0x25. The sentence then stops after
             // input A, and the target value 100 does not appear.
             s.logic = UPLLogic::ComparisonMode | 6;
         },
         "While UPL Statement Counter #3" + output},
        {"a comparison naming no operator (7)",
         [](CUPLStatement& s) { s.logic = UPLLogic::ComparisonMode | 7; },
         "While port #3 (CAM3) talk key #2 is on" + output},
        {"comparison with bit 2 set never prints not",
         [](CUPLStatement& s) {
             s.inputs[0] = Input(Counter, 2);
             // The value is the two words joined: 1 * 65536 + 0x86A0 (34464) = 100000. Reading
             // either word alone would print a different number.
             s.inputs[1] = Input(Counter, 1, 0x86A0, true); // 100000
             // Greater is comparison 4, the same bit that inverts input A in logic mode. The
             // inversion must therefore be taken from the byte only when comparison mode is off.
             s.logic = UPLLogic::ComparisonMode | UPLLogic::Greater;
         },
         "While UPL Statement Counter #3 is greater than 100000" + output},
        {"the current date against no target date",
         [](CUPLStatement& s) {
             s.inputs[0] = Input(Date);
             // All data bytes are zero, so there is no month and the sentence falls back to the
             // general words instead of printing a date of zeros.
             s.inputs[1] = Input(Date, 0, 0, true);
             s.logic = UPLLogic::ComparisonMode | UPLLogic::GreaterOrEqual;
         },
         "While the current date is greater than or equal to the target date" + output},
        {"the current time against no target time",
         [](CUPLStatement& s) {
             s.inputs[0] = Input(Time);
             // The high byte of the first word is the hour: 0x18 is 24, just past the last valid
             // hour 23, so it counts as no target time.
             s.inputs[1] = Input(Time, 0x1800, 0, true); // hour 24
             s.logic = UPLLogic::ComparisonMode | UPLLogic::Less;
         },
         "While the current time is less than the target time" + output},
        {"no output does nothing", [](CUPLStatement& s) { s.output.type = UPLOutputType::None; },
         "While port #3 (CAM3) talk key #2 is on and GPI input #5 is not asserted, do nothing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUPLStatement s = Worked();
        c.change(s);
        EXPECT_EQ(Sentence(s), c.sentence);
    }
}

TEST(UPLSentence, TargetDateAndTime)
{
    CUPLStatement s;
    s.inputs[0] = Input(UPLInputType::Date);
    s.inputs[1] = Input(UPLInputType::Date, 0, 0, true);
    // The bytes are year, month, day. The year 126 prints as the two digits 26, and the month is
    // stored from one, so 3 prints as 03 without any shift.
    s.inputs[1].data = {126, 3, 5, 0};
    s.logic = UPLLogic::ComparisonMode | UPLLogic::Equal;
    s.output = Output(UPLOutputType::StartPagingSystemMacro, 9);
    EXPECT_EQ(Sentence(s), "If the current date equals 26/03/05, start paging system macro #10.");

    // Only the types change; the second input keeps its isSecond mark and is therefore worded as a
    // target and not as the current time.
    s.inputs[0].type = s.inputs[1].type = UPLInputType::Time;
    // Hour, minute and second, each padded to two digits: 7, 5, 9 reads 07:05:09.
    s.inputs[1].data = {7, 5, 9, 0};
    s.logic = UPLLogic::ComparisonMode | UPLLogic::NotEqual;
    EXPECT_EQ(Sentence(s), "If the current time does not equal 07:05:09, start paging system macro #10.");

    struct Case {
        const char* name;
        UPLInput input;
        std::string cell;
    };
    UPLInput date = Input(UPLInputType::Date, 0, 0, true);
    date.data = {126, 3, 5, 0};
    // Copies the valid date and clears just its month, so the general name must result from that
    // byte alone, with year and day still set.
    UPLInput noMonth = date;
    noMonth.data[1] = 0;
    UPLInput time = Input(UPLInputType::Time, 0, 0, true);
    time.data = {23, 59, 58, 0};
    // The hour 0x3C is 60 and is refused like 24 above. The largest target value, both words
    // 0xFFFF, must print as 4294967295; read as a signed number it would come out as -1.
    const Case cases[] = {
        {"current date", Input(UPLInputType::Date), "Current Date"},
        {"target date", date, "26/03/05"},
        {"month byte 0: no target", noMonth, "Target Date"},
        {"current time", Input(UPLInputType::Time), "Current Time"},
        {"target time", time, "23:59:58"},
        {"no target time", Input(UPLInputType::Time, 0x3C00, 0, true), "Target Time"},
        {"counter", Input(UPLInputType::Counter, 11), "CNT:12"},
        {"target value", Input(UPLInputType::Counter, 0xFFFF, 0xFFFF, true), "4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // Codes and inversion are both requested here. Dates, times and counters have no on or off
        // state, so they must ignore both requests and answer 0.
        EXPECT_EQ(FormatUPLInput(c.input, text, true, false, true, Source()), 0) << "no code, never inverted";
        EXPECT_EQ(text, c.cell);
    }
}

TEST(UPLSentence, EveryInputType)
{
    using namespace UPLInputType;
    struct Case {
        uint8_t type;
        // The alpha shows which name was asked for. A crosspoint's input end takes the input
        // alpha, MIC4in, and its output end the normal one; for port 8 that is unknown to the
        // source and reads "?".
        const char* sentence;
        // Written out in full because the negation is not formed in one way: "true" becomes
        // "false", "closed" becomes "open", and "any crosspoint" becomes "no crosspoints" with a
        // plural verb.
        const char* invertedSentence;
        // Given in its positive form; the loop derives the inverted cell by exchanging the leading
        // plus for a minus.
        const char* cell;
    };
    // Words 3 and 7 (shown as 4 and 8).
    const Case cases[] = {
        {Statement, "the result of UPL statement #4 is true", "the result of UPL statement #4 is false", "+UPL:4"},
        {GPIInput, "GPI input #4 is asserted", "GPI input #4 is not asserted", "+GPI:4"},
        {LocalGPIInput, "port #4 (MIC4) local GPI input #8 is asserted",
         "port #4 (MIC4) local GPI input #8 is not asserted", "+Port:4 GPI:8"},
        {GPIOutput, "GPI output #4 (?) is asserted", "GPI output #4 (?) is not asserted", "+GPO:4"},
        {LocalGPIOutput, "port #4 (MIC4) local GPI output #8 is asserted",
         "port #4 (MIC4) local GPI output #8 is not asserted", "+Port:4 GPO:8"},
        {TalkKey, "port #4 (MIC4) talk key #8 is on", "port #4 (MIC4) talk key #8 is off", "+Port:4 Talk:8"},
        {ListenKey, "port #4 (MIC4) listen key #8 is on", "port #4 (MIC4) listen key #8 is off", "+Port:4 Lstn:8"},
        {Resource, "UPL resource #4 (?) is asserted", "UPL resource #4 (?) is not asserted", "+UR:4"},
        {Crosspoint, "the crosspoint from input #4 (MIC4in) to output #8 (?) is closed",
         "the crosspoint from input #4 (MIC4in) to output #8 (?) is open", "+XPT [4:8]"},
        {InputTalking, "any crosspoint from input #4 (MIC4in) is closed",
         "no crosspoints from input #4 (MIC4in) are closed", "+XPT [4:ANY]"},
        {OutputListening, "any crosspoint to output #4 (MIC4) is closed",
         "no crosspoints to output #4 (MIC4) are closed", "+XPT [ANY:4]"},
        {HeadsetTransfer, "port #4 (MIC4) headset transfer function is asserted",
         "port #4 (MIC4) headset transfer function is not asserted", "+Port:4 Headset"},
        {IFBInterrupted, "IFB #4 (?) is being interrupted", "IFB #4 (?) is not being interrupted", "+IFB:4"},
        {VoxAudio, "audio from input #4 (MIC4in) is detected", "audio from input #4 (MIC4in) is not detected",
         "+VOX:4"},
        {AnyTalkKey, "port #4 (MIC4) has any talk keys on", "port #4 (MIC4) has no talk keys on",
         "+Port:4 Talk:ANY"},
    };
    const UPLTextSource src = Source();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Every type gets both words. Those with a single number must ignore the second one, so no
        // 8 may turn up in their texts.
        const UPLInput in = Input(c.type, 3, 7);
        std::string text;
        EXPECT_EQ(FormatUPLInput(in, text, false, true, false, src), 1);
        EXPECT_EQ(text, c.sentence);
        text.clear();
        EXPECT_EQ(FormatUPLInput(in, text, true, true, true, src), -1);
        EXPECT_EQ(text, kOff + c.invertedSentence) << "the code goes before the sentence text too";
        text.clear();
        FormatUPLInput(in, text, false, false, false, src);
        EXPECT_EQ(text, c.cell);
        text.clear();
        std::string inverted = c.cell;
        inverted[0] = '-';
        EXPECT_EQ(FormatUPLInput(in, text, true, false, true, src), -1);
        EXPECT_EQ(text, kOff + inverted);
    }
    // 19 and 255 are past the last known type and must behave like no type at all: an empty
    // sentence, even without a code byte although codes are requested, and a dash as the cell.
    for (uint8_t type : {uint8_t(None), uint8_t(19), uint8_t(255)}) {
        SCOPED_TRACE(int(type));
        std::string sentence, cell;
        EXPECT_EQ(FormatUPLInput(Input(type, 3), sentence, true, true, false, src), 0);
        EXPECT_EQ(sentence, "");
        EXPECT_EQ(FormatUPLInput(Input(type, 3), cell, true, false, false, src), 0);
        EXPECT_EQ(cell, kEmpty + "-");
    }
}

TEST(UPLSentence, EveryOutputType)
{
    using namespace UPLOutputType;
    struct Case {
        // The word 0xFFFF is no number but a special value: for a counter it reads ALL, for an
        // IFB's program input NONE. It must be tested before one is added for display.
        UPLOutput output;
        // 1 for types that close, assert, turn on or start, -1 for their opposites, 0 for types
        // that merely set or clear something. A cell begins with plus or minus only when this is
        // not 0.
        int sign;
        const char* sentence;
        // The text without codes requested. The two "do nothing" rows carry their lead byte even
        // so, for no type as well as for the unknown type 22.
        const char* cell;
    };
    // Words 3, 7 and 2 (ports and keys shown as 4 and 8; state 2; dim 40).
    const Case cases[] = {
        {Output(CloseCrosspoint, 3, 7), 1, "close the crosspoint from input #4 (MIC4in) to output #8 (?)",
         "+XPT [4:8]"},
        {Output(InhibitCrosspoint, 3, 7), -1, "inhibit the crosspoint from input #4 (MIC4in) to output #8 (?)",
         "-XPT [4:8]"},
        {Output(AssertGPIOutput, 5), 1, "assert GPI output #6 (LAMP)", "+GPO:6"},
        {Output(InhibitGPIOutput, 5), -1, "inhibit GPI output #6 (LAMP)", "-GPO:6"},
        {Output(AssertLocalGPIOutput, 3, 7), 1, "assert port #4 (MIC4) local GPI output #8", "+Port:4 GPO:8"},
        {Output(InhibitLocalGPIOutput, 3, 7), -1, "inhibit port #4 (MIC4) local GPI output #8", "-Port:4 GPO:8"},
        {Output(ForceTalkKeyClosure, 3, 7), 1, "turn port #4 (MIC4) talk key #8 on", "+Port:4 Talk:8"},
        {Output(ForceTalkKeyOpen, 3, 7), -1, "turn port #4 (MIC4) talk key #8 off", "-Port:4 Talk:8"},
        {Output(DimCrosspointVolume, 3, 6, 40), 0,
         "adjust the crosspoint volume from input #4 (MIC4in) to output #7 (STUDIO) by -10.0 dB",
         "XPT[4:7], -10.0 dB"},
        {Output(ForceListenKeyClosure, 3, 7), 1, "turn port #4 (MIC4) listen key #8 on", "+Port:4 Lstn:8"},
        {Output(ForceListenKeyOpen, 3, 7), -1, "turn port #4 (MIC4) listen key #8 off", "-Port:4 Lstn:8"},
        {Output(ClearCounter, 3), 0, "clear UPL statement counter #4", "CNT:4 = 0"},
        {Output(ClearCounter, 0xFFFF), 0, "clear ALL UPL statement counters", "CNT:ALL = 0"},
        {Output(InhibitOutput, 6), -1, "inhibit all crosspoints to output #7 (STUDIO)", "-OUT [7]"},
        {Output(InformCommandLineProtocol), 0, "inform command line protocol", "Tell CLP"},
        {Output(SetHeadsetTransferState, 3, 2), 0, "force headset transfer off for port #4 (MIC4)",
         "Port:4 Hdst:FOFF"},
        {Output(SetHeadsetTransferState, 3, 5), 0, "unknown state for port #4 (MIC4)", "Port:4 Hdst:?"},
        {Output(SetTalkKeyLEDState, 3, 7, 2), 0, "set port #4 (MIC4) talk key #8 LED state to solid red",
         "Port:4 Talk:8 LED:RED"},
        {Output(SetListenKeyLEDState, 3, 7, 2), 0, "set port #4 (MIC4) listen key #8 LED state to Solid red",
         "Port:4 Lstn:8 LED:RED"},
        {Output(SetListenKeyLEDState, 3, 7, 11), 0, "set port #4 (MIC4) listen key #8 LED state to Unknown state",
         "Port:4 Lstn:8 LED:?"},
        {Output(SetIFBProgramInput, 4, 7), 0, "set IFB #5 (IFB5) program input to port #8 (VTR8in)",
         "IFB:5 Port:8"},
        {Output(SetIFBProgramInput, 4, 0xFFFF), 0, "set IFB #5 (IFB5) program input to NONE", "IFB:5 Port:NONE"},
        {Output(StartPagingSystemMacro, 249), 1, "start paging system macro #250", "+PSM:250"},
        {Output(StopPagingSystemMacro, 0), -1, "stop paging system macro #1", "-PSM:1"},
        {Output(None), 0, "do nothing", "\x06-"},
        {Output(22, 1, 1), 0, "do nothing", "\x06-"},
    };
    const UPLTextSource src = Source();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        std::string sentence, cell, coded;
        EXPECT_EQ(FormatUPLOutput(c.output, sentence, false, true, src), c.sign);
        EXPECT_EQ(sentence, c.sentence);
        EXPECT_EQ(FormatUPLOutput(c.output, cell, false, false, src), c.sign);
        EXPECT_EQ(cell, c.cell);
        FormatUPLOutput(c.output, coded, true, false, src);
        // A sign of 0 adds no prefix, so such cells are the same with and without codes. The
        // parentheses matter, since + binds tighter than the conditional operator.
        EXPECT_EQ(coded, (c.sign > 0 ? kOn : c.sign < 0 ? kOff : "") + c.cell);
    }
}

TEST(UPLSentence, LoadFileNameStaysInsideItsBytes)
{
    UPLOutput out = Output(UPLOutputType::LoadFile);
    const std::string name = "SHOW01.MRO";
    // Copies ten characters; the untouched bytes behind them are zero and end the name.
    std::copy(name.begin(), name.end(), out.data.begin());
    std::string text;
    // Codes are requested, but loading a file has no on or off state, so the cell starts directly
    // with FILE.
    FormatUPLOutput(out, text, true, false, Source());
    EXPECT_EQ(text, "FILE:SHOW01.MRO");
    text.clear();
    FormatUPLOutput(out, text, false, true, Source());
    EXPECT_EQ(text, "load file 'SHOW01.MRO' from disk and send it to the intercom");

    // Thirteen bytes and no zero: the name ends with the data.
    out.data.fill('A');
    // The length has to be limited by the size of the array. Treating the bytes as a
    // zero-terminated string would read past their end here.
    EXPECT_EQ(out.FileName(), std::string(13, 'A'));
    text.clear();
    FormatUPLOutput(out, text, false, false, Source());
    EXPECT_EQ(text, "FILE:" + std::string(13, 'A'));
}

TEST(UPLSentence, AlphasAreTrimmedAndNeverExpanded)
{
    UPLTextSource src = Source();
    std::string text;
    // Word 8 is port 9, whose alpha looks like two placeholders. It must come out literally;
    // filling the inserted text a second time would replace %1 and %2 with other values.
    FormatUPLOutput(Output(UPLOutputType::InhibitOutput, 8), text, false, true, src);
    EXPECT_EQ(text, "inhibit all crosspoints to output #9 (%1%2)");

    // Without a name source the parentheses stay empty.
    text.clear();
    // Both functions of this source are empty. Calling an empty std::function throws, so the
    // formatter must test them first; the alphas and the dim amount are then left blank and the
    // sentence ends after "by ".
    FormatUPLOutput(Output(UPLOutputType::DimCrosspointVolume, 0, 1, 40), text, false, true, UPLTextSource{});
    EXPECT_EQ(text, "adjust the crosspoint volume from input #1 () to output #2 () by ");

    // The width asked for is the source's.
    int widthAsked = 0;
    src.itemAlpha = [&widthAsked](int, int, bool, int width) {
        widthAsked = width;
        return std::string(size_t(width), 'X');
    };
    // Differs from the 6 set by the helper, so a width fixed in the formatter would be noticed.
    src.alphaWidth = 8;
    text.clear();
    FormatUPLOutput(Output(UPLOutputType::InhibitOutput, 0), text, false, true, src);
    EXPECT_EQ(widthAsked, 8);
    EXPECT_EQ(text, "inhibit all crosspoints to output #1 (XXXXXXXX)");
}

TEST(UPLSentence, Operators)
{
    struct Case {
        // The invert bits must not change the operator's text: no operator with both inverts set
        // reads like plain 0. Once 0x20 is set the lower bits are read as one number instead.
        uint8_t logic;
        // 0 is reserved for the two comparison numbers without an operator, 6 and 7. Having no
        // operator is a valid state and answers 1.
        int answer;
        // Brings its own blanks on both sides, so a caller can join two conditions directly.
        const char* sentence;
        // No operator gives the Empty code even when codes are not requested; an unknown
        // comparison shows it only on request. That is why the two expected cells are kept apart.
        std::string cell;
        std::string codedCell;
    };
    const Case cases[] = {
        {UPLLogic::None, 1, "", "", kEmpty + "-"},
        {UPLLogic::None | UPLLogic::InvertA | UPLLogic::InvertB, 1, "", "", kEmpty + "-"},
        {UPLLogic::And, 1, " and ", "AND", "AND"},
        {UPLLogic::Or | UPLLogic::InvertA, 1, " or ", "OR", "OR"},
        {UPLLogic::Xor, 1, " xor ", "XOR", "XOR"},
        {0x20, 1, " equals ", "=", "="},
        {0x21, 1, " does not equal ", "!=", "!="},
        {0x22, 1, " is less than ", "<", "<"},
        {0x23, 1, " is greater than or equal to ", ">=", ">="},
        {0x24, 1, " is greater than ", ">", ">"},
        {0x25, 1, " is less than or equal to ", "<=", "<="},
        {0x26, 0, "", "-", kEmpty + "-"},
        {0x27, 0, "", "-", kEmpty + "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.logic));
        std::string sentence, cell, coded;
        EXPECT_EQ(FormatUPLOperator(c.logic, true, false, sentence), c.answer);
        EXPECT_EQ(sentence, c.sentence);
        EXPECT_EQ(FormatUPLOperator(c.logic, false, false, cell), c.answer);
        EXPECT_EQ(cell, c.cell);
        FormatUPLOperator(c.logic, false, true, coded);
        EXPECT_EQ(coded, c.codedCell);
    }
}

TEST(UPLSentence, StateTexts)
{
    // The position in the table is the state value, so a new state must be added at the same place
    // in the long and the short list.
    const char* const ledLong[] = {"Local control",  "Off",           "Solid red",        "Solid green",
                                   "Solid amber",    "Slow red flash", "Slow green flash", "Fast red flash",
                                   "Fast green flash", "Slow red wink", "Slow green wink"};
    const char* const ledShort[] = {"LOCAL", "OFF", "RED", "GREEN", "AMBER", "SRF", "SGF", "FRF", "FGF", "SRW", "SGW"};
    // Runs from below the first state to two past the last, 10, so both ends of the range check
    // are covered.
    for (int v = -1; v <= 12; ++v) {
        SCOPED_TRACE(v);
        std::string longText, shortText;
        GetLEDStateText(v, longText, true);
        GetLEDStateText(v, shortText, false);
        // Also protects the tables of this test: the conditional expressions below index them only
        // when the value is in range.
        const bool known = v >= 0 && v <= 10;
        EXPECT_EQ(longText, known ? ledLong[v] : "Unknown state");
        EXPECT_EQ(shortText, known ? ledShort[v] : "?");
    }
    // Sentences reuse these texts with a small first letter: state 2 reads "force headset transfer
    // off for port #4".
    const char* const headsetLong[] = {"Turn headset transfer off", "Turn headset transfer on",
                                       "Force headset transfer off", "Force headset transfer on",
                                       "Release headset transfer"};
    const char* const headsetShort[] = {"OFF", "ON", "FOFF", "FON", "LOCAL"};
    for (int v = -1; v <= 5; ++v) {
        SCOPED_TRACE(v);
        std::string longText, shortText;
        GetHeadsetStateText(v, longText, true);
        GetHeadsetStateText(v, shortText, false);
        const bool known = v >= 0 && v <= 4;
        EXPECT_EQ(longText, known ? headsetLong[v] : "Unknown state");
        EXPECT_EQ(shortText, known ? headsetShort[v] : "?");
    }
}

TEST(UPLSentence, TypeNamesAndFields)
{
    CIntercom icom;
    icom.capabilities.SetSize(kCapabilityCount);
    // With this single capability set, counters are offered, while types such as local GPI inputs,
    // vox audio and paging macros are not.
    icom.SetCapability(38, true); // counters
    // Shared by all the calls below, so each call must replace the name. Type 19 follows "Any talk
    // key" and has to leave an empty text behind.
    std::string name;
    struct Case {
        int type;
        // Chooses between the two names of one type, as with 13: "Current Date" or "Target Date".
        // The output rows carry it too, but it is not passed on there.
        bool isSecond;
        const char* name;
        // The return value, independent of the name: a known type keeps its name when the intercom
        // lacks it. Type 0 has no name but is offered, unlike an unknown type.
        bool offered;
    };
    const Case inputs[] = {
        {0, false, "", true},
        {1, false, "UPL Statement", true},
        {3, false, "GPI Input (Local)", false},
        {13, false, "Current Date", true},
        {13, true, "Target Date", true},
        {14, true, "Target Time", true},
        {16, false, "Counter", true},
        {16, true, "Target Value", true},
        {17, false, "Vox Audio", false},
        {18, false, "Any talk key", false},
        {19, false, "", false},
    };
    for (const Case& c : inputs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetUPLInputTypeName(c.type, c.isSecond, name, icom), c.offered);
        EXPECT_EQ(name, c.name);
    }
    const Case outputs[] = {
        {0, false, "", true},
        {9, false, "Dim Crosspoint Volume", true},
        {13, false, "Clear Counter", true},
        {16, false, "Set Headset Transfer State", false},
        {19, false, "Set IFB Program Input", false},
        {21, false, "Stop Paging System Macro", false},
        {22, false, "", false},
    };
    for (const Case& c : outputs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetUPLOutputTypeName(c.type, name, icom), c.offered);
        EXPECT_EQ(name, c.name);
    }

    struct FieldCase {
        const char* name;
        // Computed while the table is built. The arguments are the type, for inputs also whether
        // it is input B, and last the position of the field, from zero.
        UPLField field;
        // A hidden field must come back neutral as well: empty label, kind 0, no input alpha. This
        // applies to a type without data and to a position past its last field.
        bool shown;
        const char* label;
        // Tells what fills the field: an item kind for numbered items, or a UPLChoice value for
        // dates, times, plain values, file names and states. A counter is picked from the UPL
        // statements.
        int choiceKind;
        // True for ports that act as a source, such as a crosspoint's input or an IFB's program
        // input, so the list offers the same alpha as the sentence prints.
        bool inputAlpha;
    };
    const FieldCase fields[] = {
        {"crosspoint input", GetUPLInputFieldLabel(9, false, 0), true, "Input #", ItemKind::Port, true},
        {"crosspoint output", GetUPLInputFieldLabel(9, false, 1), true, "Output #", ItemKind::Port, false},
        {"local GPI number", GetUPLInputFieldLabel(3, false, 1), true, "GPI Input #", 53, false},
        {"current date has no data", GetUPLInputFieldLabel(13, false, 0), false, "", 0, false},
        {"target date", GetUPLInputFieldLabel(13, true, 0), true, "Date", UPLChoice::Date, false},
        {"target time", GetUPLInputFieldLabel(14, true, 0), true, "Time", UPLChoice::Time, false},
        {"counter", GetUPLInputFieldLabel(16, false, 0), true, "Counter #", ItemKind::UPLStatement, false},
        {"target value", GetUPLInputFieldLabel(16, true, 0), true, "Value", UPLChoice::Value, false},
        {"dim amount", GetUPLOutputFieldLabel(9, 2), true, "Dim Amount", UPLChoice::DimLevel, false},
        {"file name", GetUPLOutputFieldLabel(10, 0), true, "File Name", UPLChoice::FileName, false},
        {"file name only", GetUPLOutputFieldLabel(10, 1), false, "", 0, false},
        {"headset state", GetUPLOutputFieldLabel(16, 1), true, "Headset State", UPLChoice::HeadsetState, false},
        {"LED state", GetUPLOutputFieldLabel(18, 2), true, "LED State", UPLChoice::LEDState, false},
        {"program input port", GetUPLOutputFieldLabel(19, 1), true, "Input Port #", ItemKind::Port, true},
        {"macro", GetUPLOutputFieldLabel(20, 0), true, "Macro #", 73, false},
        {"command line protocol", GetUPLOutputFieldLabel(15, 0), false, "", 0, false},
        {"no fourth field", GetUPLOutputFieldLabel(9, 3), false, "", 0, false},
    };
    for (const FieldCase& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.field.shown, f.shown);
        // Compares the characters, where EXPECT_EQ would compare the addresses of two C strings. A
        // null label would fail even against the empty text.
        EXPECT_STREQ(f.field.label, f.label);
        EXPECT_EQ(f.field.choiceKind, f.choiceKind);
        EXPECT_EQ(f.field.inputAlpha, f.inputAlpha);
    }
}
