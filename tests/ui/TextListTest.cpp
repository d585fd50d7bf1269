/*
 * Checks how CTextList turns a set of bits into text such as "1-3, 5" and wraps it at a line
 * width. Settings may change between reads, and the next text follows them. Numbers are one-based
 * unless SetOneBased(false) is called.
 */
#include <gtest/gtest.h>

#include "ui/TextList.h"

namespace {

CTextList ListOf(int size, std::initializer_list<int> bits)
{
    CBitArray set(size);
    for (int b : bits)
        set.SetAt(b, true);
    return CTextList(set);
}

std::vector<std::string> Lines(CTextList& list)
{
    std::vector<std::string> lines;
    std::string line;
    // GetLine returns false past the last line, which ends the loop.
    for (int i = 0; list.GetLine(i, line); ++i)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(TextList, RangeTexts)
{
    struct Case { const char* name; int size; std::initializer_list<int> bits; bool oneBased; const char* text; };
    // Even two neighbours form a range, and a run that reaches the last bit must be closed without
    // a clear bit after it.
    const Case cases[] = {
        {"runs and singles", 16, {0, 1, 2, 4, 7, 8}, true, "1-3, 5, 8-9"},
        {"single one-based", 8, {3}, true, "4"},
        {"single zero-based", 8, {3}, false, "3"},
        {"nothing set", 8, {}, true, ""},
        {"run to the last bit", 10, {8, 9}, true, "9-10"},
        {"every bit", 4, {0, 1, 2, 3}, false, "0-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextList list = ListOf(c.size, c.bits);
        list.SetOneBased(c.oneBased);
        std::string text;
        list.GetText(text);
        EXPECT_EQ(text, c.text);
    }
}

TEST(TextList, WrapsAtTheLineWidthKeepingTheSeparator)
{
    CTextList list = ListOf(200, {0, 2, 4, 6, 8, 10, 100, 101, 102, 150});
    list.SetLineWidth(15);
    // The first line is exactly 15 characters with its trailing blank; 151 would bring the second
    // from 13 to 16.
    EXPECT_EQ(list.Text(), "1, 3, 5, 7, 9, \r\n11, 101-103, \r\n151");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"1, 3, 5, 7, 9, ", "11, 101-103, ", "151"}));
    list.SetLineBreak(false);
    EXPECT_EQ(list.Text(), "1, 3, 5, 7, 9, \n11, 101-103, \n151");
    EXPECT_EQ(Lines(list).size(), 3u);

    // Widths below 15 mean no wrapping, and then there are no lines.
    list.SetLineWidth(10);
    EXPECT_EQ(list.Text(), "1, 3, 5, 7, 9, 11, 101-103, 151");
    std::string line;
    EXPECT_FALSE(list.GetLine(0, line));
}

TEST(TextList, APieceWiderThanTheLineStartsNoEmptyLine)
{
    CBitArray set(10000002);
    set.SetRange(9999999, 3, true);
    CTextList list(set);
    list.SetOneBased(false);
    list.SetLineWidth(15);
    // 16 characters exceed the width, but a break is only put after an earlier piece.
    EXPECT_EQ(list.Text(), "9999999-10000001");
    list.SetBit(5, true);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"5, ", "9999999-10000001"}));
}

TEST(TextList, IterationAndSetters)
{
    CTextList list = ListOf(10, {2, 5});
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetSize(), 10);
    EXPECT_EQ(list.FindFirst(), 2);
    EXPECT_EQ(list.FindNext(), 5);
    EXPECT_EQ(list.FindNext(), -1);
    EXPECT_EQ(list.FindNext(), -1);

    list.SetBit(12, true); // beyond the size: ignored
    EXPECT_EQ(list.Text(), "3, 6");
    const int bits[] = {0, 1, 9};
    // Replaces the old set: bits 2 and 5 are gone.
    list.SetFromList(bits);
    EXPECT_EQ(list.Text(), "1-2, 10");

    // Clears everything, even bits 0 and 1, which would still fit.
    list.SetSize(4);
    EXPECT_EQ(list.Text(), "");
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FindFirst(), -1);
    CTextList empty;
    EXPECT_EQ(empty.Text(), "");
    EXPECT_EQ(empty.FindFirst(), -1);
}
