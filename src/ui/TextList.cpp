/*
 * Turns a set of bits into range text and keeps the result for reading. Setters change the bits or
 * the format and then rebuild the whole text, unless rebuild is false; the old text then stays
 * until a later call rebuilds it. FindFirst and FindNext walk the bits, not the text, and share
 * one position, so two walks cannot be interleaved.
 */
#include "ui/TextList.h"

CTextList::CTextList() { Rebuild(); }

CTextList::CTextList(const CBitArray& bits) : m_bits(bits) { Rebuild(); }

int CTextList::FindFirst()
{
    m_position = m_bits.FindNextSet(0);
    return m_position;
}

int CTextList::FindNext()
{
    // A position of -1 makes the search start at bit 0. At the end the position is parked at the
    // size, so further calls return -1 instead of starting over.
    const int next = m_position >= m_bits.GetSize() ? -1 : m_bits.FindNextSet(m_position + 1);
    m_position = next >= 0 ? next : m_bits.GetSize();
    return next;
}

bool CTextList::GetLine(int index, std::string& line, bool rebuild)
{
    if (rebuild)
        Rebuild();
    if (m_lineWidth == 0 || index < 0)
        return false;
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t brk = m_text.find(m_lineBreak, start);
        if (brk == std::string::npos)
            return false;
        start = brk + m_lineBreak.size();
    }
    const size_t end = m_text.find(m_lineBreak, start);
    line = m_text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

void CTextList::GetText(std::string& text, bool rebuild)
{
    if (rebuild)
        Rebuild();
    text = m_text;
}

void CTextList::SetBit(int bit, bool on, bool rebuild)
{
    m_bits.SetAt(bit, on);
    if (rebuild)
        Rebuild();
}

void CTextList::SetLineBreak(bool carriageReturn, bool rebuild)
{
    m_lineBreak = carriageReturn ? "\r\n" : "\n";
    if (rebuild)
        Rebuild();
}

void CTextList::SetOneBased(bool on, bool rebuild)
{
    m_oneBased = on;
    if (rebuild)
        Rebuild();
}

void CTextList::SetFromList(std::span<const int> bits, bool rebuild)
{
    m_bits.SetFromList(bits);
    if (rebuild)
        Rebuild();
}

void CTextList::SetSize(int bits)
{
    m_bits.SetSize(bits < 0 ? 0 : bits);
    m_position = -1;
    m_text.clear();
    m_lineLength = 0;
}

void CTextList::SetLineWidth(int width, bool rebuild)
{
    // 14 turns wrapping off; 15 is kept.
    m_lineWidth = width < kMinLineWidth ? 0 : width;
    if (rebuild)
        Rebuild();
}

void CTextList::Rebuild()
{
    m_text.clear();
    m_lineLength = 0;
    const int base = m_oneBased ? 1 : 0;
    bool first = true;
    for (int start = m_bits.FindNextSet(0); start >= 0;) {
        // Extend the run to its last neighbour: one-based, bits 0, 1, 2 and 4 give "1-3, 5".
        int last = start;
        while (last + 1 < m_bits.GetSize() && m_bits.GetAt(last + 1))
            ++last;
        std::string piece = std::to_string(start + base);
        if (last != start)
            piece += "-" + std::to_string(last + base);
        if (!first) {
            m_text += ", ";
            m_lineLength += 2;
        }
        // The separator stays at the end of the line it follows. A line that
        // holds nothing yet is never broken, so no line comes out empty.
        if (m_lineWidth > 0 && m_lineLength > 0 && m_lineLength + int(piece.size()) > m_lineWidth) {
            // At width 15, "1-3, 10-12, " has 12 characters, and "20-22" would make 17, so it
            // starts a new line.
            m_text += m_lineBreak;
            m_lineLength = 0;
        }
        m_text += piece;
        m_lineLength += int(piece.size());
        first = false;
        start = m_bits.FindNextSet(last + 1);
    }
}
