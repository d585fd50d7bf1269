#pragma once
// How a UPL statement reads to the user: as an English sentence ("While port
// #3 (N003) talk key #2 is on, ...") in the editor, and as compact cell texts
// ("+Port:3 Talk:2") in the statement list; with the names of the input and
// output types, operators, LED states and headset states. Texts are built
// fresh from the statement each time; names of items come from the caller.

#include <functional>
#include <string>

#include "resources/UPLStatement.h"

class CIntercom;

// The list control's cell codes a compact text may begin with.
namespace UPLCellCode {
constexpr char On = '\x01';    // condition true, action asserting
constexpr char Off = '\x02';   // inverted condition, releasing or inhibiting action
constexpr char Empty = '\x06'; // empty or undefined entry
} // namespace UPLCellCode

// What the texts need from outside: the names of the items they mention, as
// they are shown (UTF-8 without control characters: a cell text is one of a
// row's tab-separated cells).
struct UPLTextSource {
    // The alpha of item number (from 1) of an item kind at the given width (4,
    // 6 or 8); inputAlpha asks for a port's input alpha. Leading and trailing
    // blanks are removed by the texts.
    std::function<std::string(int kind, int number, bool inputAlpha, int width)> itemAlpha;
    // The 8-character text of a crosspoint gain index (the dim amount).
    std::function<std::string(int gainIndex)> gainAlpha;
    // The alpha width in use (the intercom's, or the user's choice).
    int alphaWidth = 4;
};

// Appends one input condition. Answers +1, or -1 when inverted, and 0 for the
// types that state no condition (none, date, time, counter, unknown); with
// withCodes a non-zero answer puts its cell code before the text.
int FormatUPLInput(const UPLInput& input, std::string& out, bool withCodes, bool sentenceForm, bool inverted,
                   const UPLTextSource& source);
// Appends the operator of a logic byte. Answers 0 for a comparison operator
// that names none (6 or 7), else 1.
int FormatUPLOperator(uint8_t logic, bool sentenceForm, bool withCodes, std::string& out);
// Appends the output action. Answers +1 for asserting actions, -1 for
// releasing or inhibiting ones, else 0; with withCodes a non-zero answer puts
// its cell code before the text.
int FormatUPLOutput(const UPLOutput& output, std::string& out, bool withCodes, bool sentenceForm,
                    const UPLTextSource& source);
// The whole statement as one sentence, "<undefined>" without an input A.
void GetUPLStatementSentence(const CUPLStatement& statement, std::string& out, const UPLTextSource& source);

// Type names; the answer is whether the intercom offers the type.
bool GetUPLInputTypeName(int type, bool isSecond, std::string& out, const CIntercom& icom);
bool GetUPLOutputTypeName(int type, std::string& out, const CIntercom& icom);
// Labels and choice kinds of the data fields of a type.
UPLField GetUPLInputFieldLabel(int type, bool isSecond, int field);
UPLField GetUPLOutputFieldLabel(int type, int field);
// Long texts ("Solid red") for the sentence and the editor's lists, short
// ones ("RED") for the cells.
void GetLEDStateText(int value, std::string& out, bool longText);
void GetHeadsetStateText(int value, std::string& out, bool longText);
