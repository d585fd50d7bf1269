#pragma once
// A set of numbers written as compact range text ("1-3, 5, 8-9"), optionally
// wrapped into lines of a given width: the target lists of the download
// dialogs and the item ranges of the shell use it.

#include <span>
#include <string>

#include "platform/BitArray.h"

class CTextList {
public:
    CTextList();
    explicit CTextList(const CBitArray& bits);

    int GetCount() const { return m_bits.GetCount(); }
    int GetSize() const { return m_bits.GetSize(); }
    // Iteration over the set numbers; -1 at the end.
    int FindFirst();
    int FindNext();

    // Line index of the wrapped text; false without a line width or past the
    // last line.
    bool GetLine(int index, std::string& line, bool rebuild = false);
    void GetText(std::string& text, bool rebuild = false);
    const std::string& Text() const { return m_text; }

    // Bits beyond the size are ignored.
    void SetBit(int bit, bool on, bool rebuild = true);
    // true: carriage return and line feed; false: line feed only.
    void SetLineBreak(bool carriageReturn, bool rebuild = true);
    void SetOneBased(bool on, bool rebuild = true);
    void SetFromList(std::span<const int> bits, bool rebuild = true);
    // Resizes the set (every bit clear) and empties the text.
    void SetSize(int bits);
    // Widths below kMinLineWidth mean no wrapping.
    void SetLineWidth(int width, bool rebuild = true);

    static constexpr int kMinLineWidth = 15;

private:
    void Rebuild();

    CBitArray m_bits;
    int m_position = -1;   // last set bit handed out by the iteration
    std::string m_text;
    int m_lineWidth = 0;   // 0: no wrapping
    bool m_oneBased = true;
    int m_lineLength = 0;  // characters on the last line of the text
    std::string m_lineBreak = "\r\n";
};
